/*
 * Draws the page of one drone and takes cargo off it. drone_page records the drone in drone_shown,
 * and the cargo list, its rows and the button callbacks read it from there, so the page has to be
 * opened first. The drone picture button sits in zone group 3 and the unload and jettison buttons
 * in group 4, which lets a click rebuild the cargo part alone. The unload and jettison rules
 * change the gamer record without drawing, and do nothing without a gamer or with an index out of
 * range.
 */
#include "screens/loadout_drones.h"

#include "crew/gamer.h"
#include "data/item_defs.h"
#include "gfx/gfx_device.h"
#include "screens/craft_buttons.h"
#include "screens/craft_selection.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/loadout_cargo.h"
#include "screens/loadout_cargo_list.h"
#include "screens/loadout_navigation.h"
#include "screens/screen_chrome.h"

#include <algorithm>
#include <cstdio>

std::int32_t drone_shown = 0;

namespace {

constexpr int slots = 10;
constexpr int drone_function = 0;
constexpr std::uint32_t grey = 0xffaaaaaau;
constexpr std::uint32_t red = 0xffaa0000u;

bool valid_drone(int d)
{
    return d >= 0 && d < CRAFT_RECORD_COUNT;
}

void select_no_font()
{
    const int none = -1;
    frontend_font_select(&none);
}

void rule_line(int y, int left, int right)
{
    if (gfx_device) gfx_device->DrawLine2D(float(left), float(y), float(right), float(y), grey);
}

} // namespace

// The range check does more than guard an index: a shuttle carrying nothing holds 99 in
// carried_drone, so asking for drone 99 would otherwise match the first empty shuttle.
int drone_carrier_shuttle(int drone)
{
    if (!gamer || !valid_drone(drone)) return -1;
    for (int k = 0; k < CRAFT_RECORD_COUNT; ++k)
        if (gamer->shuttles[k].carried_drone == drone) return k;
    return -1;
}

// Units go over one at a time, and a nonzero answer from add_items counts as a refusal, so a slot
// can be split. With 3 units aboard and room for 2, the count drops to 1, the slot keeps its item
// and the result is true. The break leaves the loop of this slot alone; later slots are still
// tried.
bool drone_cargo_unload(int d)
{
    if (!gamer || !valid_drone(d)) return false;
    DroneRecord& drone = gamer->drones[d];
    bool stayed = false;
    for (int s = 0; s < slots; ++s) {
        const int item = drone.held_items[s];
        if (item == EMPTY_ITEM) continue;
        while (drone.held_counts[s] > 0) {
            if (gamer->add_items(item, 1) != 0) {
                stayed = true;
                break;
            }
            // Taken off the drone after the stores have accepted it, so a refused unit stays
            // aboard.
            --drone.held_counts[s];
        }
        // Also tidies a slot that named an item with a count of 0 or less.
        if (drone.held_counts[s] <= 0) {
            drone.held_items[s] = EMPTY_ITEM;
            drone.held_counts[s] = 0;
        }
    }
    return stayed;
}

void drone_cargo_jettison(int d)
{
    if (!gamer || !valid_drone(d)) return;
    DroneRecord& drone = gamer->drones[d];
    for (int s = 0; s < slots; ++s) {
        drone.held_items[s] = EMPTY_ITEM;
        drone.held_counts[s] = 0;
    }
}

void drone_page(int d, bool)
{
    if (!gamer || !valid_drone(d)) return;
    drone_shown = d;
    loadout_clear_content();
    zones_clear(3, true);
    // Has to follow the clearing, since the check writes its own report and may add a replace
    // button to group 3. Result 1 (destroyed) ends the page below; result 2 (not on board) still
    // lets state and cargo be drawn.
    const int check = craft_replacement_check(5, d, drone_function);
    if (HotZone* z = zone_add_image_button(launch_craft_buttons[d][1], 80, 25, 3, 0, drone_select_clicked))
        z->flags = ZONE_HOVER_ACTION;
    if (check == 1) return;
    const DroneRecord& drone = gamer->drones[d];
    screen_restore_rect(400, 25, 15, 300);
    select_no_font();
    text_colour(grey);
    char text[64];
    const int carrier = drone_carrier_shuttle(d);
    // Tested before the carrier, so a deployed drone reads as deployed even while a shuttle record
    // names it.
    if (drone.state == CRAFT_DEPLOYED)
        std::snprintf(text, sizeof text, "DRONE %d is DEPLOYED", d + 1);
    else if (carrier < 0)
        std::snprintf(text, sizeof text, "DRONE %d IS AVAILABLE", d + 1);
    else
        std::snprintf(text, sizeof text, "DRONE %d IS LOADED IN SHUTTLE %d", d + 1, carrier + 1);
    text_centre_yx(400, 175, text);
    drone_cargo_draw();
    screen_restore_rect(100, 330, 60, 250);
    select_no_font();
    text_colour(grey);
    text_left_yx(100, 330, "STATUS:");
    text_left_yx(100, 430, drone.craft_state_name());
    if (drone.state == CRAFT_LOST) return;
    std::snprintf(text, sizeof text, "%d%%", drone.condition);
    text_left_yx(120, 330, "LEVEL:");
    text_left_yx(120, 430, text);
    text_left_yx(140, 330, "ASSIGNMENT:");
    text_left_yx(140, 430, gamer->drone_status_text(d));
}

