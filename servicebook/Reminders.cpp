#include "servicebook/Reminders.h"

#include <algorithm>
#include <cmath>

#include "catalogues/ContactRecord.h"
#include "storage/CarDb.h"
#include "storage/Coding.h"
#include "storage/DateText.h"
#include "storage/NumberText.h"
#include "storage/RecDb.h"
#include "storage/TextUtils.h"

namespace {

// A price as the lists add it up: labour of -1 ("no price" in text style)
// and damaged amounts count as nothing.
float CountedAmount(float amount) { return std::isfinite(amount) && amount > 0 ? amount : 0.0f; }

std::string PriceColumn(const TzaznamDb& db, const TVatSettings& vat) {
  if (db.kind != kKindDone) return "";
  TzaznamDb counted = db;
  counted.priceWrk = CountedAmount(db.priceWrk);
  counted.priceMat = CountedAmount(db.priceMat);
  if (counted.priceWrk + counted.priceMat <= 0) return "";
  return PriceText(RecordPrice(counted, vat.taxPaid, true, vat.rate, true), false);
}

// The columns a vehicle gives its rows: its name and its owner's.
struct TVehicleColumns {
  std::string vehicle;
  std::string customer = "<nezadán>";
  std::string email, phones;
};

// Reads the records of `slots` (ascending, none twice) a part at a time,
// slots a few kilobytes apart with one read, and hands each to `use` with
// its bytes, or with none when it could not be read.
template <typename TUse>
void ReadSlotsInChunks(TCustomDb& table, const std::vector<int>& slots, TUse use) {
  constexpr size_t kChunk = 1024;
  constexpr int kGapBytes = 4096;
  std::vector<int> part;
  std::vector<std::string> raw;
  std::vector<bool> ok;
  for (size_t first = 0; first < slots.size(); first += kChunk) {
    part.assign(slots.begin() + static_cast<std::ptrdiff_t>(first),
                slots.begin() + static_cast<std::ptrdiff_t>(std::min(slots.size(), first + kChunk)));
    table.ReadSlots(part, raw, ok, kGapBytes);
    for (size_t i = 0; i < part.size(); ++i) {
      // A run is read at once; one bad slot must not hide the others.
      if (!ok[i]) ok[i] = table.ReadSlot(part[i], raw[i]);
      use(first + i, ok[i] ? &raw[i] : nullptr);
    }
  }
}

// The columns of every vehicle in `vehicleIDs` (ascending), as the records
// window shows them; a vehicle or owner that cannot be read gives what a
// new vehicle without owner would.
std::vector<TVehicleColumns> VehicleColumns(TCustomCarDb& cars, TCustomDb* customers,
                                            const std::vector<int32_t>& vehicleIDs) {
  std::vector<TVehicleColumns> columns(vehicleIDs.size());
  std::vector<std::pair<int, size_t>> bySlot;  // slot, index into vehicleIDs
  for (size_t i = 0; i < vehicleIDs.size(); ++i) {
    const int slot = cars.GetIndexForID(vehicleIDs[i]);
    if (slot >= 0) bySlot.emplace_back(slot, i);
  }
  std::sort(bySlot.begin(), bySlot.end());
  std::vector<int> slots;
  for (const auto& [slot, i] : bySlot) slots.push_back(slot);
  std::vector<int32_t> ownerOf(vehicleIDs.size(), -1);
  Tautomobil vehicle;
  InitVehicle(vehicle);
  const Tautomobil blank = vehicle;
  std::vector<bool> read(vehicleIDs.size(), false);
  ReadSlotsInChunks(cars, slots, [&](size_t k, const std::string* bytes) {
    if (!bytes || bytes->size() < static_cast<size_t>(kVehicleWidth)) return;
    const size_t i = bySlot[k].second;
    // The vehicle as LoadCar reads it, without its comments: no column
    // shows them.
    vehicle = blank;
    DecodeVehicle(reinterpret_cast<const uint8_t*>(bytes->data()), vehicle);
    ApplyVehicleReadCorrections(vehicle);
    columns[i].vehicle = VehicleDisplayName(vehicle);
    ownerOf[i] = vehicle.ownerID;
    read[i] = true;
  });
  for (size_t i = 0; i < vehicleIDs.size(); ++i) {
    if (read[i]) continue;
    columns[i].vehicle = VehicleDisplayName(blank);
    ownerOf[i] = blank.ownerID;
  }
  if (!customers) return columns;
  // The owners, each read once.
  std::vector<std::pair<int, int32_t>> ownerSlots;  // slot, owner ID
  for (int32_t owner : ownerOf) {
    const int slot = owner >= 0 ? customers->GetIndexForID(owner) : -1;
    if (slot >= 0) ownerSlots.emplace_back(slot, owner);
  }
  std::sort(ownerSlots.begin(), ownerSlots.end());
  ownerSlots.erase(std::unique(ownerSlots.begin(), ownerSlots.end()), ownerSlots.end());
  slots.clear();
  for (const auto& [slot, owner] : ownerSlots) slots.push_back(slot);
  std::vector<std::pair<int32_t, size_t>> ownerAt;  // owner ID, index into owners
  std::vector<TVehicleColumns> owners;
  ReadSlotsInChunks(*customers, slots, [&](size_t k, const std::string* bytes) {
    if (!bytes || bytes->size() < static_cast<size_t>(kContactWidth)) return;
    TContactRecord contact;
    DecodeContact(reinterpret_cast<const uint8_t*>(bytes->data()), contact);
    ownerAt.emplace_back(ownerSlots[k].second, owners.size());
    TVehicleColumns& o = owners.emplace_back();
    o.customer = CustomerDisplayName(contact);
    o.email = std::move(contact.email);
    o.phones = std::move(contact.phones);
  });
  std::sort(ownerAt.begin(), ownerAt.end());
  for (size_t i = 0; i < vehicleIDs.size(); ++i) {
    auto at = std::lower_bound(ownerAt.begin(), ownerAt.end(), std::pair<int32_t, size_t>{ownerOf[i], 0});
    if (at == ownerAt.end() || at->first != ownerOf[i]) continue;
    const TVehicleColumns& o = owners[at->second];
    columns[i].customer = o.customer;
    columns[i].email = o.email;
    columns[i].phones = o.phones;
  }
  return columns;
}

}  // namespace

