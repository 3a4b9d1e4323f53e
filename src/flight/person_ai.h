#pragma once

struct DynamicObject;

// The re-think of a person, when its AI timer runs out.
void ai_update_person(DynamicObject* object);
