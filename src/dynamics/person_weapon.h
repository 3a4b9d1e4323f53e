#pragma once

struct DynamicObject;
struct FpCharacter;

// Which item a person on foot holds ready: choosing, switching, queuing grenades, reloading and giving
// up the weapon in hand. Items 1..22 are weapons (18..22 heavy, not usable lying down), 23 the weapon of
// the special person mode, 24..28 grenades.

// Raised to 1.0 when the weapon in hand is reloaded or given up; the cockpit view brings it back to 0
// while it draws the first-person weapon.
extern float weapon_view_factor;

// The person has the item and rounds or a counter for it in that bank.
bool person_item_usable(FpCharacter* character, int item, int bank);
// No owned weapon 1..22 has a counter or rounds in bank 0.
bool person_is_unarmed(DynamicObject* person);
// Chooses and takes a person's weapon; the item in hand afterwards (-1 none).
int person_choose_weapon(DynamicObject* person);
// Takes the item (-1 none) with the fire mode (-1 any); the item in hand afterwards.
int person_select_weapon(DynamicObject* person, int item, int mode);
void person_reload_weapon(DynamicObject* person);
// Gives up the weapon in hand: the gear's answer, or -1 without a weapon in hand.
int person_drop_weapon(DynamicObject* person);
