/*
 * Writes customers, vehicles and service records as "Node" elements of the exchange XML, and reads
 * them back into fresh entities, checking each field as it is read. Writers chain one child
 * element per field through TNodeWriter. Texts are URL-encoded, while numbers, dates, kinds and
 * hashes are written as they are. Readers start each entity from the store's initial values with
 * ID -1 and pull fields through one TNodeReader, whose first failure turns every later read into a
 * no-op, so the reason names the first bad field. TExchangeDocumentReader::Take sends each root
 * child to its reader by the Type attribute and moves unreadable nodes or repeated global IDs to
 * Dropped; ReadExchangeDocument feeds it every child in order.
 */
#include "exchange/ExchangeFormat.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "storage/Coding.h"
#include "storage/DateText.h"
#include "storage/NumberText.h"
#include "storage/UrlCoding.h"

// Contact node fields: id, globalId, sureName, firstName, street, city,
// phones, email, otherInfo, ico, dic, type, kind, company.
// Vehicle node fields: id, globalId, tag, manufacturer, model, subtype,
// engine, color, year, month, vin, engineNumber, ownerID, ownerHash, comments.
// Record node fields: id, globalId, carId, carHash, km, date, time, duration,
// kind, priceWrk, priceMat, invoiceNr, simpleInvoiceNr, receiptNr,
// contractNr, description, material.

namespace {

// Upper bound on a received global ID, counted in bytes after URL decoding; GlobalId refuses
// anything longer.
constexpr size_t kGlobalIdChars = 31;

std::string Int(long long v) { return DotInteger(v); }

class TNodeWriter {
 public:
  // The constructor appends the node, so the chained Raw/Text calls fill it in call order, which
  // is the field order listed above.
  TNodeWriter(TXmlNode root, const char* type, const std::string& name) : node_(root.AddChild("Node")) {
    node_.SetAttribute("Type", type);
    node_.SetAttribute("Name", name);
  }
  TNodeWriter& Raw(const char* tag, const std::string& value) {
    node_.AddChild(tag).SetText(value);
    return *this;
  }
  // Texts are URL-encoded so that any character fits in element text; Raw writes its value
  // unchanged, which the writers use for numbers, dates, kinds and hashes.
  TNodeWriter& Text(const char* tag, const std::string& value) { return Raw(tag, URLEncode(value)); }

 private:
  TXmlNode node_;
};

// Strips spaces, tabs and line breaks at both ends before a number is parsed, so " 12\n" becomes
// "12"; a text of blanks only becomes "".
std::string TrimmedNumber(std::string text) {
  const char* blanks = " \t\r\n";
  size_t b = text.find_first_not_of(blanks);
  if (b == std::string::npos) return "";
  return text.substr(b, text.find_last_not_of(blanks) - b + 1);
}

// Reads the elements of one node; the first failure keeps its reason and
// makes every later read fail too.
class TNodeReader {
 public:
  explicit TNodeReader(TXmlNode node) : node_(node) {}

  bool Ok() const { return reason_.empty(); }
  const std::string& Reason() const { return reason_; }

  // The decoded text cut to `maxChars` (0: no limit). A missing optional
  // element reads as empty.
  void Text(const char* tag, size_t maxChars, std::string& out, bool required = true) {
    std::string raw;
    if (!Element(tag, raw, required)) return;
    out = URLDecode(raw);
    // The cut is made after decoding, so the limit counts decoded characters, not the %XX escapes
    // in the file.
    if (maxChars > 0) out = TruncateChars(out, maxChars);
  }
  // Kept undecoded (the hashes).
  void Raw(const char* tag, std::string& out) { Element(tag, out, true); }

  void GlobalId(std::string& out) {
    std::string raw;
    if (!Element("globalId", raw, true)) return;
    std::string id = URLDecode(raw);
    // The ID must be non-empty, at most kGlobalIdChars long and made only of bytes 0x21..0x7E; for
    // example "AB C" fails on its space.
    bool printable = !id.empty() && id.size() <= kGlobalIdChars;
    for (unsigned char c : id) printable = printable && c >= 0x21 && c <= 0x7E;
    // Only the first 64 raw characters are quoted, so an oversized value does not swell the reason
    // shown to the user.
    if (!printable) return Fail("neplatné globalId \"" + raw.substr(0, 64) + "\"");
    out = id;
  }

