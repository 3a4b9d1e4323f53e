#pragma once

struct DynamicObject;

// The re-think of every object that is not a person, when its AI timer runs out: threats, armour,
// the mission's links, a new target, and home or out of the region when nothing is left to do.
void ai_update_craft(DynamicObject* object);
