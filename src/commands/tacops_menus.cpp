// The tactical screen's button menus: the object filter, the craft group, a fighter's mission profile,
// the current waypoint and its action.
#include "commands/menus.h"
#include "commands/tacops.h"
#include "crew/craft_readiness.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/asset_classes.h"
#include "hud/contact_list.h"
#include "world/waypoints.h"

#include <cstdio>
#include <string>

namespace {

// One toggle of the filter menu: the word it flips, its bit, and whether a tick means the bit is clear.
struct FilterToggle {
    const char* text;
    bool display; // tacops_display_flags, else tacops_object_filter
    int bit;
    bool ticked_when_clear;
};

// The order is part of the logic: menu_tacops_filter takes element choice - 1, so a moved entry
// changes which bit its number flips. Choice 21, for example, reaches index 20 and flips bit 0x1
// of tacops_display_flags.
constexpr FilterToggle filter_toggles[31] = {
    {"Space Objects ~", false, 0x1000, false},
    {"Air Objects ~", false, 0x800, false},
    {"Ground Objects ~", false, 0x400, false},
    {"Hostiles ~", false, 0x2000, false},
    {"Friendlies ~", false, 0x4000, false},
    {"Threats ~", false, 0x200, false},
    {"Radar ~", false, 0x100, false},
    {"Celestial ~", false, 0x80, false},
    {"Navigation ~", false, 0x8, false},
    {"Strategic  ~", false, 0x40, false},
    {"Tactical   ~", false, 0x10, false},
    {"Craft      ~", false, 0x20, false},
    {"Miscellaneous ~", false, 0x1, false},
    {"Command Craft ~", false, 0x10000, false},
    {"Fighter Craft ~", false, 0x20000, false},
    {"Shuttle Craft ~", false, 0x40000, false},
    {"Other Craft   ~", false, 0x80000, false},
    {"Probes        ~", false, 0x100000, false},
    {"Mining Drones ~", false, 0x200000, false},
    {"Personnel     ~", false, 0x400000, false},
    {"Hide TTDS     ~", true, 0x1, true},
    {"Hide Objects  ~", true, 0x2, true},
    {"Trails        ~", true, 0x8, false},
    {"Gridlines     ~", true, 0x10, false},
    {"Waypoints     ~", true, 0x20, false},
    {"Radar Scans   ~", true, 0x40, false},
    {"Target Camera ~", true, 0x80, false},
    {"Planet Map    ~", true, 0x4, false},
    {"Opaque TTD Backgrounds ~", true, 0x100, false},
    {"Autohide WP Altitude   ~", true, 0x200, false},
    {"Autohide WP Range      ~", true, 0x400, false},
};
// Separators take no number, so the 31 toggles are choices 1 to 31 and "Done" follows as 32. A
// toggle added to the table moves this value, the loop bound and the range checks in
// menu_tacops_filter.
constexpr int FILTER_DONE = 32;

// Returns a reference so that the tick test and the flip work on the same word.
int& filter_word(const FilterToggle& t)
{
    return t.display ? tacops_display_flags : tacops_object_filter;
}

bool filter_ticked(const FilterToggle& t)
{
    // With bit 0x1 set, "Hide TTDS" has set true and ticked_when_clear true, so it shows no tick:
    // that bit being on means the markers are drawn.
    const bool set = (filter_word(t) & t.bit) != 0;
    return t.ticked_when_clear ? !set : set;
}

// Group code of each item of the craft menu, by ordinal from 1.
int craft_item_codes[1 + 3 * 16 + 1];
// Index 0 of the code table stays unused. The highest ordinal is 49, the command entry plus three
// kinds of 16, which just fits the 50 elements.
int craft_item_count = 0;

// Items of the waypoint action menu.
int action_item_count = 0;

// The position in this list is the number stored as the fighter's mission, so the order must stay
// in step with whatever reads that field.
constexpr const char* profile_keys[10] = {
    "MENU_GEN_STRIKE", "MENU_GEN_INTERCEPT", "MENU_GEN_PATROL", "MENU_GEN_SAD",       "MENU_GEN_SEAD",
    "MENU_GEN_ESCORT", "MENU_GEN_CAP",       "MENU_GEN_INTERCEPT2", "MENU_GEN_SAD2", "MENU_GEN_ESCORT2",
};

// The position of an action code in the zero-ended cycle, -1 when it is not there.
int cycle_position(const std::uint8_t* cycle, int code)
{
    // A null cycle gives -1, and so does code 0, because the loop ends at the zero before
    // comparing it.
    for (int j = 0; cycle && cycle[j]; ++j)
        if (cycle[j] == code) return j;
    return -1;
}

} // namespace

