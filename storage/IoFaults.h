#pragma once
// Faults made on purpose, for the tests of what an unreadable file or a full
// disk does to the program. The tests run as root in CI, where permission
// bits stop nothing, so a test names a real path and the fault instead, and
// the file layer (TFile and the backup's reader) fails there as the system
// would: the same error codes, the same partial writes.
//
// Without faults set, each check is one atomic load.

#include <cstdint>
#include <string>
#include <vector>

enum class TIoFaultKind {
  Open,        // opening fails with EACCES (reading or writing)
  WriteAfter,  // each open handle writes `bytes` bytes, then fails with ENOSPC
};

struct TIoFault {
  std::string path;  // a real path; ending in "/": every path under that folder
  TIoFaultKind kind = TIoFaultKind::Open;
  int64_t bytes = 0;
};

// Replaces the faults in force (an empty list ends them).
void SetIoFaultsForTests(std::vector<TIoFault> faults);

// Sets the faults for the life of the object.
class TIoFaultsForTests {
 public:
  explicit TIoFaultsForTests(std::vector<TIoFault> faults) { SetIoFaultsForTests(std::move(faults)); }
  ~TIoFaultsForTests() { SetIoFaultsForTests({}); }
  TIoFaultsForTests(const TIoFaultsForTests&) = delete;
  TIoFaultsForTests& operator=(const TIoFaultsForTests&) = delete;
};

// For the file layer. True (with errno set to EACCES) when opening the path
// must fail.
bool IoOpenFails(const std::string& path);
// The bytes a handle opened on the path may still write, or -1 for no limit.
int64_t IoWriteBudget(const std::string& path);
