/*
 * Tests the number text helpers. ParseNumber reads a leading number leniently, with either a comma
 * or a full stop. IsNumber, ParseInteger and ReadNumber accept only a whole text. FormatFixed,
 * PriceText, GeneralNumberText and GroupedNumberText write the user's decimal comma, while the Dot
 * forms write a full stop under any locale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "storage/NumberText.h"
#include "tests/support/ScopedLocale.h"

TEST(Numbers, ParseNumber) {
  struct Case { const char* text; double value; } cases[] = {
      {"1,5", 1.5}, {"1.5", 1.5}, {"-0,25", -0.25}, {"+3", 3}, {" 2", 2}, {"2,25 kg", 2.25}, {",5", 0.5},
      {"5,", 5}, {"1e3", 1000}, {"1e", 1}, {"12abc", 12}, {"0x10", 0}, {"abc", 0}, {"inf", 0}, {"nan", 0},
      {"1e999", 0}, {"1.2.3", 1.2},
  };
  // ParseNumber takes the longest leading number and ignores the rest: "2,25 kg" gives 2.25, "1e"
  // gives 1 because the exponent has no digits, and "1.2.3" stops at the second stop; text without
  // a number, or a non-finite result such as "inf" or "1e999", gives 0 rather than the default 7.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseNumber(c.text, 7), c.value) << c.text;
  // Only the empty text yields the default; every failed case above yields 0.
  EXPECT_DOUBLE_EQ(ParseNumber("", 7), 7);
}

TEST(Numbers, IsNumber) {
  for (const char* yes : {"1", "-1,5", "1.5", "+2", "0,5e2", "5,", ",5"}) EXPECT_TRUE(IsNumber(yes)) << yes;
  // The whole text must be a finite number: no surrounding spaces, no trailing letters, at least
  // one digit and at most one separator.
  for (const char* no : {"", " 1", "1 ", "1,5x", "0x10", "inf", "nan", ",", "-", "1,2,3", "1e999"})
    EXPECT_FALSE(IsNumber(no)) << no;
}

TEST(Numbers, ParseInteger) {
  struct Case { const char* text; long long value; } cases[] = {
      {"42", 42}, {"-42", -42}, {"+42", 42}, {"007", 7}, {"4.2", -1}, {"", -1}, {" 4", -1}, {"4 ", -1},
      {"x", -1}, {"+", -1}, {"+-4", -1}, {"9223372036854775807", 9223372036854775807LL},
      {"9223372036854775808", -1},
  };
  // Anything other than an optional sign followed by digits gives the default -1;
  // "9223372036854775808" is one above the int64 maximum, so it overflows to the default too.
  for (const auto& c : cases) EXPECT_EQ(ParseInteger(c.text, -1), c.value) << c.text;
  EXPECT_TRUE(IsInteger("-0"));
  EXPECT_FALSE(IsInteger("1e3"));
}

TEST(Numbers, FixedAndPriceTexts) {
  EXPECT_EQ(FormatFixed(-1, 2), "-1,00");
  // -0.001 rounds to zero at two places and loses its sign.
  EXPECT_EQ(FormatFixed(-0.001, 2), "0,00");  // no minus zero
  EXPECT_EQ(FormatFixed(2.675, 0), "3");
  EXPECT_EQ(FormatFixed(1e20, 2), "100000000000000000000,00");
  // 1e300 has 301 integer digits, plus the comma and one decimal, which makes 303 characters.
  EXPECT_EQ(FormatFixed(1e300, 1).size(), 303u);  // no truncation of huge values
  EXPECT_EQ(PriceText(1234.5, false), "1234,50");
  // Without the currency shown, the "EUR" argument is ignored; 0.005 rounds up to 0,01.
  EXPECT_EQ(PriceText(0.005, false, "EUR"), "0,01");
  EXPECT_EQ(PriceText(32.9, true, "EUR"), "32,90 EUR");

  // The currency text is process-wide state, so it is restored for the tests that follow.
  const std::string saved = CurrencyText();
  SetCurrencyText("Kč");
  EXPECT_EQ(PriceText(32.9, true), "32,90 Kč");
  SetCurrencyText(saved);
}

TEST(Numbers, GeneralNumberText) {
  const std::pair<double, const char*> cases[] = {
      {3.5, "3,5"},           {12345678, "12345678"},      {-0.25, "-0,25"},
      {1.0 / 3, "0,3333333333"}, {1.5e12, "1,5E12"},       {2e-7, "2E-7"},
      {0, "0"},               {-0.0, "0"},                 {std::nan(""), "0"},
      {INFINITY, "0"},        {150000.1, "150000,1"},
  };
  // Up to ten decimals are written, with E notation for 1.5e12 and 2e-7; -0, NaN and infinity all
  // print as "0".
  for (auto [value, text] : cases) EXPECT_EQ(GeneralNumberText(value), text) << value;
}

// Files and other programs get a full stop, exactly as printf writes it in
// the "C" locale, even when the process runs with the decimal comma.
TEST(Numbers, FullStopFormsWhateverTheLocale) {
  TScopedLocale czech("cs_CZ.UTF-8");
  // The checks below prove nothing unless a decimal-comma locale is really in effect.
  ASSERT_TRUE(czech.DecimalComma()) << "cs_CZ.UTF-8 is not installed (scripts/install-deps.sh generates it)";
  const std::pair<std::string, const char*> cases[] = {
      {DotFixed(150, 3), "150.000"},        {DotFixed(-1.5, 3), "-1.500"},      {DotFixed(2.5, 0), "2"},
      {DotFixed(std::nan(""), 3), "0.000"}, {DotFixed(INFINITY, 1), "0.0"},     {DotGeneral(0.25, 10), "0.25"},
      {DotGeneral(1.5e12, 10), "1.5e+12"},  {DotGeneral(1.0 / 3, 3), "0.333"},  {DotScientific(1500, 2), "1.50e+03"},
      {DotScientific(-2.5e-7, 1), "-2.5e-07"},
  };
  // DotFixed(2.5, 0) gives "2", as printf's "%.0f" does, while non-finite values print as zero
  // with the asked decimals.
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
  // The user's forms keep the comma.
  EXPECT_EQ(FormatFixed(1.5, 2), "1,50");
  EXPECT_EQ(GeneralNumberText(1.5e12), "1,5E12");

  double v = 7;
  EXPECT_TRUE(ReadNumber("1,25", v));
  EXPECT_EQ(v, 1.25);
  EXPECT_TRUE(ReadNumber("-3.5e2", v));
  EXPECT_EQ(v, -350);
  // ReadNumber rejects surrounding spaces, units and NaN.
  for (const char* no : {"", " 1", "1 ", "1,5 kg", "nan"}) EXPECT_FALSE(ReadNumber(no, v)) << no;
  EXPECT_EQ(v, -350);  // untouched by a failed read
}

// Whole numbers in files and messages: digits and a minus, no grouping,
// whatever the integer type and the locale.
TEST(Numbers, DotIntegerWritesEveryIntegerType) {
  TScopedLocale czech("cs_CZ.UTF-8");
  const std::pair<std::string, const char*> cases[] = {
      {DotInteger(0), "0"},
      {DotInteger(4050), "4050"},
      {DotInteger(-12), "-12"},
      {DotInteger(int8_t{-128}), "-128"},
      {DotInteger(uint16_t{65535}), "65535"},
      {DotInteger(int32_t{1234567}), "1234567"},
      {DotInteger(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {DotInteger(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
      {DotInteger(size_t{30}), "30"},
  };
  // int8_t prints as a number, not a character, and the int64 and uint64 extremes print in full.
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

TEST(Numbers, GroupedNumberText) {
  const std::pair<double, const char*> cases[] = {
      {15000000, "15\u00A0000\u00A0000"}, {-1234.5, "-1\u00A0234,5"}, {999, "999"},
      {1000, "1\u00A0000"},               {150000.1, "150\u00A0000,1"}, {1.5e12, "1,5E12"},
      {0, "0"},
  };
  // Digits are grouped by threes with U+00A0 only from 1000 upward; E notation is left ungrouped.
  for (auto [value, text] : cases) EXPECT_EQ(GroupedNumberText(value), text) << value;
}
