// The priority list's operations and menus: toggling an object, the items menu (remove, replace, view,
// order target) and the add-all and remove-all filters by relation, race, caste and class.
#include "commands/order_menus.h"

#include "commands/menus.h"
#include "commands/order_request.h"
#include "commands/recent_objects.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "hud/contact_list.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <string>

int priority_menu_mode = 0;
// Set by priority_toggle when the list is full; mode 2 of the items menu moves it into the chosen
// slot and sets it back to null.
WorldObject* priority_pending_object = nullptr;
// Must be set before the filter menu opens, because the titles and apply_filter read it, also from
// the race, caste and class submenus.
int priority_filter_mode = 0;

namespace {

// The slots the items menu lists, item n in entry n - 1.
int item_slots[PRIORITY_LIST_SIZE] = {};
// Entries of item_slots from this index on are stale; both are rebuilt each time the items menu is
// built.
int item_count = 0;

// The region whose objects an add-all takes: the one the fleet-command view shows, else the player's.
Region* shown_region()
{
    if (command_view_region) return command_view_region;
    return player_object ? player_object->region : nullptr;
}

// Adds (mode 1) every unlisted object of the shown region that matches, or removes (mode 2) every
// listed one that matches; then the filter mode ends and the chain closes.
template <typename Match> Menu* apply_filter(Match&& match, bool dynamic_only_on_removal)
{
    // With no shown region nothing is added. Listed objects are skipped so that they are not
    // pushed a second time.
    if (priority_filter_mode == 1) {
        if (Region* r = shown_region())
            for (DynamicObject* o = r->objects; o; o = next_dynamic(o))
                if (!priority_contains(o) && match(o)) recent_object_push(2, o);
    } else if (priority_filter_mode == 2) {
        // The reference lets a match be nulled in its own slot, so the remaining items keep their
        // positions and the list gets holes. The dynamic test runs before match.
        for (WorldObject*& o : priority_list)
            if (o && (!dynamic_only_on_removal || o->IsDynamic()) && match(o)) o = nullptr;
    }
    priority_filter_mode = 0;
    return menu_close_chain();
}

std::string filter_title()
{
    return priority_filter_mode == 2 ? "Remove All|-" : "Add All|-";
}

// Gives -1 for a static object or one without a definition, which equals none of the class menu's
// kinds (20 to 24), so such objects never match.
int kind_of(const WorldObject* o)
{
    const DynamicObject* d = as_dynamic(o);
    return d && d->definition ? d->definition->kind : -1;
}

} // namespace

// Tests listed, then room, then full, the same order as priority_item_text, so the item's label
// agrees with what happens. Only the full case opens a menu, and the pending object and mode must
// be set before it is built.
Menu* priority_toggle(WorldObject* object)
{
    if (!object) return nullptr;
    if (priority_contains(object)) {
        priority_remove(object);
        return nullptr;
    }
    if (priority_has_room()) {
        recent_object_push(2, object);
        return nullptr;
    }
    priority_pending_object = object;
    priority_menu_mode = 2;
    return menu_priority_items(nullptr, 0);
}

void priority_item_text(std::string& text, std::string* codes, int code, WorldObject* object)
{
    if (priority_contains(object))
        text += "|Remove from priority List";
    else if (priority_has_room())
        text += "|Add to Priority List";
    else
        text += "|Replace Priority item";
    // One code is appended for the one item added, whichever label was used, which keeps the code
    // table in step with the items.
    if (codes) *codes += static_cast<char>(code);
}

Menu* menu_priority_list(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        std::string text = "Priority List|-|Remove One@|Remove all@";
        // Both labels take the same position, so choice 3 handles adding and replacing alike.
        text += priority_has_room() ? "|Add One@" : "|Replace One@";
        text += "|Add All@|Clear List|Zoom to@";
        return menu_build(&result, text, menu_priority_list);
    }
    switch (choice) {
    case 1:
        priority_menu_mode = 1;
        menu_priority_items(nullptr, 0);
        return menu;
    case 2:
    case 4:
        // Remove all is choice 2 and gives mode 2; Add All is choice 4 and gives mode 1.
        priority_filter_mode = choice == 2 ? 2 : 1;
        menu_priority_filter(nullptr, 0);
        return menu;
    case 3:
        order_code = 29;
        menu_region = radar_region();
        menu_target_types(nullptr, 0);
        // The target menu call can leave no root menu; the old menu pointer is then not handed
        // back and null is returned instead.
        return root_menu ? menu : nullptr;
    case 5:
        for (WorldObject*& o : priority_list) o = nullptr;
        return menu_close_chain();
    case 6:
        priority_menu_mode = 3;
        menu_priority_items(nullptr, 0);
        return menu;
    default:
        return menu;
    }
}

