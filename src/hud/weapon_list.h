#pragma once

// The player's launcher weapons, stepped through designation 0 of the player's craft.

// Steps designation 0 to the next (or, with previous, the preceding) weapon type; past either end the
// designation is cleared.
void cycle_weapon(int previous);
// Puts designation 0 on the first slot that holds the item, else steps to the next weapon.
void select_weapon_by_type(int item);
