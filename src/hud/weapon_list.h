#pragma once
// The player's launcher weapons, stepped through designation 0 of the player's craft, and the HUD
// readout of the chosen weapon and its lock.

struct WorldObject;

// One weapon type of the player's craft: the first weapon slot that holds it, how many slots hold it,
// its item code. The list ends at the first entry whose count is 0 (its code is 9999).
struct WeaponListEntry {
    int first_slot = 0;
    int slot_count = 0;
    int item = 9999;
};
constexpr int WEAPON_LIST_SIZE = 41;
extern WeaponListEntry weapon_list[WEAPON_LIST_SIZE];

// Rebuilds the list from the player's weapon slots in the order their items first occur; slots on the
// capital ship's hard points and orbit-to-surface weapons are left out, and with rockets_only every
// item but 273 and 277.
void build_weapon_list(int rockets_only);
// Steps designation 0 to the next (or, with previous, the preceding) weapon type; past either end the
// designation is cleared.
void cycle_weapon(int previous);
// Puts designation 0 on the first slot that holds the item, else steps to the next weapon.
void select_weapon_by_type(int item);
// Weapons armed and a designation (0..8 on the capital ship, else 0) with a weapon.
bool any_weapon_designated();
// The weapon object type when a weapon of that type can engage the target, else 0.
int weapon_reaches_target(int weapon_type, const WorldObject* target);
// The readout of the weapon of designation 0 and its lock; state_x is in pixels, the rest in the
// 640 x 480 design space.
void draw_missile_lock_panel(int state_x, int state_y, int name_x, int name_y, int reach_x, int reach_y);
