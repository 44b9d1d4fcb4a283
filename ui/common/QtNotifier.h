#pragma once
// The notifier of the desktop program: a real QMessageBox, with the Czech
// button captions, on the user-interface thread.

#include <QObject>

#include "storage/Notifier.h"

class QString;
class QWidget;

// A message's text as the box shows it. Qt wraps only at blanks, so a long
// file path or address without one would run past the box's edge and be
// cut; a zero-width space after each separator of such a run (and within
// it every 40 characters where it has none) lets it wrap.
QString BreakableText(const QString& text);

class TQtNotifier : public INotifier {
 public:
  explicit TQtNotifier(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  TMsgAnswer Show(const TMessageBox& message) override;

 private:
  QWidget* parent_;
};
