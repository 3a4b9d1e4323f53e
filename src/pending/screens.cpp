// Placeholders of the front end's pop-up menus and of the Logistix pages.
#include "pending/pending.h"
#include "screens/screen_popups.h"
#include "screens/hot_zones.h"
#include "screens/logistix_screen.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"

int screen_switch_popup()
{
    ORVAX_PENDING();
    pending_record("screen_switch_popup", nullptr);
    return -1;
}

// Placeholders of the Logistix pages that are not built: each opens its background under the tabs and
// waits in the run loop.
namespace {
int logistix_page_placeholder(const char* background)
{
    zones_clear(2, true);
    screen_open(background);
    logistix_draw_tabs();
    const int result = screen_run();
    zones_clear(2, true);
    return result;
}
} // namespace

int craft_page()
{
    ORVAX_PENDING();
    return logistix_page_placeholder("lx-cra.bmp");
}
int cargo_page()
{
    ORVAX_PENDING();
    return logistix_page_placeholder("lx-car.bmp");
}
int weapon_loading_page()
{
    ORVAX_PENDING();
    return logistix_page_placeholder("lx-on.bmp");
}
