/*
 * Edits the catalogue of concerns, manufacturers, engines, models and subtypes in five
 * side-by-side lists over a TCatalogueEditor. Each list row stores the editor position of its
 * entry under kPositionRole, and thumbnails are kept in pictures_ keyed by (level, position).
 * Selecting a row shows its fields and fills the child lists with that entry's children, hiding
 * every deeper list. Each edit in a field is copied straight into the editor, and the editor is
 * written back when the dialog closes. The filling_ flag must be raised around every programmatic
 * list change so that clearing or removing rows does not re-enter SelectionChanged.
 */
#include "ui/catalogues/CarModelsForm.h"

#include "ui/common/ScreenFit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "catalogues/EntryPicture.h"
#include "settings/Config.h"
#include "storage/Notifier.h"
#include "storage/Picture.h"
#include "ui/catalogues/CatalogueListDelegate.h"
#include "ui/common/DialogParts.h"

namespace {

using L = TCatalogueLevel;

// Column order on screen and the order LoadPictures walks; Engine sits beside Manufacturer because
// both hang off a concern.
constexpr L kLevels[] = {L::Concern, L::Manufacturer, L::Engine, L::Model, L::SubType};
// Indexed by the level's enum value, so the order must match TCatalogueLevel; thumbnails are two
// pixels smaller, e.g. 96 px square for models.
constexpr int kRowHeight[kCatalogueLevels] = {66, 34, 34, 98, 18};  // by level: concern, make, engine, model, subtype
constexpr int kPositionRole = Qt::UserRole + 1;

int RowHeight(L level) { return kRowHeight[static_cast<int>(level)]; }

// The shape of the tree: a concern has two child lists (manufacturers and engines), while engines
// and subtypes are leaves. FillLevel and HideLevel recurse through this to hide every descendant.
std::vector<L> ChildLevels(L level) {
  switch (level) {
    case L::Concern: return {L::Manufacturer, L::Engine};
    case L::Manufacturer: return {L::Model};
    case L::Model: return {L::SubType};
    case L::Engine:
    case L::SubType: break;
  }
  return {};
}

// Applied as the name edit's maximum length: 63 characters for concerns and subtypes, 31 for the
// rest.
int NameLimit(L level) { return level == L::Concern || level == L::SubType ? 63 : 31; }

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The find box fills itself with the current makes each time it opens.
class TFillOnOpenCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // Runs just before the popup opens; when unset the popup simply shows the current items.
  std::function<void()> onOpen;
  void showPopup() override {
    if (onOpen) onOpen();
    QComboBox::showPopup();
  }
};

// Scales a JPEG into a white side-by-side square placed by CataloguePictureRect; returns a null
// image for an empty path or a failed load, and LoadPictures treats that as no picture.
QImage Thumbnail(const std::string& realPath, int side) {
  TPicture picture;
  if (realPath.empty() || !LoadJpeg(realPath, picture)) return QImage();
  // Wraps picture.rgb without copying (rows of width*3 bytes), which holds only because `picture`
  // outlives the drawImage call below.
  const QImage source(picture.rgb.data(), picture.width, picture.height, picture.width * 3, QImage::Format_RGB888);
  QImage out(side, side, QImage::Format_RGB888);
  out.fill(Qt::white);
  const TPictureRect r = CataloguePictureRect(picture.width, picture.height, side);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(r.x, r.y, r.width, r.height), source);
  return out;
}

}  // namespace

