// A contact edited on two seats: the second one is told and keeps what it
// typed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogues/Contacts.h"
#include "shell/Stores.h"
#include "storage/ServerConnection.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/TestServer.h"

namespace {

struct TSeat {
  explicit TSeat(const std::string& conninfo) {
    TStoreOpenOptions o;
    o.showMessages = false;
    EXPECT_TRUE(OpenServerStores(stores, std::make_shared<TServerConnection>(conninfo), o)) << stores.openFailure;
  }
  TStoreSet stores;
};

TEST(EntryConflictTest, AContactEditedOnTwoSeatsKeepsBothChanges) {
  const std::string conninfo = FreshTestDatabase();
  ASSERT_FALSE(conninfo.empty());
  TRecordingNotifier notifier;
  TSeat reception(conninfo), shop(conninfo);
  const int32_t id = AddTestOwner(reception.stores, "Dvořák", "dvorak@example.cz", "777 123 456");
  RefreshStores(shop.stores);

  TContactRecord inShop;
  ASSERT_TRUE(LoadContact(shop.stores.customers.get(), id, inShop));
  std::vector<TContactRecord> editors;
  const TContactEdit result = EditAndSaveContact(*shop.stores.customers, inShop, [&](TContactRecord& c) {
    editors.push_back(c);
    if (editors.size() == 1) {
      // While the shop types, the reception saves the same contact.
      c.phones = "602 000 111";
      TContactRecord atReception;
      EXPECT_TRUE(LoadContact(reception.stores.customers.get(), id, atReception));
      atReception.street = "Husova 5";
      atReception.email = "jiri.dvorak@example.cz";
      EXPECT_TRUE(SaveContact(*reception.stores.customers, atReception));
    }
    return true;
  });
  EXPECT_EQ(result, TContactEdit::Saved);
  ASSERT_EQ(editors.size(), 2u);
  EXPECT_EQ(editors[1].phones, "602 000 111");     // what the shop typed
  EXPECT_EQ(editors[1].street, "Husova 5");         // what the reception saved
  EXPECT_EQ(notifier.Texts(), std::vector<std::string>{kContactMergedMessage});
  TSeat third(conninfo);
  TContactRecord stored;
  ASSERT_TRUE(LoadContact(third.stores.customers.get(), id, stored));
  EXPECT_EQ(stored.phones, "602 000 111");
  EXPECT_EQ(stored.street, "Husova 5");
  EXPECT_EQ(stored.email, "jiri.dvorak@example.cz");
}

}  // namespace
