/*
 * Tests the editor that creates and changes service-book records: how it opens new and existing
 * records of each kind, the order in which Confirm checks the boxes, and how WriteRecord turns the
 * boxes into stored fields. They also cover in-place editing of activity lines and their VAT
 * columns, sums, line operations, timer import, template parsing and the column mask. Each test
 * builds its own editor; the fixture pins the clock to noon on a fixed date and sets price
 * rounding, and a recording notifier keeps each message shown and answers questions from a script.
 */
#include <gtest/gtest.h>

#include "servicebook/RecordEditor.h"
#include "storage/DateTime.h"
#include "storage/PriceRounding.h"
#include "tests/support/RecordingNotifier.h"

namespace {

const TDateTime kToday = EncodeDate(2024, 3, 15);

class RecordEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock returns half a day past kToday, so tests that expect a stored date equal to kToday
    // show that WriteRecord drops the time of day.
    SetClockForTests([] { return kToday + 0.5; });
    // Rounding is set in every SetUp; the rounded labour and material prices checked later (500,
    // 20, 150) rely on it.
    SetPriceRounding({true, 1});
  }
  // Clears the clock hook after each test so the pinned noon time stays inside this fixture.
  void TearDown() override { SetClockForTests(nullptr); }

  // Builds one line from type, count and price, with the purchase price 0 unless given; activity
  // lines get the text "Práce" and every other type gets "Díl".
  static TActRecord Line(uint8_t type, float count, float price, float purchase = 0) {
    TActRecord a;
    a.itemType = type;
    a.count = count;
    a.price = price;
    a.purchasePrice = purchase;
    a.text = type == kItemActivity ? "Práce" : "Díl";
    return a;
  }
  // Starts from InitRecord's defaults for the kind and sets only the description, so each test
  // changes just the db fields it checks.
  static Tzaznam Record(int32_t kind, const std::string& description) {
    Tzaznam r;
    InitRecord(r, 7, kind);
    r.description = description;
    return r;
  }

  // Tests clear shown before a step and script answers, then read back text, caption, icon and
  // default answer of what was shown.
  TRecordingNotifier notifier;
};

}  // namespace

TEST_F(RecordEditorTest, NewRecordsStartFromTodayAndPlansWithoutDate) {
  TRecordEditor e;
  // A new DONE record in default settings opens in list style with today's date in the boxes and a
  // default quantity of 1.
  e.OpenNew(kKindDone);
  EXPECT_TRUE(e.IsNew());
  EXPECT_TRUE(e.ConfirmShown());
  EXPECT_TRUE(e.ListStyle());
  EXPECT_TRUE(e.DateShown());
  EXPECT_FALSE(e.LatestShown());
  EXPECT_EQ(e.DefaultQuantity(), 1.0f);
  EXPECT_EQ(e.fields.day, 15);
  EXPECT_EQ(e.fields.year, 2024);

  // A plan confirmed without "Nejpozději dne" is stored undated; it has no
  // time group and new lines get quantity 0.
  e.OpenNew(kKindPlan);
  EXPECT_TRUE(e.LatestShown());
  EXPECT_FALSE(e.DateShown());
  EXPECT_FALSE(e.TimeGroupShown());
  EXPECT_FALSE(e.PaidShown());
  EXPECT_EQ(e.DefaultQuantity(), 0.0f);
  // Empty boxes pass Confirm; the undated plan is then written with km -1 and duration -1 for the
  // empty boxes, time 0 for the empty start, and the lone 04 marker that an encoded activity list
  // starts with.
  ASSERT_TRUE(e.Confirm());
  Tzaznam r = Record(kKindPlan, "");
  e.WriteRecord(r);
  EXPECT_EQ(r.db.date, 0);
  EXPECT_EQ(r.db.kind, kKindPlan);
  EXPECT_EQ(r.db.km, -1);
  EXPECT_EQ(r.db.time, 0);
  EXPECT_EQ(r.db.duration, -1);
  EXPECT_EQ(r.description, "\x04");

  // With graph mode off, a new record opens in text style whatever its kind.
  TRecordEditor text(TRecordEditorSettings{.usegraphmode = false});
  text.OpenNew(kKindOrder);
  EXPECT_FALSE(text.ListStyle());
}

