/*
 * Backs the contract form. OpenContractForm fills a TContractFormState from the record's existing
 * contract document, or from the record itself when there is none. IssueContract turns the edited
 * state back into a numbered document. Values pass through template parameters such as
 * "%OVERTAKE_DATE%", so the names written in ContractDocumentInfo must match those read in
 * OpenContractForm. Prices are either one typed total or separate work and material prices, and
 * the taxed total is worked out from whichever form is used.
 */
#include "documents/ContractForm.h"

#include "documents/DocumentBuilder.h"
#include "documents/DocumentStore.h"
#include "documents/PdfConversion.h"
#include "documents/ValueFormats.h"
#include "settings/Config.h"
#include "storage/DateText.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/TextFiles.h"
#include "storage/TextUtils.h"

namespace {

TDateTime ReadMoment(const TParameters& p, const char* name, TDateTime fallback) {
  TDateTime moment = fallback;
  std::string text = GetParameterValue(p, name, DocDateTimeText(fallback), false);
  // A missing or unreadable value gives the fallback.
  if (!ParseDateTime(text, moment)) moment = fallback;
  return moment;
}

// A multi-line text as stored: each line break came back as "<br/>" and its
// line feed.
std::string TextWithLineBreaks(const std::string& value) {
  // "<br/>\n" is replaced first, so "a<br/>\nb" becomes "a\r\nb" rather than gaining an extra line
  // feed.
  return ReplaceAll(ReplaceAll(value, "<br/>\n", "\r\n"), "<br/>", "\r\n");
}

// A typed price; IssueContract refuses what cannot be read, so 0 stands
// only for an empty field here.
double TypedPrice(const std::string& text) {
  double value = 0;
  ReadDocumentAmount(text, value);
  return value;
}

}  // namespace

std::string FailureDescriptionHtml(const std::string& text) { return EncodeHtmlLines(text, "<br/>"); }

std::string FailureDescriptionText(const std::string& html) {
  return DecodeHtmlLenient(ReplaceAll(html, "<br/>", "\r\n"));
}

TContractFormState OpenContractForm(const Tzaznam& record) {
  TContractFormState s;
  const TzaznamDb& r = record.db;
  std::string existing = RecordDocumentNumber(r, TDocumentKind::Contract);
  S_FileName file = DocumentFileName(existing, TDocumentKind::Contract);
  std::string text = ReadTextFile(file, "");
  // A document file under this number that belongs to another record is ignored, and the form
  // starts with a new number.
  if (!existing.empty() && !text.empty() && !DocumentBelongsTo(text, r.ID)) {
    existing.clear();
    text.clear();
  }
  TParameters p = ReadTemplateParameters(text);
  s.existingNumber = existing;
  if (!existing.empty()) {
    s.number = existing;
  } else {
    // A new contract takes the next number in the contract folder's sequence.
    s.number = NextSequenceNumber(DocumentFolder(TDocumentKind::Contract));
  }
  // Record time and duration are added as minutes, at 1440 to a day, so time 510 gives 8:30.
  const TDateTime takeOver = RecordDate(r) + r.time / 1440.0;
  // A negative duration counts as zero.
  const TDateTime finish = takeOver + (r.duration > 0 ? r.duration : 0) / 1440.0;
  try {
    if (!existing.empty()) {
      s.expectedWorkPrice = GetParameterValue(p, "%EXPECTED_WORK_PRICE%", "", false);
      s.expectedMatPrice = GetParameterValue(p, "%EXPECTED_MAT_PRICE%", "", false);
    } else {
      s.expectedWorkPrice = MoneyText(r.priceWrk);
      s.expectedMatPrice = MoneyText(r.priceMat);
    }
    s.overtaken = ReadMoment(p, "%OVERTAKE_DATE%", takeOver);
    // Without a stored finish, the record's duration is added to the stored takeover: takeover
    // 9:00 and duration 120 give 11:00.
    s.expectedFinish = ReadMoment(p, "%EXPECTED_FINISH%", s.overtaken + (finish - takeOver));
    s.vehicleState = TextWithLineBreaks(GetParameterValue(p, "%VEHICLE_STATE%", "", false));
    s.equipment = TextWithLineBreaks(GetParameterValue(p, "%VEHICLE_EQUIPMENT%", "", false));
    s.comment = TextWithLineBreaks(GetParameterValue(p, "%COMMENT%", "", false));
    s.failureDescription = FailureDescriptionText(GetParameterValue(p, "%FAILURE_DESCRIPTION%", "", true));
    // The single total is read only when neither separate price is stored.
    if (s.expectedWorkPrice.empty() && s.expectedMatPrice.empty())
      s.expectedPrice = GetParameterValue(p, "%EXPECTED_PRICE%", "", false);
  } catch (const EConvertError& e) {
    ReportDamagedDocument(file, e.what());
    TContractFormState fresh;
    fresh.existingNumber = s.existingNumber;
    fresh.number = s.number;
    fresh.overtaken = takeOver;
    fresh.expectedFinish = finish;
    fresh.expectedWorkPrice = MoneyText(r.priceWrk);
    fresh.expectedMatPrice = MoneyText(r.priceMat);
    s = fresh;
  }
  return s;
}

