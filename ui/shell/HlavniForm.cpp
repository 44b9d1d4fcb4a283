/*
 * Builds the main window around one table of commands. AddCommand creates one disabled,
 * window-scoped action per TCommand and keeps it in actions_; the menus and the toolbar then show
 * those same actions, and SetCommandHandler later attaches behaviour and enables them. BuildMenus
 * must run before BuildToolBar, which reads actions_ and statisticsMenu_. Because the actions are
 * shared, Recolour and HideWorkshopFunctions change the menu entry, toolbar button and shortcut of
 * a command together. Closing and activation defer to callbacks set from outside, each skipped
 * while unset.
 */
#include "ui/shell/HlavniForm.h"

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "storage/Notifier.h"
#include "storage/Picture.h"
#include "storage/Version.h"
#include "ui/common/ScreenFit.h"
#include "ui/shell/CommandIcons.h"

THlavniForm::THlavniForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("THlavniForm");
  setWindowTitle(QString::fromUtf8(kGarvelCaption));
  ResizeWithinScreen(this, 1260, 780);
  BuildMenus();
  BuildToolBar();
}

QAction* THlavniForm::AddCommand(TCommand command, const QString& caption, const QKeySequence& shortcut) {
  auto* action = new QAction(caption, this);
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  // Only while the main window is active: the records window, the editors
  // and the other kept windows have keys of their own (Ctrl+S saves a
  // vehicle's records there, Ctrl+N adds a line), and Ctrl+O there must not
  // archive whatever vehicle the main list has selected.
  action->setShortcutContext(Qt::WindowShortcut);
  // Left disabled until SetCommandHandler runs, so a command whose window was never wired is
  // greyed out in menu and toolbar and its shortcut does nothing.
  action->setEnabled(false);
  actions_[command] = action;
  addAction(action);  // shortcuts work even when the menu bar is hidden
  return action;
}

void THlavniForm::SetCommandHandler(TCommand command, std::function<void()> handler) {
  // at() throws std::out_of_range for a command that AddCommand never created.
  QAction* action = actions_.at(command);
  // Dropping the earlier connections makes a second call replace the handler instead of running
  // both.
  disconnect(action, &QAction::triggered, nullptr, nullptr);
  connect(action, &QAction::triggered, this, [handler] { handler(); });
  action->setEnabled(true);
}

void THlavniForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  // mainMenu_ is not attached to the menu bar; the end of BuildMenus fills it with the bar's own
  // entries, and ShowMainMenu pops it up from F10 or the toolbar button.
  mainMenu_ = new QMenu(QString::fromUtf8("Hlavní nabídka"), this);

  QMenu* car = bar->addMenu(QString::fromUtf8("&Automobil"));
  car->addAction(AddCommand(TCommand::AddVehicle, QString::fromUtf8("Přidat"), QKeySequence("Ctrl+N")));
  car->addAction(AddCommand(TCommand::RemoveVehicle, QString::fromUtf8("Odebrat"), QKeySequence("Ctrl+O")));
  car->addAction(AddCommand(TCommand::OpenVehicle, QString::fromUtf8("Otevřít")));
  car->addAction(AddCommand(TCommand::SearchRecords, QString::fromUtf8("Hledat v záznamech"), QKeySequence("Ctrl+Shift+F")));
  car->addSeparator();
  car->addAction(AddCommand(TCommand::PrintVehicleList, QString::fromUtf8("Tisknout seznam vozidel"), QKeySequence("Ctrl+P")));

  QMenu* view = bar->addMenu(QString::fromUtf8("&Zobrazit"));
  view->addAction(AddCommand(TCommand::Contacts, QString::fromUtf8("Zobrazit seznam kontaků"), QKeySequence("Ctrl+K")));
  view->addAction(AddCommand(TCommand::Calendar, QString::fromUtf8("Otevřít kalendář"), QKeySequence("Ctrl+E")));
  view->addAction(AddCommand(TCommand::DueServices, QString::fromUtf8("Zobrazit plánovaný servis"), QKeySequence("Ctrl+L")));
  view->addAction(AddCommand(TCommand::Attachments, QString::fromUtf8("Správce příloh")));
  // Kept so HideWorkshopFunctions can hide it along with the workshop entries that follow it.
  statisticsSeparator_ = view->addSeparator();
  view->addAction(AddCommand(TCommand::ViewList, QString::fromUtf8("Seznam"), QKeySequence("Ctrl+S")));
  view->addAction(AddCommand(TCommand::ViewDetails, QString::fromUtf8("Podrobnosti"), QKeySequence("Ctrl+D")));
  // The two views of the list exclude each other; the detailed one is first.
  auto* views = new QActionGroup(this);
  // A QActionGroup is exclusive by default, so checking one view unchecks the other.
  for (TCommand c : {TCommand::ViewList, TCommand::ViewDetails}) {
    actions_[c]->setCheckable(true);
    views->addAction(actions_[c]);
  }
  actions_[TCommand::ViewDetails]->setChecked(true);
  view->addAction(AddCommand(TCommand::UnpaidOrders, QString::fromUtf8("Zobrazit nezaplacené zákázky"), QKeySequence("Ctrl+U")));
  view->addAction(AddCommand(TCommand::Invoices, QString::fromUtf8("Zobrazit přehled faktur"), QKeySequence("Ctrl+F")));
  view->addAction(AddCommand(TCommand::SimpleInvoices,
                             QString::fromUtf8("Zobrazit přehled zjednodušených daňových dokladů"), QKeySequence("Ctrl+J")));
  statisticsMenu_ = view->addMenu(QString::fromUtf8("Statistiky"));
  statisticsMenu_->addAction(AddCommand(TCommand::DailyStatistics, QString::fromUtf8("Denní statistiky")));
  QAction* vehicleStatistics = AddCommand(TCommand::VehicleStatistics, QString::fromUtf8("Statistiky výrobců, modelů, ..."));
  statisticsMenu_->addAction(vehicleStatistics);
  // The same statistics under the name the workshops also know them by.
  auto* brandStatistics = new QAction(QString::fromUtf8("Statistiky značek, modelů, ..."), this);
  brandStatistics->setEnabled(false);
  // Choosing the alias triggers the real action, so it runs whatever handler SetCommandHandler
  // gave VehicleStatistics.
  connect(brandStatistics, &QAction::triggered, vehicleStatistics, &QAction::trigger);
  // QAction::changed fires when the enabled state changes, so the alias, which starts disabled,
  // follows the real action once it is wired.
  connect(vehicleStatistics, &QAction::changed, brandStatistics,
          [brandStatistics, vehicleStatistics] { brandStatistics->setEnabled(vehicleStatistics->isEnabled()); });
  statisticsMenu_->addAction(brandStatistics);
  view->addAction(AddCommand(TCommand::CatalogueManager, QString::fromUtf8("Správce databáze výrobců, modelů a motorů")));
  view->addAction(AddCommand(TCommand::VinManager, QString::fromUtf8("Správce VIN kódů")));

  QMenu* colours = bar->addMenu(QString::fromUtf8("&Barvy"));
  colours->addAction(AddCommand(TCommand::IconColour, QString::fromUtf8("Ikony")));
  colours->addAction(AddCommand(TCommand::BackgroundColour, QString::fromUtf8("Pozadí")));

  QMenu* admin = bar->addMenu(QString::fromUtf8("&Správa"));
  admin->addAction(AddCommand(TCommand::Backup, QString::fromUtf8("Zálohování")));
  admin->addAction(AddCommand(TCommand::Export, QString::fromUtf8("Export")));
  admin->addAction(AddCommand(TCommand::ImportSheet, QString::fromUtf8("Import z tabulky…")));
  admin->addAction(AddCommand(TCommand::ServerImport, QString::fromUtf8("Převést data na server…")));

  bar->addAction(AddCommand(TCommand::Settings, QString::fromUtf8("&Nastavení")));

  QMenu* info = bar->addMenu(QString::fromUtf8("&Informace"));
  info->addAction(AddCommand(TCommand::About, QString::fromUtf8("O programu")));
  info->addAction(AddCommand(TCommand::Help, QString::fromUtf8("Nápověda"), QKeySequence(Qt::Key_F1)));

  bar->addAction(AddCommand(TCommand::Quit, QString::fromUtf8("&Konec")));
  // Quit is the only command wired here; it goes through close(), so the close guard in closeEvent
  // still applies.
  SetCommandHandler(TCommand::Quit, [this] { close(); });

  // Settings and Quit sit directly on the bar, the others as submenu actions; all of them are
  // copied as the same QAction objects, so the popup menu mirrors the bar.
  for (QAction* a : bar->actions()) mainMenu_->addAction(a);
  // Created after the copy above and added to no menu; BuildToolBar shows it on the toolbar only.
  AddCommand(TCommand::Timer, QString::fromUtf8("Spustit časovač"));
}

