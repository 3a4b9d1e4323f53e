// Placeholders of the Tactical computer's pages not built.
#include "core/frame_state.h"
#include "crew/gamer.h"
#include "crew/record_image.h"
#include "pending/pending.h"
#include "screens/career_state.h"
#include "screens/frontend_dispatch.h"
#include "screens/hot_zones.h"
#include "screens/logistix_screen.h"
#include "screens/screen_chrome.h"
#include "screens/screen_functions.h"
#include "screens/screen_loop.h"

// The Tactical computer's launch and medibay pages: each opens its background under the page
// buttons and waits in the run loop, answering as a page does.
#include "screens/tactical_screen.h"

namespace {
int tactical_page_placeholder(const char* background)
{
    screen_open(background);
    zones_clear(2, true);
    const int result = screen_run();
    zones_clear(2, true);
    return result;
}
} // namespace

int tactical_launch_screen()
{
    ORVAX_PENDING();
    return tactical_page_placeholder("tac-lau.bmp");
}
int medibay_page()
{
    ORVAX_PENDING();
    return tactical_page_placeholder("tac-med.bmp");
}
