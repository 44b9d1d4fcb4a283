#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "servicebook/ActionTemplates.h"
#include "servicebook/ActivityImport.h"
#include "settings/Config.h"
#include "settings/IniFile.h"
#include "settings/SettingsSections.h"
#include "storage/Codec.h"
#include "storage/IoFaults.h"
#include "tests/support/TestFileSystems.h"

namespace {

TActRecord Activity(const std::string& text, float count, float price, int32_t icon = -1,
                    int32_t color = kDefaultActivityColor) {
  TActRecord a;
  a.itemType = kItemActivity;
  a.text = text;
  a.count = count;
  a.price = price;
  a.icon = icon;
  a.color = color;
  return a;
}

TActRecord Material(const std::string& text, float count, float price) {
  TActRecord m;
  m.itemType = kItemMaterial;
  m.text = text;
  m.count = count;
  m.price = price;
  m.color = kMaterialColor;
  return m;
}

constexpr double kHourRate = 450;

}  // namespace

// Every template is read back by the reader of the settings section as it
// was written; texts only as the format can hold them (the expected text).
TEST(ActionTemplates, WrittenTemplatesReadBackThroughTheReader) {
  const std::string longText(250, 'x');
  struct TCase {
    const char* what;
    TActRecordList lines;
    std::vector<std::string> texts;  // as read back
  };
  const std::vector<TCase> cases = {
      {"an activity alone", {Activity("Výměna oleje", 1, 450)}, {"Výměna oleje"}},
      {"materials with decimals, icon and colour",
       {Activity("Brzdy", 1.5f, 600, 12, 0x123456), Material("Destičky", 2, 899.9f), Material("Kapalina", 0.25f, 0.1f),
        Material("Šrouby", 1.0f / 3, 1.0f / 7)},
       {"Brzdy", "Destičky", "Kapalina", "Šrouby"}},
      {"zero prices and counts, the largest amounts",
       {Activity("Kontrola", 0, 0), Material("Drobný materiál", 9999999, 9999999.5f)},
       {"Kontrola", "Drobný materiál"}},
      {"the field and key marks stay in a text",
       {Activity("a@b = c; [d]", 1, 1), Material("@@", 1, 1)},
       {"a@b = c; [d]", "@@"}},
      {"segment marks in texts become broken bars",
       {Activity("A|||B", 1, 1), Material("konec|", 1, 1), Material("a|b", 1, 1)},
       {"A¦¦¦B", "konec¦", "a|b"}},
      {"line breaks, outer blanks and control characters",
       {Activity("  dva\r\nřádky\n ", 1, 1), Material("x\x01y", 1, 1)},
       {"dva řádky", "x[y"}},
      {"what the settings file cannot hold, and over-long texts",
       {Activity("Ж servis", 1, 1), Material(longText, 1, 1)},
       {"? servis", std::string(200, 'x')}},
      {"an empty activity text", {Activity("", 2, 3)}, {""}},
  };
  for (const TCase& c : cases) {
    ASSERT_EQ(TemplateLinesProblem(c.lines), "") << c.what;
    const std::string value = EncodeActionTemplate(c.lines);
    const TActRecordList read = ParseActionTemplate(value, kHourRate);
    ASSERT_EQ(read.size(), c.lines.size()) << c.what << ": " << value;
    for (size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i].itemType, c.lines[i].itemType) << c.what << " " << i;
      EXPECT_EQ(read[i].count, c.lines[i].count) << c.what << " " << i << ": " << value;
      EXPECT_EQ(read[i].price, c.lines[i].price) << c.what << " " << i << ": " << value;
      EXPECT_EQ(read[i].text, c.texts[i]) << c.what << " " << i;
      EXPECT_EQ(read[i].icon, i == 0 ? c.lines[i].icon : -1) << c.what;
      EXPECT_EQ(read[i].color, c.lines[i].color) << c.what;
    }
  }
  // Numbers are written short, with a full stop whatever the locale.
  EXPECT_EQ(EncodeActionTemplate({Activity("Olej", 1.5f, 0.1f, 3, 32768), Material("Filtr", 2, 250)}),
            "3@32768@1.5@0.1@Olej|||@2@250@Filtr");
  // An icon beyond the library is written as none, as it would be read.
  EXPECT_EQ(ParseActionTemplate(EncodeActionTemplate({Activity("x", 1, 1, 20000)}), kHourRate)[0].icon, -1);
}

