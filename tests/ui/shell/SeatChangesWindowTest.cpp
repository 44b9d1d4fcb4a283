#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <memory>

#include "servicebook/RecordList.h"
#include "servicebook/Stores.h"
#include "settings/Config.h"
#include "storage/DateTime.h"
#include "storage/ServerConnection.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/ServerSeat.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TestFileSystems.h"
#include "tests/support/TestServer.h"
#include "tests/ui/TestApplication.h"
#include "tests/ui/WindowTestHelpers.h"
#include "ui/servicebook/AutoForm.h"
#include "ui/servicebook/BlizkoForm.h"
#include "ui/shell/CarWindows.h"
#include "ui/shell/SeatChangeListener.h"
#include "ui/shell/VehicleListPanel.h"

namespace {

const TDateTime kToday = EncodeDate(2026, 5, 15);
constexpr int kWait = 15000;  // generous: the machine is shared

bool Lists(const TblizkoForm& reminders, int32_t recordID) {
  for (const TReminderRow& r : reminders.Rows())
    if (r.recordID == recordID) return true;
  return false;
}

bool Holds(const TAutoForm& window, const std::string& description) {
  for (const Tzaznam& r : window.Records())
    if (r.description == description) return true;
  return false;
}

class SeatChangesWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    main = std::make_unique<QWidget>();
    LoadDefaults(Config());
    Config().instantsave = false;
    SetClockForTests([] { return kToday + 0.4; });
    conninfo = FreshTestDatabase();
    ASSERT_FALSE(conninfo.empty());
    reception = std::make_unique<TServerSeat>(conninfo);
    shop = std::make_unique<TServerSeat>(conninfo);
  }
  void TearDown() override {
    // Closed as the user closes them ("Opravdu chcete stornovat…?" - Ano),
    // so that the next test starts with none.
    for (TAutoForm* w : OpenCarWindows()) {
      notifier.Script({TMsgAnswer::Yes});
      w->close();
    }
    QApplication::processEvents();
    main.reset();
    SetCarWindowsContext({});
    SetClockForTests(nullptr);
  }
  // The shop's records windows, as the program makes them.
  void ShopWindows() {
    TCarWindowsContext c;
    c.cars = shop->stores.cars.get();
    c.records = shop->stores.records.get();
    c.services.addRecord = [](QWidget*, const Tautomobil&, Tzaznam& r, int32_t) {
      r.description = "Psáno v dílně";
      r.db.date = kToday;
      return true;
    };
    c.parent = main.get();
    SetCarWindowsContext(c);
  }

  TRecordingNotifier notifier;
  TTestFileSystems fs;
  std::string conninfo;
  std::unique_ptr<TServerSeat> reception, shop;
  std::unique_ptr<QWidget> main;
};

}  // namespace

