/*
 * Builds a non-modal window with a one-column tree of VIN pattern entries on the left and an edit
 * panel for the selected entry on the right. Each tree item stores the address of its TVINEntry
 * under kEntryRole, and Selected, ItemOf and Select map between items and entries by that address.
 * Rebuild recreates every item from patterns_.tree and then selects the same entry again. Panel
 * edits pass through PanelEdited into StoreVINPanel and show up again in the tree line, the full
 * mask and the ruler. The filling_ flag marks changes the code makes itself, so that the selection
 * and edit signals they raise are ignored.
 */
#include "ui/catalogues/VinManagerForm.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

#include "catalogues/CatalogueQueries.h"
#include "catalogues/VinMask.h"
#include "storage/Collation.h"
#include "storage/Notifier.h"
#include "storage/TextUtils.h"

namespace {

// The item data role that holds the entry's address as a quintptr, kept apart from the display
// text in role 0.
constexpr int kEntryRole = Qt::UserRole + 1;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// An editable box whose list comes only from SetItems: with NoInsert, pressing Enter does not add
// the typed text to the list.
QComboBox* ValueBox(QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMaxVisibleItems(30);
  return box;
}

// Refills a value box's list, keeping the text typed in it.
void SetItems(QComboBox* box, TNameList names) {
  // The names arrive as a copy, so sorting them leaves the caller's list alone. clear() would also
  // wipe the edit text, so the text is saved first and put back afterwards.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return CzechCompare(a, b) < 0; });
  const QString text = box->currentText();
  box->clear();
  for (const std::string& n : names) box->addItem(Q(n));
  box->setEditText(text);
}

}  // namespace

