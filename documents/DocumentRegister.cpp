/*
 * Builds the register of stored documents. Each HTML file in a folder is read once into a
 * TDocumentRow. Its number, date, label and IDs come from DocInfoFromParameters, and its customer,
 * plate, payment method and total come from the template parameters, with fallbacks for older
 * documents. Paid states are added later from the record store's heads. Month ranges then give
 * index lists into the same rows, which SumRows and RegisterSumText total without reading any file
 * again.
 */
#include "documents/DocumentRegister.h"

#include <cmath>

#include "documents/DocInfo.h"
#include "documents/DocumentBuilder.h"
#include "documents/DocumentInfo.h"
#include "documents/TemplateProcessor.h"
#include "storage/NumberText.h"
#include "storage/RecDb.h"
#include "storage/TextUtils.h"
#include "documents/ValueFormats.h"
#include "storage/FileSystemSetup.h"
#include "storage/TextFiles.h"
#include "storage/UrlCoding.h"

namespace {

// Returns the first match, or null when absent, so callers can tell a missing parameter from one
// that is present but empty.
const std::string* Find(const TParameters& parameters, std::string_view name) {
  for (const TParameter& p : parameters)
    if (p.Name == name) return &p.Value;
  return nullptr;
}

std::string Decoded(const TParameters& parameters, std::string_view name) {
  const std::string* value = Find(parameters, name);
  return value ? DecodeHtmlLenient(*value) : std::string();
}

// The plate in the printed vehicle line: ", RZ: " up to ", VIN: ".
std::string PlateOfVehicleLine(const std::string& line) {
  static const std::string kPlate = ", RZ: ", kVin = ", VIN: ";
  const size_t at = line.find(kPlate);
  if (at == std::string::npos) return "";
  const size_t start = at + kPlate.size();
  const size_t end = line.find(kVin, start);
  // Without ", VIN: " the plate runs to the end of the line; e.g. "Make Model, RZ: 1AB 2345, VIN:
  // X" gives "1AB 2345".
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void ReadMoneyColumns(const TParameters& p, TDocumentRow& row) {
  // Each column prefers its own parameter, then older fields. The customer comes from %CUS_NAME%
  // with "<br/>" joined as " - ". The plate comes from %VEH_TAG%, then from the printed vehicle
  // line.
  if (Find(p, kDocCustomerParameter)) {
    row.customer = Decoded(p, kDocCustomerParameter);
  } else {
    // The printed name: a company stands on a line of its own.
    row.customer = ReplaceAll(Decoded(p, "%CUS_NAME%"), "<br/>", " - ");
  }
  if (Find(p, kDocPlateParameter)) row.plate = Decoded(p, kDocPlateParameter);
  else if (Find(p, "%VEH_TAG%")) row.plate = Decoded(p, "%VEH_TAG%");
  else row.plate = PlateOfVehicleLine(Decoded(p, "%VEHICLE%"));
  const std::string method = Decoded(p, "%PAYMENT_METHOD_ID%");
  row.paymentMethod = method == "PM_TRANS" ? pmTransfer : method == "PM_CARD" ? pmCard : pmCash;
  double value = 0;
  if (Find(p, kDocTotalParameter)) {
    row.totalKnown = ReadNumber(TrimBlanks(Decoded(p, kDocTotalParameter)), value);
  } else {
    // Without VAT the printed base is the total to pay; with VAT the
    // printed figures cannot tell labour without VAT from the rest.
    double rate = -1;
    // The total counts as known only when %VAT_PERCENT% is present and reads exactly 0, and
    // %TOTAL_PRICE% parses.
    row.totalKnown = Find(p, "%VAT_PERCENT%") && ReadNumber(TrimBlanks(Decoded(p, "%VAT_PERCENT%")), rate) &&
                     rate == 0 && ReadNumber(TrimBlanks(Decoded(p, "%TOTAL_PRICE%")), value);
  }
  // No invoice is for a billion; such a figure is no total to sum.
  if (row.totalKnown && !(std::fabs(value) < 1e9)) row.totalKnown = false;
  row.total = row.totalKnown ? value : 0;
}

}  // namespace

TDocumentRow DocumentRowFromText(const std::string& text, const std::string& fileName) {
  const TParameters parameters = ReadTemplateParameters(text);
  const TDocInfo info = DocInfoFromParameters(parameters, text, fileName);
  TDocumentRow row;
  const size_t dot = fileName.rfind('.');
  // Everything before the last dot is URL-decoded, e.g. "2026%2F1.html" gives "2026/1"; a name
  // without a dot is decoded whole.
  row.plainNumber = URLDecode(fileName.substr(0, dot));
  row.proforma = info.Proforma;
  row.number = info.Proforma ? row.plainNumber + " (proforma)" : row.plainNumber;
  row.date = info.Date;
  row.dateText = info.Date >= 1 ? DocDateText(info.Date) : "";
  row.label = info.Label;
  row.vehicleId = info.VehicleId;
  row.recordId = info.RecordId;
  ReadMoneyColumns(parameters, row);
  return row;
}

TDocumentRegister ReadDocumentRegister(const std::string& folder) {
  TDocumentRegister reg;
  TFileList names;
  GetVirtualFS().ListFiles(folder + "\\*.html", fdFile, names);
  reg.rows.reserve(names.size());
  for (const std::string& name : names) {
    const std::string path = folder + "\\" + name;
    S_FileName file = VirtualFile(path);
    const std::string text = ReadTextFile(file, "");
    // An empty text counts as a failure whether the file could not be read or is empty, and that
    // file gets no row.
    if (text.empty()) {
      reg.failed.push_back(file.RealPath());
      continue;
    }
    TDocumentRow row = DocumentRowFromText(text, name);
    row.path = path;
    reg.rows.push_back(std::move(row));
  }
  return reg;
}

const char* PaymentCaption(int method) {
  switch (method) {
    case pmCard: return "kartou";
    case pmTransfer: return "převodem";
    default: return "hotově";
  }
}

const char* PaidCaption(TPaidState state) {
  switch (state) {
    case TPaidState::Paid: return "ano";
    case TPaidState::Unpaid: return "ne";
    default: return "";
  }
}

TPaidState PaidStateOf(const TCustomRecDb& records, int32_t vehicleId, int32_t recordId) {
  if (recordId < 0) return TPaidState::Unknown;
  const int slot = records.GetIndexForID(recordId);
  if (slot < 0) return TPaidState::Unknown;
  const TRecordHead& head = records.HeadAt(slot);
  // The slot's ID is checked against the requested one. A negative vehicleId skips the vehicle
  // check, and only records of kind kKindDone get a paid state.
  if (head.ID != recordId || (vehicleId >= 0 && head.carID != vehicleId) || head.kind != kKindDone)
    return TPaidState::Unknown;
  return (head.flags & kFlagUnpaid) ? TPaidState::Unpaid : TPaidState::Paid;
}

void ReadPaidStates(const TCustomRecDb& records, std::vector<TDocumentRow>& rows) {
  for (TDocumentRow& row : rows) row.paid = PaidStateOf(records, row.vehicleId, row.recordId);
}

TRegisterSum SumRows(const std::vector<TDocumentRow>& rows, const std::vector<size_t>& shown) {
  TRegisterSum sum;
  // Indices past the end are skipped without being counted. A row without a known total counts as
  // a document but adds to no sum. Proformas are summed apart and never count as unpaid.
  for (size_t i : shown) {
    if (i >= rows.size()) continue;
    const TDocumentRow& row = rows[i];
    ++sum.documents;
    if (row.proforma) ++sum.proformas;
    if (!row.totalKnown) {
      ++sum.unknownTotals;
      continue;
    }
    if (row.proforma) {
      sum.proformaTotal += row.total;
      continue;
    }
    sum.total += row.total;
    if (row.paid == TPaidState::Unpaid) sum.unpaid += row.total;
  }
  return sum;
}

std::string RegisterSumText(const TRegisterSum& sum, const std::string& currency) {
  auto money = [&](double value) { return GroupedMoneyText(value) + " " + currency; };
  std::string text = "Dokladů: " + DotInteger(sum.documents) + "   Celkem: " + money(sum.total);
  // The unpaid part, the proforma part and the count of unknown totals appear only when they are
  // non-zero.
  if (sum.unpaid != 0) text += "   z toho nezaplaceno: " + money(sum.unpaid);
  if (sum.proformas > 0)
    text += "   Proforma faktury (" + DotInteger(sum.proformas) + "), nezapočteny: " + money(sum.proformaTotal);
  if (sum.unknownTotals > 0)
    text += "   Bez známé částky: " + DotInteger(sum.unknownTotals);
  return text;
}

std::string RegisterFailureText(const std::vector<std::string>& failed) {
  std::string text = "Nepodařilo se načíst tyto soubory:\n";
  for (const std::string& f : failed) text += f + "\n";
  return text;
}

std::vector<TMonthEntry> RegisterMonths(TDateTime today) {
  TDateParts d = DecodeDate(today);
  // The index counts months from year 0, starting 119 months back. For March 2026 it is
  // 2026*12+2-119 = 24195, which gives April 2016; the last entry, 24314, gives March 2026.
  int index = d.year * 12 + (d.month - 1) - 119;
  std::vector<TMonthEntry> months;
  months.reserve(120);
  for (int i = 0; i < 120; ++i, ++index) {
    TMonthEntry m;
    m.year = index / 12;
    m.month = index % 12 + 1;
    m.text = DotInteger(m.month) + "/" + DotInteger(m.year);
    months.push_back(m);
  }
  return months;
}

// January lies month-1 entries before the current month at 119, so in March this is 117.
int FirstMonthOfYearIndex(TDateTime today) { return 119 - (DecodeDate(today).month - 1); }

int CurrentMonthIndex() { return 119; }

bool RowInMonths(const TDocumentRow& row, const TMonthEntry& from, const TMonthEntry& to) {
  if (row.date == 0) return true;
  // The range runs in whole days from the first day of from to the last day of to, both inclusive.
  // If from is later than to, only undated rows are shown.
  const int32_t first = static_cast<int32_t>(EncodeDate(from.year, from.month, 1));
  const int32_t last = static_cast<int32_t>(EncodeDate(to.year, to.month, DaysInMonth(to.year, to.month)));
  return first <= row.date && row.date <= last;
}

std::vector<size_t> FilterRows(const std::vector<TDocumentRow>& rows, const TMonthEntry& from, const TMonthEntry& to) {
  std::vector<size_t> shown;
  for (size_t i = 0; i < rows.size(); ++i)
    if (RowInMonths(rows[i], from, to)) shown.push_back(i);
  return shown;
}
