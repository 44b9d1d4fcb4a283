#pragma once
// Mending the structure of a damaged blob file or record file, as bytes in
// memory: what the repair tool writes beside the damaged file.
//
// Blob file: the chain of table blocks is rebuilt from the table blocks still
// in the file. A link that is broken is replaced by the one block that can
// follow: a block that reads as a table block, is marked as one where the
// table already says, and is not the next block of another table block left
// over; when several remain, the block the table's growth puts at that place
// decides. No candidate, or several, and the file is not repaired. Then the
// table itself: the chain's blocks are marked as table blocks, blocks past
// the end of the file become free, impossible entries become continuations
// where a blob's chain runs through them and free elsewhere, a free block a
// blob's chain runs through is marked as taken, and the last ID issued is at
// least every blob ID present. Data blocks are never changed.
//
// Record file: a slot whose ID is below -1, and every slot but the first of
// an ID held twice, get new IDs after the last one issued (the records are
// kept whole).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TBlobRepair {
  bool ok = false;                   // the file could be mended (or was sound)
  std::string refusal;               // why not, when !ok
  std::vector<std::string> changes;  // what was mended, one line each; none for a sound file
  std::vector<int32_t> lostBlobs;    // blobs whose first block lay past the end of the file
  std::vector<int32_t> cutBlobs;     // blobs whose chain runs past the end of the file
  std::vector<int32_t> blobIds;      // the blobs the mended table holds, ascending
  std::vector<uint8_t> bytes;        // the mended file
};

TBlobRepair RepairBlobFile(const std::vector<uint8_t>& file);

struct TRecordRepair {
  bool ok = false;
  std::string refusal;
  std::vector<std::string> changes;
  struct TRenumbered {
    int slot = 0;
    int32_t oldId = 0, newId = 0;
  };
  std::vector<TRenumbered> renumbered;
  std::vector<uint8_t> bytes;
};

// `file` is segment 0 of a record file (the only one holding IDs);
// `globalIdOf` makes the global ID of a new record ID, given to a renumbered
// record that shared its global ID with the record it was a copy of.
TRecordRepair RepairRecordFile(const std::vector<uint8_t>& file,
                               const std::function<std::string(int32_t)>& globalIdOf);
