/*
 * Shared steps for issuing stored documents: one-line labels built from a record, its vehicle and
 * its customer; reading and setting the record's number field for each document kind; and the
 * checks and messages around writing a file. IssueNumberedDocument drives the flow. Supplier data
 * is confirmed first. PrepareOutput then checks the number, makes the folder and asks before
 * overwriting. The caller's create callback writes the file, and only then is the number put into
 * the record. Failures found here are reported through ShowMessage and come back as an empty file
 * name, false or a result that is not done.
 */
#include "documents/DocumentIssue.h"

#include "documents/DocumentInfo.h"
#include "documents/PdfConversion.h"
#include "documents/SupplierCheck.h"
#include "documents/TemplateProcessor.h"
#include "settings/Config.h"
#include "storage/Activities.h"
#include "storage/Codec.h"
#include "storage/Coding.h"
#include "storage/FileSystemSetup.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "storage/TextUtils.h"

namespace {

// Each part is cut to 255 characters before joining, which bounds each field's share of the label.
std::string VehiclePart(const Tautomobil& v) {
  return TruncateChars(v.manufacturer, 255) + " " + TruncateChars(v.model, 255) + " (" + TruncateChars(v.tag, 255) +
         "); ";
}

}  // namespace

std::string ActivitiesLabelText(const Tzaznam& record) {
  std::string text;
  TActRecordList items;
  // A description that decodes as an activity list contributes only its items of the activity
  // type, trimmed. Any other description goes through FormatActivities with the configured VAT
  // settings and "; " as separator.
  if (DecodeActivities(record.description, items)) {
    for (const TActRecord& a : items)
      if (a.itemType == kItemActivity) text += TrimBlanks(a.text) + "; ";
  } else {
    const TConfig& c = Config();
    text = FormatActivities(record.db.kind, record.db.flags, record.description, -1, "", "; ", '\0',
                            TVatSettings{c.taxpaid, c.taxrate});
  }
  // Multi-line texts are flattened so the label stays on one line; e.g. "A\r\nB; " becomes "A, B;
  // ".
  return ReplaceAll(text, "\r\n", ", ");
}

std::string InvoiceLabel(const Tautomobil& vehicle, const TContactRecord& customer, const Tzaznam& record) {
  std::string label = VehiclePart(vehicle) + CustomerDisplayName(customer) + "; " + ActivitiesLabelText(record);
  // The length test counts UTF-8 characters, not bytes. Escaping happens after cutting, so an
  // entity is never split, but the escaped text may be longer than 80 characters.
  if (Utf8Length(label) > 80) label = TruncateChars(label, 77) + "...";
  return EncodeHtml(label);
}

std::string JobLabel(const Tautomobil& vehicle, const TContactRecord& customer, const Tzaznam& record) {
  return EncodeHtml(VehiclePart(vehicle) + customer.surname + ", " + customer.firstName + "; " +
                    ActivitiesLabelText(record));
}

std::string RecordDocumentNumber(const TzaznamDb& r, TDocumentKind kind) {
  switch (kind) {
    case TDocumentKind::Invoice: return NumberOrText(r.invoiceNr, r.invoiceNrText);
    case TDocumentKind::SimpleInvoice: return NumberOrText(r.simpleInvoiceNr, r.simpleInvoiceNrText);
    case TDocumentKind::Contract: return NumberOrText(r.contractNr, r.contractNrText);
    case TDocumentKind::Receipt: return NumberOrText(r.receiptNr, r.receiptNrText);
  }
  return "";
}

// Returns a reference into r, so r must outlive the result. An enum value outside the four kinds
// falls back to the invoice field.
const std::string& RecordDocumentNumberText(const TzaznamDb& r, TDocumentKind kind) {
  switch (kind) {
    case TDocumentKind::Invoice: return r.invoiceNrText;
    case TDocumentKind::SimpleInvoice: return r.simpleInvoiceNrText;
    case TDocumentKind::Contract: return r.contractNrText;
    case TDocumentKind::Receipt: return r.receiptNrText;
  }
  return r.invoiceNrText;
}

// The numeric field is set to -1, so only the text field carries the number. A number longer than
// kMaxDocumentNumber characters is cut.
void SetRecordDocumentNumber(TzaznamDb& r, TDocumentKind kind, const std::string& number) {
  std::string text = TruncateChars(number, kMaxDocumentNumber);
  switch (kind) {
    case TDocumentKind::Invoice: r.invoiceNr = -1, r.invoiceNrText = text; break;
    case TDocumentKind::SimpleInvoice: r.simpleInvoiceNr = -1, r.simpleInvoiceNrText = text; break;
    case TDocumentKind::Contract: r.contractNr = -1, r.contractNrText = text; break;
    case TDocumentKind::Receipt: r.receiptNr = -1, r.receiptNrText = text; break;
  }
}

