#pragma once

// Saves the player profile (nothing for a start-menu commander).
int save_profile(int value);
// Re-equips the commander for a career from the chosen personal loadout; answers 0.
int equip_commander(int career, int flag);
// Renews the affiliation prefix of a craft name (the commander's ship name) for a caste and a race.
void craft_name_prefix(char* name, int caste, int race);
