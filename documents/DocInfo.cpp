/*
 * Reads back the summary of a stored document from its text. LoadDocInfo reads the file and passes
 * the text to DocInfoFromText, which takes the blocks with ReadTemplateParameters and hands them
 * to DocInfoFromParameters. That function fills the date, label, proforma flag and the three ids
 * from named blocks. Only when it finds neither a label nor a date does it scan the text for
 * earlier-format label lines; if those give no date either, it takes the year from the file name.
 */
#include "documents/DocInfo.h"

#include <climits>
#include <cmath>

#include "documents/DocumentInfo.h"
#include "documents/TemplateProcessor.h"
#include "storage/DateText.h"
#include "storage/NumberText.h"
#include "storage/TextFiles.h"

namespace {

// A linear search by exact name: the first block with that name wins, and found separates an
// absent block from one whose value is empty.
std::string RawValue(const TParameters& parameters, std::string_view name, bool& found) {
  for (const TParameter& p : parameters) {
    if (p.Name == name) {
      found = true;
      return p.Value;
    }
  }
  found = false;
  return "";
}

// "<!--LABEL:" date "||" label "-->", the last such line of the text.
void ReadEarlierFormat(const std::string& text, TDocInfo& info, bool& dateFound) {
  static const std::string kMark = "<!--LABEL:";
  size_t at = text.find(kMark);
  // Every mark is visited in turn and each overwrites the label, so the last line wins. The search
  // resumes at the line end, so a second mark on the same line is passed over.
  while (at != std::string::npos) {
    size_t start = at + kMark.size();
    size_t lineEnd = text.find_first_of("\r\n", start);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    size_t end = text.find("-->", start);
    // A label without "-->" on its own line runs to the line end.
    if (end == std::string::npos || end > lineEnd) end = lineEnd;
    std::string label = text.substr(start, end - start);
    size_t bars = label.find("||");
    if (bars != std::string::npos) {
      long long day = ParseInteger(label.substr(0, bars), LLONG_MIN);
      // Only a whole day count inside the range counts as a date. Otherwise the date is reset to 0
      // and the bars stay in the label text.
      if (day != LLONG_MIN && day >= 0 && day < 2958466) {
        info.Date = static_cast<int32_t>(day);
        dateFound = true;
        label = label.substr(bars + 2);
      } else {
        info.Date = 0;
      }
    }
    info.Label = DecodeHtmlLenient(label);
    at = text.find(kMark, lineEnd);
  }
}

// "2026…" gives 1 January 2026.
bool YearOfFileName(const std::string& fileName, int32_t& date) {
  size_t slash = fileName.find_last_of("/\\");
  std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  if (name.size() < 4) return false;
  // A prefix that is not a number parses as 0 and fails the range check, as does a year such as
  // 1850.
  long long year = ParseInteger(name.substr(0, 4), 0);
  if (year < 1901 || year > 2099) return false;
  date = static_cast<int32_t>(EncodeDate(static_cast<int>(year), 1, 1));
  return true;
}

}  // namespace

TDocInfo DocInfoFromText(const std::string& text, const std::string& fileName) {
  return DocInfoFromParameters(ReadTemplateParameters(text), text, fileName);
}

TDocInfo DocInfoFromParameters(const TParameters& p, const std::string& text, const std::string& fileName) {
  TDocInfo info;
  bool found = false;
  std::string date = DecodeHtmlLenient(RawValue(p, "%DOCUMENT_DATE%", found));
  bool dateFound = false;
  TDateTime parsed = 0;
  if (found && ParseDateTime(date, parsed)) {
    // std::lround rounds the parsed value to the nearest whole day: 45000.4 gives 45000 and
    // 45000.75 gives 45001.
    info.Date = static_cast<int32_t>(std::lround(parsed));
    dateFound = true;
  }
  info.Label = DecodeHtmlLenient(RawValue(p, "%LABEL%", found));
  info.Proforma = RawValue(p, "%PROFORM_INVOICE%", found) == "1";
  info.VehicleId = ParameterId(p, "%VEH_ID%");
  info.CustomerId = ParameterId(p, "%CUS_ID%");
  info.RecordId = ParameterId(p, "%REC_ID%");
  // The earlier format is consulted only when the blocks gave neither a label nor a date.
  if (info.Label.empty() && info.Date == kDocInfoNoDate) {
    dateFound = false;
    ReadEarlierFormat(text, info, dateFound);
    int32_t year = 0;
    if (!dateFound && YearOfFileName(fileName, year)) info.Date = year;
  }
  return info;
}

bool LoadDocInfo(const S_FileName& file, TDocInfo& info) {
  info = TDocInfo{};
  // An unnamed or empty file leaves info at its defaults and returns false.
  if (file.name.empty()) return false;
  std::string text = ReadTextFile(file, "");
  if (text.empty()) return false;
  info = DocInfoFromText(text, file.name);
  return true;
}
