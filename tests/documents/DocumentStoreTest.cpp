/*
 * Covers the document store beneath the forms: number proposals from folder contents, file names
 * for numbers, deletion, and reading a stored document's info in both its present and its earlier
 * format. It also covers the register, which lists a folder's documents, filters them by month and
 * sums them, and RecordDocumentsView, which decides per record which documents can be created,
 * shown or edited. Paths are relative to the data folder with backslashes, and a "/" in a number
 * becomes %2F in the file name. Register rows come from blocks hidden in each document, with
 * printed header blocks as the fallback for earlier documents.
 */
#include <gtest/gtest.h>

#include "documents/DocInfo.h"
#include "documents/DocumentRegister.h"
#include "documents/DocumentStore.h"
#include "storage/Errors.h"
#include "storage/FileSystemSetup.h"
#include "tests/support/DocumentFixture.h"

namespace {

using TDocumentStoreTest = TDocumentTest;

TEST_F(TDocumentStoreTest, Numbering) {
  struct TCase {
    const char* what;
    std::vector<std::string> files;
    int year;
    const char* expected;
  };
  // Only names made of the year followed by digits count. "2026x", another year's numbers and
  // names holding an encoded slash are skipped, and a counter past four digits simply continues.
  const TCase cases[] = {
      {"highest of the year plus one", {"20260001.html", "20260017.html", "2026x.html", "20250099.html"}, 2026,
       "20260018"},
      {"an empty folder", {}, 2026, "20260001"},
      {"a new year", {"20250099.html"}, 2026, "20260001"},
      {"a number with a slash does not count", {"20260003.html", "2026%2F0900.html"}, 2026, "20260004"},
      {"more than four digits", {"202612345.html"}, 2026, "202612346"},
  };
  for (const TCase& c : cases) {
    // Each case rebuilds the folder so that files from the previous case do not count.
    std::filesystem::remove_all(Dir() + "invoice");
    std::filesystem::create_directories(Dir() + "invoice");
    for (const std::string& f : c.files) WriteFileBytes(Dir() + "invoice/" + f, "x");
    EXPECT_EQ(NextDocumentNumber("invoice", c.year), c.expected) << c.what;
  }
  // Sequence numbers count only whole-number names: 7 and 12 give 13, while 12.1 and 2026-5 are
  // skipped.
  for (const char* f : {"7.html", "12.html", "12.1.html", "2026-5.html"}) WriteFileBytes(Dir() + "contracts/" + f, "x");
  EXPECT_EQ(NextSequenceNumber("contracts"), "13");
  // A folder without any whole-number name starts at 1.
  std::filesystem::remove_all(Dir() + "receipts");
  WriteFileBytes(Dir() + "receipts/2026-5.html", "x");
  EXPECT_EQ(NextSequenceNumber("receipts"), "1");

  // StoredDocument builds the path whether the file exists or not, while DocumentFileName returns
  // an empty name until it does. Its second argument 2 is rejected with EAssertionFailed.
  EXPECT_EQ(StoredDocument(TDocumentKind::Invoice, "2026/15").name, "invoice\\2026%2F15.html");
  EXPECT_EQ(DocumentFileName("2026/15", 0).name, "");
  WriteFileBytes(Dir() + "invoice/2026%2F15.html", "x");
  EXPECT_EQ(DocumentFileName("2026/15", 0).name, "invoice\\2026%2F15.html");
  EXPECT_THROW(DocumentFileName("1", 2), EAssertionFailed);

  // A number may not be empty, begin with a dot or exceed 31 characters; a slash is allowed.
  EXPECT_EQ(DocumentNumberProblem("2026/15"), "");
  EXPECT_NE(DocumentNumberProblem(""), "");
  EXPECT_NE(DocumentNumberProblem(".hidden"), "");
  EXPECT_EQ(DocumentNumberProblem(std::string(31, '9')), "");
  EXPECT_NE(DocumentNumberProblem(std::string(32, '9')), "");
}

TEST_F(TDocumentStoreTest, DeletingTakesExactlyTheDocument) {
  // 12.1 and 120 share a prefix with 12 and must survive, so deletion matches the whole stem.
  for (const char* f : {"12.html", "12.PDF", "12.1.html", "12.1.PDF", "120.html"})
    WriteFileBytes(Dir() + "contracts/" + f, "x");
  // Returns true after removing both the HTML and the PDF of the stem.
  EXPECT_TRUE(DeleteDocumentFiles(VirtualFile("contracts\\12.html")));
  EXPECT_FALSE(Exists("contracts/12.html"));
  EXPECT_FALSE(Exists("contracts/12.PDF"));
  EXPECT_TRUE(Exists("contracts/12.1.html"));
  EXPECT_TRUE(Exists("contracts/12.1.PDF"));
  EXPECT_TRUE(Exists("contracts/120.html"));
  // An empty path deletes nothing and reports false.
  EXPECT_FALSE(DeleteDocumentFiles(VirtualFile("")));
  EXPECT_TRUE(Exists("contracts/120.html"));
}

TEST_F(TDocumentStoreTest, DocInfoOfBothFormats) {
  // Present format: each value sits in a PARAM_BEGIN/PARAM_END block, HTML entities in the label
  // are decoded, and a non-numeric ID reads as -1.
  WriteData("invoice/20260001.html",
            "<p><!--PARAM_BEGIN(%DOCUMENT_DATE%)-->05.03.2026<!--PARAM_END--></p>"
            "<!--PARAM_BEGIN(%LABEL%)-->Škoda (1A2); R&amp;D; oprava &amp;x<!--PARAM_END-->"
            "<!--PARAM_BEGIN(%PROFORM_INVOICE%)-->1<!--PARAM_END--><!--PARAM_BEGIN(%VEH_ID%)-->4<!--PARAM_END-->"
            "<!--PARAM_BEGIN(%CUS_ID%)-->x<!--PARAM_END--><!--PARAM_BEGIN(%REC_ID%)-->77<!--PARAM_END-->");
  TDocInfo info;
  ASSERT_TRUE(LoadDocInfo(VirtualFile("invoice\\20260001.html"), info));
  EXPECT_EQ(info.Date, static_cast<int32_t>(EncodeDate(2026, 3, 5)));
  EXPECT_EQ(info.Label, "Škoda (1A2); R&D; oprava &x");  // an unknown "&…" is kept
  EXPECT_TRUE(info.Proforma);
  EXPECT_EQ(info.VehicleId, 4);
  EXPECT_EQ(info.CustomerId, -1);
  EXPECT_EQ(info.RecordId, 77);

  // Earlier format: one LABEL comment, whose text after "||" is the label and whose leading number
  // gives the date. No record ID is stored.
  WriteData("invoice/2004-1.html", "<html>\r\n<!--LABEL:38000||Oprava brzd-->\r\n</html>");
  ASSERT_TRUE(LoadDocInfo(VirtualFile("invoice\\2004-1.html"), info));
  EXPECT_EQ(info.Date, static_cast<int32_t>(EncodeDate(2004, 1, 14)));
  EXPECT_EQ(info.Label, "Oprava brzd");
  EXPECT_EQ(info.RecordId, -1);

  // When no line gives a usable date, the date falls back to January 1 of the year in the file
  // name.
  WriteData("invoice/2003-7.html", "<!--LABEL:bez data\r\n<!--LABEL:xx||Výměna oleje-->");
  ASSERT_TRUE(LoadDocInfo(VirtualFile("invoice\\2003-7.html"), info));
  EXPECT_EQ(info.Label, "xx||Výměna oleje");  // the last line wins; no date in it
  EXPECT_EQ(info.Date, static_cast<int32_t>(EncodeDate(2003, 1, 1)));

  // A missing file fails and resets the date to kDocInfoNoDate, so the previous call's value is
  // not kept.
  EXPECT_FALSE(LoadDocInfo(VirtualFile("invoice\\none.html"), info));
  EXPECT_EQ(info.Date, kDocInfoNoDate);
}

TEST_F(TDocumentStoreTest, RegisterAndMonthFilter) {
  // Three readable documents and one empty file; the empty file is reported as failed rather than
  // listed.
  WriteData("invoice/2026%2F1.html", "<!--PARAM_BEGIN(%DOCUMENT_DATE%)-->05.03.2026<!--PARAM_END-->"
                                     "<!--PARAM_BEGIN(%LABEL%)-->a<!--PARAM_END-->"
                                     "<!--PARAM_BEGIN(%PROFORM_INVOICE%)-->1<!--PARAM_END-->");
  WriteData("invoice/2.html", "<!--PARAM_BEGIN(%DOCUMENT_DATE%)-->20.12.2025<!--PARAM_END-->");
  WriteData("invoice/3.html", "<!--LABEL:0||bez data-->");
  WriteFileBytes(Dir() + "invoice/empty.html", "");
  TDocumentRegister reg = ReadDocumentRegister("invoice");
  ASSERT_EQ(reg.rows.size(), 3u);
  ASSERT_EQ(reg.failed.size(), 1u);
  EXPECT_EQ(reg.failed[0], Dir() + "invoice/empty.html");
  // The failure text puts each failed path on its own line under one heading.
  EXPECT_EQ(RegisterFailureText(reg.failed), "Nepodařilo se načíst tyto soubory:\n" + Dir() + "invoice/empty.html\n");
  const TDocumentRow* slash = nullptr;
  for (const TDocumentRow& r : reg.rows)
    if (r.path == "invoice\\2026%2F1.html") slash = &r;
  ASSERT_NE(slash, nullptr);
  // The register shows the number decoded from the file name and marks it as a proforma.
  EXPECT_EQ(slash->number, "2026/1 (proforma)");
  EXPECT_EQ(slash->dateText, "05.03.2026");

  // 120 months: ten years ending with the current month.
  std::vector<TMonthEntry> months = RegisterMonths(Today());
  ASSERT_EQ(months.size(), 120u);
  EXPECT_EQ(months.front().text, "4/2016");
  EXPECT_EQ(months.back().text, "3/2026");
  // FirstMonthOfYearIndex points at January of the current year within that list.
  const int from = FirstMonthOfYearIndex(Today());
  EXPECT_EQ(months[from].text, "1/2026");
  // This year: the March invoice and the undated one.
  EXPECT_EQ(FilterRows(reg.rows, months[from], months.back()).size(), 2u);
  EXPECT_EQ(FilterRows(reg.rows, months[from - 1], months[from - 1]).size(), 2u);  // December 2025
}

}  // namespace

