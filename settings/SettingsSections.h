#pragma once
// Sections of the settings file written whole by their own windows (the
// templates of frequent actions).

#include <string>
#include <utility>
#include <vector>

// Makes the section of garvconf.ini exactly `entries` (TIniFile::
// ReplaceSection). The file is written under a temporary name and renamed
// over the old one, so a failure or a crash leaves the old list; false then
// (nothing is reported here).
bool WriteIniSection(const std::string& section, const std::vector<std::pair<std::string, std::string>>& entries);
