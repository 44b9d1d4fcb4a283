#pragma once
// A connection to the PostgreSQL server that holds the stores when several
// seats share one register. A thin layer over libpq: statements always go
// with parameters (never text pasted into SQL), byte fields travel as binary
// bytea, every failure is an EServerError with a Czech text and the server's
// own reason. The password never leaves this unit: messages and logs name
// the connection by Display(), which leaves it out.
//
// Notifications from other seats are read from the connection's socket
// without blocking (TakeNotifications), so that a window toolkit can watch
// Socket() and the core needs no event loop of its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "storage/Errors.h"

struct pg_conn;
struct pg_result;

class EServerError : public EGarvelError {
 public:
  enum class TKind { Failed, ConnectionLost, Conflict, BadSettings };
  EServerError(const std::string& message, TKind kind = TKind::Failed, std::string sqlState = "")
      : EGarvelError(message), kind_(kind), sqlState_(std::move(sqlState)) {}
  // The server's error class ("40001", "23505", ...); "" without an answer.
  const std::string& SqlState() const { return sqlState_; }
  bool ConnectionLost() const { return kind_ == TKind::ConnectionLost; }
  // Another seat changed what this one was about to overwrite.
  bool Conflict() const { return kind_ == TKind::Conflict; }
  TKind Kind() const { return kind_; }

 private:
  TKind kind_;
  std::string sqlState_;
};

// The channel every committed save is announced on.
inline constexpr const char* kNotifyChannel = "garvel";

// The connection text as it may be shown or logged: only the keys host,
// hostaddr, port, dbname and user, in that order, with their values quoted
// where needed. Raises EServerError (BadSettings) when libpq cannot parse it.
std::string ConninfoForDisplay(const std::string& conninfo);
// The value of the text's "password" key, "" when it names none (libpq then
// looks into ~/.pgpass). For handing it to another program through a
// password file, never on its command line. Raises as ConninfoForDisplay.
std::string ConninfoPassword(const std::string& conninfo);

// Why a connection failed or broke, for the user: a Czech reason first when
// the cause is known, then libpq's own text (partly English, partly Czech,
// several lines with tabs) as one line in parentheses. The text is left out
// when it holds the password.
std::string ServerFailureReason(const std::string& libpqText, const std::string& password);

// One parameter of a statement.
struct TServerParam {
  enum class TType { Null, Text, Bytes };
  TType type = TType::Null;
  std::string value;

  static TServerParam Text(std::string s) { return {TType::Text, std::move(s)}; }
  // Binary bytea (or any binary value the statement casts).
  static TServerParam Bytes(std::string s) { return {TType::Bytes, std::move(s)}; }
  static TServerParam Int(int64_t v);
  static TServerParam Null() { return {}; }
};

// The rows of a statement's answer, in binary form. Columns are read by the
// type the statement gives them: Int for int2/int4/int8 (range-checked),
// Bytes for bytea, Text for text, Bool for boolean.
class TServerResult {
 public:
  TServerResult() = default;
  explicit TServerResult(pg_result* result);
  ~TServerResult();
  TServerResult(TServerResult&& other) noexcept;
  TServerResult& operator=(TServerResult&& other) noexcept;
  TServerResult(const TServerResult&) = delete;
  TServerResult& operator=(const TServerResult&) = delete;

  int Rows() const;
  int Columns() const;
  bool IsNull(int row, int column) const;
  std::string Bytes(int row, int column) const;
  std::string Text(int row, int column) const { return Bytes(row, column); }
  int64_t Int64(int row, int column) const;
  int32_t Int(int row, int column) const;
  bool Bool(int row, int column) const;
  // Rows changed by an INSERT, UPDATE or DELETE.
  int64_t Affected() const;
  // The value's bytes without a copy (valid while the result lives).
  const char* Raw(int row, int column, int& length) const;

 private:
  void Check(int row, int column) const;
  pg_result* result_ = nullptr;
};

struct TServerNotification {
  std::string channel;
  std::string payload;
  int senderPid = 0;
};

