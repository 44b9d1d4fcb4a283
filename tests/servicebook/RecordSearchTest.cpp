/*
 * Checks the record search: first how typed text becomes folded words, then queries against an
 * index built from stores opened in a temporary directory. The fixture stores an owner, an active
 * vehicle with a done job, a plan and an order, and an archived vehicle with one job, then builds
 * the index once. Find collects the hit batches that Search hands to its callback. The tests cover
 * the kind, period and archive filters, newest-first order, live updates once the index listens to
 * the records store, and cancelling both searches and builds.
 */
#include "servicebook/RecordSearch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "servicebook/Stores.h"
#include "storage/Codec.h"
#include "storage/DateText.h"
#include "storage/RealFileSystem.h"
#include "storage/TextUtils.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TempDir.h"

// Case and diacritics fold to plain capitals, and any run of spaces, tabs, CR or LF separates
// words; each expectation lists the longer word first, e.g. ROZVOD (6) before REMEN (5).
TEST(RecordSearchWords, FoldedSplitAtBlanksLongestFirst) {
  EXPECT_EQ(SearchWords("  rozvod\tŘEMEN \r\n"), (std::vector<std::string>{"ROZVOD", "REMEN"}));
  EXPECT_EQ(SearchWords("Šroub ží"), (std::vector<std::string>{"SROUB", "ZI"}));
  EXPECT_TRUE(SearchWords(" \t ").empty());
  struct TCase {
    const char* text;
    const char* typed;
    bool found;
  } cases[] = {
      {"Výměna rozvodového řemene", "řemen rozvod", true},   // any order, folded
      {"Výměna rozvodového řemene", "REMENE vymena", true},
      {"Výměna rozvodového řemene", "rozvod brzdy", false},   // every word must be there
      {"Výměna rozvodového řemene", "", true},
      {"Olej 5W-30", "5w-30", true},
      {"Olej", "olej olej", true},
  };
  // The record text is folded and turned into CP1250 bytes before matching; no typed words match
  // anything, and a word typed twice needs only one occurrence.
  for (const TCase& c : cases) {
    EXPECT_EQ(ContainsAllWords(Utf8ToCp1250(FoldText(c.text)), SearchWords(c.typed)), c.found) << c.text << " / " << c.typed;
  }
}

class RecordSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs.ForceDirectories(dir / "db/"));
    TStoreOpenOptions options;
    options.showMessages = false;
    ASSERT_TRUE(OpenStores(stores, fs, dir / "db/", options));
    owner = AddTestOwner(stores, "Novák", "");
    car = AddTestVehicle(stores, "1A2 3456", owner);
    archivedCar = AddTestVehicle(stores, "9Z9 9999");
    Tautomobil v;
    ASSERT_TRUE(stores.cars->LoadCar(archivedCar, v));
    v.archived = kArchivedMark;
    ASSERT_TRUE(stores.cars->SaveCar(v));
    // These dates make the newest-first order plan (2031), job (2030), order (2029).
    AZaznamy set = {TestRecord(car, kKindDone, EncodeDate(2030, 5, 2), 1000, "Výměna rozvodového řemene"),
                    TestRecord(car, kKindPlan, EncodeDate(2031, 1, 31), -1, "Kontrola rozvodů"),
                    TestRecord(car, kKindOrder, EncodeDate(2029, 12, 31), -1, "Objednat olej")};
    set[0].material = "Řemen Gates";
    // Work 1500 plus material 820 gives the shown price 2320.
    set[0].db.priceWrk = 1500;
    set[0].db.priceMat = 820;
    set[0].db.invoiceNr = 2030017;
    // This material is why "ROZVOD" finds the order, whose description lacks the word.
    set[2].material = "rozvodová sada";
    ASSERT_TRUE(stores.records->SaveCarRecords(car, set));
    AZaznamy other = {TestRecord(archivedCar, kKindDone, EncodeDate(2028, 3, 3), -1, "Rozvody a řemen")};
    ASSERT_TRUE(stores.records->SaveCarRecords(archivedCar, other));
    // Build reads the stores once; later saves reach the index only when it is added as a record
    // listener.
    ASSERT_TRUE(index.Build(stores));
  }
  void TearDown() override {
    RemoveRecordListener(stores.records.get(), &index);
    stores.CloseAll();
  }
  std::vector<TRecordSearchHit> Find(const TRecordSearchFilter& filter) {
    std::vector<TRecordSearchHit> all;
    // A null cancel flag means the search cannot be stopped; batches are joined in the order they
    // are delivered.
    index.Search(filter, nullptr, [&](std::vector<TRecordSearchHit>&& hits) {
      all.insert(all.end(), hits.begin(), hits.end());
    });
    return all;
  }
  std::vector<std::string> Texts(const TRecordSearchFilter& filter) {
    std::vector<std::string> texts;
    for (const TRecordSearchHit& h : Find(filter)) texts.push_back(h.text);
    return texts;
  }
  static TRecordSearchFilter Typed(const std::string& text) {
    TRecordSearchFilter f;
    f.text = text;
    return f;
  }

  TTempDir dir;
  CRealFileSystem fs;
  TStoreSet stores;
  TRecordSearchIndex index;
  int32_t owner = -1, car = -1, archivedCar = -1;
};

