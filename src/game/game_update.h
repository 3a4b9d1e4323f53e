#pragma once
#include <cstdint>
#include <string>

#include "core/frame_state.h"

// One game as a loop of frames: the clocks, the frame time, the game clock and its events, the
// strategic timer, alarms, the pause while a menu is open, the end conditions, the regions to simulate
// and the world's dynamics; the render step, screenshots and the switch to a front-end screen.

// One game: the per-frame loop until the game ends. 1 quit, 2 back to the start menu, 3 quit without
// saving.
int game_update();

// The render step of one pass.
void frame_render();
// The next render step saves a screenshot.
void screenshot_request();
void screenshot_save();

// The steps of a pass, for the loop and for tests.

// The scaled and clamped frame time of a raw measured time: the compression shift, then 5..500 ms.
int scale_frame_time(int raw_ms, int compression);
// Measures the frame: frame_ms from time_ms since the previous pass; the raw time also feeds the
// klaxon clock.
void frame_time_step();
// Runs the game clock on by ms: the millisecond event clock, the ramp and each minute that ends, after
// which fire_minute runs (game_clock_minutes is then the new minute).
void advance_game_clock(int ms, void (*fire_minute)());
// The strategic timer: lowered by frame_ms; at each underflow 12000 is added and the strategic step
// runs once.
void strategic_timer_step();
// The time skip of cheat mode: n strategic steps (12000 ms off the game clock after each) and the
// wreck timers of every active region lowered by whole minutes; with add_minutes n minutes are added
// to the game clock instead.
void time_skip(int n, bool add_minutes);
// The klaxon: queues a pending klaxon each second, or scans the capital ship's region for a hostile.
void klaxon_step();
// The warning beep while something homes on the player.
void threat_beep_step();
// The player's flight of the frame, before the regions move (not while paused, during a view sequence or
// a beam-up).
void player_dynamics_step();
void phase_clocks_advance();
void phase_clocks_wrap();
// Lowers the cockpit and panel timers.
void cockpit_timers_step();
// Lowers the proximity pause, the screen flash and the HUD cycle.
void hud_timers_step();
// Sets the per-frame flags of the active regions.
void region_flags_step();
// Sends the player to the career-end screen when the commander is dead, missing or relieved.
void end_conditions_step();
// The first screenshot number from `first` up to 998 whose file does not exist, with its name; -1
// when every name is taken.
int screenshot_free_name(int first, std::string& name);
