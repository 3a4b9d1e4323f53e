#pragma once

struct PlatformWindow;

// Brings the graphics kernel up on the main window; ends the process when the device cannot be used.
int graphics_init(PlatformWindow* window);
// Safe to call more than once.
void graphics_shutdown();

// The texture filtering mode of a TextureFiltering text: "BILINEAR" and "TRILINEAR" 0, "ANISO NORMAL"
// 1, any other text 2 (exact, case-sensitive comparisons).
int texture_filtering_mode(const char* text);
// The gamma of a Gamma text: 1.0 for "OFF" in any case, else its leading number (0 without one).
float gamma_setting(const char* text);
