#include "storage/RecDb.h"
#include "storage/NumberText.h"
#include "storage/RecordListeners.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "storage/CalendarLink.h"
#include "storage/Coding.h"
#include "storage/FileSystemSetup.h"
#include "storage/Log.h"

namespace {

uint8_t* Bytes(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }

bool Fail(const std::string& message) {
  LogError(message, true);
  return false;
}

std::string Encoded(const TzaznamDb& db) {
  std::string bytes(kRecordWidth, '\0');
  EncodeRecord(db, Bytes(bytes));
  return bytes;
}

}  // namespace

void TCustomRecDb::Create(const std::string& userName) {
  Create(VirtualFile("db_records.dat"), VirtualFile("db_rec_blob.dat"), userName);
}

void TCustomRecDb::Create(const S_FileName& recordFile, const S_FileName& blobFile, const std::string& userName,
                          bool readOnly) {
  blobs_.Create(blobFile, readOnly);
  TCustomDb::Create(recordFile, kRecordWidth, ResetRecordState(), userName, "REC", readOnly);
  if (!HeadsInSegment0()) {
    // An old narrow layout: the rest of each head is read from the
    // extension segments once.
    std::vector<int> slots;
    std::vector<std::string> raw;
    std::vector<bool> ok;
    for (int first = 0; first < Count(); first += 4096) {
      slots.clear();
      for (int slot = first; slot < std::min(Count(), first + 4096); ++slot)
        if (IDAt(slot) >= 0) slots.push_back(slot);
      ReadSlots(slots, raw, ok);
      for (size_t i = 0; i < slots.size(); ++i) {
        TRecordHead& h = heads_[static_cast<size_t>(slots[i])];
        const int32_t carID = h.carID;
        if (ok[i]) DecodeRecordHead(Bytes(raw[i]), h);
        h.carID = carID;  // as the scan found it
      }
    }
  }
}

std::string TCustomRecDb::ResetRecordState() {
  heads_.clear();
  headsFromCache_ = false;
  cache_.Close();
  cachedVehicles_ = 0;
  cacheDamaged_ = false;
  slotsOfCarDense_.clear();
  slotsOfCarSparse_.clear();
  vehicleVersions_.clear();
  pendingVersions_.clear();
  lastSaveConflict_ = false;
  Tzaznam def;
  InitRecord(def, -1, 0);
  return Encoded(def.db);
}

void TCustomRecDb::SlotsLoaded() {
  heads_.resize(static_cast<size_t>(Count()));
  IndexVehicles();
  cache_.Close();
  cachedVehicles_ = 0;
}

namespace {

constexpr int kHeadEnd = 428;              // past the last field of a head (flags)
constexpr uint32_t kCacheLayout = 0x52454333;  // "REC3"
constexpr uint32_t kCachedHeadBytes = kRecordHeadBytes;
constexpr uint64_t kDueEntryBytes = 8 + kCachedHeadBytes;  // day, slot, head
// The calendar years 1 to 9999 as day numbers.
constexpr int64_t kFirstDueDay = -693593, kLastDueDay = 2958465;

TRecordHead ErasedHead() {
  TRecordHead h;
  h.ID = -1;
  h.carID = -1;
  return h;
}

}  // namespace

// A head as the cache and the server rows keep it.
void EncodeCachedHead(uint8_t* p, int32_t id, const TRecordHead& h) {
  EncodeInt32(p, id);
  EncodeInt32(p + 4, h.carID);
  EncodeInt32(p + 8, h.km);
  EncodeInt32(p + 12, h.kind);
  EncodeInt32(p + 16, h.sortDate);
  EncodeFixed32(p + 20, h.flags);
  uint64_t bits;
  std::memcpy(&bits, &h.date, sizeof bits);
  EncodeFixed64(p + 24, bits);
}

void DecodeCachedHead(const uint8_t* p, TRecordHead& h) {
  h.ID = DecodeInt32(p);
  h.carID = DecodeInt32(p + 4);
  h.km = DecodeInt32(p + 8);
  h.kind = DecodeInt32(p + 12);
  h.sortDate = DecodeInt32(p + 16);
  h.flags = DecodeFixed32(p + 20);
  const uint64_t bits = DecodeFixed64(p + 24);
  std::memcpy(&h.date, &bits, sizeof bits);
}

