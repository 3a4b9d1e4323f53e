#pragma once
#include "screens/screen_image.h"

// The craft-number buttons of the computer screens: "crabut%02d0.bmp" (plain) and "crabut%02d1.bmp"
// (active) for numbers 01..16; entry [k][v] is craft k's button of variant v.
inline constexpr int CRAFT_BUTTON_COUNT = 16;
extern ScreenImage launch_craft_buttons[CRAFT_BUTTON_COUNT][2];
// Loads the 32 pictures (each slot freed first) or frees them.
void launch_craft_buttons_load(bool load);
