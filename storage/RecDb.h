#pragma once
// TCustomRecDb: the service-record store. Records live in db_records.dat
// (table "REC", 680 bytes) with their description and material texts in
// db_rec_blob.dat. `carIDlist` says for every slot which vehicle its record
// belongs to, so that a vehicle's records are found without reading the file.
//
// Failing operations write their message to the error log, show it in a
// "Chyba" box and return false.

#include <string>
#include <unordered_map>
#include <vector>

#include "storage/BlobTable.h"
#include "storage/CustomDb.h"
#include "storage/ServiceRecord.h"

// The records the reminders list: plans and orders, and done records not yet
// paid.
enum class TDueList { PlansAndOrders, UnpaidDone };
// Whether a record belongs on a due list, and its due day (RecordDate
// rounded down) when it does and the day is one of the years 1 to 9999.
bool DueDayOf(const TRecordHead& head, TDueList list, int32_t& day);

struct TDueHead {
  int slot = -1;
  int32_t day = 0;  // DueDayOf
  TRecordHead head;
};

// A record's head as 32 bytes (the side cache's entries, the server's rows):
// ID, carID, km, kind, sortDate, flags, date.
inline constexpr uint32_t kRecordHeadBytes = 32;
void EncodeCachedHead(uint8_t* p, int32_t id, const TRecordHead& h);
void DecodeCachedHead(const uint8_t* p, TRecordHead& h);

class TCustomRecDb : public TCustomDb {
 public:
  // Opens db_rec_blob.dat, then db_records.dat on the virtual file system.
  void Create(const std::string& userName);
  void Create(const S_FileName& recordFile, const S_FileName& blobFile, const std::string& userName,
              bool readOnly = false);

  // Opens the store on a database server (TCustomDb::OpenOnServer).
  void OpenOnServer(std::shared_ptr<TServerConnection> connection, const std::string& userName, bool readOnly = false);

  bool CreateCarRecord(Tzaznam& record, int32_t carID, const std::string& globalId);
  bool SaveCarRecord(Tzaznam& record);
  // SaveCarRecord for a change of the fixed fields alone (a plan marked
  // handled): the texts, read with the record and unchanged, are not
  // rewritten, so nothing but the record's slot is written and no stage
  // needs a flush. A record whose blob IDs differ from the stored ones is
  // saved whole by SaveCarRecord.
  bool SaveCarRecordFields(Tzaznam& record);
  // Neither writes nor erases a `damaged` record (reported as an error).
  bool EraseCarRecord(Tzaznam& record);
  // Reads the record with its texts; false if any part could not be read.
  // A text whose blob exists but fails part-way keeps what was read and
  // marks the record `damaged`; a missing blob gives an empty text.
  bool LoadCarRecord(int32_t id, Tzaznam& record);
  // The vehicle's records in slot order, their texts read as above. A slot
  // that cannot be read is left out. False when a slot was left out or a
  // record is `damaged`.
  bool LoadCarRecords(int32_t carID, AZaznamy& records);
  // The fixed fields of the vehicle's records in slot order, without their
  // texts, from memory (HeadAt). For scans over every vehicle, which then
  // load the few records they keep with LoadCarRecord.
  void LoadCarRecordHeads(int32_t carID, std::vector<TRecordHead>& heads);
  // Makes the stored records of the vehicle equal to `records`: changed
  // ones rewritten, missing ones erased, new ones created (they get their
  // IDs in `records`). The calendar hears of every change. Records not read
  // cleanly (stored or given) are neither rewritten nor erased. False when
  // any single write failed (each failure has been reported); the others
  // are still done.
  //
  // On a server the whole save is one transaction: a failing step undoes
  // all of it (and `records` are as they were given). It first checks that
  // the vehicle's records are still as this seat's last LoadCarRecords of
  // that vehicle found them (VehicleVersion); if another seat saved them
  // since, nothing is written, the result is false and LastSaveConflict()
  // is true (the caller tells the user kVehicleChangedMessage).
  bool SaveCarRecords(int32_t carID, AZaznamy& records);
  bool LastSaveConflict() const { return lastSaveConflict_; }
  // The version of the vehicle's records as this seat's last
  // LoadCarRecords (or save) of it found them, 0 when unknown; a window
  // takes it when it loads and sets it back before it saves, so that a
  // load of the same vehicle elsewhere in this seat does not hide another
  // seat's save. Server only.
  int64_t VehicleVersion(int32_t carID) const;
  void ExpectVehicleVersion(int32_t carID, int64_t version);
  // Erases every record of the vehicle; true if all were erased.
  bool EraseAllCarRecords(int32_t carID);

  // carIDlist of a slot (-1 for an erased or unreadable slot).
  int32_t CarIDAt(int slot) const;
  // The fixed fields of a slot's record as the file holds them, kept in
  // memory from opening on and in step with every write (ID -1 for an
  // erased slot or a slot out of range).
  const TRecordHead& HeadAt(int slot) const;
  // Whether the heads were taken from the side cache (SlotCache.h) instead
  // of the record file, or wait to be taken from it (HeadsLoaded).
  bool HeadsFromCache() const { return headsFromCache_ || SlotsPending(); }
  // Whether the heads of every slot are in memory. A store opened from a
  // cache that holds each vehicle's slots loads them only when something
  // needs more than one vehicle's records (or writes); until then
  // LoadCarRecords and RecordCountOf read their vehicle's part of the cache.
  bool HeadsLoaded() const { return !SlotsPending(); }
  // Number of stored records of the vehicle.
  size_t RecordCountOf(int32_t carID) const;

