// The crew menus of a shuttle and its vehicle: the people aboard, moving them between the craft and the
// away team, setting the team down on foot, and the orders of the people on foot.
#include "commands/crew_menus.h"

#include "commands/craft_menu_helpers.h"
#include "commands/hud_hot_spots.h"
#include "commands/menus.h"
#include "commands/object_queries.h"
#include "commands/order_menus.h"
#include "commands/order_request.h"
#include "commands/tacops.h"
#include "core/display_state.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/orders.h"
#include "flight/orders.h"
#include "flight/transporter_beam.h"
#include "hud/view_state.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// The bytes carry two meanings: roster indexes in the crew lists and the away-team menu, line
// positions in the deployed-teams menu. The parent crew menus clear them before opening a child,
// and the deployed-teams menu clears them as it is built, so marks of one meaning are not read as
// the other.
std::uint8_t person_marks[PERSON_MARK_COUNT] = {};
int chosen_person = 255;
int transfer_destinations = 0;

namespace {

// A person's duty code is compared with the first cabin plus the craft's number, so shuttle index
// 3 lists the people whose code is 78 and vehicle index 3 those whose code is 94.
constexpr int FIRST_SHUTTLE_CABIN = 75;
constexpr int FIRST_VEHICLE_CABIN = 91;
// The place count bounds both the walk over a craft's places and the accepted menu codes, which
// run from 2 to places + 1: 2..21 for a shuttle, 2..5 for a vehicle.
constexpr int SHUTTLE_PLACES = 20;
constexpr int VEHICLE_PLACES = 4;
constexpr int LAST_CREW_INDEX = 116; // crew are the roster indexes 0..116; guests and the rest are not
// Marks an empty place aboard and an empty away-team slot alike. It lies above PERSON_MARK_COUNT,
// so it can never index person_marks through toggle_person.
constexpr int NOBODY = 255;
// Bit 27 of the object flags: a person on foot heads back aboard. The evacuate flag is OBJECT_RECALLED
// itself, one mark with two ways in rather than two flags that collide: the game sets it when a person
// cannot go where he was sent on his own (order_return_to_base for one away from his home region, recall
// of a crew-steered object), and the Evacuate item sets or clears it by hand. Either way it asks the same
// thing, that he be fetched back aboard: the transporter takes up marked crew, the team operations mark
// those they set down, and the tactical display shows marked persons as evacuees.
constexpr std::uint32_t EVACUATE_FLAG = OBJECT_RECALLED;

// Each text-built menu notes the code of its items by ordinal.
std::string sc_crew_codes, oc_crew_codes, crew_list_codes, transfer_codes, away_team_codes, team_orders_codes;
// One result variable per menu. They have static lifetime because a menu is given their address
// and stays open after the function that built it has returned.
int sc_crew_result = 0, oc_crew_result = 0, crew_list_result = 0, transfer_result = 0, away_team_result = 0,
    deploy_result = 0, deployed_result = 0, team_orders_result = 0;

// The craft whose away team the transfer and the away-team menu edit.
ShipRecord* source_craft()
{
    // Any other craft class gives null. The transfer then moves nobody, and the away-team and
    // deployed-teams menus come up without people.
    if (menu_craft_class == 2) return shuttle_record(menu_craft_index);
    if (menu_craft_class == 3) return vehicle_record(menu_craft_index);
    return nullptr;
}

// The player's craft by its fleet slot: 2 a shuttle, 3 a vehicle, else 0; `index` its number in its group.
int player_craft_class(int& index)
{
    // Without a player object the slot is -1. When 0 is returned `index` is left as it was, so
    // callers give it a value beforehand.
    const int slot = player_object ? player_object->fleet_slot : -1;
    if (slot >= FIRST_SHUTTLE_SLOT && slot < FIRST_SHUTTLE_SLOT + CRAFT_RECORD_COUNT) {
        index = slot - FIRST_SHUTTLE_SLOT;
        return 2;
    }
    if (slot >= FIRST_VEHICLE_SLOT && slot < FIRST_VEHICLE_SLOT + CRAFT_RECORD_COUNT) {
        index = slot - FIRST_VEHICLE_SLOT;
        return 3;
    }
    return 0;
}

// People may be marked and moved only from a craft of the fleet, never from the capital ship or the
// fleet-command view.
bool crew_list_editable()
{
    return player_object && !player_object->is_command_craft && view_mode != VIEW_FLEET_COMMAND;
}

// The roster index alone decides: 0 and 116 pass, -1 and 117 do not. The deployed-teams menu uses
// this same test when it builds its lines and when it reads them back, which keeps the line
// positions matched.
bool is_crew_on_foot(const DynamicObject* o)
{
    return o->crew_index >= 0 && o->crew_index <= LAST_CREW_INDEX;
}

// Stops at the first crew member found. A craft without a region counts as having nobody on foot,
// so its crew menu leaves out the deployed-teams item.
bool crew_on_foot_in(const Region* region)
{
    if (!region) return false;
    for (const DynamicObject* o = region->objects; o; o = next_dynamic(o))
        if (is_crew_on_foot(o)) return true;
    return false;
}

// Flips the tick on the menu line together with the stored mark. The two agree because lines are
// built unticked while the marks are clear. The range check drops values such as NOBODY, which
// would otherwise write past the array.
void toggle_person(Menu* menu, int p)
{
    menu->ToggleSelected();
    if (p >= 0 && p < PERSON_MARK_COUNT) person_marks[p] ^= 1;
}

// The crew list of one craft: its title prefix ("SC"/"OC"), its number, the people of each place, the
// cabin they must be in and the away team that hides them.
Menu* build_crew_list(const char* prefix, int number, int places, int (*occupant)(int, int), int craft, int cabin,
                      const ShipRecord* away, MenuHandler handler)
{
    const bool editable = crew_list_editable();
    char head[96];
    std::snprintf(head, sizeof head, "%s-%d %s|-", prefix, number, menu_text_or_key("MENU_GEN_CREW").c_str());
    std::string text = head;
    // Codes are found again by the ordinal of the item, so codes left from an earlier build would
    // shift each lookup.
    crew_list_codes.clear();
    if (editable) {
        menu_code_item(text, crew_list_codes, menu_text_or_key("MENU_GEN_TRANSFERTO") + "@", 1);
        text += "|-";
    }
    // A negative craft skips the loop and leaves only the heading and, if editable, the transfer
    // item. Code 1 is the transfer, so place n gets n + 2. Hidden places leave gaps: with only
    // places 0 and 3 shown, the codes are 2 and 5.
    for (int n = 0; craft >= 0 && n < places; ++n) {
        const int p = occupant(craft, n);
        // The NOBODY test has to come first, since 255 is not a person to look up. A person
        // assigned to the place but with another duty code is left out.
        if (p == NOBODY || crew_duty_code(crew_member_by_index(p)) != cabin) continue;
        // People already on the away team appear in the away-team menu instead, so nobody is
        // offered in both.
        if (away && ship_id_list_contains(away, p)) continue;
        // `gamer` needs no check here: without it the occupant functions answer NOBODY and the
        // loop never gets this far. In a read-only list the name ends in a space instead of the
        // tick mark "~".
        menu_code_item(text, crew_list_codes, std::string(gamer->crew_slot_name(p)) + (editable ? "~" : " "), n + 2);
    }
    return menu_build(&crew_list_result, text, handler);
}

// A choice in a crew list: the transfer, or a person marked (occupant(craft, code - 2)).
Menu* crew_list_choice(Menu* menu, int choice, int (*occupant)(int, int), int craft, int places)
{
    // Asked again at the choice because the player's craft or the view may have changed since the
    // list was built. In a read-only list any choice just closes the menus.
    if (!crew_list_editable()) return menu_close_chain();
    const int code = menu_code_of(crew_list_codes, choice);
    if (code == 1) return menu_open_child(menu, menu_crew_transfer);
    // For a shuttle the last accepted code is 21, which is place 19. The person is looked up from
    // the place again, not remembered from the build.
    if (code >= 2 && code < places + 2 && craft >= 0) {
        const int p = occupant(craft, code - 2);
        chosen_person = p;
        toggle_person(menu, p);
        return menu;
    }
    return menu_close_chain();
}

// Without a gamer every place reads as empty, which lets the list code run unchanged.
int shuttle_occupant_of(int k, int n)
{
    return gamer ? gamer->shuttle_occupant(k, n) : NOBODY;
}

int vehicle_occupant_of(int k, int n)
{
    return gamer ? gamer->oc_occupant(k, n) : NOBODY;
}

// The vehicle the vehicle crew list shows, with the away team that hides people from it.
int listed_vehicle(const ShipRecord*& away)
{
    // The vehicle shown depends on where the player is. From a vehicle it is his own; from a
    // shuttle it is the one that shuttle carries, with the shuttle's away team doing the hiding.
    // From anywhere else it is menu_craft_index itself, with no away team, so nobody is hidden. A
    // negative result means there is no vehicle to list.
    int own = 0;
    const int player_class = player_craft_class(own);
    away = nullptr;
    if (player_class == 3) {
        away = vehicle_record(menu_craft_index);
        return own;
    }
    if (player_class == 2) {
        away = shuttle_record(menu_craft_index);
        return shuttle_vehicle(menu_craft_index);
    }
    return craft_index_valid(menu_craft_index) ? menu_craft_index : -1;
}

// The ready receivers of the team orders.
template <class F> void for_each_ready_receiver(F f)
{
    // Bounded by both the count and the size of the list, so a count larger than the list cannot
    // read past its end. Null entries and objects not ready for orders are skipped without a
    // message.
    for (int i = 0; i < selected_count && i < static_cast<int>(selected_objects.size()); ++i) {
        DynamicObject* o = selected_objects[static_cast<std::size_t>(i)];
        if (o && order_object_ready(o)) f(o);
    }
}

} // namespace

