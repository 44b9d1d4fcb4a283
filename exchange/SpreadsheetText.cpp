#include "exchange/SpreadsheetText.h"

#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "-1", "+420 777 123 456", "-12,5": what follows a leading "+", "-" or
// TAB is a number or a phone number, which a spreadsheet reads as data.
bool NumberOrPhoneForm(const std::string& rest) {
  size_t i = rest.find_first_not_of(' ');
  if (i == std::string::npos || !IsDigit(rest[i])) return false;
  for (char c : rest)
    if (!IsDigit(c) && std::strchr(" ()/.,-", c) == nullptr) return false;
  return true;
}

}  // namespace

bool SpreadsheetFormulaLike(const std::string& value) {
  if (value.empty()) return false;
  const char first = value[0];
  return first == '=' || first == '@' ||
         ((first == '+' || first == '-' || first == '\t') && !NumberOrPhoneForm(value.substr(1)));
}
