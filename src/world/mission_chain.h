#pragma once
#include <cstdint>
#include <span>

#include "world/script_interpreter.h"

// The mission chain on the game clock: each record of the chain (world/mission_files.h) runs through
// three timed phases, signalling a user event to the scripts at each step and a reminder event every
// 5000 ms of frame time in phases 2 and 3; at the start of a record the headquarters' orders go into
// the captain's log and the headquarters voice plays. The chain holds in phase 3 of its last record.

// One step of the chain, every frame of the game (and at once after a skip).
void mission_log_step();
// Appends the headquarters' orders (mission texts by number) to the captain's log: 1 when written;
// 0 when there was no log, which is then created with the day's header, or it could not be written.
int mission_log_write(const std::int16_t* texts, int count);
// The skip key command: ends the current phase now when the scripts allow it, else tells the player
// he may not.
void mission_chain_skip();

// The chain's actions of the scripts ("acm_off", "acm_next", "acm_skip_enable").
std::span<const ScriptActionEntry> script_chain_actions();
