#pragma once
// A test's block under a named C locale ("cs_CZ.UTF-8" for the decimal
// comma), whatever the environment says; the locale before comes back at the
// end of the block.

#include <clocale>
#include <cstring>
#include <string>

class TScopedLocale {
 public:
  explicit TScopedLocale(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~TScopedLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  TScopedLocale(const TScopedLocale&) = delete;
  TScopedLocale& operator=(const TScopedLocale&) = delete;

  // The locale exists and its decimal separator is a comma.
  bool DecimalComma() const { return ok_ && std::strcmp(std::localeconv()->decimal_point, ",") == 0; }

 private:
  std::string saved_;
  bool ok_ = false;
};
