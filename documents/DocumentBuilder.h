#pragma once
// The document builder: a record, its vehicle and customer and the document
// header, filled into the page, row, header and footer templates, paginated,
// written to disk and converted to PDF.
//
// Totals: B (without VAT) and G (with VAT) run over the printed rows of all
// pages. Rounding (settings `invoicerounding`, `roundto`) is applied once, on
// the last page: the total with VAT becomes round(G) and the base moves by
// the same difference without its VAT; the VAT shown is total − base. So the
// totals never depend on how many items fit on a page, and labour without
// VAT stays without VAT in the total.

#include <string>
#include <vector>

#include "catalogues/ContactRecord.h"
#include "documents/DocumentInfo.h"
#include "storage/FileSystem.h"
#include "storage/ServiceRecord.h"
#include "storage/Vehicle.h"

// The templates of one kind of document; an empty name reads as empty text.
struct TTemplateSet {
  S_FileName page, labourRow, materialRow, footer, header;
};

TTemplateSet InvoiceTemplates();   // "templates\invoice*.html"
TTemplateSet ContractTemplates();  // "templates\contract*.html", no header or footer
TTemplateSet ReceiptTemplates();   // "templates\receipt*.html", no header or footer

// Blocks every built document carries for the registers, whatever its
// templates hold: the total to pay after rounding (full stop, two
// decimals), the customer as lists show him, the registration plate.
inline constexpr const char* kDocTotalParameter = "%DOC_TOTAL%";
inline constexpr const char* kDocCustomerParameter = "%DOC_CUSTOMER%";
inline constexpr const char* kDocPlateParameter = "%DOC_PLATE%";

inline constexpr const char* kFeeItemText = "Poplatek za způsob platby";
inline constexpr const char* kPageBreak = "<p style=\"page-break-after: always;\">&nbsp;</p>";

// A printed row: what an e-invoice and the VAT recap take from the document.
struct TBuiltLine {
  std::string text;
  double count = 0;
  double price = 0;  // per unit, without VAT
  double rate = 0;   // VAT per cent of this row
};

struct TBuiltDocument {
  // The real path of a named template that could not be read or holds
  // nothing but blanks. Nothing is built then, and nothing may be written:
  // an empty page would stand in for the document.
  std::string unreadableTemplate;
  std::string text;  // UTF-8, without the final line end
  int pages = 1;
  int itemsPerPage = 0;
  double base = 0;      // B after rounding
  double total = 0;     // G after rounding
  double rounding = 0;  // D
  double rate = 0;      // R, the document's rate (0 when the workshop pays no VAT)
  // Why the payment code the settings ask for could not be drawn (the
  // library is missing); "" when it was, or none was asked for. The
  // document is complete without it, but the user must be told.
  std::string missingQr;
  std::vector<TBuiltLine> lines;  // every printed row, in order, the fee included
};

// A named template's text with every line ended by CR LF, whatever the
// file's own line ends. False when it cannot be read or is blank; an empty
// name reads as an empty text and true.
bool ReadTemplateText(const S_FileName& file, std::string& text);

// The QR payment text of a document whose total to pay is `total`: empty
// unless it is paid by bank transfer, the setting `qrpayment` is on and the
// IBAN and currency allow a code.
std::string PaymentQrText(const TDocumentInfo& info, double total);

// The VAT recap of a document: one row per rate, lowest first. The rounding
// of the total joins the document's rate (as the printed base includes it),
// so the rows add up to the printed totals.
struct TVatRecapRow {
  double rate = 0, base = 0, vat = 0, total = 0;
};
std::vector<TVatRecapRow> VatRecap(const TBuiltDocument& document);

// Fills the templates; reads the settings but writes nothing. Every page
// gets "%QR_PAYMENT%" (the payment code as inline SVG, or empty) and
// "%QR_PAYMENT_CLASS%" ("visible" only when there is a code).
TBuiltDocument BuildDocumentText(const TTemplateSet& templates, const Tzaznam& record,
                                 const TContactRecord& customer, const Tautomobil& vehicle, const TDocumentInfo& info);

// Writes the built document over `output` safely (the old file stays until
// the new one is complete), then makes its ".PDF" (the old PDF is removed
// first, so a stale PDF is never shown). True when the HTML was written; a
// failed conversion has been reported and does not change the result. A
// document whose template could not be read writes nothing and is false.
bool WriteDocument(const TBuiltDocument& document, const S_FileName& output);

bool BuildDocument(const S_FileName& pageTemplate, const S_FileName& labourRowTemplate,
                   const S_FileName& materialRowTemplate, const Tzaznam& record, const TContactRecord& customer,
                   const Tautomobil& vehicle, const TDocumentInfo& info, const S_FileName& output,
                   const S_FileName& footerTemplate, const S_FileName& headerTemplate);
