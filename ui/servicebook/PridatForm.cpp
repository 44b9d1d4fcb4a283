/*
 * The record editor dialog adds a service record to a vehicle or changes an existing one, while
 * the TRecordEditor core in editor_ holds the rules. Every user event goes through Handle, which
 * reads all controls into the core, runs the event and then calls ShowState to write the core's
 * state back to the controls. ShowState sets showing_, so the signals its own writes cause are
 * ignored. A stack holds two pages, the line list with its price panel or the free text with two
 * prices, and editor_.ListStyle() chooses which one shows. AddRecordEntry and ChangeRecordEntry
 * reuse one dialog instance and, on acceptance, write the core's record into the caller's Tzaznam.
 */
#include "ui/servicebook/PridatForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogues/Icons.h"
#include "servicebook/ActivityImport.h"
#include "settings/Config.h"
#include "shell/CalendarEvent.h"
#include "shell/ExternalPrograms.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/Picture.h"
#include "ui/catalogues/IconPictures.h"
#include "ui/catalogues/IconsForm.h"
#include "ui/common/DialogParts.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/MemoText.h"
#include "ui/common/ReusedDialog.h"
#include "ui/common/ScreenFit.h"
#include "ui/common/SelectItems.h"
#include "ui/servicebook/ActionTemplatesForm.h"
#include "ui/servicebook/ActivityListView.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The kinds in the order of the combo.
const int32_t kComboKinds[] = {kKindPlan, kKindPlanNoWarn, kKindOrder, kKindDone};
// Parallel to kComboKinds index by index: BuildTopRow fills the combo from this table, and a combo
// index i is turned back into a kind as kComboKinds[i].
const char* const kComboTexts[] = {"Plán", "Plán (bez upozornění)", "Objednávka", "Provedený servis"};

// Linear search over the four combo kinds, e.g. kKindOrder gives 2; a kind missing from the table
// falls back to index 3, the "Provedený servis" entry.
int ComboIndexOfKind(int32_t kind) {
  for (int i = 0; i < 4; ++i)
    if (kComboKinds[i] == kind) return i;
  return 3;
}

// The editor's size at every opening, within the screen.
constexpr int kWidth = 1100;
constexpr int kHeight = 680;

// The same four kinds as the combo; RefuseUnknownKind uses this test so a record of any other kind
// never reaches the editor.
bool EditableKind(int32_t kind) {
  return kind == kKindDone || kind == kKindPlan || kind == kKindPlanNoWarn || kind == kKindOrder;
}

// A right-aligned, length-capped edit with no validator, so ReadControls hands its text to the
// core's string fields exactly as typed.
QLineEdit* NumberEdit(QWidget* parent, const char* name, int maxLength, int width) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(maxLength);
  e->setMaximumWidth(width);
  e->setAlignment(Qt::AlignRight);
  return e;
}

QSpinBox* Spin(QWidget* parent, const char* name, int low, int high) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(low, high);
  return s;
}

// Toolbar buttons show their caption beside the icon and keep their frame (no auto-raise); the
// tooltip carries the hint and the key.
QToolButton* Tool(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(QString::fromUtf8(text));
  b->setToolTip(QString::fromUtf8(hint));
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setAutoRaise(false);
  return b;
}

// The per-row price labels use PriceText with false; the three total labels in ShowSums call it
// with true instead.
void SetLabel(QLabel* label, double value) { label->setText(Q(PriceText(value, false))); }

void SetSpinValue(QSpinBox* spin, int value, int low, int high) {
  // A stored value beyond the usual range is shown as it is, not clamped.
  spin->setRange(std::min(low, value), std::max(high, value));
  // For example, year 1985 widens Drok_ to 1985..2050, and a later call with 2020 narrows it back
  // to 1990..2050, because the range is set anew on each call.
  spin->setValue(value);
}

// A small swatch with the template's icon for the template menu.
QIcon TemplateIcon(const TActRecord& first) {
  // 36 by 36 pixels to match the 36 that TTemplateMenuStyle reports; the template colour is stored
  // as BGR and converted, and the icon is drawn 2 pixels in only when it loaded.
  QPixmap pm(36, 36);
  pm.fill(QColor::fromRgb(BgrToRgb(static_cast<uint32_t>(first.color))));
  const TLoadedIcon& icon = LoadIcon(first.icon);
  if (!icon.picture.isNull()) {
    QPainter p(&pm);
    p.drawPixmap(2, 2, icon.picture);
  }
  return QIcon(pm);
}

// Cuts at the first CRLF; a text without one is returned whole, since substr with npos takes
// everything.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

// The template menu shows its swatches at full size; a menu's icons are
// otherwise cut down to the style's small icon size.
class TTemplateMenuStyle : public QProxyStyle {
 public:
  // Built from the current application style's name, so every metric except the small icon size
  // stays as that style has it.
  TTemplateMenuStyle() : QProxyStyle(QApplication::style()->name()) {}
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_SmallIconSize) return 36;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

// Controls are built once for the life of the dialog; the link timer ticks every 100 ms and, like
// every other event, runs through Handle.
TPridatForm::TPridatForm(QWidget* parent) : QDialog(parent) {
  setObjectName("PridatForm");
  BuildControls();
  closeLinkTimer_.setInterval(100);
  connect(&closeLinkTimer_, &QTimer::timeout, this, [this] { Handle([this] { CloseLinkTimerTimer(); }); });
}

