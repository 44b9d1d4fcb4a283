/*
 * Builds the vehicle service-book window: a hidden bar for another seat's save, the vehicle and
 * owner boxes, the records box (toolbar, search, table, km/year line, description pane and
 * document row) and the bottom Save, Storno and Close buttons. Every button, menu action and the
 * search box runs its command through Safely, so an error thrown by the command stays inside the
 * slot and another seat's save that arrives during a command is handled once it ends. The table
 * shows a TRecordListModel, and each change of its selection refreshes the documents panel. Open
 * later fills these widgets and hides the commands whose service is absent.
 */
#include "ui/servicebook/AutoForm.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/Config.h"
#include "storage/Activities.h"
#include "storage/CarDb.h"
#include "storage/Log.h"
#include "storage/NumberText.h"
#include "storage/RecDb.h"
#include "ui/common/BackgroundTableView.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/MemoText.h"
#include "ui/servicebook/RecordListModel.h"

namespace {

// A bold value label; a click copies its text to the clipboard.
// A long value is drawn cut with "…" (the window never grows past the
// screen for it); a click still copies it whole.
class TValueLabel : public TElidedLabel {
 public:
  // The label is bold and shows a pointing cursor and a tooltip, so it reads as a clickable value.
  // Text interaction is off, so the mouse cannot select text and a press acts only as the copy
  // command.
  explicit TValueLabel(QWidget* parent) : TElidedLabel(parent) {
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QString::fromUtf8("Klepnutím zkopírujete do schránky"));
    setTextInteractionFlags(Qt::NoTextInteraction);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // An empty label copies nothing, so the clipboard keeps what it held. The event is still
    // passed to the base class in every case.
    if (event->button() == Qt::LeftButton && !text().isEmpty()) QApplication::clipboard()->setText(text());
    TElidedLabel::mousePressEvent(event);
  }
};

// The e-mail label: underlined like a link; a click composes a message.
class TMailLabel : public TElidedLabel {
 public:
  // The label is underlined and dark blue, so it looks like a link. The form passes a lambda that
  // runs UmailClick inside Safely.
  TMailLabel(QWidget* parent, std::function<void()> onClick) : TElidedLabel(parent), onClick_(std::move(onClick)) {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 0xC0));
    setPalette(p);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // The callback runs only on a left click while an address is shown. The press still reaches
    // the base class.
    if (event->button() == Qt::LeftButton && !text().isEmpty()) onClick_();
    TElidedLabel::mousePressEvent(event);
  }

 private:
  // Called on each qualifying click without a check, so it must hold a callable; an empty
  // std::function would throw bad_function_call.
  std::function<void()> onClick_;
};

// The text is converted from UTF-8, so Czech captions with diacritics display correctly.
QLabel* Caption(const char* text, QWidget* parent) { return new QLabel(QString::fromUtf8(text), parent); }

// A text-only button that is not auto-raised, so it looks like a push button in the records
// toolbar.
QToolButton* ToolButton(const char* text, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(QString::fromUtf8(text));
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setAutoRaise(false);
  return b;
}

}  // namespace

// The Qt::Window flag makes the form a top-level window even when it has a parent. The car and
// record stores are held by reference and must outlive the form. Services are moved in before
// BuildControls, whose lambdas call them later.
TAutoForm::TAutoForm(TCustomCarDb& cars, TCustomRecDb& records, TRecordWindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Window), cars_(cars), recordStore_(records), services_(std::move(services)) {
  setObjectName("TAutoForm");
  setAttribute(Qt::WA_DeleteOnClose, false);  // CarWindows decides when it goes
  BuildControls();
  resize(1100, 720);
}

// Each widget is created with the form or one of its children as parent, so QWidget's destructor
// deletes them all.
TAutoForm::~TAutoForm() = default;

