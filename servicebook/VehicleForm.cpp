/*
 * Implements the vehicle editor's logic without its widgets. OpenNew and OpenChange reset the
 * state, then fill the make list, the model and engine lists of the typed make, and the subtypes
 * of the make and model, all through `services_`. Each refill increments listsRevision_, which
 * MakeTextChanged uses to tell whether the make's lists changed. The VIN handlers copy decoder
 * results into the catalogue fields. Confirm checks the make, warns about duplicates and offers to
 * add an unknown make, model or engine. StoreNew and ApplyChange first store a typed owner as a
 * new contact, so that its ID goes into the vehicle.
 */
#include "servicebook/VehicleForm.h"

#include <algorithm>

#include "servicebook/DuplicateVehicles.h"
#include "servicebook/NewVehicleStore.h"
#include "servicebook/VehicleVin.h"
#include "storage/Collation.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"

std::string NotInCatalogueQuestion(const std::string& what, const std::string& name) {
  return what + " \"" + name + "\" není v databázi. Chcete jej permanentně přidat?";
}

// Lines are separated by CR LF, the separator TVINDecoding uses in its note.
std::string TakeDecodedQuestion(const TVINDecoding& d, int year) {
  return "Výrobce: " + d.manufacturer + "\r\nModel: " + d.model + "\r\nPodtyp: " + d.subtype +
         "\r\nMotor: " + d.engine + "\r\nRok výroby: " + DotInteger(year) + "\r\nPoznámky: " + d.note;
}

// An ID of -1 means no vehicle and no owner. Clearing makeShown_ makes the next RefillForMake fill
// the lists even if the make ID did not change.
void TVehicleForm::Reset() {
  fields = TVehicleFormFields{};
  vehicleID_ = -1;
  ownerID_ = -1;
  ownerReadOnly_ = false;
  tagDuplicate_ = vinDuplicate_ = false;
  makeShown_ = false;
}

void TVehicleForm::OpenNew() {
  Reset();
  fields.comments = services_.settings().addvehinfo;
  // A new vehicle starts with a year three years before today.
  fields.year = DecodeDate(Today()).year - 3;
  fields.month = 0;
  FillMakes();
  RefillForMake(true);
  ModelTextChanged();
}

void TVehicleForm::OpenChange(const Tautomobil& vehicle) {
  Reset();
  vehicleID_ = vehicle.ID;
  fields = FieldsOfVehicle(vehicle);
  ownerID_ = vehicle.ownerID;
  TContactRecord owner;
  // When the owner cannot be read, ownerReadOnly_ stays false. The owner boxes can then be typed,
  // and TakeTypedOwner stores them as a new contact.
  if (ownerID_ >= 0 && services_.readContact(ownerID_, owner)) {
    fields.owner = OwnerFieldsOf(owner);
    ownerReadOnly_ = true;
  }
  FillMakes();
  RefillForMake(true);
  ModelTextChanged();
}

void TVehicleForm::FillMakes() {
  makes_ = services_.listManufacturerNames();
  // Sorted by Czech collation. The stable sort keeps names that compare equal in the order the
  // service listed them.
  std::stable_sort(makes_.begin(), makes_.end(),
                   [](const std::string& a, const std::string& b) { return CzechCompare(a, b) < 0; });
  ++listsRevision_;
}

void TVehicleForm::RefillForMake(bool always) {
  // An empty make skips the lookup, so the model and engine lists are cleared.
  const int32_t id = fields.manufacturer.empty() ? -1 : services_.findManufacturerByName(fields.manufacturer);
  // Without `always`, nothing happens when the same make is already shown. Callers pass true after
  // a catalogue add, when the ID is unchanged but its lists grew.
  if (!always && makeShown_ && id == makeID_) return;
  makeID_ = id;
  makeShown_ = true;
  models_.clear();
  engines_.clear();
  if (id >= 0) {
    models_ = services_.listModelNames(id);
    engines_ = services_.listEngineNames(id);
  }
  ++listsRevision_;
}

void TVehicleForm::MakeTextChanged() {
  const int revision = listsRevision_;
  RefillForMake(false);
  // The make decides which model the subtypes belong to.
  if (revision != listsRevision_) ModelTextChanged();
}

