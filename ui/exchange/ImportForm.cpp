/*
 * Builds the sheet import window and keeps two vectors in step: files_ (path, dialect, whether the
 * file was read in full) and sources_ (display name, sheet, column mapping), both indexed by the
 * row of lvFiles_. Adding a file reads a 21-row preview and proposes a mapping. The controls of
 * the selected file edit its dialect or mapping, and each such edit calls Changed, so the last dry
 * run no longer counts. Check reads every file whole and runs ImportSheets without writing; Import
 * reuses that result while it is valid, asks, runs again with writing, and remembers each file's
 * mapping.
 */
#include "ui/exchange/ImportForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "settings/Config.h"
#include "settings/Desktop.h"
#include "storage/DateTime.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"
#include "ui/common/DialogParts.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// These are data rows in the preview; ReadPreview asks for one more, so a header row still leaves
// 20.
constexpr size_t kPreviewRows = 20;
// The report table shows this many lines; the saved report has them all.
constexpr size_t kShownIssues = 5000;

const char* const kWindow = "Import z tabulky";

// Returns the text after the last '/', or the whole path when it has none: "/home/u/data.csv"
// gives "data.csv".
std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Report and preview cells are selectable but not editable, so only the combo boxes of the preview
// take input.
QTableWidgetItem* Item(const std::string& text) {
  auto* item = new QTableWidgetItem(Q(text));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace

TfImportSheet::TfImportSheet(TStoreSet& stores, TImportWindowServices services, QWidget* parent)
    : QDialog(parent), stores_(stores), services_(std::move(services)) {
  setObjectName("TfImportSheet");
  setWindowTitle(QString::fromUtf8(kWindow));
  auto* layout = new QVBoxLayout(this);

  auto* filesBox = new QGroupBox(QString::fromUtf8(" Soubory "), this);
  auto* filesRow = new QHBoxLayout(filesBox);
  lvFiles_ = new QListWidget(filesBox);
  lvFiles_->setObjectName("lvFiles");
  lvFiles_->setMaximumHeight(70);
  filesRow->addWidget(lvFiles_, 1);
  auto* fileButtons = new QVBoxLayout;
  auto* bAdd = new QPushButton(QString::fromUtf8("Přid&at soubory..."), filesBox);
  auto* bRemove = new QPushButton(QString::fromUtf8("&Odebrat"), filesBox);
  fileButtons->addWidget(bAdd);
  fileButtons->addWidget(bRemove);
  fileButtons->addStretch();
  filesRow->addLayout(fileButtons);
  layout->addWidget(filesBox);

  auto* mapBox = new QGroupBox(QString::fromUtf8(" Čtení a přiřazení sloupců "), this);
  auto* mapLayout = new QVBoxLayout(mapBox);
  auto* dialectRow = new QHBoxLayout;
  // Item 0 of each list is "zjistit"; ShowFile and the change handlers map index 0 to automatic
  // detection or no fixed value.
  auto addCombo = [&](const char* caption, const char* name, std::initializer_list<const char*> items) {
    auto* label = new QLabel(QString::fromUtf8(caption), mapBox);
    auto* combo = new QComboBox(mapBox);
    combo->setObjectName(name);
    for (const char* i : items) combo->addItem(QString::fromUtf8(i));
    label->setBuddy(combo);
    dialectRow->addWidget(label);
    dialectRow->addWidget(combo);
    return combo;
  };
  cbSeparator_ = addCombo("Odd&ělovač:", "cbSeparator", {"zjistit", "středník ;", "čárka ,", "tabulátor"});
  cbEncoding_ = addCombo("&Kódování:", "cbEncoding", {"zjistit", "UTF-8", "Windows-1250"});
  cbDateFormat_ = addCombo("&Formát data:", "cbDateFormat", {"zjistit", "den.měsíc.rok", "měsíc/den/rok"});
  chHeader_ = new QCheckBox(QString::fromUtf8("&První řádek jsou názvy sloupců"), mapBox);
  chHeader_->setObjectName("chHeader");
  dialectRow->addWidget(chHeader_);
  dialectRow->addStretch();
  mapLayout->addLayout(dialectRow);
  lPreset_ = new QLabel(mapBox);
  lPreset_->setObjectName("lPreset");
  mapLayout->addWidget(lPreset_);
  tPreview_ = new QTableWidget(mapBox);
  tPreview_->setObjectName("tPreview");
  tPreview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tPreview_->setWordWrap(false);
  tPreview_->horizontalHeader()->setDefaultSectionSize(170);
  tPreview_->setMinimumHeight(220);
  mapLayout->addWidget(tPreview_, 1);
  auto* options = new QFormLayout;
  edPlate_ = new QLineEdit(mapBox);
  edPlate_->setObjectName("edPlate");
  edPlate_->setMaxLength(63);
  auto* plateLabel = new QLabel(QString::fromUtf8("&SPZ vozidla pro záznamy bez vozidla:"), mapBox);
  plateLabel->setBuddy(edPlate_);
  options->addRow(plateLabel, edPlate_);
  chFillEmpty_ = new QCheckBox(QString::fromUtf8("&Doplnit prázdné údaje nalezených zákazníků a vozidel"), mapBox);
  chFillEmpty_->setObjectName("chFillEmpty");
  options->addRow(chFillEmpty_);
  mapLayout->addLayout(options);
  layout->addWidget(mapBox, 5);

  auto* resultBox = new QGroupBox(QString::fromUtf8(" Výsledek "), this);
  auto* resultLayout = new QVBoxLayout(resultBox);
  lSummary_ = new QLabel(QString::fromUtf8("Soubory zkontrolujte tlačítkem Zkontrolovat; nic se přitom nezapíše."), resultBox);
  lSummary_->setObjectName("lSummary");
  lSummary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  resultLayout->addWidget(lSummary_);
  tReport_ = new QTableWidget(0, 5, resultBox);
  tReport_->setObjectName("tReport");
  tReport_->setHorizontalHeaderLabels({QString::fromUtf8("Soubor"), QString::fromUtf8("Řádek"), QString::fromUtf8("Pole"),
                                       QString::fromUtf8("Hodnota"), QString::fromUtf8("Důvod")});
  tReport_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tReport_->setWordWrap(false);
  tReport_->verticalHeader()->setDefaultSectionSize(tReport_->fontMetrics().height() + 6);
  tReport_->setColumnWidth(0, 160);
  tReport_->setColumnWidth(2, 200);
  tReport_->setColumnWidth(3, 220);
  tReport_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tReport_->horizontalHeader()->setStretchLastSection(true);
  tReport_->verticalHeader()->hide();
  resultLayout->addWidget(tReport_, 1);
  layout->addWidget(resultBox, 2);

  auto* buttons = new QHBoxLayout;
  bCheck_ = new QPushButton(QString::fromUtf8("&Zkontrolovat"), this);
  bImport_ = new QPushButton(QString::fromUtf8("&Importovat"), this);
  bSaveReport_ = new QPushButton(QString::fromUtf8("&Uložit zprávu..."), this);
  auto* bClose = new QPushButton(QString::fromUtf8("Zavřít"), this);
  // With auto-default off, no button becomes the default on focus, so Enter in the plate field
  // presses none of them.
  for (QPushButton* b : {bAdd, bRemove, bCheck_, bImport_, bSaveReport_, bClose}) b->setAutoDefault(false);
  buttons->addWidget(bCheck_);
  buttons->addWidget(bImport_);
  buttons->addStretch();
  buttons->addWidget(bSaveReport_);
  buttons->addWidget(bClose);
  layout->addLayout(buttons);

  connect(bAdd, &QPushButton::clicked, this, [this] { GuardedSlot(kWindow, [this] { AddFilesClick(); }); });
  connect(bRemove, &QPushButton::clicked, this, [this] { GuardedSlot(kWindow, [this] { RemoveFileClick(); }); });
  connect(lvFiles_, &QListWidget::currentRowChanged, this, [this] { GuardedSlot(kWindow, [this] { FileSelected(); }); });
  // Separator and encoding both change how the file is read, so either one re-reads the preview
  // through DialectChanged.
  for (QComboBox* c : {cbSeparator_, cbEncoding_})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { GuardedSlot(kWindow, [this] { DialectChanged(); }); });
  connect(cbDateFormat_, &QComboBox::currentIndexChanged, this,
          [this] { GuardedSlot(kWindow, [this] { DateFormatChanged(); }); });
  connect(chHeader_, &QCheckBox::toggled, this, [this](bool on) { GuardedSlot(kWindow, [&] { HeaderToggled(on); }); });
  // Plate and fill-empty only feed Options at run time, so they invalidate the last check without
  // touching the preview.
  connect(edPlate_, &QLineEdit::textChanged, this, [this] { Changed(); });
  connect(chFillEmpty_, &QCheckBox::toggled, this, [this] { Changed(); });
  connect(bCheck_, &QPushButton::clicked, this, [this] { GuardedSlot(kWindow, [this] { Check(); }); });
  connect(bImport_, &QPushButton::clicked, this, [this] { GuardedSlot(kWindow, [this] { Import(); }); });
  connect(bSaveReport_, &QPushButton::clicked, this, [this] { GuardedSlot(kWindow, [this] { SaveReport(); }); });
  connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
  // There is nothing to save until a check or import has filled result_.
  bSaveReport_->setEnabled(false);
  // With no files yet, ShowFile disables the dialect controls and empties the preview, and Changed
  // disables Check and Import.
  ShowFile();
  Changed();
  resize(1100, 720);
}

