/*
 * Reads contacts from the contact store and decodes them with DecodeContact. LoadContact fetches
 * one record by its ID, while LoadContacts walks every slot in batches and keeps only the records
 * that could be read and are long enough.
 */
#include "catalogues/ContactLoading.h"

#include <algorithm>
#include <string>

#include "storage/CustomDb.h"

bool LoadContact(TCustomDb* customers, int32_t id, TContactRecord& contact) {
  std::string bytes;
  // A record shorter than kContactWidth is refused here, because DecodeContact copies that many
  // bytes.
  if (!customers || id < 0 || !customers->ReadRecord(id, bytes) || bytes.size() < static_cast<size_t>(kContactWidth))
    return false;
  DecodeContact(reinterpret_cast<const uint8_t*>(bytes.data()), contact);
  return true;
}

std::vector<TContactRecord> LoadContacts(TCustomDb& customers) {
  // Consecutive slots in one read each, a thousand at a time.
  constexpr int kSlotsPerRead = 1024;
  std::vector<TContactRecord> out;
  out.reserve(static_cast<size_t>(customers.Count()));
  std::vector<int> slots;
  std::vector<std::string> records;
  std::vector<bool> ok;
  // With Count 2500 the batches start at 0, 1024 and 2048, and the last one stops at slot 2499.
  // Slots with a negative ID are never asked for, so records and ok line up with slots, not with
  // slot numbers.
  for (int first = 0; first < customers.Count(); first += kSlotsPerRead) {
    slots.clear();
    for (int slot = first; slot < std::min(customers.Count(), first + kSlotsPerRead); ++slot)
      if (customers.IDAt(slot) >= 0) slots.push_back(slot);
    customers.ReadSlots(slots, records, ok);
    for (size_t i = 0; i < slots.size(); ++i) {
      // An unread or short record is dropped without a message, so the result can be shorter than
      // Count.
      if (!ok[i] || records[i].size() < static_cast<size_t>(kContactWidth)) continue;
      TContactRecord c;
      DecodeContact(reinterpret_cast<const uint8_t*>(records[i].data()), c);
      out.push_back(std::move(c));
    }
  }
  return out;
}
