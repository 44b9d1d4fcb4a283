/*
 * Describes each import field (group, key, caption, length limit) in one table indexed by the
 * field's number, and turns a sheet into a proposed column mapping. ProposeMapping tries these in
 * turn: the shape of this program's own three export files, a LubeLogger header, the mapping
 * remembered in an INI file under a hash of the normalised header, and a guess from column names
 * matched against a synonym table. A job-rows header marks the preset, but its columns are still
 * guessed by name. RememberMapping writes the section that ProposeMapping reads back, so both must
 * agree on the section name, the first row's column count and the comma-separated field keys.
 */
#include "exchange/SheetMapping.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "exchange/SheetFile.h"
#include "settings/IniFile.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"

namespace {

using F = TSheetField;
using G = TSheetGroup;

// Limits are those of the stored records: 50 characters of a contact's
// texts and 15 of IČO and DIČ, 63 of a vehicle's, 31 of a document number,
// and the record editor's 5,000 of a free-text description or material.
const TSheetFieldInfo kFields[] = {
    {F::None, G::None, "", "(neimportovat)", 0},
    {F::Surname, G::Customer, "prijmeni", "Příjmení", 50},
    {F::FirstName, G::Customer, "jmeno", "Jméno", 50},
    {F::FullName, G::Customer, "zakaznik", "Zákazník / majitel (celé jméno)", 50},
    {F::Company, G::Customer, "firma", "Firma", 50},
    {F::Street, G::Customer, "ulice", "Ulice", 50},
    {F::City, G::Customer, "mesto", "Město", 50},
    {F::PostalCode, G::Customer, "psc", "PSČ", 50},
    {F::Phones, G::Customer, "telefon", "Telefon", 50},
    {F::Email, G::Customer, "email", "E-mail", 50},
    {F::OtherContact, G::Customer, "jiny-kontakt", "Jiný kontakt", 50},
    {F::Ico, G::Customer, "ico", "IČO", 15},
    {F::Dic, G::Customer, "dic", "DIČ", 15},
    {F::CustomerNumber, G::Customer, "cislo-zakaznika", "Číslo zákazníka v souboru", 0},
    {F::Plate, G::Vehicle, "spz", "SPZ", 63},
    {F::Vin, G::Vehicle, "vin", "VIN", 63},
    {F::Make, G::Vehicle, "znacka", "Značka (výrobce)", 63},
    {F::Model, G::Vehicle, "model", "Model", 63},
    {F::Subtype, G::Vehicle, "podtyp", "Podtyp", 63},
    {F::Engine, G::Vehicle, "motor", "Motor", 63},
    {F::EngineNumber, G::Vehicle, "kod-motoru", "Kód motoru", 63},
    {F::Year, G::Vehicle, "rok", "Rok výroby", 0},
    {F::Colour, G::Vehicle, "barva", "Barva", 63},
    {F::VehicleComments, G::Vehicle, "poznamka-vozidla", "Poznámka k vozidlu", 0},
    {F::VehicleNumber, G::Vehicle, "cislo-vozidla", "Číslo vozidla v souboru", 0},
    {F::Date, G::Record, "datum", "Datum", 0},
    {F::Km, G::Record, "km", "Stav km", 0},
    {F::Kind, G::Record, "druh", "Druh záznamu", 0},
    {F::Description, G::Record, "popis", "Popis práce", 5000},
    {F::LabourPrice, G::Record, "cena-prace", "Cena práce", 0},
    {F::MaterialPrice, G::Record, "cena-materialu", "Cena materiálu", 0},
    {F::MaterialText, G::Record, "material", "Materiál", 5000},
    {F::Unpaid, G::Record, "nezaplaceno", "Nezaplaceno", 0},
    {F::InvoiceNumber, G::Record, "faktura", "Číslo faktury", 31},
    {F::SimpleInvoiceNumber, G::Record, "zjednoduseny-doklad", "Číslo zjednodušeného daňového dokladu", 31},
    {F::JobSheetNumber, G::Record, "zakazkovy-list", "Číslo zakázkového listu", 31},
    {F::ReceiptNumber, G::Record, "prijmovy-doklad", "Číslo příjmového dokladu", 31},
};
// FieldInfo indexes this table by the field's enum value, so the entries must stay in enum order;
// the assertion checks only their count, not their order.
static_assert(std::size(kFields) == static_cast<size_t>(F::Count), "one entry per field");

// Column names that say which field a column holds, normalised (see
// Normalised): folded, every other character than a letter or digit a
// blank.
struct TSynonym {
  const char* name;
  TSheetField field;
};
// Several names lead to one field; the header guess keeps only the first column found for each
// field except the description.
const TSynonym kSynonyms[] = {
    {"PRIJMENI", F::Surname}, {"SURNAME", F::Surname}, {"LAST NAME", F::Surname},
    {"JMENO", F::FirstName}, {"KRESTNI JMENO", F::FirstName}, {"FIRST NAME", F::FirstName},
    {"ZAKAZNIK", F::FullName}, {"MAJITEL", F::FullName}, {"JMENO A PRIJMENI", F::FullName},
    {"PRIJMENI A JMENO", F::FullName}, {"CELE JMENO", F::FullName}, {"KLIENT", F::FullName},
    {"CUSTOMER", F::FullName}, {"OWNER", F::FullName}, {"NAME", F::FullName},
    {"FIRMA", F::Company}, {"SPOLECNOST", F::Company}, {"NAZEV FIRMY", F::Company}, {"COMPANY", F::Company},
    {"ULICE", F::Street}, {"ADRESA", F::Street}, {"STREET", F::Street}, {"ADDRESS", F::Street},
    {"MESTO", F::City}, {"OBEC", F::City}, {"CITY", F::City},
    {"PSC", F::PostalCode}, {"ZIP", F::PostalCode},
    {"TELEFON", F::Phones}, {"TEL", F::Phones}, {"MOBIL", F::Phones}, {"TELEFONNI CISLO", F::Phones},
    {"PHONE", F::Phones},
    {"E MAIL", F::Email}, {"EMAIL", F::Email}, {"MAIL", F::Email},
    {"JINY KONTAKT", F::OtherContact},
    {"ICO", F::Ico}, {"IC", F::Ico}, {"DIC", F::Dic},
    {"CISLO ZAKAZNIKA", F::CustomerNumber}, {"ID ZAKAZNIKA", F::CustomerNumber},
    {"SPZ", F::Plate}, {"RZ", F::Plate}, {"REGISTRACNI ZNACKA", F::Plate}, {"REG ZNACKA", F::Plate},
    {"PLATE", F::Plate}, {"LICENSE PLATE", F::Plate},
    {"VIN", F::Vin},
    {"ZNACKA", F::Make}, {"VYROBCE", F::Make}, {"MAKE", F::Make},
    {"MODEL", F::Model}, {"PODTYP", F::Subtype}, {"VARIANTA", F::Subtype},
    {"MOTOR", F::Engine}, {"ENGINE", F::Engine},
    {"KOD MOTORU", F::EngineNumber}, {"CISLO MOTORU", F::EngineNumber},
    {"ROK VYROBY", F::Year}, {"ROK", F::Year}, {"R V", F::Year}, {"YEAR", F::Year},
    {"BARVA", F::Colour}, {"COLOR", F::Colour}, {"COLOUR", F::Colour},
    {"POZNAMKA K VOZIDLU", F::VehicleComments},
    {"CISLO VOZIDLA", F::VehicleNumber}, {"ID VOZIDLA", F::VehicleNumber},
    {"DATUM", F::Date}, {"DATE", F::Date},
    {"KM", F::Km}, {"STAV KM", F::Km}, {"TACHOMETR", F::Km}, {"STAV TACHOMETRU", F::Km}, {"ODOMETER", F::Km},
    {"MILEAGE", F::Km},
    {"DRUH", F::Kind}, {"DRUH ZAZNAMU", F::Kind}, {"TYP ZAZNAMU", F::Kind},
    {"POPIS", F::Description}, {"POPIS PRACE", F::Description}, {"PRACE", F::Description},
    {"UKONY", F::Description}, {"POZNAMKA", F::Description}, {"DESCRIPTION", F::Description},
    {"NOTES", F::Description},
    {"CENA", F::LabourPrice}, {"CENA PRACE", F::LabourPrice}, {"COST", F::LabourPrice},
    {"CENA MATERIALU", F::MaterialPrice}, {"CENA MAT", F::MaterialPrice},
    {"MATERIAL", F::MaterialText}, {"DILY", F::MaterialText}, {"POUZITY MATERIAL", F::MaterialText},
    {"NEZAPLACENO", F::Unpaid}, {"NEUHRAZENO", F::Unpaid},
    {"CISLO FAKTURY", F::InvoiceNumber}, {"FAKTURA", F::InvoiceNumber},
    {"ZJEDNODUSENY DANOVY DOKLAD", F::SimpleInvoiceNumber},
    {"ZAKAZKOVY LIST", F::JobSheetNumber}, {"CISLO ZAKAZKOVEHO LISTU", F::JobSheetNumber},
    {"PRIJMOVY DOKLAD", F::ReceiptNumber}, {"CISLO PRIJMOVEHO DOKLADU", F::ReceiptNumber},
};

// Folds the text, keeps ASCII letters and digits, and turns each run of anything else into one
// blank, with none left at either end: "E-mail" becomes "E MAIL" and "Stav km:" becomes "STAV KM",
// the forms that kSynonyms and the LubeLogger test compare with.
std::string Normalised(std::string_view text) {
  const std::string folded = FoldText(text);
  std::string out;
  for (char c : folded) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (alnum)
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Exact match of the whole normalised name, first hit wins; a name with anything extra, such as
// "CENA PRACE 2", gives None.
TSheetField Synonym(const std::string& normalised) {
  for (const TSynonym& s : kSynonyms)
    if (normalised == s.name) return s.field;
  return F::None;
}

// Reads the first row whether or not the mapping treats it as a header, one entry per cell of that
// row, so its size is the column count that memory stores and checks.
std::vector<std::string> NormalisedHeader(const TSheet& sheet) {
  std::vector<std::string> names;
  for (size_t c = 0; c < sheet.Columns(0); ++c) names.push_back(Normalised(sheet.Cell(0, c)));
  return names;
}

// True only when every wanted name is among the column names; extra columns and their order do not
// matter.
bool HasAll(const std::vector<std::string>& names, std::initializer_list<const char*> wanted) {
  for (const char* w : wanted)
    if (std::find(names.begin(), names.end(), w) == names.end()) return false;
  return true;
}

// An optional leading minus, then digits only; no plus sign, blanks or marks. At most ten
// characters, so the value stays far inside long long. With min 1, "12" is true while "0", "-5"
// and a lone "-" are false.
bool IsWholeNumber(std::string_view text, long long min) {
  if (text.empty() || text.size() > 10) return false;
  long long v = 0;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  return (text[0] == '-' ? -v : v) >= min;
}

// A cell counts as a value when it reads as a number with no known decimal mark, or as a date in
// either order; ProposeMapping uses this to tell a first row of data from one of names.
bool LooksLikeValue(std::string_view cell) {
  double number;
  TDateTime date;
  int minutes;
  return ParseSheetNumber(cell, TDecimalMark::Unknown, false, number) ||
         ParseSheetDate(cell, TDateOrder::Auto, date, minutes);
}

// The header of the sheet as the memory's key.
std::string MemorySection(const TSheet& sheet) {
  // A separator byte follows each name so that split points count: the names "AB","C" and "A","BC"
  // hash differently.
  uint64_t hash = 1469598103934665603ull;  // FNV-1a over the normalised names
  for (const std::string& name : NormalisedHeader(sheet)) {
    for (char c : name + "\x1F") {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ull;
    }
  }
  char buf[24];
  // The section name is "h" and sixteen hex digits, which fits the buffer with its terminator.
  std::snprintf(buf, sizeof buf, "h%016llx", static_cast<unsigned long long>(hash));
  return buf;
}

// These are the texts written under "dates"; ProposeMapping maps them back, and any other stored
// value means automatic.
const char* DateOrderKey(TDateOrder order) {
  switch (order) {
    case TDateOrder::DayFirst: return "den";
    case TDateOrder::MonthFirst: return "mesic";
    default: return "auto";
  }
}

}  // namespace

// An out-of-range value, such as Count, falls back to the None entry instead of reading past the
// table.
const TSheetFieldInfo& FieldInfo(TSheetField field) {
  const auto i = static_cast<size_t>(field);
  return kFields[i < std::size(kFields) ? i : 0];
}

const std::vector<TSheetField>& AllSheetFields() {
  // Built once on the first call and kept, so the returned reference stays valid; the order is
  // that of kFields.
  static const std::vector<TSheetField> fields = [] {
    std::vector<TSheetField> all;
    for (const TSheetFieldInfo& f : kFields)
      if (f.field != F::None) all.push_back(f.field);
    return all;
  }();
  return fields;
}

// Compares the folded name with each field's folded key and caption, so either form is found in
// any case; None is skipped, so an empty name gives None rather than matching its empty key.
TSheetField FieldByName(const std::string& name) {
  const std::string wanted = FoldText(name);
  for (const TSheetFieldInfo& f : kFields)
    if (f.field != F::None && (wanted == FoldText(f.key) || wanted == FoldText(f.caption))) return f.field;
  return F::None;
}

std::string GroupCaption(TSheetGroup group) {
  switch (group) {
    case G::Customer: return "Zákazník";
    case G::Vehicle: return "Vozidlo";
    case G::Record: return "Záznam";
    default: return "";
  }
}

std::string PresetCaption(TSheetPreset preset) {
  switch (preset) {
    case TSheetPreset::OwnCustomers: return "Export tohoto programu – zákazníci";
    case TSheetPreset::OwnVehicles: return "Export tohoto programu – vozidla";
    case TSheetPreset::OwnRecords: return "Export tohoto programu – záznamy";
    case TSheetPreset::LubeLogger: return "LubeLogger – servisní záznamy";
    case TSheetPreset::JobRows: return "Jeden řádek na zakázku";
    default: return "Vlastní přiřazení";
  }
}

// Only "EXPORT" sets ownExport and leaves preset untouched, as it stands for any of the three
// files; every other name clears ownExport. An unknown name returns false with preset as it was.
bool PresetByName(const std::string& name, bool& ownExport, TSheetPreset& preset) {
  const std::string n = FoldText(name);
  ownExport = n == "EXPORT";
  if (ownExport) return true;
  if (n == "VLASTNI") return preset = TSheetPreset::Custom, true;
  if (n == "LUBELOGGER") return preset = TSheetPreset::LubeLogger, true;
  if (n == "ZAKAZKY") return preset = TSheetPreset::JobRows, true;
  return false;
}

// The description may sit in several columns; any other field is first removed from its earlier
// column, so ColumnOf finds it once. Mapping a column to None unmaps nothing else. The vector
// grows with None to reach the column.
void TSheetMapping::Set(size_t column, TSheetField field) {
  if (field != F::None && field != F::Description)
    for (TSheetField& f : columns)
      if (f == field) f = F::None;
  if (column >= columns.size()) columns.resize(column + 1, F::None);
  columns[column] = field;
}

// The first column in order, so for a description spread over several columns only the leftmost is
// returned.
int TSheetMapping::ColumnOf(TSheetField field) const {
  for (size_t c = 0; c < columns.size(); ++c)
    if (columns[c] == field) return static_cast<int>(c);
  return -1;
}

bool TSheetMapping::Uses(TSheetGroup group) const {
  for (TSheetField f : columns)
    if (f != F::None && FieldInfo(f).group == group) return true;
  return false;
}

// Own-export presets have no header and fixed positions; other presets come back with every column
// ignored and header left true.
TSheetMapping PresetMapping(TSheetPreset preset, size_t columns) {
  TSheetMapping m;
  m.preset = preset;
  m.columns.assign(columns, F::None);
  // The customer line's layout, reused as the owner part after a vehicle (from column 11) or a
  // record (from column 13).
  static const std::vector<TSheetField> kCustomer = {F::CustomerNumber, F::Company, F::Surname, F::FirstName,
                                                     F::Street, F::City, F::Phones, F::Email, F::OtherContact,
                                                     F::Ico, F::Dic};
  // Writes the fields from the given column on and drops those past the sheet's width, so a
  // 12-column vehicle file keeps only CustomerNumber of the owner part, at column 11.
  auto place = [&](size_t at, const std::vector<TSheetField>& fields) {
    for (size_t i = 0; i < fields.size() && at + i < columns; ++i) m.columns[at + i] = fields[i];
  };
  switch (preset) {
    case TSheetPreset::OwnCustomers:
      m.header = false;
      place(0, kCustomer);
      break;
    case TSheetPreset::OwnVehicles:
      m.header = false;
      place(0, {F::VehicleNumber, F::Plate, F::Make, F::Model, F::Subtype, F::Engine, F::Colour, F::Year, F::Vin,
                F::EngineNumber, F::VehicleComments});
      place(11, kCustomer);
      break;
    case TSheetPreset::OwnRecords:
      m.header = false;
      place(0, {F::VehicleNumber, F::Plate, F::Km, F::Date, F::Kind, F::LabourPrice, F::MaterialPrice,
                F::InvoiceNumber, F::SimpleInvoiceNumber, F::JobSheetNumber, F::ReceiptNumber, F::Description,
                F::MaterialText});
      place(13, kCustomer);
      break;
    default:
      break;
  }
  return m;
}

TSheetPreset OwnExportShape(const TSheet& sheet) {
  // Every line of the three files starts with a bare ID; a customer line
  // has 11 values, a vehicle line 11 and the owner's part (one value, or a
  // customer line), a record line 13 and the owner's part.
  size_t seen = 0;
  // Each flag stays true only while every row seen fits that file's shape; a row without a
  // positive whole number in its first cell ends the test at once.
  bool customers = true, vehicles = true, records = true;
  TDateTime date;
  int minutes;
  // At most 20 non-blank rows are looked at; blank rows neither count nor vote.
  for (size_t r = 0; r < sheet.Rows() && seen < 20; ++r) {
    if (sheet.BlankRow(r)) continue;
    ++seen;
    if (!IsWholeNumber(sheet.Cell(r, 0), 1)) return TSheetPreset::Custom;
    const size_t n = sheet.Columns(r);
    customers = customers && n == 11;
    // A vehicle line has 12 columns (with the owner's number) or 22 (with a whole customer line),
    // and column 7, the year, must be a whole number, negative allowed.
    vehicles = vehicles && (n == 12 || n == 22) && IsWholeNumber(sheet.Cell(r, 7), -2147483647);
    int32_t kind = 0;
    // A record line has 14 or 24 columns, a day-first date in column 3, a whole km value in column
    // 2, and a one-character kind in column 4 that ParseSheetKind accepts, such as "1".
    records = records && (n == 14 || n == 24) && ParseSheetDate(sheet.Cell(r, 3), TDateOrder::DayFirst, date, minutes) &&
              IsWholeNumber(sheet.Cell(r, 2), -2147483647) && sheet.Cell(r, 4).size() == 1 &&
              ParseSheetKind(sheet.Cell(r, 4), kind);
  }
  // A sheet of nothing but blank rows is not taken as an export.
  if (seen == 0) return TSheetPreset::Custom;
  if (customers) return TSheetPreset::OwnCustomers;
  if (vehicles) return TSheetPreset::OwnVehicles;
  if (records) return TSheetPreset::OwnRecords;
  return TSheetPreset::Custom;
}

TSheetMapping ProposeMapping(const TSheet& sheet, const std::string& memoryFile) {
  // The widest row sets the width, so the mapping covers every column.
  const size_t columns = sheet.MaxColumns();
  const TSheetPreset own = OwnExportShape(sheet);
  // An own-export shape wins over everything else, memory and header names included.
  if (own != TSheetPreset::Custom) return PresetMapping(own, columns);

  TSheetMapping m;
  m.columns.assign(columns, F::None);
  const std::vector<std::string> names = NormalisedHeader(sheet);
  // LubeLogger is recognised by these six column names together; its columns then take their
  // synonyms through Set.
  if (HasAll(names, {"DATE", "ODOMETER", "DESCRIPTION", "COST", "NOTES", "TAGS"})) {
    m.preset = TSheetPreset::LubeLogger;
    for (size_t c = 0; c < names.size(); ++c) {
      TSheetField f = Synonym(names[c]);
      if (names[c] == "NOTES") f = F::Description;  // a second line of the description
      if (f != F::None) m.Set(c, f);
    }
    return m;
  }
  // A job-rows header only sets the preset: the memory lookup below is then skipped, and the
  // columns are still guessed from their names as for any sheet.
  if (HasAll(names, {"SPZ", "ZAKAZNIK", "TELEFON", "ZNACKA", "MODEL", "DATUM", "KM", "POPIS PRACE", "CENA"}))
    m.preset = TSheetPreset::JobRows;

  // Memory is tried only for custom sheets with a memory file and at least one row.
  if (m.preset == TSheetPreset::Custom && !memoryFile.empty() && sheet.Rows() > 0) {
    TIniFile ini;
    ini.Load(memoryFile);
    const std::string section = MemorySection(sheet);
    // The remembered map applies only when the header's section exists and its stored column count
    // equals the first row's width.
    if (ini.HasSection(section) && ini.Get(section, "columns", "") == DotInteger(names.size())) {
      std::string map = ini.Get(section, "map", "");
      size_t column = 0, start = 0;
      // Reads the comma-separated keys one per column; start may reach map.size(), so a trailing
      // empty key is still read, and keys past the sheet's width are dropped. For example,
      // "prijmeni,,datum" maps column 0 to Surname, leaves 1 ignored and maps 2 to Date; an
      // unknown key also gives None.
      while (start <= map.size() && column < columns) {
        const size_t end = std::min(map.find(',', start), map.size());
        const std::string key = map.substr(start, end - start);
        if (!key.empty()) m.columns[column] = FieldByName(key);
        ++column;
        start = end + 1;
      }
      const std::string dates = ini.Get(section, "dates", "auto");
      m.dateOrder = dates == "den" ? TDateOrder::DayFirst : dates == "mesic" ? TDateOrder::MonthFirst : TDateOrder::Auto;
      // header keeps its default true, since only sheets with a header are remembered.
      m.remembered = true;
      return m;
    }
  }

  // A first row of names: no value in it reads as a number or a date.
  bool valuesInFirstRow = false;
  for (size_t c = 0; c < sheet.Columns(0); ++c) valuesInFirstRow = valuesInFirstRow || LooksLikeValue(sheet.Cell(0, c));
  // A sheet with no rows has no header, and without a header every column stays ignored.
  m.header = sheet.Rows() > 0 && !valuesInFirstRow;
  if (m.header)
    for (size_t c = 0; c < names.size(); ++c) {
      const TSheetField f = Synonym(names[c]);
      // The first column with a given name wins; only Description may be taken by several columns.
      if (f != F::None && (f == F::Description || m.ColumnOf(f) < 0)) m.columns[c] = f;
    }
  return m;
}

bool RememberMapping(const TSheet& sheet, const TSheetMapping& mapping, const std::string& memoryFile) {
  // Nothing is stored for a preset, a sheet without header, an empty sheet or an empty memory file
  // name, and that counts as success.
  if (mapping.preset != TSheetPreset::Custom || !mapping.header || sheet.Rows() == 0 || memoryFile.empty())
    return true;
  // The first row's width is the count ProposeMapping compares; columns the mapping does not reach
  // are written as empty keys and read back as ignored.
  const size_t columns = sheet.Columns(0);
  std::string map, header;
  for (size_t c = 0; c < columns; ++c) {
    if (c > 0) map += ',', header += ';';
    map += FieldInfo(mapping.At(c)).key;
    header += std::string(sheet.Cell(0, c));
  }
  const std::string section = MemorySection(sheet);
  // The header text, joined by ";" with its line breaks replaced, is stored for a reader of the
  // file; ProposeMapping reads back only columns, map and dates.
  return UpdateIniFile(memoryFile, [&](TIniFile& ini) {
    ini.Set(section, "header", ReplaceLineBreaks(header, " "));
    ini.Set(section, "columns", DotInteger(columns));
    ini.Set(section, "map", map);
    ini.Set(section, "dates", DateOrderKey(mapping.dateOrder));
  });
}

// A header cell that is blank after trimming also falls back to the numbered name, counted from 1:
// column 2 is "Sloupec 3".
std::string ColumnName(const TSheet& sheet, const TSheetMapping& mapping, size_t column) {
  if (mapping.header) {
    const std::string name = TrimBlanks(sheet.Cell(0, column));
    if (!name.empty()) return ReplaceLineBreaks(name, " ");
  }
  return "Sloupec " + DotInteger(column + 1);
}

// Tries the header text first, then a 1-based number, then column letters, so a header cell named
// "A" or "2" wins over that letter or number.
int FindColumn(const TSheet& sheet, const TSheetMapping& mapping, const std::string& column) {
  const size_t columns = std::max(sheet.MaxColumns(), mapping.columns.size());
  const std::string wanted = Normalised(column);
  if (mapping.header)
    for (size_t c = 0; c < columns; ++c)
      if (Normalised(sheet.Cell(0, c)) == wanted && !wanted.empty()) return static_cast<int>(c);
  // A number such as "3" gives index 2; one past the last column gives -1.
  if (IsWholeNumber(column, 1)) {
    const long n = std::stol(column);
    return n <= static_cast<long>(columns) ? static_cast<int>(n - 1) : -1;
  }
  // Letters count in base 26 with A = 1: "AB" is 1*26+2 = 28, index 27. Any other character gives
  // -1, and the index > 1000 test stops a long run of letters before it overflows.
  long index = 0;
  for (char c : column) {
    const char u = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (u < 'A' || u > 'Z' || index > 1000) return -1;
    index = index * 26 + (u - 'A' + 1);
  }
  // Zero, as from an empty text, and indexes past the widest row or mapping give -1.
  return index >= 1 && index <= static_cast<long>(columns) ? static_cast<int>(index - 1) : -1;
}
