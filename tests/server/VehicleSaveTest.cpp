#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "servicebook/Stores.h"
#include "servicebook/UnsavedChanges.h"
#include "servicebook/VehicleSave.h"
#include "storage/DateTime.h"
#include "storage/NumberText.h"
#include "storage/ServerConnection.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/ServerSeat.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TestServer.h"

namespace {

// What a records window holds of one vehicle.
struct TWindow {
  TWindow(TServerSeat& seat, int32_t id) : seat(seat) {
    EXPECT_TRUE(seat.stores.cars->LoadCar(id, vehicle));
    EXPECT_TRUE(seat.stores.records->LoadCarRecords(id, records));
    versions = VehicleVersionsOf(*seat.stores.cars, *seat.stores.records, id);
  }
  TVehicleSave Save() { return SaveVehicleChecked(*seat.stores.cars, *seat.stores.records, vehicle, records, versions); }
  TServerSeat& seat;
  Tautomobil vehicle;
  AZaznamy records;
  TVehicleVersions versions;
};

std::string Descriptions(TServerSeat& seat, int32_t id) {
  AZaznamy records;
  seat.stores.records->LoadCarRecords(id, records);
  std::string out;
  for (const Tzaznam& r : records) out += r.description + "|";
  return out;
}

}  // namespace

// Two seats edit one vehicle: the second save is refused whole (the vehicle
// too), keeps what its window holds as it was, and a reloaded window saves.
TEST(VehicleSave, TheSecondSeatIsToldAndLosesNothingOfItsWindow) {
  TRecordingNotifier notifier;
  const std::string conninfo = FreshTestDatabase();
  ASSERT_FALSE(conninfo.empty());
  TServerSeat a(conninfo), b(conninfo);
  const int32_t car = AddTestVehicle(a.stores, "1A1 1111");
  AddTestRecord(a.stores, car, kKindDone, EncodeDate(2026, 5, 1), "Výměna oleje");

  RefreshStores(b.stores);  // as a seat does when it hears of the save
  TWindow first(a, car), second(b, car);
  const Tautomobil loadedVehicle = second.vehicle;
  const AZaznamy loadedRecords = second.records;
  first.records.push_back(TestRecord(car, kKindDone, EncodeDate(2026, 6, 1), 1000, "Brzdy – seat A"));
  ASSERT_EQ(first.Save(), TVehicleSave::Saved);
  EXPECT_GE(first.records.back().db.ID, 0);

  second.records[0].description = "Výměna oleje a filtru – seat B";
  second.records.push_back(TestRecord(car, kKindPlan, EncodeDate(2027, 5, 1), -1, "Plán – seat B"));
  second.vehicle.comments = "Poznámka seat B";
  const AZaznamy typed = second.records;
  const Tautomobil typedVehicle = second.vehicle;
  ASSERT_EQ(second.Save(), TVehicleSave::Conflict) << (notifier.shown.empty() ? "" : notifier.shown.back().text);
  // Nothing of B is stored, and B's window is as it was (no ID of the undone save).
  EXPECT_EQ(Descriptions(a, car), "Výměna oleje|Brzdy – seat A|");
  ASSERT_EQ(second.records.size(), typed.size());
  EXPECT_EQ(second.records.back().db.ID, -1);
  EXPECT_EQ(second.records[0].description, typed[0].description);
  EXPECT_EQ(second.vehicle.comments, typedVehicle.comments);
  Tautomobil stored;
  ASSERT_TRUE(a.stores.cars->LoadCar(car, stored));
  EXPECT_EQ(stored.comments, "");
  EXPECT_TRUE(notifier.shown.empty());  // the window says it, not the store

  // What B shows after reloading, to copy: his changes against what his
  // window had loaded, not A's record he never saw.
  const std::string text = UnsavedChangesText(loadedVehicle, loadedRecords, typedVehicle, typed);
  RefreshStores(b.stores);
  TWindow reloaded(b, car);
  EXPECT_NE(text.find("Změněný záznam: Provedený servis, 01.05.2026"), std::string::npos) << text;
  EXPECT_NE(text.find("Výměna oleje a filtru – seat B"), std::string::npos);
  EXPECT_NE(text.find("Nový záznam: Plán"), std::string::npos);
  EXPECT_EQ(text.find("Odstraněný"), std::string::npos) << text;
  EXPECT_EQ(text.find("seat A"), std::string::npos) << text;
  EXPECT_NE(text.find("Poznámky k vozidlu:\nPoznámka seat B"), std::string::npos);
  reloaded.records.push_back(TestRecord(car, kKindPlan, EncodeDate(2027, 5, 1), -1, "Plán – seat B"));
  ASSERT_EQ(reloaded.Save(), TVehicleSave::Saved);
  EXPECT_EQ(Descriptions(a, car), "Výměna oleje|Brzdy – seat A|Plán – seat B|");
  // A window's own later saves are not conflicts.
  reloaded.records.back().description = "Plán – upraveno";
  EXPECT_EQ(reloaded.Save(), TVehicleSave::Saved);
}

