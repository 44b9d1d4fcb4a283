// garvelctl server-import / server-export: a data folder's stores onto an
// empty database on a server, and the stores of a server back into a new
// data folder.
#include <chrono>
#include <cstdio>

#include "app/garvelctl/Args.h"
#include "app/garvelctl/Commands.h"
#include "shell/ServerTransfer.h"
#include "storage/NumberText.h"
#include "storage/ServerConnection.h"

namespace {

// Elapsed seconds as a double from the steady clock, used both for progress lines and for the
// final summary.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// --progress: a line per percent, with the seconds since the start.
TTransferReport Report(const TArgs& args, std::chrono::steady_clock::time_point start, int& shown) {
  // Each log line is flushed at once, so it appears immediately even when stdout is a pipe or a
  // file.
  TTransferReport report;
  report.log = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  // Progress is only reported with --progress. A fraction of 0.347 gives 34 %, and further calls
  // within 34 print nothing. shown starts at -1 in the caller, so 0 % is printed once, and the
  // lambda keeps a reference to shown, which lives in the caller.
  if (args.Has("--progress"))
    report.progress = [start, &shown](double fraction) {
      const int percent = static_cast<int>(fraction * 100);
      if (percent == shown) return;
      shown = percent;
      std::printf("Průběh: %d %% (%s s)\n", percent, DotFixed(SecondsSince(start), 2).c_str());
      std::fflush(stdout);
    };
  return report;
}

// On failure only the error goes to stderr, with exit 1. On success one line gives the counts of
// records and texts and the elapsed seconds.
int Finish(const TTransferResult& r, const std::string& done, std::chrono::steady_clock::time_point start) {
  if (!r.ok) {
    std::fprintf(stderr, "%s\n", r.error.c_str());
    return 1;
  }
  std::printf("%s (záznamů: %s, textů: %s, %s s)\n", done.c_str(), DotInteger(r.records).c_str(),
              DotInteger(r.texts).c_str(), DotFixed(SecondsSince(start), 2).c_str());
  return 0;
}

int CmdServerImport(int argc, char** argv) {
  TArgs args(argc, argv, {});
  // Order: the folder first, then the connection text.
  if (args.positional.size() != 2) throw ECtlUsage("čekám SLOŽKU a údaje o připojení k serveru");
  const auto start = std::chrono::steady_clock::now();
  try {
    // Opening the connection can throw EServerError, which is printed and ends with exit 1.
    // ECtlUsage and other exceptions pass on to the caller.
    TServerConnection connection(args.positional[1]);
    int shown = -1;
    const TTransferResult r = ImportFolderToServer(args.positional[0], connection, Report(args, start, shown));
    return Finish(r, "Převedeno na server " + connection.Display(), start);
  } catch (const EServerError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

int CmdServerExport(int argc, char** argv) {
  TArgs args(argc, argv, {});
  // Order is the reverse of server-import: the connection first, then the new folder.
  if (args.positional.size() != 2) throw ECtlUsage("čekám údaje o připojení k serveru a novou SLOŽKU");
  const auto start = std::chrono::steady_clock::now();
  try {
    TServerConnection connection(args.positional[0]);
    int shown = -1;
    const TTransferResult r = ExportServerToFolder(connection, args.positional[1], Report(args, start, shown));
    return Finish(r, "Zapsáno do složky " + args.positional[1], start);
  } catch (const EServerError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

// Both registrations are static objects in this file's unnamed namespace, so each command is
// registered while the program starts.
const TCtlRegistration kRegisterServerImport(
    "server-import", "převede data složky do prázdné databáze na serveru PostgreSQL",
    "[--progress] SLOŽKA PŘIPOJENÍ", CmdServerImport,
    "PŘIPOJENÍ je text pro libpq, např. \"host=recepce dbname=garvel user=garvel\"; heslo patří do ~/.pgpass,\n"
    "ne na příkazový řádek. Databáze musí být prázdná; vše se převádí jednou transakcí, takže chyba\n"
    "nebo přerušení na serveru nenechá nic. Program Garvel nesmí mít složku otevřenou.");
const TCtlRegistration kRegisterServerExport(
    "server-export", "zapíše data z databáze na serveru do nové datové složky",
    "[--progress] PŘIPOJENÍ SLOŽKA", CmdServerExport,
    "SLOŽKA nesmí existovat (nebo musí být prázdná); soubory se zapisují do dočasné složky vedle ní\n"
    "a teprve hotové dostanou její jméno.");

}  // namespace
