/*
 * Writes the ticked changes of an exchange file into the stores: new and changed contacts,
 * vehicles and service records. TApplier first checks that each store it will touch is writable
 * and reads and merges every entity to be replaced, so failures there leave nothing written. It
 * then resolves each new record's vehicle and writes contacts, vehicles and records in that order,
 * so owners and vehicles added from the file exist before what refers to them. It stops at the
 * first failure or cancellation, refreshes the dates of vehicles whose records were written and
 * shows one final message. The index is updated after each write so later lookups see earlier
 * additions.
 */
#include "exchange/ExchangeApply.h"

#include <optional>

#include "exchange/IdentityHash.h"
#include "servicebook/RecordList.h"
#include "servicebook/VehicleSave.h"
#include "settings/Config.h"
#include "storage/DateText.h"
#include "storage/Errors.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/SaveStages.h"
#include "storage/TextUtils.h"

namespace {

// Shown when a contact or vehicle write returns false; record store failures pass an empty message
// instead, because that store shows its own box.
const char* const kWriteFailed = "Nepodařilo se uložit záznam do databáze.";
// Records without a vehicle named one by one in the final message.
const size_t kSkippedShown = 10;

// Gives the encode and decode calls write access to the string's buffer; the string must already
// have the full width.
uint8_t* Bytes(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }

std::string EncodedContact(const TContactRecord& c) {
  std::string bytes(kContactWidth, '\0');
  EncodeContact(c, Bytes(bytes));
  return bytes;
}

// The fields a contact node carries, over the stored customer.
void TakeContactFields(TContactRecord& stored, const TChangedContact& received) {
  // Fields not listed, such as the ID and globalId, keep their stored values; company is taken
  // only when the node carried one.
  const TContactRecord& r = received.contact;
  stored.surname = r.surname;
  stored.firstName = r.firstName;
  stored.street = r.street;
  stored.city = r.city;
  stored.phones = r.phones;
  stored.email = r.email;
  stored.other = r.other;
  stored.ico = r.ico;
  stored.dic = r.dic;
  stored.type = r.type;
  stored.kind = r.kind;
  if (received.HasCompany) stored.company = r.company;
}

void TakeVehicleFields(Tautomobil& stored, const TChangedVehicle& received) {
  const Tautomobil& r = received.vehicle;
  stored.tag = r.tag;
  stored.manufacturer = r.manufacturer;
  stored.model = r.model;
  stored.subtype = r.subtype;
  stored.engine = r.engine;
  stored.color = r.color;
  stored.year = r.year;
  // Month is taken only when the node carried one, as with a contact's company.
  if (received.HasMonth) stored.month = r.month;
  stored.vin = r.vin;
  stored.engineNumber = r.engineNumber;
  stored.comments = r.comments;
}

// A document number travels as "number or text": an unchanged one keeps
// its stored form, a changed one becomes text.
void TakeNumber(int32_t& number, std::string& text, const std::string& received) {
  // When the stored pair already renders as the received text, nothing changes and an unchanged
  // number keeps its numeric form; otherwise the number becomes -1 and the text holds the received
  // value.
  if (NumberOrText(number, text) == received) return;
  number = -1;
  text = received;
}

void TakeRecordFields(Tzaznam& stored, const TReceivedRecord& received) {
  TzaznamDb& s = stored.db;
  const TRecordFields& r = received.db;
  s.km = r.km;
  s.date = r.date;
  s.time = r.time;
  s.duration = r.duration;
  s.kind = r.kind;
  s.priceWrk = r.priceWrk;
  s.priceMat = r.priceMat;
  // Each of the four document numbers goes through TakeNumber, so only the changed ones turn into
  // text.
  TakeNumber(s.invoiceNr, s.invoiceNrText, r.invoiceNrText);
  TakeNumber(s.simpleInvoiceNr, s.simpleInvoiceNrText, r.simpleInvoiceNrText);
  TakeNumber(s.receiptNr, s.receiptNrText, r.receiptNrText);
  TakeNumber(s.contractNr, s.contractNrText, r.contractNrText);
  stored.description = received.description;
  stored.material = received.material;
}

// The first of the file's own entities with the hash that is stored.
int32_t LinkInFile(const std::vector<TExchangeChanges::TFileEntity>& entities, const std::string& hash) {
  // An empty hash links to nothing, and entities not yet stored are passed over, so only contacts
  // added or matched earlier in this run can be found.
  if (hash.empty()) return -1;
  for (const auto& e : entities)
    if (e.hash == hash && e.storedId >= 0) return e.storedId;
  return -1;
}

// Every file entity with this globalId that has no stored ID yet gets the new one, so LinkInFile
// and StoredFileVehicle find it later.
void Stored(std::vector<TExchangeChanges::TFileEntity>& entities, const std::string& globalId, int32_t id) {
  for (auto& e : entities)
    if (e.globalId == globalId && e.storedId < 0) e.storedId = id;
}

// A tick list shorter than its change list counts the missing entries as unticked.
bool Ticked(const TExchangeChanges& changes, int list, size_t i) {
  const auto& t = changes.ticks[static_cast<size_t>(list)];
  return i < t.size() && t[i];
}

class TApplier {
 public:
  TApplier(TExchangeIndex& index, TExchangeChanges& changes, const TExchangeProgress& progress)
      : index_(index), stores_(index.Stores()), changes_(changes), progress_(progress) {}