  template <typename T>
  void Integer(const char* tag, T& out, bool required = true) {
    std::string raw;
    // A missing optional element leaves `out` untouched and the caller's default stands; Element
    // returns true in that case, which is why present_ is also tested.
    if (!Element(tag, raw, required) || (!required && !present_)) return;
    const std::string text = TrimmedNumber(raw);
    long long v = 0;
    if (!IsInteger(text)) return Fail("\"" + std::string(tag) + "\" není číslo");
    v = ParseInteger(text, 0);
    // The range is checked against T before the value is narrowed, so a value too large for the
    // field is refused instead of wrapping.
    if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
        v > static_cast<long long>(std::numeric_limits<T>::max()))
      return Fail("\"" + std::string(tag) + "\" je mimo rozsah");
    out = static_cast<T>(v);
  }

  void Price(const char* tag, float& out) {
    std::string raw;
    if (!Element(tag, raw, true)) return;
    const std::string text = TrimmedNumber(raw);
    if (!IsNumber(text)) return Fail("\"" + std::string(tag) + "\" není číslo");
    const double v = ParseNumber(text, 0);
    // NaN, infinities and magnitudes beyond float's range are refused, so the cast below always
    // yields a finite float.
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return Fail("\"" + std::string(tag) + "\" je mimo rozsah");
    out = static_cast<float>(v);
  }

  void Date(const char* tag, TDateTime& out) {
    std::string raw;
    // Unlike the numbers, only a missing element fails here; the trimmed text goes straight to
    // TextDate.
    if (Element(tag, raw, true)) out = TextDate(TrimmedNumber(raw));
  }

  void Kind(const char* tag, int32_t& out) {
    std::string raw;
    if (!Element(tag, raw, true)) return;
    // Kinds travel as code words; an unknown word fails, with at most 32 of its characters quoted.
    if (!TextToKind(raw, out)) Fail("neznámý druh záznamu \"" + raw.substr(0, 32) + "\"");
  }

 private:
  bool Element(const char* tag, std::string& out, bool required) {
    // Reset first, so a true left over from the previous element cannot make an optional Integer
    // read go ahead.
    present_ = false;
    // Once the reader has failed, every later read returns false without touching its output, and
    // the first reason stays in place.
    if (!Ok()) return false;
    TXmlNode e = node_.FirstChild(tag);
    if (!e) {
      if (required) Fail("chybí prvek \"" + std::string(tag) + "\"");
      // A missing optional element reports success with present_ false: Integer then skips, and
      // Text decodes the empty raw text to an empty field.
      return !required;
    }
    present_ = true;
    out = e.Text();
    return true;
  }
  void Fail(const std::string& reason) {
    // Later failures never overwrite the first reason.
    if (reason_.empty()) reason_ = reason;
  }

  TXmlNode node_;
  std::string reason_;
  bool present_ = false;
};

// The reason is copied even on success, when it is empty.
bool Finish(const TNodeReader& r, std::string& reason) {
  reason = r.Reason();
  return r.Ok();
}

}  // namespace

void WriteContactNode(TXmlNode root, const TContactRecord& c, const std::string& name) {
  TNodeWriter(root, "Contact", name)
      .Raw("id", Int(c.ID))
      .Text("globalId", c.globalId)
      .Text("sureName", c.surname)
      .Text("firstName", c.firstName)
      .Text("street", c.street)
      .Text("city", c.city)
      .Text("phones", c.phones)
      .Text("email", c.email)
      .Text("otherInfo", c.other)
      .Text("ico", c.ico)
      .Text("dic", c.dic)
      .Raw("type", Int(c.type))
      .Raw("kind", Int(c.kind))
      .Text("company", c.company);
}

