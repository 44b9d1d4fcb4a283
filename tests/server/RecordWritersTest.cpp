// Every writer of service records on a server: what the other seats and the
// calendar are told, and when.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exchange/ExchangeExport.h"
#include "exchange/ExchangeFile.h"
#include "exchange/ExchangeIndex.h"
#include "servicebook/RecordPayment.h"
#include "servicebook/ReminderActions.h"
#include "servicebook/Stores.h"
#include "servicebook/VehicleSave.h"
#include "storage/CalendarLink.h"
#include "storage/DateTime.h"
#include "storage/NumberText.h"
#include "storage/RealFileSystem.h"
#include "storage/ServerConnection.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/ServerSeat.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"

namespace {

// What the calendar heard, one line per event, in order.
class TCalendarLog : public ICalendarLink {
 public:
  // The log keeps a reference, so the vector must outlive it. The fixture's calendar_ lives for
  // the whole test.
  explicit TCalendarLog(std::vector<std::string>& lines) : lines_(lines) {}
  // The tests compare these exact lines: "send <id> <description>", "delete <id>", and "end" when
  // a batch closes.
  void SendEvent(const Tzaznam& r) override { lines_.push_back("send " + DotInteger(r.db.ID) + " " + r.description); }
  void DeleteEvent(const Tzaznam& r) override { lines_.push_back("delete " + DotInteger(r.db.ID)); }
  void EndBatch() override { lines_.push_back("end"); }

 private:
  std::vector<std::string>& lines_;
};

// Makes blob writes with this mark fail on the server: a save that breaks
// off after some of its rows were written.
constexpr const char* kRefusedMark = "ODMITNOUT";

// The script adds a PL/pgSQL trigger on garvel_blobs that raises an exception for any inserted or
// updated row whose data holds the mark's UTF-8 bytes. It acts on the table, so it applies to
// every seat on the database.
void RefuseMarkedTexts(TServerConnection& c) {
  c.ExecScript(
      "CREATE FUNCTION garvel_test_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
      "IF position(convert_to('" + std::string(kRefusedMark) + "', 'UTF8') in NEW.data) > 0 THEN "
      "RAISE EXCEPTION 'zápis odmítnut'; END IF; RETURN NEW; END $$;"
      "CREATE TRIGGER garvel_test_refuse BEFORE INSERT OR UPDATE ON garvel_blobs "
      "FOR EACH ROW EXECUTE FUNCTION garvel_test_refuse()");
}

class RecordWritersTest : public testing::Test {
 protected:
  // Each test gets a fresh database. Every calendar link made during the test writes to calendar_,
  // so all seats share one log.
  void SetUp() override {
    conninfo_ = FreshTestDatabase();
    ASSERT_FALSE(conninfo_.empty());
    SetCalendarLinkFactory([this] { return std::make_unique<TCalendarLog>(calendar_); });
  }
  // Resetting the factory keeps later code from writing into this fixture's vector after it is
  // destroyed.
  void TearDown() override { SetCalendarLinkFactory(nullptr); }

