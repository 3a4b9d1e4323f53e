#pragma once
#include <cstdint>

#include "core/vector3d.h"

struct DynamicObject;

// The record of a terrain-scene structure that an object stands for (DynamicObject::surface_tag): it
// lives while its countdown runs and the objects that refer to it keep it alive.
struct SurfaceRecord {
    std::int32_t countdown_ms = 0;
    Vector3d position;
    float height = 0.0f;
    std::uint32_t flags = 0; // bit 1: destroyed
};

// Refreshes the countdown of every surface record the object refers to.
void touch_referenced_tags(DynamicObject* object);
