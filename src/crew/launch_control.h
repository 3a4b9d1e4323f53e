#pragma once
#include "data/nav_names.h"
#include <cstdint>

// Launch control's view of who is aboard the craft, and the services it reads from other parts of the
// commander's area. The operations on the craft themselves are members of the commander record
// (crew/gamer.h).

// People aboard each craft place, rebuilt every frame: entry 0 the living aboard no craft, 1..16 the
// pilots in fighters 1..16, 17..32 the people in shuttles 1..16, 33..48 those in other craft 1..16.
constexpr int CRAFT_PLACE_COUNT = 49;
extern std::int32_t craft_pilot_counts[CRAFT_PLACE_COUNT];

// Rebuilds craft_pilot_counts from the roster (all 0 without a commander record).
void count_pilots_aboard_craft();
bool fighter_has_pilot(int k);
bool shuttle_has_pilot(int k);
bool oc_has_crew(int k);
// Entry n (0..48) is not 0; false outside the table.
bool craft_place_manned(int n);

// The minute step's phase 0..4, the one to run next; a process-wide counter the minute step keeps.
// Between its phases 1 and 2 it is 2.
extern std::int16_t minute_step_phase;

