#pragma once
// A database folder as the garvelctl commands open it: the eight stores on
// the real file system, read-only unless asked otherwise.

#include <string>

#include "shell/Config.h"
#include "shell/InstallationName.h"
#include "shell/Stores.h"
#include "storage/FileSystemSetup.h"
#include "storage/RealFileSystem.h"

struct TDatabaseFolder {
  std::string dir;  // with a trailing "/"
  CRealFileSystem fs;
  TStoreSet stores;

  explicit TDatabaseFolder(std::string folder) : dir(std::move(folder)) {
    if (dir.empty() || dir.back() != '/') dir += '/';
  }
  // False when the vehicle or record store cannot be opened (reported), and
  // for writing also when a damaged store file makes the folder read-only
  // (the reason has been said).
  bool Open(bool readOnly = true) {
    TStoreOpenOptions options;
    options.readOnly = readOnly;
    // What this command creates carries the folder's installation name; a
    // folder without one gets it, stored once the folder is open for writing.
    const std::string ini = dir + "garvconf.ini";
    std::string name = ReadInstallationName(ini);
    const bool fresh = name.empty() && !readOnly;
    if (fresh) name = NewInstallationName();
    if (!name.empty()) options.userName = name;
    if (!OpenStores(stores, fs, dir, options)) return false;
    if (readOnly) return true;
    if (!stores.writeRefusal.empty()) {
      stores.CloseAll();
      return false;
    }
    if (fresh) StoreInstallationName(ini, name);
    return true;
  }
};

// The database folder as the program's data folder: its settings, templates
// that override the shipped ones, and its document folders.
class TDataFolderSession {
 public:
  // The data folders of the file system are mounted only by absolute names.
  explicit TDataFolderSession(const std::string& folder) : db(AbsoluteFolder(folder)) {
    TFileSystemFolders f = DefaultFileSystemFolders();
    f.userData = db.dir;
    f.commonData = db.dir + ".garvel-no-common-folder/";
    SetupFileSystems(f, false);
    LoadDefaults(Config());
    LoadConfig(Config());
    ApplyConfig(Config());
  }
  ~TDataFolderSession() {
    db.stores.CloseAll();
    TeardownFileSystems();
  }
  TDatabaseFolder db;
};