// The top row holds the date, kind, km and time groups, then the vehicle name, which takes the
// remaining width (stretch 1).
QWidget* TPridatForm::BuildTopRow() {
  auto* top = new QWidget(this);
  auto* row = new QHBoxLayout(top);
  row->setContentsMargins(0, 0, 0, 0);

  auto* dateGroup = new QGroupBox(QString::fromUtf8(" Datum "), top);
  auto* date = new QVBoxLayout(dateGroup);
  chbLatest_ = new QCheckBox(QString::fromUtf8("&Nejpozději dne"), dateGroup);
  chbLatest_->setObjectName("chbLatest");
  date->addWidget(chbLatest_);
  dateBoxes_ = new QWidget(dateGroup);
  auto* boxes = new QHBoxLayout(dateBoxes_);
  boxes->setContentsMargins(0, 0, 0, 0);
  Dden_ = Spin(dateBoxes_, "Dden", 1, 31);
  Dmesic_ = Spin(dateBoxes_, "Dmesic", 1, 12);
  // These ranges must match the bounds ShowState passes to SetSpinValue, or the range would change
  // after the first showing.
  Drok_ = Spin(dateBoxes_, "Drok", 1990, 2050);
  const std::pair<const char*, QSpinBox*> parts[] = {{"&Den:", Dden_}, {"&Měsíc:", Dmesic_}, {"&Rok:", Drok_}};
  for (const auto& [caption, spin] : parts) {
    auto* l = new QLabel(QString::fromUtf8(caption), dateBoxes_);
    l->setBuddy(spin);
    boxes->addWidget(l);
    boxes->addWidget(spin);
  }
  date->addWidget(dateBoxes_);
  row->addWidget(dateGroup);

  auto* kindGroup = new QGroupBox(QString::fromUtf8(" Druh "), top);
  auto* kind = new QVBoxLayout(kindGroup);
  cbKind_ = new QComboBox(kindGroup);
  cbKind_->setObjectName("cbKind");
  // Filled in kComboTexts order, so the combo index lines up with kComboKinds.
  for (const char* t : kComboTexts) cbKind_->addItem(QString::fromUtf8(t));
  auto* kindLabel = new QLabel(QString::fromUtf8("Dru&h:"), kindGroup);
  kindLabel->setBuddy(cbKind_);
  kind->addWidget(kindLabel);
  kind->addWidget(cbKind_);
  row->addWidget(kindGroup);

  auto* kmGroup = new QGroupBox(QString::fromUtf8(" Stav km "), top);
  auto* km = new QVBoxLayout(kmGroup);
  // At most 7 characters in a 110 px box; the text goes to the core unparsed.
  stavkm_ = NumberEdit(kmGroup, "stavkm", 7, 110);
  auto* kmLabel = new QLabel(QString::fromUtf8("&Km:"), kmGroup);
  kmLabel->setBuddy(stavkm_);
  km->addWidget(kmLabel);
  km->addWidget(stavkm_);
  row->addWidget(kmGroup);

  timeGroup_ = new QGroupBox(QString::fromUtf8(" Čas "), top);
  auto* time = new QGridLayout(timeGroup_);
  edStH_ = NumberEdit(timeGroup_, "edStH", 2, 40);
  edStMin_ = NumberEdit(timeGroup_, "edStMin", 4, 50);
  edDurH_ = NumberEdit(timeGroup_, "edDurH", 3, 40);
  edDurMin_ = NumberEdit(timeGroup_, "edDurMin", 4, 50);
  auto* start = new QLabel(QString::fromUtf8("&Začátek"), timeGroup_);
  start->setBuddy(edStH_);
  auto* duration = new QLabel(QString::fromUtf8("&Trvání"), timeGroup_);
  duration->setBuddy(edDurH_);
  time->addWidget(start, 0, 0);
  time->addWidget(edStH_, 0, 1);
  time->addWidget(new QLabel(":", timeGroup_), 0, 2);
  time->addWidget(edStMin_, 0, 3);
  time->addWidget(duration, 1, 0);
  time->addWidget(edDurH_, 1, 1);
  time->addWidget(new QLabel(":", timeGroup_), 1, 2);
  time->addWidget(edDurMin_, 1, 3);
  // autoDefault is off so that Enter, even with this button focused, still goes to btnOK, the
  // default button.
  imgCalcDur_ = new QPushButton(QString::fromUtf8("Spo&čítat"), timeGroup_);
  imgCalcDur_->setObjectName("imgCalcDur");
  imgCalcDur_->setToolTip(QString::fromUtf8("Trvání podle součtu hodin úkonů"));
  imgCalcDur_->setAutoDefault(false);
  time->addWidget(imgCalcDur_, 1, 4);
  row->addWidget(timeGroup_);

  // Shown bold and elided; ShowState puts the full name into the tooltip.
  vehicle_ = new TElidedLabel(top);
  vehicle_->setObjectName("lblVehicle");
  vehicle_->setAlignment(Qt::AlignRight | Qt::AlignTop);
  QFont bold = vehicle_->font();
  bold.setBold(true);
  vehicle_->setFont(bold);
  row->addWidget(vehicle_, 1);
  return top;
}

