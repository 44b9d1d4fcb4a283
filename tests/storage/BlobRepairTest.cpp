// Mending damaged blob and record files: the mended file is the file as it
// was before the damage wherever the blocks on disk allow it, and nothing is
// mended where they do not.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "storage/BlobRepair.h"
#include "storage/BlobTable.h"
#include "storage/Coding.h"
#include "storage/CustomDb.h"
#include "storage/FileSystemSetup.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
std::string Text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

void Poke(std::string& bytes, size_t offset, int32_t value) {
  EncodeInt32(reinterpret_cast<uint8_t*>(bytes.data()) + offset, value);
}

size_t BlockAt(int32_t block) { return 312 + 256 * static_cast<size_t>(block); }

class BlobRepairTest : public ::testing::Test {
 protected:
  std::string Path() { return fs.dir / "b.dat"; }
  // Texts of one to four blocks, each under its own ID.
  std::string MakeFile(int texts) {
    TBLOBTable t;
    t.Create(VirtualFile("b.dat"));
    for (int i = 0; i < texts; ++i) {
      const int32_t id = t.NewID();
      EXPECT_TRUE(t.SaveBLOBText(id, std::string(static_cast<size_t>(100 + 250 * (i % 4)), static_cast<char>('a' + i % 26))));
    }
    t.Close();
    return ReadFileBytes(Path());
  }
  TRecordingNotifier notifier;
  TTestFileSystems fs;
};

}  // namespace

TEST_F(BlobRepairTest, BrokenTableChainIsRebuiltToTheFileBeforeTheDamage) {
  const std::string good = MakeFile(40);
  struct TCase {
    const char* damage;
    std::function<void(std::string&)> apply;
    const char* mended;  // a line the repair names
  };
  const TCase cases[] = {
      {"link of table block 5 far past the file", [](std::string& b) { Poke(b, BlockAt(5), 999999); },
       "odkaz bloku tabulky 5 opraven z 999999 na 6"},
      {"link of table block 5 cleared", [](std::string& b) { Poke(b, BlockAt(5), 0); }, "na 6"},
      {"link of table block 100 back into the chain", [](std::string& b) { Poke(b, BlockAt(100), 20); },
       "odkaz bloku tabulky 100 opraven z 20 na 101"},
      {"two links broken", [](std::string& b) { Poke(b, BlockAt(5), -1); Poke(b, BlockAt(200), 7); }, "na 201"},
      {"entry count", [](std::string& b) { Poke(b, 48, 12345); }, "počet položek tabulky opraven z 12345 na 15876"},
      {"last ID", [](std::string& b) { Poke(b, 52, -4); }, "poslední vydané ID opraveno z -4 na 41"},
      {"table block marked free", [](std::string& b) { Poke(b, BlockAt(0) + 4 + 4 * 9, -1); },
       "1 bloků tabulky znovu označeno"},
      {"version and offset of block 0", [](std::string& b) { Poke(b, 36, 7); Poke(b, 44, 0); }, "pevné údaje hlavičky"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.damage);
    std::string damaged = good;
    c.apply(damaged);
    WriteFileBytes(Path(), damaged);
    {
      TBLOBTable t;
      t.Create(VirtualFile("b.dat"));
      EXPECT_FALSE(t.Damage().empty());
      EXPECT_FALSE(t.CanWrite());
    }
    const TBlobRepair r = RepairBlobFile(Bytes(damaged));
    ASSERT_TRUE(r.ok) << r.refusal;
    EXPECT_TRUE(r.lostBlobs.empty());
    EXPECT_EQ(Text(r.bytes), good);
    std::string said;
    for (const std::string& line : r.changes) said += line + "\n";
    EXPECT_NE(said.find(c.mended), std::string::npos) << said;
    EXPECT_EQ(r.blobIds.size(), 40u);
  }
  // A sound file is left as it is.
  const TBlobRepair sound = RepairBlobFile(Bytes(good));
  ASSERT_TRUE(sound.ok);
  EXPECT_TRUE(sound.changes.empty());
  EXPECT_EQ(Text(sound.bytes), good);
}

TEST_F(BlobRepairTest, ChainThatTheBlocksDoNotDecideIsNotMended) {
  const std::string good = MakeFile(3);
  std::string damaged = good;
  // Table block 6 overwritten by text and the link to it lost: no block on
  // disk can be shown to be the seventh table block.
  std::memset(&damaged[BlockAt(6)], 'x', 256);
  Poke(damaged, BlockAt(5), 999999);
  const TBlobRepair r = RepairBlobFile(Bytes(damaged));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.refusal.find("nelze jednoznačně obnovit"), std::string::npos) << r.refusal;
  // Block 0 that reads as no table block at all.
  std::string noTable = good;
  std::memset(&noTable[BlockAt(0)], 'y', 256);
  EXPECT_FALSE(RepairBlobFile(Bytes(noTable)).ok);
  EXPECT_FALSE(RepairBlobFile(Bytes(good.substr(0, 400))).ok);
}

