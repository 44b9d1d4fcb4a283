#pragma once
// The technical inspection (STK): when the next one falls due by the
// vehicle's category, and the planned record that reminds of it. The plan is
// an ordinary PLAN record, so the reminders, their e-mails and the calendar
// link handle it as any other.

#include <cstdint>
#include <string>

#include "storage/DateTime.h"
#include "storage/ServiceRecord.h"

enum class TInspectionCategory : int {
  PassengerCar = 0,  // passenger car or van up to 3.5 t
  Taxi,
  RentalCar,
  Heavy,  // over 3.5 t
  Bus,
};
inline constexpr int kInspectionCategoryCount = 5;

// What the date the next inspection is counted from is.
enum class TInspectionBase { LastInspection, FirstRegistration };

// The category as the planning window offers it.
std::string InspectionCategoryName(TInspectionCategory category);

// Months to the next inspection: a passenger car or van up to 3.5 t 48 after
// its first registration and 24 after an inspection; a taxi, a rental car, a
// vehicle over 3.5 t and a bus 12 either way.
int InspectionIntervalMonths(TInspectionCategory category, TInspectionBase base);

// The due day: the base day plus the interval. A day the due month lacks
// (29 February in a common year) becomes that month's last day. 0 when the
// base is not a calendar day or the result would leave the calendar.
TDateTime NextInspectionDate(TDateTime base, TInspectionCategory category, TInspectionBase base_kind);

// The text of the planned record.
inline constexpr const char* kInspectionPlanText = "Technická kontrola (STK)";

// Whether a record's first line starts "Technická kontrola", in any case and
// with or without diacritics (free text and activity lists alike).
bool IsInspectionRecord(const Tzaznam& record);

// The latest date of a DONE inspection among the records; 0 when none.
TDateTime LastInspectionDate(const AZaznamy& records);

// The vehicle's open inspection plan: a PLAN record (one already reminded of
// is PLAN_NOWARN and stays history) whose text is an inspection's, the latest
// by date when there are several. -1 when none.
int OpenInspectionPlan(const AZaznamy& records);

// How a new plan's description is written: an activity list (the record
// editor's list style) or free text.
struct TInspectionPlanStyle {
  bool activityList = true;
  double hourRate = 200;
};

struct TPlannedInspection {
  size_t index = 0;     // the plan in the array
  bool moved = false;   // an open plan was moved rather than a new one added
  TDateTime previousDate = 0;  // the moved plan's former date
};

// Plans the inspection on the due day: the open plan (above) takes the new
// date, so a fulfilled reminder does not stay due; without one a PLAN record
// "Technická kontrola (STK)" for the vehicle is appended.
TPlannedInspection PlanInspection(AZaznamy& records, int32_t vehicleID, TDateTime due,
                                  const TInspectionPlanStyle& style);

// What the planning window is given: the latest inspection done (0 for
// none), the open plan that would move (-1 for none, else its date, 0 when
// it has none), today, the category to offer first, and whether it offers
// the next inspection after the one just written (its date is then the
// latest inspection and fixed).
struct TInspectionRequest {
  TDateTime lastInspection = 0;
  TDateTime openPlan = -1;
  TDateTime today = 0;
  TInspectionCategory category = TInspectionCategory::PassengerCar;
  bool offer = false;
};

// What the user chose in it.
struct TInspectionChoice {
  TDateTime base = 0;
  TInspectionBase baseKind = TInspectionBase::LastInspection;
  TInspectionCategory category = TInspectionCategory::PassengerCar;
};
