/*
 * Tests the panel's window buttons, its information panel and its remove guard on one vehicle in
 * virtual stores. The toggle buttons are rebuilt from inside their own click handler, and they
 * must end with the clicked one checked. The information panel is filled by a background thread,
 * so Shows polls the labels for up to three seconds. The guard test checks that a refused removal
 * leaves the vehicle unarchived.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "servicebook/Stores.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"
#include "tests/ui/TestApplication.h"
#include "ui/common/BackgroundTableView.h"
#include "ui/shell/VehicleListPanel.h"

namespace {

class WindowsBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
    Tautomobil v;
    InitVehicle(v);
    v.tag = "1A2 3456";
    v.manufacturer = "Škoda";
    stores.cars->CreateCar(v, "");
    // CreateCar fills in v.ID, which is kept for the guard test.
    id = v.ID;
  }

  // True once some label of the panel shows the text (the information panel
  // is filled through its background thread).
  bool Shows(TVehicleListPanel& panel, const QString& text, bool expected) {
    // Keeps processing events so results from the info thread reach the labels; returns true as
    // soon as "some label contains text" equals expected, and false after 3000 ms.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000) {
      QApplication::processEvents();
      bool found = false;
      for (QLabel* l : panel.findChildren<QLabel*>()) found = found || l->text().contains(text);
      if (found == expected) return true;
    }
    return false;
  }

  TTestFileSystems fs;
  TRecordingNotifier notifier;
  TStoreSet stores;
  int32_t id = -1;
};

}  // namespace

TEST_F(WindowsBarTest, ToggleButtonsSurviveBeingRedrawnFromTheirOwnClick) {
  TVehicleListPanel panel(stores);
  int clicked = -1;
  QObject::connect(&panel, &TVehicleListPanel::windowButtonClicked, [&](int i) {
    clicked = i;
    // What the program does: the window comes to the front, becomes active
    // and the bar is shown again with its button pressed.
    panel.SetWindowButtons({"A - Škoda", "B - Ford"}, i);
  });
  panel.SetWindowButtons({"A - Škoda", "B - Ford"}, 1);
  ASSERT_EQ(panel.WindowButtons().size(), 2);
  EXPECT_TRUE(panel.WindowButtons()[1]->isChecked());
  EXPECT_FALSE(panel.WindowButtons()[0]->isChecked());
  panel.WindowButtons()[0]->click();
  EXPECT_EQ(clicked, 0);
  EXPECT_TRUE(panel.WindowButtons()[0]->isChecked());
  EXPECT_FALSE(panel.WindowButtons()[1]->isChecked());
  // An index of -1 leaves no button checked.
  panel.SetWindowButtons({"B - Ford"}, -1);
  // Pending events run before the buttons are counted.
  QApplication::processEvents();
  ASSERT_EQ(panel.WindowButtons().size(), 1);
  EXPECT_EQ(panel.WindowButtons()[0]->text(), "B - Ford");
  EXPECT_FALSE(panel.WindowButtons()[0]->isChecked());
}

TEST_F(WindowsBarTest, EmptySearchClearsTheInformationPanel) {
  TVehicleListPanel panel(stores);
  panel.Reload();
  ASSERT_TRUE(Shows(panel, "1A2 3456", true));
  // The search matches no vehicle, so the information panel must stop showing the plate.
  panel.SearchBox()->setText("nic takového");
  EXPECT_TRUE(Shows(panel, "1A2 3456", false));
  // Stops the background thread before the panel is destroyed at the end of the scope.
  panel.StopInfoThread();
}

TEST_F(WindowsBarTest, RemoveRefusedWhileTheRecordsWindowIsOpen) {
  TVehicleListPanel panel(stores);
  panel.Reload();
  // The guard refuses the only vehicle, as happens while its records window is open.
  panel.SetRemoveGuard([this](int32_t vehicle) { return vehicle != id; });
  // The refusal must show one warning and leave the vehicle unarchived.
  panel.RemoveSelected();
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].caption, "Upozornění");
  Tautomobil v;
  ASSERT_TRUE(stores.cars->LoadCar(id, v));
  EXPECT_FALSE(v.IsArchived());
  panel.StopInfoThread();
}