const std::array<TReminderColumnInfo, kReminderColumnCount>& ReminderColumns() {
  static const std::array<TReminderColumnInfo, kReminderColumnCount> columns = {{
      {"Datum", 90, false},
      {"Vozidlo", 120, true},
      {"Zákazník", 120, true},
      {"E-mail", 150, true},
      {"Telefon", 120, true},
      {"Popis", 300, false},
      {"Cena", 70, true},
      {"Faktura", 70, true},
  }};
  return columns;
}

const std::string& ReminderCell(const TReminderRow& row, int column) {
  switch (column) {
    case kRemColDate: return row.date;
    case kRemColVehicle: return row.vehicle;
    case kRemColCustomer: return row.customer;
    case kRemColEmail: return row.email;
    case kRemColPhones: return row.phones;
    case kRemColDescription: return row.description;
    case kRemColPrice: return row.price;
    default: return row.invoice;
  }
}

std::array<bool, kReminderColumnCount> VisibleReminderColumns(const std::vector<TReminderRow>& rows) {
  std::array<bool, kReminderColumnCount> shown{};
  for (int c = 0; c < kReminderColumnCount; ++c) {
    if (!ReminderColumns()[static_cast<size_t>(c)].optional) {
      shown[static_cast<size_t>(c)] = true;
      continue;
    }
    shown[static_cast<size_t>(c)] =
        std::any_of(rows.begin(), rows.end(), [c](const TReminderRow& r) { return !ReminderCell(r, c).empty(); });
  }
  return shown;
}

bool IsListedReminder(const TRecordHead& head, TReminderView view, int64_t firstDay, int64_t lastDay) {
  if (view == TReminderView::Planned) {
    if (head.kind != kKindPlan && head.kind != kKindOrder) return false;
  } else if (head.kind != kKindDone || !(head.flags & kFlagUnpaid)) {
    return false;
  }
  const TDateTime due = RecordDate(head);
  if (!std::isfinite(due)) return false;  // damaged: no day to list it on
  // A plan without date and without km has no due date at all.
  if (view == TReminderView::Planned && due < 1) return false;
  const double day = std::floor(due);
  return day >= static_cast<double>(firstDay) && day <= static_cast<double>(lastDay);
}

