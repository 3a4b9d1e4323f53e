#pragma once

struct DynamicObject;
struct WorldObject;

// Sets the object's target and its aim data (null clears them); returns the target.
WorldObject* object_set_target(DynamicObject* object, WorldObject* target);
// Orders the object to escort the leader; null releases the escort.
void order_escort(DynamicObject* object, WorldObject* leader);
