/*
 * Reads an INI file (Windows-1250 on disk, UTF-8 in memory) into a list of lines that keeps every
 * comment, blank line and header, so saving changes only the keys that were set. Section and key
 * names compare without regard to case, and each lookup takes the first matching key.
 * UpdateIniFile ties Load, a change and Save together; Save writes a temporary file next to the
 * target and renames it over the target.
 */
#include "settings/IniFile.h"

#include <cstdio>
#include <filesystem>
#include <strings.h>
#include <unistd.h>

#include "storage/Codec.h"
#include "storage/File.h"
#include "storage/NumberText.h"
#include "storage/Random.h"
#include "storage/TextUtils.h"

namespace {

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

bool TIniFile::Load(const std::string& realPath) {
  // Cleared first, so a failed read leaves an empty file rather than the previous contents.
  lines_.clear();
  std::string bytes;
  if (!ReadWholeFile(realPath, bytes)) return false;
  // NUL bytes are removed before the text is decoded.
  std::erase(bytes, '\0');
  Parse(Cp1250ToUtf8(bytes));
  return true;
}

void TIniFile::Parse(const std::string& text) {
  lines_.clear();
  std::string section;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? text.size() : end + 1;
    // CRLF counts as one line end; a lone CR or a lone LF also ends a line.
    if (end != std::string::npos && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    std::string trimmed = TrimBlanks(line);
    TLine l;
    l.raw = line;
    if (!trimmed.empty() && trimmed[0] == '[' && trimmed.back() == ']') {
      section = TrimBlanks(trimmed.substr(1, trimmed.size() - 2));
      l.section = section;
    } else {
      // Lines before any header belong to the section with the empty name.
      l.section = section;
      size_t eq = line.find('=');
      // A key line needs a non-blank name before its first '='; comments starting with ';' and
      // lines without '=' keep only their raw text.
      if (!trimmed.empty() && trimmed[0] != ';' && eq != std::string::npos && !TrimBlanks(line.substr(0, eq)).empty()) {
        l.key = TrimBlanks(line.substr(0, eq));
        l.value = TrimBlanks(line.substr(eq + 1));
      }
    }
    lines_.push_back(std::move(l));
  }
}

std::string TIniFile::Text() const {
  std::string out;
  // Key lines are rebuilt from the trimmed key and value, so spacing around '=' is lost; every
  // line, the last one too, ends in CRLF.
  for (const TLine& l : lines_) out += (l.key.empty() ? l.raw : l.key + "=" + l.value) + "\r\n";
  return out;
}

bool TIniFile::Save(const std::string& linkOrPath) const {
  // A link stays a link: the file it names is the one replaced.
  std::error_code ec;
  // canonical fails while the file does not exist yet; the path is then used as given.
  const std::filesystem::path target = std::filesystem::canonical(linkOrPath, ec);
  const std::string realPath = ec ? linkOrPath : target.string();
  // With no '/' in the path the folder is empty and the temporary file is made in the working
  // directory.
  std::string folder = realPath.substr(0, realPath.find_last_of('/') + 1);
  std::string temp = folder + ".garvconf" + DotInteger(RandomBelow(1000000)) + ".tmp";
  TFile f;
  f.Assign(temp);
  std::string bytes = Utf8ToCp1250(Text());
  if (!f.Open(TFile::Mode::Create) || !f.WriteAt(0, bytes.data(), bytes.size()) || !f.Flush()) {
    f.Close();
    std::remove(temp.c_str());
    return false;
  }
  f.Close();
  // rename replaces the target in one step, so the target holds either the old or the new text,
  // never a partial write.
  if (std::rename(temp.c_str(), realPath.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool TIniFile::Has(const std::string& section, const std::string& key) const {
  for (const TLine& l : lines_)
    if (!l.key.empty() && SameName(l.section, section) && SameName(l.key, key)) return true;
  return false;
}

bool TIniFile::HasSection(const std::string& section) const {
  for (const TLine& l : lines_)
    if (l.key.empty() && SameName(l.section, section) && TrimBlanks(l.raw).rfind("[", 0) == 0) return true;
  return false;
}

std::string TIniFile::Get(const std::string& section, const std::string& key, const std::string& fallback) const {
  for (const TLine& l : lines_)
    if (!l.key.empty() && SameName(l.section, section) && SameName(l.key, key)) return l.value;
  return fallback;
}

void TIniFile::Set(const std::string& section, const std::string& key, const std::string& value) {
  for (TLine& l : lines_) {
    if (!l.key.empty() && SameName(l.section, section) && SameName(l.key, key)) {
      l.value = value;
      return;
    }
  }
  // A new key goes after the last key of its section (or right after its
  // header), or into a new section at the end.
  long header = -1, lastKey = -1;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const TLine& l = lines_[i];
    if (!SameName(l.section, section)) continue;
    if (l.key.empty() && header < 0 && TrimBlanks(l.raw).rfind("[", 0) == 0) header = static_cast<long>(i);
    if (!l.key.empty()) lastKey = static_cast<long>(i);
  }
  TLine l;
  l.section = section;
  l.key = key;
  l.value = value;
  // The section has neither a header nor a key: a header and the key are appended at the end.
  if (header < 0 && lastKey < 0) {
    TLine h;
    h.section = section;
    h.raw = "[" + section + "]";
    lines_.push_back(h);
    lines_.push_back(l);
    return;
  }
  long at = (lastKey >= 0 ? lastKey : header) + 1;
  lines_.insert(lines_.begin() + at, l);
}

std::vector<std::pair<std::string, std::string>> TIniFile::Section(const std::string& section) const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const TLine& l : lines_)
    if (!l.key.empty() && SameName(l.section, section)) out.emplace_back(l.key, l.value);
  return out;
}

void TIniFile::ReplaceSection(const std::string& section,
                              const std::vector<std::pair<std::string, std::string>>& entries) {
  // `at` is where the first removed key stood in the kept list, `header` the position of the
  // section's first header line.
  long at = -1, header = -1;
  std::vector<TLine> kept;
  kept.reserve(lines_.size() + entries.size());
  for (TLine& l : lines_) {
    if (SameName(l.section, section)) {
      if (!l.key.empty()) {
        // Keys are removed wherever they stand, even under a repeated header; only the first key's
        // position is remembered.
        if (at < 0) at = static_cast<long>(kept.size());
        continue;
      }
      if (header < 0 && TrimBlanks(l.raw).rfind("[", 0) == 0) header = static_cast<long>(kept.size());
    }
    kept.push_back(std::move(l));
  }
  std::vector<TLine> added;
  for (const auto& [key, value] : entries) {
    TLine l;
    l.section = section;
    l.key = key;
    l.value = value;
    added.push_back(std::move(l));
  }
  // With no keys to replace, entries go right after the header; with no header either, a new one
  // is appended, unless there is nothing to add.
  if (at < 0 && header >= 0) at = header + 1;
  if (at < 0) {
    if (entries.empty()) {
      lines_ = std::move(kept);
      return;
    }
    TLine h;
    h.section = section;
    h.raw = "[" + section + "]";
    kept.push_back(h);
    at = static_cast<long>(kept.size());
  }
  kept.insert(kept.begin() + at, added.begin(), added.end());
  lines_ = std::move(kept);
}

bool UpdateIniFile(const std::string& realPath, const std::function<void(TIniFile&)>& change) {
  TIniFile ini;
  // A missing file starts empty and is created; a file that exists but cannot be read is left
  // alone and gives false.
  if (!ini.Load(realPath) && access(realPath.c_str(), F_OK) == 0) return false;
  change(ini);
  return ini.Save(realPath);
}

// Only CRLF is escaped: "a\r\nb" is stored as "a%0D%0Ab", which IniUnescapeLines turns back.
std::string IniEscapeLines(const std::string& text) { return ReplaceAll(text, "\r\n", "%0D%0A"); }

std::string IniUnescapeLines(const std::string& text) { return ReplaceAll(text, "%0D%0A", "\r\n"); }
