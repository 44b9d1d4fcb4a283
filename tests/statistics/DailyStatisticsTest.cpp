/*
 * Checks the daily statistics against a fixture database. Each test adds records per vehicle, and
 * ComputeDailyStatistics sums them into periods of a day, week or month. The tests then read the
 * per-period series, the per-record rows with their owner and vehicle names, the hint and legend
 * texts, and the month separators passed on to a graph. RecordProfit is checked on its own.
 * Further cases cover a progress callback that stops the run, a missing customer store, and
 * vehicles or owners erased before the computation.
 */
#include <gtest/gtest.h>

#include <map>

#include "statistics/DailyStatistics.h"
#include "storage/NumberText.h"
#include "tests/statistics/StatisticsFixture.h"

namespace {

// Fractions added to the result give times of day, e.g. + 10.0 / 24 is 10:00.
TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

class DailyStatistics : public StatisticsFixture {
 protected:
  // Uses every store of the fixture and the unit "kč". A failed run is flagged by the EXPECT and
  // returns an empty result, so the test can go on.
  TDailyStatistics Compute(int grouping, TDateTime from, TDateTime to) {
    auto s = ComputeDailyStatistics(TDailySources{*stores.records, *stores.cars, stores.customers.get()}, grouping,
                                    from, to, "kč");
    EXPECT_TRUE(s.has_value());
    return s ? *s : TDailyStatistics{};
  }
};

}  // namespace

// WithMargin(2.5) sells at 10 and buys at 7.5, so the margin 2.5 rounds half to even to 2, while
// 3.5 rounds to 4.
TEST(DailyProfit, MarginOfTheItemLinesRoundedHalfToEven) {
  EXPECT_EQ(RecordProfit(StatisticsFixture::WithMargin(2.5)), 2);
  EXPECT_EQ(RecordProfit(StatisticsFixture::WithMargin(3.5)), 4);
  EXPECT_EQ(RecordProfit("Výměna oleje"), 0);  // free text
  // A damaged list keeps the lines before the damage.
  std::string damaged = StatisticsFixture::WithMargin(5) + "\x01" + "rozbito";
  EXPECT_EQ(RecordProfit(damaged), 5);
}

