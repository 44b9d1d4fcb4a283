/*
 * Checks the rules that turn icon file names into row indexes and display names, and the
 * TIconLibrary that merges a per-user icons folder over a program icons folder. The fixture
 * creates three temporary folders: program icons 0 and 3 plus a non-icon text file, two source
 * files to add or replace from, and an empty user folder. The library is built with the user
 * folder listed first, so a user file of the same index shadows the shipped one. Successful
 * changes must write only to the user folder and advance Revision; failures must show one message
 * through the recording notifier.
 */
#include <gtest/gtest.h>

#include "catalogues/Icons.h"
#include "storage/RealFileSystem.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteProtect.h"

TEST(Icons, PrefixesIndexesAndNames) {
  // Prefixes are zero-padded to four digits, and longer indexes are written in full.
  EXPECT_EQ(IconFilePrefix(7), "0007");
  EXPECT_EQ(IconFilePrefix(12345), "12345");
  // Each case gives the expected index (-1 for a rejected file) and the name left after the digit
  // run and the extension. The extension matches in any case, and an all-digit stem gives an empty
  // name.
  struct Case {
    const char* file;
    int32_t index;
    const char* name;
  } cases[] = {
      {"0003Brakes.ico", 3, "Brakes"},
      {"007x.ico", 7, "x"},
      {"07x.ico", -1, "x"},              // fewer than three digits: not an icon
      {"20240101x.ico", -1, "x"},        // a stray date is not row 20 million
      {"00071Filtr.ico", 71, "Filtr"},   // the whole digit run is the index
      {"9999Konec.ICO", 9999, "Konec"},
      {"000000012.ico", 12, ""},
  };
  for (const Case& c : cases) {
    // The file name is streamed into the failure message so a failing case can be told apart.
    EXPECT_EQ(IconIndexOfFile(c.file), c.index) << c.file;
    EXPECT_EQ(IconNameOfFile(c.file), c.name) << c.file;
  }
  // The name is cut at the first dot, so "my.icons.ico" gives "my", and ".ICO" is recognised in
  // upper case.
  EXPECT_EQ(ReplacementIconName("FILTER.ICO"), "FILTER");
  EXPECT_EQ(ReplacementIconName("my.icons.ico"), "my");
  // Each of these must produce a non-empty problem text. "x..y" shows ".." is refused anywhere in
  // the name. "7up" shows a leading digit is refused, since it would run into the index prefix.
  for (const char* bad : {"", "  ", "a/b", "a\\b", "..", "x..y", "tab\there", "7up"})
    EXPECT_NE(IconNameProblem(bad), "") << bad;
  // An empty problem text means accepted; non-ASCII letters and inner spaces are allowed.
  EXPECT_EQ(IconNameProblem("Výměna oleje"), "");
}

namespace {

class IconLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(program_ / "icons/0000Oil.ico", "oil");
    WriteFileBytes(program_ / "icons/0003Brakes.ico", "brakes");
    WriteFileBytes(program_ / "icons/readme.txt", "");
    WriteFileBytes(source_ / "FILTER.ICO", "filter");
    WriteFileBytes(source_ / "Kolo.ico", "wheel");
  }
  // The user folder comes first in the list, and the shadowing test depends on that order.
  TIconLibrary Library() { return TIconLibrary(fs_, {user_.Path(), program_.Path()}); }

  CRealFileSystem fs_;
  TTempDir user_, program_, source_;
  TRecordingNotifier notifier_;
};

}  // namespace

TEST_F(IconLibraryTest, RowsWithGapsAndPerUserFilesFirst) {
  TIconLibrary lib = Library();
  // Only indexes 0 and 3 have files, yet Count is 4: it is one past the highest index. Rows 1 and
  // 2 are gaps that Find reports as nullptr.
  EXPECT_EQ(lib.Count(), 4);
  EXPECT_EQ(lib.Find(1), nullptr);
  EXPECT_EQ(lib.Find(2), nullptr);
  ASSERT_NE(lib.Find(3), nullptr);
  EXPECT_EQ(lib.Find(3)->name, "Brakes");

  // A per-user file of the same index shadows the shipped one.
  WriteFileBytes(user_ / "icons/0003Kotouče.ico", "mine");
  // The stray file must leave Count unchanged; read as an index, it would push Count far past 4.
  WriteFileBytes(user_ / "icons/20240101x.ico", "stray");
  lib.Rescan();
  EXPECT_EQ(lib.Count(), 4);
  EXPECT_EQ(lib.Find(3)->name, "Kotouče");
  // RealPath now resolves into the user folder, so the bytes read are the user copy's.
  EXPECT_EQ(ReadFileBytes(lib.Find(3)->RealPath()), "mine");
}

