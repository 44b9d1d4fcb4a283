/*
 * Keeps the vehicle list as plain data: every readable vehicle becomes a row of display texts in
 * all_, shown_ holds the indices of the rows that pass the filter in their shown order, and
 * sortKeys_ caches one integer key per row for each column. Reload reads the stores in one of two
 * ways: a run-by-run slot scan with batched comment and owner reads when the car table reports no
 * damage, or vehicle by vehicle by ID otherwise. Refilter then applies the period, archive and
 * search tests and sorts. The refresh methods patch single rows through PutRow and RemoveVehicle;
 * both drop the cached keys, so the next Sort rebuilds them.
 */
#include "shell/VehicleList.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "catalogues/ContactRecord.h"
#include "storage/CarDb.h"
#include "storage/Codec.h"
#include "storage/Collation.h"
#include "storage/NumberText.h"
#include "storage/SlotScan.h"
#include "storage/TextUtils.h"

namespace {

// Each character's length comes from its UTF-8 lead byte; a continuation or invalid byte counts as
// a one-byte character. The clamp keeps a sequence cut off at the end inside the string. For
// example, "Škoda" with maxChars 1 reads lead byte 0xC5 (two bytes) and gives "Š".
std::string TruncateCharsUtf8(const std::string& text, size_t maxChars) {
  size_t i = 0, n = 0;
  while (i < text.size() && n < maxChars) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    i = std::min(text.size(), i + len);
    ++n;
  }
  return text.substr(0, i);
}

// Text that already fits is returned as it is, without the byte walk.
std::string CutToChars(const std::string& text, size_t maxChars) {
  return Utf8Length(text) <= maxChars ? text : TruncateCharsUtf8(text, maxChars);
}

// Two digits of 0..99 at `out`.
void PutTwoDigits(char* out, int value) {
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
}

