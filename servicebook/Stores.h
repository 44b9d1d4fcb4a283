#pragma once
// The eight stores the program keeps open, opened in the start-up order:
// vehicles, service records, customers, makes, models, engines, concerns,
// subtypes. Without the vehicle or record store nothing can run; without
// another store the program goes on and the functions that need it fail.

#include <memory>
#include <string>

#include "catalogues/CatalogueStores.h"
#include "storage/CarDb.h"
#include "storage/RecDb.h"

struct TStoreSet {
  // The server that holds the stores; null when they are files.
  std::shared_ptr<TServerConnection> server;
  std::unique_ptr<TCustomCarDb> cars;
  std::unique_ptr<TCustomRecDb> records;
  std::unique_ptr<TCustomDb> customers;
  std::unique_ptr<TCustomDb> manufacturers;
  std::unique_ptr<TCustomDb> models;
  std::unique_ptr<TCustomDb> engines;
  std::unique_ptr<TCustomDb> concerns;
  std::unique_ptr<TCustomDb> subtypes;

  // Set when a store file is structurally damaged: every store is then open
  // for reading only and this says why, for every refused write.
  std::string writeRefusal;
  // Why the vehicle or record store could not be opened (as reported).
  std::string openFailure;

  void CloseAll();
};

// "Soubor <file> je poškozený; do databáze nelze zapisovat. Spusťte kontrolu
// a opravu."
std::string DamagedStoreMessage(const std::string& file);

// The catalogue stores of the set (not owning).
TCatalogue CatalogueOf(TStoreSet& stores);

struct TStoreOpenOptions {
  std::string userName = "<username>";
  bool readOnly = false;
  // Message boxes for stores that cannot be opened ("Nemohu otevřít ...").
  bool showMessages = true;
  // With showMessages, also the one message that a damaged file makes the
  // set read-only; a caller that says it together with more turns it off.
  bool reportDamage = true;
};

// Opens the stores whose files are `folder` + file name on `fileSystem`
// (an empty folder on the virtual file system for the program's own data).
// False when the vehicle or the record store cannot be opened; the stores
// opened so far stay open. A failing optional store stays null. A damaged
// store file makes the whole set read-only (writeRefusal), reported once.
bool OpenStores(TStoreSet& stores, IFileSystem& fileSystem, const std::string& folder,
                const TStoreOpenOptions& options);

// Opens the eight stores on a database server through `connection`: makes
// the tables on an empty database, listens for other seats' saves
// (kNotifyChannel). The same results and messages as OpenStores; a server
// error while opening the vehicle or record store adds its reason to
// openFailure ("Nemohu otevřít databázi vozidel. <reason>").
bool OpenServerStores(TStoreSet& stores, std::shared_ptr<TServerConnection> connection,
                      const TStoreOpenOptions& options);

// Brings what other seats saved into every store of a set on a server
// (after a notification, before a list is filled again); true when
// anything changed. Nothing on files.
bool RefreshStores(TStoreSet& stores);
