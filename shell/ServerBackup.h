#pragma once
// The database half of a backup on the server engine: the ZIP archive keeps
// the data folders (documents, attachments, templates, settings) as ever,
// and pg_dump writes the server's database beside it, named after the
// archive. Restoring is pg_restore into an empty database (see README).
//
// pg_dump is started with an argument vector that never holds the password:
// a password from the settings reaches it through a temporary password file
// (PGPASSFILE, readable by the user only, removed at the end); without one,
// pg_dump reads ~/.pgpass as the program does.

#include <functional>
#include <string>
#include <vector>

#include "exchange/BackupRun.h"
#include "settings/ServerSettings.h"

// "…/GarvBackup_2026_12_08__001.zip" -> "…/GarvBackup_2026_12_08__001.dump".
std::string ServerDumpName(const std::string& archive);

// pg_dump (or pg_restore, psql …) on PATH, else from the newest
// /usr/lib/postgresql/<version>/bin; "" when there is none.
std::string FindServerProgram(const std::string& name);

// One line of a password file matching any server: "*:*:*:*:" and the
// password with ":" and "\" escaped as the file's format wants.
std::string PasswordFileLine(const std::string& password);

struct TServerDumpResult {
  bool ok = false;
  bool cancelled = false;
  std::string error;  // Czech, with pg_dump's own words; never the password
};

// Writes the whole database of `conninfo` (which must not hold a password;
// `password` may be empty) to `dumpPath` in pg_dump's custom format. The
// dump is written under a temporary name in the same folder and renamed when
// pg_dump has finished well; an existing file is never replaced.
// `cancelled`, asked every 100 ms while pg_dump works, stops it (and the
// partial dump is removed).
TServerDumpResult DumpServerDatabase(const std::string& conninfo, const std::string& password,
                                     const std::string& dumpPath, const std::function<bool()>& cancelled = {});

// Where the stores of the backed-up folder are: an empty conninfo for the
// files engine (the archive is then the whole backup).
struct TServerBackupTarget {
  std::string conninfo;  // without the password
  std::string password;
};

// The target of a folder whose settings are `engine` and `login` (nothing on
// the files engine).
TServerBackupTarget ServerBackupTargetOf(TStoreEngine engine, const TServerLogin& login);
// The same from a settings file (garvconf.ini, host path); a missing file is
// the files engine.
TServerBackupTarget ServerBackupTargetOfFile(const std::string& iniPath);

struct TFullBackupRun {
  TBackupRun backup;
  std::string dump;  // the dump's path; "" on the files engine
  TServerDumpResult dumpResult;
  bool Ok() const { return backup.result.ok && (dump.empty() || dumpResult.ok); }
  bool Cancelled() const { return backup.result.cancelled || dumpResult.cancelled; }
};

// RunBackup, then on the server engine the dump named after the archive.
// The backup log lists the archive only when both are complete.
TFullBackupRun RunFullBackup(const std::string& targetFolder, const std::vector<std::string>& mounts,
                             const std::string& logPath, const TBackupReport& report,
                             const TServerBackupTarget& server);
// What the user is told: the archive, and the dump when there is one.
std::string FullBackupSavedText(const TFullBackupRun& run);
// Why it failed (the archive's errors, at most eight, or the dump's).
std::string FullBackupFailedText(const TFullBackupRun& run);
