#pragma once
#include <cstdint>
#include <memory>

// The keyboard, the mouse and the first game controller, delivered the way the game's input code
// expects of a DirectInput 8 style interface: devices that are acquired while the main window is in the
// foreground and read as immediate states. A control is down when the top bit (0x80) of its byte is set.
// A machine without a joystick (or mouse) is normal: that device is simply not created.

enum InputResult : int {
    INPUT_OK = 0,
    INPUT_LOST = 1,         // the device lost its acquisition (the window went to the background, unplugged)
    INPUT_NOT_ACQUIRED = 2, // read before it was acquired (again)
    INPUT_FAILED = 3,       // cannot be acquired now (another window has the focus, the device is gone)
};

inline constexpr std::uint8_t input_down = 0x80;

// Relative movement since the last read (the wheel in steps of 120 per notch, positive away from the
// user) and 8 buttons: 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
struct MouseState {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::uint8_t buttons[8] = {};
};

// Axes run 0..65535 (centre 32768; an axis the device lacks reads 0); hats are hundredths of a degree
// clockwise from up, or 0xFFFFFFFF (-1) when centred; 128 buttons. The velocity, acceleration and force
// blocks complete the extended state and stay 0.
struct JoystickState {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::int32_t rx = 0;
    std::int32_t ry = 0;
    std::int32_t rz = 0;
    std::int32_t slider[2] = {};
    std::uint32_t pov[4] = {};
    std::uint8_t buttons[128] = {};
    std::int32_t velocity[8] = {};
    std::int32_t acceleration[8] = {};
    std::int32_t force[8] = {};
};

// The parts of a device's capabilities that the game uses.
struct InputCaps {
    int axes = 0;
    int buttons = 0;
    int povs = 0;
};

class InputDevice {
  public:
    virtual ~InputDevice() = default; // releases the device
    virtual InputResult Acquire() = 0;
    virtual void Unacquire() = 0;
    virtual InputCaps Caps() const = 0;
};

// 256 bytes indexed by set-1 scan code (extended keys at 0x80 | code).
class KeyboardDevice : public InputDevice {
  public:
    virtual InputResult GetState(std::uint8_t (&state)[256]) = 0;
};

class MouseDevice : public InputDevice {
  public:
    virtual InputResult GetState(MouseState& state) = 0;
};

class JoystickDevice : public InputDevice {
  public:
    // Brings the device's state up to date.
    virtual InputResult Poll() = 0;
    virtual InputResult GetState(JoystickState& state) = 0;
};

// The input interface the devices are created from.
class InputSystem {
  public:
    virtual ~InputSystem() = default;
    virtual std::unique_ptr<KeyboardDevice> CreateKeyboard() = 0;
    virtual std::unique_ptr<MouseDevice> CreateMouse() = 0;
    // The first attached game controller; null when there is none.
    virtual std::unique_ptr<JoystickDevice> CreateFirstJoystick() = 0;
};

// The interface over the window system's keyboard, mouse and joysticks. Devices are in the foreground
// while the main window is active (or while no window exists). Devices may outlive the interface.
std::unique_ptr<InputSystem> platform_input_create();

// Fed by the window's event pump: the mouse's relative movement, buttons (1 left, 2 middle, 3 right,
// 4 and 5 the side buttons, up to 8) and wheel notches, and the loss of the focus.
void platform_input_mouse_motion(int dx, int dy);
void platform_input_mouse_button(int button, bool down);
void platform_input_mouse_wheel(int notches);
void platform_input_focus_lost();
