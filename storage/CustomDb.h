#pragma once
// TCustomDb: a table of fixed-width binary records addressed by record ID,
// with erase-and-reuse of slots and growth of the record layout without
// conversion.
//
// A table is a main file (segment 0) and, when a newer layout is wider,
// extension segments "<name>_ex<N><ext>" that hold the extra bytes of every
// record. Each segment starts with a 1024-byte header:
//     0   1  18, then "TCustomDb database" (18 characters), 13 zero bytes
//    32   4  last ID issued
//    36   2  this segment's record width
//    38   2  magic 0xF14E        40  2  version 1
//    44   4  0x67356DB1 when a program password is set (segment 0)
//    48   8  password hash (segment 0)
// Slot k of a segment is at 1024 + k × width. Segment 0 holds the first bytes
// of each record, so a slot's first int32 is its record ID (-1 = erased).
// See doc/record-file.md.
//
// Records are byte buffers of the table's full width (std::string used as
// bytes). Slots are found through an ID → slot index kept in memory.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/File.h"
#include "storage/FileSystem.h"
#include "storage/ServerTable.h"
#include "storage/SlotCache.h"

class TCustomDb {
 public:
  static constexpr int kHeaderSize = 1024;
  static constexpr int kCommonHeaderSize = 64;  // ID, globalId, reserved
  static constexpr uint16_t kMagic = 0xF14E;
  static constexpr uint32_t kPasswordMarker = 0x67356DB1;

  TCustomDb() = default;
  virtual ~TCustomDb() = default;
  TCustomDb(const TCustomDb&) = delete;
  TCustomDb& operator=(const TCustomDb&) = delete;

  // Opens or creates the table. Raises EGarvelError ("Invalid header",
  // "Invalid record length!", "CreateNewFile: File already exists!" or the
  // file system's error, for example a second writer). `readOnly` opens
  // existing segments for reading only: nothing is created or written.
  void Create(const S_FileName& file, int recordWidth, const std::string& defaultRecord,
              const std::string& userName, const std::string& tableName, bool readOnly = false);
  // Opens the table on a database server instead of files (ServerTable.h):
  // every operation below then works on the server's rows. Raises
  // EGarvelError ("Invalid record length!") or EServerError.
  void OpenOnServer(std::shared_ptr<TServerConnection> connection, int recordWidth, const std::string& defaultRecord,
                    const std::string& userName, const std::string& tableName, bool readOnly = false);
  // The server side, null for a table in files.
  TServerTable* Server() const { return server_.get(); }
  // The server's connection; null on files.
  TServerConnection* ServerConnection() const { return server_ ? &server_->Connection() : nullptr; }
  // On a server: brings in what other seats changed (false: nothing did, or
  // the server could not be asked - LastServerError). Files: false.
  virtual bool Refresh();
  // On a server: the last write was refused because another seat had
  // changed the row since this seat read it.
  bool LastWriteConflict() const { return server_ && server_->LastWriteConflict(); }
  // Why the last operation on the server failed ("" when it did not).
  const std::string& LastServerError() const { return serverError_; }
  // Writes the last ID into every segment's header and closes the files.
  virtual void Close();

  int Count() const {
    if (server_) return server_->Count();
    return static_cast<int>(slotsPending_ ? pendingSlots_ : static_cast<int64_t>(ids_.size()));
  }
  int32_t IDAt(int index) const;
  int GetIndexForID(int32_t id) const;

  bool ReadRecord(int32_t id, std::string& record);
  bool ReadSlot(int index, std::string& record);  // the record of a slot, erased or not
  // Reads the records of several slots (ascending), consecutive slots with
  // one read per segment; `ok` says which could be read. Repairs globalIds
  // like ReadRecord. Slots at most `gapBytes` apart are read with one read
  // too, for callers that skip a few slots at a time: a read costs more
  // than a few kilobytes more of it.
  void ReadSlots(const std::vector<int>& slots, std::vector<std::string>& records, std::vector<bool>& ok,
                 int gapBytes = 0);
  // Between these, ReadSlots takes the slots from views of the segment files
  // instead of reading them (for scans of a whole table, ScanLiveSlots).
  void BeginScan() { scanning_ = true; }
  void EndScan() { scanning_ = false; }
  bool WriteRecord(const std::string& record);
  bool CreateRecord(std::string& record, const std::string& globalId);
  bool EraseRecord(std::string& record);