// Adds, from top to bottom: the other-seat bar, the vehicle and owner row, the records box, the
// simple-mode text and the button row.
void TAutoForm::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  // Said when another seat saved this vehicle meanwhile.
  auto* bar = new QFrame(this);
  bar->setFrameShape(QFrame::StyledPanel);
  // The bar starts hidden. ShowOtherSeatBar shows it; DataChanged and a successful SaveVehicle
  // hide it again.
  otherSeatBar_ = bar;
  otherSeatBar_->setObjectName("otherSeatBar");
  otherSeatBar_->setAutoFillBackground(true);
  QPalette barColours = otherSeatBar_->palette();
  // The pale yellow fill shows only because autoFillBackground is set just above. The text is
  // forced to black so it stays readable on that fill under any theme.
  barColours.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xC0));
  barColours.setColor(QPalette::WindowText, Qt::black);
  otherSeatBar_->setPalette(barColours);
  auto* barRow = new QHBoxLayout(otherSeatBar_);
  otherSeatText_ = new QLabel(otherSeatBar_);
  // Word wrap lets a long message make the bar taller instead of forcing the window wider.
  otherSeatText_->setWordWrap(true);
  otherSeatReload_ = new QPushButton(QString::fromUtf8("&Načíst znovu"), otherSeatBar_);
  // Not an auto-default button, so Enter elsewhere in the window does not press "Načíst znovu".
  otherSeatReload_->setAutoDefault(false);
  barRow->addWidget(otherSeatText_, 1);
  barRow->addWidget(otherSeatReload_);
  otherSeatBar_->hide();
  outer->addWidget(otherSeatBar_);
  connect(otherSeatReload_, &QPushButton::clicked, this, [this] { Safely([this] { ReloadAfterOtherSeat(); }); });
  auto* top = new QHBoxLayout;
  vehicleBox_ = BuildVehicleBox();
  ownerBox_ = BuildOwnerBox();
  // The vehicle and owner boxes share the width 3:2.
  top->addWidget(vehicleBox_, 3);
  top->addWidget(ownerBox_, 2);
  outer->addLayout(top);

  recordsBox_ = BuildRecordsBox();
  // The records box and the simple-mode text both take stretch 1. Open shows only one of them,
  // chosen by Config().simplerecords, so the visible one gets the spare height.
  outer->addWidget(recordsBox_, 1);
  mVehicleRecords_ = new QPlainTextEdit(this);
  mVehicleRecords_->setObjectName("mVehicleRecords");
  mVehicleRecords_->hide();
  outer->addWidget(mVehicleRecords_, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  sbOK_ = new QPushButton(QString::fromUtf8("&Uložit"), this);
  sbCancel_ = new QPushButton(QString::fromUtf8("Storno"), this);
  sbClose_ = new QPushButton(QString::fromUtf8("&Zavřít"), this);
  // Each of the three bottom buttons gets a width of at least 100 px and none becomes the default
  // for Enter.
  for (QPushButton* b : {sbOK_, sbCancel_, sbClose_}) {
    b->setMinimumWidth(100);
    b->setAutoDefault(false);
    bottom->addWidget(b);
  }
  outer->addLayout(bottom);

  // BtnUlozitClick closes the window only when the save succeeds.
  connect(sbOK_, &QPushButton::clicked, this, [this] { Safely([this] { BtnUlozitClick(); }); });
  connect(sbClose_, &QPushButton::clicked, this, [this] { Safely([this] { BtnUlozitClick(); }); });
  // Storno just closes. closeEvent then asks before unsaved changes are dropped.
  connect(sbCancel_, &QPushButton::clicked, this, [this] { Safely([this] { BtnStornoClick(); }); });
}

