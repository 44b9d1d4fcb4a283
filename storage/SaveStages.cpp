/*
 * Holds two process-wide atomic switches: the crash-point handler, which CrashPoint calls with the
 * stage name when one is set, and the durable-saves flag. TBulkSaves clears that flag for its
 * lifetime, then restores it and, if it had been on, syncs the file system holding the file's
 * folder.
 */
#include "storage/SaveStages.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <utility>

namespace {
std::atomic<TCrashPointHandler> handler{nullptr};
std::atomic<bool> durable{false};
}  // namespace

void SetCrashPointHandler(TCrashPointHandler h) { handler.store(h); }

void CrashPoint(const char* stage) {
  if (TCrashPointHandler h = handler.load(std::memory_order_relaxed)) h(stage);
}

void SetDurableSaves(bool on) { durable.store(on); }
bool DurableSaves() { return durable.load(std::memory_order_relaxed); }

TBulkSaves::TBulkSaves(std::string file) : file_(std::move(file)), was_(DurableSaves()) { SetDurableSaves(false); }

TBulkSaves::~TBulkSaves() {
  SetDurableSaves(was_);
  if (!was_ || file_.empty()) return;
  const size_t slash = file_.find_last_of('/');
  // A path without a slash is taken as a file in the current folder; "dir/x" gives "dir/".
  const std::string folder = slash == std::string::npos ? "." : file_.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}
