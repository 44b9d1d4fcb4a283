/*
 * Mends a data folder whose stores report damage. It opens the stores, collects every record or
 * blob file with a damage report, reads each one whole and repairs it in memory. A blob repair
 * also lists the vehicles and records whose texts are lost or cut short. Only when every file is
 * mended does it write all repaired copies beside the originals as `.oprava`. Then, file by file,
 * it renames the original to a dated backup and moves the copy into its place; `TCloser` closes
 * the stores on every return after a successful open.
 */
#include "shell/StoreRepair.h"

#include <cstdio>
#include <functional>
#include <set>

#include "servicebook/Stores.h"
#include "storage/BlobRepair.h"
#include "storage/File.h"
#include "storage/NumberText.h"
#include "storage/SaveStages.h"

namespace {

// `mended` holds the repaired bytes until they are written. For a blob file, `blobRepair` is kept
// because `ListLostTexts` reads its ID lists.
struct TDamagedFile {
  std::string path;
  bool blob = false;
  std::string table;  // the record file's table name, for new global IDs
  std::vector<uint8_t> mended;
  TBlobRepair blobRepair;
};

// A negative size fails. An empty file succeeds with no bytes and no read at all.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  TFile f;
  f.Assign(path);
  if (!f.Open(TFile::Mode::Read)) {
    error = f.Error();
    return false;
  }
  const int64_t size = f.Size();
  bytes.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
  if (size < 0 || (size > 0 && !f.ReadAt(0, bytes.data(), bytes.size()))) {
    error = f.Error();
    return false;
  }
  return true;
}

// On any failure the partly written file is removed, so no half-written `.oprava` file is left
// behind.
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  TFile f;
  f.Assign(path);
  if (!f.Open(TFile::Mode::Create) || (!bytes.empty() && !f.WriteAt(0, bytes.data(), bytes.size())) || !f.Flush()) {
    error = f.Error();
    f.Close();
    std::remove(path.c_str());
    return false;
  }
  f.Close();
  return true;
}

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The vehicles and records whose texts the mended blob file lacks or holds
// cut short.
void ListLostTexts(TStoreSet& s, const TDamagedFile& file, bool vehicles, std::vector<std::string>& out) {
  // `state` returns null for a text that is intact. For a text that is lost or cut, it returns the
  // phrase describing the loss; an ID ≤ 0 counts as lost.
  const std::set<int32_t> present(file.blobRepair.blobIds.begin(), file.blobRepair.blobIds.end());
  const std::set<int32_t> cut(file.blobRepair.cutBlobs.begin(), file.blobRepair.cutBlobs.end());
  auto state = [&](int32_t blob) -> const char* {
    if (blob <= 0 || !present.count(blob)) return "nelze obnovit";
    if (cut.count(blob)) return "je zkrácený (konec souboru chybí)";
    return nullptr;
  };
  TCustomDb& db = vehicles ? static_cast<TCustomDb&>(*s.cars) : static_cast<TCustomDb&>(*s.records);
  std::string bytes;
  for (int slot = 0; slot < db.Count(); ++slot) {
    const int32_t id = db.IDAt(slot);
    // Erased slots, and records that cannot be read, are skipped.
    if (id < 0 || !db.ReadRecord(id, bytes)) continue;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
    if (vehicles) {
      Tautomobil v;
      DecodeVehicle(p, v);
      if (const char* what = state(v.commentsBLOBID))
        out.push_back("vozidlo " + v.tag + " (ID " + DotInteger(id) + "): text poznámek " + what);
    } else {
      TzaznamDb r;
      DecodeRecord(p, r);
      const std::string owner = "záznam ID " + DotInteger(id) + " vozidla ID " + DotInteger(r.carID);
      if (const char* what = state(r.popisBLOBID)) out.push_back(owner + ": text popisu " + what);
      if (const char* what = state(r.materialBLOBID)) out.push_back(owner + ": text materiálu " + what);
    }
  }
}

}  // namespace

