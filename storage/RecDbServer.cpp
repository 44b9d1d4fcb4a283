// TCustomRecDb opened on a database server: the records' heads are kept
// beside each row (so that the vehicle index and scans need no record
// bytes), a vehicle's records are read in one statement, and a save of a
// vehicle's records is one transaction checked against the version of the
// vehicle this seat loaded.
#include <cstring>

#include "storage/Coding.h"
#include "storage/Log.h"
#include "storage/NumberText.h"
#include "storage/RecDb.h"

namespace {

constexpr size_t kHeadBytes = kRecordHeadBytes;

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string EncodeHead(const TRecordHead& h) {
  std::string bytes(kHeadBytes, '\0');
  EncodeCachedHead(reinterpret_cast<uint8_t*>(bytes.data()), h.ID, h);
  return bytes;
}

TRecordHead DecodeHead(int32_t id, const std::string& bytes) {
  TRecordHead h;
  if (id < 0 || bytes.size() != kHeadBytes) {
    h.ID = -1;
    h.carID = -1;
    return h;
  }
  DecodeCachedHead(Bytes(bytes), h);
  h.ID = id;
  return h;
}

}  // namespace

void TCustomRecDb::OpenOnServer(std::shared_ptr<TServerConnection> connection, const std::string& userName,
                                bool readOnly) {
  blobs_.OpenOnServer(connection, "REC", readOnly);
  TCustomDb::OpenOnServer(connection, kRecordWidth, ResetRecordState(), userName, "REC", readOnly);
  // A save inside a transaction of the caller's that is then rolled back
  // did not change the vehicle's version after all.
  connection->OnRollback(&vehicleVersions_, [this, c = connection.get()] {
    // Latest first, so that the version from before the transaction stays.
    for (auto p = pendingVersions_.rbegin(); p != pendingVersions_.rend(); ++p)
      if (p->serial == c->TransactionSerial()) vehicleVersions_[p->carID] = p->before;
    pendingVersions_.clear();
  });
}

std::string ServerRowHead(const std::string& tag, const std::string& record) {
  if (tag != "REC" || record.size() != static_cast<size_t>(kRecordWidth)) return "";
  TRecordHead h;
  DecodeRecordHead(Bytes(record), h);
  return EncodeHead(h);
}

int32_t ServerRowCarID(const std::string& tag, const std::string& record) {
  if (tag != "REC" || record.size() < 68) return -1;
  return DecodeInt32(Bytes(record) + 64);
}

std::string TCustomRecDb::ServerHead(const std::string& record) const { return ServerRowHead("REC", record); }

int32_t TCustomRecDb::ServerCarID(const std::string& record) const { return ServerRowCarID("REC", record); }

void TCustomRecDb::ServerSlotChanged(int slot, int32_t id, const std::string& head, bool loading) {
  const TRecordHead h = DecodeHead(id, head);
  if (loading) {
    // Indexed by vehicle once all are read (SlotsLoaded).
    if (heads_.size() <= static_cast<size_t>(slot)) heads_.resize(static_cast<size_t>(slot) + 1, DecodeHead(-1, ""));
    heads_[static_cast<size_t>(slot)] = h;
    return;
  }
  SetHead(slot, h);
}

int64_t TCustomRecDb::VehicleVersion(int32_t carID) const {
  auto it = vehicleVersions_.find(carID);
  return it == vehicleVersions_.end() ? 0 : it->second;
}

void TCustomRecDb::ExpectVehicleVersion(int32_t carID, int64_t version) {
  if (version > 0) vehicleVersions_[carID] = version;
  else vehicleVersions_.erase(carID);
}

int64_t TCustomRecDb::BumpVehicleVersion(int32_t carID) {
  TServerConnection& c = Server()->Connection();
  const int64_t version =
      c.Exec("INSERT INTO garvel_vehicle_versions AS v (car_id, version) VALUES ($1, 1) "
             "ON CONFLICT (car_id) DO UPDATE SET version = v.version + 1 RETURNING version",
             {TServerParam::Int(carID)})
          .Int64(0, 0);
  Server()->Announce(carID);
  // This seat's own change does not count as another seat's.
  auto it = vehicleVersions_.find(carID);
  if (it != vehicleVersions_.end() && it->second == version - 1) {
    NotePendingVersion(carID, it->second);
    it->second = version;
  }
  return version;
}