bool DueDayOf(const TRecordHead& head, TDueList list, int32_t& day) {
  if (head.ID < 0) return false;
  if (list == TDueList::PlansAndOrders ? head.kind != kKindPlan && head.kind != kKindOrder
                                       : head.kind != kKindDone || !(head.flags & kFlagUnpaid))
    return false;
  const double due = std::floor(RecordDate(head));
  if (!(due >= kFirstDueDay && due <= kLastDueDay)) return false;  // NaN too
  day = static_cast<int32_t>(due);
  return true;
}

bool TCustomRecDb::HeadsInSegment0() const { return Segment0Width() >= kHeadEnd; }

void TCustomRecDb::SlotScanned(int slot, const uint8_t* head, int width) {
  // The head of each live slot, from the same read that finds the IDs.
  if (heads_.size() < static_cast<size_t>(Count())) heads_.resize(static_cast<size_t>(Count()), ErasedHead());
  TRecordHead& h = heads_[static_cast<size_t>(slot)];
  if (DecodeInt32(head) < 0 || width < 68) {
    h = ErasedHead();
    return;
  }
  if (width >= kHeadEnd) {
    DecodeRecordHead(head, h);
  } else {
    h.ID = DecodeInt32(head);
    h.carID = DecodeInt32(head + 64);
  }
}

bool TCustomRecDb::LoadScannedSlots(int64_t slots, const TFileStamp& stamp, std::vector<int32_t>& ids) {
  if (!HeadsInSegment0() || cacheDamaged_) return false;
  std::vector<uint8_t> cached;
  // A store opened lazily reads the cache it checked then, whatever has
  // happened to the file or the cache since.
  const bool read = cache_.IsOpen() ? cache_.ReadSlotBytes(cached)
                                    : ReadSlotCache(MainPath(), stamp, kCacheLayout, kCachedHeadBytes, slots, cached);
  cache_.Close();
  if (!read) return false;
  headsFromCache_ = true;
  ids.resize(static_cast<size_t>(slots));
  heads_.resize(static_cast<size_t>(slots));
  const uint8_t* p = cached.data();
  for (size_t slot = 0; slot < static_cast<size_t>(slots); ++slot, p += kCachedHeadBytes) {
    TRecordHead& h = heads_[slot];
    DecodeCachedHead(p, h);
    ids[slot] = h.ID;
    if (h.ID < 0) h = ErasedHead();
  }
  return true;
}

void TCustomRecDb::ScanComplete(const TFileStamp& stamp) {
  if (!HeadsInSegment0() || Count() < SlotCacheOptions().minSlots) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(Count()) * kCachedHeadBytes);
  uint8_t* p = bytes.data();
  for (int slot = 0; slot < Count(); ++slot, p += kCachedHeadBytes)
    EncodeCachedHead(p, IDAt(slot), heads_[static_cast<size_t>(slot)]);
  // Each vehicle's slots, for commands that want one vehicle: the highest
  // record ID, the number of vehicle IDs V, V + 1 offsets into the list,
  // then the slots of vehicle 0, 1, ... in ascending order. Then the two
  // due lists, for the reminders: the number of entries of each, then the
  // entries of plans and orders and those of unpaid done records, each
  // list by due day and slot, an entry being the day, the slot and the
  // head. Left out for a damaged file and for vehicle IDs far beyond the
  // others.
  std::vector<uint8_t> index;
  if (Damage().empty() && slotsOfCarSparse_.empty()) {
    int32_t highest = -1;
    size_t listed = 0;
    for (const TRecordHead& h : heads_) highest = std::max(highest, h.ID);
    for (const std::vector<int>& v : slotsOfCarDense_) listed += v.size();
    const size_t vehicles = slotsOfCarDense_.size();
    index.resize(8 + 4 * (vehicles + 1) + 4 * listed);
    EncodeInt32(index.data(), highest);
    EncodeFixed32(index.data() + 4, static_cast<uint32_t>(vehicles));
    uint8_t* offsets = index.data() + 8;
    uint8_t* list = offsets + 4 * (vehicles + 1);
    uint32_t at = 0;
    for (size_t car = 0; car < vehicles; ++car) {
      EncodeFixed32(offsets + 4 * car, at);
      for (int slot : slotsOfCarDense_[car]) EncodeFixed32(list + 4 * static_cast<size_t>(at++), static_cast<uint32_t>(slot));
    }
    EncodeFixed32(offsets + 4 * vehicles, at);
    std::vector<TDueHead> lists[2];
    for (int slot = 0; slot < Count(); ++slot) {
      const TRecordHead& h = heads_[static_cast<size_t>(slot)];
      for (int list = 0; list < 2; ++list) {
        TDueHead d;
        if (!DueDayOf(h, static_cast<TDueList>(list), d.day)) continue;
        d.slot = slot;
        d.head = h;
        lists[list].push_back(d);
      }
    }
    size_t written = index.size();
    index.resize(written + 8 + kDueEntryBytes * (lists[0].size() + lists[1].size()));
    EncodeFixed32(index.data() + written, static_cast<uint32_t>(lists[0].size()));
    EncodeFixed32(index.data() + written + 4, static_cast<uint32_t>(lists[1].size()));
    written += 8;
    for (std::vector<TDueHead>& list : lists) {
      std::stable_sort(list.begin(), list.end(), [](const TDueHead& a, const TDueHead& b) { return a.day < b.day; });
      for (const TDueHead& d : list) {
        EncodeInt32(index.data() + written, d.day);
        EncodeFixed32(index.data() + written + 4, static_cast<uint32_t>(d.slot));
        EncodeCachedHead(index.data() + written + 8, d.head.ID, d.head);
        written += kDueEntryBytes;
      }
    }
  }
  WriteSlotCache(MainPath(), stamp, kCacheLayout, kCachedHeadBytes, Count(), bytes, index);
}

