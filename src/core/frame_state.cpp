/*
 * Defines the shared state of the running game with its values at program start, plus the function
 * that requests a front-end screen. Other code reads and changes these variables directly, so
 * nothing here guards their ranges.
 */
#include "core/frame_state.h"

int frame_ms = 100;
int last_frame_time = 0;
std::int8_t time_compression = 0;
int game_clock_minutes = 0;
int game_clock_ms = 0;
int event_clock_ms = 0;
int strategic_timer_ms = 0;
int klaxon_clock_ms = 0;
int klaxon_count = 0;
int blink = 0;
// Agrees with the game clock's start at 0, since 1 << ((0 / 100) & 15) is 1.
int phase_bit = 1;
int tick_timer_ms = 0;
int tick_count = 0;
int blink_fast = 0;
int phase_clock_500 = 0, phase_clock_250 = 0, phase_clock_200 = 0, phase_clock_150 = 0, phase_clock_350 = 0,
    phase_clock_300 = 0, phase_clock_400 = 0, phase_clock_2500 = 0;
int phase_clock_a = 0, phase_clock_b = 0, phase_clock_fast = 0;
float ramp_factor = 1.0f;

int cockpit_timer_ms = 0;
int panel_timers_ms[4] = {};
int panel_flags = 0;
int proximity_pause_ms = 0;
int screen_flash_ms = 0;
int zoom_sound_guard = 0;
int hud_cycle_ms = 2000;

float threat_distance = 1073741824.0f;
Vector3d threat_position;
int threat_beep_ms = 0;

int session_result = 0;
std::string screen_message;
int screenshot_wanted = 0;
int screenshot_number = 0;
bool career_end_seen = false;

std::int16_t active_screen = 0;
std::int16_t return_screen = 0;
std::int16_t computer_screen = 0;
std::int16_t computer_resume_screen = 0;

// Only records the request in the shared variables. A null message clears the previous one.
void goto_screen(int screen, const char* message, int return_to)
{
    screen_message = message ? message : "";
    active_screen = std::int16_t(screen);
    return_screen = std::int16_t(return_to);
}

// These hooks start as null, so callers must test them before each call.
void (*frame_scope_open)() = nullptr;
void (*frame_scope_close)() = nullptr;
bool picture_held = false;
void (*frame_flip)() = nullptr;
void (*window_resize)(int, int) = nullptr;
