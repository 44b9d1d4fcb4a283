#pragma once
// The progress window of long work on the user-interface thread: the
// statistics' computations and the reminders' "Ignorovat".

#include <QProgressDialog>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// A window-modal progress window with "Storno", shown once the work takes
// longer than a moment. Callback() reports (done, total) and says whether
// to go on.
class TProgressWindow {
 public:
  TProgressWindow(QWidget* parent, const QString& caption, const QString& text);
  ~TProgressWindow();
  std::function<bool(int done, int total)> Callback();

 private:
  std::unique_ptr<QProgressDialog> dialog_;
};
