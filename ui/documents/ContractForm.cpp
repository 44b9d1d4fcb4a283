/*
 * Holds the windows that issue a job sheet and a receipt. Open fills each window from a state
 * struct and keeps a copy. Read returns that copy with the edited fields overwritten, so fields
 * the window does not show pass through unchanged. RunDocumentWindow drives the window with a
 * callback that issues the document. TDocumentNumberBox shows a number already issued, with
 * buttons that show the document or open its register. TfContract adds date, time, text and price
 * fields, hides the part prices while a total is typed, and refuses OK while a time cannot be
 * read.
 */
#include "ui/documents/ContractForm.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/DocumentStore.h"
#include "documents/PdfConversion.h"
#include "storage/Notifier.h"
#include "ui/common/MemoText.h"
#include "ui/common/QtDates.h"
#include "ui/common/TimeLineEdit.h"
#include "ui/documents/DocumentListForm.h"
#include "ui/documents/DocumentNumberBox.h"
#include "ui/documents/DocumentWindowLoop.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Tab moves to the next field instead of inserting a tab. The minimum height keeps a few lines
// visible.
QPlainTextEdit* Memo(QWidget* parent, const char* name) {
  auto* m = new QPlainTextEdit(parent);
  m->setObjectName(name);
  m->setTabChangesFocus(true);
  m->setMinimumHeight(54);
  return m;
}

QLineEdit* PriceEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(20);
  e->setMinimumWidth(110);
  return e;
}

QLabel* Caption(const char* text, QWidget* buddy, QWidget* parent) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setBuddy(buddy);
  return l;
}

