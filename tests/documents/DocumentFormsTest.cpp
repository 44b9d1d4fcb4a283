/*
 * Drives the invoice, simplified tax document, job sheet and receipt windows through their whole
 * cycle. A form state is opened from a record, edited as a user would, then issued; the tests then
 * check the stored HTML, the record's number fields and the messages recorded by the notifier
 * stub. Open* functions either propose a number from the document folder or rebuild the state from
 * the record's own stored document. *DocumentInfo turns a state into template parameters, and
 * Issue* validates, warns, writes the files and updates the record. Tests share the fixture's data
 * folder, so one issue's files change what the next open finds, and notifier.Script queues the
 * answers to the next questions.
 */
#include <gtest/gtest.h>

#include <functional>

#include "documents/ContractForm.h"
#include "documents/DocInfo.h"
#include "documents/InvoiceForm.h"
#include "documents/ReceiptForm.h"
#include "documents/SupplierCheck.h"
#include "documents/ValueFormats.h"
#include "storage/File.h"
#include "storage/FileSystemSetup.h"
#include "storage/IoFaults.h"
#include "tests/support/DocumentFixture.h"

namespace {

// Every test starts from the shipped data with one vehicle (ID 3), one customer (ID 5) and a
// record holding one labour and two material items. The stored document info later shows that
// record under ID 7.
class TFormsTest : public TDocumentTest {
 protected:
  void SetUp() override {
    TDocumentTest::SetUp();
    InstallShippedData();
    InitVehicle(vehicle);
    vehicle.ID = 3;
    vehicle.manufacturer = "Škoda";
    vehicle.model = "Fabia";
    vehicle.tag = "2B3 4567";
    InitContact(customer);
    customer.ID = 5;
    customer.surname = "Malá";
    customer.firstName = "Eva";
    // Item takes kind, unit price, quantity and text, as the worked totals elsewhere confirm (200
    // × 1.5 = 300 for the labour line).
    record = RecordWithItems({Item(kItemActivity, 200, 1.5, "Výměna oleje"), Item(kItemMaterial, 250, 4, "Olej"),
                              Item(kItemMaterial, 180.40, 1, "Filtr")});
  }
  void TearDown() override {
    // The supplier-warning callback is global, so it is cleared here. Otherwise a callback set by
    // one test would answer the next test's warnings.
    SetSupplierWarning({});
    TDocumentTest::TearDown();
  }
  // Reads a document back relative to the fixture's data folder, so its HTML can be searched.
  std::string Stored(const std::string& relative) { return ReadData(relative); }
  Tautomobil vehicle;
  TContactRecord customer;
  Tzaznam record;
};

TEST_F(TFormsTest, InvoiceIsIssuedAndReopenedWithEverything) {
  // Kind 0 is the invoice. With no stored document, the next number of the year is proposed and
  // fee, maturity and signature start at their defaults.
  TInvoiceFormState s = OpenInvoiceForm(record, 0);
  EXPECT_EQ(s.caption, "Vytvořit fakturu");
  EXPECT_TRUE(s.existingNumber.empty());
  // The proposal is the year followed by a four-digit counter, and the variable symbol copies it.
  EXPECT_EQ(s.number, "20260001");
  EXPECT_EQ(s.variableSymbol, "20260001");
  EXPECT_EQ(s.itemsPerPage, "10");  // as many as fit one sheet with the header and totals
  EXPECT_EQ(s.fee, "0");
  EXPECT_EQ(s.dateMaturity, s.dateCreated);
  EXPECT_FALSE(s.signatureEnabled);  // no signature picture set
  EXPECT_FALSE(s.includeSignature);

  s.paymentMethod = pmTransfer;
  // Choosing a transfer alone does not move the maturity; ApplyPaymentRule does, adding 14 days.
  ApplyPaymentRule(s);
  EXPECT_EQ(s.dateMaturity, s.dateCreated + 14);
  // Index 1 selects the second configured bank account, which fills the account number and, as the
  // reopened state shows, the bank name.
  UseBankAccount(s, 1);
  EXPECT_EQ(s.accountNr, "987654321/0300");
  s.fee = "155";
  // Fees are typed with a decimal comma, as a user would type them.
  s.feePct = "1,5";
  s.proforma = true;
  s.orderNumber = "OBJ 7 & 8";
  s.fontSize = 12;
  s.itemsPerPage = "15";
  s.includeVehicleInfo = false;
  // The final true hands the produced PDF to the desktop stub; the other calls pass false and hand
  // over nothing.
  TIssueResult r = IssueInvoice(s, vehicle, customer, record, true);
  ASSERT_TRUE(r.done);
  EXPECT_TRUE(r.recordChanged);
  // The numeric field is set to -1 and the number is kept as text instead.
  EXPECT_EQ(record.db.invoiceNr, -1);
  EXPECT_EQ(record.db.invoiceNrText, "20260001");
  EXPECT_TRUE(Exists("invoice/20260001.html"));
  EXPECT_TRUE(Exists("invoice/20260001.PDF"));
  // Only the PDF, by its full path, is handed over; the HTML stays in the folder.
  EXPECT_EQ(desktop.documents, std::vector<std::string>{Dir() + "invoice/20260001.PDF"});
  const std::string html = Stored("invoice/20260001.html");
  // A proforma is titled as one, never as a tax document.
  EXPECT_NE(html.find("Proforma faktura č."), std::string::npos);
  // Config().invoicename is the tax-document title, so it must not appear on a proforma.
  EXPECT_EQ(html.find(Config().invoicename), std::string::npos);
  // Form settings are stored inside the HTML as PARAM_BEGIN/PARAM_END blocks, which is what
  // reopening reads back.
  EXPECT_NE(html.find("<!--PARAM_BEGIN(%PROFORM_INVOICE%)-->1<!--PARAM_END-->"), std::string::npos);

  // Reopening finds the record's document through invoiceNrText and rebuilds every field from its
  // stored blocks.
  TInvoiceFormState again = OpenInvoiceForm(record, 0);
  EXPECT_EQ(again.existingNumber, "20260001");
  EXPECT_EQ(again.number, "20260001");
  EXPECT_TRUE(again.proforma);
  EXPECT_FALSE(again.includeVehicleInfo);
  EXPECT_EQ(again.orderNumber, "OBJ 7 & 8");
  EXPECT_EQ(again.fee, "155,00");  // exactly, not rounded to two digits
  EXPECT_EQ(again.feePct, "1,50");
  EXPECT_EQ(again.fontSize, 12);
  EXPECT_EQ(again.itemsPerPage, "15");
  EXPECT_EQ(again.paymentMethod, pmTransfer);
  EXPECT_EQ(again.accountNr, "987654321/0300");
  EXPECT_EQ(again.bank, "Banka B");
  EXPECT_EQ(again.variableSymbol, "20260001");
  EXPECT_EQ(again.dateMaturity, again.dateCreated + 14);

  TDocInfo info;
  // LoadDocInfo takes a backslash-separated path relative to the data folder.
  ASSERT_TRUE(LoadDocInfo(VirtualFile("invoice\\20260001.html"), info));
  EXPECT_TRUE(info.Proforma);
  EXPECT_EQ(info.RecordId, 7);
  EXPECT_EQ(info.VehicleId, 3);
  EXPECT_EQ(info.CustomerId, 5);
  // The label joins vehicle and plate, the customer's surname and first name, and the first item's
  // text, each followed by "; ".
  EXPECT_EQ(info.Label, "Škoda Fabia (2B3 4567); Malá, Eva; Výměna oleje; ");

  // Issuing again under the same number asks first; "No" keeps the window.
  notifier.shown.clear();
  // Overwriting asks first, with No as the default button. Answering No leaves files and record
  // untouched, so the stored HTML is compared byte for byte.
  notifier.Script({TMsgAnswer::No});
  EXPECT_FALSE(IssueInvoice(again, vehicle, customer, record, false).done);
  EXPECT_EQ(notifier.shown.at(0).text, "Doklad s číslem 20260001 již existuje. Chcete jej opravdu přepsat?");
  EXPECT_EQ(notifier.shown[0].defaultAnswer, TMsgAnswer::No);
  EXPECT_EQ(Stored("invoice/20260001.html"), html);

  // A new number; the earlier document is deleted on request.
  again.number = "20260002";
  // A single Yes answers the question about deleting the old document. The new number needs no
  // overwrite question because nothing is stored under it yet.
  notifier.Script({TMsgAnswer::Yes});
  TIssueResult moved = IssueInvoice(again, vehicle, customer, record, false);
  ASSERT_TRUE(moved.done);
  EXPECT_TRUE(moved.recordChanged);
  EXPECT_EQ(notifier.shown.back().text, "Chcete smazat původní fakturu \"20260001\"?");
  // Both the HTML and the PDF of the old number are removed.
  EXPECT_FALSE(Exists("invoice/20260001.html"));
  EXPECT_FALSE(Exists("invoice/20260001.PDF"));
  EXPECT_EQ(record.db.invoiceNrText, "20260002");
}

TEST_F(TFormsTest, AnotherRecordsDocumentIsNotReopened) {
  // Kind 1 is the simplified tax document, with its own caption, no proforma option and its own
  // folder.
  TInvoiceFormState s = OpenInvoiceForm(record, 1);
  EXPECT_EQ(s.caption, "Vytvořit zjednodušený daňový doklad");
  EXPECT_FALSE(s.proformaAllowed);
  s.fee = "20";
  ASSERT_TRUE(IssueInvoice(s, vehicle, customer, record, false).done);
  EXPECT_TRUE(Exists("invoice_simple/20260001.html"));
  // Each kind numbers from its own folder, so the invoice still starts at the first number of the
  // year.
  EXPECT_EQ(OpenInvoiceForm(record, 0).number, "20260001");  // invoices number on their own

  Tzaznam other = record;
  other.db.ID = 8;
  // A record with another ID gets the next free number and the defaults, because the stored REC_ID
  // names record 7.
  TInvoiceFormState o = OpenInvoiceForm(other, 1);
  EXPECT_TRUE(o.existingNumber.empty());
  EXPECT_EQ(o.number, "20260002");
  EXPECT_EQ(o.fee, "0");

  // Without a record ID (the earlier format) a document counts as the record's.
  WriteData("invoice_simple/77.html", "<!--PARAM_BEGIN(%TRANSACTION_FEE%)-->33<!--PARAM_END-->");
  other.db.simpleInvoiceNr = 77;
  EXPECT_EQ(OpenInvoiceForm(other, 1).existingNumber, "77");
  // The stored fee is read back formatted with two decimals.
  EXPECT_EQ(OpenInvoiceForm(other, 1).fee, "33,00");

  // A damaged document: an error naming the file, then the defaults.
  WriteData("invoice_simple/77.html", "<!--PARAM_BEGIN(%TRANSACTION_FEE%)-->1O0<!--PARAM_END-->");
  notifier.shown.clear();
  TInvoiceFormState damaged = OpenInvoiceForm(other, 1);
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_NE(notifier.shown[0].text.find(Dir() + "invoice_simple/77.html"), std::string::npos);
  // Only the values fall back to defaults; the damaged file's number is still reported as
  // existing.
  EXPECT_EQ(damaged.fee, "0");
  EXPECT_EQ(damaged.existingNumber, "77");
}

// A template that cannot be read or holds nothing would give an empty page
// in place of the document: nothing is written, the file is named, the
// stored document and the record stay as they were.
TEST_F(TFormsTest, AnUnreadableTemplateIssuesNothingAndKeepsTheStoredDocument) {
  // One good issue first leaves a stored HTML and PDF to compare against after every failed
  // attempt.
  TInvoiceFormState s = OpenInvoiceForm(record, 0);
  ASSERT_TRUE(IssueInvoice(s, vehicle, customer, record, false).done);
  const std::string html = ReadFileBytes(Dir() + "invoice/20260001.html");
  const std::string pdf = ReadFileBytes(Dir() + "invoice/20260001.PDF");
  const Tzaznam issued = record;

  // Each piece of the invoice template set is broken in turn, with each of the four faults.
  const char* const templates[] = {"invoice.html", "invoice_item.html", "invoice_material.html", "invoice_header.html",
                                   "invoice_footer.html"};
  // Blanks is a file holding only whitespace, which is refused like an empty one. Unreadable
  // leaves the file in place but fails its open through the I/O fault hook.
  enum class TFault { Missing, Empty, Blanks, Unreadable };
  for (const char* name : templates) {
    for (TFault fault : {TFault::Missing, TFault::Empty, TFault::Blanks, TFault::Unreadable}) {
      // The trace names the template and the fault index, so a failure points at the exact
      // combination.
      SCOPED_TRACE(std::string(name) + " fault " + std::to_string(static_cast<int>(fault)));
      const std::string path = Dir() + "templates/" + name;
      // The shipped bytes are saved here and written back at the end of the pass, so the next
      // fault starts from a working set.
      const std::string shipped = ReadFileBytes(path);
      std::vector<TIoFault> io;
      if (fault == TFault::Missing) std::remove(path.c_str());
      if (fault == TFault::Empty) WriteFileBytes(path, "");
      if (fault == TFault::Blanks) WriteFileBytes(path, " \r\n\t\n");
      if (fault == TFault::Unreadable) io.push_back(TIoFault{path, TIoFaultKind::Open, 0});
      // The fault list is in force while this object lives, which is the rest of the pass.
      TIoFaultsForTests faults(io);
      TInvoiceFormState again = OpenInvoiceForm(record, 0);
      // Opening still works, because the number comes from the stored document and not from the
      // broken template.
      ASSERT_EQ(again.number, "20260001");
      notifier.shown.clear();
      // Yes answers the overwrite question, so the failure can only come from reading the template
      // afterwards.
      notifier.Script({TMsgAnswer::Yes});  // overwrite
      EXPECT_FALSE(IssueInvoice(again, vehicle, customer, record, false).done);
      ASSERT_FALSE(notifier.shown.empty());
      // The error appears under the caption "Chyba" and names the full template path.
      EXPECT_EQ(notifier.shown.back().caption, "Chyba");
      EXPECT_NE(notifier.shown.back().text.find(path), std::string::npos) << notifier.shown.back().text;
      EXPECT_EQ(ReadFileBytes(Dir() + "invoice/20260001.html"), html);
      EXPECT_EQ(ReadFileBytes(Dir() + "invoice/20260001.PDF"), pdf);
      EXPECT_EQ(record.db.invoiceNrText, issued.db.invoiceNrText);
      WriteFileBytes(path, shipped);
    }
  }

  // A first job sheet or receipt: no file, no number.
  std::remove((Dir() + "templates/contract_item.html").c_str());
  WriteFileBytes(Dir() + "templates/receipt.html", "");
  // The fresh record has ID 9, so no earlier document is found for it.
  Tzaznam fresh = RecordWithItems({Item(kItemActivity, 100, 1, "Kontrola")}, 9);
  EXPECT_FALSE(IssueContract(OpenContractForm(fresh), vehicle, customer, fresh, false).done);
  EXPECT_NE(notifier.shown.back().text.find("templates/contract_item.html"), std::string::npos);
  EXPECT_FALSE(IssueReceipt(OpenReceiptForm(fresh), vehicle, customer, fresh, false).done);
  EXPECT_NE(notifier.shown.back().text.find("templates/receipt.html"), std::string::npos);
  EXPECT_FALSE(Exists("contracts/1.html"));
  EXPECT_FALSE(Exists("receipts/1.html"));
  EXPECT_EQ(fresh.db.contractNrText, "");
  EXPECT_EQ(fresh.db.receiptNrText, "");
}

// The number of an invoice whose document is gone is forgotten: the next
// number is proposed, as for a document of another record.
TEST_F(TFormsTest, AMissingInvoicesNumberIsNotReused) {
  // A stored invoice of another record (REC_ID 99) sets the highest number in the folder.
  WriteData("invoice/20260017.html", "<!--PARAM_BEGIN(%REC_ID%)-->99<!--PARAM_END-->");
  // The record points at a number whose file does not exist.
  record.db.invoiceNrText = "2026 01";
  TInvoiceFormState s = OpenInvoiceForm(record, 0);
  EXPECT_EQ(s.existingNumber, "");
  // 20260017 is the highest number in the folder, so the proposal is one above it.
  EXPECT_EQ(s.number, "20260018");
  ASSERT_TRUE(IssueInvoice(s, vehicle, customer, record, false).done);
  EXPECT_EQ(record.db.invoiceNrText, "20260018");
  EXPECT_TRUE(notifier.shown.empty());  // nothing to delete or overwrite
}

TEST_F(TFormsTest, InvoiceInputIsCheckedAndClamped) {
  TInvoiceFormState s = OpenInvoiceForm(record, 0);
  // Out-of-range entries are clamped when the document info is built, not refused: the percentage
  // to 100, the fixed fee to 0 and the font size to 30.
  s.feePct = "150";
  s.fee = "-5";
  s.fontSize = 40;
  TDocumentInfo info = InvoiceDocumentInfo(s, vehicle, customer, record);
  EXPECT_EQ(info.TransactionFeePct, 100);
  EXPECT_EQ(info.TransactionFee, 0);
  EXPECT_EQ(info.FontSize, 30);

  struct TCase {
    std::string number, itemsPerPage, message;
  };
  // Each case breaks one input and expects exactly one message naming it: items per page that is
  // no number, an empty number, a leading dot, and 32 characters where 31 is the limit.
  const TCase bad[] = {{"1", "dvacet", "Nesprávná hodnota \"Položek na stránku\""},
                       {"", "20", "Zadejte číslo dokladu."},
                       {".1", "20", "Číslo dokladu nesmí začínat tečkou."},
                       {std::string(32, '1'), "20", "Číslo dokladu může mít nejvýše 31 znaků."}};
  for (const TCase& c : bad) {
    s.number = c.number;
    s.itemsPerPage = c.itemsPerPage;
    notifier.shown.clear();
    EXPECT_FALSE(IssueInvoice(s, vehicle, customer, record, false).done);
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].text, c.message);
  }
  // No refused attempt may store a number in the record.
  EXPECT_EQ(record.db.invoiceNrText, "");

  // A 60-character model pushes the label past its limit. It is cut to 80 characters counted by
  // Utf8Length, the last three of them dots.
  vehicle.model = std::string(60, 'x');
  std::string label = InvoiceLabel(vehicle, customer, record);
  EXPECT_EQ(Utf8Length(label), 80u);
  EXPECT_EQ(label.substr(label.size() - 3), "...");
  // The label is stored in HTML, so an ampersand in the surname is escaped.
  customer.surname = "A&B";
  vehicle.model = "";
  EXPECT_NE(InvoiceLabel(vehicle, customer, record).find("A&amp;B"), std::string::npos);
}