TEST_F(RecordEditorTest, ConfirmChecksInOrder) {
  // Each case fills the km, time and date boxes; the case with a bad km, an hour of 99 and 31
  // February reports only the km message, so km is checked before the others.
  struct Case {
    std::string km, startH, startMin, durH, durMin;
    int day, month;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {"", "", "", "", "", 15, 3, nullptr},
      {"123456", "8", "90", "1", "  05", 15, 3, nullptr},  // minutes up to 1440, blanks and zeros ignored
      {"12a", "", "", "", "", 15, 3, "Stav KM není číselná hodnota"},
      {"-5", "", "", "", "", 15, 3, "Stav KM není číselná hodnota"},
      {"12a", "99", "", "", "", 31, 2, "Stav KM není číselná hodnota"},  // km first
      {"", "25", "", "", "", 15, 3, "Údaje o čase jsou neplatné"},
      {"", "", "1441", "", "", 15, 3, "Údaje o čase jsou neplatné"},
      {"", "", "", "241", "", 15, 3, "Údaje o čase jsou neplatné"},
      {"", "", "", "x", "", 15, 3, "Údaje o čase jsou neplatné"},
      {"", "", "", "", "", 31, 2, "Neexistující datum."},
  };
  // A fresh editor per case, and shown is cleared so a refused case must produce exactly one
  // warning captioned "Chyba".
  for (const Case& c : cases) {
    TRecordEditor e;
    e.OpenNew(kKindDone);
    e.fields.km = c.km;
    e.fields.startHours = c.startH;
    e.fields.startMinutes = c.startMin;
    e.fields.durationHours = c.durH;
    e.fields.durationMinutes = c.durMin;
    e.fields.day = c.day;
    e.fields.month = c.month;
    notifier.shown.clear();
    const bool ok = e.Confirm();
    EXPECT_EQ(ok, c.message == nullptr) << c.km << "/" << c.startMin;
    if (c.message) {
      ASSERT_EQ(notifier.shown.size(), 1u);
      EXPECT_EQ(notifier.shown[0].text, c.message);
      EXPECT_EQ(notifier.shown[0].caption, "Chyba");
      EXPECT_EQ(notifier.shown[0].icon, TMsgIcon::Warning);
    }
  }
  // A start minute of 90 is stored as hours × 60 + 90.
  TRecordEditor e;
  e.OpenNew(kKindDone);
  e.fields.startHours = "8";
  e.fields.startMinutes = "90";
  e.fields.durationMinutes = "05";
  Tzaznam r = Record(kKindDone, "");
  e.WriteRecord(r);
  EXPECT_EQ(r.db.time, 8 * 60 + 90);
  EXPECT_EQ(r.db.duration, 5);
}

