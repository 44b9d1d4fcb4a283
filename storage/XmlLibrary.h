#pragma once
// libxml2, loaded the first time an XML document is read or written (see
// storage/SharedLibrary.h): linked, it and the compression libraries it
// brings were loaded and bound at every start, though only the exchange
// files and the e-invoices use it.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlsave.h>

#include <string>

struct TXmlLibrary {
  decltype(&xmlAddChild) AddChild;
  decltype(&xmlDocDumpFormatMemoryEnc) DocDumpFormatMemoryEnc;
  decltype(&xmlDocGetRootElement) DocGetRootElement;
  decltype(&xmlDocSetRootElement) DocSetRootElement;
  decltype(&xmlFreeDoc) FreeDoc;
  decltype(&xmlFreeNode) FreeNode;
  decltype(&xmlFreeTextReader) FreeTextReader;
  decltype(&xmlGetLastError) GetLastError;
  decltype(&xmlGetNoNsProp) GetNoNsProp;
  decltype(&xmlNewChild) NewChild;
  decltype(&xmlNewDoc) NewDoc;
  decltype(&xmlNewDocNode) NewDocNode;
  decltype(&xmlNewDocText) NewDocText;
  decltype(&xmlNewNs) NewNs;
  decltype(&xmlNewProp) NewProp;
  decltype(&xmlNewTextChild) NewTextChild;
  decltype(&xmlNodeGetContent) NodeGetContent;
  decltype(&xmlNodeSetContent) NodeSetContent;
  decltype(&xmlReadMemory) ReadMemory;
  decltype(&xmlReaderForMemory) ReaderForMemory;
  decltype(&xmlResetLastError) ResetLastError;
  decltype(&xmlSetNs) SetNs;
  decltype(&xmlSetProp) SetProp;
  decltype(&xmlTextReaderConstName) TextReaderConstName;
  decltype(&xmlTextReaderDepth) TextReaderDepth;
  decltype(&xmlTextReaderExpand) TextReaderExpand;
  decltype(&xmlTextReaderNext) TextReaderNext;
  decltype(&xmlTextReaderNodeType) TextReaderNodeType;
  decltype(&xmlTextReaderRead) TextReaderRead;
  decltype(&xmlUnlinkNode) UnlinkNode;
  xmlFreeFunc Free;  // the library's deallocator, for what it hands over
};

// The library, initialised once for the process; null when it cannot be
// loaded, and `why` (if given) then says why, in Czech.
const TXmlLibrary* Xml(std::string* why = nullptr);
// The library, for code that holds a document or node made through it (so
// it is loaded), also while a test makes it missing for new work.
const TXmlLibrary& XmlLoaded();
