/*
 * Starts one private PostgreSQL cluster per test process on the first call to TestServerConninfo,
 * through a function-local static TTestCluster. Its constructor runs initdb and postgres in a
 * temporary folder and polls until the server answers; its destructor stops the server at normal
 * exit and removes the folder. A forked watcher holds the read end of a pipe and does the same
 * cleanup if this process dies without running destructors. FreshTestDatabase connects to the
 * cluster's maintenance database, creates a numbered database and returns a connection text for
 * it. Start-up failures become ADD_FAILURE with the server log appended.
 */
#include "tests/support/TestServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "storage/NumberText.h"
#include "storage/PqLibrary.h"
#include "storage/ServerConnection.h"
#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

// The postmaster's process ID from its lock file, 0 when there is none.
pid_t PostmasterPid(const std::string& dataDir) {
  // A missing file, an unreadable first token or a value of 0 or 1 all give 0, so the callers'
  // kill() never targets the whole process group (0) or init (1).
  std::ifstream in(dataDir + "/postmaster.pid");
  long pid = 0;
  if (!(in >> pid) || pid <= 1) return 0;
  return static_cast<pid_t>(pid);
}

class TTestCluster {
 public:
  TTestCluster() { Start(); }
  ~TTestCluster() { Stop(); }

  bool Ok() const { return ok_; }
  const std::string& Conninfo() const { return conninfo_; }
  const std::string& Folder() const { return dir_; }

 private:
  // When running as root, initdb and postgres run as nobody through runuser; Start has already
  // given the folder to nobody, so this is only valid after that chown.
  std::vector<std::string> AsServerUser(std::vector<std::string> argv) const {
    if (!asRoot_) return argv;
    argv.insert(argv.begin(), {"runuser", "-u", "nobody", "--"});
    return argv;
  }

  // Reads server.log from the folder, which is empty before postgres has been started; ok_ stays
  // false, so TestServerConninfo returns an empty text.
  void Fail(const std::string& what) {
    std::string log;
    std::ifstream in(dir_ + "server.log");
    log.assign(std::istreambuf_iterator<char>(in), {});
    ADD_FAILURE() << "The test server could not be started: " << what << "\n" << log;
  }