// "YYYY-MM-DD"; written by hand for the usual dates (a formatted print per
// row is a good part of reading 50,000 vehicles).
std::string LastServiceText(TDateTime date) {
  // A date of zero or less shows as an empty cell.
  if (date <= 0) return "";
  TDateParts d = DecodeDate(date);
  // A four-digit year is written as two pairs: 2026 gives "20" and "26". Other values take the
  // printf path, where the year has no fixed width.
  if (d.year >= 1000 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31) {
    std::string text = "0000-00-00";
    PutTwoDigits(text.data(), d.year / 100);
    PutTwoDigits(text.data() + 2, d.year % 100);
    PutTwoDigits(text.data() + 5, d.month);
    PutTwoDigits(text.data() + 8, d.day);
    return text;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

// At least four digits, zeros in front.
std::string IdText(int32_t id) {
  // Non-negative IDs are padded on the left with zeros up to four characters: 7 gives "0007".
  // Negative IDs go through %04d, where the sign counts toward the width: -5 gives "-005".
  if (id >= 0) {
    std::string digits = DotInteger(id);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return digits;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d", id);
  return buf;
}

// "?" and empty text give 0, so they come first in ascending order. A bare year gives year*13.
// With a slash, the year after it times 13 is added to the number before it: "3/2015" gives 26198,
// and "2015" gives 26195, so a bare year sorts before the same year with any number from 1 to 12
// in front.
long YearKey(const std::string& text) {
  if (text == "?" || text.empty()) return 0;
  size_t slash = text.find('/');
  if (slash == std::string::npos) return std::atol(text.c_str()) * 13;
  return std::atol(text.c_str() + slash + 1) * 13 + std::atol(text.c_str());
}

// The rank of each key in byte order; equal keys share one.
std::vector<int64_t> RanksOf(const std::vector<std::string>& keys) {
  // The first eight bytes as one number decide most comparisons without
  // reading the strings; bytes compare unsigned, as std::string does.
  struct TEntry {
    uint64_t prefix;
    uint32_t index;
  };
  // Each key's first eight bytes are packed big-endian, with bytes past the end taken as zero.
  // "AB" and "AB\0" therefore get the same prefix, and the full string comparison settles them.
  std::vector<TEntry> order(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) {
    uint64_t prefix = 0;
    const std::string& key = keys[k];
    for (size_t b = 0; b < 8; ++b)
      prefix = prefix << 8 | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0u);
    order[k] = {prefix, static_cast<uint32_t>(k)};
  }
  std::sort(order.begin(), order.end(), [&](const TEntry& a, const TEntry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return keys[a.index] < keys[b.index];
  });
  std::vector<int64_t> rank(keys.size());
  int64_t r = 0;
  // Ranks are dense and follow the sorted order. Equal neighbours share a rank, and each new key
  // adds one: keys {"b","a","b"} get ranks {1,0,1}.
  for (size_t k = 0; k < order.size(); ++k) {
    if (k > 0 && keys[order[k].index] != keys[order[k - 1].index]) ++r;
    rank[order[k].index] = r;
  }
  return rank;
}

// A hyphen becomes a blank before folding, so "1A2-3456" and "1A2 3456" give the same key.
std::string PlateKey(const std::string& plate) {
  std::string t = plate;
  std::replace(t.begin(), t.end(), '-', ' ');
  return FoldWithoutBlanks(t);
}

}  // namespace

// The first column is the sort column, so the list starts sorted by owner. The owner column fills
// the rest (-2), and customerID and VIN start hidden (0).
std::vector<TVehicleColumn> InitialVehicleColumns() {
  return {
      {"Majitel", kTagOwner, -2},   {"Značka, typ", kTagMakeModel, 180}, {"Motor", kTagEngine, 140},
      {"Rok výroby", kTagYear, -1}, {"RZ", kTagPlate, 85},               {"ID", kTagID, -1},
      {"Posl.servis", kTagLastService, 80}, {"customerID", kTagOwnerID, 0}, {"VIN", kTagVin, 0},
  };
}

// The 100000 days of the first entry match the default periodDays of TVehicleFilter.
const std::vector<TPeriodChoice>& PeriodChoices() {
  static const std::vector<TPeriodChoice> choices = {
      {"nehraje roli", 100000}, {"2 dny", 2},      {"týden", 7},   {"2 týdny", 14}, {"měsíc", 31},
      {"3 měsíce", 93},         {"6 měsíců", 186}, {"rok", 366},   {"3 roky", 1096},
  };
  return choices;
}

// Characters never outnumber bytes, so when the byte sums fit, every character limit fits too and
// the parts are simply joined. Both paths put a blank before the subtype even when it is empty.
std::string MakeModelText(const Tautomobil& v) {
  // Within every limit in bytes, nothing is cut.
  if (v.manufacturer.size() <= 63 && v.manufacturer.size() + 1 + v.model.size() <= 127 &&
      v.manufacturer.size() + v.model.size() + v.subtype.size() + 2 <= 191) {
    std::string text;
    text.reserve(v.manufacturer.size() + v.model.size() + v.subtype.size() + 2);
    return text.append(v.manufacturer).append(1, ' ').append(v.model).append(1, ' ').append(v.subtype);
  }
  // Otherwise each step cuts the growing text: the make to 63 characters, make and model to 127,
  // the blank after them to 128, then the whole text with the subtype to 191.
  std::string text = CutToChars(v.manufacturer, 63);
  text = CutToChars(text + " " + v.model, 127);
  text = CutToChars(text + " ", 128);
  return CutToChars(text + v.subtype, 191);
}

const std::string& TVehicleRow::Value(int tag) const {
  // A tag out of range returns this static text, so the returned reference stays valid.
  static const std::string kError = "Chyba";
  return tag >= 0 && tag < kTagCount ? values[static_cast<size_t>(tag)] : kError;
}

TVehicleRow MakeVehicleRow(const Tautomobil& v) {
  TVehicleRow row;
  row.vehicleID = v.ID;
  row.ownerID = v.ownerID;
  row.lastService = v.lastService;
  row.archived = v.IsArchived();
  row.textsDamaged = v.commentsDamaged;
  row.values[kTagPlate] = v.tag;
  row.values[kTagMakeModel] = MakeModelText(v);
  row.values[kTagEngine] = v.engine;
  row.values[kTagYear] = YearText(v);
  row.values[kTagID] = IdText(v.ID);
  row.values[kTagLastService] = LastServiceText(v.lastService);
  row.values[kTagOwnerID] = DotInteger(v.ownerID);
  row.values[kTagVin] = v.vin;
  // The owner's entry is left empty here and filled by SetRowOwner, which is also how ReadAllRows
  // adds names after the rows are built.
  row.foldedSearch = {std::string(), FoldText(row.values[kTagMakeModel]), FoldText(row.values[kTagEngine]),
                      FoldText(row.values[kTagVin])};
  row.plateLetters = LettersAndDigits(FoldText(row.values[kTagPlate]));
  SetRowOwner(row, v.ownerName);
  return row;
}

void SetRowOwner(TVehicleRow& row, const std::string& ownerName) {
  row.values[kTagOwner] = ownerName;
  row.foldedSearch[0] = FoldText(ownerName);
}

namespace {

// The search text folded once for all rows.
struct TNeedle {
  // The search is folded once per filter pass instead of once per row.
  explicit TNeedle(const std::string& search)
      : empty(search.empty()), folded(FoldText(search)), letters(LettersAndDigits(folded)) {}
  bool Matches(const TVehicleRow& row) const {
    if (empty) return true;
    for (const std::string& text : row.foldedSearch)
      if (text.find(folded) != std::string::npos) return true;
    // A search without letters or digits leaves `letters` empty. find("") would match every plate,
    // so an empty `letters` never matches.
    return !letters.empty() && row.plateLetters.find(letters) != std::string::npos;
  }
  bool empty;
  std::string folded, letters;
};

bool PassesBoxes(const TVehicleRow& row, const TVehicleFilter& filter, TDateTime today) {
  // A row passes when lastService >= today - periodDays: with a 7-day period, a service 8 days ago
  // fails.
  if (today - filter.periodDays > row.lastService) return false;
  return !row.archived || filter.showArchived;
}

}  // namespace

bool MatchesSearch(const TVehicleRow& row, const std::string& search) { return TNeedle(search).Matches(row); }

bool PassesFilter(const TVehicleRow& row, const TVehicleFilter& filter, TDateTime today) {
  return PassesBoxes(row, filter, today) && MatchesSearch(row, filter.search);
}

int CompareVehicleRows(const TVehicleRow& a, const TVehicleRow& b, int tag) {
  switch (tag) {
    case kTagPlate: return ComparePlates(a.Value(tag), b.Value(tag));
    case kTagYear: {
      long x = YearKey(a.Value(tag)), y = YearKey(b.Value(tag));
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case kTagID: return a.vehicleID < b.vehicleID ? -1 : a.vehicleID > b.vehicleID ? 1 : 0;
    default: return CzechCompare(a.Value(tag), b.Value(tag));
  }
}

int ComparePlates(const std::string& a, const std::string& b) {
  // The folded keys are upper case already; a byte order keeps "CH" between
  // "CG" and "CI", as the plates are letters and digits, not words.
  return PlateKey(a).compare(PlateKey(b));
}

TVehicleList::TVehicleList() : columns_(InitialVehicleColumns()) {}

void TVehicleList::Load(TCustomCarDb& cars, TCustomDb* customers, TClock today) {
  cars_ = &cars;
  customers_ = customers;
  today_ = std::move(today);
  Reload();
}

std::string TVehicleList::OwnerName(int32_t ownerID) {
  std::string bytes;
  // Gives "" when there is no contact store, the ID is negative or the record cannot be read.
  if (!customers_ || ownerID < 0 || !customers_->ReadRecord(ownerID, bytes)) return "";
  TContactRecord c;
  DecodeContact(reinterpret_cast<const uint8_t*>(bytes.data()), c);
  return CustomerDisplayName(c);
}

bool TVehicleList::ReadRow(int32_t vehicleID, TVehicleRow& row) {
  Tautomobil v;
  // A failed load still gives a row when only the comments were unreadable (commentsDamaged set).
  if (!cars_ || vehicleID < 0 || (!cars_->LoadCar(vehicleID, v) && !v.commentsDamaged)) return false;
  v.ownerName = OwnerName(v.ownerID);
  row = MakeVehicleRow(v);
  return true;
}

void TVehicleList::Reload() {
  all_.clear();
  ForgetSortKeys();
  if (cars_) {
    all_.reserve(static_cast<size_t>(cars_->Count()));
    // A damaged table (repeated IDs) is read by ID, as a vehicle is opened.
    if (cars_->Damage().empty()) ReadAllRows();
    else ReadRowsByID();
  }
  Refilter();
}

void TVehicleList::ReadRowsByID() {
  // An owner of several vehicles is read once per refill.
  std::unordered_map<int32_t, std::string> owners;
  for (int slot = 0; slot < cars_->Count(); ++slot) {
    int32_t id = cars_->IDAt(slot);
    Tautomobil v;
    // A vehicle whose comments cannot be read is still listed (marked).
    if (id < 0 || (!cars_->LoadCar(id, v) && !v.commentsDamaged)) continue;
    auto it = owners.find(v.ownerID);
    // Owner names are looked up once per owner ID and then reused from the map.
    if (it == owners.end()) it = owners.emplace(v.ownerID, OwnerName(v.ownerID)).first;
    v.ownerName = it->second;
    all_.push_back(MakeVehicleRow(v));
  }
}

void TVehicleList::ReadAllRows() {
  // The vehicles in runs of slots with their comments read ahead per run,
  // then their owners together in slot order: a few reads per run instead
  // of three per vehicle.
  // A run's vehicles are held whole (about 1.5 kB each) beside the rows.
  constexpr int kVehiclesPerRun = 1024;
  std::vector<Tautomobil> vehicles;
  std::vector<int32_t> blobs;
  TBLOBTable& comments = cars_->Blobs();
  ScanLiveSlots(*cars_, [&](const std::vector<const uint8_t*>& slots) {
    // The run's vehicles are reset to defaults before decoding, so nothing is left over from the
    // previous run.
    vehicles.assign(slots.size(), Tautomobil{});
    blobs.clear();
    for (size_t i = 0; i < slots.size(); ++i) {
      DecodeVehicle(slots[i], vehicles[i]);
      ApplyVehicleReadCorrections(vehicles[i]);
      blobs.push_back(vehicles[i].commentsBLOBID);
    }
    // The comment blobs of the whole run are read ahead before the loop below loads each text.
    comments.Prefetch(blobs);
    for (Tautomobil& v : vehicles) {
      // A vehicle whose comments cannot be read is still listed (marked).
      v.commentsDamaged = !comments.LoadBLOBText(v.commentsBLOBID, v.comments);
      all_.push_back(MakeVehicleRow(v));
    }
  }, kVehiclesPerRun);
  comments.Prefetch({});  // what was read ahead goes: later reads go to the file
  // Without a contact store, every owner cell stays empty.
  if (!customers_) return;
  std::vector<int32_t> owners;
  for (const TVehicleRow& row : all_)
    if (row.ownerID >= 0) owners.push_back(row.ownerID);
  std::sort(owners.begin(), owners.end());
  // Each owner is read once, whatever the number of vehicles it owns. The sorted, distinct IDs
  // also let lower_bound below find each row's name.
  owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
  const std::vector<std::string> names = OwnerNames(owners);
  for (TVehicleRow& row : all_) {
    auto it = std::lower_bound(owners.begin(), owners.end(), row.ownerID);
    // Rows with a negative owner ID keep the empty owner that MakeVehicleRow gave them.
    if (it != owners.end() && *it == row.ownerID) SetRowOwner(row, names[static_cast<size_t>(it - owners.begin())]);
  }
}

std::vector<std::string> TVehicleList::OwnerNames(const std::vector<int32_t>& ids) {
  std::vector<std::string> names(ids.size());
  std::vector<std::pair<int, size_t>> wanted;  // slot, index into ids
  for (size_t k = 0; k < ids.size(); ++k) {
    const int slot = customers_->GetIndexForID(ids[k]);
    // IDs without a slot are never read and keep "".
    if (slot >= 0) wanted.emplace_back(slot, k);
  }
  // Sorting by slot makes the reads follow the store order.
  std::sort(wanted.begin(), wanted.end());
  std::vector<int> slots;
  std::vector<std::string> records;
  std::vector<bool> ok;
  struct TScan {
    TCustomDb& db;
    explicit TScan(TCustomDb& d) : db(d) { db.BeginScan(); }
    // The destructor ends the scan however the function is left, including by an exception.
    ~TScan() { db.EndScan(); }
  } scan(*customers_);
  // In pieces, so that only a piece's records are held at a time.
  constexpr size_t kPiece = 1024;
  for (size_t first = 0; first < wanted.size(); first += kPiece) {
    const size_t end = std::min(wanted.size(), first + kPiece);
    slots.clear();
    for (size_t k = first; k < end; ++k) slots.push_back(wanted[k].first);
    customers_->ReadSlots(slots, records, ok);
    for (size_t k = first; k < end; ++k) {
      // ok and records are indexed from the start of the piece, hence k - first.
      if (!ok[k - first]) continue;
      TContactRecord c;
      DecodeContact(reinterpret_cast<const uint8_t*>(records[k - first].data()), c);
      names[wanted[k].second] = CustomerDisplayName(c);
    }
  }
  return names;
}

size_t TVehicleList::DamagedCount() const {
  // Counts all rows read, shown or not.
  return static_cast<size_t>(std::count_if(all_.begin(), all_.end(), [](const TVehicleRow& r) { return r.textsDamaged; }));
}

void TVehicleList::Refilter() {
  // Without a clock, Today() is used.
  const TDateTime today = today_ ? today_() : Today();
  const TNeedle needle(filter_.search);
  shown_.clear();
  for (size_t i = 0; i < all_.size(); ++i)
    if (PassesBoxes(all_[i], filter_, today) && needle.Matches(all_[i])) shown_.push_back(static_cast<uint32_t>(i));
  Sort();
}

void TVehicleList::SetFilter(const TVehicleFilter& filter) {
  const bool sameBoxes = filter.periodDays == filter_.periodDays && filter.showArchived == filter_.showArchived;
  // The list can only narrow when the boxes are unchanged and the new search is the old one with
  // characters added at the end.
  const bool narrowing = sameBoxes && filter.search.size() > filter_.search.size() &&
                         filter.search.compare(0, filter_.search.size(), filter_.search) == 0;
  filter_ = filter;
  if (!sameBoxes) {
    Reload();
  } else if (!narrowing) {
    Refilter();
  } else {
    // Rows are tested again with their shown values and never added back.
    const TNeedle needle(filter_.search);
    // remove_if keeps the remaining indices in their order, so no new sort is needed.
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(), [&](uint32_t i) { return !needle.Matches(all_[i]); }),
                 shown_.end());
  }
}