bool TCustomRecDb::OpenLazily(int64_t slots, const TFileStamp& stamp, int32_t& highestID) {
  if (!HeadsInSegment0() || !cache_.Open(MainPath(), stamp, kCacheLayout, kCachedHeadBytes, slots)) return false;
  // Without an index of vehicles (a damaged data file) the heads are loaded
  // at once, from this cache.
  if (cache_.IndexSize() == 0) return false;
  uint8_t prefix[8];
  cacheDamaged_ = cache_.IndexSize() < 8 || !cache_.ReadIndex(0, sizeof prefix, prefix);
  if (!cacheDamaged_) {
    highestID = DecodeInt32(prefix);
    cachedVehicles_ = DecodeFixed32(prefix + 4);
    cacheDamaged_ = cache_.IndexSize() < 8 + 4 * (uint64_t{cachedVehicles_} + 1);
  }
  if (cacheDamaged_) {
    cache_.Close();
    cachedVehicles_ = 0;
    return false;
  }
  return true;
}

bool TCustomRecDb::CachedSlotsOf(int32_t carID, std::vector<int>& slots) {
  slots.clear();
  if (!SlotsPending() || !cache_.IsOpen()) return false;
  if (carID < 0 || static_cast<uint32_t>(carID) >= cachedVehicles_) return true;  // no record of it
  uint8_t range[8];
  const uint64_t listAt = 8 + 4 * (uint64_t{cachedVehicles_} + 1);
  auto damaged = [&] {
    cacheDamaged_ = true;
    slots.clear();
    return false;
  };
  if (!cache_.ReadIndex(8 + 4 * static_cast<uint64_t>(carID), sizeof range, range)) return damaged();
  const uint32_t from = DecodeFixed32(range), to = DecodeFixed32(range + 4);
  if (from > to || listAt + 4 * uint64_t{to} > cache_.IndexSize()) return damaged();
  std::vector<uint8_t> bytes(4 * static_cast<size_t>(to - from));
  if (!cache_.ReadIndex(listAt + 4 * uint64_t{from}, bytes.size(), bytes.data())) return damaged();
  slots.reserve(to - from);
  for (uint32_t k = 0; k < to - from; ++k) {
    const uint32_t slot = DecodeFixed32(bytes.data() + 4 * static_cast<size_t>(k));
    if (slot >= static_cast<uint32_t>(Count()) || (!slots.empty() && static_cast<int>(slot) <= slots.back()))
      return damaged();
    slots.push_back(static_cast<int>(slot));
  }
  return true;
}

