/*
 * Handles the reminder rows. Ignoring a row turns a plan into a plan without warning, either
 * through the vehicle's open records window or directly in the store, and the calendar is told of
 * store writes. Sending mails the owner a body built from placeholders and then ignores the rows
 * that went out. The batch functions open one calendar link, call EndBatch on it once at the end,
 * and gather the outcomes into reports that the Report functions turn into one message per kind of
 * problem.
 */
#include "servicebook/ReminderActions.h"

#include <algorithm>
#include <memory>

#include "catalogues/ContactRecord.h"
#include "catalogues/Contacts.h"
#include "servicebook/MailPlaceholders.h"
#include "storage/CalendarLink.h"
#include "storage/CarDb.h"
#include "storage/DateText.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/RecDb.h"
#include "storage/TextUtils.h"

namespace {

// A plan that was handled leaves the reminders for good.
bool MarkHandled(Tzaznam& record) {
  // Only a plan changes. Any other kind, including one already without warning, returns false so
  // the caller knows nothing is left to write.
  if (record.db.kind != kKindPlan) return false;
  record.db.kind = kKindPlanNoWarn;
  return true;
}

TIgnoreResult IgnoreInWindow(const TReminderRow& row, const TReminderServices& services) {
  // Without a window service the row is refused and stays in the list.
  if (!services.changeOpenWindowRecord) return TIgnoreResult::Refused;
  const bool taken =
      services.changeOpenWindowRecord(row.vehicleID, row.recordID, [](Tzaznam& record) { MarkHandled(record); });
  return taken ? TIgnoreResult::Done : TIgnoreResult::Refused;
}

// The calendar link is the caller's, so that a batch opens it once and ends
// its batch once.
TIgnoreResult IgnoreInStore(TCustomRecDb& records, const TReminderRow& row, ICalendarLink& calendar) {
  // A record erased meanwhile (its ID is never issued again) is simply gone.
  if (records.GetIndexForID(row.recordID) < 0) return TIgnoreResult::Done;
  Tzaznam record;
  if (!records.LoadCarRecord(row.recordID, record)) return TIgnoreResult::Unreadable;
  // A record that now belongs to another vehicle no longer backs this row, so the row simply goes
  // away.
  if (record.db.carID != row.vehicleID) return TIgnoreResult::Done;
  if (!MarkHandled(record)) return TIgnoreResult::Done;  // changed meanwhile: nothing left to ignore
  // Only the kind changes: the texts stay where they are.
  if (!records.SaveCarRecordFields(record)) return TIgnoreResult::Failed;  // reported by the store
  // The calendar hears of the change only after the save has succeeded.
  calendar.SendEvent(record);
  LogTrace(1, "Car ID#" + DotInteger(row.vehicleID) + ": reminder ignored, record ID#" +
                  DotInteger(row.recordID) + " set to PLAN_NOWARN");
  return TIgnoreResult::Done;
}

TIgnoreResult IgnoreOne(TCustomRecDb& records, const TReminderRow& row, const TReminderServices& services,
                        ICalendarLink& calendar) {
  // Orders and unpaid jobs stay as they are and come back at the next scan.
  if (row.kind != kKindPlan) return TIgnoreResult::Done;
  // When the vehicle's records window is open, the change goes through that window; otherwise it
  // is written to the store.
  if (services.isVehicleWindowOpen && services.isVehicleWindowOpen(row.vehicleID)) return IgnoreInWindow(row, services);
  return IgnoreInStore(records, row, calendar);
}

std::string CustomerLine(const TContactRecord& owner) {
  return CustomerDisplayName(owner) + " tel. " + owner.phones;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  // Every line ends with a line break, the last one included.
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

}  // namespace

std::string ReminderMailText(const std::string& text, const Tzaznam& record, const Tautomobil& vehicle,
                             const TVatSettings& vat) {
  std::string body =
      ReplaceAll(text, "%TEXT", ActivitiesDescriptionText(record.db.kind, record.db.flags, record.description, vat));
  // A negative km reading means the km does not matter, so the text says "/nezáleží/".
  body = ReplaceAll(std::move(body), "%KM", record.db.km < 0 ? std::string("/nezáleží/") : DotInteger(record.db.km));
  body = ReplaceAll(std::move(body), "%DATUM", DateText(RecordDate(record.db)));
  body = ReplaceVehiclePlaceholders(std::move(body), vehicle);
  return ReplaceProgramUrl(std::move(body));
}

TIgnoreResult IgnoreReminder(TCustomRecDb& records, const TReminderRow& row, const TReminderServices& services) {
  // A single row opens its own calendar link and ends that link's batch.
  std::unique_ptr<ICalendarLink> calendar = OpenCalendarLink(records.ServerConnection());
  const TIgnoreResult result = IgnoreOne(records, row, services, *calendar);
  calendar->EndBatch();
  return result;
}

TIgnoreReport IgnoreReminders(TCustomRecDb& records, const std::vector<TReminderRow>& rows,
                              const std::vector<size_t>& marked, const TReminderServices& services,
                              const TIgnoreProgress& progress) {
  TIgnoreReport report;
  // Keeps each vehicle once: two refused rows of the same vehicle give one line.
  auto note = [](std::vector<std::string>& list, const std::string& vehicle) {
    if (std::find(list.begin(), list.end(), vehicle) == list.end()) list.push_back(vehicle);
  };
  std::vector<size_t> valid;
  valid.reserve(marked.size());
  // Indices past the rows are dropped and not counted in `marked`.
  for (size_t i : marked)
    if (i < rows.size()) valid.push_back(i);
  report.marked = valid.size();
  // Often enough for a bar that moves, seldom enough that drawing it costs
  // nothing next to the writes.
  constexpr size_t kProgressStep = 32;
  std::unique_ptr<ICalendarLink> calendar = OpenCalendarLink(records.ServerConnection());
  for (size_t i : valid) {
    // Progress is asked before rows 0, 32, 64 and so on. With 70 valid rows it is asked at 0, 32
    // and 64, then told 70 after the loop. A false answer at 32 leaves rows 0..31 handled and the
    // rest untouched.
    if (progress && report.handled % kProgressStep == 0 && !progress(report.handled, valid.size())) {
      report.stopped = true;
      break;
    }
    const TIgnoreResult result = IgnoreOne(records, rows[i], services, *calendar);
    ++report.handled;
    switch (result) {
      case TIgnoreResult::Done: report.removed.push_back(i); break;
      case TIgnoreResult::Refused: note(report.refused, rows[i].vehicle); break;
      case TIgnoreResult::Unreadable: note(report.unreadable, rows[i].vehicle); break;
      case TIgnoreResult::Failed: report.writeFailed = true; break;
    }
    // The batch stops after a failed write, so the remaining rows are never tried.
    if (report.writeFailed) break;
  }
  // EndBatch runs even after a stop or a failed write, so the events already sent are closed off.
  calendar->EndBatch();
  // The last call comes only after a full pass, so the bar reaches the total.
  if (progress && !report.stopped && !report.writeFailed) progress(report.handled, valid.size());
  return report;
}

void ReportIgnoreProblems(const TIgnoreReport& report) {
  // The loop breaks on either condition, so at most one of them is set. The message counts the
  // handled rows against the marked ones.
  if (report.stopped || report.writeFailed)
    ShowMessage(report.stopped ? "Ignorovat" : "Chyba",
                std::string(report.stopped ? "Ignorování bylo přerušeno." : "Ignorování bylo zastaveno po chybě zápisu.") +
                    " Zpracováno " + DotInteger(static_cast<int64_t>(report.handled)) + " z " +
                    DotInteger(static_cast<int64_t>(report.marked)) +
                    " označených upozornění, ostatní zůstávají v seznamu.",
                report.stopped ? TMsgIcon::Information : TMsgIcon::Error);
  if (!report.refused.empty())
    ShowMessage("Upozornění",
                "Záznamy těchto vozidel jsou otevřené v okně záznamů, upozornění nelze změnit. Zavřete okno "
                "vozidla a akci opakujte.\n\n" + Lines(report.refused),
                TMsgIcon::Warning);
  if (!report.unreadable.empty())
    ShowMessage("Chyba",
                "Záznamy těchto vozidel se nepodařilo přečíst, upozornění zůstávají v seznamu.\n\n" +
                    Lines(report.unreadable),
                TMsgIcon::Error);
}

TSendOutcome SendReminder(const TReminderStores& stores, const TReminderRow& row, const TReminderMailSettings& mail,
                          const TReminderServices& services) {
  TSendOutcome outcome;
  Tautomobil vehicle;
  InitVehicle(vehicle);
  TContactRecord owner;
  InitContact(owner);
  Tzaznam record;
  const bool vehicleRead = stores.cars.LoadCar(row.vehicleID, vehicle);
  // The owner is read only when the vehicle was read, since the owner ID comes from the vehicle.
  const bool ownerRead = vehicleRead && LoadContact(stores.customers, vehicle.ownerID, owner);
  // Without a readable owner the line names the vehicle, so the user knows
  // whose address is missing.
  outcome.customerLine = ownerRead ? CustomerLine(owner) : row.customer + " (" + row.vehicle + ")";
  // Returning here keeps the default status NoAddress. This covers an unreadable owner or record,
  // a record of another vehicle, and an empty address.
  if (!ownerRead || !stores.records.LoadCarRecord(row.recordID, record) || record.db.carID != row.vehicleID ||
      TrimBlanks(owner.email).empty())
    return outcome;
  const std::string body = ReminderMailText(mail.text, record, vehicle, mail.vat);
  // Without a mail service the status is Failed.
  const bool sent = services.sendMail && services.sendMail(TrimBlanks(owner.email), mail.subject, body);
  outcome.status = sent ? TSendStatus::Sent : TSendStatus::Failed;
  if (sent) LogTrace(1, "Car ID#" + DotInteger(row.vehicleID) + ": reminder of record ID#" +
                            DotInteger(row.recordID) + " sent");
  return outcome;
}

TSendReport SendReminders(const TReminderStores& stores, const std::vector<TReminderRow>& rows,
                          const std::vector<size_t>& marked, const TReminderMailSettings& mail,
                          const TReminderServices& services) {
  TSendReport report;
  std::vector<size_t> sent;
  for (size_t i : marked) {
    if (i >= rows.size()) continue;
    TSendOutcome outcome = SendReminder(stores, rows[i], mail, services);
    switch (outcome.status) {
      case TSendStatus::Sent: sent.push_back(i); break;
      case TSendStatus::NoAddress: report.unknownAddress.push_back(outcome.customerLine); break;
      case TSendStatus::Failed: report.failed.push_back(outcome.customerLine); break;
    }
  }
  // Only the sent indices go on, with no progress callback. IgnoreReminders checks those indices
  // again.
  report.ignored = IgnoreReminders(stores.records, rows, sent, services);
  return report;
}

void ReportSendProblems(const TSendReport& report) {
  ReportIgnoreProblems(report.ignored);
  if (!report.unknownAddress.empty())
    ShowMessage("Neznám e-mailovou adresu těchto zákazníků", Lines(report.unknownAddress), TMsgIcon::Warning);
  if (!report.failed.empty())
    ShowMessage("Nepodařilo se odeslat e-mail těmto zákazníkům", Lines(report.failed), TMsgIcon::Error);
}

int AutoSendReminders(const TReminderStores& stores, int daysBack, int daysAhead, TDateTime today,
                      const TReminderMailSettings& mail, const TReminderServices& services) {
  TReminderScanSettings scan;
  scan.view = TReminderView::Planned;
  scan.daysBack = daysBack;
  scan.daysAhead = daysAhead;
  scan.today = today;
  scan.vat = mail.vat;
  const std::vector<TReminderRow> rows = ScanReminders(stores.cars, stores.records, stores.customers, scan);
  int sent = 0;
  // Works from the last row to the first. Each sent row is ignored on its own, with its own
  // calendar link, and the result of ignoring is dropped, so failures stay silent.
  for (size_t i = rows.size(); i-- > 0;) {
    if (SendReminder(stores, rows[i], mail, services).status != TSendStatus::Sent) continue;
    ++sent;
    IgnoreReminder(stores.records, rows[i], services);
  }
  return sent;
}