TfCarModels::TfCarModels(const TCatalogue& catalogue, QWidget* parent) : QDialog(parent), editor_(catalogue) {
  setWindowTitle(QString::fromUtf8("Správce koncernů, výrobců, motorů a modelů"));
  auto* layout = new QVBoxLayout(this);

  auto* findRow = new QHBoxLayout;
  auto* find = new TFillOnOpenCombo(this);
  find_ = find;
  find_->setMaxVisibleItems(50);
  find_->setMinimumWidth(260);
  // Refilled on every open, so names added or renamed since the last open appear.
  find->onOpen = [this] {
    find_->clear();
    for (const std::string& name : editor_.ManufacturerNames()) find_->addItem(Q(name));
  };
  auto* findLabel = new QLabel(QString::fromUtf8("&Vyhledat výrobce:"), this);
  findLabel->setBuddy(find_);
  findRow->addWidget(findLabel);
  findRow->addWidget(find_);
  findRow->addStretch();
  layout->addLayout(findRow);
  // A chosen name jumps to its concern and manufacturer; FindManufacturer then empties the box
  // again.
  connect(find_, &QComboBox::activated, this, [this](int index) { FindManufacturer(find_->itemText(index)); });

  auto* columns = new QHBoxLayout;
  BuildLevel(L::Concern, "Koncerny", RowHeight(L::Concern));
  BuildLevel(L::Manufacturer, "Výrobci", RowHeight(L::Manufacturer));
  BuildLevel(L::Engine, "Motory", RowHeight(L::Engine));
  BuildLevel(L::Model, "Modely", RowHeight(L::Model));
  BuildLevel(L::SubType, "Podtypy", RowHeight(L::SubType));
  // Each level's box must already exist, so the BuildLevel calls have to come first.
  for (L level : kLevels) columns->addWidget(Level(level).box, 1);
  layout->addLayout(columns, 1);

  auto* bottom = new QHBoxLayout;
  auto* close = new QPushButton(QString::fromUtf8("Zavřít"), this);
  bottom->addStretch();
  bottom->addWidget(close);
  layout->addLayout(bottom);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  ResizeWithinScreen(this, 1260, 760);
}

// A group box holding the list, Add and Remove buttons and the field form. The delegate draws rows
// of rowHeight with the thumbnail returned by Picture for that level.
void TfCarModels::BuildLevel(L level, const char* title, int rowHeight) {
  TLevel& w = Level(level);
  w.box = new QGroupBox(QString::fromUtf8(title), this);
  auto* column = new QVBoxLayout(w.box);
  w.list = new QListWidget(w.box);
  w.list->setSelectionMode(QAbstractItemView::SingleSelection);
  w.list->setUniformItemSizes(true);
  w.list->setItemDelegate(new TCatalogueListDelegate(
      rowHeight, [this, level](const QModelIndex& index) { return Picture(level, index); }, w.list));
  column->addWidget(w.list, 1);
  auto* buttons = new QHBoxLayout;
  w.add = new QPushButton(QString::fromUtf8("Přidat"), w.box);
  w.remove = new QPushButton(QString::fromUtf8("Odebrat"), w.box);
  buttons->addWidget(w.add);
  buttons->addWidget(w.remove);
  buttons->addStretch();
  column->addLayout(buttons);
  w.fields = BuildFields(level);
  column->addWidget(w.fields);

  connect(w.list, &QListWidget::itemSelectionChanged, this, [this, level] {
    // Ignored while filling_ is set, so clearing a list during a refill does not cascade into its
    // children.
    if (!filling_) SelectionChanged(level);
  });
  connect(w.list, &QListWidget::itemDoubleClicked, this, [this, level] { OpenAttachments(level); });
  connect(w.add, &QPushButton::clicked, this, [this, level] { AddEntryCommand(level); });
  connect(w.remove, &QPushButton::clicked, this, [this, level] { RemoveSelected(level); });
}

