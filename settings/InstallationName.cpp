/*
 * Reads, checks, makes and stores the installation name kept under key "name" of section
 * "installation" in an INI file. EnsureInstallationName reads first, and makes and stores a new
 * name only when no valid one is found.
 */
#include "settings/InstallationName.h"

#include <random>

#include "settings/IniFile.h"
#include "storage/Log.h"

namespace {
const char* const kSection = "installation";
const char* const kKey = "name";
}  // namespace

bool ValidInstallationName(const std::string& name) {
  // Only ASCII letters and digits are accepted, 1 to 18 of them; any other byte, UTF-8 included,
  // rejects the name.
  if (name.empty() || name.size() > 18) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::string NewInstallationName() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device source;  // the system's random bytes
  std::string name = "G";
  // "G" plus 11 picks from the 36 characters gives 12 characters, well within the 18 that
  // ValidInstallationName allows.
  for (int i = 0; i < 11; ++i) name += kAlphabet[source() % 36];
  return name;
}

std::string ReadInstallationName(const std::string& iniRealPath) {
  TIniFile ini;
  ini.Load(iniRealPath);
  const std::string name = ini.Get(kSection, kKey, "");
  // A missing file or key yields "", which fails the check, so "" comes back.
  return ValidInstallationName(name) ? name : "";
}

bool StoreInstallationName(const std::string& iniRealPath, const std::string& name) {
  if (UpdateIniFile(iniRealPath, [&](TIniFile& ini) { ini.Set(kSection, kKey, name); })) return true;
  LogError("Jméno instalace nelze uložit do " + iniRealPath, false);
  return false;
}

std::string EnsureInstallationName(const std::string& iniRealPath) {
  std::string name = ReadInstallationName(iniRealPath);
  if (!name.empty()) return name;
  name = NewInstallationName();
  StoreInstallationName(iniRealPath, name);
  return name;
}
