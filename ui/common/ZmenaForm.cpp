/*
 * Shows a plain-text dialog that has only OK. Text goes in through ToMemoText and comes back out
 * through FromMemoText, so callers get the converted text however the window was closed.
 * EditAdditionalInfo stores the result in the vehicle's comments only when it differs from them.
 * The EditPlainText overloads return the text for other windows.
 */
#include "ui/common/ZmenaForm.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "servicebook/CarInfo.h"
#include "ui/common/MemoText.h"

TZmenaForm::TZmenaForm(const std::string& title, const std::string& text, bool readOnly, QWidget* parent)
    : QDialog(parent) {
  setObjectName("ZmenaForm");
  setWindowTitle(QString::fromStdString(title));
  auto* layout = new QVBoxLayout(this);
  memo_ = new QPlainTextEdit(ToMemoText(text), this);
  memo_->setObjectName("Memo");
  memo_->setReadOnly(readOnly);
  memo_->setTabChangesFocus(true);
  layout->addWidget(memo_, 1);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  resize(520, 400);
}

std::string TZmenaForm::Text() const { return FromMemoText(memo_->toPlainText()); }

bool EditAdditionalInfo(Tautomobil& vehicle, const std::string& addvehinfo, QWidget* parent) {
  TZmenaForm form("Dodatečné informace", AdditionalInfoText(vehicle, addvehinfo), false, parent);
  // The result of exec() is ignored, so Escape and the title-bar close also keep the edits.
  form.exec();
  const std::string text = form.Text();
  // When the comments were empty and the window started with the addvehinfo text, closing it
  // unchanged still stores that text and gives true.
  if (text == vehicle.comments) return false;
  vehicle.comments = text;
  return true;
}

std::string EditPlainText(const std::string& title, const std::string& text, bool readOnly, QWidget* parent) {
  TZmenaForm form(title, text, readOnly, parent);
  form.exec();
  return form.Text();
}

std::string EditPlainText(const std::string& title, const std::vector<std::string>& lines, bool readOnly,
                          QWidget* parent) {
  std::string text;
  // Lines are joined with no break at the end. For example, {"a", "b"} becomes "a\r\nb", and an
  // empty vector gives "".
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return EditPlainText(title, text, readOnly, parent);
}
