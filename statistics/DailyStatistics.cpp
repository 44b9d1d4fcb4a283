/*
 * Turns the performed-service records of a date range into per-period sums of labour, material,
 * profit and record count, plus a row for each counted record. ComputeDailyStatistics walks the
 * record heads held in memory and reads the matching records 4096 slots at a time. It hands them
 * in batches to a flush step, which prefetches their description texts and, through TNameCache and
 * ReadByID, the vehicle and owner names. Names are stored once per vehicle in
 * TDailyStatistics::names, and rows point at them by index. The remaining functions only render
 * the finished result as list cells, graph series, hints and a table.
 */
#include "statistics/DailyStatistics.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "catalogues/ContactRecord.h"
#include "statistics/DamagedRecords.h"
#include "storage/Activities.h"
#include "storage/CarDb.h"
#include "storage/Coding.h"
#include "storage/DateText.h"
#include "storage/NumberText.h"
#include "storage/RecDb.h"
#include "storage/TextUtils.h"

namespace {

// Views the string's bytes for the decoders; the pointer is valid only while the string lives
// unchanged.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Every line break (CR LF, CR or LF) becomes ", ".
std::string JoinLines(const std::string& text) { return ReplaceLineBreaks(text, ", "); }

// Joins the non-empty parts with single spaces, so parts "X", "", "Y", "" give "X Y" with no
// doubled or trailing blank.
std::string VehicleText(const Tautomobil& v) {
  std::string out;
  for (const std::string* part : {&v.manufacturer, &v.model, &v.subtype, &v.engine}) {
    if (part->empty()) continue;
    if (!out.empty()) out += ' ';
    out += *part;
  }
  return out;
}

// The records of `ids` in `table`, read by slot a thousand at a time (one
// request each on a server instead of one per record); what cannot be read
// that way, or holds another ID by now, is left out for ReadRecord.
template <typename TUse>
void ReadByID(TCustomDb& table, const std::vector<int32_t>& ids, size_t width, TUse use) {
  std::vector<std::pair<int, int32_t>> bySlot;  // slot, ID
  // IDs the table has no slot for are dropped here and never reach `use`.
  for (int32_t id : ids)
    if (const int slot = table.GetIndexForID(id); slot >= 0) bySlot.emplace_back(slot, id);
  // Sorting and deduplicating the (slot, ID) pairs makes each slot read once even when an ID is
  // asked for twice, and makes the reads go in slot order.
  std::sort(bySlot.begin(), bySlot.end());
  bySlot.erase(std::unique(bySlot.begin(), bySlot.end()), bySlot.end());
  constexpr size_t kPart = 1024;
  std::vector<int> slots;
  std::vector<std::string> raw;
  std::vector<bool> ok;
  for (size_t first = 0; first < bySlot.size(); first += kPart) {
    const size_t end = std::min(bySlot.size(), first + kPart);
    slots.clear();
    for (size_t k = first; k < end; ++k) slots.push_back(bySlot[k].first);
    // raw and ok are filled per position in slots; k − first maps each position back to bySlot.
    table.ReadSlots(slots, raw, ok);
    for (size_t k = first; k < end; ++k) {
      const std::string& bytes = raw[k - first];
      // The first four bytes decode as the record's ID; a mismatch means the slot holds another
      // record now, and it is skipped like a failed or short read.
      if (ok[k - first] && bytes.size() >= width && DecodeInt32(Bytes(bytes)) == bySlot[k].second)
        use(bySlot[k].second, bytes);
    }
  }
}

// Vehicle and owner names, read once per vehicle and once per owner.
class TNameCache {
 public:
  // names refers to the caller's vector, which must outlive the cache; each vehicle met for the
  // first time appends exactly one entry to it.
  TNameCache(TCustomCarDb& cars, TCustomDb* customers, std::vector<TDailyNames>& names)
      : cars_(cars), customers_(customers), names_(names) {}

