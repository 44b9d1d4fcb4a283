/*
 * Starts the xdg tools as child processes and waits for them, and keeps a process-wide IDesktop
 * pointer that falls back to a built-in TXdgDesktop while none is installed. OpenDocument, OpenUrl
 * and the default ComposeEmailWithAttachment all go through RunAndWait and report success only on
 * exit status 0.
 */
#include "settings/Desktop.h"

#include <atomic>
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {
TXdgDesktop g_xdgDesktop;
std::atomic<IDesktop*> g_desktop{nullptr};
}  // namespace

int RunAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The argv pointers point into `program` and `arguments`, which outlive the call.
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // Retries when a signal interrupts the wait; any other error gives -1.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal counts as failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool TXdgDesktop::OpenDocument(const std::string& path) { return !path.empty() && RunAndWait("xdg-open", {path}) == 0; }

bool TXdgDesktop::OpenUrl(const std::string& url) { return !url.empty() && RunAndWait("xdg-open", {url}) == 0; }

IDesktop& GetDesktop() {
  IDesktop* d = g_desktop.load();
  return d ? *d : g_xdgDesktop;
}

void SetDesktop(IDesktop* desktop) { g_desktop.store(desktop); }

bool IDesktop::ComposeEmailWithAttachment(const std::string& address, const std::string& subject,
                                          const std::string& body, const std::string& attachment) {
  // An address that reads as an option would change what the program does.
  if (address.empty() || address[0] == '-' || attachment.empty()) return false;
  // Mail programs want plain line feeds.
  std::string text;
  text.reserve(body.size());
  // Drops a CR only when an LF follows, so "a\r\nb" becomes "a\nb" while a lone CR stays.
  for (size_t i = 0; i < body.size(); ++i)
    if (!(body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n')) text.push_back(body[i]);
  return RunAndWait("xdg-email", {"--utf8", "--subject", subject, "--body", text, "--attach", attachment, address}) == 0;
}
