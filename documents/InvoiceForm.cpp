/*
 * Drives the invoice dialog for a record. OpenInvoiceForm builds a TInvoiceFormState from the
 * record's existing invoice document, or else from the template's defaults and the next free
 * number. The dialog then edits that state through ApplyPaymentRule and UseBankAccount, and
 * IssueInvoice validates it and writes the document. InvoiceDocumentInfo turns the state into the
 * TDocumentInfo and placeholder parameters that CreateInvoiceDocument hands to
 * BuildStoredDocument. Invoice type 0 is the full invoice and type 1 the simplified one; each has
 * its own folder and number sequence.
 */
#include "documents/InvoiceForm.h"

#include <algorithm>

#include "documents/DocumentBuilder.h"
#include "documents/DocumentPictures.h"
#include "documents/DocumentStore.h"
#include "documents/PdfConversion.h"
#include "documents/SupplierCheck.h"
#include "documents/ValueFormats.h"
#include "settings/Config.h"
#include "storage/FileSystemSetup.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/TextFiles.h"

namespace {

const char* const kInvoicePageTemplate = "templates\\invoice.html";

// The template's defaults (its blocks), or the plain defaults when even the
// template cannot be read.
void LoadTemplateDefaults(TDocumentInfo& info) {
  try {
    LoadDocumentInfo(info, ReadTextFile(VirtualFile(kInvoicePageTemplate), ""));
  } catch (const EConvertError&) {
    // LoadDocumentInfo is given empty text, so the info still gets the plain defaults.
    LoadDocumentInfo(info, "");
  }
}

}  // namespace

std::string InvoiceCaption(int type) {
  // Called only for its check of the type; the result is discarded.
  InvoiceKind(type);
  return type == 0 ? "Vytvořit fakturu" : "Vytvořit zjednodušený daňový doklad";
}

TInvoiceFormState OpenInvoiceForm(const Tzaznam& record, int type) {
  TInvoiceFormState s;
  const TDocumentKind kind = InvoiceKind(type);
  s.type = type;
  s.caption = InvoiceCaption(type);
  // Only the full invoice may be proforma; this is applied again after reopening, so a stored flag
  // cannot make a simplified document proforma.
  s.proformaAllowed = type == 0;

  std::string existing = RecordDocumentNumber(record.db, kind);
  const S_FileName file = DocumentFileName(existing, kind);
  const std::string text = ReadTextFile(file, "");
  // A number whose document was made for another record, or whose document
  // is gone, is not this record's: the next number is proposed (the old one
  // may still be typed).
  if (!existing.empty() && (text.empty() || !DocumentBelongsTo(text, record.db.ID))) existing.clear();

  TDocumentInfo info;
  bool reopened = false;
  if (!existing.empty() && !text.empty()) {
    try {
      LoadDocumentInfo(info, text);
      const TParameters& p = info.Parameters;
      s.proforma = GetParameterValue(p, "%PROFORM_INVOICE%", "0", false) == "1";
      s.includeVehicleInfo = GetParameterValue(p, "%INCLUDE_VEHICLE_INFO%", "1", false) == "1";
      s.includeSignature = GetParameterValue(p, "%INCLUDE_SIGNATURE%", "1", false) == "1";
      s.orderNumber = GetParameterValue(p, "%ORDER_NUMBER%", "", false);
      s.variableSymbol = info.TransactionId;
      s.feePct = MoneyText(info.TransactionFeePct);
      s.fee = MoneyText(info.TransactionFee);
      // A stored size that is not in kInvoiceFontSizes leaves the state's own default size.
      for (int size : kInvoiceFontSizes)
        if (size == info.FontSize) s.fontSize = size;
      reopened = true;
    } catch (const EConvertError& e) {
      // A document that cannot be parsed is reported and then treated as absent: reopened stays
      // false, so the template defaults below apply.
      ReportDamagedDocument(file, e.what());
    }
  }
  if (!reopened) {
    LoadTemplateDefaults(info);
    s.proforma = false;
    s.includeVehicleInfo = true;
    s.includeSignature = true;
    s.orderNumber.clear();
    s.feePct = "0";
    s.fee = "0";
  }
  if (!s.proformaAllowed) s.proforma = false;

  s.signatureEnabled = SignaturePictureAvailable();
  if (!s.signatureEnabled) s.includeSignature = false;

  // Kept as text; IssueInvoice refuses it unless IsInteger accepts it.
  s.itemsPerPage = GetParameterValue(info.Parameters, "%MAX_ITEMS_PER_PAGE%", "20", true);

  s.existingNumber = existing;
  if (!existing.empty()) {
    s.number = existing;
    // A reopened document without a variable symbol takes its number as one.
    if (s.variableSymbol.empty()) s.variableSymbol = existing;
  } else {
    // A new number takes today's year and the type's folder, so full and simplified invoices count
    // separately.
    s.number = NextDocumentNumber(InvoiceFolder(type), DecodeDate(Today()).year);
    s.variableSymbol = s.number;
  }

  s.bank = info.BankName;
  s.accountNr = info.AccountNumber;
  s.iban = info.Iban;
  s.paymentMethod = info.PaymentMethod;
  s.dateCreated = info.DocumentDate;
  s.dateMaturity = info.PayDate;
  // Maturity is recomputed from the creation date, overriding the PayDate just read: a transfer
  // gets dateCreated + 14, and any other method gets dateCreated itself.
  ApplyPaymentRule(s);
  return s;
}

