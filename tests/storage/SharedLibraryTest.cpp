/*
 * Tests TSharedLibrary. A library that fails to load, or a missing function, turns Ok false with a
 * message naming both; Bind then sets the pointer to null. Separately, it tests that
 * TMissingLibrariesForTests makes LibraryMissingForTests report only the listed libraries, and
 * only while it is alive.
 */
#include <gtest/gtest.h>

#include <string>

#include "storage/SharedLibrary.h"

TEST(SharedLibrary, AMissingLibraryOrFunctionIsSaidInCzechAndBindsNothing) {
  TSharedLibrary missing("libgarvel-nonexistent.so.7", "libnic");
  EXPECT_FALSE(missing.Ok());
  EXPECT_EQ(missing.Error().rfind("knihovnu libnic nelze načíst: ", 0), 0u) << missing.Error();
  EXPECT_NE(missing.Error().find("libgarvel-nonexistent.so.7"), std::string::npos) << missing.Error();
  // A non-null start value shows that Bind writes null when the library failed.
  double (*cosine)(double) = reinterpret_cast<double (*)(double)>(1);
  missing.Bind("cos", cosine);
  EXPECT_EQ(cosine, nullptr);

  TSharedLibrary math("libm.so.6", "libm");
  ASSERT_TRUE(math.Ok()) << math.Error();
  math.Bind("cos", cosine);
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(cosine(0.0), 1.0);
  void (*nothing)() = nullptr;
  math.Bind("garvel_no_such_function", nothing);
  EXPECT_EQ(nothing, nullptr);
  // One missing function makes the whole library fail.
  EXPECT_FALSE(math.Ok());
  EXPECT_EQ(math.Error(), "knihovna libm nemá funkci garvel_no_such_function");
  // Nothing more is bound once a function was missing.
  math.Bind("sin", cosine);
  EXPECT_EQ(cosine, nullptr);
  EXPECT_EQ(math.Error(), "knihovna libm nemá funkci garvel_no_such_function");
}

TEST(SharedLibrary, TestsMakeOnlyTheNamedLibrariesMissing) {
  std::string why;
  EXPECT_FALSE(LibraryMissingForTests("libzip.so.4", "libzip", &why));
  {
    TMissingLibrariesForTests missing({"libzip.so.4"});
    EXPECT_TRUE(LibraryMissingForTests("libzip.so.4", "libzip", &why));
    EXPECT_EQ(why.rfind("knihovnu libzip nelze načíst: libzip.so.4", 0), 0u) << why;
    EXPECT_FALSE(LibraryMissingForTests("libcurl.so.4", "libcurl", nullptr));
  }
  EXPECT_FALSE(LibraryMissingForTests("libzip.so.4", "libzip", &why));
}
