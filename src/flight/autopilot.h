#pragma once

struct DynamicObject;
struct WaypointList;
struct WorldObject;

// The object moves on to the next waypoint of its list: 0 the list is finished for the player's object,
// 1 keep flying toward the current point, 2 a new waypoint is current.
int autopilot_next_waypoint(DynamicObject* object, WaypointList* list, int previous);
// Takes an object close enough to a planet (distance in whole units) into its surface region; false when
// it is not close enough or the feature has no surface.
bool enter_planet(DynamicObject* object, WorldObject* planet, int distance, WaypointList* list);
