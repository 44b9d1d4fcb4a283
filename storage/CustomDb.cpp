#include "storage/CustomDb.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "storage/Codec.h"
#include "storage/Coding.h"
#include "storage/NumberText.h"
#include "storage/SaveStages.h"
#include "storage/Errors.h"
#include "storage/FileView.h"
#include "storage/Log.h"

namespace {

constexpr int kOffLastID = 32, kOffWidth = 36, kOffMagic = 38, kOffVersion = 40, kOffMarker = 44;  // hash at 48
constexpr size_t kScanChunk = 4 << 20;

uint8_t* Bytes(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace

std::string TCustomDb::SegmentName(const std::string& mainName, int n) {
  if (n == 0) return mainName;
  size_t dot = mainName.find_last_of('.');
  size_t sep = mainName.find_last_of("\\/");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
    return mainName + "_ex" + DotInteger(n);
  return mainName.substr(0, dot) + "_ex" + DotInteger(n) + mainName.substr(dot);
}

void TCustomDb::Create(const S_FileName& file, int recordWidth, const std::string& defaultRecord,
                       const std::string& userName, const std::string& tableName, bool readOnly) {
  server_.reset();
  if (!readOnly)
    LogError("TCustomDb.Create: filename=" + file.name + ", dbName=" + tableName + ", userName=" + userName, false);
  ResetForOpen(recordWidth, defaultRecord, userName, tableName, readOnly);
  file_ = file.RealPath();
  try {
    OpenSegments(file, defaultRecord);
  } catch (...) {
    segments_.clear();  // a table that cannot be used is not kept open (nor locked)
    slotsPending_ = false;
    idCache_.reset();
    ids_.clear();
    slotOfIdDense_.clear();
    slotOfIdSparse_.clear();
    freeSlots_.clear();
    throw;
  }
}

void TCustomDb::ResetForOpen(int recordWidth, const std::string& defaultRecord, const std::string& userName,
                             const std::string& tableName, bool readOnly) {
  segments_.clear();
  slotsPending_ = false;
  idsFromCache_ = false;
  idCache_.reset();
  idCacheIDs_ = 0;
  ids_.clear();
  slotOfIdDense_.clear();
  slotOfIdSparse_.clear();
  freeSlots_.clear();
  ForgetReadAhead();
  duplicateIds_ = false;
  damage_.clear();
  refusal_.clear();
  serverError_.clear();
  file_.clear();
  lastID_ = 0;
  recordWidth_ = recordWidth;
  readOnly_ = readOnly;
  tableName_ = tableName;
  userName_ = userName;
  // Every record starts with the 64-byte common header (ID, globalId).
  if (recordWidth < kCommonHeaderSize || static_cast<int>(defaultRecord.size()) != recordWidth)
    throw EGarvelError("Invalid record length!");
}

void TCustomDb::OpenSegments(const S_FileName& file, const std::string& defaultRecord) {
  int remaining = recordWidth_;
  int offset = 0;
  for (int n = 0; remaining > 0; ++n) {
    S_FileName segName{SegmentName(file.name, n), file.fileSystem};
    TSegment seg;
    if (file.fileSystem->FileOrDirExists(segName.name, fdFile)) {
      OpenSegment(segName, seg);
      remaining -= seg.width;
    } else {
      if (readOnly_) throw EGarvelError("Missing file: " + segName.RealPath());
      CreateNewFile(segName, remaining, seg);
      remaining = 0;
    }
    // Segment 0 holds each record's common header, the ID first.
    if (n == 0 && seg.width < kCommonHeaderSize) throw EGarvelError("Invalid header");
    seg.offset = offset;
    offset += seg.width;
    segments_.push_back(std::move(seg));
  }
  if (remaining != 0) throw EGarvelError("Invalid record length!");
  LoadIDs();
  if (!readOnly_) FillUpSegments(defaultRecord);
}

// Creates the segment and keeps it open (and locked), so that no other
// writer comes between its creation and its use.
void TCustomDb::CreateNewFile(const S_FileName& file, int width, TSegment& seg) {
  if (file.fileSystem->FileOrDirExists(file.name, fdEither)) throw EGarvelError("CreateNewFile: File already exists!");
  if (width > 65535) throw EGarvelError("Invalid record length!");
  uint8_t header[kHeaderSize] = {};
  header[0] = 18;
  std::memcpy(header + 1, "TCustomDb database", 18);
  EncodeFixed16(header + kOffWidth, static_cast<uint16_t>(width));
  EncodeFixed16(header + kOffMagic, kMagic);
  EncodeFixed16(header + kOffVersion, 1);
  file.fileSystem->AssignFile(seg.file, file.name);
  if (!seg.file.Open(TFile::Mode::Create, true) || !seg.file.WriteAt(0, header, kHeaderSize))
    throw EGarvelError(seg.file.Error());
  seg.width = static_cast<uint16_t>(width);
}

void TCustomDb::OpenSegment(const S_FileName& file, TSegment& seg) {
  file.fileSystem->AssignFile(seg.file, file.name);
  if (!seg.file.Open(readOnly_ ? TFile::Mode::Read : TFile::Mode::ReadWrite, !readOnly_))
    throw EGarvelError(seg.file.Error());
  uint8_t header[kHeaderSize];
  if (!seg.file.ReadAt(0, header, kHeaderSize)) throw EGarvelError("Invalid header");
  if (DecodeFixed16(header + kOffMagic) != kMagic || DecodeFixed16(header + kOffVersion) != 1)
    throw EGarvelError("Invalid header");
  seg.width = DecodeFixed16(header + kOffWidth);
  if (seg.width == 0) throw EGarvelError("Invalid header");
  lastID_ = std::max(lastID_, DecodeInt32(header + kOffLastID));
}

void TCustomDb::LoadIDs() {
  TSegment& s0 = segments_[0];
  TFileStamp before;
  const bool stamped = Segment0Stamp(before);
  const int64_t size = stamped ? before.size : s0.file.Size();
  const int64_t slots = size < kHeaderSize ? 0 : (size - kHeaderSize) / s0.width;
  int32_t highest = -1;
  if (stamped && OpenLazily(slots, before, highest)) {
    slotsPending_ = true;
    pendingSlots_ = slots;
    pendingStamp_ = before;
    // IDs present are never issued again (see IndexSlots).
    lastID_ = std::max(lastID_, highest);
    return;
  }
  LoadSlots();
}

void TCustomDb::LoadPendingSlots() {
  try {
    LoadSlots();
  } catch (const std::exception& e) {
    // The file could be read when it was opened; nothing is known of its
    // slots now, so nothing may be written to it.
    idCache_.reset();
    ids_.clear();
    slotOfIdDense_.clear();
    slotOfIdSparse_.clear();
    freeSlots_.clear();
    damage_ = e.what();
    readOnly_ = true;
    LogError(file_ + ": " + damage_, false);
    SlotsLoaded();
  }
}

void TCustomDb::LoadSlots() {
  if (segments_.empty()) throw EGarvelError("LoadSlots: the table is closed");
  TSegment& s0 = segments_[0];
  const bool pending = slotsPending_;
  slotsPending_ = false;
  // A store opened lazily takes the slots as they were then from its cache;
  // otherwise (or when that fails) the file is read as it is now.
  bool keep = false;
  TFileStamp before;
  idsFromCache_ = pending && LoadScannedSlots(pendingSlots_, pendingStamp_, ids_);
  if (!idsFromCache_) {
    const bool stamped = Segment0Stamp(before);
    const int64_t size = stamped ? before.size : s0.file.Size();
    const int64_t slots = size < kHeaderSize ? 0 : (size - kHeaderSize) / s0.width;
    idsFromCache_ = stamped && LoadScannedSlots(slots, before, ids_);
    if (!idsFromCache_) {
      ScanSlots(slots);
      // Only a scan of a file that stayed as it was may be kept.
      TFileStamp after;
      keep = stamped && Segment0Stamp(after) && after == before;
    }
  }
  idCache_.reset();
  IndexSlots();
  SlotsLoaded();
  if (keep) ScanComplete(before);
}

namespace {
// Every slot's ID; the index holds the highest ID, the number of IDs it
// covers (highest + 1) and the slot of each of them (-1 for none). It is
// written only for a sound file, so a table opened from it has no damage.
constexpr uint32_t kIDCacheLayout = 0x49445332;  // "IDS2"
constexpr uint64_t kIDIndexHead = 8;
}  // namespace

bool TCustomDb::OpenLazily(int64_t slots, const TFileStamp& stamp, int32_t& highestID) {
  if (!SlotCacheWanted(slots, stamp.size)) return false;
  auto cache = std::make_unique<TSlotCacheReader>();
  if (!cache->Open(MainPath(), stamp, kIDCacheLayout, 4, slots) || cache->IndexSize() < kIDIndexHead) return false;
  uint8_t head[kIDIndexHead];
  if (!cache->ReadIndex(0, sizeof head, head)) return false;
  const int32_t highest = DecodeInt32(head);
  const uint32_t covered = DecodeFixed32(head + 4);
  if (highest < -1 || int64_t{highest} + 1 != int64_t{covered} ||
      cache->IndexSize() != kIDIndexHead + 4 * uint64_t{covered})
    return false;
  highestID = highest;
  idCacheIDs_ = static_cast<int32_t>(covered);
  idCache_ = std::move(cache);
  idsFromCache_ = true;
  return true;
}

int TCustomDb::CachedSlotOfID(int32_t id) const {
  if (!idCache_) return -2;
  if (id < 0 || id >= idCacheIDs_) return -1;
  uint8_t bytes[4];
  if (!idCache_->ReadIndex(kIDIndexHead + 4 * static_cast<uint64_t>(id), sizeof bytes, bytes)) return -2;
  const int32_t slot = DecodeInt32(bytes);
  return slot >= -1 && slot < pendingSlots_ ? slot : -2;
}

bool TCustomDb::LoadScannedSlots(int64_t slots, const TFileStamp& stamp, std::vector<int32_t>& ids) {
  std::vector<uint8_t> cached;
  // A table opened lazily reads the cache it checked then, even if a newer
  // one has replaced it since.
  if (idCache_ && slots == pendingSlots_ && stamp == pendingStamp_) {
    if (!idCache_->ReadSlotBytes(cached)) return false;
  } else if (!SlotCacheWanted(slots, stamp.size) ||
             !ReadSlotCache(MainPath(), stamp, kIDCacheLayout, 4, slots, cached)) {
    return false;
  }
  ids.resize(static_cast<size_t>(slots));
  for (size_t slot = 0; slot < ids.size(); ++slot) ids[slot] = DecodeInt32(cached.data() + 4 * slot);
  return true;
}

void TCustomDb::ScanComplete(const TFileStamp& stamp) {
  if (!SlotCacheWanted(Count(), stamp.size)) return;
  std::vector<uint8_t> bytes(4 * ids_.size());
  for (size_t slot = 0; slot < ids_.size(); ++slot) EncodeInt32(bytes.data() + 4 * slot, ids_[slot]);
  std::vector<uint8_t> index;
  int32_t highest = -1;
  for (int32_t id : ids_) highest = std::max(highest, id);
  // A damaged table, or one whose IDs are too far apart for a dense index,
  // is loaded whole at every opening, from the IDs alone.
  if (damage_.empty() && !duplicateIds_ && int64_t{highest} + 1 <= DenseIDLimit()) {
    const size_t covered = static_cast<size_t>(int64_t{highest} + 1);
    index.resize(kIDIndexHead + 4 * covered);
    EncodeInt32(index.data(), highest);
    EncodeFixed32(index.data() + 4, static_cast<uint32_t>(covered));
    for (size_t id = 0; id < covered; ++id)
      EncodeInt32(index.data() + kIDIndexHead + 4 * id, SlotOfID(static_cast<int32_t>(id)));
  }
  WriteSlotCache(MainPath(), stamp, kIDCacheLayout, 4, Count(), bytes, index);
}

void TCustomDb::ScanSlots(int64_t slots) {
  TSegment& s0 = segments_[0];
  ids_.resize(static_cast<size_t>(slots));
  auto scan = [&](int64_t first, const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* head = bytes + i * s0.width;
      ids_[static_cast<size_t>(first) + i] = DecodeInt32(head);
      SlotScanned(static_cast<int>(first + static_cast<int64_t>(i)), head, s0.width);
    }
  };
  // Large sequential pieces: one pread per slot is far too slow for
  // hundreds of thousands of records. Each piece is looked at where the
  // page cache holds it, which saves copying the file once more at every
  // opening; a piece that cannot be mapped is read.
  const size_t perChunk = static_cast<size_t>(std::clamp<int64_t>(static_cast<int64_t>(kScanChunk / s0.width), 1,
                                                                  std::max<int64_t>(slots, 1)));
  std::vector<uint8_t> buf;
  for (int64_t first = 0; first < slots; first += static_cast<int64_t>(perChunk)) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(perChunk), slots - first));
    const int64_t offset = kHeaderSize + first * s0.width;
    TFileView view(s0.file, offset, n * s0.width);
    const uint8_t* bytes = view.Data();
    if (!bytes) {
      buf.resize(n * s0.width);
      if (!s0.file.ReadAt(offset, buf.data(), buf.size())) throw EGarvelError(s0.file.Error());
      bytes = buf.data();
    }
    scan(first, bytes, n);
  }
}

