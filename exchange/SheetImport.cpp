/*
 * Brings the rows of parsed spreadsheets into the customer, vehicle and record stores, either for
 * real or as a dry run that only counts what would change. ImportSheets checks that the car and
 * record stores are open, then a TImporter indexes the stored customers and vehicles and walks
 * each source's non-blank data rows. Each row is parsed into a TRow, its customer is matched or
 * added, then its vehicle (owned by that customer), then its record unless an equal one is already
 * stored. A dry run gives new entities negative virtual IDs, so the same matching works without
 * writing anything. Every count, issue and failure gathers in one TSheetImportResult, which
 * ImportSummaryText and SaveImportReport turn into text and a CSV report.
 */
#include "exchange/SheetImport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "catalogues/CatalogueRecords.h"
#include "catalogues/CatalogueStores.h"
#include "catalogues/ContactRecord.h"
#include "catalogues/Contacts.h"
#include "exchange/SpreadsheetText.h"
#include "servicebook/MileageRate.h"
#include "servicebook/Stores.h"
#include "servicebook/VehicleSave.h"
#include "storage/Activities.h"
#include "storage/Codec.h"
#include "storage/Errors.h"
#include "storage/File.h"
#include "storage/Log.h"
#include "storage/NumberText.h"
#include "storage/RefuelTrip.h"
#include "storage/SaveStages.h"
#include "storage/TextUtils.h"