  TExchangeApplyResult Run() {
    // Checked before any write, so a store that cannot be written leaves every change undone.
    if (!StoresWritable()) {
      ShowError(stores_.writeRefusal.empty() ? "Do databáze nelze zapisovat. Žádné změny nebyly provedeny."
                                             : stores_.writeRefusal + " Žádné změny nebyly provedeny.");
      result_.failed = true;
      return result_;
    }
    if (!ReadStored()) {
      ShowError("Nepodařilo se načíst záznam z databáze. Žádné změny nebyly provedeny.");
      result_.failed = true;
      return result_;
    }
    ResolveRecordVehicles();
    // Counts every ticked entry, including new records that will be skipped for lack of a vehicle;
    // those end up in the "not done" count.
    total_ = static_cast<size_t>(TickedCount());
    {
      // A file of many records is written as a bulk import is: one flush at
      // the end instead of several for each record.
      TBulkSaves bulk(stores_.records ? stores_.records->MainPath() : std::string());
      (void)(AddContacts() && ReplaceContacts() && AddVehicles() && ReplaceVehicles() && AddRecords() &&
             ReplaceRecords());
      // Written or not, the received records are done with: a large file's
      // go before the vehicles' records are read for their dates.
      std::vector<TNewRecord>().swap(changes_.newRecords);
      // Swapping with an empty vector releases the memory, which clear() would keep.
      std::vector<TChangedRecord>().swap(changes_.changedRecords);
      decltype(records_)().swap(records_);
      // Also after a failure or Storno: the records written so far count in
      // their vehicles' dates.
      UpdateLastServices();
    }
    if (progress_) progress_(total_, total_);  // the end: the progress window goes before the message
    Report();
    return result_;
  }

 private:
  bool Any(int list) const {
    for (size_t i = 0; i < changes_.Size(list); ++i)
      if (Ticked(changes_, list, i)) return true;
    return false;
  }

  // Only the stores that ticked changes will touch are checked; vehicles and records need their
  // blob stores writable too, and a missing customer store refuses any ticked contact change.
  bool StoresWritable() const {
    const bool contacts = Any(kNewContacts) || Any(kChangedContacts);
    const bool vehicles = Any(kNewVehicles) || Any(kChangedVehicles);
    const bool records = Any(kNewRecords) || Any(kChangedRecords);
    if (contacts && !(stores_.customers && stores_.customers->CanWrite())) return false;
    if (vehicles && !(stores_.cars->CanWrite() && stores_.cars->Blobs().CanWrite())) return false;
    if (records && !(stores_.records->CanWrite() && stores_.records->Blobs().CanWrite())) return false;
    return true;
  }

  // Every stored entity that will be replaced, merged with the received
  // fields, before anything is written.
  bool ReadStored() {
    // Each merged entity keeps its index in its change list, so ReplaceVehicles can reach the
    // change's owner fields again.
    for (size_t i = 0; i < changes_.changedContacts.size(); ++i) {
      if (!Ticked(changes_, kChangedContacts, i)) continue;
      std::string bytes;
      if (!stores_.customers->ReadRecord(changes_.changedContacts[i].StoredId, bytes)) return false;
      TContactRecord c;
      DecodeContact(Bytes(bytes), c);
      TakeContactFields(c, changes_.changedContacts[i]);
      contacts_.emplace_back(i, c);
    }
    for (size_t i = 0; i < changes_.changedVehicles.size(); ++i) {
      if (!Ticked(changes_, kChangedVehicles, i)) continue;
      Tautomobil v;
      if (!stores_.cars->LoadCar(changes_.changedVehicles[i].StoredId, v)) return false;
      TakeVehicleFields(v, changes_.changedVehicles[i]);
      vehicles_.emplace_back(i, v);
    }
    for (size_t i = 0; i < changes_.changedRecords.size(); ++i) {
      if (!Ticked(changes_, kChangedRecords, i)) continue;
      Tzaznam r;
      if (!stores_.records->LoadCarRecord(changes_.changedRecords[i].StoredId, r)) return false;
      TakeRecordFields(r, changes_.changedRecords[i].record);
      records_.emplace_back(i, r);
    }
    return true;
  }

