/*
 * Runs external programs through posix_spawn, without a shell. A TSpawnedProgram owns one child:
 * Start spawns it with standard input from /dev/null and both output streams sent into an
 * anonymous temporary file. Poll, Wait or Terminate reap the child, and Result reads its status
 * and the tail of that file. StartProgram chains these steps, and the destructor stops any child
 * still running. The process-wide runner is an atomic pointer that falls back to a static blocking
 * runner.
 */
#include "documents/ProgramRunner.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "storage/FileOps.h"
#include "storage/Notifier.h"

extern char** environ;

namespace {

// At most this many trailing bytes of output are read back, so a chatty program cannot grow the
// result.
constexpr off_t kOutputKept = 8192;

TBlockingProgramRunner g_blockingRunner;
std::atomic<IProgramRunner*> g_runner{nullptr};

int OpenOutputFile() {
  std::string pattern = HostTempFolder() + "garvel-run-XXXXXX";
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  // The name is removed at once. O_CLOEXEC keeps the file out of other children, while dup2 in the
  // child gives a copy without that flag.
  if (fd >= 0) unlink(pattern.c_str());  // lives as long as the descriptor
  return fd;
}

}  // namespace

TSpawnedProgram::~TSpawnedProgram() {
  if (Running()) Terminate();
  if (outputFd_ >= 0) close(outputFd_);
}

bool TSpawnedProgram::Start(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& folder, const std::vector<std::string>& environment) {
  if (program.empty() || pid_ > 0) return false;
  // When no file can be made (-1), the program still runs but its output is not captured.
  outputFd_ = OpenOutputFile();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  auto nameOf = [](const char* entry) {
    const char* eq = std::strchr(entry, '=');
    return std::string(entry, eq ? static_cast<size_t>(eq - entry) : std::strlen(entry));
  };
  // Inherited variables whose name also appears in `environment` are dropped, and the extras are
  // appended. With "LANG=cs_CZ" inherited and {"LANG=C"} given, the child sees only LANG=C.
  for (char** e = environ; e && *e; ++e) {
    const std::string name = nameOf(*e);
    bool replaced = false;
    for (const std::string& extra : environment) replaced = replaced || nameOf(extra.c_str()) == name;
    if (!replaced) envp.push_back(*e);
  }
  for (const std::string& extra : environment) envp.push_back(const_cast<char*>(extra.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is /dev/null, so a program asking for input gets end of file instead of
  // waiting.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outputFd_ >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outputFd_, 1);
    posix_spawn_file_actions_adddup2(&actions, outputFd_, 2);
  }
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  // A name without "/" is searched on PATH by posix_spawnp.
  int rc = program.find('/') == std::string::npos
               ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data())
               : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  pid_ = pid;
  started_ = true;
  ended_ = false;
  return true;
}

bool TSpawnedProgram::Poll() {
  if (pid_ <= 0 || ended_) return true;
  pid_t r = waitpid(pid_, &status_, WNOHANG);
  // EINTR leaves the program running for the next call; any other error also counts as the end, so
  // waiting loops stop.
  if (r == pid_ || (r < 0 && errno != EINTR)) ended_ = true;
  return ended_;
}

void TSpawnedProgram::Wait() {
  while (pid_ > 0 && !ended_) {
    pid_t r = waitpid(pid_, &status_, 0);
    if (r == pid_ || (r < 0 && errno != EINTR)) ended_ = true;
  }
}

void TSpawnedProgram::Terminate() {
  if (!Running()) return;
  kill(pid_, SIGTERM);
  // Up to 20 polls 50 ms apart, about one second, before SIGKILL.
  for (int i = 0; i < 20 && !Poll(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!ended_) {
    kill(pid_, SIGKILL);
    Wait();
  }
}

void TSpawnedProgram::Detach() {
  if (!Running()) return;
  pid_t pid = pid_;
  // The thread reaps the child so it leaves no zombie. pid_ is then cleared, so the destructor no
  // longer stops it.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  pid_ = -1;
}

TProgramRun TSpawnedProgram::Result() const {
  TProgramRun run;
  run.started = started_;
  run.ended = ended_;
  // A program ended by a signal, or not ended, keeps exitCode -1.
  if (run.ended && WIFEXITED(status_)) run.exitCode = WEXITSTATUS(status_);
  if (outputFd_ >= 0) {
    off_t size = lseek(outputFd_, 0, SEEK_END);
    // With 20000 bytes written, reading starts at 11808 and returns the last 8192. pread leaves
    // the file offset alone.
    off_t from = size > kOutputKept ? size - kOutputKept : 0;
    if (size > 0) {
      run.output.resize(static_cast<size_t>(size - from));
      ssize_t got = pread(outputFd_, run.output.data(), run.output.size(), from);
      run.output.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
  }
  return run;
}

TProgramRun StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder, bool wait,
                         const std::function<void(TSpawnedProgram& program)>& waitFor) {
  TSpawnedProgram p;
  if (!p.Start(program, arguments, folder)) return TProgramRun{};
  if (!wait) {
    p.Detach();
    TProgramRun run;
    run.started = true;
    return run;
  }
  waitFor(p);
  return p.Result();  // a program still running is stopped when `p` goes
}

TProgramRun TBlockingProgramRunner::Run(const std::string& program, const std::vector<std::string>& arguments,
                                        const std::string& folder, bool wait) {
  return StartProgram(program, arguments, folder, wait, [](TSpawnedProgram& p) { p.Wait(); });
}

IProgramRunner& GetProgramRunner() {
  IProgramRunner* r = g_runner.load();
  // With no runner set, the static blocking runner is used.
  return r ? *r : g_blockingRunner;
}

void SetProgramRunner(IProgramRunner* runner) { g_runner.store(runner); }

TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait,
                       const std::string& folder) {
  TProgramRun run = GetProgramRunner().Run(program, arguments, folder, wait);
  if (!run.started) ShowMessage("Chyba", "Chyba při spouštění externího programu! (" + program + ")", TMsgIcon::Error);
  return run;
}