void TVehicleList::ForgetSortKeys() {
  for (std::vector<int64_t>& keys : sortKeys_) keys.clear();
}

const std::vector<int64_t>& TVehicleList::SortKeys(int tag) {
  std::vector<int64_t>& keys = sortKeys_[static_cast<size_t>(tag)];
  // A cache whose size matches all_ is taken as current. Whatever changes all_ calls
  // ForgetSortKeys, which empties every cache.
  if (keys.size() == all_.size()) return keys;
  keys.resize(all_.size());
  if (tag == kTagID) {
    for (size_t i = 0; i < all_.size(); ++i) keys[i] = all_[i].vehicleID;
  } else if (tag == kTagYear) {
    for (size_t i = 0; i < all_.size(); ++i) keys[i] = YearKey(all_[i].Value(tag));
  } else if (tag == kTagPlate) {
    // Plate keys are cheap to make and nearly all distinct: made per row.
    std::vector<std::string> plates(all_.size());
    for (size_t i = 0; i < all_.size(); ++i) plates[i] = PlateKey(all_[i].Value(tag));
    keys = RanksOf(plates);
  } else {
    // Each distinct text gets its rank in the column's order (equal texts
    // by that order share one), so that the collator sees every text once
    // instead of twice per comparison.
    std::unordered_map<std::string_view, uint32_t> distinct;
    distinct.reserve(all_.size());
    std::vector<std::string_view> texts;
    std::vector<uint32_t> textOf(all_.size());
    for (size_t i = 0; i < all_.size(); ++i) {
      const std::string& value = all_[i].Value(tag);
      auto [it, fresh] = distinct.emplace(value, static_cast<uint32_t>(texts.size()));
      if (fresh) texts.push_back(value);
      textOf[i] = it->second;
    }
    std::vector<std::string> collation(texts.size());
    for (size_t t = 0; t < texts.size(); ++t) collation[t] = CzechSortKey(texts[t]);
    const std::vector<int64_t> rank = RanksOf(collation);
    for (size_t i = 0; i < all_.size(); ++i) keys[i] = rank[textOf[i]];
  }
  return keys;
}

