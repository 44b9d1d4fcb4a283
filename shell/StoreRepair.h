#pragma once
// Repair of a data folder whose store files are structurally damaged (the
// folder then opens read-only). The stores are opened for writing first, so
// that nobody else has them while the repair runs; each damaged file is
// mended in memory (storage/BlobRepair.h) and written beside the old one as
// "<file>.oprava"; only when every mended file is complete on disk are the
// old files renamed to "<file>.pred-opravou-<stamp>" (kept as the backup)
// and the mended ones put in their places. A file that cannot be mended
// leaves the whole folder untouched.

#include <string>
#include <vector>

#include "storage/FileSystem.h"

enum class TRepairOutcome {
  Sound,     // nothing damaged: nothing written
  Repaired,  // the mended files are in place
  Refused,   // a file cannot be mended, or the folder is in use: nothing changed
  Failed,    // writing or swapping failed (what happened is in `message`)
};

struct TFolderRepair {
  TRepairOutcome outcome = TRepairOutcome::Refused;
  std::string message;             // the reason, for Refused and Failed
  std::vector<std::string> lines;  // what was mended, file by file
  // The texts the mended table cannot give back whole, by the vehicle or
  // record that names them.
  std::vector<std::string> lostTexts;
  std::vector<std::string> backups;  // the old files, as renamed
};

// `folder` ends with "/"; `stamp` (e.g. "20261213-174500") names the backups.
TFolderRepair RepairDataFolder(IFileSystem& fs, const std::string& folder, const std::string& userName,
                               const std::string& stamp);
