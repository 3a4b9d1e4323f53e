#pragma once
#include <cstdint>
#include <string>

#include "core/vector3d.h"

// One game as a loop of frames: the clocks, the frame time, the game clock and its events, the
// strategic timer, alarms, the pause while a menu is open, the end conditions, the regions to simulate
// and the world's dynamics; the render step, screenshots and the switch to a front-end screen.

// Screen ids the loop uses.
constexpr std::int16_t SCREEN_FRONT_MENU = 1;
constexpr std::int16_t SCREEN_CAREER_END = 17;
constexpr std::int16_t SCREEN_FLIGHT = 20;

// Clocks and timing. Every step of a pass uses frame_ms, the time measured at the end of the previous
// pass (100 in the first pass of a game).
extern int frame_ms;
extern int last_frame_time;
extern std::int8_t time_compression; // n > 0 multiplies the frame time by 2^n, n < 0 divides by 2^-n
extern int game_clock_minutes;       // minute 0 is 01/01/3000
extern int game_clock_ms;            // milliseconds left in the current minute; counts down
extern int event_clock_ms;           // the clock of the millisecond event list
extern int strategic_timer_ms;       // the strategic step runs at each underflow (every 12000 ms)
extern int klaxon_clock_ms;          // advanced by the raw frame time
extern int klaxon_count;             // klaxons still to sound
extern int blink;                    // 1 while game_clock_ms mod 750 > 600
extern int phase_bit;                // 1 << ((game_clock_ms / 100) & 15)
extern int tick_timer_ms;            // a 100 ms tick
extern int tick_count;
extern int blink_fast; // 1 while tick_count mod 4 < 2 (set by the render step)
// Phase clocks: each stays in 1..period; a and b only advance; fast advances by frame_ms * 17 / 16.
extern int phase_clock_500, phase_clock_250, phase_clock_200, phase_clock_150, phase_clock_350, phase_clock_300,
    phase_clock_400, phase_clock_2500;
extern int phase_clock_a, phase_clock_b, phase_clock_fast;
extern float ramp_factor; // rises by 0.01 per pass up to 1.0

// Countdowns lowered by frame_ms and held at 0.
extern int cockpit_timer_ms;
extern int panel_timers_ms[4]; // expiry of timer i clears bit i of panel_flags
extern int panel_flags;
extern int proximity_pause_ms;
extern int screen_flash_ms;
extern int hud_cycle_ms; // restarts at 2000; crossing 1850 rebuilds the contact list on planets

// The nearest object homing on the player, found by the object update each frame.
extern float threat_distance;
extern Vector3d threat_position;
extern int threat_beep_ms;

extern int session_result;         // 0 go on, 1 quit, 2 back to the start menu, 3 quit without saving
extern std::string screen_message; // tells the career screen why the game ended ("K", "D", "R" ...)
extern int screenshot_wanted;
extern int screenshot_number;
extern bool career_end_seen;

// One game: the per-frame loop until the game ends. 1 quit, 2 back to the start menu, 3 quit without
// saving.
int game_update();

// The render step of one pass.
void frame_render();
// The next render step saves a screenshot.
void screenshot_request();
void screenshot_save();
// Leaves flight for a front-end screen.
void goto_screen(int screen, const char* message, int return_to);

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
// The three parts of the strategic step in their order.
void strategic_step();
// The time skip of cheat mode: n strategic steps (12000 ms off the game clock after each) and the
// wreck timers of every active region lowered by whole minutes; with add_minutes n minutes are added
// to the game clock instead.
void time_skip(int n, bool add_minutes);
// The klaxon: queues a pending klaxon each second, or scans the capital ship's region for a hostile.
void klaxon_step();
// The warning beep while something homes on the player.
void threat_beep_step();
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
