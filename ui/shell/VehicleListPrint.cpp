/*
 * Prints the rows the vehicle list currently shows, in its visible columns.
 * PrintVehicleListCommand runs the steps in a fixed order: ConfirmVehicleListPrint asks first when
 * a search text is set, AskPrinter lets the user choose the printer, then PrintVehicleList writes
 * a title and a table through a TGarvPrinter drawing on a Qt canvas, limited to the chosen page
 * range.
 */
#include "ui/shell/VehicleListPrint.h"

#include <QPrinter>

#include "shell/VehicleList.h"
#include "storage/Notifier.h"
#include "ui/common/QtPrintCanvas.h"

bool ConfirmVehicleListPrint(const TVehicleList& list) {
  // Only a non-empty search text triggers the question; with none, printing goes ahead without
  // asking.
  if (list.Filter().search.empty()) return true;
  return ShowMessage("Tisk", "Máte zapnutý filtr. Vytisknou se pouze zobrazené položky. Chcete pokračovat?",
                     TMsgIcon::Question, mbYesNo, TMsgAnswer::Yes) == TMsgAnswer::Yes;
}

void PrintVehicleList(const TVehicleList& list, QPrinter& printer, const QImage& printLogo, const QImage& pagePicture) {
  printer.setDocName(QString::fromUtf8("Seznam vozidel"));  // the job's name in the print queue
  TQtPrintCanvas canvas(printer, printLogo, pagePicture);
  // When PrintStarted returns false, nothing is printed and the function returns.
  if (!PrintStarted(canvas)) return;
  int first, last;
  ChosenPages(printer, first, last);
  TGarvPrinter p(canvas, "Seznam vozidel", first, last);
  canvas.SetFontSize(20);
  p.PrintLine("Seznam vozidel", true);
  canvas.SetFontSize(10);
  p.NewLine();
  p.NewLine();
  // The visible columns: hidden ones (width 0) are left out.
  std::vector<int> tags;
  std::vector<std::string> captions;
  for (const TVehicleColumn& c : list.Columns()) {
    if (c.width == 0) continue;
    tags.push_back(c.tag);
    captions.push_back(c.caption);
  }
  std::vector<std::vector<std::string>> rows;
  rows.reserve(list.Rows().size());
  for (const TVehicleRow& r : list.Rows()) {
    std::vector<std::string> cells;
    // The cells follow the order of `tags`, so each row lines up under `captions`.
    for (int tag : tags) cells.push_back(r.Value(tag));
    rows.push_back(std::move(cells));
  }
  p.PrintListView(captions, rows);
}

void PrintVehicleListCommand(const TVehicleList& list, QWidget* parent, const QImage& printLogo,
                             const QImage& pagePicture) {
  if (!ConfirmVehicleListPrint(list)) return;
  QPrinter& printer = ProgramPrinter();
  if (!AskPrinter(printer, parent)) return;
  PrintVehicleList(list, printer, printLogo, pagePicture);
}