// A figure read only in part would print a wrong amount: the fee and price
// fields take a whole number or none, blanks grouping thousands.
TEST_F(TFormsTest, TypedAmountsAreReadWholeOrRefused) {
  struct TCase {
    const char* text;
    bool readable;
    double value;
  };
  // Blanks group thousands only in threes ("1 5" and "15 00" are refused), and no grouping may
  // follow the decimal mark ("1,500 000"). A comma or a dot is the decimal mark, so "2.000,50" is
  // no number. A no-break space groups like a blank. Blanks around the figure are ignored, but a
  // blank after the minus sign is not.
  const TCase cases[] = {{"", true, 0},           {"1 500", true, 1500},        {"12 000,50", true, 12000.5},
                         {"1\u00a0500", true, 1500}, {"1 000 000", true, 1e6},     {" 150 ", true, 150},
                         {"1,5", true, 1.5},       {"2.5", true, 2.5},           {"-5", true, -5},
                         {"1 5", false, 0},        {"15 00", false, 0},          {"1,500 000", false, 0},
                         {"2.000,50", false, 0},   {"100 Kč", false, 0},         {"abc", false, 0},
                         {"1 500x", false, 0},     {" 1 500 ", true, 1500},      {"- 5", false, 0}};
  const TInvoiceFormState opened = OpenInvoiceForm(record, 0);
  const TContractFormState sheet = OpenContractForm(record);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Preset to -1 so that a readable result is seen to be written.
    double value = -1;
    EXPECT_EQ(ReadDocumentAmount(c.text, value), c.readable);
    if (c.readable) {
      EXPECT_DOUBLE_EQ(value, c.value);
      continue;
    }
    // Each field of each window refuses it by its caption and issues nothing.
    TInvoiceFormState pct = opened, fixed = opened;
    pct.feePct = c.text;
    fixed.fee = c.text;
    TContractFormState work = sheet, material = sheet, total = sheet;
    work.expectedWorkPrice = c.text;
    material.expectedMatPrice = c.text;
    total.expectedPrice = c.text;
    // Each entry issues one window and names the caption that the refusal must quote.
    const std::pair<std::function<TIssueResult()>, std::string> fields[] = {
        {[&] { return IssueInvoice(pct, vehicle, customer, record, false); }, "Poplatek za způsob platby"},
        {[&] { return IssueInvoice(fixed, vehicle, customer, record, false); }, "% + fixní"},
        {[&] { return IssueContract(work, vehicle, customer, record, false); }, "Práce"},
        {[&] { return IssueContract(material, vehicle, customer, record, false); }, "Materiál"},
        {[&] { return IssueContract(total, vehicle, customer, record, false); }, "Celkem"}};
    for (const auto& [issue, caption] : fields) {
      notifier.shown.clear();
      EXPECT_FALSE(issue().done) << caption;
      ASSERT_EQ(notifier.shown.size(), 1u) << caption;
      EXPECT_EQ(notifier.shown[0].text, "Nesprávná hodnota \"" + caption + "\"");
    }
  }
  // None of the refusals wrote a document or numbered the record.
  EXPECT_FALSE(Exists("invoice/20260001.html"));
  EXPECT_FALSE(Exists("contracts/1.html"));
  EXPECT_EQ(record.db.invoiceNrText, "");
  EXPECT_EQ(record.db.contractNrText, "");

  // Read whole, the fee reaches the document as typed.
  TInvoiceFormState s = opened;
  s.fee = "1 500";
  ASSERT_TRUE(IssueInvoice(s, vehicle, customer, record, false).done);
  const std::string html = Stored("invoice/20260001.html");
  // The stored block holds the value without grouping and with two decimals.
  EXPECT_NE(html.find("<!--PARAM_BEGIN(%TRANSACTION_FEE%)-->1500,00<!--PARAM_END-->"), std::string::npos);
  EXPECT_NE(html.find("1500,00 Kč"), std::string::npos);  // the fee row
}

