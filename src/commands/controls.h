#pragma once
#include <cstdint>

// The flight controls: the configured controller (keyboard only, joystick or mouse) turned into shaped
// roll or yaw, pitch and rudder demands of -500..500, a throttle position and the directions of up to
// two joystick hats. The joystick itself belongs to `game_config`, which polls it.

// The controller options of section "config", read from the configuration each call.
int option_controller();       // "Controller": 0 keyboard only, 1 joystick, 2 mouse
int option_throttle();         // "Throttle": non-zero uses the joystick's throttle axis
int option_mouse_invert_y();   // "MouseInvertY"
int option_primary_hat_mode(); // "PrimaryHatMode": 0 VIEW, 1 TARGET

// "ExitOption" of section "reserved": what the next game pass owes the scenario just started (bit 0 a
// launch in space, bit 1 a start on a planet surface; 0x4000 after a failed load of the last game).
int option_exit_option();
void option_set_exit_option(int value);

// The options as last applied. `controller_setting` falls to 0 (keyboard only) when the joystick has
// fewer than 2 axes, until the options are applied again; `throttle_setting` is 0 whenever
// `controller_setting` is.
extern int controller_setting;
extern int throttle_setting;
extern int mouse_invert_y_setting;
extern int hat_mode_setting;

// The rest positions of joystick axes 0..3 (X, Y, Z, Rz).
extern int axis_centre[4];

// Hat directions.
enum : int { HAT_LEFT = 0, HAT_DOWN = 1, HAT_RIGHT = 2, HAT_UP = 3, HAT_CENTRED = 4 };
// Hat modes.
enum : int { HAT_MODE_NONE = -1, HAT_MODE_VIEW = 0, HAT_MODE_TARGET = 1 };

enum : int { CONTROL_X = 0, CONTROL_Y = 1, CONTROL_THROTTLE = 2, CONTROL_RUDDER = 3 };

struct ControllerState {
    // HAT_LEFT .. HAT_UP, or HAT_CENTRED for a centred or diagonal hat or one the joystick lacks.
    int hat[2] = {HAT_CENTRED, HAT_CENTRED};
    // The directions the hat handling saw in the previous frame.
    int hat_previous[2] = {HAT_CENTRED, HAT_CENTRED};
    // The last values handed out, by CONTROL_X .. CONTROL_RUDDER: they stand while the window is
    // inactive.
    int last[4] = {};
    int pitch_trim = 0; // the controller's offset, added to the roll demand by the player's flight
    int hat_mode[2] = {HAT_MODE_TARGET, HAT_MODE_VIEW};
};
extern ControllerState controller_state;
// The name the player's flight knows the offset by; a region jump clears it.
inline int& control_roll_offset = controller_state.pitch_trim;

// Whether the mouse steers (in mouse control); the key commands toggle it.
extern std::uint8_t mouse_flight;

// Copies the options, sets the primary hat's mode, polls the devices once and centres the axes.
void control_apply_options();
// Takes the joystick's present position as its rest position and says so.
void control_centre_reset();
// Reads the hats (with a controller other than keyboard only).
void control_update();
// Reads both hats into `controller_state`.
void read_hats();
// The shaped value of control axis CONTROL_X, CONTROL_Y or CONTROL_RUDDER, -500..500; 0 for any other.
int control_axis(int n);
// The throttle position 0..99, or 100 without a throttle axis.
int control_throttle();
// A rudder axis drives the rudder on its own: joystick control, the rudder allowed, more than 3 axes.
bool joystick_has_rudder_axis();
bool joystick_has_hat();
bool joystick_has_second_hat();
// Opens the flight controls at start-up and after the options screen: applies the options. 1.
int control_open();
