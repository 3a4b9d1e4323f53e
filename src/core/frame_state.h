#pragma once
#include <cstdint>
#include <string>

#include "core/vector3d.h"

// The state of the running game that the frame update keeps and every area reads: the front-end
// screen in use, the clocks and phase clocks, the frame's countdowns and the session's result. The
// frame update (src/game/) advances it; the areas only read it, or set what a step asks of them.

// Front-end screen ids.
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
// The HUD's names of the two blink phases.
inline int& hud_blink = blink_fast;
inline int& hud_pulse = blink;
// The markers' ring pulse: phase_bit, doubling every 100 ms from 1 to 32768.
inline int& ring_pulse = phase_bit;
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
extern int zoom_sound_guard; // while above 0 the weapon sight's zoom makes no sound
extern int hud_cycle_ms; // restarts at 2000; crossing 1850 rebuilds the contact list on planets
inline int& radar_sweep_timer = hud_cycle_ms; // the radar panel's sweep ring follows it

// The nearest object homing on the player, found by the object update each frame.
extern float threat_distance;
extern Vector3d threat_position;
extern int threat_beep_ms;

extern int session_result;         // 0 go on, 1 quit, 2 back to the start menu, 3 quit without saving
extern std::string screen_message; // tells the career screen why the game ended ("K", "D", "R" ...)
extern int screenshot_wanted;
extern int screenshot_number;
extern bool career_end_seen;

extern std::int16_t active_screen; // front-end screen ids
extern std::int16_t return_screen;
// The ship's computer: the screen it shows and the one it resumes (a new game sets 11 and 2).
extern std::int16_t computer_screen;
extern std::int16_t computer_resume_screen;

// Leaves flight for a front-end screen.
void goto_screen(int screen, const char* message, int return_to);

// A whole frame drawn outside the game loop's pass (the loading screens): the top registers how such a
// frame is opened and presented; both stay null where no top runs (tools, tests), and then nothing is
// drawn.
extern void (*frame_scope_open)();
extern void (*frame_scope_close)();

// The frame flip and the window sizing of the program's top, for the front end's own loops (each pass
// presents through frame_flip, so the test hooks count it as a frame). Null where no top runs.
extern void (*frame_flip)();
// Set while a wait inside the frame presents the frame's finished picture again pass after pass (the
// pause): a screenshot asked for meanwhile is taken of that picture as it is shown.
extern bool picture_held;
extern void (*window_resize)(int width, int height);
