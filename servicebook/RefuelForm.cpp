/*
 * Edits a refuelling record through text fields. Open fills the fields from the record: the km
 * reading, the litres, price per litre, full-tank mark and place decoded from its description, and
 * the date. Confirm checks the fields and warns about the first bad one. WriteRecord encodes them
 * back. Confirm has to pass before WriteRecord, because WriteRecord quietly stores a bad amount as
 * -1 and a bad date as today.
 */
#include "servicebook/RefuelForm.h"

#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/RefuelTrip.h"
#include "storage/TextUtils.h"
#include "storage/TypedNumbers.h"

namespace {

// A value below 0 marks a missing amount and shows as an empty field, so the -1 that
// OptionalAmount gives an empty field comes back empty.
std::string Amount2(float v) { return v < 0 ? "" : FormatFixed(v, 2); }

// Empty, or a number of at least 0 within the bounds.
bool OptionalAmount(const std::string& text, float& value) {
  // Set to -1 first, so both an empty field and a rejected one leave the "none" mark. For example,
  // "" returns true with -1, and "-3" returns false.
  value = -1;
  if (TrimBlanks(text).empty()) return true;
  double v = 0;
  if (!ReadTypedAmount(TrimBlanks(text), v) || v < 0) return false;
  value = static_cast<float>(v);
  return true;
}

}  // namespace

void TRefuelForm::Open(const Tzaznam& record) {
  fields = TRefuelFields{};
  if (record.db.km >= 0) fields.km = DotInteger(record.db.km);
  TRefuelingRecord r;
  // The form still opens after the message and fills from whatever `r` holds.
  if (!DecodeRefueling(record.description, r))
    ShowMessage("Chyba", "Došlo k chybě při dekódování", TMsgIcon::Error);
  fields.litres = Amount2(r.litres);
  fields.literPrice = Amount2(r.literPrice);
  fields.full = r.full;
  fields.place = r.place;
  // A date below 1 means the record has none, so the box starts at today.
  SetBoxDate(record.db.date >= 1 ? record.db.date : Today());
}

bool TRefuelForm::BoxDate(TDateTime& date) const {
  if (!IsInteger(fields.day) || !IsInteger(fields.month) || !IsInteger(fields.year)) return false;
  const long long d = ParseInteger(fields.day, 0), m = ParseInteger(fields.month, 0), y = ParseInteger(fields.year, 0);
  // The ranges are checked before narrowing to int, so a huge typed number cannot wrap into a
  // valid value. IsValidDate then rejects combinations such as 31 in a 30-day month.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  if (!IsValidDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d))) return false;
  date = EncodeDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
  return true;
}

void TRefuelForm::SetBoxDate(TDateTime date) {
  const TDateParts p = DecodeDate(date);
  fields.day = DotInteger(p.day);
  fields.month = DotInteger(p.month);
  fields.year = DotInteger(p.year);
}

bool TRefuelForm::Confirm() {
  auto refuse = [](const char* text) {
    ShowMessage("Chyba", text, TMsgIcon::Warning);
    return false;
  };
  float v = 0;
  // `v` is only scratch; WriteRecord reads the fields again.
  if (!OptionalAmount(fields.litres, v)) return refuse("Počet litrů je špatně vyplněn.");
  if (!OptionalAmount(fields.literPrice, v)) return refuse("Cena za litr je špatně vyplněna.");
  int32_t km = 0;
  // An empty km field is allowed; WriteRecord then stores -1.
  if (!TrimBlanks(fields.km).empty() && !ReadTypedKm(TrimBlanks(fields.km), km))
    return refuse("Stav KM je špatně vyplněn.");
  TDateTime date = 0;
  if (!BoxDate(date)) return refuse("Datum je špatně vyplněn.");
  return true;
}

void TRefuelForm::WriteRecord(Tzaznam& record) const {
  TRefuelingRecord r;
  OptionalAmount(fields.litres, r.litres);
  OptionalAmount(fields.literPrice, r.literPrice);
  r.full = fields.full;
  r.place = fields.place;
  record.description = EncodeRefueling(r);
  int32_t km = -1;
  record.db.km = ReadTypedKm(TrimBlanks(fields.km), km) ? km : -1;
  TDateTime date = 0;
  record.db.date = BoxDate(date) ? date : Today();
}
