/*
 * Dumps the server engine's database with pg_dump beside the ZIP archive of the data folders, and
 * builds the texts shown afterwards. RunFullBackup makes the archive first and starts the dump
 * only when the archive succeeded. DumpServerDatabase finds pg_dump, hands it any password through
 * an owner-only temporary file and polls it for cancellation. It then gives the finished dump its
 * final name without replacing an existing file. Targets come from live settings or from a
 * settings file.
 */
#include "shell/ServerBackup.h"

#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "documents/ProgramRunner.h"
#include "exchange/BackupLog.h"
#include "settings/IniFile.h"
#include "storage/DateTime.h"
#include "storage/FileOps.h"
#include "storage/NumberText.h"
#include "storage/SystemErrorText.h"

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A file only its owner reads, removed when this goes.
class TSecretFile {
 public:
  // mkostemp replaces XXXXXX with a unique suffix and opens the new file exclusively. A failed
  // open or a short write leaves Path() empty, which the caller treats as failure.
  explicit TSecretFile(const std::string& content) {
    std::string pattern = HostTempFolder() + "garvel-pgpass-XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) return;
    path_ = pattern;
    const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    if (!written) Remove();
  }
  ~TSecretFile() { Remove(); }
  const std::string& Path() const { return path_; }

 private:
  void Remove() {
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
  }
  std::string path_;
};

}  // namespace

std::string ServerDumpName(const std::string& archive) {
  // Only a ".zip" ending is replaced, so "backup.tar" becomes "backup.tar.dump".
  return (EndsWith(archive, ".zip") ? archive.substr(0, archive.size() - 4) : archive) + ".dump";
}

