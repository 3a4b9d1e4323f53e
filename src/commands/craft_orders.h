#pragma once

struct DynamicObject;
struct ShipRecord;

// A craft lowers its shields: shield setting and level 0 (the ship commands call them throttle and
// speed setting); for the player's craft two voices are queued.
void craft_full_stop(DynamicObject* craft);
// Another name of craft_full_stop (the fleet's resource step calls it so).
void shields_off(DynamicObject* craft);
// The shield power of a craft with a shield maximum: mode 0 percent n of the maximum, 1 up a quarter,
// 2 full, 3 down a quarter, 4 zero.
void craft_set_throttle(ShipRecord* craft, int mode, int n);
// The player is asked what the object should do (flight/goals.h).
int ask_for_orders(DynamicObject* object);
// Arms the craft's weapons.
void weapons_arm(ShipRecord* craft);
// A fleet craft starts its engines, or its reactor.
void engines_start(DynamicObject* craft);
void reactor_start(DynamicObject* craft);
// Stops a craft's engines.
void engines_stop(DynamicObject* craft);
// Shuts the capital ship's reactor down.
void reactor_stop(DynamicObject* craft);
// reactor_stop on the player's craft; true.
bool player_reactor_stop();
// Disarms a craft other than the capital ship, a fighter or a ground vehicle; the capital ship and
// fighters drop the player's extra designations while the player is in the capital ship.
void weapons_stand_down(ShipRecord* craft);
// The movement code's name for weapons_stand_down.
inline void weapons_disarm(ShipRecord* craft)
{
    weapons_stand_down(craft);
}
// Drops the craft's cloak unless it is off.
void cloak_off(ShipRecord* craft);
// Releases the tractor lock.
void tractor_release(ShipRecord* craft);
// Locks the tractor beam on the craft's HUD target.
void tractor_engage(ShipRecord* craft);
// Engages the capital ship's cloak (states 3 and 4 drop it; states 1 and 2 do nothing).
void cloak_toggle(ShipRecord* craft);
// The throttle command on the player's craft: mode 0 percent n, 1 up a quarter, 2 full, 3 down a
// quarter, 4 zero.
void player_set_throttle(int mode, int n);
// Thrust preset 0..9 of the player's craft.
void player_set_thrust_preset(int index);
