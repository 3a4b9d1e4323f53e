/*
 * Drives the ship's computer pages from a script: craft selection, power, system lists, repairs,
 * the cargo pod and weapon slots. The dispatcher at the end matches the command word and word
 * count and hands the words to a helper, which checks numbers, calls the screen or game function
 * and prints what state results. Much of that state is global, above all the craft selection, the
 * docked flag and the weapon loading mode, so one command can affect the next. Commands that
 * depend on being docked refresh the location first, and the pod and weapon commands set the
 * loading mode before choosing an item.
 */
#include "tools/crew/commander_logistix.h"

#include "tools/crew/commander_helpers.h"

#include "crew/gamer.h"
#include "screens/computer_helpers.h"
#include "screens/craft_selection.h"
#include "screens/logistix_base_work.h"
#include "screens/logistix_cargo_page.h"
#include "screens/logistix_craft_page.h"
#include "screens/logistix_engineering.h"
#include "screens/logistix_screen.h"
#include "screens/logistix_system_list.h"
#include "screens/logistix_system_detail.h"
#include "screens/power_page.h"
#include "screens/screen_chrome.h"

#include <cstdio>

// Adjacent literals join into one string. The ranges quoted in it are plain text, so a changed
// limit in a helper has to be changed here as well.
const char commander_logistix_usage[] =
    "  select KIND INDEX       the computers' craft selection (kind 0..5, index -1..15): selection KIND INDEX\n"
    "  craft KIND INDEX        craft KIND INDEX label \"L\" short \"S\" systems FIRST..LAST count N destroyed D\n"
    "                          deployed P available A present R workable W (systems - outside the table)\n"
    "  bay-capacity            the selected craft's four bay rows: bays C0 C1 C2 C3\n"
    "  friendly-base           whether the dock's base serves the commander for nothing: friendly 0|1\n"
    "  logistix-tabs           the Logistix tabs as the screen opens (the selection becomes the commander's own\n"
    "                          craft): tabs T.. button Y X (button - when there is none)\n"
    "  power-click SLOT up|down  a click on the power page's row: slot SLOT value V spare S\n"
    "  power-levels            the power page's nine power and three mineral rows: \"LABEL\" VALUE AARRGGBB\n"
    "  system-list [PAGE]      the craft page's system list of the selection (page 0 by default): per row\n"
    "                          row LINE offset OFF system N \"TEXT\" C% AARRGGBB, then up, down and cleanup DECK\n"
    "                          for what is offered (absent \"TEXT\" for a deployed or destroyed craft)\n"
    "  clean-up DECK           cleans the deck's radiation: taken stores|market contaminated 0|1, then R SPEAKER\n"
    "                          CODE per report queued\n"
    "  engineering [FIRST]     the engineers' panel from post FIRST (0; 20 when docked): N) TEXT [SYSTEM], a\n"
    "                          repair's end on a line of its own after three blanks, then arrows none or\n"
    "                          arrows up 0|1 down 0|1 (1 active)\n"
    "  base-work N             the base repair of system N: system N condition C state S minutes M cost K\n"
    "                          finances F pending P\n"
    "  refit                   the refit of the commander's own craft: a base-work line per system, then\n"
    "                          charge C (refit - when he flies no craft)\n"
    "  repair-options N        the detail panel of system N for the selection: repair R replace P variants V,\n"
    "                          then per component shown component I item K \"NAME\" need N stock S AARRGGBB\n"
    "                          (and cannot-replace, only-replaced, no-upgrades, not-on-board \"TEXT\")\n"
    "  work-order N KIND       the engineers ordered to repair (1) or replace (2) system N\n"
    "  repair-crew N +1|-1     one engineer more or fewer on system N\n"
    "  variant N I             variant I of system N's upgrade list fitted; each of these four prints the\n"
    "                          system line and engineers ASSIGNED AVAILABLE\n"
    "  pod ITEM up|down|all    the cargo pod's transfer of ITEM: moved M quantity Q stores S pod-load L\n"
    "  pod-discard, pod-commit the pod's contents discarded or put back into the stores: pod-load L\n"
    "  cargo-count ITEM        what the commander has of ITEM where he is: count N\n"
    "  bay-free ROW            the free space of bay row ROW (0..3) where he is: free N\n"
    "  load-weapon ITEM up|down  one weapon into or out of his craft's slots: quantity Q slots S0..S9\n";

