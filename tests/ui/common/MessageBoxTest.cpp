// Messages name files and addresses that can be longer than a line; the box
// wraps them instead of cutting them off.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "tests/ui/TestApplication.h"
#include "tests/ui/WindowTestHelpers.h"
#include "ui/common/QtNotifier.h"

namespace {

const QChar kBreak(0x200B);

QString WithoutBreaks(QString text) { return text.remove(kBreak); }

// The longest stretch of the text that has no place to wrap.
int LongestUnbreakable(const QString& text) {
  int longest = 0, run = 0;
  for (QChar c : text) {
    run = c.isSpace() || c == kBreak ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

const QString kPath = QString::fromUtf8(
    "/home/dilna/Dokumenty/VOLKSWAGEN_TRANSPORTER_KOMBI_DLOUHY_ROZVOR_ZVYSENA_STRECHA_HIGHLINE_COMFORTLINE_"
    "4MOTION__20_TDI_BITURBO_COMMON_RAIL_150_KW_EURO_6D-TEMP_S_FILTREM_PEVNY.cgarv");

}  // namespace

TEST(MessageBox, LongRunsGetPlacesToWrapAndNothingElseChanges) {
  TestApplication();
  const QString runWithoutSeparators(95, QChar('X'));
  const QString emoji = QString(39, QChar('a')) + QString::fromUtf8("😀😀") + QString(10, QChar('b'));
  const struct {
    QString text;
    int longestAfter;
  } cases[] = {
      {QString::fromUtf8("Datový soubor nelze otevřít."), 8},                  // short words stay as they are
      {QString::fromUtf8("Soubor \"") + kPath + "\" byl uložen.", 40},        // broken after separators
      {runWithoutSeparators, 40},                                              // and every 40 characters
      {emoji, 41},                                                             // never inside a character
  };
  for (const auto& c : cases) {
    const QString shown = BreakableText(c.text);
    EXPECT_EQ(WithoutBreaks(shown), c.text);
    EXPECT_LE(LongestUnbreakable(shown), c.longestAfter) << c.text.toStdString();
    for (qsizetype i = 0; i + 1 < shown.size(); ++i)
      EXPECT_FALSE(shown[i].isHighSurrogate() && shown[i + 1] == kBreak) << c.text.toStdString();
  }
  EXPECT_EQ(BreakableText(QString::fromUtf8("Opravdu odstranit záznamy?")),
            QString::fromUtf8("Opravdu odstranit záznamy?"));
}

TEST(MessageBox, ALongFileNameIsShownWholeWithinTheScreen) {
  TestApplication();
  TQtNotifier notifier;
  bool seen = false;
  WhenModal([&](QWidget* w) {
    QApplication::processEvents();
    auto* label = w->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    // The label is at least as wide as its longest unbreakable piece, so
    // no part of the name is drawn past its edge.
    EXPECT_LE(label->minimumSizeHint().width(), label->width());
    EXPECT_LE(w->frameGeometry().width(), w->screen()->availableGeometry().width());
    seen = true;
    for (QPushButton* b : w->findChildren<QPushButton*>()) b->click();
  });
  TMessageBox message;
  message.caption = "Informace";
  message.text = (QString::fromUtf8("Datový soubor byl uložen do \"") + kPath + "\".").toStdString();
  message.icon = TMsgIcon::Information;
  message.buttons = mbOK;
  notifier.Show(message);
  EXPECT_TRUE(seen);
}