bool TCustomRecDb::CachedDueHeads(TDueList list, int64_t firstDay, int64_t lastDay, std::vector<TDueHead>& heads) {
  if (!SlotsPending() || !cache_.IsOpen() || cacheDamaged_) return false;
  auto damaged = [&] {
    cacheDamaged_ = true;
    heads.clear();
    return false;
  };
  // The lists follow the vehicles' slots, whose number is the last offset.
  uint8_t bytes[8];
  if (!cache_.ReadIndex(8 + 4 * uint64_t{cachedVehicles_}, 4, bytes)) return damaged();
  const uint64_t listsAt = 8 + 4 * (uint64_t{cachedVehicles_} + 1) + 4 * uint64_t{DecodeFixed32(bytes)};
  if (listsAt + 8 > cache_.IndexSize() || !cache_.ReadIndex(listsAt, 8, bytes)) return damaged();
  const uint64_t plans = DecodeFixed32(bytes), unpaid = DecodeFixed32(bytes + 4);
  if (listsAt + 8 + kDueEntryBytes * (plans + unpaid) != cache_.IndexSize()) return damaged();
  const uint64_t count = list == TDueList::PlansAndOrders ? plans : unpaid;
  const uint64_t at = listsAt + 8 + (list == TDueList::PlansAndOrders ? 0 : kDueEntryBytes * plans);
  // The first entry due on `day` or later, by halving: only the blocks
  // looked at are read.
  auto firstFrom = [&](int64_t day, uint64_t& k) {
    uint64_t lo = 0, hi = count;
    while (lo < hi) {
      const uint64_t mid = lo + (hi - lo) / 2;
      uint8_t d[4];
      if (!cache_.ReadIndex(at + kDueEntryBytes * mid, 4, d)) return false;
      if (DecodeInt32(d) < day) lo = mid + 1;
      else hi = mid;
    }
    k = lo;
    return true;
  };
  uint64_t from = 0, to = 0;
  if (!firstFrom(firstDay, from) || !firstFrom(lastDay + 1, to)) return damaged();
  std::vector<uint8_t> entries(static_cast<size_t>(kDueEntryBytes * (to - from)));
  if (!entries.empty() && !cache_.ReadIndex(at + kDueEntryBytes * from, entries.size(), entries.data()))
    return damaged();
  heads.resize(static_cast<size_t>(to - from));
  const uint8_t* p = entries.data();
  for (size_t k = 0; k < heads.size(); ++k, p += kDueEntryBytes) {
    TDueHead& d = heads[k];
    d.day = DecodeInt32(p);
    d.slot = static_cast<int>(std::min<uint32_t>(DecodeFixed32(p + 4), INT32_MAX));
    DecodeCachedHead(p + 8, d.head);
    // What the checksums cannot tell: an entry that does not agree with
    // itself or is out of order.
    int32_t day = 0;
    if (d.slot >= Count() || !DueDayOf(d.head, list, day) || day != d.day || day < firstDay || day > lastDay ||
        (k > 0 && (day < heads[k - 1].day || (day == heads[k - 1].day && d.slot <= heads[k - 1].slot))))
      return damaged();
  }
  return true;
}

void TCustomRecDb::LoadDueHeads(TDueList list, int64_t firstDay, int64_t lastDay, std::vector<TDueHead>& heads) {
  heads.clear();
  firstDay = std::max(firstDay, kFirstDueDay);
  lastDay = std::min(lastDay, kLastDueDay);
  if (firstDay > lastDay || CachedDueHeads(list, firstDay, lastDay, heads)) return;
  EnsureSlotsLoaded();
  for (int slot = 0; slot < static_cast<int>(heads_.size()); ++slot) {
    TDueHead d;
    d.head = heads_[static_cast<size_t>(slot)];
    if (!DueDayOf(d.head, list, d.day) || d.day < firstDay || d.day > lastDay) continue;
    d.slot = slot;
    heads.push_back(d);
  }
  std::stable_sort(heads.begin(), heads.end(), [](const TDueHead& a, const TDueHead& b) { return a.day < b.day; });
}

void TCustomRecDb::SlotsOfVehicle(int32_t carID, std::vector<int>& slots) {
  if (CachedSlotsOf(carID, slots)) return;
  // Copied: loading must not see the list change.
  const std::vector<int>* found = SlotsOf(carID);
  slots = found ? *found : std::vector<int>();
}

