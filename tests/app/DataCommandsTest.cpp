/*
 * Runs the garvelctl backup, export-csv, attach, attach-url and attachments commands on folders
 * made by generate, then checks their exit statuses, their output and the files they leave. Unpack
 * opens a backup archive with libzip and writes it out, so the copy inside can be checked and
 * dumped like any data folder. The backup test holds a blob file open with TFile between runs to
 * show a refusal while the stores are in use, and closes it before the run with a relative folder
 * name. The tests expect status 1 for a refused action and 2 where an argument is missing or not
 * accepted.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <string>

#include "storage/File.h"
#include "tests/support/RunGarvelctl.h"
#include "tests/support/TempDir.h"

namespace {

// Unpacks every file of the archive below `folder`; false when the archive
// is damaged.
bool Unpack(const std::string& archive, const std::string& folder) {
  int error = 0;
  // ZIP_CHECKCONS makes libzip check the archive's consistency on open, so a damaged archive fails
  // here and Unpack returns false before anything is written.
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!z) return false;
  bool ok = true;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    const std::string name = st.name;
    // Any entry with an absolute name or containing ".." ends the unpacking with false, so nothing
    // is written outside folder and the calling ASSERT fails.
    if (name.front() == '/' || name.find("..") != std::string::npos) return false;
    const std::filesystem::path target = std::filesystem::path(folder) / name;
    // A name ending in '/' is a directory entry in a zip archive; it only makes the folder and
    // carries no bytes.
    if (name.back() == '/') {
      std::filesystem::create_directories(target);
      continue;
    }
    std::filesystem::create_directories(target.parent_path());
    // The buffer is sized from the entry's uncompressed size as reported by zip_stat_index.
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    // Once a read fails or comes up short, ok stays false for the rest of the loop, but the
    // remaining entries are still written.
    ok = ok && f && zip_fread(f, bytes.data(), bytes.size()) == static_cast<zip_int64_t>(bytes.size());
    if (f) zip_fclose(f);
    WriteFileBytes(target.string(), bytes);
  }
  // The archive was opened read-only, so it is discarded rather than closed with changes.
  zip_discard(z);
  return ok;
}

}  // namespace

// A backup unpacked is the same database: it passes the check and dumps
// equal to the original.
TEST(BackupCommand, RoundTripListAndRefusalWhileInUse) {
  TTempDir dir;
  const std::string db = dir / "db";
  ASSERT_EQ(RunGarvelctl("generate --vehicles 40 --records-per-vehicle 6 --customers 15 " + db).status, 0);
  // The settings start with lastbackup=100 so that a successful backup can be seen to rewrite that
  // value.
  WriteFileBytes(db + "/garvconf.ini", "[backup]\r\nlastbackup=100\r\n");
  TCtlRun backup = RunGarvelctl("backup --to " + dir / "out" + " " + db);
  ASSERT_EQ(backup.status, 0) << backup.out;
  // One backup run into an empty folder must leave exactly one archive there.
  const auto archives = std::vector<std::filesystem::path>(std::filesystem::directory_iterator(dir / "out"), {});
  ASSERT_EQ(archives.size(), 1u);
  EXPECT_NE(backup.out.find("Soubor \"" + archives[0].string() + "\" byl úspěšně uložen."), std::string::npos);

  ASSERT_TRUE(Unpack(archives[0].string(), dir / "unpacked"));
  // Inside the archive the data folder is stored as "001-db", and mapping.txt maps that name back
  // to the source's full path, ending in CRLF.
  const std::string copy = dir / "unpacked/001-db";
  TCtlRun check = RunGarvelctl("check " + copy);
  EXPECT_EQ(check.status, 0) << check.out;
  // Equal dumps show that the unpacked copy holds the same vehicles, records and customers as the
  // source.
  EXPECT_EQ(RunGarvelctl("dump " + copy).out, RunGarvelctl("dump " + db).out);
  EXPECT_EQ(ReadFileBytes(dir / "unpacked/mapping.txt"), "001-db: " + db + "\r\n");
  // The program will not ask again before a whole interval has passed.
  EXPECT_EQ(ReadFileBytes(db + "/garvconf.ini").find("lastbackup=100"), std::string::npos);

  TCtlRun list = RunGarvelctl("backup --list " + db);
  EXPECT_EQ(list.status, 0);
  // Each listed archive appears after a tab and ends its own line.
  EXPECT_NE(list.out.find("\t" + archives[0].string() + "\n"), std::string::npos) << list.out;

  // While the program has the stores open, no archive is made.
  TFile held;
  held.Assign(db + "/db_rec_blob.dat");
  // Holding db_rec_blob.dat open for writing keeps the stores in use, which the backup must detect
  // and report by file name.
  ASSERT_TRUE(held.Open(TFile::Mode::ReadWrite, true));
  TCtlRun refused = RunGarvelctl("backup --to " + dir / "out" + " " + db);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("db_rec_blob.dat"), std::string::npos) << refused.out;
  // The output folder still holds only the first archive, so the refused run made nothing.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 1);
  // Without --to the command exits with 2.
  EXPECT_EQ(RunGarvelctl("backup " + db).status, 2);
  // The file is released here so that the next backup is not refused.
  held.Close();

  // A data folder named from the current folder is mapped by its full name.
  TCtlRun relative = RunGarvelctl("backup --to zalohy db", CtlInFolder(dir.Path()));
  ASSERT_EQ(relative.status, 0) << relative.out;
  const auto made = std::vector<std::filesystem::path>(std::filesystem::directory_iterator(dir / "zalohy"), {});
  ASSERT_EQ(made.size(), 1u);
  ASSERT_TRUE(Unpack(made[0].string(), dir / "unpacked2"));
  EXPECT_EQ(ReadFileBytes(dir / "unpacked2/mapping.txt"), "001-db: " + db + "\r\n");
}

TEST(ExportCsvCommand, WritesTheThreeFiles) {
  TTempDir dir;
  const std::string db = dir / "db";
  ASSERT_EQ(RunGarvelctl("generate --vehicles 30 --records-per-vehicle 4 --customers 12 " + db).status, 0);
  TCtlRun run = RunGarvelctl("export-csv " + db + " " + dir / "csv");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Export databáze dokončen - " + dir / "csv"), std::string::npos) << run.out;
  // Counts CRLF line ends, so a final line without CRLF would not be counted.
  auto lines = [](const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    size_t n = 0;
    for (size_t p = bytes.find("\r\n"); p != std::string::npos; p = bytes.find("\r\n", p + 2)) ++n;
    return n;
  };
  // The customers file is expected to have as many lines as --customers asked for.
  EXPECT_EQ(lines(dir / "csv/export_zakaznici.csv"), 12u);
  // The completion message must give the same record count as the lines of the records file.
  EXPECT_NE(run.out.find("záznamy " + std::to_string(lines(dir / "csv/export_zaznamy.csv"))), std::string::npos);
  // export-csv without an output folder exits with 2.
  EXPECT_EQ(RunGarvelctl("export-csv " + db).status, 2);
}

TEST(AttachmentCommands, AttachListAndRefuse) {
  TTempDir dir;
  const std::string db = dir / "db";
  ASSERT_EQ(RunGarvelctl("generate --vehicles 3 --records-per-vehicle 1 --customers 2 " + db).status, 0);
  WriteFileBytes(dir / "foto.jpg", "JPEG");
  TCtlRun run = RunGarvelctl("attach " + db + " CAR 2 " + dir / "foto.jpg" + " --mode copy");
  ASSERT_EQ(run.status, 0) << run.out;
  // The command prints the stored path with backslashes, under a folder named CAR plus the ID
  // padded to five digits.
  EXPECT_EQ(run.out, "attach\\CAR00002\\foto.jpg\n");
  EXPECT_EQ(ReadFileBytes(db + "/attach/CAR00002/foto.jpg"), "JPEG");
  // Attaching the same file name a second time is refused with status 1 and the "již existuje"
  // message.
  run = RunGarvelctl("attach " + db + " CAR 2 " + dir / "foto.jpg" + " --mode copy");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("již existuje"), std::string::npos) << run.out;
  ASSERT_EQ(RunGarvelctl("attach-url " + db + " CON 1 example.invalid/x --title 'Ceník: díly'").status, 0);
  EXPECT_EQ(ReadFileBytes(db + "/attach/CON00001/Ceník# díly.URL"), "[InternetShortcut]\r\nURL=http://example.invalid/x\r\n");

  run = RunGarvelctl("attachments " + db);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("CAR00002\t"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("(ID#2)\n"), std::string::npos) << run.out;
  run = RunGarvelctl("attachments " + db + " CAR 2");
  // The per-vehicle listing gives the size of the 4-byte file as "4 B".
  EXPECT_NE(run.out.find("\n  foto.jpg\t4 B\t\n"), std::string::npos) << run.out;
  // An unknown prefix such as XYZ, and below an unknown --mode, both exit with 2.
  EXPECT_EQ(RunGarvelctl("attachments " + db + " XYZ 2").status, 2);
  EXPECT_EQ(RunGarvelctl("attach " + db + " CAR 2 " + dir / "foto.jpg" + " --mode smaz").status, 2);
}
