/*
 * Checks the vehicle list panel on three vehicles in virtual stores. It covers opening by double
 * click or Enter in both the detailed table and the brief name list, the width of long names in
 * the brief list, dragged column widths kept across searches and sorting, and a new vehicle shown
 * even when the search filter would hide it. Before each test the fixture opens the stores, adds
 * the vehicles and shows the panel at 1000 × 600, so the views have real geometry for clicks and
 * widths.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>

#include "servicebook/Stores.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"
#include "tests/ui/TestApplication.h"
#include "ui/shell/VehicleListPanel.h"

namespace {

class VehicleListPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
    for (const char* make : {"Škoda", "Ford", "Opel"}) {
      Tautomobil v;
      InitVehicle(v);
      v.manufacturer = make;
      v.lastService = Today();
      stores.cars->CreateCar(v, "");
    }
    panel = std::make_unique<TVehicleListPanel>(stores);
    panel->resize(1000, 600);
    panel->show();
    // Reloads after showing and then processes events, so the rows are laid out before the tests
    // read visual rects.
    panel->Reload();
    QApplication::processEvents();
  }
  // Being declared last, the panel would go before the stores anyway; the reset makes it go before
  // the fixture's destructor starts.
  void TearDown() override { panel.reset(); }

  // A double click as the window system delivers it: press, release, double
  // click, release.
  static void DoubleClick(QAbstractItemView* view, const QModelIndex& index) {
    const QPoint at = view->visualRect(index).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
      // Releases carry no held buttons, while the press and the double click hold the left one,
      // matching the button state the window system reports.
      const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      // Aims at the centre of the item in viewport coordinates, because item views take mouse
      // events on their viewport.
      QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(view->viewport(), &e);
    }
  }
  static void PressEnter(QWidget* w) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }

  TRecordingNotifier notifier;
  TTestFileSystems fs;
  TStoreSet stores;
  std::unique_ptr<TVehicleListPanel> panel;
};

}  // namespace

TEST_F(VehicleListPanelTest, DoubleClickAndEnterOpenOnceInBothViews) {
  std::vector<int32_t> opened;
  QObject::connect(panel.get(), &TVehicleListPanel::openRequested, [&](int32_t id) { opened.push_back(id); });
  QAbstractItemView* table = panel->View();
  // The press selects row 1 and the double click must emit openRequested exactly once, not once
  // more for the press.
  DoubleClick(table, table->model()->index(1, 0));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], panel->SelectedVehicle());
  // Enter on the table opens the selected vehicle again.
  PressEnter(table);
  EXPECT_EQ(opened.size(), 2u);

  // "Seznam": the names only, the same selection, opened the same way.
  const int32_t selected = panel->SelectedVehicle();
  panel->SetDetailsView(false);
  QApplication::processEvents();
  EXPECT_FALSE(panel->IsDetailsView());
  EXPECT_EQ(panel->SelectedVehicle(), selected);
  QListView* brief = panel->BriefView();
  EXPECT_TRUE(brief->isVisible());
  DoubleClick(brief, brief->model()->index(2, 0));
  EXPECT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[2], panel->SelectedVehicle());
  PressEnter(brief);
  EXPECT_EQ(opened.size(), 4u);
  panel->SetDetailsView(true);
  EXPECT_TRUE(table->isVisible());
}

// "Seznam" gives every name the width of the longest, not of the first.
TEST_F(VehicleListPanelTest, BriefViewShowsLongNamesWhole) {
  Tautomobil v;
  InitVehicle(v);
  v.manufacturer = "Mercedes-Benz";
  v.model = "Sprinter 313 CDI";
  v.subtype = "Kombi dlouhý";
  v.lastService = Today();
  stores.cars->CreateCar(v, "");
  panel->Reload();
  // Emitting the signal directly stands in for a header click on column 1, without mouse events.
  emit panel->View()->horizontalHeader()->sectionClicked(1);  // by "Značka, typ": Ford first
  panel->SetDetailsView(false);
  QApplication::processEvents();
  QListView* brief = panel->BriefView();
  // The new vehicle must not be in row 0, because a layout that takes the width of the first item
  // would get row 0 right.
  const int row = panel->List().RowOfVehicle(v.ID);
  ASSERT_GT(row, 0);
  const QString name = brief->model()->index(row, 0).data().toString();
  EXPECT_GE(brief->visualRect(brief->model()->index(row, 0)).width(), brief->fontMetrics().horizontalAdvance(name));
}

TEST_F(VehicleListPanelTest, DraggedColumnWidthsSurviveKeystrokesAndSorting) {
  QHeaderView* header = panel->View()->horizontalHeader();
  header->resizeSection(2, 222);  // "Motor", as a drag does
  // Typing and then clearing a search rebuilds the list; the dragged width must survive that.
  panel->SearchBox()->setText("o");
  panel->SearchBox()->setText("");
  EXPECT_EQ(header->sectionSize(2), 222);
  // The clicked column moves to first place in List().Columns() and keeps 222 as its stored width,
  // while the header section grows to hold the icon too.
  emit header->sectionClicked(2);  // "Motor" becomes the first column
  EXPECT_EQ(panel->List().Columns()[0].caption, "Motor");
  EXPECT_EQ(panel->List().Columns()[0].width, 222);
  EXPECT_GT(header->sectionSize(0), 222);  // with room for the rows' icon
}

TEST_F(VehicleListPanelTest, NewVehicleShownAndSelectedWhileFiltered) {
  // The search matches only the Škoda, whatever the case.
  panel->SearchBox()->setText("škoda");
  ASSERT_EQ(panel->List().Rows().size(), 1u);
  Tautomobil v;
  InitVehicle(v);
  v.manufacturer = "Tatra";
  stores.cars->CreateCar(v, "");
  // The Tatra is excluded by the filter, yet ShowNewVehicle adds its row and selects it.
  panel->ShowNewVehicle(v.ID);
  EXPECT_EQ(panel->SelectedVehicle(), v.ID);
  EXPECT_EQ(panel->List().Rows().size(), 2u);
}
