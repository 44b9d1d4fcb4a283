#pragma once
// What the user changed in a records window and did not get saved, as a
// text to copy: when another seat saved the same vehicle first, the window
// reloads what is stored now and shows this, so that nothing typed is lost.

#include <string>

#include "storage/Activities.h"
#include "storage/ServiceRecord.h"
#include "storage/Vehicle.h"

// Records added (ID < 0 or unknown to `loaded`), changed (same ID, other
// fields or texts) and removed, each with its kind, date, km and texts
// (activities one per line with quantity, unit price and total as printed,
// so that they can be typed again), then the vehicle's comments when they
// changed and a line when other vehicle data did. Lines end in "\n"; ""
// when nothing changed.
std::string UnsavedChangesText(const Tautomobil& loadedVehicle, const AZaznamy& loaded, const Tautomobil& vehicle,
                               const AZaznamy& records, const TVatSettings& vat = {});
