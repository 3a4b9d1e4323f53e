#pragma once
#include <cstdint>

struct DynamicObject;

// The amount of commodity n (0..461, the item kinds) the object holds; 0 for any other n.
std::int16_t cargo_count(const DynamicObject* object, int commodity);
// Changes the amount of commodity n the object holds; a count never goes below 0. The capital ship's
// stores change, other fleet craft stay as they are, and an object with packed cargo only changes a
// commodity it already has a pair for.
void cargo_add(DynamicObject* object, int commodity, int amount);
