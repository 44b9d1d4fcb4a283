/*
 * Tests the backup window. It covers listing earlier backups from the log, making a new archive in
 * the chosen folder, reporting failures, and reusing one window for the process. The fixture
 * writes a data folder holding one file, points the setup's mounts at it and seeds the log with
 * two entries. Each test builds TfBackup from that setup, or runs it through RunBackupWindow. It
 * then checks the notifier's messages, the output folder and the log.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "exchange/BackupLog.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"
#include "tests/ui/TestApplication.h"
#include "ui/exchange/BackupForm.h"

namespace {

struct BackupWindowTest : ::testing::Test {
  TTestFileSystems fs;  // the error log
  const TTempDir& dir = fs.dir;
  TRecordingNotifier notifier;
  TBackupSetup setup;

  // TestApplication must exist before TfBackup is built; the target folder is set but not created,
  // so the first backup makes it.
  void SetUp() override {
    TestApplication();
    std::filesystem::create_directories(dir / "data");
    WriteFileBytes(dir / "data/db_cars.dat", "cars");
    setup.mounts = {dir / "data/"};
    setup.logPath = dir / "data/backup_log.ini";
    // The log stores times as day numbers with a fraction; the .5 of the second entry is shown
    // below as 12:00:00.
    AppendBackupLog(setup.logPath, "/z/first.zip", 46000.25);
    AppendBackupLog(setup.logPath, "/z/second.zip", 46001.5);
    setup.targetFolder = dir / "out";
  }
};

}  // namespace

TEST_F(BackupWindowTest, ListsEarlierBackupsAndMakesANewOne) {
  TfBackup form(setup);
  QTreeWidget* list = form.BackupRecords();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(1)->text(2).toStdString(), "/z/second.zip");
  EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "12:00:00");
  EXPECT_EQ(list->currentItem(), list->topLevelItem(1));  // the last one selected
  EXPECT_EQ(form.OutputPath()->text().toStdString(), dir / "out");

  // A successful backup shows one information message naming the archive and accepts the dialog.
  // It appends the archive to the log and hides the compression panel, whose log reports
  // completion.
  form.bCreateBackupClick();
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].caption, "Informace");
  // The output folder held nothing before, so its single entry is the new archive.
  const auto made = std::vector<std::filesystem::path>(std::filesystem::directory_iterator(dir / "out"), {});
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(notifier.shown[0].text, "Soubor \"" + made[0].string() + "\" byl úspěšně uložen.");
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(ReadBackupLog(setup.logPath).back().file, made[0].string());
  EXPECT_TRUE(form.Compression()->Log()->toPlainText().contains(QString::fromUtf8("Záloha dokončena")));
  EXPECT_FALSE(form.Compression()->isVisible());
}

TEST_F(BackupWindowTest, AFailureKeepsTheWindowOpenAndSaysWhy) {
  // A mount that does not exist makes the backup fail only after the target check has passed.
  setup.mounts = {dir / "gone/"};
  TfBackup form(setup);
  form.OutputPath()->clear();
  form.bCreateBackupClick();  // no target folder: asked for one, nothing made
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].text, "Zvolte cílovou složku zálohy.");

  form.OutputPath()->setText(QString::fromStdString(dir / "out"));
  form.bCreateBackupClick();
  ASSERT_EQ(notifier.shown.size(), 2u);
  EXPECT_EQ(notifier.shown[1].caption, "Chyba");
  EXPECT_EQ(notifier.shown[1].icon, TMsgIcon::Error);
  // rfind at position 0 is a starts-with test; the part of the archive name after GarvBackup_ is
  // not pinned.
  EXPECT_EQ(notifier.shown[1].text.rfind("Nezdařilo se uložit soubor \"" + dir.Path() + "out/GarvBackup_", 0), 0u);
  EXPECT_NE(notifier.shown[1].text.find("Žádná ze složek dat nebyla nalezena."), std::string::npos);
  // On failure the dialog is not accepted and no partial archive is left in the target. The log
  // keeps its two entries, and the error log names the attempted file.
  EXPECT_NE(form.result(), QDialog::Accepted);
  EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
  EXPECT_EQ(ReadBackupLog(setup.logPath).size(), 2u);
  EXPECT_NE(ReadFileBytes(dir / "errlog.txt").find("GarvBackup_"), std::string::npos);
}

// The window is made once; each opening reads the target and the log again.
TEST_F(BackupWindowTest, OneWindowForTheProcessLoadedAtEachOpening) {
  QWidget owner;
  std::vector<QPointer<QWidget>> shown;
  std::vector<std::string> targets;
  std::vector<int> rows;
  // Queues a zero-timer check that runs inside the modal loop of RunBackupWindow. It notes the
  // window, its target text and its row count, then rejects the window so RunBackupWindow returns
  // false.
  auto closeWhenShown = [&] {
    QTimer::singleShot(0, [&] {
      auto* window = qobject_cast<TfBackup*>(QApplication::activeModalWidget());
      ASSERT_NE(window, nullptr);
      shown.push_back(window);
      targets.push_back(window->OutputPath()->text().toStdString());
      rows.push_back(window->BackupRecords()->topLevelItemCount());
      window->reject();
    });
  };
  closeWhenShown();
  EXPECT_FALSE(RunBackupWindow(setup, &owner));
  // Between the two openings the log grows to three entries and the target moves; the second
  // opening must show both.
  AppendBackupLog(setup.logPath, "/z/third.zip", 46002.5);
  setup.targetFolder = dir / "elsewhere";
  closeWhenShown();
  EXPECT_FALSE(RunBackupWindow(setup, &owner));
  ASSERT_EQ(shown.size(), 2u);
  // Still alive after both openings: the same window, not a new one each time.
  ASSERT_FALSE(shown[0].isNull());
  EXPECT_EQ(shown[0], shown[1]);
  EXPECT_EQ(targets[1], dir / "elsewhere");
  // Rows 2 then 3 show that the log is read again at each opening.
  EXPECT_EQ(rows, (std::vector<int>{2, 3}));
}
