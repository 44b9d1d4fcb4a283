// The record store's heads in memory and their side cache: what opening
// takes from the cache must be what a scan of the file gives, a file changed
// behind the cache (written, truncated, replaced) is scanned again, and the
// heads follow every write at once. A store opened from the cache answers
// for one vehicle from the cache's index of vehicles without loading every
// head, and must give what a store that read the file gives. The same holds
// for the blob files' first blocks and the plain tables' IDs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <tuple>

#include "servicebook/Reminders.h"
#include "servicebook/Stores.h"
#include "statistics/DailyStatistics.h"
#include "storage/CarDb.h"
#include "storage/Coding.h"
#include "storage/DateText.h"
#include "storage/DateTime.h"
#include "storage/RealFileSystem.h"
#include "storage/RecDb.h"
#include "storage/SlotCache.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TestFileSystems.h"
#include "tests/support/TestRecords.h"

namespace {

constexpr int64_t kQuietNs = 60'000'000;  // 60 ms: above any coarse file-time step

class SlotCacheTest : public ::testing::Test {
 public:
  void SetUp() override {
    saved_ = SlotCacheOptions();
    SlotCacheOptions().minSlots = 1;
    SlotCacheOptions().quietNs = kQuietNs;
    SlotCacheOptions().folder = fs.dir.Path() + "cache";
  }
  void TearDown() override { SlotCacheOptions() = saved_; }

  S_FileName Data() { return S_FileName{fs.dir.Path() + "db_records.dat", &real}; }
  S_FileName Blobs() { return S_FileName{fs.dir.Path() + "db_rec_blob.dat", &real}; }
  std::string DataPath() const { return fs.dir.Path() + "db_records.dat"; }

  // 3 vehicles × 4 records of every kind on distinct days, the done records
  // of vehicles 2 and 3 unpaid; one erased (a plan).
  void MakeStore() {
    TCustomRecDb db;
    db.Create(Data(), Blobs(), "<username>");
    for (int32_t car = 1; car <= 3; ++car)
      for (int i = 0; i < 4; ++i) {
        Tzaznam r = TestRecord(car, 1 + i, 46000 + 10 * car + i, 1000 * i, "Výměna oleje");
        r.db.sortDate = i == 1 ? 46100 + car : 0;
        r.db.flags = static_cast<uint32_t>((i & 1) | (i == 0 && car != 1 ? uint32_t{kFlagUnpaid} : 0u));
        ASSERT_TRUE(db.CreateCarRecord(r, car, ""));
      }
    Tzaznam gone;
    ASSERT_TRUE(db.LoadCarRecord(6, gone));
    ASSERT_TRUE(db.EraseCarRecord(gone));
    db.Close();
  }
  static void WaitQuiet() { std::this_thread::sleep_for(std::chrono::nanoseconds(kQuietNs + 20'000'000)); }

  // Everything opening derives from the slots, as text, to compare openings.
  static std::string Derived(TCustomRecDb& db) {
    std::string out = std::to_string(db.Count()) + " slots, last ID " + std::to_string(db.LastID()) + "\n";
    for (int slot = 0; slot < db.Count(); ++slot) {
      const TRecordHead& h = db.HeadAt(slot);
      out += std::to_string(db.IDAt(slot)) + " " + std::to_string(h.ID) + " " + std::to_string(h.carID) + " " +
             std::to_string(h.km) + " " + std::to_string(h.date) + " " + std::to_string(h.kind) + " " +
             std::to_string(h.sortDate) + " " + std::to_string(h.flags) + " @" +
             std::to_string(db.GetIndexForID(h.ID)) + "\n";
    }
    for (int32_t car = 0; car <= 4; ++car) out += "car " + std::to_string(car) + ": " + std::to_string(db.RecordCountOf(car)) + "\n";
    return out;
  }
  std::string OpenAndDerive(bool& fromCache) {
    TCustomRecDb db;
    db.Create(Data(), Blobs(), "<username>", true);
    const std::string derived = Derived(db);
    fromCache = db.HeadsFromCache();
    return derived;
  }
  // What a command that wants single vehicles or the reminders sees, asked
  // before anything else: each vehicle's records and count, the last ID, and
  // the due lists, whole and in a window.
  static std::string VehicleView(TCustomRecDb& db) {
    std::string out = "last ID " + std::to_string(db.LastID()) + "\n";
    for (const auto& [list, from, to] : {std::tuple{TDueList::PlansAndOrders, -700000, 3000000},
                                         std::tuple{TDueList::UnpaidDone, -700000, 3000000},
                                         std::tuple{TDueList::PlansAndOrders, 46020, 46102},
                                         std::tuple{TDueList::UnpaidDone, 46030, 46030}}) {
      std::vector<TDueHead> due;
      db.LoadDueHeads(list, from, to, due);
      out += list == TDueList::PlansAndOrders ? "plans" : "unpaid";
      for (const TDueHead& d : due)
        out += " " + std::to_string(d.slot) + ":" + std::to_string(d.day) + "/" + std::to_string(d.head.ID) + "/" +
               std::to_string(d.head.carID) + "/" + std::to_string(d.head.kind) + "/" + std::to_string(d.head.flags);
      out += "\n";
    }
    for (int32_t car = 0; car <= 4; ++car) {
      AZaznamy records;
      const bool clean = db.LoadCarRecords(car, records);
      out += "car " + std::to_string(car) + " (" + std::to_string(db.RecordCountOf(car)) + (clean ? "" : ", unclean") +
             "):";
      for (const Tzaznam& r : records)
        out += " " + std::to_string(r.db.ID) + "/" + std::to_string(r.db.carID) + "/" + std::to_string(r.db.kind) +
               "/" + std::to_string(r.db.date) + "/" + r.description;
      out += "\n";
    }
    return out;
  }
  // `lazily`: whether the view was given without loading every head.
  std::string OpenAndView(bool& lazily) {
    TCustomRecDb db;
    db.Create(Data(), Blobs(), "<username>", true);
    const std::string view = VehicleView(db);
    lazily = !db.HeadsLoaded();
    EXPECT_EQ(Derived(db), Derived(db));  // loading the heads afterwards works
    return view;
  }
  // The view of a store that reads the file and neither uses nor writes a
  // cache.
  std::string ScannedView() {
    const TSlotCacheOptions kept = SlotCacheOptions();
    SlotCacheOptions().folder = fs.dir.Path() + "no-cache";
    SlotCacheOptions().minSlots = INT64_MAX;
    TCustomRecDb db;
    db.Create(Data(), Blobs(), "<username>", true);
    SlotCacheOptions() = kept;
    EXPECT_TRUE(db.HeadsLoaded());
    return VehicleView(db);
  }
  static void PatchFile(const std::string& path, int64_t offset, const void* bytes, size_t n) {
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, bytes, n, offset), static_cast<ssize_t>(n));
    close(fd);
  }

  TTestFileSystems fs;
  CRealFileSystem real;
  TSlotCacheOptions saved_;
};