void TCustomRecDb::NotePendingVersion(int32_t carID, int64_t before) {
  const uint64_t serial = Server()->Connection().TransactionSerial();
  // Those of transactions that ended are of no more use.
  std::erase_if(pendingVersions_, [&](const TPendingVersion& p) { return p.serial != serial; });
  pendingVersions_.push_back({serial, carID, before});
}

bool TCustomRecDb::LoadCarRecordsOnServer(int32_t carID, AZaznamy& records) {
  records.clear();
  try {
    TServerConnection& c = Server()->Connection();
    // The version and the records from one snapshot: a save that comes
    // between cannot pass for what was loaded.
    TServerTransaction t(c);
    if (t.Outermost()) c.ExecScript("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    TServerResult v = c.Exec("SELECT version FROM garvel_vehicle_versions WHERE car_id = $1", {TServerParam::Int(carID)});
    const int64_t version = v.Rows() == 1 ? v.Int64(0, 0) : 0;
    std::vector<int> slots;
    std::vector<std::string> raw;
    Server()->ReadVehicleRows(carID, slots, raw);
    records.reserve(raw.size());
    std::vector<int32_t> blobIDs;
    for (std::string& bytes : raw) {
      RepairGlobalId(bytes);
      Tzaznam& r = records.emplace_back();
      DecodeRecord(Bytes(bytes), r.db);
      blobIDs.push_back(r.db.popisBLOBID);
      blobIDs.push_back(r.db.materialBLOBID);
    }
    blobs_.Prefetch(blobIDs);
    bool clean = true;
    for (Tzaznam& r : records) {
      LoadTexts(r);
      clean = clean && !r.damaged;
    }
    t.Commit();
    vehicleVersions_[carID] = version;
    return clean;
  } catch (const std::exception& e) {
    records.clear();
    LogError("LoadCarRecords (carID=" + DotInteger(carID) + "): " + e.what(), true);
    return false;
  }
}

bool TCustomRecDb::SaveCarRecordsOnServer(int32_t carID, AZaznamy& records) {
  lastSaveConflict_ = false;
  // What the caller gave, for putting back when nothing is kept: the IDs a
  // failed attempt gave new records do not exist.
  const AZaznamy given = records;
  const bool known = vehicleVersions_.count(carID) != 0;
  const int64_t expected = VehicleVersion(carID);
  try {
    TServerConnection& c = Server()->Connection();
    TServerTransaction t(c);
    LockServerForWriting(c);
    TServerResult v = c.Exec("SELECT version FROM garvel_vehicle_versions WHERE car_id = $1 FOR UPDATE",
                             {TServerParam::Int(carID)});
    const int64_t stored = v.Rows() == 1 ? v.Int64(0, 0) : 0;
    if (known && stored != expected) {
      lastSaveConflict_ = true;
      LogError("SaveCarRecords (carID=" + DotInteger(carID) + "): " + kVehicleChangedMessage, false);
      return false;
    }
    // Every slot another seat gave this vehicle is known under the lock.
    Refresh();
    bool applied;
    {
      TSetSave set(setSaves_);
      applied = ApplyCarRecords(carID, records);
    }
    if (!applied) {
      records = given;
      if (known) vehicleVersions_[carID] = expected;
      return false;  // the guard undoes what was written
    }
    const int64_t version = BumpVehicleVersion(carID);
    t.Commit();
    if (!t.Outermost()) NotePendingVersion(carID, expected);
    vehicleVersions_[carID] = version;
    return true;
  } catch (const std::exception& e) {
    records = given;
    if (known) vehicleVersions_[carID] = expected;
    LogError("SaveCarRecords (carID=" + DotInteger(carID) + "): " + e.what(), true);
    return false;
  }
}
