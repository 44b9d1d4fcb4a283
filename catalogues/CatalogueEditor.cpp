/*
 * Holds the catalogue manager's five levels in memory and carries out the manager's operations on
 * them. Load fills the five arrays. ID, Name, ParentID, Size and the other accessors pick an array
 * by switching on the level. AddEntry and Delete change the stores at once, while the setters
 * change only the arrays. WriteBack later re-encodes each live entry, compares it with the bytes
 * it was read as, and writes only the entries that differ. A deleted entry keeps its slot with ID
 * -1, so Live is simply an ID check and positions handed out earlier stay valid.
 */
#include "catalogues/CatalogueEditor.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "catalogues/CatalogueAdd.h"
#include "storage/Coding.h"
#include "storage/Collation.h"
#include "storage/CustomDb.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"

namespace {

// Callers must pass 0 <= position < Size(level); nothing here checks it.
size_t At(int position) { return static_cast<size_t>(position); }

// Whether the entry's fields say other than the bytes it was read as.
template <typename R>
bool Differs(const R& r, void (*encode)(const R&, uint8_t*)) {
  // The current fields are encoded into a zeroed buffer of the image's own type and compared byte
  // for byte. An edit that restores the original text therefore counts as unchanged.
  decltype(r.image) bytes{};
  encode(r, bytes.data());
  return bytes != r.image;
}

// What the user typed into an entry, for the message that it was not saved.
std::string Typed(const std::string& kind, const std::string& name, const std::string& more = "") {
  // Typed("model", "Octavia", "web x") gives model „Octavia“ (web x); with an empty `more` the
  // brackets are left out.
  return kind + " „" + name + "“" + (more.empty() ? "" : " (" + more + ")");
}

std::string Joined(std::initializer_list<std::pair<const char*, const std::string*>> parts) {
  std::string out;
  // Empty texts are skipped along with their labels: {"země ", "CZ"}, {"web ", ""} gives "země
  // CZ".
  for (const auto& [label, text] : parts)
    if (!text->empty()) out += (out.empty() ? "" : ", ") + std::string(label) + *text;
  return out;
}

}  // namespace

const char* CatalogueLevelTag(TCatalogueLevel level) {
  switch (level) {
    case TCatalogueLevel::Concern: return kConcernTag;
    case TCatalogueLevel::Manufacturer: return kManufacturerTag;
    case TCatalogueLevel::Engine: return kEngineTag;
    case TCatalogueLevel::Model: return kModelTag;
    case TCatalogueLevel::SubType: return kSubTypeTag;
  }
  // Reached only for a value outside the enum.
  return "";
}

TCatalogueLevel ParentLevel(TCatalogueLevel level) {
  switch (level) {
    case TCatalogueLevel::Manufacturer:
    case TCatalogueLevel::Engine: return TCatalogueLevel::Concern;
    case TCatalogueLevel::Model: return TCatalogueLevel::Manufacturer;
    case TCatalogueLevel::SubType: return TCatalogueLevel::Model;
    case TCatalogueLevel::Concern: break;
  }
  // Concern has no parent, so it is returned unchanged.
  return level;
}

const char* FuelText(int32_t fuel) {
  if (fuel == kFuelPetrol) return "Benzín";
  if (fuel == kFuelDiesel) return "Nafta";
  return "Jiné";
}

void TCatalogueEditor::Load() {
  concerns = ReadConcerns(catalogue_.concerns);
  manufacturers = ReadManufacturers(catalogue_.manufacturers);
  engines = ReadEngines(catalogue_.engines);
  models = ReadModels(catalogue_.models);
  subtypes = ReadSubTypes(catalogue_.subtypes);
}

bool TCatalogueEditor::WriteBack() {
  bool ok = true;
  std::string refused;
  // Levels are walked in enum order and entries in array order, which is the order the writes
  // reach the stores.
  for (int level = 0; level < kCatalogueLevels; ++level) {
    auto l = static_cast<TCatalogueLevel>(level);
    for (int i = 0; i < Size(l); ++i) {
      // An entry nobody changed here is not written: on a server it would
      // only stand in the way of another seat's change.
      if (!Live(l, i) || !Changed(l, i) || WriteEntry(l, i)) continue;
      ok = false;
      TCustomDb* store = Store(l);
      // Only failures the store reports as write conflicts are listed for the user; any other
      // failure just makes the result false and is logged below.
      if (store && store->LastWriteConflict()) refused += "\n" + TypedText(l, i);
    }
  }
  if (!ok) LogError("Catalogue manager: some entries could not be written back", false);
  if (!refused.empty())
    ShowMessage("Upozornění",
                "Tyto položky katalogu mezitím změnil jiný uživatel. Vaše úpravy u nich nebyly uloženy, aby se "
                "jeho změna neztratila; otevřete katalog znovu a úpravy zopakujte:\n" + refused,
                TMsgIcon::Warning);
  return ok;
}

