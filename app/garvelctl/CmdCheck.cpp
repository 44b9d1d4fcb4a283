// garvelctl check: walks every record and blob file of a database folder and
// reports every structural fault with its file and ID.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/garvelctl/Commands.h"
#include "app/garvelctl/DatabaseFolder.h"
#include "shell/ServerCheck.h"
#include "catalogues/ContactRecord.h"
#include "storage/DateTime.h"
#include "storage/Notifier.h"
#include "storage/ServiceRecord.h"
#include "storage/NumberText.h"

namespace {

// Turns the stores' own error reports into faults of the check.
class TFaultCollector : public INotifier {
 public:
  TMsgAnswer Show(const TMessageBox& m) override {
    pending.push_back(m.text);
    return m.defaultAnswer;
  }
  std::vector<std::string> pending;
};

struct TCheck {
  TFaultCollector collector;
  long faults = 0;
  long unused = 0;  // blobs no record names: space an interrupted save left behind, no text lost
  void Fault(const std::string& file, const std::string& what) {
    std::printf("%s: %s\n", file.c_str(), what.c_str());
    ++faults;
  }
  // Reports what the stores said while doing `what`.
  void Flush(const std::string& file, const std::string& context) {
    for (const std::string& text : collector.pending) Fault(file, context + text);
    collector.pending.clear();
  }
};

void CheckTable(TCheck& c, TCustomDb& db, const std::string& file) {
  if (db.TrailingBytes() != 0)
    c.Fault(file, "partial slot at the end (" + DotInteger(db.TrailingBytes()) + " bytes)");
  // Every slot after the first one of an ID, reported in slot order.
  std::vector<std::pair<int32_t, int>> live;  // ID, slot
  for (int slot = 0; slot < db.Count(); ++slot)
    if (db.IDAt(slot) >= 0) live.emplace_back(db.IDAt(slot), slot);
  std::sort(live.begin(), live.end());
  std::vector<std::pair<int, int32_t>> twice;  // slot, ID
  for (size_t i = 1; i < live.size(); ++i)
    if (live[i].first == live[i - 1].first) twice.emplace_back(live[i].second, live[i].first);
  std::sort(twice.begin(), twice.end());
  for (const auto& [slot, id] : twice)
    c.Fault(file, "ID " + DotInteger(id) + " stored twice (slot " + DotInteger(slot) + ")");
}

// Blob -> the first vehicle or record that names it, in blob order.
class TBlobOwners {
 public:
  explicit TBlobOwners(const char* kind) : kind_(kind) {}
  void Add(int32_t blob, int32_t owner) { items_.emplace_back(blob, owner); }
  // After the last Add: sorted by blob, the first owner of each kept.
  void Finish() {
    std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    items_.erase(std::unique(items_.begin(), items_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                 items_.end());
  }
  bool Has(int32_t blob) const {
    auto it = std::lower_bound(items_.begin(), items_.end(), blob, [](const auto& a, int32_t b) { return a.first < b; });
    return it != items_.end() && it->first == blob;
  }
  std::string Name(int32_t owner) const { return std::string(kind_) + " " + DotInteger(owner); }
  const std::vector<std::pair<int32_t, int32_t>>& Items() const { return items_; }

 private:
  const char* kind_;
  std::vector<std::pair<int32_t, int32_t>> items_;
};

void CheckBlobs(TCheck& c, TBLOBTable& blobs, const TBlobOwners& referenced, const std::string& file) {
  c.Flush(file, "");
  for (int32_t b = 0; b < blobs.EntryCount(); ++b) {
    int32_t id = blobs.Entry(b);
    if (id <= 0 || blobs.FindBlock(id) != b) continue;
    if (!referenced.Has(id)) {
      c.Fault(file, "blob " + DotInteger(id) + " (block " + DotInteger(b) + ") belongs to no record");
      ++c.unused;
    }
    if (id > blobs.LastID()) c.Fault(file, "blob " + DotInteger(id) + " above the last issued ID " + DotInteger(blobs.LastID()));
  }
}

// Whether blob `id` can be read in full (what the store said while reading
// it has been reported already).
bool BlobReadsWhole(TCheck& c, TBLOBTable& blobs, int32_t id) {
  std::string text;
  bool ok = blobs.LoadBLOBText(id, text);
  c.collector.pending.clear();
  return ok;
}

// Follows the chain of every blob a record names. A link into a block that is
// not marked as a continuation, or into a block of another blob's chain, is
// damage even when the text reads: the next save of another text may take
// or free that block.
void CheckChains(TCheck& c, TBLOBTable& blobs, const TBlobOwners& owners, const std::string& file) {
  // Every block's link and length at once: the chains visit most blocks of
  // the file, and one read per block would cost far more than the file.
  std::vector<int32_t> links, lengths;
  const bool whole = blobs.ReadAllBlockHeads(links, lengths);
  auto head = [&](int32_t block, int32_t& link, int32_t& length) {
    if (block >= 0 && static_cast<size_t>(block) < links.size()) {
      link = links[static_cast<size_t>(block)];
      length = lengths[static_cast<size_t>(block)];
      return true;
    }
    return !whole && blobs.ReadBlockHead(block, link, length);
  };
  std::vector<int32_t> claimedBy(static_cast<size_t>(std::max(blobs.EntryCount(), 0)), 0);  // block -> blob
  for (const auto& [id, ownerID] : owners.Items()) {
    int32_t b = id > 0 ? blobs.FindBlock(id) : -1;
    int32_t link = 0, length = 0;
    if (b <= 0 || !head(b, link, length)) continue;  // reported as missing or unreadable
    const int64_t needed = length <= 0 ? 1 : (static_cast<int64_t>(length) + TBLOBTable::kPayload - 1) / TBLOBTable::kPayload;
    for (int64_t i = 0; i < needed; ++i) {
      if (i > 0) {
        b = link;
        if (b <= 0 || b >= blobs.EntryCount()) break;  // a short or broken chain: reading reports it
        if (blobs.Entry(b) != TBLOBTable::kContinuation) {
          c.Fault(file, owners.Name(ownerID) + ": blob " + DotInteger(id) + " leads into block " +
                            DotInteger(b) + ", which is not marked as its continuation");
          break;
        }
      }
      if (static_cast<size_t>(b) >= claimedBy.size()) claimedBy.resize(static_cast<size_t>(b) + 1, 0);
      int32_t& claim = claimedBy[static_cast<size_t>(b)];
      if (claim != 0) {
        c.Fault(file, owners.Name(ownerID) + ": blob " + DotInteger(id) + " shares block " + DotInteger(b) +
                          " with blob " + DotInteger(claim));
        break;
      }
      claim = id;
      if (i + 1 < needed && !head(b, link, length)) break;
    }
  }
}

// Global IDs are what other installations know an item by: two items under
// one would take each other's received changes.
//
// A folder holds hundreds of thousands of them: each ID and its first owner
// go into one piece of memory, found again through an open-addressing table
// of their places, instead of two strings and a node per ID.
class TGlobalIds {
 public:
  void Add(TCheck& c, const std::string& file, const std::string& owner, const std::string& globalId) {
    if (2 * (entries_.size() + 1) > slots_.size()) Grow();
    const uint64_t h = Hash(globalId);
    for (size_t at = h & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
      const uint32_t e = slots_[at];
      if (e == kEmpty) {
        slots_[at] = static_cast<uint32_t>(entries_.size());
        entries_.push_back({h, text_.size(), globalId.size(), owner.size()});
        text_ += globalId;
        text_ += owner;
        return;
      }
      const TEntry& first = entries_[e];
      if (first.hash == h && std::string_view(text_).substr(first.at, first.idLength) == globalId) {
        c.Fault(file, owner + ": global ID " + globalId + " is also " +
                          text_.substr(first.at + first.idLength, first.ownerLength) + "'s");
        return;
      }
    }
  }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  struct TEntry {
    uint64_t hash;
    size_t at;  // the ID in text_, its first owner after it
    size_t idLength, ownerLength;
  };
  static uint64_t Hash(const std::string& s) {
    uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a
    for (unsigned char ch : s) h = (h ^ ch) * 0x100000001b3ULL;
    return h ^ (h >> 32);
  }
  void Grow() {
    slots_.assign(std::max<size_t>(1024, 2 * slots_.size()), kEmpty);
    for (size_t e = 0; e < entries_.size(); ++e) {
      size_t at = entries_[e].hash & (slots_.size() - 1);
      while (slots_[at] != kEmpty) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = static_cast<uint32_t>(e);
    }
  }
  std::vector<TEntry> entries_;
  std::vector<uint32_t> slots_;  // power of two, at most half full
  std::string text_;
};

}  // namespace

int CmdCheck(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "Použití: garvelctl check SLOŽKA\n");
    return 2;
  }
  TDatabaseFolder db(argv[0]);
  const std::string& dir = db.dir;
  TCheck c;
  SetNotifier(&c.collector);
  bool opened = db.Open();
  TStoreSet& stores = db.stores;
  // The read-only notice is said once below, with the damage it is due to.
  std::erase(c.collector.pending, stores.writeRefusal);
  c.Flush(dir, "");
  if (!opened) {
    SetNotifier(nullptr);
    std::printf("%ld chyb\n", c.faults + 1);
    return 1;
  }
  if (stores.server) {
    SetNotifier(nullptr);
    const TServerCheck s = CheckServerStores(stores);
    for (const std::string& fault : s.faults) std::printf("%s: %s\n", stores.server->Display().c_str(), fault.c_str());
    std::printf("%ld vozidel, %ld záznamů, %zu chyb", s.vehicles, s.records, s.faults.size());
    if (s.unusedTexts > 0) std::printf(" (%ld nepoužitých textů)", s.unusedTexts);
    std::printf("\n");
    return s.faults.empty() ? 0 : 1;
  }
  const std::string carsFile = dir + "db_cars.dat", recFile = dir + "db_records.dat";
  // Structural damage that makes the folder read-only, named first.
  if (!stores.cars->Damage().empty()) c.Fault(carsFile, stores.cars->Damage());
  if (!stores.cars->Blobs().Damage().empty()) c.Fault(dir + "db_cars_blob.dat", stores.cars->Blobs().Damage());
  if (!stores.records->Damage().empty()) c.Fault(recFile, stores.records->Damage());
  if (!stores.records->Blobs().Damage().empty()) c.Fault(dir + "db_rec_blob.dat", stores.records->Blobs().Damage());
  for (auto* db : {stores.customers.get(), stores.manufacturers.get(), stores.models.get(), stores.engines.get(),
                   stores.concerns.get(), stores.subtypes.get()})
    if (db && !db->Damage().empty()) c.Fault(db->MainPath(), db->Damage());
  CheckTable(c, *stores.cars, carsFile);
  CheckTable(c, *stores.records, recFile);

  TBlobOwners carOwners("vehicle"), recOwners("record");
  long vehicles = 0, records = 0;
  TGlobalIds vehicleIds, recordIds, customerIds;
  for (int slot = 0; slot < stores.cars->Count(); ++slot) {
    int32_t id = stores.cars->IDAt(slot);
    if (id < 0) continue;
    ++vehicles;
    Tautomobil v;
    const std::string owner = "vehicle " + DotInteger(id);
    bool ok = stores.cars->LoadCar(id, v);
    vehicleIds.Add(c, carsFile, owner, v.globalId);
    carOwners.Add(v.commentsBLOBID, id);
    c.Flush(dir + "db_cars_blob.dat", owner + ": ");
    if (!ok)
      c.Fault(carsFile, owner + ": comments blob " + DotInteger(v.commentsBLOBID) +
                            (stores.cars->Blobs().BLOBLength(v.commentsBLOBID) < 0 ? " missing" : " not readable in full"));
    if (v.ownerID >= 0 && stores.customers && stores.customers->GetIndexForID(v.ownerID) < 0)
      c.Fault(carsFile, "vehicle " + DotInteger(id) + ": owner " + DotInteger(v.ownerID) + " is no customer");
  }
  // Records in runs of slots, with the texts of a run read ahead together.
  TCustomRecDb& recStore = *stores.records;
  TBLOBTable& texts = recStore.Blobs();
  std::vector<int> slots;
  std::vector<std::string> raw;
  std::vector<bool> read;
  std::vector<Tzaznam> batch;
  std::vector<int32_t> ahead;
  recStore.BeginScan();
  for (int first = 0; first < recStore.Count(); first += 4096) {
    slots.clear();
    for (int slot = first; slot < std::min(recStore.Count(), first + 4096); ++slot)
      if (recStore.IDAt(slot) >= 0) slots.push_back(slot);
    recStore.ReadSlots(slots, raw, read);
    batch.assign(slots.size(), Tzaznam());
    ahead.clear();
    for (size_t i = 0; i < slots.size(); ++i) {
      if (!read[i]) read[i] = recStore.ReadSlot(slots[i], raw[i]);  // one bad slot must not hide the run
      if (!read[i]) continue;
      DecodeRecord(reinterpret_cast<const uint8_t*>(raw[i].data()), batch[i].db);
      ahead.push_back(batch[i].db.popisBLOBID);
      ahead.push_back(batch[i].db.materialBLOBID);
    }
    texts.Prefetch(ahead);
    for (size_t i = 0; i < slots.size(); ++i) {
      const int32_t id = recStore.IDAt(slots[i]);
      ++records;
      Tzaznam& r = batch[i];
      const std::string owner = "record " + DotInteger(id);
      // As LoadCarRecord: both texts are read, and both must read whole.
      bool loaded = read[i];
      if (loaded) {
        const bool description = texts.LoadBLOBText(r.db.popisBLOBID, r.description);
        const bool material = texts.LoadBLOBText(r.db.materialBLOBID, r.material);
        loaded = description && material;
      }
      c.Flush(dir + "db_rec_blob.dat", owner + ": ");
      if (read[i]) {  // a slot that could not be read has no fields to judge
        recordIds.Add(c, recFile, owner, r.db.globalId);
        if (r.db.kind < 1 || r.db.kind > 6) c.Fault(recFile, owner + ": kind " + DotInteger(r.db.kind) + " unknown");
      }
      for (int32_t blob : {r.db.popisBLOBID, r.db.materialBLOBID}) {
        recOwners.Add(blob, id);
        // A text read whole has its first block; only whether the table
        // knows the blob is left to ask.
        const bool missing = loaded ? blob <= 0 || texts.FindBlock(blob) < 0 : texts.BLOBLength(blob) < 0;
        if (missing)
          c.Fault(recFile, owner + ": blob " + DotInteger(blob) + " missing");
        else if (!loaded && !BlobReadsWhole(c, texts, blob))
          c.Fault(recFile, owner + ": blob " + DotInteger(blob) + " not readable in full");
      }
      if (RecordDateDamaged(r.db)) c.Fault(recFile, owner + ": date is not a calendar day (read as missing)");
      if (stores.cars->GetIndexForID(r.db.carID) < 0)
        c.Fault(recFile, "record " + DotInteger(id) + ": carID " + DotInteger(r.db.carID) + " names no vehicle");
    }
  }
  recStore.EndScan();
  carOwners.Finish();
  recOwners.Finish();
  CheckChains(c, stores.cars->Blobs(), carOwners, dir + "db_cars_blob.dat");
  CheckChains(c, stores.records->Blobs(), recOwners, dir + "db_rec_blob.dat");
  CheckBlobs(c, stores.cars->Blobs(), carOwners, dir + "db_cars_blob.dat");
  CheckBlobs(c, stores.records->Blobs(), recOwners, dir + "db_rec_blob.dat");
  for (auto* db : {stores.customers.get(), stores.manufacturers.get(), stores.models.get(), stores.engines.get(),
                   stores.concerns.get(), stores.subtypes.get()})
    if (db) CheckTable(c, *db, db->MainPath());
  if (stores.customers) {
    std::string bytes;
    for (int slot = 0; slot < stores.customers->Count(); ++slot) {
      const int32_t id = stores.customers->IDAt(slot);
      if (id < 0 || !stores.customers->ReadRecord(id, bytes)) continue;
      TContactRecord contact;
      DecodeContact(reinterpret_cast<const uint8_t*>(bytes.data()), contact);
      customerIds.Add(c, stores.customers->MainPath(), "customer " + DotInteger(id), contact.globalId);
    }
  }
  SetNotifier(nullptr);
  if (!stores.writeRefusal.empty()) std::printf("%s\n", stores.writeRefusal.c_str());
  std::printf("%ld vozidel, %ld záznamů, %ld chyb", vehicles, records, c.faults);
  if (c.unused > 0) std::printf(" (z toho %ld nepoužitých blobů, které zanechalo přerušené ukládání)", c.unused);
  std::printf("\n");
  return c.faults == 0 ? 0 : 1;
}

namespace {
const TCtlRegistration kRegisterCheck(
    "check", "zkontroluje soubory databáze a vypíše každou chybu; bez chyb vrací 0",
    "SLOŽKA", CmdCheck);
}  // namespace
