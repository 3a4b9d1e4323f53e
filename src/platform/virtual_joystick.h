#pragma once

// A joystick that exists only in software, attached to the window system like a real one: for tests
// and checks of the input path on machines without a joystick. One at a time.

// Attaches it (it becomes the first joystick when no other is attached). False when that fails.
bool platform_virtual_joystick_attach(int axes, int buttons, int hats);
// An axis position -32768..32767.
void platform_virtual_joystick_axis(int axis, int value);
void platform_virtual_joystick_button(int button, bool down);
// A hat's direction bits: 1 up, 2 right, 4 down, 8 left; 0 centred.
void platform_virtual_joystick_hat(int hat, int bits);
// Unplugs it.
void platform_virtual_joystick_detach();
