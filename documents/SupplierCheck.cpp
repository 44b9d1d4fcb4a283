/*
 * Checks the workshop details a document will carry and asks the user whether to go on when any
 * are missing or still placeholders. The answer comes from an asker kept in a function-local
 * static. `SetSupplierWarning` replaces that asker; `ConfirmSupplierData` calls it when one is
 * installed, and otherwise shows a Yes/No message box with Yes as the default.
 */
#include "documents/SupplierCheck.h"

#include "storage/Notifier.h"
#include "storage/TextUtils.h"

namespace {

TSupplierWarning& Warning() {
  static TSupplierWarning warning;
  return warning;
}

// A value still as shipped: "<…>" stands for what the user is to fill in.
bool Placeholder(const std::string& value) {
  // " <IČO> " trims to "<IČO>" and counts; a lone "<" is too short and does not.
  const std::string v = TrimBlanks(value);
  return v.size() >= 2 && v.front() == '<' && v.back() == '>';
}

}  // namespace

std::vector<std::string> SupplierProblems(const TConfig& c, bool bankTransfer, const std::string& accountNumber,
                                          bool contactDetails) {
  std::vector<std::string> problems;
  auto check = [&](const char* caption, const std::string& value, bool required) {
    // A placeholder is reported with its text even for an optional field; an empty value is
    // reported only when required.
    if (Placeholder(value)) problems.push_back(std::string(caption) + " „" + TrimBlanks(value) + "“");
    else if (required && TrimBlanks(value).empty()) problems.push_back(std::string(caption) + " nevyplněno");
  };
  check("Název:", c.name, true);
  check("Ulice:", c.street, true);
  check("Město:", c.city, true);
  check("PSČ:", c.postalCode, false);
  if (contactDetails) {
    check("Telefon:", c.phones, false);
    check("E-mail:", c.email, false);
    check("WWW:", c.www, false);
  }
  check("IČO:", c.ico, true);
  const std::string dic = TrimBlanks(c.dic);
  // "CZ" alone is reported as lacking the number. Otherwise DIČ is required only when the workshop
  // pays VAT.
  if (dic == "CZ" || dic == "cz") problems.push_back("DIČ: „" + dic + "“ bez čísla");
  else check("DIČ:", c.dic, c.taxpaid);
  // The account is checked only for bank transfer; an empty value and a placeholder are both
  // reported as not filled.
  if (bankTransfer && (TrimBlanks(accountNumber).empty() || Placeholder(accountNumber)))
    problems.push_back("Číslo účtu pro platbu převodem: nevyplněno");
  return problems;
}

std::string SupplierWarningText(const std::vector<std::string>& problems) {
  std::string text = "Doklad by nesl neúplné údaje autoservisu:\n";
  for (const std::string& p : problems) text += "  • " + p + "\n";
  text += "\nÚdaje autoservisu doplníte v nastavení na stránce „Informace o autoservisu“, číslo účtu také přímo v "
          "okně dokladu.";
  return text;
}

void SetSupplierWarning(TSupplierWarning warning) { Warning() = std::move(warning); }

bool ConfirmSupplierData(bool bankTransfer, const std::string& accountNumber, bool contactDetails) {
  const std::vector<std::string> problems = SupplierProblems(Config(), bankTransfer, accountNumber, contactDetails);
  if (problems.empty()) return true;
  const std::string text = SupplierWarningText(problems);
  // Only `GoOn` lets the document be made; `Stop` and `Settings` both return false.
  if (Warning()) return Warning()(text) == TSupplierAnswer::GoOn;
  return ShowMessage("Upozornění", text + "\n\nVystavit doklad přesto?", TMsgIcon::Warning, mbYesNo,
                     TMsgAnswer::Yes) == TMsgAnswer::Yes;
}
