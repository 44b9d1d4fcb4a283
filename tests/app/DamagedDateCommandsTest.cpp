// A record whose stored date is no calendar day (not a number, infinite, far
// beyond 9999) is a record without a date for every command, and the check
// names it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "servicebook/Stores.h"
#include "storage/File.h"
#include "storage/RealFileSystem.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/RunGarvelctl.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestRecords.h"

namespace {

// A vehicle with a dated record (ID 1) and one whose date is `damaged`
// (ID 2), both performed services with an activity text.
void MakeDatabase(const std::string& dir, double damaged) {
  TRecordingNotifier notifier;
  CRealFileSystem fs;
  TStoreSet stores;
  TStoreOpenOptions options;
  options.showMessages = false;
  ASSERT_TRUE(OpenStores(stores, fs, dir, options));
  Tautomobil v;
  InitVehicle(v);
  v.tag = "1A2 3456";
  v.manufacturer = "Škoda";
  stores.cars->CreateCar(v, "");
  ASSERT_GE(v.ID, 0);
  AZaznamy set = {TestRecord(v.ID, kKindDone, EncodeDate(2024, 3, 5), 120000, "výměna oleje"),
                  TestRecord(v.ID, kKindDone, damaged, 125000, "výměna brzd")};
  set[1].db.sortDate = std::isfinite(damaged) && damaged > 0 ? 2147483000 : 0;
  ASSERT_TRUE(stores.records->SaveCarRecords(v.ID, set));
  ASSERT_EQ(set[1].db.ID, 2);
  stores.CloseAll();
}

}  // namespace

TEST(DamagedDateCommands, EveryCommandTakesTheDateAsMissingAndTheCheckNamesTheRecord) {
  const double damages[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), 1e300, -1e300, 3e6, -700000};
  for (double damaged : damages) {
    SCOPED_TRACE(damaged);
    TTempDir dir;
    const std::string db = dir / "db";
    std::filesystem::create_directories(db);
    MakeDatabase(db + "/", damaged);
    // Read-only commands first: a document issued for the record saves it,
    // and the damaged date is then stored as missing.
    TCtlRun check = RunGarvelctl("check " + db);
    EXPECT_EQ(check.status, 1) << check.out;
    EXPECT_NE(check.out.find("record 2: date is not a calendar day"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("record 1:"), std::string::npos) << check.out;

    TCtlRun csv = RunGarvelctl("export-csv " + db + " " + dir / "csv");
    EXPECT_EQ(csv.status, 0) << csv.out;
    const std::string rows = ReadFileBytes(dir / "csv/export_zaznamy.csv");
    EXPECT_NE(rows.find("05.03.2024"), std::string::npos) << rows;
    TCtlRun exchange = RunGarvelctl("export-exchange " + db + " --vehicle 1 --all -o " + dir / "out.cgarv");
    EXPECT_EQ(exchange.status, 0) << exchange.out;

    // In the list: no date ("?", sorted as tomorrow) and out of the mileage
    // rate, which has one measured point only.
    TCtlRun records = RunGarvelctl("records " + db + " --vehicle 1 --today 1.6.2024");
    EXPECT_EQ(records.status, 0) << records.out;
    EXPECT_NE(records.out.find("Km/rok\t15000\tNepřesný výpočet!\n"), std::string::npos) << records.out;
    EXPECT_NE(records.out.find("05.03.2024\t120000\t"), std::string::npos) << records.out;
    EXPECT_NE(records.out.find("?\t125000\t"), std::string::npos) << records.out;

    // Last, as issuing a document saves the record.
    for (const char* command : {"invoice", "contract", "receipt"}) {
      TCtlRun run = RunGarvelctl(std::string(command) + " " + db + " --record 2");
      EXPECT_EQ(run.status, 0) << command << ": " << run.out;
    }
    // The record's date in the document is the one of a record without a
    // date, never a year computed from the damage.
    const std::string contract = ReadFileBytes(db + "/contracts/1.html");
    EXPECT_EQ(contract.find("2030437201"), std::string::npos);
    // Saved, the record holds no date: nothing damaged is left.
    EXPECT_EQ(RunGarvelctl("check " + db).status, 0);
  }
}
