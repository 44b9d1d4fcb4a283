/*
 * Implements storing a vehicle with its records. SaveVehicleChecked picks its path by whether the
 * record store has a server. On files the two writes are independent. On a server they run in one
 * transaction checked against the given versions, and on any failure the caller's vehicle and
 * records are restored. SaveVehicleAndRecords wraps it with the versions this seat read last and
 * reports the outcome. RefreshVehicleDates recomputes the effective dates and the last service
 * from the record heads, without loading whole records.
 */
#include "servicebook/VehicleSave.h"

#include <exception>

#include "storage/Log.h"
#include "storage/NumberText.h"
#include "storage/ServerConnection.h"
#include "storage/ServerTable.h"

TDateTime LastServiceDate(const AZaznamy& records) {
  // Done records dated on or before 1 January 2000 do not count. Example: with done services only
  // in 1999, the result is 1 January 2000. Plans and other kinds never count.
  const TDateTime floor = EncodeDate(2000, 1, 1);
  TDateTime last = floor;
  for (const Tzaznam& r : records)
    if (r.db.kind == kKindDone && r.db.date > last) last = r.db.date;
  return last;
}

namespace {

// Files: each step on its own, so that the records are stored even when the
// vehicle could not be.
bool SaveToFiles(TCustomCarDb& cars, TCustomRecDb& recs, Tautomobil& vehicle, AZaznamy& records) {
  bool ok = true;
  try {
    ok = cars.SaveCar(vehicle);
  } catch (const std::exception& e) {
    LogError(std::string("Údaje vozidla se nepodařilo uložit (") + e.what() + ").", true);
    ok = false;
  }
  try {
    // The save is written before `&& ok`, so the records are stored even when the vehicle was not.
    ok = recs.SaveCarRecords(vehicle.ID, records) && ok;
  } catch (const std::exception& e) {
    LogError(std::string("Záznamy vozidla se nepodařilo uložit (") + e.what() + ").", true);
    ok = false;
  }
  return ok;
}

}  // namespace

bool SaveVehicleAndRecords(TCustomCarDb& cars, TCustomRecDb& recs, Tautomobil& vehicle, AZaznamy& records) {
  // Checked against what this seat read last, as a save without a window is.
  TVehicleVersions versions = VehicleVersionsOf(cars, recs, vehicle.ID);
  switch (SaveVehicleChecked(cars, recs, vehicle, records, versions)) {
    case TVehicleSave::Saved: return true;
    // Anything SaveVehicleChecked has not reported is logged here as an error.
    case TVehicleSave::Failed: return false;  // told already
    case TVehicleSave::Conflict: LogError(kVehicleChangedMessage, true); return false;
    case TVehicleSave::ConnectionLost:
      LogError("Spojení s databázovým serverem se přerušilo; vozidlo " + vehicle.tag + " nebylo uloženo.", true);
      return false;
  }
  // Reached only for a value outside the enumeration.
  return false;
}

TVehicleVersions VehicleVersionsOf(TCustomCarDb& cars, TCustomRecDb& recs, int32_t vehicleID) {
  TVehicleVersions v;
  // On files both versions stay zero. The record store and the car store are asked separately.
  if (recs.Server()) v.records = recs.VehicleVersion(vehicleID);
  if (cars.Server()) v.row = cars.Server()->RowVersion(vehicleID);
  return v;
}

