// The main of every test program. It takes the locale from the environment
// as the desktop program does (QApplication sets it the same way), so the
// whole suite runs in the users' cs_CZ.UTF-8, with its decimal comma, when
// scripts/test.sh names it: a number written or read through the C library's
// locale-dependent functions shows up as a failing test.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