  // Each ticked new record's vehicle: the file's own vehicle when stored or
  // about to be added, else the only stored vehicle with its plate's hash.
  void ResolveRecordVehicles() {
    // One target per new record, unticked ones included, so AddRecords can index it by position;
    // the default id -1 with an empty globalId means no vehicle.
    recordVehicle_.assign(changes_.newRecords.size(), TTarget{});
    for (size_t i = 0; i < changes_.newRecords.size(); ++i) {
      if (!Ticked(changes_, kNewRecords, i)) continue;
      const std::string& hash = changes_.newRecords[i].CarHash;
      TTarget& t = recordVehicle_[i];
      for (const auto& e : changes_.fileVehicles) {
        if (e.hash != hash || hash.empty()) continue;
        // A file vehicle not yet stored is used only when it is among the ticked new vehicles, and
        // its stored ID is looked up after it is added.
        if (e.storedId >= 0) {
          t.id = e.storedId;
        } else {
          for (size_t k = 0; k < changes_.newVehicles.size(); ++k)
            if (Ticked(changes_, kNewVehicles, k) && changes_.newVehicles[k].vehicle.globalId == e.globalId)
              t.globalId = e.globalId;
        }
        if (t.id >= 0 || !t.globalId.empty()) break;
      }
      // Falls back to the stores, which give an ID only for a single match.
      if (t.id < 0 && t.globalId.empty()) t.id = FindVehicleByCarHash(index_, hash);
      if (t.id < 0 && t.globalId.empty()) {
        // Told with the final message, after everything else is written.
        const TRecordFields& d = changes_.newRecords[i].record.db;
        // Only the first kSkippedShown texts are kept, while result_.skipped counts them all; 13
        // skipped records give 10 lines here and a closing line for 3 more.
        if (skippedTexts_.size() < kSkippedShown)
          skippedTexts_.push_back("Nemohu nalézt vozidlo k záznamu \"" + DotInteger(d.km) + " @ " +
                                  DateText(d.date) + "\". Záznam nebude vložen!");
        ++result_.skipped;
      }
    }
  }

  // Between two changes: asks whether to go on.
  bool Go() {
    // done_ counts up from 0, so the first call reports 0 of total_. Without a callback the run is
    // never cancelled; a callback returning false cancels it.
    if (!progress_ || progress_(done_++, total_)) return true;
    result_.cancelled = true;
    return false;
  }

  // An empty message shows nothing, for a store that has already reported its own failure.
  bool Fail(const std::string& message) {
    if (!message.empty()) ShowError(message);
    result_.failed = true;
    return false;
  }

  bool AddContacts() {
    for (size_t i = 0; i < changes_.newContacts.size(); ++i) {
      if (!Ticked(changes_, kNewContacts, i)) continue;
      if (!Go()) return false;
      TContactRecord c = changes_.newContacts[i];
      std::string bytes = EncodedContact(c);
      // The bytes are decoded back after the store writes them, so c carries the ID that is logged
      // and linked below.
      if (!stores_.customers->CreateRecord(bytes, c.globalId)) return Fail(kWriteFailed);
      DecodeContact(Bytes(bytes), c);
      index_.ContactStored(c);
      // Linked by the file's globalId, so this file's vehicles can name this contact as their
      // owner.
      Stored(changes_.fileContacts, changes_.newContacts[i].globalId, c.ID);
      LogTrace(1, "Add contact ID#" + DotInteger(c.ID) + " " + c.firstName + " " + c.surname +
                      " (exchange file)");
      Applied();
      result_.contactsChanged = true;
    }
    return true;
  }

  bool ReplaceContacts() {
    for (auto& [i, c] : contacts_) {
      if (!Go()) return false;
      if (!stores_.customers->WriteRecord(EncodedContact(c))) return Fail(kWriteFailed);
      index_.ContactStored(c);
      LogTrace(1, "Change contact ID#" + DotInteger(c.ID) + " (exchange file)");
      Applied();
      result_.contactsChanged = true;
    }
    return true;
  }

