// Placeholders of the crew's preparation before play and of the Tactical computer's pages not built.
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

int prepare_crew_for_play()
{
    ORVAX_PENDING();
    pending_record("prepare_crew_for_play", nullptr);
    return 0;
}

// The Tactical computer's loadout, launch and medibay pages: each opens its background under the page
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

int loadout_page()
{
    ORVAX_PENDING();
    return tactical_page_placeholder("tac-loa.bmp");
}

// The loadout's content and its people, cargo and drone functions.
#include "screens/loadout_cargo.h"
#include "screens/loadout_navigation.h"

void loadout_clear_content()
{
    ORVAX_PENDING();
    zones_clear(3, true);
}
int craft_replacement_check(int, int, int)
{
    ORVAX_PENDING();
    return 0;
}
void loadout_seats_build(int, int)
{
    ORVAX_PENDING();
}
void people_list_draw(int, bool)
{
    ORVAX_PENDING();
}
void cargo_list_open(int, bool)
{
    ORVAX_PENDING();
}
void drone_page(int, bool)
{
    ORVAX_PENDING();
}
