/*
 * Turns a service record, its customer and vehicle and a document header into paginated HTML, then
 * writes the HTML and its PDF. BuildDocumentText first reads all five templates and stops, setting
 * unreadableTemplate, if any of them fails. It then reads the settings once and splits the
 * record's activity list into pages; a record without a list gets its labour and material text
 * instead. It sums the base and VAT over all pages and applies rounding on the last page. Only
 * after that does it fill every page, because the payment code and VAT recap shown on each page
 * need the final total. WriteDocument refuses a failed build, replaces the HTML file and
 * regenerates the PDF.
 */
#include "documents/DocumentBuilder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "documents/DocumentPictures.h"
#include "documents/EntityParameters.h"
#include "documents/PdfConversion.h"
#include "documents/QrCode.h"
#include "documents/QrPayment.h"
#include "documents/StoredFile.h"
#include "documents/ValueFormats.h"
#include "settings/Config.h"
#include "storage/Activities.h"
#include "storage/Codec.h"
#include "storage/FileSystemSetup.h"
#include "storage/Log.h"
#include "storage/NumberText.h"
#include "storage/PriceRounding.h"
#include "storage/TextFiles.h"
#include "storage/TextUtils.h"

namespace {

constexpr long long kMaxItemsPerPage = 65535;

// What every row and page takes from the settings, read once per document.
struct TBuildSettings {
  double rate = 0;  // R: the VAT rate when the workshop pays VAT, else 0
  bool taxPaid = false;
  TPriceRounding rounding;
  std::string currency;
};

// The currency falls back to CurrencyText() when the setting is empty; PaymentQrText uses the same
// fallback, so the code and the pages name one currency.
TBuildSettings ReadSettings() {
  const TConfig& c = Config();
  TBuildSettings s;
  s.taxPaid = c.taxpaid;
  s.rate = c.taxpaid ? c.taxrate : 0;
  s.rounding = TPriceRounding{c.invoicerounding, c.roundto};
  s.currency = c.currency.empty() ? CurrencyText() : c.currency;
  return s;
}

std::string WithCurrency(double value, const TBuildSettings& s) { return MoneyText(value) + " " + s.currency; }

// An item's name is escaped: names arrive in received files.
std::string ItemNameHtml(const std::string& text) { return EncodeHtmlLines(text, "<br>"); }

void AddFontParameters(TParameters& p, int fontSize) {
  AddParameter(p, "%FONT_SIZE%", DotInteger(fontSize), 0);
  AddParameter(p, "%FONT_SIZE_PRIV%", DotInteger(fontSize), pfUnmarked);
}

// A row of the item list. A count of 0 leaves the amounts blank; a negative
// count (a returned part) is shown, as it counts in the total.
std::string ItemRow(const std::string& rowTemplate, const TActRecord& item, double rate, int fontSize,
                    const TBuildSettings& s) {
  // Amounts are computed in double from the stored price and count. For example, price 120 and
  // count 3 at rate 21 give a total of 360, VAT of 75.6 and 435.6 with VAT.
  const double total = static_cast<double>(item.price) * static_cast<double>(item.count);
  TParameters p;
  AddParameter(p, "%CURRENCY%", s.currency, pfUnmarked);
  AddParameter(p, "%ITEM_NAME%", ItemNameHtml(item.text), pfRaw);
  if (item.count == 0) {
    for (const char* name : {"%ITEM_AMOUNT%", "%TAX_PERCENT%", "%ITEM_TAX%", "%ITEM_TOTAL_PRICE_TAX%", "%ITEM_PRICE%",
                             "%ITEM_TOTAL_PRICE%"})
      AddParameter(p, name, "&nbsp;", pfRaw);
  } else {
    AddParameter(p, "%ITEM_AMOUNT%", AmountText(item.count), 0);
    AddParameter(p, "%TAX_PERCENT%", PercentText(rate), 0);
    AddParameter(p, "%ITEM_TAX%", MoneyText(rate / 100 * total), 0);
    AddParameter(p, "%ITEM_TOTAL_PRICE_TAX%", WithCurrency(total * (1 + rate / 100), s), 0);
    AddParameter(p, "%ITEM_PRICE%", WithCurrency(item.price, s), 0);
    AddParameter(p, "%ITEM_TOTAL_PRICE%", WithCurrency(total, s), 0);
  }
  AddFontParameters(p, fontSize);
  return ApplyTemplateParameters(rowTemplate, p);
}

// A row of a record without an item list: its labour or material text and
// price; the VAT columns stay as the template has them.
std::string PlainRow(const std::string& rowTemplate, const std::string& name, double price, double rate,
                     int fontSize, const TBuildSettings& s) {
  TParameters p;
  AddParameter(p, "%CURRENCY%", s.currency, pfUnmarked);
  AddParameter(p, "%ITEM_NAME%", ItemNameHtml(name), pfRaw);
  AddParameter(p, "%ITEM_AMOUNT%", AmountText(1), 0);
  AddParameter(p, "%TAX_PERCENT%", PercentText(rate), 0);
  // Unlike ItemRow, the prices here are plain MoneyText without the currency appended.
  AddParameter(p, "%ITEM_PRICE%", MoneyText(price), 0);
  AddParameter(p, "%ITEM_TOTAL_PRICE%", MoneyText(price), 0);
  AddFontParameters(p, fontSize);
  return ApplyTemplateParameters(rowTemplate, p);
}

// The default is the page template's own "%MAX_ITEMS_PER_PAGE%" block, and a positive
// MaxItemsPerPage in the header overrides it. The result is clamped to 1..65535: a block of "0"
// yields 1, and text that does not parse falls back to 65535.
int ItemsPerPage(const std::string& pageTemplate, const TDocumentInfo& info) {
  std::string text = "65535";
  for (const TParameter& p : ReadTemplateParameters(pageTemplate)) {
    if (p.Name == "%MAX_ITEMS_PER_PAGE%") {
      text = p.Value;
      break;
    }
  }
  long long n = ParseInteger(TrimBlanks(text), kMaxItemsPerPage);
  if (info.MaxItemsPerPage > 0) n = info.MaxItemsPerPage;
  return static_cast<int>(std::clamp<long long>(n, 1, kMaxItemsPerPage));
}

// What the pages show of the whole document: the payment code (text and
// drawing, both empty when the document carries none) and the VAT recap.
struct TDocumentWide {
  std::string text, svg;
  std::string recapRows;
  bool recapVisible = false;
};

// base and total hold running sums over all pages up to this one, not this page alone. rounding is
// set only on the last page.
struct TPageState {
  int number = 1;  // from 1
  int count = 1;
  bool last = true;
  bool multiPage = false;
  std::string items;
  double base = 0, total = 0, rounding = 0;
  bool roundingVisible = false;
};

TParameters PageParameters(const TPageState& page, int itemsPerPage, const TDocumentInfo& info,
                           const Tzaznam& record, const TContactRecord& customer, const Tautomobil& vehicle,
                           const TBuildSettings& s, const std::string& logoUrl, const std::string& signatureUrl,
                           const TDocumentWide& whole) {
  const TConfig& c = Config();
  const bool transfer = info.PaymentMethod == pmTransfer;
  TParameters p;
  AddParameter(p, "%MAX_ITEMS_PER_PAGE%", DotInteger(itemsPerPage), 0);
  AddParameter(p, "%LAST_PAGE_CLASS%", ClassText(page.last), pfRaw | pfUnmarked);
  AddParameter(p, "%MULTI_PAGE_CLASS%", ClassText(page.multiPage), pfRaw | pfUnmarked);
  // The caption is filled only on a multi-page document, e.g. "Stránka 2/3"; otherwise it is
  // empty.
  AddParameter(p, "%PAGE_STR%",
               page.multiPage ? "Stránka " + DotInteger(page.number) + "/" + DotInteger(page.count) : "", 0);
  AddParameter(p, "%CURRENCY%", s.currency, pfUnmarked);
  AddParameter(p, "%DOCUMENT_NUMBER%", info.DocumentNumber, pfUnmarked);
  AddParameter(p, "%DOCUMENT_DATE%", DocDateText(info.DocumentDate), 0);
  AddParameter(p, "%INVOICE_PAYDATE%", DocDateText(info.PayDate), 0);
  AddParameter(p, "%LABEL%", info.Label, pfRaw);
  // A method ordered after pmTransfer gets no "%PAYMENT_METHOD_ID%" block at all.
  if (info.PaymentMethod <= pmTransfer) AddParameter(p, "%PAYMENT_METHOD_ID%", PaymentMethodId(info.PaymentMethod), 0);
  AddParameter(p, "%FONT_SIZE%", DotInteger(info.FontSize), 0);
  AddParameter(p, "%FONT_SIZE_PRIV%", DotInteger(info.FontSize), pfUnmarked);
  // These are the running page sums, so an earlier page of a multi-page document shows the base
  // and total accumulated so far. The VAT shown is the difference between the two.
  AddParameter(p, "%TOTAL_PRICE%", MoneyText(page.base), 0);
  AddParameter(p, "%TOTAL_TAX_PRICE%", MoneyText(page.total), pfUnmarked);
  AddParameter(p, "%TOTAL_TAX_PRICE_WORDS%", WordsText(page.total), pfUnmarked);
  AddParameter(p, "%TOTAL_TAX%", MoneyText(page.total - page.base), pfUnmarked);
  AddParameter(p, "%ROUNDING%", MoneyText(page.rounding), pfUnmarked);
  // Rounding is visible only on the last page, and only when it reached 0.005 in size.
  AddParameter(p, "%ROUNDING_CLASS%", ClassText(page.last && page.roundingVisible), pfRaw | pfUnmarked);
  AddParameter(p, "%SUP_EMAIL%", c.email, 0);
  AddParameter(p, "%SUP_PHONE%", c.phones, 0);
  AddParameter(p, "%SUP_DIC%", c.dic, 0);
  AddParameter(p, "%SUP_ICO%", c.ico, 0);
  AddParameter(p, "%SUP_CITY%", c.city + " " + c.postalCode, 0);
  AddParameter(p, "%SUP_STREET%", c.street, 0);
  AddParameter(p, "%SUP_NAME%", c.name, 0);
  AddParameter(p, "%SUP_WWW%", c.www, 0);
  AddParameter(p, "%SUP_REGISTER%", TrimBlanks(c.registerentry), pfUnmarked);
  AddParameter(p, "%SUP_REGISTER_CLASS%", ClassText(!TrimBlanks(c.registerentry).empty()), pfRaw | pfUnmarked);
  AddParameter(p, "%INVOICE_ITEMS%", page.items, pfRaw);
  AddParameter(p, "%VEHICLE%", DescribeVehicle(vehicle), 0);
  AddParameter(p, "%VAT_CLASS%", ClassText(s.taxPaid), pfRaw | pfUnmarked);
  AddParameter(p, "%VAT_LAST_PAGE_CLASS%", ClassText(s.taxPaid && page.last), pfRaw | pfUnmarked);
  AddParameter(p, "%VAT_PERCENT%", PercentText(s.rate), 0);
  AddParameter(p, "%PAYMENT_INFO_CLASS%", ClassText(transfer), pfRaw | pfUnmarked);
  AddParameter(p, "%IBAN_CLASS%", ClassText(transfer && !info.Iban.empty()), pfRaw | pfUnmarked);
  AddParameter(p, "%PAYMENT_METHOD%", PaymentMethodText(info.PaymentMethod), 0);
  // Bank details are added only for a transfer; with other methods these blocks are not set at
  // all.
  if (transfer) {
    AddParameter(p, "%BANK_NAME%", info.BankName, 0);
    AddParameter(p, "%ACCOUNT_NUMBER%", info.AccountNumber, 0);
    AddParameter(p, "%IBAN%", info.Iban, 0);
    AddParameter(p, "%TRANSACTION_ID%", info.TransactionId, 0);
  }
  AddParameter(p, "%TRANSACTION_FEE_PCT%", PercentText(info.TransactionFeePct), pfRaw);
  AddParameter(p, "%TRANSACTION_FEE%", MoneyText(info.TransactionFee), pfRaw);
  AddVehicleParameters(p, vehicle);
  AddCustomerParameters(p, customer);
  AddRecordParameters(p, record);
  // The header's extra parameters are appended after the vehicle, customer and record blocks, so a
  // name they share appears twice in the list.
  p.insert(p.end(), info.Parameters.begin(), info.Parameters.end());
  AddParameter(p, "%LOGO_PATH%", logoUrl, pfRaw | pfUnmarked);
  AddParameter(p, "%SIGNATURE_PATH%", signatureUrl, pfRaw | pfUnmarked);
  AddParameter(p, "%QR_PAYMENT%", whole.svg, pfRaw | pfUnmarked);
  AddParameter(p, "%QR_PAYMENT_CLASS%", ClassText(!whole.svg.empty()), pfRaw | pfUnmarked);
  AddParameter(p, "%VAT_RECAP%", whole.recapRows, pfRaw | pfUnmarked);
  // The recap rows go onto every page, but their class makes them visible only on the last one.
  AddParameter(p, "%VAT_RECAP_CLASS%", ClassText(page.last && whole.recapVisible), pfRaw | pfUnmarked);
  AddParameter(p, "%PAGE_NUMBER%", DotInteger(page.number), 0);
  AddParameter(p, "%NUM_PAGES%", DotInteger(page.count), 0);
  return p;
}

// What the register lists, kept in the document whatever its templates
// hold: the total to pay (full stop, two decimals), the customer and the
// plate. A hidden block before the end of the body, or at the end.
void AddRegisterBlocks(std::string& text, double total, const TContactRecord& customer, const Tautomobil& vehicle) {
  // Each value is HTML-escaped between the begin and end markers, so a name holding "<" or "&"
  // stays inside its block as text.
  auto block = [](const char* name, const std::string& value) {
    return std::string("<!--PARAM_BEGIN(") + name + ")-->" + EncodeHtml(value) + "<!--PARAM_END-->";
  };
  // The total is written with a full stop and two decimals, e.g. 1234.5 becomes "1234.50".
  const std::string blocks = "<div style=\"display:none\">" + block(kDocTotalParameter, DotFixed(total, 2)) +
                             block(kDocCustomerParameter, CustomerDisplayName(customer)) +
                             block(kDocPlateParameter, vehicle.tag) + "</div>\r\n";
  static const std::string_view kBodyEnd = "</body";
  size_t at = std::string::npos;
  // Visits every "</" and compares it case-insensitively with "</body", keeping the last match. So
  // "</BODY>" is found, and the final closing tag is preferred over any earlier one.
  for (size_t from = text.find("</"); from != std::string::npos; from = text.find("</", from + 2)) {
    // Stops once fewer characters remain than the mark needs, so the comparison stays inside the
    // text.
    if (text.size() - from < kBodyEnd.size()) break;
    bool same = true;
    for (size_t i = 0; i < kBodyEnd.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(text[from + i])) == kBodyEnd[i];
    if (same) at = from;
  }
  if (at != std::string::npos) {
    text.insert(at, blocks);
    return;
  }
  // On a line of its own; the writer adds a final line end when the text
  // has none.
  if (text.empty() || text.back() == '\n') text += blocks;
  else text += "\r\n" + blocks.substr(0, blocks.size() - 2);
}

}  // namespace

