#pragma once
// Runs the built garvelctl with its output (standard output and errors
// together) and exit status, for tests of the command-line tool. The program
// is started with an argument vector, no shell in between: what a test
// passes is what the program gets.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

struct TCtlRun {
  int status = -1;
  std::string out;
};

struct TCtlOptions {
  std::vector<std::string> environment;  // "NAME=value", set for this run only
  std::string folder;                    // the working folder; empty: the test's own
  int timeLimitSeconds = 0;              // stopped after it, with status 124; 0: no limit
};

inline TCtlOptions CtlInFolder(const std::string& folder) {
  TCtlOptions options;
  options.folder = folder;
  return options;
}
inline TCtlOptions CtlTimeLimit(int seconds) {
  TCtlOptions options;
  options.timeLimitSeconds = seconds;
  return options;
}
inline TCtlOptions CtlEnvironment(std::vector<std::string> entries) {
  TCtlOptions options;
  options.environment = std::move(entries);
  return options;
}

// Blank-separated words; a word in '…' or "…" may hold blanks (and "" is an
// empty argument). Nothing else is special.
inline std::vector<std::string> CtlWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    std::string word;
    while (i < text.size() && text[i] != ' ') {
      const char c = text[i++];
      if (c == '\'' || c == '"') {
        const size_t end = text.find(c, i);
        const size_t stop = end == std::string::npos ? text.size() : end;
        word += text.substr(i, stop - i);
        i = stop == text.size() ? stop : stop + 1;
      } else {
        word += c;
      }
    }
    words.push_back(word);
  }
  return words;
}

inline TCtlRun RunGarvelctlArgs(const std::vector<std::string>& args, const TCtlOptions& options = {}) {
  const char* bin = std::getenv("GARVEL_TEST_BIN");
  std::vector<std::string> argv = {std::string(bin ? bin : GARVEL_TEST_BIN_DIR) + "/garvelctl"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argvPointers;
  for (std::string& a : argv) argvPointers.push_back(a.data());
  argvPointers.push_back(nullptr);

  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& own : options.environment)
      if (own.substr(0, own.find('=') + 1) == entry.substr(0, entry.find('=') + 1)) replaced = true;
    if (!replaced) environment.push_back(entry);
  }
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  std::vector<char*> environmentPointers;
  for (std::string& e : environment) environmentPointers.push_back(e.data());
  environmentPointers.push_back(nullptr);

  TCtlRun run;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
  pid_t child = -1;
  const int spawned = posix_spawn(&child, argv[0].c_str(), &actions, nullptr, argvPointers.data(),
                                  environmentPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    return run;
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeLimitSeconds);
  bool timedOut = false;
  char buffer[4096];
  for (;;) {
    int wait = -1;
    if (options.timeLimitSeconds > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        timedOut = true;
        ::kill(child, SIGKILL);
        break;
      }
      wait = static_cast<int>(left.count());
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) continue;  // the deadline is checked above
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  run.status = timedOut ? 124 : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The same with the arguments written as words (see CtlWords).
inline TCtlRun RunGarvelctl(const std::string& words, const TCtlOptions& options = {}) {
  return RunGarvelctlArgs(CtlWords(words), options);
}

// How many lines of `text` start with `prefix`.
inline size_t CountLinesStartingWith(const std::string& text, const std::string& prefix) {
  size_t count = 0;
  for (size_t pos = 0; pos < text.size();) {
    if (text.compare(pos, prefix.size(), prefix) == 0) ++count;
    const size_t end = text.find('\n', pos);
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return count;
}
