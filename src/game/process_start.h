#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/display_state.h"
#include "core/message_pump.h"
#include "core/version.h"

// The process entry and the main window: creating the window, frame presentation and the sizing of
// the window or back buffer. The window's state is core/display_state.h, the message pump
// core/message_pump.h.

extern std::uint32_t last_flip_time;
extern int flips_skipped, flips_done;

// Texts of the title bar and the start menu (the version tag is core/version.h's).
extern const char* const product_title;
extern const char* const build_date_text;

// The entry: switches, window, logo videos, then the game. Returns 255 when the window system cannot
// start and 254 when the window cannot be created; otherwise the process ends inside pump_messages.
int WinMain(const std::vector<std::string>& args, int show_command);

// Presents the frame, at most once every 2 ms; calls in between are only counted.
void flip_frame();

// Sizes the window (modes 1 and 2) or the full-screen back buffer (mode 0).
void WindowResize(int width, int height);
// Recomputes where the 640x480 virtual screen sits in the drawing area.
void window_recentre(PlatformWindow* window);

void play_logo_videos();
// Starts the window system for the main window and empties the input queues. 0 on failure.
int register_window();

// The width and height of a Resolution text: the number before and after the first lower-case 'x'.
// A part that is missing or not a positive number keeps the value given.
void parse_resolution(const char* text, int& width, int& height);
