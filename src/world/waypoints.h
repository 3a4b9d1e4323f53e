#pragma once
#include <cstdint>

struct WorldObject;
struct DynamicObject;

// Starts the navigation of the object's current script order.
void waypoint_navigate(DynamicObject* object);

// Waypoints that target the object become position waypoints.
void waypoints_detach_object(WorldObject* object);
// Empties the order list of a fleet slot (a negative index names no list).
void waypoint_list_reset(int list);

// The order list each crew person follows (crew index to fleet slot; -1 none).
constexpr int CREW_WAYPOINT_MAP_SIZE = 237;
extern std::int8_t crew_waypoint_map[CREW_WAYPOINT_MAP_SIZE];
