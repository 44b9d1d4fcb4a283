/*
 * Shows core messages as QMessageBox windows. Show falls back to the console when no application
 * exists, shows the box directly on the GUI thread, and from any other thread runs it on the GUI
 * thread and blocks until it is answered. The kButtons table links each flag bit to a Qt button,
 * an answer and a Czech caption; it is used both to build the box and to read back the click.
 */
#include "ui/common/QtNotifier.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>

namespace {

struct TButtonInfo {
  unsigned bit;
  QMessageBox::StandardButton standard;
  TMsgAnswer answer;
  const char* caption;
};

const TButtonInfo kButtons[] = {
    {mbYes, QMessageBox::Yes, TMsgAnswer::Yes, "&Ano"},
    {mbNo, QMessageBox::No, TMsgAnswer::No, "&Ne"},
    {mbOK, QMessageBox::Ok, TMsgAnswer::Ok, "OK"},
    {mbCancel, QMessageBox::Cancel, TMsgAnswer::Cancel, "Storno"},
    {mbAbort, QMessageBox::Abort, TMsgAnswer::Abort, "&Přerušit"},
    {mbRetry, QMessageBox::Retry, TMsgAnswer::Retry, "&Opakovat"},
    {mbIgnore, QMessageBox::Ignore, TMsgAnswer::Ignore, "&Ignorovat"},
};

QMessageBox::Icon ToQtIcon(TMsgIcon icon) {
  switch (icon) {
    case TMsgIcon::Information: return QMessageBox::Information;
    case TMsgIcon::Warning: return QMessageBox::Warning;
    case TMsgIcon::Error: return QMessageBox::Critical;
    case TMsgIcon::Question: return QMessageBox::Question;
    case TMsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

TMsgAnswer ShowOnGuiThread(QWidget* parent, const TMessageBox& message) {
  QMessageBox box(ToQtIcon(message.icon), QString::fromStdString(message.caption),
                  BreakableText(QString::fromStdString(message.text)), QMessageBox::NoButton, parent);
  // Messages carry names, addresses and file names typed or received: shown
  // as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
  for (const TButtonInfo& b : kButtons) {
    // Buttons are added in table order, whatever order the flags were given in.
    if (!(message.buttons & b.bit)) continue;
    QPushButton* button = box.addButton(b.standard);
    button->setText(QString::fromUtf8(b.caption));
    if (b.answer == message.defaultAnswer) box.setDefaultButton(button);
  }
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  QMessageBox::StandardButton standard = clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
  for (const TButtonInfo& b : kButtons)
    if (b.standard == standard) return b.answer;
  // Closed with Escape or the window's close button.
  if (message.buttons & mbCancel) return TMsgAnswer::Cancel;
  if (message.buttons & mbNo) return TMsgAnswer::No;
  return TMsgAnswer::Ok;
}

}  // namespace

QString BreakableText(const QString& text) {
  constexpr int kLongRun = 40;
  const QString separators = QStringLiteral("/\\_-.,;:");
  QString out;
  out.reserve(text.size() + text.size() / 8);
  // Whitespace is copied as it is; each run of other characters is copied whole when it is at most
  // 40 characters long.
  for (qsizetype i = 0; i < text.size();) {
    if (text[i].isSpace()) {
      out += text[i++];
      continue;
    }
    qsizetype end = i;
    while (end < text.size() && !text[end].isSpace()) ++end;
    if (end - i <= kLongRun) {
      out += QStringView(text).mid(i, end - i);
    } else {
      int sinceBreak = 0;
      for (qsizetype k = i; k < end; ++k) {
        const QChar c = text[k];
        out += c;
        ++sinceBreak;
        const bool last = k + 1 == end;
        // No break follows the run's last character, where a blank or the end already allows
        // wrapping, nor a high surrogate, which would split a surrogate pair. Example: a 90-letter
        // word with no separators gets a U+200B after characters 40 and 80.
        if (!last && !c.isHighSurrogate() && (separators.contains(c) || sinceBreak >= kLongRun)) {
          out += QChar(0x200B);
          sinceBreak = 0;
        }
      }
    }
    i = end;
  }
  return out;
}

TMsgAnswer TQtNotifier::Show(const TMessageBox& message) {
  if (!qApp) return TConsoleNotifier().Show(message);
  if (QThread::currentThread() == qApp->thread()) return ShowOnGuiThread(parent_, message);
  TMsgAnswer answer = TMsgAnswer::None;
  // BlockingQueuedConnection waits until the lambda has run, so the answer and message it refers
  // to still exist when it runs.
  QMetaObject::invokeMethod(qApp, [&] { answer = ShowOnGuiThread(parent_, message); },
                            Qt::BlockingQueuedConnection);
  return answer;
}
