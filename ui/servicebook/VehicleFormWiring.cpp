/*
 * Builds a TVehicleFormServices value whose function members connect the vehicle window to the
 * program's modules. These cover catalogue name lists, lookups and add dialogs over one TCatalogue
 * taken from the stores, VIN decoding, the customer store, supplier addresses, the current
 * configuration and e-mail sending. The members are lambdas that capture what they need by value
 * (the catalogue, raw store pointers, the parent widget), so the returned struct can be kept and
 * called later. The members built here over the customer store check it for null first and then
 * answer false, -1 or an empty list.
 */
#include "ui/servicebook/VehicleFormWiring.h"

#include "catalogues/CatalogueQueries.h"
#include "catalogues/Contacts.h"
#include "catalogues/VinPatterns.h"
#include "exchange/WebService.h"
#include "servicebook/Stores.h"
#include "settings/Config.h"
#include "storage/Log.h"
#include "storage/NumberText.h"
#include "ui/catalogues/AddEngineForm.h"
#include "ui/catalogues/AddManufForm.h"
#include "ui/catalogues/AddModelForm.h"
#include "ui/catalogues/ContactsForm.h"

namespace {

// The depth of VIN references the vehicle window follows.
constexpr int kVINDecodeDepth = 16;

// Runs a catalogue query that writes into a TNameList and hands the filled list back as a vector
// of strings, so each list member below is a single call to the matching List…Names query.
template <typename List>
std::vector<std::string> Names(List list) {
  TNameList names;
  list(names);
  return names;
}

}  // namespace

TVehicleFormServices VehicleFormServicesFor(TStoreSet& stores, QWidget* parent,
                                            std::function<int32_t(int32_t)> chooseContact) {
  // Taken once here; every catalogue lambda below captures its own copy of this value.
  const TCatalogue catalogue = CatalogueOf(stores);
  TVehicleFormServices s;
  s.listManufacturerNames = [catalogue] {
    return Names([&](TNameList& l) { ListManufacturerNames(catalogue, l); });
  };
  s.listModelNames = [catalogue](int32_t make) {
    return Names([&](TNameList& l) { ListModelNames(catalogue, l, make); });
  };
  s.listEngineNames = [catalogue](int32_t make) {
    return Names([&](TNameList& l) { ListEngineNames(catalogue, l, make); });
  };
  s.listSubTypeNames = [catalogue](int32_t model) {
    return Names([&](TNameList& l) { ListSubTypeNames(catalogue, l, model); });
  };
  s.findManufacturerByName = [catalogue](const std::string& name) {
    return FindManufacturerByName(catalogue, name);
  };
  s.findModelByName = [catalogue](int32_t make, const std::string& name) {
    return FindModelByName(catalogue, make, name);
  };
  s.findEngineByName = [catalogue](int32_t concern, int32_t make, const std::string& name) {
    return FindEngineByName(catalogue, concern, make, name);
  };
  s.findMakeAndModel = [catalogue](const std::string& make, const std::string& model) {
    // The catalogue's make-and-model lookup result is repacked field by field into the form's ID
    // triple of manufacturer, concern and model.
    const TMakeAndModel found = FindMakeAndModel(catalogue, make, model);
    return TVehicleCatalogueIDs{found.manufacturer, found.concern, found.model};
  };
  s.addManufacturerToCatalogue = [catalogue, parent](const std::string& name) {
    return AddManufacturerToCatalogue(catalogue, name, parent);
  };
  s.addModelToCatalogue = [catalogue, parent](int32_t make, const std::string& name) {
    return AddModelToCatalogue(catalogue, make, name, parent);
  };
  s.addEngineToCatalogue = [catalogue, parent](int32_t concern, int32_t make, const std::string& name) {
    return AddEngineToCatalogue(catalogue, concern, make, name, parent);
  };
  s.decodeVIN = [catalogue](const std::string& vin) {
    // kVINDecodeDepth is passed on every decode; the decoded manufacturer, model, sub-type, engine
    // and info are then copied into the form's own struct.
    const TVINDecoded d = DecodeVIN(catalogue, vin, kVINDecodeDepth);
    return TVINDecoding{d.manuf, d.model, d.subtype, d.engine, d.info};
  };

  // Raw pointers taken from the store set, valid only while the stores hold these objects;
  // customers may be null, which the lambdas below test before using it.
  TCustomDb* customers = stores.customers.get();
  TCustomCarDb* cars = stores.cars.get();
  s.readContact = [customers](int32_t id, TContactRecord& contact) {
    std::string bytes;
    // A negative ID, a missing store or a failed read all give false and leave contact untouched;
    // otherwise the stored bytes are decoded into it.
    if (!customers || id < 0 || !customers->ReadRecord(id, bytes)) return false;
    DecodeContact(reinterpret_cast<const uint8_t*>(bytes.data()), contact);
    return true;
  };
  // The vehicle window has its own message for a contact it cannot store.
  s.addContact = [customers](TContactRecord& contact) {
    if (!customers) return false;
    // The record buffer is kContactWidth zero bytes, which EncodeContact fills from the contact
    // before the store creates the record.
    std::string bytes(kContactWidth, '\0');
    EncodeContact(contact, reinterpret_cast<uint8_t*>(bytes.data()));
    if (!customers->CreateRecord(bytes, "")) return false;
    // contact is rebuilt from the same buffer after CreateRecord, and the trace line logs the ID
    // from that rebuilt record.
    DecodeContact(reinterpret_cast<const uint8_t*>(bytes.data()), contact);
    LogTrace(1, "Add contact ID#" + DotInteger(contact.ID) + " " + contact.firstName + " " + contact.surname);
    return true;
  };
  // With no chooseContact given, each choice opens ChooseContact over the stores instead; with no
  // customer store the answer is -1, the same as no choice.
  if (chooseContact) {
    s.chooseContact = std::move(chooseContact);
  } else {
    s.chooseContact = [customers, cars, parent](int32_t current) -> int32_t {
      if (!customers) return -1;
      return ChooseContact(*customers, *cars, current, parent);
    };
  }
  // Only supplier contacts that have an e-mail address become entries, in the order LoadContacts
  // returns them; a missing store gives an empty list.
  s.supplierAddresses = [customers] {
    std::vector<std::string> entries;
    if (!customers) return entries;
    for (const TContactRecord& c : LoadContacts(*customers))
      if (c.kind == kContactSupplier && !c.email.empty()) entries.push_back(SupplierAddressEntry(c));
    return entries;
  };
  // Config() is read at each call, so the form sees settings changed after this struct was built.
  s.settings = [] {
    const TConfig& c = Config();
    return TVehicleFormSettings{c.addvehinfo, c.ordertext, c.orderaddr, c.ordersubj};
  };
  // Each send calls WebService() at that moment and returns its result to the form unchanged.
  s.sendEmail = [](const std::string& to, const std::string& subject, const std::string& body) {
    return WebService().SendEmail(to, subject, body);
  };
  return s;
}
