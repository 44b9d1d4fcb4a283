/*
 * Loads libcurl by its soname when first asked for and fills a TCurlLibrary with its entry points
 * through LibraryOnce, which is given BindFunctions to do the binding. BindFunctions binds each
 * function and then runs curl_global_init, but only if every bind succeeded; a non-empty string it
 * returns is the reason the library is not to be used.
 */
#include "storage/CurlLibrary.h"

#include "storage/SharedLibrary.h"

namespace {

// The name of libcurl's interface 4, which every libcurl since 2006 keeps.
constexpr const char* kSoname = "libcurl.so.4";

std::string BindFunctions(TSharedLibrary& library, TCurlLibrary& a) {
  // Kept local rather than in TCurlLibrary, as nothing after the process-wide initialisation calls
  // it.
  decltype(&curl_global_init) globalInit = nullptr;
  library.Bind("curl_global_init", globalInit);
  library.Bind("curl_easy_init", a.easy_init);
  library.Bind("curl_easy_setopt", a.easy_setopt);
  library.Bind("curl_easy_perform", a.easy_perform);
  library.Bind("curl_easy_getinfo", a.easy_getinfo);
  library.Bind("curl_easy_strerror", a.easy_strerror);
  library.Bind("curl_easy_cleanup", a.easy_cleanup);
  library.Bind("curl_multi_init", a.multi_init);
  library.Bind("curl_multi_add_handle", a.multi_add_handle);
  library.Bind("curl_multi_remove_handle", a.multi_remove_handle);
  library.Bind("curl_multi_perform", a.multi_perform);
  library.Bind("curl_multi_info_read", a.multi_info_read);
  library.Bind("curl_multi_poll", a.multi_poll);
  library.Bind("curl_multi_cleanup", a.multi_cleanup);
  library.Bind("curl_slist_append", a.slist_append);
  library.Bind("curl_slist_free_all", a.slist_free_all);
  // The library.Ok() test comes first, so globalInit, which starts null, is called only when every
  // bind succeeded.
  if (library.Ok() && globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return "libcurl nelze inicializovat";
  return "";
}

}  // namespace

const TCurlLibrary* Curl(std::string* why) {
  return LibraryOnce<TCurlLibrary>(kSoname, "libcurl", BindFunctions, why);
}