void TCustomRecDb::SlotWritten(int slot, const uint8_t* record) {
  TRecordHead h = ErasedHead();
  if (DecodeInt32(record) >= 0) DecodeRecordHead(record, h);
  SetHead(slot, h);
}

const TRecordHead& TCustomRecDb::HeadAt(int slot) const {
  EnsureSlotsLoaded();
  static const TRecordHead erased = ErasedHead();
  return slot >= 0 && static_cast<size_t>(slot) < heads_.size() ? heads_[static_cast<size_t>(slot)] : erased;
}

int32_t TCustomRecDb::CarIDAt(int slot) const { return HeadAt(slot).carID; }

std::vector<int>* TCustomRecDb::SlotsOf(int32_t carID) {
  EnsureSlotsLoaded();
  if (carID < 0) return nullptr;
  if (static_cast<size_t>(carID) < slotsOfCarDense_.size()) return &slotsOfCarDense_[static_cast<size_t>(carID)];
  auto it = slotsOfCarSparse_.find(carID);
  return it == slotsOfCarSparse_.end() ? nullptr : &it->second;
}

const std::vector<int>* TCustomRecDb::SlotsOf(int32_t carID) const {
  return const_cast<TCustomRecDb*>(this)->SlotsOf(carID);
}

size_t TCustomRecDb::RecordCountOf(int32_t carID) const {
  if (SlotsPending()) {
    std::vector<int> slots;
    if (const_cast<TCustomRecDb*>(this)->CachedSlotsOf(carID, slots)) return slots.size();
  }
  const std::vector<int>* slots = SlotsOf(carID);
  return slots ? slots->size() : 0;
}

void TCustomRecDb::IndexVehicles() {
  // Vehicle IDs are issued one after another, so most are covered by a
  // vector; the bound keeps a damaged ID from making it huge.
  const int64_t limit = 2 * static_cast<int64_t>(Count()) + 1024;
  int64_t highest = -1;
  for (const TRecordHead& h : heads_)
    if (h.ID >= 0 && h.carID < limit) highest = std::max<int64_t>(highest, h.carID);
  slotsOfCarDense_.assign(static_cast<size_t>(highest + 1), {});
  slotsOfCarSparse_.clear();
  for (int slot = 0; slot < static_cast<int>(heads_.size()); ++slot) {
    TRecordHead& h = heads_[static_cast<size_t>(slot)];
    if (h.ID < 0) h = ErasedHead();
    if (h.carID < 0) continue;
    if (h.carID < static_cast<int64_t>(slotsOfCarDense_.size()))
      slotsOfCarDense_[static_cast<size_t>(h.carID)].push_back(slot);
    else slotsOfCarSparse_[h.carID].push_back(slot);
  }
}

void TCustomRecDb::SetHead(int slot, const TRecordHead& head) {
  if (slot >= static_cast<int>(heads_.size())) heads_.resize(static_cast<size_t>(slot) + 1, ErasedHead());
  TRecordHead& entry = heads_[static_cast<size_t>(slot)];
  const int32_t before = entry.carID;
  entry = head.ID >= 0 ? head : ErasedHead();
  const int32_t after = entry.carID;
  if (before == after) return;
  if (std::vector<int>* v = SlotsOf(before)) {
    auto at = std::lower_bound(v->begin(), v->end(), slot);
    if (at != v->end() && *at == slot) v->erase(at);
    if (v->empty() && static_cast<size_t>(before) >= slotsOfCarDense_.size()) slotsOfCarSparse_.erase(before);
  }
  if (after < 0) return;
  const int64_t limit = 2 * static_cast<int64_t>(Count()) + 1024;
  if (static_cast<size_t>(after) >= slotsOfCarDense_.size() && after < limit) {
    // A new vehicle: grow the vector and take over what the map held in the
    // range it now covers.
    const size_t size = std::min<size_t>(std::max<size_t>(static_cast<size_t>(after) + 1,
                                                          slotsOfCarDense_.size() + slotsOfCarDense_.size() / 2),
                                         static_cast<size_t>(limit));
    slotsOfCarDense_.resize(size);
    for (auto it = slotsOfCarSparse_.begin(); it != slotsOfCarSparse_.end();) {
      if (static_cast<size_t>(it->first) < slotsOfCarDense_.size()) {
        slotsOfCarDense_[static_cast<size_t>(it->first)] = std::move(it->second);
        it = slotsOfCarSparse_.erase(it);
      } else {
        ++it;
      }
    }
  }
  std::vector<int>& v = static_cast<size_t>(after) < slotsOfCarDense_.size()
                            ? slotsOfCarDense_[static_cast<size_t>(after)]
                            : slotsOfCarSparse_[after];
  v.insert(std::lower_bound(v.begin(), v.end(), slot), slot);
}