namespace {

using F = TSheetField;

// Entities a dry run would create get IDs below this, never -1 ("none").
constexpr int32_t kFirstVirtualId = -100;
constexpr double kPriceLimit = 10'000'000;  // a single (float) holds whole crowns up to here
// Highest mileage a row may give; the Km check refuses anything above it with a message naming 99
// 999 999.
constexpr double kKmLimit = 99'999'999;
// The progress callback runs when rowsDone is a multiple of this, including 0, so it is called
// once before the first row and then every 256 rows.
constexpr long long kProgressStep = 256;

// ASCII digits only, independent of the locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Without control characters other than TAB and line breaks; trimmed but
// for our own export, whose values are the stored texts as they are.
std::string Clean(std::string_view raw, bool trim) {
  std::string out;
  out.reserve(raw.size());
  // Every byte from 0x20 up is kept, so the bytes of UTF-8 multibyte characters (all 0x80 or
  // above) pass unchanged; only C0 controls other than TAB, CR and LF are dropped.
  for (char c : raw)
    if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\r' || c == '\n') out += c;
  return trim ? TrimBlanks(out) : out;
}

// Line breaks of any kind as one blank.
std::string SingleLine(const std::string& text) { return ReplaceLineBreaks(text, " "); }

// Line breaks of any kind as CR LF, as the program keeps them.
std::string CrLfLines(const std::string& text) { return ReplaceLineBreaks(text, "\r\n"); }

// The words of the folded text, sorted: "Novák Jan" = "Jan Novák".
std::string NameKey(const std::string& a, const std::string& b) {
  // Splits the folded text of both parts at blanks, commas, TABs and dots, sorts the words and
  // joins them with one blank. An empty result means neither part holds a word.
  std::vector<std::string> words;
  std::string word;
  for (char c : FoldText(a + " " + b)) {
    // Dots split words too, so "J.Novák" gives the words of "J" and "Novák".
    if (c == ' ' || c == ',' || c == '\t' || c == '.') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  std::sort(words.begin(), words.end());
  std::string key;
  for (const std::string& w : words) key += (key.empty() ? "" : " ") + w;
  return key;
}

// The company name is the key only when surname and first name hold no word; an empty key means
// there is nothing to match by, and ResolveCustomer then leaves the customer out.
std::string CustomerKey(const TContactRecord& c) {
  std::string key = NameKey(c.surname, c.firstName);
  return key.empty() ? NameKey(c.company, "") : key;
}

// The phone numbers of a field: its parts between "," and ";", digits only,
// without the Czech prefix.
std::vector<std::string> PhoneKeys(const std::string& phones) {
  std::vector<std::string> keys;
  std::string digits;
  auto flush = [&] {
    // Example: "00420 777 123 456" gives "00420777123456"; dropping "00" leaves "420777123456", 12
    // digits starting with 420, so the key is "777123456". Blanks, "+" and "/" are skipped without
    // splitting; groups of fewer than six digits are dropped.
    if (digits.rfind("00", 0) == 0) digits.erase(0, 2);
    if (digits.size() == 12 && digits.rfind("420", 0) == 0) digits.erase(0, 3);
    if (digits.size() >= 6) keys.push_back(digits);
    digits.clear();
  };
  for (char c : phones) {
    if (IsDigit(c))
      digits += c;
    else if (c == ',' || c == ';')
      flush();
  }
  flush();
  return keys;
}

// Only the letters and digits of the folded text, so blanks and dashes inside a plate or VIN do
// not prevent a match.
std::string PlateKey(const std::string& text) { return LettersAndDigits(FoldText(text)); }

// A name with a Czech legal form ("Autodoprava Novák s.r.o.") is a firm's:
// it goes to the company name, where the lists show firms.
bool IsCompanyName(const std::string& name) {
  // Padding with blanks makes a legal form match only as whole words, also at the start or the
  // end; commas become blanks so "Novák,s.r.o." still matches.
  std::string words = " " + FoldText(name) + " ";
  for (char& c : words)
    if (c == ',') c = ' ';
  for (const char* form : {" S.R.O. ", " SPOL. S R.O. ", " A.S. ", " V.O.S. ", " K.S. ", " Z.S. ", " S. R. O. ",
                           " SRO ", " O.P.S. ", " Z.U. "})
    if (words.find(form) != std::string::npos) return true;
  return false;
}

// The record as the lists show it in one line, folded, blanks collapsed.
std::string RecordText(const Tzaznam& r, const TVatSettings& vat) {
  // Quotes are dropped, runs of blanks, TABs and line breaks become one blank, leading blanks
  // vanish and trailing blanks and semicolons are cut, so a sheet's spacing does not stop a match
  // with the stored text.
  const std::string line = FoldText(ActivitiesOneLine(r.db.kind, r.db.flags, r.description, vat));
  std::string out;
  for (char c : line) {
    if (c == '"') continue;
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
  return out;
}

// Two records with the same day, mileage and one-line text give the same key; ImportRecord treats
// such a record as already stored.
uint64_t RecordKey(const Tzaznam& r, const TVatSettings& vat) {
  const std::string text = DotInteger(DayNumber(r.db.date)) + "|" + DotInteger(r.db.km) + "|" + RecordText(r, vat);
  return std::hash<std::string>{}(text);
}

// A refuelling described in one line as the lists show it ("tankováno 45,50
// litrů (do plné nádrže); 32,90 kč/litr; Praha"), back in its stored form;
// other text becomes the place, so that nothing is lost.
std::string RefuelingFromLine(const std::string& line) {
  // The parts that parse are encoded and kept only when RefuelingDescription of the encoding
  // reproduces the line exactly; otherwise the whole line becomes the place of an otherwise empty
  // refuelling.
  TRefuelingRecord r;
  std::string rest = line;
  const std::string start = "tankováno ", litres = " litrů", full = " (do plné nádrže)", per = "/litr; ";
  if (rest.rfind(start, 0) == 0) {
    const size_t end = rest.find(litres);
    double v = 0;
    if (end != std::string::npos && ParseSheetNumber(rest.substr(start.size(), end - start.size()), TDecimalMark::Comma, false, v)) {
      r.litres = static_cast<float>(v);
      rest = rest.substr(end + litres.size());
    }
  }
  if (rest.rfind(full, 0) == 0) {
    r.full = true;
    rest = rest.substr(full.size());
  }
  if (rest.rfind("; ", 0) == 0) {
    const size_t end = rest.find(per);
    double v = 0;
    if (end != std::string::npos && ParseSheetNumber(rest.substr(2, end - 2), TDecimalMark::Comma, false, v)) {
      r.literPrice = static_cast<float>(v);
      rest = rest.substr(end + per.size());
    }
  }
  r.place = rest;
  std::string encoded = EncodeRefueling(r);
  // The round trip guards against a partly parsed line, where a piece of the text would end up
  // silently lost.
  if (RefuelingDescription(encoded) == line) return encoded;
  TRefuelingRecord plain;
  plain.place = line;
  return EncodeRefueling(plain);
}

// A trip described as "Cesta Brno -> Praha a zpět", back in its stored form
// on the record's day; other text becomes its comment.
std::string TripFromLine(const std::string& line, TDateTime date, int32_t km) {
  // Begin and end take the record's date and time; the begin mileage is set only when the row gave
  // a mileage (negative means none).
  TTripRecord t;
  t.beginDate = t.endDate = date;
  t.beginTime = t.endTime = date;
  if (km >= 0) t.beginKM = DotInteger(km);
  const std::string start = "Cesta ", arrow = " -> ", back = " a zpět";
  const size_t at = line.find(arrow);
  if (line.rfind(start, 0) == 0 && at != std::string::npos) {
    t.from = line.substr(start.size(), at - start.size());
    t.to = line.substr(at + arrow.size());
    if (t.to.size() >= back.size() && t.to.compare(t.to.size() - back.size(), back.size(), back) == 0) {
      t.to.resize(t.to.size() - back.size());
      t.roundTrip = true;
    }
    std::string encoded = EncodeTrip(t);
    // As with refuelling, the parsed form is kept only when it describes itself as the same line;
    // otherwise from, to and round trip are cleared and the whole line goes into the comment.
    if (TripDescription(encoded) == line) return encoded;
    t.from.clear();
    t.to.clear();
    t.roundTrip = false;
  }
  t.comment = line;
  return EncodeTrip(t);
}

// A document number: the number when it is one, else the text.
void TakeDocumentNumber(const std::string& value, int32_t& number, std::string& text) {
  // Examples: "12345" becomes the number 12345; "0123" keeps its leading zero as text;
  // "3000000000" exceeds the int32 range and stays text; 11 digits stay text. The check of at most
  // 10 digits keeps std::stoll within range.
  number = -1;
  text.clear();
  if (value.empty()) return;
  bool digits = value.size() <= 10;
  for (char c : value) digits = digits && IsDigit(c);
  if (digits && value[0] != '0') {
    const long long n = std::stoll(value);
    if (n >= 1 && n <= 2147483647) {
      number = static_cast<int32_t>(n);
      return;
    }
  }
  text = value;
}

// Writes with one flush at the end instead of one at every stage of every
// save (see the header).
class TBulkWrites {
 public:
  // Turns durable saves off for its lifetime and restores the previous setting when destroyed; Run
  // holds it only when writing, until after Finish has flushed.
  TBulkWrites() : was_(DurableSaves()) { SetDurableSaves(false); }
  ~TBulkWrites() { SetDurableSaves(was_); }

 private:
  bool was_;
};

// The folder is the text up to the last "/", or "." without one; syncfs flushes the whole file
// system that holds it. A folder that cannot be opened is left as it is without a word.
void FlushFileSystemOf(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

// What one row says, checked.
struct TRow {
  // Set by Refuse; a bad row is counted as skipped and writes nothing.
  bool bad = false;
  TContactRecord customer;
  std::string postalCode;
  std::string customerNumber;
  // The has* flags are set at the end of ParseRow from the fields the row filled; a customer or
  // vehicle number alone does not set them.
  bool hasCustomer = false;
  Tautomobil vehicle;
  std::string vehicleNumber;
  bool hasVehicle = false;
  Tzaznam record;
  bool hasRecord = false;
  bool hasDate = false;
  std::string description;
};

// One importer serves one ImportSheets call; with write_ false it runs the whole matching but
// stores nothing, so a dry run and a real run report the same counts on the same data.
class TImporter {
 public:
  TImporter(TStoreSet& stores, const std::vector<TSheetSource>& sources, const TSheetImportOptions& options, bool write)
      : stores_(stores), sources_(sources), options_(options), write_(write) {
    result_.written = write;
  }

  // Rows are counted first so progress has a total. Unwritable stores end the run before any index
  // is built. Exceptions from the catalogue or the car store become a failure at the current row.
  // Finish runs after a failure or a cancel too, so what was added still gets its dates and flush.
  TSheetImportResult Run(const std::function<bool(long long, long long)>& progress) {
    for (const TSheetSource& s : sources_) result_.rows += DataRows(s);
    if (write_ && !StoresWritable()) {
      result_.failed = true;
      result_.error = stores_.writeRefusal.empty() ? "Do databáze nelze zapisovat. Nic nebylo importováno."
                                                   : stores_.writeRefusal + " Nic nebylo importováno.";
      return result_;
    }
    LoadCustomers();
    LoadVehicles();
    std::unique_ptr<TBulkWrites> bulk;
    if (write_) bulk = std::make_unique<TBulkWrites>();
    try {
      for (size_t s = 0; s < sources_.size() && !Stopped(); ++s) RunSource(s, progress);
    } catch (const std::exception& e) {
      Fail(e.what());
    }
    if (write_) Finish();
    if (progress && !result_.cancelled) progress(result_.rowsDone, result_.rows);
    return result_;
  }

 private:
  // claimed marks a stored customer already taken by a row of this run; fromRun marks one this run
  // added. Together they count a stored customer as matched only once and keep numbered rows from
  // sharing one.
  struct TCustomerEntry {
    int32_t id = -1;
    TContactRecord record;
    std::vector<std::string> phones;
    std::string email;
    bool claimed = false, fromRun = false;
  };
  // plate, vin and anonymous hold the index keys the entry was filed under; anonymous is set only
  // when the vehicle has neither plate nor VIN.
  struct TVehicleEntry {
    int32_t id = -1;
    Tautomobil vehicle;
    std::string plate, vin, anonymous;
    bool claimed = false, fromRun = false;
    bool recordsLoaded = false;
    // Each stored equal record can absorb one sheet row: two equal rows against one stored record
    // give one match and one addition.
    std::unordered_map<uint64_t, int> records;  // stored before the run, not yet taken
  };
  struct TMake {
    int32_t id = -1;
    std::string name;
    std::unordered_map<std::string, std::string> models;  // folded -> catalogue name
  };

  // Every loop checks this, so a cancel or a failure stops the run at the next row.
  bool Stopped() const { return result_.cancelled || result_.failed; }

  // Non-blank rows after the header, the same rows RunSource visits, so rowsDone reaches rows when
  // nothing stops the run.
  static long long DataRows(const TSheetSource& s) {
    long long n = 0;
    for (size_t r = s.mapping.header ? 1 : 0; r < s.sheet.Rows(); ++r) n += !s.sheet.BlankRow(r);
    return n;
  }

  // A record row may create its vehicle, so sheets with records also need the car store and its
  // blobs writable.
  bool StoresWritable() const {
    const TStoreSet& st = stores_;
    bool customers = false, vehicles = false, records = false;
    for (const TSheetSource& s : sources_) {
      customers = customers || s.mapping.Uses(TSheetGroup::Customer);
      vehicles = vehicles || s.mapping.Uses(TSheetGroup::Vehicle) || s.mapping.Uses(TSheetGroup::Record);
      records = records || s.mapping.Uses(TSheetGroup::Record);
    }
    if (customers && !(st.customers && st.customers->CanWrite())) return false;
    if (vehicles && !(st.cars && st.cars->CanWrite() && st.cars->Blobs().CanWrite())) return false;
    if (records && !(st.records && st.records->CanWrite() && st.records->Blobs().CanWrite())) return false;
    return true;
  }

  // row_ is the 1-based row of the spreadsheet, header included, so the message points at the row
  // a user sees.
  void Fail(const std::string& what) {
    result_.failed = true;
    result_.error = "Zápis do databáze selhal na řádku " + DotInteger(row_) + " souboru \"" +
                    sources_[source_].name + "\" (" + what + "). Řádky před ním zůstávají importovány.";
  }

  // ---- index of what is stored ----

  void LoadCustomers() {
    // Without a customer store the index stays empty.
    if (!stores_.customers) return;
    for (TContactRecord& c : LoadContacts(*stores_.customers)) AddCustomerEntry(c, c.ID, false);
  }

  // Indices grow in insertion order, so stored customers come before those the run adds, and
  // FindCustomer's smallest index prefers the earliest.
  size_t AddCustomerEntry(const TContactRecord& c, int32_t id, bool fromRun) {
    TCustomerEntry e;
    e.id = id;
    e.record = c;
    e.phones = PhoneKeys(c.phones);
    e.email = FoldText(TrimBlanks(c.email));
    e.fromRun = fromRun;
    customers_.push_back(std::move(e));
    customersByName_[CustomerKey(c)].push_back(customers_.size() - 1);
    return customers_.size() - 1;
  }

  // The car store is non-null here: ImportSheets refuses to run without it. Slots with a negative
  // ID are skipped.
  void LoadVehicles() {
    TCustomCarDb& cars = *stores_.cars;
    Tautomobil v;
    for (int slot = 0; slot < cars.Count(); ++slot) {
      const int32_t id = cars.IDAt(slot);
      if (id >= 0 && cars.LoadCar(id, v)) AddVehicleEntry(v, false);
    }
  }

  // Make, model, year and owner: the only way to tell apart vehicles with neither plate nor VIN.
  static std::string AnonymousKey(const Tautomobil& v) {
    return FoldText(v.manufacturer) + "|" + FoldText(v.model) + "|" + DotInteger(v.year) + "|" + DotInteger(v.ownerID);
  }

  size_t AddVehicleEntry(const Tautomobil& v, bool fromRun) {
    TVehicleEntry e;
    e.id = v.ID;
    e.vehicle = v;
    e.vehicle.comments.clear();  // not compared, not needed
    e.plate = PlateKey(v.tag);
    e.vin = PlateKey(v.vin);
    if (e.plate.empty() && e.vin.empty()) e.anonymous = AnonymousKey(v);
    e.fromRun = fromRun;
    // A vehicle added by the run has no stored records to load.
    e.recordsLoaded = fromRun;
    vehicles_.push_back(std::move(e));
    const size_t i = vehicles_.size() - 1;
    if (!vehicles_[i].vin.empty()) vehiclesByVin_[vehicles_[i].vin].push_back(i);
    if (!vehicles_[i].plate.empty()) vehiclesByPlate_[vehicles_[i].plate].push_back(i);
    if (!vehicles_[i].anonymous.empty()) vehiclesByAnonymous_[vehicles_[i].anonymous].push_back(i);
    return i;
  }

  // ---- the catalogue ----

  void LoadCatalogue() {
    // Read once, on the first vehicle that needs the catalogue.
    if (catalogueLoaded_) return;
    catalogueLoaded_ = true;
    std::unordered_map<int32_t, std::string> foldedOfId;
    for (const TManufacturerRecord& m : ReadManufacturers(stores_.manufacturers.get())) {
      const std::string folded = FoldText(m.name);
      if (folded.empty()) continue;
      TMake& make = makes_[folded];  // the last one of a name wins, as the catalogue's look-ups
      make.id = m.ID;
      make.name = m.name;
      foldedOfId[m.ID] = folded;
    }
    for (const TModelRecord& m : ReadModels(stores_.models.get())) {
      auto it = foldedOfId.find(m.manufacturer);
      // A model whose make was overridden by a later make of the same folded name is skipped.
      if (it == foldedOfId.end() || makes_[it->second].id != m.manufacturer) continue;
      makes_[it->second].models.emplace(FoldText(m.name), m.name);  // the first of a name, as FindModelByName
    }
  }

  // The catalogue's spelling of the make and model, added when missing
  // (names longer than the catalogue holds stay the vehicle's own).
  void MatchCatalogue(Tautomobil& v) {
    // Without both catalogue stores, or without a make, the vehicle keeps its own names.
    if (!stores_.manufacturers || !stores_.models || v.manufacturer.empty()) return;
    LoadCatalogue();
    constexpr size_t kNameLimit = 31;
    const std::string folded = FoldText(v.manufacturer);
    auto it = makes_.find(folded);
    if (it == makes_.end()) {
      // A name over 31 characters is not added; the vehicle keeps its own spelling.
      if (Utf8Length(v.manufacturer) > kNameLimit) return;
      TManufacturerRecord m;
      InitManufacturer(m);
      m.name = v.manufacturer;
      if (write_) {
        if (!CreateCatalogueRecord(stores_.manufacturers.get(), m)) throw EGarvelError("výrobce nelze přidat do katalogu");
        LogTrace(1, "Add manufacturer ID#" + DotInteger(m.ID) + " " + m.name + " (sheet import)");
      } else {
        // A dry-run make gets a virtual ID so later rows find it in makes_ and match its models as
        // a real run would.
        m.ID = nextVirtual_--;
      }
      // Counted in both modes; the summary wording tells added from to-be-added.
      ++result_.makesAdded;
      it = makes_.emplace(folded, TMake{m.ID, m.name, {}}).first;
    }
    TMake& make = it->second;
    v.manufacturer = make.name;
    if (v.model.empty()) return;
    const std::string model = FoldText(v.model);
    auto m = make.models.find(model);
    if (m != make.models.end()) {
      v.model = m->second;
      return;
    }
    if (Utf8Length(v.model) > kNameLimit) return;
    TModelRecord r;
    InitModel(r);
    r.manufacturer = make.id;
    r.name = v.model;
    if (write_) {
      if (!CreateCatalogueRecord(stores_.models.get(), r)) throw EGarvelError("model nelze přidat do katalogu");
      LogTrace(1, "Add model ID#" + DotInteger(r.ID) + " " + r.name + " (sheet import)");
    }
    ++result_.modelsAdded;
    // Remembered so a later row with the same model does not add it again.
    make.models.emplace(model, v.model);
  }

  // ---- one source ----

  void RunSource(size_t s, const std::function<bool(long long, long long)>& progress) {
    source_ = s;
    const TSheetSource& src = sources_[s];
    // Our own export keeps values untrimmed and prefixes formula-like text with "'"; Text and
    // ParseRow treat it accordingly.
    own_ = src.mapping.preset == TSheetPreset::OwnCustomers || src.mapping.preset == TSheetPreset::OwnVehicles ||
           src.mapping.preset == TSheetPreset::OwnRecords;
    bool ambiguous = false;
    // The date order is decided once per source from all of its date cells, not per row.
    dateOrder_ = ResolveDateOrder(src.sheet, src.mapping, ambiguous);
    if (ambiguous)
      Issue(0, F::Date, "", "Data lze číst jako den/měsíc/rok i jako měsíc/den/rok; použito den/měsíc/rok. "
                            "Jiné čtení lze zvolit ve formátu data.", false);
    // Each numeric column gets one decimal mark from all its values, so a value like "1.234" is
    // read the same way in every row.
    for (const TSheetField f : {F::Km, F::LabourPrice, F::MaterialPrice}) marks_[f] = ColumnMark(src, f);
    for (size_t r = src.mapping.header ? 1 : 0; r < src.sheet.Rows() && !Stopped(); ++r) {
      if (src.sheet.BlankRow(r)) continue;
      // Returning false from progress cancels; rows already imported stay.
      if (progress && result_.rowsDone % kProgressStep == 0 && !progress(result_.rowsDone, result_.rows)) {
        result_.cancelled = true;
        break;
      }
      // Spreadsheet numbering: the first row of the file, header included, is row 1.
      row_ = r + 1;
      ImportRow(src, r);
      ++result_.rowsDone;
    }
  }

  // Majority vote over the column, a tie going to the comma; example: three values with a comma
  // and one with a point give Comma. Unknown when no value shows a mark.
  TDecimalMark ColumnMark(const TSheetSource& src, TSheetField field) const {
    const int column = src.mapping.ColumnOf(field);
    if (column < 0) return TDecimalMark::Unknown;
    size_t comma = 0, point = 0;
    for (size_t r = src.mapping.header ? 1 : 0; r < src.sheet.Rows(); ++r) {
      const TDecimalMark m = DecimalMarkOf(src.sheet.Cell(r, static_cast<size_t>(column)));
      comma += m == TDecimalMark::Comma;
      point += m == TDecimalMark::Point;
    }
    if (comma == 0 && point == 0) return TDecimalMark::Unknown;
    return comma >= point ? TDecimalMark::Comma : TDecimalMark::Point;
  }

  // Row 0 stands for the whole source, as for the date-order note; the report leaves its row
  // empty.
  void Issue(size_t row, TSheetField field, const std::string& value, const std::string& reason, bool skip) {
    TSheetIssue i;
    i.source = source_;
    i.row = row;
    i.field = field == F::None ? "" : FieldInfo(field).caption;
    i.value = value;
    i.reason = reason;
    i.skipped = skip;
    result_.issues.push_back(std::move(i));
  }

  void Refuse(TRow& row, TSheetField field, const std::string& value, const std::string& reason) {
    Issue(row_, field, value, reason + " Řádek nebyl importován.", true);
    row.bad = true;
  }

  // A text value, cut to its field and listed when it had to be.
  std::string Text(TSheetField field, std::string value) {
    // Order: formula check, line breaks, cut to the field's limit, then the Windows-1250 check on
    // what will actually be stored.
    const TSheetFieldInfo& info = FieldInfo(field);
    if (own_) {
      // Our export puts "'" before what a spreadsheet would run.
      if (value.size() > 1 && value[0] == '\'' && SpreadsheetFormulaLike(value.substr(1))) value.erase(0, 1);
    } else if (SpreadsheetFormulaLike(value)) {
      Issue(row_, field, value, "Hodnota začíná jako vzorec tabulkového programu; uložena jako text.", false);
    }
    // Only the description, material text and vehicle comments keep line breaks, as CR LF; every
    // other field becomes one line.
    const bool multiLine = field == F::Description || field == F::MaterialText || field == F::VehicleComments;
    value = multiLine ? CrLfLines(value) : SingleLine(value);
    if (info.limit > 0 && Utf8Length(value) > info.limit) {
      Issue(row_, field, value, "Hodnota je delší než " + DotInteger(info.limit) + " znaků; zkrácena.", false);
      value = Utf8Prefix(value, info.limit);
    }
    // A round trip through Windows-1250 that changes the text shows characters the database cannot
    // hold.
    if (Cp1250ToUtf8(Utf8ToCp1250(value)) != value)
      Issue(row_, field, value, "Znaky, které databáze neuchová, budou uloženy jako \"?\".", false);
    return value;
  }

  bool Number(TRow& row, TSheetField field, const std::string& value, bool whole, double& out) {
    // The mark comes from ColumnMark for this source; a field without an entry reads Unknown.
    if (ParseSheetNumber(value, marks_[field], whole, out)) return true;
    Refuse(row, field, value, "Hodnotu nelze přečíst jako číslo.");
    return false;
  }

  TRow ParseRow(const TSheetSource& src, size_t r) {
    TRow row;
    InitContact(row.customer);
    InitVehicle(row.vehicle);
    // The date is set to 0 so a row without a date column can be told apart by hasDate.
    InitRecord(row.record, -1, kKindDone);
    row.record.db.date = 0;
    bool kmGiven = false, priceGiven = false;
    int minutes = -1;
    std::string fullName;
    std::vector<std::string> descriptions;
    for (size_t c = 0; c < src.mapping.columns.size(); ++c) {
      const TSheetField field = src.mapping.At(c);
      if (field == F::None) continue;
      // Our own export is taken untrimmed: its values are the stored texts.
      const std::string value = Clean(src.sheet.Cell(r, c), !own_);
      // A blank cell never overrides anything; when two columns map to one field the later wins,
      // except descriptions, which are collected.
      if (TrimBlanks(value).empty()) continue;
      TContactRecord& cu = row.customer;
      Tautomobil& v = row.vehicle;
      TzaznamDb& d = row.record.db;
      double number = 0;
      switch (field) {
        case F::Surname: cu.surname = Text(field, value); break;
        case F::FirstName: cu.firstName = Text(field, value); break;
        case F::FullName: fullName = Text(field, value); break;
        case F::Company: cu.company = Text(field, value); break;
        case F::Street: cu.street = Text(field, value); break;
        case F::City: cu.city = Text(field, value); break;
        case F::PostalCode: row.postalCode = Text(field, value); break;
        case F::Phones: cu.phones = Text(field, value); break;
        case F::Email: cu.email = Text(field, value); break;
        case F::OtherContact: cu.other = Text(field, value); break;
        case F::Ico: cu.ico = Text(field, value); break;
        case F::Dic: cu.dic = Text(field, value); break;
        // Customer and vehicle numbers are only keys between rows and sources, never stored, so
        // they skip Text.
        case F::CustomerNumber: row.customerNumber = value; break;
        case F::Plate: v.tag = Text(field, value); break;
        case F::Vin: {
          std::string vin = Text(field, value);
          // ASCII letters of the VIN are upper-cased; other bytes stay.
          for (char& ch : vin) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
          v.vin = vin;
          break;
        }
        case F::Make: v.manufacturer = Text(field, value); break;
        case F::Model: v.model = Text(field, value); break;
        case F::Subtype: v.subtype = Text(field, value); break;
        case F::Engine: v.engine = Text(field, value); break;
        case F::EngineNumber: v.engineNumber = Text(field, value); break;
        case F::Colour: v.color = Text(field, value); break;
        case F::VehicleComments: v.comments = Text(field, value); break;
        case F::VehicleNumber: row.vehicleNumber = value; break;
        case F::Year: ParseYear(row, value); break;
        case F::Date:
          if (ParseSheetDate(value, dateOrder_, d.date, minutes)) {
            row.hasDate = true;
            // The time is set only when the cell held one.
            if (minutes >= 0) d.time = minutes;
          } else {
            Refuse(row, field, value, "Datum nelze přečíst.");
          }
          break;
        case F::Km:
          if (!Number(row, field, value, true, number)) break;
          if (number < 0) {
            d.km = -1;  // our export's "not entered"
          } else if (number != std::floor(number) || number > kKmLimit) {
            Refuse(row, field, value, "Stav km musí být celé číslo od 0 do 99 999 999.");
          } else {
            d.km = static_cast<int32_t>(number);
          }
          kmGiven = true;
          break;
        case F::Kind:
          if (!ParseSheetKind(value, d.kind)) Refuse(row, field, value, "Neznámý druh záznamu.");
          break;
        case F::Description: descriptions.push_back(Text(field, value)); break;
        case F::LabourPrice:
        case F::MaterialPrice: {
          if (!Number(row, field, value, false, number)) break;
          if (number < 0 || number >= kPriceLimit) {
            Refuse(row, field, value, "Cena musí být od 0 do 9 999 999,99.");
            break;
          }
          // Prices are stored as float; near the limit the two-decimal text can change, e.g.
          // 9999999.99 becomes 10000000.00 as a float, and the row is then noted.
          const float stored = static_cast<float>(number);
          if (FormatFixed(stored, 2) != FormatFixed(number, 2))
            Issue(row_, field, value, "Cena bude uložena jako " + FormatFixed(stored, 2) + ".", false);
          (field == F::LabourPrice ? d.priceWrk : d.priceMat) = stored;
          priceGiven = true;
          break;
        }
        case F::MaterialText: row.record.material = Text(field, value); break;
        case F::Unpaid: {
          bool unpaid = false;
          if (!ParseSheetYesNo(value, unpaid))
            Refuse(row, field, value, "Očekáváno ano nebo ne.");
          else if (unpaid)
            d.flags |= kFlagUnpaid;
          break;
        }
        case F::InvoiceNumber: TakeDocumentNumber(Text(field, value), d.invoiceNr, d.invoiceNrText); break;
        case F::SimpleInvoiceNumber:
          TakeDocumentNumber(Text(field, value), d.simpleInvoiceNr, d.simpleInvoiceNrText);
          break;
        case F::JobSheetNumber: TakeDocumentNumber(Text(field, value), d.contractNr, d.contractNrText); break;
        case F::ReceiptNumber: TakeDocumentNumber(Text(field, value), d.receiptNr, d.receiptNrText); break;
        default: break;
      }
    }
    TContactRecord& cu = row.customer;
    // A full name with a legal form becomes the company when none was given; otherwise it becomes
    // the surname only when neither surname nor first name was given, and is dropped when they
    // were.
    if (IsCompanyName(fullName) && cu.company.empty())
      cu.company = fullName;
    else if (cu.surname.empty() && cu.firstName.empty())
      cu.surname = fullName;
    // Example: "110 00" and "Praha" give "110 00 Praha"; a city already starting with the postal
    // code is left alone. The result is cut to 50 characters.
    if (!row.postalCode.empty() && cu.city.rfind(row.postalCode, 0) != 0) {
      const std::string city = row.postalCode + (cu.city.empty() ? "" : " " + cu.city);
      if (Utf8Length(city) > 50)
        Issue(row_, F::City, city, "PSČ a město jsou delší než 50 znaků; zkráceno.", false);
      cu.city = Utf8Prefix(city, 50);
    }
    row.hasCustomer = !(cu.surname.empty() && cu.firstName.empty() && cu.company.empty() && cu.street.empty() &&
                        cu.city.empty() && cu.phones.empty() && cu.email.empty() && cu.other.empty() &&
                        cu.ico.empty() && cu.dic.empty());
    const Tautomobil& v = row.vehicle;
    // A year of 0 or less counts as not given.
    row.hasVehicle = !(v.tag.empty() && v.vin.empty() && v.manufacturer.empty() && v.model.empty() &&
                       v.subtype.empty() && v.engine.empty() && v.engineNumber.empty() && v.color.empty() &&
                       v.comments.empty() && v.year <= 0);
    // Several description columns join in column order, separated by CR LF.
    for (const std::string& part : descriptions)
      row.description += (row.description.empty() ? "" : "\r\n") + part;
    const TzaznamDb& d = row.record.db;
    row.hasRecord = row.hasDate || kmGiven || priceGiven || !row.description.empty() || !row.record.material.empty() ||
                    d.invoiceNr > 0 || !d.invoiceNrText.empty() || d.simpleInvoiceNr > 0 ||
                    !d.simpleInvoiceNrText.empty() || d.contractNr > 0 || !d.contractNrText.empty() ||
                    d.receiptNr > 0 || !d.receiptNrText.empty() || (d.flags & kFlagUnpaid);
    return row;
  }

  // "2004", "3/2004" (as the lists show it), "?" or empty for unknown.
  void ParseYear(TRow& row, const std::string& value) {
    // "?" leaves year and month as the vehicle was initialised.
    if (value == "?") return;
    std::string year = value;
    const size_t slash = value.find('/');
    int month = -1;
    if (slash != std::string::npos) {
      double m = 0;
      // Example: "3/2004" reads month 3 and year 2004; "2004" alone keeps month -1. A year of 0
      // passes as unknown.
      if (!ParseSheetNumber(value.substr(0, slash), TDecimalMark::Unknown, true, m) || m < 1 || m > 12 || m != std::floor(m)) {
        Refuse(row, F::Year, value, "Rok výroby nelze přečíst.");
        return;
      }
      month = static_cast<int>(m);
      year = value.substr(slash + 1);
    }
    double y = 0;
    if (!ParseSheetNumber(year, TDecimalMark::Unknown, true, y) || y != std::floor(y) || (y != 0 && (y < 1886 || y > 2100))) {
      Refuse(row, F::Year, value, "Rok výroby musí být celé číslo od 1886 do 2100.");
      return;
    }
    row.vehicle.year = static_cast<int32_t>(y);
    row.vehicle.month = month;
  }

  // ---- matching and writing a row ----

  void ImportRow(const TSheetSource& src, size_t r) {
    // Order matters: the record is completed before a default plate is given, and the customer is
    // resolved before the vehicle, whose owner it becomes.
    TRow row = ParseRow(src, r);
    if (!row.bad && !row.hasCustomer && !row.hasVehicle && !row.hasRecord && row.customerNumber.empty() &&
        row.vehicleNumber.empty())
      Refuse(row, F::None, "", "Řádek neobsahuje žádné importované údaje.");
    if (!row.bad && row.hasRecord) CompleteRecord(row);
    // A record row without vehicle fields or a vehicle number falls back to the default plate from
    // the options.
    if (!row.bad && row.hasRecord && !row.hasVehicle && row.vehicleNumber.empty() && !options_.defaultPlate.empty()) {
      row.vehicle.tag = options_.defaultPlate;
      row.hasVehicle = true;
    }
    // A vehicle number known from an earlier row of any source can carry a record on its own; an
    // unknown one is refused here.
    if (!row.bad && row.hasRecord && !row.hasVehicle && !vehicleByNumber_.count(row.vehicleNumber))
      Refuse(row, F::Plate, "", "Záznam nelze přiřadit k vozidlu: chybí SPZ i VIN.");
    if (row.bad) {
      ++result_.rowsSkipped;
      return;
    }
    const int32_t customer = ResolveCustomer(row);
    if (Stopped()) return;
    const size_t vehicle = ResolveVehicle(row, customer);
    // A failed write stops here, before a vehicle or record is added for this row.
    if (Stopped() || !row.hasRecord || vehicle == SIZE_MAX) return;
    ImportRecord(row, vehicles_[vehicle]);
  }

  // Date and kind rules, and the stored form of the text.
  void CompleteRecord(TRow& row) {
    TzaznamDb& d = row.record.db;
    const bool plan = d.kind == kKindPlan || d.kind == kKindPlanNoWarn;
    // Only plans by mileage may lack a date, since their effective date comes from the vehicle's
    // mileage.
    if (!row.hasDate && !(plan && d.km >= 0)) {
      Refuse(row, F::Date, "", "Chybí datum záznamu (bez data lze importovat jen plán podle stavu km).");
      return;
    }
    // Refuelling and trip lines are turned back into their stored form after line breaks become
    // blanks.
    if (d.kind == kKindRefuel)
      row.record.description = RefuelingFromLine(SingleLine(row.description));
    else if (d.kind == kKindTrip)
      row.record.description = TripFromLine(SingleLine(row.description), d.date, d.km);
    else
      row.record.description = CleanActivityText(row.description);
    row.record.material = CleanActivityText(row.record.material);
  }

  // The customer of the row (-1 for none), matched or added.
  int32_t ResolveCustomer(TRow& row) {
    const std::string& number = row.customerNumber;
    if (!number.empty()) {
      // A number already seen, in this or an earlier source, leads straight to the same customer
      // without looking at the row's fields.
      auto it = customerByNumber_.find(number);
      if (it != customerByNumber_.end()) return customers_[it->second].id;
    }
    if (!row.hasCustomer) return -1;
    const std::string key = CustomerKey(row.customer);
    // A customer with contacts but no name or company is not imported; the row goes on without a
    // customer.
    if (key.empty()) {
      Issue(row_, F::Surname, "", "Zákazník bez jména a firmy nebyl importován.", false);
      return -1;
    }
    const bool numbered = !number.empty();
    const size_t found = FindCustomer(row.customer, key, numbered);
    size_t entry;
    if (found != SIZE_MAX) {
      entry = found;
      TCustomerEntry& e = customers_[entry];
      // Counting and filling happen once per stored customer, on the first row that matches it.
      if (!e.fromRun && !e.claimed) {
        ++result_.customers.matched;
        if (options_.fillEmpty) FillCustomer(e, row.customer);
      }
      if (!e.fromRun) e.claimed = true;
    } else {
      entry = AddCustomer(row.customer);
      if (Stopped()) return -1;
    }
    // The number is remembered for later rows, whether the customer was found or added.
    if (numbered) customerByNumber_[number] = entry;
    return customers_[entry].id;
  }

  // Within one name key, a customer sharing an email or a phone wins; otherwise a name-only match
  // counts when the row has no contacts or the customer has none. Example: row "Jan Novák,
  // 777123456" against a stored Jan Novák with only another phone matches nothing, and a new
  // customer is added.
  size_t FindCustomer(const TContactRecord& c, const std::string& key, bool numbered) {
    auto it = customersByName_.find(key);
    if (it == customersByName_.end()) return SIZE_MAX;
    const std::vector<std::string> phones = PhoneKeys(c.phones);
    const std::string email = FoldText(TrimBlanks(c.email));
    const bool rowContact = !phones.empty() || !email.empty();
    size_t byContact = SIZE_MAX, byName = SIZE_MAX;
    for (size_t i : it->second) {
      const TCustomerEntry& e = customers_[i];
      // A numbered row is one customer of the source: it takes a stored
      // customer of its own.
      if (numbered && (e.claimed || e.fromRun)) continue;
      bool common = !email.empty() && email == e.email;
      for (const std::string& p : phones) common = common || std::find(e.phones.begin(), e.phones.end(), p) != e.phones.end();
      if (common) {
        byContact = std::min(byContact, i);
      } else if (!rowContact || (e.phones.empty() && e.email.empty())) {
        byName = std::min(byName, i);
      }
    }
    return byContact != SIZE_MAX ? byContact : byName;
  }

  // A failed save sets the failure and returns SIZE_MAX; ResolveCustomer then checks Stopped.
  size_t AddCustomer(TContactRecord c) {
    if (write_) {
      if (!AddContact(*stores_.customers, c)) {
        Fail("zákazníka nelze uložit");
        return SIZE_MAX;
      }
      LogTrace(1, "Add contact ID#" + DotInteger(c.ID) + " " + c.firstName + " " + c.surname + " (sheet import)");
    } else {
      c.ID = nextVirtual_--;
    }
    ++result_.customers.added;
    return AddCustomerEntry(c, c.ID, true);
  }

  template <class T>
  static bool FillText(T& stored, const T& given) {
    if (!stored.empty() || given.empty()) return false;
    stored = given;
    return true;
  }

  void FillCustomer(TCustomerEntry& e, const TContactRecord& given) {
    TContactRecord& c = e.record;
    bool changed = false;
    for (auto member : {&TContactRecord::surname, &TContactRecord::firstName, &TContactRecord::company,
                        &TContactRecord::street, &TContactRecord::city, &TContactRecord::phones,
                        &TContactRecord::email, &TContactRecord::other, &TContactRecord::ico, &TContactRecord::dic})
      changed = FillText(c.*member, given.*member) || changed;
    if (!changed) return;
    // The entry's copy is changed before the save; the save failure stops the run.
    if (write_ && !SaveContact(*stores_.customers, c)) {
      Fail("zákazníka nelze uložit");
      return;
    }
    // Re-indexed so later rows can match on the contacts just filled.
    e.phones = PhoneKeys(c.phones);
    e.email = FoldText(TrimBlanks(c.email));
    ++result_.customers.filled;
  }

  // The vehicle entry of the row (SIZE_MAX for none), matched or added.
  size_t ResolveVehicle(TRow& row, int32_t customer) {
    const std::string& number = row.vehicleNumber;
    if (!number.empty()) {
      auto it = vehicleByNumber_.find(number);
      if (it != vehicleByNumber_.end()) return it->second;
    }
    if (!row.hasVehicle) return SIZE_MAX;
    Tautomobil& v = row.vehicle;
    // The owner is set before matching because the anonymous key includes it.
    v.ownerID = customer;
    const bool numbered = !number.empty();
    const size_t found = FindVehicle(v, numbered);
    size_t entry;
    if (found != SIZE_MAX) {
      entry = found;
      TVehicleEntry& e = vehicles_[entry];
      if (!e.fromRun && !e.claimed) {
        ++result_.vehicles.matched;
        if (options_.fillEmpty) FillVehicle(e, v);
      }
      if (!e.fromRun) e.claimed = true;
    } else {
      entry = AddVehicle(v);
      if (Stopped()) return SIZE_MAX;
    }
    if (numbered) vehicleByNumber_[number] = entry;
    return entry;
  }

  // The VIN is tried first, then the plate, and make, model, year and owner only when the row has
  // neither.
  size_t FindVehicle(const Tautomobil& v, bool numbered) {
    const std::string plate = PlateKey(v.tag), vin = PlateKey(v.vin);
    auto usable = [&](size_t i) { return !(numbered && (vehicles_[i].claimed || vehicles_[i].fromRun)); };
    if (!vin.empty()) {
      auto it = vehiclesByVin_.find(vin);
      if (it != vehiclesByVin_.end())
        for (size_t i : it->second)
          if (usable(i)) return i;
    }
    if (!plate.empty()) {
      auto it = vehiclesByPlate_.find(plate);
      if (it != vehiclesByPlate_.end())
        for (size_t i : it->second)
          if (usable(i) && (vin.empty() || vehicles_[i].vin.empty() || vehicles_[i].vin == vin)) return i;
      // A plate with no usable match means a new vehicle; the anonymous key is not tried.
      return SIZE_MAX;
    }
    // A VIN that matched nothing, with no plate, also means a new vehicle.
    if (!vin.empty()) return SIZE_MAX;
    auto it = vehiclesByAnonymous_.find(AnonymousKey(v));
    if (it != vehiclesByAnonymous_.end())
      for (size_t i : it->second)
        if (usable(i)) return i;
    return SIZE_MAX;
  }

  size_t AddVehicle(Tautomobil v) {
    // The catalogue spelling is applied before the vehicle is created, so it is stored with it.
    MatchCatalogue(v);
    if (write_) {
      stores_.cars->CreateCar(v, "");  // raises when refused
      LogTrace(1, "Car ID#" + DotInteger(v.ID) + ": added from sheet import");
    } else {
      v.ID = nextVirtual_--;
    }
    ++result_.vehicles.added;
    return AddVehicleEntry(v, true);
  }

  void FillVehicle(TVehicleEntry& e, const Tautomobil& given) {
    // When writing, the vehicle is reloaded because the index copy has no comments.
    Tautomobil stored = e.vehicle;
    if (write_ && !stores_.cars->LoadCar(e.id, stored)) {
      Fail("vozidlo nelze načíst");
      return;
    }
    bool changed = false;
    for (auto member : {&Tautomobil::tag, &Tautomobil::vin, &Tautomobil::subtype, &Tautomobil::engine,
                        &Tautomobil::engineNumber, &Tautomobil::color, &Tautomobil::comments})
      changed = FillText(stored.*member, given.*member) || changed;
    // Make and model are filled together through the catalogue; a stored make keeps its model
    // unless the model is empty.
    if (stored.manufacturer.empty() && !given.manufacturer.empty()) {
      Tautomobil named = given;
      MatchCatalogue(named);
      stored.manufacturer = named.manufacturer;
      if (stored.model.empty()) stored.model = named.model;
      changed = true;
    } else if (stored.model.empty() && !given.model.empty()) {
      stored.model = given.model;
      changed = true;
    }
    if (stored.year <= 0 && given.year > 0) {
      stored.year = given.year;
      stored.month = given.month;
      changed = true;
    }
    // The owner is filled only when the stored vehicle has none and the row names a customer.
    if (stored.ownerID < 0 && given.ownerID != -1) {
      stored.ownerID = given.ownerID;
      changed = true;
    }
    if (!changed) return;
    if (write_) stores_.cars->SaveCar(stored);  // raises when refused
    ++result_.vehicles.filled;
  }

  // Loaded lazily on the first record row of each vehicle; each key counts how many stored records
  // share it.
  void LoadStoredRecords(TVehicleEntry& e) {
    e.recordsLoaded = true;
    AZaznamy records;
    stores_.records->LoadCarRecords(e.id, records);
    for (const Tzaznam& r : records) ++e.records[RecordKey(r, options_.settings.vat)];
  }

  void ImportRecord(TRow& row, TVehicleEntry& e) {
    const int32_t vehicleId = e.id;
    if (!e.recordsLoaded) LoadStoredRecords(e);
    Tzaznam& r = row.record;
    const uint64_t key = RecordKey(r, options_.settings.vat);
    auto stored = e.records.find(key);
    // A match uses up one stored record, so extra equal rows in the sheet are added.
    if (stored != e.records.end() && stored->second > 0) {
      --stored->second;
      ++result_.records.matched;
      return;
    }
    // The effective date as far as the row tells it; the plans get theirs
    // from the vehicle's mileage when the import ends.
    r.db.sortDate = EffectiveDate(r.db, TMileageRate{});
    if (write_) {
      if (!stores_.records->CreateCarRecord(r, vehicleId, "")) {
        Fail("záznam nelze uložit");
        return;
      }
      // Counted per vehicle so Finish refreshes only those vehicles.
      ++recordsAdded_[vehicleId];
    }
    ++result_.records.added;
  }

  // Effective dates and last services of the vehicles that got records, the
  // trace, and the files on the disk.
  void Finish() {
    // Vehicles that got records get their dates refreshed, plans' effective dates included; then
    // the file system is flushed once, since durable saves were off for the run.
    std::set<int32_t> touched;
    for (const auto& [id, count] : recordsAdded_) {
      touched.insert(id);
      LogTrace(1, "Car ID#" + DotInteger(id) + ": " + DotInteger(count) + " records added from sheet import");
    }
    RefreshVehicleDates(*stores_.cars, *stores_.records, touched, options_.settings);
    if (stores_.cars) FlushFileSystemOf(stores_.cars->MainPath());
  }

  TStoreSet& stores_;
  const std::vector<TSheetSource>& sources_;
  const TSheetImportOptions& options_;
  const bool write_;
  TSheetImportResult result_;
  // Virtual IDs count down from -100, so they never collide with -1 or with stored IDs.
  int32_t nextVirtual_ = kFirstVirtualId;

  // The row being read.
  size_t source_ = 0;
  // 1-based row of the spreadsheet, used in issues and in the failure message.
  size_t row_ = 0;
  bool own_ = false;
  TDateOrder dateOrder_ = TDateOrder::DayFirst;
  std::map<TSheetField, TDecimalMark> marks_;

  std::vector<TCustomerEntry> customers_;
  std::unordered_map<std::string, std::vector<size_t>> customersByName_;
  // Not cleared between sources, so a vehicle sheet can refer to numbers given in a customer
  // sheet.
  std::unordered_map<std::string, size_t> customerByNumber_;
  std::vector<TVehicleEntry> vehicles_;
  std::unordered_map<std::string, std::vector<size_t>> vehiclesByPlate_, vehiclesByVin_, vehiclesByAnonymous_;
  std::unordered_map<std::string, size_t> vehicleByNumber_;
  bool catalogueLoaded_ = false;
  std::unordered_map<std::string, TMake> makes_;
  // Ordered, so the trace lists the vehicles by ID.
  std::map<int32_t, long long> recordsAdded_;
};

// Example: =1+1 is written as "'=1+1"; a"b is written as "a""b".
std::string CsvCell(const std::string& value) {
  // Quoted, quotes doubled; a spreadsheet must not run what the file said.
  std::string v = SpreadsheetFormulaLike(value) ? "'" + value : value;
  std::string out = "\"";
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

TSheetImportResult ImportSheets(TStoreSet& stores, const std::vector<TSheetSource>& sources,
                                const TSheetImportOptions& options, bool write,
                                const std::function<bool(long long, long long)>& progress) {
  // Without the car and record stores nothing runs, not even for a sheet of customers only.
  if (!stores.cars || !stores.records) {
    TSheetImportResult result;
    result.failed = true;
    result.error = "Databáze vozidel není otevřena.";
    return result;
  }
  return TImporter(stores, sources, options, write).Run(progress);
}

TDateOrder ResolveDateOrder(const TSheet& sheet, const TSheetMapping& mapping, bool& ambiguous) {
  ambiguous = false;
  // A chosen order wins; without a date column DayFirst is used.
  if (mapping.dateOrder != TDateOrder::Auto) return mapping.dateOrder;
  const int column = mapping.ColumnOf(TSheetField::Date);
  if (column < 0) return TDateOrder::DayFirst;
  size_t dayFirst = 0, monthFirst = 0, open = 0;
  for (size_t r = mapping.header ? 1 : 0; r < sheet.Rows(); ++r) {
    const std::string_view cell = sheet.Cell(r, static_cast<size_t>(column));
    switch (DateEvidenceOf(cell)) {
      case TDateEvidence::DayFirst: ++dayFirst; break;
      case TDateEvidence::MonthFirst: ++monthFirst; break;
      default: {
        TDateTime a, b;
        int m;
        // Read both ways, to different days: the order matters here.
        open += ParseSheetDate(cell, TDateOrder::DayFirst, a, m) && ParseSheetDate(cell, TDateOrder::MonthFirst, b, m) && a != b;
      }
    }
  }
  // MonthFirst only when some cells prove it and none prove day first; mixed evidence falls back
  // to DayFirst without the note.
  if (monthFirst > 0 && dayFirst == 0) return TDateOrder::MonthFirst;
  // The note is due when nothing proves day first and some cell reads as two different days.
  ambiguous = dayFirst == 0 && open > 0;
  return TDateOrder::DayFirst;
}

std::string ImportSummaryText(const TSheetImportResult& r) {
  auto line = [&](const char* what, const TSheetImportCount& c) {
    // written selects the past tense ("přidáno") over the dry run's future ("přibude").
    std::string s = std::string(what) + (r.written ? ": přidáno " : ": přibude ") + DotInteger(c.added) +
                    ", nalezeno v databázi " + DotInteger(c.matched);
    if (c.filled > 0) s += (r.written ? ", doplněno " : ", doplní se ") + DotInteger(c.filled);
    return s + "\n";
  };
  std::string text = line("Zákazníci", r.customers) + line("Vozidla", r.vehicles) + line("Záznamy", r.records);
  if (r.makesAdded > 0 || r.modelsAdded > 0)
    text += std::string("Katalog:") + (r.written ? " přidáno" : " přibude") + " značek " + DotInteger(r.makesAdded) +
            ", modelů " + DotInteger(r.modelsAdded) + "\n";
  text += "Řádky: " + DotInteger(r.rows) + ", vynecháno " + DotInteger(r.rowsSkipped);
  long long notes = 0;
  // Only notes count here; issues that skipped a row are already in the skipped count.
  for (const TSheetIssue& i : r.issues) notes += !i.skipped;
  if (notes > 0) text += ", upozornění " + DotInteger(notes);
  text += "\n";
  if (r.cancelled)
    text += "Import byl přerušen po " + DotInteger(r.rowsDone) + " řádcích" +
            (r.written ? "; co bylo importováno, zůstává v databázi.\n" : ".\n");
  if (r.failed) text += r.error + "\n";
  return text;
}

bool SaveImportReport(const std::string& path, const std::vector<TSheetSource>& sources,
                      const TSheetImportResult& result, std::string& error) {
  // The UTF-8 byte-order mark and the semicolons let a Czech spreadsheet open the report directly.
  std::string text = "\xEF\xBB\xBF\"Soubor\";\"Řádek\";\"Pole\";\"Hodnota\";\"Důvod\";\"Řádek vynechán\"\r\n";
  for (const TSheetIssue& i : result.issues) {
    const std::string file = i.source < sources.size() ? sources[i.source].name : "";
    text += CsvCell(file) + ";" + (i.row > 0 ? DotInteger(i.row) : std::string()) + ";" + CsvCell(i.field) + ";" +
            CsvCell(i.value) + ";" + CsvCell(i.reason) + ";" + (i.skipped ? "\"ano\"" : "\"ne\"") + "\r\n";
  }
  // The report is written through ReplaceWholeFile, as a whole.
  if (!ReplaceWholeFile(path, text)) {
    error = "Zprávu nelze uložit do souboru \"" + path + "\".";
    return false;
  }
  return true;
}
