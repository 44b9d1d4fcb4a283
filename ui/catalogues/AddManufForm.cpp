/*
 * A dialog collects a new make's concern, name, country and web page. The concern box lists the
 * catalogue's concerns in Czech order. `AddManufacturerToCatalogue` runs it modally and passes
 * `Fields()` to `AddManufacturerEntry`, whose result it returns.
 */
#include "ui/catalogues/AddManufForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "catalogues/CatalogueQueries.h"
#include "storage/Collation.h"
#include "ui/catalogues/CatalogueDialogs.h"

TFAddManuf::TFAddManuf(const TCatalogue& catalogue, const std::string& proposedName, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("Přidat výrobce do databáze"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  concern_ = new QComboBox(this);
  name_ = new QLineEdit(this);
  country_ = new QLineEdit(this);
  url_ = new QLineEdit(this);
  name_->setMaxLength(31);
  country_->setMaxLength(31);
  url_->setMaxLength(255);
  form->addRow(QString::fromUtf8("&Koncern:"), concern_);
  form->addRow(QString::fromUtf8("&Název:"), name_);
  form->addRow(QString::fromUtf8("&Země:"), country_);
  form->addRow(QString::fromUtf8("&Webová stránka:"), url_);
  layout->addLayout(form);
  QPushButton* add = nullptr;
  layout->addLayout(AddCancelRow(this, add));
  // "Přidat" accepts without any checks in this dialog.
  connect(add, &QPushButton::clicked, this, &QDialog::accept);

  TNameList concerns;
  ListConcernNames(catalogue, concerns);
  // A stable sort with Czech collation, so names that collate as equal keep their catalogue order.
  std::stable_sort(concerns.begin(), concerns.end(),
                   [](const std::string& a, const std::string& b) { return CzechCompare(a, b) < 0; });
  for (const std::string& c : concerns) concern_->addItem(QString::fromStdString(c));
  // The first concern is preselected when there is any. With none, the box stays empty and
  // `Fields` passes an empty concern.
  if (concern_->count() > 0) concern_->setCurrentIndex(0);
  name_->setText(QString::fromStdString(proposedName));
  url_->setText(QString::fromLatin1(kUrlPreset));
  resize(420, sizeHint().height());
  name_->setFocus();
}

TNewManufacturer TFAddManuf::Fields() const {
  // The concern is passed by the name shown in the box, not by an id.
  return TNewManufacturer{concern_->currentText().toStdString(), name_->text().toStdString(),
                          country_->text().toStdString(), url_->text().toStdString()};
}

std::string AddManufacturerToCatalogue(const TCatalogue& catalogue, const std::string& proposedName, QWidget* parent) {
  TFAddManuf dialog(catalogue, proposedName, parent);
  if (dialog.exec() != QDialog::Accepted) return "";
  return AddManufacturerEntry(catalogue, dialog.Fields());
}