// A list row past the end of files_ counts as none, for example while RemoveFileClick has erased
// the file but not yet taken its list item.
int TfImportSheet::Current() const {
  const int row = lvFiles_->currentRow();
  return row >= 0 && static_cast<size_t>(row) < files_.size() ? row : -1;
}

// Row 0 of the preview holds the field combo boxes; the result is null when that cell has none.
QComboBox* TfImportSheet::ColumnField(int column) {
  return qobject_cast<QComboBox*>(tPreview_->cellWidget(0, column));
}

void TfImportSheet::AddFilesClick() {
  const QStringList paths = QFileDialog::getOpenFileNames(
      this, QString::fromUtf8("Vyberte tabulky k importu"), QString(),
      QString::fromUtf8("Tabulky CSV a TSV (*.csv *.tsv *.txt);;Všechny soubory (*)"));
  std::vector<std::string> list;
  for (const QString& p : paths) list.push_back(p.toStdString());
  AddFiles(list);
}

// Both vectors grow first so ReadPreview can index the new file. A failed read pops both again, so
// a bad file leaves no entry anywhere.
void TfImportSheet::AddFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    files_.push_back(TFile{path, {}, false});
    sources_.emplace_back();
    sources_.back().name = FileName(path);
    std::string error;
    if (!ReadPreview(files_.size() - 1, error)) {
      ShowMessage("Chyba", error, TMsgIcon::Error);
      files_.pop_back();
      sources_.pop_back();
      continue;
    }
    // The mapping is proposed from the preview rows and the mappings remembered in
    // services_.memoryFile.
    sources_.back().mapping = ProposeMapping(sources_.back().sheet, services_.memoryFile);
    lvFiles_->addItem(Q(sources_.back().name));
  }
  // Selecting the last row goes through currentRowChanged to ShowFile. If every new file failed,
  // this selects the last earlier file.
  if (!files_.empty()) lvFiles_->setCurrentRow(static_cast<int>(files_.size()) - 1);
  Changed();
}

