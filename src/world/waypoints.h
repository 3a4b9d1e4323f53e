#pragma once

struct WorldObject;
struct DynamicObject;

// Starts the navigation of the object's current script order.
void waypoint_navigate(DynamicObject* object);

// Waypoints that target the object become position waypoints.
void waypoints_detach_object(WorldObject* object);
// Empties the order list of a fleet slot (a negative index names no list).
void waypoint_list_reset(int list);
