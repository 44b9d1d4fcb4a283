/*
 * Drives the service reminder window TblizkoForm and its row model TReminderListModel on a fixed
 * clock, with stores on a virtual file system that hold one test vehicle and its owner. Each
 * fixture test adds records at day offsets from kToday and opens the form in its planned or unpaid
 * view. It then reads the shown rows through the view's model, sends keys or calls button
 * handlers, and checks both the model and the kinds that StoredKind reads back from the stores.
 * Services for opening vehicles and sending mail are swapped in per test with SetServices. Web
 * service settings that a test changes are restored with LoadDefaults and ConfigureWebService
 * before the test ends.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QAbstractItemModelTester>
#include <QPushButton>
#include <QTableView>

#include "exchange/WebService.h"
#include "servicebook/ReminderActions.h"
#include "servicebook/Stores.h"
#include "settings/Config.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/StandInWebService.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TestFileSystems.h"
#include "tests/ui/TestApplication.h"
#include "ui/servicebook/AutoForm.h"
#include "ui/servicebook/BlizkoForm.h"
#include "ui/servicebook/ReminderListModel.h"
#include "ui/shell/CarWindows.h"
#include "ui/shell/ReminderWiring.h"

namespace {

// Every record date and every interval below is counted in whole days from this one day.
const TDateTime kToday = EncodeDate(2024, 5, 15);

class BlizkoFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    // The clock reads a fraction of a day after kToday, so every relative date in the tests is
    // counted from that one day; TearDown hands the clock back by passing nullptr.
    SetClockForTests([] { return kToday + 0.4; });
    // The stores open with default options; if they fail to open, the ASSERT stops SetUp and with
    // it the test.
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
    // car holds the id that every Add call files records under; it stays -1 only if SetUp failed
    // before this line.
    car = AddTestVehicle(stores, "1A2 3456", AddTestOwner(stores, "Novák", "novak@example.cz"));
  }
  void TearDown() override { SetClockForTests(nullptr); }

  // Adds a record of the given kind for the fixture car, days after kToday (a negative value means
  // the past); flags such as kFlagUnpaid pass straight through.
  void Add(int32_t kind, int days, const char* text, uint32_t flags = 0) {
    AddTestRecord(stores, car, kind, kToday + days, text, flags);
  }
  // Reads from the stores, not from the form, so it shows what was saved; the index follows the
  // order in which the test added the car's records, as the checks below rely on.
  int32_t StoredKind(size_t index) {
    AZaznamy set;
    stores.records->LoadCarRecords(car, set);
    return set[index].db.kind;
  }
  // Goes through the list view's own model, so the checks see what the view shows rather than the
  // form's row vector.
  static QVariant Data(TblizkoForm& form, int row, int column, int role) {
    return form.List()->model()->index(row, column).data(role);
  }
  static std::string Cell(TblizkoForm& form, int row, int column) {
    return Data(form, row, column, Qt::DisplayRole).toString().toStdString();
  }
  static int RowCount(TblizkoForm& form) { return form.List()->model()->rowCount(); }

  // The tests read desktop.urls and notifier.shown to see which links reached the desktop and
  // which notices were raised.
  TRecordingNotifier notifier;
  TRecordingDesktop desktop;
  TTestFileSystems fs;
  TStoreSet stores;
  int32_t car = -1;
};

}  // namespace

TEST_F(BlizkoFormTest, PlannedViewRowsColumnsColoursAndInterval) {
  TblizkoForm form(stores);
  // The first argument is the number of days scanned back and the second the number scanned ahead;
  // with no records ShowPlanned returns false and leaves the window hidden.
  EXPECT_FALSE(form.ShowPlanned(30, 14, false));  // nothing due: not shown
  EXPECT_FALSE(form.isVisible());

  Add(kKindPlan, -3, "Olej");
  Add(kKindOrder, 10, "Pneu");
  Add(kKindPlan, 25, "Brzdy");
  // With 20 days ahead, the records at -3 and +10 fit and the one at +25 does not, so two rows
  // appear.
  ASSERT_TRUE(form.ShowPlanned(30, 20, false));
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.isModal());
  EXPECT_EQ(form.windowTitle().toStdString(), "Plánovaný servis");
  EXPECT_EQ(form.IntervalBox()->currentIndex(), -1);  // 20 days is no item
  ASSERT_EQ(RowCount(form), 2);
  EXPECT_EQ(Cell(form, 0, kRemColDate), "* 12.05.2024");
  // The overdue row, three days back, is starred and red; the future row stays white.
  EXPECT_EQ(Data(form, 0, kRemColDate, Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0x90, 0x90));
  EXPECT_EQ(Data(form, 1, kRemColDate, Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
  EXPECT_EQ(Cell(form, 1, kRemColDescription), "Pneu");
  // Of the optional columns, only the e-mail column is shown for this data.
  EXPECT_FALSE(form.List()->isColumnHidden(kRemColEmail));
  EXPECT_TRUE(form.List()->isColumnHidden(kRemColPhones));
  EXPECT_TRUE(form.List()->isColumnHidden(kRemColPrice));
  // The shown optional columns keep their widths, however long their texts.
  AddTestRecord(stores, AddTestVehicle(stores, "9Z9 9999 " + std::string(60, 'W'),
                                       AddTestOwner(stores, std::string(60, 'N'), std::string(60, 'e') + "@example.cz")),
                kKindPlan, kToday + 1, "Kontrola");
  // Rescanning picks up the second vehicle's record at +1, which makes three rows.
  ASSERT_TRUE(form.ShowPlanned(30, 20, false));
  ASSERT_EQ(RowCount(form), 3);
  for (int c : {kRemColVehicle, kRemColCustomer, kRemColEmail}) {
    EXPECT_FALSE(form.List()->isColumnHidden(c)) << c;
    EXPECT_EQ(form.List()->columnWidth(c), ReminderColumns()[static_cast<size_t>(c)].width) << c;
  }

  // "měsíc" rescans with the same days back.
  form.IntervalBox()->setCurrentIndex(2);
  // Index 2 widens the days ahead far enough for the +25 record to join, so 3 + 1 = 4 rows.
  EXPECT_EQ(RowCount(form), 4);
  EXPECT_EQ(form.IntervalBox()->currentIndex(), 2);
  form.close();
}

TEST_F(BlizkoFormTest, UnpaidViewIgnoreAndSend) {
  // This unpaid finished job lies 200 days back, far outside the 30 days the planned view scans,
  // so only the unpaid view shows it.
  Add(kKindDone, -200, "Světla", kFlagUnpaid);
  Add(kKindPlan, 1, "Olej");
  Add(kKindPlan, 2, "Filtr");
  TblizkoForm form(stores);
  ASSERT_TRUE(form.ShowUnpaid(false));
  EXPECT_EQ(form.windowTitle().toStdString(), "Nezaplacené zakázky");
  EXPECT_TRUE(form.IntervalBox()->isHidden());
  // In the unpaid view the hidden interval box sits on its last item.
  EXPECT_EQ(form.IntervalBox()->currentIndex(), form.IntervalBox()->count() - 1);
  ASSERT_EQ(RowCount(form), 1);
  EXPECT_EQ(Cell(form, 0, kRemColDescription), "Světla");

  ASSERT_TRUE(form.ShowPlanned(30, 14, true));
  EXPECT_FALSE(form.IntervalBox()->isHidden());
  // The planned view shows the two plans, at +1 and at +2.
  ASSERT_EQ(RowCount(form), 2);
  // With nothing checked the selected row is the one acted on.
  form.List()->selectRow(1);
  // Ignoring row 1, the +2 record, sets its stored kind to kKindPlanNoWarn and drops it from the
  // list; by adding order, stored index 2 is that record and index 1 is the untouched +1 record.
  form.btnIgnoreClick();
  ASSERT_EQ(RowCount(form), 1);
  EXPECT_EQ(form.Rows()[0].rawDescription, "Olej");
  EXPECT_EQ(StoredKind(2), kKindPlanNoWarn);
  EXPECT_EQ(StoredKind(1), kKindPlan);

  // Sending by the default method, the mail client: the desktop takes a
  // mailto link.
  TConfig settings;
  LoadDefaults(settings);
  ConfigureWebService(settings);
  form.SetServices(ProgramReminderServices());
  // CheckAll marks the one row that is left, so the send covers it.
  form.CheckAll(true);
  form.btnSendMailClick();
  ASSERT_EQ(desktop.urls.size(), 1u);
  EXPECT_EQ(desktop.urls[0].rfind("mailto:novak@example.cz?subject=", 0), 0u);
  // The sent row counts as handled: it leaves the list, its stored kind becomes kKindPlanNoWarn,
  // and no notice is shown.
  EXPECT_EQ(RowCount(form), 0);
  EXPECT_EQ(StoredKind(1), kKindPlanNoWarn);
  EXPECT_TRUE(notifier.shown.empty());
  form.close();
}

TEST_F(BlizkoFormTest, DoubleClickAndEnterOpenTheVehicle) {
  Add(kKindPlan, 1, "Olej");
  TblizkoForm form(stores);
  std::vector<int32_t> opened;
  TReminderServices services;
  // The callback only records each id it is asked to open, so the test can count the openings.
  services.openVehicle = [&](int32_t id) { opened.push_back(id); };
  form.SetServices(services);
  ASSERT_TRUE(form.ShowPlanned(30, 14, false));
  form.List()->selectRow(0);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(form.List(), &enter);
  emit form.List()->doubleClicked(form.List()->model()->index(0, 3));
  // Enter and the double-click each open the vehicle once, which gives two entries of the same id.
  EXPECT_EQ(opened, (std::vector<int32_t>{car, car}));
  EXPECT_TRUE(form.isVisible());  // Enter does not close the window
  // A screenshot is saved only when the GARVEL_SCREENSHOTS variable names a directory.
  if (const char* dir = std::getenv("GARVEL_SCREENSHOTS")) form.grab().save(QString(dir) + "/blizko.png");
  form.close();
}

TEST_F(BlizkoFormTest, SpaceChecksTheRowAndTheCommandsTakeTheCheckedOnes) {
  Add(kKindPlan, 1, "Olej");
  Add(kKindPlan, 2, "<b>Filtr</b>");
  Add(kKindPlan, 3, "Brzdy");
  TblizkoForm form(stores);
  ASSERT_TRUE(form.ShowPlanned(30, 14, false));
  ASSERT_EQ(RowCount(form), 3);
  EXPECT_EQ(Data(form, 0, kRemColDate, Qt::CheckStateRole).toInt(), Qt::Unchecked);
  // Only the date column carries a check box.
  EXPECT_FALSE(Data(form, 0, kRemColVehicle, Qt::CheckStateRole).isValid());  // one box per row
  // A description that looks like markup is shown and tipped as typed.
  EXPECT_EQ(Cell(form, 1, kRemColDescription), "<b>Filtr</b>");
  // The tooltip comes back with the angle brackets escaped, while the cell shows the raw text.
  EXPECT_TRUE(Data(form, 1, kRemColDescription, Qt::ToolTipRole).toString().contains("&lt;b&gt;Filtr&lt;/b&gt;"));

  // Space on the date checks the row as the box's click does; the selected
  // row is then not acted on alone.
  form.List()->setCurrentIndex(form.List()->model()->index(2, kRemColDate));
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QApplication::sendEvent(form.List(), &space);
  EXPECT_EQ(Data(form, 2, kRemColDate, Qt::CheckStateRole).toInt(), Qt::Checked);
  form.List()->selectRow(0);
  // Checked rows win over the selection: row 2 (+3) is ignored and row 0 stays, which leaves two
  // rows with the markup row second.
  form.btnIgnoreClick();
  ASSERT_EQ(RowCount(form), 2);
  EXPECT_EQ(form.Rows()[1].rawDescription, "<b>Filtr</b>");
  EXPECT_EQ(StoredKind(2), kKindPlanNoWarn);
  EXPECT_EQ(StoredKind(0), kKindPlan);
  form.close();
}

// Check marks stay with their rows when rows are taken out, whether a few
// runs are removed in place or many make the list compact itself.
TEST(ReminderListModelTest, ChecksFollowTheirRowsThroughRemovals) {
  TestApplication();
  // every(step, from) lists the row numbers from, from+step, and so on below 100; for example,
  // every(10, 4) gives 4, 14, ..., 94.
  auto every = [](size_t step, size_t from = 0) {
    std::vector<size_t> rows;
    for (size_t r = from; r < 100; r += step) rows.push_back(r);
    return rows;
  };
  // The removal lists include empty, unsorted and repeated entries and numbers past the last row;
  // the expected result ignores numbers out of range and counts each repeat once.
  const struct {
    const char* name;
    std::vector<size_t> removed;
  } cases[] = {
      {"nothing", {}},
      {"one", {5}},
      {"first run", {0, 1, 2}},
      {"last", {99}},
      {"repeated and beyond the end", {7, 3, 7, 100, 250}},
      {"a few runs", every(10, 4)},
      {"many runs", every(2)},
      {"all", every(1)},
  };
  for (const auto& c : cases) {
    TReminderListModel model;
    // With the Fatal mode, the tester aborts on the first change signal that does not match the
    // model's rows.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<TReminderRow> rows(100);
    for (size_t r = 0; r < rows.size(); ++r) rows[r].recordID = static_cast<int32_t>(r);
    model.SetRows(rows);
    // Rows 0, 3, 6, ..., 99 are checked, 34 in all, so every record id divisible by 3 starts out
    // checked.
    for (size_t r = 0; r < rows.size(); r += 3)
      ASSERT_TRUE(model.setData(model.index(static_cast<int>(r), kRemColDate), Qt::Checked, Qt::CheckStateRole));
    // A check on any column other than the date is refused.
    EXPECT_FALSE(model.setData(model.index(1, kRemColVehicle), Qt::Checked, Qt::CheckStateRole));

    model.RemoveRows(c.removed);
    // The expected survivors are the ids 0..99 that are not in the removal list, kept in order;
    // each one's check must still equal id % 3 == 0.
    std::vector<int32_t> expected;
    for (int32_t r = 0; r < 100; ++r)
      if (std::find(c.removed.begin(), c.removed.end(), static_cast<size_t>(r)) == c.removed.end()) expected.push_back(r);
    ASSERT_EQ(model.rowCount(), static_cast<int>(expected.size())) << c.name;
    // Checked() must shrink with the rows, one flag per remaining row.
    ASSERT_EQ(model.Checked().size(), expected.size()) << c.name;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(model.Rows()[i].recordID, expected[i]) << c.name << " row " << i;
      EXPECT_EQ(model.Checked()[i], expected[i] % 3 == 0) << c.name << " row " << i;
      EXPECT_EQ(model.index(static_cast<int>(i), kRemColDate).data(Qt::CheckStateRole).toInt(),
                expected[i] % 3 == 0 ? Qt::Checked : Qt::Unchecked);
    }
  }
}

TEST_F(BlizkoFormTest, RecordsWindowOpenedFromItStaysUsableAndTakesTheIgnore) {
  Add(kKindPlan, 1, "Olej");
  QWidget main;
  // The car-window context is set through a free function and read by CarWindowOf, so it points at
  // these stores and at main here, and it is cleared with SetCarWindowsContext({}) before main
  // goes out of scope.
  TCarWindowsContext context;
  context.cars = stores.cars.get();
  context.records = stores.records.get();
  context.parent = &main;
  SetCarWindowsContext(context);
  TblizkoForm form(stores, &main);
  form.SetServices(ProgramReminderServices());
  ASSERT_TRUE(form.ShowPlanned(30, 14, false));
  form.List()->selectRow(0);
  // Double-clicking opens the car's records window under main.
  emit form.List()->doubleClicked(form.List()->model()->index(0, 0));

  TAutoForm* window = CarWindowOf(car);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // neither blocks the other

  // The open window holds the records: the change goes there, not under it.
  form.btnIgnoreClick();
  EXPECT_EQ(RowCount(form), 0);
  EXPECT_EQ(window->Records()[0].db.kind, kKindPlanNoWarn);
  // Until the window saves, the stored kind still reads kKindPlan.
  EXPECT_TRUE(window->Modified());
  EXPECT_EQ(StoredKind(0), kKindPlan);
  // Saving writes the kind through and closes the window; processEvents lets the close finish, so
  // IsCarWindowOpen turns false.
  window->BtnUlozitClick();
  QApplication::processEvents();
  EXPECT_EQ(StoredKind(0), kKindPlanNoWarn);
  EXPECT_FALSE(IsCarWindowOpen(car));
  SetCarWindowsContext({});
  form.close();
}

TEST_F(BlizkoFormTest, ProgramSendingGoesThroughTheEmailServiceAndNeverDraftsUnattended) {
  Add(kKindPlan, 1, "Olej");
  TStandInWebService service;
  // The local web service has to start before its BaseUrl can go into the settings.
  ASSERT_TRUE(service.Start());
  TConfig settings;
  LoadDefaults(settings);
  settings.webserviceurl = service.BaseUrl();
  settings.webserviceemailmethod = 0;  // the mail client
  ConfigureWebService(settings);
  const TReminderStores reminderStores{*stores.cars, *stores.records, stores.customers.get()};
  // These are the mail settings for AutoSendReminders: a subject, a body template and default VAT
  // settings.
  const TReminderMailSettings mail{"Servis", "%SPZ %TEXT", TVatSettings{}};

  // Nobody watches the sending at start: no draft counts as sent.
  EXPECT_EQ(AutoSendReminders(reminderStores, 30, 30, Today(), mail, UnattendedReminderServices()), 0);
  // With the mail client method and the unattended services, nothing reaches the desktop and the
  // record stays kKindPlan.
  EXPECT_TRUE(desktop.urls.empty());
  EXPECT_EQ(StoredKind(0), kKindPlan);

  settings.webserviceemailmethod = 2;  // always the web service
  ConfigureWebService(settings);
  TblizkoForm form(stores);
  form.SetServices(ProgramReminderServices());
  ASSERT_TRUE(form.ShowPlanned(30, 14, false));
  form.List()->selectRow(0);
  form.btnSendMailClick();
  // Through the web service, exactly one mail is recorded, addressed to the owner and carrying the
  // subject Servis.
  ASSERT_EQ(service.Mails().size(), 1u);
  EXPECT_EQ(service.Mails()[0].to, "novak@example.cz");
  EXPECT_EQ(service.Mails()[0].subject, "Servis");
  EXPECT_EQ(StoredKind(0), kKindPlanNoWarn);
  EXPECT_EQ(RowCount(form), 0);

  // The defaults are restored so that later tests do not inherit this test's URL or method.
  LoadDefaults(settings);
  ConfigureWebService(settings);
  form.close();
}

TEST_F(BlizkoFormTest, UnattendedSendingStopsWhenTheServiceDoesNotAnswer) {
  Add(kKindPlan, 1, "Olej");
  Add(kKindPlan, 2, "Brzdy");
  TStandInWebService service;
  ASSERT_TRUE(service.Start());
  // Both requests are scripted to go unanswered.
  service.Script({TStandInWebService::TFailure::Silent, TStandInWebService::TFailure::Silent});
  TConfig settings;
  LoadDefaults(settings);
  settings.webserviceurl = service.BaseUrl();
  settings.webserviceemailmethod = 1;
  ConfigureWebService(settings);
  // A 300 ms timeout keeps the wait on the silent service short; the default kTimeoutMs is put
  // back at the end.
  WebService().SetTimeoutMs(300);
  const TReminderStores reminderStores{*stores.cars, *stores.records, stores.customers.get()};
  const TReminderMailSettings mail{"Servis", "%SPZ %TEXT", TVatSettings{}};
  // After the first unanswered request the run stops, sends nothing and returns 0.
  EXPECT_EQ(AutoSendReminders(reminderStores, 30, 30, Today(), mail, UnattendedReminderServices()), 0);
  EXPECT_EQ(service.Requests().size(), 1u);  // the second reminder waited for nothing
  EXPECT_EQ(StoredKind(0), kKindPlan);
  EXPECT_EQ(StoredKind(1), kKindPlan);
  EXPECT_TRUE(notifier.shown.empty());
  WebService().SetTimeoutMs(TWebService::kTimeoutMs);
  LoadDefaults(settings);
  ConfigureWebService(settings);
}

// Another seat's save scans the window again: the rows checked and the one
// selected stay so. A scan asked for while a command works on the rows (its
// events run meanwhile) waits until the command has finished.
TEST_F(BlizkoFormTest, RescanKeepsTheMarksAndWaitsForARunningCommand) {
  Add(kKindPlan, -3, "Olej");
  Add(kKindPlan, 5, "Brzdy");
  Add(kKindPlan, 7, "Filtr");
  TblizkoForm form(stores);
  int rowsWhileSending = -1;
  TReminderServices services = ProgramReminderServices();
  // The send callback adds a record and asks for a rescan in the middle of the command, then notes
  // the row count the form shows at that moment.
  services.sendMail = [&](const std::string&, const std::string&, const std::string&) {
    Add(kKindPlan, 1, "Během odesílání");
    form.Rescan();
    rowsWhileSending = RowCount(form);
    return true;
  };
  form.SetServices(services);
  ASSERT_TRUE(form.ShowPlanned(30, 14, false));
  ASSERT_EQ(RowCount(form), 3);
  auto rowOf = [&](const char* text) {
    for (size_t i = 0; i < form.Rows().size(); ++i)
      if (form.Rows()[i].rawDescription == text) return static_cast<int>(i);
    return -1;
  };
  ASSERT_GE(rowOf("Brzdy"), 0);
  // Brzdy is checked and Filtr is made current, which gives a mark and a selection to carry across
  // the rescan.
  form.Model()->setData(form.Model()->index(rowOf("Brzdy"), kRemColDate), Qt::Checked, Qt::CheckStateRole);
  form.List()->setCurrentIndex(form.Model()->index(rowOf("Filtr"), kRemColVehicle));

  Add(kKindPlan, 2, "Nový");
  // Rescan adds Nový at +2 as a fourth, unchecked row and keeps Brzdy checked and Filtr current
  // wherever they now sit.
  form.Rescan();
  ASSERT_EQ(RowCount(form), 4);
  ASSERT_GE(rowOf("Nový"), 0);
  EXPECT_TRUE(form.Model()->Checked()[static_cast<size_t>(rowOf("Brzdy"))]);
  EXPECT_FALSE(form.Model()->Checked()[static_cast<size_t>(rowOf("Nový"))]);
  EXPECT_EQ(form.List()->currentIndex().row(), rowOf("Filtr"));

  // The checked row takes precedence, so only Brzdy is sent; the rescan then runs, giving 4 - 1 +
  // 1 = 4 rows.
  form.btnSendMailClick();
  EXPECT_EQ(rowsWhileSending, 4);  // the rows the command works on stayed
  EXPECT_EQ(rowOf("Brzdy"), -1);   // sent, so handled
  EXPECT_GE(rowOf("Během odesílání"), 0);
  EXPECT_EQ(RowCount(form), 4);
}
