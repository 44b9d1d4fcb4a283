/*
 * Compares the server-backed stores with the file-backed ones, and checks how seats sharing one
 * database see each other's work. Scenario runs the same adds, edits and erasures on either
 * engine, and Snapshot turns everything a caller can read into text, so equal snapshots mean equal
 * behaviour. The other tests open several TServerSeat objects on one fresh database, or fork
 * children that each open their own. They cover save conflicts, notifications and refresh,
 * rolled-back IDs, atomic saves under concurrency and a killed writer, daily statistics, garvelctl
 * and the consistency check. TearDown fails a test for any notifier message it did not clear.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "catalogues/ContactRecord.h"
#include "catalogues/Contacts.h"
#include "servicebook/Stores.h"
#include "servicebook/VehicleSave.h"
#include "shell/ServerCheck.h"
#include "statistics/DailyStatistics.h"
#include "storage/NumberText.h"
#include "storage/RealFileSystem.h"
#include "storage/ServerConnection.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/ServerSeat.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"

namespace {

// Each byte becomes two lowercase digits, high nibble first: byte 0xA7 gives "a7", so raw record
// bytes compare as readable text.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Everything a caller can see of a set of stores, as text.
std::string Snapshot(TStoreSet& s) {
  std::string out;
  // Writes one store's count and last ID, then each slot's ID; a slot with a negative ID is erased
  // and shows no bytes.
  auto table = [&](const char* name, TCustomDb* db) {
    out += std::string(name) + " count=" + DotInteger(db->Count()) + " last=" + DotInteger(db->LastID()) + "\n";
    for (int slot = 0; slot < db->Count(); ++slot) {
      const int32_t id = db->IDAt(slot);
      out += " slot " + DotInteger(slot) + " id " + DotInteger(id);
      std::string bytes;
      if (id >= 0) {
        // The ID-to-slot lookup must agree with the slot walk.
        EXPECT_EQ(db->GetIndexForID(id), slot);
        out += db->ReadRecord(id, bytes) ? " " + Hex(bytes) : " unreadable";
      }
      out += "\n";
    }
  };
  table("CAR", s.cars.get());
  table("REC", s.records.get());
  table("CUS", s.customers.get());
  table("MAN", s.manufacturers.get());
  // Both engines must give the same answer to an empty, a right and a wrong password.
  out += "password empty=" + std::string(s.customers->CheckPassword("") ? "1" : "0") +
         " right=" + std::string(s.customers->CheckPassword("tajné heslo") ? "1" : "0") +
         " wrong=" + std::string(s.customers->CheckPassword("jiné") ? "1" : "0") + "\n";
  // For each live vehicle, compares both the full record load and the head-only load, so the
  // per-vehicle index and the stored texts are both covered.
  for (int slot = 0; slot < s.cars->Count(); ++slot) {
    const int32_t id = s.cars->IDAt(slot);
    if (id < 0) continue;
    Tautomobil v;
    out += "vehicle " + DotInteger(id) + " loaded=" + std::string(s.cars->LoadCar(id, v) ? "1" : "0") + " comments=" + v.comments +
           "\n";
    AZaznamy set;
    out += " records ok=" + std::string(s.records->LoadCarRecords(id, set) ? "1" : "0") + " n=" + DotInteger(set.size()) +
           " count=" + DotInteger(s.records->RecordCountOf(id)) + "\n";
    for (const Tzaznam& r : set) out += "  " + DotInteger(r.db.ID) + " " + r.description + " | " + r.material + "\n";
    std::vector<TRecordHead> heads;
    s.records->LoadCarRecordHeads(id, heads);
    for (const TRecordHead& h : heads) out += "  head " + DotInteger(h.ID) + " km " + DotInteger(h.km) + "\n";
  }
  return out;
}

// The same work on either engine.
void Scenario(TStoreSet& s) {
  const int32_t owner = AddTestOwner(s, "Dvořák", "dvorak@example.cz", "777 123 456");
  const int32_t v1 = AddTestVehicle(s, "1A2 3456", owner);
  const int32_t v2 = AddTestVehicle(s, "2B3 4567", owner);
  AddTestVehicle(s, "3C4 5678");
  std::string longText;
  for (int i = 0; i < 120; ++i) longText += "Výměna oleje a filtrů, kontrola brzd č. " + DotInteger(i) + "\n";
  AddTestRecord(s, v1, 1, 45000, "Přezutí pneumatik");
  AddTestRecord(s, v1, 2, 45100, longText);
  AddTestRecord(s, v2, 1, 45200, "STK");
  AddTestRecord(s, v1, 4, 45300, "Objednávka dílů");
  AddTestRecord(s, v2, 5, 45400, "Tankování");
  // Changed, removed and added in one save: the new record takes the
  // erased slot.
  AZaznamy set;
  s.records->LoadCarRecords(v1, set);
  // At this point v1 has three records, of kinds 1, 2 and 4.
  ASSERT_EQ(set.size(), 3u);
  set[1].description += "\nDoplněno: stěrače";
  set[1].material = "Olej 5W-30 4 l";
  set[1].db.km = 123456;
  // The edit goes to set[1] before the first element is erased, so the edited record survives as
  // the new first.
  set.erase(set.begin());
  Tzaznam added = TestRecord(v1, 1, 45500, 130000, "Nový záznam");
  set.push_back(added);
  ASSERT_TRUE(s.records->SaveCarRecords(v1, set));
  // A vehicle and its records removed; the next vehicle takes its slot.
  ASSERT_TRUE(s.records->EraseAllCarRecords(v2));
  ASSERT_TRUE(s.cars->EraseCar(v2));
  AddTestVehicle(s, "4D5 6789", owner);
  Tautomobil v;
  ASSERT_TRUE(s.cars->LoadCar(v1, v));
  v.comments = "Zákazník si přeje originální díly.\nŘetěz rozvodů vyměněn.";
  v.year = 2019;
  s.cars->SaveCar(v);
  TContactRecord c;
  ASSERT_TRUE(LoadContact(s.customers.get(), owner, c));
  c.firstName = "Jiří";
  ASSERT_TRUE(SaveContact(*s.customers, c));
  // A record is created and then erased, leaving a gap that both engines must show the same way;
  // the second record is filled with byte 7.
  std::string maker(static_cast<size_t>(s.manufacturers->RecordWidth()), '\0');
  ASSERT_TRUE(s.manufacturers->CreateRecord(maker, ""));
  ASSERT_TRUE(s.manufacturers->EraseRecord(maker));
  std::string maker2(static_cast<size_t>(s.manufacturers->RecordWidth()), '\x07');
  ASSERT_TRUE(s.manufacturers->CreateRecord(maker2, "MAN:jinde-00000001"));
  // The password is set last, so Snapshot's three checks see it.
  ASSERT_TRUE(s.customers->SetPassword("tajné heslo"));
}

class ServerStoresTest : public testing::Test {
 protected:
  void SetUp() override {
    conninfo_ = FreshTestDatabase();
    ASSERT_FALSE(conninfo_.empty());
  }
  void TearDown() override {
    // A test that expects a message clears notifier_.shown after checking it; any message left
    // over fails the test here.
    for (const std::string& t : notifier_.Texts()) ADD_FAILURE() << "message: " << t;
  }
  std::string conninfo_;
  TRecordingNotifier notifier_;
};

TEST_F(ServerStoresTest, StoreOperationsGiveWhatTheFilesGive) {
  TTempDir dir;
  CRealFileSystem fs;
  TStoreSet files;
  ASSERT_TRUE(OpenStores(files, fs, dir.Path(), QuietOpening()));
  Scenario(files);
  TStoreSet server;
  // The server stores get their own connection to the fresh database.
  ASSERT_TRUE(OpenServerStores(server, std::make_shared<TServerConnection>(conninfo_), QuietOpening()));
  Scenario(server);
  // The file engine's snapshot is the reference the server must match.
  const std::string expected = Snapshot(files);
  EXPECT_EQ(Snapshot(server), expected);
  // And as another seat finds it, from the server alone.
  TServerSeat other(conninfo_);
  EXPECT_EQ(Snapshot(other.stores), expected);
  files.CloseAll();
}

TEST_F(ServerStoresTest, IDsAreNeverIssuedTwiceEvenAfterAnUndoneSave) {
  TServerSeat seat(conninfo_);
  TStoreSet& s = seat.stores;
  const int32_t car = AddTestVehicle(s, "1A1 1111");
  std::set<int32_t> recordIDs, blobIDs;
  {
    // The caller's transaction is rolled back after a save inside it.
    TServerTransaction t(*s.server);
    // The transaction below is never committed, so leaving the block rolls back this save.
    AZaznamy set{TestRecord(car, 1, 45000, 1, "zahozeno")};
    ASSERT_TRUE(s.records->SaveCarRecords(car, set));
    // IDs drawn inside the undone transaction are kept, so the later saves can be checked against
    // them.
    recordIDs.insert(set[0].db.ID);
    blobIDs.insert(set[0].db.popisBLOBID);
  }
  // The seat's memory follows the server: the undone record is gone.
  EXPECT_EQ(s.records->RecordCountOf(car), 0u);
  AZaznamy loaded;
  s.records->LoadCarRecords(car, loaded);
  EXPECT_TRUE(loaded.empty());
  // Each round appends one record; a false insert().second would mean an ID was issued again,
  // including those from the rolled-back save.
  for (int i = 0; i < 3; ++i) {
    AZaznamy set;
    s.records->LoadCarRecords(car, set);
    set.push_back(TestRecord(car, 1, 45000 + i, i, "platí"));
    ASSERT_TRUE(s.records->SaveCarRecords(car, set));
    EXPECT_TRUE(recordIDs.insert(set.back().db.ID).second) << set.back().db.ID;
    EXPECT_TRUE(blobIDs.insert(set.back().db.popisBLOBID).second);
    // Description and material each get their own blob ID, distinct from every ID drawn before.
    EXPECT_TRUE(blobIDs.insert(set.back().db.materialBLOBID).second);
  }
  EXPECT_EQ(s.records->RecordCountOf(car), 3u);
}

TEST_F(ServerStoresTest, SaveOfAChangedVehicleIsRefusedAndKeepsWhatWasTyped) {
  TServerSeat reception(conninfo_), shop(conninfo_);
  const int32_t car = AddTestVehicle(reception.stores, "5E6 7890");
  AddTestRecord(reception.stores, car, 1, 45000, "Původní text");
  // Drains the shop seat's pending notifications from the setup writes.
  shop.stores.server->TakeNotifications();
  AZaznamy atReception, inShop;
  reception.stores.records->LoadCarRecords(car, atReception);
  ASSERT_TRUE(shop.stores.records->LoadCarRecords(car, inShop));
  ASSERT_EQ(inShop.size(), 1u);
  atReception[0].description = "Recepce: výměna brzd";
  inShop[0].description = "Dílna: výměna spojky";
  inShop.push_back(TestRecord(car, 1, 45001, 10, "Dílna: nový záznam"));
  // The reception saves first, so the shop's copy now predates what is stored.
  ASSERT_TRUE(reception.stores.records->SaveCarRecords(car, atReception));
  EXPECT_FALSE(reception.stores.records->LastSaveConflict());
  const AZaznamy typed = inShop;
  // The shop's save is refused, and LastSaveConflict tells that a conflict, not some other
  // failure, was the cause.
  EXPECT_FALSE(shop.stores.records->SaveCarRecords(car, inShop));
  EXPECT_TRUE(shop.stores.records->LastSaveConflict());
  // The refused save leaves the caller's vector as typed, new record included.
  ASSERT_EQ(inShop.size(), typed.size());
  for (size_t i = 0; i < typed.size(); ++i) {
    EXPECT_EQ(inShop[i].db.ID, typed[i].db.ID);
    EXPECT_EQ(inShop[i].description, typed[i].description);
  }
  AZaznamy stored;
  // A third seat reads from the server alone, with nothing cached from before.
  TServerSeat third(conninfo_);
  third.stores.records->LoadCarRecords(car, stored);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].description, "Recepce: výměna brzd");
  // After reloading, the shop's save goes through.
  AZaznamy reloaded;
  shop.stores.records->LoadCarRecords(car, reloaded);
  reloaded[0].description = "Dílna: výměna spojky";
  EXPECT_TRUE(shop.stores.records->SaveCarRecords(car, reloaded));
  EXPECT_FALSE(shop.stores.records->LastSaveConflict());
}

TEST_F(ServerStoresTest, AFieldsOnlySaveIsAChangeOtherSeatsSee) {
  // Ignoring a reminder writes only the record's fields; a seat holding the
  // vehicle's records must still be told they changed.
  TServerSeat reception(conninfo_), shop(conninfo_);
  const int32_t car = AddTestVehicle(reception.stores, "6E7 8901");
  AddTestRecord(reception.stores, car, 1, 45000, "Výměna oleje");
  AZaznamy atReception, inShop;
  ASSERT_TRUE(reception.stores.records->LoadCarRecords(car, atReception));
  ASSERT_TRUE(shop.stores.records->LoadCarRecords(car, inShop));
  ASSERT_EQ(atReception.size(), 1u);
  // A fields-only save must raise the vehicle's version, which is what makes the shop's later full
  // save conflict.
  const int64_t before = reception.stores.records->VehicleVersion(car);
  atReception[0].db.km = 45100;
  ASSERT_TRUE(reception.stores.records->SaveCarRecordFields(atReception[0]));
  EXPECT_GT(reception.stores.records->VehicleVersion(car), before);
  inShop[0].description = "Dílna: výměna oleje a filtru";
  EXPECT_FALSE(shop.stores.records->SaveCarRecords(car, inShop));
  EXPECT_TRUE(shop.stores.records->LastSaveConflict());
}

TEST_F(ServerStoresTest, VehicleAndContactWritesAreCheckedAgainstWhatWasRead) {
  TServerSeat a(conninfo_), b(conninfo_);
  const int32_t owner = AddTestOwner(a.stores, "Novák", "novak@example.cz");
  const int32_t car = AddTestVehicle(a.stores, "6F7 8901", owner);
  // The notifications are drained and the stores refreshed, so seat b knows the owner that seat a
  // added.
  b.stores.server->TakeNotifications();
  RefreshStores(b.stores);
  ASSERT_GE(b.stores.customers->GetIndexForID(owner), 0) << b.stores.customers->Count();
  Tautomobil va, vb;
  ASSERT_TRUE(a.stores.cars->LoadCar(car, va));
  ASSERT_TRUE(b.stores.cars->LoadCar(car, vb));
  va.comments = "od recepce";
  a.stores.cars->SaveCar(va);
  vb.comments = "z dílny";
  // SaveCar reports a conflict by throwing EServerError with Conflict() set, not through a return
  // value.
  try {
    b.stores.cars->SaveCar(vb);
    ADD_FAILURE() << "overwritten";
  } catch (const EServerError& e) {
    EXPECT_TRUE(e.Conflict());
    EXPECT_STREQ(e.what(), kVehicleChangedMessage);
  }
  Tautomobil check;
  ASSERT_TRUE(b.stores.cars->LoadCar(car, check));
  EXPECT_EQ(check.comments, "od recepce");  // the refused save wrote no comments either
  TContactRecord ca, cb;
  ASSERT_TRUE(LoadContact(a.stores.customers.get(), owner, ca));
  ASSERT_TRUE(LoadContact(b.stores.customers.get(), owner, cb));
  ca.phones = "111";
  ASSERT_TRUE(SaveContact(*a.stores.customers, ca));
  cb.phones = "222";
  // SaveContact returns false and shows one message through the notifier, unlike SaveCar, which
  // throws.
  EXPECT_FALSE(SaveContact(*b.stores.customers, cb));
  ASSERT_EQ(notifier_.Texts().size(), 1u);
  EXPECT_NE(notifier_.Texts()[0].find("mezitím změněn"), std::string::npos);
  // Cleared so TearDown does not count the expected message as a failure.
  notifier_.shown.clear();
  TContactRecord stored;
  ASSERT_TRUE(LoadContact(b.stores.customers.get(), owner, stored));
  EXPECT_EQ(stored.phones, "111");
  // Below the contact's own check, a write of a row read before another
  // seat's change is refused by the server too.
  std::string bytes;
  ASSERT_TRUE(a.stores.customers->ReadRecord(owner, bytes));
  ASSERT_TRUE(b.stores.customers->ReadRecord(owner, bytes));
  ASSERT_TRUE(a.stores.customers->WriteRecord(bytes));
  // b read the row before a wrote it, so the raw write is refused at this level too.
  EXPECT_FALSE(b.stores.customers->WriteRecord(bytes));
  EXPECT_TRUE(b.stores.customers->LastWriteConflict()) << b.stores.customers->LastServerError();
  // Once read again, it may be written.
  ASSERT_TRUE(b.stores.customers->ReadRecord(owner, bytes));
  EXPECT_TRUE(b.stores.customers->WriteRecord(bytes));
}

TEST_F(ServerStoresTest, OtherSeatsHearOfSavesAndRefresh) {
  TServerSeat reception(conninfo_), shop(conninfo_);
  const int32_t car = AddTestVehicle(reception.stores, "7G8 9012");
  // Waits up to 5000 for the reception's notification to arrive on the shop's connection.
  ASSERT_TRUE(shop.stores.server->WaitForInput(5000));
  std::vector<TServerNotification> heard = shop.stores.server->TakeNotifications();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard[0].payload, "CAR -1");
  // A notification alone changes nothing in the shop's stores; only a refresh does.
  EXPECT_EQ(shop.stores.cars->GetIndexForID(car), -1);  // not before a refresh
  // RefreshStores returns true when it pulled in a change and false when there was none.
  EXPECT_TRUE(RefreshStores(shop.stores));
  EXPECT_GE(shop.stores.cars->GetIndexForID(car), 0);
  EXPECT_FALSE(RefreshStores(shop.stores));  // nothing new
  AddTestRecord(reception.stores, car, 2, 46000, "Plánovaná výměna rozvodů");
  ASSERT_TRUE(shop.stores.server->WaitForInput(5000));
  heard = shop.stores.server->TakeNotifications();
  std::set<std::string> payloads;
  for (const TServerNotification& n : heard) payloads.insert(n.payload);
  EXPECT_TRUE(payloads.count("REC " + DotInteger(car))) << heard.size();
  EXPECT_TRUE(RefreshStores(shop.stores));
  EXPECT_EQ(shop.stores.records->RecordCountOf(car), 1u);
  std::vector<TRecordHead> heads;
  shop.stores.records->LoadCarRecordHeads(car, heads);
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].kind, 2);
  EXPECT_EQ(heads[0].date, 46000);
}

TEST_F(ServerStoresTest, ASeatOpenedWhileAnotherSavesSeesThatSaveAfterItsCommit) {
  TServerSeat reception(conninfo_);
  const int32_t car = AddTestVehicle(reception.stores, "8H9 0123");
  TServerConnection& c = *reception.stores.server;
  // The transaction and the writers' lock keep this save uncommitted while the shop opens.
  auto t = std::make_unique<TServerTransaction>(c);
  LockServerForWriting(c);
  AddTestRecord(reception.stores, car, 1, 46100, "Výměna brzdových destiček");
  // Opened while that save is still open (read-only: a writing seat would
  // wait for the writers' lock).
  TStoreOpenOptions readOnly = QuietOpening();
  readOnly.readOnly = true;
  TStoreSet shop;
  ASSERT_TRUE(OpenServerStores(shop, std::make_shared<TServerConnection>(conninfo_), readOnly)) << shop.openFailure;
  // The shop sees only committed data, so the open save's record is not counted.
  EXPECT_EQ(shop.records->RecordCountOf(car), 0u);
  // Committed first, then destroyed, so the destructor has nothing left to undo.
  t->Commit();
  t.reset();
  EXPECT_TRUE(RefreshStores(shop));
  EXPECT_EQ(shop.records->RecordCountOf(car), 1u);
  AZaznamy records;
  ASSERT_TRUE(shop.records->LoadCarRecords(car, records));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].description, "Výměna brzdových destiček");
}

// The daily statistics' list as text.
std::string DailyList(TStoreSet& s) {
  const int32_t owner = AddTestOwner(s, "Svoboda", "svoboda@example.cz");
  const int32_t gone = AddTestOwner(s, "Zrušený", "");
  std::vector<int32_t> cars;
  for (int i = 0; i < 12; ++i) {
    // Cars 3, 7 and 11 (i % 4 == 3) get no owner, the other odd ones the owner to be erased, and
    // the even ones the kept owner.
    cars.push_back(AddTestVehicle(s, "1AB " + DotInteger(1000 + i), i % 4 == 3 ? -1 : i % 2 ? gone : owner));
    // Dates 45000 to 45004 (i % 5) all fall inside the 44990 to 45010 range asked for below.
    AddTestRecord(s, cars.back(), kKindDone, 45000 + i % 5, "Oprava č. " + DotInteger(i));
  }
  std::string contact;
  EXPECT_TRUE(s.customers->ReadRecord(gone, contact));
  // Erasing this contact leaves cars 1 and 9 pointing at an owner that no longer exists; car 5
  // itself is erased next.
  EXPECT_TRUE(s.customers->EraseRecord(contact));
  EXPECT_TRUE(s.cars->EraseCar(cars[5]));
  auto stats = ComputeDailyStatistics(TDailySources{*s.records, *s.cars, s.customers.get()}, kGroupDays, 44990, 45010, "Kč");
  EXPECT_TRUE(stats.has_value());
  // With no result this returns empty text, so the comparison fails instead of dereferencing an
  // empty optional.
  if (!stats) return "";
  std::string out;
  for (const TDailyRow& row : stats->rows)
    out += DotInteger(row.day) + " " + DotInteger(row.vehicleID) + " [" + stats->names[row.names].vehicle + "] [" +
           stats->names[row.names].customer + "] " + row.description + "\n";
  return out;
}

TEST_F(ServerStoresTest, DailyStatisticsNameVehiclesAndOwnersAsOnFiles) {
  TTempDir dir;
  CRealFileSystem fs;
  TStoreSet files;
  ASSERT_TRUE(OpenStores(files, fs, dir.Path(), QuietOpening()));
  const std::string expected = DailyList(files);
  files.CloseAll();
  // These checks run on the file engine's list itself, so the reference covers an owned vehicle,
  // an erased owner and an erased vehicle.
  EXPECT_NE(expected.find("[Škoda] [Svoboda]"), std::string::npos) << expected;
  EXPECT_NE(expected.find("[Škoda] []"), std::string::npos) << expected;
  EXPECT_NE(expected.find("[] []"), std::string::npos) << expected;  // the erased vehicle
  TServerSeat seat(conninfo_);
  // The server seat builds the same data on its own database and must give the same text.
  EXPECT_EQ(DailyList(seat.stores), expected);
}

// Forked seats: each child opens its own connection after the fork.
pid_t Fork(const std::function<int()>& child) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Code 3 remains if child() throws.
    int code = 3;
    try {
      code = child();
    } catch (...) {
    }
    ::_exit(code);
  }
  return pid;
}

int ExitCode(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A death by signal maps to 100 plus the signal: SIGKILL (9) gives 109.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

TEST_F(ServerStoresTest, TwoProcessesSavingOneVehicleAtOnceOneWinsNothingMixed) {
  TServerSeat setup(conninfo_);
  const int32_t car = AddTestVehicle(setup.stores, "8H9 0123");
  AddTestRecord(setup.stores, car, 1, 45000, "před");
  // Each child writes one byte to ready after loading; closing go then releases both to save.
  int go[2], ready[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(ready), 0);
  std::vector<pid_t> seats;
  for (const char* who : {"recepce", "dílna"}) {
    seats.push_back(Fork([&, who] {
      ::close(go[1]);
      ::close(ready[0]);
      TServerSeat seat(conninfo_);
      AZaznamy set;
      seat.stores.records->LoadCarRecords(car, set);
      for (Tzaznam& r : set) r.description = who;
      // Each child adds 20 records, so a winning save leaves 21 records, all bearing the winner's
      // name.
      for (int i = 0; i < 20; ++i) set.push_back(TestRecord(car, 1, 45001 + i, i, who));
      // Both must have loaded before either saves, however slow the machine.
      if (::write(ready[1], "r", 1) != 1) return 7;
      ::close(ready[1]);
      char byte;
      if (::read(go[0], &byte, 1) != 0) return 4;  // both start together when the pipe closes
      const AZaznamy typed = set;
      // Exit codes: 0 saved, 1 refused with the typed records intact, 4 to 7 something else went
      // wrong.
      if (seat.stores.records->SaveCarRecords(car, set)) return 0;
      if (!seat.stores.records->LastSaveConflict()) return 5;
      for (size_t i = 0; i < set.size(); ++i)
        if (set[i].description != typed[i].description || set[i].db.ID != typed[i].db.ID) return 6;
      return 1;  // told, and the typed records are all there
    }));
  }
  ::close(go[0]);
  ::close(ready[1]);
  char loaded[2];
  size_t got = 0;
  // One read may return a single byte, so it loops until both have arrived.
  while (got < 2) {
    const ssize_t n = ::read(ready[0], loaded + got, 2 - got);
    if (n <= 0) break;  // a child that died closes its end: the codes say why
    got += static_cast<size_t>(n);
  }
  ::close(ready[0]);
  EXPECT_EQ(got, 2u);
  ::close(go[1]);
  std::multiset<int> codes;
  for (pid_t p : seats) codes.insert(ExitCode(p));
  // Exactly one child saved and the other was refused.
  EXPECT_EQ(codes, (std::multiset<int>{0, 1}));
  AZaznamy stored;
  TServerSeat check(conninfo_);
  check.stores.records->LoadCarRecords(car, stored);
  // One original record plus the winner's 20.
  ASSERT_EQ(stored.size(), 21u);
  // Every record carries one name, so the two saves were never mixed.
  for (const Tzaznam& r : stored) EXPECT_EQ(r.description, stored[0].description);
}

TEST_F(ServerStoresTest, ASeatKilledMidSaveLeavesEitherTheOldOrTheNewSet) {
  TServerSeat setup(conninfo_);
  const int32_t car = AddTestVehicle(setup.stores, "9J0 1234");
  // The writer loops until killed and exits with 2 only if a save fails.
  const pid_t writer = Fork([&] {
    TServerSeat seat(conninfo_);
    for (int round = 0;; ++round) {
      // Every round replaces all 40 records by 40 new ones.
      AZaznamy next;
      seat.stores.records->LoadCarRecords(car, next);
      next.clear();
      for (int i = 0; i < 40; ++i) next.push_back(TestRecord(car, 1, 45000 + i, i, "kolo " + DotInteger(round)));
      if (!seat.stores.records->SaveCarRecords(car, next)) return 2;
    }
  });
  ::usleep(1500000);
  ::kill(writer, SIGKILL);
  // The writer must have died of the signal, not returned on its own.
  EXPECT_EQ(ExitCode(writer), 100 + SIGKILL);
  TServerSeat check(conninfo_);
  AZaznamy stored;
  EXPECT_TRUE(check.stores.records->LoadCarRecords(car, stored));
  // 40 records from the last committed round, or none if the kill came before the first commit.
  ASSERT_TRUE(stored.size() == 40u || stored.empty()) << stored.size();
  for (const Tzaznam& r : stored) EXPECT_EQ(r.description, stored[0].description);
  // Every record has its texts.
  RefreshStores(check.stores);
  for (int slot = 0; slot < check.stores.records->Count(); ++slot) {
    const int32_t id = check.stores.records->IDAt(slot);
    Tzaznam r;
    if (id >= 0) {
      // Every live record must load, texts included.
      EXPECT_TRUE(check.stores.records->LoadCarRecord(id, r)) << id;
    }
  }
}

TEST_F(ServerStoresTest, GarvelctlWorksOnTheServerWithoutAFolder) {
  TTempDir dir;
  CRealFileSystem fs;
  {
    TStoreSet files;
    ASSERT_TRUE(OpenStores(files, fs, dir.Path(), QuietOpening()));
    Scenario(files);
    files.CloseAll();
  }
  {
    TServerSeat seat(conninfo_);
    Scenario(seat.stores);
  }
  const std::string ctl = std::string(GARVEL_TEST_BIN_DIR) + "/garvelctl";
  TProgramRun fromFiles = RunProgram({ctl, "dump", dir.Path()});
  // The same dump, taken from the server through --server with no folder.
  TProgramRun fromServer = RunProgram({ctl, "--server", conninfo_, "dump"});
  ASSERT_EQ(fromFiles.status, 0) << fromFiles.output;
  ASSERT_EQ(fromServer.status, 0) << fromServer.output;
  EXPECT_NE(fromServer.output.find("1A2 3456"), std::string::npos);
  EXPECT_EQ(fromServer.output, fromFiles.output);
  TProgramRun check = RunProgram({ctl, "--server", conninfo_, "check"});
  EXPECT_EQ(check.status, 0) << check.output;
  // Scenario leaves three vehicles (one erased, one added) and three records: v1 keeps two, gains
  // one, and v2's were erased.
  EXPECT_NE(check.output.find("3 vozidel, 3 záznamů, 0 chyb"), std::string::npos) << check.output;
  TProgramRun list = RunProgram({ctl, "--server", conninfo_, "list", "--search", "4D5"});
  EXPECT_EQ(list.status, 0) << list.output;
  EXPECT_NE(list.output.find("4D5 6789"), std::string::npos) << list.output;
  // What works only on a folder says so; a bad connection text is refused
  // without showing its password.
  EXPECT_EQ(RunProgram({ctl, "--server", conninfo_, "repair"}).status, 2);
  // The unbalanced quote makes the connection text invalid: status 1, and the password must not
  // appear in the output.
  TProgramRun bad = RunProgram({ctl, "--server", "host='x password=tajne", "dump"});
  EXPECT_EQ(bad.status, 1) << bad.output;
  EXPECT_EQ(bad.output.find("tajne"), std::string::npos) << bad.output;
  EXPECT_NE(bad.output.find("Neplatné údaje o připojení"), std::string::npos) << bad.output;
}

TEST_F(ServerStoresTest, CheckFindsRowsThatDisagree) {
  TServerSeat seat(conninfo_);
  const int32_t car = AddTestVehicle(seat.stores, "1K2 3456");
  AddTestRecord(seat.stores, car, 1, 45000, "text");
  TServerCheck clean = CheckServerStores(seat.stores);
  // Before any damage the check finds no faults and one record.
  EXPECT_TRUE(clean.faults.empty()) << clean.faults[0];
  EXPECT_EQ(clean.records, 1);
  TServerConnection& c = *seat.stores.server;
  // Deleting one REC blob leaves a record without its text.
  c.Exec("DELETE FROM garvel_blobs WHERE tbl = 'REC' AND id = (SELECT min(id) FROM garvel_blobs WHERE tbl = 'REC')");
  // With false, the sequence is reset so its next value is 1, leaving 0 as the last ID issued.
  c.Exec("SELECT setval('garvel_id_cus', 1, false)");
  // A row at slot 5 with ID 3 breaks the run of slots and lies above the last issued ID.
  c.Exec("INSERT INTO garvel_rows (tbl, slot, id, data) VALUES ('CUS', 5, 3, $1)",
         {TServerParam::Bytes(std::string(static_cast<size_t>(seat.stores.customers->RecordWidth()), '\0'))});
  const TServerCheck damaged = CheckServerStores(seat.stores);
  std::string all;
  for (const std::string& f : damaged.faults) all += f + "\n";
  EXPECT_NE(all.find("chybí jeho text"), std::string::npos) << all;
  EXPECT_NE(all.find("CUS: pozice záznamů nejdou po sobě"), std::string::npos) << all;
  EXPECT_NE(all.find("CUS: nejvyšší ID 3 je za posledním vydaným 0"), std::string::npos) << all;
}

TEST_F(ServerStoresTest, VehicleAndItsRecordsAreSavedTogetherOrNotAtAll) {
  TServerSeat reception(conninfo_), shop(conninfo_);
  const int32_t car = AddTestVehicle(reception.stores, "2L3 4567");
  AddTestRecord(reception.stores, car, 1, 45000, "původní");
  RefreshStores(shop.stores);
  Tautomobil inShop;
  AZaznamy shopRecords;
  ASSERT_TRUE(shop.stores.cars->LoadCar(car, inShop));
  ASSERT_TRUE(shop.stores.records->LoadCarRecords(car, shopRecords));
  // The reception saves only the records: the shop's vehicle row is still
  // current, its records are not.
  AZaznamy receptionRecords;
  reception.stores.records->LoadCarRecords(car, receptionRecords);
  receptionRecords[0].description = "z recepce";
  // Only the records change, so the shop's vehicle row is still current while its records are not.
  ASSERT_TRUE(reception.stores.records->SaveCarRecords(car, receptionRecords));
  inShop.comments = "poznámka z dílny";
  shopRecords[0].description = "z dílny";
  const AZaznamy typed = shopRecords;
  // The versions as the shop read them, before the reception's save.
  TVehicleVersions asRead = VehicleVersionsOf(*shop.stores.cars, *shop.stores.records, car);
  // The records' version no longer matches, so the whole save is refused and the shop's records
  // stay as typed.
  EXPECT_EQ(SaveVehicleChecked(*shop.stores.cars, *shop.stores.records, inShop, shopRecords, asRead),
            TVehicleSave::Conflict);
  EXPECT_TRUE(notifier_.Texts().empty());  // the caller tells the user
  ASSERT_EQ(shopRecords.size(), 1u);
  EXPECT_EQ(shopRecords[0].description, typed[0].description);
  Tautomobil stored;
  ASSERT_TRUE(reception.stores.cars->LoadCar(car, stored));
  EXPECT_EQ(stored.comments, "");  // the vehicle's part was undone too
  // The plain save tells the user itself.
  EXPECT_FALSE(SaveVehicleAndRecords(*shop.stores.cars, *shop.stores.records, inShop, shopRecords));
  ASSERT_EQ(notifier_.Texts().size(), 1u);
  EXPECT_EQ(notifier_.Texts()[0], kVehicleChangedMessage);
  notifier_.shown.clear();
  // Reloaded, the shop saves both at once.
  ASSERT_TRUE(shop.stores.cars->LoadCar(car, inShop));
  ASSERT_TRUE(shop.stores.records->LoadCarRecords(car, shopRecords));
  inShop.comments = "poznámka z dílny";
  shopRecords[0].description = "z dílny";
  // Fresh versions after reloading, so the checked save goes through.
  asRead = VehicleVersionsOf(*shop.stores.cars, *shop.stores.records, car);
  EXPECT_EQ(SaveVehicleChecked(*shop.stores.cars, *shop.stores.records, inShop, shopRecords, asRead),
            TVehicleSave::Saved);
  ASSERT_TRUE(reception.stores.cars->LoadCar(car, stored));
  EXPECT_EQ(stored.comments, "poznámka z dílny");
}

}  // namespace