// A VAT payer's job sheet says its price is without VAT and adds the price
// with VAT; labour flagged without VAT is not taxed.
TEST_F(TFormsTest, JobSheetPriceWithAndWithoutVat) {
  TContractFormState s = OpenContractForm(record);
  s.expectedWorkPrice = "1 000";
  s.expectedMatPrice = "2 000";
  struct TCase {
    bool taxPaid;
    uint32_t flags;
    const char* total;
    const char* withTax;
  };
  // Worked numbers: labour 1000 plus material 2000 is 3000, or 3630 with 21% VAT. With labour
  // untaxed, only material is taxed: 1000 + 2420 = 3420. A typed total of 5000 is taxed whole,
  // giving 6050. A non-payer keeps 3000.
  const TCase cases[] = {{true, 0, "", "3630,00"},
                         {true, kFlagNoLaborVAT, "", "3420,00"},
                         {true, kFlagNoLaborVAT, "5000", "6050,00"},
                         {false, 0, "", "3000,00"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.withTax));
    Config().taxpaid = c.taxPaid;
    record.db.flags = c.flags;
    s.expectedPrice = c.total;
    // From the second case on, job sheet number 1 is already stored, so Yes answers the overwrite
    // question.
    notifier.Script({TMsgAnswer::Yes});  // overwrite the previous case
    ASSERT_TRUE(IssueContract(s, vehicle, customer, record, false).done);
    const std::string html = Stored("contracts/1.html");
    EXPECT_NE(html.find(std::string("<!--PARAM_BEGIN(%EXPECTED_PRICE_TAX%)-->") + c.withTax), std::string::npos);
    // The "without VAT" note and the with-VAT row are shown or hidden by CSS class, depending on
    // whether the workshop pays VAT.
    const std::string vat = c.taxPaid ? "visible" : "hidden";
    EXPECT_NE(html.find("<span class=\"" + vat + "\"> bez DPH</span>"), std::string::npos);
    EXPECT_NE(html.find("<div class=\"withvat " + vat + "\">"), std::string::npos);
  }
}

