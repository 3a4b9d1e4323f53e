/*
 * Works out which assignment codes a person may take and offers them in a pop-up opened from a
 * crew row. A click leads to assignment_choices, which calls next_assignment repeatedly; that
 * walks the code cycle with step_code and puts each step to assignment_allowed, unless
 * assignment_locked holds the person where he is. The state it works on is the global gamer and
 * the person's own location, which is rewritten while the list is made. A caller of
 * assignment_choices must therefore keep the former location first and set the final one
 * afterwards.
 */
#include "screens/assignment_picker.h"

#include "core/input_queues.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "screens/crew_page.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/screen_popups.h"

#include <algorithm>

namespace {

// The seat codes come in runs with one code per craft slot: with 16 slots the pilots take 745 to
// 760 and the co-pilots begin at 761. slot_of depends on these runs not overlapping.
constexpr int CODE_FC_PILOT = 745;
constexpr int CODE_FC_COPILOT = 761;
constexpr int CODE_FC_EVAC_POD = 777;
constexpr int CODE_FC_READYING = 793;
constexpr int CODE_TRANSPORTER = 841;
constexpr int CODE_SHUTTLE = 842;
constexpr int CODE_HIJACKED = 863;
constexpr int CODE_EXTRACT = 882;
constexpr int CODE_OC = 883;
// Duty codes of the craft cabins, again one per slot, so 61 is the cabin of fighter 2.
// assignment_locked compares them with crew_duty_code to see whether the person is placed in the
// very craft whose seat is asked about.
constexpr int FIGHTER_CABIN = 59;
constexpr int SHUTTLE_CABIN = 75;
constexpr int OC_CABIN = 91;
constexpr int SHIP_SYSTEM_TRANSPORTER = 6;
constexpr int CONDITION_EVACUATE = 4;
constexpr int LAST_CREW_INDEX = 116;

// The slot k when `code` is one of the 16 codes from `first`, else -1.
int slot_of(int code, int first)
{
    return code >= first && code < first + CRAFT_RECORD_COUNT ? code - first : -1;
}

struct ShipCounts {
    int fighters = 0, shuttles = 0, other_craft = 0;
};

ShipCounts ship_counts()
{
    const AssetClass* c = player_asset_record();
    return {asset_fc_count(c), asset_sc_count(c), asset_oc_count(c)};
}

// Some shuttle of the class carries other craft m and cannot fly.
bool oc_held_by_unavailable_shuttle(const ShipCounts& counts, int m)
{
    // Two limits apply: the class count tells how many shuttles the ship has, and
    // CRAFT_RECORD_COUNT keeps the index within the craft slots.
    for (int s = 0; s < counts.shuttles && s < CRAFT_RECORD_COUNT; ++s)
        if (gamer->shuttles[s].carried_oc == m && !gamer->shuttles[s].shuttle_is_available()) return true;
    return false;
}

bool craft_state_usable(std::int16_t state)
{
    return state != CRAFT_LOST && state != CRAFT_DEPLOYED;
}

// Whether person `index` may take `code`.
bool assignment_allowed(int index, CrewMember& person, int code, const ShipCounts& counts)
{
    const bool evacuate = gamer->condition == CONDITION_EVACUATE;
    // Asking has a side effect here: under the evacuation condition the person's flags are set
    // before any code is tested, even when the answer turns out to be no.
    if (evacuate) person.set_flags(static_cast<std::int16_t>(CREW_ON_ERRAND));
    const bool crew = index <= LAST_CREW_INDEX;
    const bool pilot = is_pilot_index(index);
    if (code == LOCATION_OFF_DUTY || code == LOCATION_DETENTION) return true;
    if (!evacuate && (code == LOCATION_ON_STATION || code == LOCATION_MEDIBAY)) return true;

    // Index 0 may take a pilot's seat without passing the pilot test, but the co-pilot's seat
    // below demands a pilot index from everybody.
    if (const int k = slot_of(code, CODE_FC_PILOT); k >= 0) {
        const FighterRecord& f = gamer->fighters[k];
        return f.fighter_is_available() && gamer->find_fighter_pilot(k) == ROSTER_NOBODY && k < counts.fighters &&
               (pilot || index == 0);
    }
    if (const int k = slot_of(code, CODE_FC_COPILOT); k >= 0) {
        const FighterRecord& f = gamer->fighters[k];
        return f.fighter_is_available() && gamer->find_fighter_copilot(k) == ROSTER_NOBODY && pilot &&
               k < counts.fighters && (evacuate || craft_state_usable(f.state));
    }
    // Places in the transporter, the shuttles and the other craft are open to indexes up to 116
    // only during an evacuation; higher indexes may take them at any time.
    if (code == CODE_TRANSPORTER)
        return !system_is_destroyed(gamer->ship_system(SHIP_SYSTEM_TRANSPORTER)) &&
               gamer->transporter_occupant(9) == ROSTER_NOBODY && (evacuate || !crew);
    if (const int k = slot_of(code, CODE_SHUTTLE); k >= 0)
        return craft_state_usable(gamer->shuttles[k].state) && gamer->shuttle_occupant(k, 19) == ROSTER_NOBODY &&
               k < counts.shuttles && (evacuate || !crew);
    if (const int k = slot_of(code, CODE_OC); k >= 0)
        return craft_state_usable(gamer->other_craft[k].state) && gamer->oc_occupant(k, 3) == ROSTER_NOBODY &&
               k < counts.other_craft && !oc_held_by_unavailable_shuttle(counts, k) && (evacuate || !crew);
    // The remaining codes are ordinary duties, so an evacuation stops here with just off duty,
    // detention and the craft and transporter places tested above.
    if (evacuate) return false;

    if (const int k = slot_of(code, CODE_FC_READYING); k >= 0)
        return gamer->fighters[k].fighter_is_available() && gamer->fighter_ready_crew(k, 1) == ROSTER_NOBODY &&
               is_flight_engineer_index(index) && k < counts.fighters;
    if (code == LOCATION_SEARCH) return is_marine_index(index);
    if (code == LOCATION_PREPARING) return is_marine_index(index) && !(person.flags() & CREW_READY);
    return false;
}

int step_code(int code, int direction)
{
    if (direction > 0) {
        // Off duty is 0x7fff, far outside 743 to 899, and serves as the link that closes the ring:
        // forward from 899 comes off duty, then 743; backward from off duty comes 899.
        if (code == LOCATION_OFF_DUTY || code < ASSIGNMENT_CYCLE_FIRST) return ASSIGNMENT_CYCLE_FIRST;
        if (code >= ASSIGNMENT_CYCLE_LAST) return LOCATION_OFF_DUTY;
        return code + 1;
    }
    if (code < ASSIGNMENT_CYCLE_FIRST) return LOCATION_OFF_DUTY;
    if (code == LOCATION_OFF_DUTY) return ASSIGNMENT_CYCLE_LAST;
    return code - 1;
}

} // namespace

