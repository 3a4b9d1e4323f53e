/*
 * Runs the Tactical computer: it opens the main screen, adds the page buttons and moves from page
 * to page until a result names none of its pages. The pages rely on the font loaded here and on
 * the button zones of group 1, so both last until the loop has ended. With the computer destroyed,
 * only a message is shown.
 */
#include "screens/tactical_screen.h"

#include "core/frame_state.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "screens/crew_page.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"
#include "screens/tactical_launch.h"
#include "screens/tactical_medibay.h"

// Top, left, bottom, right and the page code that becomes the zone's value.
const std::int32_t tactical_page_buttons[TACTICAL_PAGE_BUTTONS][5] = {
    {429, 52, 459, 108, TACTICAL_CREW_PAGE},
    {429, 108, 459, 164, TACTICAL_LAUNCH_PAGE},
    {429, 164, 459, 220, TACTICAL_LOADOUT_PAGE},
    {429, 220, 459, 275, TACTICAL_MEDIBAY_PAGE},
};
SoundBuffer* tactical_sound = nullptr;
int tactical_font = -1;

namespace {

constexpr int ship_system_main_computer = 3;
constexpr int ship_system_tactical_computer = 12;
constexpr int crew_type_pilot = 1;

std::int32_t page_button_hover(HotZone* zone)
{
    return hover_highlight(zone);
}

bool system_destroyed(int n)
{
    const ShipSystem* system = gamer ? gamer->ship_system(n) : nullptr;
    return system && system_is_destroyed(system);
}

} // namespace

bool tactical_launch_button_shown()
{
    return asset_crew_entry_second(player_asset_record(), crew_type_pilot) != 0;
}

// While docked the computer counts as working whatever the damage; elsewhere losing the main
// computer disables it too.
bool tactical_computer_destroyed()
{
    if (!gamer || gamer->dock_location[0] != '\0') return false;
    return system_destroyed(ship_system_tactical_computer) || system_destroyed(ship_system_main_computer);
}

void tactical_add_page_buttons()
{
    // Catches the passes when the cursor is over no zone, so that the hover box goes.
    zone_add_rect(0, 0, 0, 0, 1, -1, page_button_hover)->flags = ZONE_PASSIVE;
    const bool launch = tactical_launch_button_shown();
    for (const auto& b : tactical_page_buttons) {
        // The other buttons keep their fixed places, so the gap stays empty.
        if (b[4] == TACTICAL_LAUNCH_PAGE && !launch) continue;
        zone_add_rect(b[0], b[1], b[2], b[3], 1, b[4], page_button_hover)->flags = ZONE_HOVER_ACTION | ZONE_ENDS_LOOP;
    }
}

int tactical_page_loop()
{
    // A page returns the code of the next one, which is opened without waiting for another click:
    // leaving the launch page with the medibay code goes straight to medibay_page. Zero means no
    // choice, so screen_run waits for one.
    int pending = 0;
    for (;;) {
        const int b = pending != 0 ? pending : screen_run();
        switch (b) {
        case TACTICAL_LOADOUT_PAGE: pending = loadout_page(); break;
        case TACTICAL_LAUNCH_PAGE: pending = tactical_launch_screen(); break;
        case TACTICAL_CREW_PAGE: pending = crew_page(); break;
        case TACTICAL_MEDIBAY_PAGE: pending = medibay_page(); break;
        default: return b;
        }
    }
}

int tactical_screen()
{
    screen_open("tac-on.bmp");
    zones_clear(1, true);
    hover_highlight(nullptr);
    tactical_sound = frontend_sound_load("fe02.wav");
    // Must come before the page loop, since the pages select tactical_font for their text.
    frontend_font_load(tactical_font);

    int result = 0;
    if (tactical_computer_destroyed()) {
        frontend_message("Tactical computer is destroyed");
        result = screen_run();
    } else {
        tactical_add_page_buttons();
        result = tactical_page_loop();
    }

    zones_clear(1, true);
    frontend_font_free(tactical_font);
    frontend_sound_free(tactical_sound);
    // Deselects the font just freed, so that later text doesn't use it.
    const int none = -1;
    frontend_font_select(&none);
    return_screen = active_screen;
    return result;
}
