/*
 * Tests the spreadsheet import. First, how CSV bytes are read: separator and encoding detection,
 * quoting, refused inputs, the missing-library case and early stopping for a preview. Then how
 * cell text becomes numbers, dates, yes/no values and record kinds, and how column headers are
 * mapped to fields and presets. The fixture tests run ImportSheets against stores opened on the
 * virtual file system, which hold one make with one model. They cover matching on a repeated
 * import, dry runs, the issue report, cancelling, a failing store, read-only stores, filling empty
 * values, a default plate, and a round trip of the program's own export. Parsed and Source are the
 * helpers that turn bytes into a sheet and a proposed mapping.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <map>

#include "catalogues/CatalogueQueries.h"
#include "catalogues/CatalogueStores.h"
#include "catalogues/Contacts.h"
#include "exchange/SheetImport.h"
#include "servicebook/Stores.h"
#include "shell/DatabaseExport.h"
#include "storage/Activities.h"
#include "storage/Codec.h"
#include "storage/DateText.h"
#include "storage/RealFileSystem.h"
#include "storage/RefuelTrip.h"
#include "storage/SharedLibrary.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"

namespace {

// The default dialect leaves separator and encoding to detection; a parse failure is reported with
// its error text, and the sheet is still returned.
TSheet Parsed(const std::string& bytes, const TSheetDialect& dialect = {}) {
  TSheet sheet;
  std::string error;
  EXPECT_TRUE(ParseSheet(bytes, dialect, sheet, error)) << error;
  return sheet;
}

// Parses the bytes and proposes a mapping from the headers; memory is passed on to ProposeMapping,
// and empty means none.
TSheetSource Source(const std::string& name, const std::string& bytes, const std::string& memory = "") {
  TSheetSource s;
  s.name = name;
  s.sheet = Parsed(bytes);
  s.mapping = ProposeMapping(s.sheet, memory);
  return s;
}

// ---- reading ----

struct TDialectCase {
  // Each case gives a label, the bytes, the separator and encoding detection should find, the row
  // count, and one cell (row, column) with its expected text.
  const char* what;
  std::string bytes;
  char separator;
  TSheetEncoding encoding;
  size_t rows;
  size_t row, column;
  std::string cell;
};

// The quoted case shows that a doubled quote becomes one quote and a CR LF inside quotes stays in
// the cell. The UTF-16 bytes are built with an explicit length of 10 because they contain NUL
// bytes, which a plain literal would cut off. An empty line counts as a row, giving 3 rows. In the
// last case the semicolon appears once on every line while commas sit inside numbers, so the
// semicolon wins.
TEST(SheetFile, DialectsAsCzechUsersHaveThem) {
  const std::vector<TDialectCase> cases = {
      {"semicolon, BOM, CR LF", "\xEF\xBB\xBFSPZ;Cena\r\n1A2 3456;1 234,50\r\n", ';', TSheetEncoding::Utf8, 2, 1, 1,
       "1 234,50"},
      {"comma, quotes with separator, quote and line break", "a,b\n\"Novák, Jan\",\"řekl \"\"ano\"\"\r\nzítra\"\n",
       ',', TSheetEncoding::Utf8, 2, 1, 1, "řekl \"ano\"\r\nzítra"},
      {"TAB, LF, blanks kept inside", "SPZ\tPopis\n1A2\tvýměna  oleje\n", '\t', TSheetEncoding::Utf8, 2, 1, 1,
       "výměna  oleje"},
      {"Windows-1250", "SPZ;Zna\xE8ka\r\n1A2;\x8Akoda\r\n", ';', TSheetEncoding::Cp1250, 2, 1, 1, "Škoda"},
      {"UTF-16 with its mark", std::string("\xFF\xFE" "a\0;\0\x0D\x01\n\0", 10), ';', TSheetEncoding::Utf16, 1, 0, 1,
       "č"},
      {"an empty line is a row of its own", "a;b\r\n\r\nc;d\r\n", ';', TSheetEncoding::Utf8, 3, 2, 0, "c"},
      {"last line without its end", "a;b\nc;d", ';', TSheetEncoding::Utf8, 2, 1, 1, "d"},
      {"commas inside Czech numbers do not make the separator", "SPZ;Cena\n1A;1,5\n2B;2,5\n3C;3,5\n", ';',
       TSheetEncoding::Utf8, 4, 3, 1, "3,5"},
  };
  for (const TDialectCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TSheet sheet = Parsed(c.bytes);
    EXPECT_EQ(sheet.separator, c.separator);
    EXPECT_EQ(sheet.encoding, c.encoding);
    EXPECT_EQ(sheet.Rows(), c.rows);
    EXPECT_EQ(sheet.Cell(c.row, c.column), c.cell);
  }
  // Given separators and encodings win over detection.
  TSheetDialect given;
  // With the separator forced to a comma, the semicolon stays inside the first cell; with
  // Windows-1250 forced, the two bytes of a UTF-8 letter are read as two characters.
  given.separator = ',';
  given.encoding = TSheetEncoding::Cp1250;
  const TSheet sheet = Parsed("a;b,\xC3\xA9", given);
  EXPECT_EQ(sheet.Cell(0, 0), "a;b");
  EXPECT_EQ(sheet.Cell(0, 1), "Ă©");
}

TEST(SheetFile, RefusesWhatIsNoTextTableAndAQuoteLeftOpen) {
  // Three refused inputs: one starting with the ZIP archive signature, one whose quote never
  // closes, and one with a NUL byte (length 5 keeps it). Each gives false, a non-empty error and
  // no rows.
  for (const std::string& bytes : {std::string("PK\x03\x04rest"), std::string("a;b\n\"open;x\nmore\n"),
                                   std::string("a;\0b\n", 5)}) {
    TSheet sheet;
    std::string error;
    EXPECT_FALSE(ParseSheet(bytes, {}, sheet, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(sheet.Rows(), 0u);
  }
}

// Without libcsv no sheet can be read: the reason is said, in Czech, and no
// row is handed on (the import then changes nothing).
TEST(SheetFile, WithoutTheCsvLibraryNothingIsReadAndTheReasonIsSaid) {
  const std::string bytes = "SPZ;Datum\n1A2 3456;1.2.2026\n";
  {
    // Only inside this scope does libcsv fail to load. The error starts with the Czech reason and
    // says that nothing was changed, and the same bytes parse again after the scope ends.
    TMissingLibrariesForTests missing({"libcsv.so.3"});
    TSheet sheet;
    std::string error;
    EXPECT_FALSE(ParseSheet(bytes, {}, sheet, error));
    EXPECT_EQ(sheet.Rows(), 0u);
    EXPECT_EQ(error.rfind("Tabulku nelze přečíst: knihovnu libcsv nelze načíst: ", 0), 0u) << error;
    EXPECT_NE(error.find("Nic nebylo změněno."), std::string::npos) << error;
  }
  const TSheet sheet = Parsed(bytes);
  EXPECT_EQ(sheet.Rows(), 2u);
  EXPECT_EQ(sheet.Cell(1, 0), "1A2 3456");
}

TEST(SheetFile, PreviewStopsEarly) {
  std::string bytes = "SPZ;Km\n";
  for (int i = 0; i < 50000; ++i) bytes += "1A" + std::to_string(i) + ";" + std::to_string(i) + "\n";
  TSheet sheet;
  std::string error;
  // The last argument asks for at least 21 rows. The parser may read a little more but stops well
  // before all 50,001 rows and marks the sheet as not complete.
  ASSERT_TRUE(ParseSheet(bytes, {}, sheet, error, 21));
  EXPECT_GE(sheet.Rows(), 21u);
  EXPECT_LT(sheet.Rows(), 50001u);
  EXPECT_FALSE(sheet.complete);
}

// ---- values ----

TEST(SheetValues, NumbersWithCommaOrPointAndThousands) {
  struct TCase {
    const char* text;
    TDecimalMark column;
    bool whole;
    bool ok;
    double value;
  };
  // Each case gives the text, the decimal mark known for its column, whether the value must be
  // whole, whether parsing succeeds and the value. "1.234" is 1234 in a comma column but 1.234
  // when the mark is unknown, and "123.456" must be 123456 when a whole number is required. "12
  // 34,5" fails because its group has two digits, and a leading "=" is refused as a formula.
  const TCase cases[] = {
      {"1 234,50", TDecimalMark::Unknown, false, true, 1234.5},
      {"1.234,50", TDecimalMark::Unknown, false, true, 1234.5},
      {"1234.5", TDecimalMark::Unknown, false, true, 1234.5},
      {"1,234.50", TDecimalMark::Unknown, false, true, 1234.5},
      {"1\xC2\xA0" "500,-", TDecimalMark::Unknown, false, true, 1500},
      {"250 Kč", TDecimalMark::Unknown, false, true, 250},
      {"-12", TDecimalMark::Unknown, false, true, -12},
      {"1.234", TDecimalMark::Comma, false, true, 1234},
      {"1.234", TDecimalMark::Unknown, false, true, 1.234},
      {"123.456", TDecimalMark::Unknown, true, true, 123456},
      {"1.2.3", TDecimalMark::Unknown, false, false, 0},
      {"12 34,5", TDecimalMark::Unknown, false, false, 0},
      {"abc", TDecimalMark::Unknown, false, false, 0},
      {"", TDecimalMark::Unknown, false, false, 0},
      {"=1+1", TDecimalMark::Unknown, false, false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    // v starts at -99 and is checked only on success, since nothing is promised about it on
    // failure.
    double v = -99;
    EXPECT_EQ(ParseSheetNumber(c.text, c.column, c.whole, v), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value);
    }
  }
  // A single mark followed by three digits ("1.234") could be either, so it stays Unknown; both
  // marks together show that the last one is the decimal mark.
  EXPECT_EQ(DecimalMarkOf("1,5"), TDecimalMark::Comma);
  EXPECT_EQ(DecimalMarkOf("1,234.5"), TDecimalMark::Point);
  EXPECT_EQ(DecimalMarkOf("1.234"), TDecimalMark::Unknown);
}

TEST(SheetValues, DatesInCzechIsoAndSlashedForms) {
  struct TCase {
    const char* text;
    TDateOrder order;
    bool ok;
    int y, m, d, minutes;
  };
  // minutes is -1 when no time is given; otherwise it counts from midnight, e.g. 10:30 gives
  // 10*60+30 = 630 and 08:05 gives 485. An impossible day, a missing year and a bare number are
  // refused.
  const TCase cases[] = {
      {"15.3.2024", TDateOrder::DayFirst, true, 2024, 3, 15, -1},
      {"15. 3. 2024", TDateOrder::DayFirst, true, 2024, 3, 15, -1},
      {"2024-03-15", TDateOrder::DayFirst, true, 2024, 3, 15, -1},
      {"15/3/2024", TDateOrder::DayFirst, true, 2024, 3, 15, -1},
      {"3/15/2024", TDateOrder::MonthFirst, true, 2024, 3, 15, -1},
      {"15.3.2024 10:30", TDateOrder::DayFirst, true, 2024, 3, 15, 630},
      {"2024-03-15T08:05:00", TDateOrder::DayFirst, true, 2024, 3, 15, 485},
      {"31.2.2024", TDateOrder::DayFirst, false, 0, 0, 0, 0},
      {"15.3.", TDateOrder::DayFirst, false, 0, 0, 0, 0},
      {"45372", TDateOrder::DayFirst, false, 0, 0, 0, 0},
      {"zítra", TDateOrder::DayFirst, false, 0, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The start values -1 and -2 make a missed write visible.
    TDateTime date = -1;
    int minutes = -2;
    ASSERT_EQ(ParseSheetDate(c.text, c.order, date, minutes), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(date, EncodeDate(c.y, c.m, c.d));
    EXPECT_EQ(minutes, c.minutes);
  }
  // Our export writes a record without a date as day 0.
  TDateTime date = -1;
  int minutes;
  ASSERT_TRUE(ParseSheetDate("30.12.1899", TDateOrder::DayFirst, date, minutes));
  EXPECT_EQ(date, 0);
}

TEST(SheetValues, DateOrderOfAColumn) {
  bool ambiguous = false;
  // ResolveDateOrder looks at all slashed dates of the mapped date column and sets ambiguous on
  // each call. When every part could be a day or a month, it falls back to day first and flags
  // ambiguity. A 13 in the second place forces month first, a 13 in the first place forces day
  // first, and dotted dates are day first without ambiguity.
  auto order = [&](const std::string& dates) {
    TSheetSource s = Source("x.csv", "Datum;SPZ\n" + dates);
    return ResolveDateOrder(s.sheet, s.mapping, ambiguous);
  };
  EXPECT_EQ(order("1/2/2024;A\n3/4/2024;B\n"), TDateOrder::DayFirst);
  EXPECT_TRUE(ambiguous);
  EXPECT_EQ(order("1/2/2024;A\n1/13/2024;B\n"), TDateOrder::MonthFirst);
  EXPECT_FALSE(ambiguous);
  EXPECT_EQ(order("1/2/2024;A\n13/1/2024;B\n"), TDateOrder::DayFirst);
  EXPECT_FALSE(ambiguous);
  EXPECT_EQ(order("1.2.2024;A\n"), TDateOrder::DayFirst);
  EXPECT_FALSE(ambiguous);
}

TEST(SheetValues, YesNoAndKinds) {
  bool yes = false;
  // An empty cell reads as no; any text outside both lists, such as "možná", is refused rather
  // than taken as no.
  for (const char* t : {"ano", "A", "x", "Nezaplaceno", "1"}) EXPECT_TRUE(ParseSheetYesNo(t, yes) && yes) << t;
  for (const char* t : {"", "ne", "zaplaceno", "0"}) EXPECT_TRUE(ParseSheetYesNo(t, yes) && !yes) << t;
  EXPECT_FALSE(ParseSheetYesNo("možná", yes));
  int32_t kind = 0;
  // An empty kind means a done record; a code ("4") or a name, matched without regard to case or
  // accents, gives the other kinds. An unknown code ("7") or free text is refused.
  const std::pair<const char*, int32_t> kinds[] = {{"", kKindDone},  {"4", kKindOrder},
                                                   {"plan", kKindPlan}, {"Plán bez upozornění", kKindPlanNoWarn},
                                                   {"Tankování", kKindRefuel}, {"TRIP", kKindTrip}};
  for (const auto& [text, code] : kinds) EXPECT_TRUE(ParseSheetKind(text, kind) && kind == code) << text;
  EXPECT_FALSE(ParseSheetKind("7", kind));
  EXPECT_FALSE(ParseSheetKind("oprava motoru", kind));
}

TEST(SheetMapping, JobRowsInAnyOrderCaseAndWithoutAccents) {
  // The headers match fields whatever their order, case or accents; only the full set of nine
  // names selects the JobRows preset.
  const TSheetSource s = Source("x.csv", "cena;POPIS PRACE;km;Datum;model;znacka;telefon;zakaznik;spz\n1;a;2;1.1.2024;m;z;t;j;p\n");
  EXPECT_EQ(s.mapping.preset, TSheetPreset::JobRows);
  const TSheetField expected[] = {TSheetField::LabourPrice, TSheetField::Description, TSheetField::Km,
                                  TSheetField::Date,        TSheetField::Model,       TSheetField::Make,
                                  TSheetField::Phones,      TSheetField::FullName,    TSheetField::Plate};
  for (size_t c = 0; c < std::size(expected); ++c) EXPECT_EQ(s.mapping.At(c), expected[c]) << c;
  // One name short of the preset: the columns are still guessed, no preset.
  EXPECT_EQ(Source("y.csv", "SPZ;Datum;Km\n").mapping.preset, TSheetPreset::Custom);
}

// ---- stores ----

class SheetImportTest : public ::testing::Test {
 protected:
  // Messages are switched off so failures come back as results, and today is fixed so the outcome
  // does not depend on the clock. The one make and model let imports match the catalogue's
  // spelling.
  void SetUp() override {
    TStoreOpenOptions o;
    o.showMessages = false;
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", o));
    TManufacturerRecord make;
    InitManufacturer(make);
    make.name = "Škoda";
    ASSERT_TRUE(CreateCatalogueRecord(stores.manufacturers.get(), make));
    TModelRecord model;
    InitModel(model);
    model.manufacturer = make.ID;
    model.name = "Octavia";
    ASSERT_TRUE(CreateCatalogueRecord(stores.models.get(), model));
    options.settings.today = EncodeDate(2026, 6, 1);
  }
  void TearDown() override { stores.CloseAll(); }

  // With write false the import runs as a dry run. progress gets the rows done and the total, and
  // returning false stops the import, as the cancelling test shows.
  TSheetImportResult Run(const std::vector<TSheetSource>& sources, bool write = true,
                         const std::function<bool(long long, long long)>& progress = {}) {
    return ImportSheets(stores, sources, options, write, progress);
  }
  TSheetImportResult Run(const TSheetSource& source, bool write = true) {
    return Run(std::vector<TSheetSource>{source}, write);
  }

  std::vector<TContactRecord> Customers() { return LoadContacts(*stores.customers); }
  // Walks every slot of the car store, skipping free slots (negative IDs) and cars that fail to
  // load.
  std::vector<Tautomobil> Vehicles() {
    std::vector<Tautomobil> list;
    for (int slot = 0; slot < stores.cars->Count(); ++slot) {
      Tautomobil v;
      if (stores.cars->IDAt(slot) >= 0 && stores.cars->LoadCar(stores.cars->IDAt(slot), v)) list.push_back(v);
    }
    return list;
  }
  AZaznamy Records(int32_t car) {
    AZaznamy r;
    EXPECT_TRUE(stores.records->LoadCarRecords(car, r));
    return r;
  }
  long long RecordCount() {
    long long n = 0;
    for (const Tautomobil& v : Vehicles()) n += static_cast<long long>(Records(v.ID).size());
    return n;
  }

  TTestFileSystems fs;
  TRecordingNotifier notifier;
  TStoreSet stores;
  TSheetImportOptions options;
};

// Four job rows. The first two share a plate, give the customer's two names in swapped order and
// write the same phone in two formats. The third brings a make and model missing from the
// catalogue and an empty km. The fourth is a company, recognisable by its legal form.
const char* const kJobs =
    "SPZ;Zákazník;Telefon;Značka;Model;Datum;Km;Popis práce;Cena\r\n"
    "1A2 3456;Jan Novák;602 123 456;skoda;octavia;15.3.2024;120 500;\"Výměna oleje; filtr\";1 234,50\r\n"
    "1A2 3456;Novák Jan;+420602123456;Škoda;Octavia;2.9.2024;131000;Přezutí;800\r\n"
    "5B6 7890;Eva Dvořáková;777 000 111;Tatra;T815;3.9.2024;;Kontrola brzd;1500\r\n"
    "8C9 0000;Stavby Horák, s.r.o.;602 999 888;Škoda;Octavia;5.9.2024;1000;Olej;500\r\n";

TEST_F(SheetImportTest, JobSheetImportedTwiceAddsNothing) {
  const TSheetSource jobs = Source("zakazky.csv", kJobs);
  ASSERT_EQ(jobs.mapping.preset, TSheetPreset::JobRows);

  const TSheetImportResult first = Run(jobs);
  EXPECT_FALSE(first.failed);
  // The two rows of one person become one customer, and the make missing from the catalogue adds
  // one make and one model.
  EXPECT_EQ(first.customers.added, 3);  // the same Jan Novák twice: names in either order, one phone
  EXPECT_EQ(first.vehicles.added, 3);
  EXPECT_EQ(first.records.added, 4);
  EXPECT_EQ(first.makesAdded, 1);  // Tatra
  EXPECT_EQ(first.modelsAdded, 1);
  EXPECT_TRUE(first.issues.empty());

  const std::vector<Tautomobil> vehicles = Vehicles();
  ASSERT_EQ(vehicles.size(), 3u);
  EXPECT_EQ(vehicles[0].manufacturer, "Škoda");  // the catalogue's spelling
  EXPECT_EQ(vehicles[0].model, "Octavia");
  const std::vector<TContactRecord> customers = Customers();
  ASSERT_EQ(customers.size(), 3u);
  EXPECT_EQ(customers[0].surname, "Jan Novák");  // as written: which word is the surname is not known
  EXPECT_EQ(customers[2].company, "Stavby Horák, s.r.o.");  // a firm, by its legal form
  EXPECT_EQ(customers[2].surname, "");
  EXPECT_EQ(customers[2].type, 1);
  EXPECT_EQ(vehicles[0].ownerID, customers[0].ID);
  const AZaznamy records = Records(vehicles[0].ID);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].db.km, 120500);
  EXPECT_EQ(records[0].db.date, EncodeDate(2024, 3, 15));
  EXPECT_EQ(records[0].db.kind, kKindDone);
  EXPECT_FLOAT_EQ(records[0].db.priceWrk, 1234.5f);
  EXPECT_EQ(records[0].description, "Výměna oleje; filtr");
  EXPECT_EQ(records[0].db.sortDate, DayNumber(records[0].db.date));
  Tautomobil first0;
  ASSERT_TRUE(stores.cars->LoadCar(vehicles[0].ID, first0));
  // The vehicle's last service is the date of its later record.
  EXPECT_EQ(first0.lastService, EncodeDate(2024, 9, 2));  // as the records window sets it
  // The upper-case lookup finds the added make, so catalogue names match without regard to case.
  EXPECT_EQ(FindManufacturerByName(CatalogueOf(stores), "TATRA") >= 0, true);

  // The second run matches each customer, vehicle and record of the first, and the record count
  // stays 4.
  const TSheetImportResult second = Run(jobs);
  EXPECT_EQ(second.customers.added + second.vehicles.added + second.records.added, 0);
  EXPECT_EQ(second.customers.matched, 3);
  EXPECT_EQ(second.vehicles.matched, 3);
  EXPECT_EQ(second.records.matched, 4);
  EXPECT_EQ(second.makesAdded + second.modelsAdded, 0);
  EXPECT_EQ(RecordCount(), 4);
}

TEST_F(SheetImportTest, EqualRowsOfOneFileAreTwoRecordsAndStayTwo) {
  const std::string twice = "SPZ;Datum;Popis\n1A;1.2.2024;Mytí\n1A;1.2.2024;Mytí\n";
  EXPECT_EQ(Run(Source("a.csv", twice)).records.added, 2);
  // The two stored records match two rows and the third row is added, even though it differs only
  // by case and a trailing blank; equal rows are counted one per occurrence, not merged.
  const TSheetImportResult again = Run(Source("a.csv", twice + "1A;1.2.2024;mytí \n"));
  EXPECT_EQ(again.records.matched, 2);
  EXPECT_EQ(again.records.added, 1);
}

TEST_F(SheetImportTest, DryRunWritesNothingAndCountsAsTheImport) {
  const TSheetSource jobs = Source("zakazky.csv", kJobs);
  // Takes a snapshot of every non-hidden file in the data folder with its bytes, so the dry run is
  // shown to change no file at all.
  auto folder = [&] {
    std::map<std::string, std::string> files;
    if (DIR* d = opendir(fs.dir.Path().c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') files[e->d_name] = ReadFileBytes(fs.dir / e->d_name);
      closedir(d);
    }
    return files;
  };
  const auto before = folder();
  const TSheetImportResult dry = Run(jobs, false);
  EXPECT_EQ(folder(), before);
  EXPECT_FALSE(dry.written);
  // The real run on the same stores adds as many of each kind as the dry run counted.
  const TSheetImportResult real = Run(jobs, true);
  EXPECT_EQ(dry.customers.added, real.customers.added);
  EXPECT_EQ(dry.vehicles.added, real.vehicles.added);
  EXPECT_EQ(dry.records.added, real.records.added);
  EXPECT_EQ(dry.makesAdded, real.makesAdded);
  EXPECT_EQ(dry.modelsAdded, real.modelsAdded);
}

TEST_F(SheetImportTest, ReportListsCutAndRefusedValues) {
  const std::string longPlate(70, 'X');
  // Rows are numbered as in the sheet, with the header as row 1. Six data rows: rows 3, 4, 6 and 7
  // are skipped (rowsSkipped 4), and rows 2 and 5 are imported with a note (records added 2).
  const std::string sheet =
      "SPZ;Datum;Km;Popis;Cena;Zákazník\n"
      "" + longPlate + ";1.2.2024;100;ok;10;Jan\n"   // row 2: plate cut, imported
      "2B;31.2.2024;100;x;10;Jan\n"                  // row 3: no such day
      "3C;1.2.2024;sto;x;10;Jan\n"                   // row 4: km not a number
      "4D;1.2.2024;100;=HYPERLINK(\"x\");10;Jan\n"   // row 5: formula kept as text
      ";1.2.2024;100;bez vozidla;10;Jan\n"           // row 6: a record without its vehicle
      "6F;1.2.2024;100;x;-5;Jan\n";                  // row 7: a negative price
  const TSheetImportResult r = Run(Source("chyby.csv", sheet));
  EXPECT_EQ(r.rows, 6);
  EXPECT_EQ(r.rowsSkipped, 4);
  EXPECT_EQ(r.records.added, 2);
  std::map<size_t, const TSheetIssue*> byRow;
  for (const TSheetIssue& i : r.issues) byRow[i.row] = &i;
  ASSERT_EQ(byRow.size(), 6u);
  EXPECT_FALSE(byRow[2]->skipped);
  EXPECT_EQ(byRow[2]->field, "SPZ");
  EXPECT_EQ(byRow[2]->value, longPlate);
  EXPECT_NE(byRow[2]->reason.find("zkrácena"), std::string::npos);
  EXPECT_TRUE(byRow[3]->skipped);
  EXPECT_EQ(byRow[3]->field, "Datum");
  EXPECT_EQ(byRow[3]->value, "31.2.2024");
  EXPECT_TRUE(byRow[4]->skipped);
  EXPECT_EQ(byRow[4]->field, "Stav km");
  EXPECT_FALSE(byRow[5]->skipped);
  EXPECT_NE(byRow[5]->reason.find("vzorec"), std::string::npos);
  EXPECT_TRUE(byRow[6]->skipped);
  EXPECT_TRUE(byRow[7]->skipped);
  EXPECT_EQ(byRow[7]->field, "Cena práce");

  const std::vector<Tautomobil> vehicles = Vehicles();
  ASSERT_EQ(vehicles.size(), 2u);
  // The 70-character plate is cut to 63.
  EXPECT_EQ(vehicles[0].tag, std::string(63, 'X'));
  EXPECT_EQ(Records(vehicles[1].ID)[0].description, "=HYPERLINK(\"x\")");

  // The report as a spreadsheet reads it: the formula does not run.
  const std::string path = fs.dir / "zprava.csv";
  std::string error;
  // The report starts with a byte order mark and has one row per issue plus a header, in sheet-row
  // order. Report row 4 is about sheet row 5, whose formula is written with a leading apostrophe
  // so that a spreadsheet shows it as text. Report row 3 (sheet row 4) is marked skipped.
  ASSERT_TRUE(SaveImportReport(path, {Source("chyby.csv", sheet)}, r, error)) << error;
  const TSheet report = Parsed(ReadFileBytes(path));
  EXPECT_TRUE(report.byteOrderMark);
  ASSERT_EQ(report.Rows(), 7u);
  EXPECT_EQ(report.Cell(0, 1), "Řádek");
  EXPECT_EQ(report.Cell(4, 1), "5");
  EXPECT_EQ(report.Cell(4, 3), "'=HYPERLINK(\"x\")");
  EXPECT_EQ(report.Cell(3, 5), "ano");
}

TEST_F(SheetImportTest, StoppedHalfwayLeavesConsistentStoresAndTheRestComesLater) {
  std::string sheet = "SPZ;Datum;Km;Popis\n";
  // 1200 rows over 40 plates, so cancelling leaves several vehicles with part of their records.
  for (int i = 0; i < 1200; ++i)
    sheet += "P" + std::to_string(i % 40) + ";" + std::to_string(1 + i % 28) + ".5.2024;" + std::to_string(1000 + i) + ";práce " +
             std::to_string(i) + "\n";
  const TSheetSource source = Source("velka.csv", sheet);
  // The callback returns false once 600 rows are done. The import stops between 600 and 1200 rows,
  // and every finished row has stored its record.
  const TSheetImportResult stopped = Run({source}, true, [](long long done, long long) { return done < 600; });
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_GE(stopped.rowsDone, 600);
  EXPECT_LT(stopped.rowsDone, 1200);
  EXPECT_EQ(stopped.records.added, stopped.rowsDone);
  EXPECT_EQ(RecordCount(), stopped.rowsDone);
  // Every vehicle that got records has its dates, as after a save.
  for (const Tautomobil& v : Vehicles())
    for (const Tzaznam& r : Records(v.ID)) EXPECT_EQ(r.db.sortDate, DayNumber(r.db.date));

  // The rerun matches every record that is already stored and adds exactly the rest, ending with
  // all 1200.
  const TSheetImportResult rest = Run(source);
  EXPECT_FALSE(rest.cancelled);
  EXPECT_EQ(rest.records.matched, stopped.rowsDone);
  EXPECT_EQ(rest.records.added, 1200 - stopped.rowsDone);
  EXPECT_EQ(RecordCount(), 1200);
}

TEST_F(SheetImportTest, AStoreThatFailsStopsTheImportAtItsRow) {
  std::string sheet = "SPZ;Datum;Popis\n";
  for (int i = 0; i < 300; ++i) sheet += "A" + std::to_string(i % 7) + ";1.1.2024;x" + std::to_string(i) + "\n";
  // The record store goes away when 256 rows are done: what it took stays.
  const TSheetImportResult r = Run({Source("a.csv", sheet)}, true, [&](long long done, long long) {
    if (done == 256) stores.records->Close();
    return true;
  });
  EXPECT_TRUE(r.failed);
  EXPECT_NE(r.error.find("řádku 258"), std::string::npos) << r.error;  // the header is row 1
  EXPECT_EQ(r.records.added, 256);
  EXPECT_FALSE(notifier.shown.empty());  // the store said why
}

TEST_F(SheetImportTest, ReadOnlyStoresRefuseBeforeAnything) {
  // The stores are reopened read-only; the import fails before its first row and adds nothing.
  stores.CloseAll();
  TStoreOpenOptions o;
  o.readOnly = true;
  o.showMessages = false;
  ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", o));
  const TSheetImportResult r = Run(Source("zakazky.csv", kJobs));
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.rowsDone, 0);
  EXPECT_EQ(r.customers.added + r.vehicles.added + r.records.added, 0);
}

TEST_F(SheetImportTest, FillEmptyGivesMatchedEntitiesTheMissingValues) {
  // The first import creates the customer and the vehicle; the richer sheet then brings an email,
  // a VIN and a year of manufacture for the same pair.
  Run(Source("a.csv", "Příjmení;Jméno;SPZ\nNovák;Jan;1A\n"));
  options.fillEmpty = false;
  const TSheetSource richer = Source("b.csv", "Příjmení;Jméno;E-mail;SPZ;VIN;Rok výroby\nNovák;Jan;jan@example.cz;1A;tmb123;3/2004\n");
  EXPECT_EQ(Run(richer).customers.filled, 0);
  EXPECT_TRUE(Customers()[0].email.empty());
  // With fillEmpty on, the matched entities get only the values they lacked: the VIN upper-cased,
  // and "3/2004" split into year 2004 and month 3.
  options.fillEmpty = true;
  const TSheetImportResult r = Run(richer);
  EXPECT_EQ(r.customers.filled, 1);
  EXPECT_EQ(r.vehicles.filled, 1);
  EXPECT_EQ(Customers()[0].email, "jan@example.cz");
  const Tautomobil v = Vehicles()[0];
  EXPECT_EQ(v.vin, "TMB123");
  EXPECT_EQ(v.year, 2004);
  EXPECT_EQ(v.month, 3);
  EXPECT_EQ(v.ownerID, Customers()[0].ID);
}

TEST_F(SheetImportTest, LubeLoggerRecordsGoToTheGivenVehicle) {
  // The English headers select their own preset. The sheet has no plate column, so without a
  // default plate the dry run skips both rows.
  const std::string sheet =
      "Date,Odometer,Description,Cost,Notes,Tags\n"
      "1/13/2024,45210,Oil change,1250.50,\"Castrol 5W-30\",service\n"
      "2/3/2024,46002,Brakes,3400,,\n";
  const TSheetSource source = Source("lube.csv", sheet);
  ASSERT_EQ(source.mapping.preset, TSheetPreset::LubeLogger);
  EXPECT_EQ(Run(source, false).rowsSkipped, 2);  // no plate, no vehicle
  options.defaultPlate = "7C8 9012";
  const TSheetImportResult r = Run(source);
  EXPECT_EQ(r.records.added, 2);
  const std::vector<Tautomobil> vehicles = Vehicles();
  ASSERT_EQ(vehicles.size(), 1u);
  EXPECT_EQ(vehicles[0].tag, "7C8 9012");
  const AZaznamy records = Records(vehicles[0].ID);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].db.date, EncodeDate(2024, 1, 13));  // month first, as 1/13 shows
  EXPECT_EQ(records[0].db.km, 45210);
  EXPECT_FLOAT_EQ(records[0].db.priceWrk, 1250.5f);
  // Notes are added to the description after a CR LF; the dates are read month first because 1/13
  // can only be month first.
  EXPECT_EQ(records[0].description, "Oil change\r\nCastrol 5W-30");
}

TEST_F(SheetImportTest, OwnExportIsRecognisedAndComesBackTheSame) {
  // A contact, a vehicle and three records of different kinds are stored, including a refuelling
  // and a plan without a date; the company starts with "=" so that the export's escaping is
  // tested.
  TContactRecord c;
  InitContact(c);
  c.surname = "Dvořák";
  c.firstName = "Petr";
  c.company = "=Firma";  // the export escapes it, the import takes it back
  c.phones = "+420 602 111 222";
  ASSERT_TRUE(AddContact(*stores.customers, c));
  Tautomobil v;
  InitVehicle(v);
  v.tag = "1A1 1111";
  v.manufacturer = "Škoda";
  v.model = "Octavia";
  v.year = 2010;
  v.ownerID = c.ID;
  v.comments = "Tažné zařízení";
  stores.cars->CreateCar(v, "");
  AZaznamy records(3);
  InitRecord(records[0], v.ID, kKindDone);
  records[0].db.date = EncodeDate(2025, 4, 1);
  records[0].db.km = 150000;
  records[0].db.priceWrk = 1500.25f;
  records[0].db.invoiceNr = 17;
  records[0].description = "Výměna rozvodů";
  records[0].material = "Rozvodová sada";
  InitRecord(records[1], v.ID, kKindRefuel);
  records[1].db.date = EncodeDate(2025, 4, 2);
  TRefuelingRecord fuel;
  fuel.litres = 45.5f;
  fuel.literPrice = 36.9f;
  fuel.full = true;
  fuel.place = "Brno";
  records[1].description = EncodeRefueling(fuel);
  InitRecord(records[2], v.ID, kKindPlan);
  records[2].db.date = 0;
  records[2].db.km = 180000;
  records[2].description = "STK";
  ASSERT_TRUE(stores.records->SaveCarRecords(v.ID, records));
  const std::string out = fs.dir / "export/";
  // mkdir must return 0, so the export goes into a new, empty folder.
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  ASSERT_TRUE(ExportDatabase(stores, out, TVatSettings{}).ok);

  std::vector<TSheetSource> sources;
  const TSheetPreset shapes[] = {TSheetPreset::OwnCustomers, TSheetPreset::OwnVehicles, TSheetPreset::OwnRecords};
  int k = 0;
  // Each exported file is recognised as the matching own preset.
  for (const char* name : {"export_zakaznici.csv", "export_vozidla.csv", "export_zaznamy.csv"}) {
    sources.push_back(Source(name, ReadFileBytes(out + name)));
    EXPECT_EQ(sources.back().mapping.preset, shapes[k++]) << name;
    EXPECT_FALSE(sources.back().mapping.header);
  }
  // Into the same stores: everything is found, nothing added.
  TSheetImportResult again = Run(sources);
  EXPECT_EQ(again.customers.added + again.vehicles.added + again.records.added, 0);
  EXPECT_EQ(again.records.matched, 3);

  // Into an empty folder: the same values, new IDs.
  CRealFileSystem real;
  const std::string empty = fs.dir / "empty/";
  ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
  TStoreSet fresh;
  TStoreOpenOptions o;
  o.showMessages = false;
  ASSERT_TRUE(OpenStores(fresh, real, empty, o));
  const TSheetImportResult r = ImportSheets(fresh, sources, options, true);
  EXPECT_EQ(r.customers.added, 1);
  EXPECT_EQ(r.vehicles.added, 1);
  EXPECT_EQ(r.records.added, 3);
  EXPECT_TRUE(r.issues.empty());
  const std::vector<TContactRecord> cs = LoadContacts(*fresh.customers);
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(cs[0].surname, "Dvořák");
  EXPECT_EQ(cs[0].company, "=Firma");
  EXPECT_EQ(cs[0].phones, "+420 602 111 222");
  Tautomobil w;
  ASSERT_TRUE(fresh.cars->LoadCar(fresh.cars->IDAt(0), w));
  EXPECT_EQ(w.tag, v.tag);
  EXPECT_EQ(w.year, 2010);
  EXPECT_EQ(w.comments, v.comments);
  EXPECT_EQ(w.ownerID, cs[0].ID);
  AZaznamy back;
  ASSERT_TRUE(fresh.records->LoadCarRecords(w.ID, back));
  ASSERT_EQ(back.size(), 3u);
  // Text fields are compared through ActivitiesOneLine, so encoded descriptions are compared as
  // they would be shown.
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back[i].db.kind, records[i].db.kind);
    EXPECT_EQ(back[i].db.date, records[i].db.date);
    EXPECT_EQ(back[i].db.km, records[i].db.km);
    EXPECT_EQ(back[i].db.priceWrk, records[i].db.priceWrk);
    EXPECT_EQ(back[i].db.invoiceNr, records[i].db.invoiceNr);
    EXPECT_EQ(back[i].material, records[i].material);
    EXPECT_EQ(ActivitiesOneLine(back[i].db.kind, 0, back[i].description, TVatSettings{}),
              ActivitiesOneLine(records[i].db.kind, 0, records[i].description, TVatSettings{}));
  }
  TRefuelingRecord fuelBack;
  ASSERT_TRUE(DecodeRefueling(back[1].description, fuelBack));  // stored as a refuelling, not as text
  EXPECT_FLOAT_EQ(fuelBack.litres, 45.5f);
  EXPECT_TRUE(fuelBack.full);
  EXPECT_EQ(fuelBack.place, "Brno");
  // TearDown closes only the fixture's stores, so this set is closed here.
  fresh.CloseAll();
}

}  // namespace
