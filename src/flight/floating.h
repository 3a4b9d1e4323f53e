#pragma once

struct DynamicObject;

// The movement of a non-person object in water: floating, listing, sinking and the seabed.
void float_and_sink(DynamicObject* object, int frame_ms);
