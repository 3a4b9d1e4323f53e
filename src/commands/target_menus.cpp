// The target menus: the entry menus (any target, tactical targets, navigation targets), the contacts of
// one category, the recently observed objects, and the mission zones and scenes of a planet surface.
#include "commands/order_menus.h"

#include "commands/menus.h"
#include "commands/object_queries.h"
#include "commands/order_request.h"
#include "commands/recent_objects.h"
#include "commands/tacops.h"
#include "crew/object_info.h"
#include "core/display_state.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/capture.h"
#include "dynamics/dynamic_object.h"
#include "hud/contact_list.h"
#include "hud/panel_text.h"
#include "terrain/planet_defs.h"
#include "terrain/planets.h"
#include "terrain/terrain_engine.h"
#include "world/fleet_records.h"
#include "world/region_load.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

// Builds the chain of menus in which an order's target is picked, and hands the pick to
// order_selected_objects. Each menu function has two roles: called with a null menu it builds and
// opens the menu, and called with an open one it acts on the chosen item, counted from 1. Tables
// at file level carry the meaning of each item from the first call to the second, so they must be
// filled in step with the text. A parent menu passes its choice down through target_category,
// recent_filter, chosen_type or chosen_zone, set before the child is built. A target in
// order_preset_target cuts the chain short.
int target_category = 0;
// 0 lists all observed objects, 1 only those that are not dynamic, 2 only the dynamic ones. It has
// to be set before the observed or priority menu is opened.
int recent_filter = 0;
// Centre of the sphere that category 14 searches, with scene_range as its radius;
// menu_select_scene writes both.
double scene_point[3] = {};
double scene_range = 0.0;
// Item n sits at index n and index 0 stays null, hence the extra element.
WorldObject* target_menu_objects[TARGET_MENU_CAPACITY + 1] = {};

