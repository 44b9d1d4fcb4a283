/*
 * Tests the per-vehicle measures and their grouping. ComputeVehicleStatistics reads vehicles,
 * records and the catalogue from the fixture stores and fills a CGroupList with one sample per
 * dated vehicle. The list then computes each group's minimum, maximum and average per column, and
 * VehicleStatCell formats them. Further tests cover group names for each grouping, the minimum
 * group size, sorting with missing values, cost texts, cell colours and the parsing of setup
 * fields. The last test covers records with damaged stored texts, which still count by price, km
 * and date in both statistics and in the command-line tool.
 */
#include <gtest/gtest.h>

#include "catalogues/CatalogueStores.h"
#include "statistics/DailyStatistics.h"
#include "statistics/VehicleStatistics.h"
#include "tests/support/RunGarvelctl.h"
#include "tests/support/TestRecords.h"
#include "tests/statistics/StatisticsFixture.h"

namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }
// A fixed current date, so the results do not depend on when the tests run.
const TDateTime kToday = EncodeDate(2024, 6, 1);

class VehicleStatistics : public StatisticsFixture {
 protected:
  // The EXPECT flags a failed computation; the list is returned as filled either way.
  CGroupList Compute(int grouping, int minimumCount = 0) {
    CGroupList list(grouping);
    EXPECT_TRUE(ComputeVehicleStatistics(*stores.cars, *stores.records, CatalogueOf(stores), grouping, 0,
                                         minimumCount, kToday, list));
    return list;
  }
  // One text per column, in VehicleStatColumns order.
  static std::vector<std::string> Row(const TGroup& g) {
    std::vector<std::string> out;
    for (size_t c = 0; c < VehicleStatColumns().size(); ++c) out.push_back(VehicleStatCell(g, c));
    return out;
  }
  static std::vector<std::string> GroupNames(const CGroupList& list) {
    std::vector<std::string> out;
    for (const TGroup& g : list.Groups()) out.push_back(g.name);
    return out;
  }
};

using TTexts = std::vector<std::string>;

}  // namespace

TEST_F(VehicleStatistics, MeasuresOfEachVehicleAndTheirGroup) {
  // Serviced twice a year apart, 10,000 km between; a plan comes last.
  const int32_t a = Vehicle("Škoda", "Octavia", -1, 2008);
  Record(a, kKindDone, D(2022, 1, 1), 1000, 200.5f, 100.4f);
  // One year and 10000 km after the first service, so kmPerYear is 10000. Cost per km is (200 +
  // 150) / 10000 = 0.035.
  Record(a, kKindDone, D(2023, 1, 1), 11000, 0, 50.5f);
  Record(a, kKindPlan, D(2025, 1, 1), 20000, 500, 500);
  // Only a plan: its km counts, nothing else does.
  const int32_t b = Vehicle("ŠKODA", "octavia", -1, 2012);
  Record(b, kKindPlan, D(2025, 1, 1), 30000);
  // Performed services all at the same km.
  const int32_t c = Vehicle("S koda", "Octa via", -1, 2010);
  Record(c, kKindDone, D(2022, 1, 1), 5000, 10, 0);
  Record(c, kKindDone, D(2023, 1, 1), 5000, 10, 0);
  // No records at all, and a vehicle without a year (left out).
  Vehicle("Škoda", "Octavia", -1, 2015);
  Vehicle("Škoda", "Octavia", -1, 0);

  CGroupList list = Compute(kGroupModel);
  ASSERT_EQ(list.Groups().size(), 1u);
  const TGroup& g = list.Groups()[0];
  ASSERT_EQ(g.samples.size(), 4u);
  const TVehicleSample& s = g.samples[0];
  // The plan's km counts as the latest odometer reading, but its prices add nothing.
  EXPECT_EQ(s.km, 20000);
  EXPECT_EQ(s.year, 2008);
  EXPECT_EQ(s.kmPerYear, 10000);
  EXPECT_EQ(s.records, 3);
  EXPECT_EQ(s.material, 150);  // 100 + 50, each rounded half to even first
  // 200.5 rounds half to even to 200.
  EXPECT_EQ(s.labour, 200);
  EXPECT_EQ(s.total, 350);
  EXPECT_DOUBLE_EQ(s.costPerKm, 0.035);
  // Both services of c are at 5000 km, which gives no distance. kmPerYear and costPerKm are
  // therefore -1, the missing marker.
  EXPECT_EQ(g.samples[2].kmPerYear, -1);
  EXPECT_EQ(g.samples[2].costPerKm, -1);
  // The vehicle of 2015 has no record, so its km is missing. The vehicle without a year is not
  // among the four samples.
  EXPECT_EQ(g.samples[3].km, -1);
  // In the row below the integer averages divide by all four vehicles and keep only the whole
  // part. For example, km (20000 + 30000 + 5000) / 4 = 13750, records 6 / 4 = 1.5 shows 1, and
  // sums 370 / 4 = 92.5 shows 92. Cost per km 0.035 / 4 = 0.00875 shows as 0,009.
  EXPECT_EQ(g.samples[3].records, 0);

  // Minimum and sum leave out missing values; the average divides by every
  // vehicle of the group.
  EXPECT_EQ(Row(g), (TTexts{"Škoda Octavia", "4", "0",
                           "5000", "30000", "13750",  // km
                           "2008", "2015", "2011",    // year
                           "10000", "10000", "2500",  // km per year
                           "0", "3", "1",             // records
                           "0", "150", "37",          // material
                           "0", "200", "55",          // labour
                           "0", "350", "92",          // sum
                           "0,035", "0,035", "0,009"}));
}

