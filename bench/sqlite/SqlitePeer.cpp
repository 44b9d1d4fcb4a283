// garvel_sqlite_peer: the rows of a database folder in the design most
// programs of this kind would pick — one SQLite file, indexes on the
// record's vehicle and dates, prepared statements, opened read-only — and
// the garvelctl jobs answered from it with the same formatting code, so
// that our stores can be measured against it side by side.
//
//   garvel_sqlite_peer load PEER.sqlite < dump.jsonl     (from garvelctl dump)
//   garvel_sqlite_peer records PEER.sqlite --vehicle N [--today D.M.RRRR]
//   garvel_sqlite_peer due PEER.sqlite [--back N] [--ahead N] [--today D.M.RRRR]
//   garvel_sqlite_peer daily PEER.sqlite --from D.M.RRRR --to D.M.RRRR
//   garvel_sqlite_peer check PEER.sqlite
//   garvel_sqlite_peer compare FOLDER [--garvelctl PATH] [--peer FILE] [--runs N] [--vehicle N] [--today D.M.RRRR]
//
// `compare` loads the peer from `garvelctl dump` into FOLDER.peer.sqlite
// (beside the folder) when the file is missing,
// then times each job as whole processes, ours and the peer's in turn, and
// prints the medians with their ratio; opening the stores is timed inside
// this process.
#include <sqlite3.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogues/ContactRecord.h"
#include "servicebook/RecordList.h"
#include "servicebook/Reminders.h"
#include "servicebook/Stores.h"
#include "settings/Config.h"
#include "statistics/DailyStatistics.h"
#include "storage/Activities.h"
#include "storage/DateText.h"
#include "storage/DateTime.h"
#include "storage/NumberText.h"
#include "storage/RealFileSystem.h"
#include "storage/ServiceRecord.h"
#include "storage/TextUtils.h"
#include "storage/Vehicle.h"

// The process environment, passed unchanged to every child that posix_spawn starts in RunProcess
// and Compare.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Every failure in this file is thrown as EPeer; main catches it as std::exception, prints it
// after "garvel_sqlite_peer: " and exits with 1.
struct EPeer : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- SQLite

class TDb {
 public:
  // Read-only mode opens an existing file and never creates one; write mode creates the file when
  // it is missing.
  TDb(const std::string& path, bool readOnly) {
    const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // sqlite3_open_v2 can hand back a handle even when it fails, and that handle carries the error
    // text, so the message is read before the handle is closed; a null handle means SQLite could
    // not allocate one.
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw EPeer(path + ": " + message);
    }
  }
  // Each job declares its TDb before its TStmt objects, so the statements are finalized before
  // this close runs.
  ~TDb() { sqlite3_close(db_); }
  // Copying is deleted so that each handle is closed exactly once.
  TDb(const TDb&) = delete;
  TDb& operator=(const TDb&) = delete;
  void Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      std::string message = error ? error : "?";
      sqlite3_free(error);
      throw EPeer(message);
    }
  }
  // The handle is only borrowed by TStmt; the TDb still owns it and closes it.
  sqlite3* Handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// One prepared statement used in the order Bind, then Step until it returns false, then Reset
// before the next binding; Bind indexes start at 1 and column indexes start at 0, as in SQLite.
class TStmt {
 public:
  TStmt(TDb& db, const char* sql) : db_(db.Handle()) {
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused, as Load does
    // with one insert per dump line.
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
      throw EPeer(sqlite3_errmsg(db_));
  }
  ~TStmt() { sqlite3_finalize(stmt_); }
  TStmt(const TStmt&) = delete;
  TStmt& operator=(const TStmt&) = delete;
  // The bind result codes are not checked; returning *this allows chains such as Due's Bind(1,
  // ...).Bind(2, ...).
  TStmt& Bind(int i, double v) {
    sqlite3_bind_double(stmt_, i, v);
    return *this;
  }
  TStmt& Bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  TStmt& Bind(int i, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may point into a string that is
    // gone before Step runs.
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  TStmt& BindNull(int i) {
    sqlite3_bind_null(stmt_, i);
    return *this;
  }
  // Returns true for a row and false when the statement is done; any other result, such as a
  // constraint failure or a corrupt page, is thrown with the connection's message.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw EPeer(sqlite3_errmsg(db_));
  }
  // After the reset, clear_bindings sets every parameter back to NULL, so no value from the
  // previous run stays bound.
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  // The jobs use this on the owner ID of a LEFT JOIN, where NULL means the vehicle has no matching
  // customer.
  bool IsNull(int c) const { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
  // SQLite converts NULL to 0 here, so a field that was missing from the dump reads back as 0.
  int64_t Int(int c) const { return sqlite3_column_int64(stmt_, c); }
  double Real(int c) const { return sqlite3_column_double(stmt_, c); }
  // A NULL column yields an empty string; the byte count is used instead of the terminator, so
  // embedded NUL bytes are kept.
  std::string Text(int c) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, c))) : std::string();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Every field garvelctl dump writes, so that nothing is left out of the
// peer's pages that our files hold.
const char* const kSchema = R"(
CREATE TABLE customer(ID INTEGER PRIMARY KEY, globalId TEXT, surname TEXT, firstName TEXT, street TEXT, city TEXT,
  phones TEXT, email TEXT, other TEXT, ico TEXT, dic TEXT, company TEXT, type INTEGER, kind INTEGER);
CREATE TABLE vehicle(ID INTEGER PRIMARY KEY, globalId TEXT, tag TEXT, manufacturer TEXT, model TEXT, subtype TEXT,
  engine TEXT, color TEXT, year INTEGER, vin TEXT, engineNumber TEXT, commentsBLOBID INTEGER, ownerID INTEGER,
  lastService REAL, month INTEGER, archived INTEGER, comments TEXT);
