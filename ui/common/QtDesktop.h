#pragma once
// The desktop of the desktop program: documents open through
// QDesktopServices, addresses through xdg-open so that a refusal is seen,
// questions in Qt's file choosers.

#include <functional>
#include <string>

#include "settings/Desktop.h"

class QWidget;

// Asks before a chosen file is replaced, in our own message box: Qt's
// built-in question cuts a long file name off at the box's edge. "Ne" goes
// back to the chooser at that file, as the built-in question did; an empty
// answer from the chooser is a cancel.
std::string ChooseSaveFile(const std::function<std::string(const std::string& start)>& choose,
                           const std::string& start);

class TQtDesktop : public IDesktop {
 public:
  explicit TQtDesktop(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  bool OpenDocument(const std::string& path) override;
  bool OpenUrl(const std::string& url) override;
  std::string AskOpenFile(const std::string& caption, const std::string& filter, const std::string& start) override;
  std::string AskSaveFile(const std::string& caption, const std::string& filter, const std::string& start) override;
  std::string AskFolder(const std::string& caption, const std::string& start) override;

 private:
  QWidget* parent_;
};
