#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "servicebook/Stk.h"
#include "servicebook/Stores.h"
#include "settings/Config.h"
#include "storage/Activities.h"
#include "storage/Codec.h"
#include "storage/DateText.h"
#include "storage/Log.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TestFileSystems.h"
#include "tests/support/TestRecords.h"
#include "tests/ui/TestApplication.h"
#include "tests/ui/WindowTestHelpers.h"
#include "ui/common/QtDates.h"
#include "ui/servicebook/AutoForm.h"
#include "ui/servicebook/StkForm.h"

namespace {

const TDateTime kToday = EncodeDate(2026, 12, 13);

QString U(const char* s) { return QString::fromUtf8(s); }

class StkPlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    SetClockForTests([] { return kToday + 0.4; });
    LoadDefaults(Config());
    ApplyConfig(Config());
    StartTraceLog("stk");
    ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{}));
    car = AddTestVehicle(stores, "3C4 5678");
  }
  void TearDown() override {
    SetClockForTests(nullptr);
    LoadDefaults(Config());
  }

  // The editors write what `next` says; the planning window answers with
  // `answer` (nothing when empty) and records what it was asked.
  TRecordWindowServices Services() {
    TRecordWindowServices s;
    s.addRecord = [this](QWidget*, const Tautomobil&, Tzaznam& r, int32_t) {
      r.description = next.description;
      r.db.date = next.db.date;
      r.db.priceWrk = next.db.priceWrk;
      return true;
    };
    s.changeRecord = [this](QWidget*, const Tautomobil&, Tzaznam& r, bool) {
      r.description = next.description;
      r.db.date = next.db.date;
      r.db.priceWrk = next.db.priceWrk;
      return true;
    };
    s.readContact = [](int32_t, TContactRecord&) { return false; };
    s.planStk = [this](QWidget*, const TStkRequest& request, TStkChoice& choice) {
      asked.push_back(request);
      if (!answer.base) return false;
      choice = answer;
      return true;
    };
    return s;
  }

  std::unique_ptr<TAutoForm> OpenForm() {
    auto form = std::make_unique<TAutoForm>(*stores.cars, *stores.records, Services());
    EXPECT_TRUE(form->Open(car));
    return form;
  }

  AZaznamy Stored() {
    AZaznamy r;
    stores.records->LoadCarRecords(car, r);
    return r;
  }

  // The records of the window that are PLANs, as "date text".
  static std::vector<std::string> Plans(const AZaznamy& records) {
    std::vector<std::string> out;
    for (const Tzaznam& r : records)
      if (r.db.kind == kKindPlan || r.db.kind == kKindPlanNoWarn)
        out.push_back(DateText(r.db.date) + " " + RecordListText(r, TVatSettings{}));
    return out;
  }

  TTestFileSystems fs;
  TRecordingNotifier notifier;
  TStoreSet stores;
  int32_t car = -1;
  Tzaznam next;
  TStkChoice answer{0};
  std::vector<TStkRequest> asked;
};

}  // namespace

TEST_F(StkPlanTest, WindowShowsTheDueDateOfEachChoice) {
  TStkRequest request;
  request.today = kToday;
  // No STK test known: a new vehicle registered today.
  {
    TStkForm form(request);
    EXPECT_TRUE(form.FirstRegistrationButton()->isChecked());
    EXPECT_EQ(form.DateEdit()->date(), ToQDate(kToday));
    EXPECT_EQ(form.DueLabel()->text(), U("Příští technická kontrola: 13.12.2030"));
    EXPECT_TRUE(form.MoveLabel()->isHidden());
    form.CategoryBox()->setCurrentIndex(static_cast<int>(TStkCategory::Taxi));
    EXPECT_EQ(form.DueLabel()->text(), U("Příští technická kontrola: 13.12.2027"));
    // A leap day, counted from an STK test: the month's last day, gone by.
    form.CategoryBox()->setCurrentIndex(0);
    form.LastStkButton()->setChecked(true);
    form.DateEdit()->setDate(QDate(2024, 2, 29));
    EXPECT_EQ(form.DueLabel()->text(), U("Příští technická kontrola: 28.02.2026 – termín již uplynul"));
    EXPECT_TRUE(form.PlanButton()->isEnabled());
    const TStkChoice c = form.Choice();
    EXPECT_EQ(c.base, EncodeDate(2024, 2, 29));
    EXPECT_EQ(c.baseKind, TStkBase::LastStk);
    EXPECT_EQ(c.category, TStkCategory::PassengerCar);
    // A date the rule cannot carry forward cannot be planned.
    form.DateEdit()->setDate(QDate(9998, 6, 1));
    EXPECT_FALSE(form.PlanButton()->isEnabled());
  }
  // The offer after an STK test: its date is the base, fixed; an open plan
  // is said to move; the category offered first is the one asked for.
  request.offer = true;
  request.lastStk = EncodeDate(2026, 12, 10);
  request.openPlan = EncodeDate(2026, 12, 20);
  request.category = TStkCategory::Bus;
  TStkForm offer(request);
  Screenshot(&offer, "stk-offer");
  EXPECT_TRUE(offer.LastStkButton()->isChecked());
  EXPECT_FALSE(offer.DateEdit()->isEnabled());
  EXPECT_EQ(offer.DueLabel()->text(), U("Příští technická kontrola: 10.12.2027"));
  EXPECT_EQ(offer.MoveLabel()->text(), U("Dosavadní plán technické kontroly na 20.12.2026 se přesune na nový termín."));
  EXPECT_FALSE(offer.MoveLabel()->isHidden());
}

