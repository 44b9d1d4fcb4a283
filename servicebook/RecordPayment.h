#pragma once
// Marking a performed service paid or unpaid from outside its records
// window (the invoice register): in the vehicle's open records window when
// there is one, which then saves it as its own change, else in the store.

#include <cstdint>

#include "servicebook/ReminderServices.h"

class TCustomRecDb;

enum class TPaidChangeResult {
  Done,          // changed, or it already was so
  NoRecord,      // the record is gone or belongs to another vehicle
  NotAJob,       // only a performed service can be unpaid
  WindowRefused, // the open records window could not take the change
  Unreadable,    // the record could not be read cleanly: nothing written
  Failed,        // the store could not write it (the store reported it)
  ReadOnly,      // the records are open for reading only
};

TPaidChangeResult SetRecordPaid(TCustomRecDb& records, int32_t vehicleID, int32_t recordID, bool paid,
                                const TReminderServices& services);

// The reason in Czech, for a message that names the document.
const char* PaidChangeProblemText(TPaidChangeResult result);