TEST_F(SlotCacheTest, OpeningFromTheCacheGivesWhatAScanGives) {
  MakeStore();
  bool fromCache = true;
  // Just written: too fresh to be cached (a write in the same file-time
  // step would go unnoticed), so this opening scans and writes nothing.
  const std::string scanned = OpenAndDerive(fromCache);
  EXPECT_FALSE(fromCache);
  EXPECT_FALSE(PathExists(SlotCachePath(DataPath())));
  WaitQuiet();
  EXPECT_EQ(OpenAndDerive(fromCache), scanned);  // scans, then writes the cache
  EXPECT_FALSE(fromCache);
  ASSERT_TRUE(PathExists(SlotCachePath(DataPath())));
  EXPECT_EQ(OpenAndDerive(fromCache), scanned);
  EXPECT_TRUE(fromCache);
  EXPECT_NE(scanned.find("car 2: 3\n"), std::string::npos) << scanned;  // the erased record is in no list

  // One vehicle at a time from the cache's index, every head left unread.
  bool lazily = false;
  const std::string view = OpenAndView(lazily);
  EXPECT_TRUE(lazily);
  EXPECT_EQ(view, ScannedView());
  EXPECT_NE(view.find("car 2 (3): 5/2/"), std::string::npos) << view;
  // By due day: the orders of vehicles 1 to 3, then the plans by their
  // effective dates; the erased plan (ID 6) in no list.
  EXPECT_NE(view.find("plans 3:46013/4/1/4/1 7:46023/8/2/4/1 11:46033/12/3/4/1 1:46101/2/1/2/1 9:46103/10/3/2/1\n"
                      "unpaid 4:46020/5/2/1/1 8:46030/9/3/1/1\n"
                      "plans 7:46023/8/2/4/1 11:46033/12/3/4/1 1:46101/2/1/2/1\n"
                      "unpaid 8:46030/9/3/1/1\n"),
            std::string::npos)
      << view;
}

TEST_F(SlotCacheTest, AChangedFileIsScannedAgainAndTheCacheRebuilt) {
  struct TChange {
    const char* what;
    std::function<void(SlotCacheTest&)> change;
  };
  const std::vector<TChange> changes = {
      // A program that does not know the cache rewrites a kind in place:
      // same size, new times.
      {"rewritten in place",
       [](SlotCacheTest& t) {
         uint8_t kind[4];
         EncodeInt32(kind, kKindOrder);
         PatchFile(t.DataPath(), TCustomDb::kHeaderSize + 2 * kRecordWidth + 80, kind, 4);
       }},
      {"truncated by a slot", [](SlotCacheTest& t) { ASSERT_EQ(truncate(t.DataPath().c_str(), TCustomDb::kHeaderSize + 11 * kRecordWidth), 0); }},
      {"cut inside a slot",
       [](SlotCacheTest& t) { ASSERT_EQ(truncate(t.DataPath().c_str(), TCustomDb::kHeaderSize + 11 * kRecordWidth + 100), 0); }},
      // Replaced by another file (a restored copy): another inode.
      {"replaced",
       [](SlotCacheTest& t) {
         std::string bytes = ReadFileBytes(t.DataPath());
         EncodeInt32(reinterpret_cast<uint8_t*>(bytes.data()) + TCustomDb::kHeaderSize + 64, 3);  // record 1 to car 3
         WriteFileBytes(t.DataPath() + ".new", bytes);
         ASSERT_EQ(std::rename((t.DataPath() + ".new").c_str(), t.DataPath().c_str()), 0);
       }},
      // The store itself wrote and the process ended before any cache was
      // written again (as after a crash between the two).
      {"written by the store",
       [](SlotCacheTest& t) {
         TCustomRecDb db;
         db.Create(t.Data(), t.Blobs(), "<username>");
         Tzaznam r;
         ASSERT_TRUE(db.LoadCarRecord(1, r));
         r.db.kind = kKindPlan;
         r.db.sortDate = 47000;
         ASSERT_TRUE(db.SaveCarRecord(r));
       }},
  };
  for (const TChange& c : changes) {
    SCOPED_TRACE(c.what);
    std::remove(DataPath().c_str());
    std::remove((fs.dir.Path() + "db_rec_blob.dat").c_str());
    MakeStore();
    WaitQuiet();
    bool fromCache = false, lazily = false;
    OpenAndDerive(fromCache);  // writes the cache
    const std::string before = OpenAndDerive(fromCache);
    ASSERT_TRUE(fromCache);
    const std::string viewBefore = OpenAndView(lazily);
    ASSERT_TRUE(lazily);
    c.change(*this);
    const std::string viewAfter = OpenAndView(lazily);
    EXPECT_FALSE(lazily);
    EXPECT_EQ(viewAfter, ScannedView());
    EXPECT_NE(viewAfter, viewBefore);
    const std::string after = OpenAndDerive(fromCache);
    EXPECT_FALSE(fromCache);
    EXPECT_NE(after, before);
    // The next quiet opening caches the new state, and that is what a
    // cached opening then gives.
    WaitQuiet();
    EXPECT_EQ(OpenAndDerive(fromCache), after);
    EXPECT_EQ(OpenAndDerive(fromCache), after);
    EXPECT_TRUE(fromCache);
    EXPECT_EQ(OpenAndView(lazily), viewAfter);
    EXPECT_TRUE(lazily);
  }
}

