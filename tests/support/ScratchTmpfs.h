#pragma once
// A small tmpfs of its own on a folder for one test: a second file system
// (so that a rename across it fails with EXDEV) that is also full after a
// given number of bytes (ENOSPC), wherever the suite runs. The mount is made
// in a private mount namespace of the test's thread, as root directly and as
// an ordinary user inside a user namespace of its own; it is never seen
// outside the test and goes with the process at the latest. Where neither
// can be made (a sandbox that forbids namespaces), Mounted() is false and
// Why() says why, for GTEST_SKIP.

#include <cstddef>
#include <string>

class TScratchTmpfs {
 public:
  // Creates `folder` when missing and mounts a tmpfs of `bytes` on it.
  TScratchTmpfs(const std::string& folder, size_t bytes);
  ~TScratchTmpfs();
  TScratchTmpfs(const TScratchTmpfs&) = delete;
  TScratchTmpfs& operator=(const TScratchTmpfs&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string why_;
};
