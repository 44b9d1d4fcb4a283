/*
 * Decides whether the company details still need filling in. A field counts as unfilled when it is
 * blank or still equals the placeholder it ships with. The placeholders are the default values
 * written in angle brackets, collected once from the defaults. OffersCompanyDetails applies this
 * to the name and ico outside the customer edition.
 */
#include "settings/CompanyDetails.h"

#include <map>

#include "settings/Config.h"
#include "storage/TextUtils.h"

namespace {

// Taken from the defaults, so that the hints are always what ships.
const std::map<std::string, std::string>& Placeholders() {
  // Built once, on first use. C++ initializes a function-local static only once, even when called
  // from several threads.
  static const std::map<std::string, std::string> placeholders = [] {
    TConfig d;
    LoadDefaults(d);
    std::map<std::string, std::string> m;
    const std::pair<const char*, const std::string*> fields[] = {
        {"name", &d.name},   {"street", &d.street}, {"city", &d.city}, {"postalCode", &d.postalCode},
        {"phones", &d.phones}, {"email", &d.email}, {"icq", &d.icq},   {"skype", &d.skype},
        {"www", &d.www},     {"ico", &d.ico},       {"dic", &d.dic}};
    for (const auto& [key, value] : fields)
      if (value->size() >= 2 && value->front() == '<' && value->back() == '>') m[key] = *value;
    return m;
  }();
  return placeholders;
}

bool Unfilled(const std::string& key, const std::string& value) {
  return TrimBlanks(value).empty() || IsShippedPlaceholder(key, value);
}

}  // namespace

std::string ShippedPlaceholder(const std::string& key) {
  const auto it = Placeholders().find(key);
  // A key without a placeholder gives an empty string.
  return it == Placeholders().end() ? std::string() : it->second;
}

bool IsShippedPlaceholder(const std::string& key, const std::string& value) {
  const std::string placeholder = ShippedPlaceholder(key);
  // The value is trimmed before it is compared exactly. A key without a placeholder never matches,
  // so only blankness can make its field unfilled.
  return !placeholder.empty() && TrimBlanks(value) == placeholder;
}

bool OffersCompanyDetails(const TConfig& config, bool customerEdition) {
  return !customerEdition && (Unfilled("name", config.name) || Unfilled("ico", config.ico));
}
