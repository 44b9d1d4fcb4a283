#pragma once
// Libraries the programs load the first time a function needs them instead
// of at every start. Linked, a library and every library it brings are
// loaded and bound before main() even for a command that never uses them:
// the ZIP library alone brings the TLS library, whose binding was a third
// of the start of a command that reads one vehicle.
//
// A library that cannot be loaded fails only the functions that need it,
// with a Czech reason; everything else works without it.

#include <string>
#include <vector>

// One library, opened by its file name (soname) and kept loaded for the
// life of the process: handles made through it may outlive any caller.
class TSharedLibrary {
 public:
  // `shownName` names the library in messages ("libzip").
  TSharedLibrary(const char* soname, const char* shownName);
  TSharedLibrary(const TSharedLibrary&) = delete;
  TSharedLibrary& operator=(const TSharedLibrary&) = delete;

  bool Ok() const { return error_.empty(); }
  // Why the library or one of its functions could not be had, in Czech;
  // empty while Ok().
  const std::string& Error() const { return error_; }

  // Points `function` at the library's symbol `name`. A missing symbol
  // leaves it null and the library no longer Ok(); so does any Bind after
  // the library failed.
  template <typename F>
  void Bind(const char* name, F& function) {
    function = reinterpret_cast<F>(Symbol(name));
  }

 private:
  void* Symbol(const char* name);

  void* handle_ = nullptr;
  std::string shownName_;
  std::string error_;
};

// A library's function table, loaded and bound once for the life of the
// process by whichever thread asks first. `bind` binds each function into the
// table and may start the library; it returns why that start failed ("" when
// it did not). Null when the library, one of its functions or its start is
// missing; `why` (if given) then says why, in Czech.
template <typename TApi>
const TApi* LibraryOnce(const char* soname, const char* shownName, std::string (*bind)(TSharedLibrary&, TApi&),
                        std::string* why);

// For tests of a machine without a library: while set, the sonames listed
// count as not installed for the accessors that load them (an empty list
// ends it). A library already loaded stays loaded; only its accessor
// answers as if it were missing.
void SetMissingLibrariesForTests(std::vector<std::string> sonames);
// True when the tests made `soname` missing; `why` (if given) then gets the
// reason a missing library gives.
bool LibraryMissingForTests(const char* soname, const char* shownName, std::string* why);

// Makes the libraries missing for the life of the object.
class TMissingLibrariesForTests {
 public:
  explicit TMissingLibrariesForTests(std::vector<std::string> sonames) { SetMissingLibrariesForTests(std::move(sonames)); }
  ~TMissingLibrariesForTests() { SetMissingLibrariesForTests({}); }
  TMissingLibrariesForTests(const TMissingLibrariesForTests&) = delete;
  TMissingLibrariesForTests& operator=(const TMissingLibrariesForTests&) = delete;
};

template <typename TApi>
const TApi* LibraryOnce(const char* soname, const char* shownName, std::string (*bind)(TSharedLibrary&, TApi&),
                        std::string* why) {
  if (LibraryMissingForTests(soname, shownName, why)) return nullptr;
  struct TLoaded {
    TApi api{};
    std::string error;
  };
  static const TLoaded loaded = [&] {
    TLoaded l;
    TSharedLibrary library(soname, shownName);
    const std::string failedStart = bind(library, l.api);
    l.error = library.Ok() ? failedStart : library.Error();
    return l;
  }();
  if (!loaded.error.empty()) {
    if (why) *why = loaded.error;
    return nullptr;
  }
  return &loaded.api;
}
