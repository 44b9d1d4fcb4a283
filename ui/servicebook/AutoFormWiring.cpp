/*
 * Builds the records window's bundle of services. Record, refuelling, trip and STK entries are
 * plain functions. The rest are lambdas that hold a pointer to the store set or raw store
 * pointers, plus a copy of the contacts background. The owner chooser is built in two steps: given
 * a window it returns a function of the current contact id. That way each vehicle window opened
 * later gets a chooser whose dialogs are parented to that window.
 */
#include "ui/servicebook/AutoFormWiring.h"

#include "catalogues/Contacts.h"
#include "exchange/WebService.h"
#include "servicebook/Stores.h"
#include "settings/Config.h"
#include "ui/catalogues/ContactDetail.h"
#include "ui/catalogues/ContactsForm.h"
#include "ui/common/ZmenaForm.h"
#include "ui/servicebook/CarInfoForm.h"
#include "ui/servicebook/NovyForm.h"
#include "ui/servicebook/PridatForm.h"
#include "ui/servicebook/RefuelingForm.h"
#include "ui/servicebook/StkForm.h"
#include "ui/servicebook/TripForm.h"
#include "ui/servicebook/VehicleFormWiring.h"

TRecordWindowServices RecordWindowServicesFor(TStoreSet& stores, QWidget* parent, const QImage& contactsBackground) {
  TRecordWindowServices s;
  s.addRecord = AddRecordEntry;
  s.changeRecord = ChangeRecordEntry;
  s.editRefueling = EditRefueling;
  s.editTrip = EditTrip;
  s.planStk = AskStkPlan;
  TStoreSet* set = &stores;
  // The vehicle windows choose owners in a contact list with the background.
  auto chooser = [set, contactsBackground](QWidget* owner) {
    // Reads `set->customers` on each call, so it uses whatever customer store the set holds at
    // that moment. Returns -1 when there is none; otherwise it returns what ChooseContact returns.
    return [set, owner, contactsBackground](int32_t current) -> int32_t {
      if (!set->customers) return -1;
      return ChooseContact(*set->customers, *set->cars, current, owner, contactsBackground);
    };
  };
  s.changeVehicle = [set, chooser](QWidget* owner, Tautomobil& vehicle) {
    return ChangeVehicle(vehicle, *set, VehicleFormServicesFor(*set, owner, chooser(owner)), owner);
  };
  s.editComments = [](QWidget* owner, Tautomobil& vehicle) {
    return EditAdditionalInfo(vehicle, Config().addvehinfo, owner);
  };
  s.orderParts = [set, chooser](QWidget* owner, const Tautomobil& vehicle) {
    ShowCarInfo(vehicle, VehicleFormServicesFor(*set, owner, chooser(owner)), owner);
  };
  // This bundle is built once for `parent`. Only its contact reader is kept, so contacts read
  // through the records window are not tied to any later vehicle window.
  const TVehicleFormServices vehicleServices = VehicleFormServicesFor(stores, parent, chooser(parent));
  s.readContact = vehicleServices.readContact;
  // Taken once here, unlike the chooser above, which reads the stores through `set` on every call.
  TCustomDb* customers = stores.customers.get();
  TCustomCarDb* cars = stores.cars.get();
  // A contact changed meanwhile is told by the edit of the window itself.
  s.saveContact = [customers](TContactRecord& contact) {
    // False both when there is no customer store and when SaveContactChecked reports anything
    // other than Saved.
    return customers && SaveContactChecked(*customers, contact) == TContactSave::Saved;
  };
  s.chooseContact = [customers, cars, contactsBackground](QWidget* owner, int32_t current) -> int32_t {
    if (!customers) return -1;
    return ChooseContact(*customers, *cars, current, owner, contactsBackground);
  };
  s.editContact = [](QWidget* owner, TContactRecord& contact) { return EditContact(contact, false, owner); };
  // The draft always gets an empty body.
  s.composeEmail = [](const std::string& to, const std::string& subject) { WebService().ComposeEmail(to, subject, ""); };
  return s;
}
