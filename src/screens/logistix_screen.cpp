/*
 * Opens the Logistix, offers its tabs and passes control between its pages. Each page returns the
 * code of the next one, and the loop in `logistix_screen` runs on until a code belongs to no page.
 * The tabs depend on `player_state`, and the first hidden tab's place may take the weapon-loading
 * button. The images defined here are shared with the pages, so some are freed when a page closes
 * and others only when the whole screen does.
 */
#include "screens/logistix_screen.h"

#include "core/frame_state.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "screens/craft_buttons.h"
#include "screens/craft_selection.h"
#include "screens/hot_zones.h"
#include "screens/logistix_craft_page.h"
#include "screens/power_page.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"

std::int32_t logistix_docked = 0;
// Top, left, bottom and right of each tab, the last two inclusive.
const std::int32_t logistix_tab_rects[LOGISTIX_TAB_COUNT][4] = {
    {427, 52, 459, 107},
    {427, 108, 459, 163},
    {427, 164, 459, 219},
};
ScreenImage logistix_load_button;
ScreenImage logistix_refit_button;
ScreenImage logistix_kind_strip;
ScreenImage logistix_kind_strip_copy;
ScreenImage logistix_craft_picture;
ScreenImage logistix_craft_strip;

namespace {

constexpr int ship_system_main_computer = 3;
constexpr int ship_system_logistix_computer = 15;

std::int32_t tab_hover(HotZone* zone)
{
    return hover_highlight(zone);
}

// Without a commander no computer counts as destroyed.
bool computer_destroyed(int system)
{
    return gamer && system_is_destroyed(gamer->ship_system(system));
}

} // namespace

// Bit k stands for the tab in slot k: 0b011 shows the first two and hides the third.
int logistix_visible_tabs()
{
    switch (player_state()) {
    case 1: return 0b001;
    case 2:
    case 3: return 0b011;
    default: return 0b111;
    }
}

// The button takes the first slot without a tab: slot 1 in state 1, slot 2 in state 3. It gives -1
// when the craft lacks the system or the state has no weapon slots to load.
int logistix_weapon_button_slot()
{
    const int state = player_state();
    // A fighter loads through its system 5, an other craft through its system 4.
    const int system = state == 1 ? 5 : state == 3 ? 4 : -1;
    if (system < 0) return -1;
    const AssetClass* c = craft_kind_class(state, craft_selection_index);
    if (!c || !c->HasSystem(system)) return -1;
    const int tabs = logistix_visible_tabs();
    for (int slot = 0; slot < LOGISTIX_TAB_COUNT; ++slot)
        if (!(tabs & (1 << slot))) return slot;
    return -1;
}

void logistix_draw_tabs()
{
    const int tabs = logistix_visible_tabs();
    for (int slot = 0; slot < LOGISTIX_TAB_COUNT; ++slot) {
        if (tabs & (1 << slot)) continue;
        // The slot is covered by the plain backdrop under it (not by black, which the title picture's
        // clear parts would show as a hole), so the tab drawn in the title picture goes.
        const std::int32_t* r = logistix_tab_rects[slot];
        // The cover is 5 higher and 2 wider than the tab: the first one is 33 by 56, so 38 by 58
        // are copied.
        image_blit_part(screen_background_image, r[0], r[1], r[2] - r[0] + 1 + 5, r[3] - r[1] + 1 + 2, r[0], r[1],
                        false);
    }
    const int slot = logistix_weapon_button_slot();
    // Comes after the loop, which would otherwise cover the button, as it stands in a hidden slot.
    if (slot >= 0) image_blit(logistix_load_button, logistix_tab_rects[slot][0] + 3, logistix_tab_rects[slot][1], true);
}

void logistix_build_tabs()
{
    zones_clear(1, true);
    // Catches the passes when the cursor is over no zone, so that the hover box goes.
    zone_add_rect(0, 0, 0, 0, 1, -1, tab_hover)->flags = ZONE_PASSIVE;
    const int tabs = logistix_visible_tabs();
    for (int slot = 0; slot < LOGISTIX_TAB_COUNT; ++slot) {
        if (!(tabs & (1 << slot))) continue;
        const std::int32_t* r = logistix_tab_rects[slot];
        // The zone ends the running loop, and its value, slot + 1, is the page code that
        // `logistix_screen` acts on.
        zone_add_rect(r[0], r[1], r[2], r[3], 1, slot + 1, tab_hover)->flags = ZONE_HOVER_ACTION | ZONE_ENDS_LOOP;
    }
    const int slot = logistix_weapon_button_slot();
    if (slot >= 0)
        zone_add_image_button(logistix_load_button, logistix_tab_rects[slot][0] + 3, logistix_tab_rects[slot][1], 1,
                              LOGISTIX_WEAPON_PAGE, nullptr);
    logistix_draw_tabs();
}

// Frees only what a page builds or loads again; the refit and load buttons stay, since the tabs
// and the next page still use them.
void logistix_free_images()
{
    image_free(logistix_kind_strip);
    image_free(logistix_kind_strip_copy);
    image_free(logistix_craft_picture);
    image_free(logistix_craft_strip);
    image_free(screen_background_image);
}

int logistix_screen()
{
    launch_craft_buttons_load(true);
    image_free(logistix_refit_button);
    image_free(logistix_load_button);
    image_load("lxcrb0.bmp", logistix_refit_button);
    image_load("lxcrb1.bmp", logistix_load_button);
    logistix_docked = location_kind() != 0 ? 1 : 0;
    hover_highlight(nullptr);

    screen_open(player_state() != 0 ? "lx-on2.bmp" : "lx-on.bmp");
    logistix_draw_tabs();

    int result = 0;
    const bool docked = gamer && gamer->dock_location[0] != '\0';
    // The two computers are the ship's own, so docked at a base their state does not matter.
    // Aboard, either one destroyed leaves the message and no tabs.
    if (!docked && (computer_destroyed(ship_system_main_computer) || computer_destroyed(ship_system_logistix_computer))) {
        frontend_message("Logistix computer is destroyed");
        result = screen_run();
    } else {
        logistix_build_tabs();
        int code = screen_run();
        for (;;) {
            if (code == LOGISTIX_CRAFT_PAGE) {
                code = craft_page();
            } else if (code == LOGISTIX_CARGO_PAGE) {
                // Without a selected craft the cargo page starts from kind 0.
                if (craft_selection_index == -1) craft_selection_kind = 0;
                code = cargo_page();
            } else if (code == LOGISTIX_POWER_PAGE) {
                code = power_page();
            } else if (code == LOGISTIX_WEAPON_PAGE) {
                code = weapon_loading_page();
            } else {
                result = code;
                break;
            }
        }
    }

    // Freed only after the loop, because any page in it may draw these buttons.
    image_free(logistix_refit_button);
    image_free(logistix_load_button);
    zones_clear(1, true);
    return_screen = active_screen;
    image_free(screen_background_image);
    launch_craft_buttons_load(false);
    return result;
}
