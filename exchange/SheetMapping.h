#pragma once
// Which column of a sheet goes into which field of a customer, a vehicle or
// a service record, and the presets recognised from a file's shape or
// header: our own CSV export (its three files, without a header), a
// LubeLogger export of service records, and a sheet of one row per job.
// Other mappings are remembered by the file's header in an INI file of the
// data folder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/SheetValues.h"

class TSheet;

enum class TSheetField : int {
  None = 0,
  // customer
  Surname, FirstName, FullName, Company, Street, City, PostalCode, Phones, Email, OtherContact, Ico, Dic,
  CustomerNumber,
  // vehicle
  Plate, Vin, Make, Model, Subtype, Engine, EngineNumber, Year, Colour, VehicleComments, VehicleNumber,
  // record
  Date, Km, Kind, Description, LabourPrice, MaterialPrice, MaterialText, Unpaid, InvoiceNumber,
  SimpleInvoiceNumber, JobSheetNumber, ReceiptNumber,
  Count
};

enum class TSheetGroup { None, Customer, Vehicle, Record };

struct TSheetFieldInfo {
  TSheetField field;
  TSheetGroup group;
  const char* key;      // garvelctl's name, ASCII
  const char* caption;  // the window's name
  size_t limit;         // characters the stored field holds; 0 = no fixed limit
};

const TSheetFieldInfo& FieldInfo(TSheetField field);
// Every field but None, in the order the window lists them.
const std::vector<TSheetField>& AllSheetFields();
// By garvelctl's name or the caption, folded; None when unknown.
TSheetField FieldByName(const std::string& name);
// "Zákazník", "Vozidlo", "Záznam".
std::string GroupCaption(TSheetGroup group);

enum class TSheetPreset { Custom, OwnCustomers, OwnVehicles, OwnRecords, LubeLogger, JobRows };
// "Vlastní přiřazení", "Export tohoto programu – zákazníci", ...
std::string PresetCaption(TSheetPreset preset);
// garvelctl's names: "vlastni", "export" (any of the three files),
// "lubelogger", "zakazky". False when unknown.
bool PresetByName(const std::string& name, bool& ownExport, TSheetPreset& preset);

struct TSheetMapping {
  TSheetPreset preset = TSheetPreset::Custom;
  bool header = true;                // the first row names the columns
  std::vector<TSheetField> columns;  // per column; None = ignored
  TDateOrder dateOrder = TDateOrder::Auto;
  // Where the mapping came from, for the window: a preset, the remembered
  // mapping of this header, or guessed from the column names.
  bool remembered = false;

  TSheetField At(size_t column) const { return column < columns.size() ? columns[column] : TSheetField::None; }
  // Maps the column to the field. A field other than the description lives
  // in one column only: its earlier column is unmapped.
  void Set(size_t column, TSheetField field);
  // The column of the field, or -1.
  int ColumnOf(TSheetField field) const;
  bool Uses(TSheetGroup group) const;
};

// Recognises the sheet (first rows only) and proposes a mapping: a preset
// by shape or header, else the mapping remembered for the header in
// `memoryFile` (a host path; may be empty), else a guess from the column
// names, else every column ignored.
TSheetMapping ProposeMapping(const TSheet& sheet, const std::string& memoryFile);
// The preset's mapping for a sheet of `columns` columns.
TSheetMapping PresetMapping(TSheetPreset preset, size_t columns);
// The own-export file the sheet's shape says it is; Custom when none.
TSheetPreset OwnExportShape(const TSheet& sheet);
// Remembers a custom mapping for the sheet's header; false when the file
// cannot be written (a preset or a sheet without header is not remembered,
// true).
bool RememberMapping(const TSheet& sheet, const TSheetMapping& mapping, const std::string& memoryFile);

// The column's name: its header text, or "Sloupec N" (1-based) without one.
std::string ColumnName(const TSheet& sheet, const TSheetMapping& mapping, size_t column);
// A column given as its header text (any case, accents optional), its
// number (1-based) or its letter ("A", "AB"); -1 when none fits.
int FindColumn(const TSheet& sheet, const TSheetMapping& mapping, const std::string& column);