CREATE TABLE record(ID INTEGER PRIMARY KEY, globalId TEXT, carID INTEGER, km INTEGER, date REAL, kind INTEGER,
  popisBLOBID INTEGER, materialBLOBID INTEGER, priceWrk REAL, priceMat REAL, time INTEGER, duration INTEGER,
  invoiceNr INTEGER, contractNr INTEGER, receiptNr INTEGER, simpleInvoiceNr INTEGER, invoiceNrText TEXT,
  simpleInvoiceNrText TEXT, contractNrText TEXT, receiptNrText TEXT, sortDate INTEGER, flags INTEGER,
  description TEXT, material TEXT);
)";
// The effective date of a record: sortDate when it is set, else the date.
#define PEER_DUE "(CASE WHEN sortDate >= 1 THEN sortDate ELSE date END)"
// The indexes are created only after the bulk insert in Load. record_due indexes the PEER_DUE
// expression itself, which the planner can use only where a query repeats that exact expression,
// as Due's WHERE clause does.
const char* const kIndexes =
    "CREATE INDEX record_car ON record(carID);"
    "CREATE INDEX record_date ON record(date);"
    "CREATE INDEX record_due ON record(" PEER_DUE ");";

// These names are both the column list of the INSERT built by InsertSql and the dump keys that
// InsertLine looks up, so each one must match a kSchema column and a key of garvelctl dump.
const char* const kCustomerFields[] = {"ID", "globalId", "surname", "firstName", "street", "city", "phones",
                                       "email", "other", "ico", "dic", "company", "type", "kind"};
const char* const kVehicleFields[] = {"ID", "globalId", "tag", "manufacturer", "model", "subtype", "engine",
                                      "color", "year", "vin", "engineNumber", "commentsBLOBID", "ownerID",
                                      "lastService", "month", "archived", "comments"};
// The read order of records comes from PEER_RECORD_COLUMNS, not from this list, which sets only
// the insert.
const char* const kRecordFields[] = {"ID", "globalId", "carID", "km", "date", "kind", "popisBLOBID",
                                     "materialBLOBID", "priceWrk", "priceMat", "time", "duration", "invoiceNr",
                                     "contractNr", "receiptNr", "simpleInvoiceNr", "invoiceNrText",
                                     "simpleInvoiceNrText", "contractNrText", "receiptNrText", "sortDate", "flags",
                                     "description", "material"};
// 24 columns, in exactly the order ReadRecordRow reads them by offset (ID at 0 up to material at
// 23); any change here must be made there too.
#define PEER_RECORD_COLUMNS                                                                                  \
  "ID, globalId, carID, km, date, kind, popisBLOBID, materialBLOBID, priceWrk, priceMat, time, duration, "  \
  "invoiceNr, contractNr, receiptNr, simpleInvoiceNr, invoiceNrText, simpleInvoiceNrText, contractNrText, " \
  "receiptNrText, sortDate, flags, description, material"
// The same 24 columns qualified with r. for joins, so the joined columns that follow them start at
// offset 24.
#define PEER_R_COLUMNS                                                                                         \
  "r.ID, r.globalId, r.carID, r.km, r.date, r.kind, r.popisBLOBID, r.materialBLOBID, r.priceWrk, r.priceMat, "   \
  "r.time, r.duration, r.invoiceNr, r.contractNr, r.receiptNr, r.simpleInvoiceNr, r.invoiceNrText, "            \
  "r.simpleInvoiceNrText, r.contractNrText, r.receiptNrText, r.sortDate, r.flags, r.description, r.material"
// The 11 columns read by ReadVehicleColumns, which returns the offset just after them.
#define PEER_VEHICLE_COLUMNS \
  "v.ID, v.globalId, v.tag, v.manufacturer, v.model, v.subtype, v.engine, v.color, v.year, v.vin, v.engineNumber"
// The owner's ID at offset 0 serves only as the NULL test for a missing customer; surname,
// firstName, phones, email, company and type follow at offsets 1 to 6.
#define PEER_OWNER_COLUMNS "c.ID, c.surname, c.firstName, c.phones, c.email, c.company, c.type"

// ---------------------------------------------------------------- JSON lines

// One value of a dump line: a string, or a number kept as its text.
struct TJsonValue {
  // Quoted values are bound as TEXT; all others go through ReadNumber and are bound as INTEGER or
  // REAL.
  bool isString = false;
  // Holds the unescaped string, the number exactly as written, or "1" or "0" for a bare word.
  std::string text;
};

