#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "servicebook/RecordList.h"
#include "servicebook/Reminders.h"
#include "servicebook/Stk.h"
#include "servicebook/Stores.h"
#include "storage/Activities.h"
#include "storage/DateText.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TestFileSystems.h"
#include "tests/support/TestRecords.h"

namespace {

const TDateTime kToday = EncodeDate(2026, 12, 13);

using C = TStkCategory;
using B = TStkBase;

std::string Activity(const std::string& text) {
  TActRecord line;
  line.text = text;
  line.count = 1;
  line.price = 500;
  return EncodeActivities({line});
}

}  // namespace

TEST(StkRule, DueDatesByCategoryBaseAndCalendar) {
  struct Case {
    TDateTime base;
    C category;
    B from;
    const char* expected;  // DD.MM.YYYY, "" for none
  } cases[] = {
      // A new passenger car: four years, then two.
      {EncodeDate(2024, 3, 15), C::PassengerCar, B::FirstRegistration, "15.03.2028"},
      {EncodeDate(2024, 3, 15), C::PassengerCar, B::LastStk, "15.03.2026"},
      // Every other category yearly, also from the first registration.
      {EncodeDate(2024, 3, 15), C::Taxi, B::FirstRegistration, "15.03.2025"},
      {EncodeDate(2024, 3, 15), C::RentalCar, B::LastStk, "15.03.2025"},
      {EncodeDate(2024, 3, 15), C::Heavy, B::FirstRegistration, "15.03.2025"},
      {EncodeDate(2024, 3, 15), C::Bus, B::LastStk, "15.03.2025"},
      // 29 February: kept in a leap year, the month's last day otherwise.
      {EncodeDate(2024, 2, 29), C::PassengerCar, B::FirstRegistration, "29.02.2028"},
      {EncodeDate(2024, 2, 29), C::PassengerCar, B::LastStk, "28.02.2026"},
      {EncodeDate(2024, 2, 29), C::Taxi, B::LastStk, "28.02.2025"},
      {EncodeDate(2096, 2, 29), C::PassengerCar, B::FirstRegistration, "28.02.2100"},  // 2100 is no leap year
      {EncodeDate(1996, 2, 29), C::PassengerCar, B::FirstRegistration, "29.02.2000"},  // 2000 is one
      // 28 February stays the 28th, also into a leap year.
      {EncodeDate(2023, 2, 28), C::Bus, B::LastStk, "28.02.2024"},
      // Month and year ends.
      {EncodeDate(2025, 12, 31), C::PassengerCar, B::LastStk, "31.12.2027"},
      {EncodeDate(2025, 1, 31), C::Heavy, B::LastStk, "31.01.2026"},
      {EncodeDate(2025, 1, 1), C::PassengerCar, B::FirstRegistration, "01.01.2029"},
      {EncodeDate(2025, 4, 30), C::RentalCar, B::FirstRegistration, "30.04.2026"},
      // The time of day of a base date does not count.
      {EncodeDate(2025, 6, 30) + 0.75, C::PassengerCar, B::LastStk, "30.06.2027"},
      // No date, a damaged one, and one the calendar cannot carry forward.
      {0, C::PassengerCar, B::LastStk, ""},
      {std::numeric_limits<double>::quiet_NaN(), C::Taxi, B::LastStk, ""},
      {EncodeDate(9998, 6, 1), C::PassengerCar, B::LastStk, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DateText(c.base) + " " + StkCategoryName(c.category));
    const TDateTime due = NextStkDate(c.base, c.category, c.from);
    EXPECT_EQ(due == 0 ? "" : DateText(due), c.expected);
    EXPECT_EQ(due, std::floor(due));
  }
  for (int i = 0; i < kStkCategoryCount; ++i) EXPECT_FALSE(StkCategoryName(C(i)).empty());
}

