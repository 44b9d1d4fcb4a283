// garvel_server_peer: the stores of a data folder on a PostgreSQL server
// beside the same folder's files, measured in one run with the wall clock
// (the server's work happens in another process, so the processor time of
// this one would leave it out).
//
//   garvel_server_peer load FOLDER CONNINFO      copies the folder's stores into an empty database,
//                                                row by row as the stores keep them (for measuring)
//   garvel_server_peer compare FOLDER CONNINFO   times the same jobs on both engines
//
// The jobs: opening the eight stores, the vehicle list, the records window
// of the vehicle with the most records, saving that vehicle after one
// change, the reminders scan and the daily statistics of the last year.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "servicebook/RecordList.h"
#include "servicebook/Reminders.h"
#include "servicebook/VehicleSave.h"
#include "shell/Stores.h"
#include "shell/VehicleList.h"
#include "statistics/DailyStatistics.h"
#include "storage/DateTime.h"
#include "storage/FileOps.h"
#include "storage/NumberText.h"
#include "storage/RealFileSystem.h"
#include "storage/ServerSchema.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

std::string Dir(std::string d) {
  if (d.empty() || d.back() != '/') d += '/';
  return d;
}

int Load(const std::string& folder, const std::string& conninfo) {
  CRealFileSystem fs;
  TStoreSet files;
  TStoreOpenOptions options;
  options.readOnly = true;
  options.showMessages = false;
  if (!OpenStores(files, fs, folder, options)) {
    std::fprintf(stderr, "%s\n", files.openFailure.c_str());
    return 1;
  }
  TServerConnection c(conninfo);
  EnsureServerSchema(c);
  if (!ServerDatabaseEmpty(c)) {
    std::fprintf(stderr, "Databáze na serveru není prázdná.\n");
    return 1;
  }
  auto t = Clock::now();
  TServerTransaction tx(c);
  struct TTable {
    const char* tag;
    TCustomDb* db;
    TBLOBTable* blobs;
  } tables[] = {{"CAR", files.cars.get(), &files.cars->Blobs()},
                {"REC", files.records.get(), &files.records->Blobs()},
                {"CUS", files.customers.get(), nullptr},
                {"MAN", files.manufacturers.get(), nullptr},
                {"MOD", files.models.get(), nullptr},
                {"ENG", files.engines.get(), nullptr},
                {"GRP", files.concerns.get(), nullptr},
                {"STP", files.subtypes.get(), nullptr}};
  long rows = 0, texts = 0;
  for (const TTable& table : tables) {
    if (!table.db) continue;
    const std::string tag = table.tag;
    c.Exec("INSERT INTO garvel_tables (tbl, width) VALUES ($1, $2)",
           {TServerParam::Text(tag), TServerParam::Int(table.db->RecordWidth())});
    std::string bytes;
    for (int slot = 0; slot < table.db->Count(); ++slot) {
      if (!table.db->ReadSlot(slot, bytes)) throw EGarvelError("slot " + DotInteger(slot) + " of " + tag);
      const int32_t id = table.db->IDAt(slot);
      const std::string head = id >= 0 ? ServerRowHead(tag, bytes) : "";
      c.Exec("INSERT INTO garvel_rows (tbl, slot, id, car_id, head, data) VALUES ($1, $2, $3, $4, $5, $6)",
             {TServerParam::Text(tag), TServerParam::Int(slot), TServerParam::Int(id),
              TServerParam::Int(id >= 0 ? ServerRowCarID(tag, bytes) : -1),
              head.empty() ? TServerParam::Null() : TServerParam::Bytes(head), TServerParam::Bytes(bytes)});
      ++rows;
    }
    if (table.db->LastID() > 0)
      c.Exec("SELECT setval('" + ServerIdSequence(tag) + "', $1)", {TServerParam::Int(table.db->LastID())});
    if (!table.blobs) continue;
    // Every text: the blob IDs up to the last issued that have a first block.
    for (int32_t id = 2; id <= table.blobs->LastID(); ++id) {
      const int32_t length = table.blobs->BLOBLength(id);
      if (length < 0) continue;
      std::string text(static_cast<size_t>(length), '\0');
      if (length > 0 && table.blobs->LoadBLOB(id, text.data(), length) != length) continue;
      c.Exec("INSERT INTO garvel_blobs (tbl, id, data) VALUES ($1, $2, $3)",
             {TServerParam::Text(tag), TServerParam::Int(id), TServerParam::Bytes(text)});
      ++texts;
    }
    c.Exec("SELECT setval('" + ServerBlobSequence(tag) + "', $1)", {TServerParam::Int(table.blobs->LastID())});
  }
  tx.Commit();
  c.ExecScript("ANALYZE");
  std::printf("%ld řádků, %ld textů za %s s\n", rows, texts, DotFixed(Ms(t) / 1000, 1).c_str());
  return 0;
}

