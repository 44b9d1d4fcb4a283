#pragma once
// The installation name: the user-name part of every global ID this
// installation creates, so that the IDs of two workshops never meet. It is
// made once from random bytes ("G" and 11 upper-case letters and digits;
// every global ID then fits its 31 characters) and kept in garvconf.ini,
// section "installation", key "name". IDs created before it keep theirs.

#include <string>

// A name as kept: 1 to 18 ASCII letters and digits.
bool ValidInstallationName(const std::string& name);
// A new name from random bytes.
std::string NewInstallationName();

// The name kept in the INI file at the real path, "" when it has none.
std::string ReadInstallationName(const std::string& iniRealPath);
// The kept name; a folder that has none gets a new one, stored at once (when
// the file cannot be written the new name still serves this run).
std::string EnsureInstallationName(const std::string& iniRealPath);

// Stores the name in the INI file (false, logged, when it cannot be written).
bool StoreInstallationName(const std::string& iniRealPath, const std::string& name);