// 1 January 2024 is a Monday, so weekly grouping over January gives five periods: 1–7, 8–14,
// 15–21, 22–28 and 29–31. Only four of the eight records count: the plan, the two outside the
// dates and the erased one drop out.
TEST_F(DailyStatistics, PeriodSumsRowsAndTotals) {
  const int32_t novak = Owner("Novák", "Jan");
  const int32_t octavia = Vehicle("Škoda", "Octavia", novak, 2010, "Combi", "1.9 TDI");
  const int32_t fabia = Vehicle("Škoda", "Fabia");  // no owner
  Record(octavia, kKindDone, D(2024, 1, 1) + 10.0 / 24, 1000, 100.5f, 50, WithMargin(2.5));
  Record(octavia, kKindDone, D(2024, 1, 31) + 10.0 / 24, 2000, 200, 0, WithMargin(3.5));  // on the last day
  // 16777216 is 2^24, past which a float no longer holds every integer. Adding the 1 of the next
  // record in float would lose it, so 16777217 in the series shows the sum is kept in double.
  Record(fabia, kKindDone, D(2024, 1, 10), -1, 16777216, 0.25f, "Oprava\r\nvýfuku\nvzadu");
  Record(fabia, kKindDone, D(2024, 1, 10), -1, 1, 0);
  Record(octavia, kKindPlan, D(2024, 1, 15), -1, 999, 999);   // not performed
  Record(octavia, kKindDone, D(2024, 2, 1), -1, 999, 999);    // after the period
  Record(octavia, kKindDone, D(2023, 12, 31) + 0.99, -1, 999, 999);  // before it
  // Created and then erased, so its 999 must appear in no series and no row.
  Tzaznam gone = Record(fabia, kKindDone, D(2024, 1, 2), -1, 999, 999);
  ASSERT_TRUE(stores.records->EraseCarRecord(gone));

  TDailyStatistics s = Compute(kGroupWeeks, D(2024, 1, 1), D(2024, 1, 31));
  ASSERT_EQ(s.periods, 5);
  using V = std::vector<double>;
  EXPECT_EQ(s.series[kSeriesLabour].Values, (V{100.5, 16777217, 0, 0, 200}));  // summed in double
  EXPECT_EQ(s.series[kSeriesMaterial].Values, (V{50, 0.25, 0, 0, 0}));
  EXPECT_EQ(s.series[kSeriesProfit].Values, (V{2, 0, 0, 0, 4}));
  EXPECT_EQ(s.series[kSeriesCount].Values, (V{1, 2, 0, 0, 1}));
  EXPECT_EQ(s.series[kSeriesLabour].Unit, "kč");
  EXPECT_EQ(s.series[kSeriesCount].Unit, "");

  // The legends' totals.
  EXPECT_EQ(TGarvGraph::LegendText(s.series[kSeriesLabour]), "Práce celkem: 16\u00A0777\u00A0517,5 kč");
  EXPECT_EQ(TGarvGraph::LegendText(s.series[kSeriesProfit]), "Zisk celkem: 6 kč");
  // The count series has an empty unit, which leaves the trailing space after the total.
  EXPECT_EQ(TGarvGraph::LegendText(s.series[kSeriesCount]), "Počet záznamů celkem: 4 ");

  // The list, by day.
  ASSERT_EQ(s.rows.size(), 4u);
  // Gathers every column of row r as DailyCell formats it.
  auto cells = [&](size_t r) {
    std::vector<std::string> out;
    for (size_t c = 0; c < kDailyColumns.size(); ++c) out.push_back(DailyCell(s, s.rows[r], c));
    return out;
  };
  using C = std::vector<std::string>;
  // Labour 100.5 shows as 100, so the cells round half to even as the profit does. The description
  // column is the one-line form of the item list.
  EXPECT_EQ(cells(0), (C{"01.01.2024", "100", "50", "2", "Novák, Jan", "Škoda Octavia Combi 1.9 TDI", "Práce; "}));
  // Material 0.25 rounds to 0, and no owner leaves the name empty. The CR LF and LF breaks of free
  // text become ", ".
  EXPECT_EQ(cells(1), (C{"10.01.2024", "16777216", "0", "0", "", "Škoda Fabia", "Oprava, výfuku, vzadu"}));
  // Rows follow date order rather than creation order. The two records of 10 January are rows 1
  // and 2, so 31 January is row 3.
  EXPECT_EQ(cells(3)[0], "31.01.2024");
  EXPECT_EQ(s.rows[0].vehicleID, octavia);
  EXPECT_EQ(s.rows[1].vehicleID, fabia);

  // The hint of the second week.
  EXPECT_EQ(DailyHintText(s, 1),
            "08.01.2024-14.01.2024\r\nPráce: 16777217,00 kč\r\nMateriál: 0,25 kč\r\nZisk: 0,00 kč\r\n"
            "Počet záznamů: 2,00");

  // Into the graph: four series, and the separators of the months.
  TGarvGraph graph;
  // Index 4 of the count series is the period 29–31 January.
  FillGraph(s, graph);
  EXPECT_EQ(graph.SeriesCount(), 4u);
  EXPECT_EQ(graph.Separators().size(), s.separators.size());
  EXPECT_EQ(graph.ValueAt(kSeriesCount, 4), 1);
}

// 15 November 2023 to 10 February 2024 touches four months, so there are four periods.
// separators[1] at 1.5 lies between December (index 1) and January (index 2) and carries the new
// year.
TEST_F(DailyStatistics, GroupingByMonthsAndDays) {
  const int32_t car = Vehicle("Škoda", "Octavia");
  Record(car, kKindDone, D(2024, 2, 1), -1, 10, 0);
  Record(car, kKindDone, D(2023, 11, 15), -1, 5, 0);
  TDailyStatistics months = Compute(kGroupMonths, D(2023, 11, 15), D(2024, 2, 10));
  EXPECT_EQ(months.periods, 4);
  EXPECT_EQ(months.series[kSeriesLabour].Values, (std::vector<double>{5, 0, 0, 10}));
  ASSERT_EQ(months.separators.size(), 2u);
  EXPECT_EQ(months.separators[1].position, 1.5);
  EXPECT_EQ(months.separators[1].label, "2024");
  // "ú" takes two bytes in UTF-8, so 11 bytes cover the nine characters of month and year plus the
  // CR.
  EXPECT_EQ(DailyHintText(months, 3).substr(0, 11), "únor 2024\r");

  // Both ends are inclusive, so the same day gives one period.
  TDailyStatistics days = Compute(kGroupDays, D(2024, 2, 1), D(2024, 2, 1));
  EXPECT_EQ(days.periods, 1);
  EXPECT_EQ(days.series[kSeriesCount].Values, (std::vector<double>{1}));

  // Nothing in the period: zero series all the same, and no rows.
  TDailyStatistics none = Compute(kGroupDays, D(2020, 1, 1), D(2020, 1, 10));
  EXPECT_EQ(none.series[kSeriesLabour].Values, std::vector<double>(10, 0));
  EXPECT_TRUE(none.rows.empty());
}