void person_marks_clear()
{
    std::memset(person_marks, 0, sizeof person_marks);
}

const char* team_name(int t)
{
    static const char* const names[] = {"SC-1 Team", "SC-2 Team", "SC-3 Team", "SC-4 Team",       "OC-1 Team",
                                        "OC-2 Team", "OC-3 Team", "OC-4 Team", "Transporter Team"};
    // Team numbers start at 49, so 53 gives entry 4, "OC-1 Team", and 57 gives entry 8, the last
    // one.
    return t >= 49 && t <= 57 ? names[t - 49] : "No Team";
}

// Optional items are left out, so an item's position does not tell what it is. For a shuttle with
// no vehicle but with an away team, the second coded item carries code 3, not 2; the choice is
// therefore turned back into its code before the switch.
Menu* menu_sc_crew(Menu* menu, int choice)
{
    const int k = menu_craft_index;
    if (!menu) {
        std::string text = menu_text_or_key("MENU_GEN_CREW") + "|-";
        sc_crew_codes.clear();
        menu_code_item(text, sc_crew_codes, menu_text_or_key("MENU_GEN_SHUTTLE") + "@", 1);
        if (shuttle_vehicle(k) >= 0) menu_code_item(text, sc_crew_codes, menu_text_or_key("MENU_GEN_ATV") + "@", 2);
        if (ship_id_list_any(shuttle_record(k)))
            menu_code_item(text, sc_crew_codes, menu_text_or_key("MENU_GEN_AWAYTEAM") + "@", 3);
        const ShipRecord* s = shuttle_record(k);
        if (s && crew_on_foot_in(s->region))
            menu_code_item(text, sc_crew_codes, menu_text_or_key("MENU_GEN_DEPLOYEDTEAMS") + "@", 4);
        return menu_build(&sc_crew_result, text, menu_sc_crew);
    }
    // Bits are 1 shuttle, 2 vehicle, 4 away team: 7 with a carried vehicle, 5 without. Each case
    // then clears the bit of the place the people come from, so opening the shuttle's list from 7
    // leaves 6. This must happen before the child opens, as the transfer menu builds its items
    // from these bits.
    transfer_destinations = shuttle_vehicle(k) >= 0 ? 7 : 5;
    // Marks left from another list would otherwise be moved along with the people picked next.
    person_marks_clear();
    switch (menu_code_of(sc_crew_codes, choice)) {
    case 1:
        transfer_destinations &= ~1;
        return menu_open_child(menu, menu_sc_crew_list);
    case 2:
        transfer_destinations &= ~2;
        return menu_open_child(menu, menu_oc_crew_list);
    case 3:
        transfer_destinations &= ~4;
        return menu_open_child(menu, menu_away_team);
    case 4:
        return menu_open_child(menu, menu_deployed_teams);
    default:
        return menu_close_chain();
    }
}

