#pragma once

struct WorldObject;

// Waypoints that target the object become position waypoints.
void waypoints_detach_object(WorldObject* object);
// Empties the order list of a fleet slot (a negative index names no list).
void waypoint_list_reset(int list);
