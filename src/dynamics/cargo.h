#pragma once
#include <cstdint>

struct DynamicObject;

// The amount of commodity n (0..461, the item kinds) the object holds.
std::int16_t cargo_count(const DynamicObject* object, int commodity);
