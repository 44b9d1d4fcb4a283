/*
 * Opens the program's stores as one set, either from a folder of files or over a server
 * connection. The vehicle and record stores are opened first, and either failing ends the open
 * with false and a message in openFailure. Each of the six catalogue stores that fails is left as
 * a null pointer with a message, and opening still returns true. For file stores, one damaged file
 * makes every store refuse writes. On a server, RefreshStores later pulls each store's changes,
 * and CatalogueOf lends the catalogue stores while the set keeps owning them.
 */
#include "servicebook/Stores.h"

#include "catalogues/CatalogueRecords.h"
#include "catalogues/ContactRecord.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "storage/ServerSchema.h"

namespace {

// Builds the zero-filled bytes of one record of the given width: the record is initialised, then
// encoded into the buffer. The result is passed as the default to every catalogue store.
template <typename R, typename Init, typename Encode>
std::string DefaultRecord(int width, Init init, Encode encode) {
  R r;
  init(r);
  std::string bytes(static_cast<size_t>(width), '\0');
  encode(r, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

// The file lock of another writer says who holds the data; anything else
// keeps the store's own message.
std::string OpenFailureText(const std::exception& e, const std::string& store, const std::string& message) {
  const std::string what = e.what();
  const std::string busy = "File is being written by another program: ";
  // rfind at position 0 is a prefix test. Only the lock message is rewritten, and the file name
  // that follows the prefix is quoted to the user.
  if (what.rfind(busy, 0) != 0) return message;
  return "Databázi " + store + " právě používá jiný program (spuštěný program Garvel nebo příkaz garvelctl) - soubor \"" +
         what.substr(busy.size()) + "\". Zkuste to znovu, až skončí.";
}

void Report(const TStoreOpenOptions& options, const std::string& message) {
  // Without showMessages nothing is shown; callers then rely on the return value or openFailure.
  if (options.showMessages) ShowMessage("Chyba", message, TMsgIcon::Error);
}

std::unique_ptr<TCustomDb> OpenPlain(IFileSystem& fs, const std::string& folder, const char* file, int width,
                                     const std::string& def, const char* tag, const char* message,
                                     const TStoreOpenOptions& options) {
  auto db = std::make_unique<TCustomDb>();
  try {
    db->Create(S_FileName{folder + file, &fs}, width, def, options.userName, tag, options.readOnly);
    return db;
  } catch (const std::exception&) {
    Report(options, message);
    return nullptr;
  }
}

// The first damaged file of the set, "" when all are sound.
std::string FirstDamaged(TStoreSet& s) {
  // Checked in a fixed order: the vehicle store and its blobs, then the records and their blobs,
  // then the catalogues. Only the first damaged path is named.
  if (s.cars) {
    if (!s.cars->Damage().empty()) return s.cars->MainPath();
    if (!s.cars->Blobs().Damage().empty()) return s.cars->Blobs().Path();
  }
  if (s.records) {
    if (!s.records->Damage().empty()) return s.records->MainPath();
    if (!s.records->Blobs().Damage().empty()) return s.records->Blobs().Path();
  }
  for (TCustomDb* db : {s.customers.get(), s.manufacturers.get(), s.models.get(), s.engines.get(), s.concerns.get(),
                        s.subtypes.get()})
    if (db && !db->Damage().empty()) return db->MainPath();
  return "";
}

// One damaged file stops every write: a vehicle, its records and their texts
// are saved together, and half of such a save would be worse than none.
void RefuseAllWrites(TStoreSet& s, const std::string& reason) {
  // The set keeps the reason for its own checks. The blob files refuse writes without one.
  s.writeRefusal = reason;
  for (TCustomDb* db : {static_cast<TCustomDb*>(s.cars.get()), static_cast<TCustomDb*>(s.records.get()),
                        s.customers.get(), s.manufacturers.get(), s.models.get(), s.engines.get(), s.concerns.get(),
                        s.subtypes.get()})
    if (db) db->RefuseWrites(reason);
  if (s.cars) s.cars->Blobs().RefuseWrites();
  if (s.records) s.records->Blobs().RefuseWrites();
}

}  // namespace

std::string DamagedStoreMessage(const std::string& file) {
  return "Soubor " + file + " je poškozený; do databáze nelze zapisovat. Spusťte kontrolu a opravu.";
}

void TStoreSet::CloseAll() {
  for (TCustomDb* db : {static_cast<TCustomDb*>(cars.get()), static_cast<TCustomDb*>(records.get()), customers.get(),
                        manufacturers.get(), models.get(), engines.get(), concerns.get(), subtypes.get()})
    if (db) db->Close();
}

bool OpenStores(TStoreSet& s, IFileSystem& fs, const std::string& folder, const TStoreOpenOptions& options) {
  // Cleared first, so a failure from an earlier open does not linger after a successful one.
  s.openFailure.clear();
  auto name = [&](const char* file) { return S_FileName{folder + file, &fs}; };
  try {
    s.cars = std::make_unique<TCustomCarDb>();
    s.cars->Create(name("db_cars.dat"), name("db_cars_blob.dat"), options.userName, options.readOnly);
  } catch (const std::exception& e) {
    // Reset so a half-created store is not left in the set. Returning here means the records store
    // is never opened.
    s.cars.reset();
    s.openFailure = OpenFailureText(e, "vozidel", "Nemohu otevřít databázi vozidel.");
    Report(options, s.openFailure);
    return false;
  }
  try {
    s.records = std::make_unique<TCustomRecDb>();
    s.records->Create(name("db_records.dat"), name("db_rec_blob.dat"), options.userName, options.readOnly);
  } catch (const std::exception& e) {
    s.records.reset();
    s.openFailure = OpenFailureText(e, "záznamů", "Nemohu otevřít databázi záznamů.");
    Report(options, s.openFailure);
    return false;
  }
  // Catalogue failures only report; they leave the member null and opening goes on.
  s.customers = OpenPlain(fs, folder, "db_customers.dat", kContactWidth,
                          DefaultRecord<TContactRecord>(kContactWidth, InitContactDefault, EncodeContact), "CUS",
                          "Nemohu otevřít databázi zákazníků.", options);
  s.manufacturers = OpenPlain(fs, folder, "db_manufac.dat", kManufacturerWidth,
                              DefaultRecord<TManufacturerRecord>(kManufacturerWidth, InitManufacturer, EncodeManufacturer),
                              "MAN", "Nemohu otevřít databázi výrobců.", options);
  s.models = OpenPlain(fs, folder, "db_models.dat", kModelWidth,
                       DefaultRecord<TModelRecord>(kModelWidth, InitModel, EncodeModel), "MOD",
                       "Nemohu otevřít databázi modelů.", options);
  s.engines = OpenPlain(fs, folder, "db_engines.dat", kEngineWidth,
                        DefaultRecord<TEngineRecord>(kEngineWidth, InitEngine, EncodeEngine), "ENG",
                        "Nemohu otevřít databázi motorů.", options);
  s.concerns = OpenPlain(fs, folder, "db_concerns.dat", kConcernWidth,
                         DefaultRecord<TConcernRecord>(kConcernWidth, InitConcern, EncodeConcern), "GRP",
                         "Nemohu otevřít databázi koncernů.", options);
  s.subtypes = OpenPlain(fs, folder, "db_subtypes.dat", kSubTypeWidth,
                         DefaultRecord<TSubTypeRecord>(kSubTypeWidth, InitSubType, EncodeSubType), "STP",
                         "Nemohu otevřít databázi modelových podtypů.", options);
  // Cleared before the damage check, so reopening a sound set lifts an earlier refusal.
  s.writeRefusal.clear();
  const std::string damaged = FirstDamaged(s);
  if (!damaged.empty()) {
    RefuseAllWrites(s, DamagedStoreMessage(damaged));
    // The refusal is shown only when reportDamage is set as well as showMessages.
    if (options.reportDamage) Report(options, s.writeRefusal);
  }
  return true;
}

namespace {

std::unique_ptr<TCustomDb> OpenPlainOnServer(const std::shared_ptr<TServerConnection>& connection, int width,
                                             const std::string& def, const char* tag, const char* message,
                                             const TStoreOpenOptions& options) {
  auto db = std::make_unique<TCustomDb>();
  try {
    db->OpenOnServer(connection, width, def, options.userName, tag, options.readOnly);
    return db;
  } catch (const std::exception& e) {
    // The log gets the exception text, while the dialog shows only the store's message.
    LogError(std::string(message) + " " + e.what(), false);
    Report(options, message);
    return nullptr;
  }
}

}  // namespace

bool OpenServerStores(TStoreSet& s, std::shared_ptr<TServerConnection> connection, const TStoreOpenOptions& options) {
  s.openFailure.clear();
  s.writeRefusal.clear();
  // The connection is stored before any store opens, so it stays set even when opening fails.
  s.server = connection;
  auto fail = [&](const char* message, const std::exception& e) {
    s.openFailure = std::string(message) + " " + e.what();
    Report(options, s.openFailure);
    return false;
  };
  try {
    // Only a writer creates or updates the schema. Listening starts before the stores open, and a
    // failure here is reported under the vehicles' message.
    if (!options.readOnly) EnsureServerSchema(*connection);
    connection->Listen(kNotifyChannel);
  } catch (const std::exception& e) {
    return fail("Nemohu otevřít databázi vozidel.", e);
  }
  try {
    s.cars = std::make_unique<TCustomCarDb>();
    s.cars->OpenOnServer(connection, options.userName, options.readOnly);
  } catch (const std::exception& e) {
    s.cars.reset();
    return fail("Nemohu otevřít databázi vozidel.", e);
  }
  try {
    s.records = std::make_unique<TCustomRecDb>();
    s.records->OpenOnServer(connection, options.userName, options.readOnly);
  } catch (const std::exception& e) {
    s.records.reset();
    return fail("Nemohu otevřít databázi záznamů.", e);
  }
  s.customers = OpenPlainOnServer(connection, kContactWidth,
                                  DefaultRecord<TContactRecord>(kContactWidth, InitContactDefault, EncodeContact), "CUS",
                                  "Nemohu otevřít databázi zákazníků.", options);
  s.manufacturers = OpenPlainOnServer(
      connection, kManufacturerWidth,
      DefaultRecord<TManufacturerRecord>(kManufacturerWidth, InitManufacturer, EncodeManufacturer), "MAN",
      "Nemohu otevřít databázi výrobců.", options);
  s.models = OpenPlainOnServer(connection, kModelWidth, DefaultRecord<TModelRecord>(kModelWidth, InitModel, EncodeModel),
                               "MOD", "Nemohu otevřít databázi modelů.", options);
  s.engines = OpenPlainOnServer(connection, kEngineWidth,
                                DefaultRecord<TEngineRecord>(kEngineWidth, InitEngine, EncodeEngine), "ENG",
                                "Nemohu otevřít databázi motorů.", options);
  s.concerns = OpenPlainOnServer(connection, kConcernWidth,
                                 DefaultRecord<TConcernRecord>(kConcernWidth, InitConcern, EncodeConcern), "GRP",
                                 "Nemohu otevřít databázi koncernů.", options);
  s.subtypes = OpenPlainOnServer(connection, kSubTypeWidth,
                                 DefaultRecord<TSubTypeRecord>(kSubTypeWidth, InitSubType, EncodeSubType), "STP",
                                 "Nemohu otevřít databázi modelových podtypů.", options);
  // True even when some catalogue stores came back null.
  return true;
}

bool RefreshStores(TStoreSet& s) {
  // A file-backed set has no server, so nothing is refreshed and false is returned.
  if (!s.server) return false;
  bool changed = false;
  // Every store is refreshed, with no early stop; the result is true if any of them reported a
  // change.
  for (TCustomDb* db : {static_cast<TCustomDb*>(s.cars.get()), static_cast<TCustomDb*>(s.records.get()),
                        s.customers.get(), s.manufacturers.get(), s.models.get(), s.engines.get(), s.concerns.get(),
                        s.subtypes.get()})
    if (db && db->Refresh()) changed = true;
  return changed;
}

TCatalogue CatalogueOf(TStoreSet& s) {
  // The pointers stay owned by the set and are null for catalogues that failed to open.
  return TCatalogue{s.concerns.get(), s.manufacturers.get(), s.models.get(), s.engines.get(), s.subtypes.get()};
}
