/*
 * Keeps, for one record table, a map of slots to record IDs (with the reverse map and the set of
 * free slots) that mirrors garvel_rows, and reads and writes the records' bytes through a shared
 * connection; TServerBlobs does the same for the texts kept by ID. Every write runs in a
 * transaction (nested in the caller's when one is open) under the one writers' lock, draws a new
 * revision and sends a notification. LoadAll fills the map once, Refresh applies only rows whose
 * revision is above lastRev_, and the connection calls RereadTouched after a rollback to undo what
 * the map learned from slots changed inside that transaction. readRev_ keeps the revision each
 * read saw, so that WriteRecord can refuse to overwrite a row another seat has changed since.
 */
#include "storage/ServerTable.h"

#include <algorithm>
#include <limits>

#include "storage/Codec.h"
#include "storage/Coding.h"
#include "storage/Log.h"
#include "storage/NumberText.h"
#include "storage/ServerSchema.h"

namespace {

// One lock for every writer: revisions are then issued in commit order, and
// writers never wait for each other's rows in opposite orders.
constexpr const char* kWriteLock = "SELECT pg_advisory_xact_lock(727012)";

// The ID is the record's first four bytes; a record shorter than that gives -1, which
// GetIndexForID maps to -1, so Write and Erase return false for it.
int32_t RecordID(const std::string& record) {
  return record.size() >= 4 ? DecodeInt32(reinterpret_cast<const uint8_t*>(record.data())) : -1;
}

}  // namespace

// An advisory transaction lock is released only when the transaction ends, so it is taken once per
// transaction and nested calls skip the query.
void LockServerForWriting(TServerConnection& c) {
  if (c.HoldsWriteLock()) return;  // held until that transaction ends
  c.ExecScript(kWriteLock);
  c.NoteWriteLock();
}

// A null connection makes an empty scope whose Commit reports success. Otherwise the scope's
// transaction and lock stay open, so the steps run inside it nest into one transaction.
TServerScope::TServerScope(TServerConnection* connection) {
  if (!connection) return;
  try {
    t_ = std::make_unique<TServerTransaction>(*connection);
    LockServerForWriting(*connection);
  } catch (const std::exception& e) {
    // The steps fail on their own then; the scope only makes sure that
    // nothing is reported as done.
    LogError(e.what(), false);
    failed_ = true;
  }
}

TServerScope::~TServerScope() = default;

// Returns false when opening failed or when the commit throws; the error is logged in both cases.
bool TServerScope::Commit() {
  if (failed_) return false;
  if (!t_) return true;
  try {
    t_->Commit();
    return true;
  } catch (const std::exception& e) {
    LogError(e.what(), true);
    return false;
  }
}

// True only when this scope opened the outermost transaction, not one nested in a caller's.
bool TServerScope::Outermost() const { return t_ && t_->Outermost(); }

// Builds the brace-and-comma text form of an int[] that the queries cast with ::int[]; an empty
// vector gives "{}".
std::string ServerIntArray(const std::vector<int32_t>& values) {
  std::string s = "{";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) s += ',';
    s += DotInteger(values[i]);
  }
  return s + "}";
}

// --- TServerTable --------------------------------------------------------

TServerTable::TServerTable(std::shared_ptr<TServerConnection> connection, const std::string& tag, int width,
                           const std::string& defaultRecord, bool readOnly, THooks hooks)
    : connection_(std::move(connection)), tag_(tag), width_(width), readOnly_(readOnly), hooks_(std::move(hooks)) {
  // A writable seat registers the table (a seat that got there first leaves the insert doing
  // nothing), then compares its width with the stored one. A stored width wider than this layout
  // is refused.
  TServerConnection& c = *connection_;
  if (!readOnly_) {
    TServerTransaction t(c);
    LockServerForWriting(c);
    c.Exec("INSERT INTO garvel_tables (tbl, width) VALUES ($1, $2) ON CONFLICT (tbl) DO NOTHING",
           {TServerParam::Text(tag_), TServerParam::Int(width_)});
    const int stored = c.Exec("SELECT width FROM garvel_tables WHERE tbl = $1", {TServerParam::Text(tag_)}).Int(0, 0);
    if (stored > width_) throw EGarvelError("Invalid record length!");
    // Example: stored 120, width 128: bytes 120 to 127 of defaultRecord are appended to every row,
    // so defaultRecord must be the full new width. The new revision also makes any seat's expected
    // revision for these rows stale.
    if (stored < width_) {
      // A newer, wider layout: every stored record gets the default
      // record's bytes for the new part, as the files' extension does.
      c.Exec("UPDATE garvel_rows SET data = data || $2, rev = nextval('garvel_rev') WHERE tbl = $1",
             {TServerParam::Text(tag_), TServerParam::Bytes(defaultRecord.substr(static_cast<size_t>(stored)))});
      c.Exec("UPDATE garvel_tables SET width = $2 WHERE tbl = $1", {TServerParam::Text(tag_), TServerParam::Int(width_)});
    }
    t.Commit();
  } else {
    // A read-only seat neither registers nor widens: a table with no row yet is accepted, and any
    // other width mismatch is refused.
    TServerResult r = c.Exec("SELECT width FROM garvel_tables WHERE tbl = $1", {TServerParam::Text(tag_)});
    if (r.Rows() == 1 && r.Int(0, 0) != width_) throw EGarvelError("Invalid record length!");
  }
  LoadAll();
  // The callback captures this; the destructor removes it by the same key so it cannot run on a
  // destroyed table.
  connection_->OnRollback(this, [this] { RereadTouched(); });
}