void TVehicleList::Sort() {
  const std::vector<int64_t>& keys = SortKeys(columns_[0].tag);
  // stable_sort keeps rows with equal keys in their previous shown order, in either direction.
  // Keys are looked up by index into all_, which is what shown_ holds.
  std::stable_sort(shown_.begin(), shown_.end(), [&](uint32_t a, uint32_t b) {
    return descending_ ? keys[a] > keys[b] : keys[a] < keys[b];
  });
}

void TVehicleList::ClickColumn(int index) {
  if (index < 0 || index >= static_cast<int>(columns_.size())) return;
  if (index == 0) {
    // The first column only flips the direction; the shown rows are sorted again without
    // refiltering.
    descending_ = !descending_;
    Sort();
    return;
  }
  // The clicked column and the old first column trade places.
  std::swap(columns_[0], columns_[static_cast<size_t>(index)]);
  descending_ = false;
  // What was read is current: every change elsewhere reaches the copy
  // (RefreshVehicle, RefreshOwner, Reload).
  Refilter();
}

bool TVehicleList::SortByCaption(const std::string& caption, bool descending) {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].caption != caption) continue;
    if (i != 0) ClickColumn(static_cast<int>(i));
    // After a switch of columns the direction is ascending, so one more click on the first column
    // gives a descending order.
    if (descending_ != descending) ClickColumn(0);
    return true;
  }
  return false;
}

