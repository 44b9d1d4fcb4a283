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
  // A write-protected file or folder: the entry the path names when the
  // faults are set, followed through renames as the system follows a
  // protected entry. It cannot be opened for writing, deleted or renamed,
  // and nothing can be created in, deleted from or renamed within it (a file
  // already in it can still be written). Fails with EACCES.
  ReadOnly,
};

struct TIoFault {
  // A real path; ending in "/": every path under that folder (for ReadOnly:
  // the folder itself).
  std::string path;
  TIoFaultKind kind = TIoFaultKind::Open;
  int64_t bytes = 0;
};

// Replaces the faults in force (an empty list ends them).
void SetIoFaultsForTests(std::vector<TIoFault> faults);

// Adds one fault to those in force, and takes it away again (by its path and
// kind), for faults that come and go with a test's own objects.
void AddIoFaultForTests(TIoFault fault);
void RemoveIoFaultForTests(const std::string& path, TIoFaultKind kind);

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
// True (with errno set to EACCES) when opening the path for writing must fail:
// a protected file, or a new file in a protected folder.
bool IoWriteOpenFails(const std::string& path);
// True (with errno set to EACCES) when creating, deleting or renaming the
// entry `name` of the folder open as `folderFd` must fail (AT_FDCWD: `name`
// is a path of its own).
bool IoEntryChangeFails(int folderFd, const char* name);
bool IoEntryChangeFails(const std::string& path);
