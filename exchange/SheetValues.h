#pragma once
// Values of spreadsheet cells as Czech users write them: numbers with a
// decimal comma or point and blanks, dots or apostrophes between thousands,
// dates in the Czech, the ISO or the slashed forms, yes/no words and record
// kinds. Nothing here depends on the host locale.

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/DateTime.h"

// Which mark a column's numbers use for decimals. A single "." or "," with
// exactly three digits after it ("1.234") says nothing on its own; the
// column's other values decide.
enum class TDecimalMark { Unknown, Comma, Point };

// What one value says about the decimal mark: "1,5" and "1.234,50" say
// Comma, "1234.5" and "1,234.50" say Point, "1.234", "1234" and "1 234" say
// nothing.
TDecimalMark DecimalMarkOf(std::string_view text);

// "1 234,50", "1.234,50", "1234.5", "1 500,-", "-12", "250 Kč": blanks
// (also no-break ones) and apostrophes between digits group thousands; with
// both marks the later one is the decimal mark; a lone mark followed by
// exactly three digits is a thousands mark when the column's mark is the
// other one, or when `wholeNumber` (km readings) and the column says
// nothing. A trailing ",-" and the units "Kč", "CZK", "EUR", "€" and "km"
// are allowed. False for an empty text or anything else.
bool ParseSheetNumber(std::string_view text, TDecimalMark columnMark, bool wholeNumber, double& value);

// How dates with "/" or "-" and the year last are read: day first (Czech,
// the default) or month first. Dates with "." are always day first; a
// four-digit year first is always year, month, day.
enum class TDateOrder { Auto, DayFirst, MonthFirst };

// What one date says about the order: a first part above 12 says day first,
// a second part above 12 says month first.
enum class TDateEvidence { None, DayFirst, MonthFirst };
TDateEvidence DateEvidenceOf(std::string_view text);

// "15.3.2024", "15. 3. 2024", "2024-03-15", "15/3/2024", "3/15/2024" (month
// first), "15.3.24" (a two-digit year: the nearest century that is not more
// than a year ahead), each optionally followed by a time "10:30" or
// "10:30:15" (after a blank or "T"). `minutes` gets the time of day, -1 when
// none is given. "30.12.1899" is day 0, how our own export writes a record
// without a date. False for anything else, and for impossible dates.
bool ParseSheetDate(std::string_view text, TDateOrder order, TDateTime& date, int& minutes);

// Yes/no: "ano", "a", "1", "x", "true", "yes", "nezaplaceno" are yes;
// empty, "ne", "n", "0", "false", "no", "-", "zaplaceno" are no (any case,
// accents optional). False for anything else.
bool ParseSheetYesNo(std::string_view text, bool& yes);

// A record kind: empty gives DONE; the code 1..6; the code words ("DONE",
// "PLAN", ...; any case); or a Czech word ("provedeno", "plán", "plán bez
// upozornění", "objednávka", "zakázka", "tankování", "cesta", ...). False
// for anything else.
bool ParseSheetKind(std::string_view text, int32_t& kind);