TEST_F(RecordEditorTest, ListStyleStoresRoundedPricesWithoutVatAndRebuildsFlags) {
  TRecordEditor e;
  e.OpenNew(kKindDone);
  // Worked prices: 1.5 × 333.3 = 499.95 gives labour 500, and 2 × 10.25 = 20.5 gives material 20.
  e.AppendLines({Line(kItemActivity, 1.5f, 333.3f), Line(kItemMaterial, 2, 10.25f)});
  e.fields.km = "1000";
  e.fields.laborVAT = false;
  e.fields.paid = false;
  Tzaznam r = Record(kKindDone, "");
  r.db.flags = 0xF0;  // other bits are cleared
  e.WriteRecord(r);
  EXPECT_FLOAT_EQ(r.db.priceWrk, 500);  // 499.95 rounded, no VAT whatever the box says
  EXPECT_FLOAT_EQ(r.db.priceMat, 20);   // 20.5 to even
  // The flags are rebuilt from the boxes alone: the preset 0xF0 is gone, and only the
  // no-labour-VAT and unpaid bits remain.
  EXPECT_EQ(r.db.flags, kFlagNoLaborVAT | kFlagUnpaid);
  EXPECT_EQ(r.db.km, 1000);
  EXPECT_EQ(r.db.date, kToday);
  // List style keeps the lines in the description in encoded form; decoding it gives back both
  // lines.
  TActRecordList back;
  ASSERT_TRUE(DecodeActivities(r.description, back));
  EXPECT_EQ(back.size(), 2u);

  // "Zaplaceno" only means something for a performed service.
  e.KindChanged(kKindOrder);
  // Written again as an order, the unpaid bit drops though the paid box is still false, while the
  // labour VAT bit stays.
  e.WriteRecord(r);
  EXPECT_EQ(r.db.flags, kFlagNoLaborVAT);
}

TEST_F(RecordEditorTest, OpeningPicksTheStyleFromTheDescription) {
  TActRecordList list{Line(kItemActivity, 1, 100)};
  // The style follows the description rather than only the setting: an encoded list opens as a
  // list even with graph mode off, while plain, empty or undecodable text opens in text style with
  // no lines.
  struct Case {
    std::string description;
    bool graph;
    bool listStyle;
  } cases[] = {
      {"volný text", true, false},
      {"", true, false},
      {EncodeActivities(list), false, true},
      {"\x04\x01" "corrupt", true, false},
  };
  for (const Case& c : cases) {
    TRecordEditor e(TRecordEditorSettings{.usegraphmode = c.graph});
    // The second argument true opens the record locked; ConfirmShown stays false until Unlock and
    // MarkChanged.
    e.OpenExisting(Record(kKindDone, c.description), true);
    EXPECT_EQ(e.ListStyle(), c.listStyle) << c.description;
    EXPECT_EQ(e.Lines().size(), c.listStyle ? 1u : 0u);
  }

  // Worked loading: km -1 shows an empty box, duration 65 shows "01" and "05", start 510 shows "8"
  // and "30", and labour 149.6 shows 150.
  Tzaznam r = Record(kKindDone, "text");
  r.db.km = -1;
  r.db.duration = 65;
  r.db.time = 510;
  r.db.priceWrk = 149.6f;
  r.db.flags = kFlagUnpaid;
  r.material = "olej";
  TRecordEditor e;
  e.OpenExisting(r, true);
  EXPECT_TRUE(e.Locked());
  EXPECT_FALSE(e.ConfirmShown());
  EXPECT_EQ(e.fields.km, "");
  EXPECT_EQ(e.fields.durationHours, "01");
  EXPECT_EQ(e.fields.durationMinutes, "05");
  EXPECT_EQ(e.fields.startHours, "8");
  EXPECT_EQ(e.fields.startMinutes, "30");
  EXPECT_EQ(e.fields.priceWork, 150);
  // Only kFlagUnpaid is set, so the paid box is cleared and the labour VAT box stays checked.
  EXPECT_FALSE(e.fields.paid);
  EXPECT_TRUE(e.fields.laborVAT);
  EXPECT_FALSE(e.ExternalInputShown());
  e.Unlock();
  e.MarkChanged();
  EXPECT_TRUE(e.ConfirmShown());
  EXPECT_TRUE(e.ExternalInputShown());

  // Text style writes the texts cleaned of the list's control characters.
  e.fields.description = "a\x01" "b\x04";
  // -1 is the labour "no price" value and is written unchanged.
  e.fields.priceWork = -1;
  Tzaznam out = r;
  e.WriteRecord(out);
  EXPECT_EQ(out.description, "a[b#");
  EXPECT_EQ(out.material, "olej");
  EXPECT_FLOAT_EQ(out.db.priceWrk, -1);
}

