#pragma once
// Pieces the small editing windows share.

#include <exception>
#include <string>

#include "storage/Log.h"

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QString;

// Runs a window's handler; whatever it throws is reported (error box and
// error log) instead of leaving the slot.
template <typename Event>
void GuardedSlot(const char* window, Event&& event) {
  try {
    event();
  } catch (const std::exception& e) {
    LogError(std::string(window) + ": " + e.what(), true);
  }
}

// "Uložit" (the default button) and "Storno" (rejects) at the right.
QHBoxLayout* SaveCancelRow(QDialog* dialog, QPushButton*& save);

// A tool tip that shows `text` as it is. Qt takes a tip that looks like
// markup ("<b>…", "&lt;") for rich text, and names and labels come from
// what users typed or files brought.
QString PlainToolTip(const QString& text);

// Puts a loaded value into a box with its beginning in view. setText leaves
// the cursor at the end, so a long name in a narrow box would open showing
// only its tail.
void ShowFromStart(QLineEdit* edit, const QString& text);