TEST(ActionTemplates, LinesTheFormatCannotHoldAreRefused) {
  const struct {
    const char* what;
    TActRecordList lines;
    const char* message;  // a part of it
  } cases[] = {
      {"nothing", {}, "aspoň jeden úkon"},
      {"a material first", {Material("Olej", 1, 100)}, "musí začínat úkonem"},
      {"two activities", {Activity("A", 1, 1), Material("m", 1, 1), Activity("B", 1, 1)}, "jen jeden úkon"},
      // The reader takes a negative price for the hourly rate.
      {"a discount", {Activity("Servis", 1, 1000), Material("Sleva", 1, -200)}, "„Sleva“ má zápornou cenu"},
      {"a negative activity price", {Activity("Sleva za práci", 1, -1)}, "zápornou cenu"},
      {"an amount beyond the typed bound", {Activity("Velké", 1e9f, 1)}, "mimo povolený rozsah"},
  };
  for (const auto& c : cases) EXPECT_NE(TemplateLinesProblem(c.lines).find(c.message), std::string::npos) << c.what;
  // What the refusal protects: a written -1 comes back as the hourly rate.
  EXPECT_EQ(ParseActionTemplate("-1@32768@1@-1@Sleva", kHourRate)[0].price, kHourRate);
}

TEST(ActionTemplates, HostileNamesAreCleanedOrRefused) {
  const struct {
    std::string typed, cleaned;
    bool accepted;
  } cases[] = {
      {"  Výměna oleje  ", "Výměna oleje", true},
      {"dva\r\nřádky", "dva řádky", true},
      {"tab\tuvnitř", "tab\tuvnitř", true},
      {"bell\x07", "bell", true},
      {"Ж", "?", true},
      {std::string(80, 'n'), std::string(60, 'n'), true},
      {"", "", false},
      {"   ", "", false},
      {"a=b", "a=b", false},        // the key would end at "="
      {"[sekce]", "[sekce]", false},  // a section header
      {";poznámka", ";poznámka", false},  // a comment
  };
  for (const auto& c : cases) {
    const std::string cleaned = CleanTemplateName(c.typed);
    EXPECT_EQ(cleaned, c.cleaned) << c.typed;
    EXPECT_EQ(TemplateNameProblem(cleaned).empty(), c.accepted) << c.typed;
  }
}

TEST(ActionTemplates, ListOperationsKeepHandWrittenValues) {
  TTemplateEntries entries = {{"Olej", "-1@32768@1@-1@Výměna oleje"}, {"Brzdy", "raw|||value"}};
  EXPECT_EQ(FindTemplate(entries, "olej"), 0);  // as the settings match keys
  EXPECT_EQ(FindTemplate(entries, "olej", 0), -1);
  EXPECT_EQ(PutTemplate(entries, "Pneu", "1@2@3@4@x"), 2);
  EXPECT_EQ(PutTemplate(entries, "BRZDY", "new"), 1);  // replaces in place
  EXPECT_EQ(entries[1], (std::pair<std::string, std::string>{"BRZDY", "new"}));
  EXPECT_EQ(MoveTemplate(entries, 2, -5), 0);
  EXPECT_EQ(MoveTemplate(entries, 0, 1), 1);
  EXPECT_EQ(MoveTemplate(entries, 9, 1), 9);
  EXPECT_EQ(entries, (TTemplateEntries{{"Olej", "-1@32768@1@-1@Výměna oleje"}, {"Pneu", "1@2@3@4@x"}, {"BRZDY", "new"}}));
}