void TfImportSheet::RemoveFileClick() {
  const int row = lvFiles_->currentRow();
  if (row < 0) return;
  // files_ and sources_ lose the same index as the list row, keeping all three in step.
  files_.erase(files_.begin() + row);
  sources_.erase(sources_.begin() + row);
  delete lvFiles_->takeItem(row);
  ShowFile();
  Changed();
}

// Reads at most kPreviewRows + 1 rows (21) and marks the file incomplete, so the next ReadWhole
// reads it again in full.
bool TfImportSheet::ReadPreview(size_t index, std::string& error) {
  files_[index].complete = false;
  return ReadSheet(files_[index].path, files_[index].dialect, sources_[index].sheet, error, kPreviewRows + 1);
}

// Each incomplete file is read into a temporary sheet, so a failed read keeps its preview. The
// loop stops at the first failure, and files read before it stay complete.
bool TfImportSheet::ReadWhole(std::string& error) {
  for (size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].complete) continue;
    TSheet sheet;
    if (!ReadSheet(files_[i].path, files_[i].dialect, sheet, error)) return false;
    sources_[i].sheet = std::move(sheet);
    files_[i].complete = true;
  }
  return true;
}

void TfImportSheet::FileSelected() { ShowFile(); }

void TfImportSheet::ShowFile() {
  // filling_ tells the handlers that the index changes below are not user edits. Without it,
  // setting the separator would re-read the file and replace the mapping.
  filling_ = true;
  const int i = Current();
  for (QWidget* w : std::initializer_list<QWidget*>{cbSeparator_, cbEncoding_, cbDateFormat_, chHeader_})
    w->setEnabled(i >= 0);
  if (i >= 0) {
    const TFile& f = files_[static_cast<size_t>(i)];
    const TSheetMapping& m = sources_[static_cast<size_t>(i)].mapping;
    const char s = f.dialect.separator;
    // Separator ';' gives index 1, ',' gives 2 and tab gives 3; any other value, including 0,
    // shows "zjistit".
    cbSeparator_->setCurrentIndex(s == ';' ? 1 : s == ',' ? 2 : s == '\t' ? 3 : 0);
    const TSheetEncoding e = f.dialect.encoding;
    cbEncoding_->setCurrentIndex(e == TSheetEncoding::Utf8 ? 1 : e == TSheetEncoding::Cp1250 ? 2 : 0);
    const TDateOrder d = m.dateOrder;
    cbDateFormat_->setCurrentIndex(d == TDateOrder::DayFirst ? 1 : d == TDateOrder::MonthFirst ? 2 : 0);
    chHeader_->setChecked(m.header);
  }
  filling_ = false;
  // This runs even with no selection, so the preview is emptied.
  ShowMapping();
}

