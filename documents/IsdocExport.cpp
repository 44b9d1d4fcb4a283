/*
 * Writes issued invoices, proforma invoices and simplified tax documents as ISDOC XML files, one
 * per register row. ExportIsdoc reads each stored document's header and parameters, loads its
 * record, vehicle and customer, and rebuilds the lines and totals with BuildDocumentText. The
 * rebuilt base must match the base printed on the document. It then fills a TIsdocInput, checks it
 * with IsdocProblem and writes IsdocXml's text into a file. IsdocXml builds the tree through
 * TWriter, which puts every element into one namespace. IsdocExportReport turns the per-row
 * results into the message shown to the user.
 */
#include "documents/IsdocExport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "documents/DocInfo.h"
#include "documents/DocumentRecords.h"
#include "documents/QrPayment.h"
#include "documents/StoredFile.h"
#include "documents/TemplateProcessor.h"
#include "documents/ValueFormats.h"
#include "settings/Config.h"
#include "storage/Errors.h"
#include "storage/FileSystemSetup.h"
#include "storage/NumberText.h"
#include "storage/TextFiles.h"
#include "storage/TextUtils.h"
#include "storage/UrlCoding.h"
#include "storage/XmlLibrary.h"

namespace {

constexpr const char* kNamespace = "http://isdoc.cz/namespace/2013";

// Amounts as the document prints them, with a full stop: the same rounding
// gives the same haléř.
std::string Amount(double value) {
  // MoneyText writes a decimal comma. If it ever produces an exponent, the value is written with
  // two fixed decimals instead, so the element always holds a plain decimal number.
  std::string text = MoneyText(value);
  if (text.find_first_of("eE") != std::string::npos) return DotFixed(value, 2);
  return ReplaceAll(text, ",", ".");
}

// Nine significant digits, so fractional quantities and rates such as 12.5 keep their digits.
std::string Quantity(double value) { return DotGeneral(value, 9); }

std::string IsoDate(TDateTime date) {
  const TDateParts d = DecodeDate(date);
  // Zero padding gives the fixed YYYY-MM-DD form, e.g. 2 March of year 7 becomes 0007-03-02.
  return ZeroPad(d.year, 4) + "-" + ZeroPad(d.month, 2) + "-" + ZeroPad(d.day, 2);
}

// XML 1.0 cannot hold most control characters: they become blanks.
std::string XmlText(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    // The cast to unsigned keeps UTF-8 lead and continuation bytes (0x80 and above) untouched.
    // Only single bytes below 0x20 other than tab, LF and CR are replaced, one blank per byte.
    if (u < 0x20 && c != '\n' && c != '\r' && c != '\t') c = ' ';
  }
  return out;
}

// Owns one XML document in the ISDOC namespace. Root must be called before any Add, because Add
// takes ns_ from Root and ns_ is null until then.
class TWriter {
 public:
  // lib_ is declared before doc_, so it is already bound when doc_'s initialiser calls NewDoc and
  // takes FreeDoc as the deleter.
  TWriter() : lib_(Library()), doc_(lib_.NewDoc(BAD_CAST "1.0"), lib_.FreeDoc) {}
  xmlNodePtr Root(const char* name) {
    xmlNodePtr root = lib_.NewDocNode(doc_.get(), nullptr, BAD_CAST name, nullptr);
    lib_.DocSetRootElement(doc_.get(), root);
    ns_ = lib_.NewNs(root, BAD_CAST kNamespace, nullptr);
    lib_.SetNs(root, ns_);
    return root;
  }
  xmlNodePtr Add(xmlNodePtr parent, const char* name) { return lib_.NewChild(parent, ns_, BAD_CAST name, nullptr); }
  xmlNodePtr Add(xmlNodePtr parent, const char* name, const std::string& text) {
    // xmlNewTextChild escapes the text.
    return lib_.NewTextChild(parent, ns_, BAD_CAST name, BAD_CAST XmlText(text).c_str());
  }
  void Attribute(xmlNodePtr node, const char* name, const char* value) {
    lib_.NewProp(node, BAD_CAST name, BAD_CAST value);
  }
  // The dump is indented (format 1) and declared UTF-8.
  std::string Text() {
    xmlChar* buffer = nullptr;
    int size = 0;
    lib_.DocDumpFormatMemoryEnc(doc_.get(), &buffer, &size, "UTF-8", 1);
    // If the dump gives no buffer, the result is empty rather than built from a null pointer.
    std::string out(reinterpret_cast<const char*>(buffer), buffer ? static_cast<size_t>(size) : 0);
    lib_.Free(buffer);
    return out;
  }

