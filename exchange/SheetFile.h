#pragma once
// Spreadsheets saved as text, as Czech users have them: CSV or TSV with ";",
// "," or TAB between values, quoted values holding separators, quotes and
// line breaks (RFC 4180, parsed by libcsv), CR LF or LF line ends, UTF-8
// with or without a byte-order mark, Windows-1250, or UTF-16 with its mark.
//
// Detection, each overridable: the encoding is UTF-8 when the whole file is
// valid UTF-8 and Windows-1250 otherwise; the separator is the candidate
// that splits the first lines into the most rows of more than one value, the
// same number on each line (";" before TAB before "," on a tie).
//
// Rows are numbered as a spreadsheet numbers them: the first row of the file
// is row 1, an empty line is a row of no values. Every value is UTF-8 in
// memory, kept in one buffer, so that a file of a million values costs
// little more than its own size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TSheetEncoding { Auto, Utf8, Cp1250, Utf16 };

struct TSheetDialect {
  char separator = 0;  // ';', ',' or '\t'; 0 = detect
  TSheetEncoding encoding = TSheetEncoding::Auto;  // Utf16 only by the file's mark
};

class TSheet {
 public:
  size_t Rows() const { return rowStarts_.size(); }
  size_t Columns(size_t row) const;
  // The widest row's number of values.
  size_t MaxColumns() const { return maxColumns_; }
  // Empty past the row's end.
  std::string_view Cell(size_t row, size_t column) const;
  // True when every value of the row is empty or blank.
  bool BlankRow(size_t row) const;

  // What was read: the separator and encoding used (detected or given), a
  // UTF-8 byte-order mark, and whether the file was read to its end (a
  // preview stops early).
  char separator = ';';
  TSheetEncoding encoding = TSheetEncoding::Utf8;
  bool byteOrderMark = false;
  bool complete = true;
  uint64_t fileSize = 0;

  // Building (the reader).
  void Clear();
  void AddCell(std::string_view utf8);
  void EndRow();

 private:
  std::string text_;
  std::vector<size_t> cellEnds_;   // end of each value in text_
  std::vector<size_t> rowStarts_;  // index of each row's first value in cellEnds_
  size_t openRow_ = 0;             // first value of the row being built
  size_t maxColumns_ = 0;
};

// Files larger than this are refused (the whole file is read into memory).
inline constexpr uint64_t kSheetSizeLimit = 1ull << 30;

// Reads the file. `maxRows` > 0 stops after that many rows (the preview);
// detection still looks at the whole file's encoding. False with a Czech
// `error` when the file cannot be read, is not a text table (a workbook, a
// binary file) or ends inside a quoted value.
bool ReadSheet(const std::string& path, const TSheetDialect& dialect, TSheet& sheet, std::string& error,
               size_t maxRows = 0);
// The same on the file's bytes.
bool ParseSheet(std::string_view bytes, const TSheetDialect& dialect, TSheet& sheet, std::string& error,
                size_t maxRows = 0);

// The separator the first lines suggest (see above); ';' when none splits.
char DetectSeparator(std::string_view bytes);
// True when the bytes are valid UTF-8 (overlong forms, surrogates and code
// points beyond U+10FFFF are not).
bool IsValidUtf8(std::string_view bytes);

// "středník", "čárka", "tabulátor"; for messages and the window.
std::string SeparatorName(char separator);
// "UTF-8", "Windows-1250", "UTF-16".
std::string EncodingName(TSheetEncoding encoding);
