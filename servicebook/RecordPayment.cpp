/*
 * Marks a performed-service record paid or unpaid by clearing or setting its unpaid flag, from
 * outside its records window. When the vehicle's records window is open, the change is handed to
 * that window through the reminder services and applied to the window's copy. Otherwise the record
 * is loaded from the store, flagged, saved, sent to the calendar link and logged. Every outcome is
 * a TPaidChangeResult, which PaidChangeProblemText turns into a Czech reason.
 */
#include "servicebook/RecordPayment.h"

#include <memory>
#include <string>

#include "storage/CalendarLink.h"
#include "storage/Log.h"
#include "storage/NumberText.h"
#include "storage/RecDb.h"

namespace {

// False when the record is of a kind that cannot be unpaid.
bool ApplyPaid(Tzaznam& record, bool paid) {
  // Only DONE carries the flag; every other kind returns false, which callers report as NotAJob.
  if (record.db.kind != kKindDone) return false;
  if (paid) record.db.flags &= ~static_cast<uint32_t>(kFlagUnpaid);
  else record.db.flags |= kFlagUnpaid;
  return true;
}

}  // namespace

TPaidChangeResult SetRecordPaid(TCustomRecDb& records, int32_t vehicleID, int32_t recordID, bool paid,
                                const TReminderServices& services) {
  if (!records.CanWrite()) return TPaidChangeResult::ReadOnly;
  if (recordID < 0) return TPaidChangeResult::NoRecord;
  if (services.isVehicleWindowOpen && services.isVehicleWindowOpen(vehicleID)) {
    // The window holds the vehicle's records and would write them back over
    // a change made in the store.
    if (!services.changeOpenWindowRecord) return TPaidChangeResult::WindowRefused;
    // Starts true, so a window that accepts the change without calling the lambda still counts as
    // Done.
    bool job = true;
    const bool taken = services.changeOpenWindowRecord(vehicleID, recordID, [&](Tzaznam& record) {
      job = ApplyPaid(record, paid);
    });
    if (!taken) return TPaidChangeResult::WindowRefused;
    return job ? TPaidChangeResult::Done : TPaidChangeResult::NotAJob;
  }
  // Checked before loading so that an ID unknown to the store is reported as NoRecord rather than
  // Unreadable.
  if (records.GetIndexForID(recordID) < 0) return TPaidChangeResult::NoRecord;
  Tzaznam record;
  if (!records.LoadCarRecord(recordID, record) || record.damaged) return TPaidChangeResult::Unreadable;
  // A negative vehicleID skips the ownership check.
  if (vehicleID >= 0 && record.db.carID != vehicleID) return TPaidChangeResult::NoRecord;
  const uint32_t before = record.db.flags;
  if (!ApplyPaid(record, paid)) return TPaidChangeResult::NotAJob;
  // Already in the wanted state: Done without a save, a calendar event or a log line.
  if (record.db.flags == before) return TPaidChangeResult::Done;
  if (!records.SaveCarRecord(record)) return TPaidChangeResult::Failed;
  // The calendar is given the record only after the save succeeded, as one event followed by
  // EndBatch.
  std::unique_ptr<ICalendarLink> calendar = OpenCalendarLink(records.ServerConnection());
  calendar->SendEvent(record);
  calendar->EndBatch();
  LogTrace(1, "Car ID#" + DotInteger(record.db.carID) + ": record ID#" + DotInteger(recordID) + " marked " +
                  (paid ? "paid" : "unpaid"));
  return TPaidChangeResult::Done;
}

const char* PaidChangeProblemText(TPaidChangeResult result) {
  switch (result) {
    case TPaidChangeResult::Done: return "";
    case TPaidChangeResult::NoRecord: return "záznam, pro který byl doklad vystaven, už neexistuje";
    case TPaidChangeResult::NotAJob: return "zaplacení se eviduje jen u provedeného servisu";
    case TPaidChangeResult::WindowRefused: return "záznam v otevřeném okně vozidla nelze změnit";
    case TPaidChangeResult::Unreadable: return "záznam se nepodařilo přečíst";
    case TPaidChangeResult::Failed: return "záznam se nepodařilo uložit";
    case TPaidChangeResult::ReadOnly: return "databáze je otevřena jen pro čtení";
  }
  // Reached only for a value outside the enumerators.
  return "";
}