std::vector<TReminderRow> ScanReminders(TCustomCarDb& cars, TCustomRecDb& records, TCustomDb* customers,
                                        const TReminderScanSettings& settings) {
  // Days outside the years 1..9999 are no dates a workshop keeps.
  constexpr int64_t kFirstDate = -693593, kLastDate = 2958465;
  const int64_t today = DayNumber(settings.today);
  const int64_t firstDay = std::max(kFirstDate, today - std::max(0, settings.daysBack));
  const int64_t lastDay = std::min(kLastDate, today + std::max(0, settings.daysAhead));
  // Only the heads due in the window are looked at: the store keeps them by
  // due day.
  std::vector<TDueHead> due;
  records.LoadDueHeads(settings.view == TReminderView::Planned ? TDueList::PlansAndOrders : TDueList::UnpaidDone,
                       firstDay, lastDay, due);
  std::erase_if(due, [&](const TDueHead& d) { return !IsListedReminder(d.head, settings.view, firstDay, lastDay); });
  if (due.empty()) return {};

  // Rows go by due day, then by the vehicle's place in its store, then by
  // the record's: a record under every slot that holds its vehicle's ID (a
  // damaged store may hold one twice), one of a vehicle not in the store
  // under none.
  std::vector<int32_t> vehicleIDs;
  for (const TDueHead& d : due) vehicleIDs.push_back(d.head.carID);
  std::sort(vehicleIDs.begin(), vehicleIDs.end());
  vehicleIDs.erase(std::unique(vehicleIDs.begin(), vehicleIDs.end()), vehicleIDs.end());
  std::vector<std::pair<int32_t, int>> carSlots;  // vehicle ID, slot
  for (int slot = 0; slot < cars.Count(); ++slot) {
    const int32_t id = cars.IDAt(slot);
    if (id >= 0 && std::binary_search(vehicleIDs.begin(), vehicleIDs.end(), id)) carSlots.emplace_back(id, slot);
  }
  std::sort(carSlots.begin(), carSlots.end());
  struct TPlace {
    int carSlot;
    size_t head;  // into due
    size_t vehicle;  // into vehicleIDs
  };
  std::vector<TPlace> places;
  for (size_t i = 0; i < due.size(); ++i) {
    const int32_t id = due[i].head.carID;
    const size_t vehicle = static_cast<size_t>(std::lower_bound(vehicleIDs.begin(), vehicleIDs.end(), id) - vehicleIDs.begin());
    for (auto at = std::lower_bound(carSlots.begin(), carSlots.end(), std::pair<int32_t, int>{id, -1});
         at != carSlots.end() && at->first == id; ++at)
      places.push_back(TPlace{at->second, i, vehicle});
  }
  std::sort(places.begin(), places.end(), [&](const TPlace& a, const TPlace& b) {
    const TDueHead &x = due[a.head], &y = due[b.head];
    if (x.day != y.day) return x.day < y.day;
    if (a.carSlot != b.carSlot) return a.carSlot < b.carSlot;
    return x.slot < y.slot;
  });
  // The vehicles that have rows, and only them.
  std::vector<bool> used(vehicleIDs.size(), false);
  for (const TPlace& p : places) used[p.vehicle] = true;
  std::vector<int32_t> usedIDs;
  std::vector<size_t> columnOf(vehicleIDs.size(), 0);
  for (size_t v = 0; v < vehicleIDs.size(); ++v)
    if (used[v]) {
      columnOf[v] = usedIDs.size();
      usedIDs.push_back(vehicleIDs[v]);
    }
  const std::vector<TVehicleColumns> columns = VehicleColumns(cars, customers, usedIDs);

  // The records and their descriptions (no column shows the material), in
  // file order, a part of the rows at a time. When a record cannot be read,
  // or its slot holds another record by now, the row still says what is due.
  Tzaznam blank;
  InitRecord(blank, -1, 0);
  std::vector<TReminderRow> rows(places.size());
  constexpr size_t kPart = 4096;
  std::vector<std::pair<int, size_t>> bySlot;  // record slot, row
  std::vector<int> slots;
  constexpr int32_t kUnread = INT32_MIN;
  std::vector<int32_t> texts(places.size(), kUnread);  // the description's blob
  TzaznamDb fields;
  int32_t dateDay = 0;
  std::string dateText;
  for (size_t first = 0; first < places.size(); first += kPart) {
    const size_t end = std::min(places.size(), first + kPart);
    bySlot.clear();
    for (size_t r = first; r < end; ++r) bySlot.emplace_back(due[places[r].head].slot, r);
    std::sort(bySlot.begin(), bySlot.end());
    slots.clear();
    for (const auto& [slot, r] : bySlot)
      if (slots.empty() || slots.back() != slot) slots.push_back(slot);
    size_t next = 0;  // into bySlot
    ReadSlotsInChunks(records, slots, [&](size_t k, const std::string* bytes) {
      for (; next < bySlot.size() && bySlot[next].first == slots[k]; ++next) {
        const size_t r = bySlot[next].second;
        const TDueHead& d = due[places[r].head];
        fields = blank.db;
        fields.kind = d.head.kind;
        if (bytes && bytes->size() >= static_cast<size_t>(kRecordWidth) &&
            DecodeInt32(reinterpret_cast<const uint8_t*>(bytes->data())) == d.head.ID) {
          DecodeRecord(reinterpret_cast<const uint8_t*>(bytes->data()), fields);
          texts[r] = fields.popisBLOBID;
        }
        TReminderRow& row = rows[r];
        row.price = PriceColumn(fields, settings.vat);
        row.invoice = fields.invoiceNrText;
      }
    });
    std::vector<int32_t> read;
    for (size_t r = first; r < end; ++r)
      if (texts[r] != kUnread) read.push_back(texts[r]);
    records.Blobs().Prefetch(read);
    for (size_t r = first; r < end; ++r) {
      const TDueHead& d = due[places[r].head];
      TReminderRow& row = rows[r];
      if (texts[r] != kUnread) records.Blobs().LoadBLOBText(texts[r], row.rawDescription);
      row.vehicleID = d.head.carID;
      row.recordID = d.head.ID;
      row.kind = d.head.kind;
      row.dueDay = d.day;
      row.overdue = row.dueDay < today;
      // Rows come by day: each day's text is made once.
      if (row.dueDay != dateDay || dateText.empty()) {
        dateDay = row.dueDay;
        dateText = (row.overdue ? "* " : "") + DateText(row.dueDay);
      }
      row.date = dateText;
      const TVehicleColumns& c = columns[columnOf[places[r].vehicle]];
      row.vehicle = c.vehicle;
      row.customer = c.customer;
      row.email = c.email;
      row.phones = c.phones;
      row.description =
          ReplaceLineBreaks(ActivitiesOneLine(d.head.kind, d.head.flags, row.rawDescription, settings.vat), ", ");
    }
  }
  records.Blobs().Prefetch({});  // lets the blocks read ahead go
  return rows;
}

const std::array<TReminderInterval, 6>& ReminderIntervals() {
  static const std::array<TReminderInterval, 6> items = {{
      {"týden", 7},
      {"2 týdny", 14},
      {"měsíc", 31},
      {"3 měsíce", 92},
      {"6 měsíců", 183},
      {"vše", 999999},
  }};
  return items;
}

int ReminderIntervalIndex(int daysAhead) {
  const auto& items = ReminderIntervals();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].days == daysAhead) return static_cast<int>(i);
  return -1;
}

std::vector<size_t> MarkedReminderRows(const std::vector<bool>& checked, int selected) {
  std::vector<size_t> marked;
  for (size_t i = 0; i < checked.size(); ++i)
    if (checked[i]) marked.push_back(i);
  if (marked.empty() && selected >= 0 && static_cast<size_t>(selected) < checked.size())
    marked.push_back(static_cast<size_t>(selected));
  return marked;
}
