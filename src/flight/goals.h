#pragma once

struct DynamicObject;
struct WorldObject;

// What an object does when it reaches the object of its mission (dock, capture, pick up, jump, leave,
// finish a tow); null does nothing.
void goal_reached(DynamicObject* object, WorldObject* reached);
