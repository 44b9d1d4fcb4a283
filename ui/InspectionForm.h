#pragma once
// "Naplánovat STK": the date the next technical inspection is counted from
// (the last inspection, or the first registration of a new vehicle) and the
// vehicle's category; shows the due date as the choice changes.

#include <QDialog>

#include "servicebook/Inspection.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

class TInspectionForm : public QDialog {
  Q_OBJECT

 public:
  explicit TInspectionForm(const TInspectionRequest& request, QWidget* parent = nullptr);

  TInspectionChoice Choice() const;
  // The due day of the current choice, 0 when there is none.
  TDateTime Due() const;

  QRadioButton* LastInspectionButton() { return lastInspection_; }
  QRadioButton* FirstRegistrationButton() { return firstRegistration_; }
  QDateEdit* DateEdit() { return date_; }
  QComboBox* CategoryBox() { return category_; }
  QLabel* DueLabel() { return due_; }
  QLabel* MoveLabel() { return move_; }
  QPushButton* PlanButton() { return plan_; }

 private:
  void ShowDue();

  TInspectionRequest request_;
  QRadioButton* lastInspection_;
  QRadioButton* firstRegistration_;
  QDateEdit* date_;
  QComboBox* category_;
  QLabel* due_;
  QLabel* move_;
  QPushButton* plan_;
};

// Runs the window; true when the user chose to plan (the choice is filled).
bool AskInspectionPlan(QWidget* parent, const TInspectionRequest& request, TInspectionChoice& choice);