#include "documents/RecordDocuments.h"

namespace {

// RecordDocumentsView gives one entry per document kind, indexed by rdContract, rdReceipt,
// rdInvoice and rdSimpleInvoice. Without a record nothing is allowed, but the captions are still
// set.
TEST_F(TDocumentStoreTest, RecordDocumentsPanel) {
  auto none = RecordDocumentsView(nullptr, true);
  for (const TRecordDocumentView& v : none) EXPECT_TRUE(v.number.empty() && !v.canCreate && !v.canEdit && !v.canShow);
  EXPECT_EQ(none[rdReceipt].caption, "Přijmový doklad:");

  Tzaznam r;
  InitRecord(r, 1, kKindDone);
  r.db.ID = 7;
  // Each number field sets up one case: a file naming this record, a file naming record 8, a file
  // naming no record, and no file at all.
  r.db.contractNrText = "3";                   // its own
  r.db.receiptNr = 4;                          // another record's
  r.db.invoiceNrText = "2026/1";               // no record named: its own
  r.db.simpleInvoiceNrText = "20260009";       // missing
  WriteData("contracts/3.html", "<!--PARAM_BEGIN(%REC_ID%)-->7<!--PARAM_END-->");
  WriteData("receipts/4.html", "<!--PARAM_BEGIN(%REC_ID%)-->8<!--PARAM_END-->");
  WriteData("invoice/2026%2F1.html", "<!--PARAM_BEGIN(%PROFORM_INVOICE%)-->1<!--PARAM_END-->");
  auto v = RecordDocumentsView(&r, true);
  EXPECT_EQ(v[rdContract].number, "3");
  // The record's own stored document can be shown and edited but not created again.
  EXPECT_TRUE(v[rdContract].present && v[rdContract].canShow && v[rdContract].canEdit && !v[rdContract].canCreate);
  EXPECT_EQ(v[rdReceipt].number, "4");
  // A number whose file belongs to another record counts as missing: there is nothing to show, but
  // the number can still be edited.
  EXPECT_TRUE(v[rdReceipt].missing && !v[rdReceipt].canShow && v[rdReceipt].canEdit);
  EXPECT_TRUE(v[rdInvoice].present);
  // A proforma changes the invoice row's caption.
  EXPECT_EQ(v[rdInvoice].caption, "Proforma faktura:");
  EXPECT_TRUE(v[rdSimpleInvoice].missing);

  // With VAT paid, labour without VAT gets only a job sheet.
  Tzaznam fresh;
  InitRecord(fresh, 1, kKindDone);
  fresh.db.flags = kFlagNoLaborVAT;
  // The second argument says whether VAT is paid. When it is, untaxed labour allows only a job
  // sheet; for a non-payer the invoice becomes available.
  v = RecordDocumentsView(&fresh, true);
  EXPECT_TRUE(v[rdContract].canCreate);
  EXPECT_FALSE(v[rdReceipt].canCreate || v[rdInvoice].canCreate || v[rdSimpleInvoice].canCreate);
  v = RecordDocumentsView(&fresh, false);
  EXPECT_TRUE(v[rdInvoice].canCreate);
  fresh.damaged = true;  // a record not read cleanly cannot take a number
  EXPECT_FALSE(RecordDocumentsView(&fresh, false)[rdContract].canCreate);
}

}  // namespace