// Reads one line of garvelctl dump: a flat object of strings and numbers.
class TJsonLineReader {
 public:
  // The reader keeps only a view, so the line must outlive it; in Load each reader is dropped
  // before getline reuses the buffer.
  explicit TJsonLineReader(std::string_view line) : s_(line) {}
  // Accepts only one flat object; arrays and nested objects fail. Example:
  // {"entity":"record","km":12000,"x":null} gives entity as a string "record", km as the number
  // text "12000" and x as "0". Anything after the closing brace, such as the newline, is not
  // looked at.
  bool Read(std::vector<std::pair<std::string, TJsonValue>>& fields) {
    fields.clear();
    Skip();
    if (!Eat('{')) return false;
    Skip();
    // An empty object succeeds with no fields, which Load then turns down because it needs
    // "entity" first.
    if (Eat('}')) return true;
    for (;;) {
      Skip();
      std::string key;
      if (!String(key)) return false;
      Skip();
      if (!Eat(':')) return false;
      Skip();
      TJsonValue value;
      if (Peek() == '"') {
        value.isString = true;
        if (!String(value.text)) return false;
      } else {
        // The number scan takes any run of these characters, so text such as "1-2" is kept as it
        // is and left to ReadNumber to accept or refuse when it is inserted.
        const size_t start = i_;
        while (i_ < s_.size() && std::strchr("+-.0123456789eE", s_[i_])) ++i_;
        if (i_ == start) {
          // true / false / null
          while (i_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[i_]))) ++i_;
          const std::string_view word = s_.substr(start, i_ - start);
          // Only "true" becomes "1"; "false", "null" and any other word become "0", so a null
          // field is later bound as the integer 0.
          value.text = word == "true" ? "1" : "0";
        } else {
          value.text = std::string(s_.substr(start, i_ - start));
        }
      }
      fields.emplace_back(std::move(key), std::move(value));
      Skip();
      // After each pair, a closing brace ends the object and a comma leads to the next key; any
      // other character fails the line.
      if (Eat('}')) return true;
      if (!Eat(',')) return false;
    }
  }

 private:
  // Returns '\0' past the end, so callers can compare characters without checking the bounds
  // first.
  char Peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  bool Eat(char c) {
    if (Peek() != c) return false;
    ++i_;
    return true;
  }
  // Newlines are not skipped, which does no harm because a line's newline comes after the closing
  // brace, where Read stops.
  void Skip() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
  }
  // Encodes a code point as 1 to 4 UTF-8 bytes; for example U+00E9 gives 0xC0|(0xE9>>6) = 0xC3 and
  // then 0x80|(0xE9&0x3F) = 0xA9.
  static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  // Reads exactly four hex digits into cp, advancing past each one it reads, and fails on a short
  // line or a non-hex character.
  bool Hex4(uint32_t& cp) {
    if (i_ + 4 > s_.size()) return false;
    cp = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[i_++];
      cp <<= 4;
      if (c >= '0' && c <= '9') cp |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') cp |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') cp |= static_cast<uint32_t>(c - 'A' + 10);
      else return false;
    }
    return true;
  }
  // Expects the opening quote, then copies bytes up to the first unescaped quote; a line that ends
  // inside the string returns false.
  bool String(std::string& out) {
    if (!Eat('"')) return false;
    out.clear();
    while (i_ < s_.size()) {
      const char c = s_[i_++];
      if (c == '"') return true;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (i_ >= s_.size()) return false;
      const char e = s_[i_++];
      switch (e) {
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'u': {
          uint32_t cp;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00 && i_ + 6 <= s_.size() && s_[i_] == '\\' && s_[i_ + 1] == 'u') {
            i_ += 2;
            uint32_t low;
            if (!Hex4(low)) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, cp);
          break;
        }
        default: out.push_back(e);
      }
    }
    return false;
  }

  std::string_view s_;
  size_t i_ = 0;
};

// Binds each column in the list from the dump field of the same name, with parameter c+1 for
// column c, and binds NULL when the line lacks that field; the "entity" key matches no column and
// is not inserted. Each column is looked up linearly among the line's fields.
template <size_t N>
void InsertLine(TStmt& insert, const char* const (&columns)[N],
                const std::vector<std::pair<std::string, TJsonValue>>& fields) {
  // The statement was stepped for the previous line, so it has to be reset before it can be bound
  // again.
  insert.Reset();
  for (size_t c = 0; c < N; ++c) {
    const auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == columns[c]; });
    const int at = static_cast<int>(c) + 1;
    if (it == fields.end()) insert.BindNull(at);
    else if (it->second.isString) insert.Bind(at, std::string_view(it->second.text));
    else {
      double v = 0;
      if (!ReadNumber(it->second.text, v)) throw EPeer("not a number: " + it->second.text);
      // Whole numbers under 9e15, which is still inside the range a double holds exactly, are
      // bound as INTEGER: "12000" is stored as 12000, while "45123.5" stays REAL.
      if (v == std::floor(v) && std::fabs(v) < 9e15) insert.Bind(at, static_cast<int64_t>(v));
      else insert.Bind(at, v);
    }
  }
  // An insert ends with DONE, so the false result is dropped; errors such as a repeated primary
  // key ID throw.
  insert.Step();
}

// For example, table "t" with columns {"a","b"} gives "INSERT INTO t(a,b) VALUES(?,?)".
template <size_t N>
std::string InsertSql(const char* table, const char* const (&columns)[N]) {
  std::string sql = std::string("INSERT INTO ") + table + "(";
  for (size_t c = 0; c < N; ++c) sql += std::string(c ? "," : "") + columns[c];
  sql += ") VALUES(";
  for (size_t c = 0; c < N; ++c) sql += c ? ",?" : "?";
  return sql + ")";
}