  // The heads of the records on a due list whose due day (RecordDate, whole
  // days) lies in [firstDay, lastDay], by due day and then slot. Only days
  // of the years 1 to 9999 are found. A store opened from the cache takes
  // them from the cache's lists, without loading every head (the file as it
  // was at opening, as everything else such a store reads); otherwise from
  // the heads in memory. The records themselves are read by slot: the
  // caller checks that a slot still holds the head's ID.
  void LoadDueHeads(TDueList list, int64_t firstDay, int64_t lastDay, std::vector<TDueHead>& heads);

  // Closes the record file (writing its last ID) and the blob file.
  void Close() override {
    ForgetServer();
    TCustomDb::Close();
    blobs_.Close();
  }
  ~TCustomRecDb() override { ForgetServer(); }

  TBLOBTable& Blobs() { return blobs_; }

 protected:
  std::string ServerHead(const std::string& record) const override;
  int32_t ServerCarID(const std::string& record) const override;
  void ServerSlotChanged(int slot, int32_t id, const std::string& head, bool loading) override;
  void SlotScanned(int slot, const uint8_t* head, int width) override;
  bool LoadScannedSlots(int64_t slotCount, const TFileStamp& stamp, std::vector<int32_t>& ids) override;
  void ScanComplete(const TFileStamp& stamp) override;
  bool OpenLazily(int64_t slotCount, const TFileStamp& stamp, int32_t& highestID) override;
  void SlotsLoaded() override;
  void SlotWritten(int slot, const uint8_t* record) override;

 private:
  // Forgets everything of an earlier opening; the default record's bytes.
  std::string ResetRecordState();
  // The steps of SaveCarRecords, on either engine.
  bool ApplyCarRecords(int32_t carID, AZaznamy& records);
  bool LoadCarRecordsOnServer(int32_t carID, AZaznamy& records);
  bool SaveCarRecordsOnServer(int32_t carID, AZaznamy& records);
  void ForgetServer() {
    if (Server()) Server()->Connection().ForgetRollback(&vehicleVersions_);
  }
  // Raises the vehicle's version in the open transaction; the new one.
  int64_t BumpVehicleVersion(int32_t carID);
  // A write of one record is a change of its vehicle that other seats must
  // see: on a server its version is raised and announced in the write's own
  // transaction, unless a save of the whole set does that once for all.
  // False (reported) when the server refused.
  bool RaiseVersionOf(int32_t carID);
  // Remembers this seat's version before a raise inside the open
  // transaction, to be put back if it is rolled back.
  void NotePendingVersion(int32_t carID, int64_t before);
  // Segment 0 holds every field of a head (a narrower old layout keeps some
  // of them in an extension segment).
  bool HeadsInSegment0() const;
  // The checks every save of an existing record passes; false (reported)
  // when one fails.
  bool CheckSavable(const Tzaznam& record, const char* what);
  void SetHead(int slot, const TRecordHead& head);
  void IndexVehicles();
  // The vehicle's slots from the cache's index while the heads are not
  // loaded; false when the cache cannot give them.
  bool CachedSlotsOf(int32_t carID, std::vector<int>& slots);
  // The vehicle's slots: from the cache's index or from memory.
  void SlotsOfVehicle(int32_t carID, std::vector<int>& slots);
  std::vector<int>* SlotsOf(int32_t carID);
  // LoadDueHeads from the cache's lists; false when the cache cannot give
  // them (nothing added to `heads` then).
  bool CachedDueHeads(TDueList list, int64_t firstDay, int64_t lastDay, std::vector<TDueHead>& heads);
  const std::vector<int>* SlotsOf(int32_t carID) const;
  // Both texts of a decoded record; sets `damaged`. False when either failed.
  bool LoadTexts(Tzaznam& record);

  TBLOBTable blobs_;
  bool lastSaveConflict_ = false;
  std::unordered_map<int32_t, int64_t> vehicleVersions_;
  // Versions taken by saves inside a transaction of the caller's, put back
  // if that transaction is rolled back: (transaction serial, vehicle, old).
  struct TPendingVersion {
    uint64_t serial;
    int32_t carID;
    int64_t before;
  };
  std::vector<TPendingVersion> pendingVersions_;
  // Saves of a whole set under way; they raise the version themselves.
  int setSaves_ = 0;
  struct TSetSave {
    explicit TSetSave(int& count) : count_(count) { ++count_; }
    ~TSetSave() { --count_; }
    TSetSave(const TSetSave&) = delete;
    TSetSave& operator=(const TSetSave&) = delete;
    int& count_;
  };
  // Per slot; its carID is carIDlist.
  std::vector<TRecordHead> heads_;
  bool headsFromCache_ = false;
  // Open while the heads wait to be loaded: the cache opening checked.
  TSlotCacheReader cache_;
  uint32_t cachedVehicles_ = 0;  // vehicle IDs below this have a list in the cache
  // A part of the cache failed its check: the file is read instead, and the
  // cache written anew.
  bool cacheDamaged_ = false;
  // carID -> its slots in ascending order, kept in step with heads_: a
  // vector indexed by vehicle ID, a map for IDs far beyond the others.
  std::vector<std::vector<int>> slotsOfCarDense_;
  std::unordered_map<int32_t, std::vector<int>> slotsOfCarSparse_;
};

// What the server keeps beside a row of the table `tag` (ServerSchema.h), as
// the stores write it, for tools that write rows themselves: the head of a
// service record ("" for the other tables) and its vehicle (-1 for the
// other tables).
std::string ServerRowHead(const std::string& tag, const std::string& record);
int32_t ServerRowCarID(const std::string& tag, const std::string& record);
