/*
 * Keeps the test faults in one mutex-guarded list and answers the file layer's checks against it.
 * Each setter edits the list under the lock, then calls Apply, which records the device and inode
 * of every ReadOnly path that exists at that moment and sets g_any when any fault is in force.
 * Each check first reads g_any without the lock, so with no faults it costs one relaxed load.
 * Otherwise it locks and matches either by path (Open, WriteAfter) or by the recorded inodes
 * (ReadOnly).
 */
#include "storage/IoFaults.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

namespace {

std::atomic<bool> g_any{false};
std::mutex g_mutex;
std::vector<TIoFault> g_faults;
// The protected entries by device and inode, so that a protection follows
// its entry when the entry is moved.
std::vector<std::pair<dev_t, ino_t>> g_protected;

bool Protected(const struct stat& st) {
  for (const auto& [dev, ino] : g_protected)
    if (st.st_dev == dev && st.st_ino == ino) return true;
  return false;
}

// AT_SYMLINK_NOFOLLOW makes a symbolic link count as itself, not as its target.
bool ProtectedAt(int folderFd, const char* name) {
  struct stat st;
  return ::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && Protected(st);
}

// Trailing slashes go first, then the text is cut at the last slash: "a/b/" gives "a", "/x" gives
// "/", "x" gives ".".
std::string ParentPath(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

// Returns true so that a check can end with "&& Refuse()" and set errno only when it refuses.
bool Refuse() {
  errno = EACCES;
  return true;
}

bool Covers(const TIoFault& f, const std::string& path) {
  // With f.path "/d/", both "/d/x" and "/d/" match, but "/d" does not.
  if (!f.path.empty() && f.path.back() == '/') return path.compare(0, f.path.size(), f.path) == 0;
  return path == f.path;
}

// When several faults of the kind cover a path, the first in the list wins.
const TIoFault* Find(const std::string& path, TIoFaultKind kind) {
  for (const TIoFault& f : g_faults)
    if (f.kind == kind && Covers(f, path)) return &f;
  return nullptr;
}

// After a change of g_faults (under the lock).
void Apply() {
  g_protected.clear();
  for (const TIoFault& f : g_faults) {
    struct stat st;
    // A ReadOnly path that does not exist here is not protected, even if it is created later.
    if (f.kind == TIoFaultKind::ReadOnly && ::stat(f.path.c_str(), &st) == 0)
      g_protected.emplace_back(st.st_dev, st.st_ino);
  }
  g_any.store(!g_faults.empty(), std::memory_order_relaxed);
}

}  // namespace

void SetIoFaultsForTests(std::vector<TIoFault> faults) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_faults = std::move(faults);
  Apply();
}

void AddIoFaultForTests(TIoFault fault) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_faults.push_back(std::move(fault));
  Apply();
}

void RemoveIoFaultForTests(const std::string& path, TIoFaultKind kind) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::erase_if(g_faults, [&](const TIoFault& f) { return f.path == path && f.kind == kind; });
  Apply();
}

bool IoWriteOpenFails(const std::string& path) {
  if (!g_any.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_protected.empty()) return false;
  struct stat st;
  // An existing path is judged by its own inode; a missing one by its parent folder, since
  // creating it would change that folder.
  if (::stat(path.c_str(), &st) == 0) return Protected(st) && Refuse();
  return ProtectedAt(AT_FDCWD, ParentPath(path).c_str()) && Refuse();
}

bool IoEntryChangeFails(int folderFd, const char* name) {
  if (!g_any.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_protected.empty()) return false;
  if (ProtectedAt(folderFd, name)) return Refuse();
  // With AT_FDCWD the name is a path, so its folder is found from the text; otherwise the open
  // folder is checked through its descriptor.
  if (folderFd == AT_FDCWD) return ProtectedAt(AT_FDCWD, ParentPath(name).c_str()) && Refuse();
  struct stat st;
  return ::fstat(folderFd, &st) == 0 && Protected(st) && Refuse();
}

bool IoEntryChangeFails(const std::string& path) { return IoEntryChangeFails(AT_FDCWD, path.c_str()); }

bool IoOpenFails(const std::string& path) {
  if (!g_any.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!Find(path, TIoFaultKind::Open)) return false;
  errno = EACCES;
  return true;
}

int64_t IoWriteBudget(const std::string& path) {
  if (!g_any.load(std::memory_order_relaxed)) return -1;
  std::lock_guard<std::mutex> lock(g_mutex);
  const TIoFault* f = Find(path, TIoFaultKind::WriteAfter);
  // A negative byte count becomes 0, so the first write already fails.
  return f ? (f->bytes < 0 ? 0 : f->bytes) : -1;
}