// A connection the server drops: the save says so, the window keeps its
// changes, and the save after reconnecting stores them.
TEST(VehicleSave, ALostConnectionKeepsTheChangesAndTheRetrySavesThem) {
  TRecordingNotifier notifier;
  const std::string conninfo = FreshTestDatabase();
  ASSERT_FALSE(conninfo.empty());
  TServerSeat a(conninfo);
  const int32_t car = AddTestVehicle(a.stores, "2B2 2222");
  AddTestRecord(a.stores, car, kKindDone, EncodeDate(2026, 5, 1), "Výměna oleje");
  TWindow window(a, car);
  window.records.push_back(TestRecord(car, kKindDone, EncodeDate(2026, 7, 1), 5000, "Po výpadku"));
  {
    TServerConnection admin(conninfo);
    admin.Exec("SELECT pg_terminate_backend($1)", {TServerParam::Int(a.connection->BackendPid())});
  }
  EXPECT_EQ(window.Save(), TVehicleSave::ConnectionLost);
  ASSERT_EQ(window.records.size(), 2u);
  EXPECT_EQ(window.records.back().db.ID, -1);
  a.connection->Reconnect();
  ASSERT_EQ(window.Save(), TVehicleSave::Saved);
  TServerSeat other(conninfo);
  EXPECT_EQ(Descriptions(other, car), "Výměna oleje|Po výpadku|");
}

TEST(VehicleSave, UnsavedChangesListOnlyWhatTheUserChanged) {
  Tautomobil vehicle;
  InitVehicle(vehicle);
  vehicle.tag = "3C3 3333";
  AZaznamy loaded = {TestRecord(1, kKindDone, EncodeDate(2026, 1, 2), 100, "A"),
                     TestRecord(1, kKindOrder, EncodeDate(2026, 2, 3), -1, "B")};
  loaded[0].db.ID = 10;
  loaded[1].db.ID = 11;
  EXPECT_EQ(UnsavedChangesText(vehicle, loaded, vehicle, loaded), "");
  Tautomobil later = vehicle;
  later.lastService = EncodeDate(2026, 1, 2);  // follows the records: no change of the user's
  EXPECT_EQ(UnsavedChangesText(vehicle, loaded, later, loaded), "");
  AZaznamy changed = loaded;
  changed[1].material = "Filtr";
  EXPECT_EQ(UnsavedChangesText(vehicle, loaded, vehicle, changed),
            "Změněný záznam: Objednávka, 03.02.2026, km nezadáno\nPopis:\nB\nMateriál:\nFiltr\n\n");
  changed = loaded;
  changed[0].db.sortDate += 30;  // the window's own arithmetic
  EXPECT_EQ(UnsavedChangesText(vehicle, loaded, vehicle, changed), "");
  changed[0].db.priceWrk = 450;
  EXPECT_NE(UnsavedChangesText(vehicle, loaded, vehicle, changed).find("Změněný záznam: Provedený servis"),
            std::string::npos);
  // A record of activities is shown as printed, one per line with its
  // quantity and prices, never as its stored form.
  changed = loaded;
  TActRecordList items(2);
  items[0].text = "Výměna oleje";
  items[0].count = 1.5f;
  items[0].price = 500;
  items[1].itemType = kItemMaterial;
  items[1].text = "Olej 5W-30";
  items[1].count = 4;
  items[1].price = 250;
  changed[0].description = EncodeActivities(items);
  const std::string shown = UnsavedChangesText(vehicle, loaded, vehicle, changed, TVatSettings{false, 21});
  EXPECT_NE(shown.find("Popis:\nVýměna oleje\t1:30\t500,00\t750,00\n    Olej 5W-30\t4,00\t250,00\t1000,00\n"),
            std::string::npos)
      << shown;
  for (char c : shown) EXPECT_TRUE(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20) << shown;
  later.tag = "4D4 4444";
  EXPECT_EQ(UnsavedChangesText(vehicle, loaded, later, loaded),
            "Údaje vozidla (značka, model, SPZ, majitel a další) byly také změněny.\n");
}
