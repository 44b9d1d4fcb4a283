/*
 * Keeps one list of (store, listener) pairs for the whole process and passes each write or erase
 * only to the listeners added for that store, in the order they were added.
 */
#include "storage/RecordListeners.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
std::vector<std::pair<const TCustomRecDb*, IRecordListener*>>& Listeners() {
  static std::vector<std::pair<const TCustomRecDb*, IRecordListener*>> listeners;
  return listeners;
}
}  // namespace

void AddRecordListener(const TCustomRecDb* store, IRecordListener* listener) {
  Listeners().emplace_back(store, listener);
}

void RemoveRecordListener(const TCustomRecDb* store, IRecordListener* listener) {
  // Removes every equal pair, so a listener added twice for the same store goes with one call.
  std::erase(Listeners(), std::pair{store, listener});
}

void NotifyRecordWritten(const TCustomRecDb* store, const Tzaznam& record) {
  // A copy: a listener may add or remove listeners.
  const auto listeners = Listeners();
  for (const auto& [s, l] : listeners)
    if (s == store) l->RecordWritten(record);
}

void NotifyRecordErased(const TCustomRecDb* store, int32_t recordID) {
  const auto listeners = Listeners();
  for (const auto& [s, l] : listeners)
    if (s == store) l->RecordErased(recordID);
}