TEST_F(StkPlanTest, PlanningANewVehicleThroughTheWindow) {
  TRecordWindowServices s = Services();
  s.planStk = AskStkPlan;  // the real window, confirmed as shown
  TAutoForm form(*stores.cars, *stores.records, s);
  ASSERT_TRUE(form.Open(car));
  ASSERT_TRUE(form.PlanStkAction()->isVisible());
  QString shown;
  WhenModal([&shown](QWidget* w) {
    auto* f = qobject_cast<TStkForm*>(w);
    if (!f) return;
    shown = f->DueLabel()->text();
    f->PlanButton()->click();
  });
  form.PlanStkAction()->trigger();
  EXPECT_EQ(shown, U("Příští technická kontrola: 13.12.2030"));
  EXPECT_EQ(Plans(form.Records()), std::vector<std::string>{"13.12.2030 Technická kontrola (STK); "});
  EXPECT_TRUE(form.Modified());
  ASSERT_TRUE(form.SaveVehicle());
  const AZaznamy stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  // Stored with its due date, which the reminders read.
  EXPECT_EQ(stored[0].db.sortDate, static_cast<int32_t>(EncodeDate(2030, 12, 13)));
  EXPECT_NE(Cp1250ToUtf8(ReadFileBytes(fs.dir / TraceLogName())).find("Stk planned on 13.12.2030"),
            std::string::npos);
}

TEST_F(StkPlanTest, WritingAnStkOffersTheNext) {
  auto form = OpenForm();
  // A first plan, made by hand for a vehicle first registered in 2023.
  answer = {EncodeDate(2023, 1, 20), TStkBase::FirstRegistration, TStkCategory::PassengerCar};
  form->PlanStkClick();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(asked[0].offer);
  EXPECT_EQ(asked[0].lastStk, 0);
  EXPECT_EQ(asked[0].openPlan, -1);
  EXPECT_EQ(Plans(form->Records()), std::vector<std::string>{"20.01.2027 Technická kontrola (STK); "});

  // The STK test done: offered, counted from its date, and the plan that
  // reminded of it moves instead of staying due.
  next = TestRecord(car, kKindDone, EncodeDate(2027, 1, 18), 60000, "Technická kontrola + emise");
  answer = {EncodeDate(2027, 1, 18), TStkBase::LastStk, TStkCategory::RentalCar};
  form->NovyZaznamClick(kKindDone);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[1].offer);
  EXPECT_EQ(asked[1].lastStk, EncodeDate(2027, 1, 18));
  EXPECT_EQ(asked[1].openPlan, EncodeDate(2027, 1, 20));
  EXPECT_EQ(asked[1].category, TStkCategory::PassengerCar);
  EXPECT_EQ(Plans(form->Records()), std::vector<std::string>{"18.01.2028 Technická kontrola (STK); "});
  EXPECT_EQ(form->Records().size(), 2u);

  // Its price changed later: no second offer.
  const int done = 1;
  form->SelectRecord(done);
  next.db.priceWrk = 800;
  form->ZobrazZaznamClick();
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(form->Records()[done].db.priceWrk, 800);
  // An older STK test written afterwards offers nothing; other work neither.
  next = TestRecord(car, kKindDone, EncodeDate(2025, 1, 15), 40000, "Technická kontrola");
  form->NovyZaznamClick(kKindDone);
  next = TestRecord(car, kKindDone, EncodeDate(2027, 2, 1), 61000, "Výměna oleje");
  form->NovyZaznamClick(kKindDone);
  EXPECT_EQ(asked.size(), 2u);
  // The offer asks with the category chosen last; declining changes nothing.
  next = TestRecord(car, kKindDone, EncodeDate(2028, 1, 10), 70000, "technicka kontrola");
  answer = {0};
  form->NovyZaznamClick(kKindDone);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[2].category, TStkCategory::RentalCar);
  EXPECT_EQ(Plans(form->Records()), std::vector<std::string>{"18.01.2028 Technická kontrola (STK); "});
  // A record's date moved onto a new STK test day offers again.
  form->SelectRecord(4);
  next.db.date = EncodeDate(2028, 1, 12);
  answer = {EncodeDate(2028, 1, 12), TStkBase::LastStk, TStkCategory::RentalCar};
  form->ZobrazZaznamClick();
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(Plans(form->Records()), std::vector<std::string>{"12.01.2029 Technická kontrola (STK); "});
}

TEST_F(StkPlanTest, FreeTextPlanAndInstantSave) {
  // With the text style of entry the plan is free text.
  Config().usegraphmode = false;
  auto form = OpenForm();
  answer = {kToday, TStkBase::FirstRegistration, TStkCategory::Heavy};
  form->PlanStkClick();
  ASSERT_EQ(form->Records().size(), 1u);
  EXPECT_EQ(form->Records()[0].description, "Technická kontrola (STK)");
  EXPECT_EQ(form->Records()[0].db.date, EncodeDate(2027, 12, 13));
  // Instant save stores it at once.
  Config().instantsave = true;
  form->PlanStkClick();
  EXPECT_EQ(Plans(Stored()), std::vector<std::string>{"13.12.2027 Technická kontrola (STK)"});
}
