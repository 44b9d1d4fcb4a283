#pragma once
// Bringing a workshop's existing data in: customers, vehicles and service
// records from sheets (SheetFile.h) through a mapping of their columns
// (SheetMapping.h), into the stores.
//
// Every row is checked before it is written: a value longer than its field
// is cut and listed; a date, number, yes/no or kind that cannot be read
// skips the row; a text that a spreadsheet would run as a formula is taken
// as text and listed. A row may describe a customer, a vehicle (its owner
// is the row's customer) and a record (of the row's vehicle); what it
// describes is matched against what is stored, so that importing a file
// twice adds nothing:
//   - customers by the folded name (words in any order; the company when
//     there is no name) plus a phone number or e-mail in common; a row or a
//     customer without either matches on the name alone;
//   - vehicles by the folded VIN, else by the folded plate (not across two
//     different VINs), else, without both, by make, model, year and owner;
//   - records by vehicle, day, km and the one-line text of the record as
//     the lists show it (folded, blanks collapsed). Each stored record
//     takes one row: two equal rows of one file are two records.
// A whole name ("Zákazník") goes to the surname as written, or to the
// company name when it holds a Czech legal form ("s.r.o.", "a.s.", ...).
// A customer or vehicle number of the source file ("Číslo zákazníka v
// souboru") ties rows of all the files of one import together: our own
// export refers to owners and vehicles so.
// A matched customer or vehicle is left alone, or with `fillEmpty` gets
// the row's values for its empty fields. Makes and models of new vehicles
// are matched against the catalogue (folded) and take its spelling; missing
// ones are added.
//
// The same pass runs as a dry run (nothing written, the stores may be
// read-only) and as the import, so both give the same counts. The import
// writes through the stores row by row; `progress` may stop it between two
// rows, which leaves every store consistent. Vehicles that got records then
// get their effective dates and last service, as the records window sets
// them. The import writes without a flush at every stage of every save and
// flushes the file system once at its end: a crash of the program loses
// nothing, a power cut during the import may cost rows of the import,
// which importing the file again brings in.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exchange/SheetFile.h"
#include "exchange/SheetMapping.h"
#include "servicebook/RecordList.h"

struct TStoreSet;

struct TSheetSource {
  std::string name;  // the file's name as the report shows it
  TSheet sheet;
  TSheetMapping mapping;
};

struct TSheetImportOptions {
  bool fillEmpty = false;
  // The plate of rows whose record names no vehicle (a LubeLogger export
  // holds one vehicle's records without its plate).
  std::string defaultPlate;
  // Effective dates of plans; VAT only shapes the texts records are
  // compared by.
  TRecordListSettings settings;
};

struct TSheetIssue {
  size_t source = 0;     // index into the sources
  size_t row = 0;        // as the spreadsheet numbers it; 0 = the whole file
  std::string field;     // the field's caption; empty for the whole row
  std::string value;     // as read
  std::string reason;    // Czech
  bool skipped = false;  // the row was not imported
};

struct TSheetImportCount {
  long long added = 0;
  long long matched = 0;  // distinct stored entities found
  long long filled = 0;   // matched ones given values for empty fields
};

struct TSheetImportResult {
  TSheetImportCount customers, vehicles, records;
  long long makesAdded = 0, modelsAdded = 0;
  long long rows = 0;         // data rows (not the header, not blank lines)
  long long rowsDone = 0;     // rows gone through (all unless stopped)
  long long rowsSkipped = 0;  // rows not imported
  std::vector<TSheetIssue> issues;
  bool written = false;    // an import, not a dry run
  bool cancelled = false;  // stopped by `progress`
  bool failed = false;     // a store refused a write; the rest was not tried
  std::string error;       // Czech, when failed
};

// `progress(done, total)` hears the rows gone through now and then and at
// the end; false stops the pass before the next row.
TSheetImportResult ImportSheets(TStoreSet& stores, const std::vector<TSheetSource>& sources,
                                const TSheetImportOptions& options, bool write,
                                const std::function<bool(long long done, long long total)>& progress = {});

// How the dates of the mapped date column read: the order given by the
// mapping, or the one the values show. `ambiguous` when the values can be
// read both ways (all "1/2/2024"-like with day and month up to 12) and the
// mapping leaves it open: the window then offers the choice.
TDateOrder ResolveDateOrder(const TSheet& sheet, const TSheetMapping& mapping, bool& ambiguous);

// The counts in Czech, one line per kind of entity and the rows.
std::string ImportSummaryText(const TSheetImportResult& result);
// The report as CSV for a spreadsheet: UTF-8 with a byte-order mark, ";",
// quoted values, one issue per line under a header line. Written under a
// temporary name and renamed; false with a Czech `error`.
bool SaveImportReport(const std::string& path, const std::vector<TSheetSource>& sources,
                      const TSheetImportResult& result, std::string& error);
