#pragma once
// Every number the program turns into text or reads from text goes through
// here, in two forms that never depend on the host locale (the desktop runs
// cs_CZ.UTF-8, whose decimal comma printf, strtod and streams would follow):
//
// - Shown to the user: typed numbers accept "," or "." as the decimal
//   separator; shown numbers carry the Czech decimal comma.
// - In files, exchange documents, SVG, arguments of other programs and on
//   the wire where the format asks for a full stop: the Dot* writers below.
//   They write exactly what printf writes in the "C" locale.
//
// Nothing here calls printf, strtod or a stream: std::to_chars and
// std::from_chars are locale-independent by definition.

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

// Every "," becomes "."; the text is read as a decimal number as far as it
// can be read ("2,5 l" gives 2.5; leading blanks skipped; no hexadecimal,
// "inf" or "nan"). An empty text gives `fallback`; a text with no readable
// number, or one beyond the range of double, gives 0. Host locale plays no
// part.
double ParseNumber(std::string_view text, double fallback);
// True if the text (after the same replacement) is a complete decimal number.
bool IsNumber(std::string_view text);
// A complete decimal number with "," or "." as the separator, as IsNumber
// says; false (and `value` untouched) otherwise.
bool ReadNumber(std::string_view text, double& value);
// A whole decimal number, or `fallback` when empty or not a complete number.
long long ParseInteger(std::string_view text, long long fallback);
// True if the text is a complete whole number.
bool IsInteger(std::string_view text);

// Fixed notation with `decimals` decimals and the decimal comma.
std::string FormatFixed(double value, int decimals);
// At most `digits` significant digits, no trailing zeros, the decimal comma;
// scientific form ("1,5E12", "2E-7") only for very large or small values.
// A value that is not finite gives "0".
std::string GeneralNumberText(double value, int digits = 10);
// A whole number as it goes into files, exchange documents, document
// parameters, arguments and messages: "4050", "-12", no grouping. Every
// integer the program writes as text takes this one path.
template <std::integral T>
  requires(!std::same_as<T, bool>)
std::string DotInteger(T value) {
  char digits[24];  // a 64-bit value with its sign
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, written.ptr);
}

// The full-stop forms for files and other programs. A value that is not
// finite is written as 0 in the same form ("nan" would not read back).
// printf "%.*f": "150.000", "-1.500".
std::string DotFixed(double value, int decimals);
// printf "%.*g": at most `digits` significant digits ("0.25", "1.5e+12").
std::string DotGeneral(double value, int digits);
// printf "%.*e": "1.50e+03".
std::string DotScientific(double value, int decimals);

// As GeneralNumberText, with the whole part grouped by thousands with a
// no-break space ("15 000 000", "-1 234,5"), for numbers that are read at a
// glance (graph axes and totals).
std::string GroupedNumberText(double value, int digits = 10);
// Two decimals, grouped the same way ("4 718,00"), for sums of money.
std::string GroupedMoneyText(double value);
// Two decimals and the decimal comma; with the currency appended after a
// blank if asked: the process-wide currency text, or the one given.
std::string PriceText(double value, bool withCurrency);
std::string PriceText(double value, bool withCurrency, const std::string& currency);

// The currency shown after amounts ("kč" until the settings say otherwise;
// the settings set it when they are read).
void SetCurrencyText(const std::string& currency);
std::string CurrencyText();
