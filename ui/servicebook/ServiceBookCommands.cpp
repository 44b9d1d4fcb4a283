/*
 * Runs the records window's print-out, data-file saving and sending, and wires them into
 * TRecordWindowServices as lambdas. Printing goes from the printer dialog through a Qt canvas to
 * the core's PrintServiceBook. Sending and saving first ask which of the owner and vehicle details
 * go along, then hand the choice on in that order.
 */
#include "ui/servicebook/ServiceBookCommands.h"

#include <QPrintDialog>
#include <QPrinter>

#include "documents/PagePrinter.h"
#include "exchange/IdentityHash.h"
#include "exchange/SendRecords.h"
#include "exchange/WebService.h"
#include "settings/Config.h"
#include "settings/Desktop.h"
#include "storage/Notifier.h"
#include "ui/common/QtPrintCanvas.h"
#include "ui/common/SelectItems.h"

namespace {

const char* const kJobTitle = "Záznamy vozidla";

}  // namespace

void PrintServiceBookTo(QPrinter& printer, const TServiceBookView& view, bool selectedOnly, const QImage& printLogo,
                        const QImage& pagePicture) {
  printer.setDocName(QString::fromUtf8(kJobTitle));
  TQtPrintCanvas canvas(printer, printLogo, pagePicture);
  if (!canvas.IsActive()) {
    ShowMessage("Chyba", "Tisk se nepodařilo zahájit.", TMsgIcon::Error);
    return;
  }
  // With no page range chosen, pages 1 to 999 go to the page printer; a range set in the dialog
  // replaces them.
  int first = 1, last = 999;
  if (printer.printRange() == QPrinter::PageRange) {
    first = printer.fromPage();
    last = printer.toPage();
  }
  TGarvPrinter p(canvas, kJobTitle, first, last);
  PrintServiceBook(p, canvas, view, selectedOnly, Config());
}

void PrintServiceBookCommand(QWidget* parent, const TServiceBookView& view, bool selectedOnly,
                             const QImage& printLogo, const QImage& pagePicture) {
  // The program's printer: the user's choice stays for the next print-out.
  QPrinter& printer = ProgramPrinter();
  if (!AskPrinter(printer, parent)) return;
  PrintServiceBookTo(printer, view, selectedOnly, printLogo, pagePicture);
}

void SendRecordCommand(QWidget* parent, const TServiceBookView& view, TSendWay way) {
  // Both items start ticked; marks[0] answers the first item and marks[1] the second, and they are
  // passed on in that order.
  std::vector<bool> marks = {true, true};
  if (!SelectItems("Odeslat záznam e-mailem", "Přiložit informace o:", {"Majiteli", "Vozidle"}, marks, parent))
    return;
  // Without a server of our own the upload could only fail.
  const bool web = way == TSendWay::WebService || (way == TSendWay::Default && WebServiceConfigured(Config()));
  // An explicit web-service choice always uploads; Default uploads only when a web service is
  // configured; any other way mails the file as an attachment.
  if (web) SendRecordToOwner(view, marks[0], marks[1], WebService(), Config());
  else MailRecordAsAttachment(view, marks[0], marks[1], Config());
}

void SaveExchangeFileCommand(QWidget* parent, const TServiceBookView& view, bool allRecords) {
  // The file name is built from the vehicle, so without a vehicle nothing is asked or saved.
  if (!view.vehicle) return;
  std::vector<bool> marks = {true, true};
  if (!SelectItems("Uložit datový soubor", "Přiložit informace o:", {"Majiteli", "Vozidle"}, marks, parent)) return;
  std::string path = GetDesktop().AskSaveFile("Uložit datový soubor", "Datové soubory Garvel (*.cgarv)",
                                              ExchangeFileName(*view.vehicle));
  if (path.empty()) return;
  const std::string extension = ".cgarv";
  // The extension is added unless the path already ends in exactly ".cgarv"; the test is
  // case-sensitive, so "car.CGARV" becomes "car.CGARV.cgarv".
  if (path.size() < extension.size() || path.compare(path.size() - extension.size(), extension.size(), extension) != 0)
    path += extension;
  // The message appears only on success; a failed save shows nothing here.
  if (SaveRecordsFile(view, allRecords, marks[0], marks[1], path))
    ShowMessage("Informace", "Datový soubor byl uložen do \"" + path + "\".", TMsgIcon::Information);
}

void AddServiceBookServices(TRecordWindowServices& s, std::function<QImage()> printLogo,
                            std::function<QImage()> pagePicture) {
  // The captured functions are called at each print-out, and an empty function gives an empty
  // picture.
  s.printRecords = [printLogo, pagePicture](QWidget* parent, const TRecordWindowView& view, bool selectedOnly) {
    PrintServiceBookCommand(parent, view, selectedOnly, printLogo ? printLogo() : QImage(),
                            pagePicture ? pagePicture() : QImage());
  };
  s.saveAsText = [](QWidget*, const TRecordWindowView& view) { ExportServiceBookText(view, Config()); };
  s.sendRecord = [](QWidget* parent, const TRecordWindowView& view, TSendWay way) {
    SendRecordCommand(parent, view, way);
  };
  s.saveExchangeFile = [](QWidget* parent, const TRecordWindowView& view, bool allRecords) {
    SaveExchangeFileCommand(parent, view, allRecords);
  };
}
