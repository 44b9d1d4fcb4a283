#include "servicebook/VehicleSave.h"

#include <exception>

#include "storage/Log.h"
#include "storage/NumberText.h"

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
  const TDateTime floor = EncodeDate(2000, 1, 1);
  for (int32_t id : vehicles) {
    // The dates need only the fixed fields: a vehicle of a hundred thousand
    // records is not read whole, and only a record whose date moves is.
    std::vector<TRecordHead> heads;
    recs.LoadCarRecordHeads(id, heads);
    const TMileageRate rate = ComputeMileageRate(heads, settings.today, settings.kmcalcmonths);
    TDateTime last = floor;
    for (const TRecordHead& h : heads) {
      if (h.kind == kKindDone && h.date > last) last = h.date;
      const int32_t sortDate = EffectiveDate(h, rate);
      if (sortDate == h.sortDate) continue;
      Tzaznam r;
      bool stored = recs.LoadCarRecord(h.ID, r);
      if (stored) {
        r.db.sortDate = sortDate;
        stored = recs.SaveCarRecord(r);
      }
      if (!stored) LogError("Effective date of record ID#" + DotInteger(h.ID) + " not stored", false);
    }
    Tautomobil v;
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
