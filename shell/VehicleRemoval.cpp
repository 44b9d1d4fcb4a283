/*
 * Takes a vehicle off the active list after asking the user to confirm. An archived vehicle is
 * erased for good: its records first, then the vehicle itself. An active vehicle is only archived,
 * by saving it again with the archive mark. Each failure shows a message and returns Failed.
 */
#include "shell/VehicleRemoval.h"

#include <exception>

#include "shell/VehicleList.h"
#include "storage/CarDb.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/RecDb.h"

TRemoveResult RemoveVehicle(TCustomCarDb& cars, TCustomRecDb& records, int32_t id) {
  Tautomobil v;
  // An unreadable vehicle returns Failed without a question or a message.
  if (!cars.LoadCar(id, v)) return TRemoveResult::Failed;
  const std::string what = MakeModelText(v) + ", RZ " + v.tag;
  const std::string idText = DotInteger(id);
  if (v.IsArchived()) {
    if (!AskYesNo("Ověření", "Opravdu chcete smazat vybrané vozidlo z databáze (" + what + ") ?", false))
      return TRemoveResult::Cancelled;
    // The records are erased before the vehicle, and a failure here stops before the vehicle is
    // touched.
    if (!records.EraseAllCarRecords(id)) {
      ShowMessage("Chyba", "Nomohu smazat záznamy vozidla (ID=" + idText + ")", TMsgIcon::Error);
      return TRemoveResult::Failed;
    }
    LogTrace(1, "Erase car ID#" + idText);
    if (!cars.EraseCar(id)) {
      ShowMessage("Chyba", "Nomohu smazat vybrané vozidlo (ID=" + idText + ")", TMsgIcon::Error);
      return TRemoveResult::Failed;
    }
    return TRemoveResult::Deleted;
  }
  if (!AskYesNo("Ověření", "Opravdu chcete vybrané vozidlo archivovat (" + what + ") ?", false))
    return TRemoveResult::Cancelled;
  // Archiving is a save of the same vehicle with only the archive field changed.
  v.archived = kArchivedMark;
  try {
    cars.SaveCar(v);
  } catch (const std::exception& e) {
    // A full disk or a file that cannot be written: the vehicle stays
    // active and the user is told, instead of the error leaving the window.
    LogError("Nemohu archivovat vybrané vozidlo (ID=" + idText + "): " + e.what(), false);
    ShowMessage("Chyba", "Nemohu archivovat vybrané vozidlo (ID=" + idText + ")", TMsgIcon::Error);
    return TRemoveResult::Failed;
  }
  return TRemoveResult::Archived;
}
