/*
 * Runs garvelctl as a child process through RunGarvelctl and checks its help texts and how it
 * handles bad arguments. The first test reads the command list from the top-level help. For each
 * listed command it then checks the command's own help header, its single usage line, and that an
 * unknown option is refused with status 2. The second test runs a table of bad argument lists
 * against a freshly generated database and expects status 2 and a given message each time. It ends
 * with one valid flag combination that must give status 0.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunGarvelctl.h"
#include "tests/support/TempDir.h"

namespace {

// The command names of `garvelctl --help`, with their summaries.
std::vector<std::pair<std::string, std::string>> ListedCommands(const std::string& help) {
  std::vector<std::pair<std::string, std::string>> commands;
  const std::string heading = "Příkazy:\n";
  // Parsing starts right after the heading line, so the lines listed before it are not read as
  // commands.
  std::istringstream in(help.substr(help.find(heading) + heading.size()));
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string name, summary;
    // The first word is the command name and the rest of the line, with leading blanks dropped, is
    // the summary; e.g. the line "dump   writes all" gives ("dump", "writes all").
    words >> name;
    std::getline(words >> std::ws, summary);
    commands.emplace_back(name, summary);
  }
  return commands;
}

}  // namespace

TEST(HelpCommand, EveryCommandHasItsLineAndItsOwnHelp) {
  TCtlRun help = RunGarvelctl("--help");
  ASSERT_EQ(help.status, 0) << help.out;
  const auto commands = ListedCommands(help.out);
  // Requiring at least 15 commands makes the test fail when the parse finds nothing, instead of
  // passing an empty loop.
  ASSERT_GE(commands.size(), 15u) << help.out;
  for (const auto& [name, summary] : commands) {
    SCOPED_TRACE(name);
    EXPECT_GE(summary.size(), 10u);
    TCtlRun own = RunGarvelctl(name + " --help");
    EXPECT_EQ(own.status, 0) << own.out;
    // rfind with start position 0 can only match at offset 0, so the command's help must begin
    // with exactly this line, and its summary must equal the one in the top-level list.
    EXPECT_EQ(own.out.rfind("garvelctl " + name + " - " + summary + "\n", 0), 0u) << own.out;
    EXPECT_NE(own.out.find("Použití: garvelctl " + name), std::string::npos) << own.out;
    // The usage stands once, however many forms follow it.
    EXPECT_EQ(CountLinesStartingWith(own.out, "Použití: "), 1u) << own.out;
    // An option no command has is refused before the command runs.
    TCtlRun wrong = RunGarvelctl(name + " --no-such-option");
    // Status 2 is the usage-error status expected throughout these tests.
    EXPECT_EQ(wrong.status, 2) << wrong.out;
    EXPECT_NE(wrong.out.find("neznámá volba \"--no-such-option\""), std::string::npos) << wrong.out;
  }
  // The help command and the short -h flag must print identical text.
  EXPECT_EQ(RunGarvelctl("help list").out, RunGarvelctl("list -h").out);
}

TEST(HelpCommand, WrongArgumentsEndWithStatusTwo) {
  TTempDir dir;
  const std::string db = dir / "db";
  // A small real database means the list errors below come from argument parsing, not from a
  // missing folder.
  ASSERT_EQ(RunGarvelctl("generate --vehicles 3 --records-per-vehicle 1 " + db).status, 0);
  const struct {
    std::string args;
    std::string message;
  } cases[] = {
      {"", "Příkazy:"},
      {"frob", "neznámý příkaz \"frob\""},
      {"help frob", "čekám jméno jednoho příkazu"},
      {"list " + db + " --search", "u volby --search chybí hodnota"},
      {"list " + db + " --period týden", "volba --period čeká celé číslo, ne \"týden\""},
      {"generate --vehicles 1x " + db, "volba --vehicles čeká celé číslo"},
      {"list", "Použití: garvelctl list"},
      {"check", "Použití: garvelctl check"},
  };
  // An empty argument list also ends with status 2 and prints the command list, and list and check
  // without a folder print their usage.
  for (const auto& c : cases) {
    TCtlRun run = RunGarvelctl(c.args);
    EXPECT_EQ(run.status, 2) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << "\n" << run.out;
  }
  // Flags and options with values as the usage names them.
  TCtlRun list = RunGarvelctl("list " + db + " --archived --desc --period 30 --search \"\"");
  // The empty quoted search value must be accepted as a value, unlike the bare --search in the
  // table, which is reported as missing one.
  EXPECT_EQ(list.status, 0) << list.out;
}
