/*
 * Converts between calendar dates and the day-count TDateTime, and supplies the clock. Dates pass
 * through a day count relative to 1970-01-01 (DaysFromCivil and CivilFromDays), shifted by
 * kEpochOffset. Decoding first turns unusable values into 0 through UsableDate. Now reads a
 * replaceable clock under a mutex, so a clock set by SetClockForTests is used until it is cleared.
 */
#include "storage/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace {

// Days from 1970-01-01 to 1899-12-30.
constexpr int64_t kEpochOffset = 25569;

// Howard Hinnant's civil-date algorithms.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counting years from March puts the leap day at the end of the year. Traced: 1970-01-01 gives y
  // 1969, era 4, yoe 369, doy 306, doe 135080, and era × 146097 + doe = 719468, so the result is
  // 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil: z 0 gives 1970-01-01. The final y + (m <= 2) moves January and
// February back into their civil year.
TDateParts CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp + (mp < 10 ? 3 : -9);
  return TDateParts{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

std::mutex g_clockMutex;
TClock g_clock;

// Local date and time come from localtime_r. Milliseconds come from the same system_clock reading,
// so they are consistent with the seconds.
TDateTime RealNow() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms));
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

TDateTime EncodeDate(int year, int month, int day) {
  // Adding the offset turns the 1970-based count into the stored one: 1970-01-01 becomes 25569.
  return static_cast<TDateTime>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kEpochOffset);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
}

bool IsUsableDate(TDateTime date) {
  return std::isfinite(date) && date >= kFirstCalendarDay && date < kLastCalendarDay + 1.0;
}

TDateTime UsableDate(TDateTime date) { return IsUsableDate(date) ? date : 0; }

// floor rounds toward minus infinity, so -0.5 gives day -1, not 0.
int DayNumber(TDateTime date) { return static_cast<int>(std::floor(UsableDate(date))); }

TDateParts DecodeDate(TDateTime date) { return CivilFromDays(DayNumber(date) - kEpochOffset); }

TTimeParts DecodeTime(TDateTime date) {
  date = UsableDate(date);
  // After floor the fraction is 0 or more even for negative dates: -1.25 has floor -2 and fraction
  // 0.75, which is 18:00.
  double frac = std::fabs(date - std::floor(date));
  int64_t ms = std::llround(frac * 86400000.0);
  // A fraction that rounds up to a whole day is clamped to 23:59:59.999 instead of carrying into
  // the next day.
  if (ms >= 86400000) ms = 86399999;
  TTimeParts t;
  t.hour = static_cast<int>(ms / 3600000);
  t.minute = static_cast<int>(ms / 60000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.millisecond = static_cast<int>(ms % 1000);
  return t;
}

TDateTime Now() {
  std::lock_guard<std::mutex> lock(g_clockMutex);
  // An empty TClock tests false, so the real clock is used.
  return g_clock ? g_clock() : RealNow();
}

TDateTime Today() { return std::floor(Now()); }

void SetClockForTests(TClock clock) {
  std::lock_guard<std::mutex> lock(g_clockMutex);
  g_clock = std::move(clock);
}
