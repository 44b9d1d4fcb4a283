/*
 * Installs the build into a temporary DESTDIR with cmake and checks what a desktop user would
 * meet. That covers the installed files and icons, the desktop entry's keys and Exec line, and the
 * MIME glob. It also checks that the installed programs find their own folder with no variable
 * naming it. DesktopEntry and ExecArguments read the entry as a launcher would, WaitUntil polls
 * for side effects of the started program, and TraceLogOf finds its trace file. The install test
 * is skipped when the desktop program has not been built.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "storage/Version.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

// A prefix with a blank, which the desktop entry must quote.
const std::string kPrefix = "/opt/garvel test";

// Keys are kept only inside the [Desktop Entry] group: any other group header stops collection,
// comment lines are skipped, and a later duplicate key replaces the earlier one.
std::map<std::string, std::string> DesktopEntry(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream in(text);
  bool inGroup = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') inGroup = line == "[Desktop Entry]";
    const size_t eq = line.find('=');
    if (inGroup && eq != std::string::npos && line[0] != '#') keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

// The arguments of an Exec value as a launcher splits them: the string's
// own escapes first, then quoting.
std::vector<std::string> ExecArguments(const std::string& value) {
  // First pass: \s, \n and \t become a blank, a newline and a tab, and any other escaped character
  // stands for itself, so four backslashes become two.
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char c = value[++i];
      text += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      text += value[i];
    }
  }
  std::vector<std::string> args;
  std::string current;
  // any records that a quote was seen, so an empty quoted argument "" is still kept.
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Inside quotes a backslash keeps the next character literally: the two backslashes left by
    // the first pass become one, and \$ becomes $.
    if (quoted && c == '\\' && i + 1 < text.size()) {
      current += text[++i];
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any || !current.empty()) args.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
    }
  }
  if (any || !current.empty()) args.push_back(current);
  return args;
}

bool WaitUntil(const std::function<bool()>& condition, int seconds) {
  // Polls every 100 ms, up to seconds*10 times, and then tries once more so that a condition met
  // right at the end still counts.
  for (int i = 0; i < seconds * 10; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return condition();
}

std::string TraceLogOf(const std::string& folder) {
  // Lists the folder with /bin/ls and reads the last file whose name starts with garv_trace; the
  // result is empty when there is none.
  for (const std::string& name : {std::string("garv_trace")}) {
    std::string found;
    TProgramRun ls = RunProgram({"/bin/ls", folder});
    std::istringstream in(ls.output);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(name, 0) == 0) found = ReadFileBytes(folder + "/" + line);
    if (!found.empty()) return found;
  }
  return "";
}

}  // namespace

TEST(ExecArguments, QuotingAsLaunchersReadIt) {
  using V = std::vector<std::string>;
  EXPECT_EQ(ExecArguments("/usr/bin/garvel %F"), (V{"/usr/bin/garvel", "%F"}));
  EXPECT_EQ(ExecArguments("\"/opt/a b/garvel\" %F"), (V{"/opt/a b/garvel", "%F"}));
  // Four backslashes in the value become one in the argument, and the dollar sign stays literal.
  EXPECT_EQ(ExecArguments("\"/opt/a\\\\\\\\b/\\\\$x\" %F"), (V{"/opt/a\\b/$x", "%F"}));
}

// Installs the build tree into a temporary DESTDIR and uses what was
// installed as a user and the desktop would.
TEST(Install, DestdirInstallRunsFromItsOwnProgramFolder) {
  const std::string garvelBuilt = std::string(GARVEL_BUILD_DIR) + "/bin/garvel";
  if (access(garvelBuilt.c_str(), X_OK) != 0) GTEST_SKIP() << "the desktop program is not built";
  TTempDir dir;
  const std::string dest = dir / "dest";
  // With DESTDIR, cmake installs under dest followed by the prefix, hence root below.
  TProgramRun install = RunProgram({GARVEL_CMAKE_COMMAND, "--install", GARVEL_BUILD_DIR, "--prefix", kPrefix},
                                   {{"DESTDIR", dest}});
  ASSERT_EQ(install.status, 0) << install.output;
  const std::string root = dest + kPrefix;

  for (const char* file :
       {"/bin/garvel", "/bin/garvelctl", "/share/garvel/catalogue/catalogue.txt", "/share/garvel/db_vin.txt",
        "/share/garvel/images/vehicles.jpg", "/share/applications/garvel.desktop", "/share/mime/packages/garvel.xml",
        "/share/icons/hicolor/scalable/apps/garvel.svg", "/share/garvel/help/index.html",
        "/share/garvel/help/autoform.html", "/share/garvel/help/img/autoform2.png"})
    EXPECT_TRUE(PathExists(root + file)) << file;
  // Each of these PNG icon sizes must be installed.
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string s = std::to_string(size);
    EXPECT_TRUE(PathExists(root + "/share/icons/hicolor/" + s + "x" + s + "/apps/garvel.png")) << size;
  }
  TProgramRun templates = RunProgram({"/bin/ls", root + "/share/garvel/templates"});
  EXPECT_NE(templates.output.find(".htm"), std::string::npos) << templates.output;

  // The entry: Czech texts, the Office menu, the data files it opens.
  const std::string entryPath = root + "/share/applications/garvel.desktop";
  auto entry = DesktopEntry(ReadFileBytes(entryPath));
  EXPECT_EQ(entry["Type"], "Application");
  EXPECT_EQ(entry["Name"], "Garvel");
  EXPECT_NE(entry["Comment"].find("servisní záznamy"), std::string::npos);
  // A semicolon is put in front so that Office matches only as a whole list item, whether it comes
  // first or not.
  EXPECT_NE((";" + entry["Categories"]).find(";Office;"), std::string::npos) << entry["Categories"];
  EXPECT_EQ(entry["Icon"], "garvel");
  EXPECT_EQ(entry["MimeType"], "application/x-garvel-exchange;");
  EXPECT_EQ(entry["TryExec"], kPrefix + "/bin/garvel");
  const std::vector<std::string> exec = ExecArguments(entry["Exec"]);
  // The blank in kPrefix must survive as part of one argument, which holds only if Exec quotes the
  // path.
  ASSERT_EQ(exec, (std::vector<std::string>{kPrefix + "/bin/garvel", "%F"})) << entry["Exec"];
  // Validation and the MIME database step run only where those tools are installed.
  if (access("/usr/bin/desktop-file-validate", X_OK) == 0) {
    TProgramRun valid = RunProgram({"/usr/bin/desktop-file-validate", entryPath});
    EXPECT_EQ(valid.status, 0) << valid.output;
    EXPECT_EQ(valid.output, "");
  }
  // The type's glob, as the desktop's MIME database takes it in.
  const std::string mimeXml = ReadFileBytes(root + "/share/mime/packages/garvel.xml");
  EXPECT_NE(mimeXml.find("<mime-type type=\"application/x-garvel-exchange\">"), std::string::npos);
  if (access("/usr/bin/update-mime-database", X_OK) == 0) {
    TProgramRun mime = RunProgram({"/usr/bin/update-mime-database", root + "/share/mime"});
    EXPECT_EQ(mime.status, 0) << mime.output;
    // update-mime-database writes globs2 from the package XML; the .cgarv glob must be listed
    // there for the type.
    EXPECT_NE(ReadFileBytes(root + "/share/mime/globs2").find(":application/x-garvel-exchange:*.cgarv"),
              std::string::npos);
  }

  // No variable tells the installed programs where they are.
  const TEnvChanges env = {{"GARVEL_PROGRAM_DIR", kUnsetVariable},
                           {"GARVEL_USER_DATA", dir / "data"},
                           {"GARVEL_COMMON_DATA", dir / "no-common"},
                           {"GARVEL_RUNTIME_DIR", dir / "run"},
                           {"QT_QPA_PLATFORM", "offscreen"}};
  TProgramRun version = RunProgram({root + "/bin/garvelctl", "--version"}, env);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("garvelctl ") + kGarvelVersion + "\n");
  TProgramRun paths = RunProgram({root + "/bin/garvelctl", "paths"}, env);
  // paths must report the installed share folder as mounted, found from the program's own
  // location.
  EXPECT_NE(paths.output.find("Mount \"" + root + "/share/garvel/\""), std::string::npos) << paths.output;

  // Started from the entry's Exec line with a received file, as a double
  // click would: the program, installed under DESTDIR, fills the empty data
  // folder's catalogue from its program folder and takes the file in (this
  // one is damaged, so the refusal is logged; the log is in Windows-1250,
  // hence the plain name).
  const std::string received = dir / "prijaty soubor.cgarv";
  // Content that is not XML makes this a damaged file.
  WriteFileBytes(received, "není to XML");
  std::vector<std::string> argv;
  // %F becomes the received file, and dest is put in front of the program path, since Exec names
  // it without DESTDIR.
  for (const std::string& a : exec) argv.push_back(a == "%F" ? received : a == exec[0] ? dest + a : a);
  const pid_t garvel = StartProgram(argv, env, dir / "garvel-output.txt");
  ASSERT_GT(garvel, 0);
  const std::string data = dir / "data/";
  // The catalogue data file growing past 1024 bytes shows it was filled from the program folder.
  EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(data + "db_manufac.dat").size() > 1024; }, 60))
      << ReadFileBytes(dir / "garvel-output.txt");
  EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(data + "errlog.txt").find(received) != std::string::npos; }, 60))
      << ReadFileBytes(data + "errlog.txt") << ReadFileBytes(dir / "garvel-output.txt");
  EXPECT_NE(TraceLogOf(data).find("Mount \"" + root + "/share/garvel/\""), std::string::npos) << TraceLogOf(data);
  // A result of -1 from WaitForProgram with 0 means the program is still running; it is then
  // stopped.
  EXPECT_EQ(WaitForProgram(garvel, 0), -1) << "the program ended";
  StopProgram(garvel);
}
