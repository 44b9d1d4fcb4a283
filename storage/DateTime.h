#pragma once
// Dates are day counts from 30 December 1899 at midnight; the fraction is the
// time of day. A day number is the whole part. 0 means "not set".

#include <cstdint>
#include <functional>

using TDateTime = double;

struct TDateParts {
  int year = 0, month = 0, day = 0;
};

struct TTimeParts {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Proleptic Gregorian calendar.
bool IsValidDate(int year, int month, int day);
int DaysInMonth(int year, int month);
// Day count of a valid date (no check; use IsValidDate first).
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);
// The calendar's first and last day, 1.1.0001 and 31.12.9999.
inline constexpr int kFirstCalendarDay = -693593;
inline constexpr int kLastCalendarDay = 2958465;
// A stored date is usable when it is a number whose day lies within the
// calendar; anything else (not a number, infinite, far outside) is damage.
bool IsUsableDate(TDateTime date);
// The date when usable, else 0: a damaged date counts as missing.
TDateTime UsableDate(TDateTime date);

// Both take any value: a date that is not usable decodes as day 0.
TDateParts DecodeDate(TDateTime date);
TTimeParts DecodeTime(TDateTime date);
int DayNumber(TDateTime date);  // the whole part, rounded toward minus infinity

// The clock. "Now" is the local wall-clock time; tests replace the clock.
TDateTime Now();
TDateTime Today();  // Now() at midnight
using TClock = std::function<TDateTime()>;
void SetClockForTests(TClock clock);  // empty function restores the real clock