bool TCustomRecDb::CreateCarRecord(Tzaznam& record, int32_t carID, const std::string& globalId) {
  if (record.db.ID >= 0) return Fail("CreateCarRecord: Error! Z.db.ID.ID >= 0");
  TServerScope scope(Server() ? &Server()->Connection() : nullptr);
  // On a server the IDs given below are void if the transaction fails.
  std::optional<Tzaznam> given;
  if (Server()) given = record;
  record.db.popisBLOBID = blobs_.NewID();
  if (!blobs_.SaveBLOBText(record.db.popisBLOBID, record.description))
    return Fail("CreateCarRecord: Error saving BLOB Z.db.popisBLOBID!");
  record.db.materialBLOBID = blobs_.NewID();
  if (!blobs_.SaveBLOBText(record.db.materialBLOBID, record.material))
    return Fail("CreateCarRecord: Error saving BLOB Z.db.materialBLOBID!");
  record.db.carID = carID;
  std::string bytes = Encoded(record.db);
  if (!CreateRecord(bytes, globalId))
    return Fail("CreateCarRecord: Error creating record (carID=" + DotInteger(carID) + ")");
  DecodeRecord(Bytes(bytes), record.db);
  if (!RaiseVersionOf(carID)) {
    if (given) record = *given;
    return false;
  }
  if (!scope.Commit()) {
    if (given) record = *given;
    return false;
  }
  NotifyRecordWritten(this, record);
  return true;
}

bool TCustomRecDb::CheckSavable(const Tzaznam& record, const char* what) {
  const std::string id = DotInteger(record.db.ID);
  if (record.db.ID < 0) return Fail(std::string(what) + ": Error! Z.db.ID < 0 (ID=" + id + ")");
  if (record.damaged) return Fail(std::string(what) + ": record not read cleanly, not written (ID=" + id + ")");
  int slot = GetIndexForID(record.db.ID);
  if (slot < 0) return Fail(std::string(what) + ": GetIndexForID < 0 for ID=" + id);
  if (CarIDAt(slot) != record.db.carID)
    return Fail(std::string(what) + ": carID mismatch (ID=" + id + ", carID=" + DotInteger(record.db.carID) +
                ", stored carID=" + DotInteger(CarIDAt(slot)) + ")");
  return true;
}

bool TCustomRecDb::SaveCarRecord(Tzaznam& record) {
  if (!CheckSavable(record, "SaveCarRecord")) return false;
  const std::string id = DotInteger(record.db.ID);
  TServerScope scope(Server() ? &Server()->Connection() : nullptr);
  if (!blobs_.SaveBLOBText(record.db.popisBLOBID, record.description))
    return Fail("SaveCarRecord: Error saving BLOB Z.db.popisBLOBID! (blobID=" + DotInteger(record.db.popisBLOBID) + ")");
  if (!blobs_.SaveBLOBText(record.db.materialBLOBID, record.material))
    return Fail("SaveCarRecord: Error saving BLOB Z.db.materialBLOBID! (blobID=" +
                DotInteger(record.db.materialBLOBID) + ")");
  if (!WriteRecord(Encoded(record.db))) return Fail("SaveCarRecord: Error saving record (ID=" + id + ")");
  if (!RaiseVersionOf(record.db.carID)) return false;
  if (!scope.Commit()) return false;
  NotifyRecordWritten(this, record);
  return true;
}