void TfImportSheet::ShowMapping() {
  const int i = Current();
  tPreview_->clear();
  if (i < 0) {
    tPreview_->setRowCount(0);
    tPreview_->setColumnCount(0);
    lPreset_->clear();
    return;
  }
  const TSheet& sheet = sources_[static_cast<size_t>(i)].sheet;
  const TSheetMapping& m = sources_[static_cast<size_t>(i)].mapping;
  // Columns that the mapping names beyond the widest row still get a header and a combo box.
  const size_t columns = std::max(sheet.MaxColumns(), m.columns.size());
  const size_t first = m.header ? 1 : 0;
  // With a header, the first sheet row supplies column names. A 21-row preview then shows 20 data
  // rows, and a sheet of only a header row shows 0.
  const size_t rows = std::min(kPreviewRows, sheet.Rows() > first ? sheet.Rows() - first : 0);
  tPreview_->setColumnCount(static_cast<int>(columns));
  tPreview_->setRowCount(static_cast<int>(rows + 1));
  QStringList names, numbers{QString::fromUtf8("Pole:")};
  for (size_t c = 0; c < columns; ++c) names << Q(ColumnName(sheet, m, c));
  // Labels are 1-based sheet row numbers, so with a header the first data row is labelled 2.
  for (size_t r = 0; r < rows; ++r) numbers << QString::number(r + first + 1);
  tPreview_->setHorizontalHeaderLabels(names);
  tPreview_->setVerticalHeaderLabels(numbers);
  for (size_t c = 0; c < columns; ++c) {
    auto* combo = new QComboBox(tPreview_);
    combo->addItem(Q(FieldInfo(TSheetField::None).caption), static_cast<int>(TSheetField::None));
    for (TSheetField field : AllSheetFields()) {
      const TSheetFieldInfo& info = FieldInfo(field);
      combo->addItem(Q(GroupCaption(info.group) + ": " + info.caption), static_cast<int>(field));
    }
    // The index is set before the signal is connected, so building the table raises no
    // FieldChosen.
    combo->setCurrentIndex(combo->findData(static_cast<int>(m.At(c))));
    combo->setToolTip(combo->currentText());
    const int column = static_cast<int>(c);
    connect(combo, &QComboBox::currentIndexChanged, this,
            [this, column](int index) { GuardedSlot(kWindow, [&] { FieldChosen(column, index); }); });
    tPreview_->setCellWidget(0, column, combo);
    for (size_t r = 0; r < rows; ++r) {
      tPreview_->setItem(static_cast<int>(r + 1), column, Item(ReplaceLineBreaks(sheet.Cell(r + first, c), " ")));
    }
  }
  bool ambiguous = false;
  // Only the ambiguous flag is used here, to tell the user that the dates can be read both ways.
  ResolveDateOrder(sheet, m, ambiguous);
  std::string preset = "Předvolba: " + PresetCaption(m.preset);
  if (m.remembered) preset += " (zapamatované přiřazení tohoto záhlaví)";
  preset += " · " + EncodingName(sheet.encoding) + ", oddělovač " + SeparatorName(sheet.separator);
  if (ambiguous) preset += " · Data lze číst dvojím způsobem: zvolte formát data.";
  lPreset_->setText(Q(preset));
}

