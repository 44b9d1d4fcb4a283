/*
 * Opens a library with dlopen and looks up its functions with dlsym, keeping a Czech error text on
 * failure. It also keeps a test-only list of sonames that count as missing, guarded by a mutex,
 * with an atomic flag so the usual empty case takes no lock.
 */
#include "storage/SharedLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> g_anyMissing{false};
std::mutex g_mutex;
std::vector<std::string> g_missing;

std::string CannotLoad(const char* shownName, const std::string& detail) {
  return std::string("knihovnu ") + shownName + " nelze načíst: " + detail;
}

}  // namespace

TSharedLibrary::TSharedLibrary(const char* soname, const char* shownName) : shownName_(shownName) {
  // RTLD_LOCAL: its symbols bind nothing else in the process.
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = dlerror();
    // dlerror may give null, and then the soname stands in the message.
    error_ = CannotLoad(shownName, e ? e : soname);
  }
}

void* TSharedLibrary::Symbol(const char* name) {
  if (!Ok()) return nullptr;
  void* symbol = dlsym(handle_, name);
  // Setting error_ makes Ok() false, so every later Symbol call returns null.
  if (!symbol) error_ = "knihovna " + shownName_ + " nemá funkci " + name;
  return symbol;
}

void SetMissingLibrariesForTests(std::vector<std::string> sonames) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_missing = std::move(sonames);
  g_anyMissing.store(!g_missing.empty());
}

bool LibraryMissingForTests(const char* soname, const char* shownName, std::string* why) {
  // The relaxed load is only a shortcut; the list itself is searched under the mutex.
  if (!g_anyMissing.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (std::find(g_missing.begin(), g_missing.end(), soname) == g_missing.end()) return false;
  // Built in the same form as a real dlopen failure.
  if (why) *why = CannotLoad(shownName, std::string(soname) + ": cannot open shared object file: No such file or directory");
  return true;
}
