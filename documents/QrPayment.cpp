/*
 * Builds the SPAYD payment text. The IBAN is normalised and checked with the mod-97 test, and the
 * currency is mapped to its ISO code; either failing yields no text. The optional pairs follow,
 * each only when its value passes its range or format check. Free-text values lose "*", and line
 * breaks become spaces. They are cut to a count of characters without splitting a UTF-8 character.
 */
#include "documents/QrPayment.h"

#include <cmath>

#include "storage/NumberText.h"
#include "storage/TextUtils.h"

namespace {

constexpr double kMaxAmountCents = 999999999;  // 9 999 999.99
constexpr size_t kMaxMessageChars = 60;
constexpr size_t kMaxNameChars = 35;
constexpr size_t kMaxSymbolDigits = 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// The first `count` characters of UTF-8 text (a character is never split).
std::string FirstChars(std::string_view text, size_t count) {
  size_t i = 0, chars = 0;
  while (i < text.size()) {
    // Each step passes one lead byte plus its continuation bytes (10xxxxxx), so "Čí" cut to 1
    // keeps the two bytes of "Č".
    if (chars == count) break;
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    ++chars;
  }
  return std::string(text.substr(0, i));
}

// A value on one line without the pair separator.
std::string CleanValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    // "*" would end the pair, so it is dropped rather than replaced.
    if (c == '*') continue;
    out.push_back(c == '\r' || c == '\n' || c == '\t' ? ' ' : c);
  }
  return TrimBlanks(out);
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

std::string NormalizeIban(std::string_view iban) {
  std::string out;
  for (char c : iban)
    if (c != ' ' && c != '\t') out.push_back(c);
  return AsciiUpper(out);
}

bool IsValidIban(std::string_view iban) {
  if (iban.size() < 15 || iban.size() > 34) return false;
  if (!IsUpper(iban[0]) || !IsUpper(iban[1]) || !IsDigit(iban[2]) || !IsDigit(iban[3])) return false;
  // The country and check digits move to the end; letters count as 10..35;
  // the remainder is carried digit by digit so no number overflows.
  unsigned remainder = 0;
  for (size_t k = 0; k < iban.size(); ++k) {
    // Reading starts at index 4 and wraps to indices 0 to 3. A letter adds two digits, hence ×100:
    // "C" adds 12 and "Z" adds 35.
    const char c = iban[(k + 4) % iban.size()];
    if (IsDigit(c)) {
      remainder = (remainder * 10 + static_cast<unsigned>(c - '0')) % 97;
    } else if (IsUpper(c)) {
      const unsigned v = static_cast<unsigned>(c - 'A') + 10;
      remainder = (remainder * 100 + v) % 97;
    } else {
      return false;
    }
  }
  return remainder == 1;
}

std::string CurrencyIsoCode(std::string_view currency) {
  const std::string c = TrimBlanks(currency);
  if (c == "€") return "EUR";
  const std::string upper = AsciiUpper(c);
  // "č" is not upper-cased, so its case forms are listed one by one.
  if (c == "Kč" || c == "kč" || c == "KČ" || upper == "KC" || upper == "CZK") return "CZK";
  if (upper == "EUR") return "EUR";
  return "";
}

std::string SpaydText(const TPaymentRequest& request) {
  const std::string iban = NormalizeIban(request.iban);
  const std::string currency = CurrencyIsoCode(request.currency);
  if (!IsValidIban(iban) || currency.empty()) return "";

  std::string text = "SPD*1.0*ACC:" + iban;
  // The amount is rounded to cents first: 1234.5 gives 123450 and "1234.50", and 0.004 rounds to 0
  // and leaves AM out. NaN fails isfinite.
  const double cents = std::round(request.amount * 100);
  if (std::isfinite(cents) && cents >= 1 && cents <= kMaxAmountCents) text += "*AM:" + DotFixed(cents / 100, 2);
  text += "*CC:" + currency;
  const std::string symbol = TrimBlanks(request.variableSymbol);
  // 1 to 10 digits after trimming; leading zeros are kept as typed.
  bool digits = !symbol.empty() && symbol.size() <= kMaxSymbolDigits;
  for (char c : symbol) digits = digits && IsDigit(c);
  if (digits) text += "*X-VS:" + symbol;
  // The default 0 and any negative date leave DT out.
  if (request.dueDate >= 1) {
    const TDateParts d = DecodeDate(request.dueDate);
    text += "*DT:" + ZeroPad(d.year, 4) + ZeroPad(d.month, 2) + ZeroPad(d.day, 2);
  }
  const std::string message = CleanValue(request.documentNumber);
  // The prefix counts toward the 60 characters, and the trim after the cut removes a trailing
  // blank.
  if (!message.empty()) text += "*MSG:" + TrimBlanks(FirstChars("Faktura " + message, kMaxMessageChars));
  const std::string name = TrimBlanks(FirstChars(CleanValue(request.supplierName), kMaxNameChars));
  if (!name.empty()) text += "*RN:" + name;
  return text;
}