// Writes while a store is open from the cache: its own writes are seen at
// once; another store's writes leave it with what the file held when it was
// opened, as a store that read the file then has; a later opening sees them.
TEST_F(SlotCacheTest, AStoreOpenedFromTheCacheIsNeverStale) {
  MakeStore();
  WaitQuiet();
  bool fromCache = false, lazily = false;
  OpenAndDerive(fromCache);  // writes the cache
  {
    TCustomRecDb db;
    db.Create(Data(), Blobs(), "<username>");
    ASSERT_FALSE(db.HeadsLoaded());
    AZaznamy set;
    ASSERT_TRUE(db.LoadCarRecords(2, set));
    ASSERT_EQ(set.size(), 3u);
    EXPECT_FALSE(db.HeadsLoaded());
    set[0].description = "Přepsáno";
    set.erase(set.begin() + 1);
    set.push_back(TestRecord(2, kKindPlan, 46500, 5, "Nový"));
    ASSERT_TRUE(db.SaveCarRecords(2, set));
    const std::string view = VehicleView(db);
    EXPECT_EQ(view, ScannedView());
    EXPECT_NE(view.find("/Přepsáno"), std::string::npos) << view;
    EXPECT_NE(view.find("/Nový"), std::string::npos) << view;
    EXPECT_NE(view.find("car 2 (3):"), std::string::npos) << view;
  }
  EXPECT_EQ(OpenAndView(lazily), ScannedView());
  EXPECT_FALSE(lazily);

  WaitQuiet();
  OpenAndDerive(fromCache);  // caches the new state
  TCustomRecDb lazy;
  lazy.Create(Data(), Blobs(), "<username>", true);
  ASSERT_FALSE(lazy.HeadsLoaded());
  const TSlotCacheOptions kept = SlotCacheOptions();
  SlotCacheOptions().folder = fs.dir.Path() + "no-cache";
  TCustomRecDb scanned;
  scanned.Create(Data(), Blobs(), "<username>", true);
  SlotCacheOptions() = kept;
  ASSERT_TRUE(scanned.HeadsLoaded());
  {
    TCustomRecDb writer;
    writer.Create(Data(), Blobs(), "<username>");
    Tzaznam added = TestRecord(1, kKindDone, 46600, 7, "Jiný zapisovatel");
    ASSERT_TRUE(writer.CreateCarRecord(added, 1, ""));
    Tzaznam gone;
    ASSERT_TRUE(writer.LoadCarRecord(9, gone));
    ASSERT_TRUE(writer.EraseCarRecord(gone));
  }
  EXPECT_EQ(VehicleView(lazy), VehicleView(scanned));
  EXPECT_EQ(Derived(lazy), Derived(scanned));
  const std::string later = OpenAndView(lazily);
  EXPECT_FALSE(lazily);
  EXPECT_EQ(later, ScannedView());
  EXPECT_NE(later.find("/Jiný zapisovatel"), std::string::npos) << later;
}

// An index larger than one checked block: a damaged block found only when a
// vehicle's slots are read makes the store load the heads, read the file
// and write the cache anew.
TEST_F(SlotCacheTest, ADamagedPartOfTheIndexIsFoundWhenRead) {
  {
    TCustomRecDb db;
    db.Create(Data(), Blobs(), "<username>");
    for (int32_t car = 1; car <= 50; ++car)
      for (int i = 0; i < 22; ++i) {
        Tzaznam r = TestRecord(car, kKindDone, 46000 + i, i, "Záznam " + std::to_string(i));
        ASSERT_TRUE(db.CreateCarRecord(r, car, ""));
      }
  }
  WaitQuiet();
  bool fromCache = false;
  OpenAndDerive(fromCache);  // writes the cache
  const std::string cache = SlotCachePath(DataPath());
  std::string bytes = ReadFileBytes(cache);
  // The index (8 + 4 × 51 + 4 × 1100 bytes, and 8 for two empty due lists)
  // takes two blocks; the second holds the last vehicles' slots.
  const size_t indexBytes = 8 + 4 * 51 + 4 * 1100 + 8;
  ASSERT_GT(indexBytes, kSlotCacheIndexBlock);
  const size_t indexAt = bytes.size() - 16 - indexBytes;
  bytes[indexAt + kSlotCacheIndexBlock + 100] ^= 0x04;
  WriteFileBytes(cache, bytes);

  TCustomRecDb db;
  db.Create(Data(), Blobs(), "<username>", true);
  ASSERT_FALSE(db.HeadsLoaded());
  AZaznamy records;
  ASSERT_TRUE(db.LoadCarRecords(1, records));  // in the first block
  EXPECT_EQ(records.size(), 22u);
  EXPECT_FALSE(db.HeadsLoaded());
  ASSERT_TRUE(db.LoadCarRecords(50, records));
  EXPECT_TRUE(db.HeadsLoaded());
  ASSERT_EQ(records.size(), 22u);
  for (const Tzaznam& r : records) EXPECT_EQ(r.db.carID, 50);
  EXPECT_EQ(db.RecordCountOf(49), 22u);
  EXPECT_NE(ReadFileBytes(cache), bytes);  // written anew
  bool lazily = false;
  OpenAndView(lazily);
  EXPECT_TRUE(lazily);
}

