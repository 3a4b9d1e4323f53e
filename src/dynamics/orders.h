#pragma once

struct DynamicObject;

// Gives the object the standing order of its caste; false when the caste has none.
bool caste_default_order(DynamicObject* object);
// Stops the object where it is.
void order_halt(DynamicObject* object);
// The return-to-base order: home, or a base found by the object's kind.
void order_return_to_base(DynamicObject* object);
// Mine behaviour and mine laying.
void update_mine(DynamicObject* object);
// Whether a damaged fleet craft in flight keeps fighting: always from condition 75, never below 25,
// in between with a chance of (condition - 25) / 50.
bool morale_check(DynamicObject* object);