TEST_F(BlobRepairTest, FileCutShortLosesOnlyWhatWasPastItsEnd) {
  const std::string good = MakeFile(8);  // blocks 252 to 271
  // Cut inside the chain of blob 7 (blocks 263 and 264); blobs 8 and 9 lie
  // wholly past the cut.
  const std::string cut = good.substr(0, BlockAt(264) + 17);
  WriteFileBytes(Path(), cut);
  {
    TBLOBTable t;
    t.Create(VirtualFile("b.dat"));
    EXPECT_NE(t.Damage().find("soubor je zkrácený"), std::string::npos) << t.Damage();
  }
  const TBlobRepair r = RepairBlobFile(Bytes(cut));
  ASSERT_TRUE(r.ok) << r.refusal;
  EXPECT_EQ(r.lostBlobs, (std::vector<int32_t>{8, 9}));
  EXPECT_EQ(r.cutBlobs, (std::vector<int32_t>{7}));
  EXPECT_EQ(r.bytes.size(), BlockAt(264));
  WriteFileBytes(Path(), Text(r.bytes));
  TBLOBTable t;
  t.Create(VirtualFile("b.dat"));
  EXPECT_TRUE(t.Damage().empty()) << t.Damage();
  ASSERT_TRUE(t.CanWrite());
  // What lay before the cut reads as before; new texts never take the kept
  // blocks of the cut one.
  std::string text;
  for (int32_t id = 2; id <= 6; ++id) {
    ASSERT_TRUE(t.LoadBLOBText(id, text)) << id;
    EXPECT_EQ(text, std::string(static_cast<size_t>(100 + 250 * ((id - 2) % 4)), static_cast<char>('a' + id - 2)));
  }
  const int32_t fresh = t.NewID();
  EXPECT_EQ(fresh, 10);
  ASSERT_TRUE(t.SaveBLOBText(fresh, std::string(600, 'n')));
  EXPECT_NE(t.FindBlock(fresh), 263);
  EXPECT_EQ(t.Entry(263), 7);
}

TEST_F(BlobRepairTest, RecordsWithDamagedOrRepeatedIdsGetNewIds) {
  {
    TCustomDb db;
    db.Create(VirtualFile("t.dat"), 100, std::string(100, '\0'), "<username>", "CAR");
    for (int i = 0; i < 5; ++i) {
      std::string r(100, static_cast<char>('0' + i));
      r[4] = 0;
      ASSERT_TRUE(db.CreateRecord(r, ""));
    }
    db.Close();
  }
  std::string bytes = ReadFileBytes(fs.dir / "t.dat");
  Poke(bytes, 1024 + 1 * 100, -7);                              // slot 1: an ID below -1
  bytes.replace(1024 + 3 * 100, 100, bytes.substr(1024 + 2 * 100, 100));  // slot 3: a copy of slot 2
  WriteFileBytes(fs.dir / "t.dat", bytes);
  {
    TCustomDb db;
    db.Create(VirtualFile("t.dat"), 100, std::string(100, '\0'), "<username>", "CAR");
    EXPECT_NE(db.Damage().find("1 slotů s neplatným ID"), std::string::npos) << db.Damage();
    EXPECT_NE(db.Damage().find("1 záznamů se stejným ID"), std::string::npos) << db.Damage();
    std::string r(100, 'n');
    EXPECT_FALSE(db.CreateRecord(r, ""));  // would have taken slot 1
  }
  EXPECT_EQ(ReadFileBytes(fs.dir / "t.dat"), bytes);
  const TRecordRepair r =
      RepairRecordFile(Bytes(bytes), [](int32_t id) { return "CAR:<username>-" + std::to_string(id); });
  ASSERT_TRUE(r.ok) << r.refusal;
  ASSERT_EQ(r.renumbered.size(), 2u);
  EXPECT_EQ(r.renumbered[0].slot, 1);
  EXPECT_EQ(r.renumbered[0].newId, 6);
  EXPECT_EQ(r.renumbered[1].slot, 3);
  EXPECT_EQ(r.renumbered[1].oldId, 3);
  EXPECT_EQ(r.renumbered[1].newId, 7);
  WriteFileBytes(fs.dir / "t.dat", Text(r.bytes));
  TCustomDb db;
  db.Create(VirtualFile("t.dat"), 100, std::string(100, '\0'), "<username>", "CAR");
  EXPECT_TRUE(db.Damage().empty()) << db.Damage();
  std::string rec;
  for (int32_t id : {1, 3, 5, 6, 7}) ASSERT_TRUE(db.ReadRecord(id, rec)) << id;
  ASSERT_TRUE(db.ReadRecord(6, rec));
  EXPECT_EQ(rec.substr(64), std::string(36, '1'));  // slot 1's record, kept whole
  ASSERT_TRUE(db.ReadRecord(7, rec));
  EXPECT_EQ(DecodeCountedString(reinterpret_cast<const uint8_t*>(rec.data()) + 4, 31), "CAR:<username>-7");
  std::string fresh(100, 'n');
  ASSERT_TRUE(db.CreateRecord(fresh, ""));
  EXPECT_EQ(DecodeInt32(reinterpret_cast<const uint8_t*>(fresh.data())), 8);
}