// Every level has a name. Only manufacturers get a country, only engines get displacement and
// fuel, and only manufacturers, engines and models get a URL. country_, displacement_ and fuel_
// are single members because one level owns each of them; w.url is left unset elsewhere, which
// CopyFieldsBack tests.
QWidget* TfCarModels::BuildFields(L level) {
  auto* fields = new QWidget(Level(level).box);
  auto* form = new QFormLayout(fields);
  form->setContentsMargins(0, 4, 0, 0);
  TLevel& w = Level(level);
  // textEdited fires only for user edits, not setText, so ShowFields can load values without
  // writing them back.
  auto edited = [this, level] { CopyFieldsBack(level); };
  w.name = new QLineEdit(fields);
  w.name->setMaxLength(NameLimit(level));
  form->addRow(QString::fromUtf8("Název:"), w.name);
  connect(w.name, &QLineEdit::textEdited, this, edited);
  if (level == L::Manufacturer) {
    country_ = new QLineEdit(fields);
    country_->setMaxLength(31);
    form->addRow(QString::fromUtf8("Země:"), country_);
    connect(country_, &QLineEdit::textEdited, this, edited);
  }
  if (level == L::Engine) {
    displacement_ = new QLineEdit(fields);
    form->addRow(QString::fromUtf8("Objem:"), displacement_);
    connect(displacement_, &QLineEdit::textEdited, this, edited);
    auto* fuelBox = new QWidget(fields);
    auto* fuelColumn = new QVBoxLayout(fuelBox);
    fuelColumn->setContentsMargins(0, 0, 0, 0);
    fuelColumn->setSpacing(0);
    for (int32_t fuel : {kFuelPetrol, kFuelDiesel, kFuelOther}) {
      auto* b = new QRadioButton(QString::fromUtf8(FuelText(fuel)), fuelBox);
      // fuel_ is indexed by the fuel code itself.
      fuel_[static_cast<size_t>(fuel)] = b;
      fuelColumn->addWidget(b);
      connect(b, &QRadioButton::clicked, this, edited);
    }
    form->addRow(QString::fromUtf8("Palivo:"), fuelBox);
  }
  if (level == L::Manufacturer || level == L::Engine || level == L::Model) {
    w.url = new QLineEdit(fields);
    w.url->setMaxLength(255);
    form->addRow(QString::fromUtf8("URL:"), w.url);
    connect(w.url, &QLineEdit::textEdited, this, edited);
  }
  return fields;
}

// Filling the concerns hides every lower list, so the window starts with only concerns visible.
void TfCarModels::Prepare() {
  editor_.Load();
  pictures_.clear();
  LoadPictures();
  FillLevel(L::Concern, editor_.Concerns());
}

void TfCarModels::Run() {
  Prepare();
  exec();
}

void TfCarModels::keyPressEvent(QKeyEvent* event) {
  // A focused button takes Enter itself; what reaches the window here came
  // from an edit box or a list.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Swallowing Enter keeps QDialog from pressing a default button and closing the window while
    // the user types.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfCarModels::done(int result) {
  // Runs on every way of closing (Close button, Escape, window close), so edits are never lost.
  editor_.WriteBack();
  QDialog::done(result);
}

// The entry's editor position from the first selected row, or -1 with no selection.
int TfCarModels::SelectedPosition(L level) const {
  const QList<QListWidgetItem*> selected = Level(level).list->selectedItems();
  if (selected.isEmpty()) return -1;
  return selected.front()->data(kPositionRole).toInt();
}

QListWidgetItem* TfCarModels::AppendRow(L level, int position) {
  auto* item = new QListWidgetItem(Q(editor_.Name(level, position)));
  item->setData(kPositionRole, position);
  Level(level).list->addItem(item);
  return item;
}

// Shows the list with its Add button and no fields, then hides all descendant lists. Example:
// refilling concerns hides manufacturers, models, subtypes and engines.
void TfCarModels::FillLevel(L level, const std::vector<int>& positions) {
  TLevel& w = Level(level);
  filling_ = true;
  w.list->clear();
  for (int p : positions) AppendRow(level, p);
  filling_ = false;
  w.list->setVisible(true);
  w.add->setVisible(true);
  ShowFields(level, -1);
  for (L child : ChildLevels(level)) HideLevel(child);
}

void TfCarModels::HideLevel(L level) {
  TLevel& w = Level(level);
  filling_ = true;
  w.list->clear();
  filling_ = false;
  w.list->setVisible(false);
  w.add->setVisible(false);
  ShowFields(level, -1);
  for (L child : ChildLevels(level)) HideLevel(child);
}

