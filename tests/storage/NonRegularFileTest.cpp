// Data files are regular files: a named pipe, a device or a folder in a data
// file's place is refused at once, with its name, instead of blocking for
// ever in open() or being read as data.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "storage/File.h"
#include "tests/support/TempDir.h"

TEST(SpecialFiles, PipesDevicesAndFoldersAreRefusedWithoutBlocking) {
  TTempDir dir;
  const std::string fifo = dir / "garvconf.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_directory(dir / "folder.dat");
  for (const std::string& path : {fifo, dir / "folder.dat", std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    for (TFile::Mode mode : {TFile::Mode::Read, TFile::Mode::ReadWrite, TFile::Mode::Create})
      for (bool lock : {false, true}) {
        TFile f;
        f.Assign(path);
        EXPECT_FALSE(f.Open(mode, lock));
        EXPECT_FALSE(f.IsOpen());
        if (path != dir / "folder.dat" || mode == TFile::Mode::Read) {
          EXPECT_EQ(f.Error(), "Není obyčejný soubor: " + path);
        }
      }
    std::string bytes;
    EXPECT_FALSE(ReadWholeFile(path, bytes));
    TTextFile text;
    text.Assign(path);
    EXPECT_FALSE(text.Reset());
    EXPECT_FALSE(text.Append());
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  // A regular file still opens in every mode, and Create still empties it.
  WriteFileBytes(dir / "a.dat", "abc");
  TFile f;
  f.Assign(dir / "a.dat");
  ASSERT_TRUE(f.Open(TFile::Mode::ReadWrite, true));
  EXPECT_EQ(f.Size(), 3);
  ASSERT_TRUE(f.Open(TFile::Mode::Create, false));
  EXPECT_EQ(f.Size(), 0);
}
