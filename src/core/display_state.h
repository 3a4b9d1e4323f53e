#pragma once
#include <string>

// The main window and its drawing area as the whole program sees them. The program's top creates and
// sizes the window and keeps these up to date.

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
