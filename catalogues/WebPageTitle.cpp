/*
 * Proposes a title for a web link by downloading the start of the page over plain HTTP and taking
 * its <title> text. The libcurl write callback Receive fills a TPage buffer and checks it for a
 * title after each chunk. It cuts the transfer short once a title is found or the byte limit is
 * reached. When no title can be fetched, one derived from the address is used instead.
 */
#include "catalogues/WebPageTitle.h"

#include "storage/CurlLibrary.h"

#include "catalogues/AttachmentNames.h"
#include "storage/Codec.h"
#include "storage/RealFileSystem.h"
#include "storage/TextUtils.h"

namespace {

// Only this many bytes of the page are kept, and the whole transfer is limited to this many
// milliseconds.
constexpr size_t kMaxBytes = 10240;
constexpr long kTimeLimitMs = 3000;

struct TPage {
  std::string bytes;
  std::string title;
};

size_t Receive(char* data, size_t size, size_t count, void* state) {
  auto* page = static_cast<TPage*>(state);
  const size_t n = size * count;
  // The whole buffer is searched again after each chunk, so a tag split across chunks is still
  // found. Returning a count other than n makes libcurl abort the transfer with a write error.
  page->bytes.append(data, std::min(n, kMaxBytes - page->bytes.size()));
  page->title = TitleInPage(page->bytes);
  // Stop as soon as the title is there or the buffer is full.
  if (!page->title.empty() || page->bytes.size() >= kMaxBytes) return 0;
  return n;
}

}  // namespace

std::string TitleInPage(const std::string& bytes) {
  // The search is case-insensitive because it runs on an upper-case copy, and 7 is the length of
  // "<TITLE>".
  const std::string upper = UpperAscii(bytes);
  const size_t open = upper.find("<TITLE>");
  if (open == std::string::npos) return "";
  const size_t close = upper.find("</TITLE>", open + 7);
  if (close == std::string::npos) return "";
  std::string raw = bytes.substr(open + 7, close - open - 7);
  // Text that is not valid UTF-8 is read as cp1250.
  if (!IsUtf8Text(raw)) raw = Cp1250ToUtf8(raw);
  std::string title;
  for (char c : raw)
    if (c != '\r' && c != '\n' && c != '\t') title += c;
  title.erase(0, title.find_first_not_of(' ') == std::string::npos ? title.size() : title.find_first_not_of(' '));
  return title;
}

std::string FetchPageTitle(const std::string& address) {
  const size_t at = address.find("http://");
  if (at == std::string::npos) return "";
  const std::string rest = address.substr(at + 7);
  size_t end = rest.find('/');
  if (end == std::string::npos) end = rest.find('?');
  const std::string host = rest.substr(0, end);
  std::string path = end == std::string::npos ? "" : rest.substr(end);
  if (path.empty()) path = "/";
  if (host.empty()) return "";

  const TCurlLibrary* lib = Curl();
  CURL* curl = lib ? lib->easy_init() : nullptr;
  if (!curl) return "";
  TPage page;
  const std::string url = "http://" + host + path;
  curl_slist* headers = nullptr;
  for (const char* h : {"User-Agent: Opera/9.02 (Windows NT 5.1; U; en)", "Accept: text/html;q=0.9",
                        "Accept-Language: cs,en;q=0.9",
                        "Accept-Charset: cp1250, us-ascii;q=0.9, iso-8859-1;q=0.5, utf-8;q=0.2, *;q=0.1",
                        "Connection: close"})
    headers = lib->slist_append(headers, h);
  lib->easy_setopt(curl, CURLOPT_URL, url.c_str());
  lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // Limited to http with no redirects. NOSIGNAL keeps the timeout from relying on signals.
  lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  lib->easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTimeLimitMs);
  lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Receive);
  lib->easy_setopt(curl, CURLOPT_WRITEDATA, &page);
  lib->easy_perform(curl);  // a stopped transfer is how it ends when the title came
  lib->slist_free_all(headers);
  lib->easy_cleanup(curl);
  // The result code is not checked: page.title holds whatever was found, whether the transfer
  // finished, was stopped or timed out.
  return page.title;
}

std::string ProposedWebLinkTitle(const std::string& address) {
  std::string title = FetchPageTitle(address);
  if (title.empty()) title = TitleFromAddress(address);
  // FileTitle is applied to the title from either source.
  return FileTitle(title);
}
