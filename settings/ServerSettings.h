#pragma once
// Where a data folder keeps its eight stores: in its own files (one
// computer, the default) or on a PostgreSQL server shared by several seats.
// The choice and the connection are settings of the data folder
// (garvconf.ini, section "database").

#include <string>

enum class TStoreEngine { Files, Server };

// The connection as typed in the settings. The port stays text so that a
// typo can be shown back; the password may be empty, libpq then looks in
// the user's ~/.pgpass.
struct TServerLogin {
  std::string host;      // a name, an address or a socket folder; empty: this computer
  std::string port;      // empty: 5432
  std::string database;
  std::string user;      // empty: the user's login name
  std::string password;

  bool operator==(const TServerLogin&) const = default;
};

// "files" / "server" in garvconf.ini; anything else reads as files, so a
// damaged key never points a seat at a server nobody set up.
std::string EngineKeyText(TStoreEngine engine);
TStoreEngine EngineFromKeyText(const std::string& text);

// Why the typed fields cannot make a connection, in Czech ("" when they
// can): no database, a port that is not 1 to 65535, a control character in
// any field (it would break the settings file's lines).
std::string ServerLoginProblem(const TServerLogin& login);

// The libpq connection text of the fields. Every value is quoted and its
// backslashes and apostrophes escaped, so typed text never adds a keyword.
// The password is put in only with `withPassword` and when the field is not
// empty; a text made with it must never reach a log, a message or a
// command line. A connection attempt gives up after 10 s instead of the
// system's minutes.
std::string ConnInfoText(const TServerLogin& login, bool withPassword);

// "server:5432/database (user)", for titles and messages; never the password.
std::string ServerDisplayName(const TServerLogin& login);
