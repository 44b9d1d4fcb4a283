#pragma once
// What a spreadsheet makes of a text cell: the export writes such a cell with
// a leading "'" and the import of sheets takes that "'" away again.

#include <string>

// A value a spreadsheet would run as a formula: one that begins with "=" or
// "@", or with "+", "-" or TAB not followed by a number or a phone number.
bool SpreadsheetFormulaLike(const std::string& value);
