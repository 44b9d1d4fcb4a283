#pragma once
// A database folder as the garvelctl commands open it: the eight stores on
// the real file system, read-only unless asked otherwise.

#include <string>

#include <cstdio>

#include "documents/DocumentStore.h"
#include "servicebook/Stores.h"
#include "settings/Config.h"
#include "settings/InstallationName.h"
#include "storage/FileSystemSetup.h"
#include "storage/RealFileSystem.h"

// `garvelctl --server CONNINFO ...`: the stores are on that server instead
// of the folder ("" for the folder's own files).
inline std::string& CtlServerConninfo() {
  static std::string conninfo;
  return conninfo;
}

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
    if (!CtlServerConninfo().empty()) return OpenOnServer(options, fresh ? ini : "", name);
    if (!OpenStores(stores, fs, dir, options)) return false;
    if (readOnly) return true;
    if (!stores.writeRefusal.empty()) {
      stores.CloseAll();
      return false;
    }
    if (fresh) StoreInstallationName(ini, name);
    return true;
  }

 private:
  bool OpenOnServer(TStoreOpenOptions options, const std::string& newNameIni, const std::string& name) {
    options.showMessages = false;
    std::shared_ptr<TServerConnection> connection;
    try {
      connection = std::make_shared<TServerConnection>(CtlServerConninfo());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return false;
    }
    if (!OpenServerStores(stores, connection, options)) {
      std::fprintf(stderr, "%s\n", stores.openFailure.c_str());
      return false;
    }
    // Documents of several seats are numbered by the server.
    SetDocumentNumberServer(connection);
    if (!newNameIni.empty()) StoreInstallationName(newNameIni, name);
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
    SetDocumentNumberServer(nullptr);
    db.stores.CloseAll();
    TeardownFileSystems();
  }
  TDatabaseFolder db;
};
