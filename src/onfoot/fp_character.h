#pragma once

struct FpCharacter;
class ModelNode;

// Deletes a person's first-person character with its gear, and its model unless that model is the one
// given (the person's own, which its owner deletes).
void fp_character_delete(FpCharacter* character, const ModelNode* owner_model);
struct DynamicObject;
// Creates the person's first-person character record on first use and fills its gear.
void equip_person(DynamicObject* person);
// Hooks a person's animation controller to its new model instance.
void person_hook_animation(DynamicObject* person, ModelNode* model);

// The first-person gear of a person (items 0..36).
// Owned, or a grenade (24..28) with rounds left; item -1 is always had.
bool fp_has_item(const FpCharacter* character, int item);
// Counter k (0..3) of an item.
int fp_ammo_slot(const FpCharacter* character, int item, int k);
// Rounds of an item in a bank; -1 when the bank is unused.
int fp_rounds_available(const FpCharacter* character, int item, int bank);
int fp_current_fire_mode(const FpCharacter* character);
// Makes the item the weapon in hand, or holsters with -1.
void fp_select_weapon(FpCharacter* character, int item);
// The next fire mode of the weapon in hand.
void fp_cycle_weapon_mode(FpCharacter* character);
// Reloads the magazine of the item in that fire mode.
void fp_reload_weapon(FpCharacter* character, int item, int mode, int flag);
// Clears the item's owned flag.
int fp_remove_item(FpCharacter* character, int item);

// The death of a person's first-person character: its animation is locked once the death animation has
// played to its end; a death animation is running; a death animation of the kind is picked and started.
bool fp_animation_locked(const FpCharacter* character);
bool fp_death_animation_running(const FpCharacter* character);
void fp_death_animation(FpCharacter* character, int kind);
