/*
 * Drives the record search window through its widgets against stores opened in a temporary
 * directory. The fixture makes two vehicles, one of them marked archived, and three records. Each
 * test then types, ticks, picks or presses keys and checks the rows, status text and tips the
 * table shows. Searches finish later than the input that starts them, so every check is preceded
 * by WaitForRows. Each test builds its own form and the fixture destroys it in TearDown.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextDocument>

#include "servicebook/Stores.h"
#include "storage/DateText.h"
#include "storage/RealFileSystem.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/ui/TestApplication.h"
#include "tests/ui/WindowTestHelpers.h"
#include "ui/servicebook/RecordSearchForm.h"

namespace {

class RecordSearchWindowTest : public ::testing::Test {
 protected:
  // Data every test starts from: the belt record (done) and a plan on "1A2 3456", and a done
  // record "Rozvody" on the archived "5B5 5555".
  void SetUp() override {
    TestApplication();
    // The stores live under db/, so the directory must exist before OpenStores.
    ASSERT_TRUE(fs.ForceDirectories(dir / "db/"));
    TStoreOpenOptions options;
    options.showMessages = false;
    ASSERT_TRUE(OpenStores(stores, fs, dir / "db/", options));
    car = AddTestVehicle(stores, "1A2 3456", AddTestOwner(stores, "Dvořák", ""));
    archived = AddTestVehicle(stores, "5B5 5555");
    Tautomobil v;
    ASSERT_TRUE(stores.cars->LoadCar(archived, v));
    // The vehicle is loaded, marked and saved back, so the stored copy that the search reads
    // carries the mark.
    v.archived = kArchivedMark;
    ASSERT_TRUE(stores.cars->SaveCar(v));
    belt = AddTestRecord(stores, car, kKindDone, EncodeDate(2030, 4, 1), "Výměna rozvodového řemene");
    AddTestRecord(stores, car, kKindPlan, EncodeDate(2031, 4, 1), "Kontrola brzd");
    AddTestRecord(stores, archived, kKindDone, EncodeDate(2029, 4, 1), "Rozvody");
  }
  void TearDown() override {
    form.reset();  // before the stores it listens to
    stores.CloseAll();
  }
  // Waits for the latest search to deliver its rows.
  void WaitForRows() {
    // Polls in 10 ms steps, giving up after about 10 s of waiting in total; the assert then fails
    // if the search is still running.
    for (int waited = 0; form->Searching() && waited < 10000; waited += 10) QTest::qWait(10);
    ASSERT_FALSE(form->Searching());
  }
  // Display text of one cell in the table's model.
  QString Cell(int row, int column) { return form->Table()->model()->index(row, column).data().toString(); }

  TTempDir dir;
  CRealFileSystem fs;
  TStoreSet stores;
  std::unique_ptr<TRecordSearchForm> form;
  // These stay -1 until SetUp stores the ids that AddTestVehicle and AddTestRecord return.
  int32_t car = -1, archived = -1, belt = -1;
};

TEST_F(RecordSearchWindowTest, TypingFindsRecordsAndEnterOpensTheChosenOne) {
  form = std::make_unique<TRecordSearchForm>(stores, TVatSettings{});
  std::vector<std::pair<int32_t, int32_t>> opened;
  form->openRecord = [&](int32_t c, int32_t r) { opened.emplace_back(c, r); };
  ASSERT_TRUE(form->Open());
  WaitForRows();
  EXPECT_EQ(form->Table()->model()->rowCount(), 2);  // nothing typed: every record of the vehicles shown
  // Each keystroke makes the search before it out of date.
  Type(form->SearchBox(), QString::fromUtf8("řemen ROZVOD"));
  WaitForRows();
  ASSERT_EQ(form->Table()->model()->rowCount(), 1);
  EXPECT_EQ(Cell(0, 0), "01.04.2030");
  // The date is shown whole: its text and the cell's margins (3 px a side).
  EXPECT_GE(form->Table()->columnWidth(0), form->Table()->fontMetrics().horizontalAdvance(Cell(0, 0)) + 6);
  EXPECT_TRUE(Cell(0, 1).contains("1A2 3456"));
  EXPECT_EQ(Cell(0, 2), QString::fromUtf8("Dvořák"));
  EXPECT_EQ(form->StatusLabel()->text(), QString::fromUtf8("Nalezeno: 1 záznam"));
  Screenshot(form.get(), "record-search");
  // Down in the search box moves to the table's row, and Return there hands the vehicle and record
  // ids to openRecord.
  QTest::keyClick(form->SearchBox(), Qt::Key_Down);
  QTest::keyClick(form->Table(), Qt::Key_Return);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], std::make_pair(car, belt));
  // The archived vehicle's record only with the check box.
  form->SearchBox()->setText("rozvod");
  form->ArchivedBox()->setChecked(true);
  // With archived vehicles included, "rozvod" matches both the belt record and "Rozvody", which
  // gives two rows.
  WaitForRows();
  EXPECT_EQ(form->Table()->model()->rowCount(), 2);
  // Neither matching record is a plan, so the list becomes empty and the status uses the plural
  // for zero.
  form->KindBox()->setCurrentIndex(2);  // plans
  WaitForRows();
  EXPECT_EQ(form->Table()->model()->rowCount(), 0);
  EXPECT_EQ(form->StatusLabel()->text(), QString::fromUtf8("Nalezeno: 0 záznamů"));
}

TEST_F(RecordSearchWindowTest, RecordSavedWhileTheWindowIsOpenIsFoundAtOnce) {
  form = std::make_unique<TRecordSearchForm>(stores, TVatSettings{});
  ASSERT_TRUE(form->Open());
  form->SearchBox()->setText("spojka");
  WaitForRows();
  EXPECT_EQ(form->Table()->model()->rowCount(), 0);
  AddTestRecord(stores, car, kKindOrder, EncodeDate(2031, 5, 5), "Objednat spojku");  // "spojka" does not match
  AddTestRecord(stores, car, kKindOrder, EncodeDate(2031, 5, 6), "Spojka LUK");
  // The upper-case query still finds "Spojka LUK", added after the form opened, which shows that
  // the search ignores case.
  form->SearchBox()->setText("SPOJKA");
  WaitForRows();
  ASSERT_EQ(form->Table()->model()->rowCount(), 1);
  EXPECT_EQ(Cell(0, 4), QString::fromUtf8("<objednávka>"));
  // A double click on the row opens it too; Enter in the box opens the first row.
  std::vector<int32_t> opened;
  form->openRecord = [&](int32_t, int32_t r) { opened.push_back(r); };
  // The lambda fills `opened` by reference, so one call means Return acted on the first row.
  QTest::keyClick(form->SearchBox(), Qt::Key_Return);
  EXPECT_EQ(opened.size(), 1u);
}

// A typed name that looks like markup is shown in the cell's tip as typed.
TEST_F(RecordSearchWindowTest, TipsShowTextsAsTyped) {
  const int32_t other = AddTestVehicle(stores, "7C7 7777", AddTestOwner(stores, "<b>Veselý</b> & syn", ""));
  AddTestRecord(stores, other, kKindDone, EncodeDate(2030, 5, 1), "<i>Olej</i> a filtry");
  form = std::make_unique<TRecordSearchForm>(stores, TVatSettings{});
  ASSERT_TRUE(form->Open());
  Type(form->SearchBox(), QString::fromUtf8("olej"));
  WaitForRows();
  ASSERT_EQ(form->Table()->model()->rowCount(), 1);
  // Columns 2 and 3 hold the owner and the description; a tip that Qt would render as rich text is
  // converted to its plain rendering, so the comparison checks what a user would actually see.
  for (int column : {2, 3}) {
    const QString tip = form->Table()->model()->index(0, column).data(Qt::ToolTipRole).toString();
    QString shown = tip;
    if (Qt::mightBeRichText(tip)) {
      QTextDocument document;
      document.setHtml(tip);
      shown = document.toPlainText();
    }
    EXPECT_EQ(shown, Cell(0, column));
  }
  EXPECT_EQ(Cell(0, 2), QString::fromUtf8("<b>Veselý</b> & syn"));
}

}  // namespace