// By default the files come from VinPatternFile and VinPatternFileForSaving. The constructor ends
// with SelectionChanged, so the window starts with the panel hidden and the entry commands
// disabled.
TfVINmanager::TfVINmanager(const TCatalogue& catalogue, TVINPatterns& patterns, QWidget* parent)
    : QWidget(parent, Qt::Window), catalogue_(catalogue), patterns_(patterns), readFrom_(VinPatternFile),
      writeTo_(VinPatternFileForSaving) {
  setWindowTitle(QString::fromUtf8("Správce VIN kódů"));
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  auto* layout = new QVBoxLayout(this);

  auto* toolbar = new QToolBar(this);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  addTop_ = toolbar->addAction(QString::fromUtf8("Nová položka"), this, &TfVINmanager::AddTopLevel);
  addTop_->setToolTip(QString::fromUtf8("Přidat novou položku 1. úrovně"));
  addSub_ = toolbar->addAction(QString::fromUtf8("Nová podpoložka"), this, &TfVINmanager::AddSubEntry);
  addSub_->setToolTip(QString::fromUtf8("Přidat podpoložku"));
  duplicate_ = toolbar->addAction(QString::fromUtf8("Duplikovat"), this, &TfVINmanager::DuplicateSelected);
  delete_ = toolbar->addAction(QString::fromUtf8("Smazat položku"), this, &TfVINmanager::DeleteSelected);
  toolbar->addSeparator();
  auto* sortMenu = new QMenu(this);
  // The group makes the two sort actions exclusive, so exactly one of them shows a check mark.
  auto* modes = new QActionGroup(this);
  byMask_ = sortMenu->addAction(QString::fromUtf8("Podle VIN kódu"), this, [this] { SortBy(TVINSortMode::ByMask); });
  byDescription_ =
      sortMenu->addAction(QString::fromUtf8("Podle popisu"), this, [this] { SortBy(TVINSortMode::ByDescription); });
  for (QAction* a : {byMask_, byDescription_}) {
    a->setCheckable(true);
    modes->addAction(a);
  }
  byMask_->setChecked(true);
  auto* sortButton = new QToolButton(toolbar);
  sortButton->setText(QString::fromUtf8("Setřídit"));
  sortButton->setMenu(sortMenu);
  sortButton->setPopupMode(QToolButton::InstantPopup);
  toolbar->addWidget(sortButton);
  layout->addWidget(toolbar);

  auto* splitter = new QSplitter(this);
  tree_ = new QTreeWidget(splitter);
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setFont(fixed);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Rebuild, Open and DeleteSelected change the selection with filling_ set, and those signals are
  // dropped here.
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!filling_) SelectionChanged();
  });

  panel_ = new QWidget(splitter);
  auto* grid = new QGridLayout(panel_);
  int row = 0;
  // Each label is the field's buddy, so its & shortcut moves focus to the field. The label of the
  // multi-line edit sits at the top of its row, and every other label is centred.
  auto addRow = [&](const char* label, QWidget* field) {
    auto* l = new QLabel(QString::fromUtf8(label), panel_);
    l->setBuddy(field);
    const bool tall = qobject_cast<QPlainTextEdit*>(field) != nullptr;
    grid->addWidget(l, row, 0, tall ? Qt::AlignTop : Qt::AlignVCenter);
    grid->addWidget(field, row++, 1);
  };
  mask_ = new QLineEdit(panel_);
  mask_->setFont(fixed);
  mask_->setMaxLength(200);
  addRow("VIN &maska:", mask_);
  ruler_ = new QLabel(panel_);
  ruler_->setFont(fixed);
  // The ruler uses the mask's fixed font and is indented by the edit's frame width plus 2 pixels,
  // so its columns sit under the mask's characters.
  ruler_->setIndent(mask_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2);
  ruler_->setTextInteractionFlags(Qt::NoTextInteraction);
  addRow("Pozice", ruler_);
  full_ = new QLineEdit(panel_);
  full_->setFont(fixed);
  full_->setReadOnly(true);
  addRow("Komplet:", full_);
  manuf_ = ValueBox(panel_);
  model_ = ValueBox(panel_);
  subtype_ = ValueBox(panel_);
  engine_ = ValueBox(panel_);
  addRow("&Výrobce", manuf_);
  addRow("M&odel", model_);
  addRow("&Podtyp", subtype_);
  addRow("Mo&tor", engine_);
  info_ = new QPlainTextEdit(panel_);
  addRow("&Dodatečné informace", info_);
  reference_ = new QLineEdit(panel_);
  reference_->setFont(fixed);
  addRow("O&dkaz:", reference_);
  grid->setColumnStretch(1, 1);
  // Rows run 0 mask, 1 ruler, 2 full mask, 3 to 6 the four boxes, 7 additional info, 8 reference,
  // so only the info edit grows in height.
  grid->setRowStretch(7, 1);
  splitter->addWidget(tree_);
  splitter->addWidget(panel_);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  layout->addWidget(splitter, 1);

  // textEdited fires only on typing. textChanged and editTextChanged also fire when the code sets
  // the text, which is why PanelEdited returns early while filling_ is set.
  connect(mask_, &QLineEdit::textEdited, this, &TfVINmanager::PanelEdited);
  connect(reference_, &QLineEdit::textEdited, this, &TfVINmanager::PanelEdited);
  connect(info_, &QPlainTextEdit::textChanged, this, &TfVINmanager::PanelEdited);
  for (QComboBox* box : {manuf_, model_, subtype_, engine_})
    connect(box, &QComboBox::editTextChanged, this, &TfVINmanager::PanelEdited);

  resize(1180, 720);
  SelectionChanged();
}

void TfVINmanager::SetFiles(std::function<S_FileName()> readFrom, std::function<S_FileName()> writeTo) {
  readFrom_ = std::move(readFrom);
  writeTo_ = std::move(writeTo);
}

// A window that is already visible is only raised, so its edits and sort order stay as they are.
// The make list is filled under filling_ so that the box's text change does not reach PanelEdited.
void TfVINmanager::Open() {
  if (!isVisible()) {
    mode_ = TVINSortMode::ByMask;
    byMask_->setChecked(true);
    TNameList makes;
    ListManufacturerNames(catalogue_, makes);
    filling_ = true;
    SetItems(manuf_, makes);
    filling_ = false;
    LoadVINPatterns(patterns_, catalogue_, readFrom_());
    Rebuild();
    // If nothing was selected, no selection signal follows, so SelectionChanged is called directly
    // to hide the panel.
    tree_->clearSelection();
    SelectionChanged();
  }
  show();
  raise();
  activateWindow();
}

