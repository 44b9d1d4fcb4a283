/*
 * Maps each document kind to its folder name, checks typed document numbers, and turns a number
 * into the virtual path of its HTML file, URL-encoded under that folder. New numbers come from the
 * highest number found in a folder's file names plus one. Once SetDocumentNumberServer has stored
 * a connection, they come from that server's counter for the folder (and year) instead. The stored
 * connection is the only shared state, and NextNumber reads it on every call. DeleteDocumentFiles
 * removes a document's HTML and the PDF with the same base name.
 */
#include "documents/DocumentStore.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <sys/stat.h>

#include "documents/PdfConversion.h"
#include "storage/Codec.h"
#include "storage/Errors.h"
#include "storage/FileSystemSetup.h"
#include "storage/Log.h"
#include "storage/NumberText.h"
#include "storage/ServerCounters.h"
#include "storage/TextFiles.h"
#include "storage/TextUtils.h"
#include "storage/UrlCoding.h"

const char* DocumentFolder(TDocumentKind kind) {
  switch (kind) {
    case TDocumentKind::Invoice: return "invoice";
    case TDocumentKind::SimpleInvoice: return "invoice_simple";
    case TDocumentKind::Contract: return "contracts";
    case TDocumentKind::Receipt: return "receipts";
  }
  // Reached only for a value outside the four named kinds, which falls back to the invoice folder.
  return "invoice";
}

TDocumentKind InvoiceKind(int type) {
  GARVEL_ASSERT(type == 0 || type == 1, "Invalid invoice type", "DocumentStore");
  return type == 0 ? TDocumentKind::Invoice : TDocumentKind::SimpleInvoice;
}

const char* InvoiceFolder(int type) { return DocumentFolder(InvoiceKind(type)); }

std::string DocumentNumberProblem(const std::string& number) {
  if (number.empty()) return "Zadejte číslo dokladu.";
  // Length is counted with Utf8Length, not number.size(); the checks run in this order, so only
  // the first problem found is reported.
  if (Utf8Length(number) > kMaxDocumentNumber)
    return "Číslo dokladu může mít nejvýše " + DotInteger(kMaxDocumentNumber) + " znaků.";
  if (number[0] == '.') return "Číslo dokladu nesmí začínat tečkou.";
  return "";
}

S_FileName StoredDocument(TDocumentKind kind, const std::string& number) {
  return VirtualFile(std::string(DocumentFolder(kind)) + "\\" + URLEncode(number) + ".html");
}

S_FileName DocumentFileName(const std::string& number, TDocumentKind kind) {
  // An empty number yields an empty name without asking the file system.
  if (number.empty()) return VirtualFile("");
  S_FileName file = StoredDocument(kind, number);
  // A missing file is signalled by an empty name, which callers test through name.empty().
  if (!GetVirtualFS().FileOrDirExists(file.name, fdFile)) file.name.clear();
  return file;
}

S_FileName DocumentFileName(const std::string& number, int invoiceType) {
  return DocumentFileName(number, InvoiceKind(invoiceType));
}

namespace {

std::shared_ptr<TServerConnection>& NumberServer() {
  static std::shared_ptr<TServerConnection> server;
  return server;
}

// The server's next number of the counter, at least `highest` + 1; the
// files' number when there is no server or it cannot be asked.
long long NextNumber(const std::string& counter, long long highest) {
  if (!NumberServer()) return highest + 1;
  try {
    return IssueServerNumber(*NumberServer(), counter, highest);
  } catch (const std::exception& e) {
    LogError("Číslo dokladu nelze získat ze serveru; zkontrolujte, že jej nemá jiný doklad. " + std::string(e.what()),
             true);
    return highest + 1;
  }
}

}  // namespace

void SetDocumentNumberServer(std::shared_ptr<TServerConnection> server) { NumberServer() = std::move(server); }

std::string NextDocumentNumber(const std::string& folder, int year) {
  const std::string yearText = ZeroPad(year, 4);
  long long highest = HighestNumber(folder + "\\" + yearText + "*.html", yearText.size());
  if (highest == LLONG_MAX) --highest;  // a forged name must not overflow the sum
  // The counter key names both folder and year, e.g. "document invoice 2026", so each folder's
  // sequence starts again each year; a highest of 9999 gives "202610000", as ZeroPad only pads.
  return yearText + ZeroPad(NextNumber("document " + folder + " " + yearText, highest), 4);
}

std::string NextSequenceNumber(const std::string& folder) {
  long long highest = HighestNumber(folder + "\\*.html", 0);
  if (highest == LLONG_MAX) --highest;
  return DotInteger(NextNumber("document " + folder, highest));
}

bool DeleteDocumentFiles(const S_FileName& file) {
  if (file.name.empty()) return false;
  const std::string html = file.RealPath();
  bool ok = true;
  // The PDF path comes from the HTML path by ChangeFileExt, so both share one base name.
  for (const std::string& path : {html, ChangeFileExt(html, ".PDF")}) {
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0) continue;
    // ENOENT means the file vanished after lstat, which is not counted as a failure.
    if (std::remove(path.c_str()) != 0 && errno != ENOENT) ok = false;
  }
  return ok;
}
