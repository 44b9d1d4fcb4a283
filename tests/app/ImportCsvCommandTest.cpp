/*
 * Tests garvelctl's import-csv command end to end. ParseDumpLine and Dump turn the dump output
 * into string maps, one list per entity kind. The first test uses them to compare a generated
 * database with a copy rebuilt from its own CSV export, matching entries by position rather than
 * by ID, and then checks that a second import adds nothing. The second test writes a small
 * Windows-1250 sheet and runs a dry run with manual column mappings and a report file. It then
 * checks the refusals and their statuses, the mapping remembered from an earlier import, and that
 * a held records file stops any writing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "shell/DatabaseExport.h"
#include "storage/Activities.h"
#include "storage/Codec.h"
#include "storage/File.h"
#include "storage/NumberText.h"
#include "storage/ServiceRecord.h"
#include "storage/TextUtils.h"
#include "tests/support/RunGarvelctl.h"
#include "tests/support/TempDir.h"

namespace {

using TEntity = std::map<std::string, std::string>;

// One line of `garvelctl dump`: a flat object of strings and numbers.
TEntity ParseDumpLine(const std::string& line) {
  TEntity e;
  // Index 0 is the opening brace. Each pass reads a quoted key, steps over the colon, and then
  // reads either a quoted string or a bare value up to the next comma or brace.
  size_t i = 1;
  auto string = [&]() {
    std::string out;
    // Starts by stepping past the opening quote and stops at the closing one; backslash escapes
    // are turned back into characters.
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] != '\\') {
        out += line[i];
        continue;
      }
      const char c = line[++i];
      if (c == 'n') out += '\n';
      else if (c == 'r') out += '\r';
      else if (c == 't') out += '\t';
      else if (c == 'u') {
        out += static_cast<char>(HexValue(line.substr(i + 1, 4)));
        i += 4;
      } else out += c;
    }
    // Steps past the closing quote.
    ++i;
    return out;
  };
  while (i < line.size() && line[i] == '"') {
    const std::string key = string();
    ++i;  // ':'
    if (line[i] == '"') {
      e[key] = string();
    } else {
      const size_t end = line.find_first_of(",}", i);
      e[key] = line.substr(i, end - i);
      i = end;
    }
    // After the last field i stands on "}", which is not a quote, so the loop ends.
    if (line[i] == ',') ++i;
  }
  return e;
}

struct TDump {
  std::vector<TEntity> customers, vehicles, records;
};

TDump Dump(const std::string& folder) {
  const TCtlRun run = RunGarvelctl("dump " + folder);
  EXPECT_EQ(run.status, 0) << run.out;
  TDump d;
  size_t pos = 0;
  while (pos < run.out.size()) {
    // Each output line is parsed on its own and goes into one of the three lists.
    const size_t end = run.out.find('\n', pos);
    TEntity e = ParseDumpLine(run.out.substr(pos, end - pos));
    const std::string kind = e["entity"];
    (kind == "customer" ? d.customers : kind == "vehicle" ? d.vehicles : d.records).push_back(std::move(e));
    pos = end + 1;
  }
  return d;
}

// -999 is the result when the field is not an integer; at() throws if the key is missing.
int32_t Int(const TEntity& e, const char* key) { return static_cast<int32_t>(ParseInteger(e.at(key), -999)); }
double Num(const TEntity& e, const char* key) { return ParseNumber(e.at(key), 0); }

// Index of each ID in its list, for comparing across folders.
std::map<std::string, size_t> Positions(const std::vector<TEntity>& list) {
  std::map<std::string, size_t> at;
  // If an ID occurs twice, the later index replaces the earlier one.
  for (size_t i = 0; i < list.size(); ++i) at[list[i].at("ID")] = i;
  return at;
}

std::string Description(const TEntity& r) {
  // Descriptions are compared as ActivitiesOneLine renders them for the record's kind, then as
  // CsvText makes them, rather than as raw dump text.
  return CsvText(ActivitiesOneLine(Int(r, "kind"), 0, r.at("description"), TVatSettings{}));
}

std::string Doc(const TEntity& r, const char* number, const char* text) {
  // A document number is compared as NumberOrText combines the numeric field and its text field.
  return NumberOrText(Int(r, number), r.at(text));
}

// Our export of a generated folder, imported into an empty one, gives the
// same customers, vehicles and records: every field the export carries,
// with new IDs. Importing it again adds nothing.
TEST(ImportCsvCommand, OwnExportRoundTrip) {
  TTempDir dir;
  const std::string db = dir / "db", csv = dir / "csv", copy = dir / "copy";
  ASSERT_EQ(RunGarvelctl("generate --vehicles 60 --records-per-vehicle 8 --customers 20 " + db).status, 0);
  ASSERT_EQ(RunGarvelctl("export-csv " + db + " " + csv).status, 0);
  const std::string files = csv + "/export_zakaznici.csv " + csv + "/export_vozidla.csv " + csv + "/export_zaznamy.csv";
  // All three exported files go to one import, into a folder that does not exist yet.
  const TCtlRun import = RunGarvelctl("import-csv " + copy + " " + files);
  ASSERT_EQ(import.status, 0) << import.out;
  // The import must recognise the records file as this program's own export.
  EXPECT_NE(import.out.find("Export tohoto programu – záznamy"), std::string::npos);
  // The imported copy must pass check.
  EXPECT_EQ(RunGarvelctl("check " + copy).status, 0);

  const TDump a = Dump(db), b = Dump(copy);
  ASSERT_EQ(a.customers.size(), b.customers.size());
  ASSERT_EQ(a.vehicles.size(), b.vehicles.size());
  ASSERT_EQ(a.records.size(), b.records.size());
  // Customers are matched by position; each text field of the copy must equal CsvText of the
  // source field.
  for (size_t i = 0; i < a.customers.size(); ++i)
    for (const char* f : {"surname", "firstName", "street", "city", "phones", "email", "other", "ico", "dic", "company", "type"})
      EXPECT_EQ(CsvText(a.customers[i].at(f)), b.customers[i].at(f)) << "customer " << i << " " << f;

  const auto customersA = Positions(a.customers), customersB = Positions(b.customers);
  // Maps a vehicle's ownerID to its owner's position in the same dump, or SIZE_MAX when the owner
  // is not listed, so IDs renumbered by the import still compare equal.
  auto owner = [](const TEntity& v, const std::map<std::string, size_t>& at) {
    auto it = at.find(v.at("ownerID"));
    return it == at.end() ? SIZE_MAX : it->second;
  };
  for (size_t i = 0; i < a.vehicles.size(); ++i) {
    const TEntity &x = a.vehicles[i], &y = b.vehicles[i];
    for (const char* f : {"tag", "manufacturer", "model", "subtype", "engine", "color", "vin", "engineNumber", "comments"})
      EXPECT_EQ(CsvText(x.at(f)), y.at(f)) << "vehicle " << i << " " << f;
    EXPECT_EQ(x.at("year"), y.at("year"));
    EXPECT_EQ(owner(x, customersA), owner(y, customersB)) << "vehicle " << i;
    // Every source vehicle has a non-empty globalId.
    EXPECT_NE(x.at("globalId"), "");
  }

  // Records in the export's order: by vehicle, then as stored.
  const auto vehiclesA = Positions(a.vehicles), vehiclesB = Positions(b.vehicles);
  // The list is taken by value and ordered by its vehicle's position; stable_sort keeps records of
  // one vehicle in stored order.
  auto byVehicle = [](std::vector<TEntity> list, const std::map<std::string, size_t>& at) {
    std::stable_sort(list.begin(), list.end(),
                     [&](const TEntity& p, const TEntity& q) { return at.at(p.at("carID")) < at.at(q.at("carID")); });
    return list;
  };
  const std::vector<TEntity> ra = byVehicle(a.records, vehiclesA), rb = byVehicle(b.records, vehiclesB);
  size_t refuels = 0;
  for (size_t i = 0; i < ra.size(); ++i) {
    const TEntity &x = ra[i], &y = rb[i];
    SCOPED_TRACE("record " + std::to_string(i));
    // Each record must belong to the vehicle at the same position in both dumps.
    EXPECT_EQ(vehiclesA.at(x.at("carID")), vehiclesB.at(y.at("carID")));
    for (const char* f : {"km", "kind"}) EXPECT_EQ(x.at(f), y.at(f)) << f;
    // Dates are compared by day number and prices at two decimals, so differences below those do
    // not count.
    EXPECT_EQ(DayNumber(Num(x, "date")), DayNumber(Num(y, "date")));
    EXPECT_EQ(FormatFixed(Num(x, "priceWrk"), 2), FormatFixed(Num(y, "priceWrk"), 2));
    EXPECT_EQ(FormatFixed(Num(x, "priceMat"), 2), FormatFixed(Num(y, "priceMat"), 2));
    EXPECT_EQ(Doc(x, "invoiceNr", "invoiceNrText"), Doc(y, "invoiceNr", "invoiceNrText"));
    EXPECT_EQ(Doc(x, "contractNr", "contractNrText"), Doc(y, "contractNr", "contractNrText"));
    EXPECT_EQ(Description(x), Description(y));
    EXPECT_EQ(CsvText(x.at("material")), y.at("material"));
    // Counts refuellings in the source to show that the kind survives the round trip.
    refuels += Int(x, "kind") == kKindRefuel;
  }
  EXPECT_GT(refuels, 0u);  // the generated folder has refuellings and trips, stored as such again

  const TCtlRun again = RunGarvelctl("import-csv " + copy + " " + files);
  // The second import must find every record already present and add none.
  EXPECT_NE(again.out.find("Záznamy: přidáno 0, nalezeno v databázi " + std::to_string(a.records.size())),
            std::string::npos)
      << again.out;
  EXPECT_EQ(Dump(copy).records.size(), a.records.size());
}

TEST(ImportCsvCommand, DryRunOptionsAndRefusals) {
  TTempDir dir;
  const std::string db = dir / "db";
  ASSERT_EQ(RunGarvelctl("generate --vehicles 5 --records-per-vehicle 2 --customers 3 " + db).status, 0);
  const std::string sheet = dir / "zakazky.csv";
  // A semicolon-separated Windows-1250 sheet with CRLF lines. Its first data row is valid; its
  // second has 31.2.2024, which is no real date.
  WriteFileBytes(sheet, Utf8ToCp1250("Poznámka;RZ;Kdy;Stav;Co\r\nx;9X9 9999;1. 2. 2024;1000;Mytí\r\n"
                                     "y;9X9 9999;31.2.2024;1100;Leštění\r\n"));
  const std::string before = RunGarvelctl("dump " + db).out;

  // "Kdy" and "Stav" say nothing the importer knows: mapped by hand.
  const TCtlRun dry = RunGarvelctl("import-csv " + db + " " + sheet + " --dry-run --map datum=Kdy --map km=4 --map popis=E" +
                                   " --report " + dir / "zprava.csv");
  ASSERT_EQ(dry.status, 0) << dry.out;
  EXPECT_NE(dry.out.find("Windows-1250, oddělovač středník"), std::string::npos) << dry.out;
  // Only one of the two rows would be added; file row 3, the second data row, is reported for its
  // date.
  EXPECT_NE(dry.out.find("Záznamy: přibude 1"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("řádek 3, Datum: Datum nelze přečíst."), std::string::npos) << dry.out;
  // A dry run leaves the dump unchanged.
  EXPECT_EQ(RunGarvelctl("dump " + db).out, before);
  const std::string report = ReadFileBytes(dir / "zprava.csv");
  // The report starts with a fixed three-byte marker and quotes the bad date exactly as it was
  // read.
  EXPECT_EQ(report.rfind("\xEF\xBB\xBF", 0), 0u);
  EXPECT_NE(report.find("\"31.2.2024\""), std::string::npos);

  // An unknown target, a column missing from the header, the export preset on a foreign sheet and
  // a missing file argument all give status 2; a file that cannot be opened gives status 1.
  EXPECT_EQ(RunGarvelctl("import-csv " + db + " " + sheet + " --map bagr=Kdy").status, 2);
  EXPECT_EQ(RunGarvelctl("import-csv " + db + " " + sheet + " --map datum=Nic").status, 2);
  EXPECT_EQ(RunGarvelctl("import-csv " + db + " " + sheet + " --preset export").status, 2);
  EXPECT_EQ(RunGarvelctl("import-csv " + db).status, 2);
  const TCtlRun missing = RunGarvelctl("import-csv " + db + " " + dir / "neni.csv");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("nelze otevřít"), std::string::npos);

  // The mapping is remembered for the header: the next import needs no --map.
  ASSERT_EQ(RunGarvelctl("import-csv " + db + " " + sheet + " --map datum=Kdy --map km=4 --map popis=E").status, 0);
  const TCtlRun remembered = RunGarvelctl("import-csv " + db + " " + sheet + " --dry-run");
  EXPECT_NE(remembered.out.find("(zapamatované přiřazení)"), std::string::npos) << remembered.out;
  EXPECT_NE(remembered.out.find("Záznamy: přibude 0, nalezeno v databázi 1"), std::string::npos) << remembered.out;

  // While the program holds the database, nothing is written.
  TFile held;
  // This process keeps the records file open for read-write while garvelctl runs; the import must
  // then end with status 1 and leave the dump as it was.
  held.Assign(db + "/db_records.dat");
  ASSERT_TRUE(held.Open(TFile::Mode::ReadWrite, true));
  const std::string heldBefore = RunGarvelctl("dump " + db).out;
  EXPECT_EQ(RunGarvelctl("import-csv " + db + " " + sheet).status, 1);
  EXPECT_EQ(RunGarvelctl("dump " + db).out, heldBefore);
}

}  // namespace