void WriteVehicleNode(TXmlNode root, const Tautomobil& v, const std::string& name, const std::string& ownerHash) {
  TNodeWriter(root, "Vehicle", name)
      .Raw("id", Int(v.ID))
      .Text("globalId", v.globalId)
      .Text("tag", v.tag)
      .Text("manufacturer", v.manufacturer)
      .Text("model", v.model)
      .Text("subtype", v.subtype)
      .Text("engine", v.engine)
      .Text("color", v.color)
      .Raw("year", Int(v.year))
      .Raw("month", Int(v.month))
      .Text("vin", v.vin)
      .Text("engineNumber", v.engineNumber)
      .Raw("ownerID", Int(v.ownerID))
      .Raw("ownerHash", ownerHash)
      .Text("comments", v.comments);
}

void WriteRecordNode(TXmlNode root, const Tzaznam& r, const std::string& name, const std::string& carHash) {
  const TzaznamDb& d = r.db;
  TNodeWriter(root, "Record", name)
      .Raw("id", Int(d.ID))
      .Text("globalId", d.globalId)
      .Raw("carId", Int(d.carID))
      .Raw("carHash", carHash)
      .Raw("km", Int(d.km))
      .Raw("date", DateText(d.date))
      .Raw("time", Int(d.time))
      .Raw("duration", Int(d.duration))
      .Raw("kind", KindToText(d.kind))
      .Raw("priceWrk", FormatFixed(d.priceWrk, 2))
      .Raw("priceMat", FormatFixed(d.priceMat, 2))
      .Text("invoiceNr", NumberOrText(d.invoiceNr, d.invoiceNrText))
      .Text("simpleInvoiceNr", NumberOrText(d.simpleInvoiceNr, d.simpleInvoiceNrText))
      .Text("receiptNr", NumberOrText(d.receiptNr, d.receiptNrText))
      .Text("contractNr", NumberOrText(d.contractNr, d.contractNrText))
      .Text("description", r.description)
      .Text("material", r.material);
}

bool ReadContactNode(TXmlNode node, TContactRecord& c, std::string& reason) {
  // The contact starts from its defaults with ID -1, and the file's "id" is never read, so
  // matching happens only through globalId.
  InitContactDefault(c);
  c.ID = -1;
  TNodeReader r(node);
  r.GlobalId(c.globalId);
  r.Text("sureName", 50, c.surname);
  r.Text("firstName", 50, c.firstName);
  r.Text("street", 50, c.street);
  r.Text("city", 50, c.city);
  r.Text("phones", 50, c.phones);
  r.Text("email", 50, c.email);
  r.Text("otherInfo", 50, c.other);
  r.Text("ico", 15, c.ico);
  r.Text("dic", 15, c.dic);
  r.Integer("type", c.type);
  r.Integer("kind", c.kind);
  // company is optional: when it is absent the default company stays, and Take notes the absence
  // in HasCompany.
  r.Text("company", 50, c.company, false);
  return Finish(r, reason);
}

bool ReadVehicleNode(TXmlNode node, Tautomobil& v, std::string& ownerHash, std::string& reason) {
  // From the store's initial vehicle, so that the stored layout marks make
  // the month survive a reload.
  InitVehicle(v);
  v.ID = -1;
  v.commentsBLOBID = -1;
  v.ownerID = -1;
  // month is optional and falls back to 0. ownerID stays -1 because the file's ownerID is not
  // read; the owner is found through ownerHash instead.
  v.month = 0;
  TNodeReader r(node);
  r.GlobalId(v.globalId);
  r.Text("tag", 63, v.tag);
  r.Text("manufacturer", 63, v.manufacturer);
  r.Text("model", 63, v.model);
  r.Text("subtype", 63, v.subtype);
  r.Text("engine", 63, v.engine);
  r.Text("color", 63, v.color);
  r.Integer("year", v.year);
  r.Integer("month", v.month, false);
  r.Text("vin", 63, v.vin);
  r.Text("engineNumber", 63, v.engineNumber);
  r.Raw("ownerHash", ownerHash);
  // Comments have no length limit (0).
  r.Text("comments", 0, v.comments);
  return Finish(r, reason);
}

Tzaznam TReceivedRecord::ToRecord() const {
  Tzaznam record;
  InitRecord(record, db.carID, db.kind);
  // Only the TRecordFields part of db is overwritten, so the layout that InitRecord set up for a
  // new record of this car and kind remains.
  static_cast<TRecordFields&>(record.db) = db;
  record.description = description;
  record.material = material;
  return record;
}