void ApplyPaymentRule(TInvoiceFormState& s) {
  s.dateMaturity = s.paymentMethod == pmTransfer ? s.dateCreated + 14 : s.dateCreated;
}

bool BankFieldsVisible(const TInvoiceFormState& s) { return s.paymentMethod == pmTransfer; }

void UseBankAccount(TInvoiceFormState& s, int account) {
  // Only the four configured accounts 0 to 3 are used; any other index leaves the bank fields
  // unchanged.
  if (account < 0 || account > 3) return;
  const TConfig& c = Config();
  s.bank = c.bankName[account];
  s.accountNr = c.accountNr[account];
  s.iban = c.iban[account];
}

TDocumentInfo InvoiceDocumentInfo(const TInvoiceFormState& s, const Tautomobil& vehicle,
                                  const TContactRecord& customer, const Tzaznam& record) {
  const TConfig& c = Config();
  TDocumentInfo info;
  // Starts from the defaults of empty text, not from the template file; the state's values then
  // overwrite them.
  LoadDocumentInfo(info, "");
  info.DocumentNumber = s.number;
  info.Label = InvoiceLabel(vehicle, customer, record);
  info.DocumentDate = s.dateCreated;
  info.PayDate = s.dateMaturity;
  info.BankName = s.bank;
  info.AccountNumber = s.accountNr;
  info.Iban = s.iban;
  info.TransactionId = s.variableSymbol;
  double feePct = 0, fee = 0;  // IssueInvoice refuses what cannot be read
  ReadDocumentAmount(s.feePct, feePct);
  ReadDocumentAmount(s.fee, fee);
  // Values are clamped, not refused: a fee of 150 % becomes 100, and a fixed fee of 20000 becomes
  // 10000.
  info.TransactionFeePct = static_cast<float>(std::clamp(feePct, 0.0, 100.0));
  info.TransactionFee = static_cast<float>(std::clamp(fee, 0.0, 10000.0));
  info.FontSize = std::clamp(s.fontSize, 5, 30);
  // ParseInteger's fallback is -1, the lower end of the clamp; 100000 becomes 65535.
  long long perPage = ParseInteger(s.itemsPerPage, -1);
  info.MaxItemsPerPage = static_cast<int>(std::clamp<long long>(perPage, -1, 65535));
  // Any payment method other than transfer or card is written as cash.
  info.PaymentMethod = s.paymentMethod == pmTransfer ? pmTransfer : s.paymentMethod == pmCard ? pmCard : pmCash;

  TParameters& p = info.Parameters;
  // A simplified invoice always carries %PROFORM_INVOICE% "0", whatever the state's proforma flag.
  if (s.type == 1) {
    AddParameter(p, "%INVOICE_TYPE%", c.simpleinvoicename, pfUnmarked);
    AddParameter(p, "%PROFORM_INVOICE%", "0", 0);
  } else {
    AddParameter(p, "%INVOICE_TYPE%", s.proforma ? c.proforminvoicename : c.invoicename, pfUnmarked);
    AddParameter(p, "%PROFORM_INVOICE%", s.proforma ? "1" : "0", 0);
  }
  AddParameter(p, "%INCLUDE_VEHICLE_INFO%", s.includeVehicleInfo ? "1" : "0", 0);
  AddParameter(p, "%VEHICLE_CLASS%", ClassText(s.includeVehicleInfo), pfRaw | pfUnmarked);
  AddParameter(p, "%INCLUDE_SIGNATURE%", s.includeSignature ? "1" : "0", 0);
  AddParameter(p, "%ORDER_NUMBER%", s.orderNumber, 0);
  AddParameter(p, "%ORDER_CLASS%", ClassText(!s.orderNumber.empty()), pfRaw | pfUnmarked);
  return info;
}

