/*
 * Drives the server connection dialog, the settings window that opens it, and the box shown when
 * the server cannot be reached, all through their widgets. A fake tester stands in for the
 * connection attempt. The dialog hands it the connection text on a worker thread, and the test
 * waits for the trial to end before checking what the tester received and what the recording
 * notifier showed. The settings test nests two modal hooks, so that first the settings window and
 * then the connection dialog are filled in and accepted while ShowSettings runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <atomic>
#include <chrono>
#include <thread>
#include <mutex>

#include "settings/Config.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"
#include "tests/ui/TestApplication.h"
#include "tests/ui/WindowTestHelpers.h"
#include "ui/common/ServerFailureBox.h"
#include "ui/shell/ConfigWindow.h"
#include "ui/shell/ServerConnectionForm.h"

namespace {

// Finds a line edit by its object name; the result is null when no child has that name.
QLineEdit* Field(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name); }

// Matches on the start of the caption after removing '&' mnemonic markers, so a caption with an
// accelerator key still matches; the first match in findChildren order wins, and the result is
// null if there is none.
QRadioButton* Choice(QWidget* w, const char* start) {
  for (QRadioButton* r : w->findChildren<QRadioButton*>())
    if (r->text().remove('&').startsWith(QString::fromUtf8(start))) return r;
  return nullptr;
}

// The tester the dialog runs on its worker thread: records what it was given
// and answers as told.
struct TFakeServer {
  // The tester takes this lock because it runs on the dialog's worker thread while the test reads
  // the results on the GUI thread.
  std::mutex mutex;
  std::vector<std::string> conninfos;
  std::string answer;
  // The lambda captures this, so the TFakeServer must outlive the form that holds the tester.
  TConnectionTester Tester() {
    return [this](const std::string& conninfo) {
      std::lock_guard<std::mutex> lock(mutex);
      conninfos.push_back(conninfo);
      return answer;
    };
  }
};

// Polls TestRunning while processing events, so that whatever the form needs from the event loop
// to finish the trial gets delivered; on timeout the ASSERT_FALSE returns only from this helper,
// and the calling test goes on.
void WaitForTrial(TServerConnectionForm& form) {
  // processEvents returns at once when nothing is queued: without the
  // sleep the five seconds are a few milliseconds on a busy machine.
  for (int i = 0; i < 500 && form.TestRunning(); ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(form.TestRunning());
}

}  // namespace

TEST(ServerConnectionForm, TryingGivesTheServersReasonAndNeverShowsThePassword) {
  TestApplication();
  TRecordingNotifier notifier;
  TFakeServer server;
  TServerConnectionForm form(server.Tester());
  // Starts from the files engine and an empty login, so the server fields and the test button
  // begin disabled.
  form.initialize(TStoreEngine::Files, TServerLogin{});
  form.show();
  // The files engine needs no connection: nothing to fill in or try.
  EXPECT_FALSE(Field(&form, "host")->isEnabled());
  EXPECT_FALSE(form.TestButton()->isEnabled());

  Choice(&form, "Databázový server")->setChecked(true);
  EXPECT_TRUE(form.TestButton()->isEnabled());
  Field(&form, "host")->setText("recepce");
  Field(&form, "database")->setText("garvel");
  Field(&form, "user")->setText("dilna");
  // The apostrophe checks the escaping: in the connection text it must appear as \' inside single
  // quotes.
  Field(&form, "password")->setText("it's tajne");
  // A non-empty answer is the failure reason; it names host and database but not the password, so
  // the check below that "tajne" is absent concerns only the form's own text.
  server.answer = "Nelze se připojit k serveru databáze (host=recepce dbname=garvel): heslo nesouhlasí";
  form.TestButton()->click();
  // Depending on timing the trial may still be running or may already have been reported, so
  // either state passes.
  EXPECT_TRUE(form.TestRunning() || !notifier.shown.empty());
  WaitForTrial(form);
  ASSERT_EQ(server.conninfos.size(), 1u);
  // The attempt gets the password (escaped); what the user sees never does.
  EXPECT_NE(server.conninfos[0].find("password='it\\'s tajne'"), std::string::npos) << server.conninfos[0];
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].caption, "Chyba");
  // The user sees the server as host/database (user).
  EXPECT_NE(notifier.shown[0].text.find("recepce/garvel (dilna)"), std::string::npos);
  EXPECT_NE(notifier.shown[0].text.find("heslo nesouhlasí"), std::string::npos);
  EXPECT_EQ(notifier.shown[0].text.find("tajne"), std::string::npos);
  EXPECT_TRUE(form.TestButton()->isEnabled());  // may be tried again

  // An empty answer counts as success.
  server.answer.clear();
  form.TestButton()->click();
  WaitForTrial(form);
  EXPECT_EQ(notifier.shown.size(), 1u);  // success is said in the window, without a box
  EXPECT_EQ(form.findChild<QLabel*>("status")->text(),
            QString::fromUtf8("Připojení k serveru recepce/garvel (dilna) se podařilo."));

  // Fields that cannot make a connection are not tried at all.
  Field(&form, "port")->setText("99999");
  // Port 99999 is outside 1 to 65535, so the form reports it in the status label and never starts
  // a trial: TestRunning stays false and the tester's call count stays at two.
  form.TestButton()->click();
  EXPECT_FALSE(form.TestRunning());
  EXPECT_EQ(server.conninfos.size(), 2u);
  EXPECT_EQ(form.findChild<QLabel*>("status")->text(), QString::fromUtf8("Port musí být číslo od 1 do 65535."));
}

TEST(ServerConnectionForm, OkRefusesUnusableFieldsOnlyWhenTheServerIsChosen) {
  TestApplication();
  TRecordingNotifier notifier;
  // A null tester is enough because the test button is never clicked.
  TServerConnectionForm form(nullptr);
  // Host and user are set but the database is empty.
  form.initialize(TStoreEngine::Server, TServerLogin{"recepce", "", "", "dilna", ""});
  EXPECT_FALSE(form.TestButton()->isEnabled());  // nothing to try with
  form.show();
  // With the server chosen, accept checks the fields first; the missing database gives one message
  // and leaves the dialog open with the result Rejected.
  form.accept();
  EXPECT_EQ(form.result(), QDialog::Rejected);  // still open
  ASSERT_EQ(notifier.Texts(), std::vector<std::string>{"Zadejte název databáze."});
  // Also passes when no widget has focus at all, which can happen on some platforms.
  EXPECT_TRUE(Field(&form, "database")->hasFocus() || QApplication::focusWidget() == nullptr);

  // With the files chosen the half-filled connection is kept, not refused.
  Choice(&form, "Soubory")->setChecked(true);
  // With the files chosen, accept skips the check, and save keeps the half-filled login unchanged
  // next to the engine choice.
  form.accept();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // Preset to Server so that the check proves save overwrites it.
  TStoreEngine engine = TStoreEngine::Server;
  TServerLogin login;
  form.save(engine, login);
  EXPECT_EQ(engine, TStoreEngine::Files);
  EXPECT_EQ(login, (TServerLogin{"recepce", "", "", "dilna", ""}));
}

TEST(ServerConnectionForm, TheSettingsWindowSavesTheChoiceWithTheFolder) {
  TestApplication();
  TRecordingNotifier notifier;
  TTestFileSystems fs;
  TConfig c;
  LoadDefaults(c);
  TfConfig window(nullptr, nullptr);
  // The tester always reports success, so no real server is contacted.
  window.SetConnectionTester([](const std::string&) { return std::string(); });
  window.initialize(c);
  EXPECT_EQ(window.DataPlaceLabel()->text(), QString::fromUtf8("Data jsou v souborech datové složky."));

  bool sawDialog = false;
  // A zero-delay timer fires once ShowSettings's modal loop runs; WhenModal then hooks the next
  // modal window, first the settings and, after ServerButton is clicked, the connection dialog.
  QTimer::singleShot(0, [&] {
    // "Připojení k serveru…" opens over the settings.
    WhenModal([&](QWidget* settings) {
      ASSERT_EQ(settings, &window);
      WhenModal([&](QWidget* dialog) {
        sawDialog = dialog->windowTitle() == QString::fromUtf8("Připojení k serveru");
        Choice(dialog, "Databázový server")->setChecked(true);
        Field(dialog, "host")->setText("  recepce ");
        Field(dialog, "port")->setText("5433");
        Field(dialog, "database")->setText("garvel");
        Screenshot(dialog, "server-connection");
        static_cast<QDialog*>(dialog)->accept();
        // Accepting the settings waits for a later event-loop turn, after the connection dialog's
        // modal loop has returned.
        QTimer::singleShot(0, [settings] { static_cast<QDialog*>(settings)->accept(); });
      });
      window.ServerButton()->click();
    });
  });
  EXPECT_TRUE(ShowSettings(window, c));
  EXPECT_TRUE(sawDialog);
  EXPECT_EQ(c.engine, TStoreEngine::Server);
  // The host's surrounding spaces are trimmed, and user and password stay empty as they were left.
  EXPECT_EQ(c.server, (TServerLogin{"recepce", "5433", "garvel", "", ""}));
  EXPECT_NE(window.DataPlaceLabel()->text().indexOf(QString::fromUtf8("po novém spuštění")), -1);
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{"Změna umístění dat se projeví po novém spuštění programu."});
  // Loading into a fresh TConfig checks that the choice was written out, not only kept in c.
  TConfig back;
  LoadDefaults(back);
  LoadConfig(back);
  EXPECT_EQ(back.engine, TStoreEngine::Server);
  EXPECT_EQ(back.server, c.server);
  // Restores the shared Config() to its defaults and applies them, so tests that run afterwards
  // start from the defaults.
  LoadDefaults(Config());
  ApplyConfig(Config());
}

TEST(ServerFailureBox, OffersRetryChangeAndQuitWithTheReasonAsText) {
  TestApplication();
  // The reason carries markup; the box must show it as plain text, so the tags stay literal in its
  // text.
  const std::string message = "Data této datové složky jsou na databázovém serveru, ke kterému se nelze připojit.\n\n"
                              "Nelze se připojit k serveru databáze (host=recepce dbname=garvel): <b>timeout</b>";
  const struct {
    const char* button;
    TServerStartChoice choice;
  } cases[] = {{"Zkusit znovu", TServerStartChoice::Retry},
               {"Změnit připojení…", TServerStartChoice::ChangeConnection},
               {"Ukončit", TServerStartChoice::Quit},
               {nullptr, TServerStartChoice::Quit}};  // Escape or the window's close
  for (const auto& c : cases) {
    QStringList captions;
    QString text;
    // The hook reads the text and captions before clicking, because the click closes the box.
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      text = box->text();
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      for (QAbstractButton* b : box->buttons()) captions << b->text().remove('&');
      if (!c.button) {
        box->reject();
        return;
      }
      for (QAbstractButton* b : box->buttons())
        if (b->text().remove('&') == QString::fromUtf8(c.button)) b->click();
    });
    EXPECT_EQ(AskServerUnreachable(nullptr, message), c.choice) << (c.button ? c.button : "Escape");
    // Exactly three buttons, whichever one is clicked.
    EXPECT_EQ(captions.size(), 3);
    EXPECT_TRUE(text.contains("<b>timeout</b>"));
  }
}
