#include "ui/shell/SeatChangeListener.h"

#include <QApplication>
#include <QSocketNotifier>
#include <exception>

#include "servicebook/Stores.h"
#include "storage/Log.h"
#include "storage/ServerConnection.h"
#include "ui/servicebook/AutoForm.h"
#include "ui/servicebook/BlizkoForm.h"
#include "ui/shell/CarWindows.h"
#include "ui/shell/VehicleListPanel.h"

namespace {

// A look costs a read of the socket without waiting: cheap enough to do
// every second, and it keeps another seat's save within two seconds even
// when the socket told nothing.
constexpr int kLookMilliseconds = 1000;
// A server that is away may take the connection's whole timeout to refuse:
// after such a wait the user's clicks are not held up by it again for a
// while. A quick refusal (a server starting again) is tried at the next one.
constexpr qint64 kSlowAttemptMilliseconds = 2000;
constexpr qint64 kPauseAfterSlowAttempt = 30000;
constexpr qint64 kPauseAfterQuickAttempt = 1000;

}  // namespace

TSeatChangeListener::TSeatChangeListener(TStoreSet& stores, QObject* parent) : QObject(parent), stores_(stores) {
  if (!stores_.server) return;
  watch_ = std::make_unique<TSeatChangeWatch>(stores_);
  Watch();
  timer_.setInterval(kLookMilliseconds);
  connect(&timer_, &QTimer::timeout, this, [this] { Drain(); });
  timer_.start();
}

TSeatChangeListener::~TSeatChangeListener() {
  if (lost_) qApp->removeEventFilter(this);
}

void TSeatChangeListener::Watch() {
  notifier_.reset();
  socket_ = stores_.server ? stores_.server->Socket() : -1;
  if (socket_ < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Drain(); });
}

void TSeatChangeListener::ConnectionLost(const std::string& reason) {
  // A broken socket stays readable: watching it would spin.
  notifier_.reset();
  socket_ = -1;
  if (lost_) return;
  lost_ = true;
  lastAttempt_.invalidate();
  qApp->installEventFilter(this);
  LogTrace(1, "Listening to other seats stopped: connection lost");
  LogError("Změny z ostatních míst se nezobrazují, dokud se spojení se serverem neobnoví (" + reason + ").", false);
}

bool TSeatChangeListener::eventFilter(QObject* watched, QEvent* event) {
  // Before the click or key is handled, so that what it does reads a live
  // connection.
  if (lost_ && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) TryToReconnect();
  return QObject::eventFilter(watched, event);
}

void TSeatChangeListener::TryToReconnect() {
  if (!lost_ || inside_ || !stores_.server) return;
  TServerConnection& c = *stores_.server;
  // A modal window (the save's own "Opakovat", a progress) is in charge of
  // the connection while it is open; a transaction must end first.
  if (c.InTransaction() || QApplication::activeModalWidget()) return;
  if (lastAttempt_.isValid() && lastAttempt_.elapsed() < pause_) return;
  QElapsedTimer took;
  took.start();
  try {
    if (!c.Ok()) c.Reconnect();
  } catch (const std::exception& e) {
    pause_ = took.elapsed() >= kSlowAttemptMilliseconds ? kPauseAfterSlowAttempt : kPauseAfterQuickAttempt;
    lastAttempt_.start();
    LogTrace(1, std::string("Connecting to the server again failed: ") + e.what());
    return;
  }
  Drain();
}

void TSeatChangeListener::Drain() {
  if (!watch_ || inside_) return;
  inside_ = true;
  struct TLeave {
    bool& flag;
    ~TLeave() { flag = false; }
  } leave{inside_};
  TServerConnection& c = *stores_.server;
  try {
    if (lost_) {
      // Made again by whoever needed it (the save asks the user); saves of
      // other seats meanwhile were not heard.
      if (!c.Ok() || c.Socket() < 0) return;
      lost_ = false;
      qApp->removeEventFilter(this);
      lastError_.clear();
      LogTrace(1, "Listening to other seats again");
      watch_->Reconnected();
    }
    if (c.Socket() != socket_) Watch();
    // The socket is read whatever follows, so that it does not stay ready.
    watch_->Collect();
    if (!watch_->Pending()) return;
    if (c.InTransaction() || QApplication::activeModalWidget() || (busy && busy())) return;  // the next look
    const TSeatChanges changes = watch_->Apply();
    lastError_.clear();
    if (!changes.Empty() && onChanges) onChanges(changes);
  } catch (const EServerError& e) {
    if (e.ConnectionLost() || !c.Ok()) {
      ConnectionLost(e.what());
      return;
    }
    if (e.what() != lastError_) LogError(std::string("Změny z ostatních míst: ") + e.what(), false);
    lastError_ = e.what();
  } catch (const std::exception& e) {
    if (e.what() != lastError_) LogError(std::string("Změny z ostatních míst: ") + e.what(), false);
    lastError_ = e.what();
  }
}

void ShowSeatChanges(const TSeatChanges& changes, TVehicleListPanel* list, TblizkoForm* reminders) {
  std::set<int32_t> vehicles = changes.vehicles;
  vehicles.insert(changes.recordsOf.begin(), changes.recordsOf.end());
  if (list) {
    if (changes.everything)
      list->Reload();
    else
      list->RefreshMany(vehicles, changes.contacts);
  }
  // The reminders list vehicles, owners and records: any of them may move it.
  if (reminders && (changes.everything || !vehicles.empty() || !changes.contacts.empty())) reminders->Rescan();
  for (TAutoForm* w : OpenCarWindows())
    if (changes.everything || vehicles.count(w->VehicleID())) w->OtherSeatChanged();
}
