/*
 * Holds the questions asked when the server cannot be reached at start or when a save finds the
 * vehicle saved first by another seat. AskServerUnreachable turns the button clicked in a modal
 * box into a TServerStartChoice. AskReloadAfterConflict gives true only for "Načíst znovu".
 * ShowUnsavedChanges opens a window that is not modal. It shows the user's unsaved text read-only,
 * with a button that copies all of it to the clipboard, and it deletes itself when closed.
 */
#include "ui/common/ServerFailureBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QPushButton>

#include "storage/ServerTable.h"
#include "ui/common/QtNotifier.h"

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
  // Escape counts as a click on "Ukončit", so clickedButton() is `quit` in that case.
  box.setEscapeButton(quit);
  box.exec();
  if (box.clickedButton() == retry) return TServerStartChoice::Retry;
  if (box.clickedButton() == change) return TServerStartChoice::ChangeConnection;
  // Every outcome other than retry or change, including Escape, ends the program's start.
  return TServerStartChoice::Quit;
}

bool AskReloadAfterConflict(QWidget* parent, const std::string& vehicleTag) {
  QMessageBox box(parent);
  box.setWindowTitle(QString::fromUtf8("Upozornění"));
  box.setIcon(QMessageBox::Warning);
  box.setTextFormat(Qt::PlainText);
  // kVehicleChangedMessage is taken as UTF-8; the informative text below adds the vehicle tag and
  // the meaning of each button.
  box.setText(QString::fromUtf8(kVehicleChangedMessage));
  box.setInformativeText(QString::fromUtf8("Vaše změny vozidla %1 nebyly uloženy. „Načíst znovu“ zobrazí uložené "
                                           "záznamy a vedle nich vaše změny, abyste je mohli zkopírovat a zadat znovu. "
                                           "„Storno“ ponechá okno, jak je; uložit je půjde až po novém načtení.")
                             .arg(QString::fromStdString(vehicleTag)));
  QPushButton* reload = box.addButton(QString::fromUtf8("&Načíst znovu"), QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QString::fromUtf8("Storno"), QMessageBox::RejectRole);
  box.setDefaultButton(reload);
  box.setEscapeButton(cancel);
  box.exec();
  // Escape or the close button gives false.
  return box.clickedButton() == reload;
}

QWidget* ShowUnsavedChanges(QWidget* parent, const std::string& vehicleTag, const std::string& text) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName("unsavedChanges");
  // The dialog frees itself when closed. The pointer returned below is usable only until the user
  // closes the window.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QString::fromUtf8("Neuložené změny – %1").arg(QString::fromStdString(vehicleTag)));
  auto* layout = new QVBoxLayout(dialog);
  auto* intro = new QLabel(QString::fromUtf8("Tyto změny se neuložily, protože záznamy vozidla mezitím změnil jiný "
                                             "uživatel. Zkopírujte si je a zadejte znovu do načtených záznamů."),
                           dialog);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  auto* memo = new QPlainTextEdit(dialog);
  memo->setReadOnly(true);
  memo->setPlainText(QString::fromStdString(text));
  layout->addWidget(memo);
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* copy = buttons->addButton(QString::fromUtf8("&Kopírovat vše"), QDialogButtonBox::ActionRole);
  QPushButton* close = buttons->addButton(QString::fromUtf8("Zavřít"), QDialogButtonBox::RejectRole);
  // With `memo` as the context object, the connection goes away together with the text field.
  QObject::connect(copy, &QPushButton::clicked, memo,
                   [memo] { QApplication::clipboard()->setText(memo->toPlainText()); });
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
  layout->addWidget(buttons);
  dialog->resize(640, 480);
  // show(), not exec(), so the function returns at once and the records window stays editable
  // beside the dialog.
  dialog->show();
  return dialog;
}
