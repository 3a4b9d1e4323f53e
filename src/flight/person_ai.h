#pragma once

struct DynamicObject;

// The re-think of a person, when its AI timer runs out.
void ai_update_person(DynamicObject* object);
// A walker that ran into something backs off: a reverse walk pauses, any other walk turns into a reverse
// walk chosen at random.
void ai_walk_back_off(DynamicObject* object);