  std::string MakeGlobalId(int32_t id) const;
  bool CheckPassword(const std::string& password);
  bool SetPassword(const std::string& password);
  static uint64_t PasswordHash(const std::string& utf8Password);

  // Open, and not for reading only.
  bool CanWrite() const { return server_ ? !readOnly_ && server_->CanWrite() : Writable(); }
  // What is structurally wrong with the slots ("" when sound): slots whose ID
  // is below -1 or two slots with the same ID. Such a table is open for
  // reading only.
  const std::string& Damage() const { return damage_; }
  // Refuses every later write, the last ID in the headers included, for the
  // reason given (a message for the user); the files stay open (and locked).
  void RefuseWrites(const std::string& reason) {
    readOnly_ = true;
    refusal_ = reason;
  }
  // Why writes are refused ("" when they are not, or the table was only
  // opened for reading).
  const std::string& WriteRefusal() const { return refusal_; }
  int RecordWidth() const { return recordWidth_; }
  int32_t LastID() const { return server_ ? server_->LastID() : lastID_; }
  const std::string& TableName() const { return tableName_; }
  std::string MainPath() const {
    if (server_) return server_->Connection().Display() + " " + tableName_;
    return segments_.empty() ? "" : segments_[0].file.Path();
  }
  int SegmentCount() const { return static_cast<int>(segments_.size()); }
  // Bytes of segment 0 after the last whole slot (a partial slot).
  int64_t TrailingBytes() const;
  int Segment0Width() const {
    if (server_) return recordWidth_;
    return segments_.empty() ? 0 : segments_[0].width;
  }
  // Whether the slots' IDs were taken (or wait to be taken) from the side
  // cache instead of the file.
  bool IDsFromCache() const { return idsFromCache_; }

 private:
  struct TSegment {
    TFile file;
    uint16_t width = 0;
    int offset = 0;  // within the record
  };

  static std::string SegmentName(const std::string& mainName, int n);
  void OpenSegments(const S_FileName& file, const std::string& defaultRecord);
  void CreateNewFile(const S_FileName& file, int width, TSegment& segment);
  // What an opening on either engine starts from: nothing of an earlier
  // table kept, the table's parameters taken. Raises EGarvelError ("Invalid
  // record length!") for a width the common header does not fit.
  void ResetForOpen(int recordWidth, const std::string& defaultRecord, const std::string& userName,
                    const std::string& tableName, bool readOnly);
  void OpenSegment(const S_FileName& file, TSegment& segment);
  void LoadIDs();
  // Reads every slot's ID (from the store's cache or the file) and indexes
  // them; then SlotsLoaded.
  void LoadSlots();
  void ScanSlots(int64_t slots);
  void IndexSlots();  // the ID index, free slots and damage, from ids_

 protected:
  // On a server: the head bytes a store keeps beside each record, the
  // vehicle it belongs to, and a slot as the server now has it (instead of
  // SlotScanned and SlotWritten); `loading` while the table is first read,
  // then SlotsLoaded follows.
  virtual std::string ServerHead(const std::string& record) const {
    (void)record;
    return "";
  }
  virtual int32_t ServerCarID(const std::string& record) const {
    (void)record;
    return -1;
  }
  virtual void ServerSlotChanged(int slot, int32_t id, const std::string& head, bool loading) {
    (void)slot;
    (void)id;
    (void)head;
    (void)loading;
  }
  // Runs a server operation: its EServerError is logged, kept for
  // LastServerError and turned into `failed`.
  template <typename T, typename F>
  T OnServer(T failed, F operation) {
    serverError_.clear();
    try {
      return operation();
    } catch (const std::exception& e) {
      ServerFailed(e.what());
      return failed;
    }
  }
  void ServerFailed(const std::string& what);
  // A globalId that is not a counted ASCII text becomes MakeGlobalId.
  void RepairGlobalId(std::string& record) const;

  // Segment 0 as it is on disk, to tell whether something derived from it
  // is still current.
  bool Segment0Stamp(TFileStamp& stamp) const {
    return !segments_.empty() && StampOfFile(segments_[0].file.Handle(), stamp);
  }

