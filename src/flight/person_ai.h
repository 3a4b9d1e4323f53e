#pragma once

struct DynamicObject;

// The re-think of a person, when its AI timer runs out.
void ai_update_person(DynamicObject* object);
// Sends a person to the lowest free post slot of a supply platform of its region: the first one found,
// or a nearer one within 5000. Nothing changes when no platform has a free slot its model marks.
void ai_choose_post_slot(DynamicObject* object);
// A walker that ran into something backs off: a reverse walk pauses, any other walk turns into a reverse
// walk chosen at random.
void ai_walk_back_off(DynamicObject* object);
