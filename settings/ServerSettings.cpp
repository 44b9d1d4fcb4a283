/*
 * Checks the typed server login and turns it into text. ServerLoginProblem vets each field before
 * use. ConnInfoText builds the libpq keyword string through AppendValue, and ServerDisplayName
 * gives a title without the password. The engine choice maps to and from its INI text.
 */
#include "settings/ServerSettings.h"

#include <string_view>

#include "storage/Codec.h"

namespace {

// libpq's quoted value: inside '...' a backslash escapes the next character.
void AppendValue(std::string& out, std::string_view key, std::string_view value) {
  if (!out.empty()) out += ' ';
  out += key;
  out += "='";
  for (char c : value) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  out += '\'';
}

// garvconf.ini is Windows-1250: a character it cannot hold would be saved
// as "?" and the seat would log in with another password than typed.
bool Storable(const std::string& text) { return Cp1250ToUtf8(Utf8ToCp1250(text)) == text; }

// Bytes are read unsigned, so UTF-8 bytes of 0x80 and above never count; only 0x00 to 0x1F and
// 0x7F do.
bool HasControl(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

std::string EngineKeyText(TStoreEngine engine) { return engine == TStoreEngine::Server ? "server" : "files"; }

TStoreEngine EngineFromKeyText(const std::string& text) {
  // Only the exact lower-case "server" selects the server; "Server" reads as files.
  return text == "server" ? TStoreEngine::Server : TStoreEngine::Files;
}

std::string ServerLoginProblem(const TServerLogin& login) {
  const std::pair<const char*, const std::string*> fields[] = {{"Server", &login.host},
                                                               {"Port", &login.port},
                                                               {"Databáze", &login.database},
                                                               {"Uživatel", &login.user},
                                                               {"Heslo", &login.password}};
  // Fields are checked in the order listed, and the first failing one is named before the database
  // and port checks run.
  for (const auto& [name, value] : fields) {
    if (HasControl(*value)) return std::string("Pole „") + name + "“ obsahuje nepovolené řídicí znaky.";
    if (!Storable(*value)) return std::string("Pole „") + name + "“ obsahuje znaky, které nelze uložit do nastavení.";
  }
  if (login.database.empty()) return "Zadejte název databáze.";
  if (!login.port.empty()) {
    long port = 0;
    for (char c : login.port) {
      // The bound is checked before the next digit is added, so port stays small. "700000" is
      // refused at its sixth digit, where port is 70000. "70000" passes the loop and fails below,
      // and so does "0".
      if (c < '0' || c > '9' || port > 65535) return "Port musí být číslo od 1 do 65535.";
      port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return "Port musí být číslo od 1 do 65535.";
  }
  return {};
}

std::string ConnInfoText(const TServerLogin& login, bool withPassword) {
  std::string out;
  if (!login.host.empty()) AppendValue(out, "host", login.host);
  if (!login.port.empty()) AppendValue(out, "port", login.port);
  AppendValue(out, "dbname", login.database);
  if (!login.user.empty()) AppendValue(out, "user", login.user);
  if (withPassword && !login.password.empty()) AppendValue(out, "password", login.password);
  AppendValue(out, "connect_timeout", "10");
  return out;
}

std::string ServerDisplayName(const TServerLogin& login) {
  // Example: an empty host and user, port 5433 and database garv give "tento počítač:5433/garv".
  std::string out = login.host.empty() ? "tento počítač" : login.host;
  if (!login.port.empty()) out += ":" + login.port;
  out += "/" + login.database;
  if (!login.user.empty()) out += " (" + login.user + ")";
  return out;
}