std::string FindServerProgram(const std::string& name) {
  if (const char* path = std::getenv("PATH")) {
    std::string folders = path;
    size_t start = 0;
    // The "<=" also visits the empty entry after a trailing ":". That entry, like any empty one,
    // means the current folder: PATH "/usr/bin:" tries "/usr/bin/pg_dump", then "./pg_dump".
    while (start <= folders.size()) {
      const size_t end = std::min(folders.find(':', start), folders.size());
      const std::string folder = folders.substr(start, end - start);
      std::string candidate = folder.empty() ? "./" : folder;
      if (candidate.back() != '/') candidate += '/';
      candidate += name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
  }
  // Debian keeps the server's programs out of PATH unless postgresql-client
  // put its wrappers there.
  std::vector<std::filesystem::path> versions;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
    if (::access((entry.path() / "bin" / name).c_str(), X_OK) == 0) versions.push_back(entry.path());
  if (versions.empty()) return "";
  // Folder names are sorted as numbers, so "16" comes after "9", where text order would put it
  // first; the last entry is the highest-numbered one.
  std::sort(versions.begin(), versions.end(), [](const auto& a, const auto& b) {
    return std::atoi(a.filename().c_str()) < std::atoi(b.filename().c_str());
  });
  return (versions.back() / "bin" / name).string();
}

std::string PasswordFileLine(const std::string& password) {
  std::string line = "*:*:*:*:";
  for (char c : password) {
    // Example: the password a:b\c gives *:*:*:*:a\:b\\c followed by a newline.
    if (c == ':' || c == '\\') line += '\\';
    line += c;
  }
  return line + "\n";
}

TServerDumpResult DumpServerDatabase(const std::string& conninfo, const std::string& password,
                                     const std::string& dumpPath, const std::function<bool()>& cancelled) {
  TServerDumpResult result;
  const std::string program = FindServerProgram("pg_dump");
  if (program.empty()) {
    result.error = "Program pg_dump není nainstalován (balík postgresql-client); databázi na serveru nelze zálohovat.";
    return result;
  }
  std::error_code ec;
  // This runs before anything starts, so an existing file is reported rather than overwritten; the
  // link below checks again at the moment of naming.
  if (std::filesystem::exists(dumpPath, ec)) {
    result.error = "Soubor \"" + dumpPath + "\" již existuje; záloha databáze ho nepřepíše.";
    return result;
  }
  std::vector<std::string> environment;
  std::unique_ptr<TSecretFile> secret;
  if (!password.empty()) {
    secret = std::make_unique<TSecretFile>(PasswordFileLine(password));
    if (secret->Path().empty()) {
      result.error = "Pro zálohu databáze nelze vytvořit dočasný soubor ve složce " + HostTempFolder() + ".";
      return result;
    }
    environment.push_back("PGPASSFILE=" + secret->Path());
  }
  // Never a question on a terminal nobody watches.
  environment.push_back("PGCONNECT_TIMEOUT=10");
  // The partial dump lives in the same folder as the target, so the final link or rename stays
  // within one file system.
  const std::string partial = dumpPath + ".part";
  ::unlink(partial.c_str());  // a dump cut short by an earlier crash
  TSpawnedProgram dump;
  // With --no-password, pg_dump fails instead of prompting when no password reaches it.
  if (!dump.Start(program,
                  {"--format=custom", "--no-password", "--file=" + partial, "--dbname=" + conninfo}, "",
                  environment)) {
    result.error = "Program " + program + " nelze spustit.";
    return result;
  }
  // Poll returns true once pg_dump has ended; until then the cancel callback is asked about every
  // 100 ms.
  while (!dump.Poll()) {
    if (cancelled && cancelled()) {
      dump.Terminate();
      ::unlink(partial.c_str());
      result.cancelled = true;
      result.error = "Záloha databáze byla přerušena.";
      return result;
    }
    ::usleep(100 * 1000);
  }
  const TProgramRun run = dump.Result();
  if (run.exitCode != 0) {
    ::unlink(partial.c_str());
    // pg_dump's own output ends the message, with trailing line ends stripped so the message box
    // has no blank lines at its end.
    std::string said = run.output;
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    result.error = "Zálohu databáze na serveru se nepodařilo vytvořit (pg_dump skončil s kódem " +
                   DotInteger(run.exitCode) + ")" + (said.empty() ? "." : ":\n" + said);
    return result;
  }
  // The dump reaches the disk before its name says it is complete.
  if (const int fd = ::open(partial.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  // link() gives the name only if nobody took it meanwhile; a file system
  // without hard links (a FAT backup stick) gets a checked rename instead.
  bool named = ::link(partial.c_str(), dumpPath.c_str()) == 0;
  // Any other link failure, including a name that already exists, ends in an error without a
  // rename.
  if (!named && (errno == EPERM || errno == EOPNOTSUPP) && !std::filesystem::exists(dumpPath, ec))
    named = ::rename(partial.c_str(), dumpPath.c_str()) == 0;
  if (!named) {
    // errno is read before the unlink below can change it.
    const std::string why = SystemErrorText(errno);
    ::unlink(partial.c_str());
    result.error = "Zálohu databáze nelze uložit jako \"" + dumpPath + "\" (" + why + ").";
    return result;
  }
  ::unlink(partial.c_str());
  result.ok = true;
  return result;
}

TFullBackupRun RunFullBackup(const std::string& targetFolder, const std::vector<std::string>& mounts,
                             const std::string& logPath, const TBackupReport& report,
                             const TServerBackupTarget& server) {
  TFullBackupRun run;
  // On the files engine the archive is the whole backup, so RunBackup writes the log entry itself.
  if (server.conninfo.empty()) {
    run.backup = RunBackup(targetFolder, mounts, logPath, report);
    return run;
  }
  // The log path is withheld here, so the archive is logged below only once the dump has also
  // succeeded.
  run.backup = RunBackup(targetFolder, mounts, "", report);
  if (!run.backup.result.ok) return run;
  // The dump path is set before the dump runs. Ok() relies on a non-empty path to require the
  // dump's success.
  run.dump = ServerDumpName(run.backup.archive);
  if (report.log) report.log("Zálohuji databázi na serveru do souboru " + run.dump);
  if (report.progress) report.progress(-1);
  run.dumpResult = DumpServerDatabase(server.conninfo, server.password, run.dump, report.cancelled);
  if (run.dumpResult.ok && !logPath.empty()) AppendBackupLog(logPath, run.backup.archive, Now());
  return run;
}

std::string FullBackupSavedText(const TFullBackupRun& run) {
  std::string text = BackupSavedText(run.backup.archive);
  if (!run.dump.empty()) text += "\nDatabáze na serveru byla uložena do souboru \"" + run.dump + "\".";
  return text;
}

std::string FullBackupFailedText(const TFullBackupRun& run) {
  if (!run.backup.result.ok) {
    std::string text = BackupFailedText(run.backup.archive);
    // At most eight archive errors follow a blank line, and "..." marks that more were collected.
    const size_t shown = std::min<size_t>(run.backup.result.errors.size(), 8);
    if (shown > 0) text += "\n";
    for (size_t i = 0; i < shown; ++i) text += "\n" + run.backup.result.errors[i];
    if (run.backup.result.errors.size() > shown) text += "\n...";
    return text;
  }
  // The archive alone is not the backup: it stays, but is not listed.
  return run.dumpResult.error + "\n\nArchiv datových složek \"" + run.backup.archive +
         "\" byl uložen, databáze na serveru však v záloze chybí.";
}

TServerBackupTarget ServerBackupTargetOf(TStoreEngine engine, const TServerLogin& login) {
  if (engine != TStoreEngine::Server) return {};
  return {ConnInfoText(login, false), login.password};
}

TServerBackupTarget ServerBackupTargetOfFile(const std::string& iniPath) {
  TIniFile ini;
  // A missing or unreadable file gives the empty target, as for the files engine. Every key is
  // read from the [database] section with an empty default.
  if (!ini.Load(iniPath)) return {};
  TServerLogin login;
  login.host = ini.Get("database", "host", "");
  login.port = ini.Get("database", "port", "");
  login.database = ini.Get("database", "dbname", "");
  login.user = ini.Get("database", "user", "");
  login.password = ini.Get("database", "password", "");
  return ServerBackupTargetOf(EngineFromKeyText(ini.Get("database", "engine", "")), login);
}