// Page 0 of the stack: the toolbar, the activity list over editor_ and the price panel with the
// two check boxes.
QWidget* TPridatForm::BuildListPage() {
  auto* page = new QGroupBox(QString::fromUtf8(" Úkony "), this);
  auto* layout = new QVBoxLayout(page);
  toolbar_ = new QWidget(page);
  auto* tools = new QHBoxLayout(toolbar_);
  tools->setContentsMargins(0, 0, 0, 0);
  sbAddAction_ = Tool(toolbar_, "sbAddAction", "Přidat úkon", "Přidat úkon (Ctrl+N)");
  sbAddMaterial_ = Tool(toolbar_, "sbAddMaterial", "Vložit materiál", "Vložit materiál (Ctrl+M)");
  sbTrash_ = Tool(toolbar_, "sbTrash", "Odstranit", "Odstranit (Del)");
  sbMoveUp_ = Tool(toolbar_, "sbMoveUp", "▲", "Posunout nahoru (Ctrl+Nahoru)");
  sbMoveDown_ = Tool(toolbar_, "sbMoveDown", "▼", "Posunout dolů (Ctrl+Dolů)");
  sbShowOnInvoice_ = Tool(toolbar_, "sbShowOnInvoice", "", "Zobrazit na faktuře");
  sbShowOnInvoice_->setIcon(InvoiceMarkPixmap(false));
  sbHideFromInvoice_ = Tool(toolbar_, "sbHideFromInvoice", "", "Nezobrazovat na faktuře");
  sbHideFromInvoice_->setIcon(InvoiceMarkPixmap(true));
  for (QToolButton* b : {sbShowOnInvoice_, sbHideFromInvoice_}) {
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);  // no caption beside the mark
    b->setIconSize(QSize(20, 20));
  }
  sbInsertFromTemplate_ = Tool(toolbar_, "sbInsertFromTemplate", "Vložit ze šablony", "Vložit ze šablony");
  // Checkable only so that it looks pressed while its menu is open; sbInsertFromTemplateClick sets
  // and clears the check around the menu.
  sbInsertFromTemplate_->setCheckable(true);
  sbSaveAsTemplate_ = Tool(toolbar_, "sbSaveAsTemplate", "Uložit jako šablonu…",
                           "Uložit řádky (všechny nebo vybrané) jako šablonu častých úkonů");
  sbDownload_ = Tool(toolbar_, "sbDownload", "Stáhnout z časovače", "Stáhnout z časovače");
  sbChooseColumns_ = Tool(toolbar_, "sbChooseColumns", "Zvolit sloupce", "Zvolit sloupce");
  for (QToolButton* b : {sbAddAction_, sbAddMaterial_, sbTrash_, sbMoveUp_, sbMoveDown_, sbShowOnInvoice_,
                         sbHideFromInvoice_, sbInsertFromTemplate_, sbSaveAsTemplate_, sbDownload_})
    tools->addWidget(b);
  // The stretch pushes sbChooseColumns_ to the right end, apart from the editing buttons.
  tools->addStretch();
  tools->addWidget(sbChooseColumns_);
  layout->addWidget(toolbar_);

  // After any change to the core's lines the form calls Reload on this view (ShowLine,
  // sbTrashClick, ResetList).
  list_ = new TActivityListView(editor_, page);
  layout->addWidget(list_, 1);

  // The price panel.
  auto* prices = new QGridLayout;
  // Seven columns; the heads of column 3 and 4 (DPH and S DPH) go into vatWidgets_, so ShowSums
  // can hide them when LaborVATShown is false.
  const char* heads[] = {"", "Hodiny", "Bez DPH", "DPH", "S DPH", "Nákup", "Marže"};
  for (int c = 0; c < 7; ++c) {
    auto* h = new QLabel(QString::fromUtf8(heads[c]), page);
    h->setAlignment(Qt::AlignRight);
    prices->addWidget(h, 0, c);
    if (c == 3 || c == 4) vatWidgets_ << h;
  }
  // Makes a right-aligned value label at the given cell; labels marked vat join vatWidgets_ and
  // are hidden together with the VAT heads.
  auto value = [page, prices, this](int row, int column, const char* name, bool vat) {
    auto* l = new QLabel(page);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight);
    l->setMinimumWidth(80);
    prices->addWidget(l, row, column);
    if (vat) vatWidgets_ << l;
    return l;
  };
  prices->addWidget(new QLabel(QString::fromUtf8("Práce:"), page), 1, 0);
  lblHours_ = value(1, 1, "lblHours", false);
  lblLabour_ = value(1, 2, "lblLabour", false);
  lblLabourVAT_ = value(1, 3, "lblLabourVAT", true);
  lblLabourTotal_ = value(1, 4, "lblLabourTotal", true);
  lblLabourCost_ = value(1, 5, "lblLabourCost", false);
  lblLabourMargin_ = value(1, 6, "lblLabourMargin", false);
  prices->addWidget(new QLabel(QString::fromUtf8("Materiál:"), page), 2, 0);
  // The material row has no hours column, so its first value sits in column 2.
  lblMaterial_ = value(2, 2, "lblMaterial", false);
  lblMaterialVAT_ = value(2, 3, "lblMaterialVAT", true);
  lblMaterialTotal_ = value(2, 4, "lblMaterialTotal", true);
  lblMaterialCost_ = value(2, 5, "lblMaterialCost", false);
  lblMaterialMargin_ = value(2, 6, "lblMaterialMargin", false);
  auto* totalCaption = new QLabel(QString::fromUtf8("Celkem:"), page);
  QFont bold = totalCaption->font();
  bold.setBold(true);
  totalCaption->setFont(bold);
  prices->addWidget(totalCaption, 3, 0);
  // lblTotal_ sits in the S DPH column but is not in vatWidgets_, so it stays visible when the VAT
  // columns are hidden.
  lblTotal_ = value(3, 4, "lblTotal", false);
  lblTotal_->setFont(bold);
  lblCost_ = value(3, 5, "lblCost", false);
  lblMargin_ = value(3, 6, "lblMargin", false);

  auto* bottom = new QHBoxLayout;
  bottom->addLayout(prices);
  bottom->addSpacing(24);
  auto* checks = new QVBoxLayout;
  chbLaborVAT_ = new QCheckBox(QString::fromUtf8("Započítat &DPH za práci"), page);
  chbLaborVAT_->setObjectName("chbLaborVAT");
  chbPaid_ = new QCheckBox(QString::fromUtf8("Za&placeno"), page);
  chbPaid_->setObjectName("chbPaid");
  checks->addWidget(chbLaborVAT_);
  checks->addWidget(chbPaid_);
  checks->addStretch();
  bottom->addLayout(checks);
  bottom->addStretch();
  layout->addLayout(bottom);
  return page;
}

