#pragma once
// The tables that hold the stores on the server. One row per slot of a
// record table keeps the record's bytes exactly as the files hold them, so
// that everything above the stores decodes them unchanged and the files can
// be written back identical; one row per text keeps the bytes of the blob
// files' texts (Windows-1250).
//
//   garvel_meta(key, value)                 'format' = kServerFormat
//   garvel_tables(tbl, width, password_set, password_hash)
//   sequences garvel_id_<tag> (record IDs, last issued = the files' last
//   ID) and garvel_blob_car, garvel_blob_rec (text IDs, starting at 2 as
//   the blob files' do)
//   garvel_rows(tbl, slot, id, car_id, head, data, rev)
//       slot: position in the table's order; id -1 marks an erased slot,
//       kept and reused as the files reuse theirs. car_id: the vehicle of a
//       service record (-1 elsewhere). head: the fixed fields a scan needs
//       (service records only). rev: from the sequence garvel_rev, new on
//       every write, so a seat can fetch what changed since it last looked.
//   garvel_blobs(tbl, id, data, rev)        texts of CAR and REC
//   garvel_vehicle_versions(car_id, version) one per vehicle, raised by every
//       committed save of the vehicle's records
//   garvel_counters(name, value)            document numbers

#include <string>

#include "storage/ServerConnection.h"

inline constexpr const char* kServerFormat = "1";
inline constexpr const char* kServerTableTags[] = {"CAR", "REC", "CUS", "MAN", "MOD", "ENG", "GRP", "STP"};

// The sequences of a table's record IDs and of its texts' IDs.
std::string ServerIdSequence(const std::string& tag);
std::string ServerBlobSequence(const std::string& tag);

// Creates the tables on a database that has none of them yet, or checks
// that an existing one has our format. Safe when several seats start at
// once. Raises EServerError.
void EnsureServerSchema(TServerConnection& connection);

// True when the database holds no record and no text of any store (the
// tables may exist): what a folder may be loaded into.
bool ServerDatabaseEmpty(TServerConnection& connection);
