#pragma once

struct DynamicObject;
struct WaypointList;
struct WorldObject;

// What an object does when it reaches the object of its mission (dock, capture, pick up, jump, leave,
// finish a tow); null does nothing.
void goal_reached(DynamicObject* object, WorldObject* reached);
// A fleet craft asks the player for orders ("FC3 ..."): the crew message's result, 0 for any other object.
int ask_for_orders(DynamicObject* object);

// The action of the waypoint being flown to (reached + 1): 0 stay for now, 1 nothing more to do, 2 done,
// the craft may leave.
int waypoint_action_step(DynamicObject* object, WaypointList* list);
// Moves the list on to its next waypoint (a REPEAT next starts it again); false when there is none.
bool waypoint_set_advance(WaypointList* list);
// The action code and the ground time in ms at the waypoint being flown to.
int waypoint_next_action(const WaypointList* list);
int waypoint_dwell_ms(const WaypointList* list);