// Page 1 of the stack: the free text for activities and material, with a labour price and a
// material price.
QWidget* TPridatForm::BuildTextPage() {
  auto* page = new QWidget(this);
  auto* layout = new QGridLayout(page);
  Popis_ = new QPlainTextEdit(page);
  Popis_->setObjectName("Popis");
  // Tab moves the focus on instead of inserting a tab character into the text.
  Popis_->setTabChangesFocus(true);
  material_ = new QPlainTextEdit(page);
  material_->setObjectName("material");
  material_->setTabChangesFocus(true);
  // The labour price starts at -1, which the spin box shows as "bez ceny"; the material price
  // cannot go below 0.
  cenap_ = Spin(page, "cenap", -1, kTextPriceLimit);
  cenap_->setSpecialValueText(QString::fromUtf8("bez ceny"));
  cenam_ = Spin(page, "cenam", 0, kTextPriceLimit);
  auto caption = [page](const char* text, QWidget* buddy) {
    auto* l = new QLabel(QString::fromUtf8(text), page);
    l->setBuddy(buddy);
    return l;
  };
  layout->addWidget(caption("Ú&kony:", Popis_), 0, 0);
  layout->addWidget(Popis_, 1, 0);
  layout->addWidget(caption("M&ateriál:", material_), 0, 1);
  layout->addWidget(material_, 1, 1);
  auto* price = new QHBoxLayout;
  price->addWidget(caption("Cena &práce:", cenap_));
  price->addWidget(cenap_);
  price->addStretch();
  layout->addLayout(price, 2, 0);
  auto* priceM = new QHBoxLayout;
  priceM->addWidget(caption("Cena &materiálu:", cenam_));
  priceM->addWidget(cenam_);
  priceM->addStretch();
  layout->addLayout(priceM, 2, 1);
  return page;
}

// Page order matters: the list page must be index 0 and the text page index 1, because ShowState
// and the key shortcuts test those indices.
void TPridatForm::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuildTopRow());
  pages_ = new QStackedWidget(this);
  pages_->addWidget(BuildListPage());
  pages_->addWidget(BuildTextPage());
  layout->addWidget(pages_, 1);

  auto* buttons = new QHBoxLayout;
  btnUnlock_ = new QPushButton(QString::fromUtf8("&Odemknout pro změnu"), this);
  btnUnlock_->setObjectName("btnUnlock");
  btnUnlock_->setAutoDefault(false);
  btnOK_ = new QPushButton(this);
  btnOK_->setObjectName("btnOK");
  btnOK_->setDefault(true);
  btnCancel_ = new QPushButton(QString::fromUtf8("&Zpět"), this);
  btnCancel_->setObjectName("btnCancel");
  btnCancel_->setAutoDefault(false);
  buttons->addWidget(btnUnlock_);
  buttons->addStretch();
  buttons->addWidget(btnOK_);
  buttons->addWidget(btnCancel_);
  layout->addLayout(buttons);

  // Any edit to a field runs Changed through Handle, which marks the core changed unless it is
  // locked.
  auto changed = [this] { Handle([this] { Changed(); }); };
  for (QSpinBox* s : {Dden_, Dmesic_, Drok_, cenap_, cenam_}) connect(s, &QSpinBox::valueChanged, this, changed);
  // textEdited is emitted only for user edits, not for ShowState's setText; spin boxes and check
  // boxes also emit for program changes, but showing_ stops those in Handle.
  for (QLineEdit* e : {stavkm_, edStH_, edStMin_, edDurH_, edDurMin_}) connect(e, &QLineEdit::textEdited, this, changed);
  popisText_.box = Popis_;
  materialText_.box = material_;
  for (TFreeTextBox* t : {&popisText_, &materialText_}) {
    // The two connections run in this order: FreeTextTyped first marks the box typed and enforces
    // the length, and only then does Handle's ReadControls copy the text into the core.
    connect(t->box, &QPlainTextEdit::textChanged, this, [this, t] {
      if (!showing_) FreeTextTyped(*t);
    });
    connect(t->box, &QPlainTextEdit::textChanged, this, changed);
  }
  for (QCheckBox* c : {chbLatest_, chbLaborVAT_, chbPaid_}) connect(c, &QCheckBox::toggled, this, changed);
  // Index -1 means no current item and is ignored.
  connect(cbKind_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0) Handle([this, i] { editor_.KindChanged(kComboKinds[i]); });
  });
  // The list's own changes and selection moves run an empty event with commitTotal false, only to
  // re-read the controls and refresh button states and sums.
  connect(list_, &TActivityListView::changed, this, [this] { Handle([] {}, false); });
  connect(list_, &TActivityListView::selectionChanged, this, [this] { Handle([] {}, false); });
  connect(list_, &TActivityListView::iconRequested, this, [this](int i) { Handle([this, i] { ChooseLineIcon(i); }); });
  connect(list_, &TActivityListView::deleteRequested, this, [this] { Handle([this] { sbTrashClick(); }); });
  connect(btnOK_, &QPushButton::clicked, this, [this] { Handle([this] { btnOKClick(); }); });
  // Cancel rejects straight away, bypassing Handle, so nothing is read into the core.
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnUnlock_, &QPushButton::clicked, this, [this] { Handle([this] { btnUnlockClick(); }); });
  connect(imgCalcDur_, &QPushButton::clicked, this, [this] { Handle([this] { imgCalcDurClick(); }); });
  connect(sbAddAction_, &QToolButton::clicked, this, [this] { Handle([this] { sbAddItemClick(kItemActivity); }); });
  connect(sbAddMaterial_, &QToolButton::clicked, this, [this] { Handle([this] { sbAddItemClick(kItemMaterial); }); });
  connect(sbTrash_, &QToolButton::clicked, this, [this] { Handle([this] { sbTrashClick(); }); });
  connect(sbMoveUp_, &QToolButton::clicked, this, [this] { Handle([this] { sbMoveClick(-1); }); });
  connect(sbMoveDown_, &QToolButton::clicked, this, [this] { Handle([this] { sbMoveClick(+1); }); });
  connect(sbShowOnInvoice_, &QToolButton::clicked, this, [this] { Handle([this] { sbShowOnInvoiceClick(true); }); });
  connect(sbHideFromInvoice_, &QToolButton::clicked, this,
          [this] { Handle([this] { sbShowOnInvoiceClick(false); }); });
  connect(sbInsertFromTemplate_, &QToolButton::clicked, this,
          [this] { Handle([this] { sbInsertFromTemplateClick(); }); });
  connect(sbSaveAsTemplate_, &QToolButton::clicked, this, [this] { Handle([this] { sbSaveAsTemplateClick(); }); });
  connect(sbDownload_, &QToolButton::clicked, this, [this] { Handle([this] { sbDownloadClick(); }); });
  connect(sbChooseColumns_, &QToolButton::clicked, this, [this] { Handle([this] { sbChooseColumnsClick(); }); });

  // Keys of the list commands; copy and paste only while no line is edited
  // in place (then the editors take them).
  auto key = [this](QKeySequence sequence, QWidget* on, std::function<void()> action) {
    // A key bound to list_ works only while the list has focus; the others work anywhere in the
    // window.
    auto* s = new QShortcut(sequence, on);
    s->setContext(on == list_ ? Qt::WidgetShortcut : Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, [this, action] {
      // Keys act only while the record is unlocked and the list page is showing.
      if (!editor_.Locked() && pages_->currentIndex() == 0) Handle(action);
    });
  };
  key(QKeySequence::Copy, list_, [this] { ActionCopyExecute(); });
  key(QKeySequence::Paste, list_, [this] { ActionPasteExecute(); });
  key(QKeySequence(Qt::CTRL | Qt::Key_N), this, [this] { sbAddItemClick(kItemActivity); });
  key(QKeySequence(Qt::CTRL | Qt::Key_M), this, [this] { sbAddItemClick(kItemMaterial); });
  key(QKeySequence(Qt::CTRL | Qt::Key_Up), list_, [this] { sbMoveClick(-1); });
  key(QKeySequence(Qt::CTRL | Qt::Key_Down), list_, [this] { sbMoveClick(+1); });
  ResizeWithinScreen(this, kWidth, kHeight);
}

