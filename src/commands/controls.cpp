// The flight controls: controller options, axis shaping, throttle and hats.
#include "commands/controls.h"

#include "core/display_state.h"
#include "core/game_config.h"
#include "core/input_queues.h"
#include "core/integer_math.h"
#include "core/start_switches.h"
#include "crew/crew_messages.h"
#include "hud/camera.h"
#include "hud/view_state.h"

#include <algorithm>

// Turns joystick, mouse and hat readings into flight demands. The configuration is copied into the
// settings by control_apply_options, and the axis and throttle functions work from those copies.
// They also store each fresh value in `controller_state.last`, which is handed out again when the
// window loses focus.
int controller_setting = 0;
int throttle_setting = 0;
int mouse_invert_y_setting = 0;
int hat_mode_setting = 0;
// The middle of an axis range of 0..65535.
int axis_centre[4] = {0x8000, 0x8000, 0x8000, 0x8000};
ControllerState controller_state;
std::uint8_t mouse_flight = 0;

namespace {

constexpr int axis_limit = 500;
// Below these the response is squared, for a gentle centre: the joystick's and the mouse's.
constexpr int soft_centre_joystick = 250;
constexpr int soft_centre_mouse = 25;
constexpr int fleet_command_view = 32;

int hat_direction(int pov)
{
    switch (pov) {
    case 0:
        return HAT_UP;
    case 9000:
        return HAT_RIGHT;
    case 18000:
        return HAT_DOWN;
    case 27000:
        return HAT_LEFT;
    default:
        return HAT_CENTRED;
    }
}

// The mouse's raw demand on axis n; false while the pointer is outside the window, where it says
// nothing about where the player steers.
bool mouse_axis(int n, int& v)
{
    if (mouse_x == -1 || mouse_y == -1) return false;
    v = 0;
    if (n == CONTROL_X && screen_width > 0) {
        // Half the width either way gives about 500: at width 800, a pointer at 600 gives 200 *
        // 1000 / 800 = 250.
        v = (mouse_x - screen_width / 2) * 1000 / screen_width;
    } else if (n == CONTROL_Y && screen_height > 0) {
        // Measured from the view's centre, not the screen's, so it can pass 500 when the two
        // differ; control_axis clamps it. Up is positive.
        v = (view_centre_y - mouse_y) * 1000 / screen_height;
        if (mouse_invert_y_setting != 0) v = -v;
    }
    // The rudder gets here with 0, as the mouse has no axis for it.
    return true;
}

} // namespace

int option_controller()
{
    return game_config.GetInt("Controller");
}

int option_throttle()
{
    return game_config.GetInt("Throttle");
}

int option_mouse_invert_y()
{
    return game_config.GetInt("MouseInvertY");
}

int option_primary_hat_mode()
{
    return game_config.GetInt("PrimaryHatMode");
}

int option_exit_option()
{
    return game_config.GetInt("ExitOption");
}

void option_set_exit_option(int value)
{
    game_config.SetInt("ExitOption", value);
}

void control_apply_options()
{
    controller_setting = option_controller();
    hat_mode_setting = option_primary_hat_mode();
    throttle_setting = option_throttle();
    mouse_invert_y_setting = option_mouse_invert_y();
    // Keyboard only means no throttle axis, so control_throttle then gives 100.
    if (controller_setting == 0) throttle_setting = 0;
    controller_state.hat_mode[0] = hat_mode_setting != 0 ? HAT_MODE_TARGET : HAT_MODE_VIEW;
    game_config.Poll();
    // Drops the rest positions taken by control_centre_reset.
    std::fill(std::begin(axis_centre), std::end(axis_centre), 0x8000);
}

void control_centre_reset()
{
    if (controller_setting == 0) return;
    for (int i = 0; i < 4; ++i) axis_centre[i] = game_config.JoystickAxis(i);
    static const char* const beep[] = {"BEEP07.WAV", nullptr};
    crew_message(0, "JOYSTICK CENTRE HAS BEEN RESET", beep, 500, 15, 4);
}

void read_hats()
{
    for (int h = 0; h < 2; ++h) controller_state.hat[h] = hat_direction(game_config.JoystickPov(h));
}

void control_update()
{
    if (controller_setting != 0) read_hats();
}

int control_axis(int n)
{
    if (controller_setting == 0) return 0;
    // Only X, Y and the rudder are control axes; the slot between them keeps the throttle.
    if (n != CONTROL_X && n != CONTROL_Y && n != CONTROL_RUDDER) return 0;

    int v = 0;
    int soft_centre = soft_centre_joystick;
    bool frozen = window_focus_lost != 0;
    if (controller_setting == 2) {
        // Tested before the freeze, so with mouse flight off the demand is 0 even while the window
        // is inactive.
        if (!mouse_flight || view_mode == fleet_command_view) return 0;
        soft_centre = soft_centre_mouse;
        if (!mouse_axis(n, v)) frozen = true;
    } else {
        if (game_config.JoystickAxisCount() < 2) {
            controller_setting = 0;
            return 0;
        }
        // The factor overshoots on purpose of range: a full deflection of 32768 gives 525, so the
        // clamp reaches 500 shortly before the stop.
        v = muldiv_saturating(game_config.JoystickAxis(n) - axis_centre[n], 1050, 65536);
    }
    // The stored value is already shaped, so it must not pass through the steps below again.
    if (frozen) return controller_state.last[n];

    v = std::clamp(v, -axis_limit, axis_limit);
    // Squaring loses the sign, so it is put back. A joystick value of 125 becomes 125 * 125 / 250
    // = 62, and at 250 the curve meets the straight line without a jump.
    if (v > -soft_centre && v < soft_centre) v = v < 0 ? -(v * v / soft_centre) : v * v / soft_centre;
    controller_state.last[n] = v;
    return v;
}

int control_throttle()
{
    if (throttle_setting == 0) return 100;
    if (window_focus_lost) return controller_state.last[CONTROL_THROTTLE];
    int a = game_config.JoystickAxis(2);
    if (a == 0) a = game_config.JoystickAxis(6);
    // Keeps the subtraction below from going negative.
    a = std::min(a, 65535);
    // The axis runs backwards: 0 is full throttle. Dividing by 656 makes the top 65535 / 656 = 99,
    // leaving 100 to mean no throttle axis.
    int throttle = (65535 - a) / 656;
    controller_state.last[CONTROL_THROTTLE] = throttle;
    return throttle;
}

bool joystick_has_rudder_axis()
{
    return controller_setting == 1 && joystick_rudder_enabled != 0 && game_config.JoystickAxisCount() > 3;
}

bool joystick_has_hat()
{
    return game_config.JoystickPovCount() > 0;
}

bool joystick_has_second_hat()
{
    return game_config.JoystickPovCount() > 1;
}

int control_open()
{
    control_apply_options();
    return 1;
}
