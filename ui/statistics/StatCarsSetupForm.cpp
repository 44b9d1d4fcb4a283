/*
 * A modal dialog that collects the grouping of the vehicle statistics and the limits that go with
 * it. The constructor builds five grouping radio buttons, two disabled extreme-exclusion fields
 * fixed at "0" and a minimum-count field. The compute button goes to ComputeClicked rather than
 * accepting straight away. ComputeClicked parses the three fields and accepts only when they
 * parse, storing the result in setup_. Ask runs the dialog, and only after acceptance does it hand
 * back Grouping() and setup_.
 */
#include "ui/statistics/StatCarsSetupForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "storage/Notifier.h"
#include "ui/common/SlotGuard.h"
#include "ui/statistics/StatisticsWidgets.h"

TfStatCarsSetup::TfStatCarsSetup(QWidget* parent) : QDialog(parent) {
  setObjectName("TfStatCarsSetup");
  setWindowTitle(QString::fromUtf8("Předvolby výpočtu statistik vozidel"));
  auto* layout = new QVBoxLayout(this);

  auto* grouping = new QGroupBox(QString::fromUtf8("Seskupování"), this);
  auto* radios = new QVBoxLayout(grouping);
  const char* const captions[] = {"podle &koncernu", "podle &výrobce", "podle &modelu", "podle v&arianty modelu",
                                  "podle modelu a mo&toru"};
  // The count 5 matches both groups_ and captions, and the loop index is the grouping number that
  // Grouping() returns.
  for (int i = 0; i < 5; ++i) {
    groups_[i] = new QRadioButton(QString::fromUtf8(captions[i]), grouping);
    radios->addWidget(groups_[i]);
  }
  // All five buttons share the group box as parent, so Qt's auto-exclusivity makes them one
  // exclusive set, and the default starts checked.
  groups_[kDefaultVehicleGrouping]->setChecked(true);
  layout->addWidget(grouping);

  auto* extremes = new QGroupBox(QString::fromUtf8("Vyloučení extrémů"), this);
  auto* grid = new QGridLayout(extremes);
  best_ = new QLineEdit("0", extremes);
  worst_ = new QLineEdit("0", extremes);
  minimum_ = new QLineEdit(QString::number(kDefaultMinimumCount), extremes);
  int row = 0;
  // Each pair places a caption and its edit on the next grid row (0 and 1), so the minimum field
  // lands on row 2.
  for (auto [caption, edit] : {std::pair{"Vyloučit nejlepších", best_}, std::pair{"Vyloučit nejhorších", worst_}}) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption), extremes), row, 0);
    edit->setEnabled(false);  // excluding extremes is not offered
    edit->setMaximumWidth(60);
    grid->addWidget(edit, row, 1);
    grid->addWidget(new QLabel("%", extremes), row, 2);
    ++row;
  }
  auto* minimumLabel = new QLabel(QString::fromUtf8("Minimální &počet kusů v databázi:"), extremes);
  // The buddy makes the &p mnemonic move focus to the minimum field.
  minimumLabel->setBuddy(minimum_);
  minimum_->setMaximumWidth(80);
  grid->addWidget(minimumLabel, row, 0);
  grid->addWidget(minimum_, row, 1);
  layout->addWidget(extremes);

  // Passing a callback means the button does not accept by itself; ComputeClicked decides.
  compute_ = AddComputeButtons(this, layout, [this] { ComputeClicked(); });
}

void TfStatCarsSetup::ComputeClicked() {
  // The fields are parsed into a local first, so a failed parse leaves the setup_ of an earlier
  // acceptance untouched.
  TVehicleStatSetup setup;
  if (!ParseVehicleStatSetup(best_->text().toStdString(), worst_->text().toStdString(),
                             minimum_->text().toStdString(), setup)) {
    ShowMessage("Chyba", "Neplatné hodnoty", TMsgIcon::Warning);
    // On invalid input the dialog stays open with the cursor in the only editable numeric field.
    minimum_->setFocus();
    return;
  }
  setup_ = setup;
  accept();
}

// The caller's grouping and setup are written only on acceptance; on Storno they keep their
// values.
bool TfStatCarsSetup::Ask(int& grouping, TVehicleStatSetup& setup) {
  minimum_->setFocus();
  if (exec() != QDialog::Accepted) return false;
  grouping = Grouping();
  setup = setup_;
  return true;
}

int TfStatCarsSetup::Grouping() const {
  for (int i = 0; i < 5; ++i)
    if (groups_[i]->isChecked()) return i;
  // This is reached only when no button is checked.
  return kDefaultVehicleGrouping;
}
