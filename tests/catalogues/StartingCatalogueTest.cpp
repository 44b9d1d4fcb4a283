/*
 * Checks the text format of the starting vehicle catalogue and its loading into freshly opened
 * stores. G lines start a concern, and an E line before any M adds an engine to that concern. M
 * lines add makes with an optional "| country", D lines add models with subtypes, and an E after
 * an M adds engines to that make. Lines that cannot be read go into a problems list. The fixture
 * opens stores on the virtual file system and keeps a TCatalogue view, through which the queries
 * inspect what loading produced. Loading is accepted only while the catalogue is new.
 */
#include <gtest/gtest.h>

#include <set>

#include "catalogues/CatalogueQueries.h"
#include "catalogues/StartingCatalogue.h"
#include "servicebook/Stores.h"
#include "storage/CustomDb.h"
#include "storage/TextUtils.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"

namespace {

// Members are constructed in declaration order, so the notifier and test file systems exist before
// SetUp opens the stores on the virtual file system, and are destroyed after them.
class StartingCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TStoreOpenOptions options;
    options.showMessages = false;
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", options));
    cat = CatalogueOf(stores);
  }
  TRecordingNotifier notifier;
  TTestFileSystems fs;
  TStoreSet stores;
  TCatalogue cat;
};

TEST(StartingCatalogueFormat, LinesAndTheirProblems) {
  // The text covers comment and blank lines, an orphan make, and a D line with empty entries
  // between semicolons. It also has an E line mixing good and bad engines, an unknown line kind,
  // and a G with no name whose CR must be stripped.
  TStartingCatalogue c = ParseStartingCatalogue(
      "# comment\n\nM Orphan\nG VW Group\nE 1.9 TDI / N / 1896\nM Škoda | CZ\n"
      "D Octavia: Combi, RS; Fabia;;\nE 1.2 HTP / B / 1198; 1.0 / X / 999; 2.0 / N / abc; Elektro / J\n"
      "X nonsense\nG\r\nG Other\r\n");
  // The nameless "G\r" line is rejected, leaving the first concern and "Other".
  ASSERT_EQ(c.concerns.size(), 2u);
  const TStartingConcern& vw = c.concerns[0];
  // Only the E line before the first M belongs to the concern itself.
  ASSERT_EQ(vw.engines.size(), 1u);
  EXPECT_EQ(vw.engines[0].fuel, kFuelDiesel);
  EXPECT_EQ(vw.engines[0].displacement, 1896);
  ASSERT_EQ(vw.makes.size(), 1u);
  EXPECT_EQ(vw.makes[0].country, "CZ");
  // The empty entries after "Fabia" are dropped, leaving two models.
  ASSERT_EQ(vw.makes[0].models.size(), 2u);
  EXPECT_EQ(vw.makes[0].models[0].subtypes, (std::vector<std::string>{"Combi", "RS"}));
  // Of four engines, "1.0 / X" (unknown fuel) and "2.0 / N / abc" (bad displacement) are dropped,
  // keeping the first and "Elektro".
  ASSERT_EQ(vw.makes[0].engines.size(), 2u);
  EXPECT_EQ(vw.makes[0].engines[1].name, "Elektro");
  // An engine without a displacement field stores -1.
  EXPECT_EQ(vw.makes[0].engines[1].fuel, kFuelOther);
  EXPECT_EQ(vw.makes[0].engines[1].displacement, -1);
  EXPECT_EQ(c.concerns[1].name, "Other");
  EXPECT_EQ(c.problems.size(), 5u);  // orphan make, fuel X, cm3 abc, kind X, bare G
  EXPECT_EQ(c.problems[0], "line 3: make before any concern");
}

