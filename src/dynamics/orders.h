#pragma once
#include "core/vector3d.h"

#include <span>

struct DynamicObject;
struct WorldObject;

// Gives the object the standing order of its caste; false when the caste has none.
bool caste_default_order(DynamicObject* object);
// Stops the object where it is.
void order_halt(DynamicObject* object);
// The landing order: the LAND state, set down on the point (the point the landing steps steer to and the
// cockpit marks), the landing told to the scripts with the reach id (-1 none).
void order_land(DynamicObject* object, const Vector3d& point, int reach_id);
// The return-to-base order: home, or a base found by the object's kind.
void order_return_to_base(DynamicObject* object);
// The per-frame step of the patrol, mine-laying, sweep and rescue missions: on to the next point of the
// tour of the region's gates, fields and stations (and of the regions listed in pz), a mine laid at each
// point of a mine layer, the nearest object of the wanted kind for a sweep; back to base at the end.
void mission_step(DynamicObject* object);
inline void update_mine(DynamicObject* object)
{
    mission_step(object);
}
// The tour of the object's region: its gates, fields, stations and bases in content order, shuffled by
// eight exchanges.
void build_content_tour(DynamicObject* object);
// Frees the patrol points and the tour.
void clear_point_lists(DynamicObject* object);
// Go through a gate (or into a field): the route beyond it, the object's lists dropped.
void order_use_gate(DynamicObject* object, WorldObject* gate);
// The steps of the base list of a definition kind on a planet surface: 0 the nearest object of kind 11,
// 1 of kind 25, 2 of kind 24 (not for craft that fly in planet regions), 3 of kind 25, 2 or 3, 8 of
// kind 28, 4 the base search of space; 5 and 6 the object vanishes, 7 it dies for lack of medkits.
std::span<const int> surface_base_steps(int kind);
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
