/*
 * Works out when a vehicle's next roadworthiness test falls due and keeps one PLAN record that
 * reminds of it. A record counts as a test when its first line starts with the test caption after
 * folding. That first line comes from the activity list when the description decodes as one, else
 * from the free text. LastStkDate and OpenStkPlan both rely on this check. PlanStk moves the open
 * plan found by OpenStkPlan when there is one, and appends a new plan only when there is none.
 */
#include "servicebook/Stk.h"

#include <cmath>

#include "storage/Activities.h"
#include "storage/TextUtils.h"

std::string StkCategoryName(TStkCategory category) {
  switch (category) {
    case TStkCategory::PassengerCar: return "Osobní automobil nebo dodávka do 3,5 t";
    case TStkCategory::Taxi: return "Taxi";
    case TStkCategory::RentalCar: return "Vozidlo autopůjčovny";
    case TStkCategory::Heavy: return "Vozidlo nad 3,5 t";
    case TStkCategory::Bus: return "Autobus";
  }
  return "";
}

int StkIntervalMonths(TStkCategory category, TStkBase base) {
  if (category == TStkCategory::PassengerCar) return base == TStkBase::FirstRegistration ? 48 : 24;
  return 12;
}

TDateTime NextStkDate(TDateTime base, TStkCategory category, TStkBase baseKind) {
  // An unusable base or day number zero yields 0, the same value the callers read as "no date".
  if (!IsUsableDate(base) || DayNumber(base) == 0) return 0;
  const TDateParts d = DecodeDate(base);
  // Months are counted from January as zero, so the carry into years is a plain division. Example:
  // 15 November 2023 plus 24 gives months = 10 + 24 = 34, year 2023 + 34 / 12 = 2025, month 34 %
  // 12 + 1 = 11.
  const int months = d.month - 1 + StkIntervalMonths(category, baseKind);
  const int year = d.year + months / 12;
  const int month = months % 12 + 1;
  if (year > 9999) return 0;
  // Example: 29 February 2024 plus 12 months lands in February 2025, which has 28 days, so the day
  // becomes 28.
  const int day = std::min(d.day, DaysInMonth(year, month));
  return EncodeDate(year, month, day);
}

namespace {

// The first line of a record as the user wrote it: the first line of an
// activity list, else the free text.
std::string FirstLine(const Tzaznam& record) {
  TActRecordList list;
  if (DecodeActivities(record.description, list) && !list.empty()) return list.front().text;
  return record.description;
}

}  // namespace

bool IsStkRecord(const Tzaznam& record) {
  // The prefix is folded once, on the first call; both sides pass through FoldText, so case and
  // diacritics do not matter.
  static const std::string prefix = FoldText("Technická kontrola");
  const std::string folded = FoldText(TrimBlanks(FirstLine(record)));
  return folded.compare(0, prefix.size(), prefix) == 0;
}

TDateTime LastStkDate(const AZaznamy& records) {
  TDateTime last = 0;
  // The cheap checks on kind, date and order come before the text check. Strict ">" keeps the
  // first of equal dates. The result is floored, so the time of day is dropped.
  for (const Tzaznam& r : records)
    if (r.db.kind == kKindDone && IsUsableDate(r.db.date) && r.db.date > last && IsStkRecord(r))
      last = std::floor(r.db.date);
  return last;
}

int OpenStkPlan(const AZaznamy& records) {
  int found = -1;
  for (size_t i = 0; i < records.size(); ++i) {
    const Tzaznam& r = records[i];
    // Damaged records are never taken as the open plan.
    if (r.db.kind != kKindPlan || r.damaged || !IsStkRecord(r)) continue;
    // On equal dates the earlier index stays.
    if (found < 0 || r.db.date > records[static_cast<size_t>(found)].db.date) found = static_cast<int>(i);
  }
  return found;
}

TPlannedStk PlanStk(AZaznamy& records, int32_t vehicleID, TDateTime due,
                                  const TStkPlanStyle& style) {
  TPlannedStk result;
  // Moving keeps the plan's description and only changes its floored date, so its index stays
  // valid.
  const int open = OpenStkPlan(records);
  if (open >= 0) {
    Tzaznam& plan = records[static_cast<size_t>(open)];
    result.index = static_cast<size_t>(open);
    result.moved = true;
    result.previousDate = plan.db.date;
    plan.db.date = std::floor(due);
    return result;
  }
  Tzaznam plan;
  InitRecord(plan, vehicleID, kKindPlan);
  plan.db.date = std::floor(due);
  if (style.activityList) {
    // As the record editor adds a line to a plan: no quantity yet, the
    // hourly rate as its price, so the plan costs nothing until done.
    TActRecord line;
    line.itemType = kItemActivity;
    line.price = static_cast<float>(style.hourRate);
    line.count = 0;
    line.text = kStkPlanText;
    plan.description = EncodeActivities({line});
  } else {
    plan.description = kStkPlanText;
  }
  // The new plan is always last, so its index is size - 1 after the push.
  records.push_back(std::move(plan));
  result.index = records.size() - 1;
  return result;
}
