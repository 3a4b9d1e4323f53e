#pragma once

struct DynamicObject;
struct WorldObject;

// Whether the craft may dock with the target: a fleet shuttle towing an object of no fleet slot cannot
// dock with the capital ship (it is told so, and halts or escorts the capital ship instead).
bool dock_allowed(DynamicObject* craft, WorldObject* target);
// The object reached the object it docks with: a fleet craft goes aboard, a person takes a seat in a
// fleet craft, any other object is stowed in its carrier's launch slot, resupplies the target, hands
// its cargo over and vanishes or hides for its dock delay. Objects it tows dock with it.
void dock_with(DynamicObject* object, WorldObject* target);
