/*
 * Carries out a scenario's menu and order actions by driving the game's own globals and menu code,
 * then prints what came of them. An action word goes through scenario_menu_parse first, which
 * checks its form and keeps nothing; scenario_menu_perform splits it again and acts on it. The
 * split helpers serve both steps, so the same ranges hold in each. The noted key ring count is
 * shared by the actions and the frame pair, and the hint list belongs to the frame pair, where the
 * begin call must come before the report.
 */
#include "tools/world/scenario_menus.h"

#include "commands/hud_hot_spots.h"
#include "commands/hud_layout.h"
#include "commands/keyboard.h"
#include "commands/menu_registry.h"
#include "commands/menus.h"
#include "commands/object_queries.h"
#include "commands/order_menus.h"
#include "commands/order_request.h"
#include "core/display_state.h"
#include "core/input_queues.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "tools/commands/menu_command.h"
#include "tools/commands/ship_command_log.h"
#include "tools/common/tool_numbers.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/script_interpreter.h"

#include <cstdio>
#include <vector>

namespace {

int ring_count_before = 0;
std::vector<std::string> hints;

// Keeps its own copy of the text until the report. Null is stored as an empty string, because a
// std::string must not be built from a null pointer.
void note_hint(const char* text)
{
    hints.emplace_back(text ? text : "");
}

// The codes pushed into the key ring since the count was noted (nothing reads the ring meanwhile).
void print_pushes()
{
    // Entries are counted from the read position and wrap at ten slots: with read 8, a noted count
    // of 1 and a count now of 3, k runs over 1 and 2 and reads slots 9 and 0.
    for (int k = ring_count_before; k < key_ring.count; ++k)
        std::printf("  push %d\n", key_ring.codes[(key_ring.read + k) % 10]);
    // Moving the mark forward keeps a second call from printing the same codes again.
    ring_count_before = key_ring.count;
}

// Splits NAME[:K]; index stays -1 when no K is given, which later steps take as "no record
// chosen". K is checked before the name, so a bad K fails without the list of menus.
bool split_menu_word(const std::string& word, std::string& name, std::int64_t& index)
{
    const std::size_t colon = word.find(':');
    name = word.substr(0, colon);
    index = -1;
    if (colon != std::string::npos && !tool_parse_int64(word.substr(colon + 1), "K", 0, 15, index)) return false;
    if (menu_by_name(name)) return true;
    std::fprintf(stderr, "orvax-tool scenario: no menu \"%s\"; the menus are:", name.c_str());
    for (const MenuRegistryEntry& e : menu_registry()) std::fprintf(stderr, " %s", e.name);
    std::fprintf(stderr, "\n");
    return false;
}

// The craft of a shuttle's or vehicle's menu, as the HUD sets it: the class by the name (sc 2, oc 3; the
// vehicle and drone menus are the shuttle's), the record of craft K as a one-craft menu sets it, else the
// player's own craft as a hot spot sets it.
void set_menu_craft(const std::string& name, std::int64_t index)
{
    const auto starts = [&name](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    int craft_class = 0;
    if (starts("sc_") || starts("atv_") || starts("drone_") || name == "target_drone") craft_class = 2;
    if (starts("oc_")) craft_class = 3;
    // Other menus leave the craft class and record as they were.
    if (craft_class == 0) return;
    menu_craft_class = craft_class;
    // K runs from 0 to 15, so class 2 covers records 17 to 32 and class 3 records 33 to 48 without
    // overlap; oc_ with K 2 gives record 35.
    menu_craft_record =
        index >= 0 ? &fleet_records[(craft_class == 2 ? 17 : 33) + static_cast<int>(index)] : player_object;
}

// The dynamic object that scripts know by the id (the player's craft for its id), null when none.
DynamicObject* object_of_id(std::int64_t id)
{
    if (id == SCRIPT_ID_PLAYER) return player_object;
    for (Region* r = active_regions; r; r = r->next_active)
        for (DynamicObject* o = r->objects; o; o = next_dynamic(o))
            if (object_id(o) == id) return o;
    return nullptr;
}

// --select ID[,ID...]: the ids in order.
bool split_ids(const std::string& word, std::vector<std::int64_t>& ids)
{
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = word.find(',', from);
        // Each piece is parsed straight into a new element, so after a failure the list still
        // holds the element of the rejected piece.
        if (!tool_parse_int64(word.substr(from, end == std::string::npos ? std::string::npos : end - from), "ID", 1,
                              65535, ids.emplace_back()))
            return false;
        if (end == std::string::npos) return true;
        from = end + 1;
    }
}

// --order CODE[:ID|none]: the code and the target's id (0 for none).
bool split_order(const std::string& word, std::int64_t& code, std::int64_t& target)
{
    const std::size_t colon = word.find(':');
    target = 0;
    if (!tool_parse_int64(word.substr(0, colon), "CODE", 1, 31, code)) return false;
    if (colon == std::string::npos || word.substr(colon + 1) == "none") return true;
    return tool_parse_int64(word.substr(colon + 1), "ID", 1, 65535, target);
}

// Expects a word that scenario_menu_parse has accepted, since the result of the split is not
// looked at here.
bool perform_select(const std::string& word)
{
    std::vector<std::int64_t> ids;
    split_ids(word, ids);
    std::vector<DynamicObject*> objects;
    for (std::int64_t id : ids) {
        DynamicObject* o = object_of_id(id);
        if (!o) {
            std::fprintf(stderr, "orvax-tool scenario: --select: no object of script id %lld\n", static_cast<long long>(id));
            return false;
        }
        objects.push_back(o);
    }
    // The old selection is cleared after every id has been found, so an unknown id leaves it
    // untouched. Adding in the order of the word keeps the first id first.
    order_select_clear();
    for (DynamicObject* o : objects) order_select_add(o);
    std::printf("select %s\n", word.c_str());
    return true;
}

bool perform_order(const std::string& word)
{
    std::int64_t code = 0, id = 0;
    split_order(word, code, id);
    WorldObject* target = nullptr;
    // An id of 0 means no target and skips the lookup; any other id must name an object, or the
    // order request stays unchanged.
    if (id != 0 && !(target = object_of_id(id))) {
        std::fprintf(stderr, "orvax-tool scenario: --order: no object of script id %lld\n", static_cast<long long>(id));
        return false;
    }
    order_code = static_cast<int>(code);
    order_target = target;
    std::printf("order %s\n", word.c_str());
    // Takes no arguments: the code and target have to be in the globals before this call.
    order_selected_objects();
    return true;
}

} // namespace