  std::string conninfo_;
  std::vector<std::string> calendar_;
  TRecordingNotifier notifier_;
};

// The same saves on either engine, the calendar's log of them.
std::vector<std::string> CalendarOfSaves(TStoreSet& s, std::vector<std::string>& calendar) {
  // The log is cleared so that it holds only this sequence: three adds, then a bulk save with one
  // change, one erase and one add, then one single save, an unpaid mark and an erase of
  // everything.
  calendar.clear();
  const int32_t car = AddTestVehicle(s, "1A2 3456");
  AddTestRecord(s, car, kKindDone, 45000, "Výměna oleje");
  AddTestRecord(s, car, kKindPlan, 45100, "Přezutí");
  AddTestRecord(s, car, kKindDone, 45200, "STK");
  AZaznamy set;
  s.records->LoadCarRecords(car, set);
  set[0].description = "Výměna oleje a filtru";  // changed
  set.erase(set.begin() + 1);                     // erased
  set.push_back(TestRecord(car, kKindDone, 45300, 1000, "Brzdy"));  // added
  EXPECT_TRUE(s.records->SaveCarRecords(car, set));
  Tzaznam single = set[0];
  single.material = "Olej 5W-30";
  EXPECT_TRUE(s.records->SaveCarRecord(single));
  // set.back() is the "Brzdy" record added by the bulk save above.
  EXPECT_EQ(SetRecordPaid(*s.records, car, set.back().db.ID, false, TReminderServices{}), TPaidChangeResult::Done);
  EXPECT_TRUE(s.records->EraseAllCarRecords(car));
  return calendar;
}

// The same sequence runs on file stores and then on a server seat, and the two logs must match
// line for line.
TEST_F(RecordWritersTest, CalendarHearsOfACommittedSaveWhatItHearsOnFiles) {
  TTempDir dir;
  CRealFileSystem fs;
  TStoreSet files;
  ASSERT_TRUE(OpenStores(files, fs, dir.Path(), QuietOpening()));
  const std::vector<std::string> onFiles = CalendarOfSaves(files, calendar_);
  files.CloseAll();
  // Requiring at least ten lines keeps two empty logs from passing as equal.
  ASSERT_GE(onFiles.size(), 10u);  // the saves told the calendar something
  TServerSeat seat(conninfo_);
  EXPECT_EQ(CalendarOfSaves(seat.stores, calendar_), onFiles);
}

TEST_F(RecordWritersTest, CalendarHearsNothingOfASaveThatWasNotKept) {
  TServerSeat reception(conninfo_), shop(conninfo_);
  TStoreSet& s = reception.stores;
  const int32_t car = AddTestVehicle(s, "2B3 4567");
  AddTestRecord(s, car, kKindDone, 45000, "Výměna oleje");
  RefreshStores(shop.stores);
  // From here on, any blob write that carries the mark fails on this database.
  RefuseMarkedTexts(*s.server);

  // Broken off half-way: the changed record was written before the new one
  // failed, and all of it was undone.
  AZaznamy set;
  ASSERT_TRUE(s.records->LoadCarRecords(car, set));
  set[0].description = "Výměna oleje a filtru";
  set.push_back(TestRecord(car, kKindDone, 45100, 10, std::string("Brzdy ") + kRefusedMark));
  calendar_.clear();
  // The failed save leaves the calendar empty, and the shop still reads the old description. So
  // the changed record that was written first was undone with the rest.
  EXPECT_FALSE(s.records->SaveCarRecords(car, set));
  EXPECT_EQ(calendar_, std::vector<std::string>{});
  AZaznamy stored;
  ASSERT_TRUE(shop.stores.records->LoadCarRecords(car, stored));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].description, "Výměna oleje");
  // This drops the notice from the refused save so that it cannot fail the empty check at the end.
  notifier_.shown.clear();

  // Written inside the caller's transaction, which is then rolled back.
  ASSERT_TRUE(s.records->LoadCarRecords(car, set));
  set[0].description = "zahozeno";
  {
    // The transaction is never committed, so it rolls back when the block ends. The calendar stays
    // empty both inside the block and after it.
    TServerTransaction t(*s.server);
    ASSERT_TRUE(s.records->SaveCarRecords(car, set));
    EXPECT_TRUE(s.records->EraseAllCarRecords(car));
    EXPECT_EQ(calendar_, std::vector<std::string>{});  // not before the commit either
  }
  EXPECT_EQ(calendar_, std::vector<std::string>{});

  // Refused because another seat was first.
  AZaznamy inShop;
  Tautomobil vehicle;
  ASSERT_TRUE(shop.stores.cars->LoadCar(car, vehicle));
  ASSERT_TRUE(shop.stores.records->LoadCarRecords(car, inShop));
  // read holds the versions the shop saw before the reception's save. SaveVehicleChecked compares
  // them and refuses with Conflict.
  TVehicleVersions read = VehicleVersionsOf(*shop.stores.cars, *shop.stores.records, car);
  ASSERT_TRUE(s.records->LoadCarRecords(car, set));
  set[0].description = "z recepce";
  ASSERT_TRUE(s.records->SaveCarRecords(car, set));
  // The log is cleared after the reception's own save, so only the refused shop save could add
  // lines.
  calendar_.clear();
  inShop[0].description = "z dílny";
  inShop.push_back(TestRecord(car, kKindDone, 45200, 20, "Spojka"));
  EXPECT_EQ(SaveVehicleChecked(*shop.stores.cars, *shop.stores.records, vehicle, inShop, read),
            TVehicleSave::Conflict);
  EXPECT_EQ(calendar_, std::vector<std::string>{});

  // The caller's transaction that commits: told once, after the commit.
  ASSERT_TRUE(s.records->LoadCarRecords(car, set));
  set[0].description = "potvrzeno";
  {
    TServerTransaction t(*s.server);
    ASSERT_TRUE(s.records->SaveCarRecords(car, set));
    EXPECT_EQ(calendar_, std::vector<std::string>{});
    // Nothing is sent before Commit. After the block there is one send for the changed record,
    // then "end".
    t.Commit();
  }
  EXPECT_EQ(calendar_, (std::vector<std::string>{"send " + DotInteger(set[0].db.ID) + " potvrzeno", "end"}));
  // The streamed Texts()[0] is evaluated only when the check fails, that is, when the list is not
  // empty.
  EXPECT_TRUE(notifier_.Texts().empty()) << notifier_.Texts()[0];
}

