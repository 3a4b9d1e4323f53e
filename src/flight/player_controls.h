#pragma once
#include <cstdint>

struct ShipRecord;

// The craft the player flies by hand: once a frame the keys, the stick, the throttle and the mouse become
// the record's pitch, roll and yaw inputs, its speed setting and thrust keys and its hover state; then the
// record goes to the flight physics, the ground movement or the person on foot (flight/player_flight.h).

// Set-1 scan codes of the keys the player's flight reads. The arrows share their codes with the keypad.
enum : int {
    SCAN_Q = 16,
    SCAN_W = 17,
    SCAN_E = 18,
    SCAN_LEFT_CTRL = 29,
    SCAN_A = 30,
    SCAN_S = 31,
    SCAN_D = 32,
    SCAN_F = 33,
    SCAN_LEFT_SHIFT = 42,
    SCAN_Z = 44,
    SCAN_LEFT_ALT = 56,
    SCAN_HOME = 71,
    SCAN_UP = 72,
    SCAN_PAGE_UP = 73,
    SCAN_LEFT = 75,
    SCAN_KEYPAD_5 = 76,
    SCAN_RIGHT = 77,
    SCAN_END = 79,
    SCAN_DOWN = 80,
    SCAN_PAGE_DOWN = 81,
    SCAN_INSERT = 82,
    SCAN_DELETE = 83,
};

// The throttle value of a controller without a throttle.
constexpr std::int32_t NO_THROTTLE = INT32_MIN;

// What the player's flight reads of the keyboard, the controller, the mouse and the view in one frame.
struct PlayerInput {
    std::uint8_t keys[256] = {}; // non-zero while the key of that scan code is held
    int axis[4] = {};            // shaped control axes 0 (side), 1 (pitch), 3 (rudder); -500..500
    std::int32_t throttle = NO_THROTTLE;
    bool rudder_axis = false; // the controller drives a rudder axis of its own
    int controller = 0;       // 0 keyboard only, 1 joystick, 2 mouse
    bool mouse_aim = false;   // the mouse aims the selected weapon mount
    bool mouse_invert = false;
    int mouse_x = 0, mouse_y = 0;
    int mouse_buttons = 0; // 1 left, 2 right, 4 middle
    int screen_width = 0, screen_height = 0;
    std::uint8_t camera_override = 0; // the keys move the external view
    int view_mode = -1;
    bool camera_on_person = false; // the external view follows a person

    bool Held(int scan_code) const { return scan_code > 0 && scan_code < 256 && keys[scan_code] != 0; }
};

// The input of the frame being flown.
extern PlayerInput player_input;
// Fills the input once a frame; the game's source reads the held keys and the controller (and runs the
// controller's and the hats' frame). Tools put their own here.
extern void (*player_input_source)(PlayerInput& input);
void read_player_input(PlayerInput& input);

// Process-wide state of the player's flight, kept between frames.
extern std::int32_t cheat_boost;  // the speed boost of cheat mode while a thrust key is held, 0 idle
extern std::uint8_t boost_active; // a thrust key was held in the last frame
extern float look_pitch;          // the turret and IOD look, binary-angle units
extern float look_yaw;
extern std::uint8_t look_active;

// The control step of the player's record for one frame of frame_ms (not while the game is paused).
void update_player_dynamics(ShipRecord* record, int frame_ms);
