/*
 * Sets an English default locale and installs the Czech translations, then checks that the default
 * locale turns Czech and that strings from Qt's own dialogs come back translated.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>

#include "tests/ui/TestApplication.h"
#include "ui/common/CzechLocale.h"

// Qt's own dialogs speak Czech whatever the host's language.
TEST(CzechLocale, QtDialogsAreTranslated) {
  QApplication& app = TestApplication();
  // The default locale is English first, so the language check proves that the install switched
  // it.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  ASSERT_TRUE(InstallCzechTranslations(app)) << "Qt's Czech translations are not installed";
  EXPECT_EQ(QLocale().language(), QLocale::Czech);
  EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print").toStdString(), "Tisk");
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Open"), QString("Open"));
}
