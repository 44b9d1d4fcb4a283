/*
 * Builds two pieces the catalogue's add dialogs share: a right-aligned "Přidat"/"Storno" row, and
 * a bold label naming the make that a model or engine belongs to.
 */
#include "ui/catalogues/CatalogueDialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>


QHBoxLayout* AddCancelRow(QDialog* dialog, QPushButton*& add) {
  auto* row = new QHBoxLayout;
  add = new QPushButton(QString::fromUtf8("Přidat"), dialog);
  auto* cancel = new QPushButton(QString::fromUtf8("Storno"), dialog);
  // Making "Přidat" the default means Enter presses it. Only "Storno" is connected here; the
  // caller gets "Přidat" through the out parameter and wires it up itself.
  add->setDefault(true);
  row->addStretch();
  row->addWidget(add);
  row->addWidget(cancel);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return row;
}

QLabel* BoldManufacturerLabel(const TCatalogue& catalogue, int32_t manufacturerID, QWidget* parent) {
  TManufacturerRecord make;
  // If the make cannot be read, the label is created empty instead of failing.
  auto* label = new QLabel(
      ReadManufacturer(catalogue.manufacturers, manufacturerID, make) ? QString::fromStdString(make.name) : QString(),
      parent);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}
