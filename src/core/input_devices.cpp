/*
 * Owns the input system and implements the device side of ConfigFile: opening keyboard, mouse and
 * joystick, reading their state, and turning pressed buttons and keys into commands. PollDevices
 * takes a snapshot of all three devices; PollCommand takes one and returns its first command, and
 * NextCommand, called until it gives 0, returns the rest. The scan clears what it reports from the
 * snapshot, so ButtonName takes a new one before it looks for a pressed input.
 */
#include "core/input_devices.h"

#include "core/config_file.h"
#include "core/key_bindings.h"

#include <cstdio>
#include <cstring>

InputSystem* directinput = nullptr;

// Returns 0 on success and -1 on failure. A second call keeps the existing system; ownership
// passes to the raw pointer, which directinput_release deletes.
int directinput_create(void*)
{
    if (!directinput) directinput = platform_input_create().release();
    return directinput ? 0 : -1;
}

void directinput_release()
{
    delete directinput;
    directinput = nullptr;
}

namespace {

bool lost(InputResult r)
{
    return r == INPUT_LOST || r == INPUT_NOT_ACQUIRED;
}

bool down(std::uint8_t b)
{
    return (b & input_down) != 0;
}

// Left and right Ctrl, Shift and Alt: never commands of their own.
bool is_modifier_key(int scan)
{
    return scan == 29 || scan == 42 || scan == 54 || scan == 56 || scan == 157 || scan == 184;
}

// One cursor, scan_position, runs through all devices in blocks of 256: joystick button 3 is
// position 259, key 33 is position 545.
constexpr int scan_mouse = 0;
constexpr int scan_joystick = 256;
constexpr int scan_keys = 512;
constexpr int scan_end = 768;

} // namespace

// False only without an input system, in which case devices already open are left alone. A missing
// device is no failure: its pointer stays null and its capabilities stay empty.
bool ConfigFile::OpenInputDevices(PlatformWindow*, InputSystem* input)
{
    if (!input) return false;
    // Opened again (a second start-up in one process): the old devices go first.
    ReleaseInputDevices();
    if ((keyboard_device = input->CreateKeyboard())) keyboard_device->Acquire();
    if ((mouse_device = input->CreateMouse())) mouse_device->Acquire();
    if ((joystick_device = input->CreateFirstJoystick())) joystick_device->Acquire();
    keyboard_caps = keyboard_device ? keyboard_device->Caps() : InputCaps{};
    mouse_caps = mouse_device ? mouse_device->Caps() : InputCaps{};
    joystick_caps = joystick_device ? joystick_device->Caps() : InputCaps{};
    return true;
}

void ConfigFile::ReleaseInputDevices()
{
    if (keyboard_device) keyboard_device->Unacquire();
    keyboard_device.reset();
    if (mouse_device) mouse_device->Unacquire();
    mouse_device.reset();
    if (joystick_device) joystick_device->Unacquire();
    joystick_device.reset();
    keyboard_caps = mouse_caps = joystick_caps = InputCaps{};
}

// A device that cannot be read counts as having nothing pressed. Only a joystick that is present
// but unreadable makes the result false; keyboard and mouse failures do not show in it.
bool ConfigFile::PollDevices()
{
    std::memset(keyboard_state, 0, sizeof keyboard_state);
    if (keyboard_device) {
        InputResult r = keyboard_device->GetState(keyboard_state);
        if (lost(r) && keyboard_device->Acquire() == INPUT_OK) r = keyboard_device->GetState(keyboard_state);
        // Drops whatever a failed read left behind, so that no key appears held.
        if (r != INPUT_OK) std::memset(keyboard_state, 0, sizeof keyboard_state);
    }

    mouse_state = MouseState{};
    if (mouse_device) {
        InputResult r = mouse_device->GetState(mouse_state);
        if (lost(r) && mouse_device->Acquire() == INPUT_OK) r = mouse_device->GetState(mouse_state);
        if (r != INPUT_OK) mouse_state = MouseState{};
    }

    joystick_state = JoystickState{};
    if (!joystick_device) return true;
    InputResult r = joystick_device->Poll();
    if (lost(r)) {
        joystick_device->Acquire();
        joystick_device->Poll();
    }
    r = joystick_device->GetState(joystick_state);
    // One attempt to get the device back per poll: an unplugged joystick must not hold up the frame.
    // Until it is back it reads as nothing.
    if (lost(r) && joystick_device->Acquire() == INPUT_OK) r = joystick_device->GetState(joystick_state);
    if (r == INPUT_OK) return true;
    joystick_state = JoystickState{};
    return false;
}

bool ConfigFile::Poll()
{
    return PollDevices();
}

