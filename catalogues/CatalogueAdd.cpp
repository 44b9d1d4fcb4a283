/*
 * Adds new manufacturers, models and engines to the catalogue stores from what the user typed, and
 * parses the engine form's numbers. Each Add function returns the typed name when the record was
 * stored. It returns "" when the name was empty, an entry with that name already exists, or the
 * store refused the record, and the last two cases show an error box first. Texts are cut to their
 * field widths before storing, and each successful add is traced to the log with its ID.
 */
#include "catalogues/CatalogueAdd.h"

#include <limits>

#include "catalogues/CatalogueQueries.h"
#include "storage/Coding.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"

namespace {

constexpr const char* kAddFailed = "Nepodařilo se vložit záznam do DB.";

// Returns "", the same result an empty name gives, so a caller can only tell whether the entry was
// added, not why it was not.
std::string Refuse(const char* message) {
  ShowMessage("Chyba", message, TMsgIcon::Error);
  return "";
}

template <typename R>
std::string Store(TCustomDb* store, R& record, const std::string& name, const char* what) {
  if (!CreateCatalogueRecord(store, record)) return Refuse(kAddFailed);
  LogTrace(1, std::string("Add ") + what + " ID#" + DotInteger(record.ID) + " " + record.name);
  return name;
}

}  // namespace

std::string AddManufacturerEntry(const TCatalogue& c, const TNewManufacturer& in) {
  // An empty name adds nothing and shows no message; the result is "" as for a refusal.
  if (in.name.empty()) return in.name;
  if (FindManufacturerByName(c, in.name) >= 0) return Refuse("Výrobce již v databázi existuje.");
  TManufacturerRecord r;
  InitManufacturer(r);
  r.name = TruncateChars(in.name, 31);
  r.country = TruncateChars(in.country, 31);
  r.url = TruncateChars(in.url, 255);
  // The concern is looked up by name, and whatever FindConcernByName returns for an unknown name
  // is stored unchanged.
  r.concern = FindConcernByName(c, in.concernName);
  return Store(c.manufacturers, r, in.name, "manufacturer");
}

std::string AddModelEntry(const TCatalogue& c, const TNewModel& in) {
  if (in.name.empty()) return in.name;
  if (FindModelByName(c, in.manufacturerID, in.name) >= 0) return Refuse("Model již v databázi existuje.");
  TModelRecord r;
  InitModel(r);
  r.manufacturer = in.manufacturerID;
  r.name = TruncateChars(in.name, 31);
  r.url = TruncateChars(in.url, 255);
  return Store(c.models, r, in.name, "model");
}

std::string AddEngineEntry(const TCatalogue& c, const TNewEngine& in) {
  if (in.name.empty()) return in.name;
  // Duplicates are checked within the given concern and manufacturer pair, not across the whole
  // table.
  if (FindEngineByName(c, in.concernID, in.manufacturerID, in.name) >= 0)
    return Refuse("Motor již v databázi existuje.");
  TEngineRecord r;
  InitEngine(r);
  r.manufacturer = in.manufacturerID;
  r.name = TruncateChars(in.name, 31);
  r.url = TruncateChars(in.url, 255);
  r.fuel = in.fuel;
  r.displacement = in.displacement;
  r.concern = in.concernID;
  return Store(c.engines, r, in.name, "engine");
}

int32_t ProposedFuel(const std::string& name) {
  // Any "d" or "D" anywhere in the name proposes diesel: "2.0 TDI" gives kFuelDiesel, "1.6 MPI"
  // gives kFuelPetrol.
  return name.find_first_of("dD") != std::string::npos ? kFuelDiesel : kFuelPetrol;
}

bool ParseWholeNumber32(const std::string& text, int32_t& value) {
  if (!IsInteger(text)) return false;
  long long v = ParseInteger(text, 0);
  // A text such as "3000000000" passes IsInteger but lies above the int32 maximum, so the result
  // is false and value is left untouched.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool ParseDisplacement(const std::string& text, int32_t& value) {
  // An empty field is read as "-1", so leaving the displacement blank stores -1 rather than
  // failing.
  return ParseWholeNumber32(text.empty() ? "-1" : text, value);
}
