/*
 * Writes one vehicle with three records straight into the stores, then runs `garvelctl search` and
 * compares its tab-separated output. It checks case-insensitive matching, newest-first order, the
 * kind and date filters, and the exit status 2 for bad arguments.
 */
#include <gtest/gtest.h>

#include "servicebook/Stores.h"
#include "storage/DateText.h"
#include "storage/RealFileSystem.h"
#include "tests/support/RunGarvelctl.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestRecords.h"

TEST(SearchCommand, PrintsTheSearchWindowsRowsNewestFirst) {
  TTempDir dir;
  const std::string db = dir / "db";
  {
    CRealFileSystem fs;
    ASSERT_TRUE(fs.ForceDirectories(db + "/"));
    TStoreSet stores;
    TStoreOpenOptions options;
    options.showMessages = false;
    ASSERT_TRUE(OpenStores(stores, fs, db + "/", options));
    Tautomobil v;
    InitVehicle(v);
    v.tag = "1A2 3456";
    stores.cars->CreateCar(v, "");
    AZaznamy records = {TestRecord(v.ID, kKindDone, EncodeDate(2030, 1, 31), 20000, "Výměna rozvodů\r\nkontrola"),
                        TestRecord(v.ID, kKindPlan, EncodeDate(2031, 2, 28), 32500, "Rozvody\tznovu"),
                        TestRecord(v.ID, kKindDone, EncodeDate(2030, 6, 1), 30000, "Brzdy")};
    // Work and material are shown added up in the Cena column: 900 + 120 = 1020.
    records[0].db.priceWrk = 900;
    records[0].db.priceMat = 120;
    // Contract number 17 appears in the Doklady column as "ZL 17".
    records[0].db.contractNr = 17;
    ASSERT_TRUE(stores.records->SaveCarRecords(v.ID, records));
    stores.CloseAll();
  }
  // Upper-case "ROZVOD" finds both the plan and the done job, and "Brzdy" does not match.
  TCtlRun run = RunGarvelctl("search " + db + " ROZVOD");
  ASSERT_EQ(run.status, 0) << run.out;
  // A tab inside a text would shift the columns. The vehicle has no make
  // and year 0, as VehicleDisplayName shows it.
  EXPECT_EQ(run.out, "Datum\tVozidlo\tMajitel\tÚkony\tCena\tDoklady\n"
                     "28.02.2031\t0 - 1A2 3456\t\tRozvody znovu\t<plán>\t\n"
                     "31.01.2030\t0 - 1A2 3456\t\tVýměna rozvodů, kontrola\t1020\tZL 17\n");
  // The done job of 31.1.2030 is inside the range; the plan is excluded by its kind and by its
  // date.
  run = RunGarvelctl("search " + db + " rozvod --kind done --from 1.1.2030 --to 31.1.2030");
  EXPECT_EQ(CountLinesStartingWith(run.out, "31.01.2030"), 1u) << run.out;
  EXPECT_EQ(CountLinesStartingWith(run.out, "28.02.2031"), 0u) << run.out;
  // The done job holds both words, but --kind plans leaves only the header.
  run = RunGarvelctl("search " + db + " kontrola výměna --kind plans");
  EXPECT_EQ(run.out, "Datum\tVozidlo\tMajitel\tÚkony\tCena\tDoklady\n");
  // No search words, an unknown --kind or a --from that is not a date each give status 2.
  EXPECT_EQ(RunGarvelctl("search " + db).status, 2);
  EXPECT_EQ(RunGarvelctl("search " + db + " x --kind vse").status, 2);
  EXPECT_EQ(RunGarvelctl("search " + db + " x --from zítra").status, 2);
}