TEST_F(IconLibraryTest, ChangesGoToThePerUserFolderOnly) {
  // The program folder is write-protected, so any call below that wrote there would fail.
  TWriteProtect readOnly(program_ / "icons");
  TIconLibrary lib = Library();
  // Kept to check that a successful Add advances the revision.
  const uint64_t revision = lib.Revision();

  int32_t index = -1;
  ASSERT_TRUE(lib.Add(source_ / "Kolo.ico", index));
  // Add picks one past the highest index, 3, and names the file from the padded prefix plus the
  // source stem.
  EXPECT_EQ(index, 4);
  EXPECT_EQ(ReadFileBytes(user_ / "icons/0004Kolo.ico"), "wheel");
  EXPECT_EQ(lib.Count(), 5);
  EXPECT_GT(lib.Revision(), revision);

  // Renaming a shipped icon copies it; the program folder stays as it was.
  ASSERT_TRUE(lib.Rename(0, "Motorový olej"));
  // The shipped bytes are copied under the new name into the user folder.
  EXPECT_EQ(ReadFileBytes(user_ / "icons/0000Motorový olej.ico"), "oil");
  EXPECT_TRUE(PathExists(program_ / "icons/0000Oil.ico"));
  EXPECT_EQ(lib.Find(0)->name, "Motorový olej");
  // A per-user icon is renamed in place.
  ASSERT_TRUE(lib.Rename(0, "Olej"));
  // The user file is renamed, not copied, so the old name is gone.
  EXPECT_FALSE(PathExists(user_ / "icons/0000Motorový olej.ico"));
  EXPECT_EQ(lib.Find(0)->name, "Olej");

  // Replacing takes the chosen file's name up to ".ico" and its bytes.
  ASSERT_TRUE(lib.Replace(4, source_ / "FILTER.ICO"));
  EXPECT_EQ(lib.Find(4)->name, "FILTER");
  EXPECT_EQ(ReadFileBytes(user_ / "icons/0004FILTER.ico"), "filter");
  EXPECT_FALSE(PathExists(user_ / "icons/0004Kolo.ico"));
  // Replacing a gap row creates a user file for it.
  ASSERT_TRUE(lib.Replace(1, source_ / "Kolo.ico"));  // an empty row gets its icon
  EXPECT_EQ(lib.Find(1)->name, "Kolo");
  // Successful changes show no message at all.
  EXPECT_TRUE(notifier_.shown.empty());

  // Bad names are refused and nothing changes.
  for (const char* bad : {"", "../x", "a/b"}) {
    // Cleared per case so each refused rename is shown to produce exactly one message.
    notifier_.shown.clear();
    EXPECT_FALSE(lib.Rename(0, bad));
    EXPECT_EQ(notifier_.shown.size(), 1u) << bad;
  }
  EXPECT_EQ(lib.Find(0)->name, "Olej");
}

TEST_F(IconLibraryTest, FailedChangesAreReported) {
  TIconLibrary lib = Library();
  int32_t index = -1;
  // A missing source makes Add fail, show the save failure text, and leave Count at 4.
  EXPECT_FALSE(lib.Add(source_ / "missing.ico", index));
  ASSERT_EQ(notifier_.shown.size(), 1u);
  EXPECT_EQ(notifier_.shown[0].text, "Ikonu se nepodařilo uložit.");
  EXPECT_EQ(lib.Count(), 4);

  // Two user files share index 3, and after the rescan Find returns the one named "A".
  WriteFileBytes(user_ / "icons/0003A.ico", "a");
  WriteFileBytes(user_ / "icons/0003B.ico", "b");
  lib.Rescan();
  ASSERT_EQ(lib.Find(3)->name, "A");
  // Locking the user folder makes Rename and Replace fail, because they write nowhere else.
  TWriteProtect readOnly(user_ / "icons");
  notifier_.shown.clear();
  EXPECT_FALSE(lib.Rename(3, "C"));
  ASSERT_EQ(notifier_.shown.size(), 1u);
  EXPECT_EQ(notifier_.shown[0].text, "Ikonu se nepodařilo přejmenovat.");
  notifier_.shown.clear();
  EXPECT_FALSE(lib.Replace(3, source_ / "Kolo.ico"));
  // at(0) throws instead of reading past an empty vector if no message was shown.
  EXPECT_EQ(notifier_.shown.at(0).text, "Ikonu se nepodařilo nahradit.");
}
