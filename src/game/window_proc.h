#pragma once
#include "core/input_queues.h"
#include "platform/window.h"

#include <cstdint>

// The window procedure of the main window, which fills the input state of core/input_queues.h.

// Shows or hides the device's cursor when the wish changes.
void set_cursor_visible(std::uint8_t flag);

WindowResult window_proc(PlatformWindow* window, unsigned message, WindowParam wparam, WindowLParam lparam);