// The section is written whole through the settings file: other sections,
// comments and the file's other keys stay, and the reader of the record
// editor reads what was written.
TEST(ActionTemplates, SectionIsReplacedWholeInTheSettingsFile) {
  TTestFileSystems fs;
  WriteFileBytes(fs.dir / "garvconf.ini",
                 Utf8ToCp1250("[records]\r\ntaxrate=21\r\n[frequentactions]\r\n; ruční poznámka\r\n"
                              "stara=-1@32768@1@-1@Stará\r\ndup=1@1@1@1@A\r\ndup=1@1@1@1@B\r\n[custom]\r\ncolumnMask=3\r\n"));
  const TActRecordList lines = {Activity("Výměna rozvodů", 3, 1200, 7, 0xFF), Material("Rozvodová sada", 1, 4590.5f)};
  TTemplateEntries entries = ReadIniSection("frequentactions");
  ASSERT_EQ(entries.size(), 3u);
  entries.erase(entries.begin() + 1);  // the first of two equal keys only
  PutTemplate(entries, "Rozvody", EncodeActionTemplate(lines));
  ASSERT_TRUE(WriteIniSection("frequentactions", entries));
  EXPECT_EQ(ReadIniSection("frequentactions"), entries);
  EXPECT_EQ(ReadIniText("records", "taxrate", ""), "21");
  EXPECT_EQ(ReadIniText("custom", "columnMask", ""), "3");
  const std::string text = Cp1250ToUtf8(ReadFileBytes(fs.dir / "garvconf.ini"));
  EXPECT_NE(text.find("[frequentactions]\r\n; ruční poznámka\r\nstara=-1@32768@1@-1@Stará\r\ndup=1@1@1@1@B\r\nRozvody="),
            std::string::npos);
  const std::vector<TActionTemplate> read = ParseActionTemplates(ReadIniSection("frequentactions"), kHourRate);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[2].name, "Rozvody");
  ASSERT_EQ(read[2].lines.size(), 2u);
  EXPECT_EQ(read[2].lines[1].price, 4590.5f);
  EXPECT_EQ(read[0].lines[0].price, kHourRate);  // the hand-written -1 is still -1

  // A section that was not there opens at the end; an empty list leaves
  // the header and nothing else.
  WriteFileBytes(fs.dir / "garvconf.ini", "[records]\r\ntaxrate=21\r\n");
  ASSERT_TRUE(WriteIniSection("frequentactions", {{"a", "1@1@1@1@a"}}));
  EXPECT_EQ(ReadFileBytes(fs.dir / "garvconf.ini"), "[records]\r\ntaxrate=21\r\n[frequentactions]\r\na=1@1@1@1@a\r\n");
  ASSERT_TRUE(WriteIniSection("frequentactions", {}));
  EXPECT_EQ(ReadFileBytes(fs.dir / "garvconf.ini"), "[records]\r\ntaxrate=21\r\n[frequentactions]\r\n");
}

TEST(ActionTemplates, AFailedWriteLeavesTheOldList) {
  TTestFileSystems fs;
  const std::string old = "[frequentactions]\r\nolej=-1@32768@1@-1@Olej\r\n";
  WriteFileBytes(fs.dir / "garvconf.ini", old);
  {
    // A full disk: the new file stops after a few bytes.
    TIoFaultsForTests full({{fs.dir.Path(), TIoFaultKind::WriteAfter, 8}});
    EXPECT_FALSE(WriteIniSection("frequentactions", {{"nova", "1@1@1@1@Nová"}}));
  }
  EXPECT_EQ(ReadFileBytes(fs.dir / "garvconf.ini"), old);
  {
    // A file that cannot be read is never replaced by only this section.
    TIoFaultsForTests unreadable({{fs.dir / "garvconf.ini", TIoFaultKind::Open, 0}});
    EXPECT_FALSE(WriteIniSection("frequentactions", {}));
  }
  EXPECT_EQ(ReadFileBytes(fs.dir / "garvconf.ini"), old);
  // No temporary file is left behind.
  for (const auto& e : std::filesystem::directory_iterator(fs.dir.Path()))
    EXPECT_EQ(e.path().filename().string().find(".garvconf"), std::string::npos) << e.path();
}
