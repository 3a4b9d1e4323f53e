#pragma once
#include <cstdint>

#include "core/vector3d.h"

struct Region;
struct DynamicObject;

// A hyperspace tunnel of a region, newest first in the region's list.
struct Anomaly {
    Anomaly* next = nullptr;
    Vector3d entry_point;
    Vector3d exit_point;
    std::int32_t timer_ms = 0;
    std::int32_t duration_ms = 0;
    std::int16_t id = 0;
    std::int32_t state = 0; // 0 new, 3 growing, 4 open, 6 to be removed; other values belong to the jump
};

// Frees the hyperspace anomalies of a region.
void anomalies_free(Region* region);
// A new anomaly at the head of the region's list: state 0, timer 0, the given duration.
Anomaly* anomaly_create(Region* region, int duration_ms);
// Whether the object may jump now (the player's capital ship also pays the jump energy).
bool anomaly_jump_possible(DynamicObject* object);