// Each vehicle has a single record, so neither has a km per year or a cost per km.
TEST_F(VehicleStatistics, MissingMinimumsAndBigOdometers) {
  // No vehicle of the group has a km per year: minimum and maximum "-".
  const int32_t a = Vehicle("Lada", "Niva", -1, 1990);
  // 2e9 fits in 32 bits, but the sum of two such readings for the km average does not.
  Record(a, kKindDone, D(2020, 1, 1), 2000000000);
  const int32_t b = Vehicle("Lada", "Niva", -1, 1991);
  Record(b, kKindDone, D(2020, 1, 1), 2000000000, 3e9f, 3e9f);
  CGroupList list = Compute(kGroupMake);
  ASSERT_EQ(list.Groups().size(), 1u);
  // Columns come in triples of minimum, maximum and average from index 3: km 3–5, year 6–8, km per
  // year 9–11, records 12–14, material 15–17, labour 18–20, sum 21–23, cost per km 24–26.
  const auto row = Row(list.Groups()[0]);
  EXPECT_EQ(row[3], "2000000000");
  EXPECT_EQ(row[5], "2000000000");  // the sum passes 32 bits
  EXPECT_EQ(row[9], "-");
  EXPECT_EQ(row[10], "-");
  // With no values the average is 0, while minimum and maximum show "-".
  EXPECT_EQ(row[11], "0");
  // Maximum of the sums: 3e9 labour + 3e9 material of the second vehicle.
  EXPECT_EQ(row[22], "6000000000");
  EXPECT_EQ(row[24], "-");
}

// The first make is catalogued under a concern; the other make is not in the catalogue at all.
TEST_F(VehicleStatistics, GroupingsAndTheMinimumCount) {
  const int32_t vag = [&] {
    TConcernRecord r;
    InitConcern(r);
    r.name = "Volkswagen Group";
    EXPECT_TRUE(CreateCatalogueRecord(CatalogueOf(stores).concerns, r));
    return r.ID;
  }();
  TManufacturerRecord m;
  InitManufacturer(m);
  m.name = "Škoda";
  m.concern = vag;
  ASSERT_TRUE(CreateCatalogueRecord(CatalogueOf(stores).manufacturers, m));

  for (int i = 0; i < 9; ++i) Vehicle("Škoda", "Fabia", -1, 2010, "Combi", "1.2 HTP");
  Vehicle("Škoda", "Fabia", -1, 2010, "Sedan", "1.4 MPI");
  Vehicle("Trabant", "601", -1, 1980);

  // A make missing from the catalogue gets a concern group named by the make between question
  // marks.
  EXPECT_EQ(GroupNames(Compute(kGroupConcern)), (TTexts{"? Trabant ?", "Volkswagen Group"}));
  EXPECT_EQ(GroupNames(Compute(kGroupMake)), (TTexts{"Škoda", "Trabant"}));
  // The uncatalogued vehicle has no subtype or engine, which leaves the trailing space in its
  // group name.
  EXPECT_EQ(GroupNames(Compute(kGroupVariant)), (TTexts{"Škoda Fabia Combi", "Škoda Fabia Sedan", "Trabant 601 "}));
  EXPECT_EQ(GroupNames(Compute(kGroupEngine)), (TTexts{"Škoda Fabia 1.2 HTP", "Škoda Fabia 1.4 MPI", "Trabant 601 "}));
  // 9 matches none of the groupings shown, and all vehicles land in one group named "<chyba>".
  EXPECT_EQ(GroupNames(Compute(9)), (TTexts{"<chyba>"}));
  // With the default minimum of ten, nine Combis are not enough; ten Fabias are.
  EXPECT_EQ(GroupNames(Compute(kGroupVariant, kDefaultMinimumCount)), TTexts{});
  // Ten vehicles of one model together reach the minimum.
  EXPECT_EQ(GroupNames(Compute(kGroupModel, kDefaultMinimumCount)), (TTexts{"Škoda Fabia"}));
}

