#pragma once
// The ranges of the numeric settings: the settings window refuses a value
// outside them, and reading garvconf.ini replaces one by the default (a
// negative VAT rate or a rounding step of 1e308 would put wrong totals on
// every document).

#include <string>

struct TSettingLimit {
  const char* key;
  double min;
  double max;
};

// The limit of a key of garvconf.ini; null for a key without one.
const TSettingLimit* SettingLimit(const std::string& key);
bool WithinLimit(const TSettingLimit& limit, double value);
// "0 až 100", numbers in the Czech form.
std::string LimitText(const TSettingLimit& limit);