bool TCatalogueEditor::Changed(TCatalogueLevel level, int p) const {
  switch (level) {
    case TCatalogueLevel::Concern: return Differs(concerns[At(p)], EncodeConcern);
    case TCatalogueLevel::Manufacturer: return Differs(manufacturers[At(p)], EncodeManufacturer);
    case TCatalogueLevel::Engine: return Differs(engines[At(p)], EncodeEngine);
    case TCatalogueLevel::Model: return Differs(models[At(p)], EncodeModel);
    case TCatalogueLevel::SubType: return Differs(subtypes[At(p)], EncodeSubType);
  }
  // An unknown level counts as changed, so WriteBack would try to write it.
  return true;
}

TCustomDb* TCatalogueEditor::Store(TCatalogueLevel level) const {
  switch (level) {
    case TCatalogueLevel::Concern: return catalogue_.concerns;
    case TCatalogueLevel::Manufacturer: return catalogue_.manufacturers;
    case TCatalogueLevel::Engine: return catalogue_.engines;
    case TCatalogueLevel::Model: return catalogue_.models;
    case TCatalogueLevel::SubType: return catalogue_.subtypes;
  }
  return nullptr;
}

std::string TCatalogueEditor::TypedText(TCatalogueLevel level, int p) const {
  switch (level) {
    case TCatalogueLevel::Concern: return Typed("koncern", concerns[At(p)].name);
    case TCatalogueLevel::Manufacturer: {
      const TManufacturerRecord& r = manufacturers[At(p)];
      return Typed("výrobce", r.name, Joined({{"země ", &r.country}, {"web ", &r.url}}));
    }
    case TCatalogueLevel::Engine: {
      const TEngineRecord& r = engines[At(p)];
      return Typed("motor", r.name, Joined({{"web ", &r.url}}));
    }
    case TCatalogueLevel::Model: {
      const TModelRecord& r = models[At(p)];
      return Typed("model", r.name, Joined({{"web ", &r.url}}));
    }
    case TCatalogueLevel::SubType: return Typed("podtyp", subtypes[At(p)].name);
  }
  return "";
}

bool TCatalogueEditor::WriteEntry(TCatalogueLevel level, int p) {
  switch (level) {
    case TCatalogueLevel::Concern: return WriteCatalogueRecord(catalogue_.concerns, concerns[At(p)]);
    case TCatalogueLevel::Manufacturer: return WriteCatalogueRecord(catalogue_.manufacturers, manufacturers[At(p)]);
    case TCatalogueLevel::Engine: return WriteCatalogueRecord(catalogue_.engines, engines[At(p)]);
    case TCatalogueLevel::Model: return WriteCatalogueRecord(catalogue_.models, models[At(p)]);
    case TCatalogueLevel::SubType: return WriteCatalogueRecord(catalogue_.subtypes, subtypes[At(p)]);
  }
  return false;
}

int TCatalogueEditor::Size(TCatalogueLevel level) const {
  switch (level) {
    case TCatalogueLevel::Concern: return static_cast<int>(concerns.size());
    case TCatalogueLevel::Manufacturer: return static_cast<int>(manufacturers.size());
    case TCatalogueLevel::Engine: return static_cast<int>(engines.size());
    case TCatalogueLevel::Model: return static_cast<int>(models.size());
    case TCatalogueLevel::SubType: return static_cast<int>(subtypes.size());
  }
  return 0;
}

int32_t TCatalogueEditor::ID(TCatalogueLevel level, int p) const {
  // ID is the only accessor that checks the range. It returns -1 out of range, so Live is false
  // there as well.
  if (p < 0 || p >= Size(level)) return -1;
  switch (level) {
    case TCatalogueLevel::Concern: return concerns[At(p)].ID;
    case TCatalogueLevel::Manufacturer: return manufacturers[At(p)].ID;
    case TCatalogueLevel::Engine: return engines[At(p)].ID;
    case TCatalogueLevel::Model: return models[At(p)].ID;
    case TCatalogueLevel::SubType: return subtypes[At(p)].ID;
  }
  return -1;
}

const std::string& TCatalogueEditor::Name(TCatalogueLevel level, int p) const {
  switch (level) {
    case TCatalogueLevel::Concern: return concerns[At(p)].name;
    case TCatalogueLevel::Manufacturer: return manufacturers[At(p)].name;
    case TCatalogueLevel::Engine: return engines[At(p)].name;
    case TCatalogueLevel::Model: return models[At(p)].name;
    case TCatalogueLevel::SubType: break;
  }
  // SubType and any out-of-enum level both read the subtypes array.
  return subtypes[At(p)].name;
}