 private:
  static const TXmlLibrary& Library() {
    std::string why;
    const TXmlLibrary* lib = Xml(&why);
    // The constructor throws when the library cannot be loaded. ExportIsdoc checks Xml first so
    // that this case becomes a per-row message instead.
    if (!lib) throw EGarvelError(why);
    return *lib;
  }
  const TXmlLibrary& lib_;
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc_;
  xmlNsPtr ns_ = nullptr;
};

// "Hlavní 12/3a" -> street "Hlavní", number "12/3a": the last word when it
// starts with a digit.
void SplitStreet(const std::string& street, std::string& name, std::string& number) {
  const std::string s = TrimBlanks(street);
  const size_t blank = s.find_last_of(' ');
  // Only a blank followed by a digit splits the street. "Nádražní" or a lone "15" keeps the whole
  // text as the name with an empty number. In "Na Bojišti 4" only the last word is taken, giving
  // "Na Bojišti" and "4".
  if (blank != std::string::npos && blank + 1 < s.size() && s[blank + 1] >= '0' && s[blank + 1] <= '9') {
    name = TrimBlanks(s.substr(0, blank));
    number = s.substr(blank + 1);
  } else {
    name = s;
    number.clear();
  }
}

// The tax scheme block is written only for a non-blank DIČ. The contact block is written only when
// there is a phone or an e-mail. The country is always written as CZ.
void AddParty(TWriter& w, xmlNodePtr parent, const std::string& id, const std::string& name,
              const std::string& street, const std::string& city, const std::string& postalZone,
              const std::string& dic, const std::string& phone, const std::string& email) {
  xmlNodePtr party = w.Add(parent, "Party");
  w.Add(w.Add(party, "PartyIdentification"), "ID", id);
  w.Add(w.Add(party, "PartyName"), "Name", name);
  xmlNodePtr address = w.Add(party, "PostalAddress");
  std::string streetName, buildingNumber;
  SplitStreet(street, streetName, buildingNumber);
  w.Add(address, "StreetName", streetName);
  w.Add(address, "BuildingNumber", buildingNumber);
  w.Add(address, "CityName", city);
  w.Add(address, "PostalZone", postalZone);
  xmlNodePtr country = w.Add(address, "Country");
  w.Add(country, "IdentificationCode", "CZ");
  w.Add(country, "Name", "Česká republika");
  // The DIČ is trimmed both for the test and for the written value, so a blank-only DIČ writes no
  // PartyTaxScheme at all.
  if (!TrimBlanks(dic).empty()) {
    xmlNodePtr scheme = w.Add(party, "PartyTaxScheme");
    w.Add(scheme, "CompanyID", TrimBlanks(dic));
    w.Add(scheme, "TaxScheme", "VAT");
  }
  if (!phone.empty() || !email.empty()) {
    xmlNodePtr contact = w.Add(party, "Contact");
    if (!phone.empty()) w.Add(contact, "Telephone", phone);
    if (!email.empty()) w.Add(contact, "ElectronicMail", email);
  }
}

struct TLine {
  std::string text;
  double count = 0, price = 0, rate = 0;
  double base = 0, vat = 0, total = 0;
};