void TCustomDb::IndexSlots() {
  int32_t highest = -1;
  for (int32_t id : ids_) highest = std::max(highest, id);
  slotOfIdDense_.assign(static_cast<size_t>(std::clamp<int64_t>(int64_t{highest} + 1, 0, DenseIDLimit())), -1);
  int64_t badIds = 0;
  int firstBad = -1;
  for (int slot = 0; slot < static_cast<int>(ids_.size()); ++slot) {
    const int32_t id = ids_[static_cast<size_t>(slot)];
    if (id < -1 && badIds++ == 0) firstBad = slot;
    IndexSlot(slot, id);
  }
  // A slot whose ID is neither a record's nor the erased mark holds a record
  // whose ID was damaged: reused as free, it would be overwritten. Two slots
  // with one ID make every write of that record miss one of them.
  if (badIds > 0)
    damage_ = DotInteger(badIds) + " slotů s neplatným ID (první slot " + DotInteger(firstBad) + ")";
  if (duplicateIds_) {
    int64_t twice = 0;
    for (int slot = 0; slot < static_cast<int>(ids_.size()); ++slot) {
      const int32_t id = ids_[static_cast<size_t>(slot)];
      if (id >= 0 && SlotOfID(id) != slot) ++twice;
    }
    damage_ += (damage_.empty() ? "" : "; ") + DotInteger(twice) + " záznamů se stejným ID jako jiný záznam";
  }
  if (!damage_.empty()) {
    LogError(file_ + ": " + damage_, false);
    readOnly_ = true;
  }
  // IDs present are never issued again, whatever the header says: the header
  // is only current after Close, and a crash must not bring an ID back.
  lastID_ = std::max(lastID_, highest);
}

