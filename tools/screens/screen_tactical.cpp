/*
 * Both runners set the shared shell state around one screen: arrows, active screen and location
 * kind go in first, the screen then runs until it has a result, and the arrows and active_screen
 * are put back before that result is returned.
 */
#include "tools/screens/screen_tactical.h"

#include "core/frame_state.h"
#include "screens/computer_helpers.h"
#include "screens/craft_buttons.h"
#include "screens/frontend_sounds.h"
#include "screens/hot_zones.h"
#include "screens/loadout_cargo.h"
#include "screens/loadout_cargo_list.h"
#include "screens/roster.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"
#include "screens/tactical_screen.h"

#include <cstdio>

int screen_tactical_run()
{
    shell_arrows_load(true);
    active_screen = TACTICAL_SCREEN;
    set_location_kind(dock_location_kind());
    const int result = tactical_screen();
    active_screen = 0;
    shell_arrows_load(false);
    return result;
}

int screen_loadout_cargo_run()
{
    shell_arrows_load(true);
    active_screen = TACTICAL_SCREEN;
    set_location_kind(dock_location_kind());
    loadout_page_images(true);
    screen_open("tac-loa.bmp");
    tactical_add_page_buttons();
    craft_selection_kind = 2;
    craft_selection_index = 0;
    cargo_list_open(0, true);
    const int result = screen_run();
    zones_clear(1, true);
    // Teardown runs in reverse of the setup, page images before arrows, with the result held in a
    // local meanwhile.
    loadout_page_images(false);
    active_screen = 0;
    shell_arrows_load(false);
    return result;
}
