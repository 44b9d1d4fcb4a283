/*
 * Implements the web service's UI callbacks with Qt: a progress window made on first use and
 * afterwards only hidden, event pumping, and the e-mail editor.
 */
#include "ui/exchange/WebServiceUi.h"

#include <QApplication>

#include "ui/common/ReusedDialog.h"
#include "ui/exchange/BrowserProgress.h"
#include "ui/exchange/EmailEditor.h"

void TQtWebServiceUi::ShowProgress(const std::string& activity) {
  if (!progress_) progress_ = new TfBrowserProgress(parent_);
  progress_->ShowActivity(activity);
  QApplication::processEvents();
}

// Each call pumps events for at most 50 ms.
void TQtWebServiceUi::ProcessEvents() { QApplication::processEvents(QEventLoop::AllEvents, 50); }

void TQtWebServiceUi::HideProgress() {
  if (progress_) progress_->hide();
}

bool TQtWebServiceUi::EditEmail(std::string& address, std::string& subject, std::string& body) {
  return ReusedDialog<TfEmailEditor>(parent_).Edit(address, subject, body);
}
