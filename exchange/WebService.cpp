/*
 * Sends e-mail either by opening a draft in the user's mail program or by posting it to a
 * configured web service, uploads files to that service, and asks the maker's host for the current
 * version. Every network call goes through TWebService::Request, which shows progress through an
 * injected UI or a silent one, performs the request through an injected transport or curl, and
 * converts the Windows-1250 answer to UTF-8. PostToService adds the service base address and the
 * form content type, logs failures, and accepts only answers that begin with "OK". The e-mail
 * method chooses the path, and ConfigureWebService sets it on the single instance returned by
 * WebService().
 */
#include "exchange/WebService.h"

#include "exchange/EmailLog.h"
#include "exchange/MailtoLink.h"
#include "settings/Config.h"
#include "settings/Desktop.h"
#include "settings/IniFile.h"
#include "settings/MakerAddresses.h"
#include "storage/Codec.h"
#include "storage/DateText.h"
#include "storage/Errors.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/UrlCoding.h"
#include "storage/Version.h"

namespace {

const char* const kNoServiceAddress = "Adresa webové služby není nastavena!";
const char* const kSendFailed = "Odeslání se nezdařilo";
const char* const kFormContent = "application/x-www-form-urlencoded";

// Shows nothing and cancels the editor: garvelctl and other runs without
// windows.
class TSilentUi : public IWebServiceUi {
 public:
  void ShowProgress(const std::string&) override {}
  void ProcessEvents() override {}
  void HideProgress() override {}
  // Returning false makes ComposeEmail with method 2 give up without showing the failure box.
  bool EditEmail(std::string&, std::string&, std::string&) override { return false; }
};

// An answer shorter than two characters, including an empty one, compares unequal and is refused.
// "OKAY" would be accepted.
bool Accepted(const std::string& answer) { return answer.compare(0, 2, "OK") == 0; }

std::string Logged(const std::string& caller, const std::string& address, const std::string& subject,
                   const std::string& body) {
  // Puts the caller, the address and the subject on one line, followed by the body after CRLF.
  return caller + ": " + address + " " + subject + "\r\n" + body;
}

}  // namespace

