/*
 * Tests the texts kept in service records. An item list opens with \x04 and frames each line with
 * \x01 and \x02, with the fields split by \x03; refuelling and trips use key=value texts. Lists
 * are round-tripped through EncodeActivities and DecodeActivities, and damaged or free text is
 * decoded. The tests also compare the one-line, indented, printed and VAT renderings, and the
 * hours-and-minutes quantities with their rounding.
 */
#include <gtest/gtest.h>

#include <limits>

#include "storage/Activities.h"
#include "storage/RefuelTrip.h"
#include "storage/ServiceRecord.h"

namespace {
// The fields in order, as the decoded values below show: text, item type, icon, colour (32768 is
// 0x008000), price, count and purchase price.
const std::string kLine = std::string("\x01") + "Výměna oleje" + "\x03" "0" "\x03" "5" "\x03" "32768" "\x03" "200.000" "\x03" "1.500" "\x03" "0.000" "\x02";
}

TEST(Activities, EncodeDecodeRoundTrip) {
  TActRecordList empty;
  // An empty list still has its leading \x04, which decoding requires.
  EXPECT_EQ(EncodeActivities(empty), "\x04");
  EXPECT_TRUE(DecodeActivities("\x04", empty));
  EXPECT_TRUE(empty.empty());

  TActRecordList list;
  ASSERT_TRUE(DecodeActivities("\x04" + kLine, list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].text, "Výměna oleje");
  EXPECT_EQ(list[0].icon, 5);
  EXPECT_EQ(list[0].color, 0x008000);
  EXPECT_FLOAT_EQ(list[0].price, 200);
  EXPECT_FLOAT_EQ(list[0].count, 1.5);
  // Activity quantities are hours shown as h:mm, so 1.5 is 1:30.
  EXPECT_EQ(QuantityText(kItemActivity, list[0].count), "1:30");
  EXPECT_DOUBLE_EQ(ActivitiesTotal(list), 300);
  // Re-encoding yields the same bytes, with every number written to three decimals.
  EXPECT_EQ(EncodeActivities(list), "\x04" + kLine);

  TActRecord m;
  m.itemType = kItemMaterial;
  m.text = "Filtr\x02";  // control characters never reach the encoding
  m.price = -1.5f;
  m.count = 2;
  m.showOnInvoice = false;
  list.push_back(m);
  std::string encoded = EncodeActivities(list);
  // The price keeps its sign, and a hidden line carries FLG:InvoiceHidden in its last field.
  EXPECT_NE(encoded.find("-1.500\x03" "2.000\x03" "0.000\x03" "FLG:InvoiceHidden\x02"), std::string::npos);
  TActRecordList back;
  ASSERT_TRUE(DecodeActivities(encoded, back));
  // The \x02 inside the text comes back as ']'.
  EXPECT_EQ(back[1].text, "Filtr]");
  EXPECT_FALSE(back[1].showOnInvoice);
  EXPECT_EQ(QuantityText(kItemMaterial, 2), "2,00");
}

TEST(Activities, CorruptAndFreeText) {
  TActRecordList list;
  // Without the leading \x04 decoding fails, for free text as for an empty string.
  EXPECT_FALSE(DecodeActivities("volný text", list));
  EXPECT_FALSE(DecodeActivities("", list));
  // No purchase price: 0.
  std::string noPurchase = std::string("\x04\x01") + "a\x03" "1\x03" "-1\x03" "0\x03" "10\x03" "2\x02";
  ASSERT_TRUE(DecodeActivities(noPurchase, list));
  EXPECT_FLOAT_EQ(list[0].purchasePrice, 0);
  // A line that ends before its count, or a value that is not a number.
  std::string shortLine = std::string("\x04\x01") + "a\x03" "1\x03" "-1\x03" "0\x02";
  EXPECT_FALSE(DecodeActivities(shortLine, list));
  EXPECT_EQ(list.size(), 1u);  // the failing line stays as far as it was read
  std::string notNumber = std::string("\x04\x01") + "a\x03" "1\x03" "-1\x03" "0\x03" "x\x03" "2\x02";
  EXPECT_FALSE(DecodeActivities(notNumber, list));
  // A line that ends before its count formats to nothing.
  EXPECT_EQ(FormatActivities(kKindDone, 0, shortLine, 4, "\r\n", "\r\n", '\0', TVatSettings{}), "");
  // Lines that end right after their text, or whose text runs to the end,
  // have no count either: nothing to show, never the encoded bytes.
  for (const std::string& cut : {std::string("\x04\x01") + "Výměna oleje\x02", std::string("\x04\x01") + "Výměna",
                                 kLine + std::string("\x01") + "b\x02", std::string("\x04\x01") + "a\x03" "0\x02"}) {
    SCOPED_TRACE(cut);
    const std::string text = cut[0] == '\x04' ? cut : "\x04" + cut;
    EXPECT_EQ(FormatActivities(kKindDone, 0, text, 4, "\r\n", "\r\n", '\0', TVatSettings{}), "");
    EXPECT_EQ(ActivitiesOneLine(kKindDone, 0, text, TVatSettings{}), "");
  }
  // Text that is not an item list is shown as it stands.
  EXPECT_EQ(FormatActivities(kKindDone, 0, "volný text", 4, "\r\n", "\r\n", '\0', TVatSettings{}), "volný text");
}

