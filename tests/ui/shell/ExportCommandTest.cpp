/*
 * Tests RunDatabaseExport against recording desktop and notifier doubles. With no folder scripted,
 * the folder question is cancelled and nothing is reported. A scripted folder gets the CSV files
 * and one "Hotovo" message. When the customers store is missing, an export to a given folder fails
 * with "Chyba".
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "servicebook/Stores.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"
#include "tests/ui/TestApplication.h"
#include "ui/shell/ExportCommand.h"

TEST(ExportCommand, AsksForTheFolderAndReports) {
  TestApplication();
  TTestFileSystems fs;
  TRecordingNotifier notifier;
  TRecordingDesktop desktop;
  TStoreSet stores;
  ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));

  // No folder is scripted yet, so the one question asked returns nothing and the export does not
  // run.
  EXPECT_FALSE(RunDatabaseExport(stores, TVatSettings{}, nullptr));  // cancelled
  ASSERT_EQ(desktop.questions.size(), 1u);
  EXPECT_EQ(desktop.questions[0], "Zvolte cílovou složku pro export");
  EXPECT_TRUE(notifier.shown.empty());

  std::filesystem::create_directories(fs.dir / "csv");
  desktop.Script({fs.dir / "csv"});
  EXPECT_TRUE(RunDatabaseExport(stores, TVatSettings{}, nullptr));
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].caption, "Hotovo");
  EXPECT_EQ(notifier.shown[0].text, "Export databáze dokončen - " + fs.dir / "csv");
  EXPECT_TRUE(PathExists(fs.dir / "csv/export_zaznamy.csv"));

  stores.customers.reset();
  // The folder is passed directly here, so no new question is expected.
  EXPECT_FALSE(RunDatabaseExport(stores, TVatSettings{}, nullptr, fs.dir / "csv"));
  ASSERT_EQ(notifier.shown.size(), 2u);
  EXPECT_EQ(notifier.shown[1].caption, "Chyba");
}
