#pragma once

struct DynamicObject;
struct WorldObject;

// What an object does when it reaches the object of its mission (dock, capture, pick up, jump, leave,
// finish a tow); null does nothing.
void goal_reached(DynamicObject* object, WorldObject* reached);

struct WaypointList;
// The action of the waypoint being flown to (current + 1): 0 stay for now, 1 nothing more to do, 2 done,
// the craft may leave.
int waypoint_action_step(DynamicObject* object, WaypointList* list);
// The ground time in ms at the waypoint being flown to; 0 for none.
int waypoint_dwell_ms(const WaypointList* list);