// Works like the shuttle's crew menu but with its own code numbers: here 2 is the away team and 3
// the deployed teams.
Menu* menu_oc_crew(Menu* menu, int choice)
{
    const int k = menu_craft_index;
    if (!menu) {
        std::string text = menu_text_or_key("MENU_GEN_CREW") + "|-";
        oc_crew_codes.clear();
        menu_code_item(text, oc_crew_codes, menu_text_or_key("MENU_GEN_ATV") + "@", 1);
        if (ship_id_list_any(vehicle_record(k)))
            menu_code_item(text, oc_crew_codes, menu_text_or_key("MENU_GEN_AWAYTEAM") + "@", 2);
        const ShipRecord* v = vehicle_record(k);
        if (v && crew_on_foot_in(v->region))
            menu_code_item(text, oc_crew_codes, menu_text_or_key("MENU_GEN_DEPLOYEDTEAMS") + "@", 3);
        return menu_build(&oc_crew_result, text, menu_oc_crew);
    }
    // Vehicle and away team only; there is no shuttle to move to. The vehicle's list then leaves 4
    // and the away-team menu leaves 2.
    transfer_destinations = 6;
    person_marks_clear();
    switch (menu_code_of(oc_crew_codes, choice)) {
    case 1:
        transfer_destinations &= ~2;
        return menu_open_child(menu, menu_oc_crew_list);
    case 2:
        transfer_destinations &= ~4;
        return menu_open_child(menu, menu_away_team);
    case 3:
        return menu_open_child(menu, menu_deployed_teams);
    default:
        return menu_close_chain();
    }
}

