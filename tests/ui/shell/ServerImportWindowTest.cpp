/*
 * Fills a temporary data folder with one vehicle and one record, then imports it into a fresh test
 * database through the import window. The import is then run again to check that a database which
 * already holds data is refused, with the reason shown both in a box and in the window's log. The
 * first run is judged by its caption and counts from the recording notifier, and the database's
 * state is read back through a direct server connection.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <sstream>

#include "servicebook/Stores.h"
#include "storage/RealFileSystem.h"
#include "storage/ServerConnection.h"
#include "storage/ServerSchema.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"
#include "tests/ui/TestApplication.h"
#include "ui/shell/ServerImportForm.h"

namespace {

// The test cluster's "key=value ..." text as the fields of the settings.
TServerLogin LoginOf(const std::string& conninfo) {
  // Splits on whitespace and each word at its first '='; a word without '=' yields itself as both
  // key and value, because npos + 1 wraps to 0. Keys other than the four are ignored, so the
  // password is never set.
  TServerLogin login;
  std::istringstream words(conninfo);
  std::string word;
  while (words >> word) {
    const std::string key = word.substr(0, word.find('=')), value = word.substr(word.find('=') + 1);
    if (key == "host") login.host = value;
    if (key == "port") login.port = value;
    if (key == "dbname") login.database = value;
    if (key == "user") login.user = value;
  }
  return login;
}

}  // namespace

TEST(ServerImportWindow, LoadsTheFolderOnceAndSaysWhyNotTwice) {
  TestApplication();
  TRecordingNotifier notifier;
  const std::string conninfo = FreshTestDatabase();
  ASSERT_FALSE(conninfo.empty());
  TTempDir folder;
  {
    CRealFileSystem realFs;
    TStoreSet s;
    TStoreOpenOptions o;
    o.showMessages = false;
    ASSERT_TRUE(OpenStores(s, realFs, folder.Path(), o));
    const int32_t car = AddTestVehicle(s, "6F6 6666");
    AddTestRecord(s, car, kKindDone, 46000, "Výměna rozvodů");
    // Closed before the import window reads the folder.
    s.CloseAll();
  }
  TfServerImport window(folder.Path(), LoginOf(conninfo), nullptr);
  EXPECT_EQ(window.Folder()->text().toStdString(), folder.Path());
  window.show();
  window.StartButton()->click();
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_TRUE(window.SwitchRequested());
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].caption, "Hotovo");
  EXPECT_NE(notifier.shown[0].text.find("(záznamů: 2, textů: 3)"), std::string::npos) << notifier.shown[0].text;
  {
    TServerConnection c(conninfo);
    EXPECT_FALSE(ServerDatabaseEmpty(c));
  }

  TfServerImport again(folder.Path(), LoginOf(conninfo), nullptr);
  // With the switch unchecked, a refused import must leave SwitchRequested false, and so must the
  // unchecked box.
  again.SwitchBox()->setChecked(false);
  again.show();
  again.StartButton()->click();
  EXPECT_NE(again.result(), QDialog::Accepted);
  EXPECT_FALSE(again.SwitchRequested());
  ASSERT_EQ(notifier.shown.size(), 2u);
  EXPECT_EQ(notifier.shown[1].caption, "Chyba");
  EXPECT_NE(notifier.shown[1].text.find("již obsahuje data"), std::string::npos) << notifier.shown[1].text;
  EXPECT_TRUE(again.Log()->toPlainText().contains(QString::fromUtf8("již obsahuje data")));
}