void TfImportSheet::DialectChanged() {
  const int i = Current();
  if (filling_ || i < 0) return;
  TFile& f = files_[static_cast<size_t>(i)];
  TSheetSource& source = sources_[static_cast<size_t>(i)];
  const int s = cbSeparator_->currentIndex(), e = cbEncoding_->currentIndex();
  // Index 0 ("zjistit") stores separator 0 and Auto encoding.
  f.dialect.separator = s == 1 ? ';' : s == 2 ? ',' : s == 3 ? '\t' : 0;
  f.dialect.encoding = e == 1 ? TSheetEncoding::Utf8 : e == 2 ? TSheetEncoding::Cp1250 : TSheetEncoding::Auto;
  std::string error;
  // On a failed read the message is shown, but a mapping is still proposed below from whatever
  // sheet the source holds.
  if (!ReadPreview(static_cast<size_t>(i), error)) ShowMessage("Chyba", error, TMsgIcon::Error);
  // Other columns need another mapping; the date format stays as chosen.
  const TDateOrder order = source.mapping.dateOrder;
  source.mapping = ProposeMapping(source.sheet, services_.memoryFile);
  source.mapping.dateOrder = order;
  // This calls ShowFile rather than only ShowMapping, so the header check box shows the header
  // flag of the new mapping.
  ShowFile();
  Changed();
}

void TfImportSheet::DateFormatChanged() {
  const int i = Current();
  if (filling_ || i < 0) return;
  const int d = cbDateFormat_->currentIndex();
  // Only the mapping changes and the file is not read again; the preview is rebuilt to refresh the
  // ambiguity note.
  sources_[static_cast<size_t>(i)].mapping.dateOrder = d == 1 ? TDateOrder::DayFirst : d == 2 ? TDateOrder::MonthFirst : TDateOrder::Auto;
  ShowMapping();
  Changed();
}