// Handle ignores events while showing_ is set, because those come from ShowState's own writes. The
// controls are read before the event so the core sees current values. ShowState runs after the
// guarded block in every case, so the controls always reflect the core.
template <typename Event>
void TPridatForm::Handle(Event event, bool commitTotal) {
  if (showing_) return;
  GuardedSlot("Editor záznamu", [&] {
    // CommitTotal runs before the controls are read, except for the list's own change and
    // selection events, which pass commitTotal false.
    if (commitTotal) list_->CommitTotal();
    ReadControls();
    event();
  });
  ShowState();
}

namespace {

// A line break is two characters in the record.
qsizetype StoredLength(const QString& text) { return text.size() + text.count('\n'); }

}  // namespace

// With allowed 10, text "abc\ndefghij" and the cursor at the end, the stored length is 12, so the
// excess is 2: the loop steps back over "j" and "i", and only those two letters are removed.
void TPridatForm::FreeTextTyped(TFreeTextBox& t) {
  t.typed = true;
  // The box takes no more than the limit, and a loaded text beyond it no
  // more than it has: what was just typed or pasted (before the cursor) is
  // cut, never the text that was there.
  QPlainTextEdit* e = t.box;
  // keptLength is the stored length after the last accepted state; ShowFreeText sets it for a
  // loaded text, so a loaded text longer than the limit keeps its own length as the allowance.
  const qsizetype before = e->property("keptLength").toLongLong();
  const qsizetype allowed = std::max(static_cast<qsizetype>(kFreeTextLimit), before);
  QString text = e->toPlainText();
  if (StoredLength(text) > allowed) {
    QTextCursor cursor = e->textCursor();
    const int end = cursor.position();
    int start = end;
    // Steps back from the cursor, counting a line break as two, until the excess is covered or the
    // start of the text is reached.
    for (qsizetype excess = StoredLength(text) - allowed; excess > 0 && start > 0;) {
      --start;
      excess -= text[start] == '\n' ? 2 : 1;
      // A surrogate pair is never split: when the step lands on a low half, its high half is taken
      // too.
      if (start > 0 && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate()) --start;
    }
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    {
      // Blocked so that the removal emits no textChanged and does not re-enter this method or
      // Handle.
      const QSignalBlocker block(e);
      cursor.removeSelectedText();
      e->setTextCursor(cursor);
    }
    text = e->toPlainText();
    if (StoredLength(text) > allowed) {  // nothing before the cursor to take
      while (StoredLength(text) > allowed) text.chop(StoredLength(text) - allowed);
      const QSignalBlocker block(e);
      e->setPlainText(text);
      e->moveCursor(QTextCursor::End);
    }
  }
  // Updated every time, so a shortened long text lowers its allowance: a loaded 120 cut down to
  // 110 leaves max(limit, 110) for the next keystroke.
  e->setProperty("keptLength", StoredLength(text));
}

// The box is refilled only when the core's text differs from what was last shown. ShowState
// therefore leaves the box and its cursor alone while the user types, because ReadControls has
// already recorded the typed text as shown.
void TPridatForm::ShowFreeText(TFreeTextBox& t, const std::string& text) {
  if (t.shown == text) return;
  t.box->setPlainText(ToMemoText(text));
  t.box->setProperty("keptLength", StoredLength(t.box->toPlainText()));
  t.shown = text;
  // Cleared so that ReadControls copies this box back into the core only after the user types in
  // it again.
  t.typed = false;
}

// The car is copied and editor_ is given a fresh core built from the current settings, so nothing
// carries over from the previously edited record.
void TPridatForm::OpenNew(const Tautomobil& car, int32_t kind) {
  car_ = car;
  editor_ = TRecordEditor(RecordEditorSettingsFrom(Config()));
  editor_.OpenNew(kind);
  setWindowTitle(QString::fromUtf8("Přidat nový záznam"));
  ResizeWithinScreen(this, kWidth, kHeight);  // whatever the previous record made of it
  btnOK_->setText(QString::fromUtf8("&Přidat"));
  ResetList();
  // Cleared so that the comparison in ShowFreeText cannot match, and both boxes are refilled even
  // when the new text equals the previous record's.
  popisText_.shown.reset();
  materialText_.shown.reset();
  ShowState();
  Dden_->setFocus();
}

// A locked record gets the focus on the unlock button, an unlocked one on the km box.
void TPridatForm::OpenExisting(const Tautomobil& car, const Tzaznam& record, bool locked) {
  car_ = car;
  editor_ = TRecordEditor(RecordEditorSettingsFrom(Config()));
  editor_.OpenExisting(record, locked);
  setWindowTitle(QString::fromUtf8("Změna záznamu"));
  ResizeWithinScreen(this, kWidth, kHeight);
  btnOK_->setText(QString::fromUtf8("&Uložit"));
  ResetList();
  popisText_.shown.reset();
  materialText_.shown.reset();
  ShowState();
  (locked ? static_cast<QWidget*>(btnUnlock_) : static_cast<QWidget*>(stavkm_))->setFocus();
}