// The callback answers false on its first call and true on its second. A true answer stops the
// computation and leaves no result.
TEST_F(DailyStatistics, StoppedByTheProgressCallback) {
  Record(Vehicle("Škoda", "Octavia"), kKindDone, D(2024, 2, 1), -1, 10, 0);
  int calls = 0;
  auto s = ComputeDailyStatistics(TDailySources{*stores.records, *stores.cars, nullptr}, kGroupDays, D(2024, 1, 1),
                                  D(2024, 3, 1), "kč", [&](int, int) { return ++calls > 1; });
  EXPECT_FALSE(s.has_value());
  // Without the customer store the owner stays empty.
  auto all = ComputeDailyStatistics(TDailySources{*stores.records, *stores.cars, nullptr}, kGroupDays, D(2024, 1, 1),
                                    D(2024, 3, 1), "kč");
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->rows.size(), 1u);
  EXPECT_EQ(DailyCell(*all, all->rows[0], 4), "");
  EXPECT_EQ(DailyCell(*all, all->rows[0], 5), "Škoda Octavia");
}

// 1100 vehicles cycle through three owners, each vehicle with one record in March. An orphan whose
// owner is erased and a vehicle erased with its records kept bring the rows to 1102.
TEST_F(DailyStatistics, NamesOfMoreVehiclesThanOneReadTakesAndOfVanishedOwnersAndVehicles) {
  // More vehicles than one batched read takes, owners shared among them.
  const int32_t owners[] = {Owner("Novák", "Jan"), Owner("Dvořák", "Petr"), Owner("Černá", "Eva")};
  const char* const names[] = {"Novák, Jan", "Dvořák, Petr", "Černá, Eva"};
  constexpr int kVehicles = 1100;
  std::vector<int32_t> cars;
  for (int i = 0; i < kVehicles; ++i) {
    cars.push_back(Vehicle("Škoda", "Octavia " + DotInteger(i), owners[i % 3]));
    Record(cars.back(), kKindDone, D(2024, 3, 1) + i % 28, -1, static_cast<float>(i), 0);
  }
  // An owner erased after the vehicle was given to them, and a vehicle
  // erased with its records left behind.
  const int32_t gone = Owner("Zrušený", "Karel");
  const int32_t orphan = Vehicle("Tatra", "613", gone);
  Record(orphan, kKindDone, D(2024, 3, 5), -1, 1, 0);
  std::string contact;
  ASSERT_TRUE(stores.customers->ReadRecord(gone, contact));
  ASSERT_TRUE(stores.customers->EraseRecord(contact));
  const int32_t scrapped = Vehicle("Trabant", "601", owners[0]);
  Record(scrapped, kKindDone, D(2024, 3, 6), -1, 2, 0);
  ASSERT_TRUE(stores.cars->EraseCar(scrapped));

  TDailyStatistics s = Compute(kGroupDays, D(2024, 3, 1), D(2024, 3, 31));
  ASSERT_EQ(s.rows.size(), static_cast<size_t>(kVehicles) + 2);
  std::map<int32_t, size_t> carIndex;
  for (size_t i = 0; i < cars.size(); ++i) carIndex[cars[i]] = i;
  for (const TDailyRow& row : s.rows) {
    SCOPED_TRACE("vehicle " + DotInteger(row.vehicleID));
    // Rows refer to s.names by index, which must be in range.
    ASSERT_LT(row.names, s.names.size());
    const TDailyNames& n = s.names[row.names];
    if (row.vehicleID == orphan) {
      EXPECT_EQ(n.vehicle, "Tatra 613");
      EXPECT_EQ(n.customer, "");
    } else if (row.vehicleID == scrapped) {
      EXPECT_EQ(n.vehicle, "");
      EXPECT_EQ(n.customer, "");
    } else {
      const size_t i = carIndex.at(row.vehicleID);
      EXPECT_EQ(n.vehicle, "Škoda Octavia " + DotInteger(static_cast<int64_t>(i)));
      EXPECT_EQ(n.customer, names[i % 3]);
      EXPECT_EQ(row.labour, static_cast<double>(i));
    }
  }
  EXPECT_EQ(s.names.size(), static_cast<size_t>(kVehicles) + 2);  // once per vehicle
}
