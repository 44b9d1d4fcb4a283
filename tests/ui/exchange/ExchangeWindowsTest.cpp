/*
 * Tests several exchange and printing windows: the chooser of changes from a data file, plain-text
 * message boxes and the e-mail editor. It also covers the wait window for web requests, printing
 * the service book, and the progress window for applying exchange changes. Modal windows are
 * driven by zero-timer callbacks queued before the call that opens them. Each callback runs inside
 * the window's loop and ends it by applying, sending or rejecting. Each test calls TestApplication
 * first so a QApplication exists.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include "exchange/ExchangeChanges.h"
#include "settings/Config.h"
#include "storage/DateTime.h"
#include "tests/support/PdfText.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"
#include "tests/ui/TestApplication.h"
#include "ui/common/QtNotifier.h"
#include "ui/exchange/BrowserProgress.h"
#include "ui/exchange/CgarvFileForm.h"
#include "ui/exchange/EmailEditor.h"
#include "ui/exchange/WebServiceUi.h"
#include "ui/servicebook/ServiceBookCommands.h"

namespace {

// Builds one changed record with a one-line diff and two identical new vehicles. It then gives
// each list one tick per entry: ticked for the new-contact, new-vehicle and new-record lists,
// unticked for the rest. The changed record therefore starts unticked.
TExchangeChanges SomeChanges() {
  TExchangeChanges c;
  TChangedRecord changed;
  Tzaznam record;
  InitRecord(record, -1, kKindDone);
  changed.record = record;
  changed.record.db.km = 120500;
  changed.record.db.date = EncodeDate(2026, 3, 14);
  changed.Diff = "KM: 120000 -> 120500";
  c.changedRecords.push_back(changed);
  TNewVehicle vehicle;
  InitVehicle(vehicle.vehicle);
  vehicle.vehicle.tag = "1B2 3456";
  vehicle.vehicle.manufacturer = "Škoda";
  vehicle.vehicle.model = "Octavia";
  c.newVehicles.push_back(vehicle);
  c.newVehicles.push_back(vehicle);
  for (int list = 0; list < kExchangeListCount; ++list) {
    const bool isNew = list == kNewContacts || list == kNewVehicles || list == kNewRecords;
    c.ticks[static_cast<size_t>(list)].assign(c.Size(list), isNew);
  }
  return c;
}

}  // namespace

TEST(CgarvFileWindow, ListsTicksAndDetails) {
  TestApplication();
  TfCgarvFile form;
  TExchangeChanges changes = SomeChanges();
  QString shownDetail;
  // Using the form as the timer's context ties the callback to the window; it runs once Choose has
  // shown the window modally.
  QTimer::singleShot(0, &form, [&] {
    QListWidget* changed = form.List(kChangedRecords);
    QListWidget* vehicles = form.List(kNewVehicles);
    EXPECT_EQ(changed->objectName(), "lvChangedRecords");
    ASSERT_EQ(changed->count(), 1);
    EXPECT_EQ(changed->item(0)->text().toStdString(),
              "Změnit záznam \"120500 @ 14.03.2026\" (KM: 120000 -> 120500)");
    EXPECT_EQ(changed->item(0)->checkState(), Qt::Unchecked);
    ASSERT_EQ(vehicles->count(), 2);
    EXPECT_EQ(vehicles->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form.List(kNewContacts)->count(), 0);
    // Selecting an item shows its caption in full.
    changed->setCurrentRow(-1);
    changed->setCurrentRow(0);
    shownDetail = form.Description()->toPlainText();
    changed->item(0)->setCheckState(Qt::Checked);
    vehicles->item(1)->setCheckState(Qt::Unchecked);
    // Apply ends Choose with true and writes the list ticks back into changes.
    form.ApplyButton()->click();
  });
  ASSERT_TRUE(form.Choose(changes));
  EXPECT_EQ(shownDetail.toStdString(), "Změnit záznam \"120500 @ 14.03.2026\" (KM: 120000 -> 120500)");
  // The changed record, ticked by hand, now reads true; the second vehicle, unticked, reads false.
  EXPECT_EQ(changes.ticks[kChangedRecords], std::vector<bool>{true});
  EXPECT_EQ(changes.ticks[kNewVehicles], (std::vector<bool>{true, false}));

  // Storno leaves the ticks as they were; the lists are filled anew.
  TExchangeChanges again = SomeChanges();
  // With fresh changes, vehicle 1 is ticked again: the lists come from the ticks passed in, not
  // from the last session.
  QTimer::singleShot(0, &form, [&] {
    EXPECT_EQ(form.List(kNewVehicles)->item(1)->checkState(), Qt::Checked);
    form.List(kNewVehicles)->item(0)->setCheckState(Qt::Unchecked);
    form.reject();
  });
  // Rejecting returns false, and the unticked first vehicle is not written back.
  EXPECT_FALSE(form.Choose(again));
  EXPECT_EQ(again.ticks[kNewVehicles], (std::vector<bool>{true, true}));
}

TEST(CgarvFileWindow, AnItemIsOneLineTheDetailsKeepTheBreaks) {
  TestApplication();
  TfCgarvFile form;
  TExchangeChanges changes = SomeChanges();
  // The diff mixes CRLF and LF breaks. The list item joins its lines with commas, while the detail
  // pane keeps each one as a line break.
  changes.changedRecords[0].Diff = "Materiál: Olej\r\nStěrače -> Olej\r\nStěrače\r\nFiltr\nKlín";
  QString item, detail;
  QTimer::singleShot(0, &form, [&] {
    QListWidget* changed = form.List(kChangedRecords);
    changed->setCurrentRow(-1);
    changed->setCurrentRow(0);
    item = changed->item(0)->text();
    detail = form.Description()->toPlainText();
    form.reject();
  });
  form.Choose(changes);
  EXPECT_EQ(item.toStdString(), "Změnit záznam \"120500 @ 14.03.2026\" (Materiál: Olej, Stěrače -> Olej, Stěrače, "
                                "Filtr, Klín)");
  EXPECT_EQ(detail.toStdString(), "Změnit záznam \"120500 @ 14.03.2026\" (Materiál: Olej\nStěrače -> Olej\nStěrače\n"
                                  "Filtr\nKlín)");
}

// A file name holding markup must appear literally, so the box must use plain text and show the
// tags as written.
TEST(MessageBoxes, ReceivedNamesAreShownAsTheyAreNotAsMarkup) {
  TestApplication();
  TQtNotifier notifier;
  Qt::TextFormat format = Qt::RichText;
  QString shown;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        format = box->textFormat();
        shown = box->text();
        box->accept();
      }
  });
  // Show returns only after the queued callback has accepted the box.
  notifier.Show(TMessageBox{"Chyba", "Soubor \"<b>a</b>.cgarv\" nelze přečíst.", TMsgIcon::Error});
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(shown.toStdString(), "Soubor \"<b>a</b>.cgarv\" nelze přečíst.");
}

TEST(EmailEditorWindow, SendReturnsTheEditedMessageCancelKeepsIt) {
  TestApplication();
  TfEmailEditor editor;
  std::string address = "jan@example.cz", subject = "Servis", body = "Dobrý den,\r\nřádek";
  TRecordingNotifier notifier;
  QTimer::singleShot(0, &editor, [&] {
    EXPECT_EQ(editor.windowTitle().toStdString(), "E-mail");
    // The body's CRLF breaks are shown as plain line breaks.
    EXPECT_EQ(editor.Text()->toPlainText().toStdString(), "Dobrý den,\nřádek");
    // Without a recipient the window stays open and says why.
    editor.Address()->setText("  ");
    editor.SendButton()->click();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{"Zadejte adresu příjemce."});
    editor.Address()->setText("jan@example.cz");
    editor.Subject()->setText("Servis vozu");
    editor.Text()->appendPlainText("další");
    editor.SendButton()->click();
  });
  // Edit returns true on send and writes the subject and body back, with breaks turned into CRLF
  // again. The appended line follows as its own CRLF-separated line.
  ASSERT_TRUE(editor.Edit(address, subject, body));
  EXPECT_EQ(subject, "Servis vozu");
  EXPECT_EQ(body, "Dobrý den,\r\nřádek\r\ndalší");

  QTimer::singleShot(0, &editor, [&] {
    editor.Address()->setText("jiny@example.cz");
    editor.reject();
  });
  // Cancel returns false and leaves the caller's address as it was.
  EXPECT_FALSE(editor.Edit(address, subject, body));
  EXPECT_EQ(address, "jan@example.cz");
}

TEST(BrowserProgressWindow, ShowsTheActivityWhileARequestWaits) {
  TestApplication();
  TQtWebServiceUi ui;
  QWidget parent;
  ui.SetParent(&parent);
  // ShowProgress makes the wait window a child of the set parent, which is how findChild finds it.
  ui.ShowProgress("Odesílám soubor...");
  auto* progress = parent.findChild<TfBrowserProgress*>();
  ASSERT_TRUE(progress);
  EXPECT_TRUE(progress->isVisible());
  EXPECT_EQ(progress->windowTitle().toStdString(), "Informace");
  EXPECT_EQ(progress->Activity().toStdString(), "Odesílám soubor...");
  EXPECT_FALSE(progress->close());  // stays until the request ends
  ui.ProcessEvents();
  // HideProgress hides the window that close could not dismiss.
  ui.HideProgress();
  EXPECT_FALSE(progress->isVisible());
}

TEST(ServiceBookPrint, PrintsTheBookToPdf) {
  TestApplication();
  TRecordingNotifier notifier;
  TTestFileSystems fs;
  // Config is global. Defaults are loaded and the motto is set before printing, then defaults are
  // restored at the end so later tests see them.
  LoadDefaults(Config());
  Config().motto = "Spolehlivě a včas";
  ApplyConfig(Config());
  Tautomobil v;
  InitVehicle(v);
  v.tag = "1B2 3456";
  v.manufacturer = "Škoda";
  v.model = "Octavia";
  TContactRecord owner;
  InitContactDefault(owner);
  owner.surname = "Řehoř";
  AZaznamy records(1);
  InitRecord(records[0], 1, kKindDone);
  records[0].db.priceWrk = 1000;
  records[0].db.priceMat = 500;
  records[0].description = "Výměna oleje";
  TServiceBookView view;
  view.vehicle = &v;
  view.owner = &owner;
  view.records = &records;
  view.rowOrder = {0};
  view.selected = 0;

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const std::string pdf = fs.dir / "book.pdf";
  printer.setOutputFileName(QString::fromStdString(pdf));
  // PrintServiceBookTo draws straight to the given printer, here a PDF file, with no dialog. The
  // PDF's text is then searched for the vehicle, owner and record lines, the footer and the motto.
  PrintServiceBookTo(printer, view, false, QImage(), QImage());
  const std::string text = PdfText(pdf);
  for (const char* expected : {"Záznamy vozidla", "1B2 3456", "Řehoř", "Škoda Octavia", "Výměna oleje",
                               "Nelze použít jako daňový doklad.", "Spolehlivě a včas"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // A clean print shows no messages.
  EXPECT_TRUE(notifier.shown.empty());
  LoadDefaults(Config());
  ApplyConfig(Config());
}

// The printer and its settings chosen for one print-out are there for the
// next: the command does not start from a new printer each time.
TEST(ServiceBookPrint, ThePrinterChoiceIsKeptBetweenPrintOuts) {
  TestApplication();
  Tautomobil v;
  InitVehicle(v);
  AZaznamy records(1);
  InitRecord(records[0], 1, kKindDone);
  TContactRecord owner;
  InitContactDefault(owner);
  TServiceBookView view;
  view.vehicle = &v;
  view.owner = &owner;
  view.records = &records;
  view.rowOrder = {0};
  view.selected = 0;
  std::vector<QPrinter*> printers;
  std::vector<int> copies;
  // Queues a callback for the print dialog the command opens. It records the dialog's printer and
  // its copy count, sets a new count when asked, and cancels.
  auto answer = [&](int setCopies) {
    QTimer::singleShot(0, [&, setCopies] {
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      printers.push_back(dialog->printer());
      copies.push_back(dialog->printer()->copyCount());
      if (setCopies > 0) dialog->printer()->setCopyCount(setCopies);
      dialog->reject();  // cancelled: nothing printed
    });
  };
  answer(3);
  PrintServiceBookCommand(nullptr, view, true, QImage(), QImage());
  answer(0);
  PrintServiceBookCommand(nullptr, view, false, QImage(), QImage());
  ASSERT_EQ(printers.size(), 2u);
  // Both dialogs got the same printer object, and the copy count set in the first one is seen by
  // the second.
  EXPECT_EQ(printers[0], printers[1]);
  EXPECT_EQ(copies[1], 3);
}

TEST(ExchangeApplyProgressWindow, StornoStopsTheWritingAndTheWindowGoesAtTheEnd) {
  TestApplication();
  TExchangeApplyProgress progress(nullptr);
  EXPECT_EQ(progress.Dialog(), nullptr);  // nothing before the first change
  // The first Step creates the dialog with its fixed label.
  EXPECT_TRUE(progress.Step(0, 100));
  ASSERT_NE(progress.Dialog(), nullptr);
  EXPECT_EQ(progress.Dialog()->labelText().toStdString(), "Přenáším změny do databáze…");
  EXPECT_TRUE(progress.Step(1, 100));
  // Cancelling makes the next Step return false so the caller stops writing. A Step at the total
  // removes the dialog.
  progress.Dialog()->cancel();
  EXPECT_FALSE(progress.Step(2, 100));
  EXPECT_TRUE(progress.Step(100, 100));
  EXPECT_EQ(progress.Dialog(), nullptr);
}