TEST_F(RecordSearchTest, RowsOfMatchingRecordsNewestFirst) {
  const std::vector<TRecordSearchHit> hits = Find(Typed("ROZVOD"));
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].text, "Kontrola rozvodů");
  EXPECT_EQ(hits[0].price, "<plán>");
  EXPECT_EQ(hits[1].dateText, "02.05.2030");
  EXPECT_EQ(hits[1].vehicle.find("1A2 3456") != std::string::npos, true) << hits[1].vehicle;
  EXPECT_EQ(hits[1].owner, "Novák");
  EXPECT_EQ(hits[1].price, "2320");
  EXPECT_EQ(hits[1].documents, "F 2030017");
  EXPECT_EQ(hits[2].text, "Objednat olej");  // found by its material
  EXPECT_EQ(hits[2].price, "<objednávka>");
}

TEST_F(RecordSearchTest, WordsFromDescriptionAndMaterialButNotAcrossThem) {
  EXPECT_EQ(Texts(Typed("gates výměna")), std::vector<std::string>{"Výměna rozvodového řemene"});
  // This is the description's last word run into the material's first; finding nothing shows the
  // two texts are not matched as one joined string.
  EXPECT_TRUE(Texts(Typed("řemeneřemen")).empty());
  // Three, not four: the archived vehicle's record stays filtered out.
  EXPECT_EQ(Find(Typed("")).size(), 3u);  // no words: every record passes the other filters
}

TEST_F(RecordSearchTest, KindPeriodAndArchiveFilters) {
  TRecordSearchFilter f = Typed("rozvod");
  f.kind = TRecordSearchKind::Done;
  EXPECT_EQ(Texts(f), std::vector<std::string>{"Výměna rozvodového řemene"});
  f.kind = TRecordSearchKind::Plans;
  EXPECT_EQ(Texts(f), std::vector<std::string>{"Kontrola rozvodů"});
  f.kind = TRecordSearchKind::Orders;
  EXPECT_EQ(Texts(f), std::vector<std::string>{"Objednat olej"});
  f.kind = TRecordSearchKind::All;
  f.from = EncodeDate(2030, 1, 1);
  f.to = EncodeDate(2031, 1, 31);  // the last day counts whole
  // The job of 2030-05-02 and the plan of 2031-01-31 fall in; ending the period a day earlier
  // drops the plan.
  EXPECT_EQ(Find(f).size(), 2u);
  f.to = EncodeDate(2031, 1, 30);
  EXPECT_EQ(Find(f).size(), 1u);
  f = Typed("řemen");
  EXPECT_EQ(Find(f).size(), 1u);
  f.archived = true;
  const std::vector<TRecordSearchHit> withArchived = Find(f);
  ASSERT_EQ(withArchived.size(), 2u);
  // The archived 2028 record comes after the 2030 job, newest first.
  EXPECT_EQ(withArchived[1].text, "Rozvody a řemen");
}