bool assignment_locked(int index, int code)
{
    CrewMember* person = crew_member_by_index(index);
    if (!person) return false;
    const ShipCounts counts = ship_counts();
    const int place = crew_duty_code(person);
    if (code == LOCATION_SET_DOWN || code == LOCATION_ESCAPED || code == CODE_EXTRACT) return true;
    int k = slot_of(code, CODE_FC_PILOT);
    if (k < 0) k = slot_of(code, CODE_FC_COPILOT);
    // A fighter seat is locked only while the craft is unavailable and the person is placed in it.
    // Code 747 gives k = 2, so his duty code must be 61; with any other duty code the seat does
    // not hold him.
    if (k >= 0) return !gamer->fighters[k].fighter_is_available() && place == FIGHTER_CABIN + k && k < counts.fighters;
    if ((k = slot_of(code, CODE_FC_EVAC_POD)) >= 0) return k < counts.fighters;
    if ((k = slot_of(code, CODE_SHUTTLE)) >= 0)
        return gamer->shuttles[k].state == CRAFT_DEPLOYED && place == SHUTTLE_CABIN + k && k < counts.shuttles;
    if ((k = slot_of(code, CODE_HIJACKED)) >= 0) return k < counts.shuttles;
    if ((k = slot_of(code, CODE_OC)) >= 0)
        return k < counts.other_craft && place == OC_CABIN + k &&
               (gamer->other_craft[k].state == CRAFT_DEPLOYED || oc_held_by_unavailable_shuttle(counts, k));
    return false;
}

