// Placeholders of the front end's screens (each goes back to the screen it was opened from) and of the
// Logistix pages.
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

namespace {

// The screen it was opened from, or flight when that is the screen itself (no loop on one screen).
int back_from(int self)
{
    return return_screen == self ? SCREEN_FLIGHT : return_screen;
}

} // namespace

int tradcom_screen()
{
    ORVAX_PENDING();
    pending_record("tradcom_screen", nullptr);
    return back_from(9);
}
int roster_screen()
{
    ORVAX_PENDING();
    pending_record("roster_screen", nullptr);
    return back_from(11);
}
int tactical_screen()
{
    ORVAX_PENDING();
    pending_record("tactical_screen", nullptr);
    return back_from(19);
}
int prepare_crew_for_play()
{
    ORVAX_PENDING();
    pending_record("prepare_crew_for_play", nullptr);
    return 0;
}

// Until the scenario computer exists an instant-action commander gets the demo carrier, as the
// new-commander screen would: its scenario, region, ship, start place and the station the ship is docked
// at, a Terran of EarthCom. Any other commander goes back where it came from.
int miscon_screen()
{
    ORVAX_PENDING();
    pending_record("miscon_screen", nullptr);
    scenario_choice_pending = 0;
    if (!gamer || gamer->instant_action_kind == 0) return back_from(10);
    set_text(gamer->asset_model, "KSTRIDER.3D");
    set_text(gamer->asset_class, "KAVRENSTRIDER");
    const std::int32_t instant_action_kind = gamer->instant_action_kind;
    default_gamer();
    gamer->instant_action_kind = instant_action_kind;
    set_text(gamer->scenario_file, "cmdr_R0000");
    set_text(gamer->start_region, "Tarsis");
    set_text(gamer->asset_class, "KAVRENSTRIDER");
    set_text(gamer->primary_launch_base, "Tarsis");
    set_text(gamer->dock_location, "Tarsis Dock");
    gamer->race = 1;
    gamer->caste = 0;
    return SCREEN_FLIGHT;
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

// The roster's tab pictures and selector, the crew portraits and the personnel panels (the roster
// screen's), and the Tactical crew page's drawing, until those screens exist.
#include "screens/personnel_panels.h"
#include "screens/roster.h"

int roster_tab = 0;
ScreenImage roster_tab_pictures[9][2];
ScreenImage officer_portraits[9];
ScreenImage pilot_portraits[8];
std::int32_t crew_page_number = 0;

void roster_tab_images(int)
{
    ORVAX_PENDING();
}
std::int32_t roster_tab_selector(HotZone*)
{
    ORVAX_PENDING();
    return 0;
}
void tactical_portraits(int)
{
    ORVAX_PENDING();
}
void crew_page_draw(int)
{
    ORVAX_PENDING();
}
void personnel_panel(Gamer&, int, int, int, int, int)
{
    ORVAX_PENDING();
}
void crew_statistics_panel(Gamer&)
{
    ORVAX_PENDING();
}
bool has_service_caste(const Gamer&)
{
    ORVAX_PENDING();
    return false;
}
