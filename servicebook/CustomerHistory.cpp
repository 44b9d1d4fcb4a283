/*
 * Gathers one contact's history from the vehicle and record databases, and sums unpaid work per
 * customer. LoadCustomerHistory scans the vehicles for those the contact owns, reads each one and
 * its records, and makes a job of each done record and a document of each filled document number.
 * It then sorts vehicles by plate and jobs and documents newest first. HistoryTotals and
 * HistoryTotalsText work only on that loaded history. UnpaidByCustomer maps vehicles to owners in
 * one scan, then decodes only records whose heads mark unpaid done work.
 */
#include "servicebook/CustomerHistory.h"

#include <algorithm>
#include <cmath>

#include "servicebook/RecordList.h"
#include "storage/CarDb.h"
#include "storage/Collation.h"
#include "storage/DateText.h"
#include "storage/NumberText.h"
#include "storage/RecDb.h"
#include "storage/SlotScan.h"
#include "storage/TextUtils.h"
#include "storage/Vehicle.h"
#include "storage/VehicleOwner.h"

namespace {

// Labour of -1 means "no price" (text style); a damaged amount is no debt.
float CountedAmount(float amount) { return std::isfinite(amount) && amount > 0 ? amount : 0.0f; }

// Dates below 1, and NaN, show as "?".
std::string DayText(TDateTime date) { return date >= 1 ? DateText(date) : "?"; }

// Only non-empty parts are joined, each with one blank, so an empty model with subtype "Combi"
// gives "Škoda Combi".
std::string MakeModel(const Tautomobil& v) {
  std::string text = v.manufacturer;
  for (const std::string* part : {&v.model, &v.subtype}) {
    if (part->empty()) continue;
    if (!text.empty()) text += ' ';
    text += *part;
  }
  return text;
}

// The IDs of the vehicles the contact owns, in slot order.
std::vector<int32_t> VehiclesOfOwner(TCustomCarDb& cars, int32_t ownerID) {
  // A slot whose decoded ID is negative is left out.
  std::vector<int32_t> ids;
  ScanLiveSlots(cars, [&](const std::vector<const uint8_t*>& slots) {
    for (const uint8_t* bytes : slots) {
      const int32_t id = DecodeVehicleID(bytes);
      if (id >= 0 && DecodeVehicleOwnerID(bytes) == ownerID) ids.push_back(id);
    }
  });
  return ids;
}

// The member pointers let one loop read the four number/text pairs of a record.
struct TDocumentSlot {
  const char* kind;
  int32_t TzaznamDb::*number;
  std::string TzaznamDb::*text;
};
// The order of the records window's document panel.
constexpr TDocumentSlot kDocumentSlots[] = {
    {"Zakázkový list", &TzaznamDb::contractNr, &TzaznamDb::contractNrText},
    {"Příjmový doklad", &TzaznamDb::receiptNr, &TzaznamDb::receiptNrText},
    {"Faktura", &TzaznamDb::invoiceNr, &TzaznamDb::invoiceNrText},
    {"Zjednodušený daňový doklad", &TzaznamDb::simpleInvoiceNr, &TzaznamDb::simpleInvoiceNrText},
};

// Czech "1 zakázka", "2 zakázky", "5 zakázek".
std::string JobCountText(int n) {
  // Gives 1 → "zakázka", 3 → "zakázky", and 0 or 5 → "zakázek".
  const char* word = n == 1 ? "zakázka" : (n >= 2 && n <= 4) ? "zakázky" : "zakázek";
  return DotInteger(n) + " " + word;
}

}  // namespace

bool IsUnpaidJob(int32_t kind, uint32_t flags) { return kind == kKindDone && (flags & kFlagUnpaid) != 0; }

// Returns 0 for any record that is not done. A labour price of -1 and a material price of 100 are
// priced as 100 of material alone. When both counted amounts are 0, RecordPrice is not called.
double JobPrice(const TRecordFields& db, const TVatSettings& vat) {
  if (db.kind != kKindDone) return 0;
  TRecordFields counted = db;
  counted.priceWrk = CountedAmount(db.priceWrk);
  counted.priceMat = CountedAmount(db.priceMat);
  if (counted.priceWrk + counted.priceMat <= 0) return 0;
  return RecordPrice(counted, vat.taxPaid, true, vat.rate, true);
}

