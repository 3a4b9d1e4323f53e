#pragma once

#include "core/frame_state.h"

struct DynamicObject;

// The movement code's name for the frame update's ramp: gravity and the sea swell grow with it after a
// world start.
inline float& physics_ramp = ramp_factor;

// The ground under a non-person object in a planet-surface region: touch-down, splash-down, gravity,
// lift-off and lying flat.
void ground_contact(DynamicObject* object, int frame_ms);
// The terrain engine answers heights only inside its loaded map: an object coming onto it (as the last
// height query h found) rises by the ground height there, not below 0, and drops by as much when it
// leaves it (bit 0 of its map flags tells which side it is on).
void ground_map_offset(DynamicObject* object, float h);
// An object set down at a height read from the loaded terrain (ground, the height under it) is already
// in the map's heights: it counts as on the map, and gives the ground height back if it leaves it.
void ground_set_on_map(DynamicObject* object, float ground);