  // Called while opening with segment 0's bytes of every slot, as the slot
  // IDs are read, so that a store can index more than the ID without reading
  // the file again.
  virtual void SlotScanned(int slot, const uint8_t* head, int width) {
    (void)slot;
    (void)head;
    (void)width;
  }
  // Before segment 0 is scanned: a store that keeps what the scan would give
  // elsewhere fills the IDs of all `slotCount` slots from there (and its own
  // index, as SlotScanned would have) and returns true; the file is then not
  // read. By default every slot's ID is kept in the side cache (SlotCache.h)
  // of a large table: a store that overrides SlotScanned overrides this and
  // ScanComplete too.
  virtual bool LoadScannedSlots(int64_t slotCount, const TFileStamp& stamp, std::vector<int32_t>& ids);
  // After a scan of segment 0 during which the file did not change.
  virtual void ScanComplete(const TFileStamp& stamp);
  // Before anything is read of segment 0: a store that can answer what its
  // callers ask first without every slot's ID (say, one vehicle's slots from
  // an index of its own, made for the file as `stamp` describes it) returns
  // true with the highest record ID of the file; the slots are then loaded
  // only when something needs them (EnsureSlotsLoaded), and must then be
  // what the file held at this moment.
  // By default a table whose side cache holds a sound file's ID index opens
  // lazily and looks single IDs up there.
  virtual bool OpenLazily(int64_t slotCount, const TFileStamp& stamp, int32_t& highestID);
  // After the slots' IDs have been loaded and indexed, at opening or later.
  virtual void SlotsLoaded() {}
  // Whether the slots wait to be loaded (OpenLazily).
  bool SlotsPending() const { return slotsPending_; }
  void EnsureSlotsLoaded() const {
    if (slotsPending_) const_cast<TCustomDb*>(this)->LoadPendingSlots();
  }
  // After a slot's record was written (the whole record) or erased (the
  // record with ID -1), so that what a store derives from slots follows.
  virtual void SlotWritten(int slot, const uint8_t* record) {
    (void)slot;
    (void)record;
  }

 private:
  void LoadPendingSlots();
  // The slot of `id` from the side cache of a table opened lazily, without
  // loading every slot: -1 when there is no such record, -2 when the cache
  // cannot say (then the slots are loaded).
  int CachedSlotOfID(int32_t id) const;
  void FillUpSegments(const std::string& defaultRecord);
  bool WriteLastIDToHeaders();
  void IndexSlot(int slot, int32_t id);
  void UnindexSlot(int slot, int32_t id);

  bool FillReadAhead(int first);
  bool Writable() const { return !readOnly_ && !segments_.empty(); }  // open, and not for reading only
  void ForgetReadAhead() {
    aheadCount_ = 0;
    lastSlotRead_ = -2;
  }
  int SlotOfID(int32_t id) const;
  void SetSlotOfID(int32_t id, int slot);  // -1 forgets the ID
  int64_t DenseIDLimit() const { return 4 * static_cast<int64_t>(ids_.size()) + 65536; }

  std::unique_ptr<TServerTable> server_;
  std::string serverError_;
  std::vector<TSegment> segments_;
  bool slotsPending_ = false;  // opened lazily, ids_ and the indexes not loaded yet
  bool idsFromCache_ = false;
  int64_t pendingSlots_ = 0;   // the slots at opening, until then
  TFileStamp pendingStamp_;
  // A plain table opened lazily: its side cache, kept open so that the IDs
  // loaded later are those checked at opening, and the IDs its index covers.
  std::unique_ptr<TSlotCacheReader> idCache_;
  int32_t idCacheIDs_ = 0;
  std::vector<int32_t> ids_;
  // The lowest slot of each ID >= 0: IDs are issued one after another, so a
  // vector indexed by ID holds them; an ID far beyond the others (a damaged
  // file) goes to the map.
  std::vector<int32_t> slotOfIdDense_;
  std::unordered_map<int32_t, int> slotOfIdSparse_;
  bool duplicateIds_ = false;
  std::set<int> freeSlots_;  // slots whose ID is negative
  std::vector<uint8_t> slotBuffer_;
  bool scanning_ = false;  // between BeginScan and EndScan
  std::vector<uint8_t> aheadBytes_;  // whole records of slots aheadFirst_.. read ahead
  int aheadFirst_ = 0;
  int aheadCount_ = 0;
  int lastSlotRead_ = -2;
  int32_t lastID_ = 0;
  int recordWidth_ = 0;
  bool readOnly_ = false;
  std::string damage_;
  std::string refusal_;
  std::string file_;  // the main file's real path, for messages
  std::string tableName_;
  std::string userName_;
};

