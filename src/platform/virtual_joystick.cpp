/*
 * Plugs a software joystick into SDL and feeds it axis, button and hat values. The open handle
 * doubles as the attached mark: the setters and detach do nothing while it is null, and a second
 * attach fails.
 */
#include "platform/virtual_joystick.h"

#include <SDL.h>

namespace {

SDL_Joystick* joystick = nullptr;
int device_index = -1;

} // namespace

bool platform_virtual_joystick_attach(int axes, int buttons, int hats)
{
    if (joystick) return false;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    device_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, axes, buttons, hats);
    if (device_index >= 0) joystick = SDL_JoystickOpen(device_index);
    if (joystick) return true;
    // Undoes the steps in reverse, so a failed attach leaves SDL's count of subsystem users
    // balanced.
    if (device_index >= 0) SDL_JoystickDetachVirtual(device_index);
    device_index = -1;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    return false;
}

void platform_virtual_joystick_axis(int axis, int value)
{
    // Clamped before narrowing; 40000 would otherwise wrap to -25536.
    if (joystick) SDL_JoystickSetVirtualAxis(joystick, axis, Sint16(SDL_clamp(value, -32768, 32767)));
}

void platform_virtual_joystick_button(int button, bool down)
{
    if (joystick) SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void platform_virtual_joystick_hat(int hat, int bits)
{
    if (joystick) SDL_JoystickSetVirtualHat(joystick, hat, Uint8(bits & 15));
}

void platform_virtual_joystick_detach()
{
    if (!joystick) return;
    // Closed before the device goes, while the handle is still valid.
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    // Device indexes shift as joysticks come and go: look for the virtual one.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickIsVirtual(i)) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    device_index = -1;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}
