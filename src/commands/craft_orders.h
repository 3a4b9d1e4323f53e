#pragma once

struct DynamicObject;
struct ShipRecord;

// A craft lowers its shields.
void craft_full_stop(DynamicObject* craft);
// The player is asked what the object should do.
void ask_for_orders(DynamicObject* object);
// Arms the craft's weapons.
void weapons_arm(ShipRecord* craft);
// A fleet craft starts its engines, or its reactor.
void engines_start(DynamicObject* craft);
void reactor_start(DynamicObject* craft);
// Stops a craft's engines.
void engines_stop(DynamicObject* craft);
// Shuts the capital ship's reactor down.
void reactor_stop(DynamicObject* craft);
// Shield power and drain rate to 0.
void shields_off(ShipRecord* craft);
// Drops the craft's cloak unless it is off.
void cloak_off(ShipRecord* craft);
// Releases the tractor lock.
void tractor_release(ShipRecord* craft);
// Locks the tractor beam on the craft's HUD target.
void tractor_engage(ShipRecord* craft);
// Engages the capital ship's cloak.
void cloak_toggle(ShipRecord* craft);
// The throttle command on the player's craft: mode 0 percent n, 1 up a quarter, 2 full, 3 down a
// quarter, 4 zero.
void player_set_throttle(int mode, int n);
// Thrust preset 0..9 of the player's craft.
void player_set_thrust_preset(int index);