void TCustomDb::FillUpSegments(const std::string& defaultRecord) {
  const int64_t slots = Count();
  for (size_t n = 1; n < segments_.size(); ++n) {
    TSegment& seg = segments_[n];
    int64_t size = seg.file.Size();
    int64_t have = size < kHeaderSize ? 0 : (size - kHeaderSize) / seg.width;
    if (have >= slots) continue;
    std::string chunk;
    for (int64_t k = have; k < slots; ++k) chunk.append(defaultRecord, static_cast<size_t>(seg.offset), seg.width);
    if (!seg.file.WriteAt(kHeaderSize + have * seg.width, chunk.data(), chunk.size()))
      throw EGarvelError(seg.file.Error());
  }
}

void TCustomDb::IndexSlot(int slot, int32_t id) {
  if (id < 0) {
    freeSlots_.insert(slot);
    return;
  }
  if (SlotOfID(id) >= 0) duplicateIds_ = true;  // the lowest slot keeps the ID
  else SetSlotOfID(id, slot);
}

int TCustomDb::SlotOfID(int32_t id) const {
  if (id < 0) return -1;
  if (static_cast<size_t>(id) < slotOfIdDense_.size()) return slotOfIdDense_[static_cast<size_t>(id)];
  auto it = slotOfIdSparse_.find(id);
  return it == slotOfIdSparse_.end() ? -1 : it->second;
}

