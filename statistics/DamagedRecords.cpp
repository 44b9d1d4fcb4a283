/*
 * Tells damaged record texts from missing ones, and words the notice that lists the records that
 * had them.
 */
#include "statistics/DamagedRecords.h"

#include "storage/BlobTable.h"
#include "storage/NumberText.h"

bool LoadDamagedText(TBLOBTable& blobs, int32_t id, std::string& text) {
  // A text that loads whole is never damaged.
  if (blobs.LoadBLOBText(id, text)) return false;
  // The stores' own rule: a blob that is not there holds nothing to lose.
  return id > 0 && blobs.FindBlock(id) > 0;
}

std::string DamagedRecordsText(const std::vector<TDamagedRecord>& damaged) {
  if (damaged.empty()) return "";
  constexpr size_t kShown = 20;
  std::string text = "Texty některých záznamů jsou poškozené (" + DotInteger(damaged.size()) +
                     "). Tyto záznamy jsou započteny jen svými cenami, km a daty:";
  for (size_t i = 0; i < damaged.size() && i < kShown; ++i)
    text += "\n  záznam ID " + DotInteger(damaged[i].recordID) + " (vozidlo ID " +
            DotInteger(damaged[i].vehicleID) + ")";
  // With 25 damaged records, 20 are listed and the last line says 5 more.
  if (damaged.size() > kShown) text += "\n  … a další (" + DotInteger(damaged.size() - kShown) + ")";
  return text;
}
