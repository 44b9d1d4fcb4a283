#pragma once
// Storing a vehicle with all its records in one step, as the records window
// saves.

#include <cstdint>
#include <string>
#include <set>

#include "servicebook/RecordList.h"
#include "storage/CarDb.h"
#include "storage/RecDb.h"

// The latest date of a DONE record after 1 January 2000; that day when
// there is none.
TDateTime LastServiceDate(const AZaznamy& records);

// What a window read of a vehicle on a server (the version of its records
// and of its row), so that its save is checked against that and not against
// a later read elsewhere in this seat. Zeros on files.
struct TVehicleVersions {
  int64_t records = 0;
  int64_t row = 0;
};
TVehicleVersions VehicleVersionsOf(TCustomCarDb& cars, TCustomRecDb& recs, int32_t vehicleID);

enum class TVehicleSave {
  Saved,
  Failed,          // reported to the user already
  Conflict,        // another seat saved the vehicle since `versions`: nothing written
  ConnectionLost,  // the server went away: nothing written, try again later
};

// Sets `lastService`, stores the vehicle, then makes its stored records
// equal to `records` (new ones get their IDs). Raises nothing; failures
// other than Conflict and ConnectionLost are reported to the user.
// On files each step on its own: the records are still stored when the
// vehicle could not be, so that as little as possible is lost.
// On a server the vehicle and its records are one transaction checked
// against `versions` (what a window read at its opening, not whatever this
// seat read since); whatever fails, nothing is written and `vehicle` and
// `records` are left as given (no ID of an undone save stays in them), so a
// window keeps what the user typed. After a save `versions` are the new ones.
TVehicleSave SaveVehicleChecked(TCustomCarDb& cars, TCustomRecDb& recs, Tautomobil& vehicle, AZaznamy& records,
                                TVehicleVersions& versions);

// The same for callers without a window: checked against what this seat
// read last; a conflict or a lost connection is told to the user too.
// False when anything was not stored.
bool SaveVehicleAndRecords(TCustomCarDb& cars, TCustomRecDb& recs, Tautomobil& vehicle, AZaznamy& records);

// For vehicles whose records were created or saved one by one (a received
// exchange file, an imported sheet): what the records window sets when it
// saves. Every record's effective date (a new performed service changes the
// mileage rate that dates the plans) is stored where it changed, and the
// vehicle's last service. Failures go to the error log; the rest goes on.
void RefreshVehicleDates(TCustomCarDb& cars, TCustomRecDb& recs, const std::set<int32_t>& vehicles,
                         const TRecordListSettings& settings);