std::vector<TVatRecapRow> VatRecap(const TBuiltDocument& document) {
  // Rows are keyed by the exact double rate in a std::map, so they come out in ascending order.
  // Two lines share a row only when their rates are equal.
  std::map<double, TVatRecapRow> byRate;
  auto add = [&](double rate, double base, double total) {
    TVatRecapRow& row = byRate[rate];
    row.rate = rate;
    row.base += base;
    row.total += total;
    // VAT is recomputed from the accumulated totals on each addition, so it always equals total
    // minus base.
    row.vat = row.total - row.base;
  };
  for (const TBuiltLine& l : document.lines) {
    const double base = l.count * l.price;
    add(l.rate, base, base * (1 + l.rate / 100));
  }
  // A rounding below half a cent is left out. Otherwise it is split back into base and total at
  // the document rate: a rounding of 0.42 at rate 21 adds about 0.347 to the base and 0.42 to the
  // total.
  if (std::fabs(document.rounding) >= 0.005)
    add(document.rate, document.rounding / (1 + document.rate / 100), document.rounding);
  std::vector<TVatRecapRow> rows;
  for (const auto& [rate, row] : byRate) rows.push_back(row);
  return rows;
}

std::string PaymentQrText(const TDocumentInfo& info, double total) {
  const TConfig& c = Config();
  // Returns empty for any method other than transfer, or when the qrpayment setting is off.
  // Otherwise the transaction id serves as the variable symbol and SpaydText produces the text.
  if (info.PaymentMethod != pmTransfer || !c.qrpayment) return "";
  TPaymentRequest request;
  request.iban = info.Iban;
  request.amount = total;
  request.currency = c.currency.empty() ? CurrencyText() : c.currency;
  request.variableSymbol = info.TransactionId;
  request.dueDate = info.PayDate;
  request.documentNumber = info.DocumentNumber;
  request.supplierName = c.name;
  return SpaydText(request);
}

