// Windows on our users' 1280 × 800 screen: none opens larger than the
// screen's free area, whatever long names it shows or what size an earlier
// opening left it with.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/Config.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"
#include "tests/ui/TestApplication.h"
#include "ui/servicebook/PridatForm.h"

namespace {

QRect Free(QWidget* w) { return w->screen()->availableGeometry(); }

// The window with its frame lies within the screen's free area, and so do
// the named buttons.
void ExpectOnScreen(QWidget* window, std::initializer_list<const char*> buttons) {
  QApplication::processEvents();
  const QRect free = Free(window);
  EXPECT_EQ(free.size(), QSize(1280, 800));
  EXPECT_LE(window->frameGeometry().width(), free.width());
  EXPECT_LE(window->frameGeometry().height(), free.height());
  for (const char* name : buttons) {
    auto* b = window->findChild<QAbstractButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    const QRect at(b->mapTo(window, QPoint(0, 0)), b->size());
    EXPECT_TRUE(window->rect().contains(at)) << name;
    EXPECT_LE(window->mapToGlobal(at.bottomRight()).x(), free.right()) << name;
  }
}

}  // namespace

TEST(ScreenFit, TheRecordEditorFitsWithALongVehicleNameAndAtEveryOpening) {
  TestApplication();
  TTestFileSystems fs;
  TRecordingNotifier notifier;
  LoadDefaults(Config());
  Tautomobil car;
  InitVehicle(car);
  car.tag = "1AB 2345";
  car.manufacturer = "Mercedes-Benz";
  car.model = "Sprinter 316 CDI Kastenwagen Hochdach";
  car.subtype = "Maxi Kasten mit Doppelkabine, Allradantrieb 4x4, verlängerter Radstand, Sonderausstattung Werkstattwagen";
  TPridatForm form;
  form.OpenNew(car, kKindDone);
  form.show();
  ExpectOnScreen(&form, {"btnOK", "btnCancel", "sbChooseColumns", "sbAddAction"});
  // The name is drawn cut, but kept whole.
  EXPECT_EQ(form.findChild<QLabel*>("lblVehicle")->text().toStdString(), VehicleDisplayName(car));
  form.hide();

  // A window enlarged by hand opens at its size within the screen again.
  form.resize(2400, 1400);
  Tzaznam r;
  InitRecord(r, 3, kKindDone);
  car.subtype = "Kombi";
  form.OpenExisting(car, r, true);
  form.show();
  ExpectOnScreen(&form, {"btnUnlock", "btnCancel"});
  EXPECT_LE(form.width(), 1100);
  form.hide();
}

// Any window, however large it was made, is fitted and moved onto the
// screen when it is shown.
TEST(ScreenFit, EveryWindowIsFittedWhenShown) {
  TestApplication();
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* ok = new QPushButton("OK", &dialog);
  ok->setObjectName("ok");
  layout->addStretch();
  layout->addWidget(ok);
  dialog.resize(1900, 1300);
  dialog.move(900, 500);
  dialog.show();
  ExpectOnScreen(&dialog, {"ok"});
  EXPECT_GE(dialog.frameGeometry().left(), 0);
  EXPECT_LE(dialog.frameGeometry().bottom(), 799);
  dialog.hide();

  QWidget window(nullptr, Qt::Window);
  window.resize(3000, 900);
  window.show();
  ExpectOnScreen(&window, {});
}