  // Reads the names of the vehicles not known yet, and of their owners, all
  // at once; Of then takes them from memory.
  void Prepare(const std::vector<int32_t>& vehicleIDs) {
    std::vector<int32_t> wanted;
    for (int32_t id : vehicleIDs)
      if (!byVehicle_.count(id) && !read_.count(id)) wanted.push_back(id);
    if (wanted.empty()) return;
    std::vector<int32_t> owners;
    ReadByID(cars_, wanted, static_cast<size_t>(kVehicleWidth), [&](int32_t id, const std::string& bytes) {
      Tautomobil v;
      DecodeVehicle(Bytes(bytes), v);
      read_[id] = {VehicleText(v), v.ownerID};
      // Owners already named, or with negative IDs, are not read again; repeats among the
      // collected owners collapse inside ReadByID.
      if (v.ownerID >= 0 && !owners_.count(v.ownerID)) owners.push_back(v.ownerID);
    });
    // Without a customer table the owners stay unnamed, and Of gives empty customer names.
    if (!customers_ || owners.empty()) return;
    ReadByID(*customers_, owners, static_cast<size_t>(kContactWidth), [&](int32_t id, const std::string& bytes) {
      TContactRecord c;
      DecodeContact(Bytes(bytes), c);
      owners_[id] = CustomerDisplayName(c);
    });
  }

  // Gives the index into names_ of the vehicle's entry, creating it on the first call. It takes
  // the entry from read_ when Prepare read the vehicle, else reads it with a single ReadRecord. A
  // vehicle that cannot be read still gets an entry with empty names, so a second call returns the
  // same index instead of reading again.
  uint32_t Of(int32_t vehicleID) {
    // The placeholder 0 is overwritten below before returning.
    auto [it, added] = byVehicle_.try_emplace(vehicleID, 0);
    if (!added) return it->second;
    TDailyNames n;
    if (auto ready = read_.find(vehicleID); ready != read_.end()) {
      n.vehicle = std::move(ready->second.vehicle);
      n.customer = Owner(ready->second.ownerID);
      // Removed from read_ once moved into names_, because byVehicle_ answers for this ID from now
      // on.
      read_.erase(ready);
    } else if (std::string bytes;
               cars_.ReadRecord(vehicleID, bytes) && bytes.size() >= static_cast<size_t>(kVehicleWidth)) {
      Tautomobil v;
      DecodeVehicle(Bytes(bytes), v);
      n.vehicle = VehicleText(v);
      n.customer = Owner(v.ownerID);
    }
    it->second = static_cast<uint32_t>(names_.size());
    names_.push_back(std::move(n));
    return it->second;
  }

 private:
  // try_emplace stores an empty name before reading, so an owner that cannot be read stays empty
  // and is not read again.
  std::string Owner(int32_t ownerID) {
    if (!customers_ || ownerID < 0) return "";
    auto [it, added] = owners_.try_emplace(ownerID);
    if (!added) return it->second;
    std::string bytes;
    if (customers_->ReadRecord(ownerID, bytes) && bytes.size() >= static_cast<size_t>(kContactWidth)) {
      TContactRecord c;
      DecodeContact(Bytes(bytes), c);
      it->second = CustomerDisplayName(c);
    }
    return it->second;
  }

  struct TVehicleRead {
    std::string vehicle;
    int32_t ownerID = -1;
  };

  TCustomCarDb& cars_;
  TCustomDb* customers_;
  std::vector<TDailyNames>& names_;
  // Vehicle ID to its index in names_.
  std::unordered_map<int32_t, uint32_t> byVehicle_;
  std::unordered_map<int32_t, TVehicleRead> read_;  // read ahead by Prepare, not asked for yet
  // Owner ID to display name; holds empty names for owners that could not be read.
  std::unordered_map<int32_t, std::string> owners_;
};

}  // namespace

double RecordProfit(const std::string& description) {
  TActRecordList list;
  DecodeActivities(description, list);  // lines before a damaged one still count
  return std::nearbyint(ActivitiesMargin(list));
}

