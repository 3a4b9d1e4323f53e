#pragma once

struct DynamicObject;

// The flight of missiles: the guided step while a missile holds its lock (and the descent of an
// orbit-to-surface weapon), the unguided step when it has no target or lost it. Both start from
// work_position (dynamics/motion_helpers.h) and end by committing the new position.
// The guided step over frame_ms milliseconds.
void guided_missile_step(DynamicObject* missile, int frame_ms);
// The unguided step over dt seconds.
void unguided_missile_step(DynamicObject* missile, float dt);

// How many seconds of the target's motion a guided missile leads it by at a distance: behind it
// (negative) at 500..1000, ahead of it beyond 1000, at most 2 s.
float missile_lead_factor(float distance);

// The per-object update knows the two steps by these names.
inline void check_ground_impact(DynamicObject* missile, int frame_ms)
{
    guided_missile_step(missile, frame_ms);
}
inline void ground_impact(DynamicObject* missile, float dt)
{
    unguided_missile_step(missile, dt);
}