void THlavniForm::BuildToolBar() {
  toolBar_ = addToolBar(QString::fromUtf8("Nástroje"));
  toolBar_->setObjectName("mainToolBar");
  toolBar_->setMovable(false);
  toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);  // captions show as tool tips

  // Not a TCommand, so Recolour never gives it an icon and HideWorkshopFunctions leaves it
  // visible; adding it to the window keeps F10 working even if the toolbar is hidden.
  auto* menuAction = new QAction(QString::fromUtf8("Hlavní nabídka"), this);
  menuAction->setShortcut(QKeySequence(Qt::Key_F10));
  menuAction->setShortcutContext(Qt::WindowShortcut);
  connect(menuAction, &QAction::triggered, this, &THlavniForm::ShowMainMenu);
  addAction(menuAction);
  toolBar_->addAction(menuAction);
  // With no icon, an icon-only button would be blank, so this one button shows its caption
  // instead.
  if (auto* menuButton = qobject_cast<QToolButton*>(toolBar_->widgetForAction(menuAction)))
    menuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  toolBar_->addSeparator();
  toolBar_->addAction(actions_[TCommand::AddVehicle]);
  toolBar_->addAction(actions_[TCommand::RemoveVehicle]);
  toolBar_->addAction(actions_[TCommand::OpenVehicle]);
  toolBar_->addAction(actions_[TCommand::PrintVehicleList]);
  // The toolbar button takes this shorter icon text; the menu keeps the full caption.
  actions_[TCommand::PrintVehicleList]->setIconText(QString::fromUtf8("Tisknout"));
  toolBar_->addSeparator();
  toolBar_->addAction(actions_[TCommand::Contacts]);
  toolBar_->addAction(actions_[TCommand::Calendar]);
  toolBar_->addAction(actions_[TCommand::DueServices]);
  // The separator, both views, Timer and the statistics button's action are collected so
  // HideWorkshopFunctions can hide them together; the action returned by addWidget is what hides
  // the button.
  workshopToolActions_.append(toolBar_->addSeparator());
  for (TCommand c : {TCommand::ViewDetails, TCommand::ViewList, TCommand::Timer}) {
    toolBar_->addAction(actions_[c]);
    workshopToolActions_.append(actions_[c]);
  }
  auto* statsButton = new QToolButton(toolBar_);
  statsButton->setText(QString::fromUtf8("Statistiky"));
  // The button opens the same statisticsMenu_ that sits under Zobrazit, which is why BuildMenus
  // must run first.
  statsButton->setMenu(statisticsMenu_);
  statsButton->setPopupMode(QToolButton::InstantPopup);
  workshopToolActions_.append(toolBar_->addWidget(statsButton));
}

void THlavniForm::Recolour(uint32_t backgroundBgr, uint32_t iconBgr) {
  const uint32_t background = BgrToRgb(backgroundBgr), tint = BgrToRgb(iconBgr);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor::fromRgb(background));
  setPalette(pal);
  setAutoFillBackground(true);
  for (auto& [command, action] : actions_) {
    // The untinted pictures are made once and kept, as tinting is lossy.
    auto it = untintedIcons_.find(command);
    // A command without a picture yields a null image, which is cached as well, so later calls
    // skip it without another lookup.
    if (it == untintedIcons_.end()) it = untintedIcons_.emplace(command, UntintedCommandIcon(command, 24)).first;
    // Each call tints the kept original, never a previous tint, so repeated recolouring does not
    // add up the loss.
    if (!it->second.isNull()) action->setIcon(TintedIcon(it->second, background, tint));
  }
}

void THlavniForm::ShowMainMenu() {
  // The first toolbar action is the menu button, so the menu drops down just under it; without
  // that widget it opens at the window's top-left corner.
  QWidget* anchor = toolBar_->widgetForAction(toolBar_->actions().value(0));
  QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : mapToGlobal(QPoint(0, 0));
  mainMenu_->popup(at);
}

void THlavniForm::HideWorkshopFunctions() {
  for (TCommand c : {TCommand::ViewList, TCommand::ViewDetails, TCommand::UnpaidOrders, TCommand::Invoices,
                     TCommand::SimpleInvoices, TCommand::CatalogueManager, TCommand::VinManager,
                     TCommand::DailyStatistics, TCommand::VehicleStatistics, TCommand::ImportSheet,
                     TCommand::ServerImport})
    actions_[c]->setVisible(false);
  // The submenu is hidden through its menu action; the toolbar button that opens it is hidden
  // through workshopToolActions_.
  statisticsMenu_->menuAction()->setVisible(false);
  statisticsSeparator_->setVisible(false);
  for (QAction* a : workshopToolActions_) a->setVisible(false);
}

void THlavniForm::closeEvent(QCloseEvent* event) {
  // An unset guard lets the window close; a guard returning false keeps it open and shows a notice
  // instead.
  if (mayClose_ && !mayClose_()) {
    ShowMessage("Upozornění", "Nejprve zavřete okna se zákazníky", TMsgIcon::Information);
    event->ignore();
    return;
  }
  event->accept();
}

bool THlavniForm::FreeForReceivedFiles() const {
  return isActiveWindow() && QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr;
}

void THlavniForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // ActivationChange arrives on both gaining and losing focus; isActiveWindow() keeps only the
  // gain, after the base class has handled the event.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && onActivated_) onActivated_();
}