// The text style writes back what was loaded and not changed, byte for
// byte: a text longer than the box takes, a price beyond the typed range, a
// price with a fraction. A typed price out of range is refused before
// anything is written.
TEST_F(RecordEditorTest, TextStyleKeepsWhatWasLoadedAndRefusesTypedPricesOutOfRange) {
  // A 7005-byte text with lone LF and CR; since only km is changed, it must come back unchanged.
  std::string longText;
  while (longText.size() < 7005) longText += "výměna\nkol\rA ";
  longText.resize(7005);
  Tzaznam r = Record(kKindDone, longText);
  // A 6000-byte material text, with a labour price that has a fraction and a material price above
  // the typed range.
  r.material = std::string(6000, 'm');
  r.db.km = 1000;
  r.db.priceWrk = 12.5f;
  r.db.priceMat = 1500000;
  TRecordEditor e;
  e.OpenExisting(r, false);
  ASSERT_FALSE(e.ListStyle());
  EXPECT_EQ(e.fields.priceMaterial, 1500000);  // shown as it is
  e.fields.km = "1200";
  e.MarkChanged();
  ASSERT_TRUE(e.Confirm());
  Tzaznam out = r;
  e.WriteRecord(out);
  EXPECT_EQ(out.db.km, 1200);
  EXPECT_EQ(out.description, longText);
  EXPECT_EQ(out.material, r.material);
  EXPECT_EQ(out.db.priceWrk, 12.5f);
  EXPECT_EQ(out.db.priceMat, 1500000.0f);

  // Work may be -1 to 999 999 and material 0 to 999 999; the case with both out of range reports
  // the work message, so work is checked first.
  struct Case {
    int work, material;
    const char* refusal;  // nullptr: accepted
  } cases[] = {
      {-1, 999999, nullptr},
      {999999, 0, nullptr},
      {-2, 1500000, "Cena práce musí být mezi -1 a 999 999 (-1 znamená bez ceny)."},
      {1000000, 1500000, "Cena práce musí být mezi -1 a 999 999 (-1 znamená bez ceny)."},
      {13, 1400000, "Cena materiálu musí být mezi 0 a 999 999."},
      {13, -1, "Cena materiálu musí být mezi 0 a 999 999."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.work);
    // Each case reopens the record so the loaded prices are the baseline; the loaded 1 500 000
    // passed Confirm above, but a typed 1 400 000 is refused.
    e.OpenExisting(r, false);
    e.fields.priceWork = c.work;
    e.fields.priceMaterial = c.material;
    e.MarkChanged();
    notifier.shown.clear();
    EXPECT_EQ(e.Confirm(), c.refusal == nullptr);
    if (c.refusal) {
      ASSERT_EQ(notifier.shown.size(), 1u);
      EXPECT_EQ(notifier.shown[0].text, c.refusal);
      EXPECT_EQ(notifier.shown[0].caption, "Chyba");
      // A refused Confirm is not followed by WriteRecord, so out keeps the previous values.
      continue;
    }
    e.WriteRecord(out);
    EXPECT_EQ(out.db.priceWrk, static_cast<float>(c.work));
    EXPECT_EQ(out.db.priceMat, static_cast<float>(c.material));
  }

  // A typed text is cleaned of the list's control characters, not cut.
  e.OpenExisting(r, false);
  // One byte past the loaded text: the 02 becomes ']' and the result keeps all 7006 bytes.
  e.fields.description = longText + "\x02";
  e.WriteRecord(out);
  EXPECT_EQ(out.description, longText + "]");
}