namespace {

std::string region_name(const Region* region)
{
    return region_display_name(region ? region->name : nullptr);
}

// Orders 3 up to `last` may be given without a target. The tactical menu passes 8 and the other
// two entry menus 7, so order 8 gets its "Nothing" item only there.
bool disabling_order(int code, int last)
{
    return code >= 3 && code <= last;
}

// A target known before the menu opened is ordered at once; no menu opens.
bool use_preset_target()
{
    if (!order_preset_target) return false;
    order_target = order_preset_target;
    order_selected_objects();
    // The preset is used up here; left in place, it would be ordered again at the next entry menu.
    order_preset_target = nullptr;
    menu_close_all();
    return true;
}

// The executor with the chosen target: its menu becomes the child of `menu`, or the chain closes.
Menu* order_with(Menu* menu, WorldObject* target)
{
    order_target = target;
    if (order_selected_objects()) return menu;
    // Reached only when no further menu opened. While one is open, order_target keeps the choice
    // for it.
    order_target = nullptr;
    return menu_close_chain();
}

// "Nothing": the order with no target clears the receivers' targets.
Menu* order_nothing()
{
    order_target = nullptr;
    order_selected_objects();
    order_target = nullptr;
    return menu_close_chain();
}

// The items of a language text (the fields after the title that are not separators).
int text_item_count(const std::string& text)
{
    // `fields` counts the title too, so the first field that is not a separator is never an item.
    // "Targets|-|A|B" gives 2, and an empty text gives 0. An empty field after the title does
    // count.
    int fields = 0, items = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = text.find('|', from);
        const std::string field = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (field != "-") {
            if (fields++ > 0) ++items;
        }
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return items;
}

// A region feature: its kind flags carry 2 and 0x1000 and it stands for a region content.
bool is_region_feature(WorldObject* o)
{
    const unsigned flags = object_kind_flags(o);
    return (flags & 2) && (flags & 0x1000) && object_region_feature(o);
}

bool carries_cargo(const DynamicObject* d)
{
    // Pairs whose count has fallen to 0 do not make a carrier.
    if (d->cargo_pairs > 0 && d->cargo_packed)
        for (int i = 0; i < d->cargo_pairs; ++i)
            if (d->cargo_packed[i].count > 0) return true;
    return false;
}

// Decides whether a contact belongs in a category. The tests before the switch apply to groups of
// categories and have to stay ahead of it, since the cases rely on them: the colour cases, for
// instance, never see a region feature or one of the player's own assets.
bool contact_matches(const RadarContact& c, int category)
{
    WorldObject* o = c.object;
    if (!o) return false;
    const bool feature = is_region_feature(o);
    // Categories 0 to 3 take only region features, and the higher ones only objects that are not.
    if ((category <= 3) != feature) return false;
    const int type = feature ? region_feature_kind(o) : -1;
    // Order 2 cannot be given to a feature of kind 5, so it is left out of the list.
    if (order_code == 2 && feature && type == 5) return false;
    const bool misc = (object_kind_flags(o) & 1) != 0;
    // Objects with kind flag 1 are kept out of the colour categories, whatever their colour, and
    // are collected in 11.
    if (misc && category != 3 && category != 11 && category != 12 && category != 14 && category != 15) return false;
    DynamicObject* d = as_dynamic(o);
    const bool asset = d && is_player_asset(d);
    // The player's own assets appear in category 15 alone, so neither the scene search nor the
    // cargo list offers them.
    if (asset && category != 15) return false;
    const int colour = c.colour;
    switch (category) {
    case 0: return type == 1 || type == 3;
    case 1: return type == 2;
    case 2: return type == 4 || type == 5 || type == 6;
    // Takes the feature kinds that the three cases above leave over, so a new kind still shows up
    // somewhere.
    case 3: return type < 1 || type > 6;
    case 4: return colour == 10 || colour == 101;
    case 5: return colour == 79;
    case 6: return colour == 7;
    case 7: return colour == 15;
    case 8: return colour == 11;
    case 9: return colour == 14;
    case 10: return colour == 8;
    case 11: return misc || colour == 9;
    case 12:
        return d && ((d->definition && d->definition->kind == 4) ||
                     (carries_cargo(d) && !object_is_hostile(player_object, d, false)));
    case 13: return d && object_is_hostile(player_object, d, false) && !object_is_missile(d);
    case 14: {
        const double dx = o->position.x - scene_point[0];
        const double dy = o->position.y - scene_point[1];
        const double dz = o->position.z - scene_point[2];
        // Compares squares, which saves the root, and includes the surface of the sphere: with
        // range 500, an object 300 and 400 away on two axes gives 250000 on both sides and
        // matches.
        return dx * dx + dy * dy + dz * dz <= scene_range * scene_range;
    }
    case 15: return asset;
    default: return false;
    }
}

const char* category_title_key(int category)
{
    // Indexed by the category numbers that contact_matches switches on, so the order of the keys
    // has to follow them.
    static const char* const keys[16] = {
        "MENU_TC_PLANET", "MENU_TC_MOON",    "MENU_TC_NAVIGATION", "MENU_TC_HAZARD",  "MENU_TC_FRIENDLY", "MENU_TC_ENEMY",
        "MENU_TC_DISABLED", "MENU_TC_THREAT", "MENU_TC_TRACTOR",  "MENU_TC_FATAL",   "MENU_TC_SOS",      "MENU_TC_OTHER",
        "MENU_GEN_CARGO", "MENU_GEN_HOSTILE", "",                 "MENU_TC_SUPPORT"};
    return category >= 0 && category < 16 ? keys[category] : "";
}

// The code tables of the three entry menus (item n in entry n - 1).
std::vector<int> types_codes, tac_codes, nav_codes;

// The recently observed menu: the table slots of its items.
std::vector<int> observed_slots;

// The mission-zone menus: the (race, caste) pairs, the zones of the chosen pair and the scenes of the
// chosen zone.
std::vector<std::pair<int, int>> zone_types;
// Written by menu_select_region_type and read by menu_select_zone, which lists only the zones with
// this pair; -1 stands for no choice yet.
std::pair<int, int> chosen_type{-1, -1};
std::vector<Mzone*> zone_items;
Mzone* chosen_zone = nullptr;
std::vector<MzoneScene*> scene_items;

// Zones are grouped by looked-up numbers and not by their texts, so names that resolve to the same
// numbers share one menu item.
std::pair<int, int> zone_pair(const Mzone* zone)
{
    if (!zone->region) return {race_by_name(""), affiliation_by_name("")};
    return {race_by_name(zone->region->name_a), affiliation_by_name(zone->region->name_b)};
}

// The number of valid entries in target_menu_objects, counted from index 1; the handler checks the
// choice against it.
int target_menu_count = 0;

} // namespace

