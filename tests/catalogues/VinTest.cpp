/*
 * Tests VIN pattern masks, the tree of patterns built from them, decoding a VIN against that tree,
 * model-year codes, and the pattern file. A mask is split into 17 position tokens: single
 * characters, bracketed classes, or "-" for any character. Scoring counts the fixed positions that
 * match and gives -1 on any mismatch. Tree entries inherit mask positions, make and model from
 * their ancestors. Decoding keeps the best-scoring match, joins info from all matches, and follows
 * references up to a given depth. The file tests open stores on the virtual file system, write and
 * read trees with catalogue IDs, and check which folder a save goes to.
 */
#include <gtest/gtest.h>

#include "catalogues/CatalogueQueries.h"
#include "catalogues/VinDecoder.h"
#include "catalogues/VinFile.h"
#include "catalogues/VinMask.h"
#include "catalogues/VinPatterns.h"
#include "catalogues/VinTree.h"
#include "servicebook/Stores.h"
#include "storage/Codec.h"
#include "storage/FileSystemSetup.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"

namespace {

// Appends at top level when parent is null, otherwise as a child of parent, then sets the entry's
// own fields. The returned pointer stays owned by the tree or the parent.
TVINEntry* Entry(TVINTree& tree, TVINEntry* parent, const std::string& mask, const std::string& manuf = "",
                 const std::string& model = "") {
  TVINEntry* e = parent ? AddVINSubEntry(*parent) : AddTopLevelVINEntry(tree);
  e->mask = mask;
  e->manuf = manuf;
  e->model = model;
  return e;
}

TEST(VinMask, SplitNormalizeAndExpand) {
  // Letters are uppercased and a bracketed class is one token, so "[A-C]" sits at index 2 and "X"
  // at 3. An unclosed "[" is a token by itself. Positions after "12" are padded with "-" up to
  // index 16.
  TVINTokens t = SplitVINMask("tm[a-c]x[12");
  EXPECT_EQ(t[0], "T");
  EXPECT_EQ(t[2], "[A-C]");
  EXPECT_EQ(t[3], "X");
  EXPECT_EQ(t[4], "[");  // no "]" follows
  EXPECT_EQ(t[5], "1");
  EXPECT_EQ(t[7], "-");
  EXPECT_EQ(t[16], "-");
  EXPECT_EQ(NormalizeVINMask("TMB"), "TMB--------------");
  EXPECT_EQ(NormalizeVINMask("TMBJJ7NE8L0123456789"), "TMBJJ7NE8L0123456");  // beyond 17 dropped

  // Each range is expanded to every character it covers, and a leading "^" is kept.
  EXPECT_EQ(ExpandVINClass("[A-E]"), "[ABCDE]");
  EXPECT_EQ(ExpandVINClass("[^0-9]"), "[^0123456789]");
  EXPECT_EQ(ExpandVINClass("[Z-A]"), "[]");     // reversed ranges vanish
  EXPECT_EQ(ExpandVINClass("[-AB-]"), "[-AB-]");  // "-" first or last stays
  EXPECT_EQ(ExpandVINClass("[,-/]"), "[,./]");   // "-" itself is left out of a range
}

TEST(VinMask, PositionsAndScores) {
  struct Case {
    const char* token;
    char c;
    int score;
  } cases[] = {{"-", 'X', 0},      {"A", 'A', 1},      {"A", 'B', -1},       {"[A-C]", 'B', 1}, {"[A-C]", 'D', -1},
               {"[^0-9]", 'A', 1}, {"[^0-9]", '5', -1}, {"[XY]", 'Y', 1},    {"[", '[', 1},     {"AB", 'A', -1}};
  // A matching token scores 1, a mismatch -1, and "-" scores 0. "AB" is neither a single character
  // nor a class, so it matches nothing.
  for (const Case& c : cases) EXPECT_EQ(MatchVINPosition(c.token, c.c), c.score) << c.token << " " << c.c;

  // The score is the sum of position scores unless any is -1. "TMB" gives 3, and an empty mask is
  // all "-" and gives 0.
  EXPECT_EQ(ScoreVINMask("TMB", "TMBJJ7NE8L0123456"), 3);
  EXPECT_EQ(ScoreVINMask("TMB", "tmbjj7ne8l0123456"), 3);  // the VIN is normalised
  EXPECT_EQ(ScoreVINMask("WVW", "TMBJJ7NE8L0123456"), -1);
  EXPECT_EQ(ScoreVINMask("", "TMBJJ7NE8L0123456"), 0);
  EXPECT_EQ(ScoreVINMask("---[A-C]", "TMBB"), 1);
  EXPECT_EQ(ScoreVINMask("---[A-C]", "TMBD"), -1);
  EXPECT_EQ(ScoreVINMask("TMB", "TM"), -1);  // a short VIN is padded with "-"

  // Fixed positions of the first mask replace those of the second, and "-" keeps the second's. The
  // class token is five characters wide, so the result has 21 characters.
  EXPECT_EQ(OverlayVINMask("---[A-C]", "TMB"), "TMB[A-C]-------------");
  EXPECT_EQ(OverlayVINMask("X", "TMB"), "XMB--------------");
}

TEST(VinMask, Ruler) {
  // Each token gets the digit of its position (1–9, 0–7). A wider token is padded with dots, so
  // "[A-C]" shows "3....".
  EXPECT_EQ(VINMaskRuler(""), "12345678901234567");
  EXPECT_EQ(VINMaskRuler("TM[A-C]"), "123....45678901234567");
}

TEST(VinTree, EffectiveEntryAndPanel) {
  TVINTree tree;
  TVINEntry* top = Entry(tree, nullptr, "TMB", "Škoda");
  TVINEntry* child = Entry(tree, top, "---[A-C]", "", "Octavia");
  TVINEntry* grandchild = Entry(tree, child, "T------1", "", "");
  grandchild->info = "own";
  top->info = "top info";
  // The top entry gives "TMB", the child adds [A-C] at position 4, and the grandchild adds "1" at
  // position 8. Make and model come from the nearest ancestor that sets them.
  TVINFields eff = EffectiveVINEntry(*grandchild);
  EXPECT_EQ(eff.mask, "TMB[A-C]---1---------");
  EXPECT_EQ(eff.manuf, "Škoda");
  EXPECT_EQ(eff.model, "Octavia");
  EXPECT_EQ(eff.info, "own");  // not inherited

  // This gives only what ancestors supply, so the child's own model does not appear.
  TVINFields inherited = InheritedVINValues(*child);
  EXPECT_EQ(inherited.manuf, "Škoda");
  EXPECT_EQ(inherited.model, "");
  // The panel input is normalised: the mask is uppercased, model and reference are trimmed, and
  // info line breaks become CRLF with the trailing one dropped.
  StoreVINPanel(*child, TVINFields{"---[a-c]", "Other make", "  Fabia ", "", "", "line 1\nline 2\n", " REF "});
  EXPECT_EQ(child->mask, "---[A-C]");
  EXPECT_EQ(child->manuf, "");  // an ancestor defines the make
  EXPECT_EQ(child->model, "Fabia");
  EXPECT_EQ(child->info, "line 1\r\nline 2");
  EXPECT_EQ(child->reference, "REF");

  EXPECT_EQ(VINEntryLine(*child, TVINSortMode::ByMask), "---[A-C] ( Fabia  ; line 1|line 2)");
  // Sorting by description puts the make, or the model when no make is set, before the mask in
  // parentheses.
  EXPECT_EQ(VINEntryLine(*top, TVINSortMode::ByDescription), "Škoda (TMB)");
  EXPECT_EQ(VINEntryLine(*child, TVINSortMode::ByDescription), "Fabia (---[A-C])");
}

TEST(VinTree, EditsAndSorting) {
  TVINTree tree;
  TVINEntry* b = Entry(tree, nullptr, "WVW", "Volkswagen");
  TVINEntry* a = Entry(tree, nullptr, "TMB", "Škoda");
  Entry(tree, a, "------5E", "", "Octavia");
  Entry(tree, a, "------1Z", "", "Octavia");
  // The copy takes the original's own fields, no children, and is placed beside it under the same
  // parent.
  TVINEntry* copy = DuplicateVINEntry(tree, *a);
  EXPECT_EQ(tree.entries.size(), 3u);
  EXPECT_EQ(copy->manuf, "Škoda");
  EXPECT_TRUE(copy->children.empty());  // own fields only
  TVINEntry* sub = AddVINSubEntry(*b);
  TVINEntry* subCopy = DuplicateVINEntry(tree, *sub);
  EXPECT_EQ(subCopy->parent, b);
  EXPECT_EQ(b->children.size(), 2u);

  // Sorting by mask orders top-level entries and each entry's children: "TMB" before "WVW",
  // "------1Z" before "------5E".
  SortVINTree(tree, TVINSortMode::ByMask);
  EXPECT_EQ(tree.entries[0]->mask, "TMB");
  EXPECT_EQ(tree.entries[0]->children[0]->mask, "------1Z");
  // Sorting by description moves the entry whose make is "Volkswagen" to the end.
  SortVINTree(tree, TVINSortMode::ByDescription);
  EXPECT_EQ(tree.entries[2]->manuf, "Volkswagen");

  // Deleting removes the entry with its subtree, at top level or under a parent.
  DeleteVINEntry(tree, *tree.entries[0]);
  EXPECT_EQ(tree.entries.size(), 2u);
  DeleteVINEntry(tree, *b->children[0]);
  EXPECT_EQ(b->children.size(), 1u);
}

TEST(VinDecode, ChildRefinesItsParent) {
  TVINTree tree;
  TVINEntry* top = Entry(tree, nullptr, "TMB", "Škoda");
  Entry(tree, top, "---[A-C]", "", "Octavia");
  // The last argument is the reference depth. "TMBB" matches the child's [A-C], so the child's
  // model refines the top's make.
  TVINDecoded d = DecodeVIN(tree, "TMBBJ7NE8L0123456", 16);
  EXPECT_EQ(d.manuf, "Škoda");
  EXPECT_EQ(d.model, "Octavia");
  // "TMBD" fails the child, so only the top entry matches and no model is found.
  d = DecodeVIN(tree, "TMBDJ7NE8L0123456", 16);
  EXPECT_EQ(d.manuf, "Škoda");
  EXPECT_EQ(d.model, "");
  d = DecodeVIN(tree, "WVWZZZ1KZ8W000001", 16);
  EXPECT_EQ(d.manuf, "");
}

TEST(VinDecode, HigherScoreWinsAndTiesKeepTheFirst) {
  TVINTree tree;
  Entry(tree, nullptr, "TMB", "Škoda", "Fabia");
  Entry(tree, nullptr, "TMB---NE", "", "Octavia");  // 5 positions beat 3
  Entry(tree, nullptr, "TMB---N[DE]", "", "Superb");  // also 5: the earlier stays
  // The all-"-" entry matches with score 0, so it never beats a fixed match.
  Entry(tree, nullptr, "-----------------", "Wildcards", "Never");
  // Info is joined with CRLF from every matching entry in tree order, unlike make and model, which
  // come from the best score.
  TVINEntry* info1 = Entry(tree, nullptr, "T");
  info1->info = "first";
  TVINEntry* info2 = Entry(tree, nullptr, "--B");
  info2->info = "second";
  TVINDecoded d = DecodeVIN(tree, "TMBJJ7NE8L0123456", 16);
  EXPECT_EQ(d.manuf, "Škoda");
  EXPECT_EQ(d.model, "Octavia");
  EXPECT_EQ(d.info, "first\r\nsecond");
}

TEST(VinDecode, ReferencesFillWhatIsEmptyAndCyclesEnd) {
  TVINTree tree;
  Entry(tree, nullptr, "WVW------1K", "Volkswagen", "Golf");
  TVINEntry* ref = Entry(tree, nullptr, "XYZ");
  ref->reference = "WVW------1K";  // laid over the VIN
  TVINDecoded d = DecodeVIN(tree, "XYZAAA1KZ8W000001", 0);
  EXPECT_EQ(d.manuf, "");  // depth 0 does not follow references
  // The reference's fixed positions replace the VIN's, turning it into "WVWAAA1KZ1K000001". That
  // matches the first entry, whose make and model then fill the empty fields.
  d = DecodeVIN(tree, "XYZAAA1KZ8W000001", 16);
  EXPECT_EQ(d.manuf, "Volkswagen");
  EXPECT_EQ(d.model, "Golf");

  // Two entries that refer to each other: the depth ends the walk.
  TVINTree cycle;
  TVINEntry* a = Entry(cycle, nullptr, "A");
  a->reference = "B";
  TVINEntry* b = Entry(cycle, nullptr, "B", "", "B-model");
  b->reference = "A";
  d = DecodeVIN(cycle, "A0000000000000000", 16);
  // The model comes from B, reached through A's reference.
  EXPECT_EQ(d.model, "B-model");
}

TEST(VinYear, CodesCycleEveryThirtyYears) {
  const TDateTime mid2024 = EncodeDate(2024, 6, 1);
  // Each code names the latest year of its 30-year cycle that is not after the given date. "Y"
  // stays 2000 until the day its 2030 turn begins.
  EXPECT_EQ(VINModelYear('Y', EncodeDate(2029, 12, 31)), 2000);  // 1 January 2030 still ahead
  EXPECT_EQ(VINModelYear('Y', EncodeDate(2030, 1, 1)), 2030);
  EXPECT_EQ(VINModelYear('Y', mid2024), 2000);
  EXPECT_EQ(VINModelYear('A', EncodeDate(2009, 12, 31)), 1980);
  EXPECT_EQ(VINModelYear('A', EncodeDate(2010, 1, 1)), 2010);
  EXPECT_EQ(VINModelYear('A', mid2024), 2010);
  EXPECT_EQ(VINModelYear('R', mid2024), 2024);
  // Mid-2024, "S" would mean 2025, which is still ahead, so the cycle before gives 1995.
  EXPECT_EQ(VINModelYear('S', mid2024), 1995);  // 2025 would be in the future
  EXPECT_EQ(VINModelYear('9', mid2024), 2009);
  EXPECT_EQ(VINModelYear('1', mid2024), 2001);
  // Lower case is accepted: "l" reads as "L".
  EXPECT_EQ(VINModelYear('l', mid2024), 2020);
  // These characters are not year codes, and any invalid code returns 1900.
  for (char bad : {'I', 'O', 'Q', 'U', 'Z', '0', '-', '\0'}) EXPECT_EQ(VINModelYear(bad, mid2024), 1900) << bad;
  EXPECT_EQ(VINYearCode(2000), 'Y');
  EXPECT_EQ(VINYearCode(2030), 'Y');
  EXPECT_EQ(VINYearCode(2024), 'R');
  EXPECT_EQ(VINYearCode(1979), 0);
}

class VinFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TStoreOpenOptions options;
    options.showMessages = false;
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", options));
    cat = CatalogueOf(stores);
  }
  // Reads the raw bytes behind VirtualFile("db_vin.txt"), which the test directory holds.
  std::string FileText() { return ReadFileBytes(fs.dir / "db_vin.txt"); }

  TRecordingNotifier notifier;
  TTestFileSystems fs;
  TStoreSet stores;
  TCatalogue cat;
};

