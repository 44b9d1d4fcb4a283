/*
 * Checks CallAfterFirstPaint. The callback runs once, after the widget's first paint or after the
 * fallback delay if no paint comes first. It never runs for a widget destroyed before either
 * happens, and an exception it throws reaches the notifier as that exception's message.
 * TCountingWidget counts paint events, and RunEventsUntil pumps the event loop until a condition
 * holds.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QWidget>
#include <stdexcept>

#include "tests/support/RecordingNotifier.h"
#include "tests/ui/TestApplication.h"
#include "ui/common/AfterFirstPaint.h"

namespace {

class TCountingWidget : public QWidget {
 public:
  int paints = 0;

 protected:
  // Counts paints without drawing anything, so a test can tell whether the callback ran before or
  // after a paint.
  void paintEvent(QPaintEvent*) override { ++paints; }
};

// Runs the events until `done` or about two seconds passed.
template <class F>
void RunEventsUntil(F done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

TEST(AfterFirstPaintTest, RunsOnceAfterTheWindowWasDrawn) {
  TestApplication();
  TCountingWidget window;
  int runs = 0, paintsSeen = -1;
  // A long fallback: only the paint may set it off here.
  CallAfterFirstPaint(&window, [&] { paintsSeen = window.paints, ++runs; }, 60000);
  window.resize(200, 100);
  window.show();
  EXPECT_EQ(runs, 0);  // not from inside show()
  RunEventsUntil([&] { return runs > 0; });
  ASSERT_EQ(runs, 1);
  EXPECT_GE(paintsSeen, 1);
  window.repaint();
  QApplication::processEvents();
  EXPECT_EQ(runs, 1);
}

TEST(AfterFirstPaintTest, AHiddenWindowStillGetsItsWorkDoneOnceInTime) {
  TestApplication();
  TCountingWidget window;
  int runs = 0;
  CallAfterFirstPaint(&window, [&] { ++runs; }, 30);
  RunEventsUntil([&] { return runs > 0; });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(window.paints, 0);
  window.show();  // a later paint does not run it again
  RunEventsUntil([&] { return window.paints > 0; });
  QApplication::processEvents();
  EXPECT_EQ(runs, 1);
}

TEST(AfterFirstPaintTest, NothingRunsForAWindowGoneAndAFailureIsReported) {
  TestApplication();
  TRecordingNotifier notifier;
  int runs = 0;
  {
    TCountingWidget gone;
    CallAfterFirstPaint(&gone, [&] { ++runs; }, 10);
  }
  TCountingWidget window;
  window.show();
  CallAfterFirstPaint(&window, [] { throw std::runtime_error("seznam nelze načíst"); }, 10);
  RunEventsUntil([&] { return !notifier.shown.empty(); });
  EXPECT_EQ(runs, 0);
  ASSERT_EQ(notifier.Texts(), std::vector<std::string>{"seznam nelze načíst"});
}
