/*
 * Maps an errno value to a fixed Czech sentence for the program's message boxes, using one switch
 * and never the host's own error text. Codes that mean the same thing to a user share one
 * sentence: EACCES and EPERM, EMFILE and ENFILE, ENXIO and ENODEV.
 */
#include "storage/SystemErrorText.h"

#include <cerrno>

#include "storage/NumberText.h"

std::string SystemErrorText(int error) {
  switch (error) {
    case ENOSPC: return "Na disku není dost místa.";
    case EDQUOT: return "Byla vyčerpána kvóta místa na disku.";
    case EFBIG: return "Soubor je na tento disk příliš velký.";
    case EACCES:
    case EPERM: return "Přístup byl odepřen.";
    case EROFS: return "Disk je chráněn proti zápisu.";
    case EIO: return "Chyba při čtení nebo zápisu na disk.";
    case ENOENT: return "Soubor nebo složka neexistuje.";
    case ENOTDIR: return "Část cesty není složka.";
    case EISDIR: return "Na místě souboru je složka.";
    case EEXIST: return "Soubor tohoto názvu již existuje.";
    case ENAMETOOLONG: return "Název souboru je příliš dlouhý.";
    case ENOTEMPTY: return "Složka není prázdná.";
    case EBUSY: return "Soubor nebo složka je právě používán.";
    case EMFILE:
    case ENFILE: return "Je otevřeno příliš mnoho souborů.";
    case ENOMEM: return "Nedostatek paměti.";
    case EXDEV: return "Soubor nelze přesunout na jiný disk.";
    case ELOOP: return "Cesta obsahuje příliš mnoho odkazů.";
    case ENXIO:
    case ENODEV: return "Zařízení není připojeno.";
    case ETIMEDOUT: return "Vypršel časový limit.";
    // Any other code keeps its number in the message, written by DotInteger, so two unlisted
    // errors can still be told apart.
    default: return "Chyba systému (kód " + DotInteger(error) + ").";
  }
}
