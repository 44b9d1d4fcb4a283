/*
 * Reads sheet cells as people type them. Numbers may use either decimal mark, digit groups, a
 * currency or km unit and ",-". Dates may be in day, month or year-first order with an optional
 * time. There are also yes/no words and record kinds given by digit, kind text or Czech word.
 * Numbers go through Compact, which strips the unit and marks group blanks; ParseSheetNumber then
 * decides which mark is the decimal one, using the column's mark found by DecimalMarkOf when a
 * single mark leaves it open. Dates go through SplitDate and ParseTime, and DateEvidenceOf reports
 * which order one value proves.
 */
#include "exchange/SheetValues.h"

#include <array>
#include <cmath>
#include <vector>

#include "storage/NumberText.h"
#include "storage/ServiceRecord.h"
#include "storage/TextUtils.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A blank (or apostrophe) between digit groups, as Compact leaves it.
constexpr char kBlankGroup = '_';

// Trims blanks, tabs and line ends only; an all-blank text gives an empty view.
std::string_view Trimmed(std::string_view t) {
  const size_t b = t.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const size_t e = t.find_last_not_of(" \t\r\n");
  return t.substr(b, e - b + 1);
}

// The text without a trailing ",-" and unit ("1 500,- Kč", "12 km"); the
// whole text when what follows the last digit is anything else.
std::string_view WithoutUnit(std::string_view t) {
  // Looks only after the last digit: "1 500,- Kč" keeps "1 500" and "12 km" keeps "12", while "12
  // ks" is returned whole and later fails in Compact.
  const size_t last = t.find_last_of("0123456789");
  if (last == std::string_view::npos) return t;
  std::string_view suffix = Trimmed(t.substr(last + 1));
  // ",--" is tried before ",-" so the longer dash is removed whole.
  for (std::string_view dash : {",--", ",-", ".-"})
    if (suffix.substr(0, dash.size()) == dash) {
      suffix = Trimmed(suffix.substr(dash.size()));
      break;
    }
  const std::string unit = FoldText(suffix);
  // The empty unit covers a bare ",-" or trailing blanks.
  for (const char* known : {"", "KC", "CZK", "EUR", "\xE2\x82\xAC", "KM"})
    if (unit == known) return t.substr(0, last + 1);
  return t;
}

// The text without its unit and its ",-", the group blanks and apostrophes
// taken out; only digits, marks and a leading sign stay. Empty when
// something else is there.
std::string Compact(std::string_view text) {
  // A group blank becomes the placeholder only after a digit and before a further character, so a
  // trailing blank is never a group; any letter or a second sign makes the result empty. Example:
  // "-1 234,50 Kč" gives "-1_234,50".
  const std::string_view t = WithoutUnit(Trimmed(text));
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    const bool between = !out.empty() && IsDigit(out.back()) && i + 1 < t.size();
    if (IsDigit(c) || c == '.' || c == ',') {
      out += c;
    } else if ((c == '-' || c == '+') && out.empty()) {
      out += c;
    } else if (between && (c == ' ' || c == '\'')) {
      out += kBlankGroup;
    } else if (between && c == '\xC2' && t[i + 1] == '\xA0') {  // no-break space
      out += kBlankGroup;
      ++i;
    } else if (between && c == '\xE2' && t.substr(i, 3) == "\xE2\x80\xAF") {  // narrow no-break space
      out += kBlankGroup;
      i += 2;
    } else {
      return {};
    }
  }
  return out;
}

