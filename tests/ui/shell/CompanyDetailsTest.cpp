/*
 * Checks when the program offers the company-details page and how that page treats the shipped
 * hints. The first test pins the hint for each field, then feeds name/IČO pairs into
 * OffersCompanyDetails after LoadDefaults, with the customer edition as a separate flag. The other
 * tests drive TfConfig: initialize() fills the controls from a TConfig, and save() writes them
 * back. ShowCompanyDetails runs the same window modally in a reduced form. WhenModal acts on the
 * dialog while it is open, and TTestFileSystems provides the directory where garvconf.ini is or is
 * not written.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "settings/CompanyDetails.h"
#include "settings/Config.h"
#include "storage/Codec.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"
#include "tests/ui/TestApplication.h"
#include "tests/ui/WindowTestHelpers.h"
#include "ui/shell/ConfigWindow.h"

TEST(CompanyDetails, OfferedUntilTheWorkshopIsNamed) {
  EXPECT_EQ(ShippedPlaceholder("name"), "<Název Vaší firmy>");
  EXPECT_EQ(ShippedPlaceholder("ico"), "<IČO>");
  EXPECT_EQ(ShippedPlaceholder("phones"), "<tel.>");
  EXPECT_EQ(ShippedPlaceholder("dic"), "");  // "CZ" is the start of the number, not a hint
  EXPECT_EQ(ShippedPlaceholder("motto"), "");
  // Spaces around the hint still count as the hint, but a different hint text does not match
  // city's.
  EXPECT_TRUE(IsShippedPlaceholder("city", " <Město> "));
  EXPECT_FALSE(IsShippedPlaceholder("city", "<Adresa>"));

  struct Case {
    const char* name;
    const char* ico;
    bool customerEdition;
    bool offered;
  } cases[] = {
      {"<Název Vaší firmy>", "<IČO>", false, true},
      {"Autoservis Novák", "<IČO>", false, true},
      {"<Název Vaší firmy>", "12345678", false, true},
      {"Autoservis Novák", "", false, true},
      {"  ", "12345678", false, true},
      {"Autoservis Novák", "12345678", false, false},
      {"<Název Vaší firmy>", "<IČO>", true, false},  // the owner of a vehicle has no firm to name
  };
  // The offer stays while either field is blank or still the hint, and is dropped once both hold
  // real values. For example, name "  " with IČO "12345678" is still offered, because a blank name
  // counts as missing. The customer edition is never offered.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.ico);
    TConfig config;
    // Each case starts from defaults, so every field other than name and IČO carries its shipped
    // value.
    LoadDefaults(config);
    config.name = c.name;
    config.ico = c.ico;
    EXPECT_EQ(OffersCompanyDetails(config, c.customerEdition), c.offered);
  }
}

TEST(CompanyDetails, PlaceholdersAreHintsNotText) {
  TestApplication();
  TfConfig window(nullptr, nullptr);
  TConfig c;
  LoadDefaults(c);
  c.city = "Kolín";
  // Shipped hints reach the controls only as placeholder text. City was set, so it shows as text,
  // and DIČ has no hint, so "CZ" shows as text.
  window.initialize(c);
  EXPECT_EQ(window.Field("name")->text(), "");
  EXPECT_EQ(window.Field("name")->placeholderText(), QString::fromUtf8("<Název Vaší firmy>"));
  EXPECT_EQ(window.Field("ico")->text(), "");
  EXPECT_EQ(window.Field("ico")->placeholderText(), QString::fromUtf8("<IČO>"));
  EXPECT_EQ(window.Field("city")->text(), QString::fromUtf8("Kolín"));
  EXPECT_EQ(window.Field("dic")->text(), "CZ");
  // What the user sees is what is stored: a hint left alone is no text.
  window.Field("name")->setText(QString::fromUtf8("Autoservis Novák s.r.o."));
  // Fields left showing only a hint save as empty. This is why street comes back "" although it
  // was never typed in.
  window.save(c);
  EXPECT_EQ(c.name, "Autoservis Novák s.r.o.");
  EXPECT_EQ(c.street, "");
  EXPECT_EQ(c.city, "Kolín");
  EXPECT_EQ(c.dic, "CZ");
  // A value that only looks like a hint of another field stays text.
  c.street = "<Město>";
  // "<Město>" is city's hint, not street's, so in street it is kept and shown as text.
  window.initialize(c);
  EXPECT_EQ(window.Field("street")->text(), QString::fromUtf8("<Město>"));
}

TEST(CompanyDetails, TheOfferShowsThePageWithLater) {
  TestApplication();
  TRecordingNotifier notifier;
  TTestFileSystems fs;
  TfConfig window(nullptr, nullptr);
  TConfig c;
  LoadDefaults(c);
  struct TSeen {
    QString title, cancel;
    bool tabs = true, nameShown = false, intro = false;
  } seen;
  // The state is captured inside the modal call, because once ShowCompanyDetails returns the
  // window is switched back to the full settings form.
  auto look = [&seen](QWidget* w) {
    auto* config = qobject_cast<TfConfig*>(w);
    ASSERT_NE(config, nullptr);
    seen.title = config->windowTitle();
    seen.cancel = config->CancelButton()->text();
    seen.tabs = config->Pages()->tabBar()->isVisible();
    seen.nameShown = config->Field("name")->isVisible();
    seen.intro = config->findChild<QLabel*>("lbCompanyIntro")->isVisible();
    Screenshot(config, "company-details");
  };
  // "Později": nothing stored, and the offer stays for the next start.
  WhenModal([&](QWidget* w) {
    look(w);
    static_cast<TfConfig*>(w)->CancelButton()->click();
  });
  // Cancelling returns false, writes no settings file and leaves the offer standing.
  EXPECT_FALSE(ShowCompanyDetails(window, c));
  EXPECT_EQ(seen.title, QString::fromUtf8("Údaje o firmě"));
  EXPECT_EQ(seen.cancel, QString::fromUtf8("Později"));
  EXPECT_FALSE(seen.tabs);
  EXPECT_TRUE(seen.nameShown);
  EXPECT_TRUE(seen.intro);
  EXPECT_FALSE(PathExists(fs.dir / "garvconf.ini"));
  EXPECT_TRUE(OffersCompanyDetails(c, false));
  // The same window is the settings window again afterwards.
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Nastavení"));
  EXPECT_EQ(window.CancelButton()->text(), "Storno");
  // Every tab is visible again, so the reduced form is undone on return.
  for (int i = 0; i < window.Pages()->count(); ++i) EXPECT_TRUE(window.Pages()->isTabVisible(i)) << i;

  // Filled in and confirmed: stored, and not offered again.
  WhenModal([](QWidget* w) {
    auto* config = static_cast<TfConfig*>(w);
    config->Field("name")->setText(QString::fromUtf8("Autoservis Novák s.r.o."));
    config->Field("ico")->setText("12345678");
    config->accept();
  });
  EXPECT_TRUE(ShowCompanyDetails(window, c));
  EXPECT_EQ(c.name, "Autoservis Novák s.r.o.");
  EXPECT_FALSE(OffersCompanyDetails(c, false));
  // The settings file is stored in CP1250, so it is converted before searching for UTF-8 text.
  const std::string ini = Cp1250ToUtf8(ReadFileBytes(fs.dir / "garvconf.ini"));
  EXPECT_NE(ini.find("name=Autoservis Novák s.r.o."), std::string::npos);
  EXPECT_NE(ini.find("ico=12345678"), std::string::npos);
  // Restores the shared Config() to defaults so later tests do not inherit the saved name.
  LoadDefaults(Config());
}
