#pragma once
// The two fields of a stored vehicle that scans for one owner's vehicles
// need, read straight from the record's bytes (the layout in Vehicle.h)
// without decoding its texts.

#include <cstdint>

int32_t DecodeVehicleID(const uint8_t* bytes);
int32_t DecodeVehicleOwnerID(const uint8_t* bytes);
