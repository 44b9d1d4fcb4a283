/*
 * A dialog collects a new engine's name, displacement, fuel and web page for a given make and
 * concern. "Přidat" checks the displacement before accepting. `AddEngineToCatalogue` runs the
 * dialog modally and passes `Fields()` to `AddEngineEntry`, whose result it returns. The fuel
 * radio buttons store the chosen fuel in `fuel_` as they are clicked.
 */
#include "ui/catalogues/AddEngineForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "catalogues/CatalogueEditor.h"
#include "storage/Notifier.h"
#include "ui/catalogues/CatalogueDialogs.h"

TFaddEngine::TFaddEngine(const TCatalogue& catalogue, int32_t concernID, int32_t manufacturerID,
                         const std::string& proposedName, QWidget* parent)
    : QDialog(parent), concernID_(concernID), manufacturerID_(manufacturerID) {
  setWindowTitle(QString::fromUtf8("Přidat motor do databáze"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  make_ = BoldManufacturerLabel(catalogue, manufacturerID, this);
  name_ = new QLineEdit(this);
  name_->setMaxLength(31);
  displacement_ = new QLineEdit(this);
  displacement_->setMaximumWidth(90);
  url_ = new QLineEdit(this);
  url_->setMaxLength(255);
  auto* displacementRow = new QHBoxLayout;
  displacementRow->addWidget(displacement_);
  displacementRow->addWidget(new QLabel(QString::fromUtf8("cm³"), this));
  displacementRow->addStretch();
  auto* fuelRow = new QHBoxLayout;
  for (int32_t fuel : {kFuelPetrol, kFuelDiesel, kFuelOther}) {
    auto* b = new QRadioButton(QString::fromUtf8(FuelText(fuel)), this);
    // Fuel values index the three-slot `fuelButtons_` directly, so `kFuelPetrol`, `kFuelDiesel`
    // and `kFuelOther` must lie in 0..2.
    fuelButtons_[static_cast<size_t>(fuel)] = b;
    fuelRow->addWidget(b);
    // `fuel_` follows only user clicks. The programmatic `setChecked` below emits no `clicked`
    // signal, so `fuel_` is set there explicitly.
    connect(b, &QRadioButton::clicked, this, [this, fuel] { fuel_ = fuel; });
  }
  fuelRow->addStretch();
  form->addRow(QString::fromUtf8("Výrobce:"), make_);
  form->addRow(QString::fromUtf8("&Název motoru:"), name_);
  auto* displacementLabel = new QLabel(QString::fromUtf8("&Objem:"), this);
  displacementLabel->setBuddy(displacement_);
  form->addRow(displacementLabel, displacementRow);
  form->addRow(QString::fromUtf8("Palivo:"), fuelRow);
  form->addRow(QString::fromUtf8("&Webová stránka:"), url_);
  layout->addLayout(form);
  QPushButton* add = nullptr;
  layout->addLayout(AddCancelRow(this, add));
  // "Přidat" goes through `btnAddClick` rather than straight to `accept`, so a bad displacement
  // keeps the dialog open.
  connect(add, &QPushButton::clicked, this, &TFaddEngine::btnAddClick);

  name_->setText(QString::fromStdString(proposedName));
  url_->setText(QString::fromLatin1(kUrlPreset));
  // The starting fuel is proposed from the proposed engine name, and the matching button is
  // checked to show it.
  fuel_ = ProposedFuel(proposedName);
  fuelButtons_[static_cast<size_t>(fuel_)]->setChecked(true);
  resize(420, sizeHint().height());
  name_->setFocus();
}

void TFaddEngine::btnAddClick() {
  // An empty box is filled with "-1" in view, and the same -1 is the default of
  // `displacementValue_`.
  if (displacement_->text().isEmpty()) displacement_->setText(QStringLiteral("-1"));
  // On success `displacementValue_` holds the parsed number that `Fields` returns. On failure the
  // typed text stays, so the user can correct it.
  if (!ParseDisplacement(displacement_->text().toStdString(), displacementValue_)) {
    ShowMessage("Chyba", kDisplacementError, TMsgIcon::Warning);
    displacement_->setFocus();
    return;
  }
  accept();
}

TNewEngine TFaddEngine::Fields() const {
  return TNewEngine{concernID_,         manufacturerID_, name_->text().toStdString(), displacementValue_, fuel_,
                    url_->text().toStdString()};
}

std::string AddEngineToCatalogue(const TCatalogue& catalogue, int32_t concernID, int32_t manufacturerID,
                                 const std::string& proposedName, QWidget* parent) {
  TFaddEngine dialog(catalogue, concernID, manufacturerID, proposedName, parent);
  // A cancelled dialog returns "" without touching the catalogue.
  if (dialog.exec() != QDialog::Accepted) return "";
  return AddEngineEntry(catalogue, dialog.Fields());
}