  // Tries the stored owner while its hash still matches, then a contact of the file added or
  // matched in this run, then a single stored contact with the hash. With none of them the stored
  // owner stays, which for a new vehicle is -1.
  int32_t OwnerFor(const std::string& hash, int32_t storedOwner) {
    if (hash.empty()) return storedOwner;  // the sender knew no owner
    if (storedOwner >= 0 && index_.OwnerHashOf(storedOwner) == hash) return storedOwner;
    int32_t id = LinkInFile(changes_.fileContacts, hash);
    if (id < 0) id = FindCustomerByOwnerHash(index_, hash, -1);
    return id >= 0 ? id : storedOwner;
  }

  bool AddVehicles() {
    for (size_t i = 0; i < changes_.newVehicles.size(); ++i) {
      if (!Ticked(changes_, kNewVehicles, i)) continue;
      if (!Go()) return false;
      Tautomobil v = changes_.newVehicles[i].vehicle;
      v.ownerID = OwnerFor(changes_.newVehicles[i].OwnerHash, -1);
      try {
        // Failure arrives as an EGarvelError whose text is shown; on success v.ID holds the new
        // vehicle's ID.
        stores_.cars->CreateCar(v, v.globalId);
      } catch (const EGarvelError& e) {
        return Fail(e.what());
      }
      index_.VehicleStored(v);
      Stored(changes_.fileVehicles, v.globalId, v.ID);
      LogTrace(1, "Car ID#" + DotInteger(v.ID) + ": added from exchange file");
      result_.vehicles.insert(v.ID);
      Applied();
    }
    return true;
  }

  bool ReplaceVehicles() {
    for (auto& [i, v] : vehicles_) {
      if (!Go()) return false;
      const TChangedVehicle& c = changes_.changedVehicles[i];
      v.ownerID = OwnerFor(c.OwnerHash, c.StoredOwner);
      try {
        // A save can fail either by returning false or by throwing.
        if (!stores_.cars->SaveCar(v)) return Fail(kWriteFailed);
      } catch (const EGarvelError& e) {
        return Fail(e.what());
      }
      index_.VehicleStored(v);
      LogTrace(1, "Car ID#" + DotInteger(v.ID) + ": changed from exchange file");
      result_.vehicles.insert(v.ID);
      Applied();
    }
    return true;
  }

  bool AddRecords() {
    for (size_t i = 0; i < changes_.newRecords.size(); ++i) {
      if (!Ticked(changes_, kNewRecords, i)) continue;
      if (!Go()) return false;
      int32_t carID = recordVehicle_[i].id;
      // A new vehicle of the file got its stored ID in AddVehicles, which ran before this loop.
      if (carID < 0 && !recordVehicle_[i].globalId.empty())
        carID = StoredFileVehicle(recordVehicle_[i].globalId);
      if (carID < 0) continue;  // reported while resolving
      Tzaznam r = changes_.newRecords[i].record.ToRecord();
      // The store reports its own failure in a box.
      if (!stores_.records->CreateCarRecord(r, carID, r.db.globalId)) return Fail("");
      index_.RecordStored(r.db);
      LogTrace(1, "Car ID#" + DotInteger(carID) + ": record ID#" + DotInteger(r.db.ID) +
                      " added from exchange file");
      result_.vehicles.insert(carID);
      // A set, so each vehicle's dates are refreshed once however many of its records were
      // written.
      recordVehicles_.insert(carID);
      Applied();
    }
    return true;
  }

  bool ReplaceRecords() {
    for (auto& [i, r] : records_) {
      if (!Go()) return false;
      // The merged record keeps the carID it was stored with, which names the vehicle to refresh.
      if (!stores_.records->SaveCarRecord(r)) return Fail("");
      LogTrace(1, "Car ID#" + DotInteger(r.db.carID) + ": record ID#" + DotInteger(r.db.ID) +
                      " changed from exchange file");
      result_.vehicles.insert(r.db.carID);
      recordVehicles_.insert(r.db.carID);
      Applied();
    }
    return true;
  }

  // A vehicle whose records changed gets what the records window sets when
  // it saves: every record's effective date and the list's last service.
  void UpdateLastServices() {
    // Nothing is refreshed when no record was written.
    if (recordVehicles_.empty()) return;
    RefreshVehicleDates(*stores_.cars, *stores_.records, recordVehicles_, RecordListSettingsFrom(Config(), Today()));
  }