// Each call adds count samples to the group of the make. The make with three samples has no km.
TEST(VehicleStatisticsList, SortingWithMissingValuesLast) {
  CGroupList list(kGroupMake);
  auto add = [&](const char* make, int64_t km, int count) {
    Tautomobil v;
    v.manufacturer = make;
    TVehicleSample s;
    s.km = km;
    s.year = 2000;
    for (int i = 0; i < count; ++i) list.AddVehicle(v, s);
  };
  add("Škoda", 5000, 1);
  add("Citroën", -1, 3);
  add("Audi", 9000, 2);
  add("Čezeta", 100, 1);
  list.Compute(0, 0);
  auto names = [&] {
    TTexts out;
    for (const TGroup& g : list.Groups()) out.push_back(g.name);
    return out;
  };
  // The first argument is a VehicleStatCell column index; true sorts descending.
  list.Sort(0, false);  // Czech order: C before Č
  EXPECT_EQ(names(), (TTexts{"Audi", "Citroën", "Čezeta", "Škoda"}));
  list.Sort(3, true);  // min km, descending; Citroën has none
  EXPECT_EQ(names(), (TTexts{"Audi", "Škoda", "Čezeta", "Citroën"}));
  // Ascending too, the group without km stays last.
  list.Sort(3, false);
  EXPECT_EQ(names(), (TTexts{"Čezeta", "Škoda", "Audi", "Citroën"}));
  // By count: 3, then 2, then the two groups of one.
  list.Sort(1, true);
  EXPECT_EQ(names(), (TTexts{"Citroën", "Audi", "Čezeta", "Škoda"}));
  std::string name;
  TGroupStats stats;
  // GetGroup reads by position in the current order. 0 is the group of three, and 4 is past the
  // last of the four groups.
  EXPECT_TRUE(list.GetGroup(0, name, stats));
  EXPECT_EQ(stats.count, 3);
  EXPECT_FALSE(list.GetGroup(4, name, stats));
}

