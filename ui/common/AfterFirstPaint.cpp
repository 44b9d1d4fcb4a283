#include "ui/common/AfterFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "ui/common/SlotGuard.h"

namespace {

// Watches the window for its first paint; belongs to the window, so it goes
// with it.
class TFirstPaintWatch : public QObject {
 public:
  TFirstPaintWatch(QWidget* window, std::function<void()> work, int latestMs)
      : QObject(window), work_(std::move(work)) {
    window->installEventFilter(this);
    latest_.setSingleShot(true);
    connect(&latest_, &QTimer::timeout, this, [this] { Run(); });
    latest_.start(latestMs);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The paint event comes before the window's picture is flushed to the
    // screen; a posted call runs after that flush.
    if (event->type() == QEvent::Paint && !queued_) {
      queued_ = true;
      latest_.stop();
      QTimer::singleShot(0, this, [this] { Run(); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void Run() {
    if (done_) return;
    done_ = true;
    latest_.stop();
    parent()->removeEventFilter(this);
    std::function<void()> work = std::move(work_);
    deleteLater();
    RunGuarded(work);
  }

  std::function<void()> work_;
  QTimer latest_;
  bool queued_ = false;
  bool done_ = false;
};

}  // namespace

void CallAfterFirstPaint(QWidget* window, std::function<void()> work, int latestMs) {
  if (!window || !work) return;
  new TFirstPaintWatch(window, std::move(work), latestMs);
}