bool TCustomRecDb::SaveCarRecordFields(Tzaznam& record) {
  if (!CheckSavable(record, "SaveCarRecordFields")) return false;
  const std::string id = DotInteger(record.db.ID);
  std::string stored;
  if (!ReadRecord(record.db.ID, stored)) return Fail("SaveCarRecordFields: Error reading record (ID=" + id + ")");
  TzaznamDb db;
  DecodeRecord(Bytes(stored), db);
  // Texts that live in other blobs than the stored record's must be written.
  if (db.popisBLOBID != record.db.popisBLOBID || db.materialBLOBID != record.db.materialBLOBID)
    return SaveCarRecord(record);
  // On a server this is a save of the vehicle's records like any other:
  // other seats holding them must see it as a change.
  TServerScope scope(Server() ? &Server()->Connection() : nullptr);
  if (!WriteRecord(Encoded(record.db))) return Fail("SaveCarRecordFields: Error saving record (ID=" + id + ")");
  if (!RaiseVersionOf(record.db.carID)) return false;
  if (!scope.Commit()) return false;
  NotifyRecordWritten(this, record);
  return true;
}

bool TCustomRecDb::EraseCarRecord(Tzaznam& record) {
  if (record.db.ID < 0) return Fail("EraseCarRecord: Error! Z.db.ID.ID < 0");
  if (record.db.carID < 0) return Fail("EraseCarRecord: Error! Z.db.carID < 0");
  if (record.damaged)
    return Fail("EraseCarRecord: record not read cleanly, not erased (ID=" + DotInteger(record.db.ID) + ")");
  // The texts must be there to be erased, but they are freed only after the
  // record: a crash in between leaves unused blobs, never a record whose
  // texts are gone.
  auto exists = [&](int32_t blob) { return blob > 0 && blobs_.FindBlock(blob) > 0; };
  if (!exists(record.db.popisBLOBID)) return Fail("EraseCarRecord: Error erasing BLOB Z.db.popisBLOBID!");
  if (!exists(record.db.materialBLOBID)) return Fail("EraseCarRecord: Error erasing BLOB Z.db.materialBLOBID!");
  TServerScope scope(Server() ? &Server()->Connection() : nullptr);
  int slot = GetIndexForID(record.db.ID);
  if (slot < 0) return Fail("EraseCarRecord: GetIndexForID < 0 for ID=" + DotInteger(record.db.ID));
  std::string bytes = Encoded(record.db);
  const int32_t id = record.db.ID;
  if (!EraseRecord(bytes)) return Fail("EraseCarRecord: Error erasing record (ID=" + DotInteger(id) + ")");
  blobs_.DeleteBLOB(record.db.popisBLOBID);
  blobs_.DeleteBLOB(record.db.materialBLOBID);
  if (!RaiseVersionOf(record.db.carID)) return false;
  if (!scope.Commit()) return false;
  NotifyRecordErased(this, id);
  record.db.ID = -1;
  return true;
}

bool TCustomRecDb::LoadCarRecord(int32_t id, Tzaznam& record) {
  std::string bytes;
  record.damaged = false;
  if (!ReadRecord(id, bytes)) return false;
  DecodeRecord(Bytes(bytes), record.db);
  return LoadTexts(record);
}

bool TCustomRecDb::LoadTexts(Tzaznam& record) {
  bool ok = true;
  record.damaged = false;
  for (auto [id, text] : {std::pair{record.db.popisBLOBID, &record.description},
                          std::pair{record.db.materialBLOBID, &record.material}}) {
    if (blobs_.LoadBLOBText(id, *text)) continue;
    ok = false;
    // A blob that is missing holds nothing a save could destroy; one that
    // exists but cannot be read in full does.
    if (id > 0 && blobs_.FindBlock(id) > 0) record.damaged = true;
  }
  return ok;
}

bool TCustomRecDb::LoadCarRecords(int32_t carID, AZaznamy& records) {
  if (Server()) return LoadCarRecordsOnServer(carID, records);
  records.clear();
  std::vector<int> slots;
  SlotsOfVehicle(carID, slots);
  if (slots.empty()) return true;
  std::vector<std::string> raw;
  std::vector<bool> ok;
  ReadSlots(slots, raw, ok);
  bool clean = true;
  records.reserve(slots.size());
  std::vector<int32_t> blobIDs;
  blobIDs.reserve(2 * slots.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    // A run of slots is read at once; one bad slot must not hide the others.
    if (!ok[i]) ok[i] = ReadSlot(slots[i], raw[i]);
    if (!ok[i]) {
      // A slot that cannot be read is left out: a blank record in its place
      // would be saved back as a new record.
      clean = false;
      continue;
    }
    Tzaznam& r = records.emplace_back();
    DecodeRecord(Bytes(raw[i]), r.db);
    // Let each slot's bytes go once decoded: a vehicle of a hundred
    // thousand records would otherwise be held twice for a moment.
    std::string().swap(raw[i]);
    blobIDs.push_back(r.db.popisBLOBID);
    blobIDs.push_back(r.db.materialBLOBID);
  }
  blobs_.Prefetch(blobIDs);
  for (Tzaznam& r : records) {
    LoadTexts(r);
    clean = clean && !r.damaged;
  }
  return clean;
}