// Captions sit in columns 0 and 2 and their values in columns 1 and 3, so the vehicle data appears
// as two side-by-side pairs of three rows.
QGroupBox* TAutoForm::BuildVehicleBox() {
  auto* box = new QGroupBox(QString::fromUtf8("Vozidlo"), this);
  auto* grid = new QGridLayout(box);
  tag_ = new TValueLabel(box);
  makeType_ = new TValueLabel(box);
  engine_ = new TValueLabel(box);
  year_ = new TValueLabel(box);
  color_ = new TValueLabel(box);
  vin_ = new TValueLabel(box);
  grid->addWidget(Caption("RZ:", box), 0, 0);
  grid->addWidget(tag_, 0, 1);
  grid->addWidget(Caption("Značka, typ:", box), 1, 0);
  grid->addWidget(makeType_, 1, 1);
  grid->addWidget(Caption("Motor:", box), 2, 0);
  grid->addWidget(engine_, 2, 1);
  grid->addWidget(Caption("Rok výroby:", box), 0, 2);
  grid->addWidget(year_, 0, 3);
  grid->addWidget(Caption("Barva:", box), 1, 2);
  grid->addWidget(color_, 1, 3);
  grid->addWidget(Caption("VIN kód:", box), 2, 2);
  grid->addWidget(vin_, 2, 3);
  // Only the value columns stretch, so the captions keep their natural width.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  auto* buttons = new QHBoxLayout;
  sbEnableEdit_ = new QPushButton(QString::fromUtf8("Změnit údaje"), box);
  sbEditComment_ = new QPushButton(QString::fromUtf8("Dodatečné informace"), box);
  sbOrder_ = new QPushButton(QString::fromUtf8("Objednat díly"), box);
  sbShowAttach_ = new QPushButton(QString::fromUtf8("Přílohy"), box);
  for (QPushButton* b : {sbEnableEdit_, sbEditComment_, sbOrder_, sbShowAttach_}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  // The command buttons take row 3 and span all four grid columns.
  grid->addLayout(buttons, 3, 0, 1, 4);
  connect(sbEnableEdit_, &QPushButton::clicked, this, [this] { Safely([this] { sbEnableEditClick(); }); });
  connect(sbEditComment_, &QPushButton::clicked, this, [this] { Safely([this] { btnEditCommentClick(); }); });
  connect(sbOrder_, &QPushButton::clicked, this, [this] { Safely([this] { sbOrderClick(); }); });
  connect(sbShowAttach_, &QPushButton::clicked, this, [this] { Safely([this] { sbShowAttachClick(); }); });
  return box;
}

// The row counter moves down after each value. The street and the city share the single "Adresa:"
// caption, with the city on the next row in column 1.
QGroupBox* TAutoForm::BuildOwnerBox() {
  auto* box = new QGroupBox(QString::fromUtf8("Majitel"), this);
  auto* grid = new QGridLayout(box);
  ownerName_ = new TValueLabel(box);
  ownerStreet_ = new TValueLabel(box);
  ownerCity_ = new TValueLabel(box);
  ownerPhones_ = new TValueLabel(box);
  Umail_ = new TMailLabel(box, [this] { Safely([this] { UmailClick(); }); });
  ownerOther_ = new TValueLabel(box);
  // The other-contact value wraps. Its caption is kept as a member, unlike the other captions.
  ownerOther_->setWordWrap(true);
  ownerOtherCaption_ = Caption("Další kontakt:", box);
  int row = 0;
  grid->addWidget(Caption("Jméno:", box), row, 0);
  grid->addWidget(ownerName_, row++, 1);
  grid->addWidget(Caption("Adresa:", box), row, 0);
  grid->addWidget(ownerStreet_, row++, 1);
  grid->addWidget(ownerCity_, row++, 1);
  grid->addWidget(Caption("Telefon:", box), row, 0);
  grid->addWidget(ownerPhones_, row++, 1);
  grid->addWidget(Caption("E-mail:", box), row, 0);
  grid->addWidget(Umail_, row++, 1);
  grid->addWidget(ownerOtherCaption_, row, 0);
  grid->addWidget(ownerOther_, row++, 1);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  sbChangeOwner_ = new QPushButton(QString::fromUtf8("Změnit majitele"), box);
  sbChangeOwnerInfo_ = new QPushButton(QString::fromUtf8("Pozměnit údaje"), box);
  for (QPushButton* b : {sbChangeOwner_, sbChangeOwnerInfo_}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  // The owner commands go on the first row after the last value and span both columns.
  grid->addLayout(buttons, row, 0, 1, 2);
  connect(sbChangeOwner_, &QPushButton::clicked, this, [this] { Safely([this] { sbChangeOwnerClick(); }); });
  connect(sbChangeOwnerInfo_, &QPushButton::clicked, this, [this] { Safely([this] { sbChangeOwnerInfoClick(); }); });
  return box;
}

QGroupBox* TAutoForm::BuildRecordsBox() {
  auto* box = new QGroupBox(QString::fromUtf8("Záznamy"), this);
  auto* layout = new QVBoxLayout(box);

  auto* tools = new QHBoxLayout;
  tbAdd_ = ToolButton("&Přidat", box);
  // The add menu is parented to its tool button, so it is deleted with it.
  pmAdd_ = new QMenu(tbAdd_);
  // kind is the record kind passed to NovyZaznamClick. An empty shortcut means the item has no
  // key.
  struct TAddItem { const char* caption; int32_t kind; const char* shortcut; };
  // The menu's order and the kinds behind its items.
  const TAddItem items[] = {{"Záznam o provedeném servisu", kKindDone, "Ins"},
                            {"Plán", kKindPlan, "Ctrl+Ins"},
                            {"Objednávku", kKindOrder, ""},
                            {"Tankování", kKindRefuel, ""},
                            {"Cesta", kKindTrip, ""}};
  // Open hides the first five actions of this menu by position, assuming this order: done, plan
  // and order first, then refuelling, then trip. A reordered array would hide the wrong items.
  for (const TAddItem& item : items) {
    QAction* a = pmAdd_->addAction(QString::fromUtf8(item.caption));
    a->setData(item.kind);
    // Only "Ins" and "Ctrl+Ins" are set. Those actions are also added to the form with a window
    // context, so their keys work anywhere in the window while the menu is closed.
    if (*item.shortcut) {
      a->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
      a->setShortcutContext(Qt::WindowShortcut);
      addAction(a);
    }
    // The kind is copied into a local so the lambda captures the value; items is a local array
    // that is gone when the action is triggered.
    const int32_t kind = item.kind;
    connect(a, &QAction::triggered, this, [this, kind] { Safely([this, kind] { NovyZaznamClick(kind); }); });
  }
  // The STK action sits after a separator and is kept in planStk_, so Open can hide it on its own
  // when services_.planStk is absent.
  pmAdd_->addSeparator();
  planStk_ = pmAdd_->addAction(QString::fromUtf8("Naplánovat STK…"));
  connect(planStk_, &QAction::triggered, this, [this] { Safely([this] { PlanStkClick(); }); });
  tbAdd_->setMenu(pmAdd_);
  // InstantPopup makes a click open the menu directly; the button has no command of its own.
  tbAdd_->setPopupMode(QToolButton::InstantPopup);
  tbOpen_ = ToolButton("Otevřít záznam", box);
  tbRemove_ = ToolButton("Odstranit záznam", box);
  tbPrint_ = ToolButton("Tisknout…", box);
  auto* pmPrint = new QMenu(tbPrint_);
  QAction* printSelected = pmPrint->addAction(QString::fromUtf8("Tisknout vybraný záznam"));
  QAction* printAll = pmPrint->addAction(QString::fromUtf8("Tisknout všechny záznamy"));
  tbPrint_->setMenu(pmPrint);
  tbPrint_->setPopupMode(QToolButton::InstantPopup);
  // Re-evaluated each time the menu opens, so "selected record" is enabled only while a row is
  // selected.
  connect(pmPrint, &QMenu::aboutToShow, this, [this, printSelected] { printSelected->setEnabled(SelectedRecord() >= 0); });
  connect(printSelected, &QAction::triggered, this, [this] { Safely([this] { btnPrintClick(true); }); });
  connect(printAll, &QAction::triggered, this, [this] { Safely([this] { btnPrintClick(false); }); });
  tbText_ = ToolButton("Uložit jako text", box);
  tbSend_ = ToolButton("Odeslat e-mailem", box);
  // The button sends the way the settings allow; its menu picks one.
  auto* pmSend = new QMenu(tbSend_);
  QAction* sendLink = pmSend->addAction(QString::fromUtf8("Odkazem přes webovou službu"));
  QAction* sendAttached = pmSend->addAction(QString::fromUtf8("Přílohou v poštovním programu"));
  tbSend_->setMenu(pmSend);
  // MenuButtonPopup splits the button: its main part runs tbSendClick with TSendWay::Default, and
  // its arrow opens the menu to choose a way.
  tbSend_->setPopupMode(QToolButton::MenuButtonPopup);
  connect(sendLink, &QAction::triggered, this, [this] { Safely([this] { tbSendClick(TSendWay::WebService); }); });
  connect(sendAttached, &QAction::triggered, this, [this] { Safely([this] { tbSendClick(TSendWay::Attachment); }); });
  tbSaveFile_ = ToolButton("Uložit datový soubor…", box);
  auto* pmSave = new QMenu(tbSaveFile_);
  QAction* saveSelected = pmSave->addAction(QString::fromUtf8("Vybraný záznam…"));
  QAction* saveAll = pmSave->addAction(QString::fromUtf8("Všechny záznamy…"));
  tbSaveFile_->setMenu(pmSave);
  tbSaveFile_->setPopupMode(QToolButton::InstantPopup);
  connect(pmSave, &QMenu::aboutToShow, this, [this, saveSelected] { saveSelected->setEnabled(SelectedRecord() >= 0); });
  // The flag here means "all records", the opposite sense of btnPrintClick's selectedOnly, so the
  // selected-record item passes false.
  connect(saveSelected, &QAction::triggered, this, [this] { Safely([this] { tbSaveFileClick(false); }); });
  connect(saveAll, &QAction::triggered, this, [this] { Safely([this] { tbSaveFileClick(true); }); });
  // Add, open and remove come first, then a 12 px gap, the output commands, a stretch, and the
  // search box at the right.
  for (QToolButton* b : {tbAdd_, tbOpen_, tbRemove_}) tools->addWidget(b);
  tools->addSpacing(12);
  for (QToolButton* b : {tbPrint_, tbText_, tbSend_, tbSaveFile_}) tools->addWidget(b);
  tools->addStretch();
  auto* searchLabel = new QLabel(QString::fromUtf8("&Hledat:"), box);
  search_ = new QLineEdit(box);
  search_->setClearButtonEnabled(true);
  search_->setMinimumWidth(220);
  // The buddy makes the label's Alt shortcut focus the search box.
  searchLabel->setBuddy(search_);
  tools->addWidget(searchLabel);
  tools->addWidget(search_);
  layout->addLayout(tools);
  connect(tbOpen_, &QToolButton::clicked, this, [this] { Safely([this] { ZobrazZaznamClick(); }); });
  connect(tbRemove_, &QToolButton::clicked, this, [this] { Safely([this] { BtnOdstranitClick(); }); });
  connect(tbText_, &QToolButton::clicked, this, [this] { Safely([this] { btnTextClick(); }); });
  connect(tbSend_, &QToolButton::clicked, this, [this] { Safely([this] { tbSendClick(); }); });
  // Every edit of the search text refills the whole list through edSearchChange.
  connect(search_, &QLineEdit::textChanged, this, [this] { Safely([this] { edSearchChange(); }); });

  model_ = new TRecordListModel(this);
  list_ = new TBackgroundTableView(box);
  list_->setObjectName("ZaznList");
  list_->setModel(model_);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // One whole row at a time can be selected; SelectedRecord maps that row back to an index into
  // records_.
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells are never edited in place; records change only through the editor services.
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(true);
  list_->setWordWrap(false);
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setDefaultSectionSize(22);
  QHeaderView* header = list_->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setSectionResizeMode(2, QHeaderView::Stretch);
  header->setHighlightSections(false);
  // Header clicks do nothing, so the row order always comes from the model.
  header->setSectionsClickable(false);
  // Wider than the classic 52 pixels, so that "<objednávka>" fits.
  const int widths[] = {85, 80, 0, 70, 100};
  for (int c = 0; c < 5; ++c)
    if (widths[c] > 0) header->resizeSection(c, widths[c]);
  layout->addWidget(list_, 1);
  connect(list_, &QAbstractItemView::doubleClicked, this, [this] { Safely([this] { ZobrazZaznamClick(); }); });
  // Enter opens the record as the double click does. Not through the view's
  // "activated": a double click emits it too, after the editor it opened has
  // closed, and the record would open a second time.
  list_->installEventFilter(this);
  // Each selection change refreshes the documents panel for the newly selected record.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { Safely([this] { UpdateDocuments(); }); });

  auto* rateRow = new QHBoxLayout;
  rateRow->addWidget(Caption("Km/rok:", box));
  kmPerYear_ = new TValueLabel(box);
  rateRow->addWidget(kmPerYear_);
  // The warning label shares a dark red palette with the unpaid label created below.
  inaccurate_ = new QLabel(QString::fromUtf8("Nepřesný výpočet!"), box);
  QPalette red = inaccurate_->palette();
  red.setColor(QPalette::WindowText, QColor(0xC0, 0, 0));
  inaccurate_->setPalette(red);
  rateRow->addWidget(inaccurate_);
  rateRow->addStretch();
  layout->addLayout(rateRow);

  // The pane is read-only and has a fixed height, so the table above keeps all the spare height.
  memoPopis_ = new QPlainTextEdit(box);
  memoPopis_->setObjectName("memoPopis");
  memoPopis_->setReadOnly(true);
  memoPopis_->setFixedHeight(110);
  memoPopis_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  layout->addWidget(memoPopis_);

  documentsRow_ = new QWidget(box);
  auto* docs = new QGridLayout(documentsRow_);
  docs->setContentsMargins(0, 0, 0, 0);
  docs->setVerticalSpacing(2);
  docs->addWidget(Caption("Dokumenty:", documentsRow_), 0, 0);
  // The caption order, 0 to 3, is the document number passed to sbEditDocumentClick and
  // sbShowDocumentClick. The button order, 0 to 2, is the which of DocumentButton.
  const char* const captions[] = {"Zakázkový list:", "Přijmový doklad:", "Faktura:", "Zjednodušený d. d.:"};
  const char* const buttons[] = {"Vytvořit", "Upravit", "Zobrazit"};
  for (int i = 0; i < 4; ++i) {
    // Two documents share a grid row, and each takes three columns starting at 1 or 4: document 0
    // goes to row 0, column 1; document 1 to row 0, column 4; document 2 to row 1, column 1;
    // document 3 to row 1, column 4. The caption, value and buttons then fill column, column+1 and
    // column+2.
    const int row = i / 2, column = 1 + (i % 2) * 3;
    documentCaptions_[i] = Caption(captions[i], documentsRow_);
    documents_[i] = new TValueLabel(documentsRow_);
    documents_[i]->setMinimumWidth(60);
    auto* commands = new QHBoxLayout;
    commands->setSpacing(2);
    for (int b = 0; b < 3; ++b) {
      auto* button = new QToolButton(documentsRow_);
      button->setText(QString::fromUtf8(buttons[b]));
      // The name encodes document and button; for example, "sbDocument2_1" is the invoice's
      // "Upravit".
      button->setObjectName(QString("sbDocument%1_%2").arg(i).arg(b));
      button->setAutoRaise(true);
      documentButtons_[i][b] = button;
      commands->addWidget(button);
      connect(button, &QToolButton::clicked, this, [this, i, b] {
        // "Vytvořit" and "Upravit" both go to sbEditDocumentClick(i); only button 2 goes to
        // sbShowDocumentClick.
        Safely([this, i, b] { b == 2 ? sbShowDocumentClick(i) : sbEditDocumentClick(i); });
      });
    }
    commands->addStretch();
    docs->addWidget(documentCaptions_[i], row, column, Qt::AlignRight);
    docs->addWidget(documents_[i], row, column + 1);
    docs->addLayout(commands, row, column + 2);
  }
  // The spare width goes to the columns after each command group (3 and 6), so the pairs keep
  // their natural sizes.
  docs->setColumnStretch(3, 1);
  docs->setColumnStretch(6, 1);
  unpaid_ = new QLabel(QString::fromUtf8("Nezaplaceno!"), documentsRow_);
  QFont bold = unpaid_->font();
  bold.setBold(true);
  unpaid_->setFont(bold);
  unpaid_->setPalette(red);
  // The unpaid warning sits in column 7 of the first row, to the right of the second document
  // pair.
  docs->addWidget(unpaid_, 0, 7);
  layout->addWidget(documentsRow_);
  return box;
}

// The picture is only passed to the table view, which draws it behind the rows.
void TAutoForm::SetBackground(const QImage& picture) { list_->SetBackground(picture); }

// Any change of the search text rebuilds the whole list; FillRecordList applies the filter.
void TAutoForm::edSearchChange() { FillRecordList(); }