// The selected entry is remembered by address before the items are destroyed. Clearing and
// refilling happen under filling_, and the final Select then raises a normal selection change,
// which fills the panel again.
void TfVINmanager::Rebuild() {
  const TVINEntry* keep = Selected();
  filling_ = true;
  tree_->clear();
  AddItems(nullptr, patterns_.tree.entries);
  tree_->expandAll();
  filling_ = false;
  if (keep) Select(keep);
}

// Depth first and recursive. Each line's text depends on mode_, so a change of sort mode needs a
// rebuild.
void TfVINmanager::AddItems(QTreeWidgetItem* parentItem, const TVINEntries& entries) {
  for (const auto& e : entries) {
    auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(tree_);
    item->setText(0, Q(VINEntryLine(*e, mode_)));
    item->setData(0, kEntryRole, QVariant::fromValue(reinterpret_cast<quintptr>(e.get())));
    AddItems(item, e->children);
  }
}

// A linear walk over every item, expanded or not. It returns null when the entry has no item.
QTreeWidgetItem* TfVINmanager::ItemOf(const TVINEntry* entry) const {
  for (QTreeWidgetItemIterator it(tree_); *it; ++it)
    if ((*it)->data(0, kEntryRole).value<quintptr>() == reinterpret_cast<quintptr>(entry)) return *it;
  return nullptr;
}

// The tree allows a single selection, so the first selected item is the only one.
TVINEntry* TfVINmanager::Selected() const {
  const QList<QTreeWidgetItem*> items = tree_->selectedItems();
  if (items.isEmpty()) return nullptr;
  return reinterpret_cast<TVINEntry*>(items.front()->data(0, kEntryRole).value<quintptr>());
}

// Does nothing when the entry has no item, for example after it was deleted.
void TfVINmanager::Select(const TVINEntry* entry) {
  QTreeWidgetItem* item = ItemOf(entry);
  if (!item) return;
  tree_->setCurrentItem(item);
  item->setSelected(true);
  tree_->scrollToItem(item);
}

// Delete, add sub-entry and duplicate need a selected entry. The new top-level entry command stays
// enabled throughout.
void TfVINmanager::SelectionChanged() {
  TVINEntry* entry = Selected();
  panel_->setVisible(entry != nullptr);
  for (QAction* a : {delete_, addSub_, duplicate_}) a->setEnabled(entry != nullptr);
  if (entry) FillPanel(*entry);
}

// All the text setting happens under filling_, so none of it is stored back through PanelEdited.
void TfVINmanager::FillPanel(const TVINEntry& entry) {
  filling_ = true;
  mask_->setText(QString::fromStdString(entry.mask).toUpper());
  const TVINFields inherited = InheritedVINValues(entry);
  // A value set by an ancestor is shown greyed out, in place of the entry's own value. Only fields
  // with no inherited value can be edited.
  auto put = [](QComboBox* box, const std::string& fromAncestor, const std::string& own) {
    box->setEditText(Q(fromAncestor.empty() ? own : fromAncestor));
    box->setEnabled(fromAncestor.empty());
  };
  put(manuf_, inherited.manuf, entry.manuf);
  put(model_, inherited.model, entry.model);
  put(subtype_, inherited.subtype, entry.subtype);
  put(engine_, inherited.engine, entry.engine);
  // Stored line breaks may be CRLF, and the edit shows them as plain LF.
  info_->setPlainText(Q(ReplaceAll(entry.info, "\r\n", "\n")));
  reference_->setText(Q(entry.reference));
  // This runs after the boxes are set, because the model, engine and subtype lists depend on the
  // make and model text.
  FillLists();
  ShowDerived(entry);
  filling_ = false;
}

void TfVINmanager::FillLists() {
  // FillPanel calls this with filling_ already set and PanelEdited calls it with the flag clear,
  // so the caller's value is restored at the end.
  const bool wasFilling = filling_;
  filling_ = true;
  const std::string make = manuf_->currentText().toStdString();
  const std::string model = model_->currentText().toStdString();
  const int32_t makeID = FindManufacturerByName(catalogue_, make);
  TNameList names;
  ListModelNames(catalogue_, names, makeID);
  SetItems(model_, names);
  ListEngineNames(catalogue_, names, makeID);
  SetItems(engine_, names);
  // Subtypes depend on the model found from both the make and the model name, not on the make
  // alone.
  ListSubTypeNames(catalogue_, names, FindMakeAndModel(catalogue_, make, model).model);
  SetItems(subtype_, names);
  filling_ = wasFilling;
}

