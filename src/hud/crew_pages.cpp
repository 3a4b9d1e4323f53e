// The radar filter page and the officer page of the display panel.
#include "hud/crew_pages.h"

#include "core/display_state.h"
#include "core/game_random.h"
#include "core/integer_math.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/ship_system.h"
#include "data/asset_classes.h"
#include "data/language_texts.h"
#include "hud/g2d.h"
#include "hud/personnel_screen.h"
#include "world/fleet_records.h"

#include <cstdio>
#include <iterator>
#include <vector>

namespace {

constexpr int kTacticalComputer = 12; // the capital ship's system that feeds the page
constexpr int kLinesPerPage = 9;
// The union of the seven single bits in kFleetFilterLines, 0x10000 to 0x400000.
constexpr int kFleetBits = 0x7f0000;

int scale_y(int v)
{
    // Converts a height from a 480-line layout to the real screen: 12 becomes 24 on 960 lines.
    return muldiv_float(static_cast<float>(v), static_cast<float>(screen_height), 480.0f);
}

struct FilterLine {
    const char* text;
    int bits; // lit while any of them is set
};

constexpr FilterLine kFilterLines[] = {
    {"0: PERSONNEL", 0x4},     {"1: CRAFT", 0x20},         {"2: RADAR EMISSIONS", 0x100},
    {"3: TACTICAL", 0x10},     {"4: STRATEGIC", 0x40},     {"5: FRIENDLY", 0x4000},
    {"6: ENEMY", 0x2000},      {"7: MISSILE/MINE", 0x200}, {"8: NAVIGATION", 0x8},
    {"9: MISCELLANEOUS", 0x1},
};
// The fleet list's form (radar mode 3).
constexpr FilterLine kFleetFilterLines[] = {
    {"1: COMMAND CRAFT", 0x10000}, {"2: FIGHTERS", 0x20000},        {"3: SHUTTLES", 0x40000},
    {"4: OTHER CRAFTS", 0x80000},  {"5: PROBES", 0x100000},         {"6: PERSONNEL", 0x400000},
    {"7: MINING DRONES", 0x200000}, {"8: ALL", kFleetBits},         {"9: NONE", kFleetBits},
};

struct OfficerPost {
    const char* label;
    // Index of the person in the roster; the display order differs from the roster order, so a
    // line number can't be used in its place.
    int roster;
};

// The capital ship's posts in display order.
constexpr OfficerPost kPosts[kLinesPerPage] = {
    {"HUD_OFF_SELF", 0},   {"HUD_OFF_FLIGHT", 2},  {"HUD_OFF_NAVIGATOR", 4},
    {"HUD_OFF_COMMS", 3},  {"HUD_OFF_COMBAT", 5},  {"HUD_OFF_TACTICAL", 8},
    {"HUD_OFF_MEDICAL", 6}, {"HUD_OFF_RESEARCH", 7}, {"HUD_OFF_CHIEF_ENG", 1},
};
// Roster indexes 0 to 8 hold the posts above, 9 to 16 the pilots of the second page.
constexpr int kFirstPilot = 9;
constexpr int kPilotLines = 8;

// Where a person is: a range of location codes, its word (a message key, or a literal numbered from
// the range's start when `numbered`) and colour.
struct Whereabouts {
    // Both ends are inclusive. A numbered range counts from 1 at its start, so code 747 in the
    // range 745 to 760 reads "FC3", and 761 starts again at "FC1".
    int first, last;
    const char* text;
    bool numbered;
    int colour;
};

constexpr Whereabouts kWhereabouts[] = {
    {744, 744, "HUD_ON_STATION", false, 95}, {745, 760, "FC", true, 95},
    {761, 776, "FC", true, 95},              {777, 792, "HUD_ESCAPE_POD", false, 95},
    {841, 841, "HUD_TRANSPORTER", false, 95}, {842, 857, "SC", true, 95},
    {859, 859, "HUD_DEPLOYED", false, 95},   {860, 860, "HUD_MEDIBAY", false, 9},
    {861, 861, "HUD_BRIG", false, 95},       {862, 862, "HUD_ESCAPED", false, 95},
    {883, 898, "OC", true, 95},              {LOCATION_OFF_DUTY, LOCATION_OFF_DUTY, "HUD_QUARTERS", false, 2},
};
// Repair jobs (0..736) and every code not listed.
constexpr Whereabouts kInTransit{0, 0, "HUD_IN_TRANSIT", false, 2};

bool gagged(const CrewMember* person)
{
    // A missing person counts as not gagged, so callers may pass the lookup's result untested.
    return person && person->gagged != 0;
}

void draw_person_name(int index, int x, int y)
{
    char name[64];
    draw_text(roster_name(name, index), x, y, 0, 0, gagged(crew_member_by_index(index)) ? 8 : 15, false);
}

void draw_portrait(int index, int slot)
{
    draw_crew_portrait(index, 1, slot, 0, 0, 32, 8, 255, 15);
}

// A fighter: its pilot and co-pilot.
void fighter_crew(ShipRecord* p, std::int8_t& selection, int x, int y, int row, bool portraits)
{
    // A fighter has no further pages; the selection just wraps between its two lines, -1 going to
    // 1 and 2 to 0.
    p->officer_page = 1;
    if (selection < 0) selection = 1;
    if (selection > 1) selection = 0;
    if (!gamer) return;
    const int k = p->fleet_slot - 1;
    const int pilot = gamer->fighter_pilot(k);
    const int copilot = gamer->fighter_copilot(k);
    if (pilot != ROSTER_NOBODY) {
        // Pilot value 253 selects roster entry 0, the one behind HUD_OFF_SELF; other values count
        // from the first pilot, so 3 is roster entry 12.
        const int index = pilot == 253 ? 0 : pilot + kFirstPilot;
        draw_person_name(index, x, y);
        // The line advances only when a pilot was drawn, so a co-pilot alone takes the top line,
        // while the portrait slots stay fixed at 0 and 1.
        y += row;
        if (portraits) draw_portrait(index, 0);
    }
    if (copilot != ROSTER_NOBODY) {
        draw_person_name(copilot + kFirstPilot, x, y);
        if (portraits) draw_portrait(copilot + kFirstPilot, 1);
    }
}

// The people aboard a shuttle or other craft (those in its cockpit), or the player's own person on foot.
std::vector<int> people_aboard(const ShipRecord* p)
{
    std::vector<int> people;
    if (p->on_foot) {
        if (p->crew_index >= 0 && p->crew_index < ROSTER_SIZE) people.push_back(p->crew_index);
        return people;
    }
    if (!gamer) return people;
    const bool shuttle = p->is_shuttle != 0;
    const int k = p->fleet_slot - (shuttle ? 17 : 33);
    const int seats = shuttle ? 20 : 4;
    for (int n = 0; n < seats; ++n) {
        const int index = shuttle ? gamer->shuttle_occupant(k, n) : gamer->oc_occupant(k, n);
        if (index == ROSTER_NOBODY) continue;
        // Being assigned to a seat isn't enough: the person's duty code must match this craft, 75
        // for fleet slot 17 or 91 for slot 33. People assigned but elsewhere are left out.
        if (crew_duty_code(crew_member_by_index(index)) == p->fleet_slot + 58) people.push_back(index);
    }
    return people;
}

void craft_people(ShipRecord* p, std::int8_t& selection, int x, int y, int row, bool portraits)
{
    const std::vector<int> people = people_aboard(p);
    const int n = static_cast<int>(people.size());
    // The last page and its last line; nobody aboard is one empty page with its first line selected.
    const int last_page = n > 0 ? (n - 1) / kLinesPerPage : 0;
    const int last_line = n > 0 ? n - kLinesPerPage * last_page - 1 : 0;
    std::int8_t& page = p->officer_page;
    // A negative page asks for the end of the list. The steps from here to the drawing bring page
    // and selection back into range, and both are written back to the player's record through the
    // references.
    if (page < 0) {
        page = static_cast<std::int8_t>(last_page);
        selection = static_cast<std::int8_t>(last_line);
    }
    // The list may have shrunk since the page was last shown, so a page that no longer exists
    // falls back to the start.
    if (last_page < page) page = selection = 0;
    // Stepping above the first line goes to the last line of the previous page, or from page 0
    // round to the end of the list.
    if (selection < 0) {
        if (page > 0) {
            --page;
            selection = kLinesPerPage - 1;
        } else {
            page = static_cast<std::int8_t>(last_page);
            selection = static_cast<std::int8_t>(last_line);
        }
    }
    if (page < last_page && selection > kLinesPerPage - 1) {
        ++page;
        selection = 0;
    } else if (page == last_page && selection > last_line) {
        // Past the last person the selection returns to the top of page 0.
        page = selection = 0;
    }
    for (int k = 0; k < kLinesPerPage; ++k) {
        const int entry = kLinesPerPage * page + k;
        if (entry >= n) break;
        draw_person_name(people[entry], x, y);
        y += row;
    }
    const int selected = kLinesPerPage * page + selection;
    // The bound matters when nobody is aboard: the selection is then 0 with n also 0, and
    // people[0] doesn't exist.
    if (portraits && selected < n) draw_portrait(people[selected], 0);
}

// The capital ship: the bridge posts, and a page of pilots when the class carries pilots.
void bridge_posts(ShipRecord* p, std::int8_t& selection, int x, int y, int& row, int condition, bool portraits)
{
    const std::vector<int>* pilots = asset_person_classes(player_asset_record());
    // Without pilot classes page 0 is the only one, and the wrapping below stays on it.
    const int last_page = pilots && !pilots->empty() ? 1 : 0;
    // The pages differ in length: nine posts on page 0, eight pilots on page 1.
    const auto last_of = [](int page) { return page == 1 ? kPilotLines - 1 : kLinesPerPage - 1; };
    std::int8_t& page = p->officer_page;
    if (page < 0) {
        page = static_cast<std::int8_t>(last_page);
        selection = static_cast<std::int8_t>(last_of(last_page));
    }
    if (last_page < page) page = selection = 0;
    if (selection < 0) {
        if (page == 1) {
            page = 0;
            selection = kLinesPerPage - 1;
        } else {
            page = static_cast<std::int8_t>(last_page);
            selection = static_cast<std::int8_t>(last_of(last_page));
        }
    }
    if (page == 1 && selection > kPilotLines - 1) {
        page = selection = 0;
    } else if (page == 0 && selection > kLinesPerPage - 1) {
        // Past the last post the first pilot is selected, or the first post again when there is no
        // pilot page.
        page = static_cast<std::int8_t>(last_page);
        selection = 0;
    }
    if (page == 0) {
        for (const OfficerPost& post : kPosts) {
            draw_officer_station(post.roster, message_text(post.label), x, y, condition);
            y += row;
        }
        // On this page the portrait also needs selection class 2; the pilot page has no such
        // condition.
        if (portraits && p->selection_class == 2) draw_portrait(kPosts[selection].roster, 0);
        return;
    }
    // Pilot lines stand slightly further apart. As row is a reference, the caller places its
    // selection box with the same wider spacing.
    row += scale_y(2);
    for (int k = 0; k < kPilotLines; ++k) {
        char name[64];
        draw_officer_station(kFirstPilot + k, roster_name(name, kFirstPilot + k), x, y, condition);
        y += row;
    }
    if (portraits) draw_portrait(selection + kFirstPilot, 0);
}

} // namespace

