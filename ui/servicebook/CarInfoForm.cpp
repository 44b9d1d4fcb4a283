/*
 * Shows a vehicle's data as the editable text of a parts order, together with an address, subject
 * and attach choice. The constructor fills the text with CarInfoLines in a fixed-width font. The
 * address box lists the supplier addresses and starts with the configured order address; the
 * subject starts with the configured subject. SendClick reads the text back as it was edited,
 * builds the body with OrderMailBody when attaching is checked, and passes it to the sendEmail
 * service. The window closes when the service reports success and stays open with an error message
 * otherwise. ShowCarInfo opens it without a modal loop and lets it delete itself on close.
 */
#include "ui/servicebook/CarInfoForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "servicebook/CarInfo.h"
#include "storage/Notifier.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TcarInfoForm::TcarInfoForm(const Tautomobil& vehicle, TVehicleFormServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
  setObjectName("carInfoForm");
  setWindowTitle(QString::fromUtf8("Informace o automobilu"));
  // Settings are read once, when the window is built.
  const TVehicleFormSettings settings = services_.settings();

  auto* layout = new QVBoxLayout(this);
  memoInfo_ = new QPlainTextEdit(this);
  memoInfo_->setObjectName("memoInfo");
  memoInfo_->setTabChangesFocus(true);
  // The captions are padded with blanks to line up the values.
  memoInfo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QStringList lines;
  for (const std::string& l : CarInfoLines(vehicle, settings.ordertext)) lines << Q(l);
  memoInfo_->setPlainText(lines.join('\n'));
  layout->addWidget(memoInfo_, 1);

  auto* form = new QFormLayout;
  emailAddress_ = new QComboBox(this);
  emailAddress_->setObjectName("emailAddress");
  emailAddress_->setEditable(true);
  // A typed address is used as it is and is not added to the list.
  emailAddress_->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& a : services_.supplierAddresses()) emailAddress_->addItem(Q(a));
  // No item is selected, so the edit shows the configured address rather than the first supplier.
  emailAddress_->setCurrentIndex(-1);
  emailAddress_->setEditText(Q(settings.orderaddr));
  subject_ = new QLineEdit(Q(settings.ordersubj), this);
  subject_->setObjectName("subject");
  form->addRow(QString::fromUtf8("&Komu:"), emailAddress_);
  form->addRow(QString::fromUtf8("&Předmět:"), subject_);
  layout->addLayout(form);

  auto* buttons = new QHBoxLayout;
  attach_ = new QCheckBox(QString::fromUtf8("Přiložit text"), this);
  attach_->setChecked(true);
  auto* send = new QPushButton(QString::fromUtf8("Napsat e-mail"), this);
  send->setDefault(true);
  auto* close = new QPushButton(QString::fromUtf8("Zavřít"), this);
  close->setAutoDefault(false);
  buttons->addWidget(attach_);
  buttons->addStretch();
  buttons->addWidget(send);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  connect(send, &QPushButton::clicked, this, &TcarInfoForm::SendClick);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  resize(560, 520);
}

void TcarInfoForm::SendClick() {
  std::vector<std::string> lines;
  // The lines come from the text box, so the user's edits are what gets sent.
  for (const QString& l : memoInfo_->toPlainText().split('\n')) lines.push_back(l.toStdString());
  // When attaching is unchecked the body is empty.
  const std::string body = attach_->isChecked() ? OrderMailBody(lines) : std::string();
  if (services_.sendEmail(emailAddress_->currentText().toStdString(), subject_->text().toStdString(), body)) {
    close();
    return;
  }
  ShowMessage("Chyba", "Odeslání se nezdařilo", TMsgIcon::Error);
}

TcarInfoForm* ShowCarInfo(const Tautomobil& vehicle, const TVehicleFormServices& services, QWidget* parent) {
  auto* form = new TcarInfoForm(vehicle, services, parent);
  // The returned pointer is dangling once the window has been closed.
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->setModal(false);
  form->show();
  return form;
}
