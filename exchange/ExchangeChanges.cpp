#include "exchange/ExchangeChanges.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "exchange/IdentityHash.h"
#include "storage/Activities.h"
#include "storage/Coding.h"
#include "storage/DateText.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"

const std::array<const char*, kExchangeListCount> kExchangeListLabels = {
    "Změněné kontakty:", "Nové kontakty:", "Změněná vozidla:", "Nová vozidla:", "Změněné záznamy:", "Nové záznamy:",
};

namespace {

// Collects "label old -> new" for each differing field.
class TDiff {
 public:
  TDiff& Field(const char* label, const std::string& oldValue, const std::string& newValue) {
    if (oldValue != newValue) Shown(label, oldValue, newValue);
    return *this;
  }
  TDiff& Field(const char* label, long long oldValue, long long newValue) {
    if (oldValue != newValue) Shown(label, DotInteger(oldValue), DotInteger(newValue));
    return *this;
  }
  // Compared by one pair of values, shown by another.
  TDiff& Shown(const char* label, const std::string& oldShown, const std::string& newShown) {
    if (!text_.empty()) text_ += ", ";
    text_ += label + oldShown + " -> " + newShown;
    return *this;
  }
  std::string Text() const { return text_; }

 private:
  std::string text_;
};

// Minutes as the long time format, hours:minutes:seconds of a day fraction.
std::string MinutesText(int32_t minutes) {
  long long m = std::llabs(static_cast<long long>(minutes)) % 1440;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:00", m / 60, m % 60);
  return buf;
}

// A negative duration was never given: shown empty, as documents show it.
std::string DurationText(int32_t minutes) { return minutes < 0 ? std::string() : MinutesText(minutes); }

std::string DescriptionShown(const TRecordFields& db, const std::string& description) {
  return ReplaceLineBreaks(ActivitiesOneLine(db.kind, db.flags, description, TVatSettings{}), ", ");
}

// Every item with its quantity, unit price and total as the file carries
// them (without VAT): what tells two lists apart whose texts are the same.
std::string DescriptionWithValues(const TRecordFields& db, const std::string& description) {
  const TVatSettings asStored{false, 0};
  std::string text =
      ReplaceLineBreaks(FormatActivities(db.kind, db.flags, description, 0, "", "; ", ' ', asStored), ", ");
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "; ") == 0) text.resize(text.size() - 2);
  return text;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string RecordLabel(const TRecordFields& d) { return DotInteger(d.km) + " @ " + DateText(d.date); }

std::string ContactName(const TContactRecord& c) { return Quoted(c.surname + ", " + c.firstName); }

// One vehicle: the same plate, or the same VIN where both have one (a new
// registration keeps the VIN).
bool SameVehicleIdentity(const Tautomobil& a, const Tautomobil& b) {
  if (CarHash(a) == CarHash(b)) return true;
  const std::string va = FoldWithoutBlanks(a.vin), vb = FoldWithoutBlanks(b.vin);
  return !va.empty() && va == vb;
}

// Whether a received record whose vehicle has the car hash belongs to the
// stored vehicle: the file's own vehicle of that hash decides, else the
// stored vehicles of that plate.
bool RecordOfVehicle(const TExchangeChanges& changes, TExchangeIndex& index, const std::string& carHash,
                     int32_t carID) {
  for (const TExchangeChanges::TFileEntity& e : changes.fileVehicles)
    if (!carHash.empty() && e.hash == carHash) return e.storedId == carID;
  const std::vector<int32_t>& ids = index.VehiclesWithCarHash(carHash);
  return std::find(ids.begin(), ids.end(), carID) != ids.end();
}

}  // namespace

std::string DescribeContactChanges(const TContactRecord& s, const TContactRecord& r) {
  // The company name is not compared: older files do not carry it.
  return TDiff()
      .Field("Příjmení: ", s.surname, r.surname)
      .Field("Jméno: ", s.firstName, r.firstName)
      .Field("Ulice: ", s.street, r.street)
      .Field("Město: ", s.city, r.city)
      .Field("Tel.: ", s.phones, r.phones)
      .Field("E-mail: ", s.email, r.email)
      .Field("Ost.: ", s.other, r.other)
      .Field("IČO: ", s.ico, r.ico)
      .Field("DIČ: ", s.dic, r.dic)
      .Field("Typ: ", s.type, r.type)
      .Field("Druh: ", s.kind, r.kind)
      .Text();
}

std::string DescribeVehicleChanges(const Tautomobil& s, const Tautomobil& r) {
  TDiff d;
  d.Field("RZ: ", s.tag, r.tag)
      .Field("Výrobce: ", s.manufacturer, r.manufacturer)
      .Field("Model: ", s.model, r.model)
      .Field("Podtyp: ", s.subtype, r.subtype)
      .Field("Motor: ", s.engine, r.engine)
      .Field("Barva: ", s.color, r.color);
  if (s.year != r.year) d.Shown("R.v.: ", YearText(s), YearText(r));
  return d.Field("VIN: ", s.vin, r.vin)
      .Field("Kód motoru: ", s.engineNumber, r.engineNumber)
      .Field("Pozn.: ", s.comments, r.comments)
      .Text();
}