// Must run before ShowState in OpenNew and OpenExisting: the reload and deselect set off list
// signals, and showing_ keeps them from reaching Handle.
void TPridatForm::ResetList() {
  // The library is listed here, once, so that painting never lists it.
  IconLibrary().EnsureScanned();
  // The controls still hold the previous record: nothing may read them yet.
  showing_ = true;
  // The column mask is read again at each opening with kDefaultColumnMask as the fallback, so a
  // choice saved by sbChooseColumnsClick carries over.
  list_->SetColumnMask(ReadCustomInteger("columnMask", kDefaultColumnMask));
  list_->Reload();
  list_->Select(-1);
  showing_ = false;
}

// Copies every editable control into editor_.fields; the kind is not read here, because it changes
// only through the combo's KindChanged event.
void TPridatForm::ReadControls() {
  TRecordEditorFields& f = editor_.fields;
  f.day = Dden_->value();
  f.month = Dmesic_->value();
  f.year = Drok_->value();
  // While the check box is hidden it may hold a stale value, so the core keeps its own latest
  // flag.
  f.latest = editor_.LatestShown() ? chbLatest_->isChecked() : f.latest;
  f.km = S(stavkm_->text());
  f.startHours = S(edStH_->text());
  f.startMinutes = S(edStMin_->text());
  f.durationHours = S(edDurH_->text());
  f.durationMinutes = S(edDurMin_->text());
  // A free text box is copied only when typed into, and recording it as shown stops the next
  // ShowState from writing it back over the user's cursor.
  for (auto [t, text] : {std::pair{&popisText_, &f.description}, std::pair{&materialText_, &f.material}}) {
    if (!t->typed) continue;
    *text = FromMemoText(t->box->toPlainText());
    t->shown = *text;
  }
  f.priceWork = cenap_->value();
  f.priceMaterial = cenam_->value();
  f.laborVAT = chbLaborVAT_->isChecked();
  f.paid = chbPaid_->isChecked();
}

// Edits to a locked record do not mark it changed.
void TPridatForm::Changed() {
  if (!editor_.Locked()) editor_.MarkChanged();
}

// The kind's calendar colour is stored as BGR and converted; the style sheet colours only the
// closed combo box.
void TPridatForm::ShowKindColour() {
  const QColor colour = QColor::fromRgb(BgrToRgb(static_cast<uint32_t>(CalendarKindColor(editor_.fields.kind))));
  // The closed box in the kind's colour; its drop-down list stays white.
  cbKind_->setStyleSheet(QString("QComboBox { background-color: %1; color: black; }"
                                 " QComboBox:disabled { color: gray; }"
                                 " QComboBox QAbstractItemView { background-color: white; color: black; }")
                             .arg(colour.name()));
}

// The totals are derived here from the core's sums: for example, labour 1000 with a cost of 600
// shows a labour margin of 400.
void TPridatForm::ShowSums() {
  const TEditorSums s = editor_.Sums();
  lblHours_->setText(Q(HoursText(s.hours)));
  SetLabel(lblLabour_, s.labour);
  SetLabel(lblLabourVAT_, s.labourVAT);
  SetLabel(lblLabourTotal_, s.labour + s.labourVAT);
  SetLabel(lblLabourCost_, s.labourCost);
  SetLabel(lblLabourMargin_, s.labour - s.labourCost);
  SetLabel(lblMaterial_, s.material);
  SetLabel(lblMaterialVAT_, s.materialVAT);
  SetLabel(lblMaterialTotal_, s.material + s.materialVAT);
  SetLabel(lblMaterialCost_, s.materialCost);
  SetLabel(lblMaterialMargin_, s.material - s.materialCost);
  lblTotal_->setText(Q(PriceText(s.total, true)));
  lblCost_->setText(Q(PriceText(s.cost, true)));
  lblMargin_->setText(Q(PriceText(s.margin, true)));
  for (QWidget* w : vatWidgets_) w->setVisible(editor_.LaborVATShown());
}

