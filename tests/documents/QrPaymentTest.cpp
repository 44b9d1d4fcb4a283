// The QR payment text: what a banking app reads is exactly what we meant.
#include <gtest/gtest.h>

#include "documents/QrPayment.h"

namespace {

// The IBAN of Request() as normalization should leave it: spaces removed.
constexpr const char* kIban = "CZ6508000000192000145399";

// The baseline request that every variant changes in one field. The currency is written in lower
// case on purpose.
TPaymentRequest Request() {
  TPaymentRequest r;
  r.iban = "CZ65 0800 0000 1920 0014 5399";
  r.amount = 1234.5;
  r.currency = "kč";
  r.variableSymbol = "20260007";
  r.dueDate = EncodeDate(2026, 3, 5);
  r.documentNumber = "20260007";
  r.supplierName = "Autoservis Novák";
  return r;
}

// Lower case is accepted, because normalization upper-cases it. Other separators than whitespace,
// a trailing country code, a bare prefix, an empty string and more than 34 characters are all
// rejected.
TEST(QrPayment, IbanCheck) {
  struct Case {
    const char* typed;
    bool valid;
  } cases[] = {
      {"CZ65 0800 0000 1920 0014 5399", true},
      {"cz6508000000192000145399", true},
      {"SK31 1200 0000 1987 4263 7541", true},
      {"DE89370400440532013000", true},
      {"CZ6508000000192000145398", false},  // last digit mistyped
      {"CZ5508000000192000145399", false},  // check digits
      {"CZ65-0800-0000-1920-0014-5399", false},
      {"6508000000192000145399CZ", false},
      {"CZ65", false},
      {"", false},
      {"CZ650800000019200014539912345678901234", false},  // longer than 34
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidIban(NormalizeIban(c.typed)), c.valid) << c.typed;
  // Normalization drops spaces and tabs anywhere, including the ends, and upper-cases letters.
  EXPECT_EQ(NormalizeIban(" cz65 0800\t0000 1920 0014 5399 "), kIban);
}

// The setting is trimmed and matched regardless of case, and "Kc" without diacritics still maps to
// CZK. A symbol or unit without a known ISO code gives an empty string.
TEST(QrPayment, CurrencyCodes) {
  struct Case {
    const char* setting;
    const char* iso;
  } cases[] = {{"Kč", "CZK"}, {"kč", "CZK"}, {" CZK ", "CZK"}, {"czk", "CZK"}, {"Kc", "CZK"},
               {"€", "EUR"},  {"EUR", "EUR"}, {"eur", "EUR"},   {"$", ""},       {"", ""},
               {"Kčs", ""}};
  for (const Case& c : cases) EXPECT_EQ(CurrencyIsoCode(c.setting), c.iso) << c.setting;
}

// The keys appear in the fixed order ACC, AM, CC, X-VS, DT, MSG, RN. The amount has a dot and two
// decimals, and MSG is "Faktura " followed by the document number.
TEST(QrPayment, FullTextInKeyOrder) {
  EXPECT_EQ(SpaydText(Request()),
            "SPD*1.0*ACC:CZ6508000000192000145399*AM:1234.50*CC:CZK*X-VS:20260007*DT:20260305"
            "*MSG:Faktura 20260007*RN:Autoservis Novák");
}

// Each case changes one thing of the full request and gives the whole text.
TEST(QrPayment, Variants) {
  const std::string head = std::string("SPD*1.0*ACC:") + kIban;
  const std::string tail = "*DT:20260305*MSG:Faktura 20260007*RN:Autoservis Novák";
  // A bad IBAN or an unknown currency empties the whole text. Any other bad value drops only its
  // own field: a variable symbol over 10 digits or with a letter, a zero amount or one of
  // 10000000.00 and above, a missing date, or a blank name. Stars are deleted from values, and
  // 9999999.994 rounds down to the limit and is kept.
  struct Case {
    const char* what;
    void (*change)(TPaymentRequest&);
    std::string expected;
  } cases[] = {
      {"bad check digits", [](TPaymentRequest& r) { r.iban = "CZ5508000000192000145399"; }, ""},
      {"unknown currency", [](TPaymentRequest& r) { r.currency = "Sk"; }, ""},
      {"EUR", [](TPaymentRequest& r) { r.currency = "€"; },
       head + "*AM:1234.50*CC:EUR*X-VS:20260007" + tail},
      {"11-digit symbol", [](TPaymentRequest& r) { r.variableSymbol = "12345678901"; },
       head + "*AM:1234.50*CC:CZK" + tail},
      {"10-digit symbol", [](TPaymentRequest& r) { r.variableSymbol = "1234567890"; },
       head + "*AM:1234.50*CC:CZK*X-VS:1234567890" + tail},
      {"symbol with a letter", [](TPaymentRequest& r) { r.variableSymbol = "2026A7"; },
       head + "*AM:1234.50*CC:CZK" + tail},
      {"amount at the limit", [](TPaymentRequest& r) { r.amount = 9999999.99; },
       head + "*AM:9999999.99*CC:CZK*X-VS:20260007" + tail},
      {"amount over the limit", [](TPaymentRequest& r) { r.amount = 10000000.00; },
       head + "*CC:CZK*X-VS:20260007" + tail},
      {"amount rounding to the limit", [](TPaymentRequest& r) { r.amount = 9999999.994; },
       head + "*AM:9999999.99*CC:CZK*X-VS:20260007" + tail},
      {"nothing to pay", [](TPaymentRequest& r) { r.amount = 0; }, head + "*CC:CZK*X-VS:20260007" + tail},
      {"a haléř", [](TPaymentRequest& r) { r.amount = 0.01; },
       head + "*AM:0.01*CC:CZK*X-VS:20260007" + tail},
      {"no due date", [](TPaymentRequest& r) { r.dueDate = 0; },
       head + "*AM:1234.50*CC:CZK*X-VS:20260007*MSG:Faktura 20260007*RN:Autoservis Novák"},
      {"star in the name", [](TPaymentRequest& r) { r.supplierName = "Auto*Servis *Star*"; },
       head + "*AM:1234.50*CC:CZK*X-VS:20260007*DT:20260305*MSG:Faktura 20260007*RN:AutoServis Star"},
      {"star in the number", [](TPaymentRequest& r) { r.documentNumber = "2026*7"; },
       head + "*AM:1234.50*CC:CZK*X-VS:20260007*DT:20260305*MSG:Faktura 20267*RN:Autoservis Novák"},
      {"no name", [](TPaymentRequest& r) { r.supplierName = "  "; },
       head + "*AM:1234.50*CC:CZK*X-VS:20260007*DT:20260305*MSG:Faktura 20260007"},
  };
  for (const Case& c : cases) {
    TPaymentRequest r = Request();
    c.change(r);
    EXPECT_EQ(SpaydText(r), c.expected) << c.what;
  }
}

// Limits count characters, not bytes: a Czech letter is never cut in half.
TEST(QrPayment, LongValuesAreCutByCharacters) {
  // RN is cut to 35 characters, "…autodí" being the 35th, and MSG to 60: "Faktura " is 8
  // characters plus 52 nines.
  TPaymentRequest r = Request();
  r.supplierName = "Žluťoučký kůň – pneuservis a autodílny Příbram s.r.o.";
  r.documentNumber = std::string(70, '9');
  const std::string text = SpaydText(r);
  EXPECT_EQ(text.substr(text.find("*RN:") + 4), "Žluťoučký kůň – pneuservis a autodí");
  const size_t msg = text.find("*MSG:") + 5;
  EXPECT_EQ(text.substr(msg, text.find("*RN:") - msg), "Faktura " + std::string(52, '9'));
}

}  // namespace
