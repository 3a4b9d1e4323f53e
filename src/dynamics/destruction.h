#pragma once

struct DynamicObject;

// Objects leave play: a kill destroys them, a vanish removes them silently.
struct WorldObject;
// Kills an active object; the flag lets the wreck drop its cargo and a fleet fighter's pilot bail out.
void kill_object(DynamicObject* object, WorldObject* culprit, int flag, const char* reason);
void vanish_object(DynamicObject* object);
