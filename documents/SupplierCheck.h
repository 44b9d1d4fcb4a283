#pragma once
// The workshop's own details as documents print them. A fresh installation
// ships placeholders ("<Název Vaší firmy>", "<IČO>", DIČ "CZ") and no bank
// account; a document issued with them is worthless to the customer, so the
// user is told what is missing before a document is made, and may still go
// on: the choice is the workshop's.

#include <functional>
#include <string>
#include <vector>

#include "settings/Config.h"

// One line per missing or placeholder detail a document would carry, in the
// order of the settings page ("Název: „<Název Vaší firmy>“", "Číslo účtu pro
// platbu převodem: nevyplněno"). Empty when all is in order. The name,
// street, city and IČO must be filled; phone, e-mail and WWW may be empty
// but not a placeholder; DIČ may be empty for a workshop that does not pay
// VAT, never "CZ" alone. `bankTransfer` adds the account the document names;
// without `contactDetails` (a document that prints no phone, e-mail or WWW)
// those three are not looked at.
std::vector<std::string> SupplierProblems(const TConfig& config, bool bankTransfer, const std::string& accountNumber,
                                          bool contactDetails = true);

// The "Upozornění" text for the problems.
std::string SupplierWarningText(const std::vector<std::string>& problems);

enum class TSupplierAnswer {
  GoOn,      // issue as it is
  Stop,      // back to the document window
  Settings,  // the settings were opened; back to the document window
};

// How the user is asked. Without one installed the notifier asks "Upozornění"
// with Yes (go on, the default) and No; garvelctl thus goes on and prints the
// warning.
using TSupplierWarning = std::function<TSupplierAnswer(const std::string& text)>;
void SetSupplierWarning(TSupplierWarning warning);

// True when the document may be made: nothing is missing, or the user chose
// to go on.
bool ConfirmSupplierData(bool bankTransfer, const std::string& accountNumber, bool contactDetails = true);
