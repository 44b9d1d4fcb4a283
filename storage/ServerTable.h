#pragma once
// The server side of one store table (garvel_rows, see ServerSchema.h) and
// of one text table (garvel_blobs). The stores delegate to these when they
// were opened on a server; callers see the same slots, IDs and bytes as
// with files.
//
// The slots' IDs are kept in memory as the files' are, so that a scan asks
// nothing of the server; Refresh brings in what other seats changed since
// (rows carry a revision from one sequence, and every writer takes one
// server lock first, so revisions grow in commit order and "rev > last
// seen" misses nothing). Records are read when asked for.
//
// Every write is one transaction of its own, or part of the caller's when
// one is open (TServerTransaction); what the caller's rollback undoes is
// read again from the server.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/ServerConnection.h"

// Held by every writing transaction until it ends.
void LockServerForWriting(TServerConnection& connection);

// What a seat is told when another one was first.
inline constexpr const char* kVehicleChangedMessage = "Záznamy tohoto vozidla mezitím změnil jiný uživatel.";
inline constexpr const char* kEntryChangedMessage = "Tento záznam mezitím změnil jiný uživatel.";

// A transaction around one store operation of several steps when the
// store is on a server (nothing on files): Commit at the one successful
// end, any other way out rolls back. A failing commit is logged and shown
// ("Chyba") and gives false.
class TServerScope {
 public:
  explicit TServerScope(TServerConnection* connection);
  ~TServerScope();
  TServerScope(const TServerScope&) = delete;
  TServerScope& operator=(const TServerScope&) = delete;
  bool Commit();
  // Whether this scope began the transaction (false on files).
  bool Outermost() const;

 private:
  std::unique_ptr<TServerTransaction> t_;
  bool failed_ = false;
};

class TServerTable {
 public:
  // What the owning store keeps of each row besides its ID.
  struct THooks {
    // The head bytes kept beside a record (a scan's fields), "" for none.
    std::function<std::string(const std::string& record)> headOf;
    // The vehicle a record belongs to (-1 for none).
    std::function<int32_t(const std::string& record)> carIDOf;
    // A slot's row as the server now has it (ID -1: erased); `loading` while
    // the table is first read.
    std::function<void(int slot, int32_t id, const std::string& head, bool loading)> slotChanged;
  };

  // Opens the table `tag` of records `width` bytes wide, making it on the
  // server when it is not there; a narrower stored layout is widened with
  // the default record's bytes, a wider one fails with "Invalid record
  // length!". Reads every slot's ID (and head).
  TServerTable(std::shared_ptr<TServerConnection> connection, const std::string& tag, int width,
               const std::string& defaultRecord, bool readOnly, THooks hooks);
  ~TServerTable();
  TServerTable(const TServerTable&) = delete;
  TServerTable& operator=(const TServerTable&) = delete;

  int Count() const { return static_cast<int>(ids_.size()); }
  int32_t IDAt(int slot) const {
    return slot >= 0 && slot < Count() ? ids_[static_cast<size_t>(slot)] : -1;
  }
  int GetIndexForID(int32_t id) const;
  int32_t LastID() const { return lastID_; }
  bool CanWrite() const { return !readOnly_; }
  const std::string& Tag() const { return tag_; }
  TServerConnection& Connection() { return *connection_; }

  bool ReadRecord(int32_t id, std::string& record);
  bool ReadSlot(int slot, std::string& record);
  void ReadSlots(const std::vector<int>& slots, std::vector<std::string>& records, std::vector<bool>& ok);
  // The rows of one vehicle (service records), in slot order, with their
  // slots; in one statement.
  void ReadVehicleRows(int32_t carID, std::vector<int>& slots, std::vector<std::string>& records);

  // `stamp` fills in the new record's header for the ID the server gives.
  bool CreateRecord(std::string& record, const std::function<void(std::string&, int32_t)>& stamp);
  // False when the ID is not stored, or - when this table checks rows -
  // when another seat changed the row since this one read it
  // (LastWriteConflict).
  bool WriteRecord(const std::string& record);
  bool EraseRecord(std::string& record);
  bool LastWriteConflict() const { return conflict_; }
  // Checks every write against the revision read last (vehicles, contacts,
  // catalogue entries; service records are checked per vehicle instead).
  void CheckRows(bool on) { checkRows_ = on; }
  // The revision of the row as this seat read it last (0: not read); a
  // window that keeps an entry open sets it back before saving, so that a
  // later read of the same row (a list refreshed meanwhile) does not hide
  // another seat's change.
  int64_t RowVersion(int32_t id) const;
  void ExpectRowVersion(int32_t id, int64_t revision);

  bool PasswordSet(uint64_t& hash);
  bool SetPasswordHash(uint64_t hash);

  // Brings in what other seats changed; false when nothing changed.
  bool Refresh();
  // Announces a change of this table (with the transaction that is open).
  void Announce(int32_t carID);

 private:
  void LoadAll();
  void SetSlot(int slot, int32_t id, const std::string& head, bool loading);
  void NoteTouched(int slot);
  void RereadTouched();
  int64_t Rev(const TServerResult& r, int row, int column) const { return r.Int64(row, column); }

  std::shared_ptr<TServerConnection> connection_;
  std::string tag_;
  int width_;
  bool readOnly_;
  THooks hooks_;
  std::vector<int32_t> ids_;
  std::unordered_map<int32_t, int> slotOfID_;
  std::set<int> freeSlots_;
  std::unordered_map<int32_t, int64_t> readRev_;
  int32_t lastID_ = 0;
  int64_t lastRev_ = 0;
  bool conflict_ = false;
  bool checkRows_ = false;
  // Slots written inside a transaction that is not ours: read again when
  // that transaction is rolled back.
  std::vector<int> touched_;
};

// The texts of one store on the server (garvel_blobs), in the bytes the
// blob files keep (Windows-1250).
class TServerBlobs {
 public:
  TServerBlobs(std::shared_ptr<TServerConnection> connection, const std::string& tag, bool readOnly);

  int32_t NewID();
  bool SaveBLOBText(int32_t id, const std::string& utf8Text);
  bool SaveBLOB(int32_t id, const void* bytes, int32_t length);
  // False, with an empty text, for a text that is not stored.
  bool LoadBLOBText(int32_t id, std::string& utf8Text);
  // The stored bytes as they are.
  bool LoadBLOBBytes(int32_t id, std::string& bytes);
  int32_t BLOBLength(int32_t id);
  bool DeleteBLOB(int32_t id);
  bool Exists(int32_t id);
  // Reads the given texts at once; the next loads of them are served from
  // memory until anything is written.
  void Prefetch(const std::vector<int32_t>& ids);
  int32_t LastID();
  bool CanWrite() const { return !readOnly_; }

 private:
  std::shared_ptr<TServerConnection> connection_;
  std::string tag_;
  bool readOnly_;
  std::unordered_map<int32_t, std::string> prefetched_;  // raw bytes
};

// "{1,2,3}": an int[] parameter.
std::string ServerIntArray(const std::vector<int32_t>& values);