// Children are looked up by the selected entry's ID. Selecting a concern fills both manufacturers
// and engines; deselecting hides them.
void TfCarModels::SelectionChanged(L level) {
  const int position = SelectedPosition(level);
  ShowFields(level, position);
  for (L child : ChildLevels(level)) {
    if (position >= 0)
      FillLevel(child, editor_.Children(child, editor_.ID(level, position)));
    else
      HideLevel(child);
  }
}

void TfCarModels::ShowFields(L level, int position) {
  TLevel& w = Level(level);
  // Remove and the fields are available only with a selected entry.
  w.remove->setEnabled(position >= 0);
  w.fields->setVisible(position >= 0);
  if (position < 0) return;
  const auto at = static_cast<size_t>(position);
  ShowFromStart(w.name, Q(editor_.Name(level, position)));
  switch (level) {
    case L::Manufacturer:
      country_->setText(Q(editor_.manufacturers[at].country));
      ShowFromStart(w.url, Q(editor_.manufacturers[at].url));
      break;
    case L::Engine: {
      const TEngineRecord& e = editor_.engines[at];
      displacement_->setText(QString::number(e.displacement));
      // Drops the red marking left by an earlier invalid displacement.
      displacement_->setStyleSheet(QString());
      // Any fuel code other than petrol or diesel is shown as Other.
      const int32_t fuel = e.fuel == kFuelPetrol || e.fuel == kFuelDiesel ? e.fuel : kFuelOther;
      fuel_[static_cast<size_t>(fuel)]->setChecked(true);
      ShowFromStart(w.url, Q(e.url));
      break;
    }
    case L::Model: ShowFromStart(w.url, Q(editor_.models[at].url)); break;
    case L::Concern:
    case L::SubType: break;
  }
}

// Writes every field of the level into the editor, then shows the editor's name in the row, which
// may differ from the raw text.
void TfCarModels::CopyFieldsBack(L level) {
  const int position = SelectedPosition(level);
  if (position < 0) return;
  TLevel& w = Level(level);
  editor_.SetName(level, position, w.name->text().toStdString());
  if (w.url) editor_.SetUrl(level, position, w.url->text().toStdString());
  if (level == L::Manufacturer) editor_.SetCountry(position, country_->text().toStdString());
  if (level == L::Engine) {
    const bool ok = editor_.SetDisplacementText(position, displacement_->text().toStdString());
    // Red background while the displacement text is rejected by the editor.
    displacement_->setStyleSheet(ok ? QString() : QStringLiteral("QLineEdit { background: #ff8080; }"));
    for (int32_t fuel : {kFuelPetrol, kFuelDiesel, kFuelOther})
      if (fuel_[static_cast<size_t>(fuel)]->isChecked()) editor_.SetFuel(position, fuel);
  }
  // A selected row exists here because position was found above.
  w.list->selectedItems().front()->setText(Q(editor_.Name(level, position)));
}

void TfCarModels::SelectRow(L level, int row) {
  QListWidget* list = Level(level).list;
  if (row < 0 || row >= list->count()) return;
  // Selecting the row fires itemSelectionChanged, so the child lists fill as if the user had
  // clicked.
  list->setCurrentRow(row);
  list->item(row)->setSelected(true);
}

void TfCarModels::AddEntryCommand(L level) {
  int32_t parentID = -1;
  // Concerns take parentID -1. Every other level needs a selected parent row, or nothing is added.
  if (level != L::Concern) {
    const L parent = ParentLevel(level);
    const int parentPosition = SelectedPosition(parent);
    if (parentPosition < 0) return;
    parentID = editor_.ID(parent, parentPosition);
  }
  const int position = editor_.AddEntry(level, parentID);
  // A negative position means the editor refused the new entry.
  if (position < 0) return;
  QListWidget* list = Level(level).list;
  QListWidgetItem* item = AppendRow(level, position);
  list->setCurrentItem(item);
  // Selecting the new row shows its fields; focus goes to the name so typing starts at once.
  item->setSelected(true);
  Level(level).name->setFocus();
}

