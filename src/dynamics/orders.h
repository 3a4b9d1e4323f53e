#pragma once
#include "core/vector3d.h"

struct DynamicObject;
struct WorldObject;

// Gives the object the standing order of its caste; false when the caste has none.
bool caste_default_order(DynamicObject* object);
// Stops the object where it is.
void order_halt(DynamicObject* object);
// The return-to-base order: home, or a base found by the object's kind.
void order_return_to_base(DynamicObject* object);
// Mine behaviour and mine laying.
void update_mine(DynamicObject* object);
// Whether the candidate fits the object's mission: SAD any kind or the wanted kind, SEAD and CAP their
// kind sets, the area missions targets within 240000.
bool mission_accepts_target(const DynamicObject* object, const WorldObject* candidate);
// Whether a damaged fleet craft in flight keeps fighting: always from condition 75, never below 25,
// in between with a chance of (condition - 25) / 50.
bool morale_check(DynamicObject* object);
// A fleet craft or crew member goes back to its waypoint list.
void resume_waypoints(DynamicObject* object);
// The current patrol point of an object on a planet, building a new set of points on first use; the zero
// vector outside planet regions.
Vector3d next_patrol_point(DynamicObject* object);
