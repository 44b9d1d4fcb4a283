/*
 * Tests the transfer of a data folder to a database server and back, both through the command-line
 * tool and by calling the import and export functions directly. Each test gets a fresh database
 * and a generated folder that also holds erased slots and a password. The round trip compares
 * every record file byte for byte and compares the dumps. It also checks that the engine opened on
 * the server continues the folder's IDs. Cancelling goes through the report's `cancelled`
 * callback, and a database or folder that already holds data is refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "servicebook/Stores.h"
#include "shell/ServerTransfer.h"
#include "storage/RealFileSystem.h"
#include "storage/ServerConnection.h"
#include "storage/ServerSchema.h"
#include "tests/support/RunGarvelctl.h"
#include "tests/support/ServerSeat.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"

namespace {

namespace fs = std::filesystem;

// A small generated folder with what generation alone does not make: erased
// slots (a reused one among them) and the program password.
void MakeFolder(const std::string& dir) {
  // The tool generates the folder with fixed counts and a fixed seed, and it must exit with status
  // 0 before the stores are opened.
  const TCtlRun gen = RunGarvelctlArgs(
      {"generate", "--vehicles", "30", "--records-per-vehicle", "5", "--customers", "12", "--seed", "28", dir});
  ASSERT_EQ(gen.status, 0) << gen.out;
  CRealFileSystem realFs;
  TStoreSet s;
  ASSERT_TRUE(OpenStores(s, realFs, dir, QuietOpening()));
  AZaznamy records;
  ASSERT_TRUE(s.records->LoadCarRecords(3, records));
  ASSERT_GE(records.size(), 3u);
  // Two of vehicle 3's records are erased in the store, which leaves erased slots in its file.
  ASSERT_TRUE(s.records->EraseCarRecord(records[0]));
  ASSERT_TRUE(s.records->EraseCarRecord(records[2]));
  // The local copy drops the same two records: [r0,r1,r2,…] becomes [r1,r2,…] after the first
  // erase, and begin()+1 then removes r2.
  records.erase(records.begin());
  records.erase(records.begin() + 1);
  Tzaznam added = records[0];
  // An ID of -1 marks the copy as new, so saving the set gives it an ID; per the helper's comment
  // it lands in a freed slot.
  added.db.ID = -1;
  added.description = "Výměna oleje – nový záznam do uvolněného místa";
  records.push_back(added);
  ASSERT_TRUE(s.records->SaveCarRecords(3, records));
  ASSERT_TRUE(s.customers->SetPassword("tajné heslo"));
  // The stores are closed before the tool and the tests read the folder.
  s.CloseAll();
}

// EXPECT is used rather than ASSERT because gtest's fatal assertions cannot be used in a function
// that returns a value.
std::string Dump(const std::string& dir) {
  const TCtlRun run = RunGarvelctlArgs({"dump", dir});
  EXPECT_EQ(run.status, 0) << run.out;
  return run.out;
}

// Opens its own connection, so the check does not depend on any connection a test still holds.
bool Empty(const std::string& conninfo) {
  TServerConnection c(conninfo);
  return ServerDatabaseEmpty(c);
}

}  // namespace

// W -> server -> files gives the same data: every record file byte for byte
// (erased slots, last IDs and the password included) and the same dump; the
// engine opens what was imported, and IDs go on from the files' last ones.
TEST(ServerTransfer, RoundTripGivesTheSameFilesAndTheEngineWorksOnTheImport) {
  const std::string conninfo = FreshTestDatabase();
  ASSERT_FALSE(conninfo.empty());
  TTempDir work;
  // `source` ends in a slash so file names can be appended directly; `back` does not, hence the
  // "/" added when comparing.
  const std::string source = work / "zdroj/", back = work / "zpet";
  MakeFolder(source);

  const TCtlRun import = RunGarvelctlArgs({"server-import", "--progress", source, conninfo});
  ASSERT_EQ(import.status, 0) << import.out;
  EXPECT_NE(import.out.find("Průběh: 100 %"), std::string::npos) << import.out;
  EXPECT_NE(import.out.find("Převedeno na server"), std::string::npos) << import.out;

  const TCtlRun exported = RunGarvelctlArgs({"server-export", conninfo, back});
  ASSERT_EQ(exported.status, 0) << exported.out;
  // Every store's record file must exist in the source and be identical in the exported folder.
  for (const TStoreFiles& f : kStoreFiles) {
    SCOPED_TRACE(f.recordFile);
    ASSERT_TRUE(PathExists(source + f.recordFile));
    EXPECT_TRUE(ReadFileBytes(source + f.recordFile) == ReadFileBytes(back + "/" + f.recordFile));
  }
  EXPECT_EQ(Dump(back), Dump(source));
  EXPECT_NE(Dump(source).find("uvolněného místa"), std::string::npos);

  // The engine on the imported database: the password holds, and a new
  // record and a new text get IDs the folder never issued.
  TStoreSet seat;
  ASSERT_TRUE(OpenServerStores(seat, std::make_shared<TServerConnection>(conninfo), QuietOpening())) << seat.openFailure;
  EXPECT_TRUE(seat.customers->CheckPassword("tajné heslo"));
  CRealFileSystem realFs;
  TStoreSet files;
  ASSERT_TRUE(OpenStores(files, realFs, source, QuietOpening()));
  // The files' last IDs are taken before the save on the server, so the new IDs can be checked
  // against them.
  EXPECT_EQ(seat.records->Count(), files.records->Count());
  const int32_t lastRecord = files.records->LastID();
  const int32_t lastText = files.records->Blobs().LastID();
  AZaznamy records;
  ASSERT_TRUE(seat.records->LoadCarRecords(5, records));
  AZaznamy filesRecords;
  ASSERT_TRUE(files.records->LoadCarRecords(5, filesRecords));
  ASSERT_EQ(records.size(), filesRecords.size());
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].description, filesRecords[i].description);
  Tzaznam fresh = records[0];
  fresh.db.ID = -1;
  fresh.description = "Nový záznam na serveru";
  records.push_back(fresh);
  ASSERT_TRUE(seat.records->SaveCarRecords(5, records));
  // A new record continues right after the folder's last record ID, and its description text gets
  // an ID above the folder's last one.
  EXPECT_EQ(records.back().db.ID, lastRecord + 1);
  EXPECT_GT(records.back().db.popisBLOBID, lastText);
}

TEST(ServerTransfer, AFullDatabaseIsRefusedAndAStoppedImportLeavesItEmpty) {
  const std::string conninfo = FreshTestDatabase();
  ASSERT_FALSE(conninfo.empty());
  TTempDir work;
  const std::string source = work / "zdroj/";
  MakeFolder(source);

  // Stopped halfway: one transaction, nothing stays.
  {
    TServerConnection c(conninfo);
    int asked = 0;
    TTransferReport report;
    // The callback returns true from its 101st call on, so the import stops partway through; the
    // error must say the database stayed empty.
    report.cancelled = [&] { return ++asked > 100; };
    const TTransferResult r = ImportFolderToServer(source, c, report);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
    EXPECT_NE(r.error.find("zůstala prázdná"), std::string::npos) << r.error;
  }
  EXPECT_TRUE(Empty(conninfo));

  // A complete import succeeds, and a second one into the now-filled database exits with 1.
  ASSERT_EQ(RunGarvelctlArgs({"server-import", source, conninfo}).status, 0);
  const TCtlRun again = RunGarvelctlArgs({"server-import", source, conninfo});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.out.find("již obsahuje data"), std::string::npos) << again.out;

  // A folder that is not a data folder, an unreachable server: said, not done.
  TTempDir empty;
  // A separate fresh database, so the checks below are not affected by the data imported above.
  const std::string fresh = FreshTestDatabase();
  const TCtlRun notData = RunGarvelctlArgs({"server-import", empty.Path(), fresh});
  EXPECT_EQ(notData.status, 1) << notData.out;
  EXPECT_TRUE(Empty(fresh));
  // Appends a database name that does not exist and a password to the connection text.
  const TCtlRun away = RunGarvelctlArgs({"server-import", source, fresh + " dbname=garvel_neni password=tajne"});
  EXPECT_EQ(away.status, 1);
  EXPECT_NE(away.out.find("Nelze se připojit"), std::string::npos) << away.out;
  // The password given in the connection text must not appear in the tool's output.
  EXPECT_EQ(away.out.find("tajne"), std::string::npos) << away.out;
}

TEST(ServerTransfer, ExportNeverWritesIntoAnExistingFolderAndLeavesNothingWhenStopped) {
  const std::string conninfo = FreshTestDatabase();
  ASSERT_FALSE(conninfo.empty());
  TTempDir work;
  const std::string source = work / "zdroj/";
  MakeFolder(source);
  ASSERT_EQ(RunGarvelctlArgs({"server-import", source, conninfo}).status, 0);

  fs::create_directory(work / "plna");
  WriteFileBytes(work / "plna/db_cars.dat", "moje data");
  // The target folder already holds a file, so the export is refused and the file keeps its
  // content.
  const TCtlRun full = RunGarvelctlArgs({"server-export", conninfo, work / "plna"});
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.out.find("již existuje a není prázdná"), std::string::npos) << full.out;
  EXPECT_EQ(ReadFileBytes(work / "plna/db_cars.dat"), "moje data");

  TServerConnection c(conninfo);
  int asked = 0;
  TTransferReport report;
  // Cancels after 50 asks; neither the target folder nor any leftover whose name contains
  // "garvel-export" may remain in the work folder.
  report.cancelled = [&] { return ++asked > 50; };
  const TTransferResult stopped = ExportServerToFolder(c, work / "nova", report);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_FALSE(PathExists(work / "nova"));
  for (const auto& entry : fs::directory_iterator(work.Path()))
    EXPECT_EQ(entry.path().filename().string().find("garvel-export"), std::string::npos) << entry.path();

  // An empty folder made for it beforehand is fine.
  fs::create_directory(work / "prazdna");
  // An empty folder that already exists is accepted; the default report has no cancel callback.
  const TTransferResult done = ExportServerToFolder(c, work / "prazdna", TTransferReport{});
  ASSERT_TRUE(done.ok) << done.error;
  EXPECT_EQ(Dump(work / "prazdna"), Dump(source));
}
