#pragma once
#include <cstdint>

#include "core/vector3d.h"

struct WorldObject;
struct DynamicObject;

// Takes the next order of the object's script order list (the object reached its waypoint or goal).
void waypoint_navigate(DynamicObject* object);

// Waypoints that target the object become position waypoints.
void waypoints_detach_object(WorldObject* object);
// Empties the order list of a fleet slot (a negative index names no list).
void waypoint_list_reset(int list);

// The order list each crew person follows (crew index to fleet slot; -1 none).
constexpr int CREW_WAYPOINT_MAP_SIZE = 237;
extern std::int8_t crew_waypoint_map[CREW_WAYPOINT_MAP_SIZE];
struct Region;

// The order list of a fleet slot (crew groups share the lists of the fleet slots): up to eight
// waypoints, each a position or a target object with an action code; the first empty action (200) ends
// the list.
struct WaypointList {
    Vector3d positions[8];
    WorldObject* targets[8] = {};
    Region* regions[8] = {};
    std::uint8_t flags[8] = {}; // 1 once the terrain height under the waypoint was taken
    std::uint8_t kinds[8] = {}; // 0 none, 1 position, 2 target object
    std::uint8_t actions[8] = {200, 200, 200, 200, 200, 200, 200, 200};
    std::int8_t current = -1; // the waypoint last reached; the object flies toward current + 1
    std::int8_t reached = -1;
    std::int32_t wait_until = 0; // game minute until which a WAIT waypoint holds
};

// The list that steers the object: its fleet slot's, else its crew group's; null when none.
WaypointList* waypoint_list_of_object(DynamicObject* object);
// The region of waypoint i: the target's region for an object waypoint, else the stored one.
Region* waypoint_region(WaypointList* list, int i);