int ConfigFile::PollCommand()
{
    scan_position = scan_mouse;
    PollDevices();
    return NextCommand();
}

// Resumes where the last call stopped, in the order mouse, joystick, keyboard. The cursor stays on
// the reported input, whose cleared state makes the next call pass over it.
int ConfigFile::NextCommand()
{
    if (scan_position < scan_mouse) scan_position = scan_mouse;
    for (; scan_position < mouse_button_count; ++scan_position) {
        int b = scan_position;
        // Command 0 means unbound. Buttons beyond the number the device reports are ignored as
        // well.
        if (!down(mouse_state.buttons[b]) || b >= mouse_caps.buttons || !mouse_buttons[b]) continue;
        mouse_state.buttons[b] = 0;
        return mouse_buttons[b];
    }
    if (scan_position < scan_joystick) scan_position = scan_joystick;
    for (; scan_position < scan_joystick + joystick_button_count; ++scan_position) {
        int b = scan_position - scan_joystick;
        if (!down(joystick_state.buttons[b]) || b >= joystick_caps.buttons || !joystick_buttons[b]) continue;
        joystick_state.buttons[b] = 0;
        return joystick_buttons[b];
    }
    if (scan_position < scan_keys) scan_position = scan_keys;
    // Modifier keys are never cleared by the scan, so a held Shift still applies to every later
    // key of the same snapshot.
    int modifiers = 0;
    if (down(keyboard_state[42]) || down(keyboard_state[54])) modifiers |= MODIFIER_SHIFT;
    if (down(keyboard_state[29]) || down(keyboard_state[157])) modifiers |= MODIFIER_CTRL;
    if (down(keyboard_state[56]) || down(keyboard_state[184])) modifiers |= MODIFIER_ALT;
    for (; scan_position < scan_end; ++scan_position) {
        int s = scan_position - scan_keys;
        if (is_modifier_key(s) || !down(keyboard_state[s])) continue;
        keyboard_state[s] = 0;
        // key_table has eight entries per key, one for each combination of the three modifiers:
        // key 33 starts at 264. An unbound combination lets the scan go on.
        if (int command = key_table[s * 8 + modifiers]) return command;
    }
    return 0;
}

// Names the first pressed input whether or not it is bound, and returns null when there is none.
// With Ctrl and Shift held, a key named T gives "SHIFT+CTRL+T". A name too long for the buffer is
// cut short but still terminated.
const char* ConfigFile::ButtonName(char* buffer, std::size_t size)
{
    PollDevices();
    if (!buffer || size == 0) return nullptr;
    for (int b = 0; b < mouse_button_count; ++b) {
        if (!down(mouse_state.buttons[b])) continue;
        std::snprintf(buffer, size, "MBUTTON%02d", b);
        return buffer;
    }
    for (int b = 0; b < joystick_button_count; ++b) {
        if (!down(joystick_state.buttons[b])) continue;
        std::snprintf(buffer, size, "JBUTTON%d", b + 1);
        return buffer;
    }
    for (int s = 0; s < 256; ++s) {
        if (is_modifier_key(s) || !down(keyboard_state[s]) || !*key_names[s]) continue;
        std::snprintf(buffer, size, "%s%s%s%s", down(keyboard_state[42]) || down(keyboard_state[54]) ? "SHIFT+" : "",
                      down(keyboard_state[29]) || down(keyboard_state[157]) ? "CTRL+" : "",
                      down(keyboard_state[56]) || down(keyboard_state[184]) ? "ALT+" : "", key_names[s]);
        return buffer;
    }
    return nullptr;
}

// Numbers without a case, 4 and 5 among them, read as 0, the same as an axis at 0.
int ConfigFile::JoystickAxis(int n) const
{
    switch (n) {
    case 0:
        return joystick_state.x;
    case 1:
        return joystick_state.y;
    case 2:
        return joystick_state.z;
    case 3:
        return joystick_state.rz;
    case 6:
        return joystick_state.slider[0];
    default:
        return 0;
    }
}

int ConfigFile::JoystickPov(int n) const
{
    // The device may report more hats than the four read here, so both limits are checked.
    if (n < 0 || n >= joystick_caps.povs || n >= 4) return -1;
    return int(joystick_state.pov[n]);
}

int ConfigFile::JoystickAxisCount() const
{
    return joystick_caps.axes;
}

int ConfigFile::JoystickPovCount() const
{
    return joystick_caps.povs;
}

// The wheel is the third mouse axis; a mouse with only two gives 0. The value is that of the last
// poll.
int ConfigFile::MouseWheel() const
{
    return mouse_caps.axes > 2 ? mouse_state.z : 0;
}