TEST_F(RecordEditorTest, UndatedPlanTurnedIntoServiceGetsToday) {
  Tzaznam plan = Record(kKindPlan, "");
  plan.db.date = 0;
  TRecordEditor e;
  // A plan stored with date 0 opens with the latest box cleared but the date boxes filled from
  // today.
  e.OpenExisting(plan, false);
  EXPECT_FALSE(e.fields.latest);
  EXPECT_EQ(e.fields.year, 2024);  // not 1899 when the box gets checked
  // Changing to DONE checks the latest box, shows the date, raises the default quantity to 1 and
  // shows Confirm, so the plan gets today's date.
  e.KindChanged(kKindDone);
  EXPECT_TRUE(e.fields.latest);
  EXPECT_TRUE(e.DateShown());
  EXPECT_EQ(e.DefaultQuantity(), 1.0f);
  EXPECT_TRUE(e.ConfirmShown());
  Tzaznam out = plan;
  e.WriteRecord(out);
  EXPECT_EQ(out.db.date, kToday);

  // A dated plan keeps its date through the change.
  plan.db.date = EncodeDate(2024, 6, 1);
  e.OpenExisting(plan, false);
  // A plan with a date keeps it through the change to an order.
  e.KindChanged(kKindOrder);
  e.WriteRecord(out);
  EXPECT_EQ(out.db.date, EncodeDate(2024, 6, 1));
}

TEST_F(RecordEditorTest, InPlaceValuesFollowTheUnitQuantityTotalRule) {
  // Worked rule, total 300: count 0 and price 0 give 1 × 300; count 2 gives price 150; price 100
  // gives count 3. Counts read "1:30" as 1.5 and the decimal comma as in "2,5"; VAT columns divide
  // by 1.21 first.
  struct Case {
    uint8_t type;
    float count, price;
    int column;
    const char* typed;
    float wantCount, wantPrice;
  } cases[] = {
      {kItemActivity, 0, 0, kColTotal, "300", 1, 300},
      {kItemActivity, 2, 0, kColTotal, "300", 2, 150},
      {kItemActivity, 0, 100, kColTotal, "300", 3, 100},
      {kItemActivity, 1, 100, kColCount, "1:30", 1.5f, 100},
      {kItemActivity, 1, 100, kColCount, "2,5", 2.5f, 100},
      {kItemMaterial, 2, 0, kColTotalVAT, "242", 2, 100},   // 242 / 1.21 / 2
      {kItemMaterial, 1, 0, kColPriceVAT, "121", 1, 100},
      {kItemActivity, 1, 100, kColPrice, "abc", 1, 100},   // not a number: nothing
      {kItemActivity, 1, 100, kColPrice, "1e300", 1, 100}, // beyond bounds: nothing
  };
  for (const Case& c : cases) {
    TRecordEditor e;
    e.OpenNew(kKindDone);
    e.AppendLines({Line(c.type, c.count, c.price)});
    // A reply that does not read as a number, or one beyond the bounds, leaves the line unchanged.
    e.SetLineValue(0, c.column, c.typed);
    EXPECT_FLOAT_EQ(e.Lines()[0].count, c.wantCount) << c.typed;
    EXPECT_NEAR(e.Lines()[0].price, c.wantPrice, 1e-3) << c.typed;
  }

  // Purchase price with VAT, and what the columns show.
  TRecordEditor e;
  e.OpenNew(kKindDone);
  e.AppendLines({Line(kItemActivity, 1.5f, 200)});
  // The purchase price with VAT is stored without it: 121 / 1.21 = 100.
  ASSERT_TRUE(e.SetLineValue(0, kColPurchaseVAT, "121"));
  EXPECT_NEAR(e.Lines()[0].purchasePrice, 100, 1e-3);
  // Shown texts: 1.5 hours as "1:30", price 200 × 1.21 = 242,00, and total 1.5 × 242 = 363,00.
  EXPECT_EQ(e.CellText(0, kColCount), "1:30");
  EXPECT_EQ(e.CellText(0, kColPriceVAT), "242,00");
  EXPECT_EQ(e.CellText(0, kColTotalVAT), "363,00");
  // Labour without VAT: the VAT columns equal the plain ones.
  e.fields.laborVAT = false;
  EXPECT_EQ(e.CellText(0, kColTotalVAT), "300,00");
}

