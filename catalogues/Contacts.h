#pragma once
// The contact list's work without its windows: loading, searching and
// sorting contacts, adding, changing and deleting them in the contact store,
// filling a new contact from clipboard text, and the map look-up address.

#include <functional>
#include <string>
#include <vector>

#include "catalogues/ContactFields.h"
#include "catalogues/ContactLoading.h"
#include "catalogues/ContactRecord.h"

class TCustomDb;
class TCustomCarDb;

// The search of the list (see ContactMatches in ContactList.h): an empty
// text passes; otherwise the upper-cased text (without spaces, commas and
// slashes) in the phones, or the folded text in the folded display name,
// e-mail or address.
bool ContactMatches(const TContactRecord& contact, const std::string& search);

// Indexes of the contacts that pass the search, sorted by display name
// (Czech order), as the contact list shows them.
std::vector<size_t> FilterContacts(const std::vector<TContactRecord>& contacts, const std::string& search);

// Adds the contact to the store (it gets its ID and globalId). Reports
// "Nepodařilo se uložit záznam do databáze" and returns false on failure.
bool AddContact(TCustomDb& customers, TContactRecord& contact);
// Rewrites the contact in place by ID; the same message on failure. A copy
// read from the store is written only while the stored record is still what
// it was read as: otherwise kContactChangedMeanwhile is shown, nothing is
// written and the result is false. On success the copy counts as read anew.
bool SaveContact(TCustomDb& customers, TContactRecord& contact);
bool ContactChangedSinceRead(TCustomDb& customers, const TContactRecord& contact);
extern const char* const kContactChangedMeanwhile;

// SaveContact without its box for a contact changed meanwhile (Changed is
// also what a server says when another seat wrote it between the check and
// the write); a failed write is reported as there.
enum class TContactSave { Saved, Changed, Failed };
TContactSave SaveContactChecked(TCustomDb& customers, TContactRecord& contact);

// The user's changes - the fields in which `typed` differs from `started`,
// the contact he began with - put onto `stored`, the contact as it is
// stored now; what he did not touch keeps the stored value.
TContactRecord MergeContactChanges(const TContactRecord& started, const TContactRecord& typed,
                                   const TContactRecord& stored);

// The steps of editing a stored contact: the editor (true for OK), the save
// (true when stored; a refusal for a change made meanwhile shows nothing)
// and the read of the stored contact.
struct TContactEditSteps {
  std::function<bool(TContactRecord& contact)> edit;
  std::function<bool(TContactRecord& contact)> save;
  std::function<bool(int32_t id, TContactRecord& contact)> read;
};
enum class TContactEdit { Cancelled, Saved, NotSaved };
// Edits `contact` and saves it. When it was changed elsewhere meanwhile
// (another seat, a received file), nothing is overwritten and nothing typed
// is lost: the user is told (kContactMergedMessage), and the editor opens
// again on the stored contact with his changes put onto it, until it is
// saved or he gives up. Afterwards `contact` is what the list should show:
// as saved, as stored when not saved, as given when cancelled at once.
TContactEdit EditAndSaveContact(TContactRecord& contact, const TContactEditSteps& steps);
// The same on a contact store.
TContactEdit EditAndSaveContact(TCustomDb& customers, TContactRecord& contact,
                                const std::function<bool(TContactRecord& contact)>& edit);
extern const char* const kContactMergedMessage;

// The question before deleting a contact, listing the vehicles it owns. A
// contact without an ID (the store refused it) owns none: -1 is how a vehicle
// says "no owner".
std::string DeleteContactQuestion(TCustomCarDb& cars, int32_t contactID);
// Asks; on Yes the contact's vehicles lose their owner and the contact is
// erased (a store failure is reported; the list drops the contact anyway). A
// vehicle that cannot be written is reported and the rest goes on.
enum class TContactDelete { Cancelled, Deleted, StoreFailed };
TContactDelete DeleteContact(TCustomDb& customers, TCustomCarDb& cars, TContactRecord& contact);

// Fills company, e-mail, phone, street, city (postcode + city), IČO, DIČ and
// other contact from "key: value" lines: the key is the text before the first
// ":", the value the text after it up to the next ":" without leading
// spaces. The folded key is tested against "JMENO" (company name), "E-MAIL",
// "TELEFON", "ULICE", "MESTO" (city), "PSC" (postcode), "ICO", "DIC" and
// "SERIOVE" (other contact) in that order; the first word it contains
// decides. Other lines are ignored; a later line overwrites an earlier one.
// The city becomes postcode + " " + city (the blank only when both are
// known), empty when neither is.
void FillContactFromText(const std::string& text, TContactFields& fields);
// The same on a record; texts are cut to the record's limits.
void FillContactFromText(const std::string& text, TContactRecord& contact);

// The map look-up address: the folded, URL-encoded address in place of every
// "%ADRESA" of the template.
std::string MapAddress(const std::string& urlTemplate, const std::string& address);

// The order list entry of a supplier: surname, ", " first name, " <e-mail>".
std::string SupplierAddressEntry(const TContactRecord& contact);