TServerTable::~TServerTable() { connection_->ForgetRollback(this); }

void TServerTable::LoadAll() {
  TServerConnection& c = *connection_;
  ids_.clear();
  slotOfID_.clear();
  freeSlots_.clear();
  readRev_.clear();
  // The counters and the rows from one snapshot; the counters first, so that
  // inside a caller's transaction (a snapshot per statement) a row committed
  // in between is only read again by the next Refresh, never missed. The
  // revision seen is the highest among the committed rows, not the
  // sequence's: a save still open has drawn from the sequence already, and
  // its rows must count as news when it commits.
  TServerTransaction t(c);
  // Only the outermost transaction may set its isolation; a nested one reads with the caller's
  // settings.
  if (t.Outermost()) c.ExecScript("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
  // is_called is false while the sequence has issued nothing, and 0 then stands for "no ID issued
  // yet".
  TServerResult counters = c.Exec("SELECT (SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM " +
                                      ServerIdSequence(tag_) +
                                      "), (SELECT coalesce(max(rev), 0) FROM garvel_rows WHERE tbl = $1)",
                                  {TServerParam::Text(tag_)});
  lastID_ = counters.Int(0, 0);
  lastRev_ = counters.Int64(0, 1);
  // Slot order comes from the heads' index, which holds everything asked for.
  TServerResult r =
      c.Exec("SELECT slot, id, head FROM garvel_rows WHERE tbl = $1 ORDER BY slot", {TServerParam::Text(tag_)});
  t.Commit();
  const int rows = r.Rows();
  ids_.reserve(static_cast<size_t>(rows));
  slotOfID_.reserve(static_cast<size_t>(rows));
  // The head buffer is reused across rows; a NULL head (rows other than service records) leaves it
  // empty.
  std::string head;
  for (int i = 0; i < rows; ++i) {
    const int slot = r.Int(i, 0);
    const int32_t id = r.Int(i, 1);
    head.clear();
    if (!r.IsNull(i, 2)) {
      int length = 0;
      const char* p = r.Raw(i, 2, length);
      head.assign(p, static_cast<size_t>(length));
    }
    // The query orders by slot and the slot is the primary key, so this branch is not expected;
    // SetSlot keeps both maps right if it is taken.
    if (slot < Count()) {
      SetSlot(slot, id, head, true);  // not in order after all
      continue;
    }
    // The usual way: the next slot, or one after a gap.
    while (Count() < slot) {
      freeSlots_.insert(freeSlots_.end(), Count());
      ids_.push_back(-1);
    }
    ids_.push_back(id);
    if (id >= 0) slotOfID_[id] = slot;
    else freeSlots_.insert(freeSlots_.end(), slot);
    // The hook sees every row read, with loading true; gap slots get no call.
    if (hooks_.slotChanged) hooks_.slotChanged(slot, id, head, true);
  }
}

// Grows the table up to slot when needed, then puts id there. The old ID's reverse entry is
// dropped only while it still points at this slot. Example: ID 40 moved from slot 2 to slot 9, and
// slot 9 is applied first; clearing slot 2 afterwards keeps 40 at 9.
void TServerTable::SetSlot(int slot, int32_t id, const std::string& head, bool loading) {
  if (slot < 0) return;
  if (slot >= Count()) {
    // Slots another seat added and this one has not heard of yet stay
    // empty until they are read.
    for (int s = Count(); s < slot; ++s) {
      ids_.push_back(-1);
      freeSlots_.insert(s);
    }
    ids_.push_back(-1);
    freeSlots_.insert(slot);
  }
  int32_t& entry = ids_[static_cast<size_t>(slot)];
  if (entry >= 0) {
    auto it = slotOfID_.find(entry);
    if (it != slotOfID_.end() && it->second == slot) slotOfID_.erase(it);
  }
  entry = id;
  if (id >= 0) {
    slotOfID_[id] = slot;
    freeSlots_.erase(slot);
  } else {
    freeSlots_.insert(slot);
  }
  if (hooks_.slotChanged) hooks_.slotChanged(slot, id, head, loading);
}

int TServerTable::GetIndexForID(int32_t id) const {
  // Negative IDs mark erased slots and are never in the reverse map.
  if (id < 0) return -1;
  auto it = slotOfID_.find(id);
  return it == slotOfID_.end() ? -1 : it->second;
}

// Applies, in slot order, every committed row whose revision is above lastRev_, keeps the highest
// revision seen and then re-reads the last issued ID. Returns false, leaving lastID_ as it was,
// when nothing is new.
bool TServerTable::Refresh() {
  TServerConnection& c = *connection_;
  TServerResult r = c.Exec(
      "SELECT slot, id, head, rev FROM garvel_rows WHERE tbl = $1 AND rev > $2 ORDER BY slot",
      {TServerParam::Text(tag_), TServerParam::Int(lastRev_)});
  if (r.Rows() == 0) return false;
  int64_t highest = lastRev_;
  for (int i = 0; i < r.Rows(); ++i) {
    SetSlot(r.Int(i, 0), r.Int(i, 1), r.IsNull(i, 2) ? std::string() : r.Bytes(i, 2), false);
    highest = std::max(highest, r.Int64(i, 3));
  }
  lastRev_ = highest;
  lastID_ = c.Exec("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM " + ServerIdSequence(tag_)).Int(0, 0);
  return true;
}

// Outside a transaction the write has already committed and cannot be undone, so there is nothing
// to re-read later.
void TServerTable::NoteTouched(int slot) {
  if (connection_->InTransaction()) touched_.push_back(slot);
}

// Runs after a rollback: each slot changed in the undone transaction is read again. The LEFT JOIN
// returns every listed slot even when it has no row. A slot listed twice is applied twice with the
// same result.
void TServerTable::RereadTouched() {
  if (touched_.empty()) return;
  std::vector<int32_t> slots(touched_.begin(), touched_.end());
  touched_.clear();
  try {
    TServerResult r = connection_->Exec(
        "SELECT s, r.id, r.head FROM unnest($2::int[]) AS s LEFT JOIN garvel_rows r ON r.tbl = $1 AND r.slot = s",
        {TServerParam::Text(tag_), TServerParam::Text(ServerIntArray(slots))});
    for (int i = 0; i < r.Rows(); ++i) {
      const int slot = r.Int(i, 0);
      if (r.IsNull(i, 1)) {
        // A slot the undone transaction added.
        if (slot < Count()) SetSlot(slot, -1, "", false);
        continue;
      }
      SetSlot(slot, r.Int(i, 1), r.IsNull(i, 2) ? std::string() : r.Bytes(i, 2), false);
    }
    // Trims from the end only while the last slot is free and has no row on the server; an erased
    // row still on the server stops the trimming.
    while (!ids_.empty() && ids_.back() < 0 && freeSlots_.count(Count() - 1)) {
      // Trailing slots that exist nowhere on the server.
      TServerResult e = connection_->Exec("SELECT 1 FROM garvel_rows WHERE tbl = $1 AND slot = $2",
                                          {TServerParam::Text(tag_), TServerParam::Int(Count() - 1)});
      if (e.Rows() != 0) break;
      freeSlots_.erase(Count() - 1);
      ids_.pop_back();
    }
  } catch (const std::exception&) {
    // The connection is gone: the next Refresh after reconnecting can only
    // bring newer rows, so everything is read again then.
    lastRev_ = 0;
  }
}

// Looks the record up by ID on the server, not in the map. Rows of the wrong width count as
// missing. The revision read becomes the one WriteRecord expects.
bool TServerTable::ReadRecord(int32_t id, std::string& record) {
  if (id < 0) return false;
  TServerResult r = connection_->Exec("SELECT data, rev FROM garvel_rows WHERE tbl = $1 AND id = $2",
                                      {TServerParam::Text(tag_), TServerParam::Int(id)});
  if (r.Rows() != 1) return false;
  record = r.Bytes(0, 0);
  if (static_cast<int>(record.size()) != width_) return false;
  readRev_[id] = r.Int64(0, 1);
  return true;
}

// Only slots this seat knows are asked for. An erased row still returns its bytes but records no
// revision.
bool TServerTable::ReadSlot(int slot, std::string& record) {
  if (slot < 0 || slot >= Count()) return false;
  TServerResult r = connection_->Exec("SELECT data, rev, id FROM garvel_rows WHERE tbl = $1 AND slot = $2",
                                      {TServerParam::Text(tag_), TServerParam::Int(slot)});
  if (r.Rows() != 1) return false;
  record = r.Bytes(0, 0);
  if (static_cast<int>(record.size()) != width_) return false;
  if (r.Int(0, 2) >= 0) readRev_[r.Int(0, 2)] = r.Int64(0, 1);
  return true;
}

// Precondition: slots ascending. A span of at most twice the count is read as a range. Example:
// {10,11,15}: span 6 ≤ 6, so slots 10 to 15 are read and 12 to 14 skipped by the merge. {10,500}:
// span 491 > 4, so the array is sent.
void TServerTable::ReadSlots(const std::vector<int>& slots, std::vector<std::string>& records, std::vector<bool>& ok) {
  records.assign(slots.size(), std::string());
  ok.assign(slots.size(), false);
  if (slots.empty()) return;
  // The slots come ascending: the answer, ordered the same way, is merged.
  const int32_t first = slots.front(), last = slots.back();
  const bool dense = static_cast<int64_t>(last) - first + 1 <= 2 * static_cast<int64_t>(slots.size());
  TServerResult r =
      dense ? connection_->Exec("SELECT slot, data, rev, id FROM garvel_rows WHERE tbl = $1 AND slot BETWEEN $2 AND $3 "
                                "ORDER BY slot",
                                {TServerParam::Text(tag_), TServerParam::Int(first), TServerParam::Int(last)})
            : connection_->Exec("SELECT slot, data, rev, id FROM garvel_rows WHERE tbl = $1 AND slot = ANY($2::int[]) "
                                "ORDER BY slot",
                                {TServerParam::Text(tag_),
                                 TServerParam::Text(ServerIntArray(std::vector<int32_t>(slots.begin(), slots.end())))});
  // Each answer row moves k past the wanted slots below it and fills at most one entry, so a slot
  // listed twice is filled only once; a row of the wrong width leaves ok false.
  size_t k = 0;
  for (int i = 0; i < r.Rows(); ++i) {
    const int slot = r.Int(i, 0);
    while (k < slots.size() && slots[k] < slot) ++k;
    if (k == slots.size()) break;
    if (slots[k] != slot) continue;
    int length = 0;
    const char* p = r.Raw(i, 1, length);
    if (length == width_) {
      records[k].assign(p, static_cast<size_t>(length));
      ok[k] = true;
      if (const int32_t id = r.Int(i, 3); id >= 0) readRev_[id] = r.Int64(i, 2);
    }
    ++k;
  }
}

// Returns the vehicle's live rows in slot order. Rows of the wrong width are left out entirely and
// do not update the map.
void TServerTable::ReadVehicleRows(int32_t carID, std::vector<int>& slots, std::vector<std::string>& records) {
  slots.clear();
  records.clear();
  TServerResult r = connection_->Exec(
      "SELECT slot, data, rev, id, head FROM garvel_rows WHERE tbl = $1 AND car_id = $2 AND id >= 0 ORDER BY slot",
      {TServerParam::Text(tag_), TServerParam::Int(carID)});
  for (int i = 0; i < r.Rows(); ++i) {
    std::string data = r.Bytes(i, 1);
    if (static_cast<int>(data.size()) != width_) continue;
    const int slot = r.Int(i, 0);
    const int32_t id = r.Int(i, 3);
    // What this seat knows of the slot follows what it has just read.
    if (IDAt(slot) != id) SetSlot(slot, id, r.IsNull(i, 4) ? std::string() : r.Bytes(i, 4), false);
    slots.push_back(slot);
    records.push_back(std::move(data));
    readRev_[id] = r.Int64(i, 2);
  }
}

// 0 means no revision is known, and WriteRecord then writes without checking.
int64_t TServerTable::RowVersion(int32_t id) const {
  auto it = readRev_.find(id);
  return it == readRev_.end() ? 0 : it->second;
}

// Lets a caller set the revision the next checked write expects; zero or less forgets it, so that
// write goes unchecked.
void TServerTable::ExpectRowVersion(int32_t id, int64_t revision) {
  if (revision > 0) readRev_[id] = revision;
  else readRev_.erase(id);
}

// The payload is the table tag and the vehicle ID, -1 for rows without a vehicle and for password
// changes.
void TServerTable::Announce(int32_t carID) {
  connection_->Notify(kNotifyChannel, tag_ + " " + DotInteger(carID));
}

// The ID is drawn inside the transaction but a sequence does not take it back, so a rollback loses
// it. The write lock keeps two seats from choosing the same slot. Example: erased slots 3 and 7
// give 7; none erased and a highest slot of 9 gives 10; an empty table gives 0.
bool TServerTable::CreateRecord(std::string& record, const std::function<void(std::string&, int32_t)>& stamp) {
  conflict_ = false;
  if (readOnly_ || static_cast<int>(record.size()) != width_) return false;
  TServerConnection& c = *connection_;
  TServerTransaction t(c);
  LockServerForWriting(c);
  // Fails when every ID has been issued (the sequence ends at the largest).
  const int32_t id = c.Exec("SELECT nextval('" + ServerIdSequence(tag_) + "')").Int(0, 0);
  // The latest erased slot is reused first; otherwise a new slot at the end.
  TServerResult free = c.Exec(
      "SELECT coalesce((SELECT max(slot) FROM garvel_rows WHERE tbl = $1 AND id < 0), "
      "(SELECT coalesce(max(slot), -1) + 1 FROM garvel_rows WHERE tbl = $1))",
      {TServerParam::Text(tag_)});
  const int slot = free.Int(0, 0);
  // stamp writes the ID into the record before the head and vehicle are taken from it, so the
  // hooks see the final bytes.
  stamp(record, id);
  const std::string head = hooks_.headOf ? hooks_.headOf(record) : std::string();
  const int32_t carID = hooks_.carIDOf ? hooks_.carIDOf(record) : -1;
  // The ON CONFLICT branch is the reuse of an erased slot's row.
  TServerResult w = c.Exec(
      "INSERT INTO garvel_rows (tbl, slot, id, car_id, head, data) VALUES ($1, $2, $3, $4, $5, $6) "
      "ON CONFLICT (tbl, slot) DO UPDATE SET id = excluded.id, car_id = excluded.car_id, head = excluded.head, "
      "data = excluded.data, rev = nextval('garvel_rev') RETURNING rev",
      {TServerParam::Text(tag_), TServerParam::Int(slot), TServerParam::Int(id), TServerParam::Int(carID),
       head.empty() ? TServerParam::Null() : TServerParam::Bytes(head), TServerParam::Bytes(record)});
  // PostgreSQL delivers a notification only when its transaction commits, so sending it before the
  // commit announces nothing for a write that is undone.
  Announce(carID);
  const int64_t rev = w.Int64(0, 0);
  t.Commit();
  // The local state changes only after the commit succeeded.
  lastID_ = std::max(lastID_, id);
  NoteTouched(slot);
  SetSlot(slot, id, head, false);
  readRev_[id] = rev;
  return true;
}

bool TServerTable::WriteRecord(const std::string& record) {
  conflict_ = false;
  if (readOnly_ || static_cast<int>(record.size()) != width_) return false;
  const int32_t id = RecordID(record);
  // The slot comes from the local map, so an ID this seat has not heard of fails without asking
  // the server.
  const int slot = GetIndexForID(id);
  if (slot < 0) return false;
  TServerConnection& c = *connection_;
  const std::string head = hooks_.headOf ? hooks_.headOf(record) : std::string();
  const int32_t carID = hooks_.carIDOf ? hooks_.carIDOf(record) : -1;
  TServerTransaction t(c);
  LockServerForWriting(c);
  const int64_t expected = checkRows_ ? RowVersion(id) : 0;
  std::vector<TServerParam> params = {TServerParam::Text(tag_), TServerParam::Int(id), TServerParam::Int(carID),
                                      head.empty() ? TServerParam::Null() : TServerParam::Bytes(head),
                                      TServerParam::Bytes(record)};
  std::string sql =
      "UPDATE garvel_rows SET car_id = $3, head = $4, data = $5, rev = nextval('garvel_rev') "
      "WHERE tbl = $1 AND id = $2";
  if (expected > 0) {
    sql += " AND rev = $6";
    params.push_back(TServerParam::Int(expected));
  }
  TServerResult w = c.Exec(sql + " RETURNING slot, rev", params);
  // conflict_ is set only when a revision was checked; with no check, zero rows means the record
  // was erased.
  if (w.Rows() != 1) {
    // Erased meanwhile, or changed by another seat since it was read.
    conflict_ = expected > 0;
    return false;
  }
  Announce(carID);
  const int64_t rev = w.Int64(0, 1);
  // The slot the server returns is used, since the local map may still place the record elsewhere.
  const int stored = w.Int(0, 0);
  t.Commit();
  NoteTouched(stored);
  SetSlot(stored, id, head, false);
  readRev_[id] = rev;
  return true;
}

bool TServerTable::EraseRecord(std::string& record) {
  conflict_ = false;
  if (readOnly_ || static_cast<int>(record.size()) != width_) return false;
  const int32_t id = RecordID(record);
  const int slot = GetIndexForID(id);
  if (slot < 0) return false;
  TServerConnection& c = *connection_;
  // The erased bytes keep everything after the ID, with the ID set to -1.
  std::string erased = record;
  EncodeInt32(reinterpret_cast<uint8_t*>(erased.data()), -1);
  TServerTransaction t(c);
  LockServerForWriting(c);
  // car_id is read and the row locked before it is cleared, so the announcement names the vehicle
  // the record belonged to.
  TServerResult r = c.Exec(
      "SELECT car_id FROM garvel_rows WHERE tbl = $1 AND id = $2 FOR UPDATE", {TServerParam::Text(tag_), TServerParam::Int(id)});
  // An ID already erased on the server has no row, and the erase fails.
  if (r.Rows() != 1) return false;
  const int32_t carID = r.Int(0, 0);
  TServerResult w = c.Exec(
      "UPDATE garvel_rows SET id = -1, car_id = -1, head = NULL, data = $3, rev = nextval('garvel_rev') "
      "WHERE tbl = $1 AND id = $2 RETURNING slot",
      {TServerParam::Text(tag_), TServerParam::Int(id), TServerParam::Bytes(erased)});
  Announce(carID);
  const int stored = w.Int(0, 0);
  t.Commit();
  NoteTouched(stored);
  SetSlot(stored, -1, "", false);
  readRev_.erase(id);
  // On success the caller's record becomes the erased bytes.
  record = erased;
  return true;
}

// False when the table has no row or no password is set. The hash is stored as bigint and cast
// back bit for bit.
bool TServerTable::PasswordSet(uint64_t& hash) {
  TServerResult r = connection_->Exec("SELECT password_set, password_hash FROM garvel_tables WHERE tbl = $1",
                                      {TServerParam::Text(tag_)});
  if (r.Rows() != 1 || !r.Bool(0, 0)) return false;
  hash = static_cast<uint64_t>(r.Int64(0, 1));
  return true;
}

bool TServerTable::SetPasswordHash(uint64_t hash) {
  if (readOnly_) return false;
  TServerConnection& c = *connection_;
  TServerTransaction t(c);
  LockServerForWriting(c);
  c.Exec("UPDATE garvel_tables SET password_set = true, password_hash = $2 WHERE tbl = $1",
         {TServerParam::Text(tag_), TServerParam::Int(static_cast<int64_t>(hash))});
  Announce(-1);
  t.Commit();
  return true;
}

// --- TServerBlobs --------------------------------------------------------

TServerBlobs::TServerBlobs(std::shared_ptr<TServerConnection> connection, const std::string& tag, bool readOnly)
    : connection_(std::move(connection)), tag_(tag), readOnly_(readOnly) {}

int32_t TServerBlobs::NewID() {
  if (readOnly_) return -1;
  prefetched_.clear();
  TServerConnection& c = *connection_;
  // Not inside anyone's transaction: a sequence never takes back what it
  // issued, so an ID a rolled-back save held is not issued again.
  return c.Exec("SELECT nextval('" + ServerBlobSequence(tag_) + "')").Int(0, 0);
}

// Before the first nextval it reports 1, the ID just below the sequence's start of 2.
int32_t TServerBlobs::LastID() {
  return connection_->Exec("SELECT CASE WHEN is_called THEN last_value ELSE 1 END FROM " + ServerBlobSequence(tag_))
      .Int(0, 0);
}

// Replaces the text when the ID exists, else inserts it; a length of 0 stores an empty text. The
// prefetch cache is cleared so it cannot serve older bytes.
bool TServerBlobs::SaveBLOB(int32_t id, const void* bytes, int32_t length) {
  if (readOnly_ || id <= 0 || length < 0) return false;
  prefetched_.clear();
  TServerConnection& c = *connection_;
  TServerTransaction t(c);
  LockServerForWriting(c);
  c.Exec("INSERT INTO garvel_blobs (tbl, id, data) VALUES ($1, $2, $3) ON CONFLICT (tbl, id) DO UPDATE "
         "SET data = excluded.data, rev = nextval('garvel_rev')",
         {TServerParam::Text(tag_), TServerParam::Int(id),
          TServerParam::Bytes(std::string(static_cast<const char*>(bytes), static_cast<size_t>(length)))});
  t.Commit();
  return true;
}

// Stored as Windows-1250 bytes, the encoding the blob files use.
bool TServerBlobs::SaveBLOBText(int32_t id, const std::string& utf8Text) {
  const std::string bytes = Utf8ToCp1250(utf8Text);
  return SaveBLOB(id, bytes.data(), static_cast<int32_t>(bytes.size()));
}

bool TServerBlobs::LoadBLOBBytes(int32_t id, std::string& bytes) {
  bytes.clear();
  // IDs below 1 are never stored, as the table's check on id requires.
  if (id <= 0) return false;
  auto it = prefetched_.find(id);
  if (it != prefetched_.end()) {
    // Served once: a later load asks the server, which may have news.
    bytes = std::move(it->second);
    prefetched_.erase(it);
    return true;
  }
  TServerResult r = connection_->Exec("SELECT data FROM garvel_blobs WHERE tbl = $1 AND id = $2",
                                      {TServerParam::Text(tag_), TServerParam::Int(id)});
  if (r.Rows() != 1) return false;
  bytes = r.Bytes(0, 0);
  return true;
}

// A missing text gives an empty string and false.
bool TServerBlobs::LoadBLOBText(int32_t id, std::string& utf8Text) {
  std::string bytes;
  const bool ok = LoadBLOBBytes(id, bytes);
  utf8Text = Cp1250ToUtf8(bytes);
  return ok;
}

// Replaces the cache. IDs below 1 are dropped, and IDs with no row are simply not cached, so their
// later load asks the server.
void TServerBlobs::Prefetch(const std::vector<int32_t>& ids) {
  prefetched_.clear();
  std::vector<int32_t> wanted;
  for (int32_t id : ids)
    if (id > 0) wanted.push_back(id);
  if (wanted.empty()) return;
  TServerResult r = connection_->Exec("SELECT id, data FROM garvel_blobs WHERE tbl = $1 AND id = ANY($2::int[])",
                                      {TServerParam::Text(tag_), TServerParam::Text(ServerIntArray(wanted))});
  for (int i = 0; i < r.Rows(); ++i) prefetched_[r.Int(i, 0)] = r.Bytes(i, 1);
}

// Length in bytes of the stored encoding, or -1 when there is no such text.
int32_t TServerBlobs::BLOBLength(int32_t id) {
  if (id <= 0) return -1;
  TServerResult r = connection_->Exec("SELECT length(data) FROM garvel_blobs WHERE tbl = $1 AND id = $2",
                                      {TServerParam::Text(tag_), TServerParam::Int(id)});
  return r.Rows() == 1 ? r.Int(0, 0) : -1;
}

bool TServerBlobs::Exists(int32_t id) { return BLOBLength(id) >= 0; }

bool TServerBlobs::DeleteBLOB(int32_t id) {
  if (readOnly_ || id <= 0) return false;
  prefetched_.clear();
  TServerConnection& c = *connection_;
  TServerTransaction t(c);
  LockServerForWriting(c);
  TServerResult r = c.Exec("DELETE FROM garvel_blobs WHERE tbl = $1 AND id = $2",
                           {TServerParam::Text(tag_), TServerParam::Int(id)});
  t.Commit();
  // True only when a row existed and was removed.
  return r.Affected() == 1;
}
