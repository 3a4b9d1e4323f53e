/*
 * Loads the shell's arrow pictures, six pairs from ar00.bmp to ar51.bmp, for the length of one run
 * of the Tactical screen, and holds the screen's result while they are freed.
 */
#include "tools/screen_tactical.h"

#include "core/frame_state.h"
#include "screens/frontend_sounds.h"
#include "screens/screen_chrome.h"
#include "screens/tactical_screen.h"

#include <cstdio>

int screen_tactical_run()
{
    char name[32];
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 2; ++j) {
            std::snprintf(name, sizeof name, "ar%d%d.bmp", i, j);
            image_load(name, shell_arrows[i][j]);
        }
    active_screen = TACTICAL_SCREEN;
    set_location_kind(dock_location_kind());
    const int result = tactical_screen();
    active_screen = 0;
    for (auto& pair : shell_arrows)
        for (ScreenImage& image : pair) image_free(image);
    return result;
}
