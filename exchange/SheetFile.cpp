#include "exchange/SheetFile.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>

#include "storage/Codec.h"
#include "storage/File.h"
#include "storage/SharedLibrary.h"

#define GARVEL_CSV_TEXT2(x) #x
#define GARVEL_CSV_TEXT(x) GARVEL_CSV_TEXT2(x)

namespace {

// libcsv, loaded when a sheet is first read (storage/SharedLibrary.h): only
// the import uses it. Its interface number comes from its header.
constexpr const char* kCsvSoname = "libcsv.so." GARVEL_CSV_TEXT(CSV_MAJOR);

struct TCsvLibrary {
  decltype(&csv_init) init;
  decltype(&csv_set_delim) set_delim;
  decltype(&csv_set_space_func) set_space_func;
  decltype(&csv_parse) parse;
  decltype(&csv_fini) fini;
  decltype(&csv_free) free;
  decltype(&csv_error) error;
};

std::string BindCsv(TSharedLibrary& library, TCsvLibrary& a) {
  library.Bind("csv_init", a.init);
  library.Bind("csv_set_delim", a.set_delim);
  library.Bind("csv_set_space_func", a.set_space_func);
  library.Bind("csv_parse", a.parse);
  library.Bind("csv_fini", a.fini);
  library.Bind("csv_free", a.free);
  library.Bind("csv_error", a.error);
  return "";
}

// The library, or null when it cannot be loaded; `why` then says why.
const TCsvLibrary* Csv(std::string* why) {
  return LibraryOnce<TCsvLibrary>(kCsvSoname, "libcsv", BindCsv, why);
}

constexpr size_t kDetectBytes = 64 * 1024;
constexpr size_t kDetectRows = 20;
constexpr size_t kChunk = 64 * 1024;

// Only the blank is trimmed around unquoted values: a TAB may be the
// separator, and the importer trims values itself.
int IsBlank(unsigned char c) { return c == ' ' ? 1 : 0; }

// Drives libcsv over the bytes and hands over rows of raw values. A row end
// right after a CR that ended a row is the LF of the same CR LF; any other
// empty row is an empty line of the file.
class TCsvReader {
 public:
  struct TSink {
    virtual ~TSink() = default;
    virtual void Cell(const char* bytes, size_t length) = 0;
    virtual void Row() = 0;
  };

  TCsvReader(const TCsvLibrary& csv, char separator, TSink& sink) : csv_(csv), sink_(sink) {
    csv_.init(&parser_, CSV_REPALL_NL);
    csv_.set_delim(&parser_, static_cast<unsigned char>(separator));
    csv_.set_space_func(&parser_, IsBlank);
  }
  ~TCsvReader() { csv_.free(&parser_); }
  TCsvReader(const TCsvReader&) = delete;
  TCsvReader& operator=(const TCsvReader&) = delete;

  // Parses until the end or until `stop` says so after a chunk. False when
  // libcsv fails (memory) or the file ends inside a quoted value.
  template <class Stop>
  bool Run(std::string_view bytes, Stop stop, bool& stopped) {
    stopped = false;
    for (size_t at = 0; at < bytes.size(); at += kChunk) {
      const size_t n = std::min(kChunk, bytes.size() - at);
      if (csv_.parse(&parser_, bytes.data() + at, n, OnCell, OnRow, this) != n) return false;
      if (stop()) {
        stopped = at + n < bytes.size();
        if (stopped) return true;
      }
    }
    // libcsv reports a quoted value left open at the end only in its strict
    // mode, which also refuses a stray quote inside an unquoted value
    // (5" pneu); so the state is read here: a value begun with a quote and
    // not closed.
    if (parser_.quoted && parser_.pstate == kFieldBegun) {
      openQuote_ = true;
      return false;
    }
    return csv_.fini(&parser_, OnCell, OnRow, this) == 0;
  }
  bool OpenQuote() const { return openQuote_; }
  int Error() { return csv_.error(&parser_); }

 private:
  static void OnCell(void* bytes, size_t length, void* self) {
    auto* r = static_cast<TCsvReader*>(self);
    r->sink_.Cell(static_cast<const char*>(bytes), bytes ? length : 0);
    ++r->cellsInRow_;
  }
  static void OnRow(int terminator, void* self) {
    auto* r = static_cast<TCsvReader*>(self);
    const bool lfOfCrLf = terminator == '\n' && r->lastTerminator_ == '\r' && r->cellsInRow_ == 0;
    r->lastTerminator_ = terminator;
    if (lfOfCrLf) return;
    r->cellsInRow_ = 0;
    r->sink_.Row();
  }

