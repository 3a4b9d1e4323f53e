#pragma once

struct DynamicObject;
struct ShipRecord;

// The fleet craft's weapons as the commander record keeps them: stores slots, the hard points they
// feed, the power a launch needs and the cost of a boosted volley.

// The item in a craft's stores slot: capital ship 0..19 its weapon slots, 20..29 its mine bays;
// fighters and other craft 0..9; 9999 for an empty slot, a slot outside the craft's range or a craft
// without slots. stores_slot_content answers -1 for a slot outside the range.
int craft_stores_slot_item(ShipRecord* craft, int slot);
int stores_slot_content(ShipRecord* craft, int slot);
// The item in the stores slot that feeds the hard point (designation), 9999 when none;
// craft_weapon_slot_class is the same question.
int hard_point_item(ShipRecord* craft, int hard_point);
// The item of capital-ship weapon selection n: 20 is the random weapon (item 438 while it and its
// decoder are in stock), any other n the item of weapon slot n; 9999 when none.
int weapon_slot_item(int n);
// Rebuilds a craft's missile list from its stores slots: one entry per slot, count 1 for a loaded slot,
// with the definition its item launches; the threshold after the count is 10 on the capital ship, 5 on
// fighters and other craft.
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
// After a craft fired: every spent entry of its missile list is reloaded from the stores (capital
// ship, when the slot still holds its item) or emptied (fighters and other craft).
void reload_fired_slots(DynamicObject* craft);
// Whether the power budget grants the amount to the craft's consumer.
bool request_craft_power(ShipRecord* craft, int consumer, int amount);
// Whether a HUD panel or the comm strip of the player's object works this frame: a craft's draws on its
// power budget; a person on foot has no craft power to ask, and his are never refused for want of it.
bool hud_panel_powered(ShipRecord* player, int consumer, int amount);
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
// The same two questions as the HUD asks them of the player's craft.
bool slot_on_hard_point(ShipRecord* craft, int slot);
bool weapon_slot_class_flagged(ShipRecord* craft, int slot);
// The ammunition reserve of a ground vehicle's guns: the gun rounds (item 283) in its own hold; 0 for any
// other craft. A reload takes one round of the reserve into the slot as the item; nothing without one.
int craft_ammo_reserve(ShipRecord* craft);
void craft_reload_weapon_slot(ShipRecord* craft, int slot, int item);
