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

enum : std::int32_t {
    ANOMALY_NEW = 0,
    ANOMALY_GROWING = 3,
    ANOMALY_OPEN = 4,
    ANOMALY_REMOVE = 6,
};

// A jump must carry the object this much closer to its goal than the exit point lies.
constexpr double ANOMALY_MIN_JUMP = 800000.0;
// The jump energy item of the commander's stores, and what a quick jump costs.
constexpr int ITEM_JUMP_ENERGY = 71;
constexpr int QUICK_JUMP_COST = 10;

// Frees the hyperspace anomalies of a region.
void anomalies_free(Region* region);
// A new anomaly at the head of the region's list: state 0, timer 0, the given duration.
Anomaly* anomaly_create(Region* region, int duration_ms);
// The entry point near the object and the exit point near its goal, while the anomaly is new (state 0).
void anomaly_set_endpoints(Anomaly* anomaly, DynamicObject* object);
// Whether the object may jump now (the player's capital ship also pays the jump energy).
bool anomaly_jump_possible(DynamicObject* object);
// The frame's step of the region's anomalies: growing ones open when their time is up, those set for
// removal let their travellers go and are freed.
void anomaly_update(Region* region, int frame_ms);

// The end points of a jump of the object toward its navigation goal (the exit point may take a random
// offset from the world generator).
struct JumpPoints {
    Vector3d entry;
    Vector3d exit;
    Vector3d goal;
};
JumpPoints anomaly_jump_points(DynamicObject* object);
// The distance test alone: the jump gains more than 800000 over the exit point's distance to the goal.
bool anomaly_distance_allows(const DynamicObject* object, const JumpPoints& points);