// The shipped placeholders and a transfer without an account are named
// before a document is made; the workshop may stop or go on.
TEST_F(TFormsTest, IncompleteSupplierDataIsNamedAndTheUserDecides) {
  // The fixture's configuration is complete, so it raises no problem.
  const TConfig complete = Config();
  EXPECT_TRUE(SupplierProblems(complete, true, "123/0100").empty());
  // LoadDefaults fills in the shipped placeholders, and each problem line quotes the value still
  // held.
  TConfig shipped;
  LoadDefaults(shipped);
  const std::vector<std::string> expected = {
      "Název: „<Název Vaší firmy>“", "Ulice: „<Adresa>“", "Město: „<Město>“", "PSČ: „<PSČ>“", "Telefon: „<tel.>“",
      "E-mail: „<e-mail>“",          "WWW: „<WWW>“",      "IČO: „<IČO>“",     "DIČ: „CZ“ bez čísla",
      "Číslo účtu pro platbu převodem: nevyplněno"};
  // The second argument makes the account count, and a blank account is unfilled. Passing false
  // drops the account line, giving one line fewer.
  EXPECT_EQ(SupplierProblems(shipped, true, " "), expected);
  EXPECT_EQ(SupplierProblems(shipped, false, "").size(), expected.size() - 1);

  struct TCase {
    std::function<void(TConfig&)> change;
    std::vector<std::string> problems;
  };
  // Blank or empty fields are named as unfilled. A non-payer needs no DIČ, and phone and e-mail
  // may stay empty.
  const TCase cases[] = {
      {[](TConfig& c) { c.name = " "; }, {"Název: nevyplněno"}},
      {[](TConfig& c) { c.ico = ""; }, {"IČO: nevyplněno"}},
      {[](TConfig& c) { c.dic = ""; }, {"DIČ: nevyplněno"}},
      {[](TConfig& c) { c.dic = "", c.taxpaid = false; }, {}},  // a non-payer has none
      {[](TConfig& c) { c.phones = "", c.email = ""; }, {}},
      {[](TConfig& c) { c.www = "<www.firma.cz>"; }, {"WWW: „<www.firma.cz>“"}},
  };
  for (const TCase& c : cases) {
    TConfig changed = complete;
    c.change(changed);
    EXPECT_EQ(SupplierProblems(changed, false, ""), c.problems);
  }

  // Issuing with the shipped details: "Upozornění" names them; "Ne" stops.
  LoadDefaults(Config());
  ApplyConfig(Config());
  TInvoiceFormState s = OpenInvoiceForm(record, 0);
  s.paymentMethod = pmTransfer;
  s.accountNr = "";
  notifier.Script({TMsgAnswer::No});
  EXPECT_FALSE(IssueInvoice(s, vehicle, customer, record, false).done);
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].caption, "Upozornění");
  // The warning defaults to Yes, going on. Answering No stops before any file is written or any
  // number is taken.
  EXPECT_EQ(notifier.shown[0].defaultAnswer, TMsgAnswer::Yes);
  for (const std::string& p : expected) EXPECT_NE(notifier.shown[0].text.find(p), std::string::npos) << p;
  EXPECT_FALSE(Exists("invoice/20260001.html"));
  EXPECT_EQ(record.db.invoiceNrText, "");

  // The settings opened from the warning: back to the window, nothing made.
  std::string asked;
  // The callback replaces the message box. Returning Settings stands for opening the settings from
  // the warning, and the issue then stops.
  SetSupplierWarning([&](const std::string& text) {
    asked = text;
    return TSupplierAnswer::Settings;
  });
  EXPECT_FALSE(IssueContract(OpenContractForm(record), vehicle, customer, record, false).done);
  EXPECT_NE(asked.find("IČO: „<IČO>“"), std::string::npos);
  EXPECT_EQ(asked.find("Číslo účtu"), std::string::npos);  // a job sheet names no account
  EXPECT_FALSE(Exists("contracts/1.html"));
  // A receipt prints no phone, e-mail or WWW, so it is not warned about them.
  EXPECT_FALSE(IssueReceipt(OpenReceiptForm(record), vehicle, customer, record, false).done);
  EXPECT_NE(asked.find("Název: „<Název Vaší firmy>“"), std::string::npos);
  EXPECT_EQ(asked.find("Telefon"), std::string::npos);
  // A fourth argument of false also leaves out phone, e-mail and WWW, which together with the
  // account makes four lines fewer.
  EXPECT_EQ(SupplierProblems(shipped, false, "", false).size(), expected.size() - 4);

  // Going on issues the document as it is.
  SetSupplierWarning([](const std::string&) { return TSupplierAnswer::GoOn; });
  // GoOn issues despite the problems. The callback is cleared at once so that later issues use the
  // message box again.
  EXPECT_TRUE(IssueInvoice(s, vehicle, customer, record, false).done);
  SetSupplierWarning({});
  EXPECT_EQ(record.db.invoiceNrText, "20260001");
}

