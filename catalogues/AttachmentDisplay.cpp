/*
 * Turns an attachment path into the text shown for it. A folder whose last component is an entity
 * tag plus five digits is named after the record it belongs to, with " (ID#…)" appended. That
 * record is read from the vehicle or customer databases or from the catalogue tables. Every other
 * path, and any non-vehicle entity whose record cannot be read, shows just its last component.
 */
#include "catalogues/AttachmentDisplay.h"

#include "catalogues/AttachmentNames.h"
#include "catalogues/ContactRecord.h"
#include "storage/CarDb.h"
#include "storage/NumberText.h"

namespace {

std::string IdText(int32_t id) { return " (ID#" + DotInteger(id) + ")"; }

// Builds "<manufacturer> <model> <subtype> <engine>", then " <tag>" or, when the tag is empty, "
// VIN:<vin>". When the record is missing or shorter than kVehicleWidth, the fields keep the values
// InitVehicle set, so a vehicle folder always gets a built name rather than its folder name.
std::string VehicleName(TCustomCarDb* cars, int32_t id) {
  Tautomobil v;
  InitVehicle(v);
  std::string bytes;
  // The fixed part is enough; the comments are not read.
  if (cars && cars->ReadRecord(id, bytes) && bytes.size() >= static_cast<size_t>(kVehicleWidth))
    DecodeVehicle(reinterpret_cast<const uint8_t*>(bytes.data()), v);
  std::string name = v.manufacturer + " " + v.model + " " + v.subtype + " " + v.engine;
  if (!v.tag.empty()) name += " " + v.tag;
  else if (!v.vin.empty()) name += " VIN:" + v.vin;
  return name + IdText(id);
}

// "<make> " when the manufacturer can be read.
std::string MakePrefix(const TCatalogue& c, int32_t manufacturer) {
  TManufacturerRecord m;
  return ReadManufacturer(c.manufacturers, manufacturer, m) ? m.name + " " : "";
}

}  // namespace

// The tag and number come from EntityFolderOwner. "CAR" and "CON" read whole records from their
// databases, while the other tags go through the catalogue readers. A failed read or an unknown
// tag falls through to the last path component.
std::string AttachmentDisplayName(const TAttachmentOwners& owners, const std::string& path) {
  std::string tag;
  int32_t id = 0;
  if (!EntityFolderOwner(path, tag, id)) return LastComponent(path);
  const TCatalogue& c = owners.catalogue;
  if (tag == "CAR") return VehicleName(owners.cars, id);
  if (tag == "CON") {
    std::string bytes;
    // A contact is decoded only when its record holds at least kContactWidth bytes; a shorter one
    // is treated like a missing one.
    if (!owners.customers || !owners.customers->ReadRecord(id, bytes) || bytes.size() < static_cast<size_t>(kContactWidth))
      return LastComponent(path);
    TContactRecord contact;
    DecodeContact(reinterpret_cast<const uint8_t*>(bytes.data()), contact);
    return CustomerDisplayName(contact) + IdText(id);
  }
  if (tag == "MAN") {
    TManufacturerRecord m;
    if (ReadManufacturer(c.manufacturers, id, m)) return "Výrobce " + m.name + IdText(id);
  } else if (tag == "GRP") {
    TConcernRecord g;
    if (ReadConcern(c.concerns, id, g)) return "Koncern " + g.name + IdText(id);
  } else if (tag == "MOD") {
    TModelRecord m;
    if (ReadModel(c.models, id, m)) return "Model " + MakePrefix(c, m.manufacturer) + m.name + IdText(id);
  } else if (tag == "ENG") {
    TEngineRecord e;
    if (ReadEngine(c.engines, id, e)) return "Motor " + MakePrefix(c, e.manufacturer) + e.name + IdText(id);
  } else if (tag == "STP") {
    TSubTypeRecord s;
    if (ReadSubType(c.subtypes, id, s)) {
      TModelRecord m;
      const bool model = ReadModel(c.models, s.model, m);
      // The model's make and name come before the subtype name only when the subtype's model can
      // be read; otherwise just "Podtyp <subtype>" with its ID.
      return "Podtyp " + (model ? MakePrefix(c, m.manufacturer) + m.name + " " : "") + s.name + IdText(id);
    }
  }
  return LastComponent(path);
}
