/*
 * Sends or saves service records in the exchange format in one of three ways: uploading the file
 * to the web service and mailing its address, writing it to a chosen file, or handing it to the
 * mail program as an attachment. Each way builds the document from a TServiceBookView and refuses
 * records that have no ID or global ID yet. Mail texts come from the configured body, with %URL
 * and the vehicle placeholders replaced. Failures are shown to the user in Czech before the result
 * code is returned.
 */
#include "exchange/SendRecords.h"

#include "exchange/ExchangeExport.h"
#include "exchange/IdentityHash.h"
#include "exchange/WebService.h"
#include "exchange/XmlDocument.h"
#include "servicebook/MailPlaceholders.h"
#include "settings/Config.h"
#include "settings/Desktop.h"
#include "storage/File.h"
#include "storage/FileSystemSetup.h"
#include "storage/Notifier.h"
#include "storage/TextUtils.h"

std::string SendRecordsMailText(const std::string& text, const std::string& downloadAddress,
                                const Tautomobil& vehicle) {
  return ReplaceProgramUrl(ReplaceVehiclePlaceholders(ReplaceAll(text, "%URL", downloadAddress), vehicle));
}

namespace {

// The exchange document of `what`; false, said in Czech, when the XML
// library cannot be loaded.
bool ExchangeDocument(const TExchangeExport& what, std::string& document) {
  // Only EXmlError is caught here; the message is shown at this point, so callers just return
  // their failure code.
  try {
    document = BuildExchangeDocument(what);
    return true;
  } catch (const EXmlError& e) {
    ShowError(std::string("Datový soubor nelze vytvořit: ") + e.what());
    return false;
  }
}

}  // namespace

const char* const kRecordNotSaved =
    "Záznam ještě není uložen v databázi, a proto jej nelze odeslat. Uložte prosím nejprve změny vozidla.";

TSendRecordResult SendRecordToOwner(const TServiceBookView& view, bool withOwner, bool withVehicle,
                                    TWebService& web, const TConfig& config) {
  // A missing record list counts as empty, so the index check below also covers a null list.
  const size_t count = view.records ? view.records->size() : 0;
  if (!view.vehicle || !view.owner || view.owner->email.empty() || view.selected < 0 ||
      static_cast<size_t>(view.selected) >= count)
    return TSendRecordResult::NothingToSend;
  const Tautomobil& vehicle = *view.vehicle;
  const Tzaznam& record = (*view.records)[static_cast<size_t>(view.selected)];
  // A record with ID < 0 or no global ID has not been stored yet, so it has no global ID a
  // receiver could match.
  if (record.db.ID < 0 || record.db.globalId.empty()) {
    ShowMessage("Upozornění", kRecordNotSaved, TMsgIcon::Warning);
    return TSendRecordResult::NotSaved;
  }
  TExchangeExport what;
  what.vehicle = &vehicle;
  what.owner = view.owner;
  what.withOwner = withOwner;
  what.withVehicle = withVehicle;
  // Only the selected record goes into the file, paired with its row index.
  what.records = {{static_cast<size_t>(view.selected), &record}};
  std::string document;
  if (!ExchangeDocument(what, document)) return TSendRecordResult::UploadFailed;
  // An empty address means the upload failed.
  const std::string address = web.UploadFile(ExchangeFileName(vehicle), document);
  if (address.empty()) {
    ShowError("Nahrávání souboru na server selhalo.");
    return TSendRecordResult::UploadFailed;
  }
  const std::string body = SendRecordsMailText(config.sendRecordsBody, address, vehicle);
  if (!web.SendEmail(view.owner->email, config.sendRecordsSubject, body)) {
    // The file is on the server, but the owner will not hear of it.
    ShowError("Odeslání se nezdařilo");
    return TSendRecordResult::MailFailed;
  }
  // The mail program shows its own window; a message sent by the service
  // would otherwise go without a word.
  if (web.EmailMethod() != 0)
    ShowMessage("Informace", "Záznam byl odeslán na adresu " + view.owner->email + ".", TMsgIcon::Information);
  return TSendRecordResult::Sent;
}

bool WebServiceConfigured(const TConfig& config) {
  // The service counts as configured only when its address is not blank and differs from the
  // default in LoadDefaults; an untouched default therefore reads as not configured.
  const std::string address = TrimBlanks(config.webserviceurl);
  if (address.empty()) return false;
  TConfig preset;
  LoadDefaults(preset);
  return address != TrimBlanks(preset.webserviceurl);
}