void TCustomDb::SetSlotOfID(int32_t id, int slot) {
  if (static_cast<size_t>(id) >= slotOfIdDense_.size() && id < DenseIDLimit()) {
    // New IDs arrive in order: grow the vector and take over what the map
    // held in the range it now covers.
    const size_t oldSize = slotOfIdDense_.size();
    const size_t newSize = std::max<size_t>(static_cast<size_t>(id) + 1, oldSize + oldSize / 2);
    slotOfIdDense_.resize(std::min<size_t>(newSize, static_cast<size_t>(DenseIDLimit())), -1);
    for (auto it = slotOfIdSparse_.begin(); it != slotOfIdSparse_.end();) {
      if (static_cast<size_t>(it->first) < slotOfIdDense_.size()) {
        slotOfIdDense_[static_cast<size_t>(it->first)] = it->second;
        it = slotOfIdSparse_.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (static_cast<size_t>(id) < slotOfIdDense_.size()) slotOfIdDense_[static_cast<size_t>(id)] = slot;
  else if (slot >= 0) slotOfIdSparse_[id] = slot;
  else slotOfIdSparse_.erase(id);
}

void TCustomDb::UnindexSlot(int slot, int32_t id) {
  if (id < 0) {
    freeSlots_.erase(slot);
    return;
  }
  if (SlotOfID(id) != slot) return;
  SetSlotOfID(id, -1);
  if (duplicateIds_) {
    for (int s = 0; s < Count(); ++s)
      if (s != slot && ids_[static_cast<size_t>(s)] == id) {
        SetSlotOfID(id, s);
        break;
      }
  }
}

bool TCustomDb::WriteLastIDToHeaders() {
  if (readOnly_) return false;
  uint8_t bytes[4];
  EncodeInt32(bytes, lastID_);
  bool ok = true;
  for (TSegment& seg : segments_) ok = seg.file.WriteAt(kOffLastID, bytes, 4) && ok;
  return ok;
}

void TCustomDb::Close() {
  if (server_) {
    server_.reset();
    return;
  }
  ForgetReadAhead();
  scanning_ = false;
  if (!readOnly_) WriteLastIDToHeaders();
  for (TSegment& seg : segments_) seg.file.Close();
  segments_.clear();
  idCache_.reset();
}

int32_t TCustomDb::IDAt(int index) const {
  if (server_) return server_->IDAt(index);
  EnsureSlotsLoaded();
  if (index < 0 || index >= Count()) return -1;
  return ids_[static_cast<size_t>(index)];
}

int TCustomDb::GetIndexForID(int32_t id) const {
  if (server_) return server_->GetIndexForID(id);
  if (slotsPending_) {
    // One record looked up (a vehicle by its ID) needs no other slot.
    const int slot = CachedSlotOfID(id);
    if (slot >= -1) return slot;
  }
  EnsureSlotsLoaded();
  return SlotOfID(id);
}

int64_t TCustomDb::TrailingBytes() const {
  if (server_) return 0;
  if (segments_.empty()) return 0;
  int64_t size = segments_[0].file.Size();
  return size < kHeaderSize ? 0 : (size - kHeaderSize) % segments_[0].width;
}

// Reading slot after slot (the vehicle list, a tool walking the table) is
// served from a read-ahead of the following slots, one read per segment;
// any write forgets it.
bool TCustomDb::ReadSlot(int index, std::string& record) {
  if (server_) return OnServer(false, [&] { return server_->ReadSlot(index, record); });
  if (index < 0 || index >= Count()) return false;
  const bool sequential = index == lastSlotRead_ + 1;
  lastSlotRead_ = index;
  record.resize(static_cast<size_t>(recordWidth_));
  if (index < aheadFirst_ || index >= aheadFirst_ + aheadCount_) {
    if (!sequential || !FillReadAhead(index)) {
      for (TSegment& seg : segments_) {
        if (!seg.file.ReadAt(kHeaderSize + static_cast<int64_t>(index) * seg.width, Bytes(record) + seg.offset,
                             seg.width))
          return false;
      }
      return true;
    }
  }
  std::memcpy(Bytes(record), aheadBytes_.data() + static_cast<size_t>(index - aheadFirst_) * recordWidth_,
              static_cast<size_t>(recordWidth_));
  return true;
}

bool TCustomDb::FillReadAhead(int first) {
  constexpr int kReadAhead = 64;
  aheadCount_ = 0;
  const int count = std::min(kReadAhead, Count() - first);
  aheadBytes_.resize(static_cast<size_t>(count) * recordWidth_);
  for (TSegment& seg : segments_) {
    slotBuffer_.resize(static_cast<size_t>(count) * seg.width);
    if (!seg.file.ReadAt(kHeaderSize + static_cast<int64_t>(first) * seg.width, slotBuffer_.data(), slotBuffer_.size()))
      return false;  // a short segment (a reader's view): slot by slot then
    for (int k = 0; k < count; ++k)
      std::memcpy(aheadBytes_.data() + static_cast<size_t>(k) * recordWidth_ + seg.offset,
                  slotBuffer_.data() + static_cast<size_t>(k) * seg.width, seg.width);
  }
  aheadFirst_ = first;
  aheadCount_ = count;
  return true;
}

void TCustomDb::RepairGlobalId(std::string& record) const {
  uint8_t* p = Bytes(record) + 4;
  bool bad = p[0] >= 32;
  for (int i = 0; !bad && i < p[0]; ++i)
    if (p[1 + i] == 0 || p[1 + i] >= 128) bad = true;
  if (bad) EncodeCountedString(p, 31, MakeGlobalId(DecodeInt32(Bytes(record))));
}

bool TCustomDb::ReadRecord(int32_t id, std::string& record) {
  if (server_) {
    if (!OnServer(false, [&] { return server_->ReadRecord(id, record); })) return false;
    RepairGlobalId(record);
    return true;
  }
  int slot = GetIndexForID(id);
  if (slot < 0 || !ReadSlot(slot, record)) return false;
  RepairGlobalId(record);
  return true;
}

void TCustomDb::ReadSlots(const std::vector<int>& slots, std::vector<std::string>& records, std::vector<bool>& ok,
                          int gapBytes) {
  if (server_) {
    const bool read = OnServer(false, [&] {
      server_->ReadSlots(slots, records, ok);
      return true;
    });
    if (!read) ok.assign(slots.size(), false);
    for (size_t k = 0; k < records.size(); ++k)
      if (ok[k]) RepairGlobalId(records[k]);
    return;
  }
  // The caller's strings are reused: a whole-database load calls this once
  // per vehicle.
  records.resize(slots.size());
  ok.assign(slots.size(), false);
  // During a scan, the span of this call is looked at where the page cache
  // holds it instead of being copied out first.
  std::vector<std::unique_ptr<TFileView>> views;
  const int spanFirst = slots.empty() ? 0 : slots.front();
  if (scanning_ && !slots.empty() && spanFirst >= 0 && slots.back() >= spanFirst && slots.back() < Count())
    for (TSegment& seg : segments_)
      views.push_back(std::make_unique<TFileView>(
          seg.file, kHeaderSize + static_cast<int64_t>(spanFirst) * seg.width,
          static_cast<size_t>(slots.back() - spanFirst + 1) * seg.width));
  const int gapSlots = recordWidth_ > 0 ? std::max(0, gapBytes) / recordWidth_ : 0;
  for (size_t i = 0; i < slots.size();) {
    // One read for slots that follow each other, or lie at most gapSlots
    // apart; the slots between are read and dropped.
    size_t j = i + 1;
    while (j < slots.size() && slots[j] > slots[j - 1] && slots[j] - slots[j - 1] <= 1 + gapSlots &&
           slots[j] - slots[i] < 256)
      ++j;
    const int first = slots[i];
    const int last = slots[j - 1];
    const size_t span = static_cast<size_t>(last) - static_cast<size_t>(first) + 1;
    bool readOk = first >= 0 && last < Count();
    for (size_t k = i; k < j; ++k) records[k].resize(static_cast<size_t>(recordWidth_));
    for (size_t n = 0; n < segments_.size() && readOk; ++n) {
      TSegment& seg = segments_[n];
      const size_t length = span * seg.width;
      const uint8_t* bytes;
      if (n < views.size() && views[n]->Data() && first >= spanFirst && last <= slots.back()) {
        bytes = views[n]->Data() + static_cast<size_t>(first - spanFirst) * seg.width;
      } else {
        slotBuffer_.resize(length);
        readOk = seg.file.ReadAt(kHeaderSize + static_cast<int64_t>(first) * seg.width, slotBuffer_.data(), length);
        bytes = slotBuffer_.data();
      }
      for (size_t k = i; readOk && k < j; ++k)
        std::memcpy(Bytes(records[k]) + seg.offset, bytes + static_cast<size_t>(slots[k] - first) * seg.width,
                    seg.width);
    }
    for (size_t k = i; k < j; ++k) {
      ok[k] = readOk;
      if (readOk) RepairGlobalId(records[k]);
      else records[k].clear();
    }
    i = j;
  }
}

bool TCustomDb::WriteRecord(const std::string& record) {
  if (server_) {
    if (readOnly_ || static_cast<int>(record.size()) != recordWidth_) return false;
    return OnServer(false, [&] { return server_->WriteRecord(record); });
  }
  EnsureSlotsLoaded();
  if (!Writable() || static_cast<int>(record.size()) != recordWidth_) return false;
  int slot = GetIndexForID(DecodeInt32(Bytes(record)));
  if (slot < 0) return false;
  ForgetReadAhead();
  // Segment 0, which holds the ID, goes last: a crash between the segments
  // must not leave a new record in a reused slot with the extension bytes of
  // the record erased there before.
  for (size_t n = segments_.size(); n-- > 0;) {
    TSegment& seg = segments_[n];
    if (!seg.file.WriteAt(kHeaderSize + static_cast<int64_t>(slot) * seg.width, Bytes(record) + seg.offset, seg.width))
      return false;
    CrashPoint("record-slot");
  }
  SlotWritten(slot, Bytes(record));
  return true;
}

bool TCustomDb::CreateRecord(std::string& record, const std::string& globalId) {
  if (server_) {
    if (readOnly_ || static_cast<int>(record.size()) != recordWidth_) return false;
    return OnServer(false, [&] {
      return server_->CreateRecord(record, [&](std::string& r, int32_t id) {
        uint8_t* p = Bytes(r);
        EncodeInt32(p, id);
        EncodeCountedString(p + 4, 31, globalId.empty() ? MakeGlobalId(id) : globalId);
        std::memset(p + 36, 0, 28);
      });
    });
  }
  EnsureSlotsLoaded();
  if (!Writable() || static_cast<int>(record.size()) != recordWidth_) return false;
  if (lastID_ == std::numeric_limits<int32_t>::max()) return false;  // every ID has been issued
  // The latest erased slot is reused first; otherwise a new slot at the end.
  const bool reuse = !freeSlots_.empty();
  const int slot = reuse ? *freeSlots_.rbegin() : Count();
  const int32_t previous = reuse ? ids_[static_cast<size_t>(slot)] : -1;
  if (reuse) UnindexSlot(slot, previous);
  else ids_.push_back(-1);
  const int32_t id = ++lastID_;
  ids_[static_cast<size_t>(slot)] = id;
  IndexSlot(slot, id);

  uint8_t* p = Bytes(record);
  EncodeInt32(p, id);
  EncodeCountedString(p + 4, 31, globalId.empty() ? MakeGlobalId(id) : globalId);
  std::memset(p + 36, 0, 28);
  // Keep the header's last ID current so that an ID is never issued twice,
  // even when the program ends without closing the table.
  WriteLastIDToHeaders();
  CrashPoint("record-id");
  if (WriteRecord(record)) return true;
  // The slot stays as the file has it (the ID stays used).
  UnindexSlot(slot, id);
  if (reuse) {
    ids_[static_cast<size_t>(slot)] = previous;
    IndexSlot(slot, previous);
  } else {
    ids_.pop_back();
  }
  return false;
}

bool TCustomDb::EraseRecord(std::string& record) {
  if (server_) {
    if (readOnly_ || static_cast<int>(record.size()) != recordWidth_) return false;
    return OnServer(false, [&] { return server_->EraseRecord(record); });
  }
  EnsureSlotsLoaded();
  if (!Writable() || static_cast<int>(record.size()) != recordWidth_) return false;
  int32_t id = DecodeInt32(Bytes(record));
  int slot = GetIndexForID(id);
  if (slot < 0) return false;
  UnindexSlot(slot, id);
  ids_[static_cast<size_t>(slot)] = -1;
  IndexSlot(slot, -1);
  ForgetReadAhead();
  EncodeInt32(Bytes(record), -1);
  TSegment& s0 = segments_[0];
  const bool ok = s0.file.WriteAt(kHeaderSize + static_cast<int64_t>(slot) * s0.width, Bytes(record), s0.width);
  SlotWritten(slot, Bytes(record));  // erased in memory whether or not the file took it
  if (ok) CrashPoint("record-erase");
  return ok;
}

std::string TCustomDb::MakeGlobalId(int32_t id) const {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<uint32_t>(id));
  return tableName_ + ":" + userName_ + "-" + hex;
}

uint64_t TCustomDb::PasswordHash(const std::string& utf8Password) {
  uint64_t h = 0;
  for (char c : Utf8ToCp1250(utf8Password)) h = (h + static_cast<unsigned char>(c)) * 0x6C0DDCD1CAD41133ULL;
  return h;
}

bool TCustomDb::CheckPassword(const std::string& password) {
  if (server_) {
    return OnServer(false, [&] {
      uint64_t hash = 0;
      if (!server_->PasswordSet(hash)) return password.empty();
      return hash == PasswordHash(password);
    });
  }
  uint8_t head[16];
  if (segments_.empty() || !segments_[0].file.ReadAt(kOffMarker, head, sizeof head)) return false;
  if (DecodeFixed32(head) != kPasswordMarker) return password.empty();
  return DecodeFixed64(head + 4) == PasswordHash(password);
}

bool TCustomDb::SetPassword(const std::string& password) {
  if (server_) {
    if (readOnly_) return false;
    return OnServer(false, [&] { return server_->SetPasswordHash(PasswordHash(password)); });
  }
  if (readOnly_ || segments_.empty()) return false;
  uint8_t bytes[12];
  EncodeFixed32(bytes, kPasswordMarker);
  EncodeFixed64(bytes + 4, PasswordHash(password));
  return segments_[0].file.WriteAt(kOffMarker, bytes, sizeof bytes);
}