// Waits for the notification of the vehicle's records; false after 5 s.
bool HearsRecordsOf(TServerConnection& c, int32_t car) {
  // The expected payload is "REC <id>". Each poll takes every pending notification and drops those
  // that don't match, then waits up to 200 ms for input, until the 5 s deadline.
  const std::string wanted = "REC " + DotInteger(car);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    for (const TServerNotification& n : c.TakeNotifications())
      if (n.payload == wanted) return true;
    c.WaitForInput(200);
  }
  return false;
}

struct TWriterCase {
  // The name is used as the SCOPED_TRACE label for the case.
  const char* name;
  // Writes one change of the vehicle's records at seat `a`; whether the
  // store reported it done.
  std::function<bool(TStoreSet& a, int32_t car, const std::string& dir)> write;
};

// What another workshop sends about the vehicle it had from us: the
// vehicle and one new record of its own; the path of the exchange file.
std::string ExchangeFileFor(const Tautomobil& vehicle, const std::string& dir) {
  // A separate file store in dir plays the other workshop. It adds a vehicle with the same tag and
  // one job, then exports the caller's vehicle without its owner, together with that job.
  CRealFileSystem fs;
  TStoreSet sender;
  EXPECT_TRUE(OpenStores(sender, fs, dir, QuietOpening("jinde")));
  const int32_t car = AddTestVehicle(sender, vehicle.tag);
  AddTestRecord(sender, car, kKindDone, 45500, "Oprava u jiného servisu");
  AZaznamy records;
  sender.records->LoadCarRecords(car, records);
  TExchangeExport what;
  what.vehicle = &vehicle;
  what.withOwner = false;
  // records and vehicle are held by pointer, so both must stay alive until BuildExchangeDocument
  // has run.
  what.records.emplace_back(0, &records[0]);
  const std::string path = dir + "/poslano.cgarv";
  WriteFileBytes(path, BuildExchangeDocument(what));
  sender.CloseAll();
  return path;
}

