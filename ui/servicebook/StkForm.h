#pragma once
// "Naplánovat STK": the date the next roadworthiness test (STK) is counted from
// (the last STK test, or the first registration of a new vehicle) and the
// vehicle's category; shows the due date as the choice changes.

#include <QDialog>

#include "servicebook/Stk.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

class TStkForm : public QDialog {
  Q_OBJECT

 public:
  explicit TStkForm(const TStkRequest& request, QWidget* parent = nullptr);

  TStkChoice Choice() const;
  // The due day of the current choice, 0 when there is none.
  TDateTime Due() const;

  QRadioButton* LastStkButton() { return lastStk_; }
  QRadioButton* FirstRegistrationButton() { return firstRegistration_; }
  QDateEdit* DateEdit() { return date_; }
  QComboBox* CategoryBox() { return category_; }
  QLabel* DueLabel() { return due_; }
  QLabel* MoveLabel() { return move_; }
  QPushButton* PlanButton() { return plan_; }

 private:
  void ShowDue();

  TStkRequest request_;
  QRadioButton* lastStk_;
  QRadioButton* firstRegistration_;
  QDateEdit* date_;
  QComboBox* category_;
  QLabel* due_;
  QLabel* move_;
  QPushButton* plan_;
};

// Runs the window; true when the user chose to plan (the choice is filled).
bool AskStkPlan(QWidget* parent, const TStkRequest& request, TStkChoice& choice);
