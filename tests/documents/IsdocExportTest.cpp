// ISDOC files: valid against the published schema, and the totals an
// accountant imports are the totals printed on the document, to the haléř.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <regex>

#include "documents/IsdocExport.h"
#include "servicebook/Stores.h"
#include "storage/NumberText.h"
#include "storage/SharedLibrary.h"
#include "storage/TextUtils.h"
#include "tests/support/DocumentFixture.h"

namespace {

// Empty when the document is valid; the validator's messages otherwise.
std::string SchemaErrors(const std::string& xml) {
  // Collects each message the validator reports, through the structured error callback set below.
  std::string errors;
  // The schema is read from the directory given by the build macro GARVEL_ISDOC_SCHEMA_DIR; the
  // parser context is freed right after parsing and only the parsed schema is kept.
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(GARVEL_ISDOC_SCHEMA_DIR "/isdoc-invoice-6.0.2.xsd");
  xmlSchemaPtr schema = xmlSchemaParse(parser);
  xmlSchemaFreeParserCtxt(parser);
  // A schema that cannot be parsed returns a non-empty text, so a test expecting "" fails instead
  // of passing with nothing validated.
  if (!schema) return "schema not readable";
  // XML_PARSE_NONET keeps the parser from fetching anything over the network; "invoice.isdoc" only
  // serves as the document's URL in messages.
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "invoice.isdoc", nullptr, XML_PARSE_NONET);
  // The schema is freed on this early return, since no later line reaches it.
  if (!doc) {
    xmlSchemaFree(schema);
    return "not well-formed";
  }
  xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
  // A capture-less lambda converts to the C callback libxml expects; it appends each message to
  // errors through the user pointer, so several messages run together in one string.
  xmlSchemaSetValidStructuredErrors(
      valid,
      [](void* out, xmlErrorPtr error) {
        if (error && error->message) *static_cast<std::string*>(out) += error->message;
      },
      &errors);
  // Zero means valid; any non-zero result, positive for an invalid document or negative for an
  // internal error, counts as a failure here.
  const int rc = xmlSchemaValidateDoc(valid, doc);
  xmlSchemaFreeValidCtxt(valid);
  xmlFreeDoc(doc);
  xmlSchemaFree(schema);
  // A failure with no collected message still yields "invalid", so an empty result means valid and
  // nothing else.
  return rc == 0 ? "" : (errors.empty() ? "invalid" : errors);
}

// The text of the first <name> after `after` (or from the start).
std::string Element(const std::string& xml, const std::string& name, const std::string& after = "") {
  // With `after`, the search starts at that element's opening tag: Element(xml, "ID",
  // "AccountingSupplierParty") takes the first <ID> from the supplier block on; an empty `after`
  // searches from the start.
  size_t from = after.empty() ? 0 : xml.find("<" + after + ">");
  // A missing anchor or element yields a text in angle brackets, which no expected value equals,
  // so the test fails with the reason shown.
  if (from == std::string::npos) return "<no " + after + ">";
  const size_t open = xml.find("<" + name + ">", from);
  if (open == std::string::npos) return "<no " + name + ">";
  // Skips "<", the name and ">": for "IBAN" the text starts 6 characters past open.
  const size_t start = open + name.size() + 2;
  // The text runs to the next '<', a closing tag or a child; entities stay escaped, so tests
  // compare against forms like "&lt;".
  return xml.substr(start, xml.find('<', start) - start);
}