TEST_F(SlotCacheTest, ADamagedOrForeignCacheIsNotUsed) {
  MakeStore();
  WaitQuiet();
  bool fromCache = false;
  const std::string scanned = OpenAndDerive(fromCache);
  const std::string cache = SlotCachePath(DataPath());
  const std::string good = ReadFileBytes(cache);
  ASSERT_FALSE(good.empty());
  const std::string view = ScannedView();
  // The cache ends with the heads (32 bytes for each of the 12 slots), the
  // index (of vehicles: 8 + 4 × 5 + 4 × 11 bytes; the due lists: 8 + 40 ×
  // (5 + 2) bytes) and the index's one block checksum.
  const size_t listsAt = good.size() - 8 - (8 + 40 * 7);
  const size_t indexAt = listsAt - (8 + 4 * 5 + 4 * 11);
  const size_t headsAt = indexAt - 32 * 12;
  std::vector<std::pair<const char*, std::string>> bad = {
      {"a byte of a head changed", good},
      {"a byte of the vehicles' offsets changed", good},
      {"a byte of a vehicle's slots changed", good},
      {"a byte of a due list's head changed", good},
      {"the index's checksum changed", good},
      {"a byte of the path changed", good},
      {"cut short", good.substr(0, good.size() - 5)},
      {"empty", ""},
      {"another magic", good},
  };
  bad[0].second[headsAt + 5 * 32 + 12] ^= 0x01;
  bad[1].second[indexAt + 8 + 4 * 2] ^= 0x01;
  bad[2].second[indexAt + 8 + 4 * 5 + 4 * 6] ^= 0x01;
  bad[3].second[listsAt + 8 + 40 * 6 + 8 + 12] ^= 0x02;
  bad[4].second[good.size() - 3] ^= 0x10;
  bad[5].second[headsAt - 3] ^= 0x20;
  bad[8].second[0] = 'X';
  for (const auto& [what, bytes] : bad) {
    SCOPED_TRACE(what);
    WriteFileBytes(cache, bytes);
    bool lazily = true;
    EXPECT_EQ(OpenAndView(lazily), view);
    WriteFileBytes(cache, bytes);
    EXPECT_EQ(OpenAndDerive(fromCache), scanned);
    EXPECT_FALSE(fromCache);
    EXPECT_EQ(ReadFileBytes(cache), good);  // rebuilt at once: the file has been quiet
  }
}

// The reminders of stores opened from their caches come from the record
// cache's due lists, without loading every head, and are the rows a scan of
// the files gives, in every view and window. Writes interleaved: the store's
// own are seen at once; another writer's leave an open store with what the
// files held when it was opened, exactly as a store that scanned them then
// (a listed record's slot since given to another record shows the row
// without its description); the next opening sees them.
TEST_F(SlotCacheTest, RemindersFromTheDueListsAreWhatAScanGives) {
  const TDateTime today = EncodeDate(2026, 12, 13);
  const int32_t todayNumber = static_cast<int32_t>(DayNumber(today));
  TStoreOpenOptions options;
  options.showMessages = false;
  std::vector<int32_t> cars;
  {
    TStoreSet stores;
    ASSERT_TRUE(OpenStores(stores, real, fs.dir.Path(), options));
    const int32_t owner = AddTestOwner(stores, "Nováková", "nova@example.cz", "603 111 222");
    for (int v = 0; v < 5; ++v)
      cars.push_back(AddTestVehicle(stores, "1A" + std::to_string(v) + " 2345", v % 2 ? owner : -1));
    const int32_t kinds[] = {kKindDone, kKindPlan, kKindPlanNoWarn, kKindOrder};
    for (int i = 0; i < 80; ++i) {
      // Some undated, some due by the effective date a plan by km gets, at
      // times of day; a third unpaid.
      const TDateTime date = i % 9 == 0 ? 0 : today - 60 + 1.5 * i + 0.25;
      const int32_t sortDate = i % 5 == 0 ? todayNumber - 20 + i : 0;
      AddTestRecord(stores, cars[static_cast<size_t>(i % 5)], kinds[i % 4], date, "Práce " + std::to_string(i),
                    i % 3 == 0 ? kFlagUnpaid : 0u, sortDate);
    }
    AddTestRecord(stores, 777, kKindPlan, today, "Vozidlo mimo databázi");
    stores.CloseAll();
  }
  auto open = [&](TStoreSet& stores, bool cached, bool readOnly) {
    const TSlotCacheOptions kept = SlotCacheOptions();
    if (!cached) {
      SlotCacheOptions().folder = fs.dir.Path() + "no-cache";
      SlotCacheOptions().minSlots = INT64_MAX;
    }
    TStoreOpenOptions o = options;
    o.readOnly = readOnly;
    ASSERT_TRUE(OpenStores(stores, real, fs.dir.Path(), o));
    SlotCacheOptions() = kept;
  };
  struct TWindow {
    TReminderView view;
    int back, ahead;
  };
  const std::vector<TWindow> windows = {
      {TReminderView::Planned, 30, 14}, {TReminderView::Planned, 0, 0},
      {TReminderView::Planned, 5, 999999}, {TReminderView::Planned, kUnpaidViewDays, kUnpaidViewDays},
      {TReminderView::Unpaid, kUnpaidViewDays, kUnpaidViewDays}, {TReminderView::Unpaid, 10, 10},
  };
  auto rows = [&](TStoreSet& stores) {
    std::string out;
    for (const TWindow& w : windows) {
      TReminderScanSettings s;
      s.view = w.view;
      s.daysBack = w.back;
      s.daysAhead = w.ahead;
      s.today = today;
      out += "--\n";
      for (const TReminderRow& row : ScanReminders(*stores.cars, *stores.records, stores.customers.get(), s)) {
        out += std::to_string(row.recordID) + " " + std::to_string(row.vehicleID);
        for (int c = 0; c < kReminderColumnCount; ++c) out += "|" + ReminderCell(row, c);
        out += "\n";
      }
    }
    return out;
  };
  std::string scanned;
  {
    TStoreSet stores;
    open(stores, false, true);
    scanned = rows(stores);
  }
  EXPECT_NE(scanned.find("Nováková|nova@example.cz|603 111 222|Práce "), std::string::npos) << scanned;
  EXPECT_EQ(scanned.find("mimo databázi"), std::string::npos) << scanned;
  const std::string planned = scanned.substr(0, scanned.find("--\n", 3));
  EXPECT_GT(std::count(planned.begin(), planned.end(), '\n'), 5);

  WaitQuiet();
  { TStoreSet stores; open(stores, true, true); }  // writes the caches
  {
    TStoreSet stores;
    open(stores, true, true);
    ASSERT_FALSE(stores.records->HeadsLoaded());
    EXPECT_EQ(rows(stores), scanned);
    EXPECT_FALSE(stores.records->HeadsLoaded());
  }

  // Another writer, while a store opened from the cache and one that
  // scanned are open: a new plan due today, a listed plan erased and its
  // slot given to a record of another vehicle.
  TStoreSet lazy, atOpening;
  open(lazy, true, true);
  open(atOpening, false, true);
  ASSERT_FALSE(lazy.records->HeadsLoaded());
  int32_t erased = -1;
  int erasedSlot = -1;
  {
    TStoreSet writer;
    open(writer, false, false);
    TReminderScanSettings s;
    s.today = today;
    const std::vector<TReminderRow> listed = ScanReminders(*writer.cars, *writer.records, writer.customers.get(), s);
    ASSERT_FALSE(listed.empty());
    erased = listed.back().recordID;
    erasedSlot = writer.records->GetIndexForID(erased);
    AZaznamy set;
    ASSERT_TRUE(writer.records->LoadCarRecords(listed.back().vehicleID, set));
    set.erase(std::find_if(set.begin(), set.end(), [&](const Tzaznam& r) { return r.db.ID == erased; }));
    ASSERT_TRUE(writer.records->SaveCarRecords(listed.back().vehicleID, set));
    ASSERT_TRUE(writer.records->LoadCarRecords(cars[0], set));
    Tzaznam reused = TestRecord(cars[0], kKindDone, today - 3, -1, "Na uvolněném místě");
    reused.db.invoiceNrText = "F-2026-99";
    set.push_back(reused);
    ASSERT_TRUE(writer.records->SaveCarRecords(cars[0], set));
    ASSERT_EQ(writer.records->GetIndexForID(set.back().db.ID), erasedSlot);
    AddTestRecord(writer, cars[1], kKindPlan, today, "Nový plán");
    writer.CloseAll();
  }
  const std::string snapshot = rows(lazy);
  EXPECT_EQ(snapshot, rows(atOpening));
  EXPECT_FALSE(lazy.records->HeadsLoaded());
  EXPECT_EQ(snapshot.find("Nový plán"), std::string::npos);
  EXPECT_EQ(snapshot.find("Na uvolněném místě"), std::string::npos);
  const size_t erasedRow = snapshot.find("\n" + std::to_string(erased) + " ");
  ASSERT_NE(erasedRow, std::string::npos) << snapshot;
  const std::string erasedLine = snapshot.substr(erasedRow, snapshot.find('\n', erasedRow + 1) - erasedRow);
  EXPECT_EQ(erasedLine.find("Práce"), std::string::npos) << erasedLine;
  EXPECT_EQ(erasedLine.find("F-2026-99"), std::string::npos) << erasedLine;
  lazy.CloseAll();
  atOpening.CloseAll();
  std::string now;
  {
    TStoreSet stores;
    open(stores, false, true);
    now = rows(stores);
  }
  EXPECT_NE(now.find("Nový plán"), std::string::npos);
  EXPECT_EQ(now.find("\n" + std::to_string(erased) + " "), std::string::npos);
  {
    TStoreSet stores;
    open(stores, true, true);  // the cache no longer matches: scanned
    EXPECT_EQ(rows(stores), now);
  }

  // The store's own writes, to a store opened from the cache.
  WaitQuiet();
  { TStoreSet stores; open(stores, true, true); }  // caches the new state
  TStoreSet own;
  open(own, true, false);
  ASSERT_FALSE(own.records->HeadsLoaded());
  EXPECT_EQ(rows(own), now);
  const int32_t added = AddTestRecord(own, cars[2], kKindOrder, today + 1, "Vlastní zakázka");
  const std::string after = rows(own);
  EXPECT_NE(after.find("\n" + std::to_string(added) + " " + std::to_string(cars[2]) + "|" + DateText(today + 1)),
            std::string::npos)
      << after;
  own.CloseAll();
  TStoreSet reopened;
  open(reopened, false, true);
  EXPECT_EQ(rows(reopened), after);
}

