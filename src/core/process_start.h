#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The process entry and the main window: the window, the message pump, the millisecond clock, frame
// presentation and the sizing of the window or back buffer.

struct PlatformWindow;

extern int swallow_system_keys; // 1 in display modes 0 and 1
extern PlatformWindow* main_window;
extern std::string window_title;
extern int window_ready; // 1 while game_main runs
extern int screen_width, screen_height;
extern int screen_centre_x, screen_centre_y;
extern int screen_half_width, screen_half_height; // the second copy of the centres
extern int screen_offset_x, screen_offset_y;      // the 640x480 virtual screen inside the drawing area
extern int back_buffer_width, back_buffer_height, back_buffer_depth;
extern int virtual_back_buffer;   // texture id, -1 until the graphics start-up makes it
extern int virtual_screen_active; // raised by the front end while it renders into the virtual screen
extern std::uint32_t last_flip_time;
extern int flips_skipped, flips_done;

// Version texts of the title bar and the start menu.
extern const char* const product_title;
extern const char* const version_text;
extern const char* const build_date_text;

// The entry: switches, window, logo videos, then the game. Returns 255 when the window system cannot
// start and 254 when the window cannot be created; otherwise the process ends inside pump_messages.
int WinMain(const std::vector<std::string>& args, int show_command);

// Services the sound streams, then handles every waiting message. WM_QUIT ends the process with its
// exit code. Returns 1.
int pump_messages();
int pump_messages_wrapper();

// Milliseconds since the first call (unsigned 32-bit arithmetic, wraps).
int time_ms();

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