TEST_F(RecordEditorTest, VatAppliesOnlyToPayersAndSaneRates) {
  struct Case {
    bool taxpaid;
    // Worked sums: labour 1.5 × 200 = 300 and material 2 × 50 = 100; 21 % gives 63 and 21, so the
    // total is 484. Cost is 180 + 60 = 240 and the margin 400 − 240 = 160 without VAT in every
    // case.
    double rate;
    bool laborVAT;
    double labourVAT, materialVAT, total;
  } cases[] = {
      {true, 21, true, 63, 21, 484},
      {true, 21, false, 0, 21, 421},
      {false, 21, true, 0, 0, 400},   // not a VAT payer: no VAT on labour either
      {true, -150, true, 0, 0, 400},  // a rate that would make prices negative
  };
  for (const Case& c : cases) {
    // Without VAT registration, or with a rate that would turn prices negative, both VAT sums are
    // 0 and the total stays 400.
    TRecordEditor e(TRecordEditorSettings{.taxpaid = c.taxpaid, .taxrate = c.rate});
    e.OpenNew(kKindDone);
    e.fields.laborVAT = c.laborVAT;
    e.AppendLines({Line(kItemActivity, 1.5f, 200, 120), Line(kItemMaterial, 2, 50, 30)});
    const TEditorSums s = e.Sums();
    EXPECT_DOUBLE_EQ(s.hours, 1.5);
    EXPECT_DOUBLE_EQ(s.labour, 300);
    EXPECT_NEAR(s.labourVAT, c.labourVAT, 1e-9) << c.rate;
    EXPECT_NEAR(s.materialVAT, c.materialVAT, 1e-9) << c.rate;
    EXPECT_DOUBLE_EQ(s.total, c.total);
    EXPECT_DOUBLE_EQ(s.cost, 240);
    EXPECT_DOUBLE_EQ(s.margin, 160);
  }
  // "Spočítat": the duration becomes the activities' hours.
  TRecordEditor e;
  e.OpenNew(kKindDone);
  e.AppendLines({Line(kItemActivity, 1.5f, 200), Line(kItemActivity, 0.25f, 200), Line(kItemMaterial, 9, 1)});
  // Only activity lines count: 1.5 + 0.25 = 1.75 hours fills "01" and "45", and the material count
  // 9 is left out.
  e.CalcDuration();
  EXPECT_EQ(e.fields.durationHours, "01");
  EXPECT_EQ(e.fields.durationMinutes, "45");
  EXPECT_EQ(HoursText(1.75), "1:45");
}

