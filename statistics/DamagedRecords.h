#pragma once
// Records whose texts are damaged: their fixed part (prices, km, date) still
// counts in the statistics, and the user is told which they are, each once.

#include <cstdint>
#include <string>
#include <vector>

class TBLOBTable;

struct TDamagedRecord {
  int32_t recordID = -1;
  int32_t vehicleID = -1;
};

// Loads a text; true when it exists but cannot be read whole (a missing
// text is an empty one, as the stores read it). `text` holds what could be
// read.
bool LoadDamagedText(TBLOBTable& blobs, int32_t id, std::string& text);

// The notice after a computation (empty when nothing was damaged): what was
// counted, then the records, at most twenty, by ID and vehicle.
std::string DamagedRecordsText(const std::vector<TDamagedRecord>& damaged);