bool scenario_menu_action(const std::string& option)
{
    return option == "--menu" || option == "--choose" || option == "--order" || option == "--select";
}

bool scenario_menu_parse(const std::string& option, const std::string& word)
{
    if (option == "--choose") {
        std::int64_t n = 0;
        return tool_parse_int64(word, "N", 1, 255, n);
    }
    if (option == "--select") {
        std::vector<std::int64_t> ids;
        return split_ids(word, ids);
    }
    if (option == "--order") {
        std::int64_t code = 0, target = 0;
        return split_order(word, code, target);
    }
    // Any option not handled above is read as a menu word, so callers should ask
    // scenario_menu_action first.
    std::string name;
    std::int64_t index = -1;
    return split_menu_word(word, name, index);
}

bool scenario_menu_perform(const std::string& option, const std::string& word)
{
    ship_command_log_start();
    ring_count_before = key_ring.count;
    // If either dimension is not positive, both are replaced, giving a consistent 640 by 480.
    if (screen_width <= 0 || screen_height <= 0) {
        screen_width = 640;
        screen_height = 480;
    }
    // A selection returns early, without the report of pushes, log lines and open menus that ends
    // the other actions.
    if (option == "--select") {
        ship_command_log_stop();
        return perform_select(word);
    }
    if (option == "--order") {
        if (!perform_order(word)) {
            ship_command_log_stop();
            return false;
        }
    } else if (option == "--menu") {
        std::string name;
        std::int64_t index = -1;
        if (!split_menu_word(word, name, index)) return false;
        // Without K the previous craft index stays in force.
        if (index >= 0) menu_craft_index = static_cast<int>(index);
        set_menu_craft(name, index);
        menu_anchor.x = mouse_x;
        menu_anchor.y = mouse_y;
        std::printf("menu %s\n", word.c_str());
        // The lookup cannot give null here, as split_menu_word has already refused unknown names.
        menu_by_name(name)(nullptr, 0);
    } else {
        std::int64_t n = 0;
        tool_parse_int64(word, "N", 1, 255, n);
        // A missing menu and a negative result from SelectByNumber are both reported as no such
        // item.
        if (!current_menu || current_menu->SelectByNumber(static_cast<int>(n)) < 0) {
            std::fprintf(stderr, "orvax-tool scenario: --choose %s: no open menu has item %s\n", word.c_str(),
                         word.c_str());
            ship_command_log_stop();
            return false;
        }
        std::printf("choose %s\n", word.c_str());
        // A press on the item and its choice, as the mouse makes them.
        current_menu->noted_number = static_cast<int>(n);
        // Set before the release, so that MouseRelease finds the click already armed.
        menu_click_armed = 1;
        current_menu->MouseRelease(1);
    }
    print_pushes();
    for (const std::string& line : ship_command_log()) std::printf("  %s\n", line.c_str());
    ship_command_log_stop();
    print_open_menus();
    return true;
}

void scenario_menu_frame_begin()
{
    ring_count_before = key_ring.count;
    hints.clear();
    hint_observer = note_hint;
}

void scenario_menu_frame_report()
{
    // Detached before anything is printed, so nothing the report calls can add to the list of
    // hints from the frame.
    hint_observer = nullptr;
    // Uses the mouse position at the time of the report, and prints no line when no hot spot lies
    // there.
    if (HudHotSpot* spot = hot_spot_under_cursor(mouse_x, mouse_y)) std::printf("  hotspot %d\n", spot->code);
    print_pushes();
    for (const std::string& text : hints) std::printf("  hint \"%s\"\n", text.c_str());
    hints.clear();
    print_open_menus();
}
