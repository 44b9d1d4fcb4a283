#include "exchange/XmlDocument.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "storage/File.h"
#include "storage/NumberText.h"
#include "storage/XmlLibrary.h"

namespace {

// The XML library; whatever holds a document or a node has it loaded.
const TXmlLibrary& Lib() { return XmlLoaded(); }

// Before a document is made or read: without the library the document
// fails as one that cannot be read, and says why.
void RequireXmlLibrary() {
  std::string why;
  if (!Xml(&why)) throw EXmlError(TXmlFault::NoLibrary, why);
}

const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

std::string Owned(xmlChar* text) {
  if (!text) return "";
  std::string s(reinterpret_cast<const char*>(text));
  Lib().Free(text);
  return s;
}

// A DOCTYPE is where entities and external subsets are declared; exchange
// files never have one, so its mere presence refuses the file. A NUL byte
// means a UTF-16 or UTF-32 file (or no text at all), which the byte scan
// could not see through.
bool HasDoctypeOrNul(std::string_view text) {
  static constexpr std::string_view kDoctype = "<!DOCTYPE";
  if (text.find('\0') != std::string_view::npos) return true;
  auto it = std::search(text.begin(), text.end(), kDoctype.begin(), kDoctype.end(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == b;
  });
  return it != text.end();
}

std::string LastParserError() {
  const xmlError* e = Lib().GetLastError();
  if (!e || !e->message) return "not well-formed XML";
  std::string message = e->message;
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  const std::string line = "line " + DotInteger(e->line);
  if (e->line > 0 && message.find(line) == std::string::npos) message += " (" + line + ")";
  return message;
}

std::string Tabs(int count) { return std::string(static_cast<size_t>(std::max(count, 0)), '\t'); }

}  // namespace

void C_XMLDocument::TDocFree::operator()(_xmlDoc* doc) const { Lib().FreeDoc(doc); }

C_XMLDocument::C_XMLDocument() : doc_((RequireXmlLibrary(), Lib().NewDoc(X("1.0")))) {
  xmlNodePtr root = Lib().NewDocNode(doc_.get(), nullptr, X("Root"), nullptr);
  Lib().DocSetRootElement(doc_.get(), root);
}

std::string ReadXmlFileBytes(const S_FileName& file) {
  const std::string path = file.RealPath();
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    throw EXmlError(TXmlFault::Missing, "File not found: " + path);
  if (static_cast<uint64_t>(st.st_size) > kMaxXmlBytes)
    throw EXmlError(TXmlFault::TooLarge, "File too large for an exchange file: " + path);
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) throw EXmlError(TXmlFault::Unreadable, "Cannot read " + path);
  if (bytes.size() > kMaxXmlBytes) throw EXmlError(TXmlFault::TooLarge, "File too large for an exchange file: " + path);
  return bytes;
}

void ReadTopElements(std::string_view text, const std::string& expectedRoot, std::string& rootName,
                     const std::function<void(TXmlNode)>& each) {
  rootName.clear();
  if (text.size() > kMaxXmlBytes) throw EXmlError(TXmlFault::TooLarge, "Document too large for an exchange file");
  if (HasDoctypeOrNul(text)) throw EXmlError(TXmlFault::Doctype, "Document type declarations are not accepted");
  RequireXmlLibrary();
  Lib().ResetLastError();
  // The options of FromText: nothing fetched, no entity substituted, no DTD.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  std::unique_ptr<xmlTextReader, void (*)(xmlTextReaderPtr)> reader(
      Lib().ReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, options), Lib().FreeTextReader);
  if (!reader) throw EXmlError(TXmlFault::Malformed, "Cannot start reading the document");
  bool seenRoot = false;
  int ret = Lib().TextReaderRead(reader.get());
  while (ret == 1) {
    const int type = Lib().TextReaderNodeType(reader.get());
    const int depth = Lib().TextReaderDepth(reader.get());
    if (type == XML_READER_TYPE_DOCUMENT_TYPE)
      throw EXmlError(TXmlFault::Doctype, "Document type declarations are not accepted");
    if (type == XML_READER_TYPE_ELEMENT && depth == 0) {
      seenRoot = true;
      const xmlChar* name = Lib().TextReaderConstName(reader.get());
      rootName = name ? reinterpret_cast<const char*>(name) : "";
      if (rootName != expectedRoot) return;
    } else if (type == XML_READER_TYPE_ELEMENT && depth == 1) {
      xmlNodePtr node = Lib().TextReaderExpand(reader.get());
      if (!node) break;  // the element is not well-formed
      each(TXmlNode(node));
      ret = Lib().TextReaderNext(reader.get());  // frees the element just handed over
      continue;
    }
    ret = Lib().TextReaderRead(reader.get());
  }
  if (ret != 0) throw EXmlError(TXmlFault::Malformed, LastParserError());
  if (!seenRoot) throw EXmlError(TXmlFault::Malformed, "No root element");
}

