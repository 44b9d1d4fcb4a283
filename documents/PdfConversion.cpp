/*
 * Converts an HTML document to PDF by running an external converter, and opens a finished document
 * with the desktop's handler. ConvertToPdf finds the converter and reads the scale from the
 * document's template parameters. It builds the arguments from fixed margins, the picture folders
 * and the configured argument template, then runs the program through RunProgram. The converter
 * writes into a hidden temporary file beside the destination. That file is renamed over the PDF
 * only when it starts with the PDF signature, so a failed run leaves an earlier PDF in place.
 */
#include "documents/PdfConversion.h"

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

#include "documents/DocumentPictures.h"
#include "documents/ProgramRunner.h"
#include "documents/StoredFile.h"
#include "documents/TemplateProcessor.h"
#include "settings/Config.h"
#include "settings/Desktop.h"
#include "storage/File.h"
#include "storage/FileSystemSetup.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/TextFiles.h"

namespace {

bool IsFile(const std::string& path) {
  struct stat st{};
  // The empty path is rejected before stat; folders and other non-regular entries count as
  // missing.
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  // Keeps the trailing slash, so "/opt/conv/run" gives "/opt/conv/"; a path without a slash gives
  // an empty folder.
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Replaces the three names inside one argument in a single pass, so that a
// path holding one of them is never changed again.
std::string SubstituteArgument(const std::string& argument, const std::string& source,
                               const std::string& destination, const std::string& scale) {
  const std::pair<std::string, const std::string*> names[] = {
      {"%SRC%", &source}, {"%DST%", &destination}, {"%SCALE%", &scale}};
  std::string out;
  size_t i = 0;
  // At each position the names are tried in turn and the first match wins. Its value is appended
  // and never scanned again, so a destination "/tmp/%SRC%.pdf" put in for "%DST%" stays exactly
  // that.
  while (i < argument.size()) {
    bool replaced = false;
    for (const auto& [name, value] : names) {
      if (argument.compare(i, name.size(), name) == 0) {
        out += *value;
        i += name.size();
        replaced = true;
        break;
      }
    }
    // A "%" that starts no name is copied as it is.
    if (!replaced) out.push_back(argument[i++]);
  }
  return out;
}

// The last lines of what the converter said, without its progress bars.
std::string ConverterMessage(const std::string& output) {
  std::string text;
  size_t start = 0;
  while (start < output.size()) {
    // A CR LF pair yields an empty line between them, which is then dropped as progress.
    size_t end = output.find_first_of("\r\n", start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    bool progress = line.empty() || line[0] == '[' || line.find("Loading page") == 0 ||
                    line.find("Printing pages") == 0 || line.find("Done") == 0 || line.find("QStandardPaths") == 0;
    if (!progress) text += (text.empty() ? "" : "\n") + line;
    start = end + 1;
  }
  // Only the last 600 bytes are kept, with an ellipsis in front of them.
  if (text.size() > 600) text = "…" + text.substr(text.size() - 600);
  return text;
}

// The log line gets only the path and reason. The message shown also carries the converter's own
// words when any are left after filtering.
void ReportConversion(const std::string& pdf, const std::string& reason, const std::string& output) {
  std::string text = "Dokument se nepodařilo převést do PDF (" + reason + "):\n\"" + pdf + "\"";
  std::string said = ConverterMessage(output);
  if (!said.empty()) text += "\n\n" + said;
  LogError("PDF conversion failed: " + pdf + " (" + reason + ")", false);
  ShowMessage("Chyba", text, TMsgIcon::Error);
}

bool IsPdf(const std::string& path) {
  TFile f;
  f.Assign(path);
  char head[4] = {};
  // A file that cannot be opened, has 4 bytes or fewer, or does not begin with "%PDF" is not a
  // PDF.
  return f.Open(TFile::Mode::Read) && f.Size() > 4 && f.ReadAt(0, head, 4) && std::string(head, 4) == "%PDF";
}

}  // namespace

// Candidates are tried in order: the configured path, the same path without ".exe", then the
// bundled relative path. Paths not starting with "/" are resolved through the virtual file system.
// The first regular, executable file wins; otherwise the bare name is returned, and Start then
// looks it up on PATH.
std::string ConverterProgram() {
  CVirtualFileSystem& vfs = GetVirtualFS();
  std::string configured = Config().converterPath;
  std::vector<std::string> candidates;
  if (!configured.empty()) {
    candidates.push_back(configured);
    if (configured.size() > 4 && configured.compare(configured.size() - 4, 4, ".exe") == 0)
      candidates.push_back(configured.substr(0, configured.size() - 4));
  }
  candidates.push_back("utility\\wkhtmltopdf\\wkhtmltopdf");
  for (const std::string& c : candidates) {
    std::string real = c[0] == '/' ? c : vfs.GetRealPath(c);
    if (IsFile(real) && access(real.c_str(), X_OK) == 0) return real;
  }
  return "wkhtmltopdf";
}

// The scale comes from the template parameter %PDF_SCALE%, defaulting to "2"; a conversion error
// while reading parameters also gives 2.
double PdfScale(const std::string& documentText) {
  std::string text;
  try {
    text = GetParameterValue(ReadTemplateParameters(documentText), "%PDF_SCALE%", "2", false);
  } catch (const EConvertError&) {
    return 2;
  }
  // A number with a full stop only: [sign] digits [. digits].
  size_t i = 0, digits = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  // Any text that is not the full pattern gives 2: "1,5" stops at the comma and "." has no digits.
  if (digits == 0 || i != text.size()) return 2;
  double scale = 0;
  ReadNumber(text, scale);
  // The negated test also sends NaN to 0.01; "-3" gives 0.01 and "250" gives 100.
  if (!(scale >= 0.01)) return 0.01;
  return scale > 100 ? 100 : scale;
}

// A full stop on every desktop: the converter reads its arguments in the
// "C" locale.
std::string ScaleArgument(double scale) { return DotFixed(scale, 2); }

// Fixed options come first, then one "--allow" pair per picture folder, then the template split on
// single spaces. Runs of spaces give empty pieces, which are skipped. Substituted values are never
// split, so a source path holding spaces stays one argument.
std::vector<std::string> ConverterArguments(const std::string& argumentTemplate, const std::string& source,
                                            const std::string& destination, double scale,
                                            const std::vector<std::string>& allowFolders) {
  std::vector<std::string> args = {"--disable-javascript", "--encoding", "windows-1250", "-T", "10mm", "-B", "10mm",
                                   "-L",  "12mm", "-R", "12mm"};
  for (const std::string& folder : allowFolders) {
    args.push_back("--allow");
    args.push_back(folder);
  }
  const std::string scaleText = ScaleArgument(scale);
  size_t i = 0;
  while (i < argumentTemplate.size()) {
    size_t end = argumentTemplate.find(' ', i);
    if (end == std::string::npos) end = argumentTemplate.size();
    if (end > i) args.push_back(SubstituteArgument(argumentTemplate.substr(i, end - i), source, destination, scaleText));
    i = end + 1;
  }
  return args;
}

bool ConvertToPdf(const S_FileName& pdf, const S_FileName& html) {
  const std::string converter = ConverterProgram();
  const std::string destination = pdf.RealPath();
  const std::string source = html.RealPath();
  const std::string temporary = HiddenTempBeside(destination, ".pdf");
  const double scale = PdfScale(ReadTextFile(html, ""));
  std::vector<std::string> args =
      ConverterArguments(Config().converterArgs, source, temporary, scale, PictureFolders());
  // The converter's own folder is the working folder only when it was found as a path; a bare name
  // gets none.
  TProgramRun run = RunProgram(converter, args, true, converter.find('/') == std::string::npos ? "" : FolderOf(converter));
  // RunProgram has already shown the start error.
  if (!run.started) return false;
  // The wait was given up, so the partial output is removed.
  if (!run.ended) {
    unlink(temporary.c_str());
    ReportConversion(destination, "převod byl přerušen", run.output);
    return false;
  }
  // Success is judged by the output file, not the exit code. A nonzero code with a valid PDF is
  // only logged below.
  if (!IsPdf(temporary)) {
    unlink(temporary.c_str());
    ReportConversion(destination, "převodník skončil s kódem " + DotInteger(run.exitCode), run.output);
    return false;
  }
  if (run.exitCode != 0) LogError("PDF converter ended with code " + DotInteger(run.exitCode) + ": " + destination, false);
  // The destination is replaced only here. If the rename fails, the temporary file is removed and
  // the old PDF stays.
  if (std::rename(temporary.c_str(), destination.c_str()) != 0) {
    unlink(temporary.c_str());
    ReportConversion(destination, "soubor nelze zapsat", "");
    return false;
  }
  return true;
}

std::string ChangeFileExt(const std::string& path, const std::string& extension) {
  size_t slash = path.find_last_of("/\\");
  size_t dot = path.rfind('.');
  // A dot before the last "/" or "\" belongs to a folder: "a.b/c" gives "a.b/c.PDF", while
  // "doc.html" gives "doc.PDF".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + extension;
  return path.substr(0, dot) + extension;
}

bool ShowDocument(const S_FileName& file) {
  // An empty name gives an empty path, which IsFile rejects, so the message shows empty quotes.
  const std::string path = file.name.empty() ? "" : file.RealPath();
  std::string target;
  const std::string pdf = path.empty() ? "" : ChangeFileExt(path, ".PDF");
  // An existing ".PDF" sibling is opened in preference to the file itself.
  if (IsFile(pdf)) target = pdf;
  else if (IsFile(path)) target = path;
  if (target.empty()) {
    ShowMessage("Chyba", "Soubor \"" + path + "\" neexistuje", TMsgIcon::Error);
    return false;
  }
  if (GetDesktop().OpenDocument(target)) return true;
  ShowMessage("Chyba", "Chyba při spouštění externího programu! (" + target + ")", TMsgIcon::Error);
  return false;
}
