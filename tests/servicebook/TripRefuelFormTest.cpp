/*
 * Tests the trip and refuel record editors against a fixed clock and a recording notifier. The
 * fixture pins the clock to 15 March 2024 10:20, so every "now" default is predictable, and
 * collects each message box so a failed check can be counted and read. The trip tests cover the
 * three linked kilometre boxes, which rule Confirm refuses, and the round trip of the key=value
 * text through Open, Confirm and WriteRecord. The refuel tests cover the blank form, the check on
 * each box, the stored text and its caption, and how a text with an unknown key is decoded.
 */
#include <gtest/gtest.h>

#include "servicebook/RefuelForm.h"
#include "servicebook/TripForm.h"
#include "storage/DateTime.h"
#include "storage/RefuelTrip.h"
#include "tests/support/RecordingNotifier.h"

namespace {

// The time part is not zero, so a date expected to equal kNow rather than the bare day shows that
// the time of day was kept.
const TDateTime kNow = EncodeDate(2024, 3, 15) + EncodeTime(10, 20, 0);

class FormsTest : public ::testing::Test {
 protected:
  // SetUp installs the clock before each test and TearDown removes it, so no later test sees the
  // frozen time.
  void SetUp() override { SetClockForTests([] { return kNow; }); }
  void TearDown() override { SetClockForTests(nullptr); }
  // Tests clear `shown` before each Confirm, so its size counts the boxes of that one call only.
  TRecordingNotifier notifier;
};

// Builds a blank record of the given kind for car 1 through InitRecord and puts the encoded text
// into the description, which is where Open reads it.
Tzaznam Record(int32_t kind, const std::string& description) {
  Tzaznam r;
  InitRecord(r, 1, kind);
  r.description = description;
  return r;
}

}  // namespace

// Each case fills the three boxes, names the box that was typed into and checks what KmChanged
// recomputed. Begin 1000 with count 250 gives end 1250; begin 1000 and end 1300 give count 300,
// even over a typed 7; end 900 below begin empties the count, and so does a begin of "x" that
// cannot be read.
TEST_F(FormsTest, TripKmBoxesKeepEachOtherConsistent) {
  using B = TTripForm::TKmBox;
  struct Case {
    const char *begin, *end, *count;
    B typed;
    const char *wantEnd, *wantCount;
  } cases[] = {
      {"1000", "", "250", B::Count, "1250", "250"},
      {"1000", "", "250", B::Begin, "1250", "250"},
      {"1000", "1300", "", B::End, "1300", "300"},
      {"1000", "900", "50", B::End, "900", ""},       // negative: the count empties
      {"1000", "1300", "7", B::Begin, "1300", "300"},  // begin and end win over the count
      {"x", "1300", "", B::End, "1300", ""},
  };
  for (const Case& c : cases) {
    TTripForm f;
    f.fields.beginKM = c.begin;
    f.fields.endKM = c.end;
    f.fields.countKM = c.count;
    f.KmChanged(c.typed);
    EXPECT_EQ(f.fields.endKM, c.wantEnd) << c.begin << " " << c.end << " " << c.count;
    EXPECT_EQ(f.fields.countKM, c.wantCount) << c.begin << " " << c.end << " " << c.count;
  }
}

