// Taking control of a fleet craft and the switch between fleet slots.
#include "flight/player_control.h"

#include "data/connect.h"
#include "effects/palette.h"
#include "flight/launch_craft.h"
#include "hud/contact_list.h"
#include "hud/contact_selection.h"
#include "hud/g2d.h"
#include "hud/screen_batchers.h"
#include "hud/view_state.h"
#include "commands/tacops.h"
#include "onfoot/player_person.h"
#include "terrain/planets.h"
#include "world/fleet_records.h"

#include <climits>

namespace {

int region_index_of(const ShipRecord* record)
{
    return record && record->region ? record->region->index : -1;
}

} // namespace

void take_control_of_object(ShipRecord* previous, int previous_view_mode)
{
    ShipRecord* p = player_object;
    if (!p) return;
    if (p->is_capital_ship) view_mode = VIEW_COMMAND_CRAFT;
    if (p->is_fighter) view_mode = VIEW_FIGHTER;
    if (p->is_shuttle) view_mode = VIEW_SHUTTLE;
    if (p->is_other_craft) view_mode = VIEW_OTHER_CRAFT;
    if (p->is_on_foot) view_mode = VIEW_ON_FOOT;
    external_view = 0;
    camera_target = p->selected_target;
    radar_contact_count = -1;
    select_contact(0);
    if (p == previous && view_mode == previous_view_mode) return;
    // Handed a person, the player looks by the mouse from the window's centre, not from where the
    // pointer rested in the view he left.
    if (view_mode == VIEW_ON_FOOT) recentre_mouse = 1;
    if (previous_view_mode == VIEW_FLEET_COMMAND) tacops_region = nullptr;
    sky_light_level = -1;
    if (region_index_of(p) != region_index_of(previous)) planet_texture_cache_clear();
}

void switch_to_fleet_slot(int n)
{
    if (n < 0 || n >= FLEET_RECORD_COUNT) return;
    ShipRecord* previous = player_object;
    tacops_region = nullptr;
    if (!player_object) return;
    ShipRecord* record = &fleet_records[n];
    if (record->slot_state == 2) return;
    if (n >= 33 && n <= 48 && record->slot_state == 1 && !(record->region && record->region->planet_surface)) return;
    if (n == FLEET_CAPITAL_SHIP) {
        if (record->slot_state == 0) return;
        player_object = record;
    } else if (record->slot_state == 5) {
        return;
    } else if (record->slot_state == 1) {
        player_object = record;
    } else {
        // Aboard: only the capital ship launches its craft.
        if (!player_object->is_capital_ship || n > 48) return;
        if (!LaunchCraft(record, player_object, nullptr)) return;
    }
    // No view mode to compare with: the switch always resets the view of the old place.
    take_control_of_object(previous, INT_MIN);
}

void plot_clipped_point(int x, int y, int colour)
{
    if (x < clip_window.x0 || x > clip_window.x1 || y < clip_window.y0 || y > clip_window.y1) return;
    draw_pixel(x, y, colour & 0xFF);
}
