// garvelctl repair: mends the store files of a folder that opens read-only
// because one of them is structurally damaged. The old files stay beside the
// mended ones; the texts that cannot be given back are listed.
#include <cstdio>
#include <ctime>

#include "app/garvelctl/Commands.h"
#include "settings/InstallationName.h"
#include "shell/StoreRepair.h"
#include "storage/RealFileSystem.h"

namespace {

// Local time as YYYYMMDD-HHMMSS, fifteen characters plus the terminator, which fits the 32-byte
// buffer. The text is passed to RepairDataFolder along with the folder.
std::string Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

int CmdRepair(int argc, char** argv) {
  // argv holds only the command's own arguments, so there must be exactly one: the folder.
  if (argc != 1) throw ECtlUsage("čekám jednu složku");
  std::string dir = argv[0];
  // The trailing slash lets dir + "garvconf.ini" form the settings path.
  if (dir.empty() || dir.back() != '/') dir += '/';
  CRealFileSystem fs;
  const std::string name = ReadInstallationName(dir + "garvconf.ini");
  // If garvconf.ini gives no installation name, the text "<username>" is passed instead of an
  // empty name.
  const TFolderRepair r = RepairDataFolder(fs, dir, name.empty() ? "<username>" : name, Stamp());
  // The report lines and the lost texts are printed for every outcome, before the switch decides
  // the exit code.
  for (const std::string& line : r.lines) std::printf("%s\n", line.c_str());
  if (!r.lostTexts.empty()) {
    std::printf("Texty, které oprava nevrátí celé (%zu):\n", r.lostTexts.size());
    for (const std::string& line : r.lostTexts) std::printf("  %s\n", line.c_str());
  }
  // Sound and Repaired exit with 0. Refused and Failed print the message on stderr and exit with
  // 1.
  switch (r.outcome) {
    case TRepairOutcome::Sound:
      std::printf("Databáze ve složce %s není poškozená; nic nebylo změněno.\n", dir.c_str());
      return 0;
    case TRepairOutcome::Repaired:
      for (const std::string& b : r.backups) std::printf("Původní soubor je uložen jako %s\n", b.c_str());
      std::printf("Oprava dokončena. Spusťte kontrolu (garvelctl check %s).\n", dir.c_str());
      return 0;
    case TRepairOutcome::Refused:
    case TRepairOutcome::Failed:
      std::fprintf(stderr, "garvelctl repair: %s\n", r.message.c_str());
      return 1;
  }
  // Reached only for a value outside the four enumerators.
  return 1;
}

namespace {
const TCtlRegistration kRegisterRepair(
    "repair", "opraví poškozenou tabulku bloků nebo ID záznamů; původní soubory ponechá jako zálohu", "SLOŽKA",
    CmdRepair,
    "Opravené soubory se nejprve zapíšou vedle původních (přípona .oprava) a teprve celé nahradí původní,\n"
    "které zůstanou jako <soubor>.pred-opravou-<datum>-<čas>. Soubor, který nelze opravit jednoznačně,\n"
    "se nemění. Vypíše texty vozidel a záznamů, které oprava nevrátí celé.");
}  // namespace
