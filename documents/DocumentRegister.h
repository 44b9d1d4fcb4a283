#pragma once
// The register of a document folder: every stored document as a row, read
// once, then shown through a month filter without reading again.

#include <cstdint>
#include <string>
#include <vector>

#include "storage/DateTime.h"

class TCustomRecDb;

// Whether the record a document was made for is paid: its unpaid flag, for
// a performed service (the only kind that can be unpaid). Unknown when the
// record is gone, belongs to another vehicle or is of another kind.
enum class TPaidState { Unknown, Paid, Unpaid };

struct TDocumentRow {
  std::string number;    // the file name without ".html", URL-decoded, " (proforma)" appended
  std::string plainNumber;  // without " (proforma)"
  std::string dateText;  // empty when the date is not known (below 1)
  std::string label;
  std::string path;      // virtual path of the document
  int32_t date = 0;      // whole days
  bool proforma = false;
  std::string customer;  // as lists show him
  std::string plate;
  int paymentMethod = 0;  // 0 cash, 1 card, 2 bank transfer
  double total = 0;       // to pay, as printed
  bool totalKnown = false;
  int32_t vehicleId = -1, recordId = -1;
  TPaidState paid = TPaidState::Unknown;  // from the record store (ReadPaidStates)
};

struct TDocumentRegister {
  std::vector<TDocumentRow> rows;
  std::vector<std::string> failed;  // real paths of documents that could not be read
};

// Reads every "*.html" of the folder. The money columns come from the
// document's own blocks, never from its record: a document made before
// those blocks existed gives its customer and plate from the printed
// header and its total only when it was issued without VAT (the printed
// base is then the total); otherwise the total is not known.
TDocumentRegister ReadDocumentRegister(const std::string& folder);
// One document's row from its text (the file name is "2026%2F1.html").
TDocumentRow DocumentRowFromText(const std::string& text, const std::string& fileName);

// "hotově", "kartou", "převodem"; "ano", "ne" or nothing.
const char* PaymentCaption(int method);
const char* PaidCaption(TPaidState state);

// The paid state of a document's record from the store's record heads
// (in memory: no record is read).
TPaidState PaidStateOf(const TCustomRecDb& records, int32_t vehicleId, int32_t recordId);
void ReadPaidStates(const TCustomRecDb& records, std::vector<TDocumentRow>& rows);

// The figures under the register, over the rows shown. Proforma invoices
// ask for money that a later invoice bills again, so they are summed apart.
struct TRegisterSum {
  int documents = 0;  // listed, proformas included
  double total = 0;   // of the documents other than proformas
  double unpaid = 0;  // of those whose record is unpaid
  int proformas = 0;
  double proformaTotal = 0;
  int unknownTotals = 0;  // documents whose total is not known, left out of the sums
};
TRegisterSum SumRows(const std::vector<TDocumentRow>& rows, const std::vector<size_t>& shown);
// "Dokladů: 3   Celkem: 4 718,00 Kč   z toho nezaplaceno: 1 210,00 Kč" with
// the proformas and the documents without a known total after it.
std::string RegisterSumText(const TRegisterSum& sum, const std::string& currency);

// "Nepodařilo se načíst tyto soubory:" and the paths, one a line.
std::string RegisterFailureText(const std::vector<std::string>& failed);

struct TMonthEntry {
  std::string text;  // "3/2026"
  int year = 0, month = 0;
};

// 120 months ending with the month of `today`, oldest first.
std::vector<TMonthEntry> RegisterMonths(TDateTime today);
// Index of January of this year and of this month in RegisterMonths.
int FirstMonthOfYearIndex(TDateTime today);
int CurrentMonthIndex();

// A row is shown when its date lies in the months from..to (whole months),
// or when its date is 0 (unknown).
bool RowInMonths(const TDocumentRow& row, const TMonthEntry& from, const TMonthEntry& to);
// Indices of the rows shown.
std::vector<size_t> FilterRows(const std::vector<TDocumentRow>& rows, const TMonthEntry& from, const TMonthEntry& to);
