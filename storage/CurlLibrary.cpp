#include "storage/CurlLibrary.h"

#include <dlfcn.h>

namespace {

struct TLoaded {
  TCurlLibrary api{};
  bool ok = false;
  std::string error;
};

template <typename F>
bool Bind(void* library, const char* name, F& function, std::string& error) {
  void* symbol = dlsym(library, name);
  if (!symbol) {
    error = std::string("libcurl nemá funkci ") + name;
    return false;
  }
  function = reinterpret_cast<F>(symbol);
  return true;
}

TLoaded Load() {
  TLoaded l;
  // The name of libcurl's interface 4, which every libcurl since 2006 keeps.
  void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* e = dlerror();
    l.error = std::string("knihovnu libcurl nelze načíst: ") + (e ? e : "libcurl.so.4");
    return l;
  }
  decltype(&curl_global_init) globalInit = nullptr;
  TCurlLibrary& a = l.api;
  l.ok = Bind(library, "curl_global_init", globalInit, l.error) && Bind(library, "curl_easy_init", a.easy_init, l.error) &&
         Bind(library, "curl_easy_setopt", a.easy_setopt, l.error) &&
         Bind(library, "curl_easy_perform", a.easy_perform, l.error) &&
         Bind(library, "curl_easy_getinfo", a.easy_getinfo, l.error) &&
         Bind(library, "curl_easy_strerror", a.easy_strerror, l.error) &&
         Bind(library, "curl_easy_cleanup", a.easy_cleanup, l.error) &&
         Bind(library, "curl_multi_init", a.multi_init, l.error) &&
         Bind(library, "curl_multi_add_handle", a.multi_add_handle, l.error) &&
         Bind(library, "curl_multi_remove_handle", a.multi_remove_handle, l.error) &&
         Bind(library, "curl_multi_perform", a.multi_perform, l.error) &&
         Bind(library, "curl_multi_info_read", a.multi_info_read, l.error) &&
         Bind(library, "curl_multi_poll", a.multi_poll, l.error) &&
         Bind(library, "curl_multi_cleanup", a.multi_cleanup, l.error) &&
         Bind(library, "curl_slist_append", a.slist_append, l.error) &&
         Bind(library, "curl_slist_free_all", a.slist_free_all, l.error);
  if (l.ok && globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    l.ok = false;
    l.error = "libcurl nelze inicializovat";
  }
  // The library stays loaded for the life of the process: transfers and
  // their handles may outlive any caller.
  return l;
}

}  // namespace

const TCurlLibrary* Curl(std::string* why) {
  static const TLoaded loaded = Load();  // once, whichever thread comes first
  if (!loaded.ok && why) *why = loaded.error;
  return loaded.ok ? &loaded.api : nullptr;
}
