/*
 * Keeps program windows inside the free area of their screen. ResizeWithinScreen caps a size it is
 * asked for. FitWindowToScreen shrinks a window's current size and, when its position was set by
 * the program, moves it back inside. InstallScreenFit adds one application-wide event filter that
 * runs FitWindowToScreen each time a top-level window or dialog is shown. Before the comparison,
 * the frame allowances kFrameWidth and kFrameHeight are added to the client size.
 */
#include "ui/common/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// Room for the title bar and the borders the window manager adds.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 40;

// Falls back to the primary screen while the widget has none yet. The result can still be null, so
// every caller checks it.
QScreen* ScreenOf(QWidget* window) {
  return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

class TScreenFitFilter : public QObject {
 public:
  using QObject::QObject;
  // Always returns false, so the Show event still reaches the widget. Only Qt::Window and
  // Qt::Dialog top-levels are fitted; popups, tool windows and tooltips keep their sizes.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      const Qt::WindowType type = w->windowType();
      if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog)) FitWindowToScreen(w);
    }
    return false;
  }
};

}  // namespace

void ResizeWithinScreen(QWidget* window, int width, int height) {
  if (QScreen* screen = ScreenOf(window)) {
    const QRect free = screen->availableGeometry();
    // The cap never goes below the window's minimum size, so the layout is not squeezed past it.
    // For example, with 760 free pixels of height and a request of 780, the height becomes
    // min(780, max(760 - 40, minimum)), which is 720.
    width = std::min(width, std::max(free.width() - kFrameWidth, window->minimumWidth()));
    height = std::min(height, std::max(free.height() - kFrameHeight, window->minimumHeight()));
  }
  window->resize(width, height);
}

void FitWindowToScreen(QWidget* window) {
  QScreen* screen = ScreenOf(window);
  // Maximized and full-screen windows are left to the window manager.
  if (!screen || window->isMaximized() || window->isFullScreen()) return;
  const QRect free = screen->availableGeometry();
  const int width = std::min(window->width(), std::max(free.width() - kFrameWidth, window->minimumWidth()));
  const int height = std::min(window->height(), std::max(free.height() - kFrameHeight, window->minimumHeight()));
  // Resizes only on a real change, which avoids a resize event on every show.
  if (width != window->width() || height != window->height()) window->resize(width, height);
  // A window placed by the program (or left where it was last) that would
  // stick out is moved in; the others the window manager places.
  const QRect frame(window->pos(), QSize(width + kFrameWidth, height + kFrameHeight));
  if (window->testAttribute(Qt::WA_Moved) && !free.contains(frame)) {
    // The std::max on the upper bound keeps lo <= hi for std::clamp. For a frame 1280 wide on a
    // free area running from 0 to 1279, the upper bound is max(0, 1280 - 1280) = 0, which pins the
    // frame to the left edge.
    const int x = std::clamp(frame.left(), free.left(), std::max(free.left(), free.right() + 1 - frame.width()));
    const int y = std::clamp(frame.top(), free.top(), std::max(free.top(), free.bottom() + 1 - frame.height()));
    window->move(x, y);
  }
}

// The static pointer turns every later call into a no-op. The filter's parent is the application,
// so it is deleted along with it.
void InstallScreenFit(QApplication& app) {
  static TScreenFitFilter* filter = nullptr;
  if (filter) return;
  filter = new TScreenFitFilter(&app);
  app.installEventFilter(filter);
}