void TfCarModels::RemoveSelected(L level) {
  const int position = SelectedPosition(level);
  if (position < 0) return;
  // Defaults to No; anything but Yes leaves the catalogue untouched.
  if (ShowMessage("Dotaz", editor_.DeleteQuestion(level, position), TMsgIcon::Question, mbYesNo, TMsgAnswer::No) !=
      TMsgAnswer::Yes)
    return;
  // Delete returns each removed entry, possibly from several levels. Each one's picture is dropped
  // and its row removed from whichever list shows it; rows are walked backwards so takeItem does
  // not shift unvisited rows.
  for (const TCatalogueEditor::TRemoved& r : editor_.Delete(level, position)) {
    pictures_.erase({static_cast<int>(r.level), r.position});
    QListWidget* list = Level(r.level).list;
    filling_ = true;
    for (int row = list->count() - 1; row >= 0; --row)
      if (list->item(row)->data(kPositionRole).toInt() == r.position) delete list->takeItem(row);
    filling_ = false;
  }
  Level(level).list->clearSelection();
  // With the selection cleared, SelectionChanged hides the fields and the child lists.
  SelectionChanged(level);
}

void TfCarModels::FindManufacturer(const QString& name) {
  const int32_t concern = editor_.ConcernOfManufacturerNamed(name.toStdString());
  // -2 is the editor's answer for a name it does not find; nothing is selected then.
  if (concern == -2) return;
  QListWidget* concerns = Level(L::Concern).list;
  for (int row = 0; row < concerns->count(); ++row)
    if (editor_.ID(L::Concern, concerns->item(row)->data(kPositionRole).toInt()) == concern) {
      // Selecting the concern fills the manufacturer list that the next loop searches.
      SelectRow(L::Concern, row);
      break;
    }
  QListWidget* makes = Level(L::Manufacturer).list;
  for (int row = 0; row < makes->count(); ++row)
    if (makes->item(row)->text() == name) SelectRow(L::Manufacturer, row);
  find_->clear();
}

void TfCarModels::OpenAttachments(L level) {
  const int position = SelectedPosition(level);
  if (position < 0 || !openAttachments_) return;
  // Stores the entry first so the attachments code sees its current state.
  editor_.WriteEntry(level, position);
  openAttachments_(EntryAttachmentFolder(Config().attachpath, CatalogueLevelTag(level), editor_.ID(level, position)));
  // Attachments may have added or removed the entry's picture, so thumbnails are reloaded and
  // every list repainted.
  LoadPictures();
  for (L l : kLevels) Level(l).list->viewport()->update();
}

void TfCarModels::LoadPictures() {
  for (L level : kLevels)
    for (int p = 0; p < editor_.Size(level); ++p) {
      const std::pair<int, int> key{static_cast<int>(level), p};
      QImage picture;
      // Deleted entries get no thumbnail, and a failed load erases any old one, so pictures_ holds
      // only images that exist.
      if (editor_.Live(level, p))
        picture = Thumbnail(FindEntryPictureFile(Config().attachpath, CatalogueLevelTag(level), editor_.ID(level, p)), RowHeight(level) - 2);
      if (picture.isNull())
        pictures_.erase(key);
      else
        pictures_[key] = picture;
    }
}

QImage TfCarModels::Picture(L level, const QModelIndex& index) const {
  // The key uses the row's stored position, not its row number, so it stays valid after rows are
  // removed.
  auto it = pictures_.find({static_cast<int>(level), index.data(kPositionRole).toInt()});
  return it == pictures_.end() ? QImage() : it->second;
}

bool TfCarModels::HasPicture(L level, int position) const {
  return pictures_.count({static_cast<int>(level), position}) > 0;
}

void RunCatalogueManager(const TCatalogue& catalogue, QWidget* parent,
                         std::function<void(const std::string& folder)> openAttachments) {
  // The window lives on the stack and is modal; with an empty opener a double-click does nothing.
  TfCarModels window(catalogue, parent);
  window.SetAttachmentOpener(std::move(openAttachments));
  window.Run();
}