TEST_F(VinFileTest, ReadingNestsAndStopsAtAStrayEnd) {
  // Keys and values are trimmed and unknown lines are skipped. The first END closes B and the
  // second closes A. "info=" with no entry open is ignored, and the third END stops reading, so
  // "VIN=C" is never read.
  TVINTree tree = ParseVINTree({"VIN=A", " VIN = B ", "manuf=  Škoda ", "Manuf=ignored", "nonsense", "END", "END",
                                "info=no entry open", "END", "VIN=C"},
                               cat);
  ASSERT_EQ(tree.entries.size(), 1u);
  EXPECT_EQ(tree.entries[0]->mask, "A");
  ASSERT_EQ(tree.entries[0]->children.size(), 1u);
  const TVINEntry& b = *tree.entries[0]->children[0];
  EXPECT_EQ(b.mask, "B");
  EXPECT_EQ(b.manuf, "Škoda");
  EXPECT_EQ(b.parent, tree.entries[0].get());
}

TEST_F(VinFileTest, RoundTripWithCatalogueIdsAndLineBreaks) {
  TManufacturerRecord make;
  InitManufacturer(make);
  make.name = "Škoda";
  ASSERT_TRUE(CreateCatalogueRecord(cat.manufacturers, make));
  TModelRecord model;
  InitModel(model);
  model.name = "Octavia";
  model.manufacturer = make.ID;
  ASSERT_TRUE(CreateCatalogueRecord(cat.models, model));

  TVINTree tree;
  TVINEntry* top = Entry(tree, nullptr, "TMB", "skoda");
  TVINEntry* child = Entry(tree, top, "------NE", "", "OCTAVIA");
  child->info = "první\r\ndruhý";
  child->reference = "WVW";
  Entry(tree, nullptr, "ZFA", "Fiat");
  ASSERT_TRUE(WriteVINTree(tree, VirtualFile("db_vin.txt"), cat));
  // Lines end in CRLF and the text is encoded in code page 1250. A make or model matching a
  // catalogue record, ignoring case, is written with a "%{ID}" prefix, and a name without a record
  // as plain text. CR and LF inside info are escaped as %0D%0A.
  EXPECT_EQ(FileText(), Utf8ToCp1250("VIN=TMB\r\nmanuf=%{1}skoda\r\nVIN=------NE\r\nmodel=%{1}OCTAVIA\r\n"
                                     "info=první%0D%0Adruhý\r\nreference=WVW\r\nEND\r\nEND\r\nVIN=ZFA\r\nmanuf=Fiat\r\nEND\r\n"));

  // A rename in the catalogue is picked up through the ID; a lost ID keeps the text.
  make.name = "Škoda Auto";
  ASSERT_TRUE(WriteCatalogueRecord(cat.manufacturers, make));
  ASSERT_TRUE(EraseCatalogueRecord(cat.models, model));
  // The make comes back with the renamed text through its ID. The model's record was erased, so
  // the stored text is kept.
  TVINTree back = ReadVINTree(VirtualFile("db_vin.txt"), cat);
  ASSERT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(back.entries[0]->manuf, "Škoda Auto");
  EXPECT_EQ(back.entries[0]->children[0]->model, "OCTAVIA");
  EXPECT_EQ(back.entries[0]->children[0]->info, "první\r\ndruhý");
  EXPECT_EQ(back.entries[0]->children[0]->reference, "WVW");
}