int32_t TCatalogueEditor::ParentID(TCatalogueLevel level, int p) const {
  switch (level) {
    case TCatalogueLevel::Concern: return -1;
    case TCatalogueLevel::Manufacturer: return manufacturers[At(p)].concern;
    case TCatalogueLevel::Engine: return engines[At(p)].concern;
    case TCatalogueLevel::Model: return models[At(p)].manufacturer;
    case TCatalogueLevel::SubType: return subtypes[At(p)].model;
  }
  return -1;
}

std::vector<int> TCatalogueEditor::SortedByName(TCatalogueLevel level, std::vector<int> positions) const {
  std::stable_sort(positions.begin(), positions.end(),
                   [&](int a, int b) { return CzechCompare(Name(level, a), Name(level, b)) < 0; });
  return positions;
}

std::vector<int> TCatalogueEditor::Concerns() const {
  std::vector<int> out;
  for (int i = 0; i < Size(TCatalogueLevel::Concern); ++i)
    if (Live(TCatalogueLevel::Concern, i)) out.push_back(i);
  return SortedByName(TCatalogueLevel::Concern, std::move(out));
}

std::vector<int> TCatalogueEditor::Children(TCatalogueLevel level, int32_t parentID) const {
  std::vector<int> out;
  // Concerns have no parent level, and a negative parent ID (a concern's -1 or a deleted parent)
  // gives an empty list.
  if (level == TCatalogueLevel::Concern || parentID < 0) return out;
  for (int i = 0; i < Size(level); ++i)
    if (Live(level, i) && ParentID(level, i) == parentID) out.push_back(i);
  return SortedByName(level, std::move(out));
}

int TCatalogueEditor::AddEntry(TCatalogueLevel level, int32_t parentID) {
  bool ok = false;
  // The new entry will be appended, so its position is the size taken before the push.
  int position = Size(level);
  switch (level) {
    case TCatalogueLevel::Concern: {
      TConcernRecord r;
      InitConcern(r);
      // The record is pushed only after the store accepted it, so a failure leaves the array
      // unchanged and the returned position unused.
      if ((ok = CreateCatalogueRecord(catalogue_.concerns, r))) concerns.push_back(r);
      break;
    }
    case TCatalogueLevel::Manufacturer: {
      TManufacturerRecord r;
      InitManufacturer(r);
      r.concern = parentID;
      if ((ok = CreateCatalogueRecord(catalogue_.manufacturers, r))) manufacturers.push_back(r);
      break;
    }
    case TCatalogueLevel::Engine: {
      TEngineRecord r;
      InitEngine(r);
      r.concern = parentID;
      if ((ok = CreateCatalogueRecord(catalogue_.engines, r))) engines.push_back(r);
      break;
    }
    case TCatalogueLevel::Model: {
      TModelRecord r;
      InitModel(r);
      r.manufacturer = parentID;
      if ((ok = CreateCatalogueRecord(catalogue_.models, r))) models.push_back(r);
      break;
    }
    case TCatalogueLevel::SubType: {
      TSubTypeRecord r;
      InitSubType(r);
      r.model = parentID;
      if ((ok = CreateCatalogueRecord(catalogue_.subtypes, r))) subtypes.push_back(r);
      break;
    }
  }
  if (!ok) {
    ShowMessage("Chyba", "Nepodařilo se vložit záznam do DB.", TMsgIcon::Error);
    return -1;
  }
  // The ID is read back from the array, so the log shows the ID the record holds after
  // CreateCatalogueRecord.
  LogTrace(1, std::string("Catalogue: add ") + CatalogueLevelTag(level) + " ID#" + DotInteger(ID(level, position)));
  return position;
}

std::string TCatalogueEditor::DeleteQuestion(TCatalogueLevel level, int p) const {
  const std::string& name = Name(level, p);
  switch (level) {
    case TCatalogueLevel::Concern: return "Odebrat koncern " + name + " a všechny jeho výrobce?";
    case TCatalogueLevel::Manufacturer: return "Odebrat výrobce " + name + " a všechny jeho modely?";
    case TCatalogueLevel::Engine: return "Odebrat motor " + name + "?";
    case TCatalogueLevel::Model: return "Odebrat model " + name + " a všechny jeho podtypy?";
    case TCatalogueLevel::SubType: break;
  }
  return "Odebrat podtyp " + name + "?";
}

std::vector<TCatalogueEditor::TRemoved> TCatalogueEditor::Delete(TCatalogueLevel level, int position) {
  std::vector<TRemoved> removed;
  if (Live(level, position)) Remove(level, position, removed);
  return removed;
}