// Each case breaks one rule and expects Confirm to fail with exactly one "Chyba" box holding that
// rule's text. The last case passes because its count, 300, equals 1300 - 1000. The first case
// passes as well: with only a begin time on one day, the end is taken as the day's last moment.
TEST_F(FormsTest, TripChecksInOrder) {
  const TDateTime day = EncodeDate(2024, 3, 15);
  struct Case {
    TDateTime beginDate, beginTime;
    bool beginUsed;
    TDateTime endDate, endTime;
    bool endUsed;
    const char *begin, *end, *count;
    const char* message;
  } cases[] = {
      // Only a begin time on one day: the end is the last moment of the day.
      {day, day + 0.9, true, day, day, false, "", "", "", nullptr},
      {day, day + 0.5, true, day, day + 0.4, true, "", "", "", "Počáteční datum je vetší než koncové!"},
      {day + 1, day, false, day, day, false, "", "", "", "Počáteční datum je vetší než koncové!"},
      {day, day, false, day, day, false, "1000", "12a", "", "Stavy KM nejsou vpořádku!"},
      {day, day, false, day, day, false, "-4", "", "", "Stavy KM nejsou vpořádku!"},
      {day, day, false, day, day, false, "1000", "900", "", "Počáteční stav KM je větší než koncový stav KM!"},
      {day, day, false, day, day, false, "1000", "1300", "200", "Počet KM nesedí s počátečním a koncovým stavem!"},
      {day, day, false, day, day, false, "1000", "1300", "300", nullptr},
  };
  for (const Case& c : cases) {
    TTripForm f;
    f.fields.beginDate = c.beginDate;
    f.fields.beginTime = c.beginTime;
    f.fields.beginTimeUsed = c.beginUsed;
    f.fields.endDate = c.endDate;
    f.fields.endTime = c.endTime;
    f.fields.endTimeUsed = c.endUsed;
    f.fields.beginKM = c.begin;
    f.fields.endKM = c.end;
    f.fields.countKM = c.count;
    notifier.shown.clear();
    EXPECT_EQ(f.Confirm(), c.message == nullptr) << (c.message ? c.message : "ok");
    if (c.message) {
      ASSERT_EQ(notifier.shown.size(), 1u);
      EXPECT_EQ(notifier.shown[0].text, c.message);
      EXPECT_EQ(notifier.shown[0].caption, "Chyba");
    }
  }
}

// Separators inside values are replaced before writing: '|' in from becomes '/', '=' in purpose
// becomes ':', and an unused end time is written as '!'. CR LF inside the comment is written
// unchanged.
TEST_F(FormsTest, TripTextRoundTripsAndDamagedTextsOpen) {
  TTripRecord t;
  t.beginDate = EncodeDate(2024, 3, 5) + EncodeTime(7, 5, 0);
  t.beginTime = t.beginDate;
  t.beginTimeUsed = true;
  t.endDate = EncodeDate(2024, 3, 6);
  t.endTime = 0;
  t.from = "Brno|sever";
  t.to = "Praha";
  t.roundTrip = true;
  t.purpose = "a=b";
  t.comment = "řádek 1\r\nřádek 2";
  t.beginKM = "1000";
  const std::string text = EncodeTrip(t);
  EXPECT_EQ(text,
            "beginDate=5.3.2024.7.5|beginTime=5.3.2024.7.5|endDate=6.3.2024.0.0|endTime=!|from=Brno/sever|"
            "to=Praha|roundTrip=1|purpose=a:b|comment=řádek 1\r\nřádek 2|beginKM=1000|endKM=|countKM=|");
  EXPECT_EQ(TripDescription(text), "Cesta Brno/sever -> Praha a zpět");

  Tzaznam r = Record(kKindTrip, text);
  TTripForm f;
  // Open reads '!' as an unused end time, so endTimeUsed is false, while the begin time carries a
  // value and sets beginTimeUsed.
  f.Open(r);
  EXPECT_EQ(f.fields.from, "Brno/sever");
  EXPECT_TRUE(f.fields.beginTimeUsed);
  EXPECT_FALSE(f.fields.endTimeUsed);
  EXPECT_DOUBLE_EQ(f.fields.endDate, EncodeDate(2024, 3, 6));
  EXPECT_EQ(f.fields.comment, "řádek 1\r\nřádek 2");
  ASSERT_TRUE(f.Confirm());
  // WriteRecord stores beginKM as the record's km and only the day part of beginDate as its date
  // (07:05 is dropped), and it encodes the same text again.
  f.WriteRecord(r);
  EXPECT_EQ(r.db.km, 1000);
  EXPECT_DOUBLE_EQ(r.db.date, EncodeDate(2024, 3, 5));
  EXPECT_EQ(r.description, text);

  // Unknown keys are skipped, a malformed date stays at now, keys match in
  // any case; nothing of this stops the editor.
  f.Open(Record(kKindTrip, "BEGINKM=5|weather=rain|beginDate=31.2.2024.1.1|endDate=1.2|FROM=A|"));
  // "BEGINKM" matches beginKM despite its case. Neither "31.2.2024" nor "1.2" reads as a date, so
  // both dates keep kNow together with its time.
  EXPECT_EQ(f.fields.beginKM, "5");
  EXPECT_EQ(f.fields.from, "A");
  EXPECT_DOUBLE_EQ(f.fields.beginDate, kNow);
  EXPECT_DOUBLE_EQ(f.fields.endDate, kNow);
  // The length is given because the text holds bytes that are not plain characters; Open must
  // still return and leave the to box empty.
  f.Open(Record(kKindTrip, std::string("\x01\xFF|||===", 8)));
  EXPECT_EQ(f.fields.to, "");
}

