#include "platform/input_devices.h"

#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace {

// What the event pump has gathered for the mouse since its last read. Plain values: a device may be
// released by a static destructor after this file's objects are gone.
std::int64_t mouse_dx = 0, mouse_dy = 0, mouse_wheel = 0;
std::uint32_t mouse_buttons_down = 0; // bit n: button n of the mouse state

std::int32_t clamped(std::int64_t v)
{
    return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Window-system button (1 left, 2 middle, 3 right, 4.. the others) to the state's button index.
int mouse_index(int button)
{
    switch (button) {
    case 1:
        return 0;
    case 2:
        return 2;
    case 3:
        return 1;
    default:
        return button >= 4 && button <= 8 ? button - 1 : -1;
    }
}

// Acquisition as a foreground device has it: lost when the main window goes to the background, and
// not to be had again until it is back.
class Acquisition {
  public:
    InputResult Acquire()
    {
        if (!platform_main_window_active()) return INPUT_FAILED;
        acquired_ = true;
        return INPUT_OK;
    }
    void Unacquire() { acquired_ = false; }
    // INPUT_OK when the device may be read now.
    InputResult Check()
    {
        if (!acquired_) return INPUT_NOT_ACQUIRED;
        if (!platform_main_window_active()) {
            acquired_ = false;
            return INPUT_LOST;
        }
        return INPUT_OK;
    }

  private:
    bool acquired_ = false;
};

class SdlKeyboard : public KeyboardDevice {
  public:
    InputResult Acquire() override { return acquisition_.Acquire(); }
    void Unacquire() override { acquisition_.Unacquire(); }
    InputCaps Caps() const override { return {0, 256, 0}; }
    InputResult GetState(std::uint8_t (&state)[256]) override
    {
        if (InputResult r = acquisition_.Check(); r != INPUT_OK) return r;
        platform_keyboard_state(state);
        return INPUT_OK;
    }

  private:
    Acquisition acquisition_;
};

class SdlMouse : public MouseDevice {
  public:
    InputResult Acquire() override
    {
        InputResult r = acquisition_.Acquire();
        // Movement made before the device was ours is not reported.
        if (r == INPUT_OK) mouse_dx = mouse_dy = mouse_wheel = 0;
        return r;
    }
    void Unacquire() override { acquisition_.Unacquire(); }
    // x, y and the wheel; the window system reports up to 8 buttons.
    InputCaps Caps() const override { return {3, 8, 0}; }
    InputResult GetState(MouseState& state) override
    {
        if (InputResult r = acquisition_.Check(); r != INPUT_OK) return r;
        state.x = clamped(mouse_dx);
        state.y = clamped(mouse_dy);
        state.z = clamped(mouse_wheel);
        mouse_dx = mouse_dy = mouse_wheel = 0;
        for (int i = 0; i < 8; ++i) state.buttons[i] = (mouse_buttons_down >> i) & 1 ? input_down : 0;
        return INPUT_OK;
    }

  private:
    Acquisition acquisition_;
};

std::int32_t scaled_axis(Sint16 v)
{
    return std::int32_t(v) + 32768;
}

std::uint32_t hat_hundredths(Uint8 hat)
{
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return 0xFFFFFFFFu;
    }
}

class SdlJoystick : public JoystickDevice {
  public:
    explicit SdlJoystick(SDL_Joystick* joystick) : joystick_(joystick) {}
    ~SdlJoystick() override
    {
        SDL_JoystickClose(joystick_);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    SdlJoystick(const SdlJoystick&) = delete;
    SdlJoystick& operator=(const SdlJoystick&) = delete;

    InputResult Acquire() override
    {
        if (!SDL_JoystickGetAttached(joystick_)) return INPUT_FAILED;
        return acquisition_.Acquire();
    }
    void Unacquire() override { acquisition_.Unacquire(); }
    InputCaps Caps() const override
    {
        InputCaps caps;
        caps.axes = std::clamp(SDL_JoystickNumAxes(joystick_), 0, 8);
        caps.buttons = std::clamp(SDL_JoystickNumButtons(joystick_), 0, 128);
        caps.povs = std::clamp(SDL_JoystickNumHats(joystick_), 0, 4);
        return caps;
    }
    InputResult Poll() override
    {
        if (InputResult r = Check(); r != INPUT_OK) return r;
        SDL_JoystickUpdate();
        return INPUT_OK;
    }
    InputResult GetState(JoystickState& state) override
    {
        if (InputResult r = Check(); r != INPUT_OK) return r;
        state = JoystickState{};
        InputCaps caps = Caps();
        // The window system numbers axes in the device's order without saying what each is. The first
        // two are the stick; a third alone is the throttle (Z); with four or more, the third is the
        // twist (Rz) and the fourth the throttle slider, as common flight sticks have them.
        std::int32_t* three_axes[] = {&state.x, &state.y, &state.z};
        std::int32_t* many_axes[] = {&state.x, &state.y,  &state.rz, &state.slider[0],
                                     &state.z, &state.rx, &state.ry, &state.slider[1]};
        for (int i = 0; i < caps.axes; ++i) {
            std::int32_t* field = caps.axes <= 3 ? three_axes[i] : many_axes[i];
            *field = scaled_axis(SDL_JoystickGetAxis(joystick_, i));
        }
        for (int i = 0; i < 4; ++i)
            state.pov[i] = i < caps.povs ? hat_hundredths(SDL_JoystickGetHat(joystick_, i)) : 0xFFFFFFFFu;
        for (int i = 0; i < caps.buttons; ++i) state.buttons[i] = SDL_JoystickGetButton(joystick_, i) ? input_down : 0;
        return INPUT_OK;
    }

  private:
    InputResult Check()
    {
        if (!SDL_JoystickGetAttached(joystick_)) {
            acquisition_.Unacquire();
            return INPUT_LOST;
        }
        return acquisition_.Check();
    }

    SDL_Joystick* joystick_;
    Acquisition acquisition_;
};

class SdlInputSystem : public InputSystem {
  public:
    std::unique_ptr<KeyboardDevice> CreateKeyboard() override { return std::make_unique<SdlKeyboard>(); }
    std::unique_ptr<MouseDevice> CreateMouse() override { return std::make_unique<SdlMouse>(); }
    std::unique_ptr<JoystickDevice> CreateFirstJoystick() override
    {
        // Each joystick device keeps the joystick subsystem started for as long as it lives.
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return nullptr;
        SDL_Joystick* joystick = SDL_NumJoysticks() > 0 ? SDL_JoystickOpen(0) : nullptr;
        if (!joystick) {
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
            return nullptr;
        }
        return std::make_unique<SdlJoystick>(joystick);
    }
};

} // namespace

std::unique_ptr<InputSystem> platform_input_create()
{
    return std::make_unique<SdlInputSystem>();
}

void platform_input_mouse_motion(int dx, int dy)
{
    mouse_dx += dx;
    mouse_dy += dy;
}

void platform_input_mouse_button(int button, bool down)
{
    int i = mouse_index(button);
    if (i < 0) return;
    if (down)
        mouse_buttons_down |= 1u << i;
    else
        mouse_buttons_down &= ~(1u << i);
}

void platform_input_mouse_wheel(int notches)
{
    mouse_wheel += notches * 120;
}

void platform_input_focus_lost()
{
    mouse_buttons_down = 0;
    mouse_dx = mouse_dy = mouse_wheel = 0;
}
