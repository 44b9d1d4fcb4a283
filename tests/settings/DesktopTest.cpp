#include "settings/Desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/TempDir.h"

// Arguments reach the program as they are: no shell splits or expands them.
TEST(RunAndWait, PassesArgumentsLiterallyAndGivesTheExitStatus) {
  EXPECT_EQ(RunAndWait("test", {"a; rm -rf $HOME", "=", "a; rm -rf $HOME"}), 0);
  EXPECT_EQ(RunAndWait("test", {"*", "=", "x"}), 1);
  EXPECT_EQ(RunAndWait("false", {}), 1);
  EXPECT_EQ(RunAndWait("/nonexistent/garvel-no-such-program", {}), -1);
}

// The mail program gets the file through xdg-email's own options, each value
// one argument, with plain line feeds in the text.
TEST(ComposeEmailWithAttachment, StartsXdgEmailWithAnArgumentVector) {
  TTempDir dir;
  const std::string script = dir / "xdg-email";
  WriteFileBytes(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\" >> \"$0.args\"; done\nexit ${XDG_STANDIN_EXIT:-0}\n");
  chmod(script.c_str(), 0700);
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  setenv("PATH", (dir.Path() + ":" + savedPath).c_str(), 1);
  TXdgDesktop desktop;
  EXPECT_TRUE(desktop.ComposeEmailWithAttachment("jan@example.cz", "Servisní záznam; $(id)", "Dobrý den,\r\n\r\njá",
                                                 "/tmp/a b.cgarv"));
  EXPECT_EQ(ReadFileBytes(script + ".args"),
            "--utf8|--subject|Servisní záznam; $(id)|--body|Dobrý den,\n\njá|--attach|/tmp/a b.cgarv|jan@example.cz|");
  // A failing mail program is no success; an address that reads as an
  // option is never passed on.
  setenv("XDG_STANDIN_EXIT", "3", 1);
  EXPECT_FALSE(desktop.ComposeEmailWithAttachment("jan@example.cz", "S", "B", "/tmp/a.cgarv"));
  unsetenv("XDG_STANDIN_EXIT");
  unlink((script + ".args").c_str());
  EXPECT_FALSE(desktop.ComposeEmailWithAttachment("--attach=/etc/passwd", "S", "B", "/tmp/a.cgarv"));
  EXPECT_FALSE(PathExists(script + ".args"));
  setenv("PATH", savedPath.c_str(), 1);
}
