/*
 * Checks numbers typed into the record editors before they are stored. Amounts must be a complete
 * number text, finite and within kMaxTypedAmount; hours may also be written as hours:minutes; km
 * must be a whole number from 0 to kMaxKm. On any failure the output argument is left unchanged.
 */
#include "storage/TypedNumbers.h"

#include <cmath>

#include "storage/NumberText.h"

bool ReadTypedAmount(std::string_view text, double& value) {
  if (!IsNumber(text)) return false;
  const double v = ParseNumber(text, 0);
  // isfinite turns away the infinity or NaN that an overlong exponent would parse to, before the
  // bound is even compared.
  if (!std::isfinite(v) || std::fabs(v) > kMaxTypedAmount) return false;
  value = v;
  return true;
}

bool ReadTypedHours(std::string_view text, double& value) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return ReadTypedAmount(text, value);
  double hours = 0, minutes = 0;
  const std::string_view h = text.substr(0, colon), m = text.substr(colon + 1);
  // An empty side counts as zero, so ":30" gives 0.5 and "2:" gives 2.
  if (!h.empty() && !ReadTypedAmount(h, hours)) return false;
  if (!m.empty() && !ReadTypedAmount(m, minutes)) return false;
  // "-1:30" is minus one and a half hours, not minus a half.
  const double v = hours + std::copysign(minutes, h.starts_with('-') ? -1.0 : 1.0) / 60;
  // Checked again on the sum: "-0:30" takes its sign from the hours text and gives -0.5, and large
  // hours plus minutes can pass the bound.
  if (std::fabs(v) > kMaxTypedAmount) return false;
  value = v;
  return true;
}

bool ReadTypedKm(std::string_view text, int32_t& km) {
  if (!IsInteger(text)) return false;
  const long long v = ParseInteger(text, -1);
  // Negative readings are refused, and the upper bound keeps the cast to int32_t exact.
  if (v < 0 || v > kMaxKm) return false;
  km = static_cast<int32_t>(v);
  return true;
}
