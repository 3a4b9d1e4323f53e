#pragma once

struct DynamicObject;
struct ShipRecord;

// A craft lowers its shields.
void craft_full_stop(DynamicObject* craft);
// The player is asked what the object should do.
void ask_for_orders(DynamicObject* object);
// Arms the craft's weapons.
void weapons_arm(ShipRecord* craft);
// A fleet craft starts its engines.
void engines_start(DynamicObject* craft);
