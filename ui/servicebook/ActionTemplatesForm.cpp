/*
 * Saves activity and material lines as named templates in the "frequentactions" settings section,
 * and lets the user rename, delete and reorder them. Every write goes through WriteTemplates,
 * which updates Config().frequentactions only after the section was written. SaveLinesAsTemplate
 * re-reads the section before adding. TfActionTemplates keeps its own copy in entries_, whose
 * indexes match the list rows; each edit builds a changed copy, writes it, and adopts it only on
 * success, reloading from the section on failure.
 */
#include "ui/servicebook/ActionTemplatesForm.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "servicebook/ActivityImport.h"
#include "settings/Config.h"
#include "settings/SettingsSections.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"

namespace {

const char* const kSection = "frequentactions";
const char* const kWriteFailed =
    "Šablony se nepodařilo uložit do nastavení (garvconf.ini). Seznam šablon zůstal, jaký byl.";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Puts one template line per text line. Lines other than activities are indented by four spaces,
// and line breaks inside a text become spaces.
std::string LinesPreview(const TActRecordList& lines) {
  std::string text;
  for (const TActRecord& l : lines) {
    if (!text.empty()) text += "\n";
    text += (l.itemType == kItemActivity ? "" : "    ") + ReplaceLineBreaks(l.text, " ");
  }
  return text;
}

// Writes the section and keeps the settings in memory in step.
bool WriteTemplates(const TTemplateEntries& entries) {
  // If the write fails, the settings in memory keep the old list.
  if (!WriteIniSection(kSection, entries)) return false;
  Config().frequentactions = entries;
  return true;
}

// Asks for a name until it is one the section can keep; false when the
// user gives up.
bool AskName(QWidget* parent, const QString& title, std::string& name) {
  // Each pass cleans the entered name and writes it back to name, so after a rejected name the
  // next prompt shows the cleaned text for correction.
  for (;;) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(QString::fromUtf8("Název šablony:"));
    dialog.setTextValue(Q(name));
    dialog.setOkButtonText(QString::fromUtf8("OK"));
    dialog.setCancelButtonText(QString::fromUtf8("Storno"));
    if (dialog.exec() != QDialog::Accepted) return false;
    name = CleanTemplateName(dialog.textValue().toStdString());
    const std::string problem = TemplateNameProblem(name);
    if (problem.empty()) return true;
    ShowMessage("Chyba", problem, TMsgIcon::Warning);
  }
}

}  // namespace