TVehicleSave SaveVehicleChecked(TCustomCarDb& cars, TCustomRecDb& recs, Tautomobil& vehicle, AZaznamy& records,
                                TVehicleVersions& versions) {
  TServerTable* server = recs.Server();
  // Only the record store decides between files and server; whether the car store has a server is
  // checked on its own below.
  if (!server) {
    vehicle.lastService = LastServiceDate(records);
    return SaveToFiles(cars, recs, vehicle, records) ? TVehicleSave::Saved : TVehicleSave::Failed;
  }
  TServerConnection& c = server->Connection();
  // The copies are taken before lastService and any new record IDs are set, so that `undo`
  // restores exactly what the caller passed.
  const Tautomobil givenVehicle = vehicle;
  const AZaznamy givenRecords = records;
  auto undo = [&](TVehicleSave outcome) {
    vehicle = givenVehicle;
    records = givenRecords;
    return outcome;
  };
  // Checked against what the window read, whatever this seat read since.
  recs.ExpectVehicleVersion(vehicle.ID, versions.records);
  if (cars.Server()) cars.Server()->ExpectRowVersion(vehicle.ID, versions.row);
  // Set after the copies, so a failed save also undoes this date.
  vehicle.lastService = LastServiceDate(records);
  try {
    TServerTransaction t(c);
    LockServerForWriting(c);
    cars.SaveCar(vehicle);
    if (!recs.SaveCarRecords(vehicle.ID, records)) {
      // Returning here skips Commit, so nothing of the transaction is committed. LastSaveConflict
      // tells a version mismatch apart from other failures.
      if (recs.LastSaveConflict()) return undo(TVehicleSave::Conflict);
      // A connection that is no longer Ok turns the failure into ConnectionLost.
      return undo(c.Ok() ? TVehicleSave::Failed : TVehicleSave::ConnectionLost);
    }
    t.Commit();
  } catch (const EServerError& e) {
    if (e.Conflict()) return undo(TVehicleSave::Conflict);
    if (e.ConnectionLost() || !c.Ok()) return undo(TVehicleSave::ConnectionLost);
    LogError(std::string("Změny vozidla se nepodařilo uložit (") + e.what() + ").", true);
    return undo(TVehicleSave::Failed);
  } catch (const std::exception& e) {
    if (!c.Ok()) return undo(TVehicleSave::ConnectionLost);
    LogError(std::string("Změny vozidla se nepodařilo uložit (") + e.what() + ").", true);
    return undo(TVehicleSave::Failed);
  }
  // The versions are read again after the commit, so that the window's next save is checked
  // against its own write.
  versions = VehicleVersionsOf(cars, recs, vehicle.ID);
  return TVehicleSave::Saved;
}

void RefreshVehicleDates(TCustomCarDb& cars, TCustomRecDb& recs, const std::set<int32_t>& vehicles,
                         const TRecordListSettings& settings) {
  const TDateTime floor = EncodeDate(2000, 1, 1);
  for (int32_t id : vehicles) {
    // The dates need only the fixed fields: a vehicle of a hundred thousand
    // records is not read whole, and only a record whose date moves is.
    std::vector<TRecordHead> heads;
    recs.LoadCarRecordHeads(id, heads);
    // The mileage rate comes from the heads, today's date and the number of months set for the km
    // calculation.
    const TMileageRate rate = ComputeMileageRate(heads, settings.today, settings.kmcalcmonths);
    TDateTime last = floor;
    for (const TRecordHead& h : heads) {
      if (h.kind == kKindDone && h.date > last) last = h.date;
      const int32_t sortDate = EffectiveDate(h, rate);
      // A record is loaded and written only when its effective date moves.
      if (sortDate == h.sortDate) continue;
      Tzaznam r;
      bool stored = recs.LoadCarRecord(h.ID, r);
      if (stored) {
        r.db.sortDate = sortDate;
        stored = recs.SaveCarRecord(r);
      }
      // Failures go only to the error log; the next record is still processed.
      if (!stored) LogError("Effective date of record ID#" + DotInteger(h.ID) + " not stored", false);
    }
    Tautomobil v;
    // A vehicle that cannot be loaded is skipped, along with its last-service update.
    if (!cars.LoadCar(id, v)) continue;
    if (v.lastService == last) continue;
    v.lastService = last;
    try {
      cars.SaveCar(v);
    } catch (const std::exception& e) {
      LogError(std::string("Last service of car ID#") + DotInteger(id) + " not stored: " + e.what(), false);
    }
  }
}