bool DocumentBelongsTo(const std::string& documentText, int32_t recordId) {
  int32_t id = ParameterId(ReadTemplateParameters(documentText), "%REC_ID%");
  return id == -1 || id == recordId;
}

S_FileName PrepareOutput(TDocumentKind kind, const std::string& number, const std::string& overwriteQuestion) {
  // An empty virtual name is the signal to stay open; IssueNumberedDocument tests
  // output.name.empty().
  S_FileName none = VirtualFile("");
  std::string problem = DocumentNumberProblem(number);
  if (!problem.empty()) {
    ShowMessage("Chyba", problem, TMsgIcon::Warning);
    return none;
  }
  const std::string folder = DocumentFolder(kind);
  if (!GetVirtualFS().ForceDirectories(folder + "\\")) {
    ShowMessage("Chyba", "Nelze vytvořit složku \"" + GetVirtualFS().GetRealPath(folder + "\\") + "\".",
                TMsgIcon::Error);
    return none;
  }
  S_FileName output = StoredDocument(kind, number);
  // The overwrite question defaults to No, so only an explicit Yes lets an existing file be
  // replaced.
  if (GetVirtualFS().FileOrDirExists(output.name, fdFile) &&
      ShowMessage("Upozornění", overwriteQuestion, TMsgIcon::Warning, mbYesNo, TMsgAnswer::No) != TMsgAnswer::Yes)
    return none;
  return output;
}

bool BuildStoredDocument(const TTemplateSet& t, const TDocumentInfo& info, const Tautomobil& vehicle,
                         const TContactRecord& customer, const Tzaznam& record, const S_FileName& output) {
  const TBuiltDocument document = BuildDocumentText(t, record, customer, vehicle, info);
  // This check runs before WriteDocument, so nothing is written and an existing file of that name
  // stays as it was.
  if (!document.unreadableTemplate.empty()) {
    LogError("Template unreadable: " + document.unreadableTemplate, false);
    ShowMessage("Chyba",
                "Šablonu \"" + document.unreadableTemplate +
                    "\" nelze načíst nebo je prázdná. Doklad nebyl vytvořen a uložené doklady zůstaly beze změny.",
                TMsgIcon::Error);
    return false;
  }
  // A missing QR payment does not fail the issue: the file is kept and true is returned after the
  // warning.
  if (WriteDocument(document, output)) {
    if (!document.missingQr.empty())
      ShowMessage("Upozornění",
                  "Doklad \"" + output.RealPath() + "\" byl uložen bez QR platby: " + document.missingQr + ".",
                  TMsgIcon::Warning);
    return true;
  }
  ShowMessage("Chyba", "Ukládání souboru \"" + output.RealPath() + "\" selhalo.", TMsgIcon::Error);
  return false;
}

TIssueResult IssueNumberedDocument(TDocumentKind kind, const std::string& number,
                                   const std::string& overwriteQuestion, Tzaznam& record, bool show,
                                   const std::function<bool(const S_FileName& output)>& create) {
  TIssueResult result;
  // A receipt prints no phone, e-mail or WWW of the workshop.
  if (!ConfirmSupplierData(false, "", kind != TDocumentKind::Receipt)) return result;
  // The supplier check comes first, so the user can stop before any folder or file is touched.
  S_FileName output = PrepareOutput(kind, number, overwriteQuestion);
  if (output.name.empty() || !create(output)) return result;
  result.done = true;
  result.document = output;
  // The record changes only after create succeeded. Because the number is compared with the text
  // field, a record whose text field is empty is also marked changed and gets the text form.
  if (number != RecordDocumentNumberText(record.db, kind)) {
    result.recordChanged = true;
    SetRecordDocumentNumber(record.db, kind, number);
  }
  if (show) ShowDocument(output);
  return result;
}

void ReportDamagedDocument(const S_FileName& file, const std::string& what) {
  // The log entry and the message both carry the real path, and the caller goes on with defaults
  // afterwards.
  LogError("Damaged document " + file.RealPath() + ": " + what, false);
  ShowMessage("Chyba",
              "Uložený doklad \"" + file.RealPath() + "\" je poškozený (" + what +
                  "). Okno použije výchozí hodnoty.",
              TMsgIcon::Error);
}
