// garvelctl check on blob chains damaged the ways an interrupted save or a
// bad disk leaves them: each names the record whose text is at stake.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "servicebook/Stores.h"
#include "storage/Coding.h"
#include "storage/RealFileSystem.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/RunGarvelctl.h"
#include "tests/support/TempDir.h"

namespace {

// Filled by MakeDatabase: first comes from FindBlock, second is the link that ReadBlockHead reads
// from the first block's head.
struct TBlobPlace {
  int32_t first = -1, second = -1;  // blocks of the record's description
};

// A vehicle with two records whose descriptions take two blocks each; where
// the descriptions lie.
std::vector<TBlobPlace> MakeDatabase(const std::string& dir) {
  TRecordingNotifier notifier;
  CRealFileSystem fs;
  TStoreSet stores;
  TStoreOpenOptions options;
  options.showMessages = false;
  EXPECT_TRUE(OpenStores(stores, fs, dir, options));
  Tautomobil v;
  InitVehicle(v);
  v.tag = "1A2 3456";
  stores.cars->CreateCar(v, "");
  // Two records, so the vehicle's descriptions get IDs 1 and 2, which the expected messages name.
  AZaznamy set(2);
  for (Tzaznam& r : set) {
    InitRecord(r, v.ID, 1);
    r.description = std::string(300, 'x');
  }
  stores.records->SaveCarRecords(v.ID, set);
  std::vector<TBlobPlace> places;
  for (const Tzaznam& r : set) {
    TBlobPlace p;
    p.first = stores.records->Blobs().FindBlock(r.db.popisBLOBID);
    int32_t length = 0;
    // The length is read only so that the call can be made; the test needs just the link to the
    // second block.
    stores.records->Blobs().ReadBlockHead(p.first, p.second, length);
    places.push_back(p);
  }
  // The stores are closed before the test edits the blob file's bytes, so nothing open can
  // overwrite the damage.
  stores.CloseAll();
  return places;
}

void Poke(std::string& bytes, int64_t offset, int32_t value) {
  EncodeInt32(reinterpret_cast<uint8_t*>(bytes.data()) + offset, value);
}

// Block n's bytes start 312 + 256·n into the file; for example, block 2 starts at 824. The cast
// keeps the product out of int32 range.
int64_t BlockAt(int32_t block) { return 312 + 256 * static_cast<int64_t>(block); }
// The table blocks of a small file lie in order from block 0.
int64_t EntryAt(int32_t block) { return BlockAt(block / 63) + 4 + 4 * (block % 63); }

}  // namespace

TEST(CheckCommand, NamesTheRecordOfEveryDamagedChain) {
  struct TCase {
    const char* damage;
    void (*apply)(std::string& blob, const std::vector<TBlobPlace>& p);
    const char* says;
  };
  // Three kinds of damage: -1 written at the head of record 1's first block ends its chain early;
  // -1 in the table entry of record 1's second block marks it free while the chain still links to
  // it; record 2's first block is made to link into record 1's second block, so two chains share
  // it.
  const TCase cases[] = {
      {"chain cut short", [](std::string& b, const auto& p) { Poke(b, BlockAt(p[0].first), -1); },
       "record 1: blob 2 not readable in full"},
      {"link into a free block",
       [](std::string& b, const auto& p) { Poke(b, EntryAt(p[0].second), -1); },
       "record 1: blob 2 leads into block"},
      {"two chains share a block",
       [](std::string& b, const auto& p) { Poke(b, BlockAt(p[1].first), p[0].second); },
       "shares block"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.damage);
    TTempDir dir;
    const std::vector<TBlobPlace> places = MakeDatabase(dir.Path());
    ASSERT_EQ(places.size(), 2u);
    // The undamaged database must pass first (status 0), so the later failure comes only from the
    // poke.
    TCtlRun clean = RunGarvelctl("check " + dir.Path());
    EXPECT_EQ(clean.status, 0) << clean.out;
    std::string blob = ReadFileBytes(dir / "db_rec_blob.dat");
    c.apply(blob, places);
    WriteFileBytes(dir / "db_rec_blob.dat", blob);
    TCtlRun check = RunGarvelctl("check " + dir.Path());
    EXPECT_EQ(check.status, 1) << check.out;
    EXPECT_NE(check.out.find(c.says), std::string::npos) << check.out;
  }
}

// Record fields no window makes: dates outside the calendar, kinds outside
// 1 to 6, and a global ID that two records share.
TEST(CheckCommand, NamesImpossibleDatesKindsAndSharedGlobalIds) {
  TTempDir dir;
  // The vehicle made here gets ID 1, and the records below are added to it.
  MakeDatabase(dir.Path());  // records 1 and 2
  {
    TRecordingNotifier notifier;
    CRealFileSystem fs;
    TStoreSet stores;
    TStoreOpenOptions options;
    options.showMessages = false;
    ASSERT_TRUE(OpenStores(stores, fs, dir.Path(), options));
    // The two existing records are loaded and kept in the saved set, so the six new ones become
    // records 3 to 8.
    AZaznamy set(6);
    for (Tzaznam& r : set) InitRecord(r, 1, 1);
    AZaznamy all;
    stores.records->LoadCarRecords(1, all);
    all.insert(all.end(), set.begin(), set.end());
    ASSERT_TRUE(stores.records->SaveCarRecords(1, all));  // records 3 to 8
    stores.CloseAll();
  }
  ASSERT_EQ(RunGarvelctl("check " + dir.Path()).status, 0);
  std::string bytes = ReadFileBytes(dir / "db_records.dat");
  // Records start 1024 bytes into the file and take 680 bytes each; for example, record 3 starts
  // at 1024 + 2·680 = 2384.
  auto slot = [](int record) { return 1024 + 680 * static_cast<size_t>(record - 1); };
  // The date is the raw 8-byte double at offset 72, written with no conversion, so NaN and
  // infinity reach the file unchanged.
  auto date = [&](int record, double value) { std::memcpy(&bytes[slot(record) + 72], &value, 8); };
  date(3, std::nan(""));
  date(4, HUGE_VAL);
  date(5, -1e300);
  // The int32 at offset 80 is the kind; 0 and 7 lie just outside the accepted range of 1 to 6.
  Poke(bytes, static_cast<int64_t>(slot(6) + 80), 0);
  Poke(bytes, static_cast<int64_t>(slot(7) + 80), 7);
  // The 32 bytes at offset 4 are copied from record 1, so two records now share one global ID.
  bytes.replace(slot(8) + 4, 32, bytes.substr(slot(1) + 4, 32));  // record 1's global ID
  WriteFileBytes(dir / "db_records.dat", bytes);

  const TCtlRun check = RunGarvelctl("check " + dir.Path());
  EXPECT_EQ(check.status, 1);
  for (const char* says : {"record 3: date is not a calendar day", "record 4: date is not a calendar day",
                           "record 5: date is not a calendar day", "record 6: kind 0 unknown",
                           "record 7: kind 7 unknown", "record 8: global ID REC:<username>-00000001 is also record 1's"})
    EXPECT_NE(check.out.find(says), std::string::npos) << says << "\n" << check.out;
  // The summary must count exactly six faults, one for each record damaged above.
  EXPECT_NE(check.out.find(", 6 chyb"), std::string::npos) << check.out;
}
