#pragma once
#include <cstdint>

struct ShipRecord;
struct WaypointList;

// The key commands of the flight screen: once a frame the Alt tap, the mouse buttons and wheel, the
// joystick commands 16..25, then every waiting key code through the key table. The fire requests they
// set are those of dynamics/region_update.h (`fire_guns_request`, `fire_launchers_request`,
// `launchers_fired_latch`).

// The last seen state of Alt, and whether a key code was read while it was held: releasing Alt with
// none read switches mouse flight.
extern std::uint8_t alt_tap_state;
extern std::uint8_t alt_tap_used;
// The window of the Tab key that steps through the priority list; the game loop counts it down.
extern int priority_cycle_ms;
// The label detail of the contact markers, 0..7.
extern int label_detail;
// The information panel's pick; the I, V and Shift+V keys clear it.
extern int nav_pick;
// The speed chosen with the number keys, which the player's flight reads.
extern std::int32_t speed_preset;
// The stick's side axis yaws instead of rolling (the roll/yaw swap key toggles it).
extern std::uint8_t stick_yaw_option;
// Ten cool-downs in seconds of the key commands; the player's flight lowers them each frame.
extern float command_delays[10];
inline float (&key_command_timers)[10] = command_delays;
// Slot 9 of the key-command delays serves the joystick's hat-mode button.
inline constexpr int HAT_MODE_DELAY = 9;
// The display toggle of key command 18 and the alternative control mode; the saved game keeps both.
extern std::uint8_t key_command_display_toggle;
extern std::uint8_t alternative_control_mode;

// The percent of the maximum thrust for the digit keys 1..9, 0.
extern const int thrust_preset_table[10];

// The HUD's choices of the player's target and weapon that the flight keys make, through one table so
// that a test can see which choice a key asked for: the real ones unless a test puts its own.
struct KeyTargetChoices {
    void (*select_contact)(int mode);
    void (*select_contact_ahead)();
    int (*select_nearest_craft)(int flags);
    void (*cycle_weapon)(int previous);
};
extern KeyTargetChoices key_target_choices;
// Puts the real choices back.
void key_target_choices_reset();

// One frame of the flight keys.
void key_commands_flight();
// The digit keys 1..9, 0 as index 0..9: radar filter bits on the filter page, else a thrust preset, or
// a weapon mount on a ground vehicle. True when taken.
bool digit_key_command(int index);
// T: the radar panel, then its mode.
void display_page_key();
// X: the player's target, locks and designations cleared (a held target stays).
void clear_target();
// Steps the list's progress (its last reached waypoint) back one set entry; false (the index unchanged) when there is none.
bool waypoint_list_back(WaypointList* list);

// Shift+9 away from a planet surface: a hyperspace jump of the player's craft toward its target.
void hyperspace_key();
// Ctrl+Alt+T: the disabled capital ship calls for a tow.
void request_tow();
// Alt+X in cheat mode: kills the camera target or the player's target, or restores a wreck.
void self_destruct_target();

// One frame of the keys of the player on foot: the key table of the person, then the held keys and the
// bindings of the person's gear.
void key_commands_on_foot();
// While the medical kit's action runs and for 2000 ms after it, the keys on foot are not read.
extern int on_foot_key_pause_ms;
// The wheel movement of the frame for the person's controls (0 while the right or middle button is down).
extern int on_foot_wheel;
// Keys the flight and the on-foot tables share: Tab's step through the priority list, Shift+, and
// Shift+. over the page list, F11's chase view of what the player launched.
void priority_list_key(ShipRecord* p);
// V's step (the DIE HUD's too): the display panel's focus, then its page.
void display_page_focus_key(ShipRecord* p);
void page_list_step(ShipRecord* p, int step);
void launched_chase_step(ShipRecord* p);
