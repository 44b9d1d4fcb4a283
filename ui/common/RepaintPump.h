#pragma once
// Lets the windows repaint while long work runs on the user-interface
// thread: at most every 50 ms, or at once when asked (a new log line).

#include <QApplication>
#include <QElapsedTimer>

class TRepaintPump {
 public:
  TRepaintPump() { sinceRepaint_.start(); }

  void operator()(bool now) {
    if (!now && sinceRepaint_.elapsed() < 50) return;
    QApplication::processEvents();
    sinceRepaint_.restart();
  }

 private:
  QElapsedTimer sinceRepaint_;
};
