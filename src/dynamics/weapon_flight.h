#pragma once

struct DynamicObject;

// The flight steps of self-guided weapons near the ground.
// The guided step (dt ms) and the unguided step (dt seconds).
void check_ground_impact(DynamicObject* object, int dt);
void ground_impact(DynamicObject* object, float dt);