bool ReadRecordNode(TXmlNode node, TReceivedRecord& rec, std::string& carHash, std::string& reason) {
  {
    // A record initialised for car -1 and kind -1, converted through the Tzaznam constructor, so
    // that every field the file does not carry holds the new-record defaults.
    Tzaznam fresh;
    InitRecord(fresh, -1, -1);
    rec = TReceivedRecord(fresh);
  }
  TRecordFields& d = rec.db;
  TNodeReader r(node);
  r.GlobalId(d.globalId);
  // The car is identified by carHash; the file's carId is not read.
  r.Raw("carHash", carHash);
  r.Integer("km", d.km);
  r.Date("date", d.date);
  r.Integer("time", d.time);
  r.Integer("duration", d.duration);
  r.Kind("kind", d.kind);
  r.Price("priceWrk", d.priceWrk);
  r.Price("priceMat", d.priceMat);
  // Document numbers are read only into their text fields, up to 31 characters each; the numeric
  // counterparts keep their defaults.
  r.Text("invoiceNr", 31, d.invoiceNrText);
  r.Text("simpleInvoiceNr", 31, d.simpleInvoiceNrText);
  r.Text("receiptNr", 31, d.receiptNrText);
  r.Text("contractNr", 31, d.contractNrText);
  r.Text("description", 0, rec.description);
  r.Text("material", 0, rec.material);
  return Finish(r, reason);
}

bool IsExchangeRoot(TXmlNode root) { return root.IsElement() && root.Name() == "Root"; }

void TExchangeDocumentReader::Take(TXmlNode node) {
  if (!node.IsElement()) return;
  // The count is raised before the type test, so positions are 1-based among all child elements,
  // including nodes of other types that are then ignored.
  ++position_;
  const size_t position = position_;
  const std::string type = node.Attribute("Type");
  const std::string name = node.Attribute("Name");
  std::string reason;
  // Only the first node of a global ID is taken: a second one would be
  // matched as a second new entity and added twice.
  auto keep = [&](auto& list, auto&& entity, std::set<std::string>& seen, std::string globalId) {
    // A node that already failed is not kept and does not claim its global ID, so a later readable
    // node with the same ID is still taken.
    if (!reason.empty()) return;
    // Each type has its own set, so a contact and a vehicle may share a global ID without either
    // being dropped.
    if (!seen.insert(globalId).second) {
      reason = "opakované globalId \"" + globalId + "\"";
      return;
    }
    list.push_back(std::move(entity));
  };
  if (type == "Contact") {
    TSerializedContact c;
    c.Name = name;
    // The presence of company is recorded separately, because the reader leaves the default in
    // place when the element is missing.
    c.HasCompany = static_cast<bool>(node.FirstChild("company"));
    // A failed read falls back to a generic reason, so the node still ends up in Dropped.
    if (!ReadContactNode(node, c.contact, reason)) reason = reason.empty() ? "nečitelný uzel" : reason;
    keep(data.Contacts, std::move(c), contactIds_, c.contact.globalId);
  } else if (type == "Vehicle") {
    TSerializedVehicle v;
    v.Name = name;
    v.HasMonth = static_cast<bool>(node.FirstChild("month"));
    if (!ReadVehicleNode(node, v.vehicle, v.OwnerHash, reason)) reason = reason.empty() ? "nečitelný uzel" : reason;
    keep(data.Vehicles, std::move(v), vehicleIds_, v.vehicle.globalId);
  } else if (type == "Record") {
    TSerializedRecord r;
    r.Name = name;
    if (!ReadRecordNode(node, r.record, r.CarHash, reason)) reason = reason.empty() ? "nečitelný uzel" : reason;
    keep(data.Records, std::move(r), recordIds_, r.record.db.globalId);
  } else {
    return;  // other node types belong to other versions
  }
  // A dropped node keeps its position and its Type and Name attributes, so the user can find it in
  // the file.
  if (!reason.empty()) data.Dropped.push_back(TDroppedNode{position, type, name, reason});
}

TDeserializedData ReadExchangeDocument(TXmlNode root) {
  TExchangeDocumentReader reader;
  for (TXmlNode node : root.Children()) reader.Take(node);
  // The ID sets are discarded with the reader; only the collected data is returned.
  return std::move(reader.data);
}
