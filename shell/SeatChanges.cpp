#include "shell/SeatChanges.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "servicebook/Stores.h"
#include "storage/CarDb.h"
#include "storage/CustomDb.h"
#include "storage/NumberText.h"
#include "storage/ServerConnection.h"

namespace {

// The record ID of every slot, as this seat knows them: a row another seat
// erased has lost its ID on the server, and only this tells whose it was.
std::vector<int32_t> IDsBySlot(const TCustomDb* db) {
  std::vector<int32_t> ids;
  if (!db) return ids;
  ids.resize(static_cast<size_t>(db->Count()));
  for (int i = 0; i < db->Count(); ++i) ids[static_cast<size_t>(i)] = db->IDAt(i);
  return ids;
}

int64_t HighestRevision(TServerConnection& c) {
  return c.Exec("SELECT coalesce(max(rev), 0) FROM garvel_rows WHERE tbl = 'CAR' OR tbl = 'CUS'").Int64(0, 0);
}

}  // namespace

TSeatChangeWatch::TSeatChangeWatch(TStoreSet& stores) : stores_(stores) {
  if (!stores_.server) return;
  try {
    seenRevision_ = HighestRevision(*stores_.server);
    revisionKnown_ = true;
  } catch (const std::exception&) {
    Reconnected();
  }
}

void TSeatChangeWatch::Collect() {
  if (!stores_.server) return;
  for (const TServerNotification& n : stores_.server->TakeNotifications()) {
    if (n.channel != kNotifyChannel) continue;
    pending_ = true;
    // "<table> <vehicle ID>": the vehicle only for records, -1 elsewhere.
    const std::string& p = n.payload;
    const std::string tag = p.substr(0, p.find(' '));
    if (tag == "REC") {
      const long long id = p.size() > 4 ? ParseInteger(std::string_view(p).substr(4), -1) : -1;
      if (id >= 0 && id <= INT32_MAX) kept_.recordsOf.insert(static_cast<int32_t>(id));
    } else if (tag == "CAR") {
      carRows_ = true;
    } else if (tag == "CUS") {
      contactRows_ = true;
    } else {
      kept_.catalogue = true;
    }
  }
}

void TSeatChangeWatch::Reconnected() {
  pending_ = true;
  revisionKnown_ = false;
}

TSeatChanges TSeatChangeWatch::Apply() {
  if (!stores_.server || !pending_) return {};
  TServerConnection& c = *stores_.server;
  if (!revisionKnown_) {
    // What was said meanwhile is not known: every list is read again, and
    // rows from here on are told one by one.
    seenRevision_ = HighestRevision(c);
    revisionKnown_ = true;
    kept_.everything = true;
    carRows_ = contactRows_ = false;
  }
  const std::vector<int32_t> cars = carRows_ ? IDsBySlot(stores_.cars.get()) : std::vector<int32_t>();
  const std::vector<int32_t> contacts = contactRows_ ? IDsBySlot(stores_.customers.get()) : std::vector<int32_t>();
  RefreshStores(stores_);
  if (!c.Ok())
    throw EServerError("Spojení se serverem databáze (" + c.Display() + ") bylo přerušeno.",
                       EServerError::TKind::ConnectionLost);
  if (carRows_ || contactRows_) {
    // Which rows: the notification names none (a vehicle row has no vehicle
    // of its own there), the revisions since the last look do.
    TServerResult r = c.Exec(
        "SELECT tbl, slot, id, rev FROM garvel_rows WHERE (tbl = 'CAR' OR tbl = 'CUS') AND rev > $1",
        {TServerParam::Int(seenRevision_)});
    int64_t highest = seenRevision_;
    for (int i = 0; i < r.Rows(); ++i) {
      const bool car = r.Text(i, 0) == "CAR";
      const int slot = r.Int(i, 1);
      int32_t id = r.Int(i, 2);
      const std::vector<int32_t>& before = car ? cars : contacts;
      if (id < 0 && slot >= 0 && static_cast<size_t>(slot) < before.size()) id = before[static_cast<size_t>(slot)];
      if (id >= 0) (car ? kept_.vehicles : kept_.contacts).insert(id);
      highest = std::max(highest, r.Int64(i, 3));
    }
    seenRevision_ = highest;
  }
  TSeatChanges out = std::move(kept_);
  kept_ = {};
  pending_ = false;
  carRows_ = contactRows_ = false;
  return out;
}
