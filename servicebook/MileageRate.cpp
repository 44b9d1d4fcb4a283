/*
 * Measures how many km a vehicle covers per day from its DONE records that have km and a usable
 * date. With that rate it moves a plan's due day forward to when the plan's km should be reached.
 * One template serves whole records and record heads alike: an accessor hands it the fixed fields
 * of each. EffectiveDate needs the TMileageRate that ComputeMileageRate produced.
 */
#include "servicebook/MileageRate.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace {

constexpr double kLastDay = kLastCalendarDay;

// A day number from a date that may be damaged: a damaged date is missing.
int32_t WholeDay(double date) { return static_cast<int32_t>(std::trunc(UsableDate(date))); }

// Over anything with the fixed fields kind, km and date: whole records,
// or their heads when a vehicle has too many records to hold at once.
template <class Item, class Fields>
TMileageRate RateOf(const std::vector<Item>& items, Fields fieldsOf, TDateTime today, int kmcalcmonths) {
  // A month counts as 30 days here. Today 45000 with kmcalcmonths 12 gives reference 44640.
  const double reference = today - static_cast<double>(kmcalcmonths) * 30;
  using TFields = std::remove_reference_t<decltype(fieldsOf(items.front()))>;
  TFields* last = nullptr;
  TFields* first = nullptr;
  for (const Item& item : items) {
    const auto& d = fieldsOf(item);
    if (d.kind != kKindDone || d.km < 0 || !(d.date > 0) || !IsUsableDate(d.date)) continue;
    // Strict comparisons mean that among equal dates or equal distances the earlier item in the
    // vector wins. The pointers aim into items, which stay alive for the whole call.
    if (!last || d.date > last->date) last = &d;
    if (!first || std::fabs(d.date - reference) < std::fabs(first->date - reference)) first = &d;
  }
  TMileageRate rate;
  if (!last) {
    rate.lastDate = today;
    return rate;
  }
  rate.lastDate = last->date;
  rate.lastKm = last->km;
  const double days = last->date - first->date;
  // When the latest record is also the one nearest the reference, days is 0 and the default rate
  // stays. fabs gives a positive rate even when the km went down.
  if (days >= 30) {
    rate.kmPerDay = std::fabs((static_cast<double>(last->km) - first->km) / days);
    rate.inaccurate = false;
  }
  return rate;
}

template <class Fields>
int32_t EffectiveDateOf(const Fields& record, const TMileageRate& rate) {
  int32_t day = WholeDay(record.date);
  if (record.kind != kKindPlan && record.kind != kKindPlanNoWarn) return day;
  if (record.km < 0 || !(rate.kmPerDay > 0)) return day;
  // Days needed to cover the missing km, counted from the last point. lastKm 100000, lastDate
  // 45000, a rate of 40 and a plan km of 104000 give 45100.
  const double estimate = std::nearbyint((static_cast<double>(record.km) - rate.lastKm) / rate.kmPerDay + rate.lastDate);
  if (!std::isfinite(estimate)) return day;
  const int32_t e = static_cast<int32_t>(std::clamp(estimate, 1.0, kLastDay));
  // The estimate takes over only for a plan without a date or when it falls before the plan's own
  // date.
  return day == 0 || e < day ? e : day;
}

}  // namespace

TMileageRate ComputeMileageRate(const AZaznamy& records, TDateTime today, int kmcalcmonths) {
  return RateOf(records, [](const Tzaznam& r) -> const TzaznamDb& { return r.db; }, today, kmcalcmonths);
}

TMileageRate ComputeMileageRate(const std::vector<TRecordHead>& heads, TDateTime today, int kmcalcmonths) {
  return RateOf(heads, [](const TRecordHead& h) -> const TRecordHead& { return h; }, today, kmcalcmonths);
}

int32_t KmPerYear(const TMileageRate& rate) {
  double perYear = std::nearbyint(rate.kmPerDay * 365);
  if (!std::isfinite(perYear)) return 0;
  return static_cast<int32_t>(std::clamp(perYear, -2147483647.0, 2147483647.0));
}

int32_t EffectiveDate(const TzaznamDb& record, const TMileageRate& rate) { return EffectiveDateOf(record, rate); }

int32_t EffectiveDate(const TRecordHead& record, const TMileageRate& rate) { return EffectiveDateOf(record, rate); }
