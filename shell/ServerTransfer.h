#pragma once
// Moving a data folder's stores onto a server and back.
//
// The import copies what the files hold, not what a program would make of
// it: every slot of the eight record files as its bytes (erased slots too,
// so that slots are reused as they would have been), every text of the two
// blob files as its bytes with its ID, the last record and text IDs and the
// program password. Everything goes in one transaction, so a failure or
// "Storno" leaves the database as empty as it was.
//
// The export writes the files the files engine opens as its own: each
// record file in one segment of the table's full width, each blob file made
// by the blob table itself, all in a temporary folder beside the target that
// takes the target's name only when every file is complete.

#include <cstdint>
#include <functional>
#include <string>

class TServerConnection;

struct TTransferReport {
  std::function<void(const std::string& line)> log;
  std::function<void(double fraction)> progress;  // 0..1
  std::function<bool()> cancelled;                // true stops (and undoes) the transfer
};

struct TTransferResult {
  bool ok = false;
  bool cancelled = false;
  std::string error;  // Czech, why it failed; never a password
  int64_t records = 0;  // live records of all tables
  int64_t texts = 0;
};

// The record tables of a data folder: tag and file names (the blob file ""
// for the tables without texts).
struct TStoreFiles {
  const char* tag;
  const char* recordFile;
  const char* blobFile;
};
extern const TStoreFiles kStoreFiles[8];

// Loads the stores of `folder` (host path) into the database of
// `connection`, which must hold no store data yet. Refuses a folder whose
// files the program has open, a damaged store file and a non-empty database,
// each with its Czech reason.
// `lockedByUs`: the folder is the one this program has open (and locked);
// nothing else can write it, and this program writes nothing while the
// transfer runs in its modal window.
TTransferResult ImportFolderToServer(const std::string& folder, TServerConnection& connection,
                                     const TTransferReport& report, bool lockedByUs = false);

// Writes the stores of the database into the new data folder `folder` (host
// path). A folder that exists and is not empty is never written into.
TTransferResult ExportServerToFolder(TServerConnection& connection, const std::string& folder,
                                     const TTransferReport& report);
