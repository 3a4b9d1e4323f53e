#pragma once
#include <cstdint>

// The order setters: the mission, target and link fields that menus, scripts, the AI and the transit
// code give an object. They never test the object's state; the re-think and the tactical step decide
// what follows. Setting a target restarts the approach (aim offset, avoidance path, patrol points).

struct DynamicObject;
struct Vector3d;
struct WorldObject;

// The two script ids of an object that stands for a crew member or a crewed craft.
void object_set_crew_link(DynamicObject* object, int id, int second_id);

// Sets the object's target (null clears it) and drops its aim offset; a target also drops the avoidance
// path and the patrol points. The route step is forgotten. Returns the target.
WorldObject* object_set_target(DynamicObject* object, WorldObject* target);
// Frees the avoidance path; AVOID FOLLOW becomes FOLLOW.
void clear_avoid_path(DynamicObject* object);
// Appends a point to the avoidance path.
void add_avoid_point(DynamicObject* object, const Vector3d& position, std::int32_t value);
// Frees the patrol points.
void clear_patrol_points(DynamicObject* object);

// Dock with `other` and stay wait_minutes (a value below 1 is taken as ms); a non-zero supply makes it
// a supply run. A craft on a planet surface docking with something in space climbs out first.
void order_dock(DynamicObject* object, WorldObject* other, int wait_minutes, std::int32_t supply);
// Search and destroy, suppression of defences, combat air patrol over a region (an index outside the
// table keeps the destination); parameter is the wanted target kind, -1 any. Return the object.
DynamicObject* order_sad(DynamicObject* object, int region, int parameter);
DynamicObject* order_sead(DynamicObject* object, int region, int parameter);
DynamicObject* order_cap(DynamicObject* object, int region, int parameter);
void order_patrol(DynamicObject* object, int region);
void order_lay(DynamicObject* object, int region, int parameter);
// Returns the parameter.
int order_sweep(DynamicObject* object, int region, int parameter);
// False when other is null or the object itself.
bool order_recover(DynamicObject* object, WorldObject* other, std::int32_t parameter);
// Attack other; null clears the target and goal only.
void order_strike(DynamicObject* object, WorldObject* other);
// Escort the leader; null releases the escort.
void order_escort(DynamicObject* object, WorldObject* leader);
// Join the escort of other, keeping an existing leader; null leaves the escort threat.
void order_join_escort(DynamicObject* object, WorldObject* other);
// Sends an armed craft back to its home (without one, out of the region).
void ai_break_off(DynamicObject* object);
// Sends a craft without a live home out of its region; the leaving does not depend on the number its
// callers give.
void ai_leave_region(DynamicObject* object, int parameter);
// The best escort of a lost leader takes over its links and state.
void ai_pass_leadership(DynamicObject* object);
// Every object whose launcher id is `id` breaks off.
void ai_break_off_all_with_id(int id);
// Fly into other (a dynamic one is pursued, a static one flown into); nothing for null or the object
// itself.
void order_pursue(DynamicObject* object, WorldObject* other);
// Leave for region n by the route there; null for n < 0 or when no route leads there.
DynamicObject* order_leave_region(DynamicObject* object, int region);
// Appends a point to the patrol points.
void add_patrol_point(DynamicObject* object, const Vector3d& position, std::int32_t value, std::uint8_t flag);
