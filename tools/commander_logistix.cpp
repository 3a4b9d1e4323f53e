/*
 * Runs one command line, already split into words, against the craft, Logistix and power page
 * functions and prints the outcome on stdout. commander_logistix_command picks the command by its
 * first word and its word count, and the numbers pass through command_number before a game
 * function sees them. The craft selection is shared state: select stores it and logistix-tabs
 * replaces it, so the order of commands affects what later ones print. The power commands work on
 * the global gamer, which must exist before they run.
 */
#include "tools/commander_logistix.h"

#include "tools/commander_helpers.h"

#include "crew/gamer.h"
#include "screens/computer_helpers.h"
#include "screens/craft_selection.h"
#include "screens/logistix_screen.h"
#include "screens/power_page.h"
#include "screens/screen_chrome.h"

#include <cstdio>

const char commander_logistix_usage[] =
    "  select KIND INDEX       the computers' craft selection (kind 0..5, index -1..15): selection KIND INDEX\n"
    "  craft KIND INDEX        craft KIND INDEX label \"L\" short \"S\" systems FIRST..LAST count N destroyed D\n"
    "                          deployed P available A present R workable W (systems - outside the table)\n"
    "  bay-capacity            the selected craft's four bay rows: bays C0 C1 C2 C3\n"
    "  friendly-base           whether the dock's base serves the commander for nothing: friendly 0|1\n"
    "  logistix-tabs           the Logistix tabs as the screen opens (the selection becomes the commander's own\n"
    "                          craft): tabs T.. button Y X (button - when there is none)\n"
    "  power-click SLOT up|down  a click on the power page's row: slot SLOT value V spare S\n"
    "  power-levels            the power page's nine power and three mineral rows: \"LABEL\" VALUE AARRGGBB\n";

namespace {

// Both numbers are checked before either global is written, so a bad INDEX leaves the previous
// selection whole. An index of -1 is accepted.
bool Select(const std::vector<std::string>& w, std::string& error)
{
    int kind = 0, index = 0;
    if (!command_number(w[1], "KIND", 0, 5, kind, error) || !command_number(w[2], "INDEX", -1, 15, index, error))
        return false;
    craft_selection_kind = kind;
    craft_selection_index = index;
    std::printf("selection %d %d\n", kind, index);
    return true;
}

// Describes the craft named by the words and leaves the current selection alone, so it can be used
// between select and a command that depends on the selection.
bool Craft(const std::vector<std::string>& w, std::string& error)
{
    int kind = 0, index = 0;
    if (!command_number(w[1], "KIND", 0, 5, kind, error) || !command_number(w[2], "INDEX", -1, 15, index, error))
        return false;
    std::printf("craft %d %d label \"%s\"", kind, index, craft_label(kind, index));
    std::printf(" short \"%s\"", craft_short_label(kind, index));
    int first = 0, last = 0;
    // The bounds are printed only when system_range reports success; otherwise a dash takes their
    // place, so that the zeros they start with are not mistaken for a real range 0..0.
    if (system_range(kind, index, first, last))
        std::printf(" systems %d..%d", first, last);
    else
        std::printf(" systems -");
    std::printf(" count %d destroyed %d deployed %d available %d present %d workable %d\n", craft_count_of_type(kind),
                craft_is_destroyed(kind, index), craft_is_deployed(kind, index), craft_is_available(kind, index),
                craft_is_present(kind, index), craft_workable(kind, index));
    return true;
}

// Replaces the current selection with the commander's own craft first, so a selection made earlier
// with select is gone after this command.
bool Tabs()
{
    select_own_craft();
    std::printf("tabs");
    const int tabs = logistix_visible_tabs();
    // The visible tabs come as a bit mask, bit 0 being tab 1. A mask of 5 has bits 0 and 2 set and
    // prints "tabs 1 3".
    for (int t = 0; t < LOGISTIX_TAB_COUNT; ++t)
        if (tabs & (1 << t)) std::printf(" %d", t + 1);
    const int slot = logistix_weapon_button_slot();
    // A negative slot means there is no weapon button, and it must not reach the rectangle table
    // as an index. The button stands 3 to the right of the first coordinate of its tab's
    // rectangle.
    if (slot >= 0)
        std::printf(" button %d %d\n", logistix_tab_rects[slot][0] + 3, logistix_tab_rects[slot][1]);
    else
        std::printf(" button -\n");
    return true;
}

bool PowerClick(const std::vector<std::string>& w, std::string& error)
{
    int slot = 0;
    if (!command_number(w[1], "SLOT", 0, 99, slot, error)) return false;
    // The direction is checked before anything is changed, so a misspelt word leaves the power as
    // it was.
    if (w[2] != "up" && w[2] != "down") {
        error = "power-click wants up or down, got " + w[2];
        return false;
    }
    if (w[2] == "up")
        power_increase(*gamer, slot);
    else
        power_decrease(*gamer, slot);
    // The values are read back from the gamer after the click, so the line shows what the click
    // really did, including when it changed nothing.
    std::printf("slot %d value %d spare %d\n", slot, gamer->consumer_power(slot), gamer->spare_power());
    return true;
}

bool PowerLevels()
{
    // The power rows come first and the mineral rows after them, in one format. The colour is
    // worked out from the value against the row's own full mark, not a common one.
    for (int r = 0; r < POWER_LEVEL_ROWS; ++r) {
        const PowerLevelRow row = power_level_row(*gamer, r);
        std::printf("\"%s\" %d %08X\n", row.label, row.value, ratio_colour(row.value, row.full));
    }
    for (int r = 0; r < MINERAL_ROWS; ++r) {
        const PowerLevelRow row = mineral_level_row(*gamer, r);
        std::printf("\"%s\" %d %08X\n", row.label, row.value, ratio_colour(row.value, row.full));
    }
    return true;
}

} // namespace

// The two results together tell three cases apart: true means the command ran, false with handled
// set means it was recognised but failed with a message in error, and false with handled cleared
// means the line belongs to someone else. The list must hold at least one word, because the first
// is read unchecked.
bool commander_logistix_command(const std::vector<std::string>& w, std::string& error, bool& handled)
{
    handled = true;
    const std::string& c = w[0];
    if (c == "select" && w.size() == 3) return Select(w, error);
    if (c == "craft" && w.size() == 3) return Craft(w, error);
    if (c == "bay-capacity" && w.size() == 1) {
        std::printf("bays %d %d %d %d\n", logistix_bay_capacity(0), logistix_bay_capacity(1), logistix_bay_capacity(2),
                    logistix_bay_capacity(3));
        return true;
    }
    if (c == "friendly-base" && w.size() == 1) {
        std::printf("friendly %d\n", friendly_base_service() ? 1 : 0);
        return true;
    }
    if (c == "logistix-tabs" && w.size() == 1) return Tabs();
    if (c == "power-click" && w.size() == 3) return PowerClick(w, error);
    if (c == "power-levels" && w.size() == 1) return PowerLevels();
    // A known word with the wrong number of words also ends here. The word counts tested above are
    // what allow the functions to index w[1] and w[2] without looking at its size.
    handled = false;
    return false;
}