// Called without a menu it builds one and names itself as the handler; called with one it acts on
// the choice. The other menus here follow the same two-phase pattern.
Menu* menu_tacops_filter(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        std::string text = "TacOPS Filter Options|-";
        // Separators before items 4, 6, 14, 21 and 29, and before "Done".
        for (int i = 0; i < 31; ++i) {
            if (i == 3 || i == 5 || i == 13 || i == 20 || i == 28) text += "|-";
            text += "|";
            text += filter_toggles[i].text;
            if (filter_ticked(filter_toggles[i])) text += "*";
        }
        text += "|-|Done";
        return menu_build(&result, text, menu_tacops_filter);
    }
    // A negative count drops the contacts gathered under the old settings: loops over contact_list
    // do nothing and TacopsAddMark attaches no object until the count is set again.
    if (choice >= 1 && choice <= 30) contact_count = -1;
    if (choice >= 1 && choice <= 31) {
        // The menu stays open after a toggle, so its own tick is flipped together with the flag
        // bit. Doing only one of the two would leave the display and the setting in disagreement.
        menu->SelectByNumber(choice);
        menu->ToggleSelected();
        const FilterToggle& t = filter_toggles[choice - 1];
        filter_word(t) ^= t.bit;
        return menu;
    }
    if (choice == FILTER_DONE) return menu_close_chain();
    return menu;
}

Menu* menu_select_craft(Menu* menu, int choice)
{
    // Static, because menu_build is given its address and the menu lives on after this call
    // returns.
    static int result = 0;
    if (!menu) {
        std::string text = "Select Craft|CC";
        craft_item_count = 0;
        // The command entry is always ordinal 1 with code 0, and is the sole item when there is no
        // asset class, since all three counts are then zero.
        craft_item_codes[++craft_item_count] = 0;
        const AssetClass* c = player_asset_record();
        const int fc = c ? asset_fc_count(c) : 0, sc = c ? asset_sc_count(c) : 0, oc = c ? asset_oc_count(c) : 0;
        char line[96];
        const auto add = [&](const char* prefix, int count, int base, const char* (*name)(int)) {
            // The cap of 16 keeps the code ranges apart (1 to 16, 17 to 32, 33 to 48) and the
            // writes inside craft_item_codes. With 4 FC and 2 SC craft, "SC-2" is ordinal 7 and
            // gets code 17 + 1 = 18.
            for (int i = 0; i < count && i < 16; ++i) {
                std::snprintf(line, sizeof line, "|%s-%d (%s)", prefix, i + 1, name(i));
                text += line;
                craft_item_codes[++craft_item_count] = base + i;
            }
        };
        add("FC", fc, 1, fc_class_name);
        add("SC", sc, 17, sc_class_name);
        add("OC", oc, 33, oc_class_name);
        return menu_build(&result, text, menu_select_craft);
    }
    if (choice < 1 || choice > craft_item_count) return menu;
    const int code = craft_item_codes[choice];
    // Groups above the limit are still listed, but picking one leaves the menu open and the
    // selection unchanged.
    if (code > craft_select_limit) return menu;
    tacops_selected_group = code;
    return menu_close_chain();
}

