/*
 * Converts line breaks between CR LF and Qt's LF; CR LF is replaced before a lone CR, so it yields
 * one LF, not two.
 */
#include "ui/common/MemoText.h"

QString ToMemoText(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

std::string FromMemoText(const QString& text) {
  QString s = text;
  s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return s.toStdString();
}
