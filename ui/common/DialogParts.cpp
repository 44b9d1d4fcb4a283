/*
 * Builds the shared button row, sets loaded text in a line edit and turns text into a tool tip
 * that shows as typed.
 */
#include "ui/common/DialogParts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>

// Nothing is connected to Save here, so the caller adds its own handler. The object names let
// tests or callers find the buttons.
QHBoxLayout* SaveCancelRow(QDialog* dialog, QPushButton*& save) {
  auto* buttons = new QHBoxLayout;
  save = new QPushButton(QString::fromUtf8("&Uložit"), dialog);
  save->setObjectName("btnSave");
  save->setDefault(true);
  auto* cancel = new QPushButton(QString::fromUtf8("Storno"), dialog);
  cancel->setObjectName("btnCancel");
  cancel->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return buttons;
}

void ShowFromStart(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  edit->setCursorPosition(0);
}

QString PlainToolTip(const QString& text) {
  // Text that Qt would not take for markup is returned unchanged, and only text that looks like
  // markup is escaped.
  if (!Qt::mightBeRichText(text)) return text;
  // Escaped inside markup, kept on one line as a plain tip would be.
  return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
