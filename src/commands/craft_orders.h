#pragma once

struct DynamicObject;

// A craft lowers its shields.
void craft_full_stop(DynamicObject* craft);
// The player is asked what the object should do.
void ask_for_orders(DynamicObject* object);
