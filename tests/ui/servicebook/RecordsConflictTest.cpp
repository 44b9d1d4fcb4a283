#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <memory>

#include "servicebook/Stores.h"
#include "settings/Config.h"
#include "storage/DateTime.h"
#include "storage/ServerConnection.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/ServerSeat.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TestFileSystems.h"
#include "tests/support/TestServer.h"
#include "tests/ui/TestApplication.h"
#include "tests/ui/WindowTestHelpers.h"
#include "ui/servicebook/AutoForm.h"

namespace {

std::string Descriptions(const AZaznamy& records) {
  std::string out;
  for (const Tzaznam& r : records) out += r.description + "|";
  return out;
}

// Clicks the button of that caption in the next modal box; what the box
// said goes to `text`.
void AnswerBox(const char* button, QString* text) {
  WhenModal([button, text](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    *text = box->text();
    for (QAbstractButton* b : box->buttons())
      if (b->text().remove('&') == QString::fromUtf8(button)) b->click();
  });
}

}  // namespace

// Two seats on one server edit the same vehicle: the records window whose
// save comes second is told, and either keeps everything as typed (Storno)
// or reloads the stored records and shows what was typed, for copying.
TEST(RecordsConflict, TheWindowIsToldAndShowsWhatWasTypedAfterReloading) {
  TestApplication();
  TRecordingNotifier notifier;
  TTestFileSystems fs;
  LoadDefaults(Config());
  const std::string conninfo = FreshTestDatabase();
  ASSERT_FALSE(conninfo.empty());
  TStoreSet a, b;
  ASSERT_TRUE(OpenServerStores(a, std::make_shared<TServerConnection>(conninfo), QuietOpening()));
  ASSERT_TRUE(OpenServerStores(b, std::make_shared<TServerConnection>(conninfo), QuietOpening()));
  const int32_t car = AddTestVehicle(a, "5E5 5555");
  AddTestRecord(a, car, kKindDone, EncodeDate(2026, 3, 1), "Výměna oleje");
  RefreshStores(b);

  TRecordWindowServices services;
  services.addRecord = [](QWidget*, const Tautomobil&, Tzaznam& r, int32_t) {
    r.description = "Moje práce v dílně";
    return true;
  };
  TAutoForm window(*b.cars, *b.records, services);
  ASSERT_TRUE(window.Open(car));
  window.NovyZaznamClick(kKindDone);
  ASSERT_TRUE(window.HasUnsavedChanges());

  AddTestRecord(a, car, kKindDone, EncodeDate(2026, 4, 1), "Práce z recepce");

  QString said;
  AnswerBox("Storno", &said);
  EXPECT_FALSE(window.SaveVehicle());
  EXPECT_EQ(said, QString::fromUtf8("Záznamy tohoto vozidla mezitím změnil jiný uživatel."));
  EXPECT_TRUE(window.HasUnsavedChanges());
  EXPECT_EQ(Descriptions(window.Records()), "Výměna oleje|Moje práce v dílně|");

  // Saving again is refused again: never a silent overwrite.
  AnswerBox("Načíst znovu", &said);
  EXPECT_FALSE(window.SaveVehicle());
  EXPECT_FALSE(window.HasUnsavedChanges());
  EXPECT_EQ(Descriptions(window.Records()), "Výměna oleje|Práce z recepce|");
  auto* unsaved = window.findChild<QDialog*>("unsavedChanges");
  ASSERT_NE(unsaved, nullptr);
  EXPECT_TRUE(unsaved->isVisible());
  const QString typed = unsaved->findChild<QPlainTextEdit*>()->toPlainText();
  EXPECT_TRUE(typed.contains(QString::fromUtf8("Nový záznam: Provedený servis"))) << typed.toStdString();
  EXPECT_TRUE(typed.contains(QString::fromUtf8("Moje práce v dílně")));
  EXPECT_FALSE(typed.contains(QString::fromUtf8("Práce z recepce")));
  EXPECT_FALSE(typed.contains(QString::fromUtf8("Změněný"))) << typed.toStdString();  // the dates the window sets are no change
  Screenshot(unsaved, "unsaved-changes");

  // The reloaded window saves.
  window.NovyZaznamClick(kKindDone);
  EXPECT_TRUE(window.SaveVehicle());
  AZaznamy stored;
  ASSERT_TRUE(a.records->LoadCarRecords(car, stored));
  EXPECT_EQ(Descriptions(stored), "Výměna oleje|Práce z recepce|Moje práce v dílně|");
  EXPECT_TRUE(notifier.shown.empty()) << notifier.shown.front().text;
}
