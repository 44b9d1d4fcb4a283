#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/ServerStart.h"
#include "storage/ServerConnection.h"
#include "tests/support/TestServer.h"

TEST(ServerStart, TrialSaysWhyAndNeverThePassword) {
  const std::string good = FreshTestDatabase();
  ASSERT_FALSE(good.empty());
  EXPECT_EQ(TryServerConnection(good), "");
  const std::string reason = TryServerConnection(good + " dbname=garvel_nikde password=tajne");
  EXPECT_EQ(reason.rfind("Nelze se připojit k serveru databáze", 0), 0u) << reason;
  EXPECT_NE(reason.find("garvel_nikde"), std::string::npos) << reason;  // says which database
  EXPECT_EQ(reason.find("tajne"), std::string::npos) << reason;
}

// The start asks as long as the server cannot be reached: a retry after the
// cause is gone connects, quitting gives no connection (and nothing runs on).
TEST(ServerStart, RetryConnectsOnceTheServerIsThereAndQuitGivesUp) {
  const std::string base = FreshTestDatabase();
  ASSERT_FALSE(base.empty());
  const std::string later = base + " dbname=garvel_start_later password=tajne";
  std::vector<std::string> asked;
  auto connection = ConnectAtStart([&] { return later; },
                                   [&](const std::string& message) {
                                     asked.push_back(message);
                                     // The database appears while the user reads the message.
                                     TServerConnection admin(TestServerConninfo());
                                     admin.ExecScript("CREATE DATABASE garvel_start_later");
                                     return true;
                                   });
  ASSERT_NE(connection, nullptr);
  EXPECT_TRUE(connection->Ok());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].rfind("Data této datové složky jsou na databázovém serveru, ke kterému se nelze připojit.", 0), 0u);
  EXPECT_NE(asked[0].find("garvel_start_later"), std::string::npos);
  EXPECT_EQ(asked[0].find("tajne"), std::string::npos);

  int questions = 0;
  auto none = ConnectAtStart([&] { return base + " dbname=garvel_nikdy"; },
                             [&](const std::string&) { return ++questions < 3; });
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(questions, 3);  // two retries, then quit
}
