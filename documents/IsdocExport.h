#pragma once
// Issued invoices, proforma invoices and simplified tax documents as ISDOC
// 6.0.2 e-invoices (UTF-8 XML) for the accountant's software.
//
// A stored document keeps only its header; its lines and totals are made
// again from its record by the same builder that made the document, and the
// rebuilt base must equal the one the document shows: a record changed after
// the document was issued is named, not exported with other figures.
// Rounding of the total is one more line at the document's rate, so the
// subtotals by rate add up to the totals printed on the document.

#include <string>
#include <vector>

#include "catalogues/ContactRecord.h"
#include "documents/DocumentBuilder.h"
#include "documents/DocumentInfo.h"
#include "documents/DocumentRegister.h"
#include "documents/DocumentStore.h"
#include "servicebook/Stores.h"

// ISDOC document types we write.
inline constexpr int kIsdocInvoice = 1;
inline constexpr int kIsdocProforma = 4;
inline constexpr int kIsdocSimplified = 7;

inline constexpr const char* kRoundingLineText = "Zaokrouhlení";

struct TIsdocInput {
  int documentType = kIsdocInvoice;
  std::string number;
  std::string uuid;
  TDateTime issueDate = 0;
  TDateTime taxPointDate = 0;  // 0: not known, left out
  TDocumentInfo info;          // payment method, bank details, due date
  TBuiltDocument built;        // lines and totals as printed
  TContactRecord customer;
};

// A UUID made from the text (the document's folder and number), the same on
// every export: 8-4-4-4-12 hexadecimal digits, version 8 (own algorithm).
std::string StableUuid(const std::string& text);

// Why no valid file can be made, in Czech; empty when it can.
std::string IsdocProblem(const TIsdocInput& input);
// The ISDOC document. Reads the supplier and VAT settings.
std::string IsdocXml(const TIsdocInput& input);

struct TIsdocResult {
  std::string number;
  std::string file;     // real path written; empty when not exported
  std::string problem;  // empty when exported
};

// Exports the rows of an invoice or simplified-document register into the
// real folder `dir` as "faktura-", "proforma-" or "zjednoduseny-", the
// URL-encoded number and ".isdoc" (an existing file is replaced only by a
// complete one). One result per row, in order.
// `progress(done, total)` returning false stops before the next document.
struct TIsdocReport {
  std::string caption;  // "Hotovo", "Upozornění" (some refused or stopped) or "Chyba" (nothing saved)
  std::string text;
  bool complete = false;  // every document asked for was saved
};
// What an export did, for the user: how many files were saved where, each
// document not saved with its reason, and how many were never tried when
// the export was stopped (`requested` documents were asked for).
TIsdocReport IsdocExportReport(const std::vector<TIsdocResult>& results, size_t requested, const std::string& dir);

std::vector<TIsdocResult> ExportIsdoc(TStoreSet& stores, TDocumentKind kind, const std::vector<TDocumentRow>& rows,
                                      const std::string& dir,
                                      const std::function<bool(size_t, size_t)>& progress = {});
