#pragma once
// Pieces the statistics windows share: a read-only list of many rows and the
// "Spočítat"/"Storno" row of their set-up dialogs. Their progress window is
// ui/common/ProgressWindow.h.

#include <functional>

#include "ui/common/ProgressWindow.h"

class QBoxLayout;
class QDialog;
class QPushButton;
class QTableView;

// Whole rows selected one at a time, no editing, no row numbers, rows of
// one fixed height (so that a list of 200,000 rows scrolls at once).
void SetUpResultList(QTableView* list);

// "Spočítat" (the default button, accepting the dialog unless `compute` is
// given) and "Storno" (rejecting it), right-aligned at the end of `layout`.
QPushButton* AddComputeButtons(QDialog* dialog, QBoxLayout* layout, std::function<void()> compute = {});