std::vector<TLine> Lines(const TBuiltDocument& built) {
  std::vector<TLine> lines;
  for (const TBuiltLine& b : built.lines) {
    TLine l;
    l.text = b.text;
    l.count = b.count;
    l.price = b.price;
    l.rate = b.rate;
    // Each line is recomputed from count, price and rate. For example, 2 × 100 at 21 % gives base
    // 200, VAT 42 and total 242.
    l.base = b.count * b.price;
    l.vat = b.rate / 100 * l.base;
    l.total = l.base * (1 + b.rate / 100);
    lines.push_back(l);
  }
  // A rounding of at least half a haléř becomes one more line at the document's rate, with the VAT
  // split out of it. For example, 0.40 at 21 % gives base 0.3306 and VAT 0.0694.
  if (std::fabs(built.rounding) >= 0.005) {
    TLine l;
    l.text = kRoundingLineText;
    l.count = 1;
    l.rate = built.rate;
    l.total = built.rounding;
    l.base = built.rounding / (1 + built.rate / 100);
    l.vat = l.total - l.base;
    l.price = l.base;
    lines.push_back(l);
  }
  return lines;
}

// A rate counts as VAT-applicable only when the supplier's settings say it pays VAT. A zero rate
// is never applicable.
bool VatApplicable(double rate) { return Config().taxpaid && rate > 0; }

}  // namespace

// The same text always gives the same UUID, so exporting a document again keeps its identifier.
std::string StableUuid(const std::string& text) {
  // Two FNV-1a hashes of 64 bits with different starting values.
  uint64_t a = 14695981039346656037ull, b = 0x6c62272e07bb0142ull;
  for (unsigned char c : text) {
    a = (a ^ c) * 1099511628211ull;
    b = (b ^ c) * 1099511628211ull;
    // The extra shift-xor mixes b differently from a, so the two halves are not simple copies of
    // each other.
    b ^= b >> 29;
  }
  unsigned char bytes[16];
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<unsigned char>(a >> (56 - 8 * i));
    bytes[8 + i] = static_cast<unsigned char>(b >> (56 - 8 * i));
  }
  // The high nibble of byte 6 becomes 8 and the top two bits of byte 8 become 10. The other 122
  // bits come from the hashes.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x80);  // version 8
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    // Dashes go before bytes 4, 6, 8 and 10, which gives the 8-4-4-4-12 grouping in upper-case
    // hex.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 15];
  }
  return out;
}

// The checks run in order and the first one that fails is the reason returned. A transfer needs
// either a non-blank account number or a valid normalised IBAN.
std::string IsdocProblem(const TIsdocInput& input) {
  const TConfig& c = Config();
  if (TrimBlanks(c.ico).empty()) return "v nastavení chybí IČO dodavatele";
  if (TrimBlanks(c.name).empty()) return "v nastavení chybí název dodavatele";
  // Dates below 1 are treated as unset, so a zero date counts as missing.
  if (input.issueDate < 1) return "doklad nemá datum vystavení";
  // The rounding line counts as an item here, because Lines adds it.
  if (Lines(input.built).empty()) return "doklad nemá žádnou položku";
  if (input.info.PaymentMethod == pmTransfer && TrimBlanks(input.info.AccountNumber).empty() &&
      !IsValidIban(NormalizeIban(input.info.Iban)))
    return "chybí číslo účtu pro platbu převodem";
  return "";
}

