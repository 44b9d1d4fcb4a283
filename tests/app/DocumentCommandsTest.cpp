/*
 * Tests the commands that issue and list documents: invoice, contract, receipt, documents and
 * isdoc, each run through garvelctl on a generated folder. Issuing writes the HTML (and for
 * invoices a PDF) into the data folder and stores the number in the record, which dump then shows.
 * The documents register is checked against the totals stored in the invoice HTML. A separate test
 * points GARVEL_PROGRAM_DIR at an empty folder to show that nothing is issued without templates.
 * The ISDOC test rewrites garvelctl's settings file between runs to go from a refusal to a valid
 * export. ThisYear supplies the year that starts every invoice number used here.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "storage/File.h"
#include "storage/TextUtils.h"
#include "tests/support/RunGarvelctl.h"
#include "tests/support/TempDir.h"

namespace {

// Returns the local calendar year as text; tm_year counts from 1900, so a tm_year of 124 gives
// "2024". localtime_r is the reentrant POSIX form of localtime.
std::string ThisYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::to_string(local.tm_year + 1900);
}

}  // namespace

// Issuing through garvelctl is issuing through the windows: the number goes
// into the record, the register lists it, and nothing is issued while the
// program holds the database.
TEST(DocumentCommands, IssueListAndRefusalWhileInUse) {
  TTempDir dir;
  const std::string db = dir / "db";
  ASSERT_EQ(RunGarvelctl("generate --vehicles 2 --records-per-vehicle 2 " + db).status, 0);
  // Invoice numbers here are the year followed by a four-digit counter, e.g. "20240001".
  const std::string number = ThisYear() + "0001";

  TCtlRun invoice = RunGarvelctl("invoice " + db + " --record 1 --payment transfer --number " + number);
  ASSERT_EQ(invoice.status, 0) << invoice.out;
  // Each issued file is reported as the number, a tab and its path; the HTML and the PDF (with an
  // upper-case extension) get one line each.
  EXPECT_NE(invoice.out.find(number + "\t" + db + "/invoice/" + number + ".html"), std::string::npos) << invoice.out;
  EXPECT_NE(invoice.out.find(number + "\t" + db + "/invoice/" + number + ".PDF"), std::string::npos);
  // dump prints records as JSON, and the issued number must appear in invoiceNrText.
  EXPECT_NE(RunGarvelctl("dump " + db).out.find("\"invoiceNrText\":\"" + number + "\""), std::string::npos);

  TCtlRun again = RunGarvelctl("invoice " + db + " --record 1 --number " + number);
  EXPECT_EQ(again.status, 1);  // the overwrite question is answered "no"
  EXPECT_NE(again.out.find("již existuje"), std::string::npos);

  TCtlRun receipt = RunGarvelctl("receipt " + db + " --record 1");
  ASSERT_EQ(receipt.status, 0) << receipt.out;
  // The receipt takes the invoice number of the record and places it right after the
  // %INVOICE_NUMBER% marker.
  EXPECT_NE(ReadFileBytes(db + "/receipts/1.html").find("<!--PARAM_BEGIN(%INVOICE_NUMBER%)-->" + number),
            std::string::npos);

  TCtlRun list = RunGarvelctl("documents " + db + " invoice");
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find(number + "\t"), std::string::npos) << list.out;
  // A --to date before any issued document leaves only the header line.
  EXPECT_EQ(RunGarvelctl("documents " + db + " invoice --to 1.1.2000").out, "Číslo\tDatum\tPopis\n");
  // The money columns and the sum, as the register window shows them.
  TCtlRun money = RunGarvelctl("documents " + db + " invoice --money");
  ASSERT_EQ(money.status, 0) << money.out;
  // rfind with position 0 tests for a prefix: the exact header with money columns, then the first
  // row beginning with the number.
  EXPECT_EQ(money.out.rfind("Číslo\tDatum\tZákazník\tRZ\tPlatba\tCelkem s DPH\tZaplaceno\tPopis\n" + number + "\t", 0), 0u)
      << money.out;
  // row is everything after the header line, i.e. the single document row and the summary.
  const std::string row = money.out.substr(money.out.find('\n') + 1);
  // A transfer payment is shown in the register as "převodem".
  EXPECT_NE(row.find("\tpřevodem\t"), std::string::npos) << money.out;
  const std::string html = ReadFileBytes(db + "/invoice/" + number + ".html");
  const size_t total = html.find("<!--PARAM_BEGIN(%DOC_TOTAL%)-->");
  ASSERT_NE(total, std::string::npos);
  // 31 is the length of the DOC_TOTAL marker; the stored total is the text from just after it up
  // to the next '<'.
  const std::string stored = html.substr(total + 31, html.find('<', total + 31) - total - 31);
  // The HTML keeps a decimal point and the register shows a comma, so a stored "1210.00" must
  // appear as "1210,00" between tabs.
  EXPECT_NE(row.find("\t" + ReplaceAll(stored, ".", ",") + "\t"), std::string::npos) << stored << "\n" << money.out;
  EXPECT_NE(money.out.find("\nDokladů: 1   Celkem: "), std::string::npos) << money.out;
  // A folder named relative to the current one is the same database, not the
  // program's folder.
  const TCtlOptions here = CtlInFolder(dir.Path());
  // With the working folder set to dir, the relative name "db" must reach the same database.
  EXPECT_NE(RunGarvelctl("documents db invoice", here).out.find(number + "\t"), std::string::npos);
  TCtlRun relative = RunGarvelctl("contract db --record 2", here);
  ASSERT_EQ(relative.status, 0) << relative.out;
  // This is the first contract in the folder, so it is numbered 1.
  EXPECT_TRUE(PathExists(db + "/contracts/1.html"));

  // --simple together with --proforma is rejected as an argument error (status 2).
  EXPECT_EQ(RunGarvelctl("invoice " + db + " --record 1 --simple --proforma").status, 2);
  // A record ID that does not exist makes the command fail with status 1.
  EXPECT_EQ(RunGarvelctl("contract " + db + " --record 999").status, 1);

  TFile held;
  held.Assign(db + "/db_records.dat");
  // Holding db_records.dat open for writing keeps the store in use, so the next contract must be
  // refused.
  ASSERT_TRUE(held.Open(TFile::Mode::ReadWrite, true));
  TCtlRun refused = RunGarvelctl("contract " + db + " --record 1");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("nelze otevřít pro zápis"), std::string::npos) << refused.out;
  // The refused run issued nothing, so the second contract number was never used.
  EXPECT_FALSE(PathExists(db + "/contracts/2.html"));
}

// Without templates (an empty program folder) nothing is issued: no file, no
// number in the record, and the missing template is named.
TEST(DocumentCommands, NothingIsIssuedWithoutTemplates) {
  TTempDir dir;
  const std::string db = dir / "db";
  const std::string empty = dir / "program";
  ASSERT_EQ(RunGarvelctl("generate --vehicles 1 --records-per-vehicle 1 " + db).status, 0);
  std::filesystem::create_directories(empty);
  // An empty program folder means no templates can be found for any of the three commands.
  const TCtlOptions env = CtlEnvironment({"GARVEL_PROGRAM_DIR=" + empty});
  for (const char* command : {"invoice", "contract", "receipt"}) {
    SCOPED_TRACE(command);
    TCtlRun run = RunGarvelctl(std::string(command) + " " + db + " --record 1", env);
    EXPECT_EQ(run.status, 1) << run.out;
    // The failure message names the templates path and says the document was not issued.
    EXPECT_NE(run.out.find("/templates/"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("nebyl vystaven"), std::string::npos) << run.out;
  }
  EXPECT_FALSE(PathExists(db + "/invoice/" + ThisYear() + "0001.html"));
  EXPECT_FALSE(PathExists(db + "/contracts/1.html"));
  EXPECT_FALSE(PathExists(db + "/receipts/1.html"));
  const std::string dump = RunGarvelctl("dump " + db).out;
  // The record keeps an empty invoice number and no contract number 1, so the failed runs changed
  // no record.
  EXPECT_NE(dump.find("\"invoiceNrText\":\"\""), std::string::npos) << dump;
  EXPECT_EQ(dump.find("\"contractNrText\":\"1\""), std::string::npos);
}

// ISDOC export of a month: a reason for each document that cannot make a
// valid file, the files for the rest, the same UUID on every export.
TEST(DocumentCommands, IsdocExport) {
  TTempDir dir;
  const std::string db = dir / "db";
  const std::string out = dir / "účetní";
  ASSERT_EQ(RunGarvelctl("generate --vehicles 2 --records-per-vehicle 2 " + db).status, 0);
  const std::string year = ThisYear();
  // The bank details are shared by both settings writes; only the company ID (ico) differs.
  const std::string bank = "accountNr=123456789/0100\r\niban=CZ65 0800 0000 1920 0014 5399\r\n";
  // With ico left empty the export must refuse, giving the missing ID as the reason for each
  // affected document.
  WriteFileBytes(db + "/garvconf.ini", "[serviceinfo]\r\nname=Autoservis\r\nico=\r\n" + bank);
  ASSERT_EQ(RunGarvelctl("invoice " + db + " --record 1 --payment transfer --number " + year + "0001").status, 0);
  // Simplified documents are numbered apart: the same number as the invoice.
  ASSERT_EQ(RunGarvelctl("invoice " + db + " --record 2 --simple --number " + year + "0001").status, 0);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The month argument is YYYY-MM with a zero-padded month, e.g. May gives "2024-05".
  const std::string month = year + "-" + (local.tm_mon + 1 < 10 ? "0" : "") + std::to_string(local.tm_mon + 1);

  // The output folder has a non-ASCII name; the single quotes keep it one word when the command
  // line is split.
  TCtlRun refused = RunGarvelctl("isdoc " + db + " --month " + month + " --to '" + out + "'");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find(year + "0001: v nastavení chybí IČO dodavatele"), std::string::npos) << refused.out;
  // A refused document leaves no .isdoc file.
  EXPECT_FALSE(PathExists(out + "/faktura-" + year + "0001.isdoc"));

  WriteFileBytes(db + "/garvconf.ini", "[serviceinfo]\r\nname=Autoservis\r\nico=12345678\r\n" + bank);
  TCtlRun run = RunGarvelctl("isdoc " + db + " --month " + month + " --to '" + out + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string invoice = ReadFileBytes(out + "/faktura-" + year + "0001.isdoc");
  const std::string simple = ReadFileBytes(out + "/zjednoduseny-" + year + "0001.isdoc");
  EXPECT_NE(invoice.find("<DocumentType>1</DocumentType>"), std::string::npos) << invoice;
  // A transfer payment is exported with payment code 42, and the IBAN is written without its
  // blanks.
  EXPECT_NE(invoice.find("<PaymentMeansCode>42</PaymentMeansCode>"), std::string::npos);
  EXPECT_NE(invoice.find("<IBAN>CZ6508000000192000145399</IBAN>"), std::string::npos);
  // The simplified document gets DocumentType 7 where the invoice gets 1, and a file name of its
  // own.
  EXPECT_NE(simple.find("<DocumentType>7</DocumentType>"), std::string::npos) << simple;
  const size_t uuid = invoice.find("<UUID>");
  ASSERT_NE(uuid, std::string::npos);

  ASSERT_EQ(RunGarvelctl("isdoc " + db + " --number " + year + "0001 --to '" + out + "'").status, 0);
  // Exporting the same invoice again by --number must give the same 50 characters starting at the
  // UUID tag, so the UUID is stable across exports.
  EXPECT_EQ(ReadFileBytes(out + "/faktura-" + year + "0001.isdoc").substr(uuid, 50), invoice.substr(uuid, 50));
  // The simplified document with the same number still gets a different UUID.
  EXPECT_NE(simple.substr(simple.find("<UUID>"), 50), invoice.substr(uuid, 50));

  // Month 13 and a run with neither --month nor --number are argument errors (status 2).
  EXPECT_EQ(RunGarvelctl("isdoc " + db + " --month 2026-13 --to x").status, 2);
  EXPECT_EQ(RunGarvelctl("isdoc " + db + " --to x").status, 2);
  // A month with no documents exits with 1 and says so.
  TCtlRun none = RunGarvelctl("isdoc " + db + " --month 2001-01 --to '" + out + "'");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("žádný doklad"), std::string::npos) << none.out;
}
