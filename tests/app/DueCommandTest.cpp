/*
 * Builds a small folder in-process through OpenStores, with one vehicle, its owner and five
 * records dated relative to 15.5.2024, then closes the stores and runs garvelctl due with --today
 * on that day. The expected output shows which records fall into the default window, how texts
 * with line breaks, tabs and NUL bytes are printed, and what --ahead, --unpaid and bad arguments
 * change.
 */
#include <gtest/gtest.h>

#include <string>

#include "servicebook/Stores.h"
#include "storage/RealFileSystem.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/RunGarvelctl.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TempDir.h"

// due: the reminder rows of a small folder made here, for a given day.
TEST(DueCommand, ListsTheReminderRows) {
  TTempDir dir;
  TRecordingNotifier notifier;
  {
    CRealFileSystem fs;
    TStoreSet stores;
    ASSERT_TRUE(OpenStores(stores, fs, dir.Path(), TStoreOpenOptions{}));
    const int32_t car = AddTestVehicle(stores, "1A2 3456", AddTestOwner(stores, "Novák", "novak@example.cz"));
    const TDateTime today = EncodeDate(2024, 5, 15);
    AZaznamy set;
    auto add = [&](int32_t kind, int days, const std::string& text, uint32_t flags) {
      Tzaznam r;
      InitRecord(r, car, kind);
      // Dates are today plus days: -30 gives 15.04.2024, 3 gives 18.05.2024, 4 gives 19.05.2024
      // and -400 gives 11.04.2023.
      r.db.date = today + days;
      r.db.flags = flags;
      r.db.priceMat = 100;
      r.description = text;
      set.push_back(r);
    };
    add(kKindPlan, -30, "Olej\r\nfiltr", 0);
    add(kKindPlan, 15, "Brzdy", 0);
    add(kKindOrder, 3, "Pneu\tzimní", 0);
    add(kKindDone, -400, "Světla", kFlagUnpaid);
    // A NUL byte in a text ends no row.
    static const char kNul[] = "Kola\0zimní";
    // sizeof minus one drops only the terminating NUL, so the NUL inside the text is kept.
    add(kKindOrder, 4, std::string(kNul, sizeof kNul - 1), 0);
    stores.records->SaveCarRecords(car, set);
    stores.CloseAll();
  }
  // --today is appended to the folder so every run below sees the same day.
  const std::string db = dir.Path() + " --today 15.5.2024";
  TCtlRun due = RunGarvelctl("due " + db);
  ASSERT_EQ(due.status, 0) << due.out;
  // By default the plan 15 days ahead and the done record are absent; the past plan is marked with
  // "*", the CRLF becomes ", ", and the tab and the NUL each become a space.
  EXPECT_EQ(due.out,
            "Datum\tVozidlo\tZákazník\tE-mail\tTelefon\tPopis\tCena\tFaktura\n"
            "* 15.04.2024\tŠkoda 0 - 1A2 3456\tNovák\tnovak@example.cz\t\tOlej, filtr\t\t\n"
            "18.05.2024\tŠkoda 0 - 1A2 3456\tNovák\tnovak@example.cz\t\tPneu zimní\t\t\n"
            "19.05.2024\tŠkoda 0 - 1A2 3456\tNovák\tnovak@example.cz\t\tKola zimní\t\t\n");
  // --ahead 15 reaches 30.05.2024, bringing in the plan left out by default.
  EXPECT_EQ(CountLinesStartingWith(RunGarvelctl("due " + db + " --back 0 --ahead 15").out, "30.05.2024\t"), 1u);
  due = RunGarvelctl("due " + db + " --unpaid");
  EXPECT_EQ(CountLinesStartingWith(due.out, "* 11.04.2023\t"), 1u) << due.out;
  // The unpaid done record with priceMat 100 is shown with the price 121,00.
  EXPECT_NE(due.out.find("\tSvětla\t121,00\t"), std::string::npos) << due.out;

  // --unpaid with --back, a negative --ahead and the nonexistent date 31.2.2024 are all argument
  // errors (status 2).
  EXPECT_EQ(RunGarvelctl("due " + db + " --unpaid --back 3").status, 2);
  EXPECT_EQ(RunGarvelctl("due " + db + " --ahead -1").status, 2);
  EXPECT_EQ(RunGarvelctl("due " + dir.Path() + " --today 31.2.2024").status, 2);
}
