// garvel_server_peer: the stores of a data folder on a PostgreSQL server
// beside the same folder's files, measured in one run: the wall clock, and
// the processor time of this process together with the server's process.
//
//   garvel_server_peer load FOLDER CONNINFO      copies the folder's stores into an empty database,
//                                                row by row as the stores keep them (for measuring)
//   garvel_server_peer compare FOLDER CONNINFO [ROUNDS]
//                                                times the same jobs on both engines, ROUNDS
//                                                times each (default 1), and gives the medians
//
// The jobs: opening the eight stores, the vehicle list, the records window
// of the vehicle with the most records, saving that vehicle after one
// change, the reminders scan and the daily statistics of the last year.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "servicebook/RecordList.h"
#include "servicebook/Reminders.h"
#include "servicebook/Stores.h"
#include "servicebook/VehicleSave.h"
#include "shell/VehicleList.h"
#include "statistics/DailyStatistics.h"
#include "storage/DateTime.h"
#include "storage/FileOps.h"
#include "storage/NumberText.h"
#include "storage/RealFileSystem.h"
#include "storage/SaveStages.h"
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
  c.ExecScript("VACUUM ANALYZE");
  std::printf("%ld řádků, %ld textů za %s s\n", rows, texts, DotFixed(Ms(t) / 1000, 1).c_str());
  return 0;
}

// One job's cost: the wall clock, and the processor time of this process
// plus that of the server process serving its connection (a local server:
// its /proc entry is readable), which a busy machine disturbs far less.
struct TCost {
  double wall = 0, cpu = 0;
};

double ProcessCpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The processor time of another process of this machine, 0 when it cannot be read.
double OtherProcessCpuMs(int pid) {
  if (pid <= 0) return 0;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the command's name, which may hold spaces: state is the 3rd.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int n = 3; fields >> field; ++n) {
    if (n == 14) utime = std::strtod(field.c_str(), nullptr);
    if (n == 15) {
      stime = std::strtod(field.c_str(), nullptr);
      break;
    }
  }
  return (utime + stime) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

class TMeter {
 public:
  explicit TMeter(const int& serverPid) : serverPid_(serverPid) {}
  void Start() {
    wall_ = Clock::now();
    cpu_ = ProcessCpuMs() + OtherProcessCpuMs(serverPid_);
  }
  TCost Stop(int rounds = 1) const {
    return {Ms(wall_) / rounds, (ProcessCpuMs() + OtherProcessCpuMs(serverPid_) - cpu_) / rounds};
  }

 private:
  const int& serverPid_;
  Clock::time_point wall_;
  double cpu_ = 0;
};

enum TJob { kOpen, kList, kWindow, kSave, kReminders, kDaily, kJobs };

struct TFigures {
  TCost cost[kJobs];
  size_t windowRecords = 0, listRows = 0, reminderRows = 0;
};