// Below 1000 the text shows three significant digits, padded to three decimals. From 1000 on it
// shows a mantissa and a three-digit exponent. 999.6 becomes 1000 at three digits and so takes the
// exponent form, and -1 is the missing marker.
TEST(VehicleStatisticsList, CostPerKmTexts) {
  const std::pair<double, const char*> cases[] = {
      {2.456, "2,460"}, {0.123456, "0,123"}, {12.3456, "12,300"}, {1234.5, "1,23E003"},
      {1000, "1E003"},  {999.6, "1E003"},    {0, "0,000"},        {-1, "-"},
      {0.00001, "0,000"}, {2.5e12, "2,5E012"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(CostPerKmText(value), text) << value;
}

// The first argument picks the column tint. In rows 3 and 7 each channel is scaled by 0.8, e.g.
// 0xFF × 0.8 = 0xCC.
TEST(VehicleStatisticsList, TintsAndDarkerRows) {
  EXPECT_EQ(VehicleStatCellColour(0, 0), 0xFFFFFFu);
  EXPECT_EQ(VehicleStatCellColour(1, 0), 0xD0FFD0u);
  EXPECT_EQ(VehicleStatCellColour(5, 1), 0xFFFFD0u);
  EXPECT_EQ(VehicleStatCellColour(26, 2), 0xA0FFFFu);
  EXPECT_EQ(VehicleStatCellColour(17, 3), 0xB28080u);  // 0xDFA0A0 × 0.8
  EXPECT_EQ(VehicleStatCellColour(0, 7), 0xCCCCCCu);
}

// The minimum must be a whole number from 0 to 1000000 with nothing else in it. Best and worst
// must not be negative and must add to less than 100: 49 + 50 passes, 50 + 50 fails. Blanks around
// best are allowed.
TEST(VehicleStatisticsList, SetupFields) {
  struct {
    const char *best, *worst, *minimum;
    bool ok;
  } cases[] = {
      {"0", "0", "10", true},  {"0", "0", "0", true},      {"0", "0", "1000000", true}, {"0", "0", "-1", false},
      {"0", "0", "1000001", false}, {"0", "0", "", false}, {"0", "0", "1x", false},     {"100", "0", "10", false},
      {"50", "50", "10", false}, {"49", "50", "10", true}, {"0", "-1", "10", false},    {" 5 ", "0", "10", true},
  };
  for (const auto& c : cases) {
    TVehicleStatSetup setup;
    EXPECT_EQ(ParseVehicleStatSetup(c.best, c.worst, c.minimum, setup), c.ok)
        << c.best << "/" << c.worst << "/" << c.minimum;
  }
}

TEST_F(VehicleStatistics, RecordsWithDamagedTextsCountAndAreNamedOnce) {
  // Three services; the second's description and the third's description
  // and material break after their first block.
  const int32_t car = Vehicle("Škoda", "Fabia", -1, 2015);
  // This short item list fits one block, so only the later two records break. Its margin 5 is the
  // profit seen below.
  Record(car, kKindDone, D(2024, 1, 10), 1000, 100, 10, WithMargin(5));
  // 600 characters need more than one block, so the text has a second block to shorten.
  const int32_t second = Record(car, kKindDone, D(2024, 1, 20), 2000, 200, 20, std::string(600, 'x')).db.ID;
  Tzaznam& third = Record(car, kKindDone, D(2024, 1, 30), 3000, 300, 30, std::string(600, 'y'));
  third.material = std::string(600, 'z');
  // Saved again so that the material, set after creation, is stored too.
  ASSERT_TRUE(stores.records->SaveCarRecord(third));
  std::vector<int32_t> broken;
  for (const Tzaznam& r : made)
    for (int32_t blob : {r.db.popisBLOBID, r.db.materialBLOBID})
      if (const int32_t block = SecondBlockOf(stores.records->Blobs(), blob); block > 0) broken.push_back(block);
  ASSERT_EQ(broken.size(), 3u);
  stores.CloseAll();
  // With the stores closed, the stored length of each second block in the blob file is set to 599.
  // After that the texts no longer read back whole.
  for (int32_t block : broken) PatchBlockLength(fs.dir / "db_rec_blob.dat", block, 599);
  TStoreOpenOptions options;
  options.showMessages = false;
  ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", options));

  // Every measure as if the texts were whole: they use none of them.
  CGroupList list(kGroupModel);
  std::vector<TDamagedRecord> damaged;
  ASSERT_TRUE(ComputeVehicleStatistics(*stores.cars, *stores.records, CatalogueOf(stores), kGroupModel, 0, 0, kToday,
                                       list, {}, &damaged));
  ASSERT_EQ(list.Groups().size(), 1u);
  const TVehicleSample& sample = list.Groups()[0].samples.at(0);
  EXPECT_EQ(sample.records, 3);
  EXPECT_EQ(sample.labour, 600);
  EXPECT_EQ(sample.material, 60);
  EXPECT_EQ(sample.km, 3000);
  ASSERT_EQ(damaged.size(), 2u);  // the third once, for both its texts
  EXPECT_EQ(damaged[0].recordID, second);
  EXPECT_EQ(damaged[1].recordID, third.db.ID);
  EXPECT_EQ(damaged[1].vehicleID, car);

  // The daily statistics count them the same way (prices, no profit) and
  // name those whose description they could not read.
  auto daily = ComputeDailyStatistics(TDailySources{*stores.records, *stores.cars, stores.customers.get()},
                                      kGroupMonths, D(2024, 1, 1), D(2024, 1, 31), "kč");
  ASSERT_TRUE(daily);
  EXPECT_EQ(daily->series[kSeriesLabour].Values, std::vector<double>{600});
  EXPECT_EQ(daily->series[kSeriesCount].Values, std::vector<double>{3});
  // Profit comes only from the first record, whose item list still reads.
  EXPECT_EQ(daily->series[kSeriesProfit].Values, std::vector<double>{5});
  ASSERT_EQ(daily->damaged.size(), 2u);
  EXPECT_EQ(daily->damaged[0].recordID, second);
  EXPECT_EQ(DamagedRecordsText(daily->damaged),
            "Texty některých záznamů jsou poškozené (2). Tyto záznamy jsou započteny jen svými cenami, km a daty:\n"
            "  záznam ID " + std::to_string(second) + " (vozidlo ID " + std::to_string(car) + ")\n"
            "  záznam ID " + std::to_string(third.db.ID) + " (vozidlo ID " + std::to_string(car) + ")");
  // No damaged records give no text at all.
  EXPECT_EQ(DamagedRecordsText({}), "");

  // garvelctl says it too, beside the table.
  stores.CloseAll();
  for (const std::string& command : {"stats vehicles " + fs.dir.Path() + " --min 0",
                                    "stats daily " + fs.dir.Path() + " --from 1.1.2024 --to 31.1.2024"}) {
    const TCtlRun run = RunGarvelctl(command);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Texty některých záznamů jsou poškozené (2)."), std::string::npos) << command << run.out;
    EXPECT_NE(run.out.find("  záznam ID " + std::to_string(third.db.ID) + " (vozidlo ID"), std::string::npos) << run.out;
  }
}