// Replaces the first "%s" by plain search, so other percent signs in a language text do no harm
// and a text without the mark comes back unchanged. "Targets In %s" with "Alpha" becomes "Targets
// In Alpha".
std::string title_with_region(const std::string& format, const std::string& region_name)
{
    std::string out = format;
    const std::size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, region_name);
    return out;
}

// The two flags exclude each other: with both set, every object is skipped and the result is
// false.
bool recently_observed_any(bool static_only, bool dynamic_only)
{
    for (WorldObject* o : recently_observed_objects) {
        if (!o) continue;
        if (static_only && o->IsDynamic()) continue;
        if (dynamic_only && !o->IsDynamic()) continue;
        return true;
    }
    return false;
}

bool recently_ordered_any()
{
    for (WorldObject* o : recently_ordered_objects)
        if (o) return true;
    return false;
}

// The general entry menu. Which items it shows depends on the order and the region, so an item's
// number has no fixed meaning; types_codes turns it into a stable code when the choice comes back.
Menu* menu_target_types(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        if (use_preset_target()) return nullptr;
        std::string text = "Targets In " + region_name(menu_region);
        types_codes.clear();
        // Text and code are added together so that they cannot drift apart. Separators go straight
        // into the text, as they take no item number.
        const auto add = [&](const char* item, int code) {
            text += item;
            types_codes.push_back(code);
        };
        // On a planet surface the four region-feature groups are left out.
        if (!menu_region || !menu_region->planet_surface) {
            text += "|-";
            add("|Planets@", 1);
            add("|Moons@", 2);
            add("|Navigation@", 3);
            add("|Hazard@", 4);
        }
        if (order_code == 30) {
            Region* own = player_object ? player_object->region : nullptr;
            const bool surface = command_view_region && command_view_region->planet_surface;
            // The separator is added only if at least one condition for the items below may hold.
            if (own != command_view_region || surface) text += "|-";
            if (player_object && own != command_view_region) add("|View Local Region", 17);
            if (surface) {
                add("|Mission Zone@", 18);
                add("|Planet Map", 19);
            }
        }
        text += "|-";
        const char* const categories[9] = {"|Support Units@", "|Friendly@", "|Enemy@", "|Disabled@", "|Threat@",
                                           "|Tractor@",       "|Fatal@",    "|SOS@",   "|Other@"};
        // Codes 5 to 13 follow the order of the names above. "|Friendly@" is entry 1 and gets code
        // 6, which the handler's table turns into category 4.
        for (int k = 0; k < 9; ++k) add(categories[k], 5 + k);
        text += "|-";
        add("|Recently Observed@", 14);
        if (order_code != 29) {
            add("|Priority List@", 15);
            if (disabling_order(order_code, 7)) add("|Nothing (disable)", 16);
        }
        return menu_build(&result, text, menu_target_types);
    }
    // A choice that matches no item leaves the menu open.
    if (choice < 1 || choice > static_cast<int>(types_codes.size())) return menu;
    const int code = types_codes[static_cast<std::size_t>(choice - 1)];
    static const int categories[13] = {0, 1, 2, 3, 15, 4, 5, 6, 7, 8, 9, 10, 11};
    if (code >= 1 && code <= 13) {
        target_category = categories[code - 1];
        // menu_target_category orders a preset target at once instead of listing, so the preset
        // must be gone before the call.
        order_preset_target = nullptr;
        menu_target_category(nullptr, 0);
        return menu;
    }
    switch (code) {
    case 14:
        recent_filter = 0;
        menu_recently_observed(nullptr, 0);
        return menu;
    case 15:
        recent_filter = 0;
        priority_menu_mode = 4;
        menu_priority_items(nullptr, 0);
        return menu;
    case 16: return order_nothing();
    case 17:
        // The player is tested again because player_object may have changed since the item was
        // added.
        if (!player_object) return menu_close_chain();
        command_view_region = region_load(player_object->region, 1, 1);
        planet_texture_cache_clear();
        TacopsResetView(1);
        return menu_close_chain();
    case 18: menu_select_region_type(nullptr, 0); return menu;
    case 19:
        planet_texture_cache_clear();
        TacopsResetView(1);
        return menu_close_chain();
    default: return menu_close_chain();
    }
}