void TCatalogueEditor::Remove(TCatalogueLevel level, int p, std::vector<TRemoved>& removed) {
  // The ID is taken before the entry is marked -1, so child matching and the log line still see
  // the real ID.
  const int32_t id = ID(level, p);
  auto children = [&](TCatalogueLevel childLevel) {
    // Children are removed before their parent, depth first, so `removed` lists them ahead of it.
    // Children that are already dead are skipped by the Live check.
    for (int i = 0; i < Size(childLevel); ++i)
      if (Live(childLevel, i) && ParentID(childLevel, i) == id) Remove(childLevel, i, removed);
  };
  bool erased = false;
  switch (level) {
    case TCatalogueLevel::Concern:
      children(TCatalogueLevel::Manufacturer);
      children(TCatalogueLevel::Engine);
      erased = EraseCatalogueRecord(catalogue_.concerns, concerns[At(p)]);
      // The entry is marked deleted even when the store refused to erase it; that failure is only
      // logged.
      concerns[At(p)].ID = -1;
      break;
    case TCatalogueLevel::Manufacturer:
      children(TCatalogueLevel::Model);
      erased = EraseCatalogueRecord(catalogue_.manufacturers, manufacturers[At(p)]);
      manufacturers[At(p)].ID = -1;
      break;
    case TCatalogueLevel::Model:
      children(TCatalogueLevel::SubType);
      erased = EraseCatalogueRecord(catalogue_.models, models[At(p)]);
      models[At(p)].ID = -1;
      break;
    // Engines have no children. Because engines link to concerns, deleting a manufacturer never
    // reaches them.
    case TCatalogueLevel::Engine:
      erased = EraseCatalogueRecord(catalogue_.engines, engines[At(p)]);
      engines[At(p)].ID = -1;
      break;
    case TCatalogueLevel::SubType:
      erased = EraseCatalogueRecord(catalogue_.subtypes, subtypes[At(p)]);
      subtypes[At(p)].ID = -1;
      break;
  }
  const std::string what = std::string(CatalogueLevelTag(level)) + " ID#" + DotInteger(id);
  if (erased)
    LogTrace(1, "Catalogue: delete " + what);
  else
    LogError("Catalogue manager: cannot delete " + what, false);
  removed.push_back(TRemoved{level, p});
}

void TCatalogueEditor::SetName(TCatalogueLevel level, int p, const std::string& name) {
  switch (level) {
    // Concern and subtype names are cut at 63 characters, the other levels at 31.
    case TCatalogueLevel::Concern: concerns[At(p)].name = TruncateChars(name, 63); break;
    case TCatalogueLevel::Manufacturer: manufacturers[At(p)].name = TruncateChars(name, 31); break;
    case TCatalogueLevel::Engine: engines[At(p)].name = TruncateChars(name, 31); break;
    case TCatalogueLevel::Model: models[At(p)].name = TruncateChars(name, 31); break;
    case TCatalogueLevel::SubType: subtypes[At(p)].name = TruncateChars(name, 63); break;
  }
}

void TCatalogueEditor::SetCountry(int p, const std::string& country) {
  manufacturers[At(p)].country = TruncateChars(country, 31);
}

void TCatalogueEditor::SetUrl(TCatalogueLevel level, int p, const std::string& url) {
  switch (level) {
    case TCatalogueLevel::Manufacturer: manufacturers[At(p)].url = TruncateChars(url, 255); break;
    case TCatalogueLevel::Engine: engines[At(p)].url = TruncateChars(url, 255); break;
    case TCatalogueLevel::Model: models[At(p)].url = TruncateChars(url, 255); break;
    case TCatalogueLevel::Concern:
    case TCatalogueLevel::SubType: break;  // these have no web address
  }
}

bool TCatalogueEditor::SetDisplacementText(int p, const std::string& text) {
  // On text that does not parse, the stored displacement keeps its old value.
  return ParseWholeNumber32(text, engines[At(p)].displacement);
}

// Any code is stored as given; FuelText shows codes other than petrol and diesel as "Jiné".
void TCatalogueEditor::SetFuel(int p, int32_t fuel) { engines[At(p)].fuel = fuel; }

std::vector<std::string> TCatalogueEditor::ManufacturerNames() const {
  std::vector<std::string> out;
  for (const TManufacturerRecord& m : manufacturers)
    if (m.ID >= 0) out.push_back(m.name);
  std::stable_sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return CzechCompare(a, b) < 0; });
  return out;
}

int32_t TCatalogueEditor::ConcernOfManufacturerNamed(const std::string& exactName) const {
  for (const TManufacturerRecord& m : manufacturers)
    if (m.ID >= 0 && m.name == exactName) return m.concern;
  // -2 is kept apart from the -1 that ParentID uses to mean no parent.
  return -2;
}

int TCatalogueEditor::PositionOf(TCatalogueLevel level, int32_t id) const {
  // Deleted entries carry ID -1, so without this guard a search for -1 would return a dead slot.
  if (id < 0) return -1;
  for (int i = 0; i < Size(level); ++i)
    if (ID(level, i) == id) return i;
  return -1;
}