Menu* menu_sc_crew_list(Menu* menu, int choice)
{
    // An invalid number becomes -1, which makes the list empty. The cabin worked out from it is
    // then never compared with anything.
    const int k = craft_index_valid(menu_craft_index) ? menu_craft_index : -1;
    order_select_principal(shuttle_record(k), 1);
    if (!menu)
        return build_crew_list("SC", menu_craft_index + 1, SHUTTLE_PLACES, shuttle_occupant_of, k,
                               FIRST_SHUTTLE_CABIN + k, shuttle_record(k), menu_sc_crew_list);
    return crew_list_choice(menu, choice, shuttle_occupant_of, k, SHUTTLE_PLACES);
}

Menu* menu_oc_crew_list(Menu* menu, int choice)
{
    const ShipRecord* away = nullptr;
    // Worked out anew on each call, so the build and the later choice follow the same rule. With
    // no vehicle the title falls back to the number of menu_craft_index and the list has no
    // people.
    const int v = listed_vehicle(away);
    order_select_principal(vehicle_record(v), 1);
    if (!menu)
        return build_crew_list("OC", (v >= 0 ? v : menu_craft_index) + 1, VEHICLE_PLACES, vehicle_occupant_of, v,
                               FIRST_VEHICLE_CABIN + v, away, menu_oc_crew_list);
    return crew_list_choice(menu, choice, vehicle_occupant_of, v, VEHICLE_PLACES);
}

