/*
 * Sets the screen id, location kind and craft before running the Logistix, and zeroes the id
 * afterwards.
 */
#include "tools/screen_logistix.h"

#include "core/frame_state.h"
#include "screens/logistix_screen.h"
#include "screens/screen_chrome.h"

int screen_logistix_run()
{
    active_screen = LOGISTIX_SCREEN;
    set_location_kind(dock_location_kind());
    select_own_craft();
    const int result = logistix_screen();
    active_screen = 0;
    return result;
}
