#pragma once
// The check of stores on a database server: what the check of a data folder
// looks for that can go wrong there too. The server keeps the structure
// itself (slots, IDs, blocks), so what is left is the agreement between
// rows: every record's texts are there, the columns kept beside a record
// say what its bytes say, and the ID counters are past every ID in use.

#include <string>
#include <vector>

#include "servicebook/Stores.h"

struct TServerCheck {
  long vehicles = 0;
  long records = 0;
  // Texts no record names (an interrupted save cannot leave them on a
  // server, but an import may carry them over).
  long unusedTexts = 0;
  std::vector<std::string> faults;  // Czech, one per fault
};

// Raises EServerError when the server cannot be asked.
TServerCheck CheckServerStores(TStoreSet& stores);