// Ends the path that starts in a crew list or the away-team menu: those set the marks, and this
// menu moves all marked people to the chosen place. Roster index 0 can be moved between the craft
// but is never put on the away team.
Menu* menu_crew_transfer(Menu* menu, int choice)
{
    if (!menu) {
        std::string text = menu_text_or_key("MENU_GEN_TRANSFERTO") + "|-";
        transfer_codes.clear();
        if (transfer_destinations & 1) menu_code_item(text, transfer_codes, menu_text_or_key("MENU_GEN_SHUTTLE"), 1);
        if (transfer_destinations & 2) menu_code_item(text, transfer_codes, menu_text_or_key("MENU_GEN_ATV"), 2);
        if (transfer_destinations & 4) menu_code_item(text, transfer_codes, menu_text_or_key("MENU_GEN_AWAYTEAM"), 3);
        return menu_build(&transfer_result, text, menu_crew_transfer);
    }
    ShipRecord* s = source_craft();
    const int code = menu_code_of(transfer_codes, choice);
    const bool shuttle = menu_craft_class == 2;
    // Walks the whole roster, since marks from a crew list are roster indexes. Without a source
    // craft or a gamer nothing is moved, though the marks are still cleared and the menus closed.
    for (int i = 0; s && gamer && i < PERSON_MARK_COUNT; ++i) {
        if (!person_marks[i]) continue;
        if (code == 1 || code == 2) {
            // Whoever goes aboard a craft first leaves the away team; left on it, he would stay
            // hidden from that craft's crew list.
            ship_id_list_remove(s, i);
            // From a vehicle the people are aboard it already: they only leave the away team.
            if (shuttle && code == 1) gamer->transfer_from_carried_oc(i, menu_craft_index);
            if (shuttle && code == 2) gamer->transfer_to_carried_oc(i, menu_craft_index);
        } else if (code == 3 && i != 0) {
            ship_id_list_add(s, i); // a full team takes nobody more
        }
    }
    // The marks are used up whatever was chosen, so a later transfer starts with nobody marked.
    person_marks_clear();
    return menu_close_chain();
}

Menu* menu_away_team(Menu* menu, int choice)
{
    ShipRecord* s = source_craft();
    if (!menu) {
        std::string text = menu_text_or_key("MENU_GEN_AWAYTEAM") + "|-";
        away_team_codes.clear();
        // Deploying and transferring are offered only when somebody is on the team.
        if (ship_id_list_any(s)) {
            menu_code_item(text, away_team_codes, menu_text_or_key("MENU_GEN_DEPLOY") + "@", 1);
            menu_code_item(text, away_team_codes, menu_text_or_key("MENU_GEN_TRANSFERTO") + "@", 2);
            text += "|-";
        }
        // The team has 64 slots and may have gaps. Slot j gets code j + 3, so the last slot has
        // code 66, which is why the choice below accepts codes under 67.
        for (int j = 0; s && gamer && j < 64; ++j)
            if (s->away_team[j] != NOBODY)
                menu_code_item(text, away_team_codes, std::string(gamer->crew_slot_name(s->away_team[j])) + "~", j + 3);
        return menu_build(&away_team_result, text, menu_away_team);
    }
    const int code = menu_code_of(away_team_codes, choice);
    if (code == 1) return menu_open_child(menu, menu_deploy_team);
    if (code == 2) return menu_open_child(menu, menu_crew_transfer);
    if (code >= 3 && code < 67 && s) {
        // The mark goes to the person's roster index, not to his slot, as the transfer expects. A
        // slot emptied in the meantime holds NOBODY, which sets no mark.
        toggle_person(menu, s->away_team[code - 3]);
        return menu;
    }
    return menu_close_chain();
}