std::string IsdocXml(const TIsdocInput& input) {
  const TConfig& c = Config();
  const TDocumentInfo& info = input.info;
  const TBuiltDocument& built = input.built;
  TWriter w;
  xmlNodePtr root = w.Root("Invoice");
  w.Attribute(root, "version", "6.0.2");
  w.Add(root, "DocumentType", DotInteger(input.documentType));
  w.Add(root, "ID", input.number);
  w.Add(root, "UUID", input.uuid);
  w.Add(root, "IssuingSystem", "Garvel");
  w.Add(root, "IssueDate", IsoDate(input.issueDate));
  if (input.taxPointDate >= 1) w.Add(root, "TaxPointDate", IsoDate(input.taxPointDate));
  // Both the document-level flag and the per-line flags follow the supplier's VAT setting.
  w.Add(root, "VATApplicable", c.taxpaid ? "true" : "false");
  w.Add(root, "ElectronicPossibilityAgreementReference", "");
  w.Add(root, "LocalCurrencyCode", "CZK");
  w.Add(root, "CurrRate", "1");
  w.Add(root, "RefCurrRate", "1");

  AddParty(w, w.Add(root, "AccountingSupplierParty"), TrimBlanks(c.ico), c.name, c.street, c.city, c.postalCode,
           c.dic, c.phones, c.email);
  const TContactRecord& k = input.customer;
  std::string customerName = TrimBlanks(k.company);
  // Without a company name the customer is named "first surname". The outer trim drops the blank
  // when one of the two parts is missing.
  if (customerName.empty()) customerName = TrimBlanks(TrimBlanks(k.firstName) + " " + TrimBlanks(k.surname));
  // The customer's postal zone is written empty.
  AddParty(w, w.Add(root, "AccountingCustomerParty"), TrimBlanks(k.ico), customerName, k.street, k.city, "", k.dic,
           k.phones, k.email);

  const std::vector<TLine> lines = Lines(built);
  xmlNodePtr linesNode = w.Add(root, "InvoiceLines");
  int id = 0;
  for (const TLine& l : lines) {
    xmlNodePtr line = w.Add(linesNode, "InvoiceLine");
    w.Add(line, "ID", DotInteger(++id));
    w.Add(line, "InvoicedQuantity", Quantity(l.count));
    w.Add(line, "LineExtensionAmount", Amount(l.base));
    w.Add(line, "LineExtensionAmountTaxInclusive", Amount(l.total));
    w.Add(line, "LineExtensionTaxAmount", Amount(l.vat));
    w.Add(line, "UnitPrice", Amount(l.price));
    // The tax-inclusive unit price is recomputed from the unit price and rate, not taken from the
    // line total.
    w.Add(line, "UnitPriceTaxInclusive", Amount(l.price * (1 + l.rate / 100)));
    xmlNodePtr category = w.Add(line, "ClassifiedTaxCategory");
    w.Add(category, "Percent", Quantity(l.rate));
    w.Add(category, "VATCalculationMethod", "0");
    w.Add(category, "VATApplicable", VatApplicable(l.rate) ? "true" : "false");
    w.Add(w.Add(line, "Item"), "Description", l.text);
  }

  // One subtotal per rate, lowest rate first: the recap printed on the document.
  xmlNodePtr tax = w.Add(root, "TaxTotal");
  for (const TVatRecapRow& s : VatRecap(built)) {
    xmlNodePtr sub = w.Add(tax, "TaxSubTotal");
    w.Add(sub, "TaxableAmount", Amount(s.base));
    w.Add(sub, "TaxAmount", Amount(s.vat));
    w.Add(sub, "TaxInclusiveAmount", Amount(s.total));
    w.Add(sub, "AlreadyClaimedTaxableAmount", "0.00");
    w.Add(sub, "AlreadyClaimedTaxAmount", "0.00");
    w.Add(sub, "AlreadyClaimedTaxInclusiveAmount", "0.00");
    w.Add(sub, "DifferenceTaxableAmount", Amount(s.base));
    w.Add(sub, "DifferenceTaxAmount", Amount(s.vat));
    w.Add(sub, "DifferenceTaxInclusiveAmount", Amount(s.total));
    xmlNodePtr category = w.Add(sub, "TaxCategory");
    w.Add(category, "Percent", Quantity(s.rate));
    w.Add(category, "VATApplicable", VatApplicable(s.rate) ? "true" : "false");
  }
  // The total tax is the rebuilt total minus the rebuilt base, so it matches the printed figures,
  // rounding line included.
  w.Add(tax, "TaxAmount", Amount(built.total - built.base));

  xmlNodePtr money = w.Add(root, "LegalMonetaryTotal");
  w.Add(money, "TaxExclusiveAmount", Amount(built.base));
  w.Add(money, "TaxInclusiveAmount", Amount(built.total));
  w.Add(money, "AlreadyClaimedTaxExclusiveAmount", "0.00");
  w.Add(money, "AlreadyClaimedTaxInclusiveAmount", "0.00");
  w.Add(money, "DifferenceTaxExclusiveAmount", Amount(built.base));
  w.Add(money, "DifferenceTaxInclusiveAmount", Amount(built.total));
  w.Add(money, "PaidDepositsAmount", "0.00");
  w.Add(money, "PayableAmount", Amount(built.total));

  // Payment details are written only for transfers. Other methods produce no PaymentMeans element.
  if (info.PaymentMethod == pmTransfer) {
    xmlNodePtr payment = w.Add(w.Add(root, "PaymentMeans"), "Payment");
    w.Add(payment, "PaidAmount", Amount(built.total));
    w.Add(payment, "PaymentMeansCode", "42");
    xmlNodePtr details = w.Add(payment, "Details");
    // When the header has no due date (below 1), the issue date is used instead.
    w.Add(details, "PaymentDueDate", IsoDate(info.PayDate >= 1 ? info.PayDate : input.issueDate));
    // "123456789/0100": the account and the bank's code.
    const std::string account = TrimBlanks(info.AccountNumber);
    const size_t slash = account.rfind('/');
    // The split is at the last slash. Without a slash the whole text is the account ID and
    // BankCode is written empty.
    w.Add(details, "ID", slash == std::string::npos ? account : TrimBlanks(account.substr(0, slash)));
    w.Add(details, "BankCode", slash == std::string::npos ? "" : TrimBlanks(account.substr(slash + 1)));
    w.Add(details, "Name", info.BankName);
    const std::string iban = NormalizeIban(info.Iban);
    // An invalid IBAN is written as an empty element rather than left out.
    w.Add(details, "IBAN", IsValidIban(iban) ? iban : "");
    w.Add(details, "BIC", "");
    const std::string symbol = TrimBlanks(info.TransactionId);
    if (!symbol.empty()) w.Add(details, "VariableSymbol", symbol);
  }
  return w.Text();
}