  void Start() {
    const std::string bin = ServerProgramFolder();
    if (bin.empty()) return Fail("no PostgreSQL server programs (scripts/install-deps.sh installs them)");
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/garvel-pg-XXXXXX";
    // mkdtemp replaces the XXXXXX in the string itself, so pattern becomes the real folder name.
    if (!::mkdtemp(pattern.data())) return Fail("no temporary folder");
    // dir_ keeps a trailing slash for building paths; FreshTestDatabase strips it again for the
    // host.
    dir_ = pattern + "/";
    asRoot_ = ::geteuid() == 0;
    if (asRoot_) {
      const passwd* nobody = ::getpwnam("nobody");
      if (!nobody || ::chown(pattern.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
        return Fail("the folder cannot be given to the user nobody");
    }
    // The watcher starts before initdb, so the folder is removed even if the process dies during
    // initdb.
    StartWatcher();
    const std::string data = dir_ + "data";
    TProgramRun init = RunProgram(AsServerUser({bin + "/initdb", "-D", data, "-U", "garvel", "-A", "trust", "-E",
                                                "UTF8", "--locale=C", "--no-sync"}),
                                  {{"LC_ALL", "C"}, {"LANG", "C"}});
    if (init.status != 0) return Fail("initdb: " + init.output);
    {
      // Only the socket in our own folder: nothing on the network, no
      // clash with another cluster, whatever the port.
      std::ofstream conf(data + "/postgresql.conf", std::ios::app);
      // A fixed port is harmless because the socket lives in this folder and is not shared with
      // any other cluster.
      conf << "listen_addresses = ''\nunix_socket_directories = '" << pattern << "'\nport = 5432\n"
           << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\nmax_connections = 60\n";
    }
    server_ = StartProgram(AsServerUser({bin + "/postgres", "-D", data}), {{"LC_ALL", "C"}, {"LANG", "C"}},
                           dir_ + "server.log");
    if (server_ <= 0) return Fail("postgres could not be started");
    conninfo_ = "host=" + pattern + " port=5432 user=garvel dbname=postgres";
    // Polls every 50 ms, 1200 times (one minute). When Pq() is null, the ping is skipped and only
    // the server's exit or the timeout ends the loop.
    for (int waited = 0; waited < 60000; waited += 50) {
      if (Pq() && Pq()->ping(conninfo_.c_str()) == PQPING_OK) {
        ok_ = true;
        return;
      }
      if (WaitForProgram(server_, 0) >= 0) {
        server_ = -1;
        return Fail("postgres ended");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Fail("postgres did not answer within a minute");
  }

  // A child that waits for this process to end (its pipe closes then, also
  // on a crash or a kill) and then stops the server and removes the folder,
  // if that was not done already.
  void StartWatcher() {
    int fds[2];
    // O_CLOEXEC keeps initdb and postgres from inheriting the write end; if they held it, the
    // watcher would see no end of file while they lived.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    const std::string dir = dir_;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[1]);
      ::setsid();  // not in the test's process group: a kill of the group must not take it too
      // read returns 0 only once every write end is closed, which happens when this process exits
      // or is killed.
      char byte;
      while (::read(fds[0], &byte, 1) != 0) {
      }
      // SIGQUIT is an immediate shutdown; the postmaster then gets up to 100 × 50 ms = 5 s to go
      // before its folder is removed.
      if (const pid_t pm = PostmasterPid(dir + "data"); pm > 0) {
        ::kill(pm, SIGQUIT);
        for (int i = 0; i < 100 && ::kill(pm, 0) == 0; ++i) ::usleep(50000);
      }
      std::error_code ec;
      fs::remove_all(dir, ec);
      ::_exit(0);
    }
    ::close(fds[0]);
    // If the fork fails, the write end is closed and cleanup rests on Stop alone.
    watcherPipe_ = pid > 0 ? fds[1] : -1;
    if (pid <= 0) ::close(fds[1]);
    watcher_ = pid;
  }

  // The folder is removed before the pipe closes, so the watcher finds no lock file and has
  // nothing left to do; waitpid then reaps it.
  void Stop() {
    if (server_ > 0) {
      // Fast shutdown of the postmaster itself (the process we started may
      // be runuser in between).
      if (const pid_t pm = PostmasterPid(dir_ + "data"); pm > 0) ::kill(pm, SIGINT);
      if (WaitForProgram(server_, 30000) < 0) {
        if (const pid_t pm = PostmasterPid(dir_ + "data"); pm > 0) ::kill(pm, SIGKILL);
        StopProgram(server_);
      }
    }
    if (!dir_.empty()) {
      std::error_code ec;
      fs::remove_all(dir_, ec);
    }
    if (watcherPipe_ >= 0) ::close(watcherPipe_);
    if (watcher_ > 0) ::waitpid(watcher_, nullptr, 0);
  }

  std::string dir_;
  std::string conninfo_;
  bool asRoot_ = false;
  bool ok_ = false;
  pid_t server_ = -1;
  pid_t watcher_ = -1;
  int watcherPipe_ = -1;
};

TTestCluster& Cluster() {
  static TTestCluster cluster;
  return cluster;
}

}  // namespace

// Only subfolders that hold both bin/initdb and bin/postgres count. They are sorted by the number
// of their name, so "9", "13", "16" gives 16, where a text sort would pick "9". A missing
// /usr/lib/postgresql sets ec, yields no entries and returns "".
std::string ServerProgramFolder() {
  // Debian keeps each major version's programs apart; the newest wins.
  std::vector<std::string> found;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (fs::exists(e.path() / "bin" / "initdb") && fs::exists(e.path() / "bin" / "postgres"))
      found.push_back(e.path().filename().string());
  if (found.empty()) return "";
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return std::atoi(a.c_str()) < std::atoi(b.c_str());
  });
  return "/usr/lib/postgresql/" + found.back() + "/bin";
}

const std::string& TestServerConninfo() {
  // Static, so the returned reference stays valid after a failed start.
  static const std::string none;
  TTestCluster& c = Cluster();
  return c.Ok() ? c.Conninfo() : none;
}

// Returns "" when the cluster did not start. The counter starts at 1 and makes each name unique
// within this process. The host is the folder without its slash, as in the cluster's own conninfo.
std::string FreshTestDatabase() {
  static int counter = 0;
  if (TestServerConninfo().empty()) return "";
  TServerConnection admin(TestServerConninfo());
  const std::string name = "garvel_test_" + DotInteger(++counter);
  admin.ExecScript("CREATE DATABASE " + name);
  return "host=" + Cluster().Folder().substr(0, Cluster().Folder().size() - 1) + " port=5432 user=garvel dbname=" +
         name;
}
