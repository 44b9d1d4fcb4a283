#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>

#include "catalogues/Contacts.h"
#include "servicebook/Stores.h"
#include "shell/SeatChanges.h"
#include "storage/DateTime.h"
#include "storage/ServerConnection.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/ServerSeat.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TestServer.h"

namespace {

// Everything the watch tells within a few seconds, joined; the notifications
// of several commits may come in more than one read.
TSeatChanges HeardWithin(TSeatChangeWatch& watch, TServerConnection& c, int seconds = 5) {
  TSeatChanges all;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    c.WaitForInput(200);
    watch.Collect();
    const TSeatChanges now = watch.Apply();
    all.vehicles.insert(now.vehicles.begin(), now.vehicles.end());
    all.recordsOf.insert(now.recordsOf.begin(), now.recordsOf.end());
    all.contacts.insert(now.contacts.begin(), now.contacts.end());
    all.catalogue = all.catalogue || now.catalogue;
    all.everything = all.everything || now.everything;
  }
  return all;
}

}  // namespace

// The reception adds, changes and erases vehicles, saves records and a
// contact; the shop's watch brings all of it into the shop's stores and names
// exactly what changed - the erased vehicle too, whose row on the server no
// longer carries its ID. The shop's own saves are not news to it.
TEST(SeatChanges, TheOtherSeatsSavesAreBroughtInAndNamed) {
  TRecordingNotifier notifier;
  const std::string conninfo = FreshTestDatabase();
  ASSERT_FALSE(conninfo.empty());
  TServerSeat reception(conninfo), shop(conninfo);
  const int32_t owner = AddTestOwner(reception.stores, "Dvořák", "dvorak@example.cz");
  const int32_t kept = AddTestVehicle(reception.stores, "1A1 0001", owner);
  const int32_t erased = AddTestVehicle(reception.stores, "2B2 0002");
  const int32_t quiet = AddTestVehicle(reception.stores, "3C3 0003");
  RefreshStores(shop.stores);

  TSeatChangeWatch watch(shop.stores);
  HeardWithin(watch, *shop.connection, 1);  // what came before the watch
  EXPECT_FALSE(watch.Pending());

  const int32_t added = AddTestVehicle(reception.stores, "4D4 0004");
  Tautomobil v;
  ASSERT_TRUE(reception.stores.cars->LoadCar(kept, v));
  v.tag = "1A1 9999";
  ASSERT_TRUE(reception.stores.cars->SaveCar(v));
  ASSERT_TRUE(reception.stores.cars->EraseCar(erased));
  AddTestRecord(reception.stores, quiet, kKindPlan, EncodeDate(2027, 1, 15), "STK");
  TContactRecord c;
  ASSERT_TRUE(LoadContact(reception.stores.customers.get(), owner, c));
  c.phones = "602 123 456";
  ASSERT_TRUE(SaveContact(*reception.stores.customers, c));

  const TSeatChanges heard = HeardWithin(watch, *shop.connection);
  EXPECT_EQ(heard.vehicles, (std::set<int32_t>{kept, erased, added}));
  EXPECT_EQ(heard.recordsOf, std::set<int32_t>{quiet});
  EXPECT_EQ(heard.contacts, std::set<int32_t>{owner});
  EXPECT_FALSE(heard.catalogue);
  EXPECT_FALSE(heard.everything);
  // ... and the shop's stores hold it.
  Tautomobil inShop;
  ASSERT_TRUE(shop.stores.cars->LoadCar(added, inShop));
  EXPECT_EQ(inShop.tag, "4D4 0004");
  EXPECT_LT(shop.stores.cars->GetIndexForID(erased), 0);
  AZaznamy records;
  ASSERT_TRUE(shop.stores.records->LoadCarRecords(quiet, records));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].description, "STK");

  // The shop's own save is not another seat's.
  ASSERT_TRUE(shop.stores.cars->LoadCar(quiet, inShop));
  inShop.comments = "z dílny";
  ASSERT_TRUE(shop.stores.cars->SaveCar(inShop));
  EXPECT_TRUE(HeardWithin(watch, *shop.connection, 1).Empty());
  EXPECT_TRUE(notifier.shown.empty()) << notifier.shown.front().text;
}

// A connection that broke raises; made again, the next look reads
// everything afresh, because what was said meanwhile was not heard.
TEST(SeatChanges, AfterTheConnectionWasMadeAgainEverythingIsReadAfresh) {
  TRecordingNotifier notifier;
  const std::string conninfo = FreshTestDatabase();
  ASSERT_FALSE(conninfo.empty());
  TServerSeat reception(conninfo), shop(conninfo);
  TSeatChangeWatch watch(shop.stores);
  const int pid = shop.connection->BackendPid();
  reception.connection->Exec("SELECT pg_terminate_backend($1)", {TServerParam::Int(pid)});
  const int32_t added = AddTestVehicle(reception.stores, "5E5 0005");
  bool lost = false;
  for (int i = 0; i < 50 && !lost; ++i) {
    shop.connection->WaitForInput(100);
    try {
      watch.Collect();
    } catch (const EServerError& e) {
      lost = e.ConnectionLost();
    }
  }
  ASSERT_TRUE(lost);
  EXPECT_FALSE(shop.connection->Ok());
  shop.connection->Reconnect();
  watch.Reconnected();
  const TSeatChanges heard = watch.Apply();
  EXPECT_TRUE(heard.everything);
  Tautomobil inShop;
  EXPECT_TRUE(shop.stores.cars->LoadCar(added, inShop));
  EXPECT_GE(shop.stores.cars->GetIndexForID(added), 0);
  // From then on rows are named one by one again.
  const int32_t next = AddTestVehicle(reception.stores, "6F6 0006");
  EXPECT_EQ(HeardWithin(watch, *shop.connection, 2).vehicles, std::set<int32_t>{next});
}
