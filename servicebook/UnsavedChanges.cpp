#include "servicebook/UnsavedChanges.h"

#include <array>
#include <unordered_map>

#include "storage/DateText.h"
#include "storage/NumberText.h"

namespace {

std::string KindWord(int32_t kind) {
  switch (kind) {
    case kKindDone: return "Provedený servis";
    case kKindPlan: return "Plán";
    case kKindPlanNoWarn: return "Plán (bez upozornění)";
    case kKindOrder: return "Objednávka";
    case kKindRefuel: return "Tankování";
    case kKindTrip: return "Cesta";
    default: return "Záznam";
  }
}

// The stored form of the fixed fields: two records differ when these do.
std::array<uint8_t, kRecordWidth> Image(const TzaznamDb& db) {
  std::array<uint8_t, kRecordWidth> bytes{};
  EncodeRecord(db, bytes.data());
  return bytes;
}

bool SameRecord(const Tzaznam& a, const Tzaznam& b) {
  // The effective date is the window's arithmetic (it is set anew before
  // every save), not something the user typed.
  TzaznamDb other = b.db;
  other.sortDate = a.db.sortDate;
  return a.description == b.description && a.material == b.material && Image(a.db) == Image(other);
}

// The stored description is the activities' encoded list: shown as the
// print-out shows it, never its control characters.
std::string Readable(const Tzaznam& r, const TVatSettings& vat) {
  const std::string text = ActivitiesPrintText(r.db.kind, r.db.flags, r.description, vat);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void Describe(std::string& out, const char* what, const Tzaznam& r, const TVatSettings& vat) {
  out += std::string(what) + ": " + KindWord(r.db.kind) + ", " + DateText(RecordDate(r.db)) + ", " +
         (r.db.km < 0 ? std::string("km nezadáno") : DotInteger(r.db.km) + " km") + "\n";
  if (!r.description.empty()) out += "Popis:\n" + Readable(r, vat) + "\n";
  if (!r.material.empty()) out += "Materiál:\n" + r.material + "\n";
  out += "\n";
}

}  // namespace

std::string UnsavedChangesText(const Tautomobil& loadedVehicle, const AZaznamy& loaded, const Tautomobil& vehicle,
                               const AZaznamy& records, const TVatSettings& vat) {
  std::unordered_map<int32_t, const Tzaznam*> before;
  for (const Tzaznam& r : loaded)
    if (r.db.ID >= 0) before[r.db.ID] = &r;
  std::string out;
  std::unordered_map<int32_t, bool> kept;
  for (const Tzaznam& r : records) {
    auto it = r.db.ID >= 0 ? before.find(r.db.ID) : before.end();
    if (it == before.end()) {
      Describe(out, "Nový záznam", r, vat);
      continue;
    }
    kept[r.db.ID] = true;
    if (!SameRecord(*it->second, r)) Describe(out, "Změněný záznam", r, vat);
  }
  for (const Tzaznam& r : loaded)
    if (r.db.ID >= 0 && !kept.count(r.db.ID)) Describe(out, "Odstraněný záznam", r, vat);
  if (vehicle.comments != loadedVehicle.comments) out += "Poznámky k vozidlu:\n" + vehicle.comments + "\n\n";
  std::array<uint8_t, kVehicleWidth> a{}, b{};
  Tautomobil left = loadedVehicle, right = vehicle;
  // The last service follows the records; it is no change of the user's.
  right.lastService = left.lastService;
  EncodeVehicle(left, a.data());
  EncodeVehicle(right, b.data());
  if (a != b) out += "Údaje vozidla (značka, model, SPZ, majitel a další) byly také změněny.\n";
  return out;
}