TCustomerHistory LoadCustomerHistory(TCustomCarDb& cars, TCustomRecDb& records, int32_t contactID,
                                     const TVatSettings& vat) {
  TCustomerHistory h;
  if (contactID < 0) return h;  // -1 is how a vehicle says "no owner"
  std::string bytes;
  AZaznamy list;
  for (int32_t id : VehiclesOfOwner(cars, contactID)) {
    Tautomobil v;
    InitVehicle(v);
    // Without its comments: nothing here shows them.
    if (!cars.ReadRecord(id, bytes) || bytes.size() < static_cast<size_t>(kVehicleWidth)) continue;
    DecodeVehicle(reinterpret_cast<const uint8_t*>(bytes.data()), v);
    ApplyVehicleReadCorrections(v);
    THistoryVehicle& hv = h.vehicles.emplace_back();
    hv.ID = v.ID;
    hv.plate = v.tag;
    hv.makeModel = MakeModel(v);
    hv.archived = v.IsArchived();
    // A failed load marks the vehicle incomplete instead of skipping it; the loop below still
    // walks `list`.
    hv.incomplete = !records.LoadCarRecords(v.ID, list);
    for (const Tzaznam& r : list) {
      const TDateTime date = RecordDate(r.db);
      const bool unpaid = IsUnpaidJob(r.db.kind, r.db.flags);
      const double price = JobPrice(r.db, vat);
      // Only done records become jobs. The documents below are taken from records of every kind,
      // and JobPrice gives those of other kinds a total of 0.
      if (r.db.kind == kKindDone) {
        THistoryJob& job = h.jobs.emplace_back();
        job.vehicleID = v.ID;
        job.recordID = r.db.ID;
        job.date = date;
        job.dateText = DayText(date);
        job.vehicle = v.tag;
        job.text = RecordListText(r, vat);
        job.price = price;
        if (price > 0) job.priceText = PriceText(price, false);
        job.unpaid = unpaid;
        if (std::isfinite(date) && date > hv.lastService) hv.lastService = date;
      }
      for (const TDocumentSlot& slot : kDocumentSlots) {
        const std::string number = TrimBlanks(NumberOrText(r.db.*slot.number, r.db.*slot.text));
        if (number.empty()) continue;
        THistoryDocument& d = h.documents.emplace_back();
        d.vehicleID = v.ID;
        d.recordID = r.db.ID;
        d.date = date;
        d.dateText = DayText(date);
        d.kind = slot.kind;
        d.number = number;
        d.total = price;
        // The document total text is always set, even for 0. A job's priceText is set only when
        // the price is above 0.
        d.totalText = PriceText(price, false);
        d.vehicle = v.tag;
        d.unpaid = unpaid;
      }
    }
    if (hv.lastService >= 1) hv.lastServiceText = DateText(hv.lastService);
  }
  // Equal plates keep slot order, since the sort is stable.
  std::stable_sort(h.vehicles.begin(), h.vehicles.end(), [](const THistoryVehicle& a, const THistoryVehicle& b) {
    return CzechCompare(a.plate, b.plate) < 0;
  });
  // Newest first; a record's documents stay together in the panel's order.
  auto newer = [](const auto& a, const auto& b) {
    // Whole days are compared, so a time of day does not reorder. A non-finite date counts as day
    // 0, which puts it last. Records 12 at 45000.7 and 15 at 45000.2 share day 45000, so 15 comes
    // first. A record's documents share date and ID, so the stable sort keeps them in
    // kDocumentSlots order.
    const double da = std::isfinite(a.date) ? std::floor(a.date) : 0, db = std::isfinite(b.date) ? std::floor(b.date) : 0;
    if (da != db) return da > db;
    return a.recordID > b.recordID;
  };
  std::stable_sort(h.jobs.begin(), h.jobs.end(), newer);
  std::stable_sort(h.documents.begin(), h.documents.end(), newer);
  return h;
}

// A negative vehicleID counts every vehicle. Unpaid jobs count both in the totals and in the
// unpaid figures.
THistoryTotals HistoryTotals(const TCustomerHistory& history, int32_t vehicleID) {
  THistoryTotals t;
  for (const THistoryJob& j : history.jobs) {
    if (vehicleID >= 0 && j.vehicleID != vehicleID) continue;
    ++t.jobs;
    t.total += j.price;
    if (j.unpaid) {
      ++t.unpaidJobs;
      t.unpaid += j.price;
    }
  }
  for (const THistoryDocument& d : history.documents)
    if (vehicleID < 0 || d.vehicleID == vehicleID) ++t.documents;
  return t;
}

std::string HistoryTotalsText(const THistoryTotals& t) {
  std::string text = "Zakázek: " + DotInteger(t.jobs) + ", celkem " + PriceText(t.total, true);
  // The unpaid part appears only when there is at least one unpaid job.
  if (t.unpaidJobs > 0) text += "; nezaplaceno: " + JobCountText(t.unpaidJobs) + ", " + PriceText(t.unpaid, true);
  return text;
}

std::unordered_map<int32_t, double> UnpaidByCustomer(TCustomCarDb& cars, TCustomRecDb& records,
                                                     const TVatSettings& vat) {
  std::unordered_map<int32_t, double> sums;
  // Owner of each vehicle, by vehicle ID.
  std::unordered_map<int32_t, int32_t> ownerOf;
  ownerOf.reserve(static_cast<size_t>(std::max(0, cars.Count())));
  ScanLiveSlots(cars, [&](const std::vector<const uint8_t*>& slots) {
    for (const uint8_t* bytes : slots) {
      const int32_t id = DecodeVehicleID(bytes), owner = DecodeVehicleOwnerID(bytes);
      // If a vehicle ID appears in several slots, the last slot's owner wins. Vehicles without an
      // owner are left out, so their records are skipped below.
      if (id >= 0 && owner >= 0) ownerOf[id] = owner;
    }
  });
  std::string bytes;
  TzaznamDb db;
  for (int slot = 0; slot < records.Count(); ++slot) {
    const TRecordHead& head = records.HeadAt(slot);
    // The head alone rules out free slots and jobs that are not unpaid, before any record is read.
    if (head.ID < 0 || !IsUnpaidJob(head.kind, head.flags)) continue;
    auto owner = ownerOf.find(head.carID);
    if (owner == ownerOf.end()) continue;
    if (!records.ReadRecord(head.ID, bytes) || bytes.size() < static_cast<size_t>(kRecordWidth)) continue;
    DecodeRecord(reinterpret_cast<const uint8_t*>(bytes.data()), db);
    const double price = JobPrice(db, vat);
    // Only prices above 0 are added, so a customer whose unpaid jobs all lack a price gets no
    // entry.
    if (price > 0) sums[owner->second] += price;
  }
  return sums;
}
