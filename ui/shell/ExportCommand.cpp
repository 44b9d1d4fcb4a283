/*
 * Runs the database export behind a window-modal progress dialog, taking the given folder or
 * asking for one, and turns both a failed result and a thrown exception into the same error
 * message.
 */
#include "ui/shell/ExportCommand.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>

#include "settings/Desktop.h"
#include "shell/DatabaseExport.h"
#include "storage/Notifier.h"

bool RunDatabaseExport(TStoreSet& stores, const TVatSettings& vat, QWidget* parent, const std::string& given) {
  const std::string folder =
      given.empty() ? GetDesktop().AskFolder("Zvolte cílovou složku pro export", QDir::homePath().toStdString()) : given;
  // An empty folder ends the command before anything is exported.
  if (folder.empty()) return false;

  QProgressDialog progress(QString::fromUtf8("Exportuji databázi..."), QString(), 0, 1000, parent);
  progress.setWindowTitle(QString::fromUtf8("Export"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(300);
  TDatabaseExportResult r;
  try {
    r = ExportDatabase(stores, folder, vat, [&progress](long long done, long long total) {
      // Scales to the dialog's 0–1000 range: 3 of 4 done gives 750; a total of 0 shows 0 instead
      // of dividing by zero, and processEvents keeps the dialog painted.
      progress.setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
      QApplication::processEvents();
    });
  } catch (const std::exception& e) {
    r.ok = false;
    r.error = e.what();
  }
  progress.reset();
  if (!r.ok) {
    ShowMessage("Chyba", r.error, TMsgIcon::Error);
    return false;
  }
  ShowMessage("Hotovo", ExportDoneText(folder), TMsgIcon::Information);
  return true;
}