// Lists the occupied slots and applies priority_menu_mode to the one chosen. The mode has to be
// set before the call, since it selects the title here and the action later.
Menu* menu_priority_items(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        const char* title = priority_menu_mode == 1   ? "Select Priority Item To Remove"
                            : priority_menu_mode == 2 ? "Select Priority Item To Replace"
                            : priority_menu_mode == 3 ? "Select Priority Item To View"
                                                      : "Priority Items";
        std::string text = std::string(title) + "|-";
        item_count = 0;
        for (int slot = 0; slot < PRIORITY_LIST_SIZE; ++slot) {
            if (!priority_list[slot]) continue;
            append_object_row(text, priority_list[slot]);
            // Empty slots are not shown, so item numbers and slots differ: with slots 0 and 3
            // occupied, item 2 maps to slot 3.
            item_slots[item_count++] = slot;
        }
        if (item_count == 0) text = "No Priority Items|-";
        Menu* m = menu_build(&result, text, menu_priority_items);
        if (m) m->strip_column = 3;
        return m;
    }
    // With an empty list item_count is 0, so any choice on the "No Priority Items" menu just
    // closes the chain.
    if (choice < 1 || choice > item_count) return menu_close_chain();
    zoom_back_available = 1;
    const int slot = item_slots[choice - 1];
    WorldObject* object = priority_list[slot];
    switch (priority_menu_mode) {
    case 1: {
        order_launch_craft = 0;
        priority_list[slot] = nullptr;
        // The list is shown again where it was, so that further items can be removed.
        const int x = menu->x0, y = menu->y0;
        menu->Close();
        delete menu;
        Menu* again = menu_priority_items(nullptr, 0);
        // Move gets the difference between the old and new corners: a menu rebuilt at x 40 that
        // stood at x 100 is moved by 60.
        if (again) again->Move(x - again->x0, y - again->y0);
        return again;
    }
    case 2:
        order_launch_craft = 0;
        priority_list[slot] = priority_pending_object;
        priority_pending_object = nullptr;
        return menu_close_chain();
    case 3:
        order_launch_craft = 0;
        zoom_tactical_display_to(object, 2.0f);
        return menu_close_chain();
    case 4:
        // The executor takes its input from the request globals, so the target is set before the
        // call and cleared after it, leaving none behind for the next order. commanded_object
        // keeps the chosen object.
        order_target = object;
        commanded_object = object;
        order_selected_objects();
        order_target = nullptr;
        return menu_close_chain();
    default:
        return menu_close_chain();
    }
}

Menu* menu_priority_filter(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) return menu_build(&result, filter_title() + "|Hostile|Neutral|Friendly|Race@|Caste@|Class@",
                            menu_priority_filter);
    // Relations are judged from the player's object. Neutral has no test of its own: it is
    // whatever is neither hostile nor friendly.
    WorldObject* p = player_object;
    switch (choice) {
    case 1: return apply_filter([p](WorldObject* o) { return object_is_hostile(p, o, false); }, false);
    case 2:
        return apply_filter([p](WorldObject* o) { return !object_is_hostile(p, o, false) && !object_is_friendly(p, o); },
                            false);
    case 3: return apply_filter([p](WorldObject* o) { return object_is_friendly(p, o); }, false);
    // The submenus open with the filter mode still set, because their own choice finishes the
    // operation. The relation filters end it in apply_filter, and an unknown choice ends it in the
    // default case.
    case 4: menu_priority_race(nullptr, 0); return menu;
    case 5: menu_priority_caste(nullptr, 0); return menu;
    case 6: menu_priority_class(nullptr, 0); return menu;
    default: priority_filter_mode = 0; return menu_close_chain();
    }
}

Menu* menu_priority_race(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        std::string text = filter_title();
        for (int race = 0; race < 14; ++race) text += std::string("|") + race_name(race);
        return menu_build(&result, text, menu_priority_race);
    }
    if (choice < 1 || choice > 14) return menu;
    // Items start at 1 and races at 0, so choice 1 matches race 0 and choice 14 race 13. Passing
    // false lets a removal reach static objects too.
    return apply_filter([choice](WorldObject* o) { return o->race == choice - 1; }, false);
}

// Works like the race menu, with 20 castes: choice 20 matches caste 19.
Menu* menu_priority_caste(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        std::string text = filter_title();
        for (int caste = 0; caste < 20; ++caste) text += std::string("|") + affiliation_name(caste);
        return menu_build(&result, text, menu_priority_caste);
    }
    if (choice < 1 || choice > 20) return menu;
    return apply_filter([choice](WorldObject* o) { return o->caste == choice - 1; }, false);
}

Menu* menu_priority_class(Menu* menu, int choice)
{
    static int result = 0;
    // The order must follow the labels built below: choice 1, carriers, takes kind 24 and choice
    // 5, shuttles, kind 20.
    static const int kinds[5] = {24, 23, 22, 21, 20};
    if (!menu) {
        std::string text = filter_title() + "|" + menu_text_or_key("MENU_GEN_CARRIERS") + "|" + menu_text_or_key("MENU_GEN_CRUISERS") + "|" +
                           menu_text_or_key("MENU_GEN_FIGHTERS") + "|" + menu_text_or_key("MENU_GEN_TRANSPORTS") + "|" +
                           menu_text_or_key("MENU_GEN_SHUTTLES");
        return menu_build(&result, text, menu_priority_class);
    }
    if (choice < 1 || choice > 5) return menu;
    const int kind = kinds[choice - 1];
    // Passing true limits a removal to dynamic objects, the ones that can have a definition kind.
    return apply_filter([kind](WorldObject* o) { return kind_of(o) == kind; }, true);
}