void TCustomRecDb::LoadCarRecordHeads(int32_t carID, std::vector<TRecordHead>& heads) {
  heads.clear();
  const std::vector<int>* slots = SlotsOf(carID);
  if (!slots) return;
  heads.reserve(slots->size());
  for (int slot : *slots) heads.push_back(heads_[static_cast<size_t>(slot)]);
}

bool TCustomRecDb::SaveCarRecords(int32_t carID, AZaznamy& records) {
  if (Server()) return SaveCarRecordsOnServer(carID, records);
  return ApplyCarRecords(carID, records);
}

bool TCustomRecDb::ApplyCarRecords(int32_t carID, AZaznamy& records) {
  AZaznamy old;
  LoadCarRecords(carID, old);
  std::unique_ptr<ICalendarLink> calendar = OpenCalendarLink(ServerConnection());
  bool ok = true;
  // A record that was not read cleanly (on either side) stays on disk as it
  // is: writing it back or erasing it would destroy what could not be read.
  for (Tzaznam& o : old) {
    auto match = std::find_if(records.begin(), records.end(), [&](const Tzaznam& r) { return r.db.ID == o.db.ID; });
    if (o.damaged || (match != records.end() && match->damaged)) continue;
    if (match != records.end()) {
      // A record the user did not change is not written again: rewriting it
      // could move its texts into lower free blocks, and a crash during
      // that move would cost a record nobody touched.
      const bool same = Encoded(o.db) == Encoded(match->db) && o.description == match->description &&
                        o.material == match->material;
      if (same || SaveCarRecord(*match)) calendar->SendEvent(*match);
      else ok = false;
    } else {
      calendar->DeleteEvent(o);
      ok = EraseCarRecord(o) && ok;
    }
  }
  for (Tzaznam& r : records) {
    bool isOld = r.db.ID >= 0 &&
                 std::any_of(old.begin(), old.end(), [&](const Tzaznam& o) { return o.db.ID == r.db.ID; });
    if (isOld || r.damaged) continue;
    if (CreateCarRecord(r, carID, "")) calendar->SendEvent(r);
    else ok = false;
  }
  calendar->EndBatch();
  return ok;
}

bool TCustomRecDb::EraseAllCarRecords(int32_t carID) {
  TServerScope scope(Server() ? &Server()->Connection() : nullptr);
  // Under the lock, every record another seat gave the vehicle is known.
  if (Server()) Refresh();
  std::unique_ptr<ICalendarLink> calendar = OpenCalendarLink(ServerConnection());
  bool ok = true;
  const std::vector<int>* found = SlotsOf(carID);
  const std::vector<int> slots = found ? *found : std::vector<int>();
  {
    TSetSave set(setSaves_);
    for (int slot : slots) {
      Tzaznam record;
      if (!LoadCarRecord(IDAt(slot), record)) {
        ok = false;
        break;
      }
      calendar->DeleteEvent(record);
      if (!EraseCarRecord(record)) {
        ok = false;
        break;
      }
    }
  }
  calendar->EndBatch();
  if (Server()) {
    if (!ok || !RaiseVersionOf(carID)) return false;  // nothing of it is kept
    return scope.Commit();
  }
  return ok;
}

bool TCustomRecDb::RaiseVersionOf(int32_t carID) {
  if (!Server() || setSaves_ > 0) return true;
  try {
    BumpVehicleVersion(carID);
    return true;
  } catch (const std::exception& e) {
    return Fail("Vehicle version not raised (carID=" + DotInteger(carID) + "): " + e.what());
  }
}
