#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "servicebook/Stk.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"
#include "tests/ui/TestApplication.h"
#include "ui/common/HelpKey.h"
#include "ui/common/SelectItems.h"
#include "ui/common/ZmenaForm.h"
#include "ui/servicebook/StkForm.h"
#include "ui/shell/AboutForm.h"

namespace fs = std::filesystem;

namespace {

const fs::path kGuide = fs::path(GARVEL_SOURCE_DATA_DIR) / "help";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::vector<std::string> out;
  for (std::sregex_iterator i(text.begin(), text.end(), pattern), end; i != end; ++i) out.push_back((*i)[1]);
  return out;
}

// The guide where the program looks for it: the program folder.
class HelpKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallHelpKeys(TestApplication());
    fs::create_directories(Guide());
    fs::copy(kGuide, Guide(), fs::copy_options::recursive);
  }
  fs::path Guide() const { return fs::path(fs.dir.Path()) / "no-program" / "help"; }
  std::string UrlOf(const std::string& page) const {
    return "file://" + (Guide() / page).string();
  }
  // F1 pressed in the widget, as the user presses it.
  void PressF1(QWidget* w) {
    w->show();
    QTest::keyClick(w, Qt::Key_F1);
  }

  TTestFileSystems fs;
  TRecordingDesktop desktop;
  TRecordingNotifier notifier;
};

}  // namespace

// Every window of the program has its line, and every line a page of the
// guide that exists, with the part it names; the guide's own links and
// pictures lead somewhere.
TEST(HelpPages, EveryWindowHasAnExistingPage) {
  const std::regex windowClass(R"re(class\s+(T\w+)\s*:\s*public\s+Q(?:Dialog|MainWindow|Widget)\b)re");
  // Widgets that are parts of a window, not windows of their own.
  const std::set<std::string> parts = {"TDocumentNumberBox", "TVehicleListPanel", "TCustomerHistoryPanel"};
  std::set<std::string> windows;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(GARVEL_SOURCE_DATA_DIR) / ".." / "ui"))
    if (entry.path().extension() == ".h")
      for (const std::string& name : Matches(ReadText(entry.path()), windowClass))
        if (!parts.count(name)) windows.insert(name);
  ASSERT_GT(windows.size(), 30u);
  std::set<std::string> listed;
  for (const auto& [name, file] : WindowHelpPages()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(windows.count(name)) << "no such window";
    EXPECT_TRUE(listed.insert(name).second) << "listed twice";
    if (file.empty()) continue;  // the page of the window it belongs to
    const std::string page = file.substr(0, file.find('#'));
    ASSERT_TRUE(fs::is_regular_file(kGuide / page)) << page;
    if (file.find('#') != std::string::npos) {
      EXPECT_NE(ReadText(kGuide / page).find("id=\"" + file.substr(file.find('#') + 1) + "\""), std::string::npos)
          << file;
    }
  }
  for (const std::string& name : windows) EXPECT_TRUE(listed.count(name)) << name << " has no help page";

  const std::regex link(R"re(href="([^"#:]+\.html)(?:#([^"]+))?")re"), picture(R"re(src="([^"]+)")re");
  for (const auto& entry : fs::directory_iterator(kGuide)) {
    if (entry.path().extension() != ".html") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string text = ReadText(entry.path());
    EXPECT_NE(text.find("<meta charset=\"utf-8\">"), std::string::npos);
    for (std::sregex_iterator i(text.begin(), text.end(), link), end; i != end; ++i) {
      const std::string target = (*i)[1];
      ASSERT_TRUE(fs::is_regular_file(kGuide / target)) << target;
      if ((*i)[2].matched) {
        EXPECT_NE(ReadText(kGuide / target).find("id=\"" + (*i)[2].str() + "\""), std::string::npos)
            << target << "#" << (*i)[2].str();
      }
    }
    for (const std::string& src : Matches(text, picture)) EXPECT_TRUE(fs::is_regular_file(kGuide / src)) << src;
  }
  EXPECT_TRUE(fs::is_regular_file(kGuide / "index.html"));
}

TEST_F(HelpKeyTest, F1OpensTheWindowsPageLocally) {
  // A window with its own part of a page.
  TStkRequest request;
  request.today = EncodeDate(2026, 12, 13);
  TStkForm stk(request);
  PressF1(stk.CategoryBox());
  // A helper window takes the page of the window it belongs to.
  TfSelectItems columns("Zvolte sloupce", "", {"Popis", "Cena"}, {true, false}, &stk);
  PressF1(&columns);
  // The main window's companions without a page of their own: the contents.
  TAboutForm about;
  PressF1(&about);
  // A window given a page of its own.
  TAboutForm own;
  InstallHelpKey(&own, "backup.html#postup");
  PressF1(&own);
  ASSERT_EQ(desktop.urls, (std::vector<std::string>{UrlOf("autoform.html#stk"), UrlOf("autoform.html#stk"),
                                                     UrlOf("index.html"), UrlOf("backup.html#postup")}));
  EXPECT_TRUE(notifier.shown.empty());

  // A page missing from the guide: its contents.
  fs::remove(Guide() / "autoform.html");
  PressF1(&stk);
  EXPECT_EQ(desktop.urls.back(), UrlOf("index.html"));
  // A text window of its own (no parent): the contents too.
  TZmenaForm text("Poznámka", "", false);
  PressF1(text.Memo());
  EXPECT_EQ(desktop.urls.back(), UrlOf("index.html"));
  EXPECT_EQ(desktop.urls.size(), 6u);
  EXPECT_TRUE(notifier.shown.empty());

  // No guide at all: said so, nothing opened.
  fs::remove_all(Guide());
  PressF1(&stk);
  EXPECT_EQ(desktop.urls.size(), 6u);
  ASSERT_EQ(notifier.Texts(), std::vector<std::string>{"Nápověda není k dispozici."});
  EXPECT_EQ(notifier.shown[0].caption, "Chyba");
}

TEST_F(HelpKeyTest, AGuideNoProgramOpensIsReported) {
  desktop.accept = false;
  OpenHelpPage("addtocardb.html#engine");
  ASSERT_EQ(desktop.urls, std::vector<std::string>{UrlOf("addtocardb.html#engine")});
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_NE(notifier.Texts()[0].find((Guide() / "addtocardb.html").string()), std::string::npos);
  // A name that would leave the guide's folder opens the contents.
  desktop.accept = true;
  OpenHelpPage("../help/index.html");
  OpenHelpPage("/etc/passwd");
  EXPECT_EQ(desktop.urls.back(), UrlOf("index.html"));
  EXPECT_EQ(desktop.urls.size(), 3u);
}
