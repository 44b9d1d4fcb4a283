/*
 * Reads a received exchange file, compares it with the stores and applies what the user ticks.
 * ProcessExchangeFile drives the path: LoadExchangeFile reads the file node by node into
 * TDeserializedData, CompareExchangeData turns that into the six lists, and any dropped nodes,
 * unreadable stored items or conflicts are shown as one warning. The chooser then decides whether
 * ApplyExchangeChanges runs. Each failure or refusal ends with an outcome in the result.
 */
#include "exchange/ExchangeFile.h"

#include "storage/FileSystemSetup.h"
#include "storage/Log.h"
#include "storage/Notifier.h"
#include "storage/NumberText.h"
#include "storage/TextUtils.h"

namespace {

// Both separator kinds count, so "a\b/c.xml" gives "c.xml"; a path without any separator is
// returned whole.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Each fault past a missing or unreadable file adds that nothing was changed.
std::string FaultText(const EXmlError& e, const std::string& name) {
  const std::string quoted = "Soubor \"" + name + "\"";
  switch (e.Fault()) {
    case TXmlFault::Missing: return quoted + " nebyl nalezen.";
    case TXmlFault::Unreadable: return quoted + " nelze přečíst.";
    // The file may be sound: it is the program that cannot read XML now.
    case TXmlFault::NoLibrary: return quoted + " nelze přečíst: " + e.what() + ". Nic nebylo změněno.";
    case TXmlFault::TooLarge: return quoted + " je příliš velký na datový soubor. Nic nebylo změněno.";
    default: return quoted + " není platný datový soubor. Nic nebylo změněno.";
  }
}

}  // namespace

// On failure `data` is left as it was; `error` gets the text shown to the user and `detail` the
// text for the log.
bool LoadExchangeFile(const S_FileName& file, TDeserializedData& data, std::string& error, std::string& detail) {
  const std::string name = BaseName(file.name);
  try {
    // Node by node: a file of a hundred thousand records would take ten
    // times its size as one tree.
    TExchangeDocumentReader reader;
    std::string rootName;
    {
      // The raw bytes live only inside this block and are released before the data is moved out.
      const std::string bytes = ReadXmlFileBytes(file);
      size_t nodes = 0;
      // Every occurrence of "<Node" counts, so the reservation can be more than the records
      // actually taken; stepping by 5 moves past the match.
      for (size_t at = bytes.find("<Node"); at != std::string::npos; at = bytes.find("<Node", at + 5)) ++nodes;
      reader.ReserveRecords(nodes);
      ReadTopElements(bytes, "Root", rootName, [&reader](TXmlNode node) { reader.Take(node); });
    }
    // The nodes have already been read by now; a wrong root still rejects the whole file.
    if (rootName != "Root") {
      error = "Soubor \"" + name + "\" není datový soubor programu Garvel. Nic nebylo změněno.";
      detail = "root element \"" + rootName + "\"";
      return false;
    }
    data = std::move(reader.data);
    return true;
  } catch (const EXmlError& e) {
    error = FaultText(e, name);
    detail = e.what();
    return false;
  }
}

// The noun takes one of three forms chosen by the count.
std::string DroppedNodesText(size_t count) {
  const long long n = static_cast<long long>(count);
  return DotInteger(n) + " " + PluralWord(n, "položku", "položky", "položek") + " souboru nelze přečíst.";
}

std::string UnreadableStoredText(size_t count) {
  const long long n = static_cast<long long>(count);
  return "U " + DotInteger(n) + " " + PluralWord(n, "položky", "položek", "položek") +
         " souboru nelze přečíst záznam uložený v databázi; nebudou převzaty.";
}

TExchangeFileResult ProcessExchangeFile(const S_FileName& file, TExchangeIndex& index, const TExchangeChooser& choose,
                                        const TExchangeProgress& progress) {
  TExchangeFileResult result;
  // A missing file, or no file system at all, returns the default result without any message.
  if (!file.fileSystem || !file.fileSystem->FileOrDirExists(file.name, fdFile)) return result;

  TDeserializedData data;
  std::string error, detail;
  if (!LoadExchangeFile(file, data, error, detail)) {
    // The error is shown either way; it is logged only once the file systems are ready.
    if (FileSystemsReady()) LogError("Exchange file " + file.RealPath() + ": " + detail, false);
    ShowError(error);
    result.outcome = TExchangeOutcome::Refused;
    return result;
  }
  // Taken before `data` is moved away.
  const size_t dropped = data.Dropped.size();
  // The received entities move into the lists: a large file is held once.
  TExchangeChanges changes = CompareExchangeData(std::move(data), index);
  const bool incomplete = dropped > 0 || changes.unreadableStored > 0 || !changes.conflicts.empty();
  if (incomplete) {
    // A damaged file, or a damaged store, never passes for no changes.
    std::string text;
    if (dropped > 0) text = DroppedNodesText(dropped);
    if (changes.unreadableStored > 0) {
      if (!text.empty()) text += "\r\n";
      text += UnreadableStoredText(changes.unreadableStored);
    }
    for (const std::string& conflict : changes.conflicts) {
      if (!text.empty()) text += "\r\n";
      text += conflict;
    }
    // The warning then also says that nothing else changed, and the information message below is
    // skipped.
    if (changes.Empty()) text += "\r\nOstatní položky souboru neobsahují žádné změny.";
    ShowMessage("Upozornění", text, TMsgIcon::Warning);
  }
  if (changes.Empty()) {
    if (!incomplete) ShowMessage("Informace", "Soubor neobsahuje žádné změny.", TMsgIcon::Information);
    result.outcome = TExchangeOutcome::NoChanges;
    return result;
  }
  if (!choose(changes)) {
    result.outcome = TExchangeOutcome::Cancelled;
    return result;
  }
  result.outcome = TExchangeOutcome::Applied;
  result.applied = ApplyExchangeChanges(index, changes, progress);
  return result;
}
