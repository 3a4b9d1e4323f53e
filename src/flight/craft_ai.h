#pragma once

struct DynamicObject;

// The re-think of every object that is not a person, when its AI timer runs out.
void ai_update_craft(DynamicObject* object);