// Cancel is not auto-default, so Enter triggers "Vytvořit" even while Storno has focus. The
// buttons are returned through the reference parameters.
QHBoxLayout* Buttons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, const char* okName,
                     const char* cancelName) {
  ok = new QPushButton(QString::fromUtf8("Vytvořit"), dialog);
  ok->setObjectName(okName);
  ok->setDefault(true);
  cancel = new QPushButton(QString::fromUtf8("Storno"), dialog);
  cancel->setObjectName(cancelName);
  cancel->setAutoDefault(false);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

// An error while finding or showing the stored document is reported to the user rather than thrown
// to the caller.
void ShowRecordDocument(const Tzaznam& record, TDocumentKind kind) {
  try {
    ShowDocument(StoredDocument(kind, RecordDocumentNumber(record.db, kind)));
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

}  // namespace

TfContract::TfContract(QWidget* parent) : QDialog(parent) {
  setObjectName("TfContract");
  setWindowTitle(QString::fromUtf8("Vytvořit zakázkový list"));
  number_ = new TDocumentNumberBox(TDocumentNumberTexts{"Pro tento záznam zatím nebyl vytištěn zakázkový list.",
                                                        "Vytištěný zakázkový list číslo:", "Zobrazit &list",
                                                        "Čí&slo:"},
                                   this);
  // Shows the document whose number was current at Open, not a number typed since then.
  number_->onShow = [this] {
    ShowDocument(StoredDocument(TDocumentKind::Contract, state_.existingNumber));
  };
  // Passing `this` as modalOver makes OpenDocumentList open a modal register over this dialog,
  // because a modal window would otherwise block it.
  number_->onOverview = [this] {
    OpenDocumentList(DocumentFolder(TDocumentKind::Contract), "Seznam zakázkových listů", this);
  };

  dateOvertaken_ = new QDateEdit(this);
  dateOvertaken_->setObjectName("dateOvertaken");
  timeOvertaken_ = new TTimeLineEdit(this);
  timeOvertaken_->setObjectName("timeOvertaken");
  dateExpectedFinish_ = new QDateEdit(this);
  dateExpectedFinish_->setObjectName("dateExpectedFinish");
  timeExpectedFinish_ = new TTimeLineEdit(this);
  timeExpectedFinish_->setObjectName("timeExpectedFinish");
  for (QDateEdit* d : {dateOvertaken_, dateExpectedFinish_}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat("d.M.yyyy");
  }
  mVehicleState_ = Memo(this, "mVehicleState");
  mEquipment_ = Memo(this, "mEquipment");
  mFailureDescription_ = Memo(this, "mFailureDescription");
  mComment_ = Memo(this, "mComment");

  priceFields_ = new QWidget(this);
  edExpectedMatPrice_ = PriceEdit(priceFields_, "edExpectedMatPrice");
  edExpectedWorkPrice_ = PriceEdit(priceFields_, "edExpectedWorkPrice");
  edExpectedPrice_ = PriceEdit(this, "edExpectedPrice");
  auto* prices = new QHBoxLayout(priceFields_);
  prices->setContentsMargins(0, 0, 0, 0);
  prices->addWidget(Caption("&Materiál:", edExpectedMatPrice_, priceFields_));
  prices->addWidget(edExpectedMatPrice_);
  prices->addWidget(Caption("&Práce:", edExpectedWorkPrice_, priceFields_));
  prices->addWidget(edExpectedWorkPrice_);
  // Runs on every keystroke, so the part-price fields disappear as soon as a total is typed.
  connect(edExpectedPrice_, &QLineEdit::textChanged, this, [this] { ShowPriceFields(); });

  auto* grid = new QGridLayout;
  int row = 0;
  // `row` is captured by reference and advanced on each call. The calls below therefore fill grid
  // rows 0 and 1 with the two moments, rows 2 to 5 with the text fields and row 6 with the prices.
  auto moment = [&](const char* caption, QDateEdit* date, TTimeLineEdit* time) {
    auto* pair = new QHBoxLayout;
    pair->addWidget(date);
    pair->addWidget(time);
    pair->addStretch();
    grid->addWidget(Caption(caption, date, this), row, 0);
    grid->addLayout(pair, row++, 1);
  };
  moment("Převzetí &vozidla:", dateOvertaken_, timeOvertaken_);
  moment("Předpokládané &ukončení opravy:", dateExpectedFinish_, timeExpectedFinish_);
  auto memo = [&](const char* caption, QPlainTextEdit* m) {
    grid->addWidget(Caption(caption, m, this), row, 0, Qt::AlignTop);
    grid->addWidget(m, row++, 1);
  };
  memo("S&tav vozu:", mVehicleState_);
  memo("&Výbava:", mEquipment_);
  memo("Popis &závady:", mFailureDescription_);
  memo("&Komentář:", mComment_);
  auto* priceRow = new QHBoxLayout;
  priceRow->addWidget(priceFields_);
  auto* orLabel = new QLabel(QString::fromUtf8(" Nebo "), this);
  orLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  priceRow->addWidget(orLabel);
  priceRow->addWidget(Caption("&Celkem:", edExpectedPrice_, this));
  priceRow->addWidget(edExpectedPrice_);
  priceRow->addStretch();
  grid->addWidget(new QLabel(QString::fromUtf8("Předpokládaná cena:"), this), row, 0);
  grid->addLayout(priceRow, row++, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(number_);
  layout->addLayout(grid);
  layout->addLayout(Buttons(this, btnOK_, btnCancel_, "btnOK", "btnCancel"));
  setMinimumWidth(620);
}

void TfContract::Open(const TContractFormState& s) {
  // Kept so that Read can carry the fields this window does not edit, and so the number box's
  // "show" callback has the existing number.
  state_ = s;
  number_->Show(s.existingNumber, s.number);
  dateOvertaken_->setDate(ToQDate(s.overtaken));
  timeOvertaken_->setTime(ToQTime(s.overtaken));
  dateExpectedFinish_->setDate(ToQDate(s.expectedFinish));
  timeExpectedFinish_->setTime(ToQTime(s.expectedFinish));
  mVehicleState_->setPlainText(ToMemoText(s.vehicleState));
  mEquipment_->setPlainText(ToMemoText(s.equipment));
  mFailureDescription_->setPlainText(ToMemoText(s.failureDescription));
  mComment_->setPlainText(ToMemoText(s.comment));
  edExpectedMatPrice_->setText(Q(s.expectedMatPrice));
  edExpectedWorkPrice_->setText(Q(s.expectedWorkPrice));
  edExpectedPrice_->setText(Q(s.expectedPrice));
  // Called explicitly so the visibility matches the loaded total even when setText emitted no
  // change.
  ShowPriceFields();
  // Focus starts in the number with its text selected, so typing replaces the proposed number.
  number_->NumberEdit()->setFocus();
  number_->NumberEdit()->selectAll();
}

TContractFormState TfContract::Read() const {
  TContractFormState s = state_;
  s.number = number_->Number();
  // time() gives midnight for text that is no time; accept() stops OK before that case is read.
  s.overtaken = FromQDateAndTime(dateOvertaken_->date(), timeOvertaken_->time());
  s.expectedFinish = FromQDateAndTime(dateExpectedFinish_->date(), timeExpectedFinish_->time());
  s.vehicleState = FromMemoText(mVehicleState_->toPlainText());
  s.equipment = FromMemoText(mEquipment_->toPlainText());
  s.failureDescription = FromMemoText(mFailureDescription_->toPlainText());
  s.comment = FromMemoText(mComment_->toPlainText());
  // Trimmed, so a total of only spaces counts as empty, the same way ShowPriceFields treats it.
  s.expectedPrice = S(edExpectedPrice_->text().trimmed());
  // A typed total replaces the two prices.
  s.expectedMatPrice = s.expectedPrice.empty() ? S(edExpectedMatPrice_->text()) : "";
  s.expectedWorkPrice = s.expectedPrice.empty() ? S(edExpectedWorkPrice_->text()) : "";
  return s;
}

// Only OK is checked; Storno still goes through the plain reject().
void TfContract::accept() {
  // A time that is no time is not taken as midnight.
  for (TTimeLineEdit* time : {timeOvertaken_, timeExpectedFinish_}) {
    if (time->HasValidTime()) continue;
    // Names the failing field, then puts the cursor on it with its text selected for retyping.
    ShowMessage("Chyba",
                std::string("Nesprávná hodnota \"") +
                    (time == timeOvertaken_ ? "Převzetí vozidla" : "Předpokládané ukončení opravy") + "\"",
                TMsgIcon::Warning);
    time->setFocus();
    time->selectAll();
    return;
  }
  QDialog::accept();
}

// The material and work fields are visible only while the total is empty after trimming.
void TfContract::ShowPriceFields() { priceFields_->setVisible(edExpectedPrice_->text().trimmed().isEmpty()); }

TfReceipt::TfReceipt(QWidget* parent) : QDialog(parent) {
  setObjectName("TfReceipt");
  setWindowTitle(QString::fromUtf8("Vytvořit příjmový doklad"));
  number_ = new TDocumentNumberBox(TDocumentNumberTexts{"Pro tento záznam zatím nebyl vytištěn příjmový doklad.",
                                                        "Vytištěný příjmový doklad číslo:", "Zobrazit &doklad",
                                                        "Čí&slo:"},
                                   this);
  number_->onShow = [this] { ShowDocument(StoredDocument(TDocumentKind::Receipt, state_.existingNumber)); };
  number_->onOverview = [this] {
    OpenDocumentList(DocumentFolder(TDocumentKind::Receipt), "Seznam příjmových dokladů", this);
  };
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(number_);
  layout->addLayout(Buttons(this, btnOK_, btnCancel_, "btnOK", "btnCancel"));
  setMinimumWidth(420);
}

void TfReceipt::Open(const TReceiptFormState& s) {
  state_ = s;
  number_->Show(s.existingNumber, s.number);
  number_->NumberEdit()->setFocus();
  number_->NumberEdit()->selectAll();
}

TReceiptFormState TfReceipt::Read() const {
  TReceiptFormState s = state_;
  s.number = number_->Number();
  return s;
}

// The form lives on the stack for the whole run. The callback gets each state read from the form,
// and `record` is captured by reference so that IssueContract can update it.
bool EditContract(QWidget* parent, const Tautomobil& vehicle, const TContactRecord& customer, Tzaznam& record) {
  TfContract form(parent);
  return RunDocumentWindow(form, OpenContractForm(record), [&](const TContractFormState& s) {
    return IssueContract(s, vehicle, customer, record, true);
  });
}

bool EditReceipt(QWidget* parent, const Tautomobil& vehicle, const TContactRecord& customer, Tzaznam& record) {
  TfReceipt form(parent);
  return RunDocumentWindow(form, OpenReceiptForm(record), [&](const TReceiptFormState& s) {
    return IssueReceipt(s, vehicle, customer, record, true);
  });
}

void ShowContract(const Tzaznam& record) { ShowRecordDocument(record, TDocumentKind::Contract); }
void ShowReceipt(const Tzaznam& record) { ShowRecordDocument(record, TDocumentKind::Receipt); }
