/*
 * Runs `garvelctl paths` against host folders made under a temporary directory and compares the
 * whole printed trace: a rule of 65 '=' signs, one Mount line per folder in search order, then the
 * default path. The test checks the trace in two states, before and after the common folder
 * exists.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/support/RunGarvelctl.h"
#include "tests/support/TempDir.h"

namespace {

// Runs `garvelctl paths` with the three host folders set; the output.
std::string Paths(const TTempDir& dir, int& status) {
  // All three folders sit under one temporary directory, so each run sees only what this test
  // made.
  const TCtlRun run = RunGarvelctlArgs({"paths"}, CtlEnvironment({"GARVEL_USER_DATA=" + dir / "user",
                                                                  "GARVEL_COMMON_DATA=" + dir / "common",
                                                                  "GARVEL_PROGRAM_DIR=" + dir / "prog"}));
  // The exit status goes back through the reference, so callers check the output and the status of
  // the same run.
  status = run.status;
  return run.out;
}

}  // namespace

TEST(PathsCommand, PrintsTheStartupTraceAndMakesTheUserFolder) {
  TTempDir dir;
  const std::string rule(65, '=');
  int status = -1;
  // Neither data folder exists: the per-user one is made and takes new files.
  EXPECT_EQ(Paths(dir, status), rule + "\nMount \"" + dir / "user/" + "\"\nMount \"" + dir / "prog/" +
                                    "\"\nDefault path \"" + dir / "user/" + "\"\n");
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(PathExists(dir / "user"));

  // Making the common folder puts it between the user and program mounts, and it becomes the
  // default path in place of the user folder.
  mkdir((dir / "common").c_str(), 0755);
  EXPECT_EQ(Paths(dir, status), rule + "\nMount \"" + dir / "user/" + "\"\nMount \"" + dir / "common/" +
                                    "\"\nMount \"" + dir / "prog/" + "\"\nDefault path \"" + dir / "common/" +
                                    "\"\n");
}