// showing_ is set for the whole method, so every signal the writes below set off is ignored by
// Handle and by the free-text clamp.
void TPridatForm::ShowState() {
  showing_ = true;
  const TRecordEditorFields& f = editor_.fields;
  const bool locked = editor_.Locked();
  vehicle_->setText(Q(VehicleDisplayName(car_)));
  vehicle_->setToolTip(PlainToolTip(vehicle_->text()));
  SetSpinValue(Dden_, f.day, 1, 31);
  SetSpinValue(Dmesic_, f.month, 1, 12);
  SetSpinValue(Drok_, f.year, 1990, 2050);
  chbLatest_->setChecked(f.latest);
  chbLatest_->setVisible(editor_.LatestShown());
  dateBoxes_->setVisible(editor_.DateShown());
  // The combo follows the core's kind; an unknown kind shows as index 3.
  cbKind_->setCurrentIndex(ComboIndexOfKind(f.kind));
  ShowKindColour();
  // Line edits are written only when their text differs, so the core's unchanged value does not
  // reset the cursor in the box being typed in.
  if (stavkm_->text() != Q(f.km)) stavkm_->setText(Q(f.km));
  const std::pair<QLineEdit*, const std::string*> times[] = {
      {edStH_, &f.startHours}, {edStMin_, &f.startMinutes}, {edDurH_, &f.durationHours}, {edDurMin_, &f.durationMinutes}};
  for (const auto& [edit, text] : times)
    if (edit->text() != Q(*text)) edit->setText(Q(*text));
  timeGroup_->setVisible(editor_.TimeGroupShown());
  ShowFreeText(popisText_, f.description);
  ShowFreeText(materialText_, f.material);
  SetSpinValue(cenap_, f.priceWork, -1, kTextPriceLimit);
  SetSpinValue(cenam_, f.priceMaterial, 0, kTextPriceLimit);
  chbLaborVAT_->setChecked(f.laborVAT);
  chbLaborVAT_->setVisible(editor_.LaborVATShown());
  chbPaid_->setChecked(f.paid);
  chbPaid_->setVisible(editor_.PaidShown());
  // The core's ListStyle chooses between the line list (page 0) and the free text (page 1).
  pages_->setCurrentIndex(editor_.ListStyle() ? 0 : 1);

  // The locked mode: nothing but "Odemknout pro změnu" and "Zpět" acts.
  for (QWidget* w : std::initializer_list<QWidget*>{chbLatest_, dateBoxes_, cbKind_, stavkm_, timeGroup_, chbLaborVAT_,
                                                    chbPaid_, cenap_, cenam_})
    w->setEnabled(!locked);
  Popis_->setReadOnly(locked);
  material_->setReadOnly(locked);
  list_->SetReadOnly(locked);
  toolbar_->setVisible(!locked);
  imgCalcDur_->setVisible(!locked);
  sbInsertFromTemplate_->setVisible(editor_.ExternalInputShown());
  sbDownload_->setVisible(editor_.ExternalInputShown());
  // Templates are made where they are inserted, from lines that exist.
  sbSaveAsTemplate_->setVisible(editor_.ExternalInputShown());
  // Saving as a template needs at least one line.
  sbSaveAsTemplate_->setEnabled(!editor_.Lines().empty());
  const int current = list_->Current();
  const int count = static_cast<int>(editor_.Lines().size());
  sbMoveUp_->setEnabled(current > 0);
  sbMoveDown_->setEnabled(current >= 0 && current + 1 < count);
  const bool anySelected = !list_->Selection().empty();
  sbTrash_->setEnabled(anySelected);
  sbShowOnInvoice_->setEnabled(anySelected);
  sbHideFromInvoice_->setEnabled(anySelected);
  btnUnlock_->setVisible(locked);
  // Confirm shows only when the core allows it and the record is unlocked.
  btnOK_->setVisible(editor_.ConfirmShown() && !locked);
  ShowSums();
  list_->viewport()->update();
  showing_ = false;
}

// Reloads the list from the core, selects the line and, when edit is set and the index is valid,
// opens its in-place editors at the text column.
void TPridatForm::ShowLine(int index, bool edit) {
  list_->Reload();
  list_->Select(index);
  if (edit && index >= 0) list_->OpenEditors(index, kColText);
}

// The dialog closes only when the core's Confirm returns true; otherwise it stays open on the
// state Confirm left.
void TPridatForm::btnOKClick() {
  if (editor_.Confirm()) accept();
}

// After the unlock, Handle's ShowState enables the controls and shows the toolbar again.
void TPridatForm::btnUnlockClick() {
  editor_.Unlock();
  stavkm_->setFocus();
}

// The core inserts relative to the current line (-1 when none) and returns the new line's index,
// which is shown with its editor open.
void TPridatForm::sbAddItemClick(uint8_t itemType) {
  const int index = editor_.InsertLine(itemType, list_->Current());
  ShowLine(index, true);
}

// The list is reloaded and deselected only when the core reports that lines were deleted.
void TPridatForm::sbTrashClick() {
  if (editor_.DeleteLines(list_->Selection())) {
    list_->Reload();
    list_->Select(-1);
  }
}

void TPridatForm::sbMoveClick(int delta) {
  const int current = list_->Current();
  if (current < 0) return;
  ShowLine(editor_.MoveLine(current, delta), false);
}

// Only a repaint is needed, so the invoice marks of the selected lines show their new state.
void TPridatForm::sbShowOnInvoiceClick(bool show) {
  editor_.SetShowOnInvoice(list_->Selection(), show);
  list_->viewport()->update();
}

// Column c appears as item c - kColText; a checked item sets bit c of the mask and an unchecked
// one clears it. The result passes through EffectiveColumnMask and is then saved to the custom
// settings, to Config and to the list.
void TPridatForm::sbChooseColumnsClick() {
  std::vector<std::string> items;
  std::vector<bool> marks;
  for (int c = kColText; c < kColEnd; ++c) {
    items.push_back(ActColumnHeading(c));
    marks.push_back(ColumnShown(list_->ColumnMask(), c));
  }
  if (!SelectItems("Zvolte sloupce", "Zobrazit sloupce:", items, marks, this)) return;
  int mask = list_->ColumnMask();
  for (int c = kColText; c < kColEnd; ++c) {
    if (marks[c - kColText]) mask |= 1 << c;
    else mask &= ~(1 << c);
  }
  mask = EffectiveColumnMask(mask);
  WriteCustomInteger("columnMask", mask);
  Config().columnMask = mask;
  list_->SetColumnMask(mask);
}

void TPridatForm::sbInsertFromTemplateClick() {
  // Read again at every press, so templates edited meanwhile count.
  const std::vector<TActionTemplate> templates =
      ParseActionTemplates(ReadIniSection("frequentactions"), editor_.Settings().hourrate);
  // With no templates, the button is unchecked again and the user is told how to create one.
  if (templates.empty()) {
    sbInsertFromTemplate_->setChecked(false);
    ShowMessage("Informace",
                "Nejsou uloženy žádné šablony častých úkonů. Šablonu vytvoříte z řádků záznamu tlačítkem „Uložit jako "
                "šablonu…“.");
    return;
  }
  TTemplateMenuStyle style;  // outlives the menu
  QMenu menu(this);
  menu.setObjectName("lbTemplates");
  menu.setStyle(&style);
  for (size_t i = 0; i < templates.size(); ++i) {
    // Each template is shown by its first line: its colour and icon as the swatch and the first
    // line of its text as the caption.
    const TActRecord& first = templates[i].lines.front();
    QAction* a = menu.addAction(TemplateIcon(first), Q(FirstLine(first.text)));
    a->setData(static_cast<int>(i));
  }
  menu.addSeparator();
  QAction* manage = menu.addAction(QString::fromUtf8("Spravovat šablony…"));
  // The manage entry is recognised by pointer below, so its data of -1 is never used as a template
  // index.
  manage->setData(-1);
  sbInsertFromTemplate_->setChecked(true);
  // The menu opens at the button's top-right corner; exec returns null when it is closed without a
  // choice, and then nothing happens.
  QAction* chosen = menu.exec(sbInsertFromTemplate_->mapToGlobal(QPoint(sbInsertFromTemplate_->width(), 0)));
  sbInsertFromTemplate_->setChecked(false);
  if (chosen == manage) ManageTemplates();
  else if (chosen) InsertTemplate(templates[static_cast<size_t>(chosen->data().toInt())]);
}