TEST_F(RecordWritersTest, EveryWriterOfRecordsIsAChangeTheOtherSeatSees) {
  // The vehicle's stored record of the kind (a plan and a job are there).
  auto first = [](TStoreSet& a, int32_t car, Tzaznam& r, int32_t kind = kKindPlan) {
    AZaznamy set;
    a.records->LoadCarRecords(car, set);
    for (const Tzaznam& s : set)
      if (s.db.kind == kind) {
        r = s;
        return true;
      }
    return false;
  };
  const std::vector<TWriterCase> cases = {
      {"record's fields only (Ignorovat)",
       [&](TStoreSet& a, int32_t car, const std::string&) {
         TReminderRow row;
         Tzaznam r;
         if (!first(a, car, r)) return false;
         row.vehicleID = car;
         row.recordID = r.db.ID;
         row.kind = r.db.kind;
         return IgnoreReminder(*a.records, row, TReminderServices{}) == TIgnoreResult::Done;
       }},
      {"one record saved",
       [&](TStoreSet& a, int32_t car, const std::string&) {
         Tzaznam r;
         if (!first(a, car, r)) return false;
         r.description = "Jiný popis";
         return a.records->SaveCarRecord(r);
       }},
      {"one record saved in the caller's transaction",
       [&](TStoreSet& a, int32_t car, const std::string&) {
         Tzaznam r;
         if (!first(a, car, r)) return false;
         r.db.km = 99000;
         // If the save fails, t is destroyed without Commit, and the case reports false.
         TServerTransaction t(*a.server);
         if (!a.records->SaveCarRecord(r)) return false;
         t.Commit();
         return true;
       }},
      {"record paid",
       [&](TStoreSet& a, int32_t car, const std::string&) {
         Tzaznam r;
         if (!first(a, car, r, kKindDone)) return false;
         return SetRecordPaid(*a.records, car, r.db.ID, false, TReminderServices{}) == TPaidChangeResult::Done;
       }},
      {"record added",
       [&](TStoreSet& a, int32_t car, const std::string&) {
         Tzaznam r = TestRecord(car, kKindDone, 45600, 5, "Nový");
         return a.records->CreateCarRecord(r, car, "");
       }},
      {"record erased",
       [&](TStoreSet& a, int32_t car, const std::string&) {
         Tzaznam r;
         return first(a, car, r) && a.records->EraseCarRecord(r);
       }},
      {"all records erased",
       [&](TStoreSet& a, int32_t car, const std::string&) { return a.records->EraseAllCarRecords(car); }},
      {"all records erased in the caller's transaction",
       [&](TStoreSet& a, int32_t car, const std::string&) {
         TServerTransaction t(*a.server);
         if (!a.records->EraseAllCarRecords(car)) return false;
         t.Commit();
         return true;
       }},
      {"exchange file received",
       [&](TStoreSet& a, int32_t car, const std::string& dir) {
         Tautomobil v;
         if (!a.cars->LoadCar(car, v)) return false;
         const std::string file = ExchangeFileFor(v, dir);
         TExchangeIndex index(a);
         CRealFileSystem fs;
         // The callback accepts every proposed change. The case counts as done only if the file
         // was applied without failures and the vehicle is among the ones it touched.
         const TExchangeFileResult result =
             ProcessExchangeFile(MakeFileName(file, fs), index, [](TExchangeChanges&) { return true; });
         EXPECT_EQ(static_cast<int>(result.outcome), static_cast<int>(TExchangeOutcome::Applied));
         EXPECT_FALSE(result.applied.failed);
         EXPECT_EQ(result.applied.applied, 1);
         return result.outcome == TExchangeOutcome::Applied && !result.applied.failed &&
                result.applied.vehicles.count(car) == 1;
       }},
  };
  // One pair of seats serves every case. Each case gets its own vehicle, tagged "9Z1 0000", "9Z2
  // 0000" and so on, so the cases don't overlap.
  TServerSeat reception(conninfo_), shop(conninfo_);
  int n = 0;
  for (const TWriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const int32_t car = AddTestVehicle(reception.stores, "9Z" + DotInteger(++n) + " 0000");
    AddTestRecord(reception.stores, car, kKindPlan, 45000, "Výměna oleje");
    AddTestRecord(reception.stores, car, kKindDone, 44000, "Výměna brzd");
    RefreshStores(shop.stores);
    // Pending notifications are drained, so HearsRecordsOf only counts those caused by the case's
    // write.
    shop.stores.server->TakeNotifications();
    AZaznamy held;
    // The shop now holds records that the write below makes stale.
    ASSERT_TRUE(shop.stores.records->LoadCarRecords(car, held));
    ASSERT_EQ(held.size(), 2u);

    // On failure, the message shows the first notice the store gave, if there was one.
    ASSERT_TRUE(c.write(reception.stores, car, dir.Path())) << (notifier_.Texts().empty() ? "" : notifier_.Texts()[0]);
    EXPECT_TRUE(HearsRecordsOf(*shop.stores.server, car));
    held[0].description = "Dílna: doplněno";
    const AZaznamy typed = held;
    // The shop's stale save must be refused as a conflict, yet held keeps its size and the text
    // the shop typed.
    EXPECT_FALSE(shop.stores.records->SaveCarRecords(car, held));
    EXPECT_TRUE(shop.stores.records->LastSaveConflict());
    ASSERT_EQ(held.size(), typed.size());
    EXPECT_EQ(held[0].description, typed[0].description);
    // The writing seat's own change is no conflict for it.
    AZaznamy own;
    reception.stores.records->LoadCarRecords(car, own);
    own.push_back(TestRecord(car, kKindDone, 45700, 7, "Recepce"));
    // The reception reloaded after its own write, so its next save is not a conflict.
    EXPECT_TRUE(reception.stores.records->SaveCarRecords(car, own));
    EXPECT_FALSE(reception.stores.records->LastSaveConflict());
  }
  // This drops whatever notices the refused shop saves left in the notifier.
  notifier_.shown.clear();
}

