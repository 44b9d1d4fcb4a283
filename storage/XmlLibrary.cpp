/*
 * Loads libxml2 the first time it is asked for, binds each function the program uses into one
 * TXmlLibrary table, and keeps that table for the life of the process. Load binds every name,
 * then, only when the library reports no failure, runs the parser set-up and takes the
 * deallocator. Loaded keeps the result in a function-local static, so a failed load is also kept
 * and never retried. Xml hands out the table, or null with the reason; XmlLoaded hands it out with
 * no check at all.
 */
#include "storage/XmlLibrary.h"

#include "storage/SharedLibrary.h"

namespace {

// The name of libxml2's interface 2, which every libxml2 2.x keeps.
constexpr const char* kSoname = "libxml2.so.2";

struct TLoaded {
  TXmlLibrary api{};
  std::string error;
};

TLoaded Load() {
  TLoaded l;
  TSharedLibrary library(kSoname, "libxml2");
  TXmlLibrary& a = l.api;
  decltype(&xmlInitParser) initParser = nullptr;
  // xmlFree is exported as a variable holding the function, so its address is bound here and read
  // only after every bind has succeeded.
  xmlFreeFunc* freeVariable = nullptr;  // the library's deallocator, a variable it exports
  library.Bind("xmlInitParser", initParser);
  library.Bind("xmlFree", freeVariable);
  library.Bind("xmlAddChild", a.AddChild);
  library.Bind("xmlDocDumpFormatMemoryEnc", a.DocDumpFormatMemoryEnc);
  library.Bind("xmlDocGetRootElement", a.DocGetRootElement);
  library.Bind("xmlDocSetRootElement", a.DocSetRootElement);
  library.Bind("xmlFreeDoc", a.FreeDoc);
  library.Bind("xmlFreeNode", a.FreeNode);
  library.Bind("xmlFreeTextReader", a.FreeTextReader);
  library.Bind("xmlGetLastError", a.GetLastError);
  library.Bind("xmlGetNoNsProp", a.GetNoNsProp);
  library.Bind("xmlNewChild", a.NewChild);
  library.Bind("xmlNewDoc", a.NewDoc);
  library.Bind("xmlNewDocNode", a.NewDocNode);
  library.Bind("xmlNewDocText", a.NewDocText);
  library.Bind("xmlNewNs", a.NewNs);
  library.Bind("xmlNewProp", a.NewProp);
  library.Bind("xmlNewTextChild", a.NewTextChild);
  library.Bind("xmlNodeGetContent", a.NodeGetContent);
  library.Bind("xmlNodeSetContent", a.NodeSetContent);
  library.Bind("xmlReadMemory", a.ReadMemory);
  library.Bind("xmlReaderForMemory", a.ReaderForMemory);
  library.Bind("xmlResetLastError", a.ResetLastError);
  library.Bind("xmlSetNs", a.SetNs);
  library.Bind("xmlSetProp", a.SetProp);
  library.Bind("xmlTextReaderConstName", a.TextReaderConstName);
  library.Bind("xmlTextReaderDepth", a.TextReaderDepth);
  library.Bind("xmlTextReaderExpand", a.TextReaderExpand);
  library.Bind("xmlTextReaderNext", a.TextReaderNext);
  library.Bind("xmlTextReaderNodeType", a.TextReaderNodeType);
  library.Bind("xmlTextReaderRead", a.TextReaderRead);
  library.Bind("xmlUnlinkNode", a.UnlinkNode);
  l.error = library.Error();
  if (l.error.empty()) {
    // Here, once, rather than inside whichever parse comes first: the
    // library's set-up is not safe from two threads at once.
    initParser();
    // Read only inside this branch: the pointer starts null and stays null if its bind fails.
    a.Free = *freeVariable;
  }
  return l;
}

const TLoaded& Loaded() {
  // A function-local static is initialised by one thread while any others wait, so Load and
  // xmlInitParser run exactly once.
  static const TLoaded loaded = Load();  // once, whichever thread comes first
  return loaded;
}

}  // namespace

const TXmlLibrary* Xml(std::string* why) {
  // Checked before Loaded, so a test can make the library look missing even after it has been
  // loaded.
  if (LibraryMissingForTests(kSoname, "libxml2", why)) return nullptr;
  const TLoaded& loaded = Loaded();
  if (!loaded.error.empty()) {
    if (why) *why = loaded.error;
    return nullptr;
  }
  return &loaded.api;
}

// Skips both the test hook and the error check, so it may be called only by code that already
// holds something Xml produced.
const TXmlLibrary& XmlLoaded() { return Loaded().api; }
