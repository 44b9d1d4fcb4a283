/*
 * Shared helpers for the statistics windows: one configures a read-only result table, the other
 * adds the dialog's button row. The button row chooses between plain acceptance and a caller's
 * callback.
 */
#include "ui/statistics/StatisticsWidgets.h"

#include <QBoxLayout>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

#include "ui/common/SlotGuard.h"

void SetUpResultList(QTableView* list) {
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->verticalHeader()->hide();
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // A fixed row height of the font height plus 6 lets the view skip measuring each row.
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
  list->setWordWrap(false);
}

QPushButton* AddComputeButtons(QDialog* dialog, QBoxLayout* layout, std::function<void()> compute) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(QString::fromUtf8("&Spočítat"), dialog);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QString::fromUtf8("Storno"), dialog);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // With a callback, accepting the dialog is left to that callback; without one, the click accepts
  // at once.
  if (compute)
    QObject::connect(ok, &QPushButton::clicked, dialog, [compute] { RunGuarded(compute); });
  else
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  // The OK button is returned so callers can keep and reach it.
  return ok;
}