void TVehicleForm::ModelTextChanged() {
  TVehicleCatalogueIDs ids;
  // When the make or model is empty, or the pair is not found, `ids.model` stays -1 and the
  // subtypes are cleared.
  if (!fields.manufacturer.empty() && !fields.model.empty())
    ids = services_.findMakeAndModel(fields.manufacturer, fields.model);
  subTypes_.clear();
  if (ids.model >= 0) subTypes_ = services_.listSubTypeNames(ids.model);
  ++listsRevision_;
}

void TVehicleForm::TakeDecodedNote(const std::string& note) {
  fields.comments = SetVINInfoBlock(fields.comments, note);
}

void TVehicleForm::VINEdited() {
  fields.vin = VINBoxText(fields.vin);
  // Only a VIN of full length sets the year and asks the decoder; a partly typed VIN changes
  // nothing else.
  if (VINLength(fields.vin) != kVINLength) return;
  fields.year = StoredYear(YearFromVIN(fields.vin, Today()));
  // When make, model and engine are all typed, the decoder is not asked, even if the subtype is
  // empty.
  if (!fields.manufacturer.empty() && !fields.model.empty() && !fields.engine.empty()) return;
  const TVINDecoding d = services_.decodeVIN(fields.vin);
  // Only empty fields take the decoded value, so anything the user typed stays.
  for (auto [field, value] : {std::pair{&fields.manufacturer, &d.manufacturer}, std::pair{&fields.model, &d.model},
                              std::pair{&fields.subtype, &d.subtype}, std::pair{&fields.engine, &d.engine}})
    if (field->empty()) *field = *value;
  TakeDecodedNote(d.note);
  RefillForMake(false);
  ModelTextChanged();
}

void TVehicleForm::DecodeVINClicked() {
  fields.vin = VINBoxText(fields.vin);
  const TVINDecoding d = services_.decodeVIN(fields.vin);
  // The year is taken only from a VIN of at least ten characters; otherwise it is 0 and the year
  // box is left alone.
  const int year = VINLength(fields.vin) >= 10 ? YearFromVIN(fields.vin, Today()) : 0;
  const bool filled =
      !fields.manufacturer.empty() || !fields.model.empty() || !fields.subtype.empty() || !fields.engine.empty();
  // The question appears only when a catalogue field would be overwritten. Anything but Yes keeps
  // every field as it is.
  if (filled && ShowMessage("Převzít tyto údaje?", TakeDecodedQuestion(d, year), TMsgIcon::Question, mbYesNo,
                            TMsgAnswer::Yes) != TMsgAnswer::Yes)
    return;
  fields.manufacturer = d.manufacturer;
  fields.model = d.model;
  fields.subtype = d.subtype;
  fields.engine = d.engine;
  if (year > 0) fields.year = StoredYear(year);
  TakeDecodedNote(d.note);
  RefillForMake(false);
  ModelTextChanged();
}

bool TVehicleForm::VINBoxRed() const {
  const size_t length = VINLength(fields.vin);
  // An empty box is not red; only a partly typed or overlong VIN is.
  return length != 0 && length != kVINLength;
}

bool TVehicleForm::YearBoxRed() const {
  return VINLength(fields.vin) == kVINLength && !YearMatchesVIN(fields.year, fields.vin);
}

void TVehicleForm::TagLeft() { tagDuplicate_ = TagExists(cars_, fields.tag, vehicleID_); }

void TVehicleForm::VINLeft() { vinDuplicate_ = VINExists(cars_, fields.vin, vehicleID_); }

void TVehicleForm::ChooseOwner() {
  // A negative answer means nothing was chosen, and the current owner stays.
  const int32_t id = services_.chooseContact(ownerID_);
  if (id < 0) return;
  TContactRecord owner;
  if (!services_.readContact(id, owner)) {
    ShowMessage("Chyba", "Nepodařilo se načíst záznam z databáze", TMsgIcon::Error);
    return;
  }
  ownerID_ = id;
  fields.owner = OwnerFieldsOf(owner);
  ownerReadOnly_ = true;
}

TVehicleForm::TAsk TVehicleForm::AskToAdd(const char* what, const std::string& name) {
  switch (ShowMessage("Dotaz", NotInCatalogueQuestion(what, name), TMsgIcon::Question, mbYesNoCancel,
                      TMsgAnswer::Yes)) {
    case TMsgAnswer::Yes:
      return TAsk::Added;
    case TMsgAnswer::No:
      return TAsk::Declined;
    // Cancel, or any other answer such as closing the box, keeps the window open.
    default:
      return TAsk::StayOpen;
  }
}

