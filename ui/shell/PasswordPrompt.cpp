/*
 * Builds a modal password dialog on the stack for each call and writes the entry into `password`
 * only when OK is chosen, leaving it unchanged otherwise.
 */
#include "ui/shell/PasswordPrompt.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

bool AskPassword(QWidget* parent, std::string& password, const std::string& caption) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QString::fromStdString(caption));
  // The widgets are children of the dialog, so they are destroyed with it when the function
  // returns.
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(QString::fromUtf8("Heslo:"), &dialog);
  auto* edit = new QLineEdit(&dialog);
  edit->setEchoMode(QLineEdit::Password);
  edit->setStyleSheet("lineedit-password-character: 42");  // "*" for each character, whatever the style
  edit->setMaxLength(255);
  label->setBuddy(edit);
  layout->addWidget(label);
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setText("Storno");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.setMinimumWidth(300);
  if (dialog.exec() != QDialog::Accepted) return false;
  // An empty entry is still accepted and returned as an empty password with true.
  password = edit->text().toStdString();
  return true;
}