struct TFigures {
  double open = 0, list = 0, window = 0, save = 0, reminders = 0, daily = 0;
  size_t windowRecords = 0, listRows = 0, reminderRows = 0;
};

TFigures Measure(const std::function<bool(TStoreSet&)>& open) {
  TFigures f;
  TStoreSet s;
  auto t = Clock::now();
  if (!open(s)) throw EGarvelError("Nelze otevřít: " + s.openFailure);
  f.open = Ms(t);
  TVehicleList list;
  t = Clock::now();
  list.Load(*s.cars, s.customers.get(), Today);
  f.list = Ms(t);
  // The vehicle with the most records.
  int32_t largest = -1;
  size_t most = 0;
  for (int slot = 0; slot < s.cars->Count(); ++slot) {
    const int32_t id = s.cars->IDAt(slot);
    if (id >= 0 && s.records->RecordCountOf(id) > most) {
      most = s.records->RecordCountOf(id);
      largest = id;
    }
  }
  TRecordListSettings settings;
  settings.today = Today();
  Tautomobil v;
  AZaznamy recs;
  const int rounds = 20;
  t = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    s.cars->LoadCar(largest, v);
    s.records->LoadCarRecords(largest, recs);
    BuildRecordList(recs, "", settings);
  }
  f.window = Ms(t) / rounds;
  f.windowRecords = recs.size();
  for (int i = 0; i < rounds; ++i) {
    recs[static_cast<size_t>(i) % recs.size()].description += " ";
    t = Clock::now();
    SaveVehicleAndRecords(*s.cars, *s.records, v, recs);
    f.save += Ms(t) / rounds;
  }
  TReminderScanSettings scan;
  scan.today = Today();
  t = Clock::now();
  f.reminderRows = ScanReminders(*s.cars, *s.records, s.customers.get(), scan).size();
  f.reminders = Ms(t);
  t = Clock::now();
  ComputeDailyStatistics(TDailySources{*s.records, *s.cars, s.customers.get()}, 0, Today() - 365, Today(), "Kč");
  f.daily = Ms(t);
  s.CloseAll();
  return f;
}

int Compare(const std::string& folder, const std::string& conninfo) {
  CRealFileSystem fs;
  // The save changes the data: the files are measured on a copy.
  const std::string copy = MakeTempFolder();
  if (copy.empty() || !CopyTree(S_FileName{folder, &fs}, S_FileName{copy, &fs})) return 1;
  TStoreOpenOptions options;
  options.showMessages = false;
  const TFigures files = Measure([&](TStoreSet& s) { return OpenStores(s, fs, Dir(copy), options); });
  fs.DeleteDirectory(copy);
  const TFigures server = Measure([&](TStoreSet& s) {
    return OpenServerStores(s, std::make_shared<TServerConnection>(conninfo), options);
  });
  auto row = [](const char* what, double a, double b) {
    std::printf("%-44s %10s ms %10s ms\n", what, DotFixed(a, 1).c_str(), DotFixed(b, 1).c_str());
  };
  std::printf("%-44s %13s %13s\n", "(čas na hodinách)", "soubory", "server");
  row("otevření osmi databází", files.open, server.open);
  row("seznam vozidel (načtení a řazení)", files.list, server.list);
  row(("okno záznamů (" + DotInteger(files.windowRecords) + " záznamů)").c_str(), files.window, server.window);
  row("uložení vozidla se záznamy po 1 změně", files.save, server.save);
  row("upozornění na plánovaný servis", files.reminders, server.reminders);
  row("denní statistiky za rok", files.daily, server.daily);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string(argv[1]) == "load") return Load(Dir(argv[2]), argv[3]);
    if (argc == 4 && std::string(argv[1]) == "compare") return Compare(Dir(argv[2]), argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "Použití: garvel_server_peer load|compare SLOŽKA CONNINFO\n");
  return 2;
}
