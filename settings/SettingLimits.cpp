/*
 * Looks up the range of a numeric setting in a fixed table by key, checks values against it and
 * shows it as text.
 */
#include "settings/SettingLimits.h"

#include "storage/NumberText.h"

namespace {

const TSettingLimit kLimits[] = {
    {"taxrate", 0, 100},
    {"roundto", 0.0001, 1000000},
    {"hourrate", 0, 10000000},
    {"webserviceemailmethod", 0, 2},
    {"bgcolor", 0, 0xFFFFFF},
    {"iconscolor", 0, 0xFFFFFF},
    {"updateperiod", 0, 180},
    {"odaysretro", 0, 3650},
    {"odaysadvance", 0, 3650},
    {"sdaysretro", 0, 3650},
    {"sdaysadvance", 0, 3650},
    {"kmcalcmonths", 0, 1200},
    {"backupinterval", 0, 3650},
};

}  // namespace

const TSettingLimit* SettingLimit(const std::string& key) {
  // The search is linear with exact comparison, so letter case must match the table's lower-case
  // keys.
  for (const TSettingLimit& l : kLimits)
    if (key == l.key) return &l;
  return nullptr;
}

// Both ends are inclusive; a NaN fails both comparisons and is refused.
bool WithinLimit(const TSettingLimit& limit, double value) { return value >= limit.min && value <= limit.max; }

std::string LimitText(const TSettingLimit& limit) {
  return GeneralNumberText(limit.min) + " až " + GeneralNumberText(limit.max);
}