int next_assignment(int index, int code, int direction)
{
    CrewMember* person = crew_member_by_index(index);
    // A locked code comes back unchanged in every direction, so a caller that loops has to stop on
    // a repeated code, as assignment_choices does.
    if (!person || assignment_locked(index, code)) return code;
    const ShipCounts counts = ship_counts();
    // Testing a code alone cannot step on: a code not allowed answers off duty, which always is.
    if (direction == 0) return assignment_allowed(index, *person, code, counts) ? code : LOCATION_OFF_DUTY;
    // Off duty is allowed in every condition, so each direction reaches an allowed code within one lap.
    int candidate = code;
    do {
        candidate = step_code(candidate, direction);
    } while (!assignment_allowed(index, *person, candidate, counts));
    return candidate;
}

std::vector<AssignmentChoice> assignment_choices(int index)
{
    std::vector<AssignmentChoice> choices;
    CrewMember* person = crew_member_by_index(index);
    if (!person) return choices;
    choices.reserve(16);
    int code = next_assignment(index, person->location(), 1);
    for (;;) {
        // The walk ends at the first code seen before. A person in a locked place gets that place
        // back twice and so ends with a list of one line.
        if (std::any_of(choices.begin(), choices.end(), [code](const AssignmentChoice& c) { return c.code == code; }))
            break;
        // The code must be set before the text is read, because crew_duty_text is given only the
        // roster index and no code.
        person->set_location(static_cast<std::int16_t>(code));
        // Off duty keeps the person's own duty text only when his duty code is -1; otherwise the
        // fixed words stand in for it.
        const bool own_text = code != LOCATION_OFF_DUTY || crew_duty_code(person) == -1;
        choices.push_back({code, own_text ? gamer->crew_duty_text(index) : "OFF DUTY"});
        code = next_assignment(index, code, 1);
    }
    // The walk starts after the present location, so the codes arrive rotated. Sorting puts them
    // in a fixed order, with off duty last as the largest 16-bit value.
    std::stable_sort(choices.begin(), choices.end(),
                     [](const AssignmentChoice& a, const AssignmentChoice& b) { return a.code < b.code; });
    return choices;
}

std::int32_t assignment_picker_clicked(HotZone* zone)
{
    if (!zone || mouse_buttons == 0 || !gamer || roster_tab < 1 || roster_tab > 8) return 0;
    const int index = crew_category_first[roster_tab - 1] + zone->value;
    CrewMember* person = crew_member_by_index(index);
    if (!person) return 0;
    // Kept before the list is made, since assignment_choices leaves the person on the last code it
    // tried.
    const std::int16_t former = person->location();
    const std::vector<AssignmentChoice> choices = assignment_choices(index);
    // These pointers refer to the strings inside choices, which must stay unchanged until the
    // pop-up has returned.
    std::vector<const char*> texts;
    texts.reserve(choices.size());
    for (const AssignmentChoice& c : choices) texts.push_back(c.text.c_str());
    const int line_height = text_height("W") + 2;
    const int y = popup_top_within(zone->top, int(texts.size()) + 4, line_height, 480);
    const int chosen = popup_text_menu(texts.data(), int(texts.size()), y, zone->right + 10, 1, -1);
    // An answer outside the list, such as a negative one, counts as no choice and puts the former
    // location back.
    const bool picked = chosen >= 0 && chosen < int(choices.size());
    person->set_location(picked ? static_cast<std::int16_t>(choices[std::size_t(chosen)].code) : former);
    crew_row_draw(roster_tab, zone->value, zone->tag, true);
    return 0;
}
