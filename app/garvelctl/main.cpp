// garvelctl: the command-line tool over the same core as the desktop program.
#include <cstdio>
#include <cstring>
#include <string>

#include <algorithm>
#include <vector>

#include "app/garvelctl/Commands.h"
#include "app/garvelctl/DatabaseFolder.h"
#include "storage/SaveStages.h"
#include "storage/Version.h"

namespace {

// Writes the message, then the usage text and the hint on one line, to standard error. It returns
// 2, the status used here for any wrong command line, as against 1 for a command that ran and
// failed.
int UsageError(const std::string& message, const std::string& usage, const std::string& helpHint) {
  std::fprintf(stderr, "%s\n%s%s\n", message.c_str(), usage.c_str(), helpHint.c_str());
  return 2;
}

// argc and argv are the command's own arguments, without the program and command names. A help
// option anywhere wins, so even a malformed line that asks for help exits with 0. Otherwise
// CheckOptions runs before c.run. ECtlUsage from either gives status 2 and the usage lines; any
// other std::exception gives status 1 and only its message.
int RunCommand(const TCtlCommand& c, int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (IsHelpOption(argv[i])) {
      std::fputs(CtlCommandHelp(c).c_str(), stdout);
      return 0;
    }
  }
  const std::string hint = "Nápověda: garvelctl " + c.name + " --help";
  try {
    CheckOptions(c, argc, argv);
    return c.run(argc, argv);
  } catch (const ECtlUsage& e) {
    return UsageError("garvelctl " + c.name + ": " + e.what(), CtlUsageLines(c), hint);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "garvelctl %s: %s\n", c.name.c_str(), e.what());
    return 1;
  }
}

// The commands that work on the stores of a data folder, and where their
// folder argument goes when `--server` stands for it: the current folder
// then keeps the settings and the documents.
enum class TFolderAt { None, First, Second, Last };

// repair, bench, generate and backup get None whatever their usage says. stats puts the folder
// second and import puts it last. For every other command, a usage text beginning with "SLOŽKA"
// (rfind at position 0 is a prefix test) puts it first.
TFolderAt FolderArgument(const TCtlCommand& c) {
  if (c.name == "repair" || c.name == "bench" || c.name == "generate" || c.name == "backup") return TFolderAt::None;
  if (c.name == "stats") return TFolderAt::Second;
  if (c.name == "import") return TFolderAt::Last;
  return c.usage.rfind("SLOŽKA", 0) == 0 ? TFolderAt::First : TFolderAt::None;
}

// Example: `--server "host=x" stats A` leaves args {A}; stats is Second, so "." goes in at min(1,
// 1) = 1, giving {A, "."}. With no arguments, min(1, 0) = 0 keeps the insert inside the vector.
int RunOnServer(int argc, char** argv) {
  // garvelctl --server CONNINFO COMMAND ARGS...
  if (argc < 4) return UsageError("garvelctl --server: čekám údaje o připojení a příkaz", "",
                                  "Použití: garvelctl --server \"host=… dbname=…\" PŘÍKAZ …");
  // The connection text goes into the shared setting before the command runs, so the command reads
  // it from there.
  CtlServerConninfo() = argv[2];
  const TCtlCommand* c = FindCtlCommand(argv[3]);
  if (!c) return UsageError("garvelctl: neznámý příkaz \"" + std::string(argv[3]) + "\"", "", "Seznam příkazů: garvelctl --help");
  const TFolderAt at = FolderArgument(*c);
  if (at == TFolderAt::None)
    return UsageError("garvelctl --server: příkaz " + c->name + " pracuje jen s datovou složkou", "", "");
  std::vector<char*> args(argv + 4, argv + argc);
  // It is static so the pointer stays valid while args is used, and it is a char array because
  // argv entries are char*.
  static char current[] = ".";
  const bool help = std::any_of(args.begin(), args.end(), [](const char* a) { return IsHelpOption(a); });
  // With help asked for, the arguments stay as typed, so the help printed is the command's own.
  if (!help) {
    if (at == TFolderAt::First) args.insert(args.begin(), current);
    else if (at == TFolderAt::Second) args.insert(args.begin() + std::min<size_t>(1, args.size()), current);
    else args.push_back(current);
  }
  // Server runs always make saves durable, unlike the local path, which skips this for generate
  // and bench.
  SetDurableSaves(true);
  return RunCommand(*c, static_cast<int>(args.size()), args.data());
}

}  // namespace

int main(int argc, char** argv) {
  // --server is recognised only as the first argument, before any other option or command.
  if (argc >= 2 && std::string(argv[1]) == "--server") return RunOnServer(argc, argv);
  if (argc < 2) {
    std::fputs(CtlOverview().c_str(), stderr);
    return 2;
  }
  const std::string first = argv[1];
  if (IsHelpOption(first)) {
    std::fputs(CtlOverview().c_str(), stdout);
    return 0;
  }
  if (first == "--version") {
    std::printf("garvelctl %s\n", kGarvelVersion);
    return 0;
  }
  if (first == "help") {
    if (argc == 2) {
      std::fputs(CtlOverview().c_str(), stdout);
      return 0;
    }
    // Exactly one command name is accepted; extra names or an unknown name give a usage error.
    const TCtlCommand* c = argc == 3 ? FindCtlCommand(argv[2]) : nullptr;
    if (!c) return UsageError("garvelctl help: čekám jméno jednoho příkazu", "", "Seznam příkazů: garvelctl --help");
    std::fputs(CtlCommandHelp(*c).c_str(), stdout);
    return 0;
  }
  // Saves survive a power cut in order, except where test data is made in
  // bulk or speed is measured.
  SetDurableSaves(first != "generate" && first != "bench");
  // argv + 2 drops the program and command names, as RunCommand expects.
  if (const TCtlCommand* c = FindCtlCommand(first)) return RunCommand(*c, argc - 2, argv + 2);
  return UsageError("garvelctl: neznámý příkaz \"" + first + "\"", "", "Seznam příkazů: garvelctl --help");
}