void draw_radar_filter_menu(int x, int y)
{
    const ShipRecord* p = player_object;
    if (!p) return;
    const int row = scale_y(12);
    const bool fleet = p->radar_mode == 3;
    // Both forms share one drawing loop; only the table and its length depend on the radar mode.
    const FilterLine* lines = fleet ? kFleetFilterLines : kFilterLines;
    const int count = fleet ? static_cast<int>(std::size(kFleetFilterLines)) : static_cast<int>(std::size(kFilterLines));
    for (int k = 0; k < count; ++k)
        draw_text(lines[k].text, x, y + k * row, 0, 0, (p->radar_filter & lines[k].bits) != 0 ? 111 : 68, false);
}

void draw_officer_status(int x0, int x1, int y0, int y1)
{
    ShipRecord* p = player_object;
    if (!p) return;
    int row = scale_y(12);
    // Centres a block of ten rows between y0 and y1: with 100, 300 and a row of 12 the text starts
    // at 140.
    const int y = (y0 + y1 - 10 * row) / 2;
    const int x = x0 + 1;
    // No commander record counts as an undamaged computer. The random threshold below lies between
    // 10 and 24: a condition under 10 blanks the lines at each draw, 24 or more at none, and 17 in
    // about 7 draws of 15.
    int condition = gamer ? system_condition(&gamer->systems[kTacticalComputer]) : 100;
    // A failing tactical computer blinks the lines out.
    if (condition < 10 + game_rand() % 15) condition = 0;
    const bool portraits = p->show_portraits != 0 && hud_info_timer == 0;
    // Held by reference, so the page routines' corrections to the selection persist in the
    // player's record.
    std::int8_t& selection = p->display_subpage[4];
    if (p->is_fighter)
        fighter_crew(p, selection, x, y, row, portraits);
    else if (p->is_shuttle || p->is_other_craft || p->on_foot)
        craft_people(p, selection, x, y, row, portraits);
    else
        bridge_posts(p, selection, x, y, row, condition, portraits);
    // Must follow the page routines, because they bring the selection into range and may widen
    // row. On a 480-line screen selection 2 puts the box between y0 + 31 and y0 + 43.
    const int ys = y0 + selection * row + scale_y(19);
    draw_box(x0, ys, x1 - 1, ys - scale_y(12), 7, false);
    // The noise covers the panel for each kind of craft, though only the capital ship's lines take
    // the condition.
    if (condition < 90) draw_static_noise(x0, y0, x1, y1);
}