TTemplateSet InvoiceTemplates() {
  return TTemplateSet{VirtualFile("templates\\invoice.html"), VirtualFile("templates\\invoice_item.html"),
                      VirtualFile("templates\\invoice_material.html"), VirtualFile("templates\\invoice_footer.html"),
                      VirtualFile("templates\\invoice_header.html")};
}

TTemplateSet ContractTemplates() {
  // Contract and receipt sets name no header or footer; ReadTemplateText reads those as empty text
  // and success.
  return TTemplateSet{VirtualFile("templates\\contract.html"), VirtualFile("templates\\contract_item.html"),
                      VirtualFile("templates\\contract_material.html"), VirtualFile(""), VirtualFile("")};
}

TTemplateSet ReceiptTemplates() {
  return TTemplateSet{VirtualFile("templates\\receipt.html"), VirtualFile("templates\\receipt_item.html"),
                      VirtualFile("templates\\receipt_material.html"), VirtualFile(""), VirtualFile("")};
}

bool ReadTemplateText(const S_FileName& file, std::string& text) {
  text.clear();
  if (file.name.empty()) return true;
  const std::string raw = ReadTextFile(file, "");
  // Lines end with LF, CR LF or a lone CR in the file; each ends with CR LF
  // here.
  text.reserve(raw.size() + raw.size() / 16);
  size_t start = 0;
  // For example, "a\rb\r\nc" becomes "a\r\nb\r\nc\r\n". A CR followed directly by LF counts as one
  // line end, and empty lines are kept.
  while (start < raw.size()) {
    size_t end = raw.find_first_of("\r\n", start);
    if (end == std::string::npos) end = raw.size();
    text.append(raw, start, end - start);
    text += "\r\n";
    if (end < raw.size() && raw[end] == '\r' && end + 1 < raw.size() && raw[end + 1] == '\n') ++end;
    start = end + 1;
  }
  // A template holding nothing but blanks and line ends counts as unreadable.
  return !TrimBlanks(text).empty();
}

