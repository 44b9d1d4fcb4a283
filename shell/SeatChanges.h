#pragma once
// What the other seats on the same server changed, for the windows of this
// one. The server tells every connection of a committed save (LISTEN/NOTIFY);
// this brings those saves into the stores' memory and says which vehicles,
// records and contacts the windows must show afresh. No window toolkit here:
// the desktop program watches the connection's socket and calls Collect and
// Apply; a tool may call them after WaitForInput.

#include <cstdint>
#include <set>
#include <string>

struct TStoreSet;

struct TSeatChanges {
  std::set<int32_t> vehicles;   // vehicle rows added, changed or erased
  std::set<int32_t> recordsOf;  // vehicles whose records changed
  std::set<int32_t> contacts;   // contacts added, changed or erased
  bool catalogue = false;       // makes, models, engines, groups, subtypes
  // Anything may have changed (the connection was made again): every list
  // is read afresh.
  bool everything = false;
  bool Empty() const { return vehicles.empty() && recordsOf.empty() && contacts.empty() && !catalogue && !everything; }
};

class TSeatChangeWatch {
 public:
  // The stores must be on a server (stores.server) and outlive the watch.
  // Raises nothing: when the server cannot be asked where the saves stand,
  // the first Apply reads everything again.
  explicit TSeatChangeWatch(TStoreSet& stores);

  // Reads what has arrived on the connection, without waiting, and keeps it
  // for Apply. Raises EServerError (ConnectionLost) when the connection broke.
  void Collect();
  // Whether Collect kept a notification that Apply has not taken.
  bool Pending() const { return pending_; }
  // Brings the other seats' saves into the stores and says what changed
  // (empty when nothing arrived). Must not run inside a transaction of this
  // seat. Raises EServerError (ConnectionLost) when the connection broke;
  // what was kept stays for the next Apply.
  TSeatChanges Apply();
  // After the connection was made again: notifications sent meanwhile are
  // lost, so the next Apply reads everything again.
  void Reconnected();

 private:
  TStoreSet& stores_;
  bool pending_ = false;
  TSeatChanges kept_;
  bool carRows_ = false;      // a vehicle row changed: which ones is asked
  bool contactRows_ = false;  // the same for contacts
  int64_t seenRevision_ = 0;  // the highest row revision already looked at
  bool revisionKnown_ = false;
};
