/*
 * Hands out calendar links through one process-wide factory, guarded by a mutex, and falls back to
 * a link that does nothing. For a store on a server, THeldLink queues each event with a flag
 * marking deletions. It passes the queue to the connection's AfterCommit, which opens a real link
 * at that moment and replays the events in order.
 */
#include "storage/CalendarLink.h"

#include <mutex>
#include <utility>
#include <vector>

#include "storage/ServerConnection.h"
#include "storage/ServiceRecord.h"

namespace {

class TSilentLink : public ICalendarLink {
 public:
  void SendEvent(const Tzaznam&) override {}
  void DeleteEvent(const Tzaznam&) override {}
  void EndBatch() override {}
};

// Guards g_factory only; each reader copies the factory out under this lock.
std::mutex g_mutex;
TCalendarLinkFactory g_factory;

// The events of one batch, kept until the server's transaction commits.
class THeldLink : public ICalendarLink {
 public:
  explicit THeldLink(TServerConnection& server) : server_(server) {}
  // Events still held at destruction are handed over without an EndBatch.
  ~THeldLink() override { Release(false); }
  void SendEvent(const Tzaznam& record) override { events_.emplace_back(false, record); }
  void DeleteEvent(const Tzaznam& record) override { events_.emplace_back(true, record); }
  void EndBatch() override { Release(true); }

 private:
  // With nothing held and no batch end, it registers nothing; otherwise the events move into the
  // callback, which opens its link only when it runs.
  void Release(bool endBatch) {
    if (events_.empty() && !endBatch) return;
    server_.AfterCommit([events = std::move(events_), endBatch] {
      std::unique_ptr<ICalendarLink> link = OpenCalendarLink();
      for (const auto& [erased, record] : events) {
        if (erased) link->DeleteEvent(record);
        else link->SendEvent(record);
      }
      if (endBatch) link->EndBatch();
    });
    // A moved-from vector's contents are unspecified, so it is emptied explicitly before new
    // events arrive.
    events_.clear();
  }

  TServerConnection& server_;
  std::vector<std::pair<bool, Tzaznam>> events_;
};

}  // namespace

void SetCalendarLinkFactory(TCalendarLinkFactory factory) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_factory = std::move(factory);
}

std::unique_ptr<ICalendarLink> OpenCalendarLink() {
  TCalendarLinkFactory factory;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The factory is copied under the lock and called after it is released.
    factory = g_factory;
  }
  // A factory that returns null gets the same silent link as no factory at all.
  if (factory)
    if (auto link = factory()) return link;
  return std::make_unique<TSilentLink>();
}

std::unique_ptr<ICalendarLink> OpenCalendarLink(TServerConnection* server) {
  if (!server) return OpenCalendarLink();
  return std::make_unique<THeldLink>(*server);
}
