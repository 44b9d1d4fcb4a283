#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "storage/ServerConnection.h"
#include "storage/ServerSchema.h"
#include "storage/ServerTable.h"
#include "storage/SharedLibrary.h"
#include "tests/support/TestServer.h"

namespace {

TEST(ServerConninfo, DisplayLeavesOutThePassword) {
  struct Case {
    const char* conninfo;
    const char* shown;
  } cases[] = {
      {"host=dilna port=5433 dbname=garvel user=prijem password=tajne", "host=dilna port=5433 dbname=garvel user=prijem"},
      {"password='s mezerou' dbname=garvel", "dbname=garvel"},
      {"postgresql://prijem:tajne@dilna:5433/garvel", "host=dilna port=5433 dbname=garvel user=prijem"},
      {"host='/tmp/a b' sslpassword=tajne dbname=x", "host='/tmp/a b' dbname=x"},
  };
  for (const Case& c : cases) {
    const std::string shown = ConninfoForDisplay(c.conninfo);
    EXPECT_EQ(shown, c.shown) << c.conninfo;
    EXPECT_EQ(shown.find("tajne"), std::string::npos);
  }
}

TEST(ServerConninfo, PasswordIsFoundInEitherForm) {
  EXPECT_EQ(ConninfoPassword("host=dilna password='a\\'b c' dbname=garvel"), "a'b c");
  EXPECT_EQ(ConninfoPassword("postgresql://prijem:taj%40ne@dilna/garvel"), "taj@ne");
  EXPECT_EQ(ConninfoPassword("host=dilna dbname=garvel"), "");
  EXPECT_THROW(ConninfoPassword("host='x"), EServerError);
}

TEST(ServerConninfo, MalformedTextIsRefusedWithoutEchoingIt) {
  for (const char* bad : {"host='neuzavřeno password=tajne", "nesmysl=1 password=tajne", "postgresql://a:tajne@[x",
                          "password tajne", "postgresql://a:ta%zzjne@x/d", "garvel"}) {
    try {
      ConninfoForDisplay(bad);
      ADD_FAILURE() << bad;
    } catch (const EServerError& e) {
      EXPECT_EQ(e.Kind(), EServerError::TKind::BadSettings) << bad;
      EXPECT_NE(std::string(e.what()).find("Neplatné údaje o připojení"), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("tajne"), std::string::npos) << e.what();
    }
  }
}

TEST(ServerConnection, UnreachableServerGivesCzechReasonWithoutPassword) {
  try {
    TServerConnection c("host=/nonexistent/garvel-socket port=5432 dbname=garvel user=x password=tajne");
    ADD_FAILURE() << "connected";
  } catch (const EServerError& e) {
    const std::string what = e.what();
    EXPECT_TRUE(e.ConnectionLost());
    EXPECT_EQ(what.rfind("Nelze se připojit k serveru databáze (host=/nonexistent/garvel-socket port=5432", 0), 0u)
        << what;
    EXPECT_EQ(what.find("tajne"), std::string::npos) << what;
    // The Czech reason first, libpq's lines joined without its tabs.
    EXPECT_NE(what.find(": server neběží nebo nepřijímá připojení (connection to server on socket"), std::string::npos)
        << what;
    EXPECT_EQ(what.find_first_of("\t\n"), std::string::npos) << what;
  }
}

TEST(ServerConnection, LibpqsTextsBecomeOneCleanLineAfterTheCzechReason) {
  struct TCase {
    const char* libpq;
    const char* reason;  // what the result starts with
    const char* detail;  // what follows in parentheses ("" for nothing)
  };
  // As libpq 15 gives them under cs_CZ.UTF-8 (its translation is partial)
  // and in English.
  const TCase cases[] = {
      {"connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: Adresář nebo soubor neexistuje\n"
       "\tIs the server running locally and accepting connections on that socket?\n",
       "server neběží nebo nepřijímá připojení",
       "connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: Adresář nebo soubor neexistuje. Is the "
       "server running locally and accepting connections on that socket?"},
      {"connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n"
       "\tIs the server running on that host and accepting TCP/IP connections?\n",
       "server neběží nebo nepřijímá připojení",
       "connection to server at \"127.0.0.1\", port 1 failed: Connection refused. Is the server running on that "
       "host and accepting TCP/IP connections?"},
      {"nemohu přeložit jméno hostitele \"dilna.invalid\" na adresu: Neznámé jméno nebo služba\n",
       "počítač se serverem nebyl nalezen; zkontrolujte jeho název",
       "nemohu přeložit jméno hostitele \"dilna.invalid\" na adresu: Neznámé jméno nebo služba"},
      {"could not translate host name \"dilna\" to address: Name or service not known\n",
       "počítač se serverem nebyl nalezen; zkontrolujte jeho název",
       "could not translate host name \"dilna\" to address: Name or service not known"},
      {"connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  password authentication failed for user "
       "\"garvel\"\n",
       "server odmítl přihlášení; zkontrolujte jméno uživatele a heslo",
       "connection to server at \"10.0.0.5\", port 5432 failed: password authentication failed for user \"garvel\""},
      {"connection to server at \"10.0.0.5\", port 5432 failed: fe_sendauth: no password supplied\n",
       "server odmítl přihlášení; zkontrolujte jméno uživatele a heslo",
       "connection to server at \"10.0.0.5\", port 5432 failed: fe_sendauth: no password supplied"},
      {"connection to server on socket \"/tmp/pg/.s.PGSQL.5432\" failed: FATAL:  database \"dilna\" does not exist\n",
       "databáze na serveru neexistuje",
       "connection to server on socket \"/tmp/pg/.s.PGSQL.5432\" failed: database \"dilna\" does not exist"},
      {"connection to server on socket \"/tmp/pg/.s.PGSQL.5432\" failed: FATAL:  role \"novak\" does not exist\n",
       "uživatel na serveru neexistuje",
       "connection to server on socket \"/tmp/pg/.s.PGSQL.5432\" failed: role \"novak\" does not exist"},
      {"connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", "
       "user \"garvel\", database \"garvel\", no encryption\n",
       "server toto připojení nepovoluje (nastavení pg_hba.conf na serveru)",
       "connection to server at \"10.0.0.5\", port 5432 failed: no pg_hba.conf entry for host \"10.0.0.9\", user "
       "\"garvel\", database \"garvel\", no encryption"},
      {"connection to server at \"10.0.0.5\", port 5432 failed: časový limit (timeout) uběhl\n",
       "server neodpověděl včas", "connection to server at \"10.0.0.5\", port 5432 failed: časový limit (timeout) uběhl"},
      {"server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally\n"
       "\tbefore or while processing the request.\n",
       "spojení se serverem se přerušilo",
       "server closed the connection unexpectedly. This probably means the server terminated abnormally before or "
       "while processing the request."},
      {"connection to server at \"srv\" (10.0.0.5), port 5432 failed: FATAL:  sorry, too many clients already\n",
       "server nepřijímá další připojení, je jich otevřeno příliš mnoho",
       "connection to server at \"srv\" (10.0.0.5), port 5432 failed: sorry, too many clients already"},
      {"connection to server at \"srv\" (10.0.0.5), port 5432 failed: FATAL:  the database system is starting up\n",
       "server se právě spouští nebo zastavuje; zkuste to za chvíli",
       "connection to server at \"srv\" (10.0.0.5), port 5432 failed: the database system is starting up"},
      {"could not connect: something nobody has seen\r\n", "could not connect: something nobody has seen", ""},
      {"", "neznámá příčina", ""},
      {" \n\t\n", "neznámá příčina", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.libpq);
    const std::string expected = *c.detail ? std::string(c.reason) + " (" + c.detail + ")" : c.reason;
    EXPECT_EQ(ServerFailureReason(c.libpq, "tajne"), expected);
  }
  // Several hosts tried: one line, every attempt kept.
  const std::string both = ServerFailureReason(
      "connection to server at \"a\" (10.0.0.1), port 5432 failed: Connection refused\n"
      "\tIs the server running on that host and accepting TCP/IP connections?\n"
      "connection to server at \"b\" (10.0.0.2), port 5432 failed: timeout expired\n",
      "");
  EXPECT_EQ(both.find_first_of("\t\n"), std::string::npos) << both;
  EXPECT_NE(both.find("connections? connection to server at \"b\""), std::string::npos) << both;
  // A text quoting the password is left out; the Czech reason stays.
  EXPECT_EQ(ServerFailureReason("connection to server at \"x\", port 5432 failed: FATAL:  password authentication "
                                "failed for user \"Tajne.Heslo 1\"\n",
                                "Tajne.Heslo 1"),
            "server odmítl přihlášení; zkontrolujte jméno uživatele a heslo");
  EXPECT_EQ(ServerFailureReason("odd: Tajne.Heslo 1\n", "Tajne.Heslo 1"), "neznámá příčina");
}

TEST(ServerConnection, WithoutLibpqTheConnectionFailsWithAReason) {
  TMissingLibrariesForTests missing({"libpq.so.5"});
  try {
    TServerConnection c("host=/tmp dbname=garvel");
    ADD_FAILURE() << "connected";
  } catch (const EServerError& e) {
    EXPECT_TRUE(e.ConnectionLost());
    EXPECT_NE(std::string(e.what()).find("libpq"), std::string::npos) << e.what();
  }
}

class ServerTest : public testing::Test {
 protected:
  void SetUp() override {
    conninfo_ = FreshTestDatabase();
    ASSERT_FALSE(conninfo_.empty());
  }
  std::string conninfo_;
};

TEST_F(ServerTest, ParametersTravelAsDataInBothDirections) {
  TServerConnection c(conninfo_);
  c.ExecScript("CREATE TABLE t (k integer, b bytea, s text)");
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  const std::string hostile = "x'); DROP TABLE t; --";
  c.Exec("INSERT INTO t VALUES ($1, $2, $3)",
         {TServerParam::Int(-2147483647 - 1), TServerParam::Bytes(bytes), TServerParam::Text(hostile)});
  c.Exec("INSERT INTO t VALUES ($1, $2, $3)",
         {TServerParam::Int(7), TServerParam::Bytes(""), TServerParam::Text("Žluťoučký kůň")});
  c.Exec("INSERT INTO t VALUES ($1, $2, $3)", {TServerParam::Int(8), TServerParam::Null(), TServerParam::Null()});
  TServerResult r = c.Exec("SELECT k, b, s, k::bigint * 3 FROM t ORDER BY k");
  ASSERT_EQ(r.Rows(), 3);
  EXPECT_EQ(r.Int(0, 0), -2147483647 - 1);
  EXPECT_EQ(r.Bytes(0, 1), bytes);
  EXPECT_EQ(r.Text(0, 2), hostile);
  EXPECT_EQ(r.Bytes(1, 1), "");
  EXPECT_FALSE(r.IsNull(1, 1));
  EXPECT_EQ(r.Text(1, 2), "Žluťoučký kůň");
  EXPECT_TRUE(r.IsNull(2, 1));
  EXPECT_EQ(r.Int64(0, 3), -3 * 2147483648LL);
  EXPECT_THROW(r.Int(0, 3), EServerError);  // out of int32 range
  EXPECT_THROW(r.Int(0, 2), EServerError);  // text is no number
  EXPECT_EQ(c.Exec("UPDATE t SET k = k + 1 WHERE k > 0").Affected(), 2);
}

TEST_F(ServerTest, ServerErrorsCarryTheReason) {
  TServerConnection c(conninfo_);
  try {
    c.Exec("SELECT * FROM neexistuje");
    ADD_FAILURE();
  } catch (const EServerError& e) {
    EXPECT_EQ(e.SqlState(), "42P01");
    EXPECT_FALSE(e.ConnectionLost());
    EXPECT_NE(std::string(e.what()).find("neexistuje"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(c.Ok());  // usable after a failed statement
  EXPECT_EQ(c.Exec("SELECT 1").Int(0, 0), 1);
}

TEST_F(ServerTest, TransactionIsUndoneUnlessCommittedAndNestedGuardsJoin) {
  TServerConnection c(conninfo_);
  c.ExecScript("CREATE TABLE t (k integer)");
  auto count = [&] { return c.Exec("SELECT count(*) FROM t").Int(0, 0); };
  try {
    TServerTransaction t(c);
    c.Exec("INSERT INTO t VALUES (1)");
    throw std::runtime_error("unwind");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(count(), 0);
  EXPECT_FALSE(c.InTransaction());
  {
    // An inner part that gives up undoes the whole.
    TServerTransaction outer(c);
    c.Exec("INSERT INTO t VALUES (2)");
    { TServerTransaction inner(c); c.Exec("INSERT INTO t VALUES (3)"); }
    EXPECT_THROW(outer.Commit(), EServerError);
  }
  EXPECT_EQ(count(), 0);
  {
    // A failing statement inside: the commit refuses, nothing is written.
    TServerTransaction t(c);
    c.Exec("INSERT INTO t VALUES (4)");
    EXPECT_THROW(c.Exec("SELECT 1/0"), EServerError);
    EXPECT_THROW(t.Commit(), EServerError);
  }
  EXPECT_EQ(count(), 0);
  {
    TServerTransaction outer(c);
    c.Exec("INSERT INTO t VALUES (5)");
    {
      TServerTransaction inner(c);
      EXPECT_FALSE(inner.Outermost());
      c.Exec("INSERT INTO t VALUES (6)");
      inner.Commit();
    }
    TServerConnection other(conninfo_);
    EXPECT_EQ(other.Exec("SELECT count(*) FROM t").Int(0, 0), 0);  // not before the outer commit
    outer.Commit();
  }
  EXPECT_EQ(count(), 2);
}

TEST_F(ServerTest, NotificationsReachOtherConnectionsAfterCommitOnly) {
  TServerConnection listener(conninfo_);
  TServerConnection sender(conninfo_);
  listener.Listen(kNotifyChannel);
  sender.Listen(kNotifyChannel);
  {
    TServerTransaction t(sender);
    sender.Notify(kNotifyChannel, "REC 42");
    EXPECT_FALSE(listener.WaitForInput(200));
    EXPECT_TRUE(listener.TakeNotifications().empty());
    t.Commit();
  }
  ASSERT_TRUE(listener.WaitForInput(5000));
  std::vector<TServerNotification> got = listener.TakeNotifications();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].channel, kNotifyChannel);
  EXPECT_EQ(got[0].payload, "REC 42");
  EXPECT_EQ(got[0].senderPid, sender.BackendPid());
  // The sender does not hear itself.
  sender.WaitForInput(200);
  EXPECT_TRUE(sender.TakeNotifications().empty());
  // A rolled-back transaction announces nothing.
  { TServerTransaction t(sender); sender.Notify(kNotifyChannel, "CAR 1"); }
  EXPECT_FALSE(listener.WaitForInput(200));
  // Told twice in one transaction: heard once; told again in the next ones
  // (also after the rolled-back one): heard again.
  for (int round = 0; round < 2; ++round) {
    TServerTransaction t(sender);
    sender.Notify(kNotifyChannel, "CAR 1");
    sender.Notify(kNotifyChannel, "CAR 1");
    t.Commit();
    std::vector<TServerNotification> heard;
    for (int waited = 0; waited < 50 && heard.empty(); ++waited)
      if (listener.WaitForInput(100)) heard = listener.TakeNotifications();
    listener.WaitForInput(200);
    for (const TServerNotification& n : listener.TakeNotifications()) heard.push_back(n);
    ASSERT_EQ(heard.size(), 1u) << round;
    EXPECT_EQ(heard[0].payload, "CAR 1");
  }
}

TEST_F(ServerTest, EveryTransactionTakesTheWritersLockItself) {
  TServerConnection seat(conninfo_);
  TServerConnection admin(conninfo_);
  auto held = [&] {
    return admin
        .Exec("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND pid = $1",
              {TServerParam::Int(seat.BackendPid())})
        .Int64(0, 0);
  };
  {
    TServerTransaction t(seat);
    LockServerForWriting(seat);
    EXPECT_TRUE(seat.HoldsWriteLock());
    t.Commit();
  }
  EXPECT_FALSE(seat.HoldsWriteLock());
  EXPECT_EQ(held(), 0);
  {
    TServerTransaction t(seat);
    EXPECT_FALSE(seat.HoldsWriteLock());
    LockServerForWriting(seat);
    {
      TServerTransaction inner(seat);
      LockServerForWriting(seat);  // held already
      inner.Commit();
    }
    EXPECT_EQ(held(), 1);
  }
  EXPECT_EQ(held(), 0);
}

TEST_F(ServerTest, LostConnectionIsToldAndReconnectListensAgain) {
  TServerConnection seat(conninfo_);
  TServerConnection admin(conninfo_);
  seat.Listen(kNotifyChannel);
  admin.Exec("SELECT pg_terminate_backend($1)", {TServerParam::Int(seat.BackendPid())});
  try {
    seat.Exec("SELECT 1");
    ADD_FAILURE();
  } catch (const EServerError& e) {
    EXPECT_TRUE(e.ConnectionLost()) << e.what();
    EXPECT_NE(std::string(e.what()).find("přerušeno"), std::string::npos) << e.what();
  }
  seat.Reconnect();
  EXPECT_EQ(seat.Exec("SELECT 2").Int(0, 0), 2);
  admin.Notify(kNotifyChannel, "CUS -1");
  ASSERT_TRUE(seat.WaitForInput(5000));
  std::vector<TServerNotification> got = seat.TakeNotifications();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].payload, "CUS -1");
}

TEST_F(ServerTest, SchemaIsMadeOnceAndItsFormatChecked) {
  TServerConnection c(conninfo_);
  EXPECT_TRUE(ServerDatabaseEmpty(c));
  // Several seats starting at once on an empty database.
  std::vector<std::thread> seats;
  std::vector<std::string> errors(4);
  for (size_t i = 0; i < errors.size(); ++i)
    seats.emplace_back([&, i] {
      try {
        TServerConnection s(conninfo_);
        EnsureServerSchema(s);
      } catch (const std::exception& e) {
        errors[i] = e.what();
      }
    });
  for (std::thread& t : seats) t.join();
  for (const std::string& e : errors) EXPECT_EQ(e, "");
  EXPECT_EQ(c.Exec("SELECT value FROM garvel_meta WHERE key = 'format'").Text(0, 0), kServerFormat);
  EXPECT_TRUE(ServerDatabaseEmpty(c));
  c.Exec("INSERT INTO garvel_blobs (tbl, id, data) VALUES ('REC', 1, '\\x00')");
  EXPECT_FALSE(ServerDatabaseEmpty(c));
  c.Exec("UPDATE garvel_meta SET value = '99' WHERE key = 'format'");
  try {
    EnsureServerSchema(c);
    ADD_FAILURE();
  } catch (const EServerError& e) {
    EXPECT_NE(std::string(e.what()).find("neznámý formát \"99\""), std::string::npos) << e.what();
  }
}

}  // namespace
