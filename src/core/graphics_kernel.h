#pragma once

struct PlatformWindow;

// Brings the graphics kernel up on the main window; ends the process when the device cannot be used.
int graphics_init(PlatformWindow* window);
// Safe to call more than once.
void graphics_shutdown();
