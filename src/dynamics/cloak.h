#pragma once

struct DynamicObject;

// Cloaks the object at once (state 2); the fleet forgets a vessel that vanishes.
void cloak_now(DynamicObject* object);