TFolderRepair RepairDataFolder(IFileSystem& fs, const std::string& folder, const std::string& userName,
                               const std::string& stamp) {
  TFolderRepair result;
  TStoreSet s;
  TStoreOpenOptions options;
  options.userName = userName;
  options.showMessages = false;
  if (!OpenStores(s, fs, folder, options)) {
    s.CloseAll();
    result.message = s.openFailure.empty() ? "Databázi ve složce " + folder + " nelze otevřít." : s.openFailure;
    return result;
  }
  // Closes the stores on every return from here on. When the open fails, `CloseAll` is called by
  // hand above instead.
  struct TCloser {
    TStoreSet& s;
    ~TCloser() { s.CloseAll(); }
  } closer{s};
  // Without a write refusal, nothing was found damaged and no file is touched.
  if (s.writeRefusal.empty()) {
    result.outcome = TRepairOutcome::Sound;
    return result;
  }
  std::vector<TDamagedFile> damaged;
  auto add = [&](const std::string& damage, const std::string& path, bool blob, const std::string& table) {
    if (!damage.empty()) damaged.push_back(TDamagedFile{path, blob, table, {}, {}});
  };
  // `cars` and `records` are dereferenced without a check, while the other six stores are skipped
  // when null.
  add(s.cars->Damage(), s.cars->MainPath(), false, s.cars->TableName());
  add(s.cars->Blobs().Damage(), s.cars->Blobs().Path(), true, "");
  add(s.records->Damage(), s.records->MainPath(), false, s.records->TableName());
  add(s.records->Blobs().Damage(), s.records->Blobs().Path(), true, "");
  for (TCustomDb* db : {s.customers.get(), s.manufacturers.get(), s.models.get(), s.engines.get(), s.concerns.get(),
                        s.subtypes.get()})
    if (db) add(db->Damage(), db->MainPath(), false, db->TableName());

  for (TDamagedFile& f : damaged) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWhole(f.path, bytes, error)) {
      result.message = "Soubor " + f.path + " nelze přečíst (" + error + "). Nic nebylo změněno.";
      return result;
    }
    std::vector<std::string> changes;
    if (f.blob) {
      f.blobRepair = RepairBlobFile(bytes);
      if (!f.blobRepair.ok) {
        result.message = "Soubor " + f.path + " nelze opravit: " + f.blobRepair.refusal + ". Nic nebylo změněno.";
        return result;
      }
      f.mended = std::move(f.blobRepair.bytes);
      changes = f.blobRepair.changes;
      // The file is matched by path to decide whether its texts belong to vehicles or to records.
      ListLostTexts(s, f, f.path == s.cars->Blobs().Path(), result.lostTexts);
    } else {
      const std::string table = f.table;
      // New IDs become text of the form table, colon, user, hyphen, then the ID in eight hex
      // digits. For example, table "T", user "u" and ID 255 give "T:u-000000FF".
      TRecordRepair r = RepairRecordFile(bytes, [&](int32_t id) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", static_cast<uint32_t>(id));
        return table + ":" + userName + "-" + hex;
      });
      if (!r.ok) {
        result.message = "Soubor " + f.path + " nelze opravit: " + r.refusal + ". Nic nebylo změněno.";
        return result;
      }
      f.mended = std::move(r.bytes);
      changes = r.changes;
    }
    for (const std::string& c : changes) result.lines.push_back(FileName(f.path) + ": " + c);
  }

  // Every mended file complete on disk before any old one moves.
  for (size_t i = 0; i < damaged.size(); ++i) {
    std::string error;
    if (!WriteWhole(damaged[i].path + ".oprava", damaged[i].mended, error)) {
      for (size_t j = 0; j < i; ++j) std::remove((damaged[j].path + ".oprava").c_str());
      result.message = "Opravený soubor " + damaged[i].path + ".oprava se nepodařilo zapsat (" + error +
                       "). Nic nebylo změněno.";
      return result;
    }
  }
  CrashPoint("repair-written");
  for (size_t i = 0; i < damaged.size(); ++i) {
    const std::string& path = damaged[i].path;
    const std::string backup = path + ".pred-opravou-" + stamp;
    // If renaming the original fails, the outcome is `Failed` and the mended copies stay beside
    // the originals as `.oprava`.
    if (std::rename(path.c_str(), backup.c_str()) != 0) {
      result.outcome = TRepairOutcome::Failed;
      result.message = "Soubor " + path + " se nepodařilo přejmenovat na " + backup + ". Opravené soubory zůstávají " +
                       "vedle původních s příponou .oprava.";
      return result;
    }
    // If the mended copy cannot take the original's place, the original is renamed back from its
    // backup.
    if (std::rename((path + ".oprava").c_str(), path.c_str()) != 0) {
      std::rename(backup.c_str(), path.c_str());
      result.outcome = TRepairOutcome::Failed;
      result.message = "Opravený soubor " + path + ".oprava se nepodařilo dát na místo původního.";
      return result;
    }
    result.backups.push_back(backup);
  }
  result.outcome = TRepairOutcome::Repaired;
  return result;
}