TEST_F(TFormsTest, JobSheetRoundTrip) {
  // Time is stored in minutes from midnight, so 8 * 60 + 30 is 8:30. A duration of -1 means none,
  // so the expected finish equals the taking-over moment.
  record.db.time = 8 * 60 + 30;
  record.db.duration = -1;
  record.db.priceWrk = 300;
  // Record prices fill the work and material fields with two decimals.
  record.db.priceMat = 1180.4f;
  TContractFormState s = OpenContractForm(record);
  EXPECT_EQ(s.number, "1");
  EXPECT_EQ(s.expectedWorkPrice, "300,00");
  EXPECT_EQ(s.expectedMatPrice, "1180,40");
  EXPECT_EQ(s.overtaken, EncodeDate(2026, 3, 2) + EncodeTime(8, 30, 0));
  EXPECT_EQ(s.expectedFinish, s.overtaken);  // no duration
  EXPECT_TRUE(PriceFieldsVisible(s));

  // CRLF breaks and HTML characters check both the escaping on the way out and the exact round
  // trip back.
  s.failureDescription = "Klepe to & drnčí\r\nvlevo <vpředu>";
  s.vehicleState = "škrábanec\r\nna dveřích";
  s.equipment = "rezerva";
  s.comment = "volat 100% předem";
  s.expectedPrice = "5000";
  // Times are in days, so 1.5 adds a day and a half.
  s.expectedFinish = s.overtaken + 1.5;
  TIssueResult r = IssueContract(s, vehicle, customer, record, false);
  ASSERT_TRUE(r.done);
  EXPECT_TRUE(r.recordChanged);
  EXPECT_EQ(record.db.contractNrText, "1");
  const std::string html = Stored("contracts/1.html");
  EXPECT_NE(html.find("Klepe to &amp; drnčí<br/>vlevo &lt;vpředu&gt;"), std::string::npos);
  // With a total typed, the separate work price is stored empty, and reopening then hides the two
  // price fields.
  EXPECT_NE(html.find("<!--PARAM_BEGIN(%EXPECTED_WORK_PRICE%)--><!--PARAM_END-->"), std::string::npos);

  TContractFormState again = OpenContractForm(record);
  EXPECT_EQ(again.existingNumber, "1");
  EXPECT_EQ(again.failureDescription, s.failureDescription);
  EXPECT_EQ(again.vehicleState, s.vehicleState);
  EXPECT_EQ(again.equipment, "rezerva");
  EXPECT_EQ(again.comment, "volat 100% předem");
  EXPECT_EQ(again.expectedPrice, "5000");
  EXPECT_FALSE(PriceFieldsVisible(again));
  EXPECT_EQ(again.overtaken, s.overtaken);
  EXPECT_NEAR(again.expectedFinish, s.expectedFinish, 1e-6);

  // Without a total the two typed prices are summed.
  again.expectedPrice = "";
  again.expectedWorkPrice = "1000,5";
  again.expectedMatPrice = "200";
  TDocumentInfo info = ContractDocumentInfo(again, vehicle, customer, record);
  // Worked: 1000.5 + 200 = 1200.50 goes into the total, while the work-price block keeps the text
  // as typed.
  EXPECT_EQ(GetParameterValue(info.Parameters, "%EXPECTED_PRICE%", "", true), "1200,50");
  EXPECT_EQ(GetParameterValue(info.Parameters, "%EXPECTED_WORK_PRICE%", "", true), "1000,5");
}

