/*
 * Tests the settings window TfConfig and the password prompt. ShowSettings and AskPassword block
 * in a modal loop, so each test queues its actions with QTimer::singleShot(0, ...). That action
 * runs once the loop spins and reaches the dialog through activeModalWidget. Controls are found by
 * type or by the text they show, so the values put into TConfig before opening are chosen to
 * appear in one control only. Tests that write through ShowSettings reset the shared Config() and
 * apply it again at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include "settings/Config.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"
#include "tests/ui/TestApplication.h"
#include "ui/shell/ConfigWindow.h"
#include "ui/shell/PasswordPrompt.h"

namespace {

// Makes sure a QApplication exists before any widget is created.
QApplication& App() { return TestApplication(); }

// Returns the first line edit, in findChildren order, whose text matches exactly, or nullptr when
// none does. With duplicate values the match is ambiguous.
QLineEdit* EditShowing(QWidget* w, const QString& text) {
  for (QLineEdit* e : w->findChildren<QLineEdit*>())
    if (e->text() == text) return e;
  return nullptr;
}

}  // namespace

TEST(ConfigWindow, OkSavesAndStornoKeeps) {
  App();
  TRecordingNotifier notifier;
  TTestFileSystems fs;
  TConfig c;
  LoadDefaults(c);
  c.currency = "Kč";
  // The zero-delay timer fires only after ShowSettings has entered its modal loop, so the dialog
  // exists by then.
  QTimer::singleShot(0, [] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    QLineEdit* currency = EditShowing(w, "Kč");
    ASSERT_NE(currency, nullptr);  // the settings reach the controls
    currency->setText("EUR");
    QLineEdit* round = EditShowing(w, "1");
    ASSERT_NE(round, nullptr);
    round->setText("0,5");
    // The controls were edited, but rejecting must discard every change.
    static_cast<QDialog*>(w)->reject();
  });
  // A rejected dialog returns false, keeps the TConfig as it was and writes no settings file.
  EXPECT_FALSE(ShowSettings(c, nullptr, nullptr));
  EXPECT_EQ(c.currency, "Kč");
  EXPECT_FALSE(PathExists(fs.dir / "garvconf.ini"));

  QTimer::singleShot(0, [] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    EditShowing(w, "Kč")->setText("EUR");
    auto combos = w->findChildren<QComboBox*>();
    for (QComboBox* combo : combos) {
      if (combo->isEditable()) {
        // The only editable combo lists the addresses from the callback passed below, which yields
        // exactly one.
        EXPECT_EQ(combo->count(), 1);  // the supplier addresses
      }
    }
    static_cast<QDialog*>(w)->accept();
  });
  EXPECT_TRUE(ShowSettings(c, [] { return std::vector<std::string>{"Dodavatel <d@x.cz>"}; }, nullptr));
  EXPECT_EQ(c.currency, "EUR");
  TConfig back;
  LoadDefaults(back);
  // Reading the file back into fresh defaults proves that accept wrote the new currency to disk,
  // not only to c.
  LoadConfig(back);
  EXPECT_EQ(back.currency, "EUR");
  LoadDefaults(Config());
  ApplyConfig(Config());
}

TEST(ConfigWindow, CustomerEditionHidesWorkshopParts) {
  App();
  TfConfig window(nullptr, nullptr);
  window.HideWorkshopParts();
  QTabWidget* pages = window.Pages();
  for (int i = 0; i < pages->count(); ++i) {
    // Only these two tabs are workshop pages, and each of the other tabs must stay visible.
    bool workshop = pages->tabText(i) == QString::fromUtf8("Informace o autoservisu") ||
                    pages->tabText(i) == QString::fromUtf8("Zadávání záznamů");
    EXPECT_EQ(pages->isTabVisible(i), !workshop) << pages->tabText(i).toStdString();
  }
  // The titles include their leading and trailing spaces, because the comparison is exact.
  const QStringList hidden = {QString::fromUtf8(" Oznámení zákazníkům "), QString::fromUtf8(" Webservice "),
                              QString::fromUtf8(" Automatické odesílání e-mailů "),
                              QString::fromUtf8(" Identifikace počítače "),
                              // several seats on one server are a workshop's
                              QString::fromUtf8(" Umístění dat ")};
  int hiddenGroups = 0;
  for (QGroupBox* group : window.findChildren<QGroupBox*>()) {
    EXPECT_EQ(group->isHidden(), hidden.contains(group->title())) << group->title().toStdString();
    hiddenGroups += group->isHidden();
  }
  // The count also catches a group hidden by mistake whose title is not in the list.
  EXPECT_EQ(hiddenGroups, 5);
  // The choice of e-mail method stays, in a group of its own.
  QComboBox* method = nullptr;
  for (QComboBox* combo : window.findChildren<QComboBox*>())
    if (combo->count() == 3 && combo->itemText(0) == QString::fromUtf8("Vždy použít klienta")) method = combo;
  ASSERT_NE(method, nullptr);
  auto* group = qobject_cast<QGroupBox*>(method->parentWidget());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), QString::fromUtf8(" Odesílání e-mailů "));
  EXPECT_FALSE(group->isHidden());

  // The owner still sets the months of history his due dates come from.
  TConfig c;
  LoadDefaults(c);
  c.kmcalcmonths = 37;
  window.initialize(c);
  QLineEdit* months = EditShowing(&window, "37");
  ASSERT_NE(months, nullptr);
  QWidget* page = months;
  while (page && pages->indexOf(page) < 0) page = page->parentWidget();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(pages->isTabVisible(pages->indexOf(page)));
  EXPECT_FALSE(months->parentWidget()->isHidden());
}

TEST(PasswordPrompt, ShowsAStarPerCharacter) {
  App();
  std::string shown;
  QTimer::singleShot(0, [&] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    QLineEdit* edit = w->findChild<QLineEdit*>();
    edit->setText(QString::fromUtf8("tajné"));
    shown = edit->displayText().toStdString();
    static_cast<QDialog*>(w)->accept();
  });
  std::string password;
  // The typed password is returned as UTF-8 text.
  EXPECT_TRUE(AskPassword(nullptr, password));
  EXPECT_EQ(password, "tajné");
  // "tajné" is five characters but six UTF-8 bytes, so five stars show that the mask counts
  // characters.
  EXPECT_EQ(shown, "*****");
}

// Every setting the window shows comes back from its control unchanged, so
// initialize() and save() cannot drift apart.
TEST(ConfigWindow, EverySettingRoundTripsThroughTheControls) {
  App();
  TConfig c;
  LoadDefaults(c);
  int n = 0;
  // Each string field gets a distinct numbered value, so two controls wired to each other's fields
  // would fail the comparison.
  auto text = [&n](std::string& field) { field = "Hodnota č. " + std::to_string(++n); };
  for (std::string* f : {&c.usersubj, &c.ordersubj, &c.orderaddr, &c.mapsurl, &c.phonebookurl, &c.webserviceurl,
                         &c.webservicelogin, &c.webservicepwd, &c.bgmain, &c.bgcontacts, &c.bgrec, &c.bgprint,
                         &c.bgsignature, &c.currency, &c.invoicename, &c.proforminvoicename, &c.simpleinvoicename,
                         &c.timer, &c.calend, &c.name, &c.street, &c.city, &c.postalCode, &c.phones, &c.email, &c.icq,
                         &c.skype, &c.www, &c.ico, &c.dic, &c.motto})
    text(*f);
  for (int i = 0; i < 4; ++i) {
    text(c.bankName[i]);
    text(c.accountNr[i]);
    text(c.iban[i]);
  }
  // The multi-line texts use \r\n so that their line endings must survive the editors.
  c.custmailtext = "Dobrý den,\r\n\r\n%TEXT";
  c.ordertext = "Řádek 1\r\nŘádek 2";
  c.addvehinfo = "Barva\r\nPneu";
  c.webserviceemailmethod = 2;
  c.usegraphmode = false;
  c.taxrate = 12.5;
  c.hourrate = 450.25;
  c.roundto = 0.05;
  for (bool* f : {&c.taxpaid, &c.invoicerounding, &c.autoupdate, &c.autoopen, &c.unpaidautoopen, &c.autobackup})
    *f = false;
  for (bool* f : {&c.instantsave, &c.autosend, &c.simplerecords, &c.autoSendDisallowed}) *f = true;
  int k = 100;
  // The integer fields get 101 to 107, one distinct value each.
  for (int* f : {&c.updateperiod, &c.odaysretro, &c.odaysadvance, &c.sdaysretro, &c.sdaysadvance, &c.kmcalcmonths,
                 &c.backupinterval})
    *f = ++k;
  c.engine = TStoreEngine::Server;
  c.server = TServerLogin{"recepce", "5433", "garvel", "dilna", "tajne"};

  TfConfig window(nullptr, nullptr);
  window.initialize(c);
  TConfig back;
  LoadDefaults(back);
  window.save(back);
  // The DOUBLE_EQ check on roundto tolerates the rounding that can come from going through text
  // and back.
  EXPECT_TRUE(back == c);
  EXPECT_EQ(back.ordertext, c.ordertext);
  EXPECT_DOUBLE_EQ(back.roundto, 0.05);
}

TEST(ConfigWindow, ASettingsFileThatCannotBeWrittenIsReported) {
  App();
  TRecordingNotifier notifier;
  TTestFileSystems fs;
  std::filesystem::create_directory(fs.dir / "elsewhere");
  // A directory sits where garvconf.ini should be written, so writing the file fails.
  std::filesystem::create_directory_symlink(fs.dir / "elsewhere", fs.dir / "garvconf.ini");
  TConfig c;
  LoadDefaults(c);
  QTimer::singleShot(0, [] { static_cast<QDialog*>(QApplication::activeModalWidget())->accept(); });
  // The dialog still counts as accepted, and the failed write is reported as exactly one "Chyba"
  // message.
  EXPECT_TRUE(ShowSettings(c, nullptr, nullptr));
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].caption, "Chyba");
  LoadDefaults(Config());
  ApplyConfig(Config());
}

// A typo in a number field is shown and kept for correction instead of being
// saved as 0.
TEST(ConfigWindow, OkRefusesANumberFieldThatIsNotANumber) {
  App();
  TRecordingNotifier notifier;
  TfConfig window(nullptr, nullptr);
  TConfig c;
  LoadDefaults(c);
  c.odaysretro = 37;
  window.initialize(c);
  QLineEdit* days = EditShowing(&window, "37");
  ASSERT_NE(days, nullptr);
  // "3O" uses the letter O and "1,5," has a trailing comma. Each must be refused, and the message
  // must quote the typed text.
  for (const char* typed : {"abc", "3O", "1,5,"}) {
    days->setText(typed);
    window.accept();
    EXPECT_NE(window.result(), QDialog::Accepted) << typed;
    ASSERT_FALSE(notifier.shown.empty());
    EXPECT_NE(notifier.Texts().back().find(typed), std::string::npos);
  }
  size_t errors = notifier.shown.size();
  // Surrounding spaces are accepted and the value parses as 14, with no further message.
  days->setText(" 14 ");
  window.accept();
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_EQ(notifier.shown.size(), errors);
  window.save(c);
  EXPECT_EQ(c.odaysretro, 14);
}