void TVehicleList::SetColumnWidth(int index, int width) {
  // A width of zero or less is ignored, so this cannot hide a column.
  if (index < 0 || index >= static_cast<int>(columns_.size()) || width <= 0) return;
  TVehicleColumn& c = columns_[static_cast<size_t>(index)];
  if (c.width > 0 || c.width == -1) c.width = width;  // a hidden or filling column keeps its kind
}

int TVehicleList::RowOfVehicle(int32_t vehicleID) const {
  for (size_t i = 0; i < shown_.size(); ++i)
    if (all_[shown_[i]].vehicleID == vehicleID) return static_cast<int>(i);
  return -1;
}

void TVehicleList::PutRow(const TVehicleRow& row, bool show) {
  auto it = std::find_if(all_.begin(), all_.end(), [&](const TVehicleRow& r) { return r.vehicleID == row.vehicleID; });
  // When the row is new, its index is taken before push_back, and that equals the index it is then
  // given.
  const uint32_t index = static_cast<uint32_t>(it - all_.begin());
  if (it == all_.end()) all_.push_back(row);
  else *it = row;
  ForgetSortKeys();
  // A row already shown stays shown even when `show` is false.
  if (std::find(shown_.begin(), shown_.end(), index) == shown_.end() && show) shown_.push_back(index);
}