void draw_officer_station(int index, const char* label, int x, int y, int condition)
{
    // Zero is how draw_officer_status signals a blanked moment, so neither label nor place is
    // drawn.
    if (condition == 0) return;
    CrewMember* person = crew_member_by_index(index);
    const bool present = person && person->is_present();
    // The label is bright for a person present and not gagged, and also for an empty roster entry,
    // whose place still reads ABSENT.
    draw_text(label, x, y, 0, 0, !person || (present && !gagged(person)) ? 15 : 8, false);
    int place = 0;
    unsigned flags = 0;
    if (present) {
        place = person->location();
        flags = person->flags();
    }
    // A damaged computer misplaces people now and then, the worse the further.
    if (condition < 90 && condition < game_rand() % 100) {
        // One random number gives both direction and distance. At condition 60 the shift happens
        // in about 39 draws of 100 and spread is 11, so the code moves by up to 10 either way.
        // That can change the number after "FC" or land in another range altogether.
        const int r = game_rand();
        const int spread = (100 - condition) / 4 + 1;
        place += (r & 1) ? r % spread : -(r % spread);
    }
    const int tx = x + 85;
    if (!present) {
        draw_text("ABSENT", tx, y, 0, 0, 8, false);
        return;
    }
    // The order sets the priority when several flags are set: dead hides cloning, and cloning
    // hides suspended. Any of them replaces the location.
    const char* state = flags & CREW_DEAD ? "HUD_DEAD"
                        : flags & CREW_CLONING ? "HUD_CLONING"
                        : flags & CREW_CLONING_SUSPENDED ? "HUD_SUSPENDED"
                                                       : nullptr;
    if (state) {
        draw_text(message_text(state), tx, y, 0, 0, 8, false);
        return;
    }
    // A code outside the table's ranges, including one shifted there by damage, keeps this
    // default. The loop runs to the end, so if ranges overlapped the later entry would win.
    const Whereabouts* where = &kInTransit;
    for (const Whereabouts& w : kWhereabouts)
        if (place >= w.first && place <= w.last) where = &w;
    if (where->numbered) {
        char text[16];
        // The number comes from the possibly shifted place, but stays within the matched range, at
        // most 16 for the ranges listed.
        std::snprintf(text, sizeof text, "%s%d", where->text, place - where->first + 1);
        draw_text(text, tx, y, 0, 0, where->colour, false);
    } else {
        draw_text(message_text(where->text), tx, y, 0, 0, where->colour, false);
    }
}
