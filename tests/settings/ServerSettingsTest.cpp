/*
 * Tests how a TServerLogin becomes libpq connection text and whether its fields are accepted.
 * ParsedByLibpq runs ConnInfoText's output through libpq's own PQconninfoParse, so quoting of
 * quotes, backslashes, spaces and non-ASCII text is judged by the library that will use it. The
 * other tests check that the password appears only when asked for, the display name, the
 * ServerLoginProblem refusals, and that the engine and login round-trip through SaveConfig and
 * LoadConfig.
 */
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <map>

#include "settings/Config.h"
#include "settings/ServerSettings.h"
#include "tests/support/TestFileSystems.h"

namespace {

// What libpq reads out of a connection text: keyword -> value, only the
// keywords that are set. Empty map when it refuses the text.
std::map<std::string, std::string> ParsedByLibpq(const std::string& conninfo) {
  std::map<std::string, std::string> out;
  char* error = nullptr;
  // On refusal libpq returns null and may allocate an error text, which PQfreemem releases.
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
  if (!options) {
    // ADD_FAILURE fails the test without stopping it. The empty map then also fails the caller's
    // comparison.
    ADD_FAILURE() << "libpq refused " << conninfo << ": " << (error ? error : "");
    PQfreemem(error);
    return out;
  }
  // The option array ends at a null keyword. Only options with a value are kept, so defaults libpq
  // leaves unset do not appear.
  for (PQconninfoOption* o = options; o->keyword; ++o)
    if (o->val) out[o->keyword] = o->val;
  PQconninfoFree(options);
  return out;
}

}  // namespace

TEST(ServerSettings, ConnectionTextKeepsHostileFieldsAsTyped) {
  // Each value must come back from libpq's parser exactly, and never add a
  // keyword of its own (a user name "x' host='evil" must stay a user name).
  const TServerLogin cases[] = {
      {"server", "5432", "garvel", "dilna", "tajne"},
      {"192.168.1.10", "", "servis dat", "pan novák", "heslo s mezerou "},
      {"", "", "garvel", "", ""},
      {"/tmp/garvel socket", "6543", "db", "u", ""},
      {"host", "1", "it's", "o'neil", "pa'ss"},
      {"host", "65535", "back\\slash", "u\\", "\\'"},
      {"h", "", "x' host='evil", "a password='b", "' sslmode='disable"},
      {"h", "", "=", "' '", "''"},
      {"h", "", "žluťoučký kůň", "Řehoř", "pěl ďábelské ódy"},
  };
  for (const TServerLogin& login : cases) {
    SCOPED_TRACE(login.database + " / " + login.user);
    EXPECT_EQ(ServerLoginProblem(login), "");
    // dbname and connect_timeout=10 are expected every time. Host, port and user appear only when
    // non-empty.
    std::map<std::string, std::string> want = {{"dbname", login.database}, {"connect_timeout", "10"}};
    if (!login.host.empty()) want["host"] = login.host;
    if (!login.port.empty()) want["port"] = login.port;
    if (!login.user.empty()) want["user"] = login.user;
    // First without the password, then with it added, with nothing else changing.
    EXPECT_EQ(ParsedByLibpq(ConnInfoText(login, false)), want);
    if (!login.password.empty()) want["password"] = login.password;
    EXPECT_EQ(ParsedByLibpq(ConnInfoText(login, true)), want);
  }
}

TEST(ServerSettings, PasswordAndDisplayNameNeverCarryThePasswordUnasked) {
  const TServerLogin login{"server", "5433", "garvel", "dilna", "Tajne123"};
  EXPECT_EQ(ConnInfoText(login, false).find("Tajne123"), std::string::npos);
  // Asked not to include the password, the text holds neither its value nor the keyword.
  EXPECT_EQ(ConnInfoText(login, false).find("password"), std::string::npos);
  EXPECT_EQ(ServerDisplayName(login), "server:5433/garvel (dilna)");
  // An empty host shows as "tento počítač", an empty user adds no bracket, and the password is
  // never shown.
  EXPECT_EQ(ServerDisplayName(TServerLogin{"", "", "garvel", "", "x"}), "tento počítač/garvel");
  // An empty password field leaves the password to ~/.pgpass.
  EXPECT_EQ(ConnInfoText(TServerLogin{"s", "", "d", "u", ""}, true).find("password"), std::string::npos);
}

TEST(ServerSettings, FieldsThatCannotConnectOrBeStoredAreRefused) {
  struct TCase {
    TServerLogin login;
    const char* problem;  // a part of the reason
  };
  // A port must be plain digits from 1 to 65535: zero, an overflowing value, a sign, a letter or a
  // leading space is refused. Control characters, including an embedded NUL, are refused in any
  // field.
  const TCase cases[] = {
      {{"s", "", "", "u", ""}, "Zadejte název databáze."},
      {{"s", "0", "d", "", ""}, "Port musí být číslo od 1 do 65535."},
      {{"s", "65536", "d", "", ""}, "Port musí být"},
      {{"s", "99999999999999999999", "d", "", ""}, "Port musí být"},
      {{"s", "54a", "d", "", ""}, "Port musí být"},
      {{"s", "-1", "d", "", ""}, "Port musí být"},
      {{"s", " 5432", "d", "", ""}, "Port musí být"},
      {{"s\n[database]", "", "d", "", ""}, "Pole „Server“ obsahuje nepovolené řídicí znaky."},
      {{"s", "", "d", "u\r", ""}, "„Uživatel“"},
      {{"s", "", "d", "u", std::string("a\0b", 3)}, "„Heslo“"},
      {{"s", "", "d", "u", "\xE2\x82\xAC\xF0\x9F\x94\x91"}, "„Heslo“ obsahuje znaky, které nelze uložit"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.login.host + "|" + c.login.port);
    // Only a part of the reason has to match, so a case can name just the field.
    EXPECT_NE(ServerLoginProblem(c.login).find(c.problem), std::string::npos) << ServerLoginProblem(c.login);
  }
  // An empty host with the highest port is accepted.
  EXPECT_EQ(ServerLoginProblem(TServerLogin{"", "65535", "d", "", ""}), "");
}

TEST(ServerSettings, EngineAndConnectionAreSettingsOfTheDataFolder) {
  TTestFileSystems fs;
  TConfig c;
  LoadDefaults(c);
  EXPECT_EQ(c.engine, TStoreEngine::Files);
  c.engine = TStoreEngine::Server;
  // A password containing ";x=y" must come back unchanged after saving and loading.
  c.server = TServerLogin{"recepce", "5432", "garvel", "dílna", "heslo;x=y"};
  ASSERT_TRUE(SaveConfig(c));
  TConfig back;
  LoadDefaults(back);
  LoadConfig(back);
  EXPECT_EQ(back.engine, TStoreEngine::Server);
  EXPECT_EQ(back.server, c.server);

  // A damaged or unknown engine key never points the seat at a server.
  for (const char* text : {"", "Server", "postgres", "server "}) {
    // The match is exact: a different case, a trailing space or an empty text all give Files.
    EXPECT_EQ(EngineFromKeyText(text), TStoreEngine::Files) << text;
  }
  EXPECT_EQ(EngineFromKeyText(EngineKeyText(TStoreEngine::Server)), TStoreEngine::Server);
}