std::string DescribeRecordChanges(const Tzaznam& s, const TReceivedRecord& r) {
  const TzaznamDb& a = s.db;
  const TRecordFields& b = r.db;
  TDiff d;
  d.Field("KM: ", a.km, b.km)
      .Field("Datum: ", DateText(a.date), DateText(b.date))
      .Field("Čas: ", MinutesText(a.time), MinutesText(b.time))
      .Field("Trvání: ", DurationText(a.duration), DurationText(b.duration))
      .Field("Typ: ", KindToText(a.kind), KindToText(b.kind))
      .Field("Cena p.: ", FormatFixed(a.priceWrk, 2), FormatFixed(b.priceWrk, 2))
      .Field("Cena m.: ", FormatFixed(a.priceMat, 2), FormatFixed(b.priceMat, 2))
      .Field("Č. faktury: ", NumberOrText(a.invoiceNr, a.invoiceNrText), NumberOrText(b.invoiceNr, b.invoiceNrText));
  if (s.description != r.description) {
    std::string before = DescriptionShown(s.db, s.description), after = DescriptionShown(r.db, r.description);
    // Only a count or a price changed: the texts alone would read the same.
    if (before == after) {
      before = DescriptionWithValues(s.db, s.description);
      after = DescriptionWithValues(r.db, r.description);
    }
    d.Shown("Popis: ", before, after);
  }
  return d.Field("Materiál: ", s.material, r.material).Text();
}

bool TExchangeChanges::Empty() const {
  for (int list = 0; list < kExchangeListCount; ++list)
    if (Size(list) > 0) return false;
  return true;
}

size_t TExchangeChanges::Size(int list) const {
  switch (list) {
    case kChangedContacts: return changedContacts.size();
    case kNewContacts: return newContacts.size();
    case kChangedVehicles: return changedVehicles.size();
    case kNewVehicles: return newVehicles.size();
    case kChangedRecords: return changedRecords.size();
    case kNewRecords: return newRecords.size();
    default: return 0;
  }
}

std::string TExchangeChanges::Caption(int list, size_t i) const {
  switch (list) {
    case kChangedContacts: {
      const TChangedContact& c = changedContacts[i];
      return "Změnit údaje kontaktu " + Quoted(c.contact.surname + ", " + c.contact.firstName) + " (" + c.Diff + ")";
    }
    case kNewContacts:
      return "Přidat kontakt " + Quoted(newContacts[i].surname + ", " + newContacts[i].firstName);
    case kChangedVehicles:
      return "Změnit údaje vozidla " + Quoted(changedVehicles[i].vehicle.tag) + " (" + changedVehicles[i].Diff + ")";
    case kNewVehicles: {
      const Tautomobil& v = newVehicles[i].vehicle;
      return "Přidat vozidlo " + Quoted(v.tag + ", " + v.manufacturer + ", " + v.model);
    }
    case kChangedRecords:
      return "Změnit záznam " + Quoted(RecordLabel(changedRecords[i].record.db)) + " (" + changedRecords[i].Diff + ")";
    case kNewRecords: return "Přidat záznam " + Quoted(RecordLabel(newRecords[i].record.db));
    default: return "";
  }
}

std::string TExchangeChanges::ItemText(int list, size_t i) const {
  const std::string caption = Caption(list, i);
  std::string out;
  out.reserve(caption.size());
  for (size_t k = 0; k < caption.size(); ++k) {
    if (caption[k] == '\r' || caption[k] == '\n') {
      if (caption[k] == '\r' && k + 1 < caption.size() && caption[k + 1] == '\n') ++k;
      out += ", ";
    } else {
      out.push_back(caption[k]);
    }
  }
  return out;
}

