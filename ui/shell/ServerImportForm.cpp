/*
 * Copies a data folder's stores into a server database from a dialog that keeps the login it was
 * given and lets the user change it through TServerConnectionForm. btnStartClick runs the whole
 * transfer inside the click, on the window's thread, handing ImportFolderToServer a report whose
 * hooks append to the log, move the bar and return the cancel flag that reject sets. running_
 * marks the transfer: it turns the close button into "Storno" and makes a second start do nothing.
 * RunServerImportWindow opens the dialog over the program's own folder and changes the settings
 * only after a successful transfer with the switch checked.
 */
#include "ui/shell/ServerImportForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "settings/Config.h"
#include "shell/ServerStart.h"
#include "shell/ServerTransfer.h"
#include "storage/FileSystemSetup.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/ServerConnection.h"
#include "ui/common/RepaintPump.h"
#include "ui/common/SlotGuard.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TfServerImport::TfServerImport(const std::string& ownFolder, const TServerLogin& login, TConnectionTester tester,
                               QWidget* parent)
    : QDialog(parent), ownFolder_(ownFolder), login_(login), tester_(std::move(tester)) {
  setWindowTitle(QString::fromUtf8("Převést data na server"));
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(QString::fromUtf8(
                               "Převede vozidla, záznamy, zákazníky a katalog z datové složky do prázdné databáze na "
                               "serveru PostgreSQL. Dokumenty, přílohy a šablony zůstávají soubory ve složce. Data ve "
                               "složce se nemění."),
                           this);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  auto* form = new QFormLayout;
  folder_ = new QLineEdit(Q(ownFolder_), this);
  auto* choose = new QPushButton(QString::fromUtf8("&Vybrat…"), this);
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(folder_, 1);
  folderRow->addWidget(choose);
  auto* folderLabel = new QLabel(QString::fromUtf8("&Datová složka:"), this);
  folderLabel->setBuddy(folder_);
  form->addRow(folderLabel, folderRow);
  server_ = new QLabel(this);
  server_->setTextFormat(Qt::PlainText);
  connection_ = new QPushButton(QString::fromUtf8("&Připojení…"), this);
  auto* serverRow = new QHBoxLayout;
  serverRow->addWidget(server_, 1);
  serverRow->addWidget(connection_);
  form->addRow(QString::fromUtf8("Server:"), serverRow);
  layout->addLayout(form);
  bar_ = new QProgressBar(this);
  // The bar counts in thousandths, so a fraction reported by the transfer maps straight onto a
  // value.
  bar_->setRange(0, 1000);
  bar_->setValue(0);
  layout->addWidget(bar_);
  log_ = new QPlainTextEdit(this);
  log_->setReadOnly(true);
  layout->addWidget(log_, 1);
  switch_ = new QCheckBox(QString::fromUtf8("Po převodu pracovat s daty na serveru (od příštího spuštění)"), this);
  switch_->setChecked(true);
  layout->addWidget(switch_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  start_ = new QPushButton(QString::fromUtf8("Př&evést"), this);
  start_->setDefault(true);
  close_ = new QPushButton(QString::fromUtf8("Zavřít"), this);
  buttons->addWidget(start_);
  buttons->addWidget(close_);
  layout->addLayout(buttons);

  connect(choose, &QPushButton::clicked, this, [this] {
    const QString dir = QFileDialog::getExistingDirectory(this, QString::fromUtf8("Datová složka"), folder_->text());
    if (!dir.isEmpty()) folder_->setText(dir);
  });
  connect(connection_, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnConnectionClick(); }); });
  connect(start_, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnStartClick(); }); });
  connect(close_, &QPushButton::clicked, this, &TfServerImport::reject);
  ShowServer();
  resize(640, 480);
}

// A login is shown by its display name only when ServerLoginProblem finds nothing wrong with it;
// otherwise the label sends the user to the connection dialog.
void TfServerImport::ShowServer() {
  const bool set = ServerLoginProblem(login_).empty();
  server_->setText(set ? Q(ServerDisplayName(login_)) : QString::fromUtf8("nezadán – klepněte na „Připojení…“"));
}

void TfServerImport::btnConnectionClick() {
  TServerConnectionForm form(tester_, this);
  form.initialize(TStoreEngine::Server, login_);
  form.HideEngineChoice();  // here it is only the way to the server
  if (form.exec() != QDialog::Accepted) return;
  // The engine choice was hidden and forced to the server, so the engine that save returns is not
  // used; only the login is kept, and only when the dialog was accepted.
  TStoreEngine engine;
  form.save(engine, login_);
  ShowServer();
}

