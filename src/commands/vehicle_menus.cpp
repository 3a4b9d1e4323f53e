// A shuttle's vehicle and mining drone on a planet: setting them down, taking them back, the drones'
// cargo, emptying the carried drone into the hold and making a deployed drone the HUD target.
#include "commands/crew_menus.h"

#include "commands/craft_menu_helpers.h"
#include "commands/hud_hot_spots.h"
#include "commands/menus.h"
#include "commands/object_queries.h"
#include "core/display_state.h"
#include "crew/craft_readiness.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "data/item_defs.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/surface_operations.h"
#include "flight/transporter_beam.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cstdio>
#include <string>

// Builds and answers the menus for a shuttle's vehicle and the drones. Called with a null menu, a
// handler writes its text and fills a code string beside it; called again with the open menu, it
// turns the choice into a code through that string, then acts or opens a child menu. The drone
// target and extract menus share one code string, so each decodes against the list built last. The
// cargo list hands its pick to the cargo menu through menu_drone_index, and that last menu simply
// closes on a choice.
int menu_drone_index = 0;

namespace {

constexpr int DRONE_COUNT = 16;
constexpr int DRONE_CARGO_SLOTS = 10;

// One code is stored per selectable line, and each build clears its string first so that codes of
// an earlier opening cannot shift the positions.
std::string atv_codes, drone_codes, atv_extract_codes, drone_list_codes, drone_cargo_list_codes;
int atv_result = 0, atv_extract_result = 0, drone_result = 0, drone_list_result = 0, drone_cargo_list_result = 0,
    drone_cargo_result = 0;

// A null region counts as not on a surface, so callers can pass a region without testing it.
bool on_surface(const Region* region)
{
    return region && region->planet_surface;
}

Region* player_region()
{
    return player_object ? player_object->region : nullptr;
}

bool player_afloat()
{
    return player_object && object_is_afloat(player_object);
}

int vehicle_count()
{
    // Capped because the result bounds indexes into the fleet records from FIRST_VEHICLE_SLOT on;
    // without a gamer there are no vehicles and the loops do nothing.
    const int n = gamer ? asset_oc_count(gamer->ship_asset()) : 0;
    return std::min(n, CRAFT_RECORD_COUNT);
}

// A vehicle is out while its fleet record is in use.
bool vehicle_out_in(int i, const Region* region)
{
    // The index is not checked here; callers keep it below vehicle_count().
    const ShipRecord& r = fleet_records[FIRST_VEHICLE_SLOT + i];
    return r.state != 0 && r.region == region;
}

bool any_vehicle_out_in(const Region* region)
{
    for (int i = 0; i < vehicle_count(); ++i)
        if (vehicle_out_in(i, region)) return true;
    return false;
}

WorldObject* deployed_drone(int i)
{
    // The slots of deployed drones are kept on the capital ship's record, whichever shuttle is
    // concerned. Null means an empty slot or an index outside 0 to 15.
    return i >= 0 && i < DRONE_COUNT ? fleet_records[FLEET_CAPITAL_SHIP].drone_slots[i] : nullptr;
}

bool drone_deployed_in(int i, const Region* region)
{
    const WorldObject* d = deployed_drone(i);
    // A null region would match a drone that has none, so callers test on_surface first.
    return d && d->region == region;
}

bool any_drone_deployed_in(const Region* region)
{
    for (int i = 0; i < DRONE_COUNT; ++i)
        if (drone_deployed_in(i, region)) return true;
    return false;
}

std::string numbered(const char* format, int n)
{
    // The format must take exactly one int; longer text is cut at 63 characters.
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// The deployed drones of the player's region as "DRN-n" lines, code n.
Menu* build_drone_list(const char* title_key, MenuHandler handler)
{
    std::string text = menu_text_or_key(title_key) + "|-";
    drone_list_codes.clear();
    // The code is the slot number plus one, not the line's position. With slots 0 and 4 deployed
    // the lines are DRN-1 and DRN-5, and picking the second yields code 5, hence slot 4. Off a
    // surface only the title remains.
    if (on_surface(player_region()))
        for (int i = 0; i < DRONE_COUNT; ++i)
            if (drone_deployed_in(i, player_region()))
                menu_code_item(text, drone_list_codes, numbered("DRN-%d", i + 1), i + 1);
    return menu_build(&drone_list_result, text, handler);
}

} // namespace

Menu* menu_atv_options(Menu* menu, int choice)
{
    ShipRecord* shuttle = shuttle_record(menu_craft_index);
    if (!menu) {
        std::string text = menu_text_or_key("MENU_ATV_OPTIONS") + "|-";
        atv_codes.clear();
        if (shuttle && on_surface(shuttle->region)) {
            const int v = shuttle_vehicle(menu_craft_index);
            // v is the zero-based vehicle aboard, negative when there is none. Deploying needs one
            // aboard and extracting needs none, so the two lines exclude each other; both also
            // require that the player is not afloat.
            if (v >= 0 && !player_afloat()) {
                char line[128];
                std::snprintf(line, sizeof line, "%s OC-%d (%s)", menu_text_or_key("MENU_GEN_DEPLOY").c_str(), v + 1,
                              oc_class_name(v));
                menu_code_item(text, atv_codes, line, 1);
            }
            if (v >= 0)
                menu_code_item(text, atv_codes, numbered("OC-%d ", v + 1) + menu_text_or_key("MENU_GEN_CARGO"), 2);
            if (!player_afloat() && v < 0 && any_vehicle_out_in(shuttle->region))
                menu_code_item(text, atv_codes, menu_text_or_key("MENU_GEN_EXTRACT") + "@", 4);
        }
        return menu_build(&atv_result, text, menu_atv_options);
    }
    // Lines come and go with the situation, so the position alone says nothing: when the player is
    // afloat with a vehicle aboard, cargo is the first line yet still has code 2.
    switch (menu_code_of(atv_codes, choice)) {
    case 1:
        deploy_atv(shuttle);
        return menu_close_chain();
    case 2:
        return menu_open_child(menu, menu_oc_cargo);
    case 4:
        return menu_open_child(menu, menu_atv_extract);
    default:
        return menu;
    }
}

Menu* menu_atv_extract(Menu* menu, int choice)
{
    if (!menu) {
        std::string text = menu_text_or_key("MENU_GEN_EXTRACT") + "|-";
        atv_extract_codes.clear();
        if (on_surface(player_region()))
            for (int i = 0; i < vehicle_count(); ++i)
                if (vehicle_out_in(i, player_region()))
                    menu_code_item(text, atv_extract_codes, numbered("OC-%d (", i + 1) + oc_class_name(i) + ")", i + 1);
        return menu_build(&atv_extract_result, text, menu_atv_extract);
    }
    const int code = menu_code_of(atv_extract_codes, choice);
    // Codes start at 1, so anything lower is no vehicle line and the menu stays open; code 3
    // retrieves vehicle index 2.
    if (code < 1) return menu;
    retrieve_atv(shuttle_record(menu_craft_index), code - 1);
    return menu_close_chain();
}

Menu* menu_drone_options(Menu* menu, int choice)
{
    ShipRecord* shuttle = shuttle_record(menu_craft_index);
    if (!menu) {
        std::string text = menu_text_or_key("MENU_DRONE_OPTIONS") + "|-";
        drone_codes.clear();
        Region* region = player_region();
        if (on_surface(region)) {
            const int d = shuttle_drone(menu_craft_index);
            // Looked up once because both the target and the extract line depend on it.
            const bool drones_here = any_drone_deployed_in(region);
            menu_code_item(text, drone_codes, menu_text_or_key("MENU_SHOW_CARGO") + "@", 2);
            if (!player_afloat() && d >= 0)
                menu_code_item(text, drone_codes,
                               menu_text_or_key("MENU_GEN_DEPLOY") + " " + menu_text_or_key("MENU_GEN_DRONE") +
                                   numbered("-%d", d + 1),
                               1);
            if (drones_here) menu_code_item(text, drone_codes, menu_text_or_key("MENU_GEN_TARGET") + "@", 3);
            // A shuttle already carrying a drone gets no extract line, as one without a drone gets
            // no deploy or unload line.
            if (drones_here && !player_afloat() && d < 0)
                menu_code_item(text, drone_codes, menu_text_or_key("MENU_GEN_EXTRACT") + "@", 4);
            if (d >= 0 && drone_has_cargo(shuttle)) menu_code_item(text, drone_codes, "Unload Drone Cargo", 5);
        }
        return menu_build(&drone_result, text, menu_drone_options);
    }
    switch (menu_code_of(drone_codes, choice)) {
    case 1:
        deploy_drone(player_object);
        return menu_close_chain();
    case 2:
        return menu_open_child(menu, menu_drone_cargo_list);
    case 3:
        return menu_open_child(menu, menu_target_drone);
    case 4:
        return menu_open_child(menu, menu_drone_extract);
    case 5:
        load_drone_cargo(shuttle);
        return menu_close_chain();
    default:
        return menu;
    }
}

Menu* menu_target_drone(Menu* menu, int choice)
{
    if (!menu) return build_drone_list("MENU_TARGET_DRONE", menu_target_drone);
    const int code = menu_code_of(drone_list_codes, choice);
    if (code < 1) return menu;
    if (ShipRecord* p = player_object) {
        // The slot is read again at the moment of choice, so one emptied since the list was built
        // gives a null target rather than a stale pointer.
        p->hud_target = deployed_drone(code - 1);
        p->info_page = 0;
        // Together these leave selection class 2 current, with classes 1 and 2 allowed and 0
        // barred.
        p->selection_class_allowed[1] = 1;
        p->selection_class_allowed[0] = 0;
        p->display_page = 1;
        p->selection_class = 2;
        p->selection_class_allowed[2] = 1;
    }
    return menu_close_chain();
}

Menu* menu_drone_extract(Menu* menu, int choice)
{
    if (!menu) return build_drone_list("MENU_GEN_EXTRACT", menu_drone_extract);
    const int code = menu_code_of(drone_list_codes, choice);
    if (code < 1) return menu;
    retrieve_drone(shuttle_record(menu_craft_index), code - 1);
    return menu_close_chain();
}

Menu* menu_drone_cargo_list(Menu* menu, int choice)
{
    if (!menu) {
        std::string text = menu_text_or_key("MENU_SHOW_CARGO") + "|-";
        drone_cargo_list_codes.clear();
        Region* region = player_region();
        // The drone aboard the shuttle the player flies.
        const int slot = player_object ? player_object->fleet_slot : -1;
        const int k = slot - FIRST_SHUTTLE_SLOT;
        const int own = shuttle_drone(k);
        // Lists drones deployed in this region plus the one aboard. The second test also demands
        // an empty deployed slot, so a drone out in another region is left out even if its index
        // equals own.
        if (on_surface(region))
            for (int i = 0; i < DRONE_COUNT; ++i)
                if (drone_deployed_in(i, region) || (!deployed_drone(i) && i == own))
                    menu_code_item(text, drone_cargo_list_codes, numbered("DRN-%d@", i + 1), i + 1);
        return menu_build(&drone_cargo_list_result, text, menu_drone_cargo_list);
    }
    const int code = menu_code_of(drone_cargo_list_codes, choice);
    if (code < 1) return menu;
    // Must be set before the child opens, because menu_drone_cargo reads it while building.
    menu_drone_index = code - 1;
    return menu_open_child(menu, menu_drone_cargo);
}

Menu* menu_drone_cargo(Menu* menu, int)
{
    // The cargo lines are for reading only, so whichever is picked closes the whole chain.
    if (menu) return menu_close_chain();
    // An index out of range falls back to the first drone, keeping the access to gamer->drones
    // within bounds.
    const int d = menu_drone_index >= 0 && menu_drone_index < DRONE_COUNT ? menu_drone_index : 0;
    // Assembled item by item instead of through menu_build, so the result pointer, layout, handler
    // and the menu_note_open call all have to be supplied here.
    Menu* m = menu_new(1);
    m->result = &drone_cargo_result;
    m->AddItem(MENU_ITEM, numbered("DRN-%d ", d + 1) + menu_text_or_key("MENU_GEN_CARGO"), 1, 0);
    m->AddItem(MENU_SEPARATOR, std::string(), 0, 0);
    // Without a gamer the loop is skipped before the drone record is touched, leaving just the
    // heading.
    for (int i = 0; gamer && i < DRONE_CARGO_SLOTS; ++i) {
        const DroneRecord& drone = gamer->drones[d];
        if (drone.held_counts[i] <= 0) continue;
        const ItemDefinition* item = item_at(drone.held_items[i]);
        // Item numbers follow the cargo slot, not the line: slot 3 gets 5 even if earlier slots
        // are empty, and 1 belongs to the heading. An item with no definition still shows its
        // count, under "?".
        m->AddItem(MENU_ITEM, (item ? item->item_name : std::string("?")) + "\t" + std::to_string(drone.held_counts[i]),
                   i + 2, 0);
    }
    m->LayoutColumns(menu_anchor.x, menu_anchor.y, screen_height - 1);
    m->handler = menu_drone_cargo;
    menu_note_open(m);
    return m;
}
