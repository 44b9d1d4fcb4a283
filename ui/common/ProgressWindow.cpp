/*
 * Wraps a QProgressDialog that shows only after 300 ms and hands out a callback that updates it
 * and reports whether Storno was pressed.
 */
#include "ui/common/ProgressWindow.h"

#include <algorithm>

TProgressWindow::TProgressWindow(QWidget* parent, const QString& caption, const QString& text)
    : dialog_(std::make_unique<QProgressDialog>(text, QString::fromUtf8("Storno"), 0, 1, parent)) {
  dialog_->setWindowTitle(caption);
  dialog_->setWindowModality(Qt::WindowModal);
  dialog_->setMinimumDuration(300);
}

TProgressWindow::~TProgressWindow() { dialog_->reset(); }

std::function<bool(int, int)> TProgressWindow::Callback() {
  QProgressDialog* dialog = dialog_.get();
  return [dialog](int done, int total) {
    // Example: total 0 gives the range 0..1; done 5 of total 3 shows as 3.
    dialog->setMaximum(std::max(1, total));
    dialog->setValue(std::min(done, std::max(1, total)));
    return !dialog->wasCanceled();
  };
}