// Due lists spread over several checked blocks of the index: a damaged
// block found only when a window is read makes the store read the file,
// answer as a scan does, and write the cache anew.
TEST_F(SlotCacheTest, ADamagedDueListFoundWhenReadFallsBackToTheFile) {
  {
    TCustomRecDb db;
    db.Create(Data(), Blobs(), "<username>");
    for (int32_t car = 1; car <= 20; ++car)
      for (int i = 0; i < 15; ++i) {
        Tzaznam r = TestRecord(car, i % 2 ? kKindPlan : kKindOrder, 46000 + 7 * i + car, i, "Plán " + std::to_string(i));
        ASSERT_TRUE(db.CreateCarRecord(r, car, ""));
      }
  }
  WaitQuiet();
  bool fromCache = false;
  OpenAndDerive(fromCache);  // writes the cache
  const std::string expected = ScannedView();
  const std::string cache = SlotCachePath(DataPath());
  std::string bytes = ReadFileBytes(cache);
  // Index: 8 + 4 × 21 + 4 × 300 bytes of vehicles, then 8 + 40 × 300 of
  // lists: four blocks, the last all plans due latest.
  const size_t indexBytes = 8 + 4 * 21 + 4 * 300 + 8 + 40 * 300;
  ASSERT_EQ(indexBytes / kSlotCacheIndexBlock, 3u);
  const size_t indexAt = bytes.size() - 8 * 4 - indexBytes;
  bytes[indexAt + indexBytes - 30] ^= 0x08;
  WriteFileBytes(cache, bytes);

  TCustomRecDb db;
  db.Create(Data(), Blobs(), "<username>", true);
  ASSERT_FALSE(db.HeadsLoaded());
  std::vector<TDueHead> due;
  db.LoadDueHeads(TDueList::PlansAndOrders, 46000, 46010, due);  // in the first blocks of the lists
  EXPECT_EQ(due.size(), 13u);
  EXPECT_FALSE(db.HeadsLoaded());
  db.LoadDueHeads(TDueList::PlansAndOrders, 46000, 47000, due);
  EXPECT_TRUE(db.HeadsLoaded());
  EXPECT_EQ(due.size(), 300u);
  EXPECT_EQ(VehicleView(db), expected);
  EXPECT_NE(ReadFileBytes(cache), bytes);  // written anew
  bool lazily = false;
  EXPECT_EQ(OpenAndView(lazily), expected);
  EXPECT_TRUE(lazily);
}

