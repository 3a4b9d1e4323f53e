#pragma once
#include <cstdint>

#include "core/vector3d.h"

// An effect node of an object that lives for a set time (a muzzle flash), kept in the object's
// timed_nodes list and freed when its countdown runs out or the object is released.
struct DynamicObject;

struct TimedNode {
    TimedNode* next = nullptr;
    std::int32_t type = 0; // 8: muzzle flash
    Vector3d position;     // in the owner's frame
    float size = 0.0f;
    std::int32_t kind = 0;
    float direction[3] = {}; // unit direction
    std::int32_t countdown_ms = 0;
    Vector3d vectors[2];
};

// Counts the nodes of the object's list down by the frame time and frees those that ran out.
void expire_timed_nodes(DynamicObject* object);
