/*
 * Builds the STK planning dialog from a TStkRequest and recomputes the due date shown whenever the
 * base kind, the date or the category changes. Choice reads the three controls, Due passes them to
 * NextStkDate, and ShowDue words and colours the result, enabling Plan only for a real date. In
 * offer mode the base is fixed to the STK test just written, so only the category can change.
 * AskStkPlan runs the dialog and hands back the choice.
 */
#include "ui/servicebook/StkForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "storage/DateText.h"
#include "ui/common/QtDates.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TStkForm::TStkForm(const TStkRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
  setObjectName("StkForm");
  setWindowTitle(QString::fromUtf8("Naplánovat STK"));
  auto* layout = new QVBoxLayout(this);
  // Offer mode follows a newly written STK test and names its date above the form.
  if (request.offer) {
    auto* intro = new QLabel(QString::fromUtf8("Technická kontrola ze dne %1 je zapsána. Naplánovat příští?")
                                 .arg(Q(DateText(request.lastStk))),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
  }
  auto* form = new QFormLayout;
  lastStk_ = new QRadioButton(QString::fromUtf8("&Poslední technická kontrola"), this);
  firstRegistration_ = new QRadioButton(QString::fromUtf8("P&rvní registrace (nové vozidlo)"), this);
  auto* bases = new QButtonGroup(this);
  bases->addButton(lastStk_);
  bases->addButton(firstRegistration_);
  auto* baseBox = new QVBoxLayout;
  baseBox->addWidget(lastStk_);
  baseBox->addWidget(firstRegistration_);
  form->addRow(QString::fromUtf8("Počítat od:"), baseBox);
  date_ = new QDateEdit(this);
  date_->setObjectName("dateBase");
  date_->setCalendarPopup(true);
  date_->setDisplayFormat("d.M.yyyy");
  auto* dateCaption = new QLabel(QString::fromUtf8("&Datum:"), this);
  dateCaption->setBuddy(date_);
  form->addRow(dateCaption, date_);
  category_ = new QComboBox(this);
  category_->setObjectName("cbCategory");
  // Items are added in enum order, so a combo index and a TStkCategory convert into each other by
  // a plain cast, which Choice and the initial selection rely on.
  for (int i = 0; i < kStkCategoryCount; ++i)
    category_->addItem(Q(StkCategoryName(TStkCategory(i))));
  auto* categoryCaption = new QLabel(QString::fromUtf8("&Kategorie vozidla:"), this);
  categoryCaption->setBuddy(category_);
  form->addRow(categoryCaption, category_);
  layout->addLayout(form);

  due_ = new QLabel(this);
  due_->setObjectName("lbDue");
  due_->setTextFormat(Qt::PlainText);
  QFont bold = due_->font();
  bold.setBold(true);
  due_->setFont(bold);
  layout->addWidget(due_);
  move_ = new QLabel(this);
  move_->setObjectName("lbMove");
  move_->setWordWrap(true);
  layout->addWidget(move_);
  // A negative openPlan means there is no plan to move, and the note stays hidden. A value of 0
  // still announces the move, only without a date.
  if (request.openPlan >= 0)
    move_->setText(request.openPlan > 0
                       ? QString::fromUtf8("Dosavadní plán technické kontroly na %1 se přesune na nový termín.")
                             .arg(Q(DateText(request.openPlan)))
                       : QString::fromUtf8("Dosavadní plán technické kontroly se přesune na nový termín."));
  move_->setVisible(request.openPlan >= 0);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  plan_ = new QPushButton(QString::fromUtf8("&Naplánovat"), this);
  plan_->setDefault(true);
  // In offer mode the cancel button reads as declining the offer; otherwise it is a plain cancel.
  auto* cancel = new QPushButton(request.offer ? QString::fromUtf8("Nyní &ne") : QString::fromUtf8("Storno"), this);
  buttons->addWidget(plan_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(plan_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // A known STK test is the base; a vehicle without one is taken as new,
  // registered today unless the user says otherwise.
  const bool known = request.lastStk > 0;
  (known ? lastStk_ : firstRegistration_)->setChecked(true);
  // When no test is known, the date starts at the request's today.
  date_->setDate(ToQDate(known ? request.lastStk : request.today));
  category_->setCurrentIndex(static_cast<int>(request.category));
  if (request.offer) {
    // The STK test just written is the base.
    lastStk_->setEnabled(false);
    firstRegistration_->setEnabled(false);
    date_->setEnabled(false);
  }
  // These connections come after the initial values are set, so setting those values fires
  // nothing; the explicit ShowDue below fills the label once.
  connect(bases, &QButtonGroup::buttonToggled, this, [this] { ShowDue(); });
  connect(date_, &QDateEdit::dateChanged, this, [this] { ShowDue(); });
  connect(category_, &QComboBox::currentIndexChanged, this, [this] { ShowDue(); });
  ShowDue();
  setMinimumWidth(500);
  category_->setFocus();
}

TStkChoice TStkForm::Choice() const {
  TStkChoice c;
  c.base = FromQDate(date_->date());
  c.baseKind = firstRegistration_->isChecked() ? TStkBase::FirstRegistration : TStkBase::LastStk;
  c.category = TStkCategory(category_->currentIndex());
  return c;
}

TDateTime TStkForm::Due() const {
  const TStkChoice c = Choice();
  return NextStkDate(c.base, c.category, c.baseKind);
}

void TStkForm::ShowDue() {
  const TDateTime due = Due();
  // Due gives 0 or less when no date can be counted, and then Plan cannot be pressed, so the
  // dialog is not accepted without a due date.
  plan_->setEnabled(due > 0);
  QPalette p = due_->palette();
  // A due day before today is drawn red; otherwise the dialog's own text colour is put back, which
  // undoes an earlier red.
  p.setColor(QPalette::WindowText, due > 0 && due < request_.today ? QColor(0xC0, 0, 0) : palette().color(QPalette::WindowText));
  due_->setPalette(p);
  if (due <= 0) {
    due_->setText(QString::fromUtf8("Termín nelze z tohoto data spočítat."));
    return;
  }
  QString text = QString::fromUtf8("Příští technická kontrola: ") + Q(DateText(due));
  // A base far back gives a date gone by: it is planned (and reminded of
  // at once) only if the user still wants it.
  if (due < request_.today) text += QString::fromUtf8(" – termín již uplynul");
  due_->setText(text);
}

bool AskStkPlan(QWidget* parent, const TStkRequest& request, TStkChoice& choice) {
  TStkForm form(request, parent);
  if (form.exec() != QDialog::Accepted) return false;
  // choice is written only on acceptance; on cancel the caller's value is left as it was.
  choice = form.Choice();
  return true;
}