TIsdocReport IsdocExportReport(const std::vector<TIsdocResult>& results, size_t requested, const std::string& dir) {
  TIsdocReport report;
  size_t saved = 0;
  std::string refused;
  for (const TIsdocResult& r : results) {
    if (r.problem.empty()) ++saved;
    else refused += r.number + ": " + r.problem + "\n";
  }
  // Results are fewer than requested only when progress stopped the export. The difference is the
  // number of documents never tried.
  const size_t untried = requested > results.size() ? requested - results.size() : 0;
  report.complete = saved == requested;
  // The caption is "Hotovo" when all were saved, "Upozornění" when some were, and "Chyba" when
  // none were. For example, with 5 requested, 3 tried and 1 refused: saved is 2, the text reads "2
  // z 5", the refused one is listed, and 2 are reported as never tried.
  report.caption = report.complete ? "Hotovo" : saved > 0 ? "Upozornění" : "Chyba";
  report.text = saved == 0 ? "Žádný soubor ISDOC nebyl uložen."
                           : "Soubory ISDOC uložené do složky " + dir + ": " + DotInteger(saved) +
                                 (report.complete ? std::string() : " z " + DotInteger(requested)) + ".";
  if (!refused.empty()) report.text += "\n\nTyto doklady uloženy nebyly:\n" + refused;
  if (untried > 0)
    report.text += std::string(refused.empty() ? "\n\n" : "\n") + "Export byl přerušen; zbývající doklady (" +
                   DotInteger(untried) + ") uloženy nebyly.";
  return report;
}