TTemplateSaveDialog::TTemplateSaveDialog(const TActRecordList& all, const TActRecordList& selected, QWidget* parent)
    : QDialog(parent), allLines_(all), selectedLines_(selected) {
  setWindowTitle(QString::fromUtf8("Uložit jako šablonu"));
  auto* layout = new QVBoxLayout(this);
  auto* nameLabel = new QLabel(QString::fromUtf8("&Název šablony:"), this);
  name_ = new QLineEdit(this);
  name_->setMaxLength(static_cast<int>(kTemplateNameLimit));
  nameLabel->setBuddy(name_);
  layout->addWidget(nameLabel);
  layout->addWidget(name_);
  all_ = new QRadioButton(QString::fromUtf8("&Všechny řádky (%1)").arg(all.size()), this);
  selected_ = new QRadioButton(QString::fromUtf8("V&ybrané řádky (%1)").arg(selected.size()), this);
  // With no selection the second choice is disabled, and "all" gets checked below.
  selected_->setEnabled(!selected.empty());
  // More than one line picked out is meant; a single one is where the
  // cursor happens to be, unless the whole list cannot be a template.
  const bool useSelected =
      selected.size() > 1 || (selected.size() == 1 && !TemplateLinesProblem(all).empty());
  (useSelected ? selected_ : all_)->setChecked(true);
  layout->addWidget(all_);
  layout->addWidget(selected_);
  preview_ = new QLabel(this);
  preview_->setTextFormat(Qt::PlainText);
  preview_->setWordWrap(true);
  preview_->setFrameShape(QFrame::StyledPanel);
  layout->addWidget(preview_, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("Uložit"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("Storno"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Only all_ needs connecting: the two buttons are exclusive, so toggling one also toggles the
  // other.
  connect(all_, &QRadioButton::toggled, this, &TTemplateSaveDialog::ShowChoice);
  setMinimumWidth(420);
  ShowChoice();
}

// Chooses the list that the preview, the checks and the saved value use.
const TActRecordList& TTemplateSaveDialog::Lines() const { return selected_->isChecked() ? selectedLines_ : allLines_; }

void TTemplateSaveDialog::ShowChoice() { preview_->setText(Q(LinesPreview(Lines()))); }

bool SaveLinesAsTemplate(const TActRecordList& all, const TActRecordList& selected, QWidget* parent) {
  TTemplateSaveDialog dialog(all, selected, parent);
  // The dialog keeps its name and choice between passes, so after a problem or a declined replace
  // the user edits instead of starting over.
  for (;;) {
    if (dialog.exec() != QDialog::Accepted) return false;
    const std::string name = CleanTemplateName(dialog.NameBox()->text().toStdString());
    std::string problem = TemplateNameProblem(name);
    if (problem.empty()) problem = TemplateLinesProblem(dialog.Lines());
    if (!problem.empty()) {
      ShowMessage("Chyba", problem, TMsgIcon::Warning);
      continue;
    }
    // Read now: the list may have changed since the editor opened.
    TTemplateEntries entries = ReadIniSection(kSection);
    // Replacing is offered with No as the default, and No reopens the dialog.
    if (FindTemplate(entries, name) >= 0 &&
        ShowMessage("Dotaz", "Šablona „" + name + "“ již existuje. Chcete ji nahradit?", TMsgIcon::Question, mbYesNo,
                    TMsgAnswer::No) != TMsgAnswer::Yes)
      continue;
    PutTemplate(entries, name, EncodeActionTemplate(dialog.Lines()));
    if (WriteTemplates(entries)) return true;
    // A failed write ends the dialog after the message, and the section stays as it was.
    ShowMessage("Chyba", kWriteFailed, TMsgIcon::Error);
    return false;
  }
}

TfActionTemplates::TfActionTemplates(double hourRate, QWidget* parent) : QDialog(parent), hourRate_(hourRate) {
  setWindowTitle(QString::fromUtf8("Šablony častých úkonů"));
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* namesLabel = new QLabel(QString::fromUtf8("Š&ablony:"), this);
  names_ = new QListWidget(this);
  namesLabel->setBuddy(names_);
  left->addWidget(namesLabel);
  left->addWidget(names_, 1);
  layout->addLayout(left, 1);

  auto* middle = new QVBoxLayout;
  auto* linesLabel = new QLabel(QString::fromUtf8("Řádky šablony:"), this);
  lines_ = new QTableWidget(0, 4, this);
  lines_->setHorizontalHeaderLabels({QString::fromUtf8("Druh"), QString::fromUtf8("Popis"),
                                     QString::fromUtf8("ks/hod"), QString::fromUtf8("Sazba")});
  lines_->verticalHeader()->hide();
  lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lines_->setSelectionMode(QAbstractItemView::NoSelection);
  lines_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  lines_->setColumnWidth(0, 80);
  lines_->setColumnWidth(2, 70);
  lines_->setColumnWidth(3, 90);
  middle->addWidget(linesLabel);
  middle->addWidget(lines_, 1);
  layout->addLayout(middle, 2);

  auto* buttons = new QVBoxLayout;
  rename_ = new QPushButton(QString::fromUtf8("&Přejmenovat…"), this);
  delete_ = new QPushButton(QString::fromUtf8("&Odstranit"), this);
  up_ = new QPushButton(QString::fromUtf8("Posunout &nahoru"), this);
  down_ = new QPushButton(QString::fromUtf8("Posunout &dolů"), this);
  close_ = new QPushButton(QString::fromUtf8("&Zavřít"), this);
  // Close is left out, so it stays the default button for Enter.
  for (QPushButton* b : {rename_, delete_, up_, down_}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  buttons->addWidget(close_);
  layout->addLayout(buttons);
  close_->setDefault(true);

  connect(names_, &QListWidget::currentRowChanged, this, [this] {
    ShowLines();
    UpdateButtons();
  });
  connect(rename_, &QPushButton::clicked, this, &TfActionTemplates::RenameSelected);
  connect(delete_, &QPushButton::clicked, this, &TfActionTemplates::DeleteSelected);
  connect(up_, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { MoveSelected(+1); });
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  resize(820, 420);
}

void TfActionTemplates::Run() {
  // The section is read at each run, so templates saved since the last run are shown.
  Reload();
  names_->setFocus();
  exec();
}

void TfActionTemplates::Reload() {
  entries_ = ReadIniSection(kSection);
  // Selects the first template, or none when the section is empty.
  Fill(entries_.empty() ? -1 : 0);
}

void TfActionTemplates::Fill(int select) {
  // Signals are off while the list is rebuilt, so currentRowChanged does not fire for a
  // half-filled list; SelectTemplate then refreshes once.
  names_->blockSignals(true);
  names_->clear();
  for (const auto& [name, value] : entries_) names_->addItem(Q(name));
  names_->blockSignals(false);
  SelectTemplate(select);
}

void TfActionTemplates::SelectTemplate(int index) {
  names_->setCurrentRow(index);
  ShowLines();
  UpdateButtons();
}

int TfActionTemplates::Selected() const {
  const int row = names_->currentRow();
  // A row outside entries_ counts as none.
  return row >= 0 && row < static_cast<int>(entries_.size()) ? row : -1;
}

void TfActionTemplates::ShowLines() {
  lines_->setRowCount(0);
  const int index = Selected();
  if (index < 0) return;
  // Lines are parsed for display at each selection, using the hour rate the window was made with.
  const TActRecordList lines = ParseActionTemplate(entries_[static_cast<size_t>(index)].second, hourRate_);
  lines_->setRowCount(static_cast<int>(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i) {
    const TActRecord& l = lines[i];
    const int row = static_cast<int>(i);
    lines_->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(l.itemType == kItemActivity ? "úkon" : "materiál")));
    lines_->setItem(row, 1, new QTableWidgetItem(Q(ReplaceLineBreaks(l.text, " "))));
    lines_->setItem(row, 2, new QTableWidgetItem(Q(QuantityText(l.itemType, l.count))));
    lines_->setItem(row, 3, new QTableWidgetItem(Q(PriceText(l.price, false))));
    for (int c : {2, 3}) lines_->item(row, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
}

void TfActionTemplates::UpdateButtons() {
  const int index = Selected();
  rename_->setEnabled(index >= 0);
  delete_->setEnabled(index >= 0);
  up_->setEnabled(index > 0);
  // Up needs a template above and down needs one below: with three templates, index 0 enables only
  // down and index 2 only up.
  down_->setEnabled(index >= 0 && index + 1 < static_cast<int>(entries_.size()));
}

bool TfActionTemplates::Write(const TTemplateEntries& next, int select) {
  if (!WriteTemplates(next)) {
    ShowMessage("Chyba", kWriteFailed, TMsgIcon::Error);
    // Reload restores entries_ from the section and selects the first template, dropping the
    // failed change.
    Reload();
    return false;
  }
  entries_ = next;
  Fill(select);
  return true;
}

void TfActionTemplates::RenameSelected() {
  const int index = Selected();
  if (index < 0) return;
  std::string name = entries_[static_cast<size_t>(index)].first;
  for (;;) {
    if (!AskName(this, QString::fromUtf8("Přejmenovat šablonu"), name)) return;
    // A negative result lets the name through; otherwise the user is told and asked again.
    if (FindTemplate(entries_, name, index) < 0) break;
    ShowMessage("Chyba", "Šablona „" + name + "“ již existuje. Zvolte jiný název.", TMsgIcon::Warning);
  }
  TTemplateEntries next = entries_;
  next[static_cast<size_t>(index)].first = name;
  Write(next, index);
}

void TfActionTemplates::DeleteSelected() {
  const int index = Selected();
  if (index < 0) return;
  if (ShowMessage("Dotaz", "Opravdu chcete odstranit šablonu „" + entries_[static_cast<size_t>(index)].first + "“?",
                  TMsgIcon::Question, mbYesNo, TMsgAnswer::No) != TMsgAnswer::Yes)
    return;
  TTemplateEntries next = entries_;
  next.erase(next.begin() + index);
  // The selection stays at the same index or moves to the new last one: deleting index 2 of three
  // selects index 1, and deleting the only template selects none.
  Write(next, std::min(index, static_cast<int>(next.size()) - 1));
}

void TfActionTemplates::MoveSelected(int delta) {
  const int index = Selected();
  if (index < 0) return;
  TTemplateEntries next = entries_;
  const int target = MoveTemplate(next, index, delta);
  // An unchanged index means no move took place, so nothing is written.
  if (target != index) Write(next, target);
}