// Digit groups after the first are three digits long, the first one to three.
bool Grouped(std::string_view digits, char mark) {
  // With ".": "1.234.567" passes, "12.34" fails on its second group and "1234.567" on its first;
  // an empty text fails too.
  size_t start = 0;
  bool first = true;
  while (true) {
    const size_t end = digits.find(mark, start);
    const size_t len = (end == std::string_view::npos ? digits.size() : end) - start;
    if (first ? (len < 1 || len > 3) : len != 3) return false;
    first = false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

std::string Without(std::string_view text, char c) {
  std::string out;
  for (char x : text)
    if (x != c) out += x;
  return out;
}

size_t Count(std::string_view text, char c) {
  size_t n = 0;
  for (char x : text) n += x == c;
  return n;
}

// Each part keeps its value and its digit count, since the count tells a four-digit year from a
// day and a two-digit year from a four-digit one.
struct TDateParts3 {
  int part[3] = {0, 0, 0};
  size_t digits[3] = {0, 0, 0};
  char separator = 0;
};

// Three digit groups split by one kind of separator ("." may be followed by
// blanks); `rest` is what follows.
bool SplitDate(std::string_view t, TDateParts3& d, std::string_view& rest) {
  // Each group has one to four digits; reading stops at a fifth, so a longer run fails. The
  // separators are ".", "/" or "-" and must all be the same, so a dot then a slash fails, as does
  // a text ending after the second group.
  size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    size_t n = 0;
    long value = 0;
    while (i < t.size() && IsDigit(t[i]) && n < 5) value = value * 10 + (t[i++] - '0'), ++n;
    if (n == 0 || n > 4) return false;
    d.part[k] = static_cast<int>(value);
    d.digits[k] = n;
    if (k == 2) break;
    if (i >= t.size()) return false;
    const char s = t[i];
    if (s != '.' && s != '/' && s != '-') return false;
    if (d.separator != 0 && s != d.separator) return false;
    d.separator = s;
    ++i;
    if (s == '.')
      while (i < t.size() && t[i] == ' ') ++i;
  }
  if (d.separator == '.' && i < t.size() && t[i] == '.') ++i;  // "15.3.2024."
  rest = t.substr(i);
  return true;
}

// Only two-digit years are widened: the current century is used unless that lands more than a year
// ahead, then the one before. With the current year ending in 25, "26" stays in this century and
// "27" goes back 100 years.
int FullYear(int year, size_t digits) {
  if (digits != 2) return year;
  const int now = DecodeDate(Today()).year;
  int full = now / 100 * 100 + year;
  if (full > now + 1) full -= 100;
  return full;
}

// "10:30" or "10:30:15" after a blank or "T"; minutes of the day.
bool ParseTime(std::string_view rest, int& minutes) {
  // No text after the date means no time: minutes is -1 and the date still reads.
  minutes = -1;
  if (rest.empty()) return true;
  // A time must be set off by a blank or "T", so a date followed directly by a letter fails as a
  // whole.
  if (rest[0] != ' ' && rest[0] != 'T') return false;
  const std::string_view t = Trimmed(rest.substr(1));
  int values[3] = {0, 0, 0};
  int count = 0;
  size_t i = 0;
  while (count < 3) {
    size_t n = 0;
    int v = 0;
    while (i < t.size() && IsDigit(t[i]) && n < 2) v = v * 10 + (t[i++] - '0'), ++n;
    if (n == 0) return false;
    values[count++] = v;
    if (i >= t.size()) break;
    if (t[i] != ':') break;
    ++i;
  }
  // Fractions of a second are allowed only after seconds, and are skipped.
  if (i < t.size() && t[i] == '.' && count == 3) {  // fractions of a second
    ++i;
    while (i < t.size() && IsDigit(t[i])) ++i;
  }
  // Hours and minutes are required and nothing may be left over: "10:30" gives 630 minutes, while
  // "10" alone fails.
  if (i != t.size() || count < 2 || values[0] > 23 || values[1] > 59 || values[2] > 59) return false;
  minutes = values[0] * 60 + values[1];
  return true;
}

}  // namespace