std::string AttachedRecordsMailText(const std::string& text, const Tautomobil& vehicle) {
  const std::string kAttached =
      "Záznam(y) naleznete v přiloženém datovém souboru; jeho otevřením je uložíte do programu servisní knížky Garvel.";
  std::vector<std::string> lines;
  size_t start = 0;
  // Lines are split on CRLF only; "A\r\nB" gives two lines, and a trailing CRLF gives an empty
  // last line, which is kept and joined back.
  for (;;) {
    const size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  std::string out;
  bool first = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    // A line ending in ':' that is directly followed by a line holding only %URL is replaced by
    // the attachment sentence, and the %URL line is consumed; for example "Download here:"
    // followed by "%URL" becomes a single sentence.
    const bool leadsToAddress = i + 1 < lines.size() && TrimBlanks(lines[i + 1]) == "%URL" && !line.empty() &&
                                line.back() == ':';
    if (leadsToAddress) {
      line = kAttached;
      ++i;  // the address line goes with it
    } else if (TrimBlanks(line) == "%URL") {
      line = kAttached;
    } else {
      // Any other %URL, inside running text, becomes "(v příloze)".
      line = ReplaceAll(line, "%URL", "(v příloze)");
    }
    if (!first) out += "\r\n";
    first = false;
    out += line;
  }
  // Vehicle placeholders and the program URL are replaced only after the lines are joined back.
  return ReplaceProgramUrl(ReplaceVehiclePlaceholders(out, vehicle));
}

bool BuildRecordsDocument(const TServiceBookView& view, bool allRecords, bool withOwner, bool withVehicle,
                          std::string& document) {
  const size_t count = view.records ? view.records->size() : 0;
  if (!view.vehicle || count == 0) return false;
  std::vector<size_t> chosen;
  if (allRecords) {
    // For all records, the indexes are taken in rowOrder's order, and any index beyond the list is
    // skipped.
    for (size_t index : view.rowOrder)
      if (index < count) chosen.push_back(index);
  } else if (view.selected >= 0 && static_cast<size_t>(view.selected) < count) {
    chosen.push_back(static_cast<size_t>(view.selected));
  }
  if (chosen.empty()) return false;
  TExchangeExport what;
  what.vehicle = view.vehicle;
  what.owner = view.owner;
  what.withOwner = withOwner;
  what.withVehicle = withVehicle;
  for (size_t index : chosen) {
    const Tzaznam& record = (*view.records)[index];
    // One unsaved record cancels the whole document after a single warning.
    if (record.db.ID < 0 || record.db.globalId.empty()) {
      ShowMessage("Upozornění", kRecordNotSaved, TMsgIcon::Warning);
      return false;
    }
    what.records.emplace_back(index, &record);
  }
  return ExchangeDocument(what, document);
}

bool SaveRecordsFile(const TServiceBookView& view, bool allRecords, bool withOwner, bool withVehicle,
                     const std::string& path) {
  std::string document;
  // An empty path writes nothing and returns false without a message.
  if (path.empty() || !BuildRecordsDocument(view, allRecords, withOwner, withVehicle, document)) return false;
  if (!ReplaceWholeFile(path, document)) {
    ShowError("Soubor \"" + path + "\" nelze zapsat.");
    return false;
  }
  return true;
}

TSendRecordResult MailRecordAsAttachment(const TServiceBookView& view, bool withOwner, bool withVehicle,
                                         const TConfig& config) {
  if (!view.vehicle || !view.owner || view.owner->email.empty()) return TSendRecordResult::NothingToSend;
  std::string document;
  if (!BuildRecordsDocument(view, false, withOwner, withVehicle, document)) {
    // The cause is inferred afterwards: an unsaved selected record, whose warning
    // BuildRecordsDocument has already shown, gives NotSaved; every other failure gives
    // NothingToSend.
    const bool unsaved = view.records && view.selected >= 0 &&
                         static_cast<size_t>(view.selected) < view.records->size() &&
                         (*view.records)[static_cast<size_t>(view.selected)].db.ID < 0;
    return unsaved ? TSendRecordResult::NotSaved : TSendRecordResult::NothingToSend;
  }
  // The file goes into the virtual folder "odeslane\", which is created if needed, under the
  // vehicle's file name; a later send for the same make and model replaces it.
  const std::string folder = "odeslane\\";
  GetVirtualFS().ForceDirectories(folder);
  const std::string path = GetVirtualFS().GetRealPath(folder + ExchangeFileName(*view.vehicle));
  if (!ReplaceWholeFile(path, document)) {
    ShowError("Soubor \"" + path + "\" nelze zapsat.");
    return TSendRecordResult::UploadFailed;
  }
  const std::string body = AttachedRecordsMailText(config.sendRecordsBody, *view.vehicle);
  // On failure the file stays on disk, and the message tells the user where to find it.
  if (!GetDesktop().ComposeEmailWithAttachment(view.owner->email, config.sendRecordsSubject, body, path)) {
    ShowError("Poštovní program se nepodařilo spustit. Datový soubor je uložen v \"" + path +
              "\"; můžete jej majiteli poslat sami.");
    return TSendRecordResult::MailFailed;
  }
  return TSendRecordResult::Sent;
}