  static constexpr int kFieldBegun = 2;  // libcsv's state inside a value

  const TCsvLibrary& csv_;
  csv_parser parser_{};
  TSink& sink_;
  bool openQuote_ = false;
  int lastTerminator_ = 0;
  size_t cellsInRow_ = 0;
};

// Field counts of the first rows, for the separator's detection.
class TCountingSink : public TCsvReader::TSink {
 public:
  void Cell(const char*, size_t) override { ++cells_; }
  void Row() override {
    if (cells_ > 0) counts.push_back(cells_);
    cells_ = 0;
  }
  std::vector<size_t> counts;

 private:
  size_t cells_ = 0;
};

class TSheetSink : public TCsvReader::TSink {
 public:
  TSheetSink(TSheet& sheet, bool cp1250) : sheet_(sheet), cp1250_(cp1250) {}
  void Cell(const char* bytes, size_t length) override {
    const std::string_view raw(bytes ? bytes : "", length);
    if (cp1250_)
      sheet_.AddCell(Cp1250ToUtf8(raw));
    else
      sheet_.AddCell(raw);
  }
  void Row() override { sheet_.EndRow(); }

 private:
  TSheet& sheet_;
  bool cp1250_;
};

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && bytes.substr(0, prefix.size()) == prefix;
}

// UTF-16 text after its mark, as UTF-8. An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (char32_t{a} << 8 | b) : (char32_t{b} << 8 | a);
  };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

const char* const kWorkbook =
    "Soubor je sešit tabulkového programu, ne text. Uložte jej v tabulkovém programu jako CSV "
    "(hodnoty oddělené středníkem) a importujte uložený soubor.";

}  // namespace

size_t TSheet::Columns(size_t row) const {
  if (row >= rowStarts_.size()) return 0;
  const size_t end = row + 1 < rowStarts_.size() ? rowStarts_[row + 1] : cellEnds_.size();
  return end - rowStarts_[row];
}

std::string_view TSheet::Cell(size_t row, size_t column) const {
  if (column >= Columns(row)) return {};
  const size_t cell = rowStarts_[row] + column;
  const size_t begin = cell == 0 ? 0 : cellEnds_[cell - 1];
  return std::string_view(text_).substr(begin, cellEnds_[cell] - begin);
}

bool TSheet::BlankRow(size_t row) const {
  for (size_t c = 0; c < Columns(row); ++c)
    if (Cell(row, c).find_first_not_of(" \t\r\n") != std::string_view::npos) return false;
  return true;
}

void TSheet::Clear() {
  text_.clear();
  cellEnds_.clear();
  rowStarts_.clear();
  openRow_ = 0;
  maxColumns_ = 0;
}

void TSheet::AddCell(std::string_view utf8) {
  text_.append(utf8);
  cellEnds_.push_back(text_.size());
}

void TSheet::EndRow() {
  rowStarts_.push_back(openRow_);
  maxColumns_ = std::max(maxColumns_, cellEnds_.size() - openRow_);
  openRow_ = cellEnds_.size();
}

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = p + bytes.size();
  while (p < end) {
    // Runs of ASCII eight bytes at a time: most of a Czech sheet.
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      if (word & 0x8080808080808080ull) break;
      p += 8;
    }
    if (p >= end) break;
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    char32_t cp, min;
    if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += extra + 1;
  }
  return true;
}

char DetectSeparator(std::string_view bytes) {
  const TCsvLibrary* csv = Csv(nullptr);
  if (!csv) return ';';  // nothing can be read without the library (ParseSheet says why)
  std::string_view sample = bytes.substr(0, kDetectBytes);
  if (sample.size() < bytes.size()) {
    const size_t lastLine = sample.find_last_of('\n');
    if (lastLine != std::string_view::npos) sample = sample.substr(0, lastLine + 1);
  }
  char best = ';';
  size_t bestMulti = 0, bestSteady = 0;
  for (char candidate : {';', '\t', ','}) {
    TCountingSink sink;
    TCsvReader reader(*csv, candidate, sink);
    bool stopped = false;
    // A sample cut inside a quoted value still counts its whole rows.
    reader.Run(sample, [&] { return sink.counts.size() >= kDetectRows; }, stopped);
    std::vector<size_t>& counts = sink.counts;
    if (counts.size() > kDetectRows) counts.resize(kDetectRows);
    std::map<size_t, size_t> frequency;
    size_t multi = 0;
    for (size_t n : counts)
      if (n > 1) {
        ++multi;
        ++frequency[n];
      }
    size_t steady = 0;
    for (const auto& [n, f] : frequency) steady = std::max(steady, f);
    if (multi > bestMulti || (multi == bestMulti && steady > bestSteady)) {
      best = candidate;
      bestMulti = multi;
      bestSteady = steady;
    }
  }
  return best;
}