TEST_F(TFormsTest, ReceiptCitesTheRecordsInvoice) {
  // A fresh record gets receipt number 1. With no invoice known, the invoice fields come back
  // empty rather than with the "x" default, and payment is cash.
  TReceiptFormState s = OpenReceiptForm(record);
  EXPECT_EQ(s.number, "1");
  TDocumentInfo info = ReceiptDocumentInfo(s, vehicle, customer, record);
  EXPECT_EQ(GetParameterValue(info.Parameters, "%INVOICE_NUMBER%", "x", true), "");
  EXPECT_EQ(GetParameterValue(info.Parameters, "%INVOICE_DATE%", "x", true), "");
  EXPECT_EQ(info.PaymentMethod, pmCash);

  struct TCase {
    const char* what;
    int32_t invoiceNr;
    const char* text;
    const char* file;
    const char* content;
    const char* number;
    const char* date;
  };
  // With invoiceNr -1 or 0 the number comes from invoiceNrText, whose "/" is stored as %2F in the
  // file name; a positive invoiceNr is used directly. A date is cited only when the file's REC_ID
  // is this record's or is absent.
  const TCase cases[] = {
      {"a simplified tax document of the record", -1, "2026/9", "invoice_simple/2026%2F9.html",
       "<!--PARAM_BEGIN(%DOCUMENT_DATE%)-->01.03.2026<!--PARAM_END--><!--PARAM_BEGIN(%REC_ID%)-->7<!--PARAM_END-->",
       "2026/9", "01.03.2026"},
      {"0 means the text holds it", 0, "55", "invoice/55.html",
       "<!--PARAM_BEGIN(%DOCUMENT_DATE%)-->02.03.2026<!--PARAM_END-->", "55", "02.03.2026"},
      {"an invoice of another record gives no date", 66, "", "invoice/66.html",
       "<!--PARAM_BEGIN(%DOCUMENT_DATE%)-->03.03.2026<!--PARAM_END--><!--PARAM_BEGIN(%REC_ID%)-->8<!--PARAM_END-->",
       "66", ""},
  };
  for (const TCase& c : cases) {
    WriteData(c.file, c.content);
    record.db.invoiceNr = c.invoiceNr;
    record.db.invoiceNrText = c.text;
    TCitedInvoice cited = FindRecordInvoice(record);
    EXPECT_EQ(cited.number, c.number) << c.what;
    EXPECT_EQ(cited.date, c.date) << c.what;
  }

  // The record still points at invoice 66 from the last case, so the receipt cites that number.
  ASSERT_TRUE(IssueReceipt(s, vehicle, customer, record, false).done);
  EXPECT_EQ(record.db.receiptNrText, "1");
  EXPECT_EQ(OpenReceiptForm(record).existingNumber, "1");
  Tzaznam other = record;
  other.db.ID = 9;
  // Receipts number in one sequence across records, so the next record gets 2.
  EXPECT_EQ(OpenReceiptForm(other).number, "2");
  EXPECT_NE(Stored("receipts/1.html").find("<!--PARAM_BEGIN(%INVOICE_NUMBER%)-->66<!--PARAM_END-->"), std::string::npos);
}

}  // namespace
