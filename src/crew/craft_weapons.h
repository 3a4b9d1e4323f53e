#pragma once

struct ShipRecord;

// The fleet craft's weapons as the commander record keeps them: stores slots, the hard points they
// feed, the power a launch needs and the cost of a boosted volley.

// Rebuilds a craft's weapon slot table from its stores slots.
void build_craft_weapon_slots(ShipRecord* craft);
// What feeds the hard point: 0 nothing, 4 a weapon slot, 8 a mine-bay slot.
int weapon_slot_kind(ShipRecord* craft, int hard_point);
// The weapon item on the hard point (or designation), 9999 when none.
int craft_weapon_slot_class(ShipRecord* craft, int hard_point);
// The weapon item loaded in a weapon slot, 9999 when empty.
int loadout_slot_class(ShipRecord* craft, int slot);
// The object definition a weapon or probe item launches, 0 when unknown.
int weapon_class_by_item(int item);
// Reloads (capital ship) or empties (other craft) the slot behind a hard point that fired.
void refill_fired_slot(ShipRecord* craft, int hard_point);
// Whether the power budget grants the amount to the craft's consumer.
bool request_craft_power(ShipRecord* craft, int consumer, int amount);
// True when the craft has nothing left to fire: its weapon slots with the first flag, its mine bay
// with the second.
bool craft_out_of_weapons(ShipRecord* craft, int weapon_slots, int mine_bay);
// The energy a boosted volley costs, 0 when none may be fired that way.
int weapon_boost_cost(ShipRecord* craft);
// Whether the capital ship's special volley may fire.
bool special_volley_available(ShipRecord* craft);
// Whether the player's stores slot feeds one of the capital ship's hard points 1..8.
bool slot_on_hard_point(int slot);
// Whether the player's weapon slot holds an orbit-to-surface weapon.
bool weapon_slot_class_flagged(int slot);
// The ammunition reserve of a ground vehicle's guns, and one round of it put into an empty slot.
int craft_ammo_reserve(ShipRecord* craft);
void craft_reload_weapon_slot(ShipRecord* craft, int slot, int item);