// Turns each three bytes into four characters. One leftover byte gives two characters and "==",
// and two leftover bytes give three characters and "=". For example, "Ma" is 0x4D6100, whose 6-bit
// groups are 19, 22 and 4, giving "TWE=". An empty input gives an empty result.
std::string Base64(const std::string& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                       static_cast<uint8_t>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out.push_back(kAlphabet[(v >> shift) & 63]);
  }
  if (i + 1 == bytes.size()) {
    const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    out += {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const uint32_t v = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
    out += {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
  }
  return out;
}

std::string EmailSignature() {
  // A rule of 74 dashes, then the created-by line and the edition line, each ending in CRLF.
  return std::string(74, '-') + "\r\n" + CreatedByLine() + "\r\n" + CustomerEditionLine() + "\r\n";
}

std::string DownloadAddressOf(const std::string& answer) {
  const size_t lineEnd = answer.find_first_of("\r\n");
  if (lineEnd == std::string::npos) return "";
  size_t start = lineEnd + 1;
  if (answer[lineEnd] == '\r' && start < answer.size() && answer[start] == '\n') ++start;
  while (start < answer.size() && answer[start] == ' ') ++start;
  const size_t end = answer.find_first_of("\r\n", start);
  const std::string address = answer.substr(start, end == std::string::npos ? std::string::npos : end - start);
  size_t hostAt = 0;
  if (address.rfind("http://", 0) == 0) hostAt = 7;
  else if (address.rfind("https://", 0) == 0) hostAt = 8;
  else return "";
  if (address.size() <= hostAt || address[hostAt] == '/') return "";
  for (unsigned char c : address)
    if (c <= ' ' || c == 0x7F) return "";
  return address;
}

// A version of "2.17" gives major 2 and minor 17. Without a dot, major and minor keep the defaults
// of S_OnlineVersion. A part that does not parse, or falls outside 0..65535, becomes 0. A missing
// date reads as "1.1.2000".
S_OnlineVersion ParseOnlineVersion(const std::string& iniText) {
  TIniFile ini;
  ini.Parse(iniText);
  S_OnlineVersion v;
  const std::string version = ini.Get("version", "version", "0.0");
  const size_t dot = version.find('.');
  if (dot != std::string::npos) {
    auto part = [](const std::string& text) {
      const long long n = ParseInteger(text, 0);
      return static_cast<uint16_t>(n >= 0 && n <= 65535 ? n : 0);
    };
    v.major = part(version.substr(0, dot));
    v.minor = part(version.substr(dot + 1));
  }
  v.date = TextDate(ini.Get("version", "date", "1.1.2000"));
  return v;
}

void TWebService::SetServiceUrl(const std::string& url) {
  baseUrl_ = url;
  // The trailing slash lets page names such as "send.php" be appended directly. An empty address
  // stays empty, and PostToService treats that as not set.
  if (!baseUrl_.empty() && baseUrl_.back() != '/') baseUrl_ += '/';
}

void TWebService::SetEmailMethod(int method) {
  // ConfigureWebService clamps the stored setting first, so a damaged settings file does not reach
  // this assertion.
  GARVEL_ASSERT(method >= 0 && method <= 2, "Unknown e-mail method", "WebService");
  method_ = method;
}

void TWebService::SetCredentials(const std::string& login, const std::string& password) {
  // The service expects the Windows-1250 bytes the user typed.
  authorization_ = Base64(Utf8ToCp1250(login + ":" + password));
}

// busy_ refuses reentry, because ProcessEvents runs the event loop while the transport waits.
bool TWebService::Request(const std::string& activity, THttpRequest request, bool withCredentials,
                          std::string& answer, std::string& error) {
  answer.clear();
  if (busy_) {
    // A second request from a command clicked while the first one waits.
    error = "another request is waiting";
    return false;
  }
  if (withCredentials) request.headers.push_back("Authorization: Basic " + authorization_);
  TSilentUi silent;
  IWebServiceUi& ui = ui_ ? *ui_ : silent;
  TCurlTransport curl;
  IHttpTransport& transport = transport_ ? *transport_ : curl;
  busy_ = true;
  ui.ShowProgress(activity);
  THttpResponse response;
  // If the transport throws, the progress is hidden and busy_ cleared before rethrowing; otherwise
  // every later request would be refused as waiting.
  try {
    response = transport.Perform(request, timeoutMs_, [&ui] { ui.ProcessEvents(); });
  } catch (...) {
    ui.HideProgress();
    busy_ = false;
    throw;
  }
  ui.HideProgress();
  busy_ = false;
  // A request that never completed reports the transport's error, while a completed one outside
  // 2xx reports its status.
  if (!response.completed) {
    error = response.error;
    return false;
  }
  if (response.status < 200 || response.status > 299) {
    error = "HTTP status " + DotInteger(response.status);
    return false;
  }
  answer = Cp1250ToUtf8(response.body);
  return true;
}

// transportFailed stays true unless the service answered with 2xx. A reply that does not start
// with "OK" returns false with transportFailed false. A missing base address counts as a transport
// failure and shows a box only when showBoxes is set.
bool TWebService::PostToService(const char* caller, const std::string& activity, const std::string& url,
                                const std::string& body, std::string& answer, bool& transportFailed,
                                bool showBoxes) {
  transportFailed = true;
  if (baseUrl_.empty()) {
    AppendEmailLog(std::string(caller) + ": ERROR: web service addr not set");
    if (showBoxes) ShowError(kNoServiceAddress);
    return false;
  }
  THttpRequest request;
  request.url = baseUrl_ + url;
  request.post = true;
  request.body = body;
  if (!body.empty()) request.headers.push_back(std::string("Content-Type: ") + kFormContent);
  std::string error;
  if (!Request(activity, request, true, answer, error)) {
    AppendEmailLog(std::string(caller) + ": ERROR: GetNavigationResult failed (" + error + ")");
    return false;
  }
  transportFailed = false;
  if (!Accepted(answer)) {
    AppendEmailLog(std::string(caller) + ": ERROR: navigation result NOK");
    return false;
  }
  return true;
}

bool TWebService::SendThroughService(const std::string& address, const std::string& subject,
                                     const std::string& signedBody, bool& transportFailed, bool showBoxes) {
  std::string answer;
  // The recipient is reduced to its bare address by MailAddressOf. The signed body goes as the
  // POST body in Windows-1250.
  return PostToService("SendEmail", "Odesílám e-mail...",
                       "send.php?to=" + URLEncode(MailAddressOf(address)) + "&subj=" + URLEncode(subject) + "&pass=1",
                       Utf8ToCp1250(signedBody), answer, transportFailed, showBoxes);
}

bool TWebService::SendMailUsingClient(const std::string& address, const std::string& subject,
                                      const std::string& body) {
  AppendEmailLog(Logged("SendMailUsingClient", address, subject, body));
  // With no usable address, nothing is opened and the call fails.
  if (MailAddressOf(address).empty()) return false;
  const std::string link = MailtoLink(address, subject, body);
  AppendEmailLog(link);
  return GetDesktop().OpenUrl(link);
}

bool TWebService::SendEmail(const std::string& address, const std::string& subject, const std::string& body) {
  AppendEmailLog(Logged("SendEmail", address, subject, body));
  const std::string signedBody = body + "\r\n" + EmailSignature();
  // Method 0 only opens a draft. Any other method sends through the service and may show error
  // boxes.
  if (method_ == 0) return SendMailUsingClient(address, subject, signedBody);
  bool transportFailed = false;
  return SendThroughService(address, subject, signedBody, transportFailed, true);
}

bool TWebService::SendEmailUnattended(const std::string& address, const std::string& subject,
                                      const std::string& body, bool& transportFailed) {
  transportFailed = true;
  // Because transportFailed stays true here, UnattendedMailSender stops after the first message
  // when method 0 is set.
  if (method_ == 0) return false;  // nobody is there to send a draft
  AppendEmailLog(Logged("SendEmail", address, subject, body));
  return SendThroughService(address, subject, body + "\r\n" + EmailSignature(), transportFailed, false);
}

bool TWebService::ComposeEmail(const std::string& address, const std::string& subject, const std::string& body) {
  AppendEmailLog(Logged("ComposeEmail", address, subject, body));
  bool sent = false;
  // Methods 0 and 1 both open a mail-program draft with the body unsigned. Method 2 lets the user
  // edit the message, then sends it signed through the service.
  if (method_ < 2) {
    sent = SendMailUsingClient(address, subject, body);
  } else {
    std::string a = address, s = subject, b = body;
    TSilentUi silent;
    // A cancelled editor returns quietly, without the failure box.
    if (!(ui_ ? *ui_ : silent).EditEmail(a, s, b)) return false;
    sent = SendEmail(a, s, b);
    // The mail program shows its own window; a message the service took
    // would otherwise leave without a word.
    if (sent) ShowMessage("Informace", "E-mail byl odeslán na adresu " + MailAddressOf(a) + ".", TMsgIcon::Information);
  }
  if (!sent) ShowError(kSendFailed);
  return sent;
}

// Returns "" on any failure, and logs an answer that holds no valid download address.
std::string TWebService::UploadFile(const std::string& fileName, const std::string& content) {
  std::string answer;
  bool transportFailed = false;
  if (!PostToService("UploadFile", "Odesílám soubor...", "upload.php?suffix=" + URLEncode(fileName), content, answer,
                     transportFailed, true))
    return "";
  std::string address = DownloadAddressOf(answer);
  if (address.empty()) AppendEmailLog("UploadFile: ERROR: navigation result NOK");
  return address;
}

bool TWebService::QueryOnlineVersion(S_OnlineVersion& version) {
  THttpRequest request;
  const std::string page = versionUrl_.empty() ? VersionPageAddress() : versionUrl_;
  // A page without "?" gets "?currver=...", and one with a query gets "&currver=...". baseUrl_ is
  // not used here.
  request.url = page + (page.find('?') == std::string::npos ? "?" : "&") + "currver=" + URLEncode(kGarvelVersion);
  // The maker's host, not the configured service: no credentials, so a
  // redirect may be followed.
  request.followRedirects = true;
  std::string answer, error;
  if (!Request("Zjišťuji aktuální verzi...", request, false, answer, error)) return false;
  version = ParseOnlineVersion(answer);
  return true;
}

TMailSender UnattendedMailSender(TWebService& web) {
  // The flag sits in a shared_ptr so that every copy of the sender sees the stop. After one
  // transport failure, each later call returns false without trying. The service is captured by
  // reference and must outlive the sender.
  auto stopped = std::make_shared<bool>(false);
  return [&web, stopped](const std::string& to, const std::string& subject, const std::string& body) {
    if (*stopped) return false;
    bool transportFailed = false;
    const bool sent = web.SendEmailUnattended(to, subject, body, transportFailed);
    if (!sent && transportFailed) {
      *stopped = true;
      AppendEmailLog("SendEmail: ERROR: unattended sending stopped after a transport failure");
    }
    return sent;
  };
}

TWebService& WebService() {
  // Created on the first call and shared by every caller.
  static TWebService service;
  return service;
}

void ConfigureWebService(const TConfig& config) {
  TWebService& s = WebService();
  s.SetServiceUrl(config.webserviceurl);
  // A damaged settings file must not stop the program: an unknown method
  // falls back to the mail program.
  const int method = config.webserviceemailmethod;
  // A value outside 0..2 becomes 0, the mail program.
  s.SetEmailMethod(method >= 0 && method <= 2 ? method : 0);
  s.SetCredentials(config.webservicelogin, config.webservicepwd);
  s.SetVersionUrl(VersionPageAddress());
}