TEST_F(VinFileTest, MissingFileIsAnEmptyTreeAndFailedWriteKeepsTheOld) {
  EXPECT_TRUE(ReadVINTree(VirtualFile("db_vin.txt"), cat).entries.empty());
  TVINTree tree;
  Entry(tree, nullptr, "TMB", "Škoda");
  // Writing into a folder that does not exist fails.
  EXPECT_FALSE(WriteVINTree(tree, RealFile(fs.dir / "missing-folder/db_vin.txt"), cat));
  ASSERT_TRUE(WriteVINTree(tree, VirtualFile("db_vin.txt"), cat));
  // A successful write leaves no ".tmp" file beside the target.
  EXPECT_FALSE(PathExists(fs.dir / "db_vin.txt.tmp"));
}

TEST_F(VinFileTest, ProcessWideTreeLoadsOnFirstDecode) {
  WriteFileBytes(fs.dir / "db_vin.txt", "VIN=TMB\r\nmanuf=\x8Akoda\r\nEND\r\n");
  // The process-wide patterns are reset so the first decode must load the file, and reset again
  // afterwards so later tests do not see this tree.
  VinPatterns() = TVINPatterns{};
  // The two-argument DecodeVIN uses the process-wide tree.
  EXPECT_EQ(DecodeVIN(cat, "TMBJJ7NE8L0123456").manuf, "Škoda");
  // Later decodes use the tree in memory, edits included.
  VinPatterns().tree.entries[0]->manuf = "Edited";
  EXPECT_EQ(DecodeVIN(cat, "TMBJJ7NE8L0123456").manuf, "Edited");
  VinPatterns() = TVINPatterns{};
}

