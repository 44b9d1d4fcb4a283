#pragma once
// Reading contacts from the contact store: one by its ID, or every readable
// one. The contact list and the contact work above it both load through here.

#include <cstdint>
#include <vector>

#include "catalogues/ContactRecord.h"

class TCustomDb;

// The contact with the ID; false when there is no store, the ID is negative
// or the record cannot be read.
bool LoadContact(TCustomDb* customers, int32_t id, TContactRecord& contact);

// Every readable contact of the store, in slot order.
std::vector<TContactRecord> LoadContacts(TCustomDb& customers);