void TfVINmanager::ShowDerived(const TVINEntry& entry) {
  // The full mask comes from EffectiveVINEntry, while the ruler follows the entry's own mask. The
  // tree line is rewritten in place, without a rebuild.
  full_->setText(Q(EffectiveVINEntry(entry).mask));
  ruler_->setText(Q(VINMaskRuler(entry.mask)));
  if (QTreeWidgetItem* item = ItemOf(&entry)) item->setText(0, Q(VINEntryLine(entry, mode_)));
}

void TfVINmanager::PanelEdited() {
  if (filling_) return;
  TVINEntry* entry = Selected();
  if (!entry) return;
  // The make and model are kept from before the store, so the lists are refilled only when one of
  // them changed.
  const std::string oldMake = entry->manuf, oldModel = entry->model;
  StoreVINPanel(*entry, TVINFields{mask_->text().toStdString(), manuf_->currentText().toStdString(),
                                   model_->currentText().toStdString(), subtype_->currentText().toStdString(),
                                   engine_->currentText().toStdString(), info_->toPlainText().toStdString(),
                                   reference_->text().toStdString()});
  filling_ = true;
  // StoreVINPanel may keep a mask that differs from the typed text. The edit then shows the stored
  // mask and keeps the cursor where it was.
  if (mask_->text() != Q(entry->mask)) {
    const int cursor = mask_->cursorPosition();
    mask_->setText(Q(entry->mask));
    mask_->setCursorPosition(cursor);
  }
  filling_ = false;
  if (entry->manuf != oldMake || entry->model != oldModel) FillLists();
  ShowDerived(*entry);
}

// Rebuild creates the item for the new entry before it can be selected. Focus then goes to the
// mask edit.
void TfVINmanager::SelectNew(TVINEntry* entry) {
  Rebuild();
  Select(entry);
  mask_->setFocus();
}

void TfVINmanager::AddTopLevel() { SelectNew(AddTopLevelVINEntry(patterns_.tree)); }

void TfVINmanager::AddSubEntry() {
  if (TVINEntry* entry = Selected()) SelectNew(AddVINSubEntry(*entry));
}

void TfVINmanager::DuplicateSelected() {
  if (TVINEntry* entry = Selected()) SelectNew(DuplicateVINEntry(patterns_.tree, *entry));
}

void TfVINmanager::DeleteSelected() {
  TVINEntry* entry = Selected();
  if (!entry) return;
  // The default answer is No.
  if (ShowMessage("Dotaz", "Opravdu chcete vybraný řádek smazat?", TMsgIcon::Question, mbYesNo, TMsgAnswer::No) !=
      TMsgAnswer::Yes)
    return;
  // The selection is cleared first, so that Rebuild's Selected() does not pick up the entry being
  // deleted and try to select it again.
  filling_ = true;
  tree_->clearSelection();
  filling_ = false;
  DeleteVINEntry(patterns_.tree, *entry);
  Rebuild();
  // No entry is selected now, so this hides the panel and disables the entry commands.
  SelectionChanged();
}

void TfVINmanager::SortBy(TVINSortMode mode) {
  mode_ = mode;
  (mode == TVINSortMode::ByMask ? byMask_ : byDescription_)->setChecked(true);
  // Sorts the shared tree itself, not just the view. Rebuild then redraws the lines for the new
  // mode and keeps the selection.
  SortVINTree(patterns_.tree, mode);
  Rebuild();
}

// Escape closes, as in the program's other tool windows; the boxes of the
// panel pass it on unless a list of theirs is open.
void TfVINmanager::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // close() goes through closeEvent, so Escape saves as well.
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TfVINmanager::closeEvent(QCloseEvent* event) {
  // The file is written on every close. The user is asked only when the write fails, and answering
  // No keeps the window open.
  if (!SaveVINPatterns(patterns_, catalogue_, writeTo_()) &&
      ShowMessage("Chyba", "Nepodařilo se uložit soubor \"db_vin.txt\". Opravdu chcete zavřít okno?", TMsgIcon::Error,
                  mbYesNo, TMsgAnswer::No) != TMsgAnswer::Yes) {
    event->ignore();
    return;
  }
  event->accept();
}