bool TVehicleForm::Confirm() {
  if (TrimBlanks(fields.manufacturer).empty()) {
    ShowMessage("Chyba zadání", kRequiredFieldsMessage, TMsgIcon::Warning);
    return false;
  }
  // The warnings as the boxes now read, whether or not they were left.
  TagLeft();
  VINLeft();
  // The default answer is No, so a duplicate is stored only on an explicit Yes.
  if ((tagDuplicate_ || vinDuplicate_) &&
      ShowMessage("Dotaz", kDuplicateQuestion, TMsgIcon::Warning, mbYesNo, TMsgAnswer::No) != TMsgAnswer::Yes)
    return false;

  int32_t make = services_.findManufacturerByName(fields.manufacturer);
  if (make < 0) {
    TAsk answer = AskToAdd("Výrobce", fields.manufacturer);
    if (answer == TAsk::StayOpen) return false;
    // An unknown make kept as typed: its model and engine cannot be checked.
    if (answer == TAsk::Declined) return true;
    const std::string added = services_.addManufacturerToCatalogue(fields.manufacturer);
    // An empty name means the dialog was cancelled or the add failed, so the window stays open.
    if (added.empty()) return false;
    fields.manufacturer = added;
    FillMakes();
    // The make was not found before (makeID_ was -1 or another make), so this refills the model
    // and engine lists for the added make.
    RefillForMake(false);
    ModelTextChanged();
    make = makeID_;
    // When the added make still cannot be found, the vehicle is accepted without checking its
    // model or engine.
    if (make < 0) return true;
  }

  // An empty model is not checked. A declined model stays as typed, and the check goes on to the
  // engine.
  if (!fields.model.empty() && services_.findModelByName(make, fields.model) < 0) {
    TAsk answer = AskToAdd("Model", fields.model);
    if (answer == TAsk::StayOpen) return false;
    if (answer == TAsk::Added) {
      const std::string added = services_.addModelToCatalogue(make, fields.model);
      if (added.empty()) return false;
      fields.model = added;
      // The make is unchanged, so the refill must be forced for its model list to show the added
      // model.
      RefillForMake(true);
      ModelTextChanged();
    }
  }

  if (!fields.engine.empty()) {
    // Engines are looked up under the concern of the make and model; it is -1 when that pair is
    // not found.
    const int32_t concern = services_.findMakeAndModel(fields.manufacturer, fields.model).concern;
    if (services_.findEngineByName(concern, make, fields.engine) < 0) {
      TAsk answer = AskToAdd("Motor", fields.engine);
      if (answer == TAsk::StayOpen) return false;
      if (answer == TAsk::Added) {
        const std::string added = services_.addEngineToCatalogue(concern, make, fields.engine);
        if (added.empty()) return false;
        fields.engine = added;
        // Only the engine list changed, so the subtypes are not refilled.
        RefillForMake(true);
      }
    }
  }
  return true;
}

void TVehicleForm::TakeTypedOwner() {
  // Nothing is stored when the owner came from a stored contact or no owner box was typed.
  if (ownerReadOnly_ || !fields.owner.AnyFilled()) return;
  TContactRecord contact = ContactFromOwnerFields(fields.owner);
  if (services_.addContact(contact) && contact.ID >= 0) {
    ownerID_ = contact.ID;
    ownerReadOnly_ = true;
    return;
  }
  ShowMessage("Chyba", kOwnerNotStoredMessage, TMsgIcon::Error);
  // After a failure the vehicle is stored without an owner. The typed boxes stay editable, so the
  // next store tries again.
  ownerID_ = -1;
}

int32_t TVehicleForm::StoreNew() {
  // The owner is stored first, so that ownerID_ holds the new contact's ID before it goes into the
  // vehicle.
  TakeTypedOwner();
  Tautomobil vehicle;
  InitVehicle(vehicle);
  ApplyVehicleFields(fields, vehicle);
  vehicle.lastService = NewVehicleLastService();
  vehicle.ownerID = ownerID_;
  return StoreNewVehicle(cars_, vehicle);
}

void TVehicleForm::ApplyChange(Tautomobil& vehicle) {
  TakeTypedOwner();
  // Only the form's fields and the owner are written; the vehicle's other members, such as its ID,
  // stay as the caller gave them.
  ApplyVehicleFields(fields, vehicle);
  vehicle.ownerID = ownerID_;
}
