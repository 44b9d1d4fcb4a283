/*
 * Checks document and sequence numbering when a database server issues numbers alongside the files
 * already in the shared folder. Before each test the fixture creates a fresh database, ensures its
 * schema and makes the invoice folder; after each test it resets the number server to null. The
 * tests mix folder files with server numbers, fork two processes that draw numbers at the same
 * time, and show that a rolled-back transaction releases its number.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "documents/DocumentStore.h"
#include "storage/ServerCounters.h"
#include "storage/ServerSchema.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/TestServer.h"

namespace {

class ServerNumbersTest : public TDocumentTest {
 protected:
  void SetUp() override {
    TDocumentTest::SetUp();
    // An empty connection text means no test database could be made, and the next line stops the
    // test.
    conninfo_ = FreshTestDatabase();
    ASSERT_FALSE(conninfo_.empty());
    TServerConnection c(conninfo_);
    EnsureServerSchema(c);
    // Tests write invoice files into this folder, so it must exist first.
    std::filesystem::create_directories(Dir() + "invoice");
  }
  void TearDown() override {
    // The number server is set through a free function, so it is cleared here rather than left
    // pointing at this test's database.
    SetDocumentNumberServer(nullptr);
    TDocumentTest::TearDown();
  }
  std::string conninfo_;
};

TEST_F(ServerNumbersTest, NumbersFollowTheSharedFolderAndTheServer) {
  WriteFileBytes(Dir() + "invoice/20260017.html", "x");
  SetDocumentNumberServer(std::make_shared<TServerConnection>(conninfo_));
  // The highest number known is 20260017, from the file, so the next is 20260018.
  EXPECT_EQ(NextDocumentNumber("invoice", 2026), "20260018");
  // Issued, so not again, although no file has it yet.
  EXPECT_EQ(NextDocumentNumber("invoice", 2026), "20260019");
  // A document stored in the folder by other means raises the floor.
  WriteFileBytes(Dir() + "invoice/20260050.html", "x");
  // The file's 20260050 is above the server's last issued 20260019, so the floor wins and 20260051
  // follows.
  EXPECT_EQ(NextDocumentNumber("invoice", 2026), "20260051");
  // Each year and each folder counts on its own.
  EXPECT_EQ(NextDocumentNumber("invoice", 2027), "20270001");
  // Sequence numbers carry no year prefix and start at 1 for each name.
  EXPECT_EQ(NextSequenceNumber("contracts"), "1");
  EXPECT_EQ(NextSequenceNumber("contracts"), "2");
  EXPECT_EQ(NextSequenceNumber("receipts"), "1");
}

TEST_F(ServerNumbersTest, TwoProcessesIssuingAtOnceNeverGetOneNumberTwice) {
  // Children send their numbers back through out; go is a start gate that opens when the parent
  // closes its write end.
  int out[2], go[2];
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(go), 0);
  constexpr int kEach = 40;
  std::vector<pid_t> seats;
  for (int seat = 0; seat < 2; ++seat) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(out[0]);
      ::close(go[1]);
      // Child exit codes: 0 ok, 3 exception, 4 gate not closed as expected, 5 short write.
      int code = 0;
      try {
        // Each child makes its own connection after the fork.
        SetDocumentNumberServer(std::make_shared<TServerConnection>(conninfo_));
        char byte;
        // read returns 0 only at end of file, which happens once the parent closes go[1]; a byte
        // or an error means the gate misbehaved.
        if (::read(go[0], &byte, 1) != 0) ::_exit(4);
        for (int i = 0; i < kEach; ++i) {
          const std::string line = NextDocumentNumber("invoice", 2026) + "\n";
          if (::write(out[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) code = 5;
        }
        SetDocumentNumberServer(nullptr);
      } catch (...) {
        code = 3;
      }
      ::_exit(code);
    }
    seats.push_back(pid);
  }
  ::close(out[1]);
  ::close(go[0]);
  ::usleep(300000);
  ::close(go[1]);  // both start now
  std::string all;
  char buffer[4096];
  // End of file arrives only after both children exit, and only because the parent closed its own
  // out[1] above.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  for (pid_t p : seats) {
    int status = 0;
    ::waitpid(p, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::set<std::string> numbers;
  size_t lines = 0;
  // Splits the output on newlines; a number seen twice fails insert().
  for (size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1) {
    ++lines;
    EXPECT_TRUE(numbers.insert(all.substr(at, end - at)).second) << all.substr(at, end - at);
  }
  // 80 distinct eight-digit strings lying between 20260001 and 20260080 must be exactly that run,
  // with no gaps.
  EXPECT_EQ(lines, 2u * kEach);
  EXPECT_EQ(*numbers.begin(), "20260001");
  EXPECT_EQ(*numbers.rbegin(), "20260080");
}

TEST_F(ServerNumbersTest, ARolledBackTransactionGivesItsNumberBack) {
  TServerConnection c(conninfo_);
  // The result is one above the larger of the counter and the floor: here the counter is 0 and the
  // floor 0, giving 1.
  EXPECT_EQ(IssueServerNumber(c, "k", 0), 1);
  {
    // The transaction is destroyed without Commit, so drawing 2 is undone.
    TServerTransaction t(c);
    EXPECT_EQ(IssueServerNumber(c, "k", 0), 2);
  }
  EXPECT_EQ(IssueServerNumber(c, "k", 0), 2);
  // The counter is back at 1 but the floor 9 is higher, so 10 is issued.
  EXPECT_EQ(IssueServerNumber(c, "k", 9), 10);
}

}  // namespace