  // Returns the first match even when it has no stored ID yet, in which case the record is left
  // out.
  int32_t StoredFileVehicle(const std::string& globalId) const {
    for (const auto& e : changes_.fileVehicles)
      if (e.globalId == globalId) return e.storedId;
    return -1;
  }

  void Applied() { ++result_.applied; }

  int TickedCount() const {
    int n = 0;
    for (int list = 0; list < kExchangeListCount; ++list)
      for (size_t i = 0; i < changes_.Size(list); ++i) n += Ticked(changes_, list, i);
    return n;
  }

  void Report() const {
    // The success message appears only when nothing failed, was cancelled or was skipped.
    if (!result_.failed && !result_.cancelled && result_.skipped == 0) {
      ShowMessage("Informace", "Všechny zvolené změny byly úspěšně provedeny.", TMsgIcon::Information);
      return;
    }
    // Ticked entries not written, skipped records included; for example 20 ticked with 15 applied
    // before Storno gives 5.
    const int notDone = static_cast<int>(total_) - result_.applied;
    // A failure is reported ahead of a cancellation, and a cancellation ahead of skipped records.
    std::string text = result_.failed      ? "Přenos změn byl přerušen chybou."
                       : result_.cancelled ? "Přenos změn byl zastaven (Storno). Provedené změny zůstávají uloženy."
                                           : "Některé zvolené změny nebyly provedeny.";
    text += "\r\nProvedeno: " + DotInteger(result_.applied) + ", neprovedeno: " + DotInteger(notDone) + ".";
    for (const std::string& skipped : skippedTexts_) text += "\r\n" + skipped;
    const long long more = result_.skipped - static_cast<long long>(skippedTexts_.size());
    if (more > 0)
      text += "\r\n… a " + DotInteger(more) + " " +
              PluralWord(more, "další záznam", "další záznamy", "dalších záznamů") + " bez vozidla.";
    ShowMessage("Upozornění", text, TMsgIcon::Warning);
  }

  // Either a stored vehicle's ID or the globalId of a new vehicle from the file; neither set means
  // the record has no vehicle.
  struct TTarget {
    int32_t id = -1;
    std::string globalId;  // a new vehicle of the file, added before the records
  };

  TExchangeIndex& index_;
  TStoreSet& stores_;
  TExchangeChanges& changes_;
  const TExchangeProgress& progress_;
  // done_ counts Go calls for the progress callback; total_ is the ticked count from TickedCount.
  size_t done_ = 0, total_ = 0;
  TExchangeApplyResult result_;
  // Each pair holds an index into its change list and the stored entity merged with the received
  // fields, read before any write.
  std::vector<std::pair<size_t, TContactRecord>> contacts_;
  std::vector<std::pair<size_t, Tautomobil>> vehicles_;
  std::vector<std::pair<size_t, Tzaznam>> records_;
  std::vector<TTarget> recordVehicle_;
  std::set<int32_t> recordVehicles_;
  std::vector<std::string> skippedTexts_;  // the first few records left out
};

}  // namespace

int32_t FindCustomerByOwnerHash(TExchangeIndex& index, const std::string& ownerHash, int32_t preferredId) {
  if (ownerHash.empty()) return -1;
  // The preferred contact is checked first, so it is returned even for the hash EmptyKeyHash
  // gives, which matches no other contact.
  if (preferredId >= 0 && index.OwnerHashOf(preferredId) == ownerHash) return preferredId;
  if (ownerHash == EmptyKeyHash()) return -1;
  const std::vector<int32_t>& ids = index.ContactsWithOwnerHash(ownerHash);
  // Only a single match counts; zero or several give -1.
  return ids.size() == 1 ? ids.front() : -1;
}

int32_t FindVehicleByCarHash(TExchangeIndex& index, const std::string& carHash) {
  // Like contacts, a vehicle matches only on a single hit, and never on the hash EmptyKeyHash
  // gives.
  if (carHash.empty() || carHash == EmptyKeyHash()) return -1;
  const std::vector<int32_t>& ids = index.VehiclesWithCarHash(carHash);
  return ids.size() == 1 ? ids.front() : -1;
}

TExchangeApplyResult ApplyExchangeChanges(TExchangeIndex& index, TExchangeChanges& changes,
                                          const TExchangeProgress& progress) {
  // A fresh TApplier for each call, so no state carries over from one file to the next.
  return TApplier(index, changes, progress).Run();
}