bool TVehicleList::ShowNewVehicle(int32_t vehicleID) {
  TVehicleRow row;
  if (!ReadRow(vehicleID, row)) return false;
  PutRow(row, true);
  Sort();
  return true;
}

bool TVehicleList::RefreshOne(int32_t vehicleID) {
  TVehicleRow row;
  if (!ReadRow(vehicleID, row)) {
    // A vehicle that can no longer be read is taken to be erased, and its row goes.
    RemoveVehicle(vehicleID);
    return false;
  }
  PutRow(row, PassesFilter(row, filter_, today_ ? today_() : Today()));
  return true;
}

void TVehicleList::RefreshVehicle(int32_t vehicleID) {
  RefreshOne(vehicleID);
  Sort();
}

void TVehicleList::RefreshOwner(int32_t contactID) {
  if (contactID < 0) return;
  std::vector<int32_t> owned;
  for (const TVehicleRow& r : all_)
    if (r.ownerID == contactID) owned.push_back(r.vehicleID);
  for (int32_t id : owned) RefreshOne(id);
  Sort();
}

void TVehicleList::RefreshMany(const std::set<int32_t>& vehicleIDs, const std::set<int32_t>& contactIDs) {
  // The set reads each vehicle once, even when it is named directly and through its owner.
  std::set<int32_t> ids = vehicleIDs;
  if (!contactIDs.empty())
    for (const TVehicleRow& r : all_)
      if (contactIDs.count(r.ownerID)) ids.insert(r.vehicleID);
  for (int32_t id : ids) RefreshOne(id);
  Sort();
}

void TVehicleList::RemoveVehicle(int32_t vehicleID) {
  // Going backwards keeps the indices not yet visited valid. Every row with this ID goes, even
  // when the ID appears more than once.
  for (size_t k = all_.size(); k-- > 0;) {
    if (all_[k].vehicleID != vehicleID) continue;
    all_.erase(all_.begin() + static_cast<std::ptrdiff_t>(k));
    const uint32_t gone = static_cast<uint32_t>(k);
    shown_.erase(std::remove(shown_.begin(), shown_.end(), gone), shown_.end());
    // Indices above the erased row move down by one to follow the erase in all_.
    for (uint32_t& i : shown_)
      if (i > gone) --i;
  }
  ForgetSortKeys();
}