Menu* menu_fc_mission(Menu* menu, int choice)
{
    static int result = 0;
    if (!menu) {
        std::string text = "Select Profile";
        for (const char* key : profile_keys) text += "|" + menu_text_or_key(key);
        return menu_build(&result, text, menu_fc_mission);
    }
    if (choice < 1 || choice > 10) return menu;
    // Only the profile changes: the fighter keeps flying with what it carries.
    const int g = tacops_selected_group;
    // Only groups 1 to 16 are fighters, stored from index 0. Choice 3 for group 5 writes mission 2
    // into fighters[4]; for another group nothing is stored, yet the menu still closes.
    if (gamer && g >= 1 && g <= 16) gamer->fighters[g - 1].mission = static_cast<std::int16_t>(choice - 1);
    return menu_close_chain();
}

Menu* menu_select_waypoint(Menu* menu, int choice)
{
    static int result = 0;
    const int g = tacops_selected_group;
    if (!menu) {
        // No menu is built for a missing group or one without a current waypoint.
        if (g < 0 || waypoint_current(g) < 0) return nullptr;
        std::string text = "Select Waypoint";
        char line[96];
        for (int i = 0; i < waypoint_count(g); ++i) {
            std::snprintf(line, sizeof line, "|%d:%s", i + 1, waypoint_action_name(g, i));
            text += line;
        }
        return menu_build(&result, text, menu_select_waypoint);
    }
    if (choice < 1 || choice > waypoint_count(g)) return menu;
    // The current waypoint is reached by stepping, not set directly. With current index 1, choice
    // 4 gives d = 2 and two steps forward, while choice 1 gives d = -1 and one step back; the loop
    // for the other direction does not run.
    const int d = choice - (waypoint_current(g) + 1);
    for (int k = 0; k < d; ++k) waypoint_step(g, true);
    for (int k = 0; k < -d; ++k) waypoint_step(g, false);
    return menu_close_chain();
}

Menu* menu_waypoint_action(Menu* menu, int choice)
{
    static int result = 0;
    const int g = tacops_selected_group;
    if (!menu) {
        action_item_count = 0;
        const std::uint8_t* cycle = waypoint_action_cycle(g);
        const int c = waypoint_current(g);
        // These checks must come before actions[c] is read below, as c may be negative.
        if (c < 0 || g < 0 || !cycle || !cycle[0]) return nullptr;
        const int a = waypoint_list(g)->actions[c];
        std::string text = "Select Waypoint Action";
        // Zero means the waypoint's action is not in the cycle, in which case no item is
        // preselected.
        int preselect = 0;
        for (int j = 0; cycle[j]; ++j) {
            text += "|";
            text += order_state_text(cycle[j]);
            ++action_item_count;
            if (cycle[j] == a) preselect = action_item_count;
        }
        Menu* m = menu_build(&result, text, menu_waypoint_action);
        if (m && preselect) m->SelectByNumber(preselect);
        return m;
    }
    if (choice < 1 || choice > action_item_count) return menu;
    const int c = waypoint_current(g);
    const std::uint8_t* cycle = waypoint_action_cycle(g);
    if (c >= 0 && cycle) {
        // The action is looked up again rather than remembered from the build, so the steps start
        // from what the waypoint holds now. If it is not in the cycle, nothing changes and the
        // menu closes.
        const int j = cycle_position(cycle, waypoint_list(g)->actions[c]);
        if (j >= 0) {
            // Position j counts from 0 and choice from 1. From j = 2, choice 5 gives two steps
            // forward and choice 1 gives two back.
            const int d = choice - j - 1;
            for (int k = 0; k < d; ++k) waypoint_cycle_action(g, true);
            for (int k = 0; k < -d; ++k) waypoint_cycle_action(g, false);
        }
    }
    return menu_close_chain();
}
