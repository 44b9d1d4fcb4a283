/*
 * Creates a vehicle and makes sure its stored last-service date is the fixed new-vehicle date,
 * setting and saving it when the loaded copy holds another. Storage errors are logged rather than
 * passed on, and the caller gets the vehicle's ID either way.
 */
#include "servicebook/NewVehicleStore.h"

#include "storage/CarDb.h"
#include "storage/Errors.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"

TDateTime NewVehicleLastService() { return EncodeDate(2000, 1, 1); }

bool RepairNewVehicleLastService(Tautomobil& stored) {
  if (stored.lastService == NewVehicleLastService()) return false;
  ShowMessage("CHYBA", "NESEDI DATUM LASTSERVICE!", TMsgIcon::Error);
  stored.lastService = NewVehicleLastService();
  return true;
}

int32_t StoreNewVehicle(TCustomCarDb& cars, Tautomobil& vehicle) {
  // If CreateCar sets no ID, the -1 set here is what gets returned.
  vehicle.ID = -1;
  try {
    cars.CreateCar(vehicle, "");
  } catch (const EGarvelError& e) {
    // A record that was created before its comments failed is still the new
    // vehicle; the list shows it without them.
    LogError(e.what(), true);
    return vehicle.ID;
  }
  Tautomobil stored;
  if (cars.LoadCar(vehicle.ID, stored) && RepairNewVehicleLastService(stored)) {
    // Only the repaired date is copied into the caller's vehicle before it is saved, so the
    // caller's other fields are what get written.
    vehicle.lastService = stored.lastService;
    try {
      cars.SaveCar(vehicle);
    } catch (const EGarvelError& e) {
      LogError(e.what(), true);
    }
  }
  return vehicle.ID;
}

std::string AddCarTraceText(const Tautomobil& v) {
  return "Add car ID#" + DotInteger(v.ID) + " " + v.tag + " " + v.manufacturer + " " + v.model + v.subtype;
}
