/*
 * Converts a vehicle record between its fixed-width byte form of kVehicleWidth bytes and the
 * fields of Tautomobil. The struct keeps the raw image of the record. Decoding copies the bytes
 * into that image, and encoding starts from it, so bytes that no field covers are written back as
 * they were. InitVehicle sets up a new record, ApplyVehicleReadCorrections normalises one after
 * reading, and two helpers build display texts.
 */
#include "storage/Vehicle.h"

#include <cmath>
#include <cstring>

#include "storage/Coding.h"
#include "storage/NumberText.h"
#include "storage/VehicleOwner.h"

namespace {

// Offsets of the layout above.
enum : int {
  // Byte positions within the record. The reserved area starts at 608 and holds 125 ints of 4
  // bytes, so it ends at 1108, exactly where the layout mark starts.
  kOffID = 0, kOffGlobalId = 4, kOffTag = 64, kOffManufacturer = 128, kOffModel = 192,
  kOffSubtype = 256, kOffEngine = 320, kOffColor = 384, kOffYear = 448, kOffVin = 452,
  kOffEngineNumber = 516, kOffComments = 580, kOffOwner = 584, kOffLastService = 592,
  kOffMonth = 600, kOffArchived = 604, kOffReserved = 608, kReservedCount = 125, kOffLayoutMark = 1108,
};

void FillReservedWithMinusOne(uint8_t* bytes) {
  for (int i = 0; i < kReservedCount; ++i) EncodeInt32(bytes + kOffReserved + 4 * i, -1);
}

}  // namespace

// Reads a single int straight from the bytes, so a caller can get the ID or owner of a slot
// without decoding its strings.
int32_t DecodeVehicleID(const uint8_t* b) { return DecodeInt32(b + kOffID); }
int32_t DecodeVehicleOwnerID(const uint8_t* b) { return DecodeInt32(b + kOffOwner); }

void InitVehicle(Tautomobil& v) {
  // Reset first, and zero the image so that any byte no field writes is 0. The reserved ints are
  // then set to -1, and the fields are encoded into the image itself, so the image matches the
  // fields.
  v = Tautomobil{};
  v.image.fill(0);
  v.ID = 0;
  v.year = 0;
  v.commentsBLOBID = -1;
  v.ownerID = -1;
  v.month = -1;
  v.archived = 0;
  v.layoutMark = -1;
  FillReservedWithMinusOne(v.image.data());
  EncodeVehicle(v, v.image.data());
}

void DecodeVehicle(const uint8_t* b, Tautomobil& v) {
  // The whole record is copied first, so that a later EncodeVehicle keeps the bytes that no field
  // covers.
  std::memcpy(v.image.data(), b, kVehicleWidth);
  v.ID = DecodeInt32(b + kOffID);
  v.globalId = DecodeCountedString(b + kOffGlobalId, 31);
  v.tag = DecodeCountedString(b + kOffTag, 63);
  v.manufacturer = DecodeCountedString(b + kOffManufacturer, 63);
  v.model = DecodeCountedString(b + kOffModel, 63);
  v.subtype = DecodeCountedString(b + kOffSubtype, 63);
  v.engine = DecodeCountedString(b + kOffEngine, 63);
  v.color = DecodeCountedString(b + kOffColor, 63);
  v.year = DecodeInt32(b + kOffYear);
  v.vin = DecodeCountedString(b + kOffVin, 63);
  v.engineNumber = DecodeCountedString(b + kOffEngineNumber, 63);
  v.commentsBLOBID = DecodeInt32(b + kOffComments);
  v.ownerID = DecodeInt32(b + kOffOwner);
  v.lastService = UsableDate(DecodeDouble(b + kOffLastService));
  v.month = DecodeInt32(b + kOffMonth);
  v.archived = DecodeFixed32(b + kOffArchived);
  v.layoutMark = DecodeInt32(b + kOffLayoutMark);
}

void EncodeVehicle(const Tautomobil& v, uint8_t* b) {
  // When the target is the record's own image, the copy is skipped, because memcpy must not be
  // given the same buffer as both source and target.
  if (b != v.image.data()) std::memcpy(b, v.image.data(), kVehicleWidth);
  EncodeInt32(b + kOffID, v.ID);
  EncodeCountedString(b + kOffGlobalId, 31, v.globalId);
  EncodeCountedString(b + kOffTag, 63, v.tag);
  EncodeCountedString(b + kOffManufacturer, 63, v.manufacturer);
  EncodeCountedString(b + kOffModel, 63, v.model);
  EncodeCountedString(b + kOffSubtype, 63, v.subtype);
  EncodeCountedString(b + kOffEngine, 63, v.engine);
  EncodeCountedString(b + kOffColor, 63, v.color);
  EncodeInt32(b + kOffYear, v.year);
  EncodeCountedString(b + kOffVin, 63, v.vin);
  EncodeCountedString(b + kOffEngineNumber, 63, v.engineNumber);
  EncodeInt32(b + kOffComments, v.commentsBLOBID);
  EncodeInt32(b + kOffOwner, v.ownerID);
  EncodeDouble(b + kOffLastService, v.lastService);
  EncodeInt32(b + kOffMonth, v.month);
  EncodeFixed32(b + kOffArchived, v.archived);
  EncodeInt32(b + kOffLayoutMark, v.layoutMark);
}

void ApplyVehicleReadCorrections(Tautomobil& v) {
  // A NaN fails the >= comparison, so this form catches NaN as well as negative values.
  if (!(v.lastService >= 0)) v.lastService = 0;  // negative or not a number
  // Any date after 1 January 2050 is replaced by 1 January 2000.
  if (v.lastService > EncodeDate(2050, 1, 1)) v.lastService = EncodeDate(2000, 1, 1);
  // Any layout mark other than -1 clears the month. The mark is then set to -1 in both the field
  // and the image, and the reserved area is refilled, so the next EncodeVehicle writes -1 in both
  // places.
  if (v.layoutMark != -1) v.month = 0;
  v.layoutMark = -1;
  FillReservedWithMinusOne(v.image.data());
  EncodeInt32(v.image.data() + kOffLayoutMark, -1);
}

std::string YearText(const Tautomobil& v) {
  // A year below 1 gives "?". The month is shown only when it is 1 to 12, so month 0 or -1 gives
  // the year alone.
  if (v.year < 1) return "?";
  std::string text;
  if (v.month >= 1 && v.month <= 12) text = DotInteger(v.month) + "/";
  return text + DotInteger(v.year);
}

std::string VehicleDisplayName(const Tautomobil& v) {
  std::string text = v.manufacturer;
  // Empty parts are skipped and the rest are joined by single blanks. The year is always appended,
  // and the tag follows after " - " only when there is one.
  for (const std::string* part : {&v.model, &v.subtype}) {
    if (part->empty()) continue;
    if (!text.empty()) text += ' ';
    text += *part;
  }
  if (!text.empty()) text += ' ';
  text += DotInteger(v.year);
  if (!v.tag.empty()) text += " - " + v.tag;
  return text;
}