C_XMLDocument::C_XMLDocument(const S_FileName& file) { *this = FromText(ReadXmlFileBytes(file)); }

C_XMLDocument C_XMLDocument::FromText(std::string_view text) {
  if (text.size() > kMaxXmlBytes) throw EXmlError(TXmlFault::TooLarge, "Document too large for an exchange file");
  if (HasDoctypeOrNul(text)) throw EXmlError(TXmlFault::Doctype, "Document type declarations are not accepted");
  RequireXmlLibrary();
  Lib().ResetLastError();
  // No NOENT (entities stay unsubstituted), no DTDLOAD, no HUGE; NONET so
  // that nothing is ever fetched.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  xmlDocPtr doc = Lib().ReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, options);
  if (!doc) throw EXmlError(TXmlFault::Malformed, LastParserError());
  std::unique_ptr<_xmlDoc, TDocFree> owned(doc);
  if (doc->intSubset || doc->extSubset)
    throw EXmlError(TXmlFault::Doctype, "Document type declarations are not accepted");
  if (!Lib().DocGetRootElement(doc)) throw EXmlError(TXmlFault::Malformed, "No root element");
  return C_XMLDocument(std::move(owned));
}

C_XMLDocument::C_XMLDocument(C_XMLDocument&&) noexcept = default;
C_XMLDocument& C_XMLDocument::operator=(C_XMLDocument&&) noexcept = default;
C_XMLDocument::~C_XMLDocument() = default;

TXmlNode C_XMLDocument::GetRoot() const { return TXmlNode(doc_ ? Lib().DocGetRootElement(doc_.get()) : nullptr); }

std::string C_XMLDocument::SaveToText() const {
  if (!doc_) return "";
  xmlChar* buffer = nullptr;
  int size = 0;
  // Unformatted: the indentation is already in the tree as text nodes.
  Lib().DocDumpFormatMemoryEnc(doc_.get(), &buffer, &size, "UTF-8", 0);
  std::string text(reinterpret_cast<const char*>(buffer), buffer ? static_cast<size_t>(size) : 0);
  Lib().Free(buffer);
  return text;
}

int TXmlNode::Depth() const {
  int depth = 0;
  for (xmlNodePtr n = node_; n && n->parent && n->parent->type == XML_ELEMENT_NODE; n = n->parent) ++depth;
  return depth;
}

TXmlNode TXmlNode::AddChild(const std::string& tagName) {
  if (!node_) return TXmlNode();
  // Children sit between indentation texts: "\n" + one tab more before each,
  // "\n" + the parent's own indentation after the last.
  const int depth = Depth();
  xmlNodePtr last = node_->last;
  if (last && last->type == XML_TEXT_NODE) {
    Lib().NodeSetContent(last, X("\n" + Tabs(depth + 1)));
  } else {
    Lib().AddChild(node_, Lib().NewDocText(node_->doc, X("\n" + Tabs(depth + 1))));
  }
  xmlNodePtr child = Lib().NewDocNode(node_->doc, nullptr, X(tagName), nullptr);
  Lib().AddChild(node_, child);
  Lib().AddChild(node_, Lib().NewDocText(node_->doc, X("\n" + Tabs(depth))));
  return TXmlNode(child);
}

void TXmlNode::SetAttribute(const std::string& name, const std::string& value) {
  if (node_) Lib().SetProp(node_, X(name), X(value));
}

void TXmlNode::SetText(const std::string& text) {
  if (!node_) return;
  while (node_->children) {
    xmlNodePtr c = node_->children;
    Lib().UnlinkNode(c);
    Lib().FreeNode(c);
  }
  // A text node takes the characters as they are; they are escaped on saving.
  Lib().AddChild(node_, Lib().NewDocText(node_->doc, X(text)));
}

std::string TXmlNode::Name() const { return node_ && node_->name ? reinterpret_cast<const char*>(node_->name) : ""; }

bool TXmlNode::IsElement() const { return node_ && node_->type == XML_ELEMENT_NODE; }

std::string TXmlNode::Attribute(const std::string& name) const {
  if (!IsElement()) return "";
  return Owned(Lib().GetNoNsProp(node_, X(name)));
}

std::string TXmlNode::Text() const { return node_ ? Owned(Lib().NodeGetContent(node_)) : ""; }

TXmlNode TXmlNode::FirstChild(const std::string& tagName) const {
  if (!node_) return TXmlNode();
  for (xmlNodePtr c = node_->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && c->name && tagName == reinterpret_cast<const char*>(c->name))
      return TXmlNode(c);
  return TXmlNode();
}

std::vector<TXmlNode> TXmlNode::Children() const {
  std::vector<TXmlNode> list;
  if (node_)
    for (xmlNodePtr c = node_->children; c; c = c->next) list.emplace_back(c);
  return list;
}
