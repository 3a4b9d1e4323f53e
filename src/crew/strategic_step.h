#pragma once
#include <cstdint>

// The strategic step, every 12000 ms of game time (the game loop and the computer screens share its
// countdown): the commander record's minute steps with the minutes skipped meanwhile, the craft that
// waited in hyperspace, the capital ship's power, shield and armour figures, and the end of the game
// when the commander is lost or court-martialled. Each part does nothing without a player object and a
// commander record.

// The ship location of the commander at the last strategic_prepare (3 is the bridge).
extern std::int16_t previous_commander_location;

void strategic_prepare();
void elapse_time();
void strategic_finish();
// The three parts in their order.
void strategic_step();