// Lists the contacts of target_category in menu_region. The rows are added one at a time, so each
// row's number and its place in target_menu_objects are set together.
Menu* menu_target_category(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        // Here the preset keeps its value after the order, unlike in use_preset_target; a caller
        // that wants the list has to clear it first.
        if (order_preset_target) {
            order_target = order_preset_target;
            if (Menu* next = order_selected_objects()) return next;
            order_target = nullptr;
            return menu_close_chain();
        }
        result = 0;
        // Clears the whole table, so no pointer from a longer earlier list is left behind the new
        // entries.
        std::fill(std::begin(target_menu_objects), std::end(target_menu_objects), nullptr);
        target_menu_count = 0;
        const std::string title_key = category_title_key(target_category);
        const std::string title = (title_key.empty() ? std::string() : menu_text_or_key(title_key.c_str())) + " " +
                                  menu_text_or_key("MENU_GEN_OBJECTS") + " " + region_name(menu_region);
        Menu* m = menu_new(1);
        m->anchor_x = menu_anchor.x;
        m->anchor_y = menu_anchor.y;
        m->result = &result;
        m->AddItem(MENU_TITLE, title, 0, 0);
        build_contact_list(menu_region);
        // Matches beyond TARGET_MENU_CAPACITY are left out; without this limit the table would
        // overflow.
        for (int i = 0; i < contact_count && contact_list && target_menu_count < TARGET_MENU_CAPACITY; ++i) {
            const RadarContact& c = contact_list[i];
            if (!contact_matches(c, target_category)) continue;
            std::string row;
            append_object_row(row, c.object);
            // append_object_row starts a row with the separator that a joined menu text needs, but
            // AddItem gets a single row.
            if (!row.empty() && row[0] == '|') row.erase(0, 1);
            // Raised before use, so the first row gets number 1 and index 1.
            ++target_menu_count;
            m->AddItem(MENU_ITEM, row, target_menu_count, 0);
            target_menu_objects[target_menu_count] = c.object;
        }
        m->LayoutColumns(menu_anchor.x, menu_anchor.y, screen_height - 1);
        m->handler = menu_target_category;
        m->strip_column = 3;
        menu_note_open(m);
        return m;
    }
    if (choice < 1 || choice > target_menu_count) return menu;
    return order_with(menu, target_menu_objects[choice]);
}

Menu* menu_recently_observed(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        std::string text = "Recently Observed Objects|-";
        // Empty and filtered slots make no row, so item numbers and slots differ: with only slots
        // 1 and 4 shown, item 2 stands for slot 4.
        observed_slots.clear();
        for (int slot = 0; slot < RECENTLY_OBSERVED_SIZE; ++slot) {
            WorldObject* o = recently_observed_objects[slot];
            if (!o) continue;
            if (recent_filter == 1 && o->IsDynamic()) continue;
            if (recent_filter == 2 && !o->IsDynamic()) continue;
            append_object_row(text, o);
            observed_slots.push_back(slot);
        }
        Menu* m = menu_build(&result, text, menu_recently_observed);
        if (m) m->strip_column = 3;
        return m;
    }
    if (choice < 1 || choice > static_cast<int>(observed_slots.size())) return menu;
    // The slot is read at the time of the choice, so the order goes to what it holds now and not
    // to a pointer saved when the menu was built.
    return order_with(menu, recently_observed_objects[observed_slots[static_cast<std::size_t>(choice - 1)]]);
}

