#pragma once

// Runs the configuration screen (called with 1) and applies the graphics, sound and control settings
// the player changed.
void options_screen(int mode);