// The jobs as the desktop runs them: the start-up's opening, the main
// list's fill, the records window's load of the vehicle with the most
// records, its save after one change, the planned-service window's scan and
// the daily statistics of the last year.
TFigures Measure(const std::function<bool(TStoreSet&)>& open) {
  TFigures f;
  TStoreSet s;
  int serverPid = 0;  // known once the stores are open
  TMeter meter(serverPid);
  meter.Start();
  if (!open(s)) throw EGarvelError("Nelze otevřít: " + s.openFailure);
  if (s.server) serverPid = s.server->BackendPid();
  // The server process began with the opening: all its time counts.
  f.cost[kOpen] = meter.Stop();
  TVehicleList list;
  meter.Start();
  list.Load(*s.cars, s.customers.get(), Today);
  f.cost[kList] = meter.Stop();
  f.listRows = list.Rows().size();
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
  TVehicleVersions versions;
  const int rounds = 20;
  meter.Start();
  for (int i = 0; i < rounds; ++i) {
    s.cars->LoadCar(largest, v);
    s.records->LoadCarRecords(largest, recs);
    versions = VehicleVersionsOf(*s.cars, *s.records, largest);
    BuildRecordList(recs, "", settings);
  }
  f.cost[kWindow] = meter.Stop(rounds);
  f.windowRecords = recs.size();
  if (recs.empty()) throw EGarvelError("Žádné vozidlo nemá záznamy.");
  meter.Start();
  for (int i = 0; i < rounds; ++i) {
    recs[static_cast<size_t>(i) % recs.size()].description += " ";
    StoreEffectiveDates(recs, settings);
    if (SaveVehicleChecked(*s.cars, *s.records, v, recs, versions) != TVehicleSave::Saved)
      throw EGarvelError("Vozidlo se nepodařilo uložit.");
  }
  f.cost[kSave] = meter.Stop(rounds);
  TReminderScanSettings scan;
  scan.today = Today();
  meter.Start();
  f.reminderRows = ScanReminders(*s.cars, *s.records, s.customers.get(), scan).size();
  f.cost[kReminders] = meter.Stop();
  meter.Start();
  ComputeDailyStatistics(TDailySources{*s.records, *s.cars, s.customers.get()}, 0, Today() - 365, Today(), "Kč");
  f.cost[kDaily] = meter.Stop();
  s.CloseAll();
  return f;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Pads to `width` characters on screen (the captions are UTF-8).
std::string Padded(const std::string& text, size_t width, bool right) {
  size_t shown = 0;
  for (unsigned char ch : text) shown += (ch & 0xC0) != 0x80;
  const std::string fill(shown < width ? width - shown : 0, ' ');
  return right ? fill + text : text + fill;
}

int Compare(const std::string& folder, const std::string& conninfo, int rounds) {
  CRealFileSystem fs;
  // Each save is made durable, as the desktop makes it.
  SetDurableSaves(true);
  TStoreOpenOptions options;
  options.showMessages = false;
  std::vector<TFigures> files, server;
  for (int round = 0; round < rounds; ++round) {
    // The save changes the data: the files are measured on a copy.
    const std::string copy = MakeTempFolder();
    if (copy.empty() || !CopyTree(S_FileName{folder, &fs}, S_FileName{copy, &fs})) return 1;
    try {
      files.push_back(Measure([&](TStoreSet& s) { return OpenStores(s, fs, Dir(copy), options); }));
    } catch (...) {
      fs.DeleteDirectory(copy);
      throw;
    }
    fs.DeleteDirectory(copy);
    server.push_back(Measure([&](TStoreSet& s) {
      return OpenServerStores(s, std::make_shared<TServerConnection>(conninfo), options);
    }));
  }
  auto median = [](const std::vector<TFigures>& runs, int job, bool cpu) {
    std::vector<double> v;
    for (const TFigures& f : runs) v.push_back(cpu ? f.cost[job].cpu : f.cost[job].wall);
    return DotFixed(Median(v), 1);
  };
  const char* captions[kJobs] = {"otevření osmi databází", "seznam vozidel (načtení a řazení)", "",
                                 "uložení vozidla se záznamy po 1 změně", "upozornění na plánovaný servis",
                                 "denní statistiky za rok"};
  const std::string window = "okno záznamů (" + DotInteger(files[0].windowRecords) + " záznamů)";
  std::printf("medián z %d běhů, ms; procesor = tento proces + proces serveru\n", rounds);
  std::printf("%s%s%s%s%s\n", Padded("", 40, false).c_str(), Padded("soubory", 10, true).c_str(),
              Padded("server", 10, true).c_str(), Padded("procesor s.", 13, true).c_str(),
              Padded("procesor s.", 13, true).c_str());
  std::printf("%s%s%s%s%s\n", Padded("", 40, false).c_str(), Padded("(hodiny)", 10, true).c_str(),
              Padded("(hodiny)", 10, true).c_str(), Padded("soubory", 13, true).c_str(),
              Padded("server", 13, true).c_str());
  for (int job = 0; job < kJobs; ++job)
    std::printf("%s%s%s%s%s\n", Padded(job == kWindow ? window : captions[job], 40, false).c_str(),
                Padded(median(files, job, false), 10, true).c_str(), Padded(median(server, job, false), 10, true).c_str(),
                Padded(median(files, job, true), 13, true).c_str(), Padded(median(server, job, true), 13, true).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string(argv[1]) == "load") return Load(Dir(argv[2]), argv[3]);
    if ((argc == 4 || argc == 5) && std::string(argv[1]) == "compare") {
      const int rounds = argc == 5 ? std::atoi(argv[4]) : 1;
      if (rounds < 1 || rounds > 50) {
        std::fprintf(stderr, "Počet běhů musí být 1 až 50.\n");
        return 2;
      }
      return Compare(Dir(argv[2]), argv[3], rounds);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "Použití: garvel_server_peer load SLOŽKA CONNINFO | compare SLOŽKA CONNINFO [BĚHŮ]\n");
  return 2;
}
