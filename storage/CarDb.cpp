/*
 * Keeps vehicles as fixed-width records with their comments as a text blob, on files or on a
 * server. Each open builds the default record by encoding an InitVehicle vehicle. Every write runs
 * in a TServerScope and ends with Commit. The blob is written before the record that names it and
 * erased after it. Failures are raised as EGarvelError, except a server write of the record, which
 * raises EServerError.
 */
#include "storage/CarDb.h"

#include "storage/Errors.h"
#include "storage/FileSystemSetup.h"

namespace {
// Gives EncodeVehicle and DecodeVehicle write access to a string's buffer; the string must already
// be kVehicleWidth long.
uint8_t* Bytes(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }
}  // namespace

void TCustomCarDb::Create(const std::string& userName) {
  Create(VirtualFile("db_cars.dat"), VirtualFile("db_cars_blob.dat"), userName);
}

void TCustomCarDb::Create(const S_FileName& recordFile, const S_FileName& blobFile, const std::string& userName,
                          bool readOnly) {
  Tautomobil def;
  InitVehicle(def);
  std::string defaultRecord(kVehicleWidth, '\0');
  EncodeVehicle(def, Bytes(defaultRecord));
  TCustomDb::Create(recordFile, kVehicleWidth, defaultRecord, userName, "CAR", readOnly);
  blobs_.Create(blobFile, readOnly);
}

// The comments are stored before the record that names them: a crash in
// between leaves an unused blob, never a vehicle without its comments.
void TCustomCarDb::OpenOnServer(std::shared_ptr<TServerConnection> connection, const std::string& userName,
                                bool readOnly) {
  Tautomobil def;
  InitVehicle(def);
  std::string defaultRecord(kVehicleWidth, '\0');
  EncodeVehicle(def, Bytes(defaultRecord));
  // The blob table must be opened first: the next call takes the connection by move, leaving it
  // unusable here.
  blobs_.OpenOnServer(connection, "CAR", readOnly);
  TCustomDb::OpenOnServer(std::move(connection), kVehicleWidth, defaultRecord, userName, "CAR", readOnly);
}

void TCustomCarDb::CreateCar(Tautomobil& vehicle, const std::string& globalId) {
  // A null connection, when the store is on files, gives a scope with no server behind it.
  TServerScope scope(Server() ? &Server()->Connection() : nullptr);
  // Nothing of the vehicle is stored yet: the user hears that it could not be.
  vehicle.commentsBLOBID = blobs_.NewID();
  if (!blobs_.SaveBLOBText(vehicle.commentsBLOBID, vehicle.comments)) throw EGarvelError("Nemohu uložit vozidlo.");
  std::string bytes(kVehicleWidth, '\0');
  EncodeVehicle(vehicle, Bytes(bytes));
  if (!CreateRecord(bytes, globalId)) throw EGarvelError("Nemohu uložit vozidlo.");
  Tautomobil stored;
  // The ID, global ID and image are read back from the bytes as CreateRecord left them.
  DecodeVehicle(Bytes(bytes), stored);
  vehicle.ID = stored.ID;
  vehicle.globalId = stored.globalId;
  vehicle.image = stored.image;
  // A failed commit raises the same message, so the caller cannot tell it from a failed save.
  if (!scope.Commit()) throw EGarvelError("Nemohu uložit vozidlo.");
}

bool TCustomCarDb::LoadCar(int32_t id, Tautomobil& vehicle) {
  std::string bytes;
  if (!ReadRecord(id, bytes)) return false;
  DecodeVehicle(Bytes(bytes), vehicle);
  ApplyVehicleReadCorrections(vehicle);
  // LoadBLOBText is false only for a broken or short chain; a missing blob yields empty comments
  // and true.
  vehicle.commentsDamaged = !blobs_.LoadBLOBText(vehicle.commentsBLOBID, vehicle.comments);
  return !vehicle.commentsDamaged;
}

bool TCustomCarDb::SaveCar(Tautomobil& vehicle) {
  TServerScope scope(Server() ? &Server()->Connection() : nullptr);
  // A negative ID gets a fresh one before encoding, so the stored record names the blob.
  if (vehicle.commentsBLOBID < 0) vehicle.commentsBLOBID = blobs_.NewID();
  if (!blobs_.SaveBLOBText(vehicle.commentsBLOBID, vehicle.comments)) throw EGarvelError("Error saving A.comments");
  std::string bytes(kVehicleWidth, '\0');
  EncodeVehicle(vehicle, Bytes(bytes));
  if (!WriteRecord(bytes)) {
    // A conflict is reported first, then any server message, and only then the generic file error.
    if (LastWriteConflict()) throw EServerError(kVehicleChangedMessage, EServerError::TKind::Conflict);
    if (!LastServerError().empty()) throw EServerError(LastServerError());
    throw EGarvelError("Error saving car info");
  }
  if (!scope.Commit()) throw EGarvelError("Error saving car info");
  return true;
}

bool TCustomCarDb::EraseCar(int32_t id) {
  TServerScope scope(Server() ? &Server()->Connection() : nullptr);
  std::string bytes;
  if (!ReadRecord(id, bytes)) return false;
  Tautomobil vehicle;
  DecodeVehicle(Bytes(bytes), vehicle);
  // The record goes first and its comments after it: a crash in between
  // leaves an unused blob, never a vehicle whose comments are gone.
  if (vehicle.commentsBLOBID <= 0 || blobs_.FindBlock(vehicle.commentsBLOBID) <= 0) return false;
  if (!EraseRecord(bytes)) return false;
  blobs_.DeleteBLOB(vehicle.commentsBLOBID);
  // The result depends on the commit alone; DeleteBLOB's outcome is not checked.
  return scope.Commit();
}
