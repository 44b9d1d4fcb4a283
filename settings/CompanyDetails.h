#pragma once
// The workshop's own details as a fresh installation ships them: texts in
// angle brackets ("<Název Vaší firmy>", "<IČO>") that stand for what the user
// is to fill in. The settings window shows them as grey hints, not as text to
// delete, and the start offers the page until the workshop is named.

#include <string>

struct TConfig;

// The shipped placeholder of a key of the section `serviceinfo`; empty for a
// key that ships none.
std::string ShippedPlaceholder(const std::string& key);

// Whether the value is still that placeholder (blanks around it aside).
bool IsShippedPlaceholder(const std::string& key, const std::string& value);

// Whether a start offers "Údaje o firmě": the workshop edition, with the
// name or the IČO not filled in yet (still the placeholder, or empty).
bool OffersCompanyDetails(const TConfig& config, bool customerEdition);