// Both refused writes are rolled back, so neither moves a version. The shop's copy loaded earlier
// can still be saved with no conflict.
TEST_F(RecordWritersTest, AWriteThatFailsChangesNoVersion) {
  TServerSeat reception(conninfo_), shop(conninfo_);
  const int32_t car = AddTestVehicle(reception.stores, "3C4 5678");
  AddTestRecord(reception.stores, car, kKindDone, 45000, "Výměna oleje");
  RefreshStores(shop.stores);
  AZaznamy held;
  ASSERT_TRUE(shop.stores.records->LoadCarRecords(car, held));
  RefuseMarkedTexts(*reception.stores.server);
  AZaznamy set;
  ASSERT_TRUE(reception.stores.records->LoadCarRecords(car, set));
  Tzaznam r = set[0];
  r.description = std::string("Výměna ") + kRefusedMark;
  EXPECT_FALSE(reception.stores.records->SaveCarRecord(r));
  // The new record's description is the mark itself, so the trigger refuses the create.
  Tzaznam added = TestRecord(car, kKindDone, 45100, 10, kRefusedMark);
  EXPECT_FALSE(reception.stores.records->CreateCarRecord(added, car, ""));
  EXPECT_FALSE(notifier_.Texts().empty());  // the store said so
  notifier_.shown.clear();
  // Nothing was written, so the shop's records are still current.
  held[0].description = "Dílna: doplněno";
  EXPECT_TRUE(shop.stores.records->SaveCarRecords(car, held));
  EXPECT_FALSE(shop.stores.records->LastSaveConflict());
  // And the reception's own rolled-back attempts do not count against it.
  ASSERT_TRUE(reception.stores.records->LoadCarRecords(car, set));
  // The reception reads the shop's text and can save on top of it, because its own failed attempts
  // left no version behind.
  EXPECT_EQ(set[0].description, "Dílna: doplněno");
  set[0].description = "Recepce";
  EXPECT_TRUE(reception.stores.records->SaveCarRecords(car, set));
}

}  // namespace
