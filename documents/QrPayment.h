#pragma once
// The Czech banks' QR payment text (SPAYD 1.0) for a document paid by bank
// transfer: a banking app scanning it fills in account, amount, currency,
// variable symbol, due date and a message.
//
// "SPD*1.0*" then KEY:VALUE pairs joined by "*", in this order:
//   ACC   the IBAN, blanks removed, upper case (mandatory: no text without it)
//   AM    the amount, two decimals and a full stop, 0.01 .. 9999999.99
//   CC    the ISO 4217 code of the currency (mandatory)
//   X-VS  the variable symbol, 1 to 10 digits
//   DT    the due date, YYYYMMDD
//   MSG   "Faktura " + document number, at most 60 characters
//   RN    the supplier's name, at most 35 characters
// A "*" never appears inside a value: it would end the pair.

#include <string>
#include <string_view>

#include "storage/DateTime.h"

// Blanks removed, letters upper-cased ("cz65 0800 ..." -> "CZ650800...").
std::string NormalizeIban(std::string_view iban);
// A normalised IBAN of 15 to 34 characters, country letters, two check
// digits, letters and digits after them, and the ISO 13616 remainder
// (mod 97) equal to 1.
bool IsValidIban(std::string_view iban);

// "CZK" for "Kč", "kč", "Kc", "CZK"; "EUR" for "€", "EUR" (any case,
// blanks around ignored); empty for a currency we cannot name.
std::string CurrencyIsoCode(std::string_view currency);

struct TPaymentRequest {
  std::string iban;           // as typed
  double amount = 0;          // the total to pay
  std::string currency;       // the currency setting as shown
  std::string variableSymbol;
  TDateTime dueDate = 0;      // 0: not given
  std::string documentNumber;
  std::string supplierName;
};

// The SPAYD text, or empty when no code can be made: an IBAN that fails its
// check or a currency with no ISO code. An amount out of range, a variable
// symbol that is not 1 to 10 digits, a missing due date or an empty name only
// leave their pair out.
std::string SpaydText(const TPaymentRequest& request);