TEST(Activities, Formatting) {
  std::string material = std::string("\x01") + "Olej\r\n5W-30" + "\x03" "1\x03" "-1\x03" "0\x03" "100\x03" "2\x03" "80\x02";
  std::string d = "\x04" + kLine + material;
  // List column: materials hidden but still followed by "; ".
  EXPECT_EQ(ActivitiesOneLine(kKindDone, 0, d, TVatSettings{}), "Výměna oleje; ; ");
  // Materials are indented by the given 4 spaces, and a line break inside a text starts another
  // indented line.
  EXPECT_EQ(FormatActivities(kKindDone, 0, d, 4, "\r\n", "\r\n", '\0', TVatSettings{}),
            "Výměna oleje\r\n    Olej\r\n    5W-30\r\n");
  // Print-out: quantity, unit price with VAT and line total; labour VAT off.
  TVatSettings vat{true, 21};
  // Labour is 200 × 1.5 = 300 without VAT. Material is 100 × 1.21 = 121, and 2 × 121 is 242.
  EXPECT_EQ(FormatActivities(kKindDone, kFlagNoLaborVAT, d, 4, "\r\n", "\r\n", '\t', vat),
            "Výměna oleje\t1:30\t200,00\t300,00\r\n    Olej\r\n    5W-30\t2,00\t121,00\t242,00\r\n");
  std::string badType = std::string("\x04\x01") + "a\x03" "7\x03" "-1\x03" "0\x03" "1\x03" "1\x02";
  // An unknown item type returns the whole encoding unchanged.
  EXPECT_EQ(FormatActivities(kKindDone, 0, badType, 4, "", "", '\0', vat), badType);
  // 0.999 h is 59.94 min, which rounds to 60 and is not carried into the hours.
  EXPECT_EQ(QuantityText(kItemActivity, 2.999), "2:60");
  // Minutes round half to even.
  const std::pair<double, const char*> halves[] = {
      {0.375, "0:22"}, {0.125, "0:08"}, {1.625, "1:38"}, {2.875, "2:52"}, {0.0, "0:00"}};
  for (const auto& [hours, text] : halves) EXPECT_EQ(QuantityText(kItemActivity, hours), text) << hours;
}

TEST(RefuelTrip, TextsAndDescriptions) {
  TRefuelingRecord empty;
  // Unset litres and price are encoded as -1, and the description leaves them out, so an empty
  // record describes as nothing.
  EXPECT_EQ(EncodeRefueling(empty), "litres=-1,00|literprice=-1,00|full=0|place=");
  EXPECT_EQ(RefuelingDescription(EncodeRefueling(empty)), "");
  TRefuelingRecord r{45.5f, 32.9f, true, "Shell|Brno"};
  // The '|' in the place comes out as '/'.
  EXPECT_EQ(RefuelingDescription(EncodeRefueling(r)), "tankováno 45,50 litrů (do plné nádrže); 32,90 kč/litr; Shell/Brno");
  // An unknown key turns the whole description into "ERR!".
  EXPECT_EQ(RefuelingDescription("litres=1|bogus=2"), "ERR!");
  TRefuelingRecord back;
  // Blanks before keys are skipped, and an empty litres value reads as 0.
  ASSERT_TRUE(DecodeRefueling("place=X| full=1| litres=", back));
  EXPECT_TRUE(back.full);
  EXPECT_FLOAT_EQ(back.litres, 0);
  // Keys match regardless of case.
  EXPECT_EQ(TripDescription("from=Praha|TO=Brno|roundTrip=1|"), "Cesta Praha -> Brno a zpět");
  EXPECT_EQ(TripDescription("from=Praha|to=Brno|roundTrip=0|"), "Cesta Praha -> Brno");
  // For a trip record, FormatActivities returns the trip description.
  EXPECT_EQ(FormatActivities(kKindTrip, 0, "from=A|to=B|", 0, "", "", '\0', TVatSettings{}), "Cesta A -> B");
}

TEST(Activities, PresetsVatOfNonPayersAndNonFiniteAmounts) {
  std::string material = std::string("\x01") + "Olej" + "\x03" "1\x03" "-1\x03" "0\x03" "100\x03" "0\x03" "80\x02";
  std::string d = "\x04" + kLine + material;
  TVatSettings vat{true, 21};
  // The description text leaves out quantities and prices.
  EXPECT_EQ(ActivitiesDescriptionText(kKindDone, 0, d, vat), "Výměna oleje\r\n    Olej\r\n");
  // Print-out: labour VAT applies; a material without a quantity has empty
  // value columns.
  EXPECT_EQ(ActivitiesPrintText(kKindDone, 0, d, vat), "Výměna oleje\t1:30\t242,00\t363,00\r\n    Olej\t\t\t\r\n");
  // A workshop that is not a VAT payer adds VAT to nothing.
  TVatSettings none{false, 21};
  EXPECT_DOUBLE_EQ(AmountWithVat(100, kItemActivity, 0, none), 100);
  EXPECT_DOUBLE_EQ(AmountWithVat(100, kItemMaterial, 0, none), 100);
  EXPECT_DOUBLE_EQ(AmountWithVat(100, kItemActivity, 0, vat), 121);
  // A negative rate adds nothing.
  EXPECT_DOUBLE_EQ(AmountWithVat(100, kItemMaterial, 0, TVatSettings{true, -100}), 100);

  TActRecordList list(1);
  list[0].price = std::numeric_limits<float>::quiet_NaN();
  list[0].count = std::numeric_limits<float>::infinity();
  // A NaN price and an infinite count are written as 0.000, so the encoding still decodes.
  const std::string encoded = EncodeActivities(list);
  EXPECT_NE(encoded.find("\x03" "0.000\x03" "0.000\x03" "0.000\x02"), std::string::npos);
  TActRecordList back;
  EXPECT_TRUE(DecodeActivities(encoded, back));
}