// With both marks the later one is decimal: "1.234,5" gives Comma. A single mark must occur once
// and must not have exactly three digits after it, since it could then be a group mark: "1,5"
// gives Comma, while "1,500", "1,234,567" and a text without marks give Unknown.
TDecimalMark DecimalMarkOf(std::string_view text) {
  const std::string s = Compact(text);
  const size_t comma = s.rfind(','), point = s.rfind('.');
  if (comma != std::string::npos && point != std::string::npos) return comma > point ? TDecimalMark::Comma : TDecimalMark::Point;
  const size_t at = comma != std::string::npos ? comma : point;
  if (at == std::string::npos || Count(s, s[at]) != 1) return TDecimalMark::Unknown;
  if (s.size() - at - 1 == 3) return TDecimalMark::Unknown;
  return s[at] == ',' ? TDecimalMark::Comma : TDecimalMark::Point;
}

bool ParseSheetNumber(std::string_view text, TDecimalMark columnMark, bool wholeNumber, double& value) {
  std::string s = Compact(text);
  std::string sign;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    if (s[0] == '-') sign = "-";
    s.erase(0, 1);
  }
  if (s.empty() || !IsDigit(s[0])) return false;
  const size_t comma = s.rfind(','), point = s.rfind('.');
  std::string integer = s, fraction;
  char group = 0;
  // With both marks the later one is decimal and the other groups: "1.234,56" gives 1234.56.
  if (comma != std::string::npos && point != std::string::npos) {
    const size_t at = std::max(comma, point);
    group = s[at] == ',' ? '.' : ',';
    integer = s.substr(0, at);
    fraction = s.substr(at + 1);
  } else if (comma != std::string::npos || point != std::string::npos) {
    const char mark = comma != std::string::npos ? ',' : '.';
    const size_t at = comma != std::string::npos ? comma : point;
    const bool single = Count(s, mark) == 1;
    const bool threeAfter = s.size() - at - 1 == 3;
    const TDecimalMark other = mark == ',' ? TDecimalMark::Point : TDecimalMark::Comma;
    // A single mark groups when it occurs more than once, or when three digits follow and either
    // the column's mark is the other one or a whole number is wanted from a column of unknown
    // mark. So "1,500" reads as 1500 in a Point column or for a whole number, and as 1.5
    // otherwise.
    const bool grouping =
        !single || (threeAfter && (columnMark == other || (wholeNumber && columnMark == TDecimalMark::Unknown)));
    if (grouping) {
      group = mark;
    } else {
      integer = s.substr(0, at);
      fraction = s.substr(at + 1);
    }
  }
  // Blank groups cannot be mixed with mark groups: "1_234.567,5" fails.
  if (integer.find(kBlankGroup) != std::string::npos) {
    if (group != 0 || !Grouped(integer, kBlankGroup)) return false;
    integer = Without(integer, kBlankGroup);
  } else if (group != 0) {
    if (!Grouped(integer, group)) return false;
    integer = Without(integer, group);
  }
  for (char c : integer + fraction)
    if (!IsDigit(c)) return false;
  if (integer.empty()) return false;
  // The number is rebuilt with "." as its only mark before ReadNumber, and an infinite or NaN
  // result is refused.
  const std::string number = sign + integer + (fraction.empty() ? "" : "." + fraction);
  return ReadNumber(number, value) && std::isfinite(value);
}

TDateEvidence DateEvidenceOf(std::string_view text) {
  TDateParts3 d;
  std::string_view rest;
  // Only "/" or "-" dates with the year last can prove an order: dot dates are always read day
  // first and year-first dates have a fixed order.
  if (!SplitDate(Trimmed(text), d, rest) || d.separator == '.' || d.digits[0] == 4) return TDateEvidence::None;
  // A first part over 12 with the second at most 12 proves day first, and the reverse proves month
  // first; both at most 12, as in 1/2, or both over 12 prove nothing.
  if (d.part[0] > 12 && d.part[1] <= 12) return TDateEvidence::DayFirst;
  if (d.part[1] > 12 && d.part[0] <= 12) return TDateEvidence::MonthFirst;
  return TDateEvidence::None;
}