TEST_F(RecordEditorTest, LinesInsertDeleteMoveCopyPaste) {
  // The hourly rate is the price of each new activity line.
  TRecordEditor e(TRecordEditorSettings{.hourrate = 350});
  e.OpenNew(kKindOrder);
  // With -1 the line is appended and its index returned; with a selected index it is inserted
  // after that line.
  EXPECT_EQ(e.InsertLine(kItemActivity, -1), 0);
  EXPECT_EQ(e.InsertLine(kItemActivity, -1), 1);
  EXPECT_EQ(e.InsertLine(kItemMaterial, 0), 1);  // after the selected line
  const TActRecord& m = e.Lines()[1];
  EXPECT_EQ(m.itemType, kItemMaterial);
  EXPECT_EQ(m.color, kMaterialColor);
  EXPECT_FLOAT_EQ(m.price, 0);
  EXPECT_FLOAT_EQ(m.count, 0);  // an order's default quantity
  EXPECT_FLOAT_EQ(e.Lines()[0].price, 350);
  EXPECT_EQ(e.Lines()[0].color, kDefaultActivityColor);
  EXPECT_TRUE(e.Lines()[0].showOnInvoice);

  // Line texts are cleaned like the description: 02 becomes ']'.
  e.SetLineText(0, "a\x02" "b");
  EXPECT_EQ(e.Lines()[0].text, "a]b");
  std::string many;
  for (int i = 0; i < 12; ++i) many += "r" + std::to_string(i) + "\r\n";
  // Twelve CRLF-ended rows keep only the first ten rows, without the trailing CRLF; the
  // 300-character text is cut to 200.
  e.SetLineText(2, many);
  EXPECT_EQ(e.Lines()[2].text, "r0\r\nr1\r\nr2\r\nr3\r\nr4\r\nr5\r\nr6\r\nr7\r\nr8\r\nr9");
  e.SetLineText(1, std::string(300, 'x'));
  EXPECT_EQ(e.Lines()[1].text.size(), 200u);

  // MoveLine returns the line's new index; the first line asked to go up stays at 0.
  EXPECT_EQ(e.MoveLine(0, -1), 0);  // the first cannot go up
  EXPECT_EQ(e.MoveLine(0, +1), 1);
  EXPECT_EQ(e.Lines()[1].text, "a]b");

  // Copy and paste through the clipboard form; text not starting with 04
  // does nothing.
  const std::string clip = e.CopyLines({1});
  EXPECT_EQ(clip[0], '\x04');
  EXPECT_EQ(e.PasteLines(clip), 3);
  EXPECT_EQ(e.Lines()[3].text, "a]b");
  EXPECT_EQ(e.PasteLines("a]b"), -1);
  EXPECT_EQ(e.Lines().size(), 4u);

  e.SetShowOnInvoice({0, 3}, false);
  EXPECT_FALSE(e.Lines()[3].showOnInvoice);
  EXPECT_TRUE(e.Lines()[1].showOnInvoice);

  // Deleting asks: one line by its text, several by their number.
  notifier.Script({TMsgAnswer::No, TMsgAnswer::Yes});
  EXPECT_FALSE(e.DeleteLines({1}));
  EXPECT_EQ(notifier.shown.back().caption, "Opravdu odstranit záznam?");
  EXPECT_EQ(notifier.shown.back().text, "a]b");
  EXPECT_EQ(notifier.shown.back().defaultAnswer, TMsgAnswer::No);
  EXPECT_TRUE(e.DeleteLines({3, 0}));
  EXPECT_EQ(notifier.shown.back().caption, "Opravdu odstranit záznamy?");
  EXPECT_EQ(notifier.shown.back().text, "Označeno je 2 záznamů.");
  ASSERT_EQ(e.Lines().size(), 2u);
  EXPECT_EQ(e.Lines()[0].text, "a]b");
}

TEST_F(RecordEditorTest, TimerDataReplacesTheListOnYes) {
  TRecordEditor e;
  e.OpenNew(kKindDone);
  e.AppendLines({Line(kItemMaterial, 1, 1)});
  // Each entry is name@seconds@value ended by "|||"; the second entry's fields do not read as
  // numbers.
  const auto entries = ParseTimerReply("Seřízení@5400@25000|||Mytí@x@y|||");
  ASSERT_EQ(entries.size(), 2u);
  notifier.Script({TMsgAnswer::No});
  // Answering No returns -1 and leaves the list; the question lists each entry's name followed by
  // CRLF.
  EXPECT_EQ(e.OfferTimerData(entries), -1);
  EXPECT_EQ(notifier.shown.back().text, "Vložit tato data?\r\nSeřízení\r\nMytí\r\n");
  EXPECT_EQ(notifier.shown.back().caption, "Dotaz");
  EXPECT_EQ(e.Lines().size(), 1u);
  notifier.Script({TMsgAnswer::Yes});
  // On Yes the two entries replace the existing material line; 5400 seconds give a count of 1.5,
  // and 25000 gives a price of 250.
  EXPECT_EQ(e.OfferTimerData(entries), 1);
  ASSERT_EQ(e.Lines().size(), 2u);
  EXPECT_FLOAT_EQ(e.Lines()[0].count, 1.5f);
  EXPECT_FLOAT_EQ(e.Lines()[0].price, 250);
  EXPECT_EQ(e.Lines()[0].color, kDefaultActivityColor);
  EXPECT_FLOAT_EQ(e.Lines()[1].count, 0);  // numbers that do not read keep zeros
  notifier.shown.clear();
  EXPECT_EQ(e.OfferTimerData({}), -1);  // an empty reply asks nothing
  EXPECT_TRUE(notifier.shown.empty());
}