// Builds the peer file from dump lines on `in`; a file that is there is
// replaced only when the new one is complete.
void Load(FILE* in, const std::string& path) {
  // The file is built under path + ".loading" and renamed over path only at the end; a temp file
  // left by an earlier failed load is removed first.
  const std::string temp = path + ".loading";
  std::remove(temp.c_str());
  long lines = 0;
  {
    TDb db(temp, false);
    // With the journal and syncing off there is no rollback file and no fsync during the build,
    // which only ever touches the temp file; page_size takes effect only because it is set before
    // the first table is created.
    db.Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA page_size=4096;");
    db.Exec(kSchema);
    // A single transaction holds every insert, so the rows are written at COMMIT rather than once
    // per line.
    db.Exec("BEGIN");
    TStmt customer(db, InsertSql("customer", kCustomerFields).c_str());
    TStmt vehicle(db, InsertSql("vehicle", kVehicleFields).c_str());
    TStmt record(db, InsertSql("record", kRecordFields).c_str());
    std::vector<std::pair<std::string, TJsonValue>> fields;
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    // getline returns -1 at end of input and also on a read error, and either one ends the loop.
    while ((length = getline(&line, &capacity, in)) > 0) {
      ++lines;
      TJsonLineReader reader(std::string_view(line, static_cast<size_t>(length)));
      // The first key must be "entity". The getline buffer is freed before the throw, and the open
      // transaction is dropped when the TDb closes, leaving the target path untouched.
      if (!reader.Read(fields) || fields.empty() || fields[0].first != "entity") {
        free(line);
        throw EPeer("line " + DotInteger(lines) + " is not a dump line");
      }
      const std::string& entity = fields[0].second.text;
      // Entities other than these three are skipped without an error.
      if (entity == "customer") InsertLine(customer, kCustomerFields, fields);
      else if (entity == "vehicle") InsertLine(vehicle, kVehicleFields, fields);
      else if (entity == "record") InsertLine(record, kRecordFields, fields);
    }
    free(line);
    // The commit comes before the indexes, so each index is built once over all the rows.
    db.Exec("COMMIT");
    db.Exec(kIndexes);
    // ANALYZE records statistics for the query planner, and VACUUM rewrites the file compactly
    // before it is used.
    db.Exec("ANALYZE; VACUUM;");
  }
  // The statements and the TDb were destroyed at the closing brace, so the file is complete and
  // closed before the rename, which on POSIX replaces any existing peer file in a single step.
  if (std::rename(temp.c_str(), path.c_str()) != 0) throw EPeer("cannot rename " + temp);
  std::fprintf(stderr, "%ld lines loaded into %s\n", lines, path.c_str());
}

// ---------------------------------------------------------------- jobs

struct TOptions {
  // Each "--name" maps to the argument after it; when an option is repeated, the last value wins.
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
  bool Has(const std::string& k) const { return values.count(k) != 0; }
  std::string Value(const std::string& k, const std::string& fallback = "") const {
    auto it = values.find(k);
    return it == values.end() ? fallback : it->second;
  }
};

// Any argument starting with "--" takes the next argument as its value, even one that itself
// starts with "--"; for example p.sqlite --vehicle 12 gives positional {p.sqlite} and --vehicle =
// 12.
TOptions ParseOptions(int argc, char** argv) {
  TOptions o;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) == 0) {
      if (i + 1 >= argc) throw EPeer("missing value of " + a);
      o.values[a] = argv[++i];
    } else {
      o.positional.push_back(a);
    }
  }
  return o;
}

// Uses Today() unless --today is given and parses; floor drops the time of day, so the result is a
// whole day number that the jobs add and subtract days to.
TDateTime TodayOption(const TOptions& o) {
  TDateTime today = Today();
  if (o.Has("--today") && !ParseDateTime(o.Value("--today"), today)) throw EPeer("bad date " + o.Value("--today"));
  return std::floor(today);
}

// Reads the 24 columns starting at `first` in PEER_RECORD_COLUMNS order; InitRecord is given carID
// (offset 2) and kind (offset 5) first, and the remaining fields then overwrite what it set.
void ReadRecordRow(const TStmt& q, int first, Tzaznam& r) {
  InitRecord(r, static_cast<int32_t>(q.Int(first + 2)), static_cast<int32_t>(q.Int(first + 5)));
  TzaznamDb& d = r.db;
  d.ID = static_cast<int32_t>(q.Int(first + 0));
  d.globalId = q.Text(first + 1);
  d.km = static_cast<int32_t>(q.Int(first + 3));
  d.date = q.Real(first + 4);
  d.popisBLOBID = static_cast<int32_t>(q.Int(first + 6));
  d.materialBLOBID = static_cast<int32_t>(q.Int(first + 7));
  // The prices are narrowed to float to fit the record's fields.
  d.priceWrk = static_cast<float>(q.Real(first + 8));
  d.priceMat = static_cast<float>(q.Real(first + 9));
  d.time = static_cast<int32_t>(q.Int(first + 10));
  d.duration = static_cast<int32_t>(q.Int(first + 11));
  d.invoiceNr = static_cast<int32_t>(q.Int(first + 12));
  d.contractNr = static_cast<int32_t>(q.Int(first + 13));
  d.receiptNr = static_cast<int32_t>(q.Int(first + 14));
  d.simpleInvoiceNr = static_cast<int32_t>(q.Int(first + 15));
  d.invoiceNrText = q.Text(first + 16);
  d.simpleInvoiceNrText = q.Text(first + 17);
  d.contractNrText = q.Text(first + 18);
  d.receiptNrText = q.Text(first + 19);
  d.sortDate = static_cast<int32_t>(q.Int(first + 20));
  d.flags = static_cast<uint32_t>(q.Int(first + 21));
  r.description = q.Text(first + 22);
  r.material = q.Text(first + 23);
}

// Returns first + 11 so that the caller can read whatever follows the vehicle: the comments in
// Records, the owner in Due and Daily.
int ReadVehicleColumns(const TStmt& q, int first, Tautomobil& v) {
  InitVehicle(v);
  v.ID = static_cast<int32_t>(q.Int(first + 0));
  v.globalId = q.Text(first + 1);
  v.tag = q.Text(first + 2);
  v.manufacturer = q.Text(first + 3);
  v.model = q.Text(first + 4);
  v.subtype = q.Text(first + 5);
  v.engine = q.Text(first + 6);
  v.color = q.Text(first + 7);
  v.year = static_cast<int32_t>(q.Int(first + 8));
  v.vin = q.Text(first + 9);
  v.engineNumber = q.Text(first + 10);
  return first + 11;
}

