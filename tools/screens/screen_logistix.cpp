/*
 * Runs the Logistix or the Tradcom screen directly, setting up the shell arrows, active_screen,
 * location and craft selection before the call and setting active_screen back to 0 after it.
 */
#include "tools/screens/screen_logistix.h"

#include "core/frame_state.h"
#include "crew/gamer.h"
#include "screens/frontend_sounds.h"
#include "screens/logistix_screen.h"
#include "screens/current_location.h"
#include "screens/screen_chrome.h"
#include "screens/tradcom.h"

#include <cstring>

#include <cstdio>

int screen_logistix_run()
{
    shell_arrows_load(true); // the front end holds them while its screens run
    active_screen = LOGISTIX_SCREEN;
    set_location_kind(dock_location_kind());
    select_own_craft();
    const int result = logistix_screen();
    active_screen = 0;
    shell_arrows_load(false);
    return result;
}

int screen_tradcom_run()
{
    shell_arrows_load(true);
    if (gamer) {
        active_screen = 5;
        // strnlen stops at the field's size, so a dock_location that fills its array without a
        // terminator is still read within bounds.
        commlink_report_code.assign(gamer->dock_location, strnlen(gamer->dock_location, sizeof gamer->dock_location));
        current_location_name();
    }
    active_screen = 9;
    current_location_name();
    select_own_craft();
    const int result = tradcom_screen();
    active_screen = 0;
    shell_arrows_load(false);
    return result;
}
