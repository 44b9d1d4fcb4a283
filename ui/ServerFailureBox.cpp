/*
 * Asks in a blocking message box what to do when the server cannot be reached: retry, change the
 * connection, or quit. The button clicked is turned into a `TServerStartChoice`.
 */
#include "ui/ServerFailureBox.h"

#include <QMessageBox>
#include <QPushButton>

#include "ui/QtNotifier.h"

TServerStartChoice AskServerUnreachable(QWidget* parent, const std::string& message) {
  QMessageBox box(parent);
  box.setWindowTitle(QString::fromUtf8("Chyba"));
  box.setIcon(QMessageBox::Critical);
  box.setTextFormat(Qt::PlainText);  // the server's reason is not markup
  box.setText(BreakableText(QString::fromStdString(message)));
  QPushButton* retry = box.addButton(QString::fromUtf8("&Zkusit znovu"), QMessageBox::AcceptRole);
  QPushButton* change = box.addButton(QString::fromUtf8("&Změnit připojení…"), QMessageBox::ActionRole);
  QPushButton* quit = box.addButton(QString::fromUtf8("&Ukončit"), QMessageBox::RejectRole);
  box.setDefaultButton(retry);
  // Escape answers Quit.
  box.setEscapeButton(quit);
  box.exec();
  if (box.clickedButton() == retry) return TServerStartChoice::Retry;
  if (box.clickedButton() == change) return TServerStartChoice::ChangeConnection;
  // Any outcome other than the two buttons above, including no clicked button at all, counts as
  // Quit.
  return TServerStartChoice::Quit;
}