// Needs exactly one positional path and --vehicle; the --today date is checked before the file is
// opened.
int Records(const TOptions& o) {
  if (o.positional.size() != 1 || !o.Has("--vehicle")) throw EPeer("records PEER --vehicle N");
  const TDateTime today = TodayOption(o);
  TDb db(o.positional[0], true);
  TStmt car(db, "SELECT " PEER_VEHICLE_COLUMNS ", v.comments FROM vehicle v WHERE v.ID = ?");
  TStmt records(db, "SELECT " PEER_RECORD_COLUMNS " FROM record WHERE carID = ? ORDER BY ID");
  // An unreadable number falls back to -1 and is then looked up like any other ID.
  const int64_t id = ParseInteger(o.Value("--vehicle"), -1);
  car.Bind(1, id);
  // An unknown vehicle goes to stderr with exit code 1 and no table is printed.
  if (!car.Step()) {
    std::fprintf(stderr, "vehicle %lld not found\n", static_cast<long long>(id));
    return 1;
  }
  Tautomobil v;
  // The comments column is the one just after the 11 vehicle columns.
  v.comments = car.Text(ReadVehicleColumns(car, 0, v));
  records.Bind(1, id);
  AZaznamy list;
  while (records.Step()) ReadRecordRow(records, 0, list.emplace_back());
  TRecordListSettings settings;
  settings.today = today;
  const TRecordList rows = BuildRecordList(list, "", settings);
  // The km per year figure is printed first, with a warning in the same line when the rate is
  // marked inaccurate.
  std::printf("Km/rok\t%d%s\n", rows.kmPerYear, rows.rate.inaccurate ? "\tNepřesný výpočet!" : "");
  std::printf("Datum\tStav km\tÚkony\tCena p.\tCena m.\n");
  for (const TRecordRow& row : rows.rows)
    std::printf("%s\t%s\t%s\t%s\t%s\n", row.date.c_str(), row.km.c_str(), row.activities.c_str(), row.labour.c_str(),
                row.material.c_str());
  return 0;
}

// Replaces tabs, CRs and LFs with spaces so that each reminder stays one line of tab-separated
// cells.
std::string Cell(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return out;
}