TEST(ActivityImport, TemplatesAreReadWithBounds) {
  // Fields are icon@colour@count@price@text, with a decimal comma in the count and -1 taking the
  // passed hourly rate. A line starting with an empty field is read as material with icon -1 and
  // the material colour, and any later @ stays in the text.
  auto lines = ParseActionTemplate("5@255@1,5@-1@Výměna oleje|||@2@120@Olej 5W-30|||@1@80@Filtr@Mann|||", 400);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].itemType, kItemActivity);
  EXPECT_EQ(lines[0].icon, 5);
  EXPECT_EQ(lines[0].color, 255);
  EXPECT_FLOAT_EQ(lines[0].count, 1.5f);
  EXPECT_FLOAT_EQ(lines[0].price, 400);  // a negative price takes the hourly rate
  EXPECT_EQ(lines[0].text, "Výměna oleje");
  EXPECT_EQ(lines[1].itemType, kItemMaterial);
  EXPECT_EQ(lines[1].color, kMaterialColor);
  EXPECT_EQ(lines[1].icon, -1);
  EXPECT_FLOAT_EQ(lines[1].price, 120);
  EXPECT_EQ(lines[2].text, "Filtr@Mann");

  // Damaged values: numbers out of range become defaults, control
  // characters go, long texts are cut.
  lines = ParseActionTemplate("99999999999@-5@1e300@nan@" + std::string(250, 'a') + "\x01", 200);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].icon, -1);
  EXPECT_EQ(lines[0].color, kDefaultActivityColor);
  EXPECT_FLOAT_EQ(lines[0].count, 0);
  EXPECT_FLOAT_EQ(lines[0].price, 0);
  EXPECT_EQ(lines[0].text.size(), 200u);
  EXPECT_TRUE(ParseActionTemplate("", 200).empty());
  EXPECT_EQ(ParseActionTemplate("jen text", 200).size(), 1u);  // never reads past the end

  // A named template whose text gives no lines is left out of the result.
  auto templates = ParseActionTemplates({{"a", "1@2@1@100@A"}, {"b", ""}}, 200);
  ASSERT_EQ(templates.size(), 1u);
  EXPECT_EQ(templates[0].name, "a");

  // A huge timer reply is cut off instead of making thousands of lines.
  std::string reply;
  // 2000 entries are cut to kMaxTimerEntries, and negative seconds read as 0.
  for (int i = 0; i < 2000; ++i) reply += "x@1@1|||";
  EXPECT_EQ(ParseTimerReply(reply).size(), kMaxTimerEntries);
  EXPECT_FLOAT_EQ(ParseTimerReply("a@-60@100")[0].seconds, 0);
}

TEST(ActivityColumns, MaskAlwaysShowsTheText) {
  // An empty mask still comes out as 2, so the text column is kept; mask 0x1 hides the count
  // column, and kColEnd has an empty heading.
  EXPECT_EQ(EffectiveColumnMask(0), 2);
  EXPECT_TRUE(ColumnShown(EffectiveColumnMask(kDefaultColumnMask), kColPurchaseVAT));
  EXPECT_FALSE(ColumnShown(EffectiveColumnMask(0x1), kColCount));
  EXPECT_STREQ(ActColumnHeading(kColTotalVAT), "Cena s DPH");
  EXPECT_STREQ(ActColumnHeading(kColEnd), "");
}
