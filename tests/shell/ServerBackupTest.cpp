/*
 * Tests backing up the server database through pg_dump. TFakeDump writes a shell script named
 * pg_dump into a temporary folder and puts that folder first on PATH; the script records its
 * arguments and the contents, mode and path of any PGPASSFILE, then writes a dump according to
 * FAKE_DUMP_MODE. The tests check that the password reaches pg_dump only through a private file
 * removed after the run, that the dump is written under a ".part" name and shows up under its
 * final name only on success, and that failed, cancelled or blocked runs leave nothing behind. The
 * last test reads the connection target from garvconf.ini.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/ServerBackup.h"
#include "tests/support/TempDir.h"

namespace {

// A stand-in pg_dump first on PATH: it writes down its arguments and the
// password file it was given, then behaves as told by $FAKE_DUMP_MODE.
class TFakeDump {
 public:
  TFakeDump() {
    // The script finds the output path in its --file= argument; "fail" writes a partial file and
    // exits 1 with a server error on stderr, "slow" writes a partial file and sleeps so the caller
    // has to stop it, and any other mode writes a complete dump.
    WriteFileBytes(dir / "pg_dump",
                   "#!/bin/sh\n"
                   "printf '%s\\n' \"$@\" > \"" + dir / "argv" + "\"\n"
                   "if [ -n \"$PGPASSFILE\" ]; then cat \"$PGPASSFILE\" > \"" + dir / "passfile" + "\";\n"
                   "  stat -c %a \"$PGPASSFILE\" > \"" + dir / "passmode" + "\"; echo \"$PGPASSFILE\" > \"" + dir / "passpath" + "\"; fi\n"
                   "for a; do case \"$a\" in --file=*) out=\"${a#--file=}\";; esac; done\n"
                   "case \"$FAKE_DUMP_MODE\" in\n"
                   "  fail) printf 'half' > \"$out\"; echo 'pg_dump: error: connection to server failed: FATAL:  database \"x\" does not exist' >&2; exit 1;;\n"
                   "  slow) printf 'half' > \"$out\"; sleep 30;;\n"
                   "  *) printf 'PGDMP dump' > \"$out\";;\n"
                   "esac\n");
    // Mode 0755 makes the script executable, so a PATH lookup finds it.
    chmod((dir / "pg_dump").c_str(), 0755);
    // getenv returns null when PATH is unset, hence the empty fallback.
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.Path() + ":" + oldPath_).c_str(), 1);
  }
  // PATH and FAKE_DUMP_MODE are restored so that later tests in the same process see the usual
  // environment.
  ~TFakeDump() {
    setenv("PATH", oldPath_.c_str(), 1);
    unsetenv("FAKE_DUMP_MODE");
  }
  TTempDir dir;

 private:
  std::string oldPath_;
};

}  // namespace

TEST(ServerBackup, PgDumpGetsThePasswordOnlyThroughAPrivateFile) {
  TFakeDump fake;
  TTempDir target;
  // The lookup goes through PATH, so it has to find the script in fake.dir first.
  EXPECT_EQ(FindServerProgram("pg_dump"), fake.dir / "pg_dump");
  const std::string dump = ServerDumpName(target / "GarvBackup_2026_12_08__001.zip");
  EXPECT_EQ(dump, target / "GarvBackup_2026_12_08__001.dump");
  const TServerDumpResult r =
      DumpServerDatabase("host='recepce' dbname='garvel' user='dilna'", "ta:j\\ne heslo", dump);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(ReadFileBytes(dump), "PGDMP dump");
  EXPECT_FALSE(PathExists(dump + ".part"));
  const std::string argv = ReadFileBytes(fake.dir / "argv");
  EXPECT_EQ(argv, "--format=custom\n--no-password\n--file=" + dump + ".part\n" +
                      "--dbname=host='recepce' dbname='garvel' user='dilna'\n");
  EXPECT_EQ(argv.find("heslo"), std::string::npos);
  // The password file uses wildcards for host, port, database and user, with ":" and "\" escaped
  // as the .pgpass format requires.
  EXPECT_EQ(ReadFileBytes(fake.dir / "passfile"), "*:*:*:*:ta\\:j\\\\ne heslo\n");
  EXPECT_EQ(ReadFileBytes(fake.dir / "passmode"), "600\n");
  std::string passPath = ReadFileBytes(fake.dir / "passpath");
  // echo adds a trailing newline, which is dropped before the path is checked.
  passPath.pop_back();
  EXPECT_FALSE(PathExists(passPath));  // gone with the run

  // Without a password pg_dump finds its own (~/.pgpass): no file is made.
  std::remove((fake.dir / "passfile").c_str());
  TTempDir other;
  // With an empty password no PGPASSFILE is set, so the script writes no passfile.
  ASSERT_TRUE(DumpServerDatabase("dbname='garvel'", "", other / "a.dump").ok);
  EXPECT_FALSE(PathExists(fake.dir / "passfile"));
}

TEST(ServerBackup, AFailedOrStoppedDumpLeavesNothingAndAnExistingFileIsKept) {
  TFakeDump fake;
  TTempDir target;
  setenv("FAKE_DUMP_MODE", "fail", 1);
  TServerDumpResult r = DumpServerDatabase("dbname='x'", "", target / "a.dump");
  EXPECT_FALSE(r.ok);
  // The error carries both the exit code and pg_dump's own stderr text.
  EXPECT_NE(r.error.find("pg_dump skončil s kódem 1"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("database \"x\" does not exist"), std::string::npos) << r.error;
  EXPECT_FALSE(PathExists(target / "a.dump"));
  EXPECT_FALSE(PathExists(target / "a.dump.part"));

  setenv("FAKE_DUMP_MODE", "slow", 1);
  int asked = 0;
  // The cancel callback answers false twice and true on its third call, and the partial .part file
  // must be removed.
  r = DumpServerDatabase("dbname='x'", "", target / "b.dump", [&] { return ++asked > 2; });
  EXPECT_TRUE(r.cancelled);
  EXPECT_FALSE(PathExists(target / "b.dump"));
  EXPECT_FALSE(PathExists(target / "b.dump.part"));

  unsetenv("FAKE_DUMP_MODE");
  WriteFileBytes(target / "c.dump", "older backup");
  // The script runs in its succeeding mode here, yet the call must still fail with c.dump already
  // present, leaving the older file as it was.
  r = DumpServerDatabase("dbname='x'", "", target / "c.dump");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(ReadFileBytes(target / "c.dump"), "older backup");
}

TEST(ServerBackup, TheFoldersSettingsSayWhetherThereIsADatabaseToDump) {
  TTempDir folder;
  // A missing file or engine=files gives an empty conninfo, meaning there is no server database to
  // dump.
  EXPECT_EQ(ServerBackupTargetOfFile(folder / "garvconf.ini").conninfo, "");
  WriteFileBytes(folder / "garvconf.ini", "[database]\r\nengine=files\r\nhost=recepce\r\ndbname=garvel\r\n");
  EXPECT_EQ(ServerBackupTargetOfFile(folder / "garvconf.ini").conninfo, "");
  WriteFileBytes(folder / "garvconf.ini",
                 "[database]\r\nengine=server\r\nhost=recepce\r\ndbname=garvel\r\nuser=dilna\r\npassword=x'y\r\n");
  const TServerBackupTarget t = ServerBackupTargetOfFile(folder / "garvconf.ini");
  // Values are single-quoted, connect_timeout='10' is added, and the password is returned apart
  // from conninfo without quoting.
  EXPECT_EQ(t.conninfo, "host='recepce' dbname='garvel' user='dilna' connect_timeout='10'");
  EXPECT_EQ(t.password, "x'y");
}