std::string SeparatorName(char separator) {
  switch (separator) {
    case ';': return "středník";
    case ',': return "čárka";
    case '\t': return "tabulátor";
    default: return std::string(1, separator);
  }
}

std::string EncodingName(TSheetEncoding encoding) {
  switch (encoding) {
    case TSheetEncoding::Cp1250: return "Windows-1250";
    case TSheetEncoding::Utf16: return "UTF-16";
    default: return "UTF-8";
  }
}

bool ParseSheet(std::string_view bytes, const TSheetDialect& dialect, TSheet& sheet, std::string& error,
                size_t maxRows) {
  sheet.Clear();
  sheet.complete = true;
  sheet.byteOrderMark = false;
  sheet.fileSize = bytes.size();
  // Workbooks (ZIP-based and the old compound files) are not text.
  if (StartsWith(bytes, "PK\x03\x04") || StartsWith(bytes, "\xD0\xCF\x11\xE0")) {
    error = kWorkbook;
    return false;
  }
  std::string why;
  const TCsvLibrary* csv = Csv(&why);
  if (!csv) {
    error = "Tabulku nelze přečíst: " + why + ". Nic nebylo změněno.";
    return false;
  }
  std::string decoded;
  TSheetEncoding encoding = dialect.encoding == TSheetEncoding::Utf16 ? TSheetEncoding::Auto : dialect.encoding;
  if (StartsWith(bytes, "\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    sheet.byteOrderMark = true;
    encoding = TSheetEncoding::Utf8;
  } else if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) {
    decoded = Utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE');
    bytes = decoded;
    encoding = TSheetEncoding::Utf16;
  }
  if (bytes.find('\0') != std::string_view::npos) {
    error = "Soubor není textová tabulka (obsahuje binární data). Uložte tabulku jako CSV a importujte uložený soubor.";
    return false;
  }
  if (encoding == TSheetEncoding::Auto) encoding = IsValidUtf8(bytes) ? TSheetEncoding::Utf8 : TSheetEncoding::Cp1250;
  sheet.encoding = encoding;
  sheet.separator = dialect.separator ? dialect.separator : DetectSeparator(bytes);

  TSheetSink sink(sheet, encoding == TSheetEncoding::Cp1250);
  TCsvReader reader(*csv, sheet.separator, sink);
  bool stopped = false;
  const bool ok = reader.Run(bytes, [&] { return maxRows > 0 && sheet.Rows() >= maxRows; }, stopped);
  if (!ok) {
    sheet.Clear();
    error = !reader.OpenQuote() && reader.Error() == CSV_ENOMEM
                ? std::string("Na načtení souboru není dost paměti.")
                : std::string("Soubor končí uvnitř hodnoty v uvozovkách: chybí uzavírací uvozovky. "
                              "Opravte soubor v tabulkovém programu a uložte jej znovu.");
    return false;
  }
  sheet.complete = !stopped;
  return true;
}

bool ReadSheet(const std::string& path, const TSheetDialect& dialect, TSheet& sheet, std::string& error,
               size_t maxRows) {
  TFile file;
  file.Assign(path);
  if (!file.Open(TFile::Mode::Read)) {
    error = "Soubor \"" + path + "\" nelze otevřít (" + file.Error() + ").";
    return false;
  }
  const int64_t size = file.Size();
  if (size < 0) {
    error = "Soubor \"" + path + "\" nelze číst (" + file.Error() + ").";
    return false;
  }
  if (static_cast<uint64_t>(size) > kSheetSizeLimit) {
    error = "Soubor \"" + path + "\" je příliš velký (nejvýše 1 GB).";
    return false;
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  if (size > 0 && !file.ReadAt(0, bytes.data(), bytes.size())) {
    error = "Soubor \"" + path + "\" nelze číst (" + file.Error() + ").";
    return false;
  }
  return ParseSheet(bytes, dialect, sheet, error, maxRows);
}
