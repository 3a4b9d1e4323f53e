#pragma once

struct DynamicObject;
struct WorldObject;

// An object that ran into an obstacle steers round it for a while: a sideways turn (AVOID COLLISION TURN,
// direction in avoid_direction) or a two-point path round the obstacle's box (AVOID FOLLOW, in `pa`).

// Starts the manoeuvre round the obstacle, from contact_point of the contact that led here.
void start_collision_avoidance(DynamicObject* object, WorldObject* obstacle);
// One frame of the manoeuvre: when its time is up both sides are probed ten radii out; while either is
// blocked it goes on a little longer, else a non-person returns to FOLLOW.
void update_collision_avoidance(DynamicObject* object);