std::vector<std::string> Elements(const std::string& xml, const std::string& name) {
  std::vector<std::string> out;
  // Only leaf elements whose content holds no '<' match; the name goes into the pattern unescaped.
  std::regex re("<" + name + ">([^<]*)</" + name + ">");
  // Matches are kept in document order, so back() is the last such element in the file.
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

// A figure as the shipped invoice prints it beside its label, with a full
// stop for comparing.
std::string Printed(std::string html, const std::string& label) {
  // Parameter markers left in the HTML are removed first, so a label and its figure stand in
  // adjacent cells.
  html = std::regex_replace(html, std::regex("<!--PARAM_BEGIN\\(%[A-Z_]+%\\)-->|<!--PARAM_END-->"), "");
  std::smatch m;
  // Takes the first signed number with a comma and exactly two decimals in the cell after the
  // label.
  if (!std::regex_search(html, m, std::regex(label + "</td><td>(-?[0-9]+,[0-9]{2})"))) return "<not printed>";
  // E.g. "1791,00" becomes "1791.00", the form the ISDOC file writes amounts in.
  return ReplaceAll(m[1].str(), ",", ".");
}

class TIsdocTest : public TDocumentTest {
 protected:
  // The supplier's IČO, DIČ and address are set for every test; "Hlavní 12" is what
  // PartiesPaymentAndIdentity expects split into StreetName and BuildingNumber.
  void SetUp() override {
    TDocumentTest::SetUp();
    InstallShippedData();
    Config().ico = "12345678";
    Config().dic = "CZ12345678";
    Config().street = "Hlavní 12";
    Config().city = "Příbram";
    Config().postalCode = "261 01";
    // vehicle and customer are fields, so Input() sees any change a test makes to customer after
    // SetUp.
    InitVehicle(vehicle);
    InitContact(customer);
    customer.surname = "Dvořák";
    customer.firstName = "Jiří";
    customer.street = "Na Příkopě 3";
    customer.city = "Praha";
  }

  TIsdocInput Input(const Tzaznam& record, const TDocumentInfo& info) {
    TIsdocInput in;
    in.number = "20260001";
    // The UUID is derived from this key, so the same invoice number gives the same UUID each time.
    in.uuid = StableUuid("invoice\\20260001");
    in.issueDate = EncodeDate(2026, 3, 5);
    // The tax point date differs from the issue date, so the test can tell the two elements apart.
    in.taxPointDate = EncodeDate(2026, 3, 2);
    in.info = info;
    // built holds the document rendered from the shipped invoice templates; its printed figures
    // are what the XML totals are compared with.
    in.built = BuildDocumentText(InvoiceTemplates(), record, customer, vehicle, info);
    in.customer = customer;
    return in;
  }

  TDocumentInfo Info() {
    TDocumentInfo info;
    // Loads the stored document settings, then fixes the number so every case writes invoice
    // 20260001.
    LoadDocumentInfo(info, "");
    info.DocumentNumber = "20260001";
    AddParameter(info.Parameters, "%INVOICE_TYPE%", "Faktura – daňový doklad č.", pfUnmarked);
    return info;
  }

  Tautomobil vehicle;
  TContactRecord customer;
};

// The worked examples: every file valid, its totals those of the document,
// its subtotals adding up to them.
TEST_F(TIsdocTest, TotalsEqualThePrintedDocument) {
  // Each case gives its items, record flags, whether the supplier pays VAT, the fee as percentage
  // and amount, the expected payable amount and the VAT rates in subtotal order.
  struct Case {
    const char* what;
    TActRecordList items;
    uint32_t flags;
    bool taxPaid;
    float feePct, fee;
    const char* payable;
    std::vector<std::string> rates;
  } cases[] = {
      {"VAT labour with rounding",
       {Item(kItemActivity, 200, 1.5, "Výměna destiček"), Item(kItemMaterial, 250, 4, "Kotouč"),
        Item(kItemMaterial, 180.40, 1, "Čistič")},
       0, true, 0, 0, "1791.00", {"21"}},
      {"VAT-free labour",
       {Item(kItemActivity, 500, 2, "Diagnostika"), Item(kItemMaterial, 99.90, 3, "Filtr")},
       kFlagNoLaborVAT, true, 0, 0, "1363.00", {"0", "21"}},
      {"a fee", {Item(kItemActivity, 1000, 1, "Servis"), Item(kItemMaterial, 333, 1, "Olej")}, 0, true, 2.5, 10,
       "1665.00", {"21"}},
      {"a hidden item",
       {Item(kItemActivity, 300, 1, "Práce"), Item(kItemMaterial, 1000, 1, "Skryté", false),
        Item(kItemMaterial, 45.5, 2, "Žárovka")},
       0, true, 0, 0, "473.00", {"21"}},
      {"not a VAT payer", {Item(kItemActivity, 333.33, 1, "Práce"), Item(kItemMaterial, 100.2, 1, "Díl")}, 0, false,
       0, 0, "434.00", {"0"}},
  };
  for (const Case& c : cases) {
    // Set before Info() and Input(), since the document is built when Input() runs.
    Config().taxpaid = c.taxPaid;
    TDocumentInfo info = Info();
    info.TransactionFeePct = c.feePct;
    info.TransactionFee = c.fee;
    const TIsdocInput in = Input(RecordWithItems(c.items, 7, c.flags), info);
    // The export must accept the input first; otherwise the checks below would test a document it
    // refuses.
    ASSERT_EQ(IsdocProblem(in), "") << c.what;
    const std::string xml = IsdocXml(in);
    // On schema errors the whole XML is printed, to locate the offending element.
    EXPECT_EQ(SchemaErrors(xml), "") << c.what << "\n" << xml;
    const std::string& html = in.built.text;
    EXPECT_EQ(Element(xml, "PayableAmount"), c.payable) << c.what;
    EXPECT_EQ(Element(xml, "PayableAmount"), Printed(html, "Celkem k úhradě")) << c.what;
    EXPECT_EQ(Element(xml, "TaxExclusiveAmount"), Printed(html, "Celkem bez DPH")) << c.what;
    // The anchor starts the search at LegalMonetaryTotal, so per-rate TaxInclusiveAmount elements
    // before it are passed over.
    EXPECT_EQ(Element(xml, "TaxInclusiveAmount", "LegalMonetaryTotal"), Printed(html, "Celkem k úhradě")) << c.what;
    if (c.taxPaid) {
      const std::vector<std::string> taxes = Elements(xml, "TaxAmount");
      EXPECT_EQ(taxes.back(), Printed(html, "DPH 21,00 %")) << c.what;  // the TaxTotal's own
    }
    EXPECT_EQ(Element(xml, "VATApplicable"), c.taxPaid ? "true" : "false") << c.what;
    // The subtotals: one per rate, adding up to the totals within a haléř
    // per rate.
    const std::string taxTotal = xml.substr(xml.find("<TaxTotal>"), xml.find("</TaxTotal>") - xml.find("<TaxTotal>"));
    std::vector<std::string> rates;
    // The lazy match takes, for each TaxSubTotal, the first Percent after it; "VAT-free labour"
    // yields "0" then "21".
    std::regex sub("<TaxSubTotal>[\\s\\S]*?<Percent>([^<]*)</Percent>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), sub); it != std::sregex_iterator(); ++it)
      rates.push_back((*it)[1]);
    EXPECT_EQ(rates, c.rates) << c.what;
    double taxable = 0, inclusive = 0;
    for (const std::string& v : Elements(taxTotal, "TaxableAmount")) taxable += ParseNumber(v, 0);
    for (const std::string& v : Elements(taxTotal, "TaxInclusiveAmount")) inclusive += ParseNumber(v, 0);
    // Each subtotal is rounded to the haléř on its own, so the sum may drift by up to 0.005 per
    // rate: 0.01 with two rates.
    EXPECT_NEAR(taxable, ParseNumber(Element(xml, "TaxExclusiveAmount"), 0), 0.005 * rates.size()) << c.what;
    EXPECT_NEAR(inclusive, ParseNumber(Element(xml, "PayableAmount"), 0), 0.005 * rates.size()) << c.what;
    // Hidden items stay off the file as they stay off the paper.
    EXPECT_EQ(xml.find("Skryté"), std::string::npos) << c.what;
  }
}

TEST_F(TIsdocTest, PartiesPaymentAndIdentity) {
  TDocumentInfo info = Info();
  // The bank name holds "&" and the IBAN is lower case with spaces, so the output shows escaping
  // and normalising.
  info.PaymentMethod = pmTransfer;
  info.BankName = "Banka & synové";
  info.AccountNumber = "123456789/0100";
  info.Iban = "cz65 0800 0000 1920 0014 5399";
  info.TransactionId = "20260001";
  info.PayDate = EncodeDate(2026, 3, 19);
  customer.company = "Doprava <Novák> s.r.o.";
  customer.ico = "87654321";
  // The expected description shows the control character written as a space and the markup
  // escaped.
  const TIsdocInput in = Input(RecordWithItems({Item(kItemActivity, 100, 1, "Práce \x1f <b>tučně</b>")}), info);
  const std::string xml = IsdocXml(in);
  EXPECT_EQ(SchemaErrors(xml), "") << xml;
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  EXPECT_EQ(Element(xml, "DocumentType"), "1");
  EXPECT_EQ(Element(xml, "IssueDate"), "2026-03-05");
  EXPECT_EQ(Element(xml, "TaxPointDate"), "2026-03-02");
  EXPECT_EQ(Element(xml, "ID", "AccountingSupplierParty"), "12345678");
  EXPECT_EQ(Element(xml, "StreetName", "AccountingSupplierParty"), "Hlavní");
  EXPECT_EQ(Element(xml, "BuildingNumber", "AccountingSupplierParty"), "12");
  EXPECT_EQ(Element(xml, "CompanyID", "AccountingSupplierParty"), "CZ12345678");
  EXPECT_EQ(Element(xml, "Name", "AccountingCustomerParty"), "Doprava &lt;Novák&gt; s.r.o.");
  EXPECT_EQ(Element(xml, "ID", "AccountingCustomerParty"), "87654321");
  EXPECT_NE(xml.find("<Description>Práce   &lt;b&gt;tučně&lt;/b&gt;</Description>"), std::string::npos) << xml;
  EXPECT_EQ(Element(xml, "PaymentMeansCode"), "42");
  EXPECT_EQ(Element(xml, "PaymentDueDate"), "2026-03-19");
  // Anchored at PaymentDueDate, the next ID is the account number without its bank code, which
  // BankCode holds.
  EXPECT_EQ(Element(xml, "ID", "PaymentDueDate"), "123456789");
  EXPECT_EQ(Element(xml, "BankCode"), "0100");
  EXPECT_EQ(Element(xml, "Name", "BankCode"), "Banka &amp; synové");
  EXPECT_EQ(Element(xml, "IBAN"), "CZ6508000000192000145399");
  EXPECT_EQ(Element(xml, "VariableSymbol"), "20260001");
  // One labour item of 100 plus 21 % VAT gives 121.00.
  EXPECT_EQ(Element(xml, "PaidAmount"), "121.00");

  // The same document gives the same UUID; another number another one.
  EXPECT_EQ(StableUuid("invoice\\20260001"), in.uuid);
  EXPECT_NE(StableUuid("invoice\\20260002"), in.uuid);
  EXPECT_NE(StableUuid("invoice_simple\\20260001"), in.uuid);
  // Upper-case hex, version digit 8 and variant 8 to B.
  EXPECT_TRUE(std::regex_match(in.uuid, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-8[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
      << in.uuid;
}

TEST_F(TIsdocTest, DataThatCannotMakeAValidFileIsNamed) {
  const Tzaznam record = RecordWithItems({Item(kItemActivity, 100, 1, "Práce")});
  TIsdocInput in = Input(record, Info());
  EXPECT_EQ(IsdocProblem(in), "");
  // An IČO of only a space counts as missing; each fault is undone before the next, so each
  // message comes from one fault.
  Config().ico = " ";
  EXPECT_EQ(IsdocProblem(in), "v nastavení chybí IČO dodavatele");
  Config().ico = "12345678";
  in.issueDate = 0;
  EXPECT_EQ(IsdocProblem(in), "doklad nemá datum vystavení");
  in = Input(RecordWithItems({}), Info());
  EXPECT_EQ(IsdocProblem(in), "doklad nemá žádnou položku");
  TDocumentInfo transfer = Info();
  transfer.PaymentMethod = pmTransfer;
  transfer.AccountNumber = "";
  // The account number is empty and the IBAN malformed; the message names the missing account.
  transfer.Iban = "CZ00 bad";
  in = Input(record, transfer);
  EXPECT_EQ(IsdocProblem(in), "chybí číslo účtu pro platbu převodem");
}

// libxml2 is loaded when the first e-invoice is written: without it every
// document of the export says why and nothing is written.
TEST_F(TIsdocTest, WithoutTheXmlLibraryEachDocumentSaysWhy) {
  const Tzaznam record = RecordWithItems({Item(kItemActivity, 100, 1, "Práce")});
  const TIsdocInput in = Input(record, Info());
  TStoreSet stores;
  std::vector<TDocumentRow> rows(2);
  rows[0].plainNumber = "20260001";
  rows[1].plainNumber = "20260002";
  const std::string out = Dir() + "isdoc";
  std::vector<TIsdocResult> results;
  {
    // Makes libxml2.so.2 unloadable inside this block only; leaving it restores loading, which the
    // last IsdocXml call depends on.
    TMissingLibrariesForTests missing({"libxml2.so.2"});
    try {
      IsdocXml(in);
      ADD_FAILURE() << "a document was made";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()).rfind("knihovnu libxml2 nelze načíst: libxml2.so.2", 0), 0u) << e.what();
    }
    // Every requested row still gets a result carrying the load failure and no file.
    results = ExportIsdoc(stores, TDocumentKind::Invoice, rows, out);
  }
  ASSERT_EQ(results.size(), 2u);
  for (const TIsdocResult& r : results) {
    EXPECT_EQ(r.problem.rfind("knihovnu libxml2 nelze načíst: libxml2.so.2", 0), 0u) << r.number << ": " << r.problem;
    EXPECT_EQ(r.file, "");
  }
  // Nothing is written, not even the output directory.
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_FALSE(IsdocExportReport(results, rows.size(), out).complete);
  // The failed load is not remembered: once the library is available again a document is made.
  EXPECT_NE(IsdocXml(in).find("<Invoice"), std::string::npos);
}

// What the user is told after an export: saved, refused with reasons,
// stopped.
TEST(IsdocReport, SavedRefusedAndStopped) {
  // A result holds number, file and problem; an empty file with a problem marks a refused
  // document.
  const TIsdocResult ok1{"1", "/x/faktura-1.isdoc", ""}, ok2{"2", "/x/faktura-2.isdoc", ""};
  const TIsdocResult bad2{"2", "", "chybí IČO dodavatele"}, bad1{"1", "", "doklad nelze přečíst"};
  struct TCase {
    std::vector<TIsdocResult> results;
    size_t requested;
    const char* caption;
    const char* text;
  } const cases[] = {
      {{ok1, ok2}, 2, "Hotovo", "Soubory ISDOC uložené do složky /x: 2."},
      {{ok1, bad2}, 2, "Upozornění",
       "Soubory ISDOC uložené do složky /x: 1 z 2.\n\nTyto doklady uloženy nebyly:\n2: chybí IČO dodavatele\n"},
      {{bad1}, 1, "Chyba", "Žádný soubor ISDOC nebyl uložen.\n\nTyto doklady uloženy nebyly:\n1: doklad nelze přečíst\n"},
      {{ok1}, 3, "Upozornění",
       "Soubory ISDOC uložené do složky /x: 1 z 3.\n\nExport byl přerušen; zbývající doklady (2) uloženy nebyly."},
      {{bad1}, 2, "Chyba",
       "Žádný soubor ISDOC nebyl uložen.\n\nTyto doklady uloženy nebyly:\n1: doklad nelze přečíst\n\n"
       "Export byl přerušen; zbývající doklady (1) uloženy nebyly."},
      {{}, 2, "Chyba", "Žádný soubor ISDOC nebyl uložen.\n\nExport byl přerušen; zbývající doklady (2) uloženy nebyly."},
  };
  // Fewer results than requested means the export stopped; the text counts those left, e.g. one
  // result of 3 requested leaves 2.
  for (const TCase& c : cases) {
    const TIsdocReport r = IsdocExportReport(c.results, c.requested, "/x");
    EXPECT_EQ(r.caption, c.caption) << c.text;
    EXPECT_EQ(r.text, c.text);
    // complete holds exactly for the "Hotovo" caption, when every requested document was saved.
    EXPECT_EQ(r.complete, std::string(c.caption) == "Hotovo") << c.text;
  }
}

}  // namespace