// The heads in memory follow every write of the open store at once: the
// scans over them see a record created, changed or erased a moment before.
TEST_F(SlotCacheTest, ScansSeeWritesMadeAMomentBefore) {
  TStoreSet stores;
  TStoreOpenOptions options;
  options.showMessages = false;
  ASSERT_TRUE(OpenStores(stores, real, fs.dir.Path(), options));
  const int32_t car = AddTestVehicle(stores, "1A2 3456");
  const TDateTime today = Today();
  TReminderScanSettings due;
  due.today = today;
  auto dueIDs = [&] {
    std::vector<int32_t> ids;
    for (const TReminderRow& row : ScanReminders(*stores.cars, *stores.records, stores.customers.get(), due))
      ids.push_back(row.recordID);
    return ids;
  };
  auto dailyCount = [&] {
    auto s = ComputeDailyStatistics(TDailySources{*stores.records, *stores.cars, stores.customers.get()}, kGroupDays,
                                    today - 5, today, "Kč");
    return s ? s->rows.size() : size_t{999};
  };
  EXPECT_TRUE(dueIDs().empty());
  const int32_t plan = AddTestRecord(stores, car, kKindPlan, today + 3, "Výměna brzd");
  EXPECT_EQ(dueIDs(), std::vector<int32_t>{plan});
  const int32_t done = AddTestRecord(stores, car, kKindDone, today - 1, "Servis");
  EXPECT_EQ(dailyCount(), 1u);

  // Changed: the plan moves out of the window, the done record becomes a plan.
  AZaznamy set;
  ASSERT_TRUE(stores.records->LoadCarRecords(car, set));
  ASSERT_EQ(set.size(), 2u);
  set[0].db.date = today + 100;
  set[1].db.kind = kKindPlan;
  set[1].db.date = today;
  ASSERT_TRUE(stores.records->SaveCarRecords(car, set));
  EXPECT_EQ(dueIDs(), std::vector<int32_t>{done});
  EXPECT_EQ(dailyCount(), 0u);

  // Erased, then its slot reused by a record of another vehicle.
  set.erase(set.begin() + 1);
  ASSERT_TRUE(stores.records->SaveCarRecords(car, set));
  EXPECT_TRUE(dueIDs().empty());
  EXPECT_EQ(stores.records->RecordCountOf(car), 1u);
  const int32_t other = AddTestVehicle(stores, "2B3 4567");
  const int32_t reused = AddTestRecord(stores, other, kKindOrder, today, "Pneu");
  EXPECT_EQ(stores.records->GetIndexForID(reused), 1);
  EXPECT_EQ(dueIDs(), std::vector<int32_t>{reused});
  EXPECT_EQ(stores.records->RecordCountOf(car), 1u);
  EXPECT_EQ(stores.records->RecordCountOf(other), 1u);
  std::vector<TRecordHead> heads;
  stores.records->LoadCarRecordHeads(other, heads);
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].kind, kKindOrder);
  stores.CloseAll();

  // What a later opening scans agrees with what the store kept.
  TCustomRecDb reopened;
  reopened.Create(Data(), Blobs(), "<username>", true);
  EXPECT_EQ(reopened.HeadAt(1).ID, reused);
  EXPECT_EQ(reopened.HeadAt(1).carID, other);
  EXPECT_EQ(reopened.HeadAt(0).date, today + 100);
}

// The blob file's cache of first blocks: a matching cache opens the file
// without reading its block table, texts are found through it, and anything
// else (a write, a free block, an entry) reads the table first. A file
// changed behind the cache, or a damaged cache, is read as before.
TEST_F(SlotCacheTest, BlobTextsAreFoundThroughTheCacheUntilTheTableIsNeeded) {
  const std::string path = fs.dir.Path() + "texts.dat";
  const S_FileName file{path, &real};
  std::vector<std::string> texts;
  {
    TBLOBTable t;
    t.Create(file);
    for (int i = 0; i < 40; ++i) {
      texts.push_back("Text " + std::to_string(i) + std::string(static_cast<size_t>(i) * 37, 'a' + i % 26));
      const int32_t id = t.NewID();
      ASSERT_EQ(id, i + 2);
      ASSERT_TRUE(t.SaveBLOBText(id, texts.back()));
    }
    ASSERT_TRUE(t.DeleteBLOB(5));
    texts[3].clear();  // blob 5: gone
  }
  auto readAll = [&](TBLOBTable& t) {
    std::string out;
    for (int32_t id = 0; id <= 44; ++id) {
      std::string text;
      const bool whole = t.LoadBLOBText(id, text);
      out += std::to_string(id) + (whole ? " " : " (part) ") + std::to_string(t.FindBlock(id)) + " " + text + "\n";
    }
    return out;
  };
  std::string expected;
  {
    TBLOBTable t;
    t.Create(file, true);
    EXPECT_TRUE(t.TableLoaded());  // too fresh for a cache
    expected = readAll(t);
  }
  EXPECT_NE(expected.find("\n5 (part) -1 \n"), std::string::npos) << expected;
  WaitQuiet();
  {
    TBLOBTable t;
    t.Create(file, true);  // reads the table, writes the cache
    EXPECT_TRUE(t.TableLoaded());
  }
  {
    TBLOBTable t;
    t.Create(file);
    ASSERT_FALSE(t.TableLoaded());
    EXPECT_EQ(readAll(t), expected);
    EXPECT_FALSE(t.TableLoaded());
    // A write reads the table first, and what it writes is found at once.
    const int32_t id = t.NewID();
    EXPECT_TRUE(t.TableLoaded());
    ASSERT_TRUE(t.SaveBLOBText(id, "Nový text"));
    ASSERT_TRUE(t.SaveBLOBText(7, std::string(900, 'x')));
    std::string text;
    ASSERT_TRUE(t.LoadBLOBText(id, text));
    EXPECT_EQ(text, "Nový text");
    expected = readAll(t);
  }
  // Changed behind the cache: read as it is.
  {
    TBLOBTable t;
    t.Create(file, true);
    EXPECT_TRUE(t.TableLoaded());
    EXPECT_EQ(readAll(t), expected);
    EXPECT_NE(expected.find("\n7 " + std::to_string(t.FindBlock(7)) + " " + std::string(900, 'x')), std::string::npos);
  }
  WaitQuiet();
  { TBLOBTable t; t.Create(file, true); }  // caches the new state
  const std::string cache = SlotCachePath(path);
  const std::string good = ReadFileBytes(cache);
  ASSERT_FALSE(good.empty());
  {
    TBLOBTable t;
    t.Create(file, true);
    ASSERT_FALSE(t.TableLoaded());
    EXPECT_EQ(readAll(t), expected);
    EXPECT_EQ(t.Entry(0), TBLOBTable::kTableBlock);  // an entry reads the table
    EXPECT_TRUE(t.TableLoaded());
    EXPECT_EQ(readAll(t), expected);
  }
  // A damaged cache: a first block changed (the block's checksum no longer
  // matches) or the cache cut short.
  std::string flipped = good;
  flipped[flipped.size() - 8 - 4 * 30] ^= 0x01;
  for (const std::string& bad : {flipped, good.substr(0, good.size() - 1)}) {
    WriteFileBytes(cache, bad);
    TBLOBTable t;
    t.Create(file, true);
    EXPECT_EQ(readAll(t), expected);
    EXPECT_TRUE(t.TableLoaded());
  }
}