// Checks the refuel editor from a blank record, through the check on each box, to the stored text
// and its caption.
TEST_F(FormsTest, RefuelChecksAndWhatIsStored) {
  // All boxes empty: km -1 and a text with -1 for both numbers.
  TRefuelForm f;
  // A km of -1 and an empty text are the blank state; Open shows no box and fills the day with
  // today's day, 15.
  Tzaznam r = Record(kKindRefuel, "");
  r.db.km = -1;
  f.Open(r);
  EXPECT_TRUE(notifier.shown.empty());
  EXPECT_EQ(f.fields.day, "15");
  ASSERT_TRUE(f.Confirm());
  f.WriteRecord(r);
  EXPECT_EQ(r.db.km, -1);
  // Empty number boxes are stored as -1 with two decimals and a decimal comma, and the caption
  // built from such a text is empty.
  EXPECT_EQ(r.description, "litres=-1,00|literprice=-1,00|full=0|place=");
  EXPECT_EQ(RefuelingDescription(r.description), "");

  // Litres and price accept a comma or a dot as decimal mark; a value that is negative, not a
  // number or too large ("1e300") is refused, and so is a km with decimals ("12,5").
  struct Case {
    const char *km, *litres, *price, *day;
    const char* message;
  } cases[] = {
      {"", "45,5", "32.9", "15", nullptr},
      {"", "abc", "", "15", "Počet litrů je špatně vyplněn."},
      {"", "-3", "", "15", "Počet litrů je špatně vyplněn."},
      {"", "", "1e300", "15", "Cena za litr je špatně vyplněna."},
      {"12,5", "", "", "15", "Stav KM je špatně vyplněn."},
      {"", "", "", "31", "Datum je špatně vyplněn."},  // 31 March exists, 31 February not
  };
  for (const Case& c : cases) {
    f.fields.km = c.km;
    f.fields.litres = c.litres;
    f.fields.literPrice = c.price;
    f.fields.day = c.day;
    // Only the date case uses February, where day 31 does not exist; every other case uses March
    // with day 15.
    f.fields.month = c.message && std::string(c.message).starts_with("Datum") ? "2" : "3";
    notifier.shown.clear();
    EXPECT_EQ(f.Confirm(), c.message == nullptr) << c.litres << c.price;
    if (c.message) {
      ASSERT_EQ(notifier.shown.size(), 1u);
      EXPECT_EQ(notifier.shown[0].text, c.message);
    }
  }

  // The fields are given in order: km, litres, price per litre, full tank, place, then day, month
  // and year, so the stored date is 1 March 2024.
  f.fields = TRefuelFields{"51000", "45,5", "32,9", true, "Shell|Brno", "1", "3", "2024"};
  ASSERT_TRUE(f.Confirm());
  f.WriteRecord(r);
  EXPECT_EQ(r.db.km, 51000);
  EXPECT_DOUBLE_EQ(r.db.date, EncodeDate(2024, 3, 1));
  // The caption shows both numbers with two decimals, notes the full tank and writes the '|' in
  // the place as '/'.
  EXPECT_EQ(RefuelingDescription(r.description), "tankováno 45,50 litrů (do plné nádrže); 32,90 kč/litr; Shell/Brno");

  // A text with a foreign key says so but shows what it could read.
  r.description = "litres=20|colour=red|place=OMV";
  // One decoding error box appears, yet the keys that can be read are still filled: litres 20 as
  // "20,00" and place "OMV", while the absent price stays empty.
  notifier.shown.clear();
  f.Open(r);
  ASSERT_EQ(notifier.shown.size(), 1u);
  EXPECT_EQ(notifier.shown[0].text, "Došlo k chybě při dekódování");
  EXPECT_EQ(f.fields.litres, "20,00");
  EXPECT_EQ(f.fields.place, "OMV");
  EXPECT_EQ(f.fields.literPrice, "");
}
