/*
 * Tests the contact features. These are the store wrappers that load, add, save and delete
 * contacts, the search rules, and the sortable list that maps shown rows to contacts. Also covered
 * are the field editor's limits, clipboard parsing, map addresses and the printed list. Store
 * tests use the virtual file system and answer questions through a recording notifier scripted
 * before each call. Conflict tests save a second copy of a contact between the first copy's load
 * and save, checking that the older copy is refused or merged. Printing draws on a fake canvas
 * with fixed metrics, so positions can be computed exactly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "catalogues/ContactFields.h"
#include "catalogues/ContactList.h"
#include "catalogues/Contacts.h"
#include "documents/ContactListPrint.h"
#include "documents/PagePrinter.h"
#include "servicebook/Stores.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestFileSystems.h"

namespace {

// Builds a record from the Init defaults with only the given fields set. It is not stored, so its
// ID stays as InitContact left it.
TContactRecord Contact(const std::string& surname, const std::string& first, const std::string& company,
                       const std::string& phones = "", const std::string& city = "") {
  TContactRecord c;
  InitContact(c);
  c.surname = surname;
  c.firstName = first;
  c.company = company;
  c.phones = phones;
  c.city = city;
  return c;
}

class ContactsTest : public ::testing::Test {
 protected:
  // Default options are used here, so failures reach the notifier and are recorded.
  void SetUp() override { ASSERT_TRUE(OpenStores(stores, GetVirtualFS(), "", TStoreOpenOptions{})); }
  TContactRecord Add(const std::string& surname, const std::string& first, const std::string& company,
                     const std::string& phones = "", const std::string& city = "") {
    TContactRecord c = Contact(surname, first, company, phones, city);
    // AddContact writes the new ID and global ID into c, so the returned copy carries them.
    EXPECT_TRUE(AddContact(*stores.customers, c));
    return c;
  }
  // Every car gets the same make, model and colour, so only plate and owner tell them apart. The
  // delete test checks that the colour survives.
  int32_t AddCar(const std::string& plate, int32_t ownerID) {
    Tautomobil v;
    InitVehicle(v);
    v.manufacturer = "Škoda";
    v.model = "Fabia";
    v.tag = plate;
    v.ownerID = ownerID;
    v.color = "modrá";
    // CreateCar fills v.ID, which is returned for later loading.
    stores.cars->CreateCar(v, "");
    return v.ID;
  }
  TRecordingNotifier notifier;
  TTestFileSystems fs;
  TStoreSet stores;
};

// Reads the name column of each shown row, in row order.
std::vector<std::string> Names(const TContactList& list) {
  std::vector<std::string> out;
  for (int r = 0; r < list.RowCount(); ++r) out.push_back(list.Row(r).columns[kContactColName]);
  return out;
}

// A page of 1000 × 1400 pixels, every character 10 wide and 20 high.
class TRecordingCanvas : public ITextCanvas {
 public:
  struct TText {
    int x, y;
    std::string text;
  };
  int PageWidth() const override { return 1000; }
  int PageHeight() const override { return 1400; }
  int TextWidth(const std::string& text) const override { return 10 * static_cast<int>(text.size()); }
  int TextHeight(const std::string&) const override { return 20; }
  void DrawText(int x, int y, const std::string& text) override { texts.push_back({x, y, text}); }
  void DrawLine(int, int, int, int) override {}
  void SetFontSize(int points) override { size_ = points; }
  int FontSize() const override { return size_; }
  void NewPage() override {}
  // Returns the first drawn text equal to the given one, or null if it was never drawn.
  const TText* Find(const std::string& text) const {
    for (const TText& t : texts)
      if (t.text == text) return &t;
    return nullptr;
  }
  std::vector<TText> texts;

 private:
  int size_ = 10;
};

}  // namespace

TEST_F(ContactsTest, SearchAndOrder) {
  Add("Novák", "Jan", "", "602/123 456");
  Add("", "", "ACME s.r.o.", "", "Brno");
  Add("Černý", "", "");
  Add("Hájek", "Petr", "");
  auto contacts = LoadContacts(*stores.customers);
  ASSERT_EQ(contacts.size(), 4u);
  // A contact with a company name has type 1.
  EXPECT_EQ(contacts[1].type, 1);  // a company name: type 1
  auto names = [&](const std::string& search) {
    std::vector<std::string> out;
    for (size_t i : FilterContacts(contacts, search)) out.push_back(CustomerDisplayName(contacts[i]));
    return out;
  };
  // With an empty search every contact is shown, ordered by display name in Czech order. A person
  // shows as "surname, first name" and a company by its name.
  EXPECT_EQ(names(""), (std::vector<std::string>{"ACME s.r.o.", "Černý", "Hájek, Petr", "Novák, Jan"}));
  // The phone rule ignores separators, so "602 123" finds "602/123 456".
  EXPECT_EQ(names("602 123"), (std::vector<std::string>{"Novák, Jan"}));
  // Case and diacritics are folded, so "novak" finds "Novák".
  EXPECT_EQ(names("novak"), (std::vector<std::string>{"Novák, Jan"}));
  EXPECT_EQ(names("brno"), (std::vector<std::string>{"ACME s.r.o."}));
  EXPECT_TRUE(names("xyz").empty());
  // Blanks, commas and slashes alone say nothing about a phone number.
  EXPECT_TRUE(names(" / ").empty());
}

TEST(ContactSearch, EveryRuleOnItsOwnField) {
  TContactRecord c = Contact("Dvořák", "Jiří", "Autoservis", "+420 602, 111/222");
  c.street = "Dlouhá 5";
  c.city = "Praha";
  c.email = "Info@Servis.cz";
  struct {
    const char* search;
    bool passes;
  } cases[] = {
      {"", true},          {"dvorak", true},      {"JIRI - AUTO", true}, {"servis.CZ", true},
      {"dlouha 5, pr", true}, {"602111222", true}, {"+420602", true},     {"111 222", true},
      {"praha 5", false},  {"novak", false},      {"@seznam", false},
  };
  // Names, e-mail and address compare with case and diacritics folded. The address reads as
  // street, comma, city, so "dlouha 5, pr" passes while "praha 5" does not. Phones compare without
  // their separators, so "602111222" and "+420602" both match "+420 602, 111/222".
  for (const auto& t : cases) EXPECT_EQ(ContactMatches(c, t.search), t.passes) << t.search;
}

TEST(ContactList, SortColumnsRowsStayWithTheirContacts) {
  std::vector<TContactRecord> contacts;
  // Each contact gets ID 10 + i and phone 900 − i. So Šimek is 10 with 900, and the second adam is
  // 14 with 896.
  const char* surnames[] = {"Šimek", "Adam", "Chalupa", "Hora", "adam"};
  for (int i = 0; i < 5; ++i) {
    TContactRecord c = Contact(surnames[i], "", "", std::to_string(900 - i));
    c.ID = 10 + i;
    contacts.push_back(c);
  }
  TContactList list;
  list.SetContacts(contacts);
  // Czech order (CH after H), case ignored, equal names in slot order.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Adam", "adam", "Hora", "Chalupa", "Šimek"}));
  // Sorting again by the column already sorted turns the order descending. Equal names still keep
  // slot order, so Adam stays before adam.
  list.SortBy(kContactColName);
  EXPECT_TRUE(list.Descending());
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Šimek", "Chalupa", "Hora", "Adam", "adam"}));
  // A new column starts ascending, giving phones 896, 897, 898, 899, 900.
  list.SortBy(kContactColPhone);
  EXPECT_FALSE(list.Descending());
  EXPECT_EQ(Names(list), (std::vector<std::string>{"adam", "Hora", "Chalupa", "Adam", "Šimek"}));

  // A changed contact keeps its row until the rows are filled again.
  TContactRecord changed = list.Row(0).record;
  changed.phones = "999";
  // Replace updates the row's columns in place without re-sorting, so the 999 row stays at the
  // top.
  list.Replace(0, changed);
  EXPECT_EQ(list.Row(0).columns[kContactColPhone], "999");
  EXPECT_EQ(list.IDOfRow(0), 14);
  // Setting the search refills and re-sorts the rows, moving ID 14 with phone 999 to the last row.
  list.SetSearch("");
  EXPECT_EQ(list.IDOfRow(4), 14);

  // Removing a row that is not the last leaves every other row on its own
  // contact, in the array as in the rows.
  list.SortBy(kContactColName);
  list.SetSearch("a");
  // Šimek has no "a" in any field and drops out. Choosing the name column again starts ascending.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Adam", "adam", "Hora", "Chalupa"}));
  list.RemoveRow(list.RowOfID(11));  // Adam, not the last element of the array
  EXPECT_EQ(list.Size(), 4);
  for (int r = 0; r < list.RowCount(); ++r)
    EXPECT_EQ(list.At(list.IndexOfRow(r)).ID, list.Row(r).record.ID);
  // The removed ID has no row left, and Hora, ID 13, moves up to row 1.
  EXPECT_EQ(list.RowOfID(11), -1);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"adam", "Hora", "Chalupa"}));
  EXPECT_EQ(list.IDOfRow(1), 13);

  // A new contact is placed by the order; hidden by the search it has no row.
  TContactRecord fresh = Contact("Beran", "", "", "1");
  // The "a" search is still active, so Beran matches and is placed by name after adam; Append
  // returns row 1.
  EXPECT_EQ(list.Append(fresh), 1);
  list.SetSearch("nobody");
  // A contact the search hides is still added to the array, so Size counts both new ones, but its
  // row is -1.
  EXPECT_EQ(list.Append(Contact("Zeman", "", "")), -1);
  EXPECT_EQ(list.Size(), 6);
}

TEST(ContactFieldsTest, WhatOkStores) {
  TContactRecord c = Contact("Old", "", "");
  c.ID = 7;
  c.globalId = "CUS:x-00000007";
  TContactFields f = ContactFieldsOf(c);
  // ContactFieldsOf copies the record into the editor's fields, and ApplyContactFields writes them
  // back within limits.
  EXPECT_EQ(f[kFieldSurname], "Old");
  f[kFieldSurname] = std::string(60, 'x');
  for (int i = 0; i < 30; ++i) f[kFieldStreet] += "Ř";
  for (int i = 0; i < 30; ++i) f[kFieldStreet] += "ž";
  f[kFieldIco] = "1234567890123456789";
  f[kFieldDic] = "CZ12345678";
  f.kind = kContactRepairShop;
  ApplyContactFields(f, c);
  // Surname and street are cut to 50 characters, counted as characters, not bytes. The IČO is cut
  // to 15, and the DIČ fits as it is.
  EXPECT_EQ(c.surname, std::string(50, 'x'));
  EXPECT_EQ(c.street.substr(0, 2 * 30), [] {
    std::string s;
    for (int i = 0; i < 30; ++i) s += "Ř";
    return s;
  }());
  EXPECT_EQ(c.street.size(), 30u * 2 + 20u * 2);  // 50 characters, two bytes each in UTF-8
  EXPECT_EQ(c.ico, "123456789012345");
  EXPECT_EQ(c.dic, "CZ12345678");
  // Without a company the type is 0; adding one makes it 1.
  EXPECT_EQ(c.type, 0);
  EXPECT_EQ(c.kind, kContactRepairShop);
  // The ID and the global ID, which the fields do not hold, are kept.
  EXPECT_EQ(c.ID, 7);
  EXPECT_EQ(c.globalId, "CUS:x-00000007");
  f[kFieldCompany] = "Autoservis";
  ApplyContactFields(f, c);
  EXPECT_EQ(c.type, 1);

  // A kind none of the four choices has is kept.
  EXPECT_EQ(ContactKindChoiceIndex(kContactOther), 3);
  EXPECT_EQ(ContactKindChoiceIndex(7), -1);
  c.kind = 7;
  ApplyContactFields(ContactFieldsOf(c), c);
  EXPECT_EQ(c.kind, 7);

  // E-mail needs a non-empty address, and the map needs a street or a city. FieldsAddressText
  // joins street and city with ", ".
  EXPECT_FALSE(CanSendEmail(""));
  EXPECT_TRUE(CanSendEmail("a@b.cz"));
  EXPECT_FALSE(CanShowOnMap("", ""));
  EXPECT_TRUE(CanShowOnMap("", "Brno"));
  EXPECT_EQ(FieldsAddressText(f), f[kFieldStreet] + ", " + f[kFieldCity]);
}

TEST_F(ContactsTest, StoreRoundTripAndRefusals) {
  TContactRecord c = Add("Novák", "Jan", "ACME", "602 123 456", "602 00 Brno");
  // The first contact in an empty store gets ID 1. Its global ID starts with "CUS:" and ends in
  // the ID padded to eight digits after a hyphen.
  EXPECT_EQ(c.ID, 1);
  EXPECT_EQ(c.globalId, "CUS:<username>-00000001");
  c.email = "jan@acme.cz";
  c.kind = kContactSupplier;
  // Saving the copy just added is accepted. The reload shows the e-mail, the kind and the type
  // derived from the company.
  ASSERT_TRUE(SaveContact(*stores.customers, c));
  auto back = LoadContacts(*stores.customers);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].email, "jan@acme.cz");
  EXPECT_EQ(back[0].kind, kContactSupplier);
  EXPECT_EQ(back[0].type, 1);
  EXPECT_EQ(back[0].globalId, c.globalId);
  // None of these calls showed a message.
  EXPECT_TRUE(notifier.shown.empty());

  // A contact the store never took cannot be saved or erased.
  TContactRecord stray = Contact("Stray", "", "");
  // A contact never added has no ID the store knows, so the save fails with an error box.
  EXPECT_FALSE(SaveContact(*stores.customers, stray));
  EXPECT_EQ(notifier.shown.back().text, "Nepodařilo se uložit záznam do databáze");
  EXPECT_EQ(notifier.shown.back().caption, "Chyba");
  // The delete first asks, here answered Yes, and then fails in the store.
  notifier.Script({TMsgAnswer::Yes});
  EXPECT_EQ(DeleteContact(*stores.customers, *stores.cars, stray), TContactDelete::StoreFailed);
  EXPECT_EQ(notifier.shown.back().text, "Nepodařilo se smazat záznam z databáze");

  // A read-only store refuses to add.
  stores.CloseAll();
  TStoreSet readOnly;
  TStoreOpenOptions options;
  options.readOnly = true;
  ASSERT_TRUE(OpenStores(readOnly, GetVirtualFS(), "", options));
  TContactRecord refused = Contact("Nový", "", "");
  EXPECT_FALSE(AddContact(*readOnly.customers, refused));
  EXPECT_EQ(notifier.shown.back().text, "Nepodařilo se uložit záznam do databáze");
  // The failed add leaves the ID at -1.
  EXPECT_EQ(refused.ID, -1);
}

TEST_F(ContactsTest, ACopyReadBeforeAnotherWriteIsNotWrittenBack) {
  const TContactRecord added = Add("Novák", "Jan", "", "602 123 456");
  TContactRecord editorCopy;
  // The editor's copy is loaded first. A second copy is then loaded and saved, as a received file
  // would do.
  ASSERT_TRUE(LoadContact(stores.customers.get(), added.ID, editorCopy));
  // Meanwhile a received file changes the phones.
  TContactRecord merged;
  ASSERT_TRUE(LoadContact(stores.customers.get(), added.ID, merged));
  merged.phones = "777 000 111";
  ASSERT_TRUE(SaveContact(*stores.customers, merged));
  // The editor's OK must not undo that.
  editorCopy.email = "jan@novak.cz";
  // ContactChangedSinceRead sees that the stored contact was saved after editorCopy was read.
  // SaveContact makes the same check and refuses.
  EXPECT_TRUE(ContactChangedSinceRead(*stores.customers, editorCopy));
  EXPECT_FALSE(SaveContact(*stores.customers, editorCopy));
  EXPECT_EQ(notifier.shown.back().text, kContactChangedMeanwhile);
  TContactRecord stored;
  ASSERT_TRUE(LoadContact(stores.customers.get(), added.ID, stored));
  // The refused save left the stored contact as the other save made it.
  EXPECT_EQ(stored.phones, "777 000 111");
  EXPECT_EQ(stored.email, "");
  // A copy saved goes on being the stored one: saving it again works.
  merged.email = "jan@novak.cz";
  ASSERT_TRUE(SaveContact(*stores.customers, merged));
  merged.other = "volat večer";
  ASSERT_TRUE(SaveContact(*stores.customers, merged));
  ASSERT_TRUE(LoadContact(stores.customers.get(), added.ID, stored));
  EXPECT_EQ(stored.other, "volat večer");
  EXPECT_EQ(stored.phones, "777 000 111");
}

TEST_F(ContactsTest, AnEditRefusedForAChangeMeanwhileComesBackWithWhatWasTyped) {
  const TContactRecord added = Add("Novák", "Jan", "", "602 123 456");
  // The editor: the first time the user types while a received file
  // changes the stored contact; then what `answers` say.
  struct TRound {
    bool ok;
    std::function<void(TContactRecord&)> type;
  };
  // Runs the editor on a fresh load of the contact. Each call of the callback records what the
  // editor shows, applies the round's typing and answers OK or Storno. Past the scripted rounds it
  // answers Storno. EditAndSaveContact updates c, which is returned with the result.
  auto run = [&](std::vector<TRound> rounds, std::vector<TContactRecord>& shown) {
    TContactRecord c;
    EXPECT_TRUE(LoadContact(stores.customers.get(), added.ID, c));
    size_t round = 0;
    const TContactEdit result = EditAndSaveContact(*stores.customers, c, [&](TContactRecord& x) {
      shown.push_back(x);
      if (round >= rounds.size()) return false;
      const TRound& r = rounds[round++];
      if (r.type) r.type(x);
      return r.ok;
    });
    return std::make_pair(result, c);
  };
  // Saves a change to another copy of the contact while the editor is open.
  auto elsewhere = [&](const std::function<void(TContactRecord&)>& change) {
    TContactRecord other;
    ASSERT_TRUE(LoadContact(stores.customers.get(), added.ID, other));
    change(other);
    ASSERT_TRUE(SaveContact(*stores.customers, other));
  };

  // Typed e-mail and a new surname; meanwhile the phones and the surname
  // changed: the second editor shows the stored phones with all he typed.
  std::vector<TContactRecord> shown;
  // The first round types and saves other changes meanwhile, so its OK is refused and a second
  // editor opens. The second answers OK without typing.
  auto [result, after] = run({{true,
                               [&](TContactRecord& x) {
                                 x.email = "jan@novak.cz";
                                 x.surname = "Nováček";
                                 elsewhere([](TContactRecord& o) {
                                   o.phones = "777 000 111";
                                   o.surname = "Novotný";
                                 });
                               }},
                              {true, nullptr}},
                             shown);
  EXPECT_EQ(result, TContactEdit::Saved);
  ASSERT_EQ(shown.size(), 2u);
  // The second editor carries everything typed, including the surname, which wins over the one
  // saved meanwhile. It takes the phones from the store.
  EXPECT_EQ(shown[1].email, "jan@novak.cz");
  EXPECT_EQ(shown[1].surname, "Nováček");
  EXPECT_EQ(shown[1].phones, "777 000 111");
  // The merge is announced by exactly one message.
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{kContactMergedMessage});
  TContactRecord stored;
  ASSERT_TRUE(LoadContact(stores.customers.get(), added.ID, stored));
  EXPECT_EQ(stored.email, "jan@novak.cz");
  EXPECT_EQ(stored.surname, "Nováček");
  EXPECT_EQ(stored.phones, "777 000 111");
  EXPECT_EQ(after.email, "jan@novak.cz");

  // Storno in the second editor writes nothing; the list gets the stored
  // contact.
  notifier.shown.clear();
  shown.clear();
  // Here the second editor answers Storno.
  auto [cancelled, shownAfter] = run({{true,
                                       [&](TContactRecord& x) {
                                         x.other = "volat večer";
                                         elsewhere([](TContactRecord& o) { o.city = "Brno"; });
                                       }},
                                      {false, nullptr}},
                                     shown);
  // The result is NotSaved, not Cancelled, because an edit was refused before the Storno.
  EXPECT_EQ(cancelled, TContactEdit::NotSaved);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].other, "volat večer");
  EXPECT_EQ(shown[1].city, "Brno");
  ASSERT_TRUE(LoadContact(stores.customers.get(), added.ID, stored));
  EXPECT_EQ(stored.other, "");
  EXPECT_EQ(stored.city, "Brno");
  // The contact handed back is the stored one: it has the city saved meanwhile and not the text
  // typed.
  EXPECT_EQ(shownAfter.other, "");
  EXPECT_EQ(shownAfter.city, "Brno");

  // Without a change meanwhile: one editor, no message; Storno at once
  // changes nothing.
  notifier.shown.clear();
  shown.clear();
  // Without a change meanwhile, the first OK saves and the editor opens once. A Storno at once
  // gives Cancelled and writes nothing.
  EXPECT_EQ(run({{true, [](TContactRecord& x) { x.dic = "CZ123"; }}}, shown).first, TContactEdit::Saved);
  EXPECT_EQ(run({{false, [](TContactRecord& x) { x.dic = "zahozeno"; }}}, shown).first, TContactEdit::Cancelled);
  // Each run opened one editor.
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_TRUE(notifier.shown.empty());
  ASSERT_TRUE(LoadContact(stores.customers.get(), added.ID, stored));
  EXPECT_EQ(stored.dic, "CZ123");
}

TEST_F(ContactsTest, EditAndDeleteWithOwnedVehicles) {
  TContactRecord owner = Add("Novák", "Jan", "");
  Add("Other", "", "");
  AddCar("1A2 3456", owner.ID);
  AddCar("9Z9 9999", -1);
  AddCar("2B3 4567", owner.ID);
  owner.phones = "777 000 111";
  // The owner's record returned by Add can be saved again directly.
  ASSERT_TRUE(SaveContact(*stores.customers, owner));
  EXPECT_EQ(LoadContacts(*stores.customers)[0].phones, "777 000 111");

  // The question lists each vehicle whose owner ID is the contact's, as make, model, " , RZ " and
  // plate, each line ending in CR. The ownerless car is left out.
  EXPECT_EQ(DeleteContactQuestion(*stores.cars, owner.ID),
            "Opravdu chcete tento kontakt smazat?\rTato vozidla jsou registrována na zvoleného majitele:\r"
            "Škoda Fabia , RZ 1A2 3456\rŠkoda Fabia , RZ 2B3 4567\r");
  // A contact without an ID owns nothing, though some vehicles have no owner.
  EXPECT_EQ(DeleteContactQuestion(*stores.cars, -1), "Opravdu chcete tento kontakt smazat?");
  // The answer No is scripted before the call. The question has the caption "Dotaz" and No as its
  // default.
  notifier.Script({TMsgAnswer::No});
  EXPECT_EQ(DeleteContact(*stores.customers, *stores.cars, owner), TContactDelete::Cancelled);
  EXPECT_EQ(notifier.shown.back().caption, "Dotaz");
  EXPECT_EQ(notifier.shown.back().defaultAnswer, TMsgAnswer::No);
  EXPECT_EQ(LoadContacts(*stores.customers).size(), 2u);
  notifier.Script({TMsgAnswer::Yes});
  // On Yes the contact is erased and each of its vehicles loses its owner.
  ASSERT_EQ(DeleteContact(*stores.customers, *stores.cars, owner), TContactDelete::Deleted);
  auto contacts = LoadContacts(*stores.customers);
  ASSERT_EQ(contacts.size(), 1u);
  EXPECT_EQ(contacts[0].surname, "Other");
  // Cars 1 and 3 were the owner's, and their owner ID is now -1.
  for (int32_t id : {1, 3}) {
    Tautomobil v;
    ASSERT_TRUE(stores.cars->LoadCar(id, v));
    EXPECT_EQ(v.ownerID, -1);
    EXPECT_EQ(v.color, "modrá");  // every other field kept
  }
}

TEST(ContactText, ClipboardAndMap) {
  TContactRecord c;
  InitContact(c);
  // Lines are "key: value". The PSČ and Město values join into the city as "postcode city",
  // unknown keys are skipped, and a company name sets type 1.
  FillContactFromText("Jméno: ACME s.r.o.\r\nPSČ: 602 00\r\nMěsto: Brno\r\nTelefon: 777 1\r\nneznámé: x\r\nIČO: 123", c);
  EXPECT_EQ(c.company, "ACME s.r.o.");
  EXPECT_EQ(c.city, "602 00 Brno");
  EXPECT_EQ(c.phones, "777 1");
  EXPECT_EQ(c.ico, "123");
  EXPECT_EQ(c.type, 1);
  TContactRecord only;
  InitContact(only);
  only.city = "old";
  // With only the town given, the city becomes the town alone, replacing the old value.
  FillContactFromText("Město: Brno", only);
  EXPECT_EQ(only.city, "Brno");
  FillContactFromText("nothing here", only);
  EXPECT_EQ(only.city, "");  // neither part present: emptied
  // Every %ADRESA is replaced by the address in upper case without diacritics, with blanks as "+"
  // and the comma as %2C.
  EXPECT_EQ(MapAddress("https://mapy.example/?query=%ADRESA", "Dlouhá 5, Praha"),
            "https://mapy.example/?query=DLOUHA+5%2C+PRAHA");
  EXPECT_EQ(MapAddress("https://m.example/?q=%ADRESA&again=%ADRESA", "Čáslav"),
            "https://m.example/?q=CASLAV&again=CASLAV");
  TContactRecord s;
  InitContact(s);
  s.surname = "Dodavatel";
  s.email = "d@x.cz";
  // A supplier entry is the name with the e-mail in angle brackets.
  EXPECT_EQ(SupplierAddressEntry(s), "Dodavatel <d@x.cz>");
}

TEST(ContactText, ClipboardKeysAndValues) {
  TContactFields f;
  f[kFieldSurname] = "Kept";
  // Keys are matched by words they contain: "Obchodní jméno" fills the company, "Ulice" the
  // street, and the serial number goes to Other. A line without a colon and fields not named are
  // left alone.
  FillContactFromText(
      "Obchodní jméno:   Servis: pobočka\n"  // the value ends at the next ":"
      "Sídlo firmy Ulice: Hlavní 1\n"
      "E-mail a telefon: a@b.cz\n"          // E-MAIL is tested before TELEFON
      "Telefon: 1\nTelefon: 2\n"            // the later line wins
      "DIČ: CZ1\n"
      "Sériové číslo: SN-5\n"
      "bez dvojtečky\n"
      "PSČ: 110 00",
      f);
  EXPECT_EQ(f[kFieldSurname], "Kept");
  EXPECT_EQ(f[kFieldCompany], "Servis");
  EXPECT_EQ(f[kFieldStreet], "Hlavní 1");
  EXPECT_EQ(f[kFieldEmail], "a@b.cz");
  EXPECT_EQ(f[kFieldPhones], "2");
  EXPECT_EQ(f[kFieldDic], "CZ1");
  EXPECT_EQ(f[kFieldOther], "SN-5");
  // PSČ alone fills the city with the postcode.
  EXPECT_EQ(f[kFieldCity], "110 00");
}

TEST(ContactListPrintTest, TitleCentredThenShownRows) {
  TRecordingNotifier notifier;
  std::vector<TContactRecord> contacts = {Contact("Novák", "Jan", "", "602"), Contact("Adam", "", "", "777"),
                                          Contact("Beran", "", "", "603")};
  TContactList list;
  list.SetContacts(contacts);
  // Without a search the list prints with no question.
  EXPECT_TRUE(ConfirmContactListPrint(list));
  EXPECT_TRUE(notifier.shown.empty());  // no search: no question
  list.SetSearch("60");
  // With a search active the print must be confirmed, and the scripted No cancels it.
  notifier.Script({TMsgAnswer::No});
  EXPECT_FALSE(ConfirmContactListPrint(list));
  EXPECT_EQ(notifier.shown.back().caption, "Tisk");

  TRecordingCanvas canvas;
  // The print follows the list as shown after the "60" search: Novák (602) and Beran (603), not
  // Adam (777).
  PrintContactList(list, canvas);
  const auto* title = canvas.Find("Seznam zákazníků");
  ASSERT_NE(title, nullptr);
  const int titleWidth = canvas.TextWidth("Seznam zákazníků");
  // The title is centred on the 1000-pixel page at x = 500 − width / 2, where the width is 10
  // pixels per byte of the text.
  EXPECT_EQ(title->x, 500 - titleWidth / 2);
  // The phone column is headed "telefon".
  ASSERT_NE(canvas.Find("telefon"), nullptr);
  ASSERT_NE(canvas.Find("Beran"), nullptr);
  ASSERT_NE(canvas.Find("Novák, Jan"), nullptr);
  EXPECT_LT(canvas.Find("Beran")->y, canvas.Find("Novák, Jan")->y);  // in the shown order
  EXPECT_EQ(canvas.Find("Adam"), nullptr);                            // not shown, not printed
}
