#pragma once
// Listens, on stores on a database server, for the saves of the other seats
// and hands what they changed to the program's windows. The connection's
// socket is watched, so a save is seen at once; a slow timer also looks,
// because this seat's own statements may read a notification off the socket
// before the watcher sees it. Nothing is refreshed inside a transaction of
// this seat or while a modal window is open (an editor of a record works on
// the list it came from); it waits until then.
// On files it does nothing.

#include <QObject>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "shell/SeatChanges.h"

class QSocketNotifier;
struct TStoreSet;

class TSeatChangeListener : public QObject {
  Q_OBJECT

 public:
  explicit TSeatChangeListener(TStoreSet& stores, QObject* parent = nullptr);
  ~TSeatChangeListener() override;

  // Whether it listens (stores on a server).
  bool Active() const { return watch_ != nullptr; }
  // The connection broke while listening: nothing is heard until it is made
  // again - tried at the user's next click or key (not in the background,
  // and after an attempt that waited long for an answer not again for half
  // a minute), or by the save's "Opakovat" - then everything is read afresh.
  bool Lost() const { return lost_; }

  // Told what other seats changed, after the stores have it in memory.
  std::function<void(const TSeatChanges&)> onChanges;
  // True while the program is in the middle of work that must not see the
  // stores change under it (an import); the changes then wait.
  std::function<bool()> busy;

  // Looks now (after a save of this seat, whose statements may have read
  // another seat's notification off the socket).
  void Drain();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Watch();
  void ConnectionLost(const std::string& reason);
  void TryToReconnect();

  TStoreSet& stores_;
  std::unique_ptr<TSeatChangeWatch> watch_;
  std::unique_ptr<QSocketNotifier> notifier_;
  int socket_ = -1;
  QTimer timer_;
  bool lost_ = false;
  bool inside_ = false;
  QElapsedTimer lastAttempt_;  // the last failed attempt to connect again
  qint64 pause_ = 0;           // before the next one
  std::string lastError_;  // said once, not at every look
};

class TVehicleListPanel;
class TblizkoForm;

// Shows in the program's windows what another seat changed: the rows of the
// vehicle list (`list` null while it is not filled yet), the reminders when
// shown, and the open records windows of those vehicles.
void ShowSeatChanges(const TSeatChanges& changes, TVehicleListPanel* list, TblizkoForm* reminders);
