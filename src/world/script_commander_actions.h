#pragma once
#include <cstdint>
#include <span>

#include "world/script_interpreter.h"

// The actions of mission scripts on the commander and his career, on cargo, on the visitors aboard the
// capital ship and on the world's settings, messages and sounds. Operands are read from the record as
// the object actions read them; an action whose object is not found does nothing, and one whose
// operand lies outside the table it indexes (a commodity, a race, a system, a class, a region) does
// nothing, except that a cargo pair of an unknown commodity is passed over. A visitor action that
// fails skips the statement after it.

// The player's race and caste, set by the scenario start and by the scripts; saved with the game.
extern int player_race;
extern int player_caste;

// The start position a script chose for the player's placement on a planet: p and q within the start
// cell (-1.0 when unset), the altitude in feet and the heading (a 16-bit binary angle).
extern float script_start_p;
extern float script_start_q;
extern std::int32_t script_start_altitude;
extern std::int16_t script_start_heading;

// The caste that the commander record's caste index names: 4, 7, 0, 1, 2, 3, 5, 6 for 0..7 (EAR, INS,
// MIL, ...), the index itself for every other index (8..22 and any beyond the table).
int caste_of_index(int index);

// Sets the commander's career and person model (the female variants when `female`), rebuilds the
// record for a career 0..9 and, for a loadout of 0 or more, gives the commander its personal loadout.
void script_person_model(int career, int loadout, bool female = false);

// The entries of the dispatch table for these actions.
std::span<const ScriptActionEntry> script_commander_actions();