// Lists records of kind 2 or 4 whose effective date falls in the window from today minus --back to
// today plus --ahead, with defaults of 30 and 14.
int Due(const TOptions& o) {
  if (o.positional.size() != 1) throw EPeer("due PEER [--back N] [--ahead N] [--today D.M.RRRR]");
  const TDateTime today = TodayOption(o);
  const int back = static_cast<int>(ParseInteger(o.Value("--back", "30"), 30));
  const int ahead = static_cast<int>(ParseInteger(o.Value("--ahead", "14"), 14));
  TDb db(o.positional[0], true);
  TStmt due(db,
            "SELECT " PEER_R_COLUMNS ", " PEER_VEHICLE_COLUMNS ", " PEER_OWNER_COLUMNS
            " FROM record r JOIN vehicle v ON v.ID = r.carID LEFT JOIN customer c ON c.ID = v.ownerID"
            " WHERE r.kind IN (2, 4) AND " PEER_DUE " >= ? AND " PEER_DUE " < ? AND " PEER_DUE " >= 1"
            " ORDER BY CAST(" PEER_DUE " AS INTEGER), v.rowid, r.ID");
  // The upper bound is exclusive and one day past the window: for today 45000 the bounds are 44970
  // and 45015, so the whole of day 45014, times included, is in.
  due.Bind(1, today - back).Bind(2, today + ahead + 1);
  TVatSettings vat;
  std::string line;
  // The header is the tab-separated captions of ReminderColumns.
  for (int c = 0; c < kReminderColumnCount; ++c)
    line += std::string(c ? "\t" : "") + ReminderColumns()[static_cast<size_t>(c)].caption;
  std::printf("%s\n", line.c_str());
  while (due.Step()) {
    Tzaznam r;
    ReadRecordRow(due, 0, r);
    Tautomobil v;
    // The vehicle columns start after the 24 record columns, so the owner begins at offset 35.
    const int ownerAt = ReadVehicleColumns(due, 24, v);
    TReminderRow row;
    row.vehicleID = v.ID;
    row.recordID = r.db.ID;
    row.kind = r.db.kind;
    // The due day is the whole day of RecordDate; days before today are overdue and their date is
    // shown with "* " in front.
    row.dueDay = static_cast<int32_t>(std::floor(RecordDate(r.db)));
    row.overdue = row.dueDay < today;
    row.date = (row.overdue ? "* " : "") + DateText(row.dueDay);
    row.vehicle = VehicleDisplayName(v);
    // A NULL owner ID means the LEFT JOIN found no customer, so the placeholder text is shown.
    if (due.IsNull(ownerAt)) {
      row.customer = "<nezadán>";
    } else {
      TContactRecord c;
      c.surname = due.Text(ownerAt + 1);
      c.firstName = due.Text(ownerAt + 2);
      c.phones = due.Text(ownerAt + 3);
      c.email = due.Text(ownerAt + 4);
      c.company = due.Text(ownerAt + 5);
      c.type = static_cast<int16_t>(due.Int(ownerAt + 6));
      row.customer = CustomerDisplayName(c);
      row.email = c.email;
      row.phones = c.phones;
    }
    // The activities become a single line, with line breaks replaced by ", ".
    row.description = ReplaceLineBreaks(ActivitiesOneLine(r.db.kind, r.db.flags, r.description, vat), ", ");
    row.invoice = r.db.invoiceNrText;
    line.clear();
    for (int c = 0; c < kReminderColumnCount; ++c) line += (c ? "\t" : "") + Cell(ReminderCell(row, c));
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

// Prints one row for each calendar day from --from to --to inclusive, days without records
// included, summing records of kind 1.
int Daily(const TOptions& o) {
  if (o.positional.size() != 1 || !o.Has("--from") || !o.Has("--to"))
    throw EPeer("daily PEER --from D.M.RRRR --to D.M.RRRR");
  TDateTime from = 0, to = 0;
  if (!ParseDateTime(o.Value("--from"), from) || !ParseDateTime(o.Value("--to"), to)) throw EPeer("bad date");
  from = std::floor(from);
  // The end is never before the start, so a --to earlier than --from still gives one day.
  to = std::max(from, std::floor(to));
  TDb db(o.positional[0], true);
  TStmt done(db,
             "SELECT r.date, r.carID, r.priceWrk, r.priceMat, r.description, " PEER_VEHICLE_COLUMNS ", "
             PEER_OWNER_COLUMNS
             " FROM record r JOIN vehicle v ON v.ID = r.carID LEFT JOIN customer c ON c.ID = v.ownerID"
             " WHERE r.kind = 1 AND r.date >= ? AND r.date < ? ORDER BY CAST(r.date AS INTEGER), r.ID");
  done.Bind(1, from).Bind(2, to + 1);
  // For example, from 45000 to 45002 gives 3 days.
  const size_t days = static_cast<size_t>(to - from) + 1;
  std::vector<double> labour(days), material(days), profit(days), count(days);
  std::unordered_map<int32_t, TDailyNames> names;
  while (done.Step()) {
    // The WHERE clause keeps the date in [from, to + 1), so the day index is always between 0 and
    // days - 1.
    const size_t day = static_cast<size_t>(std::floor(done.Real(0)) - from);
    const int32_t carID = static_cast<int32_t>(done.Int(1));
    if (!names.count(carID)) {
      Tautomobil v;
      const int ownerAt = ReadVehicleColumns(done, 5, v);
      TDailyNames& n = names[carID];
      n.vehicle = VehicleDisplayName(v);
      if (!done.IsNull(ownerAt)) {
        TContactRecord c;
        c.surname = done.Text(ownerAt + 1);
        c.firstName = done.Text(ownerAt + 2);
        c.company = done.Text(ownerAt + 5);
        c.type = static_cast<int16_t>(done.Int(ownerAt + 6));
        n.customer = CustomerDisplayName(c);
      }
    }
    // Labour and material are added up from their columns, the profit comes from RecordProfit over
    // the description, and the count is kept as a double so that DotFixed can print it.
    labour[day] += done.Real(2);
    material[day] += done.Real(3);
    profit[day] += RecordProfit(done.Text(4));
    count[day] += 1;
  }
  std::printf("Období\tPráce\tMateriál\tZisk\tPočet záznamů\n");
  for (size_t d = 0; d < days; ++d)
    std::printf("%s\t%s\t%s\t%s\t%s\n", DateText(from + static_cast<double>(d)).c_str(), DotFixed(labour[d], 2).c_str(),
                DotFixed(material[d], 2).c_str(), DotFixed(profit[d], 0).c_str(), DotFixed(count[d], 0).c_str());
  return 0;
}

int Check(const TOptions& o) {
  if (o.positional.size() != 1) throw EPeer("check PEER");
  TDb db(o.positional[0], true);
  TStmt check(db, "PRAGMA integrity_check");
  int faults = 0;
  while (check.Step()) {
    const std::string line = check.Text(0);
    if (line != "ok") ++faults;
    std::printf("%s\n", line.c_str());
  }
  return faults ? 1 : 0;
}

// ---------------------------------------------------------------- compare

struct TRun {
  // Measured from just before the spawn until wait4 returns.
  double wallMs = 0;
  double cpuMs = 0;  // user + system: what the job cost, whatever else the machine runs
  // ru_maxrss of the child, in kilobytes on Linux; Compare divides it by 1024 to print MB.
  long peakKb = 0;
  // The exit code, or 128 plus the signal number when the child was killed.
  int status = 0;
};

// posix_spawn takes argv[0] as a path without searching PATH. stdout and stderr go to /dev/null so
// that printing to the terminal is not part of the timing; stdin is inherited.
TRun RunProcess(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw EPeer("cannot start " + argv[0]);
  int status = 0;
  rusage usage{};
  // wait4 returns the resource usage of this one child.
  if (wait4(pid, &status, 0, &usage) != pid) throw EPeer("wait failed");
  TRun run;
  run.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  run.peakKb = usage.ru_maxrss;
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; };
  run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  // For example, a child killed by signal 9 reports 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// Sorts a copy; an even count averages the two middle values, so {4,1,3,2} gives (2+3)/2 = 2.5,
// and an empty list gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct TPair {
  // Each ratio is ours divided by the peer's, so a value above 1 means ours took longer.
  double ours = 0, peer = 0, ratio = 0;
  double oursCpu = 0, peerCpu = 0, cpuRatio = 0;
  long oursKb = 0, peerKb = 0;
};

// Ours and the peer in turn, one warm-up each; the ratio is the median of
// the ratios pair by pair, so that a drifting machine speed cancels out.
TPair ComparePair(const std::vector<std::string>& ours, const std::vector<std::string>& peer, int runs) {
  // The warm-up results are thrown away; they fill the page cache for both sides before any
  // timing.
  RunProcess(ours);
  RunProcess(peer);
  std::vector<double> a, b, r, ca, cb, cr;
  TPair p;
  for (int i = 0; i < runs; ++i) {
    const TRun x = RunProcess(ours), y = RunProcess(peer);
    // A non-zero exit status is reported, but its timings are still counted.
    if (x.status != 0 || y.status != 0)
      std::fprintf(stderr, "  (exit status %d / %d)\n", x.status, y.status);
    a.push_back(x.wallMs);
    b.push_back(y.wallMs);
    // The divisor has a floor of 1e-6 ms for wall time and 1e-3 ms, one microsecond and the
    // resolution of rusage, for CPU time, so a zero reading cannot divide by zero.
    r.push_back(x.wallMs / std::max(y.wallMs, 1e-6));
    ca.push_back(x.cpuMs);
    cb.push_back(y.cpuMs);
    cr.push_back(x.cpuMs / std::max(y.cpuMs, 1e-3));
    // Peak memory is the largest over the runs, not a median.
    p.oursKb = std::max(p.oursKb, x.peakKb);
    p.peerKb = std::max(p.peerKb, y.peakKb);
  }
  p.ours = Median(a);
  p.peer = Median(b);
  p.ratio = Median(r);
  p.oursCpu = Median(ca);
  p.peerCpu = Median(cb);
  p.cpuRatio = Median(cr);
  return p;
}

// Opening inside this process: our eight stores against the peer's file
// with the statements the jobs prepare.
double CpuMs() {
  // The CPU time of the whole process, all threads included, in milliseconds.
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Opening inside this process: our eight stores against the peer's file
// with the statements the jobs prepare; wall and processor time.
TPair CompareOpen(const std::string& folder, const std::string& peerPath, int runs) {
  // The same pairing, warm-up and medians as ComparePair, but measuring inside this process and
  // only the opening.
  CRealFileSystem fs;
  TStoreOpenOptions options;
  options.readOnly = true;
  options.showMessages = false;
  // Times OpenStores in read-only mode with messages off; CloseAll runs after the time is taken,
  // so closing is not counted.
  auto ours = [&](double& cpu) {
    const double c0 = CpuMs();
    const auto t = Clock::now();
    TStoreSet stores;
    if (!OpenStores(stores, fs, folder, options)) throw EPeer("cannot open the stores of " + folder);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    cpu = CpuMs() - c0;
    stores.CloseAll();
    return ms;
  };
  // Times opening the file and preparing the two statements that Records uses; the statements and
  // the TDb are destroyed when the lambda returns, after the measurement.
  auto peer = [&](double& cpu) {
    const double c0 = CpuMs();
    const auto t = Clock::now();
    TDb db(peerPath, true);
    TStmt a(db, "SELECT " PEER_RECORD_COLUMNS " FROM record WHERE carID = ? ORDER BY ID");
    TStmt b(db, "SELECT " PEER_VEHICLE_COLUMNS ", v.comments FROM vehicle v WHERE v.ID = ?");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    cpu = CpuMs() - c0;
    return ms;
  };
  // One warm-up call for each side, with its times discarded.
  double cpu = 0;
  ours(cpu);
  peer(cpu);
  std::vector<double> a, b, r, ca, cb, cr;
  for (int i = 0; i < runs; ++i) {
    double x = 0, y = 0;
    a.push_back(ours(x));
    b.push_back(peer(y));
    r.push_back(a.back() / std::max(b.back(), 1e-6));
    ca.push_back(x);
    cb.push_back(y);
    cr.push_back(x / std::max(y, 1e-3));
  }
  TPair p;
  p.ours = Median(a);
  p.peer = Median(b);
  p.ratio = Median(r);
  p.oursCpu = Median(ca);
  p.peerCpu = Median(cb);
  p.cpuRatio = Median(cr);
  return p;
}

// Follows the Linux link /proc/self/exe; readlink writes no terminator, so the returned byte count
// sets the length.
std::string SelfPath() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) throw EPeer("cannot find this program");
  return std::string(buf, static_cast<size_t>(n));
}