TExchangeChanges CompareExchangeData(TDeserializedData data, TExchangeIndex& index) {
  TExchangeChanges changes;
  TStoreSet& stores = index.Stores();

  // A global ID names one item: a second item of the file under the same ID
  // is not taken, whatever it holds.
  std::set<std::string> seen;
  std::set<std::string> conflictingCars;  // car hashes of received vehicles not taken
  auto repeated = [&](const char* table, const std::string& globalId, const std::string& what) {
    if (globalId.empty() || seen.insert(std::string(table) + globalId).second) return false;
    changes.conflicts.push_back(what + ": globální ID " + globalId + " je v souboru vícekrát; převezme se jen první.");
    return true;
  };

  for (TSerializedContact& received : data.Contacts) {
    TContactRecord& c = received.contact;
    if (repeated("CUS", c.globalId, "Kontakt " + ContactName(c))) continue;
    changes.fileContacts.push_back({c.globalId, OwnerHash(c), -1});
    const int32_t id = stores.customers ? index.ContactByGlobalId(c.globalId) : -1;
    if (id < 0) {
      changes.newContacts.push_back(std::move(c));
      continue;
    }
    changes.fileContacts.back().storedId = id;
    std::string bytes;
    if (!stores.customers->ReadRecord(id, bytes)) {
      ++changes.unreadableStored;
      continue;
    }
    TContactRecord stored;
    DecodeContact(reinterpret_cast<const uint8_t*>(bytes.data()), stored);
    if (OwnerHash(stored) != OwnerHash(c)) {
      // Another installation's contact under an ID of ours: nothing of it
      // goes over our contact, and nothing of the file follows it there.
      changes.fileContacts.back().storedId = -1;
      changes.conflicts.push_back("Kontakt " + ContactName(c) + " má stejné globální ID (" + c.globalId +
                                  ") jako uložený kontakt " + ContactName(stored) +
                                  " jiného jména; nebude převzat.");
      continue;
    }
    // The store derives the type from the company name, so the received
    // type is compared as it would be kept: a file saying type 1 without a
    // company would otherwise differ at every import.
    TContactRecord kept = c;
    kept.type = ContactTypeOf(received.HasCompany ? c.company : stored.company);
    std::string diff = DescribeContactChanges(stored, kept);
    if (!diff.empty()) changes.changedContacts.push_back({std::move(c), diff, id, received.HasCompany});
  }

  for (TSerializedVehicle& received : data.Vehicles) {
    Tautomobil& v = received.vehicle;
    if (repeated("CAR", v.globalId, "Vozidlo " + Quoted(v.tag))) continue;
    changes.fileVehicles.push_back({v.globalId, CarHash(v), -1});
    const int32_t id = index.VehicleByGlobalId(v.globalId);
    if (id < 0) {
      changes.newVehicles.push_back({std::move(v), received.OwnerHash});
      continue;
    }
    Tautomobil stored;
    if (!stores.cars->LoadCar(id, stored) && !stored.commentsDamaged) {
      changes.fileVehicles.back().storedId = id;
      ++changes.unreadableStored;
      continue;
    }
    if (!SameVehicleIdentity(stored, v)) {
      // Its records stay away from our vehicle too.
      conflictingCars.insert(changes.fileVehicles.back().hash);
      changes.conflicts.push_back("Vozidlo " + Quoted(v.tag + ", " + v.manufacturer + " " + v.model) +
                                  " má stejné globální ID (" + v.globalId + ") jako uložené vozidlo " +
                                  Quoted(stored.tag + ", " + stored.manufacturer + " " + stored.model) +
                                  " s jinou RZ i VIN; nebude převzato ani jeho záznamy.");
      continue;
    }
    // The file's records still belong to this vehicle.
    changes.fileVehicles.back().storedId = id;
    if (stored.commentsDamaged) {
      ++changes.unreadableStored;
      continue;
    }
    std::string diff = DescribeVehicleChanges(stored, v);
    if (!diff.empty())
      changes.changedVehicles.push_back({std::move(v), diff, id, received.OwnerHash, stored.ownerID, received.HasMonth});
  }

  // Received records mostly become new ones: room for all at once.
  changes.newRecords.reserve(data.Records.size());
  for (TSerializedRecord& received : data.Records) {
    TReceivedRecord& r = received.record;
    // The records of a vehicle that is not taken are not taken either.
    if (conflictingCars.count(received.CarHash)) continue;
    if (repeated("REC", r.db.globalId, "Záznam " + Quoted(RecordLabel(r.db)))) continue;
    const int32_t id = index.RecordByGlobalId(r.db.globalId);
    Tzaznam stored;
    InitRecord(stored, -1, 0);
    if (id < 0) {
      changes.newRecords.push_back({std::move(r), std::move(received.CarHash)});
      continue;
    }
    // A record whose texts cannot all be read still compares by what was.
    stores.records->LoadCarRecord(id, stored);
    if (!RecordOfVehicle(changes, index, received.CarHash, stored.db.carID)) {
      changes.conflicts.push_back("Záznam " + Quoted(RecordLabel(r.db)) + " má stejné globální ID (" + r.db.globalId +
                                  ") jako uložený záznam " + Quoted(RecordLabel(stored.db)) +
                                  " jiného vozidla; nebude převzat.");
      continue;
    }
    std::string diff = DescribeRecordChanges(stored, r);
    if (!diff.empty()) changes.changedRecords.push_back({std::move(r), diff, id});
  }

  for (int list = 0; list < kExchangeListCount; ++list) {
    const bool isNew = list == kNewContacts || list == kNewVehicles || list == kNewRecords;
    changes.ticks[static_cast<size_t>(list)].assign(changes.Size(list), isNew);
  }
  return changes;
}