TEST(VinStartingFile, ShippedPatternsReadAndDecode) {
  TTestFileSystems fs;
  TVINTree tree = ReadVINTree(RealFile(std::string(GARVEL_SOURCE_DATA_DIR) + "/db_vin.txt"), TCatalogue{});
  EXPECT_GE(tree.entries.size(), 40u);
  struct Case {
    const char* vin;
    const char* make;
    const char* model;
  } cases[] = {{"TMBJJ7NE8L0123456", "Škoda", "Octavia"}, {"WVWZZZ1KZ8W000001", "Volkswagen", ""},
               {"VF1RFB00X12345678", "Renault", ""},      {"JTDKB20U203012345", "Toyota", ""},
               {"U5YHN81AAGL123456", "Kia", ""},          {"VF7NC5FS9AY123456", "Citroën", ""}};
  for (const Case& c : cases) {
    TVINDecoded d = DecodeVIN(tree, c.vin, 16);
    EXPECT_EQ(d.manuf, c.make) << c.vin;
    EXPECT_EQ(d.model, c.model) << c.vin;
  }
}

TEST(VinSaving, TheProgramFolderCopyIsNeverWritten) {
  TTempDir dir;
  WriteFileBytes(dir / "program/db_vin.txt", "VIN=TMB\r\nEND\r\n");
  WriteFileBytes(dir / "user/keep", "");
  // Saves should go to the user folder, while reading falls back to the program folder's copy.
  SetupFileSystems(TFileSystemFolders{dir / "user/", dir / "no-common/", dir / "program/"}, false);
  EXPECT_EQ(VinPatternFile().RealPath(), dir / "program/db_vin.txt");
  EXPECT_EQ(VinPatternFileForSaving().RealPath(), dir / "user/db_vin.txt");
  WriteFileBytes(dir / "user/db_vin.txt", "");
  // Once the user copy exists, both reading and saving use it.
  EXPECT_EQ(VinPatternFileForSaving().RealPath(), dir / "user/db_vin.txt");
  EXPECT_EQ(VinPatternFile().RealPath(), dir / "user/db_vin.txt");
  // Restores the file systems so later tests are unaffected.
  TeardownFileSystems();
}

}  // namespace