class TServerConnection {
 public:
  // Connects at once. Raises EServerError "Nelze se připojit k serveru
  // databáze (<display>): <reason>".
  explicit TServerConnection(const std::string& conninfo);
  ~TServerConnection();
  TServerConnection(const TServerConnection&) = delete;
  TServerConnection& operator=(const TServerConnection&) = delete;

  const std::string& Display() const { return display_; }
  bool Ok() const;
  // Connects again after the connection was lost; listens again on what it
  // listened on. Raises EServerError as the constructor.
  void Reconnect();

  // Runs one statement ($1, $2, ... for the parameters). Raises
  // EServerError: ConnectionLost when the connection broke (also set after
  // a failure inside a transaction), Conflict for a serialization failure
  // or a deadlock, else Failed with the server's reason.
  TServerResult Exec(const std::string& sql, const std::vector<TServerParam>& params = {});
  // Several statements without parameters (schema scripts).
  void ExecScript(const std::string& sql);

  void Listen(const std::string& channel);
  // NOTIFY with a payload, sent with the transaction that is open (if any).
  void Notify(const std::string& channel, const std::string& payload);
  // The socket to watch for reading; -1 when not connected.
  int Socket() const;
  // Reads what has arrived without blocking and returns the notifications
  // of other connections (our own are left out). Raises ConnectionLost when
  // the connection broke.
  std::vector<TServerNotification> TakeNotifications();
  // Waits at most `milliseconds` for something to arrive on the socket.
  bool WaitForInput(int milliseconds);

  // Whether a transaction is open (TServerTransaction).
  bool InTransaction() const { return depth_ > 0; }
  // Counts the outermost transactions begun, to tell them apart.
  uint64_t TransactionSerial() const { return serial_; }
  // Called after an outermost transaction was rolled back, so that what
  // was kept in memory of its writes can be read again. Must not throw.
  void OnRollback(const void* key, std::function<void()> action);
  void ForgetRollback(const void* key);
  // Runs `action` once the open outermost transaction has committed, and
  // never when it is rolled back; outside a transaction at once. For what
  // must not be told to the world before the data is really there.
  // Must not throw.
  void AfterCommit(std::function<void()> action);
  int BackendPid() const;
  // Whether the open transaction holds the writers' lock already
  // (LockServerForWriting): nested steps of one save need not ask again.
  bool HoldsWriteLock() const { return depth_ > 0 && lockSerial_ == serial_; }
  void NoteWriteLock() {
    if (depth_ > 0) lockSerial_ = serial_;
  }

 private:
  friend class TServerTransaction;
  [[noreturn]] void Raise(const std::string& what, pg_result* result);
  void Connect();

  std::string conninfo_;
  std::string display_;
  std::string password_;  // only to keep it out of what is shown
  pg_conn* conn_ = nullptr;
  std::vector<std::string> channels_;
  std::vector<TServerNotification> pending_;
  std::vector<std::pair<const void*, std::function<void()>>> rollbackActions_;
  std::vector<std::function<void()>> commitActions_;
  int depth_ = 0;         // nested TServerTransaction guards
  uint64_t serial_ = 0;
  uint64_t lockSerial_ = 0;  // the transaction that took the writers' lock
  // What the open transaction has notified: the server delivers one of each
  // anyway, so a repeat need not travel.
  uint64_t notifiedSerial_ = 0;
  std::set<std::string> notified_;
  bool failed_ = false;   // the open transaction failed: only a rollback is left
};

// BEGIN now, ROLLBACK when left without Commit (an exception, an early
// return). A guard made while another is open joins that transaction: only
// the outermost commits, and a failure anywhere rolls back all of it.
class TServerTransaction {
 public:
  explicit TServerTransaction(TServerConnection& connection);
  ~TServerTransaction();
  TServerTransaction(const TServerTransaction&) = delete;
  TServerTransaction& operator=(const TServerTransaction&) = delete;
  // Raises EServerError when the commit fails (nothing was then written);
  // an inner guard only marks its part done.
  void Commit();
  bool Outermost() const { return outermost_; }

 private:
  TServerConnection& c_;
  bool outermost_ = false;
  bool done_ = false;
};
