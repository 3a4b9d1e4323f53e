#pragma once

struct DynamicObject;

// Gives the object the standing order of its caste; false when the caste has none.
bool caste_default_order(DynamicObject* object);
// Stops the object where it is.
void order_halt(DynamicObject* object);