TEST(StkRule, WhichRecordsAreStkTests) {
  struct Case {
    std::string description;
    bool stk;
  } cases[] = {
      {"Technická kontrola", true},
      {"Technická kontrola + měření emisí", true},
      {"TECHNICKA KONTROLA", true},
      {"  technická kontrola (STK)", true},
      {Activity("Technická kontrola STK"), true},
      {EncodeActivities({TActRecord{.text = "Výměna oleje"}, TActRecord{.text = "Technická kontrola"}}), false},
      {"Kontrola technická", false},
      {"Technická", false},
      {"Před technickou kontrolou", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tzaznam r = TestRecord(1, kKindDone, kToday, -1, c.description);
    EXPECT_EQ(IsStkRecord(r), c.stk);
  }
}

TEST(StkRule, LastStkAndOpenPlan) {
  AZaznamy records = {
      TestRecord(1, kKindDone, EncodeDate(2024, 5, 2) + 0.5, 80000, "Technická kontrola"),
      TestRecord(1, kKindDone, EncodeDate(2025, 9, 1), 95000, "Výměna oleje"),
      TestRecord(1, kKindDone, EncodeDate(2022, 5, 3), 60000, Activity("Technická kontrola")),
      TestRecord(1, kKindPlan, EncodeDate(2026, 5, 2), -1, "Výměna rozvodů"),
  };
  // A plan is not an STK test done; an order neither.
  records.push_back(TestRecord(1, kKindOrder, EncodeDate(2026, 1, 2), -1, "Technická kontrola"));
  EXPECT_EQ(LastStkDate(records), EncodeDate(2024, 5, 2));
  EXPECT_EQ(OpenStkPlan(records), -1);
  // A plan already reminded of is history; of two open ones the later counts.
  records.push_back(TestRecord(1, kKindPlanNoWarn, EncodeDate(2028, 5, 2), -1, kStkPlanText));
  EXPECT_EQ(OpenStkPlan(records), -1);
  records.push_back(TestRecord(1, kKindPlan, EncodeDate(2026, 5, 2), -1, kStkPlanText));
  records.push_back(TestRecord(1, kKindPlan, EncodeDate(2026, 6, 2), -1, Activity(kStkPlanText)));
  records.push_back(TestRecord(1, kKindPlan, EncodeDate(2026, 4, 2), -1, "technická kontrola"));
  EXPECT_EQ(OpenStkPlan(records), 7);
  EXPECT_EQ(LastStkDate({}), 0);
}

TEST(StkRule, PlanIsAddedOrMoved) {
  AZaznamy records = {TestRecord(4, kKindDone, EncodeDate(2024, 5, 2), 80000, "Technická kontrola")};
  // In the list style: one activity without quantity at the hourly rate.
  TPlannedStk planned = PlanStk(records, 4, EncodeDate(2026, 5, 2) + 0.3, {true, 650});
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(planned.index, 1u);
  EXPECT_FALSE(planned.moved);
  const Tzaznam& plan = records[1];
  EXPECT_EQ(plan.db.kind, kKindPlan);
  EXPECT_EQ(plan.db.carID, 4);
  EXPECT_EQ(plan.db.ID, -1);
  EXPECT_EQ(plan.db.km, -1);
  EXPECT_EQ(plan.db.date, EncodeDate(2026, 5, 2));
  EXPECT_EQ(plan.db.priceWrk, 0);
  EXPECT_EQ(plan.db.priceMat, 0);
  TActRecordList lines;
  ASSERT_TRUE(DecodeActivities(plan.description, lines));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, kStkPlanText);
  EXPECT_EQ(lines[0].itemType, kItemActivity);
  EXPECT_EQ(lines[0].count, 0);
  EXPECT_EQ(lines[0].price, 650);
  EXPECT_EQ(RecordListText(plan, TVatSettings{}), "Technická kontrola (STK); ");

  // Planned again (the next STK test done): the open plan moves, nothing is added.
  records.push_back(TestRecord(4, kKindDone, EncodeDate(2026, 4, 28), 99000, "Technická kontrola"));
  planned = PlanStk(records, 4, EncodeDate(2028, 4, 28), {true, 650});
  EXPECT_EQ(records.size(), 3u);
  EXPECT_TRUE(planned.moved);
  EXPECT_EQ(planned.index, 1u);
  EXPECT_EQ(planned.previousDate, EncodeDate(2026, 5, 2));
  EXPECT_EQ(records[1].db.date, EncodeDate(2028, 4, 28));
  EXPECT_EQ(records[1].db.kind, kKindPlan);

  // Once reminded of (PLAN_NOWARN) it stays; a new plan in free text is added.
  records[1].db.kind = kKindPlanNoWarn;
  planned = PlanStk(records, 4, EncodeDate(2030, 4, 28), {false, 650});
  ASSERT_EQ(records.size(), 4u);
  EXPECT_FALSE(planned.moved);
  EXPECT_EQ(records[3].description, kStkPlanText);
  EXPECT_EQ(records[1].db.date, EncodeDate(2028, 4, 28));
}

TEST(StkRule, PlannedStkReachesTheReminders) {
  TTestFileSystems fs;
  TStoreSet stores;
  SetClockForTests([] { return kToday + 0.5; });
  ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
  const int32_t owner = AddTestOwner(stores, "Dvořák", "dvorak@example.cz", "603 111 222");
  const int32_t car = AddTestVehicle(stores, "2B3 4567", owner);
  // Inspected two years less ten days ago: due in ten days.
  AZaznamy records = {TestRecord(car, kKindDone, EncodeDate(2024, 12, 23), 50000, "Technická kontrola")};
  const TDateTime due = NextStkDate(LastStkDate(records), C::PassengerCar, B::LastStk);
  ASSERT_EQ(due, kToday + 10);
  PlanStk(records, car, due, {true, 200});
  TRecordListSettings settings;
  settings.today = kToday;
  StoreEffectiveDates(records, settings);
  ASSERT_TRUE(stores.records->SaveCarRecords(car, records));

  TReminderScanSettings scan;
  scan.today = kToday;
  const std::vector<TReminderRow> rows = ScanReminders(*stores.cars, *stores.records, stores.customers.get(), scan);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].date, "23.12.2026");
  EXPECT_EQ(rows[0].customer, "Dvořák");
  EXPECT_EQ(rows[0].description, "Technická kontrola (STK); ");
  SetClockForTests(nullptr);
}