// The separate price fields show only when no single total is set.
bool PriceFieldsVisible(const TContractFormState& s) { return s.expectedPrice.empty(); }

TDocumentInfo ContractDocumentInfo(const TContractFormState& s, const Tautomobil& vehicle,
                                   const TContactRecord& customer, const Tzaznam& record) {
  TDocumentInfo info;
  LoadDocumentInfo(info, "");
  const TConfig& c = Config();
  // No tax is added unless the configuration says tax is paid. A record flagged for no labour VAT
  // is taxed only on material.
  const double rate = c.taxpaid ? c.taxrate : 0;
  const double labourRate = (record.db.flags & kFlagNoLaborVAT) != 0 ? 0 : rate;
  std::string work = s.expectedWorkPrice, material = s.expectedMatPrice, total = s.expectedPrice;
  double withTax = 0;
  if (!total.empty()) {
    // A total typed as one sum is taxed at the document's rate.
    work.clear();
    material.clear();
    withTax = TypedPrice(total) * (1 + rate / 100);
  } else {
    total = MoneyText(TypedPrice(work) + TypedPrice(material));
    // For example, work 1000, material 500, rate 21 and the no-labour-VAT flag give a total of
    // 1500 and, with tax, 1000 + 605 = 1605.
    withTax = TypedPrice(work) * (1 + labourRate / 100) + TypedPrice(material) * (1 + rate / 100);
  }
  TParameters& p = info.Parameters;
  AddParameter(p, "%OVERTAKE_DATE%", DocDateTimeText(s.overtaken), 0);
  AddParameter(p, "%EXPECTED_FINISH%", DocDateTimeText(s.expectedFinish), 0);
  AddParameter(p, "%VEHICLE_STATE%", s.vehicleState, 0);
  AddParameter(p, "%VEHICLE_EQUIPMENT%", s.equipment, 0);
  AddParameter(p, "%COMMENT%", s.comment, 0);
  // Stored raw because it is already HTML-encoded, with "<br/>" line breaks.
  AddParameter(p, "%FAILURE_DESCRIPTION%", FailureDescriptionHtml(s.failureDescription), pfRaw);
  AddParameter(p, "%EXPECTED_WORK_PRICE%", work, 0);
  AddParameter(p, "%EXPECTED_MAT_PRICE%", material, 0);
  AddParameter(p, "%EXPECTED_PRICE%", total, 0);
  AddParameter(p, "%EXPECTED_PRICE_TAX%", MoneyText(withTax), 0);
  info.DocumentNumber = s.number;
  info.DocumentDate = Now();
  info.Label = JobLabel(vehicle, customer, record);
  return info;
}

bool CreateContractDocument(const TContractFormState& s, const S_FileName& output, const Tautomobil& vehicle,
                            const TContactRecord& customer, const Tzaznam& record) {
  return BuildStoredDocument(ContractTemplates(), ContractDocumentInfo(s, vehicle, customer, record), vehicle, customer,
                             record, output);
}

std::string UnreadableContractPrice(const TContractFormState& s) {
  double value = 0;
  // Only the total is checked when it is set. Otherwise material is checked before work, and the
  // caption of the first unreadable field comes back.
  if (!s.expectedPrice.empty()) return ReadDocumentAmount(s.expectedPrice, value) ? "" : kTotalPriceCaption;
  if (!ReadDocumentAmount(s.expectedMatPrice, value)) return kMaterialPriceCaption;
  if (!ReadDocumentAmount(s.expectedWorkPrice, value)) return kWorkPriceCaption;
  return "";
}

TIssueResult IssueContract(const TContractFormState& s, const Tautomobil& vehicle, const TContactRecord& customer,
                           Tzaznam& record, bool show) {
  // Nothing is written when a price cannot be read, and an empty result is returned.
  if (const std::string caption = UnreadableContractPrice(s); !caption.empty()) {
    ShowMessage("Chyba", "Nesprávná hodnota \"" + caption + "\"", TMsgIcon::Warning);
    return TIssueResult{};
  }
  // The lambda holds references to the arguments, so it is only valid during this call.
  return IssueNumberedDocument(
      TDocumentKind::Contract, s.number,
      "Zakázkový list s číslem " + s.number + " již existuje. Chcete jej opravdu přepsat?", record, show,
      [&](const S_FileName& output) { return CreateContractDocument(s, output, vehicle, customer, record); });
}
