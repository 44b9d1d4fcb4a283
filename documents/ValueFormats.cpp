/*
 * Writes the values that documents show, in fixed Czech formats, and reads amounts typed into
 * document windows. Money and counts are first rounded to a number of significant digits, by
 * printing in scientific form and reading the result back. Values too large for those digits
 * switch to an exponent form with a decimal comma. Values that are not finite print as zero.
 */
#include "documents/ValueFormats.h"

#include <cmath>
#include <cstdio>

#include "storage/AmountInWords.h"
#include "storage/DateText.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"
#include "storage/TypedNumbers.h"

namespace {

// For 1234.56789 with 6 digits, the text "1.23457e+03" reads back as 1234.57; if it cannot be
// read, the value is returned unrounded.
double RoundToSignificant(double value, int digits) {
  if (value == 0 || !std::isfinite(value)) return value;
  double rounded = value;
  ReadNumber(DotScientific(value, digits - 1), rounded);
  return rounded;
}

// "1,23456789E+09": the exponent form with the decimal comma.
std::string Exponent(double value, int digits) {
  std::string s = DotScientific(value, digits - 1);
  for (char& c : s) {
    if (c == '.') c = ',';
    if (c == 'e') c = 'E';
  }
  return s;
}

}  // namespace

std::string MoneyText(double value) {
  if (!std::isfinite(value)) return FormatFixed(0, 2);
  if (std::fabs(value) >= 1e9) return Exponent(value, 9);
  return FormatFixed(RoundToSignificant(value, 9), 2);
}

std::string MoneyCurText(double value) { return MoneyText(value) + " " + CurrencyText(); }

std::string PercentText(double value) { return FormatFixed(std::isfinite(value) ? value : 0, 2); }

std::string AmountText(double value) {
  if (!std::isfinite(value)) return FormatFixed(0, 2);
  if (std::fabs(value) >= 1e6) return Exponent(value, 6);
  return FormatFixed(RoundToSignificant(value, 6), 2);
}

std::string DocDateText(TDateTime date) { return DateText(date); }

std::string DocDateTimeText(TDateTime moment) {
  std::string text = DateText(moment);
  TTimeParts t = DecodeTime(moment);
  if (t.hour == 0 && t.minute == 0 && t.second == 0) return text;
  char buf[32];
  std::snprintf(buf, sizeof buf, " %d:%02d:%02d", t.hour, t.minute, t.second);
  return text + buf;
}

std::string MinutesTimeText(double minutes) {
  // Minutes become a fraction of a day: 90 gives 0.0625, shown as 1:30:00.
  TTimeParts t = DecodeTime(minutes / 1440.0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

const char* ClassText(bool visible) { return visible ? "visible" : "hidden"; }

std::string WordsText(double amount) {
  // `nearbyint` follows the current rounding mode, which defaults to halves-to-even: -2.5 gives
  // -2, then "minus " and the words for 2.
  double rounded = std::nearbyint(amount);
  if (rounded < 0) return "minus " + AmountInWords(-rounded);
  return AmountInWords(rounded);
}

bool ReadDocumentAmount(std::string_view typed, double& value) {
  // No-break spaces as plain blanks, then the blanks around the text away.
  std::string text = ReplaceAll(ReplaceAll(std::string(typed), "\xC2\xA0", " "), "\xE2\x80\xAF", " ");
  text = TrimBlanks(text);
  if (text.empty()) {
    value = 0;
    return true;
  }
  // A blank stands only between a digit and a group of three digits that
  // ends the whole part.
  std::string digits;
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // Traces "12 000,50": the blank follows '2', no separator has been seen yet, and exactly three
  // digits follow before ','. The digits "12000,50" go on to `ReadTypedAmount`.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ') {
      digits += text[i];
      continue;
    }
    // A blank after a decimal separator, at the start, or after a non-digit fails the whole text.
    if (i == 0 || !isDigit(text[i - 1]) || digits.find_first_of(".,") != std::string::npos) return false;
    size_t j = i + 1;
    while (j < text.size() && isDigit(text[j])) ++j;
    // "1 5" fails because its group has one digit, and "1 5000" because its group has four.
    if (j - i - 1 != 3 || (j < text.size() && text[j] != ' ' && text[j] != ',' && text[j] != '.')) return false;
  }
  return ReadTypedAmount(digits, value);
}