void TfImportSheet::HeaderToggled(bool on) {
  const int i = Current();
  if (filling_ || i < 0) return;
  // The header flag moves the first data row, so the row labels, column names and cells are
  // rebuilt.
  sources_[static_cast<size_t>(i)].mapping.header = on;
  ShowMapping();
  Changed();
}

void TfImportSheet::FieldChosen(int column, int index) {
  const int i = Current();
  QComboBox* combo = ColumnField(column);
  if (i < 0 || !combo || index < 0) return;
  TSheetMapping& m = sources_[static_cast<size_t>(i)].mapping;
  // Each item's data is the int value of its TSheetField, set in ShowMapping.
  const auto field = static_cast<TSheetField>(combo->itemData(index).toInt());
  // Choosing the field the column already has leaves the preset and remembered state alone.
  if (m.At(static_cast<size_t>(column)) == field) return;
  m.Set(static_cast<size_t>(column), field);
  // The preset label then shows Custom and no longer claims a remembered mapping.
  m.preset = TSheetPreset::Custom;
  m.remembered = false;
  // Another column may have given its field up; the table is rebuilt after
  // this signal has been handled, not inside it.
  QMetaObject::invokeMethod(this, [this] { ShowMapping(); }, Qt::QueuedConnection);
  Changed();
}

// Any edit makes the last dry run stale, so Import runs Check first. Check and Import need at
// least one file.
void TfImportSheet::Changed() {
  checked_ = false;
  bImport_->setEnabled(!files_.empty());
  bCheck_->setEnabled(!files_.empty());
}

TSheetImportOptions TfImportSheet::Options() const {
  TSheetImportOptions o;
  o.fillEmpty = chFillEmpty_->isChecked();
  o.defaultPlate = edPlate_->text().trimmed().toStdString();
  // Record list settings come from the present configuration and today's date, read at each run.
  o.settings = RecordListSettingsFrom(Config(), Today());
  return o;
}

// Progress runs on a 0 to 1000 scale: 3 of 7 done gives 3 * 1000 / 7 = 428. With a total of 0 the
// bar stays at 0.
TSheetImportResult TfImportSheet::RunWithProgress(bool write, const QString& label) {
  QProgressDialog progress(label, QString::fromUtf8("Storno"), 0, 1000, this);
  progress.setWindowTitle(QString::fromUtf8(kWindow));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(300);
  TSheetImportResult r = ImportSheets(stores_, sources_, Options(), write, [&](long long done, long long total) {
    progress.setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
    // Events are handled at each report so the window repaints and Storno can be pressed; the
    // callback returns false once it has been.
    QApplication::processEvents();
    return !progress.wasCanceled();
  });
  progress.reset();
  return r;
}

// Returns true once the run took place, even if it was cancelled or failed; checked_ is set only
// for a run that finished.
bool TfImportSheet::Check() {
  if (files_.empty()) return false;
  std::string error;
  if (!ReadWhole(error)) {
    ShowMessage("Chyba", error, TMsgIcon::Error);
    return false;
  }
  result_ = RunWithProgress(false, QString::fromUtf8("Kontroluji řádky..."));
  checked_ = !result_.cancelled && !result_.failed;
  ShowResult();
  return true;
}

