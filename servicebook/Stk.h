#pragma once
// The roadworthiness test (STK): when the next one falls due by the
// vehicle's category, and the planned record that reminds of it. The plan is
// an ordinary PLAN record, so the reminders, their e-mails and the calendar
// link handle it as any other.

#include <cstdint>
#include <string>

#include "storage/DateTime.h"
#include "storage/ServiceRecord.h"

enum class TStkCategory : int {
  PassengerCar = 0,  // passenger car or van up to 3.5 t
  Taxi,
  RentalCar,
  Heavy,  // over 3.5 t
  Bus,
};
inline constexpr int kStkCategoryCount = 5;

// What the date the next STK test is counted from is.
enum class TStkBase { LastStk, FirstRegistration };

// The category as the planning window offers it.
std::string StkCategoryName(TStkCategory category);

// Months to the next STK test: a passenger car or van up to 3.5 t 48 after
// its first registration and 24 after an STK test; a taxi, a rental car, a
// vehicle over 3.5 t and a bus 12 either way.
int StkIntervalMonths(TStkCategory category, TStkBase base);

// The due day: the base day plus the interval. A day the due month lacks
// (29 February in a common year) becomes that month's last day. 0 when the
// base is not a calendar day or the result would leave the calendar.
TDateTime NextStkDate(TDateTime base, TStkCategory category, TStkBase base_kind);

// The text of the planned record.
inline constexpr const char* kStkPlanText = "Technická kontrola (STK)";

// Whether a record's first line starts "Technická kontrola", in any case and
// with or without diacritics (free text and activity lists alike).
bool IsStkRecord(const Tzaznam& record);

// The latest date of a DONE STK test among the records; 0 when none.
TDateTime LastStkDate(const AZaznamy& records);

// The vehicle's open STK test plan: a PLAN record (one already reminded of
// is PLAN_NOWARN and stays history) whose text is an STK test's, the latest
// by date when there are several. -1 when none.
int OpenStkPlan(const AZaznamy& records);

// How a new plan's description is written: an activity list (the record
// editor's list style) or free text.
struct TStkPlanStyle {
  bool activityList = true;
  double hourRate = 200;
};

struct TPlannedStk {
  size_t index = 0;     // the plan in the array
  bool moved = false;   // an open plan was moved rather than a new one added
  TDateTime previousDate = 0;  // the moved plan's former date
};

// Plans the STK test on the due day: the open plan (above) takes the new
// date, so a fulfilled reminder does not stay due; without one a PLAN record
// "Technická kontrola (STK)" for the vehicle is appended.
TPlannedStk PlanStk(AZaznamy& records, int32_t vehicleID, TDateTime due,
                                  const TStkPlanStyle& style);

// What the planning window is given: the latest STK test done (0 for
// none), the open plan that would move (-1 for none, else its date, 0 when
// it has none), today, the category to offer first, and whether it offers
// the next STK test after the one just written (its date is then the
// latest STK test and fixed).
struct TStkRequest {
  TDateTime lastStk = 0;
  TDateTime openPlan = -1;
  TDateTime today = 0;
  TStkCategory category = TStkCategory::PassengerCar;
  bool offer = false;
};

// What the user chose in it.
struct TStkChoice {
  TDateTime base = 0;
  TStkBase baseKind = TStkBase::LastStk;
  TStkCategory category = TStkCategory::PassengerCar;
};
