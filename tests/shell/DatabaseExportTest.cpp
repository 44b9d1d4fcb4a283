/*
 * Checks the CSV export of the customer, vehicle and record stores, and the text cleaning it
 * applies to each field. The fixture opens the stores on the virtual file system and offers
 * helpers that add a contact, a car and a done service record. The main test exports into an "out"
 * folder and reads each file back through Python's csv module, so quoting and separators are
 * judged by a separate CSV reader and not by matching strings. The failure test checks that a
 * write-protected folder keeps an older file and that an unopened customer store writes nothing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogues/Contacts.h"
#include "servicebook/Stores.h"
#include "shell/DatabaseExport.h"
#include "storage/Codec.h"
#include "storage/CustomDb.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"
#include "tests/support/WriteProtect.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

// Reads a file back with Python's csv module (Windows-1250, the default
// dialect). The script prints one field per line ("\x01" for a line break
// inside a field) and "\x02" after each row.
TRows ReadWithCsvModule(const std::string& path) {
  // newline='' lets csv.reader handle line breaks inside quoted fields itself, as the csv module
  // expects of files it reads.
  const std::string script =
      "import csv,sys\n"
      "with open(sys.argv[1], newline='', encoding='cp1250') as f:\n"
      "  for row in csv.reader(f):\n"
      "    for field in row: sys.stdout.write(field.replace('\\n','\\x01') + '\\n')\n"
      "    sys.stdout.write('\\x02\\n')\n";
  // Only the captured output is used and the exit status is not checked, so a failed run shows up
  // as missing or short rows in the comparisons.
  const std::string out = RunProgram({"python3", "-c", script, path}, {}, 60000).output;
  TRows rows;
  std::vector<std::string> row;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    std::string line = out.substr(pos, end - pos);
    pos = end + 1;
    // A "\x02" line closes the row collected so far; any other line is one field.
    if (line == "\x02") {
      rows.push_back(row);
      row.clear();
    } else {
      row.push_back(line);
    }
  }
  return rows;
}

// notifier and fs are declared before stores, so they are built before the stores open and
// destroyed after they go.
class DatabaseExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
  }
  // Returns c.ID as it stands after ::AddContact; the tests use it as the contact's key in
  // expected rows.
  int32_t AddContact(TContactRecord c) {
    EXPECT_TRUE(::AddContact(*stores.customers, c));
    return c.ID;
  }
  // Make, model and year are fixed so the expected vehicle rows can spell them out; an owner of -1
  // is exported as a bare "-1".
  int32_t AddCar(const std::string& tag, int32_t owner, const std::string& comments) {
    Tautomobil v;
    InitVehicle(v);
    v.tag = tag;
    v.manufacturer = "Škoda";
    v.model = "Octavia";
    v.year = 2015;
    v.ownerID = owner;
    v.comments = comments;
    stores.cars->CreateCar(v, "");
    return v.ID;
  }
  // The fixed values come back in the record rows: km -1 stays "-1", the date is "05.03.2026", and
  // the prices 1234.5 and 99.99 become "1234,50" and "99,99", with a decimal comma and two places.
  void AddRecord(int32_t car, const std::string& description, const std::string& material, int32_t invoiceNr,
                 const std::string& invoiceText) {
    Tzaznam r;
    InitRecord(r, car, kKindDone);
    r.db.km = -1;
    r.db.date = EncodeDate(2026, 3, 5);
    r.db.priceWrk = 1234.5f;
    r.db.priceMat = 99.99f;
    r.db.invoiceNr = invoiceNr;
    r.db.invoiceNrText = invoiceText;
    r.description = description;
    r.material = material;
    ASSERT_TRUE(stores.records->CreateCarRecord(r, car, ""));
  }
  std::string Out(const std::string& name) { return fs.dir / ("out/" + name); }

  TRecordingNotifier notifier;
  TTestFileSystems fs;
  TStoreSet stores;
};

}  // namespace

// CR LF, CR and LF each become one space, double quotes are dropped, and a field starting with =,
// @, +, - or a tab gets a leading apostrophe; numbers and phone numbers such as "-12,50" or "+420
// 777 123 456" keep their sign unmarked.
TEST(CsvText, CleansBreaksQuotesAndFormulas) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\r\nb\rc\nd", "a b c d"},
      {"řekl \"ano\"", "řekl ano"},
      {"=SUM(A1)", "'=SUM(A1)"},
      {"@cmd", "'@cmd"},
      {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
      {"-2+3", "'-2+3"},
      {"\tx", "'\tx"},
      {"-", "'-"},
      {"+420 777 123 456", "+420 777 123 456"},
      {"-1", "-1"},
      {"-12,50", "-12,50"},
      {"+1 (555) 123-4567", "+1 (555) 123-4567"},
      {"Brno, Líšeň", "Brno, Líšeň"},
      {"\"=1\"", "'=1"},  // the quotes go first, then the check
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CsvText(in), out) << in;
  // CsvNumberText cuts the text at the first character it rejects and drops the rest, so the
  // trailing 9 is lost along with ž.
  EXPECT_EQ(CsvNumberText("FA-2026/ŠŘ1ž9"), "FA-2026/ŠŘ1");
  EXPECT_EQ(CsvNumberText("ÁČĎ-ä"), "ÁČĎ-");
}

TEST_F(DatabaseExportTest, FilesReadBackWithACsvReader) {
  TContactRecord c;
  InitContact(c);
  c.company = "Autoservis, s.r.o.";
  c.surname = "Novák";
  c.firstName = "Jan \"Honza\"";
  c.city = "Brno, Líšeň";
  c.phones = "+420 777 123 456";
  c.other = "=HYPERLINK(\"http://x\")";
  c.dic = "CZ123";
  const int32_t owner = AddContact(c);
  TContactRecord gone;
  InitContact(gone);
  gone.surname = "Smazaný";
  const int32_t goneID = AddContact(gone);
  AddContact(gone);  // a later one, so that the erased ID lies within range
  // The record is read back into a buffer of the full contact width because EraseRecord takes the
  // record's bytes, not its ID.
  std::string bytes(kContactWidth, '\0');
  ASSERT_TRUE(stores.customers->ReadRecord(goneID, bytes));
  ASSERT_TRUE(stores.customers->EraseRecord(bytes));

  const int32_t car = AddCar("1A2 3456", owner, "První řádek \"citace\"\r\nDruhý řádek");
  AddCar("NEMA", -1, "");
  AddCar("ZRUSEN", goneID, "");
  AddRecord(car, "výměna oleje\r\nkontrola brzd\nmytí", "-5 ks těsnění", 0, "FA/2026-ŠX€ž");
  AddRecord(car, "", "", 15, "ignorováno");

  long long lastDone = 0, lastTotal = 0;
  std::filesystem::create_directories(fs.dir / "out");
  // The progress callback keeps only its last call, so the check below sees whether the final
  // report reached the total.
  const TDatabaseExportResult r = ExportDatabase(stores, fs.dir / "out", TVatSettings{}, [&](long long d, long long t) {
    lastDone = d;
    lastTotal = t;
  });
  ASSERT_TRUE(r.ok) << r.error;
  // The erased contact is not counted: two customers remain out of three added.
  EXPECT_EQ(r.customers, 2);
  EXPECT_EQ(r.vehicles, 3);
  EXPECT_EQ(r.records, 2);
  EXPECT_EQ(lastDone, lastTotal);

  // Each customer row has eleven fields; the quotes around Honza and inside the HYPERLINK text are
  // removed, and the formula gains an apostrophe.
  const std::vector<std::string> customer = {std::to_string(owner), "Autoservis, s.r.o.", "Novák", "Jan Honza", "",
                                             "Brno, Líšeň", "+420 777 123 456", "", "'=HYPERLINK(http://x)", "", "CZ123"};
  const TRows customers = ReadWithCsvModule(Out("export_zakaznici.csv"));
  ASSERT_EQ(customers.size(), 2u);
  EXPECT_EQ(customers[0], customer);

  const TRows vehicles = ReadWithCsvModule(Out("export_vozidla.csv"));
  ASSERT_EQ(vehicles.size(), 3u);
  std::vector<std::string> expected = {std::to_string(car), "1A2 3456", "Škoda", "Octavia", "", "", "", "2015", "", "",
                                       "První řádek citace Druhý řádek"};
  // A vehicle row is its eleven own fields followed by the owner's full customer row.
  expected.insert(expected.end(), customer.begin(), customer.end());
  EXPECT_EQ(vehicles[0], expected);
  // Without an owner only the ID field -1 follows the comments, giving twelve fields.
  EXPECT_EQ(vehicles[1].back(), "-1");
  EXPECT_EQ(vehicles[1].size(), 12u);
  // An erased owner: nothing after the comma of the comments.
  EXPECT_EQ(vehicles[2].size(), 12u);
  EXPECT_EQ(vehicles[2].back(), "");

  const TRows records = ReadWithCsvModule(Out("export_zaznamy.csv"));
  ASSERT_EQ(records.size(), 2u);
  // The material "-5 ks těsnění" is not a number, so it gets the apostrophe; the invoice text
  // loses everything from € on.
  expected = {std::to_string(car), "1A2 3456", "-1", "05.03.2026", "1", "1234,50", "99,99", "FA/2026-ŠX", "", "", "",
              "výměna oleje kontrola brzd mytí", "'-5 ks těsnění"};
  expected.insert(expected.end(), customer.begin(), customer.end());
  EXPECT_EQ(records[0], expected);
  // A non-zero invoice number is written as the number itself, and the invoice text "ignorováno"
  // is left out.
  EXPECT_EQ(records[1][7], "15");

  // The bytes themselves: Windows-1250, CR LF, no header.
  const std::string raw = ReadFileBytes(Out("export_vozidla.csv"));
  // Numeric IDs are written bare and every text field is quoted, even when empty.
  EXPECT_EQ(raw.substr(0, raw.find("\r\n")), Utf8ToCp1250(std::to_string(car) +
                                                          ",\"1A2 3456\",\"Škoda\",\"Octavia\",\"\",\"\",\"\",\"2015\",\"\",\"\","
                                                          "\"První řádek citace Druhý řádek\"," +
                                                          std::to_string(owner) + ",\"Autoservis, s.r.o.\",\"Novák\","
                                                          "\"Jan Honza\",\"\",\"Brno, Líšeň\",\"+420 777 123 456\",\"\","
                                                          "\"'=HYPERLINK(http://x)\",\"\",\"CZ123\""));
}

// The store writes must fail while the folder is protected; the error has to name an export_ file,
// and the older export_vozidla.csv must still read "old".
TEST_F(DatabaseExportTest, FailuresWriteNothingAndKeepOldFiles) {
  AddCar("X", -1, "");
  std::filesystem::create_directories(fs.dir / "out");
  WriteFileBytes(Out("export_vozidla.csv"), "old");
  {
    TWriteProtect protect(fs.dir / "out");
    const TDatabaseExportResult r = ExportDatabase(stores, fs.dir / "out", TVatSettings{});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("export_"), std::string::npos) << r.error;
    EXPECT_EQ(ReadFileBytes(Out("export_vozidla.csv")), "old");
  }
  // Without the customer store nothing is written at all.
  std::filesystem::create_directories(fs.dir / "out2");
  // Resetting the customer store makes the export refuse before writing any file, so out2 stays
  // empty.
  stores.customers.reset();
  const TDatabaseExportResult r = ExportDatabase(stores, fs.dir / "out2", TVatSettings{});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "Databáze zákazníků není otevřena, export nelze provést.");
  EXPECT_TRUE(std::filesystem::is_empty(fs.dir / "out2"));
}