#include <regex>

#include "documents/DocumentBuilder.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"

namespace {

// "Celkem k úhradě" as the shipped invoice prints it, with a full stop.
std::string PrintedTotal(std::string html) {
  // The param markers are removed so the text can be matched as a reader sees it. The amount is
  // returned with a dot so it compares with DotFixed, and a marker string comes back when no total
  // row is found.
  html = std::regex_replace(html, std::regex("<!--PARAM_BEGIN\\(%[A-Z_]+%\\)-->|<!--PARAM_END-->"), "");
  std::smatch m;
  if (!std::regex_search(html, m, std::regex("Celkem k úhradě</td><td>(-?[0-9]+,[0-9]{2})"))) return "<not printed>";
  return ReplaceAll(m[1].str(), ",", ".");
}

// The register lists what the document itself printed: its total to pay,
// customer, plate and payment, whatever the record says by now.
TEST_F(TDocumentStoreTest, RegisterShowsWhatTheDocumentPrinted) {
  InstallShippedData();
  Tautomobil vehicle;
  InitVehicle(vehicle);
  vehicle.manufacturer = "Škoda";
  vehicle.tag = "1A2 3456";
  vehicle.vin = "TMBJJ7NE0J0123456";
  TContactRecord customer;
  InitContact(customer);
  customer.surname = "Dvořák & syn";
  customer.firstName = "Jiří";
  customer.company = "Doprava <Dvořák> s.r.o.";
  // Worked totals: 200 × 1.5 + 180.40 = 480.40, which with 21% VAT is 581.28 and prints as 581.00.
  // Untaxed labour 1000 plus taxed material 99.9 × 3 = 299.70 → 362.64 gives 1362.64, which prints
  // as 1363.00. A non-payer's 333.33 prints as 333.00.
  struct TCase {
    const char* what;
    TActRecordList items;
    uint32_t flags;
    bool taxPaid;
    uint8_t payment;
    const char* total;
  } const cases[] = {
      {"VAT and rounding", {Item(kItemActivity, 200, 1.5, "Práce"), Item(kItemMaterial, 180.40, 1, "Čistič")}, 0,
       true, pmTransfer, "581.00"},
      {"labour without VAT", {Item(kItemActivity, 500, 2, "Diagnostika"), Item(kItemMaterial, 99.9, 3, "Filtr")},
       kFlagNoLaborVAT, true, pmCard, "1363.00"},
      {"no VAT payer", {Item(kItemActivity, 333.33, 1, "Práce")}, 0, false, pmCash, "333.00"},
  };
  std::filesystem::create_directories(Dir() + "invoice");
  for (const TCase& c : cases) {
    Config().taxpaid = c.taxPaid;
    TDocumentInfo info;
    LoadDocumentInfo(info, "");
    info.DocumentNumber = "20260001";
    info.PaymentMethod = c.payment;
    info.Iban = "CZ6508000000192000145399";
    const TBuiltDocument doc =
        BuildDocumentText(InvoiceTemplates(), RecordWithItems(c.items, 7, c.flags), customer, vehicle, info);
    // The register reads the written file back, not the built text.
    ASSERT_TRUE(WriteDocument(doc, VirtualFile("invoice\\20260001.html"))) << c.what;
    const TDocumentRegister reg = ReadDocumentRegister("invoice");
    ASSERT_EQ(reg.rows.size(), 1u) << c.what;
    const TDocumentRow& row = reg.rows[0];
    ASSERT_TRUE(row.totalKnown) << c.what;
    EXPECT_EQ(DotFixed(row.total, 2), c.total) << c.what;
    // The register total must equal the figure printed on the page.
    EXPECT_EQ(DotFixed(row.total, 2), PrintedTotal(doc.text)) << c.what;
    // The customer is shown as surname, first name, " - " and company, with & and < unescaped in
    // the row.
    EXPECT_EQ(row.customer, "Dvořák & syn, Jiří - Doprava <Dvořák> s.r.o.") << c.what;
    EXPECT_EQ(row.plate, "1A2 3456") << c.what;
    EXPECT_EQ(row.paymentMethod, c.payment) << c.what;
    EXPECT_EQ(row.recordId, 7) << c.what;
    // The blocks stand hidden inside the body; nothing of them is printed.
    const std::string stored = ReadData("invoice/20260001.html");
    // The register blocks sit in a hidden div, which must come before </body>.
    const size_t hidden = stored.find("<div style=\"display:none\"><!--PARAM_BEGIN(%DOC_TOTAL%)-->");
    ASSERT_NE(hidden, std::string::npos) << c.what;
    EXPECT_LT(hidden, stored.rfind("</body>")) << c.what;
  }

  // A template without a body gets the blocks at its end.
  WriteData("templates/plain.html", "<p>%DOCUMENT_NUMBER%</p>");
  TDocumentInfo info;
  LoadDocumentInfo(info, "");
  // Only the main template is given; the other four pieces are empty paths.
  const TTemplateSet plain{VirtualFile("templates\\plain.html"), VirtualFile(""), VirtualFile(""), VirtualFile(""),
                           VirtualFile("")};
  Tzaznam record = RecordWithItems({Item(kItemActivity, 100, 1, "Práce")});
  const TBuiltDocument doc = BuildDocumentText(plain, record, customer, vehicle, info);
  // The row is read straight from text, and the second argument names the file the row is for.
  const TDocumentRow row = DocumentRowFromText(doc.text, "5.html");
  EXPECT_TRUE(row.totalKnown);
  EXPECT_EQ(DotFixed(row.total, 2), DotFixed(doc.total, 2));
  EXPECT_EQ(row.plate, "1A2 3456");
  // DocumentNumber was never set, so its placeholder prints empty, and the hidden blocks follow
  // the content after a CRLF.
  EXPECT_EQ(doc.text.rfind("<p></p>\r\n<div style=\"display:none\">", 0), 0u) << doc.text;
}

// Documents issued before the register blocks existed: customer and plate
// from the printed header, the total only where the printed figures give it.
TEST_F(TDocumentStoreTest, RegisterOfEarlierDocuments) {
  // Wraps a value the way documents store it.
  auto block = [](const std::string& name, const std::string& value) {
    return "<!--PARAM_BEGIN(" + name + ")-->" + value + "<!--PARAM_END-->";
  };
  // In earlier documents, CUS_NAME separates name and company with <br/>, which becomes " - ", and
  // entities are decoded. The plate is the text after "RZ:" in the vehicle line unless a VEH_TAG
  // block exists. TOTAL_PRICE counts as the total only when the VAT percentage is zero. A
  // DOC_TOTAL that is no number or is out of range leaves the total unknown, a negative one is
  // kept, and payment defaults to cash.
  struct TCase {
    const char* what;
    std::string text;
    const char* customer;
    const char* plate;
    int payment;
    bool totalKnown;
    double total;
  } const cases[] = {
      {"no VAT: the base is the total",
       block("%CUS_NAME%", "Novák, Jan<br/>Novák &amp; spol.") + block("%VEHICLE%", "Škoda Fabia, RZ: 3C4 5678, VIN: X1") +
           block("%VAT_PERCENT%", "0,00") + block("%TOTAL_PRICE%", "1234,50") +
           block("%PAYMENT_METHOD_ID%", "PM_TRANS"),
       "Novák, Jan - Novák & spol.", "3C4 5678", pmTransfer, true, 1234.50},
      {"with VAT the total is not known",
       block("%CUS_NAME%", "Veselá") + block("%VEHICLE%", ", RZ: 1A1 1111") + block("%VAT_PERCENT%", "21,00") +
           block("%TOTAL_PRICE%", "1000,00") + block("%PAYMENT_METHOD_ID%", "PM_CARD"),
       "Veselá", "1A1 1111", pmCard, false, 0},
      {"the plate block wins over the vehicle line",
       block("%VEH_TAG%", "9Z9 9999") + block("%VEHICLE%", "Audi, RZ: 1A1 1111"), "", "9Z9 9999", pmCash, false, 0},
      {"a stored total that is no number", block("%DOC_TOTAL%", "abc"), "", "", pmCash, false, 0},
      {"a stored total beyond any invoice", block("%DOC_TOTAL%", "1e300"), "", "", pmCash, false, 0},
      {"a negative total (a credit)", block("%DOC_TOTAL%", "-120.50"), "", "", pmCash, true, -120.5},
      {"nothing stored", "<html></html>", "", "", pmCash, false, 0},
  };
  for (const TCase& c : cases) {
    const TDocumentRow row = DocumentRowFromText(c.text, "20250001.html");
    EXPECT_EQ(row.customer, c.customer) << c.what;
    EXPECT_EQ(row.plate, c.plate) << c.what;
    EXPECT_EQ(row.paymentMethod, c.payment) << c.what;
    EXPECT_EQ(row.totalKnown, c.totalKnown) << c.what;
    EXPECT_DOUBLE_EQ(row.total, c.total) << c.what;
  }
}

TEST_F(TDocumentStoreTest, RegisterSum) {
  // Builds a register row with only the fields the sum reads.
  auto row = [](double total, bool known, bool proforma, TPaidState paid) {
    TDocumentRow r;
    r.total = total;
    r.totalKnown = known;
    r.proforma = proforma;
    r.paid = paid;
    return r;
  };
  const std::vector<TDocumentRow> rows = {
      row(1210, true, false, TPaidState::Paid),     row(4718.5, true, false, TPaidState::Unpaid),
      row(999, true, true, TPaidState::Unpaid),     row(0, false, false, TPaidState::Unpaid),
      row(100000, true, false, TPaidState::Unknown),
  };
  // Worked: 1210 + 4718.5 + 100000 = 105928.5. The proforma's 999 is kept apart, and the row
  // without a known total adds nothing but is counted. Only the Unpaid, non-proforma 4718.5 counts
  // as unpaid; an Unknown paid state does not.
  TRegisterSum sum = SumRows(rows, {0, 1, 2, 3, 4});
  EXPECT_EQ(sum.documents, 5);
  EXPECT_DOUBLE_EQ(sum.total, 105928.5);
  EXPECT_DOUBLE_EQ(sum.unpaid, 4718.5);
  EXPECT_EQ(sum.proformas, 1);
  EXPECT_DOUBLE_EQ(sum.proformaTotal, 999);
  EXPECT_EQ(sum.unknownTotals, 1);
  // Amounts use no-break spaces for thousands and a decimal comma. The proforma and unknown-total
  // parts appear only when they are non-zero.
  EXPECT_EQ(RegisterSumText(sum, "Kč"),
            "Dokladů: 5   Celkem: 105\u00A0928,50 Kč   z toho nezaplaceno: 4\u00A0718,50 Kč   Proforma faktury (1), "
            "nezapočteny: 999,00 Kč   Bez známé částky: 1");
  // Only what is shown counts.
  sum = SumRows(rows, {0});
  EXPECT_EQ(RegisterSumText(sum, "Kč"), "Dokladů: 1   Celkem: 1\u00A0210,00 Kč");
  EXPECT_EQ(RegisterSumText(SumRows(rows, {}), "Kč"), "Dokladů: 0   Celkem: 0,00 Kč");
}

}  // namespace
