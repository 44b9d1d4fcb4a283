#pragma once
// Who is told of the records a record store writes or erases, so that what is
// kept beside the store (the search index) stays current whichever window
// saved. Listeners are added and told on the user-interface thread.

#include <cstdint>

#include "storage/ServiceRecord.h"

class TCustomRecDb;

class IRecordListener {
 public:
  virtual ~IRecordListener() = default;
  virtual void RecordWritten(const Tzaznam& record) = 0;
  virtual void RecordErased(int32_t recordID) = 0;
};

// The listener hears of the store's writes until it is removed, which it must
// be before either goes away.
void AddRecordListener(const TCustomRecDb* store, IRecordListener* listener);
void RemoveRecordListener(const TCustomRecDb* store, IRecordListener* listener);

// Called by the store after a successful write or erase.
void NotifyRecordWritten(const TCustomRecDb* store, const Tzaznam& record);
void NotifyRecordErased(const TCustomRecDb* store, int32_t recordID);
