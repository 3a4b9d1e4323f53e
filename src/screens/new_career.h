#pragma once
#include "screens/career_state.h"

#include <string>

struct AssetClass;

// The new career: the character creation form's choices written into the fresh commander record.

// The asset apply_new_career chose (the first ASSETS.INI class named as the ASSET TYPE choice), null
// when there is none.
extern const AssetClass* new_career_asset;

// The field copy: identity, asset texts, launch base, region and zone, scenario file, body model and
// texture, and the craft loadout when one was chosen.
void fill_commander_profile();

// The scenario file a new career of that career index starts with ("cmdr_R0000", ...; "_R0000" for an
// index outside the fixed career list).
std::string career_first_scenario(int career);