// Any stat success counts, a directory included.
bool FileExists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0;
}

int Compare(const TOptions& o) {
  if (o.positional.size() != 1) throw EPeer("compare FOLDER [--garvelctl PATH] [--peer FILE] [--runs N]");
  std::string folder = o.positional[0];
  // The trailing slash is what lets the peer's name be derived from the folder's own name:
  // "/data/shop" becomes "/data/shop/", and the peer becomes "/data/shop.peer.sqlite".
  if (folder.back() != '/') folder += '/';
  const std::string self = SelfPath();
  // By default garvelctl is taken from the directory this program runs from.
  const std::string ctl = o.Value("--garvelctl", self.substr(0, self.rfind('/') + 1) + "garvelctl");
  // Beside the folder, not in it: copies and backups of the folder stay as they were.
  const std::string peer = o.Value("--peer", folder.substr(0, folder.size() - 1) + ".peer.sqlite");
  // --runs is clamped to 1 through 100, with 7 by default.
  const int runs = static_cast<int>(std::clamp<long long>(ParseInteger(o.Value("--runs", "7"), 7), 1, 100));
  // The same day text is passed to both programs so that their date windows agree.
  const std::string today = o.Value("--today", DateText(Today()));
  TDateTime todayValue = 0;
  if (!ParseDateTime(today, todayValue)) throw EPeer("bad date " + today);
  // The daily job covers the whole year before today's year Y, from 1.1.(Y-1) to 31.12.(Y-1).
  const int year = DecodeDate(todayValue).year;
  const std::string from = "1.1." + DotInteger(year - 1), to = "31.12." + DotInteger(year - 1);

  // Loading happens only when the peer file is missing; an existing file is used as it is.
  if (!FileExists(peer)) {
    std::fprintf(stderr, "loading %s from garvelctl dump ...\n", peer.c_str());
    // An argument vector, no shell: the folder's name is passed as it is.
    int fds[2];
    if (pipe(fds) != 0) throw EPeer("cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the write end of the pipe, and both original pipe descriptors are
    // closed in the child.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<std::string> args = {ctl, "dump", folder};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, ctl.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that reading sees end of input once the child exits.
    close(fds[1]);
    if (spawned != 0) {
      close(fds[0]);
      throw EPeer("cannot run " + ctl);
    }
    FILE* in = fdopen(fds[0], "r");
    if (!in) {
      close(fds[0]);
      // The child is reaped before the throw.
      waitpid(child, nullptr, 0);
      throw EPeer("cannot read from " + ctl);
    }
    Load(in, peer);
    std::fclose(in);
    int status = 0;
    // If the dump did not exit cleanly, the file just loaded is removed so that the next compare
    // loads it again.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::remove(peer.c_str());
      throw EPeer("garvelctl dump failed");
    }
  }
  // A vehicle with a usual number of records (the first with 15 to 30);
  // --vehicle names another.
  std::string vehicle = o.Value("--vehicle");
  // Without --vehicle, the lowest carID with 15 to 30 records is used, or "1" when there is none.
  if (vehicle.empty()) {
    TDb db(peer, true);
    TStmt q(db, "SELECT carID FROM record GROUP BY carID HAVING COUNT(*) BETWEEN 15 AND 30 ORDER BY carID LIMIT 1");
    vehicle = q.Step() ? DotInteger(q.Int(0)) : "1";
  }

  // Each job is two argument vectors: garvelctl on the folder, and this same program on the peer
  // file.
  struct TJob {
    const char* name;
    std::vector<std::string> ours, peer;
  };
  const std::vector<TJob> jobs = {
      {"one vehicle's records", {ctl, "records", folder, "--vehicle", vehicle, "--today", today},
       {self, "records", peer, "--vehicle", vehicle, "--today", today}},
      {"due scan (30 back, 14 ahead)", {ctl, "due", folder, "--back", "30", "--ahead", "14", "--today", today},
       {self, "due", peer, "--back", "30", "--ahead", "14", "--today", today}},
      {"daily statistics, one year", {ctl, "stats", "daily", folder, "--from", from, "--to", to},
       {self, "daily", peer, "--from", from, "--to", to}},
      {"check vs integrity check", {ctl, "check", folder}, {self, "check", peer}},
  };
  std::printf("folder %s, peer %s, vehicle %s, %d runs each, medians in ms (wall, then user + system)\n", folder.c_str(), peer.c_str(),
              vehicle.c_str(), runs);
  std::printf("%-34s %9s %9s %6s | %9s %9s %6s | %8s %8s\n", "job", "ours", "SQLite", "ratio", "ours cpu",
              "SQL cpu", "ratio", "ours MB", "SQL MB");
  for (const TJob& job : jobs) {
    const TPair p = ComparePair(job.ours, job.peer, runs);
    std::printf("%-34s %9s %9s %6s | %9s %9s %6s | %8s %8s\n", job.name, DotFixed(p.ours, 1).c_str(),
                DotFixed(p.peer, 1).c_str(), DotFixed(p.ratio, 2).c_str(), DotFixed(p.oursCpu, 1).c_str(),
                DotFixed(p.peerCpu, 1).c_str(), DotFixed(p.cpuRatio, 2).c_str(), DotFixed(p.oursKb / 1024.0, 0).c_str(),
                DotFixed(p.peerKb / 1024.0, 0).c_str());
    // Each row is flushed as soon as it is measured, so progress shows while later jobs run.
    std::fflush(stdout);
  }
  // The in-process opening comparison is run after all the process jobs.
  const TPair open = CompareOpen(folder, peer, runs);
  std::printf("%-34s %9s %9s %6s | %9s %9s %6s\n", "opening the stores (in process)", DotFixed(open.ours, 2).c_str(),
              DotFixed(open.peer, 2).c_str(), DotFixed(open.ratio, 1).c_str(), DotFixed(open.oursCpu, 2).c_str(),
              DotFixed(open.peerCpu, 2).c_str(), DotFixed(open.cpuRatio, 1).c_str());
  // check against dump: both ours, the same data read.
  const TPair cd = ComparePair({ctl, "check", folder}, {ctl, "dump", folder}, runs);
  // In this row the "ours" column is check and the "SQLite" column is dump, both run by garvelctl.
  std::printf("%-34s %9s %9s %6s | %9s %9s %6s\n", "ours: check vs dump", DotFixed(cd.ours, 1).c_str(),
              DotFixed(cd.peer, 1).c_str(), DotFixed(cd.ratio, 2).c_str(), DotFixed(cd.oursCpu, 1).c_str(),
              DotFixed(cd.peerCpu, 1).c_str(), DotFixed(cd.cpuRatio, 2).c_str());
  return 0;
}

}  // namespace

// With no command it prints usage and exits with 2; the default configuration is loaded before any
// command runs.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "garvel_sqlite_peer load PEER < dump | records PEER --vehicle N | due PEER | daily PEER --from D --to D"
                 " | check PEER | compare FOLDER\n");
    return 2;
  }
  LoadDefaults(Config());
  const std::string command = argv[1];
  try {
    // The options after the command are parsed inside the try, so option errors also end in exit
    // code 1 with a message.
    const TOptions o = ParseOptions(argc - 2, argv + 2);
    if (command == "load") {
      if (o.positional.size() != 1) throw EPeer("load PEER < dump");
      Load(stdin, o.positional[0]);
      return 0;
    }
    if (command == "records") return Records(o);
    if (command == "due") return Due(o);
    if (command == "daily") return Daily(o);
    if (command == "check") return Check(o);
    if (command == "compare") return Compare(o);
    // A command that matches none of the above is reported through the same catch.
    throw EPeer("unknown command " + command);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "garvel_sqlite_peer: %s\n", e.what());
    return 1;
  }
}
