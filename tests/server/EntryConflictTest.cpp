// A contact and catalogue entries edited on two seats: the second one is
// told, overwrites nothing and keeps or is shown what it typed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogues/CatalogueEditor.h"
#include "catalogues/Contacts.h"
#include "servicebook/Stores.h"
#include "storage/ServerConnection.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/ServerSeat.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TestServer.h"

namespace {

// The reception's save happens inside the shop's first editor call, so the shop's save finds a
// newer stored contact and calls the editor again with a merged copy. That is why exactly two
// copies are recorded, and why the second one holds both the shop's typed phone and the
// reception's street.
TEST(EntryConflictTest, AContactEditedOnTwoSeatsKeepsBothChanges) {
  const std::string conninfo = FreshTestDatabase();
  ASSERT_FALSE(conninfo.empty());
  TRecordingNotifier notifier;
  TServerSeat reception(conninfo), shop(conninfo);
  // The owner is added at the reception, so the shop has to refresh its stores before it can load
  // the contact by this ID.
  const int32_t id = AddTestOwner(reception.stores, "Dvořák", "dvorak@example.cz", "777 123 456");
  RefreshStores(shop.stores);

  TContactRecord inShop;
  ASSERT_TRUE(LoadContact(shop.stores.customers.get(), id, inShop));
  std::vector<TContactRecord> editors;
  // Each time the callback runs it records a copy of the contact it is handed and returns true to
  // accept the edit.
  const TContactEdit result = EditAndSaveContact(*shop.stores.customers, inShop, [&](TContactRecord& c) {
    editors.push_back(c);
    // Only the first pass types and triggers the competing save. On the second pass the callback
    // just accepts, so the reception saves only once.
    if (editors.size() == 1) {
      // While the shop types, the reception saves the same contact.
      c.phones = "602 000 111";
      // The reception loads its own fresh copy, so its save starts from the current version and is
      // not a conflict on its side.
      TContactRecord atReception;
      EXPECT_TRUE(LoadContact(reception.stores.customers.get(), id, atReception));
      atReception.street = "Husova 5";
      atReception.email = "jiri.dvorak@example.cz";
      EXPECT_TRUE(SaveContact(*reception.stores.customers, atReception));
    }
    return true;
  });
  // The result is Saved, not a conflict, because the seats changed different fields: the shop
  // changed phones, the reception changed street and email.
  EXPECT_EQ(result, TContactEdit::Saved);
  ASSERT_EQ(editors.size(), 2u);
  EXPECT_EQ(editors[1].phones, "602 000 111");     // what the shop typed
  EXPECT_EQ(editors[1].street, "Husova 5");         // what the reception saved
  // Exactly one notice is expected, and it is the merged-contact message.
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{kContactMergedMessage});
  // A new seat reads what the database now holds, not either seat's cached copy.
  TServerSeat third(conninfo);
  TContactRecord stored;
  ASSERT_TRUE(LoadContact(third.stores.customers.get(), id, stored));
  EXPECT_EQ(stored.phones, "602 000 111");
  EXPECT_EQ(stored.street, "Husova 5");
  EXPECT_EQ(stored.email, "jiri.dvorak@example.cz");
}

// The reception builds concern, two makes and a model, and both seats then load them. The
// reception writes first, so the shop's write reports a conflict that names only the entry both
// seats changed.
TEST(EntryConflictTest, CatalogueEntriesChangedOnTwoSeats) {
  using L = TCatalogueLevel;
  const std::string conninfo = FreshTestDatabase();
  ASSERT_FALSE(conninfo.empty());
  TRecordingNotifier notifier;
  TServerSeat reception(conninfo), shop(conninfo);
  int concern, skoda, audi, octavia;
  {
    // The inner block ends the setup editor before the two competing editors are made.
    TCatalogueEditor ed(CatalogueOf(reception.stores));
    ed.Load();
    // AddEntry's result is the handle that SetName, Name and ID take. A child's parent is passed
    // as ID() of the parent's handle, and -1 marks the top level.
    concern = ed.AddEntry(L::Concern, -1);
    ed.SetName(L::Concern, concern, "Volkswagen Group");
    skoda = ed.AddEntry(L::Manufacturer, ed.ID(L::Concern, concern));
    ed.SetName(L::Manufacturer, skoda, "Škoda");
    audi = ed.AddEntry(L::Manufacturer, ed.ID(L::Concern, concern));
    ed.SetName(L::Manufacturer, audi, "Audi");
    octavia = ed.AddEntry(L::Model, ed.ID(L::Manufacturer, skoda));
    ed.SetName(L::Model, octavia, "Octavia");
    ASSERT_TRUE(ed.WriteBack());
  }
  // The shop refreshes so it can see the entries the reception just wrote.
  RefreshStores(shop.stores);
  TCatalogueEditor atReception(CatalogueOf(reception.stores)), inShop(CatalogueOf(shop.stores));
  atReception.Load();
  inShop.Load();
  ASSERT_EQ(inShop.Name(L::Manufacturer, skoda), "Škoda");
  // The reception renames the make and the model and closes first.
  atReception.SetName(L::Manufacturer, skoda, "Škoda Auto");
  atReception.SetName(L::Model, octavia, "Octavia III");
  ASSERT_TRUE(atReception.WriteBack());
  // The reception wrote first, so it gets no notice.
  EXPECT_TRUE(notifier.Texts().empty());
  // The shop renames the same make and another one; the model it left alone.
  inShop.SetName(L::Manufacturer, skoda, "Škodovka");
  inShop.SetCountry(skoda, "CZ");
  inShop.SetName(L::Manufacturer, audi, "Audi AG");
  // WriteBack reports false because the Škoda make conflicts. The stored check below shows the
  // shop's Audi rename was still kept, while the make both seats renamed keeps the reception's
  // name.
  EXPECT_FALSE(inShop.WriteBack());
  ASSERT_EQ(notifier.Texts().size(), 1u);
  const std::string said = notifier.Texts()[0];
  // The notice repeats what the shop typed for the make, with its country. It names neither
  // Octavia, which only the reception changed, nor Audi, which only the shop changed.
  EXPECT_NE(said.find("mezitím změnil jiný uživatel"), std::string::npos) << said;
  EXPECT_NE(said.find("výrobce „Škodovka“ (země CZ)"), std::string::npos) << said;
  EXPECT_EQ(said.find("Octavia"), std::string::npos) << said;  // untouched there: no conflict
  EXPECT_EQ(said.find("Audi"), std::string::npos) << said;
  // A third seat confirms the stored result: the reception's make and model names and the shop's
  // Audi rename.
  TServerSeat third(conninfo);
  TCatalogueEditor stored(CatalogueOf(third.stores));
  stored.Load();
  EXPECT_EQ(stored.Name(L::Manufacturer, skoda), "Škoda Auto");
  EXPECT_EQ(stored.Name(L::Model, octavia), "Octavia III");
  EXPECT_EQ(stored.Name(L::Manufacturer, audi), "Audi AG");
}

}  // namespace