// A plain table keeps its slots' IDs in the cache: the same IDs, index,
// free slots and damage as a scan, and a file changed behind the cache is
// read again.
TEST_F(SlotCacheTest, APlainTableTakesItsIDsFromTheCacheWhileTheFileIsAsItWas) {
  const std::string path = fs.dir.Path() + "plain.dat";
  const S_FileName file{path, &real};
  const std::string blank(96, '\0');
  {
    TCustomDb db;
    db.Create(file, 96, blank, "<username>", "TST");
    for (int i = 0; i < 6; ++i) {
      std::string r = blank;
      ASSERT_TRUE(db.CreateRecord(r, ""));
    }
    std::string r(96, '\0');
    EncodeInt32(reinterpret_cast<uint8_t*>(r.data()), 3);
    ASSERT_TRUE(db.EraseRecord(r));
  }
  auto derived = [&](bool& fromCache) {
    TCustomDb db;
    db.Create(file, 96, blank, "<username>", "TST", true);
    fromCache = db.IDsFromCache();
    std::string out = std::to_string(db.Count()) + " slots, last " + std::to_string(db.LastID()) + ", damage \"" +
                      db.Damage() + "\":";
    for (int slot = 0; slot < db.Count(); ++slot) out += " " + std::to_string(db.IDAt(slot));
    for (int32_t id = 0; id <= 8; ++id) out += " @" + std::to_string(db.GetIndexForID(id));
    return out;
  };
  auto patchID = [&](int slot, int32_t id) {
    uint8_t bytes[4];
    EncodeInt32(bytes, id);
    PatchFile(path, TCustomDb::kHeaderSize + 96 * slot, bytes, 4);
  };
  bool fromCache = true;
  const std::string scanned = derived(fromCache);
  EXPECT_FALSE(fromCache);  // too fresh
  EXPECT_EQ(scanned, "6 slots, last 6, damage \"\": 1 2 -1 4 5 6 @-1 @0 @1 @-1 @3 @4 @5 @-1 @-1");
  WaitQuiet();
  EXPECT_EQ(derived(fromCache), scanned);
  EXPECT_FALSE(fromCache);
  EXPECT_EQ(derived(fromCache), scanned);
  EXPECT_TRUE(fromCache);
  // Rewritten in place by a program that does not know the cache: the same
  // size, another ID, and a slot damaged (an ID below -1).
  patchID(1, 8);
  patchID(4, -7);
  const std::string changed = derived(fromCache);
  EXPECT_FALSE(fromCache);
  EXPECT_EQ(changed,
            "6 slots, last 8, damage \"1 slotů s neplatným ID (první slot 4)\": 1 8 -1 4 -7 6 @-1 @0 @-1 @-1 @3 @-1 @5 "
            "@-1 @1");
  WaitQuiet();
  EXPECT_EQ(derived(fromCache), changed);
  EXPECT_EQ(derived(fromCache), changed);  // the damage too, from the cache
  EXPECT_TRUE(fromCache);
}

