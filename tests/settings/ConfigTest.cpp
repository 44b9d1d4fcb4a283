/*
 * Tests settings loading and saving. LoadDefaults fills a TConfig, LoadConfig overlays whatever
 * garvconf.ini in the TTestFileSystems folder holds, and SaveConfig writes the values back while
 * keeping lines it does not own. The tests cover first start, round trips of each value type,
 * damaged or crash-truncated files, range limits reported in one notifier message, symbolic links,
 * the edition read from install_type.ini, and installation names. LoadConfig publishes price
 * rounding and currency text to process-wide state, so tests that load such values reset them at
 * the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <set>

#include "settings/Config.h"
#include "settings/IniFile.h"
#include "settings/InstallationName.h"
#include "storage/NumberText.h"
#include "storage/PriceRounding.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"

TEST(Config, FirstStartRunsOnDefaultsAndCreatesNoFile) {
  TTestFileSystems fs;
  TConfig c;
  LoadDefaults(c);
  // LoadDefaults must come first: LoadConfig only overwrites keys it finds, so with no file every
  // field keeps its default.
  LoadConfig(c);
  EXPECT_EQ(c.usersubj, "Servis");
  EXPECT_EQ(c.ordertext, "S pozdravem\r\njá");
  EXPECT_EQ(c.bgcolor, 1803748);
  EXPECT_DOUBLE_EQ(c.taxrate, 21);
  EXPECT_EQ(c.currency, "kč");
  EXPECT_EQ(c.invoicename, "Faktura – daňový doklad č.");
  EXPECT_EQ(c.userName, "<username>");
  EXPECT_EQ(c.lastupdate, 0);
  EXPECT_EQ(c.edition, 1);
  EXPECT_FALSE(IsCustomerEdition());
  EXPECT_NE(c.custmailtext.find("Vůz: %ZNACKA, %SPZ\r\n"), std::string::npos);
  // Reading alone never creates the settings file.
  EXPECT_FALSE(PathExists(fs.dir / "garvconf.ini"));
}

TEST(Config, EveryTypeRoundTripsThroughTheFile) {
  TTestFileSystems fs;
  TConfig c;
  LoadDefaults(c);
  c.usersubj = "Servis – připomínka";
  c.ordertext = "Řádek 1\r\nŘádek 2";
  c.autosend = true;
  c.taxpaid = false;
  c.odaysretro = 45;
  c.roundto = 0.5;
  c.taxrate = 12.5;
  c.bgmain = "/home/dilna/obrázky/pozadí.jpg";
  c.bankName[3] = "Banka 4";
  c.autoSendDisallowed = true;
  ASSERT_TRUE(SaveConfig(c));
  std::string bytes = ReadFileBytes(fs.dir / "garvconf.ini");
  // Line breaks inside a value are stored as %0D%0A, so a multi-line text stays on one file line.
  EXPECT_NE(bytes.find("ordertext=\xD8\xE1\x64\x65k 1%0D%0A\xD8\xE1\x64\x65k 2\r\n"), std::string::npos);  // CP1250
  // Numbers are written with a decimal comma.
  EXPECT_NE(bytes.find("roundto=0,5\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("bankName3=Banka 4\r\n"), std::string::npos);
  EXPECT_EQ(bytes.find("lastupdate"), std::string::npos);  // written by the check itself

  TConfig back;
  LoadDefaults(back);
  LoadConfig(back);
  EXPECT_EQ(back.usersubj, c.usersubj);
  EXPECT_EQ(back.ordertext, c.ordertext);
  EXPECT_TRUE(back.autosend);
  EXPECT_FALSE(back.taxpaid);
  EXPECT_EQ(back.odaysretro, 45);
  EXPECT_DOUBLE_EQ(back.roundto, 0.5);
  EXPECT_DOUBLE_EQ(back.taxrate, 12.5);
  EXPECT_EQ(back.bgmain, c.bgmain);
  EXPECT_EQ(back.bankName[3], "Banka 4");
  EXPECT_TRUE(back.autoSendDisallowed);
  EXPECT_DOUBLE_EQ(GetPriceRounding().step, 0.5);  // published to the data model
  // Puts back the rounding and currency that LoadConfig published, so later tests do not inherit
  // 0.5.
  SetPriceRounding({});
  SetCurrencyText("kč");
}

TEST(Config, DamagedFileGivesDefaultsAndKeepsOtherKeys) {
  TTestFileSystems fs;
  // The file mixes a malformed number, a comma decimal, a line without '=', an unknown key and an
  // empty value.
  WriteFileBytes(fs.dir / "garvconf.ini",
                 "[records]\r\ntaxrate=abc\r\nhourrate=350,5\r\ngarbage line\r\nfuture=42\r\n[updates]\r\nlastupdate=45000\r\nupdateperiod=");
  TConfig c;
  LoadDefaults(c);
  LoadConfig(c);
  EXPECT_DOUBLE_EQ(c.taxrate, 0);  // what could be read of a malformed number: nothing
  EXPECT_DOUBLE_EQ(c.hourrate, 350.5);
  EXPECT_EQ(c.lastupdate, 45000);
  EXPECT_EQ(c.updateperiod, 14);  // an empty value: the default
  c.hourrate = 400;
  ASSERT_TRUE(SaveConfig(c));
  std::string bytes = ReadFileBytes(fs.dir / "garvconf.ini");
  // Saving rewrites only its own keys: the unknown key, the line without '=' and lastupdate all
  // survive.
  EXPECT_NE(bytes.find("future=42\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("garbage line\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("lastupdate=45000\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("hourrate=400\r\n"), std::string::npos);
}

TEST(Config, MalformedIntegersAndFlagsGiveWhatCouldBeRead) {
  // Parsing reads the leading integer and stops at the first other character: "21 dní" gives 21,
  // "-3x" gives -3, "1,5" gives 1 and "0x10" gives 0. Nothing readable gives 0, but an overflowing
  // or empty text gives the supplied default, 5 here.
  struct Case { const char* text; int want; } cases[] = {
      {"14", 14}, {"21 dní", 21}, {"+7", 7}, {"-3x", -3}, {"abc", 0}, {"1,5", 1},
      {"0x10", 0}, {"-2147483648", INT_MIN}, {"99999999999", 5}, {"", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseIniInteger(c.text, 5), c.want) << c.text;

  TTestFileSystems fs;
  WriteFileBytes(fs.dir / "garvconf.ini",
                 "[updates]\r\nupdateperiod=30 dní\r\nautoupdate=ne\r\n"
                 "[serviceinfo]\r\nautoopen=1 (ano)\r\nkmcalcmonths=x\r\n");
  // The edition is read the same way, so "0;zákazník" gives 0.
  WriteFileBytes(fs.dir / "install_type.ini", "[InstallType]\r\nType=0;zákazník\r\n");
  TConfig c;
  LoadDefaults(c);
  LoadConfig(c);
  EXPECT_EQ(c.updateperiod, 30);
  EXPECT_FALSE(c.autoupdate);  // nothing readable: 0, not the default 1
  // "1 (ano)" reads as 1, so the flag is set; "x" reads as 0.
  EXPECT_TRUE(c.autoopen);
  EXPECT_EQ(c.kmcalcmonths, 0);
  EXPECT_EQ(c.edition, 0);
}

TEST(Config, SingleKeysEditionAndCustomIntegers) {
  TTestFileSystems fs;
  EXPECT_EQ(ReadIniText("backup", "dstFolder", "x"), "x");
  ASSERT_TRUE(WriteIniText("backup", "dstFolder", "/media/zaloha"));
  ASSERT_TRUE(WriteCustomInteger("columnMask", 5));
  // Section and key lookups ignore case.
  EXPECT_EQ(ReadIniText("Backup", "DSTFOLDER", ""), "/media/zaloha");
  EXPECT_EQ(ReadCustomInteger("columnMask", 0), 5);
  TConfig c;
  LoadDefaults(c);
  LoadConfig(c);
  EXPECT_EQ(c.columnMask, 7);  // bit 1 always added
  EXPECT_EQ(c.dstFolder, "/media/zaloha");
  WriteFileBytes(fs.dir / "install_type.ini", "[InstallType]\r\nType=0\r\n");
  // IsCustomerEdition is checked after loading into the shared Config(), which then gets its
  // defaults back so later tests start clean.
  LoadConfig(Config());
  EXPECT_TRUE(IsCustomerEdition());
  LoadDefaults(Config());
}

TEST(IniFile, KeysAndSectionsKeepTheirPlaces) {
  TIniFile ini;
  // The parsed text has a comment, a blank line and spaces around '=' and the value.
  ini.Parse("; comment\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny = 2 \r\n");
  EXPECT_EQ(ini.Get("b", "Y", ""), "2");
  ini.Set("A", "z", "3");
  ini.Set("C", "w", "4");
  ini.Set("A", "x", "5");
  // An existing key is changed in place, a new key goes after the last key of its section and
  // before the blank line, and a new section goes at the end. Comments and blank lines stay, but
  // "y = 2 " comes out as "y=2".
  EXPECT_EQ(ini.Text(), "; comment\r\n[A]\r\nx=5\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\n");
  EXPECT_EQ(IniUnescapeLines(IniEscapeLines("a\r\nb")), "a\r\nb");
  EXPECT_EQ(IniNumber(0.5), "0,5");
  // Reading also takes a decimal point, not only a comma.
  EXPECT_DOUBLE_EQ(ParseIniNumber("0.5", 1), 0.5);
}

TEST(Config, NumbersTypedInTheWindow) {
  EXPECT_DOUBLE_EQ(RoundingStepFromText("0,5"), 0.5);
  // Zero or empty text gives the smallest step, 0.0001, so rounding never uses a zero step.
  EXPECT_DOUBLE_EQ(RoundingStepFromText("0"), 0.0001);
  EXPECT_DOUBLE_EQ(RoundingStepFromText(""), 0.0001);
  EXPECT_DOUBLE_EQ(SettingsNumber("21,5"), 21.5);
  EXPECT_DOUBLE_EQ(SettingsNumber(""), 0);
}

TEST(Config, NumbersKeepFixedNotationInTheFile) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.5, "0,5"}, {0, "0"}, {-0.0, "0"}, {21, "21"}, {0.00001, "0,00001"}, {1234567.25, "1234567,25"}, {-3.5, "-3,5"}};
  for (const auto& c : cases) {
    EXPECT_EQ(IniNumber(c.value), c.text);
    EXPECT_DOUBLE_EQ(ParseIniNumber(c.text, 99), c.value) << c.text;
  }
  // Window integers are rounded ("2,6" gives 3) and clamped to INT_MAX. ParseIniInteger would give
  // the default instead.
  EXPECT_EQ(SettingsInteger("2,6"), 3);
  EXPECT_EQ(SettingsInteger(""), 0);
  EXPECT_EQ(SettingsInteger("99999999999"), INT_MAX);
}

TEST(Config, FileCutShortByACrash) {
  TTestFileSystems fs;
  // A crash may leave a tail of NUL bytes or a number too long for its field.
  WriteFileBytes(fs.dir / "garvconf.ini",
                 std::string("[background]\r\nbgcolor=99999999999\r\n[records]\r\nhourrate=350,5") + std::string(64, '\0'));
  TConfig c;
  LoadDefaults(c);
  LoadConfig(c);
  // The overflowing colour falls back to its default, while hourrate is still read up to the NULs.
  EXPECT_EQ(c.bgcolor, 1803748);
  EXPECT_DOUBLE_EQ(c.hourrate, 350.5);
  ASSERT_TRUE(SaveConfig(c));
  std::string bytes = ReadFileBytes(fs.dir / "garvconf.ini");
  // The NUL tail is not written back.
  EXPECT_EQ(bytes.find('\0'), std::string::npos);
  EXPECT_NE(bytes.find("hourrate=350,5\r\n"), std::string::npos);
}

TEST(Config, AnUnreadableFileIsNeverReplaced) {
  TTestFileSystems fs;
  // A link to something that cannot be read as a file: saving must not go
  // ahead with only the keys it writes, nor replace the link.
  std::filesystem::create_directory(fs.dir / "elsewhere");
  // garvconf.ini is a link to a folder, so it cannot be read as a file.
  std::filesystem::create_directory_symlink(fs.dir / "elsewhere", fs.dir / "garvconf.ini");
  TConfig c;
  LoadDefaults(c);
  // Both the full save and the single-key write refuse and leave the link in place.
  EXPECT_FALSE(SaveConfig(c));
  EXPECT_FALSE(WriteIniText("backup", "dstFolder", "/media"));
  EXPECT_TRUE(std::filesystem::is_symlink(fs.dir / "garvconf.ini"));
}

TEST(IniFile, SavingThroughALinkWritesItsTarget) {
  TTestFileSystems fs;
  WriteFileBytes(fs.dir / "real.ini", "[A]\r\nx=1\r\n");
  std::filesystem::create_symlink(fs.dir / "real.ini", fs.dir / "garvconf.ini");
  ASSERT_TRUE(WriteIniText("A", "y", "2"));
  EXPECT_TRUE(std::filesystem::is_symlink(fs.dir / "garvconf.ini"));
  // The target gets the new key after x, and the link itself stays a link.
  EXPECT_EQ(ReadFileBytes(fs.dir / "real.ini"), "[A]\r\nx=1\r\ny=2\r\n");
}

// The settings window's limits hold for the file too: a value beyond them
// takes the default and all such values are said in one message; values at
// the limits are kept.
TEST(Config, NumbersBeyondTheirLimitsTakeTheDefaultAndAreReportedOnce) {
  TRecordingNotifier notifier;
  TTestFileSystems fs;
  struct TCase {
    const char* line;
    // Exactly one of these two member pointers is set, and it chooses whether the field is
    // compared as a double or as an int.
    double TConfig::*number;
    int TConfig::*whole;
    double kept;  // the value read, or the default when out of range
    bool reported;
  };
  // The cases probe the limits from both sides. taxrate keeps 0 and 100, updateperiod keeps 180
  // but not 181, and roundto keeps 0.0001 but not 0.
  const TCase cases[] = {
      {"[records]\r\ntaxrate=-100", &TConfig::taxrate, nullptr, 21, true},
      {"[records]\r\ntaxrate=1e308", &TConfig::taxrate, nullptr, 21, true},
      {"[records]\r\ntaxrate=100", &TConfig::taxrate, nullptr, 100, false},
      {"[records]\r\ntaxrate=0", &TConfig::taxrate, nullptr, 0, false},
      {"[records]\r\nroundto=1e308", &TConfig::roundto, nullptr, 1, true},
      {"[records]\r\nroundto=0", &TConfig::roundto, nullptr, 1, true},
      {"[records]\r\nroundto=0,0001", &TConfig::roundto, nullptr, 0.0001, false},
      {"[records]\r\nhourrate=-5", &TConfig::hourrate, nullptr, 200, true},
      {"[updates]\r\nupdateperiod=181", nullptr, &TConfig::updateperiod, 14, true},
      {"[updates]\r\nupdateperiod=180", nullptr, &TConfig::updateperiod, 180, false},
      {"[serviceinfo]\r\nodaysretro=-1", nullptr, &TConfig::odaysretro, 30, true},
      {"[addresses]\r\nwebserviceemailmethod=7", nullptr, &TConfig::webserviceemailmethod, 0, true},
      {"[background]\r\nbgcolor=16777216", nullptr, &TConfig::bgcolor, 1803748, true},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.line);
    // Each case replaces the whole file, so only its single key is set.
    WriteFileBytes(fs.dir / "garvconf.ini", std::string(t.line) + "\r\n");
    // Clearing the notifier makes the message count belong to this case alone.
    notifier.shown.clear();
    TConfig c;
    LoadDefaults(c);
    LoadConfig(c);
    if (t.number) EXPECT_DOUBLE_EQ(c.*t.number, t.kept);
    else EXPECT_EQ(c.*t.whole, static_cast<int>(t.kept));
    // ASSERT stops the loop, so a wrong count is not followed by indexing a missing message.
    ASSERT_EQ(notifier.shown.size(), t.reported ? 1u : 0u);
    if (t.reported) {
      // Takes the key name between the newline and '=', for example "taxrate", and expects it in
      // the message.
      const std::string key = std::string(t.line).substr(std::string(t.line).find('\n') + 1);
      EXPECT_NE(notifier.shown[0].text.find(key.substr(0, key.find('='))), std::string::npos) << notifier.shown[0].text;
      EXPECT_NE(notifier.shown[0].text.find("mimo povolený rozsah"), std::string::npos);
    }
  }
  // Several at once: one message naming each.
  WriteFileBytes(fs.dir / "garvconf.ini", "[records]\r\ntaxrate=-100\r\nroundto=1e308\r\n[updates]\r\nupdateperiod=999\r\n");
  notifier.shown.clear();
  TConfig c;
  LoadDefaults(c);
  LoadConfig(c);
  ASSERT_EQ(notifier.shown.size(), 1u);
  for (const char* key : {"taxrate=-100", "roundto=1e308", "updateperiod=999"})
    EXPECT_NE(notifier.shown[0].text.find(key), std::string::npos) << key;
  SetPriceRounding({});
  SetCurrencyText("kč");
}

// Every data folder gets its own installation name once, kept in its
// settings; global IDs made from then on carry it.
TEST(Config, InstallationNamesAreMadeOnceAndDiffer) {
  TTestFileSystems fs;
  TConfig c;
  LoadDefaults(c);
  LoadConfig(c);
  EXPECT_EQ(c.userName, "<username>");  // reading alone makes nothing
  EXPECT_FALSE(std::filesystem::exists(fs.dir / "garvconf.ini"));
  // EnsureInstallationName makes a name and stores it, since the next LoadConfig reads it back.
  EnsureInstallationName(c);
  const std::string name = c.userName;
  EXPECT_TRUE(ValidInstallationName(name)) << name;
  // A global ID of the form "CAR:<name>-" plus eight hex digits must stay within 31 characters.
  EXPECT_LE(std::string("CAR:" + name + "-0000002A").size(), 31u);
  TConfig again;
  LoadDefaults(again);
  LoadConfig(again);
  EXPECT_EQ(again.userName, name);
  // A second call keeps the existing name.
  EnsureInstallationName(again);
  EXPECT_EQ(again.userName, name);
  std::set<std::string> names{name};
  for (int i = 0; i < 50; ++i) names.insert(NewInstallationName());
  // Fifty fresh names are all distinct from each other and from the first one.
  EXPECT_EQ(names.size(), 51u);
  for (const char* bad : {"", "a-b", "ABCDEFGHIJKLMNOPQRS", "jméno"}) EXPECT_FALSE(ValidInstallationName(bad)) << bad;
}
