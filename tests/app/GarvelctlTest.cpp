/*
 * Runs garvelctl end to end: how arguments are passed, generate followed by check, dump and list
 * and then deliberate damage, the shape of dump lines, exchange files moved between folders, the
 * daily and vehicle statistics, and the web-service commands against a local TStandInWebService.
 * Each test builds its own folder in a TTempDir and compares exit statuses, exact output lines
 * and, where data must not change, whole dumps before and after. Garvelctl adds at most one
 * environment entry to a run, and Lines is a short name for CountLinesStartingWith.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "storage/NumberText.h"
#include "tests/support/RunGarvelctl.h"
#include "tests/support/StandInWebService.h"
#include "tests/support/TempDir.h"

namespace {

// A "NAME=value" entry is added only when one is given; otherwise the run gets default options.
TCtlRun Garvelctl(const std::string& args, const std::string& environment = "") {
  TCtlOptions options;
  if (!environment.empty()) options.environment.push_back(environment);
  return RunGarvelctl(args, options);
}

size_t Lines(const std::string& text, const std::string& prefix) { return CountLinesStartingWith(text, prefix); }

}  // namespace

// The tool gets its arguments as they are written: blanks, quotes and "$"
// in a folder name reach it unchanged, no shell reads them on the way.
TEST(Garvelctl, ArgumentsArePassedAsTheyAre) {
  TTempDir dir;
  // The folder name holds blanks, double and single quotes, "$" and ";", which would change
  // meaning if a shell read them.
  const std::string folder = dir / "dílna \"U Nováků\" $HOME 'a' ;x";
  // RunGarvelctlArgs takes the words already split, so the folder name reaches the tool as one
  // argument.
  const TCtlRun made = RunGarvelctlArgs({"generate", "--vehicles", "2", "--records-per-vehicle", "1", folder});
  ASSERT_EQ(made.status, 0) << made.out;
  struct stat st {};
  EXPECT_EQ(::stat((folder + "/db_cars.dat").c_str(), &st), 0) << made.out;
  EXPECT_EQ(RunGarvelctlArgs({"check", folder}).status, 0);
  // CtlWords splits on blanks, keeps quoted blanks in one word and keeps "" as an empty word.
  EXPECT_EQ(CtlWords("list 'a b' \"c d\" \"\" e"), (std::vector<std::string>{"list", "a b", "c d", "", "e"}));
}

// generate -> check -> dump -> list on a small database, then damage it.
TEST(Garvelctl, GenerateCheckDumpListAndDamage) {
  TTempDir dir;
  const std::string db = dir / "db";
  TCtlRun gen = Garvelctl("generate --vehicles 60 --records-per-vehicle 8 --customers 20 " + db);
  ASSERT_EQ(gen.status, 0) << gen.out;

  TCtlRun check = Garvelctl("check " + db);
  EXPECT_EQ(check.status, 0) << check.out;
  // A clean generated folder reports ", 0 chyb" in the check summary.
  EXPECT_NE(check.out.find(", 0 chyb"), std::string::npos) << check.out;

  TCtlRun dump = Garvelctl("dump " + db);
  ASSERT_EQ(dump.status, 0);
  // There is one customer line per generated customer; vehicles and records are checked only from
  // below.
  EXPECT_EQ(Lines(dump.out, "{\"entity\":\"customer\""), 20u);
  EXPECT_GT(Lines(dump.out, "{\"entity\":\"vehicle\""), 50u);
  EXPECT_GT(Lines(dump.out, "{\"entity\":\"record\""), 300u);

  TCtlRun list = Garvelctl("list " + db + " --archived --sort ID");
  ASSERT_EQ(list.status, 0) << list.out;
  EXPECT_EQ(list.out.substr(0, list.out.find('\n')), "ID\tZnačka, typ\tMotor\tRok výroby\tRZ\tMajitel\tPosl.servis\tcustomerID\tVIN");
  // Sorted by ID, the first row starts with the ID padded to four digits.
  EXPECT_EQ(list.out.substr(list.out.find('\n') + 1, 5), "0001\t");
  // An unknown sort column is an argument error (status 2).
  EXPECT_EQ(Garvelctl("list " + db + " --sort Neexistuje").status, 2);

  // A record whose vehicle does not exist, and a cut-off file.
  {
    // The stream lives in its own block so the write is flushed and the file closed before check
    // reads it.
    std::fstream f(db + "/db_records.dat", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(1024 + 64);
    const char carID[4] = {0x39, 0x30, 0, 0};  // 12345
    f.write(carID, 4);
  }
  std::string blob = ReadFileBytes(db + "/db_rec_blob.dat");
  // Dropping the last 1000 bytes cuts the record blob short, a second fault for check to report
  // beside the dangling vehicle ID.
  WriteFileBytes(db + "/db_rec_blob.dat", blob.substr(0, blob.size() - 1000));
  check = Garvelctl("check " + db);
  EXPECT_EQ(check.status, 1) << check.out;
  EXPECT_NE(check.out.find("names no vehicle"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("db_rec_blob.dat"), std::string::npos) << check.out;

  // check on a folder that does not exist must not succeed.
  EXPECT_NE(Garvelctl("check " + dir / "missing").status, 0);
}

// A customer line keeps its own "type" beside the line's "entity".
TEST(Garvelctl, DumpLinesNameTheirEntityApartFromTheFields) {
  TTempDir dir;
  ASSERT_EQ(Garvelctl("generate --vehicles 5 --records-per-vehicle 2 --customers 3 " + dir / "db").status, 0);
  TCtlRun dump = Garvelctl("dump " + dir / "db");
  ASSERT_EQ(dump.status, 0);
  const std::string first = dump.out.substr(0, dump.out.find('\n'));
  // The customer line begins with its entity key and ID, and its own type field follows later
  // under the name "type".
  EXPECT_EQ(first.rfind("{\"entity\":\"customer\",\"ID\":1,", 0), 0u) << first;
  EXPECT_NE(first.find(",\"type\":0,"), std::string::npos) << first;
}

// export-exchange -> exchange-dump -> import -> import again, dry and not.
TEST(Garvelctl, ExchangeFilesTravelBetweenFolders) {
  TTempDir dir;
  const std::string workshop = dir / "w", home = dir / "c", file = dir / "v.cgarv";
  ASSERT_EQ(Garvelctl("generate --vehicles 8 --records-per-vehicle 4 --customers 5 " + workshop).status, 0);
  TCtlRun out = Garvelctl("export-exchange " + workshop + " --vehicle 2 --all -o " + file);
  ASSERT_EQ(out.status, 0) << out.out;
  TCtlRun dump = Garvelctl("exchange-dump " + file);
  ASSERT_EQ(dump.status, 0) << dump.out;
  // The exported file holds exactly one vehicle line, and the number of record lines is kept for
  // the import check.
  EXPECT_EQ(Lines(dump.out, "{\"entity\":\"vehicle\",\"name\":\"vehicle\""), 1u);
  const size_t records = Lines(dump.out, "{\"entity\":\"record\"");
  EXPECT_GT(records, 0u);

  // The target folder is made empty by hand; import fills it from the exchange file.
  ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
  TCtlRun import = Garvelctl("import " + file + " " + home);
  ASSERT_EQ(import.status, 0) << import.out;
  // The import lists one "[x] Přidat záznam" line for each record in the exchange file.
  EXPECT_EQ(Lines(import.out, "  [x] Přidat záznam \""), records) << import.out;
  EXPECT_NE(import.out.find("Informace: Všechny zvolené změny byly úspěšně provedeny."), std::string::npos);

  const std::string before = Garvelctl("dump " + home).out;
  // Both the dry run and the real second import find nothing to change, and the dump after them
  // equals the one before.
  for (const char* dry : {"--dry-run ", ""}) {
    import = Garvelctl(std::string("import ") + dry + file + " " + home);
    EXPECT_EQ(import.status, 0) << import.out;
    EXPECT_NE(import.out.find("Informace: Soubor neobsahuje žádné změny."), std::string::npos) << import.out;
  }
  EXPECT_EQ(Garvelctl("dump " + home).out, before);

  // An XML file naming an external DTD is refused with status 1, named by its base name, and the
  // folder's data stays as it was.
  WriteFileBytes(file, "<?xml version=\"1.0\"?><!DOCTYPE Root SYSTEM \"http://example.com/x.dtd\"><Root/>");
  import = Garvelctl("import " + file + " " + home);
  EXPECT_EQ(import.status, 1);
  EXPECT_NE(import.out.find("Chyba: Soubor \"v.cgarv\" není platný datový soubor."), std::string::npos) << import.out;
  EXPECT_EQ(Garvelctl("dump " + home).out, before);
}

// stats daily: one row per period and a "celkem" row equal to the column
// sums; stats vehicles: groups sorted, fields checked.
TEST(Garvelctl, DailyAndVehicleStatistics) {
  TTempDir dir;
  const std::string db = dir / "db";
  ASSERT_EQ(Garvelctl("generate --vehicles 40 --records-per-vehicle 10 --customers 10 " + db).status, 0);

  TCtlRun daily = Garvelctl("stats daily " + db + " --from 1.1.2000 --to 31.12.2030 --group mesice --svg " + dir / "g.svg");
  ASSERT_EQ(daily.status, 0) << daily.out;
  std::vector<std::vector<std::string>> rows;
  // Splits the output into rows of tab-separated cells; a last line without a newline is still
  // taken as a row.
  for (size_t pos = 0; pos < daily.out.size();) {
    size_t end = daily.out.find('\n', pos);
    std::string line = daily.out.substr(pos, end - pos);
    std::vector<std::string> cells;
    for (size_t a = 0;;) {
      size_t b = line.find('\t', a);
      cells.push_back(line.substr(a, b - a));
      if (b == std::string::npos) break;
      a = b + 1;
    }
    rows.push_back(cells);
    pos = end == std::string::npos ? daily.out.size() : end + 1;
  }
  // Monthly groups from 2000 to 2030 give 31 × 12 = 372 rows, plus the header and the "celkem"
  // row, 374 in all.
  ASSERT_EQ(rows.size(), 31u * 12 + 2);
  EXPECT_EQ(rows[0][0], "Období");
  EXPECT_EQ(rows[1][0], "leden 2000");
  ASSERT_EQ(rows.back()[0], "celkem");
  // For columns 1 to 4 the period rows must add up to the "celkem" row within 0.01.
  for (size_t c = 1; c <= 4; ++c) {
    double sum = 0;
    auto number = [](const std::string& text) { return ParseNumber(text, 0); };
    for (size_t r = 1; r + 1 < rows.size(); ++r) sum += number(rows[r][c]);
    EXPECT_NEAR(sum, number(rows.back()[c]), 0.01) << c;
  }
  // The fourth column must have a non-zero total, so the sums above are not trivially equal at
  // zero.
  EXPECT_NE(rows.back()[4], "0");
  std::ifstream svg(dir / "g.svg");
  std::string head;
  std::getline(svg, head);
  // The SVG file starts with an XML declaration naming UTF-8.
  EXPECT_EQ(head, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

  TCtlRun cars = Garvelctl("stats vehicles " + db + " --group vyrobce --min 1 --sort Počet --desc");
  ASSERT_EQ(cars.status, 0) << cars.out;
  // The vehicle statistics start with this header and, grouped by maker, have at least three
  // lines.
  EXPECT_EQ(cars.out.rfind("Skupina\tPočet\tVyloučeno\tminKm", 0), 0u) << cars.out;
  EXPECT_GE(Lines(cars.out, ""), 3u);

  // A negative --min, an unknown --group and an invalid --from date exit with 2; a --min above
  // 1000000 is reported as invalid values.
  EXPECT_EQ(Garvelctl("stats vehicles " + db + " --min -1").status, 2);
  EXPECT_NE(Garvelctl("stats vehicles " + db + " --min 1000001").out.find("Neplatné hodnoty"), std::string::npos);
  EXPECT_EQ(Garvelctl("stats vehicles " + db + " --group barva").status, 2);
  EXPECT_EQ(Garvelctl("stats daily " + db + " --from 31.2.2024").status, 2);
}

// send-records and version-check against the loopback stand-in.
TEST(Garvelctl, SendRecordsAndVersionCheckUseTheWebService) {
  TStandInWebService service;
  ASSERT_TRUE(service.Start());
  TTempDir dir;
  const std::string db = dir / "db";
  ASSERT_EQ(Garvelctl("generate --vehicles 4 --records-per-vehicle 3 --customers 4 " + db).status, 0);
  // The settings direct the web-service commands to the local service's BaseUrl, with a login, a
  // password and email method 1.
  WriteFileBytes(db + "/garvconf.ini", "[addresses]\r\nwebserviceurl=" + service.BaseUrl() +
                                           "\r\nwebservicelogin=dilna\r\nwebservicepwd=tajne\r\n"
                                           "webserviceemailmethod=1\r\n");
  TCtlRun sent = Garvelctl("send-records " + db + " --vehicle 1 --record 2");
  ASSERT_EQ(sent.status, 0) << sent.out;
  // One send makes exactly one upload and one mail.
  ASSERT_EQ(service.Uploads().size(), 1u);
  ASSERT_EQ(service.Mails().size(), 1u);
  EXPECT_EQ(service.Mails()[0].subject, "Servisní záznam vozidla");
  // The mail body links to the uploaded file under files/1/ on the same service.
  EXPECT_NE(service.Mails()[0].body.find(service.BaseUrl() + "files/1/"), std::string::npos);
  // The configured password must appear neither in the command output nor, below, in emailLog.txt.
  EXPECT_EQ(sent.out.find("tajne"), std::string::npos);
  const std::string log = ReadFileBytes(db + "/emailLog.txt");
  EXPECT_NE(log.find("SendEmail: "), std::string::npos);
  EXPECT_EQ(log.find("tajne"), std::string::npos);

  // With the service scripted to answer with an error, the send fails with status 1 and the upload
  // failure message.
  service.Script({TStandInWebService::TFailure::ErrorAnswer});
  sent = Garvelctl("send-records " + db + " --vehicle 1 --record 2");
  EXPECT_EQ(sent.status, 1);
  EXPECT_NE(sent.out.find("Chyba: Nahrávání souboru na server selhalo."), std::string::npos) << sent.out;

  // The service first offers version 3.70, which is reported as a new version, then 3.63, which is
  // reported as current.
  service.SetVersion("3.70", "1.2.2027");
  TCtlRun version = Garvelctl("version-check", "GARVEL_VERSION_URL=" + service.BaseUrl() + "garv_version.php");
  EXPECT_EQ(version.status, 0) << version.out;
  EXPECT_NE(version.out.find("K dispozici je nová verze programu (3.70)."), std::string::npos) << version.out;
  service.SetVersion("3.63", "1.2.2027");
  version = Garvelctl("version-check", "GARVEL_VERSION_URL=" + service.BaseUrl() + "garv_version.php");
  EXPECT_NE(version.out.find("Používáte aktuální verzi."), std::string::npos) << version.out;
}
