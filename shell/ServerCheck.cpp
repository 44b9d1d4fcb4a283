/*
 * Checks a server-engine store set and reports each fault as a Czech line. It also counts readable
 * vehicles and records, and stored texts that no row names. It refreshes the stores, then compares
 * each table's slots and IDs, and each text table's IDs, with their sequences. Finally it reads
 * every live vehicle and record in runs and checks its ID, its vehicle link and that each text it
 * names is stored. The stores must have a server connection.
 */
#include "shell/ServerCheck.h"

#include <set>

#include "storage/Coding.h"
#include "storage/NumberText.h"
#include "storage/ServerSchema.h"

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Every live slot of the table, `visit(slot, bytes)`, read in runs.
template <typename F>
void EachRecord(TCustomDb& db, F visit) {
  // Slots are read 4096 at a time to bound each request. Erased slots, whose ID is negative, are
  // skipped, and a row that could not be read reaches visit as nullptr.
  constexpr int kRun = 4096;
  std::vector<int> slots;
  std::vector<std::string> records;
  std::vector<bool> ok;
  for (int first = 0; first < db.Count(); first += kRun) {
    slots.clear();
    for (int slot = first; slot < std::min(db.Count(), first + kRun); ++slot)
      if (db.IDAt(slot) >= 0) slots.push_back(slot);
    db.ReadSlots(slots, records, ok);
    // A server error in any run stops the whole check with EServerError instead of becoming a
    // fault line.
    if (!db.LastServerError().empty()) throw EServerError(db.LastServerError());
    for (size_t i = 0; i < slots.size(); ++i) visit(slots[i], ok[i] ? &records[i] : nullptr);
  }
}

std::set<int32_t> StoredTexts(TServerConnection& c, const char* tag) {
  std::set<int32_t> ids;
  TServerResult r = c.Exec("SELECT id FROM garvel_blobs WHERE tbl = $1", {TServerParam::Text(tag)});
  for (int i = 0; i < r.Rows(); ++i) ids.insert(r.Int(i, 0));
  return ids;
}

void CheckCounters(TServerConnection& c, const std::string& tag, TServerCheck& out) {
  TServerResult r = c.Exec(
      "SELECT count(*), coalesce(max(slot), -1), coalesce(max(id), 0), "
      "(SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM " + ServerIdSequence(tag) + ") "
      "FROM garvel_rows WHERE tbl = $1",
      {TServerParam::Text(tag)});
  const int64_t count = r.Int64(0, 0), lastSlot = r.Int(0, 1), highest = r.Int(0, 2), issued = r.Int64(0, 3);
  // Slots must run from 0 to count-1. Three rows at slots 0, 1, 2 pass (3 == 2 + 1), slots 0, 1, 5
  // give a fault, and an empty table passes (0 == -1 + 1).
  if (count != lastSlot + 1)
    out.faults.push_back(tag + ": pozice záznamů nejdou po sobě (" + DotInteger(count) + " řádků, poslední pozice " +
                         DotInteger(lastSlot) + ")");
  // A sequence never called counts as 0 issued, so any stored ID above 0 is then a fault.
  if (highest > issued)
    out.faults.push_back(tag + ": nejvyšší ID " + DotInteger(highest) + " je za posledním vydaným " +
                         DotInteger(issued) + "; nové záznamy by dostaly ID, která už existují");
}

}  // namespace

TServerCheck CheckServerStores(TStoreSet& s) {
  TServerCheck out;
  TServerConnection& c = *s.server;
  RefreshStores(s);
  for (const char* tag : kServerTableTags) CheckCounters(c, tag, out);
  for (const char* tag : {"CAR", "REC"}) {
    TServerResult r = c.Exec("SELECT coalesce(max(id), 1), (SELECT CASE WHEN is_called THEN last_value ELSE 1 END FROM " +
                                 ServerBlobSequence(tag) + ") FROM garvel_blobs WHERE tbl = $1",
                             {TServerParam::Text(tag)});
    // Here both defaults are 1, so an empty text table with an unused sequence compares 1 > 1 and
    // passes.
    if (r.Int(0, 0) > r.Int64(0, 1))
      out.faults.push_back(std::string(tag) + ": nejvyšší ID textu " + DotInteger(r.Int(0, 0)) +
                           " je za posledním vydaným " + DotInteger(r.Int64(0, 1)));
  }
  // Vehicles and their comments.
  std::set<int32_t> named;
  std::set<int32_t> texts = StoredTexts(c, "CAR");
  EachRecord(*s.cars, [&](int slot, const std::string* bytes) {
    const int32_t id = s.cars->IDAt(slot);
    // An unreadable vehicle is a fault and is neither counted nor checked further.
    if (!bytes) return out.faults.push_back("vozidlo ID " + DotInteger(id) + ": nelze přečíst");
    ++out.vehicles;
    Tautomobil v;
    DecodeVehicle(Bytes(*bytes), v);
    if (v.ID != id) out.faults.push_back("vozidlo na pozici " + DotInteger(slot) + ": ID " + DotInteger(v.ID) +
                                         " v záznamu, " + DotInteger(id) + " v tabulce");
    if (!texts.count(v.commentsBLOBID))
      out.faults.push_back("vozidlo ID " + DotInteger(id) + ": chybí jeho poznámka (text " +
                           DotInteger(v.commentsBLOBID) + ")");
    named.insert(v.commentsBLOBID);
  });
  // A stored text counts as unused when no readable vehicle names it; a named but missing text was
  // already a fault.
  for (int32_t t : texts) out.unusedTexts += named.count(t) ? 0 : 1;
  // Service records, their texts and what is kept beside them.
  named.clear();
  texts = StoredTexts(c, "REC");
  EachRecord(*s.records, [&](int slot, const std::string* bytes) {
    const int32_t id = s.records->IDAt(slot);
    if (!bytes) return out.faults.push_back("záznam ID " + DotInteger(id) + ": nelze přečíst");
    ++out.records;
    TzaznamDb r;
    DecodeRecord(Bytes(*bytes), r);
    const std::string what = "záznam ID " + DotInteger(id);
    if (r.ID != id) out.faults.push_back(what + ": v záznamu je ID " + DotInteger(r.ID));
    // The vehicle ID kept beside the row in the table must equal the one decoded from the record.
    if (s.records->CarIDAt(slot) != r.carID)
      out.faults.push_back(what + ": vozidlo " + DotInteger(r.carID) + " v záznamu, " +
                           DotInteger(s.records->CarIDAt(slot)) + " vedle něj");
    for (int32_t t : {r.popisBLOBID, r.materialBLOBID}) {
      if (!texts.count(t)) out.faults.push_back(what + ": chybí jeho text " + DotInteger(t));
      named.insert(t);
    }
  });
  for (int32_t t : texts) out.unusedTexts += named.count(t) ? 0 : 1;
  return out;
}