Menu* menu_tac_targets(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        if (use_preset_target()) return nullptr;
        std::string text = title_with_region(menu_text_or_key("MENU_TAC_TARGETS"), region_name(menu_region));
        tac_codes.clear();
        // The language text gives the nine categories; items past them choose nothing.
        const int items = text_item_count(text);
        // Code 0 falls through to the default case and closes the chain. The fixed items follow
        // whatever the text supplies: with 10 text items, the tenth gets 0 and "Recently Observed"
        // is item 11 with code 10.
        for (int k = 1; k <= items; ++k) tac_codes.push_back(k <= 9 ? k : 0);
        text += "|-|Recently Observed";
        tac_codes.push_back(10);
        text += "|Priority List@";
        tac_codes.push_back(11);
        if (disabling_order(order_code, 8)) {
            text += "|Nothing (Disable)";
            tac_codes.push_back(12);
        }
        return menu_build(&result, text, menu_tac_targets);
    }
    if (choice < 1 || choice > static_cast<int>(tac_codes.size())) return menu;
    const int code = tac_codes[static_cast<std::size_t>(choice - 1)];
    // The support units come first in the menu but are category 15; the other eight run from 4 to
    // 11.
    static const int categories[9] = {15, 4, 5, 6, 7, 8, 9, 10, 11};
    if (code >= 1 && code <= 9) {
        target_category = categories[code - 1];
        order_preset_target = nullptr;
        menu_target_category(nullptr, 0);
        return menu;
    }
    switch (code) {
    case 10:
        // The tactical menu wants dynamic objects only, in the observed list and the priority list
        // alike.
        recent_filter = 2;
        menu_recently_observed(nullptr, 0);
        return menu;
    case 11:
        recent_filter = 2;
        priority_menu_mode = 4;
        menu_priority_items(nullptr, 0);
        return menu;
    case 12:
        order_target = nullptr;
        // The menus close before the order is given here, and the null result tells the caller
        // that no menu is left.
        menu_close_all();
        order_selected_objects();
        return nullptr;
    default: return menu_close_chain();
    }
}

Menu* menu_nav_targets(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        if (use_preset_target()) return nullptr;
        std::string text = title_with_region(menu_text_or_key("MENU_NAV_TARGETS"), region_name(menu_region));
        nav_codes.clear();
        const int items = text_item_count(text);
        // The text's first four items map straight to categories 0 to 3 as code minus 1; further
        // ones get 0 and only close the chain.
        for (int k = 1; k <= items; ++k) nav_codes.push_back(k <= 4 ? k : 0);
        text += "|-|Recently Observed@";
        nav_codes.push_back(5);
        text += "|Priority Items@";
        nav_codes.push_back(6);
        if (disabling_order(order_code, 7)) {
            text += "|Nothing (disable)";
            nav_codes.push_back(7);
        }
        return menu_build(&result, text, menu_nav_targets);
    }
    if (choice < 1 || choice > static_cast<int>(nav_codes.size())) return menu;
    const int code = nav_codes[static_cast<std::size_t>(choice - 1)];
    if (code >= 1 && code <= 4) {
        target_category = code - 1;
        menu_target_category(nullptr, 0);
        return menu;
    }
    switch (code) {
    case 5:
        // Navigation targets are the objects that do not move on their own, so the dynamic ones
        // are filtered out.
        recent_filter = 1;
        menu_recently_observed(nullptr, 0);
        return menu;
    case 6:
        recent_filter = 1;
        priority_menu_mode = 4;
        menu_priority_items(nullptr, 0);
        return menu;
    case 7: return order_nothing();
    default: return menu_close_chain();
    }
}

Menu* menu_select_region_type(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        std::string text = "Select Region Type|-";
        zone_types.clear();
        if (current_planet)
            for (Mzone* zone = current_planet->first_mzone; zone; zone = zone->next) {
                const std::pair<int, int> pair = zone_pair(zone);
                // Each pair is listed once, at its first zone, so item order follows the planet's
                // zone list and matches zone_types.
                if (std::find(zone_types.begin(), zone_types.end(), pair) != zone_types.end()) continue;
                zone_types.push_back(pair);
                text += std::string("|") + race_code(pair.first) + "/" + affiliation_code(pair.second) + "@";
            }
        return menu_build(&result, text, menu_select_region_type, 1);
    }
    // An invalid choice closes the whole chain here, whereas the zone and scene menus stay open.
    if (choice < 1 || choice > static_cast<int>(zone_types.size())) return menu_close_chain();
    chosen_type = zone_types[static_cast<std::size_t>(choice - 1)];
    menu_select_zone(nullptr, 0);
    return menu;
}

