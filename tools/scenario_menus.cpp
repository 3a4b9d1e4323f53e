/*
 * Performs the menu steps of a scenario and prints what each caused: codes pushed into the key
 * ring, ship commands logged and the menus left open. A --choose works on the menu that is
 * current, so a menu must be open before it. Parsing and performing read a word through the same
 * functions and limits. The frame pair works alike: begin notes the ring count and starts
 * collecting hints, and report prints what came since.
 */
#include "tools/scenario_menus.h"

#include "commands/hud_hot_spots.h"
#include "commands/hud_layout.h"
#include "commands/keyboard.h"
#include "commands/menu_registry.h"
#include "commands/menus.h"
#include "core/display_state.h"
#include "core/input_queues.h"
#include "tools/menu_command.h"
#include "tools/ship_command_log.h"
#include "tools/tool_numbers.h"

#include <cstdio>
#include <vector>

namespace {

int ring_count_before = 0;
std::vector<std::string> hints;

void note_hint(const char* text)
{
    hints.emplace_back(text ? text : "");
}

// The codes pushed into the key ring since the count was noted (nothing reads the ring meanwhile).
void print_pushes()
{
    // Positions count from the ring's read place and wrap at its ten slots: with read 8, a noted
    // count of 2 and a count of 4, slots 0 and 1 are printed.
    for (int k = ring_count_before; k < key_ring.count; ++k)
        std::printf("  push %d\n", key_ring.codes[(key_ring.read + k) % 10]);
    ring_count_before = key_ring.count;
}

// "name:3" gives index 3, and a word without a colon gives -1, meaning that no craft was named. An
// unknown menu lists the known ones on stderr.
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

} // namespace

bool scenario_menu_action(const std::string& option)
{
    return option == "--menu" || option == "--choose";
}

bool scenario_menu_parse(const std::string& option, const std::string& word)
{
    if (option == "--choose") {
        std::int64_t n = 0;
        return tool_parse_int64(word, "N", 1, 255, n);
    }
    std::string name;
    std::int64_t index = -1;
    return split_menu_word(word, name, index);
}

bool scenario_menu_perform(const std::string& option, const std::string& word)
{
    ship_command_log_start();
    ring_count_before = key_ring.count;
    // Without a display the size may be unset; 640 by 480 then stands in, and a size already set
    // is kept.
    if (screen_width <= 0 || screen_height <= 0) {
        screen_width = 640;
        screen_height = 480;
    }
    if (option == "--menu") {
        std::string name;
        std::int64_t index = -1;
        if (!split_menu_word(word, name, index)) return false;
        if (index >= 0) menu_craft_index = static_cast<int>(index);
        menu_anchor.x = mouse_x;
        menu_anchor.y = mouse_y;
        std::printf("menu %s\n", word.c_str());
        menu_by_name(name)(nullptr, 0);
    } else {
        std::int64_t n = 0;
        tool_parse_int64(word, "N", 1, 255, n);
        if (!current_menu || current_menu->SelectByNumber(static_cast<int>(n)) < 0) {
            std::fprintf(stderr, "orvax-tool scenario: --choose %s: no open menu has item %s\n", word.c_str(),
                         word.c_str());
            ship_command_log_stop();
            return false;
        }
        std::printf("choose %s\n", word.c_str());
        // A press on the item and its choice, as the mouse makes them.
        current_menu->noted_number = static_cast<int>(n);
        // The item's number and the armed click must both be set before the release.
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
    // The observer is taken off before anything is printed, so hints are gathered only between
    // begin and report.
    hint_observer = nullptr;
    if (HudHotSpot* spot = hot_spot_under_cursor(mouse_x, mouse_y)) std::printf("  hotspot %d\n", spot->code);
    print_pushes();
    for (const std::string& text : hints) std::printf("  hint \"%s\"\n", text.c_str());
    hints.clear();
    print_open_menus();
}
