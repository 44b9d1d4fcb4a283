#pragma once
// libcurl, loaded the first time a transfer needs it. Linked to the
// programs, it and the two dozen libraries it brings (TLS, Kerberos, LDAP,
// SSH, ...) would be loaded and bound at every start, though few runs go to
// the network: that was half the start of a garvelctl command that reads one
// vehicle.

#include <curl/curl.h>

#include <string>

struct TCurlLibrary {
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_cleanup) multi_cleanup;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
};

// The library, initialised (curl_global_init) once for the process; null
// when it cannot be loaded, and `why` (if given) then says why.
const TCurlLibrary* Curl(std::string* why = nullptr);
