#include "storage/IoFaults.h"

#include <atomic>
#include <cerrno>
#include <mutex>

namespace {

std::atomic<bool> g_any{false};
std::mutex g_mutex;
std::vector<TIoFault> g_faults;

bool Covers(const TIoFault& f, const std::string& path) {
  if (!f.path.empty() && f.path.back() == '/') return path.compare(0, f.path.size(), f.path) == 0;
  return path == f.path;
}

const TIoFault* Find(const std::string& path, TIoFaultKind kind) {
  for (const TIoFault& f : g_faults)
    if (f.kind == kind && Covers(f, path)) return &f;
  return nullptr;
}

}  // namespace

void SetIoFaultsForTests(std::vector<TIoFault> faults) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_faults = std::move(faults);
  g_any.store(!g_faults.empty(), std::memory_order_relaxed);
}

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
  return f ? (f->bytes < 0 ? 0 : f->bytes) : -1;
}