namespace {

// Both numbers are parsed into locals before the globals are written, so a bad INDEX does not
// leave a half-changed selection. Index -1 is accepted and stored like the others.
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

// Takes its own KIND and INDEX and leaves the current selection alone, so a script can inspect one
// craft while another stays selected.
bool Craft(const std::vector<std::string>& w, std::string& error)
{
    int kind = 0, index = 0;
    if (!command_number(w[1], "KIND", 0, 5, kind, error) || !command_number(w[2], "INDEX", -1, 15, index, error))
        return false;
    std::printf("craft %d %d label \"%s\"", kind, index, craft_label(kind, index));
    std::printf(" short \"%s\"", craft_short_label(kind, index));
    int first = 0, last = 0;
    // first and last are printed only when system_range succeeds; otherwise a dash keeps the
    // line's field order the same for whoever parses it.
    if (system_range(kind, index, first, last))
        std::printf(" systems %d..%d", first, last);
    else
        std::printf(" systems -");
    std::printf(" count %d destroyed %d deployed %d available %d present %d workable %d\n", craft_count_of_type(kind),
                craft_is_destroyed(kind, index), craft_is_deployed(kind, index), craft_is_available(kind, index),
                craft_is_present(kind, index), craft_workable(kind, index));
    return true;
}

bool Tabs()
{
    // This replaces any earlier selection, and the change outlasts the command: a script that
    // needs another craft afterwards must select it again.
    select_own_craft();
    std::printf("tabs");
    const int tabs = logistix_visible_tabs();
    // The visible tabs come as a bit mask, bit 0 for tab 1. A mask of 5 has bits 0 and 2 set and
    // prints tabs 1 3.
    for (int t = 0; t < LOGISTIX_TAB_COUNT; ++t)
        if (tabs & (1 << t)) std::printf(" %d", t + 1);
    const int slot = logistix_weapon_button_slot();
    // A negative slot means there is no button, and must not index the rectangle table. Otherwise
    // the first value of the slot's rectangle is moved by 3 and the second printed as it is: 40
    // and 100 give button 43 100.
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
    // The direction is checked before anything changes, which is why the choice further down can
    // treat whatever is not up as down.
    if (w[2] != "up" && w[2] != "down") {
        error = "power-click wants up or down, got " + w[2];
        return false;
    }
    if (w[2] == "up")
        power_increase(*gamer, slot);
    else
        power_decrease(*gamer, slot);
    // Read back after the click, so a click that had no effect shows as an unchanged value.
    std::printf("slot %d value %d spare %d\n", slot, gamer->consumer_power(slot), gamer->spare_power());
    return true;
}

// Each row's colour is worked out from its value against its own full mark and printed as eight
// hex digits.
bool PowerLevels()
{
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

// Shared by base-work, which prints one result, and refit, which passes this function on as a
// callback. Its signature therefore has to stay as refit_craft expects it.
void PrintBaseWork(const BaseWorkResult& r)
{
    std::printf("system %d condition %d state %d minutes %d cost %d finances %llu pending %d\n", r.system, r.condition,
                r.state, r.minutes, r.cost,
                static_cast<unsigned long long>(static_cast<std::uint64_t>(gamer->finances)), gamer->pending_minutes);
}

bool SystemList(const std::vector<std::string>& w, std::string& error)
{
    int page = 0;
    // The word is read only if it was given, since w[1] does not exist for the bare command; page
    // then stays 0.
    if (w.size() == 2 && !command_number(w[1], "PAGE", 0, 99, page, error)) return false;
    const SystemListView v = system_list_view(craft_selection_kind, craft_selection_index, page);
    // An absent craft is an answer and not an error: its text is printed and the command succeeds.
    if (!v.present) {
        std::printf("absent \"%s\"\n", v.absent_text.c_str());
        return true;
    }
    for (const SystemListRow& r : v.rows)
        std::printf("row %d offset %d system %d \"%s\" %d%% %08X\n", r.line, r.offset, r.system, r.text.c_str(),
                    r.condition, r.colour);
    if (v.up) std::printf("up\n");
    if (v.down) std::printf("down\n");
    // A negative deck means no clean-up is offered; deck 0 is valid, hence the comparison with 0.
    if (v.cleanup_deck >= 0) std::printf("cleanup %d\n", v.cleanup_deck);
    return true;
}

bool CleanUp(const std::vector<std::string>& w, std::string& error)
{
    int deck = 0;
    if (!command_number(w[1], "DECK", 0, 3, deck, error)) return false;
    // Taken before the cleaning, so that only reports added by it are printed. With 4 reports
    // waiting and 2 added, the loop starts at 4, prints 4 and 5, and ends when nth(6) gives null.
    const int first = gamer->crew_reports->count();
    const CleanUpResult r = clean_up_radiation(deck);
    std::printf("taken %s contaminated %d\n", r.from_market ? "market" : "stores",
                gamer->deck_contaminated(deck) ? 1 : 0);
    for (int i = first; const CrewReport* report = gamer->crew_reports->nth(i); ++i)
        std::printf("R %d %d\n", report->speaker, report->code);
    return true;
}

bool Engineering(const std::vector<std::string>& w, std::string& error)
{
    // Docked as the Logistix sees it on entry.
    set_location_kind(dock_location_kind());
    // Must come before the default for FIRST is chosen: the panel starts at post 20 when docked
    // and at 0 otherwise. A FIRST given in the command overrides either.
    logistix_docked = location_kind() != 0 ? 1 : 0;
    int first = logistix_docked ? 20 : 0;
    if (w.size() == 2 && !command_number(w[1], "FIRST", 0, 29, first, error)) return false;
    const EngineeringView v = engineering_view(first);
    for (const EngineeringLine& l : v.lines) {
        std::printf("%d) %s", l.number, l.text.c_str());
        // The system and the end text are optional parts of a line; the end goes on an indented
        // line of its own, so one post can take two lines of output.
        if (!l.system.empty()) std::printf(" %s", l.system.c_str());
        std::printf("\n");
        if (!l.end.empty()) std::printf("   %s\n", l.end.c_str());
    }
    if (v.arrows)
        std::printf("arrows up %d down %d\n", v.up_active ? 1 : 0, v.down_active ? 1 : 0);
    else
        std::printf("arrows none\n");
    return true;
}

// Gives the order for real and prints its result; it is not a quote.
bool BaseWork(const std::vector<std::string>& w, std::string& error)
{
    int system = 0;
    if (!command_number(w[1], "N", 0, 736, system, error)) return false;
    PrintBaseWork(order_base_work(system, 2));
    return true;
}

bool Refit()
{
    // The order of the two calls matters: locking to the player's craft comes first, and only if
    // it succeeds are the selection globals read and passed to the refit. If either call fails,
    // the command prints a dash and still counts as successful.
    if (!lock_to_player_craft() || !refit_craft(craft_selection_kind, craft_selection_index, PrintBaseWork)) {
        std::printf("refit -\n");
        return true;
    }
    const std::int16_t* charge = player_craft_charge();
    // The charge pointer may be null, in which case 0 is printed.
    std::printf("charge %d\n", charge ? *charge : 0);
    return true;
}

// The Logistix's docked flag as the screen sets it on entry.
void EnterLogistix()
{
    set_location_kind(dock_location_kind());
    logistix_docked = location_kind() != 0 ? 1 : 0;
}

void PrintLine(const char* what, const ComponentLine& l)
{
    std::printf("%s %d item %d \"%s\" need %d stock %d %08X\n", what, l.component, l.item, l.name.c_str(), l.need,
                l.stock, l.colour);
}

bool RepairOptions(const std::vector<std::string>& w, std::string& error)
{
    int system = 0;
    if (!command_number(w[1], "N", 0, 736, system, error)) return false;
    EnterLogistix();
    // Asked for only after the docked flag is refreshed, so the options do not rest on a location
    // left by an earlier command.
    const SystemDetailView v = system_detail_all(system);
    std::printf("repair %d replace %d variants %d\n", v.repair_active ? 1 : 0, v.replace_active ? 1 : 0,
                v.variants_active ? 1 : 0);
    if (v.cannot_replace) std::printf("cannot-replace\n");
    if (v.no_upgrade_list) std::printf("no-upgrades\n");
    // The replacement goes out before the components and with the same leading word, so a reader
    // of the output tells it apart by position and item, not by label.
    if (v.has_replacement) PrintLine("component", v.replacement);
    for (const ComponentLine& l : v.components) PrintLine("component", l);
    if (v.only_replaced) std::printf("only-replaced\n");
    if (v.not_on_board) std::printf("not-on-board \"%s\"\n", v.not_on_board_text.c_str());
    return true;
}

// An order on system N, then its system line and the engineers on it and free.
bool RepairOrder(const std::vector<std::string>& w, std::string& error)
{
    int system = 0, value = 0;
    if (!command_number(w[1], "N", 0, 736, system, error)) return false;
    EnterLogistix();
    // One function serves three commands and picks by the first word. The last branch takes
    // whatever is neither work-order nor repair-crew, so a further command routed here needs a
    // branch of its own or it would be run as variant.
    if (w[0] == "work-order") {
        if (!command_number(w[2], "KIND", 1, 2, value, error)) return false;
        order_system_work(system, value);
    } else if (w[0] == "repair-crew") {
        // Compared as text, so that a plain 1 or a larger step is refused and each command changes
        // the crew by one request of +1 or -1.
        if (w[2] != "+1" && w[2] != "-1") {
            error = "repair-crew wants +1 or -1, got " + w[2];
            return false;
        }
        change_repair_crew(system, w[2] == "+1" ? 1 : -1);
    } else {
        if (!command_number(w[2], "I", 0, 255, value, error)) return false;
        choose_variant(system, value);
    }
    // Reuses the script's own system command for the state line. The order has already been given
    // by then, so a failure here does not undo it. For example, repair-crew 12 +1 calls
    // change_repair_crew(12, 1), then runs system 12, then prints the engineers.
    if (!commander_script_line("system " + w[1], error)) return false;
    const RepairScheduleView v = repair_schedule_view(system);
    std::printf("engineers %d %d\n", v.assigned, v.available);
    return true;
}

bool Pod(const std::vector<std::string>& w, std::string& error)
{
    int item = 0;
    if (!command_number(w[1], "ITEM", 0, ITEM_KIND_COUNT - 1, item, error)) return false;
    // Maps up to 1, down to -1 and all to 0; 2 stands for an unknown word and is turned away
    // before the transfer.
    const int value = w[2] == "up" ? 1 : w[2] == "down" ? -1 : w[2] == "all" ? 0 : 2;
    if (value == 2) {
        error = "pod wants up, down or all, got " + w[2];
        return false;
    }
    // The mode and the item are shared state, set in this order before the transfer, which is
    // passed only the direction.
    weapon_loading_mode = 0;
    select_cargo_item(item);
    // Kept in a variable because printf's arguments are evaluated in no fixed order, and the
    // quantity, stores and load must be read after the transfer.
    const int moved = pod_transfer(value);
    std::printf("moved %d quantity %d stores %d pod-load %d\n", moved, transfer_quantity, gamer->item_count(item),
                gamer->transfer_list_load());
    return true;
}

bool LoadWeapon(const std::vector<std::string>& w, std::string& error)
{
    int item = 0;
    if (!command_number(w[1], "ITEM", 0, ITEM_KIND_COUNT - 1, item, error)) return false;
    if (w[2] != "up" && w[2] != "down") {
        error = "load-weapon wants up or down, got " + w[2];
        return false;
    }
    // Weapon mode is switched on only after both words have passed their checks, so no early
    // return can leave it on. It covers the item choice and the slot change, and is put back to 0
    // straight after.
    weapon_loading_mode = 1;
    select_cargo_item(item);
    load_weapon_slot(w[2] == "up" ? 1 : -1);
    weapon_loading_mode = 0;
    std::printf("quantity %d slots", transfer_quantity);
    const std::int16_t* slots = weapon_slots();
    // Prints ten entries in every case: without a slot array each one is EMPTY_ITEM, so the line
    // keeps its length.
    for (int i = 0; i < 10; ++i) std::printf(" %d", slots ? slots[i] : EMPTY_ITEM);
    std::printf("\n");
    return true;
}

} // namespace

// Expects at least one word, as w[0] is read unchecked. False with handled true means the command
// was recognised but failed; false with handled false means another command set may try the line.
// The word counts tested here are what allow the helpers to index w without checks.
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
    if (c == "system-list" && w.size() <= 2) return SystemList(w, error);
    if (c == "clean-up" && w.size() == 2) return CleanUp(w, error);
    if (c == "engineering" && w.size() <= 2) return Engineering(w, error);
    if (c == "base-work" && w.size() == 2) return BaseWork(w, error);
    if (c == "refit" && w.size() == 1) return Refit();
    if (c == "repair-options" && w.size() == 2) return RepairOptions(w, error);
    if ((c == "work-order" || c == "repair-crew" || c == "variant") && w.size() == 3) return RepairOrder(w, error);
    if (c == "pod" && w.size() == 3) return Pod(w, error);
    if ((c == "pod-discard" || c == "pod-commit") && w.size() == 1) {
        if (c == "pod-discard")
            discard_cargo_pod();
        else
            commit_cargo_pod();
        // Read after the pod was discarded or committed, so it shows the load that remains.
        std::printf("pod-load %d\n", gamer->transfer_list_load());
        return true;
    }
    if (c == "cargo-count" && w.size() == 2) {
        int item = 0;
        if (!command_number(w[1], "ITEM", 0, ITEM_KIND_COUNT - 1, item, error)) return false;
        std::printf("count %d\n", cargo_item_count(item));
        return true;
    }
    if (c == "bay-free" && w.size() == 2) {
        int row = 0;
        if (!command_number(w[1], "ROW", 0, 3, row, error)) return false;
        std::printf("free %d\n", cargo_bay_free_space(row));
        return true;
    }
    if (c == "load-weapon" && w.size() == 3) return LoadWeapon(w, error);
    handled = false;
    return false;
}
