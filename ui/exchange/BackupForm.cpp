/*
 * Runs the backup window and its progress window. TfBackup shows the target folder and the entries
 * of the backup log. Its button runs RunFullBackup synchronously, through a TBackupReport whose
 * callbacks write to TfCompression, let the windows repaint, and poll TfCompression's cancel flag.
 * Only a successful run stores the folder in setup_ and accepts the window. RunBackupWindow keeps
 * one static window and copies the folder back to its caller; RunProgramBackup builds the setup
 * from the settings and the virtual file system and writes both settings back after a success.
 */
#include "ui/exchange/BackupForm.h"

#include <QApplication>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "exchange/BackupLog.h"
#include "exchange/BackupRun.h"
#include "settings/Config.h"
#include "settings/Desktop.h"
#include "storage/FileSystemSetup.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"
#include "ui/common/RepaintPump.h"

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TfCompression::TfCompression(QWidget* parent) : QDialog(parent) {
  setObjectName("TfCompression");
  setWindowTitle(QString::fromUtf8("Zálohování"));
  // Window-modal, so the backup window under it takes no input while a run shows progress.
  setWindowModality(Qt::WindowModal);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QString::fromUtf8("Průběh komprese:"), this));
  bar_ = new QProgressBar(this);
  // 1000 steps give per-mille resolution; SetProgress maps a fraction onto this range.
  bar_->setRange(0, 1000);
  bar_->setTextVisible(false);
  layout->addWidget(bar_);
  mLog_ = new QPlainTextEdit(this);
  mLog_->setObjectName("mLog");
  mLog_->setReadOnly(true);
  mLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(mLog_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch();
  stop_ = new QPushButton(QString::fromUtf8("Storno"), this);
  row->addWidget(stop_);
  layout->addLayout(row);
  // Storno only raises the flag; the run sees it at its next report.cancelled poll, and the window
  // stays until RunFullBackup returns.
  connect(stop_, &QPushButton::clicked, this, [this] { cancel_ = true; });
  resize(560, 320);
}

void TfCompression::Clear() {
  mLog_->clear();
  // The range is reset because SetProgress(-1) may have left it at 0..0; the flag is reset so a
  // stop in one run does not cancel the next.
  bar_->setRange(0, 1000);
  bar_->setValue(0);
  cancel_ = false;
}

void TfCompression::AddLine(const std::string& line) { mLog_->appendPlainText(Q(line)); }

void TfCompression::SetProgress(double fraction) {
  if (fraction < 0) {
    // A 0..0 range makes QProgressBar show its busy indicator.
    bar_->setRange(0, 0);
    return;
  }
  bar_->setRange(0, 1000);
  // The value is truncated: 0.2505 gives 250.
  bar_->setValue(static_cast<int>(fraction * 1000));
}

// The base reject is not called, so the window does not close here; bCreateBackupClick hides it
// when the run returns.
void TfCompression::reject() { cancel_ = true; }