void TfServerImport::reject() {
  if (running_) {
    cancel_ = true;  // the transfer stops and undoes itself; the window stays to say so
    return;
  }
  QDialog::reject();
}

void TfServerImport::btnStartClick() {
  if (running_) return;
  // Checked here as well because the login given to the constructor may never have passed through
  // the connection dialog.
  if (const std::string problem = ServerLoginProblem(login_); !problem.empty()) {
    ShowError(problem + " Zadejte připojení k serveru.");
    return;
  }
  const std::string folder = folder_->text().trimmed().toStdString();
  std::error_code ec;
  // The error_code overload does not throw: a folder that cannot be examined counts as missing.
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
    ShowError("Složka \"" + folder + "\" neexistuje.");
    return;
  }
  // The folder the program itself has open: its locks are ours.
  const bool own = !ownFolder_.empty() && std::filesystem::equivalent(folder, ownFolder_, ec);
  // From here until the result is in, running_ turns Esc, the close box and the "Storno" button
  // into setting cancel_ instead of closing, and makes a second start return at once.
  running_ = true;
  cancel_ = false;
  start_->setEnabled(false);
  connection_->setEnabled(false);
  close_->setText(QString::fromUtf8("Storno"));
  log_->clear();
  bar_->setValue(0);
  // The pump is called from every report hook, so the window gets its turn while the transfer
  // holds this thread.
  TRepaintPump pump;
  TTransferReport report;
  report.log = [&](const std::string& line) {
    log_->appendPlainText(Q(line));
    pump(true);
  };
  report.progress = [&](double fraction) {
    // For example a fraction of 0.4567 becomes 456 of the bar's 1000.
    bar_->setValue(static_cast<int>(fraction * 1000));
    pump(false);
  };
  // The transfer polls this hook; it answers true once reject has set cancel_.
  report.cancelled = [&] {
    pump(false);
    return cancel_;
  };
  TTransferResult result;
  report.log("Připojuji se k serveru " + ServerDisplayName(login_) + "…");
  try {
    TServerConnection connection(ConnInfoText(login_, true));
    // own, computed above with std::filesystem::equivalent, compares the folders on disk, so two
    // spellings of the same path both count as own; with ownFolder_ empty no folder does, and the
    // short-circuit keeps equivalent from being asked about an empty path. A connection that
    // cannot be made throws, and its message ends in result.error like any other failure.
    result = ImportFolderToServer(folder, connection, report, own);
  } catch (const std::exception& e) {
    result.error = e.what();
  }
  running_ = false;
  start_->setEnabled(true);
  connection_->setEnabled(true);
  close_->setText(QString::fromUtf8("Zavřít"));
  // A cancelled transfer is written to the log but shows no message box, since the user asked for
  // it.
  if (!result.ok) {
    log_->appendPlainText(Q(result.error));
    LogError("Převod dat na server: " + result.error, false);
    if (!result.cancelled) ShowMessage("Chyba", result.error, TMsgIcon::Error);
    return;
  }
  bar_->setValue(1000);
  const std::string done = "Data byla převedena na server " + ServerDisplayName(login_) + " (záznamů: " +
                           DotInteger(result.records) + ", textů: " + DotInteger(result.texts) + ").";
  log_->appendPlainText(Q(done));
  LogTrace(1, "Stores imported to the server " + ServerDisplayName(login_));
  // Read only after success, so a failed or cancelled transfer never asks for the switch.
  switchRequested_ = switch_->isChecked();
  ShowMessage("Hotovo", done + (switchRequested_ ? "\n\nOd příštího spuštění pracuje tato datová složka s daty na serveru. Do té doby "
                                                     "nelze data v programu měnit; spusťte ho proto znovu." : ""),
              TMsgIcon::Information);
  accept();
}

// The folder is the one holding db_cars.dat in the program's virtual file system. It is offered as
// the source and as own only while the program works on files; on a server it is passed as empty.
bool RunServerImportWindow(QWidget* parent) {
  TConfig& c = Config();
  const std::string ownFolder =
      std::filesystem::path(GetVirtualFS().GetRealPath("db_cars.dat")).parent_path().string();
  TfServerImport window(c.engine == TStoreEngine::Files ? ownFolder : "", c.server, TryServerConnection, parent);
  // Closing without a transfer, a failed transfer and a successful one with the box unchecked all
  // leave the settings untouched.
  if (window.exec() != QDialog::Accepted || !window.SwitchRequested()) return false;
  c.engine = TStoreEngine::Server;
  c.server = window.Login();
  if (!SaveConfig(c)) {
    ShowError("Nastavení se nepodařilo uložit.");
    return false;
  }
  return true;
}
