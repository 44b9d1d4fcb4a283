#pragma once
// Search in the records of every vehicle: the records whose description or
// material text holds every typed word (any order, folded like every other
// search), filtered by kind, period and the vehicle's archive mark.
//
// The index keeps each record's texts in their Windows-1250 form (one byte
// a character, so no more than the texts take on disk) with the few fixed
// fields a row shows. Searches run on a worker thread while the user-interface
// thread keeps the index current as records are saved: readers and writers
// share a mutex, and a search takes it in short runs so that a save never
// waits for a whole pass.

#include <atomic>
#include <cstdint>
#include <functional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "storage/Activities.h"
#include "storage/RecDb.h"
#include "storage/RecordListeners.h"
#include "storage/ServiceRecord.h"
#include "storage/Vehicle.h"

struct TStoreSet;
class TCustomCarDb;
class TCustomDb;

enum class TRecordSearchKind { All, Done, Plans, Orders };

struct TRecordSearchFilter {
  std::string text;  // as typed
  TRecordSearchKind kind = TRecordSearchKind::All;
  TDateTime from = 0;  // the effective date's day within [from, to]; 0 leaves that end open
  TDateTime to = 0;
  bool archived = false;  // records of archived vehicles too
};

// The typed text as folded Windows-1250 words, split at blanks, tabs and
// line breaks; empty words left out.
std::vector<std::string> SearchWords(std::string_view typed);
// True when every word occurs in the folded text (no words: true).
bool ContainsAllWords(std::string_view foldedText, const std::vector<std::string>& words);
// True when the record's kind passes the filter's kind.
bool KindPasses(int32_t kind, TRecordSearchKind filter);
// The record's document numbers as a list shows them ("ZL 12, F 2031007");
// empty when it has none.
std::string RecordDocumentsText(const TzaznamDb& db);

struct TRecordSearchHit {
  int32_t recordID = -1;
  int32_t carID = -1;
  int32_t kind = 0;
  TDateTime date = 0;     // effective date, 0 for none
  std::string dateText;   // "Datum": DD.MM.YYYY or "?"
  std::string vehicle;    // VehicleDisplayName
  std::string owner;      // CustomerDisplayName, or "" without an owner
  std::string text;       // the one-line activity text of the records window
  std::string price;      // labour and material of a done job, else the kind's label
  std::string documents;  // RecordDocumentsText
};

struct TSearchVehicle {
  std::string name;
  std::string owner;
  bool archived = false;
};

class TRecordSearchIndex : public IRecordListener {
 public:
  explicit TRecordSearchIndex(TVatSettings vat = {}) : vat_(vat) {}

  // Reads every vehicle (with its owner's name) and every record.
  // `progress(done, total)` is told after each run of records; when it
  // returns false the build stops, leaves the index empty and returns false.
  bool Build(TStoreSet& stores, const std::function<bool(size_t done, size_t total)>& progress = {});
  // Reads the vehicles and their owners again (names, owners, archive marks).
  void RefreshVehicles(TCustomCarDb& cars, TCustomDb* customers);

  // The store saved or created the record / erased it: the next search sees
  // it, with its vehicle read again (a new vehicle, a new owner).
  void RecordWritten(const Tzaznam& record) override;
  void RecordErased(int32_t recordID) override;

  // Finds the records; hits arrive sorted newest first (records without a
  // date last) in runs of up to `runSize` (the first of at most 50, to show
  // soon) through `deliver`. `limit` caps the
  // hits delivered (0: all); the count of all matches is returned either way.
  // When `cancelled` turns true the search stops and returns -1.
  long Search(const TRecordSearchFilter& filter, const std::atomic<bool>* cancelled,
              const std::function<void(std::vector<TRecordSearchHit>&& hits)>& deliver, size_t limit = 0,
              size_t runSize = 500) const;

  size_t RecordCount() const;
  // UTF-8 bytes of the descriptions and materials the last Build read.
  size_t BuiltTextBytes() const { return builtTextBytes_; }
  // Bytes the index holds (texts, entries, vehicle names); for the benchmark.
  size_t MemoryBytes() const;

 private:
  struct TEntry {
    int32_t id = -1;  // -1: erased
    int32_t carID = -1;
    int32_t kind = 0;
    uint32_t flags = 0;
    TDateTime date = 0;
    float priceWrk = 0;
    float priceMat = 0;
    uint32_t chunk = 0;
    uint32_t offset = 0;
    uint32_t descLength = 0;
    uint32_t materialLength = 0;
    uint32_t documentsLength = 0;
  };
  std::string_view Text(const TEntry& e, size_t from, size_t length) const;
  // Copies the texts into the chunks; the entry gets their place.
  void Store(TEntry& e, const std::string& description, const std::string& material, const std::string& documents);
  void PutLocked(const Tzaznam& record);
  void CompactIfWasteful();
  TRecordSearchHit MakeHit(const TEntry& e) const;
  TSearchVehicle ReadVehicle(const Tautomobil& vehicle) const;

  // The stores of the last Build, for the vehicles of records saved later.
  TCustomCarDb* cars_ = nullptr;
  TCustomDb* customers_ = nullptr;

  TVatSettings vat_;
  mutable std::shared_mutex mutex_;
  std::vector<TEntry> entries_;
  std::unordered_map<int32_t, size_t> entryOf_;  // record ID -> entries_ index
  std::vector<std::string> chunks_;              // each reserved once, never grown past it
  size_t wasted_ = 0;                            // bytes of replaced texts
  size_t builtTextBytes_ = 0;
  std::unordered_map<int32_t, TSearchVehicle> vehicles_;
};

// Prints the hits as tab-separated lines: Datum, Vozidlo, Majitel, Úkony,
// Cena, Doklady.
std::string SearchHitLine(const TRecordSearchHit& hit);