TEST_F(RecordSearchTest, SavedAndErasedRecordsAreSeenAtOnce) {
  AddRecordListener(stores.records.get(), &index);
  AZaznamy set;
  ASSERT_TRUE(stores.records->LoadCarRecords(car, set));
  set.push_back(TestRecord(car, kKindDone, EncodeDate(2031, 2, 1), -1, "Spojka"));
  set[0].description = "Výměna spojky";  // was the timing belt
  set.erase(set.begin() + 1);            // the plan
  ASSERT_TRUE(stores.records->SaveCarRecords(car, set));
  EXPECT_EQ(Texts(Typed("spojk")), (std::vector<std::string>{"Spojka", "Výměna spojky"}));
  EXPECT_EQ(Texts(Typed("rozvod")), std::vector<std::string>{"Objednat olej"});
  // The job, the order and the new record of the first vehicle, plus the archived vehicle's
  // record, which is counted though searches skip it.
  EXPECT_EQ(index.RecordCount(), 4u);
  // A vehicle added after the index was read, with its owner.
  const int32_t added = AddTestVehicle(stores, "7T7 7777", AddTestOwner(stores, "Veselá", ""));
  AddTestRecord(stores, added, kKindDone, EncodeDate(2031, 3, 1), "Výměna tlumičů");
  // The new plate and owner show, so they are read when the record's save reaches the index.
  const std::vector<TRecordSearchHit> newCar = Find(Typed("tlumic"));
  ASSERT_EQ(newCar.size(), 1u);
  EXPECT_NE(newCar[0].vehicle.find("7T7 7777"), std::string::npos);
  EXPECT_EQ(newCar[0].owner, "Veselá");
  // Many saves of one record waste text space that is given back, and every
  // entry stays right.
  for (int i = 0; i < 3000; ++i) {
    // Each pass stores over 600 new bytes for the same record; the bound checked below is 8 << 20
    // = 8,388,608 bytes.
    set[0].description = "Výměna spojky " + std::to_string(i) + std::string(600, 'x');
    ASSERT_TRUE(stores.records->SaveCarRecords(car, set));
  }
  EXPECT_EQ(Find(Typed("spojky 2999")).size(), 1u);
  EXPECT_TRUE(Find(Typed("spojky 2998")).empty());
  EXPECT_EQ(Texts(Typed("olej")), std::vector<std::string>{"Objednat olej"});
  EXPECT_LT(index.MemoryBytes(), size_t{8} << 20);
}

TEST_F(RecordSearchTest, CancelledSearchStopsAndDeliversNoMore) {
  for (int i = 0; i < 30; ++i) AddTestRecord(stores, car, kKindDone, EncodeDate(2020, 1, 1) + i, "Rozvod " + std::to_string(i));
  ASSERT_TRUE(index.Build(stores));
  std::atomic<bool> cancelled{true};
  size_t delivered = 0;
  // A flag already set beforehand gives -1 with no batch delivered.
  EXPECT_EQ(index.Search(Typed("rozvod"), &cancelled, [&](std::vector<TRecordSearchHit>&&) { ++delivered; }), -1);
  EXPECT_EQ(delivered, 0u);
  // A newer keystroke arrives while the first rows are being delivered.
  cancelled = false;
  // Given 0 and 10 here, the first batch holds ten hits; setting the flag in the callback ends the
  // search after that batch.
  EXPECT_EQ(index.Search(Typed("rozvod"), &cancelled, [&](std::vector<TRecordSearchHit>&& hits) {
    EXPECT_EQ(hits.size(), 10u);
    ++delivered;
    cancelled = true;
  }, 0, 10), -1);
  EXPECT_EQ(delivered, 1u);
  cancelled = false;
  // Uncancelled, the result is the match count: 30 added records plus the setup's job, plan and
  // order make 33.
  EXPECT_EQ(index.Search(Typed("rozvod"), &cancelled, [&](std::vector<TRecordSearchHit>&&) {}, 5), 33);
  // A build the user stops leaves an empty index.
  EXPECT_FALSE(index.Build(stores, [](size_t, size_t) { return false; }));
  EXPECT_EQ(index.RecordCount(), 0u);
}
