#pragma once

struct DynamicObject;

// Chooses and takes a person's weapon; the item taken.
int person_choose_weapon(DynamicObject* person);
