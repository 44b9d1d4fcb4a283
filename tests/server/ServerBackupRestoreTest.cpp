#include <gtest/gtest.h>

#include <string>

#include "documents/ProgramRunner.h"
#include "exchange/BackupLog.h"
#include "shell/ServerBackup.h"
#include "storage/ServerConnection.h"
#include "storage/ServerSchema.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"

namespace {

std::string Rows(TServerConnection& c) {
  std::string out;
  TServerResult r = c.Exec("SELECT tbl, slot, id, data FROM garvel_rows ORDER BY tbl, slot");
  for (int i = 0; i < r.Rows(); ++i)
    out += r.Text(i, 0) + "/" + std::to_string(r.Int(i, 1)) + "/" + std::to_string(r.Int(i, 2)) + "/" +
           r.Bytes(i, 3) + "\n";
  return out;
}

}  // namespace

// The backup of a server folder: the archive of the folder and the dump of
// the database beside it, which the documented pg_restore command brings
// back into an empty database.
TEST(ServerBackup, TheDumpBesideTheArchiveRestoresIntoAnEmptyDatabase) {
  const std::string source = FreshTestDatabase();
  ASSERT_FALSE(source.empty());
  {
    TServerConnection c(source);
    EnsureServerSchema(c);
    c.Exec("INSERT INTO garvel_tables (tbl, width) VALUES ('CAR', 1112)");
    std::string bytes(1112, '\0');
    bytes[0] = 7;
    bytes[100] = static_cast<char>(0xE9);  // Windows-1250 "é"
    c.Exec("INSERT INTO garvel_rows (tbl, slot, id, data) VALUES ('CAR', 0, 7, $1), ('CAR', 1, -1, $2)",
           {TServerParam::Bytes(bytes), TServerParam::Bytes(std::string(1112, '\1'))});
  }
  TTempDir folder, target;
  WriteFileBytes(folder / "garvconf.ini", "[database]\r\nengine=server\r\n");
  TBackupReport report;
  const TFullBackupRun run =
      RunFullBackup(target.Path(), {folder.Path()}, folder / "backup_log.ini", report, {source, ""});
  ASSERT_TRUE(run.Ok()) << FullBackupFailedText(run);
  EXPECT_EQ(run.dump, ServerDumpName(run.backup.archive));
  EXPECT_TRUE(PathExists(run.backup.archive));
  ASSERT_EQ(ReadBackupLog(folder / "backup_log.ini").size(), 1u);
  EXPECT_NE(FullBackupSavedText(run).find(run.dump), std::string::npos);

  // README: pg_restore --no-owner --dbname=… the .dump file.
  const std::string restored = FreshTestDatabase();
  const std::string pgRestore = FindServerProgram("pg_restore");
  ASSERT_FALSE(pgRestore.empty());
  TSpawnedProgram restore;
  ASSERT_TRUE(restore.Start(pgRestore, {"--no-owner", "--exit-on-error", "--dbname=" + restored, run.dump}, ""));
  restore.Wait();
  ASSERT_EQ(restore.Result().exitCode, 0) << restore.Result().output;
  TServerConnection a(source), b(restored);
  EnsureServerSchema(b);  // the restored tables are ours, in our format
  EXPECT_EQ(Rows(b), Rows(a));
  EXPECT_NE(Rows(b).find("CAR/1/-1/"), std::string::npos);
}

TEST(ServerBackup, AnArchiveWithoutItsDumpIsNotListedAsABackup) {
  const std::string base = FreshTestDatabase();
  ASSERT_FALSE(base.empty());
  TTempDir folder, target;
  WriteFileBytes(folder / "garvconf.ini", "x");
  const TFullBackupRun run = RunFullBackup(target.Path(), {folder.Path()}, folder / "backup_log.ini", TBackupReport{},
                                           {base + " dbname=garvel_neni", ""});
  EXPECT_FALSE(run.Ok());
  EXPECT_TRUE(run.backup.result.ok);
  EXPECT_FALSE(PathExists(run.dump));
  EXPECT_TRUE(ReadBackupLog(folder / "backup_log.ini").empty());
  const std::string text = FullBackupFailedText(run);
  EXPECT_NE(text.find("garvel_neni"), std::string::npos) << text;
  EXPECT_NE(text.find("databáze na serveru však v záloze chybí"), std::string::npos) << text;
}
