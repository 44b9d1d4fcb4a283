/*
 * Wraps libpq, reached through Pq() once Loaded() has it, for the PostgreSQL server.
 * ServerFailureReason folds libpq's multi-line text into one line, matches it against a table of
 * known causes and hides it when it contains the password, and connection texts are parsed by
 * libpq itself for their shown form and their password. TServerResult owns one pg_result and reads
 * its binary values; TServerConnection sends parameterised statements and turns failed ones into
 * EServerError through Raise. Nested TServerTransaction guards share the connection's depth_,
 * failed_, serial_ and action lists, and only the outermost sends BEGIN, COMMIT or ROLLBACK.
 */
#include "storage/ServerConnection.h"

#include <poll.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "storage/Log.h"
#include "storage/NumberText.h"
#include "storage/PqLibrary.h"

namespace {

// libpq, loaded on first use; every caller below has made sure it is there
// (a connection or a result exists only after Loaded()).
const TPqLibrary& Api() {
  const TPqLibrary* pq = Pq();
  GARVEL_ASSERT(pq, "libpq used before it was loaded", "ServerConnection");
  return *pq;
}

// Loads libpq, or raises why it cannot be had.
void Loaded() {
  std::string why;
  // Pq fills `why` on failure; the kind is ConnectionLost, as for an unreachable server.
  if (!Pq(&why)) throw EServerError("Připojení k serveru databáze není možné: " + why, EServerError::TKind::ConnectionLost);
}

// Type OIDs of the built-in types we read (fixed by the server's catalogue).
constexpr Oid kBoolOid = 16, kByteaOid = 17, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23, kTextOid = 25;

// A value as conninfo would take it back: quoted when it is empty or holds
// a blank, a quote or a backslash.
std::string ConninfoValue(const std::string& v) {
  // An empty value must be quoted, so `plain` starts false. Only quotes and backslashes are
  // escaped; blanks just force quoting: O'Brien gives 'O\'Brien', an empty value gives ''.
  bool plain = !v.empty();
  for (char ch : v) plain = plain && ch != ' ' && ch != '\'' && ch != '\\' && ch != '\t' && ch != '\n';
  if (plain) return v;
  std::string out = "'";
  for (char ch : v) {
    if (ch == '\'' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "'";
}

uint64_t BigEndian(const char* p, int n) {
  // Most significant byte first: 00 00 01 02 with n = 4 gives 258; callers pass 2, 4 or 8.
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

constexpr const char* kLostReason = "spojení se serverem se přerušilo";

// The connection's own reason (ServerFailureReason).
std::string Reason(pg_conn* conn, const std::string& password) {
  // A null connection yields the fixed lack-of-memory text.
  return conn ? ServerFailureReason(Api().errorMessage(conn), password) : "nedostatek paměti";
}

// The same after "... bylo přerušeno:", which says it already.
std::string LostReason(pg_conn* conn, const std::string& password) {
  std::string r = Reason(conn, password);
  const std::string lead = std::string(kLostReason) + " (";
  // "<kLostReason> (server closed ...)" becomes "server closed ..."; a reason of any other shape
  // is returned whole.
  if (r.rfind(lead, 0) == 0 && r.back() == ')') r = r.substr(lead.size(), r.size() - lead.size() - 1);
  return r;
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f'; }

std::string AsciiLower(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

// libpq's text as one line: each line trimmed, the severity words dropped,
// a full stop where a new sentence starts on a new line, blanks collapsed.
std::string OneLine(const std::string& text) {
  std::string out;
  size_t start = 0;
  // `<=` keeps a last line that has no newline; a trailing newline yields an empty line, skipped
  // below, and an empty text gives "".
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    size_t a = 0, b = line.size();
    while (a < b && IsBlank(line[a])) ++a;
    while (b > a && IsBlank(line[b - 1])) --b;
    line = line.substr(a, b - a);
    // Severity words go where a trimmed line starts with them; mid-line only the word and colon
    // go, keeping the blank before: "failed: FATAL:  x" becomes "failed:  x", whose double blank
    // is collapsed at the end.
    for (const char* severity : {"FATAL:", "ERROR:", "PANIC:", "CHYBA:"})
      if (line.rfind(severity, 0) == 0) line.erase(0, std::strlen(severity));
    // "... failed: FATAL:  database ..." in the middle of a line too.
    for (const char* severity : {" FATAL: ", " ERROR: "})
      for (size_t at; (at = line.find(severity)) != std::string::npos;) line.erase(at + 1, std::strlen(severity) - 1);
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    if (!out.empty()) {
      const char last = out.back();
      const char first = line[line.find_first_not_of(" \t")];
      // A line starting with a capital opens a sentence: "could not connect" then "Is the server
      // running?" give "could not connect. Is the server running?"; other lines are joined with a
      // blank only.
      const bool sentence = first >= 'A' && first <= 'Z';
      if (sentence && last != '.' && last != ':' && last != ';' && last != '?' && last != '!') out += '.';
      out += ' ';
    }
    out += line;
  }
  std::string collapsed;
  for (char ch : out) {
    if (IsBlank(ch)) {
      if (!collapsed.empty() && collapsed.back() != ' ') collapsed += ' ';
    } else {
      collapsed += ch;
    }
  }
  while (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
  while (!collapsed.empty() && collapsed.front() == ' ') collapsed.erase(0, 1);
  return collapsed;
}

// Matches when any one group has all its words in the lowered text. AsciiLower lowers only A–Z, so
// words with other letters match only as written.
struct TKnownFailure {
  std::vector<std::vector<const char*>> keys;  // any group whose words are all there (lower case)
  const char* czech;
};

// libpq's and the server's texts in English and in their Czech translations.
const TKnownFailure kKnownFailures[] = {
    {{{"could not translate host name"}, {"nemohu přeložit jméno hostitele"}},
     "počítač se serverem nebyl nalezen; zkontrolujte jeho název"},
    {{{"password authentication failed"}, {"no password supplied"}, {"nebylo zadáno heslo"},
      {"autentizace", "heslem"}, {"authentication failed"}},
     "server odmítl přihlášení; zkontrolujte jméno uživatele a heslo"},
    {{{"no pg_hba.conf entry"}, {"pg_hba.conf"}}, "server toto připojení nepovoluje (nastavení pg_hba.conf na serveru)"},
    {{{"database \"", "does not exist"}, {"databáze \"", "neexistuje"}}, "databáze na serveru neexistuje"},
    {{{"role \"", "does not exist"}, {"role \"", "neexistuje"}}, "uživatel na serveru neexistuje"},
    {{{"too many clients"}, {"remaining connection slots"}, {"příliš mnoho klientů"}},
     "server nepřijímá další připojení, je jich otevřeno příliš mnoho"},
    {{{"the database system is starting up"}, {"the database system is shutting down"},
      {"the database system is in recovery mode"}, {"not yet accepting connections"}, {"se spouští"},
      {"se ukončuje"}},
     "server se právě spouští nebo zastavuje; zkuste to za chvíli"},
    {{{"timeout expired"}, {"časový limit"}}, "server neodpověděl včas"},
    {{{"server closed the connection unexpectedly"}, {"server neočekávaně ukončil spojení"},
      {"terminating connection"}, {"no connection to the server"}, {"není spojení se serverem"},
      {"could not receive data from server"}, {"could not send data to server"}, {"connection reset by peer"},
      {"broken pipe"}, {"eof detected"}},
     kLostReason},
    {{{"network is unreachable"}, {"no route to host"}, {"síť je nedosažitelná"}, {"není cesta k počítači"}},
     "síť k serveru není dostupná"},
    {{{"is the server running"}, {"je spuštěn server"}, {"je server na"}, {"connection refused"},
      {"spojení odmítnuto"}},
     "server neběží nebo nepřijímá připojení"},
    {{{"ssl"}, {"certificate"}, {"certifikát"}}, "zabezpečené spojení (SSL) se nepodařilo navázat"},
};

}  // namespace

// Table order decides: the first entry with a matching group wins, so the broad "ssl" and
// "certificate" words, listed last, count only when nothing before them matched.
std::string ServerFailureReason(const std::string& libpqText, const std::string& password) {
  const std::string detail = OneLine(libpqText);
  const std::string lower = AsciiLower(detail);
  const char* czech = nullptr;
  for (const TKnownFailure& f : kKnownFailures) {
    for (const auto& group : f.keys) {
      bool all = true;
      for (const char* key : group) all = all && lower.find(key) != std::string::npos;
      if (all) {
        czech = f.czech;
        break;
      }
    }
    if (czech) break;
  }
  // Whatever the server or libpq quoted must not show the password.
  const bool shown = !detail.empty() && (password.empty() || detail.find(password) == std::string::npos);
  // An empty password hides nothing. Unknown cause: the detail, or the fixed unknown text when the
  // detail is empty or hidden; known cause: "czech (detail)", or the Czech text alone.
  if (!czech) return shown ? detail : "neznámá příčina";
  return shown ? std::string(czech) + " (" + detail + ")" : czech;
}

namespace {

}  // namespace

namespace {

// The text's keys and values, as libpq reads them; raises BadSettings.
std::vector<std::pair<std::string, std::string>> ConninfoValues(const std::string& conninfo) {
  Loaded();
  char* error = nullptr;
  PQconninfoOption* options = Api().conninfoParse(conninfo.c_str(), &error);
  if (!options) {
    // libpq's own reason quotes pieces of the text, and so could quote the
    // password: it is not passed on.
    if (error) Api().freemem(error);
    throw EServerError(
        "Neplatné údaje o připojení k serveru databáze: zapište je jako dvojice klíč=hodnota oddělené mezerou "
        "(host=… port=… dbname=… user=…) nebo jako adresu postgresql://uživatel@počítač:port/databáze.",
        EServerError::TKind::BadSettings);
  }
  std::vector<std::pair<std::string, std::string>> values;
  // The option array ends at a null keyword; keys with no value or an empty one are left out.
  for (PQconninfoOption* o = options; o->keyword; ++o)
    if (o->val && *o->val) values.emplace_back(o->keyword, o->val);
  Api().conninfoFree(options);
  return values;
}

}  // namespace

// Order follows the key list, not the text, and every other key, password included, is left out:
// "user=ann password=x host=db" gives "host=db user=ann".
std::string ConninfoForDisplay(const std::string& conninfo) {
  const auto values = ConninfoValues(conninfo);
  std::string out;
  for (const char* key : {"host", "hostaddr", "port", "dbname", "user"}) {
    for (const auto& [k, v] : values) {
      if (k != key) continue;
      if (!out.empty()) out += ' ';
      out += k + "=" + ConninfoValue(v);
    }
  }
  return out;
}

// An empty password value reads as none, since empty values are dropped.
std::string ConninfoPassword(const std::string& conninfo) {
  for (const auto& [k, v] : ConninfoValues(conninfo))
    if (k == "password") return v;
  return "";
}

TServerParam TServerParam::Int(int64_t v) { return Text(DotInteger(v)); }

// --- TServerResult -------------------------------------------------------

TServerResult::TServerResult(pg_result* result) : result_(result) {}
TServerResult::~TServerResult() {
  if (result_) Api().clear(result_);
}
// A move leaves the source null, so each pg_result is cleared by exactly one owner.
TServerResult::TServerResult(TServerResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
TServerResult& TServerResult::operator=(TServerResult&& other) noexcept {
  if (this != &other) {
    if (result_) Api().clear(result_);
    result_ = other.result_;
    other.result_ = nullptr;
  }
  return *this;
}

int TServerResult::Rows() const { return result_ ? Api().ntuples(result_) : 0; }
int TServerResult::Columns() const { return result_ ? Api().nfields(result_) : 0; }

void TServerResult::Check(int row, int column) const {
  GARVEL_ASSERT(result_ && row >= 0 && row < Rows() && column >= 0 && column < Columns(),
                "TServerResult: no such value", "ServerConnection");
}

bool TServerResult::IsNull(int row, int column) const {
  Check(row, column);
  return Api().getisnull(result_, row, column) != 0;
}

const char* TServerResult::Raw(int row, int column, int& length) const {
  Check(row, column);
  length = Api().getlength(result_, row, column);
  return Api().getvalue(result_, row, column);
}

// Copies exactly `length` bytes, so bytea holding zero bytes stays whole; Text reads the same way,
// as a text value in binary form is its raw bytes.
std::string TServerResult::Bytes(int row, int column) const {
  int length = 0;
  const char* p = Raw(row, column, length);
  return std::string(p, static_cast<size_t>(length));
}

// Exec asks for binary results, so integers come big-endian in 2, 4 or 8 bytes by column type;
// NULL or any other type or length raises.
int64_t TServerResult::Int64(int row, int column) const {
  int length = 0;
  const char* p = Raw(row, column, length);
  if (Api().getisnull(result_, row, column)) throw EServerError("Server databáze vrátil prázdnou hodnotu místo čísla.");
  const Oid type = Api().ftype(result_, column);
  const int want = type == kInt8Oid ? 8 : type == kInt4Oid ? 4 : type == kInt2Oid ? 2 : 0;
  if (want == 0 || length != want) throw EServerError("Server databáze vrátil hodnotu nečekaného typu.");
  const uint64_t raw = BigEndian(p, want);
  // Narrow values are sign-extended: int2 bytes FF FE give raw 65534, read as int16 −2.
  if (want == 8) return static_cast<int64_t>(raw);
  if (want == 4) return static_cast<int32_t>(static_cast<uint32_t>(raw));
  return static_cast<int16_t>(static_cast<uint16_t>(raw));
}

int32_t TServerResult::Int(int row, int column) const {
  const int64_t v = Int64(row, column);
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    throw EServerError("Server databáze vrátil číslo mimo rozsah.");
  return static_cast<int32_t>(v);
}

bool TServerResult::Bool(int row, int column) const {
  int length = 0;
  const char* p = Raw(row, column, length);
  if (Api().ftype(result_, column) != kBoolOid || length != 1)
    throw EServerError("Server databáze vrátil hodnotu nečekaného typu.");
  return *p != 0;
}

int64_t TServerResult::Affected() const {
  if (!result_) return 0;
  // The count comes as decimal text, "" for statements without one; parsing stops at the first
  // non-digit, so "" gives 0.
  const char* n = Api().cmdTuples(result_);
  int64_t v = 0;
  for (; n && *n >= '0' && *n <= '9'; ++n) v = v * 10 + (*n - '0');
  return v;
}

// --- TServerConnection ---------------------------------------------------

TServerConnection::TServerConnection(const std::string& conninfo)
    : conninfo_(conninfo), display_(ConninfoForDisplay(conninfo)), password_(ConninfoPassword(conninfo)) {
  Connect();
}

TServerConnection::~TServerConnection() {
  if (conn_) Api().finish(conn_);
}

void TServerConnection::Connect() {
  Loaded();
  if (conn_) Api().finish(conn_);
  // Never wait for ever on an unreachable host: the user is told and may
  // try again (an explicit connect_timeout in the settings wins).
  // Keys after "dbname" override what the text names: our texts are UTF-8.
  const char* keys[] = {"connect_timeout", "application_name", "dbname", "client_encoding", nullptr};
  const char* values[] = {"10", "garvel", conninfo_.c_str(), "UTF8", nullptr};
  // The final 1 makes libpq expand the dbname value as a whole connection text or URI, which is
  // how conninfo_ is passed.
  conn_ = Api().connectdbParams(keys, values, 1);
  if (!conn_ || Api().status(conn_) != CONNECTION_OK) {
    // The reason is read before finish frees the connection and its message; conn_ is nulled so
    // nothing later uses it.
    const std::string reason = Reason(conn_, password_);
    if (conn_) Api().finish(conn_);
    conn_ = nullptr;
    throw EServerError("Nelze se připojit k serveru databáze (" + display_ + "): " + reason,
                       EServerError::TKind::ConnectionLost);
  }
  // Fixed behaviour whatever the server's defaults: the stores' bytes are
  // bytea, dates are ours, and statements see committed data.
  ExecScript("SET client_min_messages = warning; SET standard_conforming_strings = on");
}

bool TServerConnection::Ok() const { return conn_ && Api().status(conn_) == CONNECTION_OK; }

void TServerConnection::Reconnect() {
  // Reconnecting here would drop the server's transaction while guards still count it open.
  GARVEL_ASSERT(depth_ == 0, "Reconnect inside a transaction", "ServerConnection");
  failed_ = false;
  Connect();
  // LISTEN belongs to the server session, so each remembered channel is listened to again.
  for (const std::string& ch : channels_) {
    ExecScript("LISTEN \"" + ch + "\"");
  }
}

int TServerConnection::BackendPid() const { return conn_ ? Api().backendPID(conn_) : 0; }

int TServerConnection::Socket() const { return conn_ ? Api().socket(conn_) : -1; }

// Takes and clears `result`, so callers must not touch it afterwards. Inside a transaction it sets
// failed_, so the outermost Commit refuses and the guard rolls back.
void TServerConnection::Raise(const std::string& what, pg_result* result) {
  std::string state;
  std::string reason;
  if (result) {
    if (const char* s = Api().resultErrorField(result, PG_DIAG_SQLSTATE)) state = s;
    if (const char* m = Api().resultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) reason = m;
    Api().clear(result);
  }
  if (reason.empty()) reason = Ok() ? Reason(conn_, password_) : LostReason(conn_, password_);
  if (depth_ > 0) failed_ = true;
  // A broken link wins over the SQL state, so a lost connection is never reported as a conflict.
  if (!Ok()) {
    throw EServerError("Spojení se serverem databáze (" + display_ + ") bylo přerušeno: " + reason,
                       EServerError::TKind::ConnectionLost, state);
  }
  // 40001 serialization failure, 40P01 deadlock: another seat was first.
  const bool conflict = state == "40001" || state == "40P01";
  throw EServerError(what + ": " + reason, conflict ? EServerError::TKind::Conflict : EServerError::TKind::Failed,
                     state);
}

TServerResult TServerConnection::Exec(const std::string& sql, const std::vector<TServerParam>& params) {
  if (!conn_) throw EServerError("Spojení se serverem databáze (" + display_ + ") není navázáno.",
                                 EServerError::TKind::ConnectionLost);
  std::vector<const char*> values(params.size());
  std::vector<int> lengths(params.size());
  std::vector<int> formats(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    const TServerParam& p = params[i];
    // Null passes a null pointer, sent as SQL NULL; Bytes use binary format 1, where the length
    // counts, while text values are read up to their terminating zero.
    values[i] = p.type == TServerParam::TType::Null ? nullptr : p.value.data();
    lengths[i] = static_cast<int>(p.value.size());
    formats[i] = p.type == TServerParam::TType::Bytes ? 1 : 0;
  }
  // The last 1 asks for all result columns in binary, which TServerResult's readers expect.
  pg_result* r = Api().execParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                              lengths.data(), formats.data(), 1);
  const ExecStatusType status = r ? Api().resultStatus(r) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Raise("Server databáze odmítl požadavek", r);
  return TServerResult(r);
}

void TServerConnection::ExecScript(const std::string& sql) {
  if (!conn_) throw EServerError("Spojení se serverem databáze (" + display_ + ") není navázáno.",
                                 EServerError::TKind::ConnectionLost);
  // Without parameters libpq runs several semicolon-separated statements in one call.
  pg_result* r = Api().exec(conn_, sql.c_str());
  const ExecStatusType status = r ? Api().resultStatus(r) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Raise("Server databáze odmítl požadavek", r);
  Api().clear(r);
}

namespace {

// A channel name as an SQL identifier: only what we use ourselves.
bool PlainIdentifier(const std::string& s) {
  // 63 bytes is the server's identifier limit; with only a–z, 0–9 and "_" the name needs no
  // escaping inside LISTEN's double quotes.
  if (s.empty() || s.size() > 63) return false;
  for (char ch : s)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_')) return false;
  return true;
}

}  // namespace

void TServerConnection::Listen(const std::string& channel) {
  GARVEL_ASSERT(PlainIdentifier(channel), "Listen: bad channel name", "ServerConnection");
  // LISTEN is sent every time, but each channel is remembered once for Reconnect.
  ExecScript("LISTEN \"" + channel + "\"");
  for (const std::string& ch : channels_)
    if (ch == channel) return;
  channels_.push_back(channel);
}

void TServerConnection::Notify(const std::string& channel, const std::string& payload) {
  // Inside a transaction a repeated channel and payload is skipped; the set is emptied lazily once
  // the serial shows a new outermost transaction. Outside one every call is sent.
  if (depth_ > 0) {
    if (notifiedSerial_ != serial_) {
      notified_.clear();
      notifiedSerial_ = serial_;
    }
    if (!notified_.insert(channel + '\n' + payload).second) return;
  }
  Exec("SELECT pg_notify($1, $2)", {TServerParam::Text(channel), TServerParam::Text(payload)});
}

std::vector<TServerNotification> TServerConnection::TakeNotifications() {
  if (!conn_) throw EServerError("Spojení se serverem databáze (" + display_ + ") není navázáno.",
                                 EServerError::TKind::ConnectionLost);
  // consumeInput reads what has arrived without blocking; a read failure or a bad status means a
  // lost connection.
  if (!Api().consumeInput(conn_) || Api().status(conn_) != CONNECTION_OK)
    throw EServerError("Spojení se serverem databáze (" + display_ + ") bylo přerušeno: " + LostReason(conn_, password_),
                       EServerError::TKind::ConnectionLost);
  const int own = Api().backendPID(conn_);
  std::vector<TServerNotification> out;
  while (PGnotify* n = Api().notifies(conn_)) {
    if (n->be_pid != own) out.push_back({n->relname ? n->relname : "", n->extra ? n->extra : "", n->be_pid});
    Api().freemem(n);
  }
  return out;
}

bool TServerConnection::WaitForInput(int milliseconds) {
  const int fd = Socket();
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  int r;
  do {
    // A signal restarts the wait with the full timeout; a negative `milliseconds` waits without
    // limit. False on timeout, on error or without a socket.
    r = ::poll(&p, 1, milliseconds);
  } while (r < 0 && errno == EINTR);
  return r > 0;
}

void TServerConnection::OnRollback(const void* key, std::function<void()> action) {
  // One action per key: a new one replaces the old and goes to the end of the list.
  ForgetRollback(key);
  rollbackActions_.emplace_back(key, std::move(action));
}

void TServerConnection::ForgetRollback(const void* key) {
  for (auto it = rollbackActions_.begin(); it != rollbackActions_.end();)
    it = it->first == key ? rollbackActions_.erase(it) : it + 1;
}

void TServerConnection::AfterCommit(std::function<void()> action) {
  if (!action) return;
  if (depth_ > 0) commitActions_.push_back(std::move(action));
  else action();
}

// --- TServerTransaction --------------------------------------------------

TServerTransaction::TServerTransaction(TServerConnection& c) : c_(c) {
  // BEGIN is sent before depth_ grows, so if it throws the count is unchanged and no destructor
  // runs. The new serial empties Notify's set and ends HoldsWriteLock for the earlier transaction.
  if (c_.depth_ == 0) {
    // Nothing of a failed earlier transaction may leak into this one.
    c_.failed_ = false;
    ++c_.serial_;
    c_.ExecScript("BEGIN");
    outermost_ = true;
  }
  ++c_.depth_;
}

TServerTransaction::~TServerTransaction() {
  if (!done_) {
    // Left without Commit: an inner part gave up, so the whole is undone.
    c_.failed_ = true;
  }
  --c_.depth_;
  if (outermost_ && !done_) {
    // ROLLBACK goes only over a live connection, and its result is ignored.
    if (c_.conn_ && Api().status(c_.conn_) == CONNECTION_OK) {
      if (pg_result* r = Api().exec(c_.conn_, "ROLLBACK")) Api().clear(r);
    }
    c_.failed_ = false;
    c_.commitActions_.clear();
    // Run from a copy, as an action may call OnRollback or ForgetRollback; the actions stay
    // registered for later rollbacks.
    const auto actions = c_.rollbackActions_;
    for (const auto& entry : actions) entry.second();
  }
}

void TServerTransaction::Commit() {
  GARVEL_ASSERT(!done_, "TServerTransaction: committed twice", "ServerConnection");
  // An inner guard's writes wait for the outermost Commit.
  if (!outermost_) {
    done_ = true;
    return;
  }
  if (c_.failed_) {
    // Leave it to the destructor to roll back.
    throw EServerError("Změny nebyly uloženy: část transakce se nezdařila.");
  }
  // At depth 0 a failing COMMIT does not set failed_ in Raise; depth_ is restored on both paths so
  // the destructor's decrement balances.
  --c_.depth_;  // COMMIT is not inside the transaction any more
  try {
    c_.ExecScript("COMMIT");
  } catch (...) {
    ++c_.depth_;
    throw;
  }
  ++c_.depth_;
  done_ = true;
  // The transaction is over on the server: an action that begins one of
  // its own must really begin it.
  const auto actions = std::move(c_.commitActions_);
  // A moved-from vector is left in an unspecified state, so it is cleared explicitly.
  c_.commitActions_.clear();
  // At depth 0 each action sees no transaction: AfterCommit inside it runs at once, and a guard it
  // makes sends its own BEGIN.
  --c_.depth_;
  for (const auto& action : actions) {
    try {
      // A throwing action is logged and the rest still run, the commit being done.
      action();
    } catch (const std::exception& e) {
      LogError(std::string("After commit: ") + e.what(), false);
    }
  }
  ++c_.depth_;
}
