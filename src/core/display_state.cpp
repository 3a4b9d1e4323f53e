/*
 * Defines the shared window and drawing-area variables with their values before start-up, such as
 * an 800 by 600 back buffer.
 */
#include "core/display_state.h"

int swallow_system_keys = 0;
PlatformWindow* main_window = nullptr;
std::string window_title;
int window_ready = 0;
int screen_width = 0, screen_height = 0;
int screen_centre_x = 0, screen_centre_y = 0;
int screen_half_width = 0, screen_half_height = 0;
int screen_offset_x = 0, screen_offset_y = 0;
int back_buffer_width = 800, back_buffer_height = 600, back_buffer_depth = 16;
int virtual_back_buffer = -1;
int virtual_screen_active = 0;