Menu* menu_deploy_team(Menu* menu, int choice)
{
    if (!menu) {
        std::string text = menu_text_or_key("MENU_TEAM_DEPLOYNEW") + "|-";
        // Items run in team-number order, so choice 1 is team 49 and choice 9 is team 57; adding
        // 48 below turns the choice back into the number.
        for (int t = 49; t <= 57; ++t) text += std::string("|") + team_name(t);
        return menu_build(&deploy_result, text, menu_deploy_team);
    }
    if (choice >= 1 && choice <= 9) {
        // The marks stay in place until this call has returned and are cleared only then.
        deploy_team_on_foot(choice + 48, menu_craft_record);
        person_marks_clear();
    }
    return menu_close_chain();
}

// Lists the crew on foot in the craft's region and turns the marked ones into the order selection.
// Item 1 is the title, 2 opens the orders, and from 3 on come the people in the order of the
// region's object list. That order must hold while the menu is open, because the marks record
// positions and not persons.
Menu* menu_deployed_teams(Menu* menu, int choice)
{
    const ShipRecord* s = source_craft();
    Region* region = s ? s->region : nullptr;
    if (!menu) {
        person_marks_clear();
        Menu* m = menu_new(1);
        m->result = &deployed_result;
        m->AddItem(MENU_ITEM, menu_text_or_key("MENU_GEN_DEPLOYEDTEAMS"), 1, 0);
        m->AddItem(MENU_SEPARATOR, std::string(), 0, 0);
        m->AddItem(MENU_ITEM, menu_text_or_key("MENU_GEN_ORDERS") + " @", 2, 0);
        m->AddItem(MENU_SEPARATOR, std::string(), 0, 0);
        int j = 0;
        for (const DynamicObject* o = region ? region->objects : nullptr; o; o = next_dynamic(o))
            if (is_crew_on_foot(o)) m->AddItem(MENU_ITEM, std::string(object_name(o)) + " ~", (j++) + 3, 0);
        m->LayoutColumns(menu_anchor.x, menu_anchor.y, screen_height - 1);
        // This menu is put together by hand instead of through menu_build, which takes the handler
        // as an argument, so it has to be set here for choices to come back to this function.
        m->handler = menu_deployed_teams;
        menu_note_open(m);
        return m;
    }
    if (choice == 1) return menu;
    if (choice >= 3) {
        toggle_person(menu, choice - 3);
        return menu;
    }
    if (choice != 2) return menu;
    // Emptied first so that only the people marked here receive the orders, not objects selected
    // earlier.
    order_select_clear();
    int j = 0;
    for (DynamicObject* o = region ? region->objects : nullptr; o; o = next_dynamic(o)) {
        if (!is_crew_on_foot(o)) continue;
        // Positions past the end of the mark array count as unmarked.
        if (j < PERSON_MARK_COUNT && person_marks[j]) order_select_add(o);
        // Counts each crew member, marked or not, just as the build did: if only the third is
        // marked, person_marks[2] selects him.
        ++j;
    }
    if (selected_count == 0) return menu_close_chain();
    order_preset_target = nullptr;
    return menu_open_child(menu, menu_team_orders);
}