// The reception saves; the shop's list, reminders and open records windows
// show it without anyone touching the shop: a new vehicle appears in the
// list (the filter, the sort and the selection stay), a changed one shows
// its new plate, an erased one goes; the reminders list the new plan; a
// records window with nothing of its own shows the stored records, and one
// with unsaved changes keeps them and says so, until the user reloads it.
TEST_F(SeatChangesWindowTest, TheShopSeesTheReceptionsSaves) {
  const int32_t octavia = AddTestVehicle(reception->stores, "1A1 1111");
  const int32_t fabia = AddTestVehicle(reception->stores, "2B2 2222");
  const int32_t gone = AddTestVehicle(reception->stores, "3C3 3333");
  AddTestRecord(reception->stores, octavia, kKindDone, kToday - 100, "Výměna oleje");
  AddTestRecord(reception->stores, fabia, kKindDone, kToday - 50, "Brzdy");
  RefreshStores(shop->stores);

  ShopWindows();
  TVehicleListPanel list(shop->stores, main.get());
  list.Reload();
  ASSERT_TRUE(list.SelectVehicle(fabia));
  TblizkoForm reminders(shop->stores, main.get());
  ASSERT_TRUE(reminders.ShowPlanned(30, 30, true));
  OpenCarWindow(octavia);
  OpenCarWindow(fabia);
  TAutoForm* clean = CarWindowOf(octavia);
  TAutoForm* typing = CarWindowOf(fabia);
  ASSERT_TRUE(clean && typing);
  typing->NovyZaznamClick(kKindDone);
  ASSERT_TRUE(typing->HasUnsavedChanges());

  TSeatChangeListener listener(shop->stores);
  ASSERT_TRUE(listener.Active());
  listener.onChanges = [&](const TSeatChanges& c) { ShowSeatChanges(c, &list, &reminders); };

  const int32_t added = AddTestVehicle(reception->stores, "4D4 4444");
  Tautomobil v;
  ASSERT_TRUE(reception->stores.cars->LoadCar(octavia, v));
  v.tag = "1A1 9999";
  ASSERT_TRUE(reception->stores.cars->SaveCar(v));
  ASSERT_TRUE(reception->stores.cars->EraseCar(gone));
  const int32_t plan = AddTestRecord(reception->stores, octavia, kKindPlan, kToday + 10, "Rozvody");
  AddTestRecord(reception->stores, fabia, kKindDone, kToday - 1, "Z recepce");

  QTRY_VERIFY_WITH_TIMEOUT(list.List().RowOfVehicle(added) >= 0, kWait);
  QTRY_VERIFY_WITH_TIMEOUT(list.List().RowOfVehicle(gone) < 0, kWait);
  QTRY_VERIFY_WITH_TIMEOUT(Lists(reminders, plan), kWait);
  QTRY_VERIFY_WITH_TIMEOUT(Holds(*clean, "Rozvody") && clean->Vehicle().tag == "1A1 9999", kWait);
  QTRY_VERIFY_WITH_TIMEOUT(typing->OtherSeatBar()->isVisible(), kWait);
  EXPECT_EQ(list.SelectedVehicle(), fabia);

  EXPECT_FALSE(clean->HasUnsavedChanges());
  EXPECT_TRUE(clean->OtherSeatBar()->isVisible());
  EXPECT_FALSE(clean->OtherSeatReloadButton()->isVisible());
  // The window with the user's own record keeps it as typed.
  EXPECT_TRUE(typing->HasUnsavedChanges());
  EXPECT_TRUE(Holds(*typing, "Psáno v dílně"));
  EXPECT_FALSE(Holds(*typing, "Z recepce"));
  EXPECT_TRUE(typing->OtherSeatReloadButton()->isVisible());
  EXPECT_TRUE(typing->OtherSeatText()->text().contains(QString::fromUtf8("změnil jiný uživatel")));
  Screenshot(typing, "records-changed-by-another-seat");

  // "Načíst znovu", confirmed: the stored records, and what was typed in a
  // window of its own for copying.
  notifier.Script({TMsgAnswer::Yes});
  typing->OtherSeatReloadButton()->click();
  EXPECT_TRUE(Holds(*typing, "Z recepce"));
  EXPECT_FALSE(Holds(*typing, "Psáno v dílně"));
  EXPECT_FALSE(typing->HasUnsavedChanges());
  EXPECT_FALSE(typing->OtherSeatBar()->isVisible());
  auto* unsaved = typing->findChild<QWidget*>("unsavedChanges");
  ASSERT_NE(unsaved, nullptr);
  EXPECT_TRUE(unsaved->findChild<QPlainTextEdit*>()->toPlainText().contains(QString::fromUtf8("Psáno v dílně")));
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].icon, TMsgIcon::Question);
}

// A window whose save meets another seat's save after the bar was shown:
// the conflict is told as before, never a silent overwrite.
TEST_F(SeatChangesWindowTest, ASaveOverTheBarIsRefusedAsAConflict) {
  const int32_t car = AddTestVehicle(reception->stores, "5E5 5555");
  AddTestRecord(reception->stores, car, kKindDone, kToday - 10, "Výměna oleje");
  RefreshStores(shop->stores);
  ShopWindows();
  OpenCarWindow(car);
  TAutoForm* window = CarWindowOf(car);
  ASSERT_NE(window, nullptr);
  window->NovyZaznamClick(kKindDone);
  TSeatChangeListener listener(shop->stores);
  listener.onChanges = [&](const TSeatChanges& c) { ShowSeatChanges(c, nullptr, nullptr); };
  AddTestRecord(reception->stores, car, kKindDone, kToday - 1, "Z recepce");
  QTRY_VERIFY_WITH_TIMEOUT(window->OtherSeatBar()->isVisible(), kWait);

  QString said;
  WhenModal([&said](QWidget* w) {
    said = w->findChild<QLabel*>("qt_msgbox_label") ? w->findChild<QLabel*>("qt_msgbox_label")->text() : QString();
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->text().remove('&') == "Storno") b->click();
  });
  EXPECT_FALSE(window->SaveVehicle());
  EXPECT_EQ(said, QString::fromUtf8("Záznamy tohoto vozidla mezitím změnil jiný uživatel."));
  EXPECT_TRUE(Holds(*window, "Psáno v dílně"));
  AZaznamy stored;
  ASSERT_TRUE(reception->stores.records->LoadCarRecords(car, stored));
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].description, "Z recepce");
}