TBuiltDocument BuildDocumentText(const TTemplateSet& templates, const Tzaznam& record,
                                 const TContactRecord& customer, const Tautomobil& vehicle, const TDocumentInfo& info) {
  TBuiltDocument doc;
  std::string pageTemplate, labourTemplate, materialTemplate, headerTemplate, footerTemplate;
  const std::pair<const S_FileName*, std::string*> parts[] = {{&templates.page, &pageTemplate},
                                                               {&templates.labourRow, &labourTemplate},
                                                               {&templates.materialRow, &materialTemplate},
                                                               {&templates.header, &headerTemplate},
                                                               {&templates.footer, &footerTemplate}};
  // Each of the five templates must read. The first one that fails ends the build with its real
  // path recorded and nothing else filled.
  for (const auto& [file, text] : parts) {
    if (!ReadTemplateText(*file, *text)) {
      doc.unreadableTemplate = file->RealPath();
      return doc;
    }
  }
  const TBuildSettings s = ReadSettings();
  const int perPage = ItemsPerPage(pageTemplate, info);
  const std::string logoUrl = EncodeHtml(PictureFileUrl(LogoPicturePath()));
  // The signature picture depends on the header's "%INCLUDE_SIGNATURE%" block, with "1" passed as
  // the default value.
  const std::string signatureUrl = EncodeHtml(
      PictureFileUrl(SignaturePicturePath(GetParameterValue(info.Parameters, "%INCLUDE_SIGNATURE%", "1", true) == "1")));

  TActRecordList items;
  // A description that decodes as an activity list is printed item by item; otherwise the plain
  // labour-and-material branch below is used.
  const bool structured = DecodeActivities(record.description, items);
  // The fee is a percentage of the sum of all items plus the fixed fee, e.g. 2 % of 5000 plus 30
  // gives 130. It is stored as a float and appended as an activity item with count 1, so it is
  // paginated and totalled like the others.
  if (structured && (info.TransactionFeePct > 0 || info.TransactionFee > 0)) {
    double base = 0;  // every item, hidden ones too
    for (const TActRecord& a : items) base += static_cast<double>(a.count) * static_cast<double>(a.price);
    TActRecord fee;
    fee.itemType = kItemActivity;
    fee.price = static_cast<float>(info.TransactionFeePct * base / 100 + info.TransactionFee);
    fee.count = 1;
    fee.purchasePrice = fee.price;
    fee.text = kFeeItemText;
    fee.icon = -1;
    items.push_back(fee);
  }
  const size_t n = structured ? items.size() : 0;
  const size_t per = static_cast<size_t>(perPage);

  doc.itemsPerPage = perPage;
  doc.rate = s.rate;
  // The page count is n divided by per, rounded up, with a minimum of 1: 23 items at 10 per page
  // give 3 pages. A plain record always has exactly one page.
  doc.pages = structured ? static_cast<int>(std::max<size_t>(1, (n + per - 1) / per)) : 1;
  const bool noLabourVat = (record.db.flags & kFlagNoLaborVAT) != 0;
  double base = 0, total = 0;
  size_t first = 0;
  int pageIndex = 0;
  std::vector<TPageState> pages;
  do {
    TPageState page;
    page.number = pageIndex + 1;
    page.count = doc.pages;
    page.multiPage = structured && n > per;
    if (structured) {
      // Each page takes the next per indices, hidden items included, so a page can print fewer
      // rows than per. With n = 0 no item is visited and a single empty page results.
      const size_t last = n == 0 ? 0 : (n - first > per ? first + per - 1 : n - 1);
      for (size_t i = first; n > 0 && i <= last; ++i) {
        const TActRecord& item = items[i];
        if (!item.showOnInvoice) continue;
        const bool labour = item.itemType != kItemMaterial;
        // Labour items drop to rate 0 when the record has kFlagNoLaborVAT; material always carries
        // the document rate.
        const double rate = labour && noLabourVat ? 0 : s.rate;
        page.items += ItemRow(labour ? labourTemplate : materialTemplate, item, rate, info.FontSize, s);
        doc.lines.push_back(TBuiltLine{item.text, static_cast<double>(item.count), static_cast<double>(item.price), rate});
        const double t = static_cast<double>(item.price) * static_cast<double>(item.count);
        base += t;
        // base and total are not reset between pages, which is why each page's figures are
        // cumulative up to that page.
        total += t * (1 + rate / 100);
      }
      first = last + 1;
      page.last = first >= n;
    } else {
      const double labourRate = noLabourVat ? 0 : s.rate;
      page.items += PlainRow(labourTemplate, record.description, record.db.priceWrk, labourRate, info.FontSize, s);
      page.items += PlainRow(materialTemplate, record.material, record.db.priceMat, s.rate, info.FontSize, s);
      // Lines and totals are taken only when the labour price is not below zero. The material line
      // is skipped when it has neither a price nor any text.
      if (record.db.priceWrk >= 0) {
        doc.lines.push_back(TBuiltLine{record.description, 1, static_cast<double>(record.db.priceWrk), labourRate});
        if (record.db.priceMat != 0 || !record.material.empty())
          doc.lines.push_back(TBuiltLine{record.material, 1, static_cast<double>(record.db.priceMat), s.rate});
        base = static_cast<double>(record.db.priceWrk) + static_cast<double>(record.db.priceMat);
        // For example, labour 1000 on a record flagged without labour VAT and material 500 at 21 %
        // give a base of 1500 and a total of 1000 + 605 = 1605.
        total = record.db.priceWrk * (1 + labourRate / 100) + record.db.priceMat * (1 + s.rate / 100);
      }
      page.last = true;
    }
    page.base = base;
    page.total = total;
    // Rounding applies only on the last page: d is RoundPrice's result minus the exact total. When
    // d is below half a cent it is kept in rounding but neither applied nor shown.
    if (page.last && s.rounding.enabled) {
      const double d = RoundPrice(total, s.rounding) - total;
      if (std::fabs(d) >= 0.005) {
        page.rounding = d;
        page.total = total + d;
        // The base moves by the difference without its VAT: a total of 1604.6 rounded to 1605
        // gives d = 0.4 and, at 21 %, adds about 0.331 to the base.
        page.base = base + d / (1 + s.rate / 100);
        page.roundingVisible = true;
      } else {
        page.rounding = d;
      }
    }
    // Only the last page's figures become the document's base, total and rounding.
    if (page.last) {
      doc.base = page.base;
      doc.total = page.total;
      doc.rounding = page.rounding;
    }
    pages.push_back(std::move(page));
    ++pageIndex;
  } while (structured && first < n);

  // The payment code on the first page needs the total of the last one.
  TDocumentWide whole;
  whole.text = PaymentQrText(info, doc.total);
  TQrSymbol symbol;
  if (!whole.text.empty()) {
    // A failed encoding leaves svg empty and the reason in doc.missingQr; the document is still
    // built.
    if (EncodeQrSymbol(whole.text, symbol, &doc.missingQr)) whole.svg = QrSvg(symbol);
  }
  // The recap shows when rates differ on the document, and always for a VAT
  // payer (the law asks the base and VAT per rate of him).
  const std::vector<TVatRecapRow> recap = VatRecap(doc);
  whole.recapVisible = s.taxPaid || recap.size() > 1;
  // The recap rows are rendered once here and handed to every page.
  for (const TVatRecapRow& row : recap)
    whole.recapRows += "<tr><td class=\"label\">" + PercentText(row.rate) + " %</td><td>" + MoneyText(row.base) +
                    "</td><td>" + MoneyText(row.vat) + "</td><td>" + MoneyText(row.total) + "</td></tr>\n";
  // The header goes before the first page only and the footer after the last; every other page
  // ends with kPageBreak.
  for (const TPageState& page : pages) {
    std::string pageText = pageTemplate;
    if (page.number == 1) pageText = headerTemplate + pageText;
    if (page.last) pageText += footerTemplate;
    else pageText += kPageBreak;
    doc.text += ApplyTemplateParameters(
        std::move(pageText),
        PageParameters(page, perPage, info, record, customer, vehicle, s, logoUrl, signatureUrl, whole));
  }
  // The register blocks are added once, after all pages, with the rounded total.
  AddRegisterBlocks(doc.text, doc.total, customer, vehicle);
  return doc;
}