// Gives orders to the people in selected_objects. Go to, escort, defend and attack need a target
// and lead on to the target menus; the others act at once on each ready receiver.
Menu* menu_team_orders(Menu* menu, int choice)
{
    DynamicObject* principal = order_principal();
    if (!menu) {
        std::string text;
        team_orders_codes.clear();
        const std::string orders = menu_text_or_key("MENU_GEN_ORDERS");
        // A single person gets his name in the title, plus the zoom-back and priority items when a
        // zoom back is available. A group gets neither item.
        if (selected_count <= 1) {
            text = std::string(principal ? object_name(principal) : "") + " " + orders + "|-";
            if (zoom_back_available) {
                menu_code_item(text, team_orders_codes, menu_text_or_key("MENU_GEN_ZOOM_BACK"), 1);
                priority_item_text(text, &team_orders_codes, 2, principal);
                text += "|-";
            }
        } else {
            text = "Group " + orders + "|-";
        }
        menu_code_item(text, team_orders_codes, "Go To@", 4);
        menu_code_item(text, team_orders_codes, menu_text_or_key("MENU_GEN_ESCORT") + "@", 5);
        menu_code_item(text, team_orders_codes, menu_text_or_key("MENU_GEN_DEFEND") + "@", 6);
        menu_code_item(text, team_orders_codes, menu_text_or_key("MENU_GEN_ATTACK") + "@", 7);
        text += "|-";
        menu_code_item(text, team_orders_codes, menu_text_or_key("MENU_GEN_SAD"), 8);
        menu_code_item(text, team_orders_codes, menu_text_or_key("MENU_GEN_SEAD"), 9);
        text += "|-";
        menu_code_item(text, team_orders_codes, menu_text_or_key("MENU_GEN_HALT"), 12);
        menu_code_item(text, team_orders_codes, menu_text_or_key("MENU_GEN_RTB"), 13);
        // The star shows the state of the principal alone, also when the menu stands for a group.
        menu_code_item(text, team_orders_codes,
                       std::string("Evacuate ~") + (principal && (principal->flags & EVACUATE_FLAG) ? "*" : ""), 14);
        return menu_build(&team_orders_result, text, menu_team_orders);
    }
    const int code = menu_code_of(team_orders_codes, choice);
    switch (code) {
    case 1:
        TacopsPopView();
        return menu_close_chain();
    case 2:
        // A successful toggle keeps the menu open; otherwise the whole chain closes.
        if (priority_toggle(principal)) return menu;
        return menu_close_chain();
    case 4:
    case 5:
    case 6:
    case 7: {
        static const int orders[4] = {1, 4, 5, 3}; // go to, escort, defend, attack
        // Codes 4..7 are shifted to table entries 0..3, so attack, code 7, becomes order 3. The
        // order code and the region are both set before the target menu opens.
        order_code = orders[code - 4];
        // The region to pick targets from is the principal's, else the one in the command view,
        // and failing both the player's own.
        menu_region = principal && principal->region ? principal->region : command_view_region;
        if (!menu_region && player_object) menu_region = player_object->region;
        return menu_open_child(menu, menu_target_types);
    }
    case 8:
    case 9:
        for_each_ready_receiver([code](DynamicObject* o) {
            // Each receiver searches his own region, not the principal's; -1 stands for someone
            // without a region.
            const int r = o->region ? o->region->index : -1;
            if (code == 8)
                order_sad(o, r, -1);
            else
                order_sead(o, r, -1);
        });
        return menu_close_chain();
    case 12:
    case 13:
        for_each_ready_receiver([code](DynamicObject* o) {
            if (code == 12)
                order_halt(o);
            else
                order_return_to_base(o);
        });
        return menu_close_chain();
    case 14:
        menu->ToggleSelected();
        // Each receiver's flag is flipped by itself, not set to one common value: if one of two is
        // marked, the marks change places.
        for_each_ready_receiver([](DynamicObject* o) { o->flags ^= EVACUATE_FLAG; });
        return menu;
    default:
        return menu;
    }
}

// Also resets the cargo and drone choices, which are declared in the same header but used by the
// other menus of the craft.
void crew_menus_reset()
{
    person_marks_clear();
    chosen_person = NOBODY;
    transfer_destinations = 0;
    cargo_marks_clear();
    cargo_line_types.clear();
    cargo_destinations = 0;
    cargo_source = 0;
    menu_drone_index = 0;
}