std::string DailyCell(const TDailyStatistics& stats, const TDailyRow& row, size_t column) {
  // Money columns show whole numbers: 1234.5 gives 1234 and 1235.5 gives 1236 under the default
  // halves-to-even rounding.
  auto whole = [](double v) { return FormatFixed(std::nearbyint(v), 0); };
  switch (column) {
    case 0: return DateText(row.day);
    case 1: return whole(row.labour);
    case 2: return whole(row.material);
    case 3: return whole(row.profit);
    // A names index past the end gives an empty cell instead of a read out of range.
    case 4: return row.names < stats.names.size() ? stats.names[row.names].customer : "";
    case 5: return row.names < stats.names.size() ? stats.names[row.names].vehicle : "";
    // The description goes through ActivitiesOneLine with default VAT settings, and any line
    // breaks left become ", ".
    case 6: return JoinLines(ActivitiesOneLine(row.kind, row.flags, row.description, TVatSettings{}));
    default: return "";
  }
}

std::optional<TDailyStatistics> ComputeDailyStatistics(TDailySources sources, int grouping, TDateTime fromDate,
                                                       TDateTime toDate, const std::string& currency,
                                                       const TStatProgress& progress) {
  TDailyStatistics s;
  // A reversed range collapses to the single day `from`.
  s.from = DayNumber(fromDate);
  s.to = std::max(s.from, DayNumber(toDate));
  s.grouping = grouping;
  s.currency = currency;
  s.periods = CountPeriods(grouping, s.from, s.to);
  // The order matches kSeriesLabour..kSeriesCount; the record count gets no currency unit.
  static const char* const kCaptions[] = {"Práce", "Materiál", "Zisk", "Počet záznamů"};
  static const uint32_t kColours[] = {0x008000, 0xA08000, 0x0080A0, 0x0000FF};
  for (size_t k = 0; k < s.series.size(); ++k) {
    TSingleGraph& g = s.series[k];
    // One zero per period; every counted row adds into exactly one of them.
    g.Values.assign(static_cast<size_t>(s.periods), 0.0);
    g.Caption = kCaptions[k];
    g.Color = kColours[k];
    g.Unit = k == kSeriesCount ? "" : currency;
    g.Legend = kLegendSum;
    g.Style = kStyleLines;
  }

  TCustomRecDb& records = sources.records;
  // The cache appends to s.names, so the indices kept in rows stay valid in the returned object.
  TNameCache names(sources.cars, sources.customers, s.names);
  // Kept records wait in a batch so that their descriptions are read ahead
  // together.
  std::vector<TzaznamDb> batch;
  // Prefetches the batch's description blobs, then its names, so the loop below finds them read
  // ahead; each record then becomes a row and is added to its period.
  auto flush = [&] {
    std::vector<int32_t> ids;
    ids.reserve(batch.size());
    for (const TzaznamDb& db : batch) ids.push_back(db.popisBLOBID);
    records.Blobs().Prefetch(ids);
    ids.clear();
    for (const TzaznamDb& db : batch) ids.push_back(db.carID);
    names.Prepare(ids);
    std::string description;
    for (const TzaznamDb& db : batch) {
      // A damaged description leaves the record's prices counted, with no
      // profit; the record is named.
      if (LoadDamagedText(records.Blobs(), db.popisBLOBID, description)) {
        s.damaged.push_back(TDamagedRecord{db.ID, db.carID});
        // Cleared so that RecordProfit sees no text, and the record adds its prices but no profit.
        description.clear();
      }
      TDailyRow row;
      row.day = DayNumber(db.date);
      row.vehicleID = db.carID;
      row.names = names.Of(db.carID);
      row.labour = db.priceWrk;
      row.material = db.priceMat;
      row.profit = RecordProfit(description);
      row.kind = db.kind;
      row.flags = db.flags;
      row.description = std::move(description);  // formatted when shown: only a screenful is
      // The period of the record's day, counted from s.from: by days, a record 3 days after from
      // gives CountPeriods 4 and index 3.
      const size_t i = static_cast<size_t>(CountPeriods(grouping, s.from, row.day) - 1);
      s.series[kSeriesLabour].Values[i] += row.labour;
      s.series[kSeriesMaterial].Values[i] += row.material;
      s.series[kSeriesProfit].Values[i] += row.profit;
      s.series[kSeriesCount].Values[i] += 1;
      s.rows.push_back(std::move(row));
    }
    batch.clear();
  };

  const int total = records.Count();
  // The heads in memory say which records count; only those are read.
  std::vector<int> kept;
  std::vector<std::string> raw;
  std::vector<bool> ok;
  // Reads the kept slots in one call and retries a failed slot alone. It checks each decoded
  // record by the same rules as its head before batching it, then flushes the batch.
  auto readKept = [&] {
    records.ReadSlots(kept, raw, ok);
    for (size_t i = 0; i < kept.size(); ++i) {
      if (!ok[i]) ok[i] = records.ReadSlot(kept[i], raw[i]);  // one bad slot must not hide the run
      if (!ok[i] || raw[i].size() < static_cast<size_t>(kRecordWidth)) continue;
      TzaznamDb db;
      DecodeRecord(Bytes(raw[i]), db);
      // In the period when its day is: a record at 10:00 on the last day counts.
      if (db.ID < 0 || db.kind != kKindDone || !(db.date >= s.from && db.date < s.to + 1.0)) continue;
      batch.push_back(std::move(db));
    }
    kept.clear();
    flush();
  };
  for (int slot = 0; slot < total; ++slot) {
    // Progress is reported every 4096 slots; a false answer abandons everything computed so far.
    if (progress && (slot & 4095) == 0 && !progress(slot, total)) return std::nullopt;
    const TRecordHead& head = records.HeadAt(slot);
    if (head.ID < 0 || head.carID < 0) continue;  // erased
    if (head.kind != kKindDone || !(head.date >= s.from && head.date < s.to + 1.0)) continue;
    kept.push_back(slot);
    // At most 4096 slots wait to be read, which bounds the size of raw.
    if (kept.size() >= 4096) readKept();
  }
  readKept();
  flush();
  if (progress) progress(total, total);
  std::stable_sort(s.rows.begin(), s.rows.end(), [](const TDailyRow& a, const TDailyRow& b) { return a.day < b.day; });
  s.separators = PeriodSeparators(grouping, s.from, s.periods);
  return s;
}

