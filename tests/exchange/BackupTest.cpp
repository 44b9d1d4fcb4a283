/*
 * Tests the backup feature: archive and folder naming, CreateBackup and RunBackup packing mount
 * folders into a zip, the backup log file, data file locks, and removal of stale partial archives.
 * The fixture builds a temporary tree with two real mounts and one missing mount, plus a hidden
 * file, symlinks and a file outside any mount, and collects every log line through report.log.
 * Archives are checked by reading them back with ReadArchive. Faults are injected with
 * TIoFaultsForTests and TMissingLibrariesForTests objects, and each fault lasts only as long as
 * its object's scope.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "exchange/BackupArchive.h"
#include "exchange/BackupLog.h"
#include "exchange/BackupNames.h"
#include "exchange/BackupRun.h"
#include "exchange/DataFileLocks.h"
#include "storage/File.h"
#include "storage/IoFaults.h"
#include "storage/SharedLibrary.h"
#include "tests/support/TempDir.h"

namespace {

// Every entry of an archive with its bytes (folders end in "/").
std::map<std::string, std::string> ReadArchive(const std::string& path) {
  // Returns an empty map when the archive cannot be opened, so a missing or damaged archive fails
  // the comparisons instead of crashing the test.
  std::map<std::string, std::string> entries;
  int error = 0;
  // ZIP_CHECKCONS also asks libzip to check that the archive is consistent, so a damaged archive
  // fails to open.
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!z) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    // The buffer is sized from the entry's stat. If the entry cannot be opened, the zero bytes
    // stay in place and show up as a mismatch.
    std::string bytes(st.size, '\0');
    if (zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0)) {
      zip_fread(f, bytes.data(), bytes.size());
      zip_fclose(f);
    }
    // Keyed by the entry name, so folder entries, which end in "/", map to an empty string.
    entries[st.name] = bytes;
  }
  // The archive was opened read-only; zip_discard closes it without writing anything.
  zip_discard(z);
  return entries;
}

struct TBackupFixture : ::testing::Test {
  TTempDir dir;
  std::vector<std::string> lines;
  TBackupReport report;

  void SetUp() override {
    // Every log line is stored in order, and Logged later searches them for substrings.
    report.log = [this](const std::string& l) { lines.push_back(l); };
    // Two mounts: data with a tree, and a program folder.
    std::filesystem::create_directories(dir / "user/Garvel/attach/CAR00001");
    std::filesystem::create_directories(dir / "user/Garvel/empty");
    std::filesystem::create_directories(dir / "prog/garvel");
    // A 3000-byte data file, large enough for a size or content mismatch in the packed copy to
    // show.
    WriteFileBytes(dir / "user/Garvel/db_cars.dat", std::string(3000, 'c'));
    WriteFileBytes(dir / "user/Garvel/attach/CAR00001/foto.jpg", "JPEG");
    WriteFileBytes(dir / "user/Garvel/.hidden", "x");
    // outside.txt is in none of the mounts. The symlinks made next point to it and to the
    // temporary root, and the archive test expects neither of them in the archive.
    WriteFileBytes(dir / "outside.txt", "secret");
    ::symlink((dir / "outside.txt").c_str(), (dir / "user/Garvel/link.txt").c_str());
    ::symlink(dir.Path().c_str(), (dir / "user/Garvel/up").c_str());
    // A file name with a non-ASCII letter, to check how entry names are stored in the archive.
    WriteFileBytes(dir / "prog/garvel/šablona.html", "<p>");
  }
  std::vector<std::string> Mounts() {
    // The second mount does not exist. Folder numbers follow list position, so the third mount
    // becomes "003-garvel" even though nothing is packed as 002.
    return {dir / "user/Garvel/", dir / "gone/", dir / "prog/garvel/"};
  }
  bool Logged(const std::string& text) const {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace

TEST(BackupNames, ArchiveAndFolderNames) {
  // The date is padded to two-digit month and day, the counter to three digits, and a slash is
  // added only when the folder lacks one. An empty folder gives the bare file name.
  EXPECT_EQ(BackupArchiveName("/zalohy", TDateParts{2026, 12, 8}, 1), "/zalohy/GarvBackup_2026_12_08__001.zip");
  EXPECT_EQ(BackupArchiveName("/zalohy/", TDateParts{2026, 1, 31}, 12), "/zalohy/GarvBackup_2026_01_31__012.zip");
  EXPECT_EQ(BackupArchiveName("", TDateParts{2026, 12, 8}, 3), "GarvBackup_2026_12_08__003.zip");
  // The archive folder is the three-digit mount number plus the last path component; a trailing
  // slash is ignored.
  EXPECT_EQ(MountArchiveFolder(1, "/var/lib/Garvel/"), "001-Garvel");
  EXPECT_EQ(MountArchiveFolder(12, "/opt/share/garvel"), "012-garvel");
  // Each mapping line is "folder: path" ended by CRLF, in the given order.
  EXPECT_EQ(MappingText({{"001-Garvel", "/home/a/Garvel"}, {"003-garvel", "/usr/share/garvel"}}),
            "001-Garvel: /home/a/Garvel\r\n003-garvel: /usr/share/garvel\r\n");
}

TEST(BackupNames, NextNameTakesTheFirstFreeNumber) {
  TTempDir dir;
  // Fixes the clock to the date used in the expected names, so the result does not depend on when
  // the test runs.
  SetClockForTests([] { return EncodeDate(2026, 12, 8) + 0.5; });
  const std::string folder = dir.Path();
  EXPECT_EQ(NextBackupName(folder), folder + "GarvBackup_2026_12_08__001.zip");
  for (int n : {1, 2, 3}) WriteFileBytes(BackupArchiveName(folder, TDateParts{2026, 12, 8}, n), "z");
  // Numbers 1 to 3 are taken, so 4 is next.
  EXPECT_EQ(NextBackupName(folder), folder + "GarvBackup_2026_12_08__004.zip");
  std::filesystem::remove(BackupArchiveName(folder, TDateParts{2026, 12, 8}, 2));
  // After number 2 is removed it is chosen again: the lowest free number wins, not the highest
  // plus one.
  EXPECT_EQ(NextBackupName(folder), folder + "GarvBackup_2026_12_08__002.zip");
  // Resets the clock so later tests read the real time.
  SetClockForTests(nullptr);
}

TEST_F(TBackupFixture, ArchiveHoldsEveryMountWithRelativeNamesAndTheMapping) {
  const std::string archive = dir / "out/GarvBackup_2026_12_08__001.zip";
  const TBackupResult r = CreateBackup(archive, Mounts(), report);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.failures.empty());
  const auto entries = ReadArchive(archive);
  // Only the two existing mounts appear. Each gets a folder entry, including the empty folder, and
  // the mapping keeps full paths without the trailing slash.
  const std::map<std::string, std::string> expected = {
      {"001-Garvel/", ""},
      {"001-Garvel/attach/", ""},
      {"001-Garvel/attach/CAR00001/", ""},
      {"001-Garvel/attach/CAR00001/foto.jpg", "JPEG"},
      {"001-Garvel/db_cars.dat", std::string(3000, 'c')},
      {"001-Garvel/empty/", ""},
      {"003-garvel/", ""},
      {"003-garvel/šablona.html", "<p>"},
      // Windows-1250 like every text file of the program.
      {"mapping.txt", "001-Garvel: " + dir.Path() + "user/Garvel\r\n003-garvel: " + dir.Path() + "prog/garvel\r\n"},
  };
  EXPECT_EQ(entries, expected);  // no hidden file, no link, nothing from outside
  // The missing mount is named in the log rather than failing the backup.
  EXPECT_TRUE(Logged("\"" + dir.Path() + "gone\""));
  EXPECT_TRUE(Logged("Kopíruji \"" + dir.Path() + "user/Garvel\" -> \"001-Garvel\""));
  EXPECT_TRUE(Logged("Kopírování dokončeno"));
  EXPECT_TRUE(Logged("Záloha dokončena"));
  // Only the archive itself is left in the target folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 1);
}

TEST_F(TBackupFixture, AnExistingArchiveIsNeverReplaced) {
  const std::string archive = dir / "GarvBackup_2026_12_08__001.zip";
  WriteFileBytes(archive, "older backup");
  // The backup fails and the file already at that name keeps its bytes.
  EXPECT_FALSE(CreateBackup(archive, Mounts(), report).ok);
  EXPECT_EQ(ReadFileBytes(archive), "older backup");
}

TEST_F(TBackupFixture, AFailedBackupLeavesNoArchiveAndNoLogEntry) {
  const std::string logPath = dir / "user/Garvel/backup_log.ini";
  // A file that vanishes after it was listed cannot be packed.
  report.log = [&](const std::string& l) {
    lines.push_back(l);
    if (l.rfind("Komprimuji", 0) == 0) std::filesystem::remove(dir / "user/Garvel/db_cars.dat");
  };
  // RunBackup picks the archive name inside the target folder, which is read back from
  // run.archive, and takes the log path to write to.
  TBackupRun run = RunBackup(dir / "out", Mounts(), logPath, report);
  EXPECT_FALSE(run.result.ok);
  // Named, although it went missing only while the archive was written.
  EXPECT_TRUE(Logged("\tChyba - soubor \"" + dir.Path() + "user/Garvel/db_cars.dat\" nebyl vložen do archivu"));
  ASSERT_EQ(run.result.failures.size(), 1u);
  EXPECT_TRUE(Logged("Záloha se nezdařila"));
  // After a failure there is no archive, no leftover in the target folder, and no log file.
  EXPECT_FALSE(PathExists(run.archive));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
  EXPECT_FALSE(PathExists(logPath));

  // A target folder that cannot be written.
  std::filesystem::create_directories(dir / "locked");
  {
    // The fault applies only inside this block; run is assigned within it so the fault covers the
    // whole backup.
    TIoFaultsForTests locked({{dir / "locked/"}});
    run = RunBackup(dir / "locked", Mounts(), logPath, report);
  }
  EXPECT_FALSE(run.result.ok);
  EXPECT_TRUE(std::filesystem::is_empty(dir / "locked"));
  EXPECT_FALSE(PathExists(logPath));
}

TEST_F(TBackupFixture, ATargetFolderThatCannotBeMadeIsNamedBeforePacking) {
  // A file stands where a folder of the target path should be.
  const std::string archive = dir / "outside.txt/zalohy/a.zip";
  const TBackupResult r = CreateBackup(archive, Mounts(), report);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.errors.size(), 1u);
  // The error starts with the folder that could not be made, with a trailing slash. No file was
  // packed, and the file in the way is left unchanged.
  EXPECT_EQ(r.errors[0].rfind("Cílovou složku \"" + dir.Path() + "outside.txt/zalohy/\" nelze vytvořit", 0), 0u)
      << r.errors[0];
  EXPECT_EQ(r.files, 0);
  EXPECT_EQ(ReadFileBytes(dir / "outside.txt"), "secret");
}

TEST_F(TBackupFixture, ATargetFolderThatTakesNoFileIsNamedBeforePacking) {
  std::filesystem::create_directories(dir / "zalohy");
  TIoFaultsForTests locked({{dir / "zalohy/"}});
  const TBackupResult r = CreateBackup(dir / "zalohy/a.zip", Mounts(), report);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.errors.size(), 1u);
  // The unwritable folder is reported before packing, so the file count stays zero.
  EXPECT_EQ(r.errors[0].rfind("Do složky \"" + dir.Path() + "zalohy/\" nelze zapisovat", 0), 0u) << r.errors[0];
  EXPECT_EQ(r.files, 0);
}

// libzip is loaded when a backup first needs it: without it the backup
// says why, before any folder or file is made, and the next one works.
TEST_F(TBackupFixture, WithoutTheZipLibraryTheBackupFailsInCzechAndLeavesNothing) {
  TBackupResult r;
  {
    // While this object lives, loading libzip.so.4 fails.
    TMissingLibrariesForTests missing({"libzip.so.4"});
    r = CreateBackup(dir / "zalohy/a.zip", Mounts(), report);
  }
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.errors.size(), 1u);
  // The Czech message names the library, is the only error, and is also written to the log.
  EXPECT_EQ(r.errors[0].rfind("Zálohu nelze vytvořit: knihovnu libzip nelze načíst: libzip.so.4", 0), 0u) << r.errors[0];
  EXPECT_TRUE(Logged(r.errors[0]));
  // The target folder is not created when the library is missing.
  EXPECT_FALSE(PathExists(dir / "zalohy"));
  EXPECT_EQ(r.files, 0);

  // With the fault gone, the same call loads the library and packs the data in full.
  EXPECT_TRUE(CreateBackup(dir / "zalohy/a.zip", Mounts(), report).ok);
  EXPECT_EQ(ReadArchive(dir / "zalohy/a.zip").at("001-Garvel/db_cars.dat"), std::string(3000, 'c'));
}

TEST_F(TBackupFixture, AnUnreadableFileIsNamedAndFailsTheBackup) {
  // Reading this one file fails; the failure names it, the log names it, and no archive is left.
  TIoFaultsForTests unreadable({{dir / "user/Garvel/attach/CAR00001/foto.jpg"}});
  const TBackupResult r = CreateBackup(dir / "a.zip", Mounts(), report);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0].fileName, dir / "user/Garvel/attach/CAR00001/foto.jpg");
  EXPECT_TRUE(Logged("\tChyba - soubor \"" + dir.Path() + "user/Garvel/attach/CAR00001/foto.jpg\" nebyl vložen do archivu"));
  EXPECT_FALSE(PathExists(dir / "a.zip"));
}

TEST_F(TBackupFixture, AMountThatIsThereButCannotBeOpenedFailsTheBackup) {
  // Unlike a mount that is gone, its files would silently be missing.
  ::symlink((dir / "loop").c_str(), (dir / "loop").c_str());
  // loop is a symlink pointing to itself, so the path exists but cannot be opened. It is reported
  // as a failure under its mount path, slash included.
  const TBackupResult r = CreateBackup(dir / "a.zip", {dir / "user/Garvel/", dir / "loop/"}, report);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0].fileName, dir / "loop/");
  EXPECT_FALSE(PathExists(dir / "a.zip"));
}

TEST_F(TBackupFixture, RelativeDataFoldersAreMappedByTheirFullNames) {
  const std::string here = std::filesystem::current_path();
  // The mounts are given relative to dir/user, one of them through "./..".
  std::filesystem::current_path(dir / "user");
  const TBackupRun run = RunBackup(dir / "out", {"Garvel/", "./../prog/garvel/"}, "", report);
  // The working directory is restored before any ASSERT, so a failed check cannot leave it changed
  // for later tests.
  std::filesystem::current_path(here);
  ASSERT_TRUE(run.result.ok);
  const auto entries = ReadArchive(run.archive);
  ASSERT_EQ(entries.count("mapping.txt"), 1u);
  EXPECT_EQ(entries.at("mapping.txt"),
            "001-Garvel: " + dir.Path() + "user/Garvel\r\n002-garvel: " + dir.Path() + "prog/garvel\r\n");
  EXPECT_EQ(entries.count("002-garvel/šablona.html"), 1u);
}

TEST_F(TBackupFixture, AFullDiskIsSaidInCzechWithTheArchiveNamed) {
  std::filesystem::create_directories(dir / "out");
  // Bytes that do not compress, so that the archive outgrows the room.
  std::string noise(200000, '\0');
  uint32_t x = 12345;
  // A linear congruential step on a 32-bit value; each byte takes the top 8 bits, giving 200000
  // bytes that compress poorly.
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  WriteFileBytes(dir / "user/Garvel/db_records.dat", noise);
  TBackupRun run;
  {
    // The disk of "out" takes 20,000 bytes of the archive, then is full.
    TIoFaultsForTests full({{dir / "out/", TIoFaultKind::WriteAfter, 20000}});
    // The target disk accepts 20000 bytes of archive, after which writes fail.
    run = RunBackup(dir / "out", Mounts(), dir / "user/Garvel/backup_log.ini", report);
  }
  EXPECT_FALSE(run.result.ok);
  ASSERT_EQ(run.result.errors.size(), 1u);
  // The only error is the Czech full-disk message, which names the archive chosen by RunBackup.
  EXPECT_EQ(run.result.errors[0], "Na disku není dost místa. Archiv \"" + run.archive + "\" se nepodařilo zapsat.");
  EXPECT_TRUE(Logged("Záloha se nezdařila"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));  // neither the archive nor a part of it
  // The log file given to the failed run is not created.
  EXPECT_FALSE(PathExists(dir / "user/Garvel/backup_log.ini"));
  // With room enough the same archive is whole.
  const TBackupRun again = RunBackup(dir / "out", Mounts(), "", report);
  ASSERT_TRUE(again.result.ok);
  EXPECT_EQ(ReadArchive(again.archive).at("001-Garvel/db_records.dat"), noise);
}

TEST_F(TBackupFixture, CancellingStopsWithoutAnArchive) {
  // The cancel check returns true from the start, so the backup stops, reports cancelled, logs it
  // and leaves no archive.
  report.cancelled = [] { return true; };
  const TBackupResult r = CreateBackup(dir / "a.zip", Mounts(), report);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.cancelled);
  EXPECT_TRUE(Logged("Záloha přerušena"));
  EXPECT_FALSE(PathExists(dir / "a.zip"));
}

TEST_F(TBackupFixture, ProgressReachesTheEnd) {
  double last = -1;
  report.progress = [&](double f) {
    // Progress must never go down, and the last value reported must be exactly 1.0.
    EXPECT_GE(f, last);
    last = f;
  };
  ASSERT_TRUE(CreateBackup(dir / "a.zip", Mounts(), report).ok);
  EXPECT_DOUBLE_EQ(last, 1.0);
}

TEST(BackupLog, ListsUpToTheFirstGapAndFillsIt) {
  TTempDir dir;
  const std::string log = dir / "backup_log.ini";
  // Items 0000, 0001 and 0003: number 0002 is missing, and item 0001 has a date that cannot be
  // read.
  WriteFileBytes(log,
                 "[item0000]\r\ndatetime=8.12.2026 9:05:01\r\nfile=/z/a.zip\r\n"
                 "[item0001]\r\ndatetime=nesmysl\r\nfile=/z/b.zip\r\n"
                 "[item0003]\r\ndatetime=1.1.2026 0:00:00\r\nfile=/z/d.zip\r\n");
  auto entries = ReadBackupLog(log);
  // Reading stops at the first missing item number, so d.zip is not listed.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].file, "/z/a.zip");
  // The date text pads day and month to two digits, while the full text at 469 does not pad them.
  EXPECT_EQ(BackupDateText(entries[0].dateTime), "08.12.2026");
  EXPECT_EQ(BackupTimeText(entries[0].dateTime), "9:05:01");
  EXPECT_EQ(entries[1].dateTime, 0);  // unreadable: shown as 30.12.1899
  // The new entry fills the gap at number 0002, so the next read continues to item 0003 and lists
  // four entries.
  ASSERT_TRUE(AppendBackupLog(log, "/z/c.zip", EncodeDate(2026, 12, 9) + EncodeTime(17, 30, 2)));
  entries = ReadBackupLog(log);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2].file, "/z/c.zip");
  EXPECT_EQ(BackupDateTimeText(entries[2].dateTime), "9.12.2026 17:30:02");
  EXPECT_EQ(entries[3].file, "/z/d.zip");
  // A missing log lists nothing and is made by the first entry.
  EXPECT_TRUE(ReadBackupLog(dir / "none.ini").empty());
  // Appending to a missing log creates it with one entry.
  EXPECT_TRUE(AppendBackupLog(dir / "none.ini", "/z/e.zip", 46000));
  EXPECT_EQ(ReadBackupLog(dir / "none.ini").size(), 1u);
}

TEST(DataFileLocks, RefusedWhileAWriterHoldsAFile) {
  TTempDir dir;
  WriteFileBytes(dir / "db_cars.dat", "x");
  WriteFileBytes(dir / "db_records.dat", "y");
  {
    TFile writer;
    writer.Assign(dir / "db_records.dat");
    // A writer holds db_records.dat open for writing while the locks are requested.
    ASSERT_TRUE(writer.Open(TFile::Mode::ReadWrite, true));
    TDataFileLocks locks;
    std::string busy;
    // Acquire fails and names, through busy, the file that is held.
    EXPECT_FALSE(locks.Acquire({dir.Path()}, busy));
    EXPECT_EQ(busy, dir / "db_records.dat");
  }
  TDataFileLocks locks;
  std::string busy;
  // Once the writer and the first lock object are gone, the same request succeeds.
  ASSERT_TRUE(locks.Acquire({dir.Path()}, busy));
  // Held: the stores cannot open the files for writing meanwhile.
  TFile writer;
  writer.Assign(dir / "db_cars.dat");
  // While the locks are held, the data file cannot be opened for writing; after Release it can.
  EXPECT_FALSE(writer.Open(TFile::Mode::ReadWrite, true));
  locks.Release();
  EXPECT_TRUE(writer.Open(TFile::Mode::ReadWrite, true));
}

// A backup killed while writing leaves a hidden partial archive; the next
// backup into that folder removes it, but never one a running backup still
// writes (locked), nor files that only look alike.
TEST_F(TBackupFixture, StalePartialArchivesOfTheTargetAreRemoved) {
  std::filesystem::create_directories(dir / "out");
  // Names to be removed: hidden, ".zip." followed by digits and ".part", with an optional extra
  // ending such as ".tmp".
  const std::string stale[] = {dir / "out/.GarvBackup_2026_12_01__001.zip.123456.part",
                               dir / "out/.GarvBackup_2026_12_02__003.zip.7.part.tmp"};
  // Names to be kept: no digits before ".part", no leading dot, or digits mixed with other
  // characters.
  const std::string kept[] = {dir / "out/.GarvBackup_2026_12_01__001.zip.part", dir / "out/GarvBackup_notes.zip.1.part",
                              dir / "out/.GarvBackup_2026_12_01__001.zip.12x.part"};
  for (const std::string& p : stale) WriteFileBytes(p, std::string(5000, 'p'));
  for (const std::string& p : kept) WriteFileBytes(p, "k");
  const std::string running = dir / "out/.GarvBackup_2026_12_08__001.zip.99.part";
  WriteFileBytes(running, "r");
  // An exclusive flock held by this process marks this partial archive as one still being written,
  // so it must survive.
  const int held = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  ::mkfifo((dir / "out/.GarvBackup_2026_12_01__001.zip.5.part").c_str(), 0644);

  // A named pipe with a matching name was made just before; it is not removed either.
  const TBackupResult r = CreateBackup(dir / "out/GarvBackup_2026_12_08__002.zip", Mounts(), report);
  ::close(held);
  ASSERT_TRUE(r.ok);
  for (const std::string& p : stale) {
    EXPECT_FALSE(std::filesystem::exists(p)) << p;
    // Each removed file is named in the log.
    EXPECT_TRUE(Logged("Odstraněn nedokončený archiv \"" + p + "\"")) << p;
  }
  for (const std::string& p : kept) EXPECT_TRUE(std::filesystem::exists(p)) << p;
  EXPECT_TRUE(std::filesystem::exists(running));
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "out/.GarvBackup_2026_12_01__001.zip.5.part"));
  // The archive itself, and no partial archive of its own, is left.
  EXPECT_FALSE(ReadArchive(dir / "out/GarvBackup_2026_12_08__002.zip").empty());
  size_t partial = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir / "out"))
    partial += e.path().filename().string().find(".part") != std::string::npos;
  // The new archive leaves no partial file of its own; the count is the three kept names, the
  // locked file and the pipe.
  EXPECT_EQ(partial, 5u);  // the three look-alikes, the running one and the pipe
}