TEST_F(StartingCatalogueTest, LoadsIntoNewStoresOnly) {
  WriteFileBytes(fs.dir / "cat/a.txt",
                 "G VW Group\nE 1.9 TDI / N / 1896\nM Škoda | CZ\nD Octavia: Combi, RS; Fabia\nE 1.2 HTP / B / 1198\n"
                 "M Audi | DE\nD A4\n");
  WriteFileBytes(fs.dir / "cat/b.txt", "G Other\nM Tatra | CZ\nD 613\n");
  WriteFileBytes(fs.dir / "cat/notes.md", "G Ignored\n");
  TCatalogueCounts n;
  ASSERT_TRUE(LoadStartingCatalogue(CatalogueOf(stores), fs.dir / "cat", &n));
  EXPECT_EQ(n.concerns, 2);
  EXPECT_EQ(n.makes, 3);
  EXPECT_EQ(n.models, 4);
  EXPECT_EQ(n.subtypes, 2);
  EXPECT_EQ(n.engines, 2);
  TNameList names;
  // Name lookups ignore case and diacritics: "skoda" and "AUDI" both find their makes.
  const int32_t skoda = FindManufacturerByName(cat, "skoda");
  const int32_t audi = FindManufacturerByName(cat, "AUDI");
  // Engines listed for a make include its concern's engines and its own. ListEngineNames replaces
  // the list's contents, so reusing `names` is safe.
  ListEngineNames(cat, names, skoda);
  EXPECT_EQ(names, (TNameList{"1.9 TDI", "1.2 HTP"}));
  ListEngineNames(cat, names, audi);  // Škoda's own engine is in the concern too
  EXPECT_EQ(names, (TNameList{"1.9 TDI", "1.2 HTP"}));
  // A make whose concern has no engines lists none.
  ListEngineNames(cat, names, FindManufacturerByName(cat, "Tatra"));
  EXPECT_TRUE(names.empty());
  ListSubTypeNames(cat, names, FindModelByName(cat, skoda, "OCTAVIA"));
  EXPECT_EQ(names, (TNameList{"Combi", "RS"}));
  // FindMakeAndModel also reports the concern that owns the make.
  EXPECT_EQ(FindMakeAndModel(cat, "tatra", "613").concern, FindConcernByName(cat, "Other"));

  // Not into stores that hold records.
  EXPECT_FALSE(LoadStartingCatalogue(CatalogueOf(stores), fs.dir / "cat", &n));
  EXPECT_EQ(n.makes, 0);
  ListManufacturerNames(cat, names);
  EXPECT_EQ(names.size(), 3u);
}

TEST_F(StartingCatalogueTest, AnEmptiedCatalogueStaysEmpty) {
  TConcernRecord c;
  InitConcern(c);
  // A concern created and erased leaves no records, yet the catalogue no longer counts as new, so
  // the shipped catalogue must not be loaded again.
  ASSERT_TRUE(CreateCatalogueRecord(cat.concerns, c));
  ASSERT_TRUE(EraseCatalogueRecord(cat.concerns, c));
  EXPECT_FALSE(CatalogueIsNew(cat));
  EXPECT_FALSE(LoadStartingCatalogue(CatalogueOf(stores), std::string(GARVEL_SOURCE_DATA_DIR) + "/catalogue"));
  EXPECT_TRUE(ReadManufacturers(cat.manufacturers).empty());
}

TEST_F(StartingCatalogueTest, ShippedCatalogueHasTheCommonMakes) {
  TCatalogueCounts n;
  ASSERT_TRUE(LoadStartingCatalogue(CatalogueOf(stores), std::string(GARVEL_SOURCE_DATA_DIR) + "/catalogue", &n));
  // The checks are lower bounds, so additions to the shipped file keep passing.
  EXPECT_GE(n.makes, 40);
  EXPECT_GE(n.models, 300);
  EXPECT_GT(n.engines, 100);
  const std::string text = ReadFileBytes(std::string(GARVEL_SOURCE_DATA_DIR) + "/catalogue/catalogue.txt");
  EXPECT_EQ(ParseStartingCatalogue(text).problems, std::vector<std::string>{});  // every line reads
  for (const char* make : {"Škoda", "Volkswagen", "Renault", "Dacia", "Hyundai", "Kia", "Ford", "Opel", "Peugeot",
                           "Citroën", "Toyota", "BMW", "Mercedes-Benz", "Fiat"})
    EXPECT_GE(FindManufacturerByName(cat, make), 0) << make;
  // Lookup by make and model ignores case here too.
  TMakeAndModel mm = FindMakeAndModel(cat, "SKODA", "octavia");
  EXPECT_GE(mm.model, 0);
  TNameList names;
  ListSubTypeNames(cat, names, mm.model);
  EXPECT_FALSE(names.empty());
  ListEngineNames(cat, names, mm.manufacturer);
  EXPECT_FALSE(names.empty());
  // No make is offered the same engine name twice.
  for (const TManufacturerRecord& make : ReadManufacturers(cat.manufacturers)) {
    // Names are compared after FoldText, so two spellings it folds together count as a duplicate.
    ListEngineNames(cat, names, make.ID);
    std::set<std::string> unique;
    for (const std::string& e : names) EXPECT_TRUE(unique.insert(FoldText(e)).second) << make.name << ": " << e;
  }
}

}  // namespace