// Clears first, so a second call replaces the earlier contents instead of doubling them.
void FillGraph(const TDailyStatistics& stats, TGarvGraph& graph) {
  graph.ClearGraph();
  for (const TSingleGraph& g : stats.series) graph.AddSeries(g);
  for (const TSeparator& sep : stats.separators) graph.AddSeparator(sep.label, sep.position);
}

std::string DailyHintText(const TDailyStatistics& stats, int index) {
  std::string text = PeriodLabel(stats.grouping, stats.from, index);
  // An index outside the periods gives 0 for every series, so the hint stays printable.
  auto value = [&](size_t k) {
    const auto& v = stats.series[k].Values;
    return index >= 0 && static_cast<size_t>(index) < v.size() ? v[static_cast<size_t>(index)] : 0.0;
  };
  for (size_t k : {kSeriesLabour, kSeriesMaterial, kSeriesProfit})
    text += "\r\n" + stats.series[k].Caption + ": " + PriceText(value(k), true, stats.currency);
  // The count goes through PriceText without a currency.
  text += "\r\nPočet záznamů: " + PriceText(value(kSeriesCount), false);
  return text;
}

std::vector<std::vector<std::string>> DailyPeriodRows(const TDailyStatistics& stats) {
  std::vector<std::vector<std::string>> rows;
  // One row per period plus the total row.
  rows.reserve(static_cast<size_t>(stats.periods) + 1);
  for (int i = 0; i < stats.periods; ++i) {
    std::vector<std::string> row{PeriodLabel(stats.grouping, stats.from, i)};
    for (const TSingleGraph& g : stats.series)
      row.push_back(GeneralNumberText(static_cast<size_t>(i) < g.Values.size() ? g.Values[static_cast<size_t>(i)] : 0));
    rows.push_back(std::move(row));
  }
  std::vector<std::string> total{"celkem"};
  for (const TSingleGraph& g : stats.series) total.push_back(GeneralNumberText(TGarvGraph::Sum(g)));
  rows.push_back(std::move(total));
  return rows;
}