bool TfImportSheet::Import() {
  if (files_.empty()) return false;
  if (services_.mayWrite && !services_.mayWrite()) {
    ShowMessage("Upozornění", "Před importem zavřete okna vozidel: jejich záznamy jsou otevřené k úpravám.",
                TMsgIcon::Warning);
    return false;
  }
  // Without a valid dry run, one is made now. A check that cannot read a file, or that was
  // cancelled or failed, ends the import.
  if (!checked_ && (!Check() || !checked_)) return false;
  // Only added rows count here, so a run that would only fill empty data of existing customers and
  // vehicles stops with the message below.
  const long long rows = result_.customers.added + result_.vehicles.added + result_.records.added;
  if (rows == 0) {
    ShowMessage("Informace", "Soubory neobsahují nic, co by v databázi ještě nebylo.", TMsgIcon::Information);
    return false;
  }
  const std::string question = ImportSummaryText(result_) + "\nImportovat?";
  // Yes is the default answer.
  if (ShowMessage("Dotaz", question, TMsgIcon::Question, mbYesNo, TMsgAnswer::Yes) != TMsgAnswer::Yes) return false;
  result_ = RunWithProgress(true, QString::fromUtf8("Importuji..."));
  // The written result is not a dry run of the present state, so the next Import checks again.
  checked_ = false;
  ShowResult();
  // Filled fields count as written too, so imported() also fires when only empty data was filled.
  const bool wrote = result_.customers.added + result_.vehicles.added + result_.records.added +
                         result_.customers.filled + result_.vehicles.filled > 0;
  if (wrote && services_.imported) services_.imported();
  // A cancelled import still remembers the mappings; a failed one does not.
  if (!result_.failed)
    for (const TSheetSource& s : sources_)
      if (!RememberMapping(s.sheet, s.mapping, services_.memoryFile))
        LogError("Přiřazení sloupců nelze zapamatovat v souboru " + services_.memoryFile, false);
  if (result_.failed)
    ShowMessage("Chyba", result_.error, TMsgIcon::Error);
  else if (result_.cancelled)
    ShowMessage("Upozornění", ImportSummaryText(result_), TMsgIcon::Warning);
  else
    ShowMessage("Hotovo", "Import dokončen.\r\n" + ImportSummaryText(result_), TMsgIcon::Information);
  return wrote;
}

void TfImportSheet::ShowResult() {
  lSummary_->setText(Q(ImportSummaryText(result_)).trimmed());
  // For example, 7200 issues show 5000 rows, and the summary gains a note with both numbers.
  const size_t shown = std::min(result_.issues.size(), kShownIssues);
  tReport_->setRowCount(static_cast<int>(shown));
  for (size_t i = 0; i < shown; ++i) {
    const TSheetIssue& issue = result_.issues[i];
    const int row = static_cast<int>(i);
    // An issue whose source index is outside sources_ gets an empty file name, and a row of 0 gets
    // an empty row cell.
    tReport_->setItem(row, 0, Item(issue.source < sources_.size() ? sources_[issue.source].name : ""));
    tReport_->setItem(row, 1, Item(issue.row > 0 ? DotInteger(issue.row) : ""));
    tReport_->setItem(row, 2, Item(issue.field));
    tReport_->setItem(row, 3, Item(issue.value));
    tReport_->setItem(row, 4, Item(issue.reason));
  }
  if (result_.issues.size() > shown)
    lSummary_->setText(lSummary_->text() + QString::fromUtf8("\nZobrazeno prvních %1 položek zprávy z %2; celou zprávu uložíte tlačítkem Uložit zprávu.")
                                               .arg(shown)
                                               .arg(result_.issues.size()));
  bSaveReport_->setEnabled(true);
}

bool TfImportSheet::SaveReport(const std::string& given) {
  // An empty path, whether given or from a cancelled save question, saves nothing.
  const std::string path =
      given.empty() ? GetDesktop().AskSaveFile("Uložit zprávu o importu", "Tabulka CSV (*.csv)", "zprava_importu.csv") : given;
  if (path.empty()) return false;
  std::string error;
  if (!SaveImportReport(path, sources_, result_, error)) {
    ShowMessage("Chyba", error, TMsgIcon::Error);
    return false;
  }
  return true;
}

// Runs modally; the window and its file list are gone when this returns.
void RunImportWindow(TStoreSet& stores, TImportWindowServices services, QWidget* parent) {
  TfImportSheet window(stores, std::move(services), parent);
  window.exec();
}
