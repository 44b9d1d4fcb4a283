/*
 * Tests the reminder list and the actions on its rows, using stores on a virtual file system with
 * the clock set half a day past kToday. ScanReminders turns stored records into rows for the
 * Planned or Unpaid view. IgnoreReminders and IgnoreReminder turn listed plans into plans without
 * warning, SetRecordPaid flips a job's unpaid flag, and SendReminders and AutoSendReminders mail
 * owners and then ignore what was sent. TReminderServices supplies mail sending and the hooks of
 * an open vehicle records window. Shown messages land in a recording notifier and a swapped-in
 * calendar link logs its events, so tests check the store, the messages and the calendar together.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "documents/DocumentRegister.h"
#include "servicebook/MailPlaceholders.h"
#include "servicebook/RecordPayment.h"
#include "servicebook/ReminderActions.h"
#include "servicebook/Reminders.h"
#include "servicebook/Stores.h"
#include "storage/Activities.h"
#include "storage/CalendarLink.h"
#include "storage/DateText.h"
#include "storage/FileSystemSetup.h"
#include "storage/IoFaults.h"
#include "storage/PriceRounding.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TestFileSystems.h"

namespace {

const TDateTime kToday = EncodeDate(2024, 5, 15);

class RemindersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Day windows are counted from kToday; TearDown puts the real clock back.
    SetClockForTests([] { return kToday + 0.5; });
    // Rounding is fixed so the price strings checked below do not vary.
    SetPriceRounding(TPriceRounding{true, 1});
    // Stores are opened on the virtual file system under an empty base path.
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
  }
  void TearDown() override { SetClockForTests(nullptr); }

  int32_t AddOwner(const std::string& surname, const std::string& email, const std::string& phones) {
    return AddTestOwner(stores, surname, email, phones);
  }
  int32_t AddVehicle(const std::string& tag, int32_t ownerID = -1) { return AddTestVehicle(stores, tag, ownerID); }
  // A record of the vehicle dated `days` from today (date 0 when `dated` is
  // false); returns its ID.
  int32_t AddRecord(int32_t car, int32_t kind, int days, const std::string& text = "Výměna oleje",
                    bool dated = true, int32_t sortDate = 0, uint32_t flags = 0) {
    return AddTestRecord(stores, car, kind, dated ? kToday + days : 0, text, flags, sortDate);
  }
  Tzaznam Stored(int32_t id) {
    Tzaznam r;
    EXPECT_TRUE(stores.records->LoadCarRecord(id, r));
    return r;
  }
  std::vector<TReminderRow> Scan(TReminderView view, int back, int ahead) {
    TReminderScanSettings s;
    s.view = view;
    s.daysBack = back;
    s.daysAhead = ahead;
    // Today() reads the test clock, so the window sits around kToday.
    s.today = Today();
    return ScanReminders(*stores.cars, *stores.records, stores.customers.get(), s);
  }
  std::vector<int32_t> IDs(const std::vector<TReminderRow>& rows) {
    std::vector<int32_t> ids;
    for (const TReminderRow& r : rows) ids.push_back(r.recordID);
    return ids;
  }
  TReminderStores Stores() { return TReminderStores{*stores.cars, *stores.records, stores.customers.get()}; }

  TRecordingNotifier notifier;
  TTestFileSystems fs;
  TStoreSet stores;
};

struct TSentMail {
  std::string to, subject, body;
};

}  // namespace

TEST_F(RemindersTest, PlannedViewListsPlansAndOrdersInTheWindowByDueDay) {
  const int32_t car = AddVehicle("1A2 3456");
  const int32_t at15 = AddRecord(car, kKindPlan, 15);
  const int32_t at14 = AddRecord(car, kKindPlan, 14);
  const int32_t atMinus30 = AddRecord(car, kKindPlan, -30);
  AddRecord(car, kKindPlan, -31);
  const int32_t order = AddRecord(car, kKindOrder, 3);
  AddRecord(car, kKindPlanNoWarn, 2);
  AddRecord(car, kKindDone, 1, "Hotovo", true, 0, kFlagUnpaid);
  // Undated with a km estimate: listed by the date the records window stored.
  const int32_t byKm = AddRecord(car, kKindPlan, 0, "Rozvody\nvodní pumpa\r\nřemen", false, DayNumber(kToday) + 5);
  // Undated without km: no due date, never listed however far back we look.
  AddRecord(car, kKindPlan, 0, "Kdykoli", false, 0);
  // Another vehicle's plan of today, found in store order.
  const int32_t other = AddRecord(AddVehicle("2B3 4567"), kKindPlan, 0);

  // The window is 30 days back and 14 ahead, both ends inclusive: -30 and +14 are listed, -31 and
  // +15 are not. Plans without warning and done jobs are never listed, orders are, and rows sort
  // by due day -30, 0, 3, 5, 14.
  std::vector<TReminderRow> rows = Scan(TReminderView::Planned, 30, 14);
  EXPECT_EQ(IDs(rows), (std::vector<int32_t>{atMinus30, other, order, byKm, at14}));
  // Overdue rows get a star before the date; a plan due today is not overdue.
  EXPECT_EQ(rows[0].date, "* " + DateText(kToday - 30));
  EXPECT_TRUE(rows[0].overdue);
  EXPECT_EQ(rows[1].date, DateText(kToday));
  EXPECT_FALSE(rows[1].overdue);
  // dueDay is a day number, here 30 below today's.
  EXPECT_EQ(rows[0].dueDay, DayNumber(kToday) - 30);
  EXPECT_EQ(rows[3].description, "Rozvody, vodní pumpa, řemen");  // a lone LF too

  EXPECT_EQ(IDs(Scan(TReminderView::Planned, kUnpaidViewDays, 14)).size(), 6u);  // -31 too, never the undated
  EXPECT_EQ(IDs(Scan(TReminderView::Planned, 30, 15)).back(), at15);
}

TEST_F(RemindersTest, UnpaidViewListsUnpaidDoneWhateverTheDateWithPricesAndOwners) {
  const int32_t owner = AddOwner("Novák", "novak@example.cz", "777 123 456");
  const int32_t car = AddVehicle("1A2 3456", owner);
  // Unpaid lists done jobs flagged unpaid however old; the paid job and the unpaid plan below stay
  // out.
  const int32_t old = AddRecord(car, kKindDone, -9000, "Brzdy", true, 0, kFlagUnpaid);
  AddRecord(car, kKindDone, -5);  // paid
  AddRecord(car, kKindPlan, -5, "Plán", true, 0, kFlagUnpaid);
  // Text style's labour of -1 means "no price" and counts as nothing.
  Tzaznam priced = Stored(AddRecord(car, kKindDone, -10, "Světla", true, 0, kFlagUnpaid));
  priced.db.priceWrk = -1;
  priced.db.priceMat = 100;
  priced.db.invoiceNrText = "2024/17";
  ASSERT_TRUE(stores.records->SaveCarRecord(priced));

  TReminderScanSettings s;
  s.view = TReminderView::Unpaid;
  s.daysBack = s.daysAhead = kUnpaidViewDays;
  s.today = kToday;
  std::vector<TReminderRow> rows = ScanReminders(*stores.cars, *stores.records, stores.customers.get(), s);
  ASSERT_EQ(IDs(rows), (std::vector<int32_t>{old, priced.db.ID}));
  // 100 of material and no labour gives 121,00 with tax paid, and 100,00 further down once taxPaid
  // is off, with a decimal comma.
  EXPECT_EQ(rows[1].price, "121,00");
  EXPECT_EQ(rows[1].invoice, "2024/17");
  EXPECT_EQ(rows[0].price, "");
  EXPECT_EQ(rows[0].customer, "Novák");
  EXPECT_EQ(rows[0].email, "novak@example.cz");
  EXPECT_EQ(rows[0].phones, "777 123 456");
  // The vehicle cell holds the stored vehicle's display name.
  EXPECT_EQ(rows[0].vehicle, VehicleDisplayName([&] {
              Tautomobil v;
              stores.cars->LoadCar(car, v);
              return v;
            }()));
  s.vat.taxPaid = false;
  EXPECT_EQ(ScanReminders(*stores.cars, *stores.records, stores.customers.get(), s)[1].price, "100,00");

  // Optional columns show only with a value; an owner that cannot be read
  // shows as "<nezadán>" with empty address columns.
  auto shown = VisibleReminderColumns(rows);
  EXPECT_TRUE(shown[kRemColEmail] && shown[kRemColPrice] && shown[kRemColInvoice] && shown[kRemColDate]);
  Tautomobil v;
  ASSERT_TRUE(stores.cars->LoadCar(car, v));
  // No owner is stored under 999, so the owner cannot be read.
  v.ownerID = 999;
  stores.cars->SaveCar(v);
  rows = ScanReminders(*stores.cars, *stores.records, stores.customers.get(), s);
  EXPECT_EQ(rows[0].customer, "<nezadán>");
  // Dropping the priced row leaves one without price or invoice, and the unreadable owner gives no
  // email or phones.
  rows.pop_back();
  shown = VisibleReminderColumns(rows);
  EXPECT_FALSE(shown[kRemColEmail] || shown[kRemColPhones] || shown[kRemColPrice] || shown[kRemColInvoice]);
  EXPECT_TRUE(shown[kRemColVehicle] && shown[kRemColCustomer] && shown[kRemColDescription]);
}

TEST(Reminders, IntervalBoxAndMarkedRows) {
  // Day counts map to the interval box's entries: 14 is entry 1, 999999 entry 5, and 20, not an
  // entry, gives -1.
  EXPECT_EQ(ReminderIntervalIndex(14), 1);
  EXPECT_EQ(ReminderIntervalIndex(999999), 5);
  EXPECT_EQ(ReminderIntervalIndex(20), -1);
  // Marked rows are used when any exist; with none, the current row alone is used, and a current
  // row of -1 gives nothing.
  EXPECT_EQ(MarkedReminderRows({false, true, true}, 0), (std::vector<size_t>{1, 2}));
  EXPECT_EQ(MarkedReminderRows({false, false}, 1), (std::vector<size_t>{1}));
  EXPECT_TRUE(MarkedReminderRows({false, false}, -1).empty());
}

TEST_F(RemindersTest, IgnoreTurnsAPlanIntoPlanWithoutWarningAndLeavesOrders) {
  const int32_t car = AddVehicle("1A2 3456");
  const int32_t plan = AddRecord(car, kKindPlan, 2);
  const int32_t order = AddRecord(car, kKindOrder, 3);
  std::vector<TReminderRow> rows = Scan(TReminderView::Planned, 30, 14);
  TReminderServices none;
  // Both rows leave the list, but only the plan is rewritten; the order keeps its kind, so the
  // rescan still lists it.
  EXPECT_EQ(IgnoreReminders(*stores.records, rows, {0, 1}, none).removed, (std::vector<size_t>{0, 1}));
  EXPECT_EQ(Stored(plan).db.kind, kKindPlanNoWarn);
  EXPECT_EQ(Stored(plan).description, "Výměna oleje");
  EXPECT_EQ(IDs(Scan(TReminderView::Planned, 30, 14)), (std::vector<int32_t>{order}));
  EXPECT_TRUE(notifier.shown.empty());
}

// What the calendar hears, kept by the test.
struct TCalendarLog {
  // opened counts links the factory made, ended counts EndBatch calls, and sent holds the IDs of
  // records sent as events.
  int opened = 0, ended = 0;
  std::vector<int32_t> sent;
};

// Writes into the shared log: each construction counts as an opened link, and deleted events are
// not logged.
class TLoggingCalendar : public ICalendarLink {
 public:
  explicit TLoggingCalendar(TCalendarLog& log) : log_(log) { ++log_.opened; }
  void SendEvent(const Tzaznam& record) override { log_.sent.push_back(record.db.ID); }
  void DeleteEvent(const Tzaznam&) override {}
  void EndBatch() override { ++log_.ended; }

 private:
  TCalendarLog& log_;
};

class IgnoreBatchTest : public RemindersTest {
 protected:
  void SetUp() override {
    RemindersTest::SetUp();
    // Every calendar link the code under test creates logs into this fixture; TearDown removes the
    // factory.
    SetCalendarLinkFactory([this] { return std::make_unique<TLoggingCalendar>(calendar); });
  }
  void TearDown() override {
    SetCalendarLinkFactory(nullptr);
    RemindersTest::TearDown();
  }
  // The raw stored bytes of the record, compared byte for byte in ExpectOnlyTheKindChanged.
  std::string RecordBytes(int32_t id) {
    std::string bytes;
    EXPECT_TRUE(stores.records->ReadRecord(id, bytes));
    return bytes;
  }
  // Three vehicles with plans (texts of several blocks among them), an
  // order and a plan erased after the scan.
  void MakeList() {
    plans.clear();
    before.clear();
    for (int v = 0; v < 3; ++v) {
      const int32_t car = AddVehicle("1A" + std::to_string(v) + " 3456");
      for (int k = 0; k < 3; ++k)
        plans.push_back(AddRecord(car, kKindPlan, v + k, std::string(k == 2 ? 900 : 10, static_cast<char>('a' + k))));
      // order ends as the last vehicle's order; with four records per vehicle and consecutive IDs,
      // the earlier orders are order - 4 and order - 8.
      order = AddRecord(car, kKindOrder, 5);
    }
    // plans[4], the second vehicle's middle plan, is erased after the scan, so its row names a
    // record that is no longer stored.
    erased = plans[4];
    rows = Scan(TReminderView::Planned, 30, 14);
    Tzaznam r = Stored(erased);
    ASSERT_TRUE(stores.records->EraseCarRecord(r));
    for (int32_t id : plans)
      if (id != erased) before[id] = RecordBytes(id);
    calendar = TCalendarLog{};  // the saves above told it too
  }
  // Each stored plan differs from what it was in the kind alone; its texts
  // are where they were.
  void ExpectOnlyTheKindChanged() {
    // The expected bytes are the old ones decoded, given kKindPlanNoWarn and encoded back; equal
    // bytes and an unchanged description blob ID show the texts were not rewritten.
    for (const auto& [id, bytes] : before) {
      std::string expected = bytes;
      TzaznamDb db;
      DecodeRecord(reinterpret_cast<const uint8_t*>(expected.data()), db);
      db.kind = kKindPlanNoWarn;
      EncodeRecord(db, reinterpret_cast<uint8_t*>(expected.data()));
      EXPECT_EQ(RecordBytes(id), expected) << id;
      const Tzaznam r = Stored(id);
      EXPECT_EQ(r.db.popisBLOBID, db.popisBLOBID);
      const bool longText = id == plans[2] || id == plans[5] || id == plans[8];
      EXPECT_EQ(r.description, std::string(longText ? 900 : 10, longText ? 'c' : r.description[0])) << id;
    }
  }
  std::vector<size_t> All() const {
    std::vector<size_t> all(rows.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    return all;
  }

  TCalendarLog calendar;
  std::vector<int32_t> plans;
  int32_t order = -1, erased = -1;
  std::vector<TReminderRow> rows;
  std::map<int32_t, std::string> before;
};

TEST_F(IgnoreBatchTest, ABatchStoresWhatOneByOneStoresAndTellsTheCalendarOnce) {
  MakeList();
  // Twelve rows: nine plans, one of them already erased, and three orders.
  const TIgnoreReport report = IgnoreReminders(*stores.records, rows, All(), TReminderServices{});
  EXPECT_EQ(report.removed, All());  // the erased plan and the orders leave the list too
  EXPECT_FALSE(report.stopped);
  EXPECT_FALSE(report.writeFailed);
  EXPECT_EQ(report.handled, rows.size());
  ExpectOnlyTheKindChanged();
  // Only the three orders stay due.
  EXPECT_EQ(IDs(Scan(TReminderView::Planned, 30, 14)), (std::vector<int32_t>{order - 8, order - 4, order}));
  // The batch opens one calendar link, ends it once and sends an event for each of the eight plans
  // it changed.
  EXPECT_EQ(calendar.opened, 1);
  EXPECT_EQ(calendar.ended, 1);
  EXPECT_EQ(calendar.sent.size(), before.size());
  EXPECT_TRUE(notifier.shown.empty());

  // One row at a time gives the same bytes (each row then a batch of its own).
  MakeList();
  // Each single call returns Done, including those for the erased plan and the orders.
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(IgnoreReminder(*stores.records, rows[i], {}), TIgnoreResult::Done);
  ExpectOnlyTheKindChanged();
  // Row by row, each call opens a link of its own, one per row, yet events go only to the eight
  // changed plans.
  EXPECT_EQ(calendar.opened, static_cast<int>(rows.size()));
  EXPECT_EQ(calendar.sent.size(), before.size());
}

TEST_F(IgnoreBatchTest, StornoPartWayLeavesTheRestAsItWas) {
  const int32_t car = AddVehicle("1A2 3456");
  // Seventy plans due 0 to 9 days ahead, so all of them fall in the window.
  for (int k = 0; k < 70; ++k) plans.push_back(AddRecord(car, kKindPlan, k % 10));
  rows = Scan(TReminderView::Planned, 30, 14);
  ASSERT_EQ(rows.size(), 70u);
  calendar = TCalendarLog{};
  std::vector<std::pair<size_t, size_t>> told;
  const TIgnoreReport report =
      IgnoreReminders(*stores.records, rows, All(), {}, [&told](size_t done, size_t total) {
        told.emplace_back(done, total);
        return told.size() < 2;  // "Storno" at the second look
      });
  EXPECT_TRUE(report.stopped);
  EXPECT_EQ(report.marked, 70u);
  ASSERT_GE(told.size(), 2u);
  EXPECT_EQ(told[0], (std::pair<size_t, size_t>{0, 70}));
  const size_t done = told[1].first;
  EXPECT_GT(done, 0u);
  EXPECT_LT(done, 70u);
  EXPECT_EQ(report.handled, done);
  std::vector<size_t> first(done);
  for (size_t i = 0; i < done; ++i) first[i] = i;
  EXPECT_EQ(report.removed, first);
  // The store agrees with the list: exactly the rows not reached are still due.
  std::vector<int32_t> rest;
  for (size_t i = done; i < rows.size(); ++i) rest.push_back(rows[i].recordID);
  EXPECT_EQ(IDs(Scan(TReminderView::Planned, 30, 14)), rest);
  // Events go out only for the handled rows, and the calendar batch is still ended once.
  EXPECT_EQ(calendar.sent.size(), done);
  EXPECT_EQ(calendar.ended, 1);

  // The stop is reported afterwards as one message naming how many of the 70 were done.
  ReportIgnoreProblems(report);
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_NE(notifier.shown[0].text.find("Zpracováno " + std::to_string(done) + " z 70"), std::string::npos);
}

TEST_F(IgnoreBatchTest, AFailedWriteEndsTheBatchWithOneMessage) {
  const int32_t car = AddVehicle("1A2 3456");
  for (int k = 0; k < 5; ++k) plans.push_back(AddRecord(car, kKindPlan, k));
  rows = Scan(TReminderView::Planned, 30, 14);
  calendar = TCalendarLog{};
  TIgnoreReport report;
  {
    // The record file can take no more; the files are opened anew under the fault.
    TIoFaultsForTests full({{stores.records->MainPath(), TIoFaultKind::WriteAfter, 0}});
    stores = TStoreSet{};
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
    report = IgnoreReminders(*stores.records, rows, All(), {});
  }
  EXPECT_TRUE(report.writeFailed);
  EXPECT_TRUE(report.removed.empty());
  // The first write fails and the batch ends there: one row handled, none removed, and the store
  // still lists all five.
  EXPECT_EQ(report.handled, 1u);
  ASSERT_EQ(notifier.shown.size(), 1u);  // the store's own message, once
  // The only message so far is the store's own, naming the first plan's ID.
  EXPECT_EQ(notifier.shown[0].text, "SaveCarRecordFields: Error saving record (ID=" + std::to_string(plans[0]) + ")");
  EXPECT_EQ(Scan(TReminderView::Planned, 30, 14).size(), 5u);
  EXPECT_TRUE(calendar.sent.empty());
  // ReportIgnoreProblems adds one more message of its own.
  ReportIgnoreProblems(report);
  EXPECT_EQ(notifier.shown.size(), 2u);
}

TEST_F(RemindersTest, IgnoreWithTheVehiclesRecordsWindowOpen) {
  const int32_t car = AddVehicle("1A2 3456");
  const int32_t plan = AddRecord(car, kKindPlan, 2);
  std::vector<TReminderRow> rows = Scan(TReminderView::Planned, 30, 14);
  TReminderServices services;
  // The vehicle counts as having its records window open.
  services.isVehicleWindowOpen = [car](int32_t id) { return id == car; };

  // No way to reach the window's records: refused, once, and nothing stored.
  const TIgnoreReport report = IgnoreReminders(*stores.records, rows, {0, 0}, services);
  EXPECT_TRUE(report.removed.empty());
  EXPECT_TRUE(notifier.shown.empty());  // told afterwards, once
  ReportIgnoreProblems(report);
  ASSERT_EQ(notifier.shown.size(), 1u);
  // The message names the refused vehicle.
  EXPECT_NE(notifier.shown[0].text.find(rows[0].vehicle), std::string::npos);
  EXPECT_EQ(Stored(plan).db.kind, kKindPlan);

  // The window takes the change into the records it holds; the store waits
  // for the window's own save.
  AZaznamy windowRecords;
  stores.records->LoadCarRecords(car, windowRecords);
  // The callback gets the vehicle ID, the record ID and the change to apply to the window's copy.
  services.changeOpenWindowRecord = [&](int32_t id, int32_t recordID, const std::function<void(Tzaznam&)>& change) {
    EXPECT_EQ(id, car);
    EXPECT_EQ(recordID, plan);
    change(windowRecords[0]);
    return true;
  };
  EXPECT_EQ(IgnoreReminder(*stores.records, rows[0], services), TIgnoreResult::Done);
  EXPECT_EQ(windowRecords[0].db.kind, kKindPlanNoWarn);
  EXPECT_EQ(Stored(plan).db.kind, kKindPlan);
}

TEST_F(RemindersTest, IgnoreNeverWritesBackARecordThatWasNotReadCleanly) {
  const int32_t car = AddVehicle("1A2 3456");
  const int32_t plan = AddRecord(car, kKindPlan, 2);
  std::vector<TReminderRow> rows = Scan(TReminderView::Planned, 30, 14);
  Tzaznam r = Stored(plan);
  // Deleting the description blob makes the record unreadable.
  ASSERT_TRUE(stores.records->Blobs().DeleteBLOB(r.db.popisBLOBID));
  EXPECT_EQ(IgnoreReminder(*stores.records, rows[0], TReminderServices{}), TIgnoreResult::Unreadable);
  EXPECT_TRUE(notifier.shown.empty());  // silent when sending unattended; the window reports it
  std::string bytes;
  ASSERT_TRUE(stores.records->ReadRecord(plan, bytes));
  TzaznamDb db;
  DecodeRecord(reinterpret_cast<const uint8_t*>(bytes.data()), db);
  EXPECT_EQ(db.kind, kKindPlan);
  // A negative length shows the blob stays deleted, so nothing wrote the record back.
  EXPECT_LT(stores.records->Blobs().BLOBLength(r.db.popisBLOBID), 0);  // not re-created
  // A record erased since the scan just leaves the list.
  const int32_t gone = AddRecord(car, kKindPlan, 3);
  rows = Scan(TReminderView::Planned, 30, 14);
  Tzaznam erased = Stored(gone);
  ASSERT_TRUE(stores.records->EraseCarRecord(erased));
  // rows[1] is the erased plan due on day 3, listed after the unreadable one due on day 2.
  EXPECT_EQ(IgnoreReminder(*stores.records, rows[1], TReminderServices{}), TIgnoreResult::Done);
}

TEST_F(RemindersTest, MarkingARecordPaidFromOutsideItsWindow) {
  const int32_t car = AddVehicle("1A2 3456");
  const int32_t other = AddVehicle("2B3 4567");
  const int32_t job = AddRecord(car, kKindDone, -10, "Brzdy", true, 0, kFlagUnpaid);
  const int32_t plan = AddRecord(car, kKindPlan, 5);
  const TReminderServices none;
  // Only a done job flagged unpaid reads as Unpaid.
  EXPECT_EQ(PaidStateOf(*stores.records, car, job), TPaidState::Unpaid);
  EXPECT_EQ(IDs(Scan(TReminderView::Unpaid, kUnpaidViewDays, kUnpaidViewDays)), (std::vector<int32_t>{job}));

  EXPECT_EQ(SetRecordPaid(*stores.records, car, job, true, none), TPaidChangeResult::Done);
  EXPECT_EQ(Stored(job).db.flags & kFlagUnpaid, 0u);
  EXPECT_EQ(Stored(job).description, "Brzdy");  // the texts stay
  EXPECT_EQ(PaidStateOf(*stores.records, car, job), TPaidState::Paid);
  EXPECT_TRUE(Scan(TReminderView::Unpaid, kUnpaidViewDays, kUnpaidViewDays).empty());  // the unpaid view follows
  // Marking a job paid twice is not an error.
  EXPECT_EQ(SetRecordPaid(*stores.records, car, job, true, none), TPaidChangeResult::Done);  // already so
  EXPECT_EQ(SetRecordPaid(*stores.records, car, job, false, none), TPaidChangeResult::Done);
  // Setting it unpaid again brings it back into the unpaid view.
  EXPECT_EQ(IDs(Scan(TReminderView::Unpaid, kUnpaidViewDays, kUnpaidViewDays)), (std::vector<int32_t>{job}));

  // What cannot be marked, and why; nothing is written for any of them.
  struct TCase {
    const char* what;
    int32_t vehicle, record;
    TPaidChangeResult expected;
  } const cases[] = {
      {"a plan cannot be unpaid", car, plan, TPaidChangeResult::NotAJob},
      {"the record of another vehicle", other, job, TPaidChangeResult::NoRecord},
      {"no record in the document", car, -1, TPaidChangeResult::NoRecord},
      {"a record never stored", car, 9999, TPaidChangeResult::NoRecord},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(SetRecordPaid(*stores.records, c.vehicle, c.record, true, none), c.expected) << c.what;
    // Every refusal has a text to show.
    EXPECT_NE(std::string(PaidChangeProblemText(c.expected)), "") << c.what;
  }
  // A plan, or a record asked for under the wrong vehicle, has no paid state.
  EXPECT_EQ(PaidStateOf(*stores.records, car, plan), TPaidState::Unknown);
  EXPECT_EQ(PaidStateOf(*stores.records, other, job), TPaidState::Unknown);
  EXPECT_EQ(Stored(job).db.flags & kFlagUnpaid, static_cast<uint32_t>(kFlagUnpaid));

  // With the vehicle's records window open the window takes the change; the
  // store waits for the window's save. A window without the record refuses.
  AZaznamy windowRecords;
  stores.records->LoadCarRecords(car, windowRecords);
  TReminderServices services;
  services.isVehicleWindowOpen = [car](int32_t id) { return id == car; };
  // An open window without a change hook refuses, and the stored flag stays set.
  EXPECT_EQ(SetRecordPaid(*stores.records, car, job, true, services), TPaidChangeResult::WindowRefused);
  services.changeOpenWindowRecord = [&](int32_t, int32_t recordID, const std::function<void(Tzaznam&)>& change) {
    for (Tzaznam& r : windowRecords)
      if (r.db.ID == recordID) {
        change(r);
        return true;
      }
    // A record the window does not hold leads to WindowRefused, as the 9999 case below shows.
    return false;
  };
  EXPECT_EQ(SetRecordPaid(*stores.records, car, job, true, services), TPaidChangeResult::Done);
  EXPECT_EQ(windowRecords[0].db.flags & kFlagUnpaid, 0u);
  EXPECT_EQ(Stored(job).db.flags & kFlagUnpaid, static_cast<uint32_t>(kFlagUnpaid));
  // Marking the plan unpaid is refused as NotAJob even with the window open, and the window's copy
  // gets no unpaid flag.
  EXPECT_EQ(SetRecordPaid(*stores.records, car, plan, false, services), TPaidChangeResult::NotAJob);
  EXPECT_EQ(windowRecords[1].db.flags & kFlagUnpaid, 0u);
  EXPECT_EQ(SetRecordPaid(*stores.records, car, 9999, true, services), TPaidChangeResult::WindowRefused);

  // A record whose text cannot be read is never written back.
  Tzaznam r = Stored(job);
  ASSERT_TRUE(stores.records->Blobs().DeleteBLOB(r.db.popisBLOBID));
  EXPECT_EQ(SetRecordPaid(*stores.records, car, job, true, none), TPaidChangeResult::Unreadable);
  // Stores open for reading only refuse before anything else.
  stores.records->RefuseWrites("jen pro čtení");
  // The plan would give NotAJob, so getting ReadOnly back shows the read-only check runs first.
  EXPECT_EQ(SetRecordPaid(*stores.records, car, plan, true, none), TPaidChangeResult::ReadOnly);
  EXPECT_TRUE(notifier.shown.empty());
}

TEST(Reminders, MailPlaceholders) {
  Tautomobil v;
  InitVehicle(v);
  v.tag = "1A2 3456";
  v.manufacturer = "Škoda";
  v.model = "Fabia";
  v.subtype = "%SPZ";  // replaced after the plate: stays as it is
  // %ZNACKA joins manufacturer, model and subtype with spaces; each %SPZ in the template becomes
  // the plate.
  EXPECT_EQ(ReplaceVehiclePlaceholders("Vůz: %ZNACKA, %SPZ (%SPZ)", v), "Vůz: Škoda Fabia %SPZ, 1A2 3456 (1A2 3456)");
  EXPECT_EQ(ReplaceProgramUrl("a %PROGRAM_URL b"), std::string("a ") + "https://garvel.example/stahnout/" + " b");

  Tzaznam r;
  InitRecord(r, 1, kKindPlan);
  // With no date, the mail takes sortDate instead, written as dd.mm.yyyy.
  r.db.date = 0;
  r.db.sortDate = static_cast<int32_t>(EncodeDate(2024, 6, 1));
  TActRecordList list(2);
  list[0].text = "Olej";
  list[1].itemType = kItemMaterial;
  list[1].text = "Filtr";
  r.description = EncodeActivities(list);
  const std::string body =
      ReminderMailText("%DATUM|%KM|%TEXT|%ZNACKA|%PROGRAM_URL", r, v, TVatSettings{});
  // An unset km prints "/nezáleží/"; the activity list prints one line per item, each ending in CR
  // LF, with the material item indented by four spaces.
  EXPECT_EQ(body, "01.06.2024|/nezáleží/|Olej\r\n    Filtr\r\n|Škoda Fabia %SPZ|https://garvel.example/stahnout/");
  r.db.km = 120000;
  EXPECT_EQ(ReminderMailText("stav km %KM", r, v, TVatSettings{}), "stav km 120000");
}

TEST_F(RemindersTest, SendingMailsTheOwnerIgnoresTheSentAndSortsOutTheRest) {
  const int32_t withMail = AddVehicle("1A1 1111", AddOwner("Novák", "novak@example.cz", "111"));
  const int32_t noMail = AddVehicle("2B2 2222", AddOwner("Svoboda", "", "222"));
  const int32_t bounced = AddVehicle("3C3 3333", AddOwner("Dvořák", "dvorak@example.cz", "333"));
  const int32_t sentPlan = AddRecord(withMail, kKindPlan, 1, "Olej");
  AddRecord(noMail, kKindPlan, 2);
  const int32_t bouncedPlan = AddRecord(bounced, kKindPlan, 3);
  AddRecord(AddVehicle("4D4 4444"), kKindPlan, 4);  // no owner
  std::vector<TReminderRow> rows = Scan(TReminderView::Planned, 30, 14);

  std::vector<TSentMail> mails;
  TReminderServices services;
  services.sendMail = [&](const std::string& to, const std::string& subject, const std::string& body) {
    mails.push_back({to, subject, body});
    // Mail to the Dvořák address reports failure.
    return to != "dvorak@example.cz";
  };
  TReminderMailSettings mail{"Servis", "%SPZ: %TEXT", TVatSettings{}};
  // Rows 0 to 3 are Novák, Svoboda, Dvořák and the vehicle without an owner, in due-day order.
  TSendReport report = SendReminders(Stores(), rows, {0, 1, 2, 3}, mail, services);
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[0].to, "novak@example.cz");
  EXPECT_EQ(mails[0].subject, "Servis");
  EXPECT_EQ(mails[0].body, "1A1 1111: Olej");
  // Only the plan whose mail went out is ignored; the failed one keeps its kind.
  EXPECT_EQ(report.ignored.removed, (std::vector<size_t>{0}));
  // Entries read "surname tel. phones", or "<nezadán> (vehicle)" when no owner is stored.
  EXPECT_EQ(report.unknownAddress,
            (std::vector<std::string>{"Svoboda tel. 222", "<nezadán> (" + rows[3].vehicle + ")"}));
  EXPECT_EQ(report.failed, (std::vector<std::string>{"Dvořák tel. 333"}));
  EXPECT_EQ(Stored(sentPlan).db.kind, kKindPlanNoWarn);
  EXPECT_EQ(Stored(bouncedPlan).db.kind, kKindPlan);

  ReportSendProblems(report);
  // One message per problem list, with each entry on its own line.
  ASSERT_EQ(notifier.shown.size(), 2u);
  EXPECT_EQ(notifier.shown[0].caption, "Neznám e-mailovou adresu těchto zákazníků");
  EXPECT_EQ(notifier.shown[0].text, "Svoboda tel. 222\n<nezadán> (" + rows[3].vehicle + ")\n");
  EXPECT_EQ(notifier.shown[1].caption, "Nepodařilo se odeslat e-mail těmto zákazníkům");
  EXPECT_EQ(notifier.shown[1].text, "Dvořák tel. 333\n");
}

TEST_F(RemindersTest, AutomaticSendingGoesFromTheLastRowAndStaysSilent) {
  const int32_t owner = AddOwner("Novák", "novak@example.cz", "111");
  const int32_t car = AddVehicle("1A1 1111", owner);
  const int32_t early = AddRecord(car, kKindPlan, -3, "První");
  const int32_t late = AddRecord(car, kKindPlan, 20, "Druhá");
  const int32_t order = AddRecord(car, kKindOrder, 5, "Objednávka");
  AddRecord(AddVehicle("2B2 2222"), kKindPlan, 1);  // no owner: skipped silently
  AddRecord(car, kKindPlan, 40);                    // outside the window

  std::vector<std::string> bodies;
  TReminderServices services;
  services.sendMail = [&](const std::string&, const std::string&, const std::string& body) {
    bodies.push_back(body);
    return true;
  };
  // With 30 days back and ahead, three of the owner's rows fall in the window, so three mails go
  // out.
  EXPECT_EQ(AutoSendReminders(Stores(), 30, 30, kToday, TReminderMailSettings{"Servis", "%TEXT", {}}, services), 3);
  // Bodies come from the last row backwards: +20, +5, then -3.
  EXPECT_EQ(bodies, (std::vector<std::string>{"Druhá", "Objednávka", "První"}));
  EXPECT_EQ(Stored(early).db.kind, kKindPlanNoWarn);
  EXPECT_EQ(Stored(late).db.kind, kKindPlanNoWarn);
  EXPECT_EQ(Stored(order).db.kind, kKindOrder);  // an order keeps reminding
  EXPECT_TRUE(notifier.shown.empty());
}
