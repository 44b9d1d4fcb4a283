#pragma once
// A seat of the server tests: its own connection and its own stores on the
// test cluster, as each copy of the program has.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "servicebook/Stores.h"
#include "storage/ServerConnection.h"

// Opening options for tests: nobody is there to answer a message box.
inline TStoreOpenOptions QuietOpening(const std::string& userName = "") {
  TStoreOpenOptions o;
  o.showMessages = false;
  if (!userName.empty()) o.userName = userName;
  return o;
}

struct TServerSeat {
  explicit TServerSeat(const std::string& conninfo) : connection(std::make_shared<TServerConnection>(conninfo)) {
    EXPECT_TRUE(OpenServerStores(stores, connection, QuietOpening())) << stores.openFailure;
  }
  std::shared_ptr<TServerConnection> connection;
  TStoreSet stores;
};
