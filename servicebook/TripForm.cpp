/*
 * Implements the trip editor's logic. Open decodes the record's trip text into `fields`, KmChanged
 * keeps the three km boxes consistent as one is typed, Confirm runs the save checks in order, and
 * WriteRecord puts begin km, begin day and the re-encoded text back into the record. Dates and
 * times are TDateTime values whose whole part is the day and whose fraction is the time of day.
 */
#include "servicebook/TripForm.h"

#include <cmath>

#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/TypedNumbers.h"

namespace {

double Day(TDateTime d) { return std::floor(d); }
double TimeOfDay(TDateTime d) { return d - std::floor(d); }

bool Km(const std::string& text, int32_t& km) { return ReadTypedKm(text, km); }

}  // namespace

void TTripForm::Open(const Tzaznam& record) { DecodeTrip(record.description, fields, Now()); }

// Typing into Count skips the first branch, so the end is recomputed; typing into End skips the
// second, so the count is recomputed.
void TTripForm::KmChanged(TKmBox box) {
  int32_t begin = 0, end = 0, count = 0;
  const bool haveBegin = Km(fields.beginKM, begin);
  const bool haveEnd = Km(fields.endKM, end);
  const bool haveCount = Km(fields.countKM, count);
  if (box != TKmBox::Count && haveBegin && haveEnd) {
    // Example: begin 1000 and end 1250 give "250"; end 900 gives an empty count.
    fields.countKM = end >= begin ? DotInteger(end - begin) : "";
  } else if (box != TKmBox::End && haveBegin && haveCount) {
    // Summed in 64 bits so that two large int32 values cannot overflow.
    const long long sum = static_cast<long long>(begin) + count;
    fields.endKM = DotInteger(sum);
  }
}

TDateTime TTripForm::BeginMoment() const {
  return Day(fields.beginDate) + (fields.beginTimeUsed ? TimeOfDay(fields.beginTime) : 0);
}

TDateTime TTripForm::EndMoment() const {
  // With no end time, a trip on one day with no times passes Confirm: begin is the day plus 0, end
  // is the day plus 0.999999999.
  return Day(fields.endDate) + (fields.endTimeUsed ? TimeOfDay(fields.endTime) : 0.999999999);
}

bool TTripForm::Confirm() {
  auto refuse = [](const char* text) {
    ShowMessage("Chyba", text, TMsgIcon::Warning);
    return false;
  };
  if (BeginMoment() > EndMoment()) return refuse("Počáteční datum je vetší než koncové!");
  int32_t begin = 0, end = 0, count = 0;
  const bool haveBegin = Km(fields.beginKM, begin);
  const bool haveEnd = Km(fields.endKM, end);
  const bool haveCount = Km(fields.countKM, count);
  // An empty box is allowed; only text that does not read as km is refused.
  if ((!fields.beginKM.empty() && !haveBegin) || (!fields.endKM.empty() && !haveEnd) ||
      (!fields.countKM.empty() && !haveCount))
    return refuse("Stavy KM nejsou vpořádku!");
  if (haveBegin && haveEnd && end < begin) return refuse("Počáteční stav KM je větší než koncový stav KM!");
  if (haveBegin && haveEnd && haveCount && end - begin != count)
    return refuse("Počet KM nesedí s počátečním a koncovým stavem!");
  return true;
}

void TTripForm::WriteRecord(Tzaznam& record) const {
  int32_t km = -1;
  // An empty or unreadable begin box stores -1.
  record.db.km = Km(fields.beginKM, km) ? km : -1;
  record.db.date = Day(fields.beginDate);
  record.description = EncodeTrip(fields);
}
