#pragma once
#include <cstdint>

// The colour of the screen flash as red, green, blue and alpha bytes from the top (0xRRGGBBAA); the
// flash fades out over screen_flash_ms.
extern std::uint32_t screen_flash_colour;

// Clears colour, depth and stencil of the current viewport: black, or the fading flash colour.
void clear_frame();
void g2d_end_flat();
void reset_clip_window();
void g2d_free();
void free_bitmap_texture_cache();
// Saves the screen as a PNG file of that name; a failure is reported as a fatal error, and the game
// goes on.
void capture_screenshot(const char* path);
