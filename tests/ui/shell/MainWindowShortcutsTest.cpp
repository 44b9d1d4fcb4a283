#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include "tests/ui/TestApplication.h"
#include "ui/shell/HlavniForm.h"

namespace {

// Presses the keys in the window as a user would: the window is made the
// active one first, so shortcuts are matched against it.
void PressIn(QWidget& window, QWidget* focus, QKeyCombination keys) {
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  focus->setFocus();
  QTest::keyClick(focus, keys.key(), keys.keyboardModifiers());
}

}  // namespace

// Another window of the program (a records window, the attachments window)
// has keys of its own; the main list's commands must not fire there.
TEST(MainWindowShortcuts, ActOnlyWhileTheMainWindowIsActive) {
  TestApplication();
  THlavniForm main;
  int removed = 0, printed = 0;
  main.SetCommandHandler(TCommand::RemoveVehicle, [&] { ++removed; });
  main.SetCommandHandler(TCommand::PrintVehicleList, [&] { ++printed; });
  main.show();

  QWidget other;
  auto* edit = new QLineEdit(&other);
  (new QVBoxLayout(&other))->addWidget(edit);
  other.show();
  for (QKeyCombination k : {Qt::CTRL | Qt::Key_O, Qt::CTRL | Qt::Key_P}) PressIn(other, edit, k);
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(printed, 0);

  PressIn(main, &main, Qt::CTRL | Qt::Key_O);
  EXPECT_EQ(removed, 1);
}

// "Zobrazit" / "Statistiky" offers the vehicle statistics under both of
// their names; each opens them.
TEST(MainWindowMenu, VehicleStatisticsUnderBothNames) {
  TestApplication();
  THlavniForm main;
  int opened = 0;
  main.SetCommandHandler(TCommand::VehicleStatistics, [&] { ++opened; });
  QMenu* statistics = nullptr;
  for (QMenu* menu : main.findChildren<QMenu*>())
    if (menu->title() == QString::fromUtf8("Statistiky")) statistics = menu;
  ASSERT_NE(statistics, nullptr);
  QStringList captions;
  for (QAction* a : statistics->actions()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{QString::fromUtf8("Denní statistiky"), QString::fromUtf8("Statistiky výrobců, modelů, ..."),
                                   QString::fromUtf8("Statistiky značek, modelů, ...")}));
  for (QAction* a : statistics->actions().mid(1)) {
    EXPECT_TRUE(a->isEnabled());
    a->trigger();
  }
  EXPECT_EQ(opened, 2);
}

// Received files are merged only from the main window itself: never under a
// modal window, which may hold a copy of what the file changes.
TEST(MainWindowReceivedFiles, FreeOnlyWhenActiveAndNoModalWindowIsOpen) {
  TestApplication();
  THlavniForm main;
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  EXPECT_TRUE(main.FreeForReceivedFiles());

  QDialog editor(&main);
  editor.setModal(true);
  editor.open();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
  EXPECT_FALSE(main.FreeForReceivedFiles());
  // Even when the main window is made active again under it.
  main.activateWindow();
  QTest::qWait(20);
  EXPECT_FALSE(main.FreeForReceivedFiles());
  editor.reject();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  EXPECT_TRUE(main.FreeForReceivedFiles());

  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_FALSE(main.FreeForReceivedFiles());
}