bool ParseSheetDate(std::string_view text, TDateOrder order, TDateTime& date, int& minutes) {
  TDateParts3 d;
  std::string_view rest;
  // A time, if present, is only checked and returned in minutes; date holds the day alone.
  if (!SplitDate(Trimmed(text), d, rest) || !ParseTime(rest, minutes)) return false;
  int year, month, day;
  // A four-digit first group means year, month, day in that order, whatever `order` says, with a
  // month and day of one or two digits.
  if (d.digits[0] == 4) {
    if (d.digits[2] > 2 || d.digits[1] > 2) return false;
    year = d.part[0], month = d.part[1], day = d.part[2];
  } else {
    // Otherwise the day and month have one or two digits and the year two or four, so a
    // three-digit year fails.
    if (d.digits[0] > 2 || d.digits[1] > 2 || (d.digits[2] != 4 && d.digits[2] != 2)) return false;
    year = FullYear(d.part[2], d.digits[2]);
    // Dot dates are always day first; month first applies only to "/" or "-" when MonthFirst is
    // asked, so Auto reads them day first too.
    const bool monthFirst = d.separator != '.' && order == TDateOrder::MonthFirst;
    day = monthFirst ? d.part[1] : d.part[0];
    month = monthFirst ? d.part[0] : d.part[1];
  }
  // An impossible day, such as month 13 or day 31 of a 30-day month, fails rather than rolling
  // over.
  if (!IsValidDate(year, month, day)) return false;
  date = EncodeDate(year, month, day);
  return true;
}

bool ParseSheetYesNo(std::string_view text, bool& yes) {
  // Matches the trimmed, folded text against fixed word lists; an empty cell reads as no, and any
  // other unknown text fails.
  const std::string f = FoldText(Trimmed(text));
  static const std::array<const char*, 8> kYes = {"ANO", "A", "1", "X", "TRUE", "YES", "Y", "NEZAPLACENO"};
  static const std::array<const char*, 8> kNo = {"", "NE", "N", "0", "FALSE", "NO", "-", "ZAPLACENO"};
  for (const char* w : kYes)
    if (f == w) return yes = true, true;
  for (const char* w : kNo)
    if (f == w) return yes = false, true;
  return false;
}

bool ParseSheetKind(std::string_view text, int32_t& kind) {
  const std::string f = FoldText(Trimmed(text));
  // An empty kind is a done record.
  if (f.empty()) return kind = kKindDone, true;
  // A single digit from 1 to 6 is taken as the kind's number directly.
  if (f.size() == 1 && f[0] >= '1' && f[0] <= '6') return kind = f[0] - '0', true;
  // Next come the kind's own text for each kind from done to trip, then the Czech words below.
  for (int32_t k = kKindDone; k <= kKindTrip; ++k)
    if (f == KindToText(k)) return kind = k, true;
  struct TWord {
    const char* folded;
    int32_t kind;
  };
  static const TWord kWords[] = {
      {"PROVEDENO", kKindDone},  {"PROVEDENA PRACE", kKindDone}, {"PROVEDENY SERVIS", kKindDone},
      {"SERVIS", kKindDone},     {"OPRAVA", kKindDone},          {"PRACE", kKindDone},
      {"HOTOVO", kKindDone},     {"PLAN", kKindPlan},            {"PLANOVANO", kKindPlan},
      {"PLANOVANY SERVIS", kKindPlan}, {"PLAN S UPOZORNENIM", kKindPlan},
      {"PLAN BEZ UPOZORNENI", kKindPlanNoWarn}, {"PLANNW", kKindPlanNoWarn},
      {"OBJEDNAVKA", kKindOrder}, {"ZAKAZKA", kKindOrder},       {"TANKOVANI", kKindRefuel},
      {"CESTA", kKindTrip},      {"JIZDA", kKindTrip},
  };
  for (const TWord& w : kWords)
    if (f == w.folded) return kind = w.kind, true;
  return false;
}