bool WriteDocument(const TBuiltDocument& document, const S_FileName& output) {
  const std::string html = output.RealPath();
  // A failed build is logged and returns false without touching the output file.
  if (!document.unreadableTemplate.empty()) {
    LogError("Document not written: " + html + " (template " + document.unreadableTemplate + " unreadable)", false);
    return false;
  }
  std::string error;
  // The text gets its final CR LF here and is converted to CP1250 before it is written.
  if (!ReplaceFileContents(html, Utf8ToCp1250(document.text + "\r\n"), error)) {
    LogError("Document not written: " + html + " (" + error + ")", false);
    return false;
  }
  // The old PDF shows the old content: it goes before a new one is made.
  const std::string pdf = ChangeFileExt(html, ".PDF");
  // The result of std::remove is ignored, so a missing PDF is not an error.
  std::remove(pdf.c_str());
  // The outcome of the conversion does not affect the returned value.
  ConvertToPdf(RealFile(pdf), RealFile(html));
  return true;
}

bool BuildDocument(const S_FileName& pageTemplate, const S_FileName& labourRowTemplate,
                   const S_FileName& materialRowTemplate, const Tzaznam& record, const TContactRecord& customer,
                   const Tautomobil& vehicle, const TDocumentInfo& info, const S_FileName& output,
                   const S_FileName& footerTemplate, const S_FileName& headerTemplate) {
  // The set's fields are ordered page, labourRow, materialRow, footer, header, so the footer is
  // placed before the header here, although the parameters list them the other way round.
  TTemplateSet templates{pageTemplate, labourRowTemplate, materialRowTemplate, footerTemplate, headerTemplate};
  return WriteDocument(BuildDocumentText(templates, record, customer, vehicle, info), output);
}