// The selection is sorted so the chosen lines keep list order, and indices outside the line list
// are skipped; SaveLinesAsTemplate gets both all the lines and the selected ones.
void TPridatForm::sbSaveAsTemplateClick() {
  std::vector<int> picked = list_->Selection();
  std::sort(picked.begin(), picked.end());
  TActRecordList selected;
  for (int i : picked)
    if (i >= 0 && i < static_cast<int>(editor_.Lines().size())) selected.push_back(editor_.Lines()[static_cast<size_t>(i)]);
  SaveLinesAsTemplate(editor_.Lines(), selected, this);
}

void TPridatForm::ManageTemplates() {
  TfActionTemplates manager(editor_.Settings().hourrate, this);
  manager.Run();
}

// AppendLines returns the index of the last appended line, which is selected without opening its
// editors.
void TPridatForm::InsertTemplate(const TActionTemplate& chosen) {
  const int last = editor_.AppendLines(chosen.lines);
  ShowLine(last, false);
}

// Opens the link to the timer program; if that fails, an error is shown and nothing more happens.
void TPridatForm::sbDownloadClick() {
  const std::string program = ProgramPath(Config().timer, Config().timerInstallFolder, kTimerService);
  if (!link_.Open(program)) {
    ShowMessage("Chyba", "Nezdařilo se navázat spojení s časomírou.", TMsgIcon::Error);
    return;
  }
  if (!link_.RequestData()) ShowMessage("Chyba", "Komunikace s časomírou selhala.", TMsgIcon::Error);
  // The button stays disabled until CloseLinkTimerTimer ends the exchange.
  sbDownload_->setEnabled(false);
  linkTicks_ = 0;
  closeLinkTimer_.start();
}

// Each 100 ms tick polls the link; ticks 1 and 2 return, and on tick 3 the timer stops, the link
// closes, and its received text is logged and handed to TakeTimerReply.
void TPridatForm::CloseLinkTimerTimer() {
  link_.Poll();
  if (++linkTicks_ < 3) return;
  closeLinkTimer_.stop();
  sbDownload_->setEnabled(true);
  link_.Close();
  LogTrace(2, link_.Received());
  TakeTimerReply(link_.Received());
}

// The core returns the last line it added, or a negative index when it took nothing, and then no
// line is shown.
void TPridatForm::TakeTimerReply(const std::string& reply) {
  const int last = editor_.OfferTimerData(ParseTimerReply(reply));
  if (last >= 0) ShowLine(last, true);
}

// The core computes the duration from the lines' hours; the ShowState that Handle runs afterwards
// puts the new duration into the time boxes.
void TPridatForm::imgCalcDurClick() { editor_.CalcDuration(); }

void TPridatForm::ActionCopyExecute() {
  const std::vector<int> selected = list_->Selection();
  // Nothing is copied when no line is selected or when a line is being edited in place.
  if (selected.empty() || list_->Editing()) return;
  QApplication::clipboard()->setText(Q(editor_.CopyLines(selected)));
}

void TPridatForm::ActionPasteExecute() {
  if (list_->Editing()) return;
  // The clipboard text goes to the core's PasteLines; a negative result means no line was added.
  const int last = editor_.PasteLines(S(QApplication::clipboard()->text()));
  if (last >= 0) ShowLine(last, true);
}

// The icon and colour start as the line's own values and, after ChooseIcon, are written back to
// the line with SetLineIcon and shown.
void TPridatForm::ChooseLineIcon(int index) {
  if (index < 0 || index >= static_cast<int>(editor_.Lines().size())) return;
  int32_t icon = editor_.Lines()[index].icon;
  int32_t colour = editor_.Lines()[index].color;
  ChooseIcon(this, icon, colour);
  editor_.SetLineIcon(index, icon, colour);
  ShowLine(index, false);
}

namespace {

// Returns true, after showing an error with the kind's number, for any kind outside the four
// editable ones.
bool RefuseUnknownKind(int32_t kind) {
  if (EditableKind(kind)) return false;
  ShowError("Neznámý druh záznamu (" + DotInteger(kind) + "), záznam nelze upravit.");
  return true;
}

}  // namespace

// Adds a record through the shared dialog. The caller's record is written only on acceptance, and
// its ID is then set to -1 whatever WriteRecord left there.
bool AddRecordEntry(QWidget* parent, const Tautomobil& car, Tzaznam& record, int32_t kind) {
  if (RefuseUnknownKind(kind)) return false;
  TPridatForm& window = ReusedDialog<TPridatForm>(parent);
  window.OpenNew(car, kind);
  // Closing by the frame or Escape counts as "Zpět".
  if (ExecReused(window) != QDialog::Accepted) return false;
  // The record is taken from the dialog's core after the dialog has closed, which works because
  // the reused dialog outlives ExecReused.
  window.Editor().WriteRecord(record);
  record.db.ID = -1;
  return true;
}

// Returns true and overwrites the caller's record only when the dialog is accepted and the core
// reports a change; an unchanged acceptance returns false and leaves the record as it was.
bool ChangeRecordEntry(QWidget* parent, const Tautomobil& car, Tzaznam& record, bool locked) {
  if (RefuseUnknownKind(record.db.kind)) return false;
  TPridatForm& window = ReusedDialog<TPridatForm>(parent);
  window.OpenExisting(car, record, locked);
  if (ExecReused(window) != QDialog::Accepted || !window.Editor().Changed()) return false;
  window.Editor().WriteRecord(record);
  return true;
}