// The connection breaks while listening: the listener stops watching (a
// broken socket must not keep it busy) and tells nothing else; at the user's
// next key it connects again, listens again and reads everything afresh,
// saves made meanwhile included.
TEST_F(SeatChangesWindowTest, AfterALostConnectionTheListenerWaitsAndThenReadsEverything) {
  const int32_t car = AddTestVehicle(reception->stores, "6F6 6666");
  RefreshStores(shop->stores);
  TVehicleListPanel list(shop->stores, main.get());
  list.Reload();
  TSeatChangeListener listener(shop->stores);
  int told = 0;
  listener.onChanges = [&](const TSeatChanges& c) {
    ++told;
    ShowSeatChanges(c, &list, nullptr);
  };
  reception->connection->Exec("SELECT pg_terminate_backend($1)", {TServerParam::Int(shop->connection->BackendPid())});
  QTRY_VERIFY_WITH_TIMEOUT(listener.Lost(), kWait);
  const int32_t meanwhile = AddTestVehicle(reception->stores, "7G7 7777");
  QTest::qWait(2500);  // several looks of the timer: nothing heard, nothing tried
  EXPECT_TRUE(listener.Lost());
  EXPECT_EQ(list.List().RowOfVehicle(meanwhile), -1);
  EXPECT_TRUE(notifier.shown.empty());  // in the error log, not a box over the user's work

  // The user's next key: connected again before the key is handled.
  QTest::keyClick(list.SearchBox(), Qt::Key_Shift);
  EXPECT_TRUE(shop->connection->Ok());
  QTRY_VERIFY_WITH_TIMEOUT(!listener.Lost() && list.List().RowOfVehicle(meanwhile) >= 0, kWait);
  EXPECT_GE(list.List().RowOfVehicle(car), 0);
  EXPECT_GE(told, 1);
  // ... and goes on hearing saves one by one.
  const int32_t after = AddTestVehicle(reception->stores, "8H8 8888");
  QTRY_VERIFY_WITH_TIMEOUT(list.List().RowOfVehicle(after) >= 0, kWait);
}

// A vehicle whose records window is open is erased at the other seat: the
// window stays with what it shows and says why nothing can be saved.
TEST_F(SeatChangesWindowTest, AWindowOfAVehicleErasedElsewhereSaysSo) {
  const int32_t car = AddTestVehicle(reception->stores, "9J9 9999");
  AddTestRecord(reception->stores, car, kKindDone, kToday - 10, "Výměna oleje");
  RefreshStores(shop->stores);
  ShopWindows();
  OpenCarWindow(car);
  TAutoForm* window = CarWindowOf(car);
  ASSERT_NE(window, nullptr);
  TSeatChangeListener listener(shop->stores);
  listener.onChanges = [&](const TSeatChanges& c) { ShowSeatChanges(c, nullptr, nullptr); };
  ASSERT_TRUE(reception->stores.cars->EraseCar(car));
  QTRY_VERIFY_WITH_TIMEOUT(window->OtherSeatBar()->isVisible(), kWait);
  EXPECT_TRUE(window->OtherSeatText()->text().contains(QString::fromUtf8("odstranil")));
  EXPECT_TRUE(Holds(*window, "Výměna oleje"));
  EXPECT_TRUE(notifier.shown.empty());
}

// Another seat's save told while a command of the window runs (its events
// run while it prints or writes a text): the records it works on stay, and
// the window reads them again once it has finished.
TEST_F(SeatChangesWindowTest, ACommandRunningKeepsItsRecordsUntilItEnds) {
  const int32_t car = AddTestVehicle(reception->stores, "1K1 1111");
  AddTestRecord(reception->stores, car, kKindDone, kToday - 10, "Výměna oleje");
  RefreshStores(shop->stores);
  TCarWindowsContext c;
  c.cars = shop->stores.cars.get();
  c.records = shop->stores.records.get();
  c.parent = main.get();
  size_t recordsDuring = 0;
  c.services.saveAsText = [&](QWidget*, const TRecordWindowView&) {
    AddTestRecord(reception->stores, car, kKindDone, kToday - 1, "Z recepce");
    TSeatChanges changes;
    changes.recordsOf.insert(car);
    RefreshStores(shop->stores);
    ShowSeatChanges(changes, nullptr, nullptr);
    recordsDuring = CarWindowOf(car)->Records().size();
  };
  SetCarWindowsContext(c);
  OpenCarWindow(car);
  TAutoForm* window = CarWindowOf(car);
  ASSERT_NE(window, nullptr);
  window->TextButton()->click();
  EXPECT_EQ(recordsDuring, 1u);
  EXPECT_TRUE(Holds(*window, "Z recepce"));
  EXPECT_TRUE(window->OtherSeatBar()->isVisible());
}
