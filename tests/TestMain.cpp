// The main of every test program. It takes the locale from the environment
// as the desktop program does (QApplication sets it the same way), so the
// whole suite runs in the users' cs_CZ.UTF-8, with its decimal comma, when
// scripts/test.sh names it: a number written or read through the C library's
// locale-dependent functions shows up as a failing test.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // The stores' side caches go to a folder of this run, not into the home
  // folder of whoever runs the tests; programs the tests start inherit it.
  std::string cacheDir;
  if (const char* set = std::getenv("GARVEL_CACHE_DIR"); !set || !*set) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/garvel-test-cache-XXXXXX";
    if (::mkdtemp(pattern.data())) {
      cacheDir = pattern;
      ::setenv("GARVEL_CACHE_DIR", cacheDir.c_str(), 1);
    }
  }
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (!cacheDir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(cacheDir, ec);
  }
  return result;
}
