/*
 * Performs one HTTP or HTTPS request through a dynamically loaded libcurl and returns its status
 * and body, or a short English error. The easy handle runs inside a multi handle, so the loop can
 * call `pump` between 100 ms polls and stop at its own deadline. Collect gathers the body into a
 * TSink capped at kMaxAnswerBytes. The handles and the header list are owned by unique_ptrs whose
 * deleters call back into the loaded library.
 */
#include "exchange/HttpTransport.h"

#include <chrono>
#include <cstdlib>
#include <memory>

#include "storage/CurlLibrary.h"

#include "storage/NumberText.h"

namespace {

struct TSink {
  std::string body;
  bool tooLarge = false;
};

// libcurl's write callback receives size*count bytes per call; once the body would pass
// kMaxAnswerBytes, nothing more is stored and the flag is set.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<TSink*>(user);
  const size_t n = size * count;
  if (sink->body.size() + n > kMaxAnswerBytes) {
    sink->tooLarge = true;
    return 0;  // ends the transfer
  }
  sink->body.append(data, n);
  return n;
}

// Made only once the library has been loaded.
struct TEasyFree {
  void operator()(CURL* c) const { Curl()->easy_cleanup(c); }
};
struct TMultiFree {
  void operator()(CURLM* m) const { Curl()->multi_cleanup(m); }
};
struct TListFree {
  void operator()(curl_slist* l) const { Curl()->slist_free_all(l); }
};

// Loopback addresses never go through a proxy named in the environment.
std::string NoProxyList() {
  const char* env = std::getenv("no_proxy");
  if (!env) env = std::getenv("NO_PROXY");
  std::string list = env ? env : "";
  if (!list.empty()) list += ",";
  return list + "localhost,127.0.0.1,::1";
}

}  // namespace

THttpResponse TCurlTransport::Perform(const THttpRequest& request, int timeoutMs, const std::function<void()>& pump) {
  THttpResponse response;
  // When the library cannot be loaded, Curl fills response.error itself and this returns at once.
  const TCurlLibrary* curl = Curl(&response.error);
  if (!curl) return response;
  std::unique_ptr<CURL, TEasyFree> easy(curl->easy_init());
  std::unique_ptr<CURLM, TMultiFree> multi(curl->multi_init());
  if (!easy || !multi) {
    response.error = "libcurl could not be initialised";
    return response;
  }
  CURL* e = easy.get();
  TSink sink;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  std::unique_ptr<curl_slist, TListFree> headers;
  // slist_append returns the new list head: releasing hands the list to the call, and reset takes
  // ownership of the result, so the list is freed on every return.
  for (const std::string& h : request.headers) headers.reset(curl->slist_append(headers.release(), h.c_str()));
  // Nothing cached on the way: every answer is fresh.
  headers.reset(curl->slist_append(headers.release(), "Cache-Control: no-cache"));
  headers.reset(curl->slist_append(headers.release(), "Pragma: no-cache"));
  const std::string noProxy = NoProxyList();

  curl->easy_setopt(e, CURLOPT_URL, request.url.c_str());
  // Only http and https are allowed, both for the first request and for any redirect, which is
  // capped at 5 hops.
  curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  curl->easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  // NOSIGNAL keeps libcurl from using signals for its timeouts.
  curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl->easy_setopt(e, CURLOPT_NOPROXY, noProxy.c_str());
  curl->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
  // libcurl uses this list by pointer, so it must live until the transfer ends; its unique_ptr
  // keeps it until Perform returns.
  curl->easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, Collect);
  curl->easy_setopt(e, CURLOPT_WRITEDATA, &sink);
  curl->easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
  if (request.post) {
    curl->easy_setopt(e, CURLOPT_POST, 1L);
    curl->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    // libcurl does not copy POSTFIELDS, so request.body must stay unchanged for the whole
    // transfer; it is held by const reference for the entire call.
    curl->easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
  } else {
    curl->easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }

  curl->multi_add_handle(multi.get(), e);
  // A deadline of its own, alongside CURLOPT_TIMEOUT_MS, so the loop ends even if libcurl never
  // reports a result.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int running = 1;
  // The result starts as a timeout, so leaving the loop without a DONE message, at the deadline or
  // after a multi_perform error, is reported as no answer.
  CURLcode result = CURLE_OPERATION_TIMEDOUT;
  bool finished = false;
  while (!finished) {
    if (curl->multi_perform(multi.get(), &running) != CURLM_OK) break;
    int queued = 0;
    while (CURLMsg* m = curl->multi_info_read(multi.get(), &queued)) {
      if (m->msg == CURLMSG_DONE) {
        result = m->data.result;
        finished = true;
      }
    }
    if (finished || std::chrono::steady_clock::now() >= deadline) break;
    // pump runs between polls, roughly every 100 ms, so the caller can keep its window responsive
    // while it waits.
    if (pump) pump();
    curl->multi_poll(multi.get(), nullptr, 0, 100, nullptr);
  }
  curl->multi_remove_handle(multi.get(), e);

  if (!finished || result == CURLE_OPERATION_TIMEDOUT) {
    response.error = "no answer within " + DotInteger(timeoutMs) + " ms";
    return response;
  }
  // This must come before the CURLE_OK test: Collect's refusal ends the transfer with a write
  // error, which is reported here as the size limit instead.
  if (sink.tooLarge) {
    response.error = "answer longer than " + DotInteger(kMaxAnswerBytes) + " bytes";
    return response;
  }
  if (result != CURLE_OK) {
    response.error = errorBuffer[0] ? errorBuffer : curl->easy_strerror(result);
    return response;
  }
  // The status is read only for completed transfers; when redirects were followed, it is the final
  // answer's code.
  curl->easy_getinfo(e, CURLINFO_RESPONSE_CODE, &response.status);
  response.body = std::move(sink.body);
  response.completed = true;
  return response;
}