void drone_cargo_draw()
{
    const int d = drone_shown;
    if (!gamer || !valid_drone(d)) return;
    const DroneRecord& drone = gamer->drones[d];
    zones_clear(4, true);
    select_no_font();
    text_colour(grey);
    text_left_yx(120, 50, "ITEM");
    text_right_yx(120, 300, "QUANTITY");
    rule_line(135, 50, 300);
    rule_line(137, 50, 300);
    char text[64];
    if (!drone.drone_is_available()) {
        if (drone.state == CRAFT_LOST)
            std::snprintf(text, sizeof text, "DRONE %d IS DESTROYED", d + 1);
        else if (drone.state == CRAFT_DEPLOYED)
            std::snprintf(text, sizeof text, "DRONE %d IS DEPLOYED", d + 1);
        else
            std::snprintf(text, sizeof text, "DRONE %d IS UNAVAILABLE", d + 1);
        text_colour(red);
        text_centre_yx(160, 175, text);
        return;
    }
    int rows = 0;
    // Slot and row differ: empty slots are skipped, so filled slots 0 and 3 land on rows 0 and 1.
    for (int s = 0; s < slots; ++s)
        if (drone.held_items[s] != EMPTY_ITEM && drone.held_counts[s] != 0) drone_cargo_row_draw(s, rows++);
    // The row test comes first because the check draws text of its own when the drone is not
    // available.
    const bool buttons = rows > 0 && craft_replacement_check(5, d, drone_function) == 0;
    if (rows == 0) {
        screen_restore_rect(155, 45, 230, 260);
        select_no_font();
        text_colour(grey);
        text_centre_yx(160, 175, "NO CARGO");
    }
    if (buttons) {
        zone_add_image_button(loadout_unload_all[0], 250, 330, 4, 1, drone_cargo_clicked);
        zone_add_image_button(loadout_jettison_all[0], 290, 330, 4, 0, drone_cargo_clicked);
    } else {
        // Plain pictures without zones: they keep their place on the page but cannot be clicked.
        image_blit(loadout_unload_all[0], 250, 330, true);
        image_blit(loadout_jettison_all[0], 290, 330, true);
    }
}

void drone_cargo_row_draw(int slot, int row)
{
    if (!gamer || !valid_drone(drone_shown) || slot < 0 || slot >= slots) return;
    const DroneRecord& drone = gamer->drones[drone_shown];
    const int y = 20 * row + 160;
    screen_restore_rect(y, 50, 15, 251);
    select_no_font();
    text_colour(grey);
    const ItemDefinition* definition = item_at(drone.held_items[slot]);
    text_left_yx(y, 50, definition ? definition->item_name.c_str() : "");
    char count[16];
    std::snprintf(count, sizeof count, "%d", drone.held_counts[slot]);
    text_right_yx(y, 300, count);
}

std::int32_t drone_select_clicked(HotZone*)
{
    // The clamp keeps the loop inside the two picture arrays.
    const int count = std::clamp(craft_count_of_type(2), 0, CRAFT_BUTTON_COUNT);
    const ScreenImage* plain[CRAFT_BUTTON_COUNT];
    const ScreenImage* lit[CRAFT_BUTTON_COUNT];
    for (int k = 0; k < count; ++k) {
        plain[k] = &launch_craft_buttons[k][0];
        lit[k] = &launch_craft_buttons[k][1];
    }
    const int choice = loadout_picture_popup(plain, lit, count, 80, 25);
    // Pictures are listed from index 0, so the choice is itself the drone index; -1 or the drone
    // already shown leaves the page as it is.
    if (choice >= 0 && choice != drone_shown) drone_page(choice, true);
    return 0;
}

std::int32_t drone_cargo_clicked(HotZone* zone)
{
    if (!zone) return 0;
    if (zone->value == 1) {
        if (drone_cargo_unload(drone_shown)) trade_message(DRONE_CARGO_STAYED_MESSAGE);
    } else {
        drone_cargo_jettison(drone_shown);
    }
    drone_cargo_draw();
    return 0;
}