TfBackup::TfBackup(TBackupSetup setup, QWidget* parent) : QDialog(parent), setup_(std::move(setup)) {
  setObjectName("TfBackup");
  setWindowTitle(QString::fromUtf8("Zálohování"));
  auto* layout = new QVBoxLayout(this);

  auto* target = new QLabel(QString::fromUtf8("&Cílová složka:"), this);
  layout->addWidget(target);
  auto* row = new QHBoxLayout;
  edOutputPath_ = new QLineEdit(Q(setup_.targetFolder), this);
  target->setBuddy(edOutputPath_);
  auto* sbBrowse = new QToolButton(this);
  sbBrowse->setText("...");
  sbBrowse->setToolTip(QString::fromUtf8("Zvolte cílovou složku"));
  row->addWidget(edOutputPath_, 1);
  row->addWidget(sbBrowse);
  layout->addLayout(row);

  auto* earlier = new QLabel(QString::fromUtf8("&Dřívější zálohy:"), this);
  layout->addWidget(earlier);
  lvBackupRecords_ = new QTreeWidget(this);
  lvBackupRecords_->setRootIsDecorated(false);
  lvBackupRecords_->setHeaderLabels({QString::fromUtf8("Datum"), QString::fromUtf8("Čas"), QString::fromUtf8("Soubor")});
  lvBackupRecords_->header()->setStretchLastSection(true);
  earlier->setBuddy(lvBackupRecords_);
  layout->addWidget(lvBackupRecords_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  bCreateBackup_ = new QPushButton(QString::fromUtf8("&Provézt zálohu nyní"), this);
  bCreateBackup_->setDefault(true);
  auto* bCancel = new QPushButton(QString::fromUtf8("Storno"), this);
  buttons->addWidget(bCreateBackup_);
  buttons->addWidget(bCancel);
  layout->addLayout(buttons);

  // Made once per TfBackup and reused for every run; Clear readies it again.
  compression_ = new TfCompression(this);
  connect(sbBrowse, &QToolButton::clicked, this, &TfBackup::sbBrowseClick);
  connect(bCreateBackup_, &QPushButton::clicked, this, &TfBackup::bCreateBackupClick);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  FillBackupRecords();
  resize(620, 400);
}

void TfBackup::FillBackupRecords() {
  lvBackupRecords_->clear();
  for (const TBackupLogEntry& e : ReadBackupLog(setup_.logPath)) {
    auto* item = new QTreeWidgetItem(lvBackupRecords_);
    item->setText(0, Q(BackupDateText(e.dateTime)));
    item->setText(1, Q(BackupTimeText(e.dateTime)));
    item->setText(2, Q(e.file));
  }
  const int rows = lvBackupRecords_->topLevelItemCount();
  if (rows > 0) {
    // The last row, the last entry read from the log, becomes current and is scrolled into view.
    lvBackupRecords_->setCurrentItem(lvBackupRecords_->topLevelItem(rows - 1));
    lvBackupRecords_->scrollToItem(lvBackupRecords_->currentItem());
  }
  lvBackupRecords_->resizeColumnToContents(0);
  lvBackupRecords_->resizeColumnToContents(1);
  // An empty list still shows its columns readably.
  lvBackupRecords_->setColumnWidth(0, std::max(lvBackupRecords_->columnWidth(0), 90));
  lvBackupRecords_->setColumnWidth(1, std::max(lvBackupRecords_->columnWidth(1), 70));
}

void TfBackup::sbBrowseClick() {
  const std::string folder = GetDesktop().AskFolder("Zvolte cílovou složku", edOutputPath_->text().toStdString());
  if (!folder.empty()) edOutputPath_->setText(Q(folder));
}

void TfBackup::bCreateBackupClick() {
  // The pump lets events through while a run works, so this guard and the disabled button keep a
  // second click from starting a nested run.
  if (running_) return;
  const std::string folder = TrimBlanks(edOutputPath_->text().toStdString());
  // The program's current folder is nowhere a user would look for it.
  if (folder.empty()) {
    ShowMessage("Upozornění", "Zvolte cílovou složku zálohy.", TMsgIcon::Warning);
    edOutputPath_->setFocus();
    return;
  }
  running_ = true;
  bCreateBackup_->setEnabled(false);
  compression_->Clear();
  // The busy bar shows until the first progress report.
  compression_->SetProgress(-1);
  compression_->show();

  // The work runs here, on the user-interface thread, and lets the windows
  // repaint as it reports: the modal windows keep every other window (and
  // so every save) away until it ends.
  TRepaintPump pump;
  TBackupReport report;
  // Each log line and progress report hands control to the pump so that the windows repaint.
  report.log = [this, &pump](const std::string& line) {
    compression_->AddLine(line);
    pump(true);
  };
  report.progress = [this, &pump](double fraction) {
    compression_->SetProgress(fraction);
    pump(false);
  };
  // The pump runs first so a pending Storno click is delivered before the flag is read.
  report.cancelled = [this, &pump] {
    pump(false);
    return compression_->CancelRequested();
  };
  // If RunFullBackup throws, run keeps its default value and the exception text goes to the
  // progress log.
  TFullBackupRun run;
  try {
    run = RunFullBackup(folder, setup_.mounts, setup_.logPath, report, setup_.server);
  } catch (const std::exception& e) {
    compression_->AddLine(e.what());
  }
  compression_->hide();
  running_ = false;
  bCreateBackup_->setEnabled(true);
  // Only here does setup_.targetFolder change, so TargetFolder gives the folder of a backup
  // actually made; accept makes exec return Accepted.
  if (run.Ok()) {
    ShowMessage("Informace", FullBackupSavedText(run), TMsgIcon::Information);
    setup_.targetFolder = folder;
    accept();
    return;
  }
  if (run.Cancelled()) return;  // the user stopped it and knows
  // The message says why, the error log keeps it.
  const std::string text = FullBackupFailedText(run);
  LogError(text, false);
  ShowMessage("Chyba", text, TMsgIcon::Error);
  // The list is read again from the log to show whatever the run left in it.
  FillBackupRecords();
}

// Reuses the window: new setup, folder field, an empty progress window and a fresh log list.
void TfBackup::Load(TBackupSetup setup) {
  setup_ = std::move(setup);
  edOutputPath_->setText(Q(setup_.targetFolder));
  compression_->Clear();
  FillBackupRecords();
}

bool RunBackupWindow(TBackupSetup& setup, QWidget* parent) {
  // The QPointer turns null once the window is destroyed, for example with its parent; a null
  // pointer or another parent makes a new window.
  static QPointer<TfBackup> window;
  if (window.isNull() || window->parentWidget() != parent)
    window = new TfBackup(setup, parent);
  else
    window->Load(setup);
  // Accepted comes only from the successful branch of bCreateBackupClick; Storno and the close box
  // give Rejected.
  if (window->exec() != QDialog::Accepted) return false;
  setup.targetFolder = window->TargetFolder();
  return true;
}

bool RunProgramBackup(QWidget* parent) {
  TConfig& c = Config();
  TBackupSetup setup;
  setup.mounts = GetVirtualFS().GetMounts();
  setup.logPath = GetVirtualFS().GetRealPath("backup_log.ini");
  setup.targetFolder = c.dstFolder;
  setup.server = ServerBackupTargetOf(c.engine, c.server);
  if (!RunBackupWindow(setup, parent)) return false;
  c.dstFolder = setup.targetFolder;
  // Both settings are written only after a backup was made; the last backup is today's day number,
  // stored as DotInteger text.
  WriteIniText("backup", "dstFolder", c.dstFolder);
  c.lastbackup = DayNumber(Today());
  WriteIniText("backup", "lastbackup", DotInteger(c.lastbackup));
  return true;
}
