/*
 * Carries out the contact operations over the contact store: search and filtering through a
 * TContactList, adding, saving with a check for changes made elsewhere, merging and re-editing
 * after such a change, deleting with the vehicles unlinked, filling fields from pasted text, and
 * building map and supplier texts. Each write encodes the record into a full-width byte string,
 * and after success decodes those bytes back into the contact. This keeps the contact's image
 * equal to what the store holds, which is the baseline ContactChangedSinceRead compares against.
 */
#include "catalogues/Contacts.h"

#include <algorithm>
#include <cstring>

#include "catalogues/ContactList.h"
#include "storage/CarDb.h"
#include "storage/Coding.h"
#include "storage/Collation.h"
#include "storage/CustomDb.h"
#include "storage/Errors.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"
#include "storage/UrlCoding.h"

namespace {

// Sized to the full width first, because EncodeContact writes every byte, reserved ones included,
// from the record's image.
std::string Encoded(const TContactRecord& c) {
  std::string bytes(kContactWidth, '\0');
  EncodeContact(c, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

}  // namespace

const char* const kContactChangedMeanwhile =
    "Kontakt byl mezitím změněn jinde (například přijatým datovým souborem). Vaše úpravy nebyly uloženy, aby "
    "se tato změna neztratila; otevřete prosím kontakt znovu.";

const char* const kContactMergedMessage =
    "Kontakt byl mezitím změněn jinde (jiným uživatelem nebo přijatým datovým souborem), vaše úpravy proto "
    "zatím nebyly uloženy. Jsou doplněny do jeho nové podoby: zkontrolujte je a uložte tlačítkem OK.";

// Builds an entry and a prepared search on every call. FilterContacts prepares the search only
// once for all contacts.
bool ContactMatches(const TContactRecord& c, const std::string& search) {
  return ContactMatches(MakeContactEntry(c), PrepareContactSearch(search));
}

// The temporary list starts with its default sort, display name ascending, so the indexes come
// back in that order.
std::vector<size_t> FilterContacts(const std::vector<TContactRecord>& contacts, const std::string& search) {
  TContactList list;
  list.SetContacts(contacts);
  list.SetSearch(search);
  std::vector<size_t> shown;
  for (int row = 0; row < list.RowCount(); ++row) shown.push_back(static_cast<size_t>(list.IndexOfRow(row)));
  return shown;
}

bool AddContact(TCustomDb& customers, TContactRecord& contact) {
  std::string bytes = Encoded(contact);
  // The bytes are decoded again after creation, so the contact takes the ID and globalId the store
  // gave it and its image matches the stored record.
  if (!customers.CreateRecord(bytes, "")) {
    ShowMessage("Chyba", "Nepodařilo se uložit záznam do databáze", TMsgIcon::Error);
    return false;
  }
  DecodeContact(reinterpret_cast<const uint8_t*>(bytes.data()), contact);
  LogTrace(1, "Add contact ID#" + DotInteger(contact.ID) + " " + contact.firstName + " " + contact.surname);
  return true;
}

bool ContactChangedSinceRead(TCustomDb& customers, const TContactRecord& contact) {
  // Only a copy read from the store knows what it was read as.
  const uint8_t* image = contact.image.data();
  // Only an image whose own ID and globalId equal the record's fields counts as read from the
  // store. A new contact, or one with an empty globalId, reports no change, so its save goes
  // ahead.
  if (contact.ID < 0 || contact.globalId.empty() || DecodeInt32(image) != contact.ID ||
      DecodeCountedString(image + 4, 31) != contact.globalId)
    return false;
  std::string stored;
  if (!customers.ReadRecord(contact.ID, stored) || stored.size() < static_cast<size_t>(kContactWidth)) return false;
  // Every byte is compared, reserved ones included. A stored record that cannot be read counts as
  // unchanged.
  return std::memcmp(stored.data(), image, kContactWidth) != 0;
}

TContactSave SaveContactChecked(TCustomDb& customers, TContactRecord& contact) {
  // A window that held the contact while a received file or another seat
  // changed it must not write the old values back.
  if (ContactChangedSinceRead(customers, contact)) return TContactSave::Changed;
  std::string bytes = Encoded(contact);
  if (!customers.WriteRecord(bytes)) {
    // A conflict at write time is returned as Changed without a box, just like a change found by
    // the check above.
    if (customers.LastWriteConflict()) return TContactSave::Changed;
    ShowMessage("Chyba", "Nepodařilo se uložit záznam do databáze", TMsgIcon::Error);
    return TContactSave::Failed;
  }
  // After the write, the image becomes what was written, so the next check compares against this
  // version.
  DecodeContact(reinterpret_cast<const uint8_t*>(bytes.data()), contact);
  return TContactSave::Saved;
}

bool SaveContact(TCustomDb& customers, TContactRecord& contact) {
  const TContactSave result = SaveContactChecked(customers, contact);
  // Only Changed gets its box here, because Failed was already reported inside SaveContactChecked.
  if (result == TContactSave::Changed) ShowMessage("Upozornění", kContactChangedMeanwhile, TMsgIcon::Warning);
  return result == TContactSave::Saved;
}

TContactRecord MergeContactChanges(const TContactRecord& started, const TContactRecord& typed,
                                   const TContactRecord& stored) {
  const TContactFields before = ContactFieldsOf(started);
  const TContactFields after = ContactFieldsOf(typed);
  TContactFields merged = ContactFieldsOf(stored);
  // Three-way merge per field. If started has city "Brno", typed has "Praha" and stored has
  // "Brno-sever", the result is "Praha". A field the user left alone keeps the stored value. Kind
  // is compared on its own, outside the indexed fields.
  for (int f = 0; f < kContactFieldCount; ++f)
    if (after[f] != before[f]) merged[f] = after[f];
  if (after.kind != before.kind) merged.kind = after.kind;
  // Starting from stored keeps its ID, globalId and image, so the next save checks against the
  // current stored version.
  TContactRecord result = stored;  // its ID, global ID and bytes as read
  ApplyContactFields(merged, result);
  return result;
}

TContactEdit EditAndSaveContact(TContactRecord& contact, const TContactEditSteps& steps) {
  // A missing step cancels before any editing.
  if (!steps.edit || !steps.save || !steps.read) return TContactEdit::Cancelled;
  // Kept as the baseline for the merge, since edit changes contact in place.
  TContactRecord started = contact;
  if (!steps.edit(contact)) return TContactEdit::Cancelled;
  for (;;) {
    if (steps.save(contact)) return TContactEdit::Saved;
    TContactRecord stored;
    if (!steps.read(contact.ID, stored)) {
      contact = started;  // the store reported why
      return TContactEdit::NotSaved;
    }
    // If the store still holds exactly what editing began with, the refusal was not a change made
    // elsewhere. Merging would only reopen the editor on the same data.
    if (stored.image == started.image) {
      contact = stored;  // refused for another reason, reported by the save
      return TContactEdit::NotSaved;
    }
    ShowMessage("Upozornění", kContactMergedMessage, TMsgIcon::Warning);
    TContactRecord merged = MergeContactChanges(started, contact, stored);
    // The stored version becomes the new baseline, so a further change made elsewhere during this
    // round starts another merge round.
    started = stored;
    contact = merged;
    if (!steps.edit(contact)) {
      contact = stored;
      return TContactEdit::NotSaved;
    }
  }
}

TContactEdit EditAndSaveContact(TCustomDb& customers, TContactRecord& contact,
                                const std::function<bool(TContactRecord& contact)>& edit) {
  TContactEditSteps steps;
  steps.edit = edit;
  // Both Changed and Failed come out as false. The loop then reads the stored record to tell them
  // apart.
  steps.save = [&customers](TContactRecord& c) { return SaveContactChecked(customers, c) == TContactSave::Saved; };
  steps.read = [&customers](int32_t id, TContactRecord& c) { return LoadContact(&customers, id, c); };
  return EditAndSaveContact(contact, steps);
}

namespace {

// Loads every vehicle in the car store to find the owner's. A negative contact ID matches none,
// because -1 is how a vehicle marks no owner.
std::vector<int32_t> VehiclesOf(TCustomCarDb& cars, int32_t contactID, std::string* lines) {
  std::vector<int32_t> ids;
  if (contactID < 0) return ids;
  for (int slot = 0; slot < cars.Count(); ++slot) {
    int32_t id = cars.IDAt(slot);
    Tautomobil v;
    if (id < 0 || !cars.LoadCar(id, v) || v.ownerID != contactID) continue;
    ids.push_back(id);
    if (lines) *lines += v.manufacturer + " " + v.model + " " + v.subtype + ", RZ " + v.tag + "\r";
  }
  return ids;
}

}  // namespace

std::string DeleteContactQuestion(TCustomCarDb& cars, int32_t contactID) {
  std::string lines;
  VehiclesOf(cars, contactID, &lines);
  std::string question = "Opravdu chcete tento kontakt smazat?";
  if (!lines.empty()) question += "\rTato vozidla jsou registrována na zvoleného majitele:\r" + lines;
  return question;
}

TContactDelete DeleteContact(TCustomDb& customers, TCustomCarDb& cars, TContactRecord& contact) {
  if (!AskYesNo("Dotaz", DeleteContactQuestion(cars, contact.ID), false)) return TContactDelete::Cancelled;
  LogTrace(1, "Delete contact ID#" + DotInteger(contact.ID));
  // The vehicles are listed again after the answer and each is reloaded before its owner is
  // cleared. A failed vehicle save is logged, and the loop goes on to the rest.
  for (int32_t id : VehiclesOf(cars, contact.ID, nullptr)) {
    Tautomobil v;
    if (!cars.LoadCar(id, v)) continue;
    v.ownerID = -1;
    try {
      cars.SaveCar(v);
    } catch (const EGarvelError& e) {
      LogError(e.what(), true);
    }
  }
  std::string bytes = Encoded(contact);
  if (!customers.EraseRecord(bytes)) {
    ShowMessage("Chyba", "Nepodařilo se smazat záznam z databáze", TMsgIcon::Error);
    return TContactDelete::StoreFailed;
  }
  return TContactDelete::Deleted;
}

void FillContactFromText(const std::string& text, TContactFields& fields) {
  std::string city, postcode;
  size_t pos = 0;
  // The condition includes text.size(), so a last line without a line break is still read. Setting
  // pos past the end is what stops the loop. A "\r\n" pair yields an empty line with no colon,
  // which is skipped.
  while (pos <= text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? text.size() + 1 : end + 1;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = FoldText(line.substr(0, colon));
    std::string value = line.substr(colon + 1);
    // "Telefon: 123: x" gives the value " 123", and the leading blank is removed next, leaving
    // "123".
    value = value.substr(0, value.find(':'));
    value.erase(0, value.find_first_not_of(' ') == std::string::npos ? value.size() : value.find_first_not_of(' '));
    // The first word the folded key contains decides; -1 city, -2 postcode.
    static const struct { const char* word; int field; } kWords[] = {
        {"JMENO", kFieldCompany}, {"E-MAIL", kFieldEmail}, {"TELEFON", kFieldPhones},
        {"ULICE", kFieldStreet},  {"MESTO", -1},           {"PSC", -2},
        {"ICO", kFieldIco},       {"DIC", kFieldDic},      {"SERIOVE", kFieldOther},
    };
    // Only the first table word found in the key is used, so a key containing two of the words
    // goes to the earlier entry in the table.
    for (const auto& w : kWords) {
      if (key.find(w.word) == std::string::npos) continue;
      if (w.field == -1) city = value;
      else if (w.field == -2) postcode = value;
      else fields[w.field] = value;
      break;
    }
  }
  // Postcode "60200" with city "Brno" gives "60200 Brno", and city alone gives "Brno". The city
  // field is rewritten even when the text mentions neither, and then it becomes empty.
  fields[kFieldCity] = postcode + (!postcode.empty() && !city.empty() ? " " : "") + city;
}

void FillContactFromText(const std::string& text, TContactRecord& contact) {
  // Fields start from the contact, so fields that no line names keep their values, except the
  // city.
  TContactFields fields = ContactFieldsOf(contact);
  FillContactFromText(text, fields);
  ApplyContactFields(fields, contact);
}

std::string MapAddress(const std::string& urlTemplate, const std::string& address) {
  return ReplaceAll(urlTemplate, "%ADRESA", URLEncode(FoldText(address)));
}

std::string SupplierAddressEntry(const TContactRecord& c) {
  std::string entry = c.surname;
  if (!c.firstName.empty()) entry += ", " + c.firstName;
  // The e-mail is always bracketed, so an empty address yields "<>".
  return entry + " <" + c.email + ">";
}