Menu* menu_select_zone(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        std::string text = "Select Zone|-";
        zone_items.clear();
        if (current_planet)
            for (Mzone* zone = current_planet->first_mzone; zone; zone = zone->next) {
                // Uses the same zone_pair as the menu before it, so every pair offered there finds
                // at least one zone here while the planet is unchanged.
                if (zone_pair(zone) != chosen_type) continue;
                zone_items.push_back(zone);
                text += std::string("|") + zone->name + "@";
            }
        return menu_build(&result, text, menu_select_zone, 1, 999);
    }
    if (choice < 1 || choice > static_cast<int>(zone_items.size())) return menu;
    chosen_zone = zone_items[static_cast<std::size_t>(choice - 1)];
    // Moves the view as soon as the zone is picked, before a scene is chosen; the 0 saves the old
    // view, so zooming out leads back to it.
    TacopsZoomToZone(chosen_zone, 0);
    menu_select_scene(nullptr, 0);
    return menu;
}

// Lists the scenes of chosen_zone. A choice turns the scene's rectangle into a search sphere,
// moves the camera there and opens the category list for it.
Menu* menu_select_scene(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        std::string text = "Select Scene|-";
        scene_items.clear();
        if (current_planet && chosen_zone)
            for (MzoneScene* scene = chosen_zone->first_scene; scene; scene = scene->next) {
                scene_items.push_back(scene);
                text += std::string("|") + (scene->scene ? scene->scene->name : "") + "\t";
                // The second label is shown only behind a first one, as in "name", a tab and
                // "[race/affiliation]".
                if (scene->label_a[0]) {
                    text += std::string("[") + race_code(race_by_name(scene->label_a));
                    if (scene->label_b[0]) text += std::string("/") + affiliation_code(affiliation_by_name(scene->label_b));
                    text += "]";
                }
                text += "@";
            }
        return menu_build(&result, text, menu_select_scene, 1);
    }
    // The planet and zone are tested again because both are read below and may have changed since
    // the list was built.
    if (choice < 1 || choice > static_cast<int>(scene_items.size()) || !current_planet || !chosen_zone) return menu;
    MzoneScene* placement = scene_items[static_cast<std::size_t>(choice - 1)];
    // The scene's rectangle on the planet map (its extents are z min, x min, z max, x max about the
    // placement), its centre and the distance to the farthest corner.
    const double e[4] = {-400.0, -400.0, 400.0, 400.0};
    // A placement without a scene definition counts as a square of 800 by 800 around its position,
    // which gives a range of about 565.7.
    const double* ext = placement->scene ? placement->scene->extents : e;
    const double a0 = placement->x + ext[1], b0 = placement->z + ext[0];
    const double a1 = placement->x + ext[3], b1 = placement->z + ext[2];
    const double a = (a0 + a1) / 2, b = (b0 + b1) / 2;
    scene_range = 0.0;
    // The range reaches the corners, so the sphere covers the whole rectangle and some ground
    // beside it. Extents -100, -200, 300, 400 have half sides 300 and 200, and the range is about
    // 360.6.
    for (const double ca : {a0, a1})
        for (const double cb : {b0, b1}) scene_range = std::max(scene_range, std::hypot(ca - a, cb - b));
    const double h = current_planet->size * 102400.0 / 2;
    const double p = chosen_zone->zone_x, q = chosen_zone->zone_z;
    scene_point[0] = a - (q - h);
    scene_point[1] = b + (p - h);
    scene_point[2] = 0.0;
    TacopsZoomToScene(placement);
    // Category, region and cleared preset must all be in place before menu_target_category is
    // called, since it builds its list at once from them.
    target_category = 14;
    menu_region = command_view_region ? command_view_region : diagnostic_region;
    order_preset_target = nullptr;
    TacopsFrame(10);
    menu_target_category(nullptr, 0);
    return menu;
}

// Empties the tables that point to objects, zones and scenes, so no menu state leads into a world
// that is gone. The code tables of the entry menus hold plain numbers and are refilled whenever
// their menu is built, so they need no reset.
void order_menus_reset()
{
    priority_menu_mode = 0;
    priority_pending_object = nullptr;
    priority_filter_mode = 0;
    target_category = 0;
    recent_filter = 0;
    scene_point[0] = scene_point[1] = scene_point[2] = 0.0;
    scene_range = 0.0;
    std::fill(std::begin(target_menu_objects), std::end(target_menu_objects), nullptr);
    target_menu_count = 0;
    observed_slots.clear();
    zone_types.clear();
    chosen_type = {-1, -1};
    zone_items.clear();
    chosen_zone = nullptr;
    scene_items.clear();
}
