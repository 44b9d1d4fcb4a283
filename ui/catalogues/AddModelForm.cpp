/*
 * A dialog collects a new model's name and web page for the make given by `manufacturerID`, which
 * is shown in bold. `AddModelToCatalogue` runs it modally and passes `Fields()` to
 * `AddModelEntry`, whose result it returns.
 */
#include "ui/catalogues/AddModelForm.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/catalogues/CatalogueDialogs.h"

TFaddModel::TFaddModel(const TCatalogue& catalogue, int32_t manufacturerID, const std::string& proposedName,
                       QWidget* parent)
    : QDialog(parent), manufacturerID_(manufacturerID) {
  setWindowTitle(QString::fromUtf8("Přidat model do databáze"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  make_ = BoldManufacturerLabel(catalogue, manufacturerID, this);
  name_ = new QLineEdit(this);
  url_ = new QLineEdit(this);
  name_->setMaxLength(31);
  url_->setMaxLength(255);
  form->addRow(QString::fromUtf8("Výrobce:"), make_);
  form->addRow(QString::fromUtf8("&Název modelu:"), name_);
  form->addRow(QString::fromUtf8("&Webová stránka:"), url_);
  layout->addLayout(form);
  QPushButton* add = nullptr;
  layout->addLayout(AddCancelRow(this, add));
  // "Přidat" accepts directly; this dialog checks nothing.
  connect(add, &QPushButton::clicked, this, &QDialog::accept);

  name_->setText(QString::fromStdString(proposedName));
  url_->setText(QString::fromLatin1(kUrlPreset));
  resize(420, sizeHint().height());
  name_->setFocus();
}

TNewModel TFaddModel::Fields() const {
  // The make comes from the constructor, not from anything the user can change.
  return TNewModel{manufacturerID_, name_->text().toStdString(), url_->text().toStdString()};
}

std::string AddModelToCatalogue(const TCatalogue& catalogue, int32_t manufacturerID, const std::string& proposedName,
                                QWidget* parent) {
  TFaddModel dialog(catalogue, manufacturerID, proposedName, parent);
  // A cancelled dialog returns "" and adds nothing.
  if (dialog.exec() != QDialog::Accepted) return "";
  return AddModelEntry(catalogue, dialog.Fields());
}
