/*
 * Keeps an in-memory index of every vehicle's records for the record search. Build scans the
 * record store once, packing each record's description, material and document numbers as CP1250
 * bytes into large shared chunks, with per-record fields in entries_ and entryOf_ mapping a record
 * ID to its entry position. RecordWritten and RecordErased keep the index current and leave dead
 * text behind, which CompactIfWasteful repacks. Search filters entries under a shared lock in runs
 * of kScanRun, folds each text and requires every search word, then sorts the matches newest first
 * and delivers hits in batches. Writers hold the mutex exclusively.
 */
#include "servicebook/RecordSearch.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "catalogues/ContactRecord.h"
#include "servicebook/RecordList.h"
#include "servicebook/Stores.h"
#include "storage/Codec.h"
#include "storage/DateText.h"
#include "storage/SlotScan.h"
#include "storage/TextUtils.h"

namespace {

// One MiB: the usual size of a text chunk, and also the least waste that lets a compaction run.
constexpr size_t kChunkBytes = size_t{1} << 20;
// Entries a search looks at between two takings of the lock.
constexpr size_t kScanRun = 4096;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The folding table in reach of the scan loop, which folds every byte of
// every text.
struct TFoldTable {
  // FoldByte precomputed for all 256 byte values, so folding in the scan is one lookup per byte.
  unsigned char to[256];
  TFoldTable() {
    for (int b = 0; b < 256; ++b) to[b] = FoldByte(static_cast<unsigned char>(b));
  }
};

// out must have room for cp1250.size() bytes; the return value is the end of what was written, for
// the next append.
char* FoldInto(char* out, std::string_view cp1250, const TFoldTable& table) {
  for (char c : cp1250) *out++ = static_cast<char>(table.to[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace

std::vector<std::string> SearchWords(std::string_view typed) {
  // Converted to CP1250 and folded byte by byte, the same way the index text is folded during a
  // search, so words and text compare byte for byte. Runs of blanks make no empty words: "ab  cde"
  // gives two words, the folded "cde" and then "ab".
  const std::string bytes = Utf8ToCp1250(typed);
  std::vector<std::string> words;
  std::string word;
  for (char c : bytes) {
    if (IsBlank(c)) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.push_back(static_cast<char>(FoldByte(static_cast<unsigned char>(c))));
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  // The longest word first: it rules a record out soonest.
  std::stable_sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return words;
}

bool ContainsAllWords(std::string_view foldedText, const std::vector<std::string>& words) {
  // An empty word list matches every text.
  for (const std::string& w : words)
    if (foldedText.find(w) == std::string_view::npos) return false;
  return true;
}

bool KindPasses(int32_t kind, TRecordSearchKind filter) {
  switch (filter) {
    case TRecordSearchKind::All: return true;
    case TRecordSearchKind::Done: return kind == kKindDone;
    case TRecordSearchKind::Plans: return kind == kKindPlan || kind == kKindPlanNoWarn;
    case TRecordSearchKind::Orders: return kind == kKindOrder;
  }
  // Reached only for a filter value outside the enumerators; such a filter matches nothing.
  return false;
}

std::string RecordDocumentsText(const TzaznamDb& db) {
  // The captions of the record window's document boxes, shortened.
  const std::pair<const char*, std::string> documents[] = {
      {"ZL ", NumberOrText(db.contractNr, db.contractNrText)},
      {"PD ", NumberOrText(db.receiptNr, db.receiptNrText)},
      {"F ", NumberOrText(db.invoiceNr, db.invoiceNrText)},
      {"ZDD ", NumberOrText(db.simpleInvoiceNr, db.simpleInvoiceNrText)},
  };
  std::string text;
  for (const auto& [caption, number] : documents) {
    // Blank numbers are left out, along with their separators; when only an invoice number "123"
    // is present, the text is "F 123".
    if (TrimBlanks(number).empty()) continue;
    if (!text.empty()) text += ", ";
    text += caption + TrimBlanks(number);
  }
  return text;
}

std::string SearchHitLine(const TRecordSearchHit& hit) {
  // A tab or line break inside a field would shift the columns.
  auto field = [](const std::string& s) { return ReplaceAll(ReplaceLineBreaks(s, " "), "\t", " "); };
  return field(hit.dateText) + "\t" + field(hit.vehicle) + "\t" + field(hit.owner) + "\t" + field(hit.text) + "\t" +
         field(hit.price) + "\t" + field(hit.documents) + "\n";
}

// Empties the index and refills it from the store. Vehicle names are refreshed before the lock is
// taken, because RefreshVehicles takes the same non-recursive mutex itself.
bool TRecordSearchIndex::Build(TStoreSet& stores, const std::function<bool(size_t, size_t)>& progress) {
  cars_ = stores.cars.get();
  customers_ = stores.customers.get();
  RefreshVehicles(*stores.cars, stores.customers.get());
  std::unique_lock lock(mutex_);
  entries_.clear();
  entryOf_.clear();
  chunks_.clear();
  wasted_ = 0;
  builtTextBytes_ = 0;
  TCustomRecDb& records = *stores.records;
  // A negative count is treated as 0; the total only sizes the reservations and goes to the
  // progress callback.
  const size_t total = static_cast<size_t>(std::max(0, records.Count()));
  entries_.reserve(total);
  entryOf_.reserve(total);
  std::vector<Tzaznam> run;
  std::vector<int32_t> blobs;
  size_t done = 0;
  bool stopped = false;
  // Called once per batch of live slots: the whole batch is decoded first, so both BLOB IDs of
  // every record can be prefetched before any text is loaded.
  ScanLiveSlots(records, [&](const std::vector<const uint8_t*>& slots) {
    if (stopped) return;
    run.resize(slots.size());
    blobs.clear();
    for (size_t i = 0; i < slots.size(); ++i) {
      DecodeRecord(slots[i], run[i].db);
      blobs.push_back(run[i].db.popisBLOBID);
      blobs.push_back(run[i].db.materialBLOBID);
    }
    records.Blobs().Prefetch(blobs);
    for (Tzaznam& r : run) {
      // A text that cannot be read is searched as far as it was read.
      if (!records.Blobs().LoadBLOBText(r.db.popisBLOBID, r.description)) {}
      if (!records.Blobs().LoadBLOBText(r.db.materialBLOBID, r.material)) {}
      // Counts the UTF-8 bytes that were loaded, before the CP1250 conversion in PutLocked.
      builtTextBytes_ += r.description.size() + r.material.size();
      PutLocked(r);
    }
    done += slots.size();
    // The lock is not held while the caller shows progress.
    lock.unlock();
    if (progress && !progress(done, total)) stopped = true;
    lock.lock();
  });
  // After a refusal the remaining batches are skipped and the index is left empty; vehicles_ keeps
  // the refreshed names and cars_ and customers_ stay set.
  if (stopped) {
    entries_.clear();
    entryOf_.clear();
    chunks_.clear();
    return false;
  }
  return true;
}

// Both stores are scanned without the lock, and the finished map replaces vehicles_ in one move
// under the lock, so a search sees either the old names or the new ones. An owner stays empty when
// there is no customer store or the owner ID is not found.
void TRecordSearchIndex::RefreshVehicles(TCustomCarDb& cars, TCustomDb* customers) {
  std::unordered_map<int32_t, std::string> owners;
  if (customers) {
    ScanLiveSlots(*customers, [&](const std::vector<const uint8_t*>& slots) {
      for (const uint8_t* bytes : slots) {
        TContactRecord c;
        DecodeContact(bytes, c);
        owners[c.ID] = CustomerDisplayName(c);
      }
    });
  }
  std::unordered_map<int32_t, TSearchVehicle> vehicles;
  ScanLiveSlots(cars, [&](const std::vector<const uint8_t*>& slots) {
    for (const uint8_t* bytes : slots) {
      Tautomobil v;
      DecodeVehicle(bytes, v);
      ApplyVehicleReadCorrections(v);
      TSearchVehicle& s = vehicles[v.ID];
      s.name = VehicleDisplayName(v);
      s.archived = v.IsArchived();
      if (auto o = owners.find(v.ownerID); o != owners.end()) s.owner = o->second;
    }
  });
  std::unique_lock lock(mutex_);
  vehicles_ = std::move(vehicles);
}

// Reads just the one owner by ID; a failed or short read leaves the owner empty. Takes no lock and
// touches no index state.
TSearchVehicle TRecordSearchIndex::ReadVehicle(const Tautomobil& v) const {
  TSearchVehicle s;
  s.name = VehicleDisplayName(v);
  s.archived = v.IsArchived();
  std::string bytes;
  if (customers_ && v.ownerID >= 0 && customers_->ReadRecord(v.ownerID, bytes) &&
      bytes.size() >= static_cast<size_t>(customers_->RecordWidth())) {
    TContactRecord c;
    DecodeContact(reinterpret_cast<const uint8_t*>(bytes.data()), c);
    s.owner = CustomerDisplayName(c);
  }
  return s;
}

// The vehicle is read before the lock is taken, so searches are not held up by store reads. When
// it cannot be read, its vehicles_ entry stays as it was, and a record whose vehicle was never
// listed is skipped by Search.
void TRecordSearchIndex::RecordWritten(const Tzaznam& record) {
  Tautomobil v;
  const bool vehicleRead = cars_ && record.db.carID >= 0 && cars_->LoadCar(record.db.carID, v);
  const TSearchVehicle vehicle = vehicleRead ? ReadVehicle(v) : TSearchVehicle{};
  std::unique_lock lock(mutex_);
  if (vehicleRead) vehicles_[record.db.carID] = vehicle;
  PutLocked(record);
  CompactIfWasteful();
}

// The entry keeps its place with id -1, so the positions in entryOf_ and an index held by a
// running search stay valid; its text stays in the chunk and counts as waste.
void TRecordSearchIndex::RecordErased(int32_t recordID) {
  std::unique_lock lock(mutex_);
  auto it = entryOf_.find(recordID);
  if (it == entryOf_.end()) return;
  TEntry& e = entries_[it->second];
  wasted_ += size_t{e.descLength} + e.materialLength + e.documentsLength;
  e.id = -1;
  entryOf_.erase(it);
  CompactIfWasteful();
}

// Records with a negative ID are not indexed. A record already present gets its new text appended,
// and its old text is counted as waste; the entry is overwritten in place.
void TRecordSearchIndex::PutLocked(const Tzaznam& record) {
  if (record.db.ID < 0) return;
  TEntry e;
  e.id = record.db.ID;
  e.carID = record.db.carID;
  e.kind = record.db.kind;
  e.flags = record.db.flags;
  e.date = RecordDate(record.db);
  e.priceWrk = record.db.priceWrk;
  e.priceMat = record.db.priceMat;
  Store(e, Utf8ToCp1250(record.description), Utf8ToCp1250(record.material),
        Utf8ToCp1250(RecordDocumentsText(record.db)));
  // A new ID gets the next position, which is where push_back puts the entry.
  auto [it, added] = entryOf_.try_emplace(e.id, entries_.size());
  if (added) {
    entries_.push_back(e);
  } else {
    TEntry& old = entries_[it->second];
    wasted_ += size_t{old.descLength} + old.materialLength + old.documentsLength;
    old = e;
  }
}

void TRecordSearchIndex::Store(TEntry& e, const std::string& description, const std::string& material,
                               const std::string& documents) {
  const size_t length = description.size() + material.size() + documents.size();
  // A chunk is only appended to within its reserved capacity, so its bytes are never reallocated.
  // A text longer than kChunkBytes gets a chunk of its own size.
  if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < length) {
    chunks_.emplace_back().reserve(std::max(kChunkBytes, length));
  }
  std::string& chunk = chunks_.back();
  e.chunk = static_cast<uint32_t>(chunks_.size() - 1);
  e.offset = static_cast<uint32_t>(chunk.size());
  e.descLength = static_cast<uint32_t>(description.size());
  e.materialLength = static_cast<uint32_t>(material.size());
  e.documentsLength = static_cast<uint32_t>(documents.size());
  chunk += description;
  chunk += material;
  chunk += documents;
}

// Repacks only when the waste is at least kChunkBytes and at least a quarter of the stored bytes:
// 1 MiB wasted out of 3 MiB repacks, 1 MiB out of 5 MiB does not.
void TRecordSearchIndex::CompactIfWasteful() {
  size_t stored = 0;
  for (const std::string& c : chunks_) stored += c.size();
  if (wasted_ < kChunkBytes || wasted_ * 4 < stored) return;
  std::vector<std::string> old;
  old.swap(chunks_);
  // Entries keep their places: a search running over them goes on by index.
  for (TEntry& e : entries_) {
    // An erased entry's text lived in the old chunks being dropped, so its lengths are zeroed.
    if (e.id < 0) {
      e.descLength = e.materialLength = e.documentsLength = 0;
      continue;
    }
    // Reads from the old chunks, which `old` keeps alive until the function returns.
    const std::string_view all(old[e.chunk].data() + e.offset, size_t{e.descLength} + e.materialLength + e.documentsLength);
    Store(e, std::string(all.substr(0, e.descLength)), std::string(all.substr(e.descLength, e.materialLength)),
          std::string(all.substr(e.descLength + e.materialLength)));
  }
  wasted_ = 0;
}

// Has no bounds check: callers keep from + length within the entry's three stored texts.
std::string_view TRecordSearchIndex::Text(const TEntry& e, size_t from, size_t length) const {
  return std::string_view(chunks_[e.chunk].data() + e.offset + from, length);
}

// Rebuilds a minimal record from the entry so that the list's text and price functions can be
// reused. The material text is not loaded, since RecordListText reads only the description.
TRecordSearchHit TRecordSearchIndex::MakeHit(const TEntry& e) const {
  TRecordSearchHit h;
  h.recordID = e.id;
  h.carID = e.carID;
  h.kind = e.kind;
  h.date = e.date;
  // A date below 1 means none and shows as "?".
  h.dateText = e.date >= 1 ? DateText(e.date) : "?";
  if (auto v = vehicles_.find(e.carID); v != vehicles_.end()) {
    h.vehicle = v->second.name;
    h.owner = v->second.owner;
  }
  Tzaznam r;
  r.db.kind = e.kind;
  r.db.flags = e.flags;
  r.db.priceWrk = e.priceWrk;
  r.db.priceMat = e.priceMat;
  r.description = Cp1250ToUtf8(Text(e, 0, e.descLength));
  h.text = RecordListText(r, vat_);
  h.price = e.kind == kKindDone ? ListPriceText(RecordPrice(r.db, false, true, vat_.rate, true)) : KindPriceLabel(e.kind);
  h.documents = Cp1250ToUtf8(Text(e, size_t{e.descLength} + e.materialLength, e.documentsLength));
  return h;
}

// Returns how many records matched, all of them and not just those delivered, or -1 when
// cancelled. The lock is dropped between runs so writers can get in; entries may therefore change
// between runs, which is why each ID is looked up again when its hit is made.
long TRecordSearchIndex::Search(const TRecordSearchFilter& filter, const std::atomic<bool>* cancelled,
                                const std::function<void(std::vector<TRecordSearchHit>&&)>& deliver, size_t limit,
                                size_t runSize) const {
  const std::vector<std::string> words = SearchWords(filter.text);
  // A bound below 1 is open, and set bounds compare whole days: from 45000.7 becomes 45000, so a
  // record dated 45000.2 passes.
  const double from = filter.from >= 1 ? std::floor(filter.from) : -1e18;
  const double to = filter.to >= 1 ? std::floor(filter.to) : 1e18;
  struct TMatch {
    TDateTime date;
    int32_t id;
  };
  std::vector<TMatch> matches;
  static const TFoldTable table;
  std::string folded;
  auto stop = [&] { return cancelled && cancelled->load(std::memory_order_relaxed); };
  for (size_t first = 0;; first += kScanRun) {
    if (stop()) return -1;
    std::shared_lock lock(mutex_);
    if (first >= entries_.size()) break;
    const size_t last = std::min(entries_.size(), first + kScanRun);
    for (size_t i = first; i < last; ++i) {
      const TEntry& e = entries_[i];
      if (e.id < 0 || !KindPasses(e.kind, filter.kind)) continue;
      const double day = std::floor(e.date);
      // When either bound is set, undated records (date below 1) are excluded.
      if ((filter.from >= 1 || filter.to >= 1) && (e.date < 1 || day < from || day > to)) continue;
      auto v = vehicles_.find(e.carID);
      // A record whose vehicle is not in vehicles_ is never found; records of archived vehicles
      // are found only when the filter asks for them.
      if (v == vehicles_.end() || (v->second.archived && !filter.archived)) continue;
      if (!words.empty()) {
        const size_t length = size_t{e.descLength} + 1 + e.materialLength;
        // The buffer is reused across entries and at least doubles when it grows, so it is rarely
        // resized.
        if (folded.size() < length) folded.resize(std::max(length, 2 * folded.size()));
        char* end = FoldInto(folded.data(), Text(e, 0, e.descLength), table);
        *end++ = '\n';  // no word runs from the description into the material
        end = FoldInto(end, Text(e, e.descLength, e.materialLength), table);
        if (!ContainsAllWords(std::string_view(folded.data(), static_cast<size_t>(end - folded.data())), words)) continue;
      }
      // Undated records get -1, so they come last in newest-first order.
      matches.push_back({e.date >= 1 ? e.date : -1, e.id});
    }
  }
  // Newest first; equal dates put the higher record ID first.
  std::stable_sort(matches.begin(), matches.end(), [](const TMatch& a, const TMatch& b) {
    if (a.date != b.date) return a.date > b.date;
    return a.id > b.id;
  });
  // A limit of 0 means no limit.
  const size_t shown = limit ? std::min(limit, matches.size()) : matches.size();
  // A short first run: the first rows show while the rest are made.
  for (size_t first = 0, run = std::min<size_t>(runSize, 50); first < shown; first += run, run = runSize) {
    if (stop()) return -1;
    std::vector<TRecordSearchHit> hits;
    {
      std::shared_lock lock(mutex_);
      for (size_t i = first; i < std::min(shown, first + run); ++i) {
        auto it = entryOf_.find(matches[i].id);
        if (it == entryOf_.end()) continue;  // erased meanwhile
        hits.push_back(MakeHit(entries_[it->second]));
      }
    }
    // Called without the lock held; a batch may be empty when all its records were erased in the
    // meantime.
    deliver(std::move(hits));
  }
  return static_cast<long>(matches.size());
}

size_t TRecordSearchIndex::RecordCount() const {
  std::shared_lock lock(mutex_);
  // Counts live record IDs; erased entries that still hold a place in entries_ are not counted.
  return entryOf_.size();
}

size_t TRecordSearchIndex::MemoryBytes() const {
  std::shared_lock lock(mutex_);
  size_t bytes = entries_.capacity() * sizeof(TEntry);
  // An estimate of the hash map nodes: each entry plus two pointers per node, and one pointer per
  // bucket.
  bytes += entryOf_.size() * (sizeof(std::pair<int32_t, size_t>) + 2 * sizeof(void*)) + entryOf_.bucket_count() * sizeof(void*);
  for (const std::string& c : chunks_) bytes += c.capacity();
  for (const auto& [id, v] : vehicles_) bytes += sizeof(v) + 2 * sizeof(void*) + v.name.capacity() + v.owner.capacity();
  return bytes;
}
