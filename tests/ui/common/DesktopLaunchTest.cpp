#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/RecordingNotifier.h"
#include "tests/support/TempDir.h"
#include "tests/ui/TestApplication.h"
#include "ui/common/DesktopLaunch.h"
#include "ui/common/QtDesktop.h"

// An opener that fails at once is a refusal (a reminder must not count as
// mailed); one that succeeds, or is still running when we stop waiting, took
// the address.
TEST(DesktopLaunch, AnOpenersEarlyErrorIsARefusal) {
  TestApplication();
  struct TCase {
    const char* program;
    std::vector<std::string> arguments;
    TLaunchResult expected;
  };
  const TCase cases[] = {
      {"false", {}, TLaunchResult::Refused},
      {"sh", {"-c", "exit 3"}, TLaunchResult::Refused},
      {"true", {}, TLaunchResult::Accepted},
      {"sleep", {"5"}, TLaunchResult::Accepted},
      {"garvel-no-such-opener", {}, TLaunchResult::NotStarted},
  };
  for (const TCase& c : cases) EXPECT_EQ(LaunchAndCheck(c.program, c.arguments, 300), c.expected) << c.program;
}

// A document the desktop has no program for is reported, so the caller can
// say so instead of the user waiting for an invoice that never shows.
TEST(QtDesktop, ADocumentNoProgramOpensIsNotReportedAsOpened) {
  TestApplication();
  TTempDir bin;
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.Path() + ":" + oldPath).c_str(), 1);
  TQtDesktop desktop;
  for (int code : {3, 0}) {
    WriteFileBytes(bin / "xdg-open", "#!/bin/sh\nexit " + std::to_string(code) + "\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    EXPECT_EQ(desktop.OpenDocument(bin / "faktura.PDF"), code == 0) << code;
    EXPECT_EQ(desktop.OpenUrl("https://example.cz/"), code == 0) << code;
  }
  ::setenv("PATH", oldPath.c_str(), 1);
}

// Replacing an existing file is asked in our own box, which shows a long
// name whole; "Ne" goes back to the chooser at that file, and a new name or
// a cancel asks nothing.
TEST(QtDesktop, ReplacingAnExistingFileIsAskedInOurOwnBox) {
  TestApplication();
  TTempDir dir;
  const std::string longName = dir / (std::string(120, 'x') + " Škoda Octavia Combi 1.6 TDI „Novák“.cgarv");
  WriteFileBytes(longName, "old");
  const std::string fresh = dir / "novy.cgarv";

  struct TCase {
    std::vector<std::string> chosen;  // what the chooser answers, in turn
    std::vector<TMsgAnswer> answers;  // the user's answers to our question
    std::string expected;
    std::vector<std::string> startsSeen;
    size_t questions;
  };
  const TCase cases[] = {
      {{longName}, {TMsgAnswer::Yes}, longName, {"start"}, 1},
      {{longName, fresh}, {TMsgAnswer::No}, fresh, {"start", longName}, 1},
      {{longName, ""}, {TMsgAnswer::No}, "", {"start", longName}, 1},
      {{fresh}, {}, fresh, {"start"}, 0},
      {{""}, {}, "", {"start"}, 0},
  };
  for (const TCase& c : cases) {
    TRecordingNotifier notifier;
    for (TMsgAnswer a : c.answers) notifier.Script({a});
    std::vector<std::string> starts;
    size_t next = 0;
    const std::string got = ChooseSaveFile(
        [&](const std::string& at) {
          starts.push_back(at);
          return next < c.chosen.size() ? c.chosen[next++] : std::string();
        },
        "start");
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(starts, c.startsSeen);
    ASSERT_EQ(notifier.shown.size(), c.questions);
    if (c.questions) {
      EXPECT_NE(notifier.shown[0].text.find(longName), std::string::npos);
      EXPECT_EQ(notifier.shown[0].buttons, unsigned(mbYesNo));
      EXPECT_EQ(notifier.shown[0].defaultAnswer, TMsgAnswer::No);
    }
  }
  EXPECT_EQ(ReadFileBytes(longName), "old");
}
