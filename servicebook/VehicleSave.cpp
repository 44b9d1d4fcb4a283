#include "servicebook/VehicleSave.h"

#include <exception>

#include "storage/Log.h"

TDateTime LastServiceDate(const AZaznamy& records) {
  const TDateTime floor = EncodeDate(2000, 1, 1);
  TDateTime last = floor;
  for (const Tzaznam& r : records)
    if (r.db.kind == kKindDone && r.db.date > last) last = r.db.date;
  return last;
}

bool SaveVehicleAndRecords(TCustomCarDb& cars, TCustomRecDb& recs, Tautomobil& vehicle, AZaznamy& records) {
  vehicle.lastService = LastServiceDate(records);
  bool ok = true;
  try {
    ok = cars.SaveCar(vehicle);
  } catch (const std::exception& e) {
    LogError(std::string("Údaje vozidla se nepodařilo uložit (") + e.what() + ").", true);
    ok = false;
  }
  try {
    ok = recs.SaveCarRecords(vehicle.ID, records) && ok;
  } catch (const std::exception& e) {
    LogError(std::string("Záznamy vozidla se nepodařilo uložit (") + e.what() + ").", true);
    ok = false;
  }
  return ok;
}

void RefreshVehicleDates(TCustomCarDb& cars, TCustomRecDb& recs, const std::set<int32_t>& vehicles,
                         const TRecordListSettings& settings) {
  for (int32_t id : vehicles) {
    AZaznamy records;
    Tautomobil v;
    recs.LoadCarRecords(id, records);
    std::vector<int32_t> before;
    for (const Tzaznam& r : records) before.push_back(r.db.sortDate);
    StoreEffectiveDates(records, settings);
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].db.sortDate != before[i] && !recs.SaveCarRecord(records[i]))
        LogError("Effective date of record ID#" + std::to_string(records[i].db.ID) + " not stored", false);
    if (!cars.LoadCar(id, v)) continue;
    const TDateTime last = LastServiceDate(records);
    if (v.lastService == last) continue;
    v.lastService = last;
    try {
      cars.SaveCar(v);
    } catch (const std::exception& e) {
      LogError(std::string("Last service of car ID#") + std::to_string(id) + " not stored: " + e.what(), false);
    }
  }
}
