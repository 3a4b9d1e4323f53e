#pragma once
#include <cstdint>

// The hold of an object on its way to another (a destroyed craft's cargo into the pod it drops): 462
// commodity counts.

struct DynamicObject;

constexpr int COMMODITY_COUNT = 462;
extern std::int16_t cargo_transfer_buffer[COMMODITY_COUNT];

void clear_cargo_buffer();
// Adds the object's cargo to the buffer.
void cargo_to_buffer(DynamicObject* object);
// The buffer becomes the object's cargo.
void cargo_from_buffer(DynamicObject* object);
// Unpacks the packed pairs into the 462 counts (allocated on first use).
void cargo_unpack_hold(DynamicObject* object);
