/*
 * Fills or empties a shared table of button pictures, one file per craft number and variant; entry
 * [0][1] is read from crabut011.bmp.
 */
#include "screens/craft_buttons.h"

#include <cstdio>

ScreenImage launch_craft_buttons[CRAFT_BUTTON_COUNT][2];

void launch_craft_buttons_load(bool load)
{
    for (int k = 0; k < CRAFT_BUTTON_COUNT; ++k)
        for (int v = 0; v < 2; ++v) {
            ScreenImage& image = launch_craft_buttons[k][v];
            image_free(image);
            if (!load) continue;
            char name[32];
            std::snprintf(name, sizeof name, "crabut%02d%d.bmp", k + 1, v);
            image_load(name, image);
        }
}
