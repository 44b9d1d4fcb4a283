/*
 * Turns record-editor lines into one template value and keeps the list of named templates.
 * TemplateLinesProblem must pass before EncodeActionTemplate runs. The encoder writes icon@colour
 * only for the first line and "|||@" before each further line, then count@price@text, with numbers
 * and texts chosen to read back unchanged. Names go through CleanTemplateName and then
 * TemplateNameProblem. FindTemplate, PutTemplate and MoveTemplate edit the key/value vector in
 * place, so entries they do not touch keep their bytes.
 */
#include "servicebook/ActionTemplates.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "servicebook/ActivityImport.h"
#include "storage/Codec.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"
#include "storage/TypedNumbers.h"

namespace {

// Equals the reader's kMaxIcon, so an icon the reader would refuse is written as -1, its own
// fallback.
constexpr int32_t kMaxTemplateIcon = 9999;  // the reader's bound

// The shortest plain decimal that the reader turns back into the same
// float ("250", "0.1", "1.5").
std::string TemplateNumber(float value) {
  // The first text of 0 to 9 decimals that reads back as exactly the same float wins. For 0.1f,
  // "0" reads 0 and fails, then "0.1" matches; 250 matches at once as "250".
  for (int decimals = 0; decimals <= 9; ++decimals) {
    const std::string text = DotFixed(value, decimals);
    double read = 0;
    if (ReadTypedAmount(text, read) && static_cast<float>(read) == value) return text;
  }
  return DotGeneral(value, 9);  // tiny amounts: nine digits give back every float
}

// CR LF is replaced first, so "a\r\nb" becomes "a b" with one blank, not two.
std::string WithoutLineBreaks(std::string text) {
  text = ReplaceAll(text, "\r\n", " ");
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

std::string TemplateText(const std::string& text) {
  std::string t = CleanActivityText(text);
  t = Cp1250ToUtf8(Utf8ToCp1250(t));  // what the settings file can hold
  // Blanks are trimmed again after the cut, since cutting at kLineTextLimit can leave a trailing
  // blank.
  t = TrimBlanks(Utf8Prefix(TrimBlanks(WithoutLineBreaks(t)), kLineTextLimit));
  // Every bar is replaced, not only the offending ones: "a|||b" becomes "a¦¦¦b". A trailing bar
  // would join the next "|||" and move where the reader splits.
  if (t.find("|||") != std::string::npos || (!t.empty() && t.back() == '|')) t = ReplaceAll(t, "|", "¦");
  return t;
}

bool Writable(float amount) { return std::isfinite(amount) && std::fabs(amount) <= kMaxTypedAmount; }

std::string LineName(const TActRecord& line) {
  const std::string text = TrimBlanks(WithoutLineBreaks(line.text));
  return text.empty() ? std::string("(bez textu)") : Utf8Prefix(text, 40);
}

}  // namespace

// The first problem found is returned, in this order: no lines, a first line that is not an
// activity, a second activity, then each line's amounts and negative price.
std::string TemplateLinesProblem(const TActRecordList& lines) {
  if (lines.empty()) return "Šablona musí obsahovat aspoň jeden úkon.";
  if (lines.front().itemType != kItemActivity)
    return "Šablona musí začínat úkonem; materiál se do ní ukládá jen pod úkonem.";
  for (size_t i = 1; i < lines.size(); ++i)
    if (lines[i].itemType == kItemActivity)
      return "Šablona může obsahovat jen jeden úkon a materiál k němu. Vyberte jeden úkon a jeho materiál.";
  for (const TActRecord& line : lines) {
    if (!Writable(line.count) || !Writable(line.price))
      return "Řádek „" + LineName(line) + "“ má množství nebo cenu mimo povolený rozsah.";
    if (line.price < 0)
      return "Řádek „" + LineName(line) +
             "“ má zápornou cenu. V šabloně znamená záporná cena hodinovou sazbu, proto ji nelze uložit. "
             "Upravte řádek, nebo ho do šablony nevybírejte.";
  }
  return "";
}

std::string EncodeActionTemplate(const TActRecordList& lines) {
  std::string value;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TActRecord& line = lines[i];
    if (i == 0) {
      const int32_t icon = line.icon >= -1 && line.icon <= kMaxTemplateIcon ? line.icon : -1;
      const int32_t color = line.color >= 0 && line.color <= 0xFFFFFF ? line.color : kDefaultActivityColor;
      value += DotInteger(icon) + "@" + DotInteger(color) + "@";
    } else {
      // The "@" after the separator is the one character the reader skips at the start of a
      // material segment.
      value += "|||@";
    }
    value += TemplateNumber(line.count) + "@" + TemplateNumber(line.price) + "@" + TemplateText(line.text);
  }
  return value;
}

std::string CleanTemplateName(const std::string& name) {
  std::string n = WithoutLineBreaks(name);
  // Control characters below 0x20 are dropped, except tab; line breaks were already turned into
  // blanks.
  std::erase_if(n, [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; });
  n = Cp1250ToUtf8(Utf8ToCp1250(n));
  return TrimBlanks(Utf8Prefix(TrimBlanks(n), kTemplateNameLimit));
}

std::string TemplateNameProblem(const std::string& name) {
  if (name.empty()) return "Zadejte název šablony.";
  // An "=" would split the key from the value on the settings line.
  if (name.find('=') != std::string::npos) return "Název šablony nesmí obsahovat znak „=“.";
  // The settings file would read such a line as a section or a comment.
  if (name[0] == '[' || name[0] == ';') return "Název šablony nesmí začínat znakem „[“ ani „;“.";
  return "";
}

int FindTemplate(const TTemplateEntries& entries, const std::string& name, int except) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (static_cast<int>(i) != except && strcasecmp(entries[i].first.c_str(), name.c_str()) == 0)
      return static_cast<int>(i);
  return -1;
}

// A match keeps its position but takes the new spelling of the name, so writing "olej" replaces
// "Olej" in place.
int PutTemplate(TTemplateEntries& entries, const std::string& name, const std::string& value) {
  const int existing = FindTemplate(entries, name);
  if (existing >= 0) {
    entries[static_cast<size_t>(existing)] = {name, value};
    return existing;
  }
  entries.emplace_back(name, value);
  return static_cast<int>(entries.size()) - 1;
}

// Out-of-range indices are returned unchanged. Delta is clamped, so index 1 moved by -5 in three
// entries lands at 0. Moving A by +1 in [A,B,C] erases it to give [B,C], then inserts it at 1 to
// give [B,A,C].
int MoveTemplate(TTemplateEntries& entries, int index, int delta) {
  const int size = static_cast<int>(entries.size());
  if (index < 0 || index >= size) return index;
  const int target = std::clamp(index + delta, 0, size - 1);
  if (target == index) return index;
  auto item = entries[static_cast<size_t>(index)];
  entries.erase(entries.begin() + index);
  entries.insert(entries.begin() + target, std::move(item));
  return target;
}