std::vector<TIsdocResult> ExportIsdoc(TStoreSet& stores, TDocumentKind kind, const std::vector<TDocumentRow>& rows,
                                      const std::string& dir, const std::function<bool(size_t, size_t)>& progress) {
  std::vector<TIsdocResult> results;
  const std::string folder = EnsureTrailing(dir, '/');
  // Without the XML library no document can be written: each says why.
  std::string noLibrary;
  // Only the message is used. A non-empty message means the library is missing, and then every
  // remaining row is refused with it.
  Xml(&noLibrary);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The stop is checked before a row's result is pushed, so results always hold exactly the rows
    // that were tried, in row order.
    if (progress && !progress(i, rows.size())) break;
    const TDocumentRow& row = rows[i];
    TIsdocResult result;
    result.number = row.plainNumber;
    results.push_back(result);
    // This reference stays valid because nothing else is pushed during the iteration.
    TIsdocResult& r = results.back();
    if (!noLibrary.empty()) {
      r.problem = noLibrary;
      continue;
    }
    const std::string text = ReadTextFile(VirtualFile(row.path), "");
    if (text.empty()) {
      r.problem = "doklad nelze přečíst";
      continue;
    }
    const TParameters stored = ReadTemplateParameters(text);
    const int32_t recordId = ParameterId(stored, "%REC_ID%");
    // A negative ID means the parameter is absent. Such documents cannot be tied to a record and
    // are refused.
    if (recordId < 0) {
      r.problem = "doklad neuvádí svůj záznam (starší formát)";
      continue;
    }
    Tzaznam record;
    Tautomobil vehicle;
    TContactRecord customer;
    std::string error;
    if (!stores.records || !stores.cars ||
        !LoadDocumentSubjects(*stores.records, *stores.cars, stores.customers.get(), recordId, record, vehicle,
                              customer, error)) {
      r.problem = error.empty() ? "záznam dokladu nelze načíst" : error;
      continue;
    }
    const int32_t customerId = ParameterId(stored, "%CUS_ID%");
    TContactRecord documentCustomer;
    // The customer saved on the document takes precedence over the record's current one, if it can
    // still be read.
    if (customerId >= 0 && ReadOwnerContact(stores.customers.get(), customerId, documentCustomer))
      customer = documentCustomer;

    TIsdocInput input;
    try {
      LoadDocumentInfo(input.info, text);
    } catch (const std::exception&) {
      r.problem = "hlavičku dokladu nelze přečíst";
      continue;
    }
    input.info.DocumentNumber = row.plainNumber;
    // The document number is set before the rebuild so that the rebuilt text carries the stored
    // number.
    input.built = BuildDocumentText(InvoiceTemplates(), record, customer, vehicle, input.info);
    // The last page's base is the document's.
    std::string printedBase;
    for (const TParameter& p : stored)
      if (p.Name == "%TOTAL_PRICE%") printedBase = p.Value;
    const std::string rebuiltBase = MoneyText(input.built.base);
    // If the document has no printed base, this comparison is skipped and the rebuilt figures are
    // exported.
    if (!printedBase.empty() && TrimBlanks(printedBase) != rebuiltBase) {
      r.problem = "záznam byl po vystavení dokladu změněn (celkem bez DPH na dokladu " + TrimBlanks(printedBase) +
                  ", nyní " + rebuiltBase + "); vystavte doklad znovu";
      continue;
    }
    // Only the exact value "1" marks a proforma. A missing parameter counts as "0".
    const bool proforma = GetParameterValue(stored, "%PROFORM_INVOICE%", "0", true) == "1";
    input.documentType = kind == TDocumentKind::SimpleInvoice ? kIsdocSimplified
                         : proforma                           ? kIsdocProforma
                                                              : kIsdocInvoice;
    input.number = row.plainNumber;
    // The folder name is part of the hashed text, so an invoice and a simplified document with the
    // same number get different UUIDs.
    input.uuid = StableUuid(std::string(DocumentFolder(kind)) + "\\" + row.plainNumber);
    input.issueDate = input.info.DocumentDate;
    // A proforma gets no tax point date. IsdocXml then leaves TaxPointDate out.
    if (input.documentType != kIsdocProforma) input.taxPointDate = RecordDate(record.db);
    input.customer = customer;
    r.problem = IsdocProblem(input);
    if (!r.problem.empty()) continue;
    // Invoices and simplified documents are numbered apart and may share a
    // number: the kind goes into the name.
    const char* prefix = input.documentType == kIsdocSimplified ? "zjednoduseny-"
                         : input.documentType == kIsdocProforma ? "proforma-"
                                                                : "faktura-";
    // URL encoding keeps characters such as a slash in the number out of the file path.
    const std::string path = folder + prefix + URLEncode(row.plainNumber) + ".isdoc";
    if (!ReplaceFileContents(path, IsdocXml(input), error)) {
      r.problem = "soubor " + path + " nelze uložit (" + error + ")";
      continue;
    }
    // A path is recorded only after a successful write, so an empty file together with an empty
    // problem never happens for a tried row.
    r.file = path;
  }
  return results;
}