// A table opened from its cache's ID index looks single IDs up there without
// loading its slots, and every answer, before and after writes that load
// them, is what a table that scanned the file gives.
TEST_F(SlotCacheTest, APlainTableOpenedFromItsIndexAnswersAsAScanWouldThroughWrites) {
  struct TProbe : TCustomDb {
    using TCustomDb::SlotsPending;
  };
  const std::string path = fs.dir.Path() + "plain.dat";
  const S_FileName file{path, &real};
  const std::string blank(96, '\0');
  auto record = [&](int32_t id) {
    std::string r = blank;
    EncodeInt32(reinterpret_cast<uint8_t*>(r.data()), id);
    return r;
  };
  {
    TCustomDb db;
    db.Create(file, 96, blank, "<username>", "TST");
    for (int i = 0; i < 8; ++i) {
      std::string r = blank;
      ASSERT_TRUE(db.CreateRecord(r, ""));
    }
    for (int32_t id : {3, 6}) {
      std::string r = record(id);
      ASSERT_TRUE(db.EraseRecord(r));
    }
  }
  // Slots 0..7 hold IDs 1 2 -1 4 5 -1 7 8.
  auto lookups = [](TCustomDb& db) {
    std::string out = "last " + std::to_string(db.LastID()) + ", damage \"" + db.Damage() + "\":";
    for (int32_t id = -1; id <= 12; ++id) out += " @" + std::to_string(db.GetIndexForID(id));
    return out;
  };
  const std::string sound = "last 8, damage \"\": @-1 @-1 @0 @1 @-1 @3 @4 @-1 @6 @7 @-1 @-1 @-1 @-1";
  for (int opening = 0; opening < 2; ++opening) {  // the first is too fresh, the second writes the cache
    if (opening == 1) WaitQuiet();
    TProbe db;
    db.Create(file, 96, blank, "<username>", "TST", true);
    EXPECT_FALSE(db.SlotsPending());
    EXPECT_EQ(lookups(db), sound);
  }
  {
    TProbe db;
    db.Create(file, 96, blank, "<username>", "TST", true);
    EXPECT_TRUE(db.SlotsPending());
    EXPECT_TRUE(db.IDsFromCache());
    EXPECT_EQ(db.Count(), 8);
    EXPECT_EQ(lookups(db), sound);
    std::string r;
    EXPECT_TRUE(db.ReadRecord(7, r));
    EXPECT_EQ(DecodeInt32(reinterpret_cast<const uint8_t*>(r.data())), 7);
    EXPECT_FALSE(db.ReadRecord(6, r));
    EXPECT_TRUE(db.SlotsPending());  // nothing so far needed every slot
    EXPECT_EQ(db.IDAt(5), -1);
    EXPECT_FALSE(db.SlotsPending());
    EXPECT_EQ(lookups(db), sound);
  }
  // Writes on a table opened lazily: the erased slots are reused latest
  // first, a new ID follows the highest one, and a lookup after each write
  // sees it.
  {
    TProbe db;
    db.Create(file, 96, blank, "<username>", "TST");
    ASSERT_TRUE(db.SlotsPending());
    EXPECT_EQ(db.GetIndexForID(8), 7);
    std::string r = blank;
    ASSERT_TRUE(db.CreateRecord(r, ""));
    EXPECT_FALSE(db.SlotsPending());
    EXPECT_EQ(DecodeInt32(reinterpret_cast<const uint8_t*>(r.data())), 9);
    EXPECT_EQ(db.GetIndexForID(9), 5);
    r = record(2);
    ASSERT_TRUE(db.EraseRecord(r));
    EXPECT_EQ(db.GetIndexForID(2), -1);
    EXPECT_EQ(db.GetIndexForID(9), 5);
  }
  const std::string written = "last 9, damage \"\": @-1 @-1 @0 @-1 @-1 @3 @4 @-1 @6 @7 @5 @-1 @-1 @-1";
  {
    TProbe db;  // the file changed behind the cache: scanned
    db.Create(file, 96, blank, "<username>", "TST", true);
    EXPECT_FALSE(db.SlotsPending());
    EXPECT_EQ(lookups(db), written);
  }
  WaitQuiet();
  { TProbe db; db.Create(file, 96, blank, "<username>", "TST", true); }  // caches the new state
  const std::string cache = SlotCachePath(path);
  const std::string good = ReadFileBytes(cache);
  ASSERT_FALSE(good.empty());
  {
    TProbe db;
    db.Create(file, 96, blank, "<username>", "TST", true);
    EXPECT_TRUE(db.SlotsPending());
    EXPECT_EQ(lookups(db), written);
    // A newer cache written over the one checked at opening (here: rubbish
    // of the same length) is not taken for it: the IDs come from the file.
    WriteFileBytes(cache, std::string(good.size(), 'x'));
    EXPECT_EQ(db.IDAt(0), 1);
    EXPECT_EQ(lookups(db), written);
  }
  // A damaged index block or a cut-short cache: never a wrong slot.
  std::string flipped = good;
  flipped[flipped.size() - 4 * 3] ^= 0x01;  // the slot of ID 7 in the index
  for (const std::string& bad : {flipped, good.substr(0, good.size() - 1)}) {
    WriteFileBytes(cache, bad);
    TProbe db;
    db.Create(file, 96, blank, "<username>", "TST", true);
    EXPECT_EQ(lookups(db), written);
  }
  // A table damaged by two slots with one ID keeps no index and reports its
  // damage at every opening, the cached ones too.
  uint8_t seven[4];
  EncodeInt32(seven, 7);
  PatchFile(path, TCustomDb::kHeaderSize + 96 * 0, seven, 4);
  WaitQuiet();
  for (int opening = 0; opening < 3; ++opening) {
    TProbe db;
    db.Create(file, 96, blank, "<username>", "TST", true);
    EXPECT_FALSE(db.SlotsPending());
    EXPECT_NE(db.Damage(), "");
    EXPECT_EQ(db.GetIndexForID(7), 0);
  }
}

// A small table of wide slots costs a scan of every page: it is cached by
// its bytes as well as by its number of slots, for reading and for writing
// alike.
TEST_F(SlotCacheTest, APlainTableIsCachedByItsSlotsOrByItsBytes) {
  const std::string path = fs.dir.Path() + "plain.dat";
  const S_FileName file{path, &real};
  const std::string blank(96, '\0');
  {
    TCustomDb db;
    db.Create(file, 96, blank, "<username>", "TST");
    for (int i = 0; i < 6; ++i) {
      std::string r = blank;
      ASSERT_TRUE(db.CreateRecord(r, ""));
    }
  }
  const int64_t bytes = TCustomDb::kHeaderSize + 6 * 96;
  WaitQuiet();
  struct TCase {
    int64_t minSlots, minBytes;
    bool cached;
  };
  const TCase cases[] = {
      {7, INT64_MAX, false}, {6, INT64_MAX, true}, {7, bytes + 1, false}, {7, bytes, true}, {1, 1, true},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE("minSlots " + std::to_string(c.minSlots) + ", minBytes " + std::to_string(c.minBytes));
    SlotCacheOptions().folder = fs.dir.Path() + "cache" + std::to_string(++n);
    SlotCacheOptions().minSlots = c.minSlots;
    SlotCacheOptions().minBytes = c.minBytes;
    for (int opening = 0; opening < 2; ++opening) {
      TCustomDb db;
      db.Create(file, 96, blank, "<username>", "TST", true);
      EXPECT_EQ(db.IDsFromCache(), c.cached && opening == 1);
      EXPECT_EQ(db.Count(), 6);
      EXPECT_EQ(db.GetIndexForID(4), 3);
    }
    EXPECT_EQ(PathExists(SlotCachePath(path)), c.cached);
  }
}

}  // namespace