bool CreateInvoiceDocument(const TInvoiceFormState& state, const S_FileName& output, const Tautomobil& vehicle,
                           const TContactRecord& customer, const Tzaznam& record) {
  return BuildStoredDocument(InvoiceTemplates(), InvoiceDocumentInfo(state, vehicle, customer, record), vehicle,
                             customer, record, output);
}

TIssueResult IssueInvoice(const TInvoiceFormState& s, const Tautomobil& vehicle, const TContactRecord& customer,
                          Tzaznam& record, bool show) {
  TIssueResult result;
  const TDocumentKind kind = InvoiceKind(s.type);
  // The checks run in this order: items per page, both fees, then supplier data. The first failure
  // shows its message and returns the untouched result, so nothing is written.
  if (!IsInteger(s.itemsPerPage)) {
    ShowMessage("Chyba", "Nesprávná hodnota \"Položek na stránku\"", TMsgIcon::Warning);
    return result;
  }
  double amount = 0;
  // amount is only scratch space for the check; InvoiceDocumentInfo reads both texts again.
  for (const auto& [text, caption] : {std::pair{&s.feePct, kFeePctCaption}, std::pair{&s.fee, kFixedFeeCaption}}) {
    if (!ReadDocumentAmount(*text, amount)) {
      ShowMessage("Chyba", std::string("Nesprávná hodnota \"") + caption + "\"", TMsgIcon::Warning);
      return result;
    }
  }
  if (!ConfirmSupplierData(s.paymentMethod == pmTransfer, s.accountNr)) return result;
  S_FileName output = PrepareOutput(kind, s.number, "Doklad s číslem " + s.number + " již existuje. Chcete jej opravdu přepsat?");
  // An empty name from PrepareOutput stops the issue before anything is built.
  if (output.name.empty()) return result;
  if (!CreateInvoiceDocument(s, output, vehicle, customer, record)) return result;
  result.done = true;
  result.document = output;
  // Only a changed number touches the record; recordChanged reports that the record's document
  // number was set.
  if (s.number != s.existingNumber) {
    result.recordChanged = true;
    SetRecordDocumentNumber(record.db, kind, s.number);
    if (!s.existingNumber.empty() &&
        AskYesNo("Dotaz", "Chcete smazat původní fakturu \"" + s.existingNumber + "\"?", false)) {
      // The old document is looked up again; if it is already gone, its empty name skips the
      // delete.
      S_FileName old = DocumentFileName(s.existingNumber, kind);
      if (!old.name.empty() && !DeleteDocumentFiles(old))
        ShowMessage("Chyba", "Původní doklad \"" + old.RealPath() + "\" se nepodařilo smazat.", TMsgIcon::Error);
    }
  }
  if (show) ShowDocument(output);
  return result;
}
