// The support craft page of the display panel.
#include "hud/support_craft_page.h"

#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/game_calendar.h"
#include "core/game_random.h"
#include "core/integer_math.h"
#include "crew/craft_readiness.h"
#include "crew/craft_records.h"
#include "crew/craft_status.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/launch_control.h"
#include "crew/ship_system.h"
#include "data/asset_classes.h"
#include "data/language_texts.h"
#include "hud/craft_states.h"
#include "hud/g2d.h"
#include "hud/view_state.h"
#include "world/fleet_records.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr int kTacticalComputer = 12;
constexpr int kNone = 99; // a shuttle carries no other craft or drone

// Scales a length laid out for a 480-line screen: 12 becomes 24 at a height of 960.
int scale_y(int v)
{
    return muldiv_float(static_cast<float>(v), static_cast<float>(screen_height), 480.0f);
}

// The fighters' mission profiles; any other profile reads as the default.
constexpr const char* kProfileKeys[] = {
    "HUD_STRIKE", "HUD_INTERCEPT", "HUD_PATROL", "HUD_SAD",  "HUD_SEAD",
    "HUD_ESCORT", "HUD_CAP",       "HUD_INTERCEPT2", "HUD_SAD2", "HUD_ESCORT2",
};

const char* profile_text(int mission)
{
    return message_text(mission >= 0 && mission < static_cast<int>(std::size(kProfileKeys)) ? kProfileKeys[mission]
                                                                                            : "HUD_DEF");
}

// The state line's word and colour by the craft block's state (a ready craft without anyone aboard is
// unmanned).
struct StateLine {
    int state;
    const char* key;
    int colour;
};
constexpr StateLine kStateLines[] = {
    {0, "HUD_NOT_SCHED", 95},    {1, "HUD_OPERATIONAL", 95}, {2, "HUD_DAMAGED", 95},
    {3, "HUD_DESTROYED", 79},    {5, "HUD_SUSPENDED", 95},   {7, "HUD_READYING", 95},
    {8, "HUD_ENGINEERING", 111}, {9, "HUD_OFFLINE", 95},     {10, "HUD_DEPLOYED", 95},
};
// Used when no table entry matches. Its own state of -1 is not compared with anything.
constexpr StateLine kOtherState{-1, "HUD_STOLEN", 95};

// The clock part (hh:mm) of a game minute; the colon blinks with the HUD's pulse.
std::string readiness_clock(int minute)
{
    const char* text = minutes_to_date_time_text(minute);
    // The clock starts after the first 11 characters; a shorter text gives an empty clock instead
    // of a read past its end.
    std::string clock = std::strlen(text) > 11 ? std::string(text + 11) : std::string();
    if (hud_pulse)
        for (char& c : clock)
            if (c == ':') c = ' ';
    return clock;
}

// Percent of a hold in use; a class without a hold has none in use.
int cargo_used(int space, const AssetClass* craft_class)
{
    const int capacity = asset_cargo_capacity(craft_class);
    // The free share is truncated, so the used share rounds up: 20 free of 30 gives 100 - 66 = 34.
    return capacity > 0 ? 100 - space * 100 / capacity : 0;
}

// Craft numbers are stored from 0 and shown from 1, so 2 with state "X" reads "3 (X)".
std::string carried_text(int number, const char* state)
{
    if (number == kNone) return message_text("HUD_NONE");
    char text[96];
    std::snprintf(text, sizeof text, "%d (%s)", number + 1, state);
    return text;
}

// What the page shows of one craft.
struct CraftView {
    const char* prefix = ""; // "FC", "SC", "OC"
    int k = 0;           // index in its kind
    // Index into fleet_records and craft_pilot_counts, which hold the three kinds in one sequence:
    // fighters from 1, shuttles from 17, other craft from 33.
    int place = 0;       // fleet place
    const char* class_name = "";
    int state = 0, charge = 0, readiness = 0;
    std::string mission;
    bool fighter = false;
    std::string pilot, copilot;           // fighter
    int crew = 0, cargo = 0;              // shuttle and other craft
    bool shuttle = false;
    std::string carried_oc, carried_drone; // shuttle
};

std::string pilot_name(int slot)
{
    if (slot == ROSTER_NOBODY) return "---";
    char name[64];
    // Slot 253 maps to roster index 0 and other slots are moved up by 9, so slot 3 asks for index
    // 12. The nobody slot has to be caught before this.
    return roster_name(name, slot == 253 ? 0 : slot + 9);
}

CraftView fighter_view(int k)
{
    CraftView v;
    v.prefix = "FC";
    v.k = k;
    v.place = k + 1;
    v.class_name = fc_class_name(k);
    const FighterRecord& f = gamer->fighters[k];
    v.state = f.state;
    v.charge = f.charge;
    v.readiness = gamer->fighter_readiness(k);
    v.mission = profile_text(f.mission);
    v.fighter = true;
    v.pilot = pilot_name(gamer->assigned_fighter_pilot(k));
    v.copilot = pilot_name(gamer->assigned_fighter_copilot(k));
    return v;
}

CraftView shuttle_view(int k, const AssetClass* ship_class)
{
    CraftView v;
    v.prefix = "SC";
    v.k = k;
    v.place = k + 17;
    v.class_name = sc_class_name(k);
    const ShuttleRecord& s = gamer->shuttles[k];
    v.state = s.state;
    v.charge = s.charge;
    v.readiness = gamer->shuttle_readiness(k);
    v.mission = Gamer::shuttle_order_name(s.order);
    v.shuttle = true;
    // The state argument is evaluated before carried_text can test for kNone, so the call has to
    // be guarded here as well.
    v.carried_oc = carried_text(s.carried_oc, s.carried_oc == kNone ? "" : support_craft_state_text(s.carried_oc));
    v.carried_drone = carried_text(
        s.carried_drone,
        s.carried_drone < CRAFT_RECORD_COUNT ? gamer->drones[s.carried_drone].craft_state_name() : "");
    v.cargo = cargo_used(gamer->shuttle_cargo_space(k), asset_sc_class(ship_class, k));
    // An occupant counts only when the duty code is this shuttle's own, k + 75: 75 for the first
    // shuttle, 77 for the third.
    for (int n = 0; n < 20; ++n)
        if (crew_duty_code(crew_member_by_index(gamer->shuttle_occupant(k, n))) == k + 75) ++v.crew;
    return v;
}

CraftView other_view(int k, const AssetClass* ship_class, int shuttles)
{
    CraftView v;
    v.prefix = "OC";
    v.k = k;
    v.place = k + 33;
    v.class_name = oc_class_name(k);
    const OtherCraftRecord& c = gamer->other_craft[k];
    v.state = c.state;
    v.charge = c.charge;
    v.readiness = gamer->oc_readiness(k);
    v.mission = gamer->oc_status_text(k);
    // A loaded craft's status text is replaced by the shuttle carrying it, found by searching the
    // shuttles' carried_oc. The first match wins, and "AVAILABLE" stays when none of them names
    // this craft.
    if (v.mission.find("LOADED ON ") != std::string::npos) {
        v.mission = "AVAILABLE";
        // Bounded by the class's shuttle count as well as by the record's array.
        for (int s = 0; s < shuttles && s < CRAFT_RECORD_COUNT; ++s) {
            if (gamer->shuttles[s].carried_oc != k) continue;
            char text[32];
            std::snprintf(text, sizeof text, "ABOARD SC-%d", s + 1);
            v.mission = text;
            break;
        }
    }
    v.cargo = cargo_used(gamer->oc_cargo_space(k), asset_oc_class(ship_class, k));
    // Unlike the shuttle count, this takes each filled slot whatever the occupant's duty.
    for (int n = 0; n < 4; ++n)
        if (gamer->oc_occupant(k, n) != ROSTER_NOBODY) ++v.crew;
    return v;
}

// Takes word and colour from the table, then lets two cases override it: a ready craft is worded
// by whether it has a pilot, and one being readied or in engineering gets a clock appended.
void draw_state_line(const CraftView& v, int xc, int y)
{
    const StateLine* line = &kOtherState;
    for (const StateLine& l : kStateLines)
        if (l.state == v.state) line = &l;
    std::string text = message_text(line->key);
    int colour = line->colour;
    if (v.state == CRAFT_READY) {
        const bool manned = craft_pilot_counts[v.place] != 0;
        text = message_text(manned ? "HUD_READY" : "HUD_UNMANNED");
        colour = manned ? 10 : 96;
    } else if (v.state == CRAFT_READYING || v.state == CRAFT_ENGINEERING) {
        char buffer[96];
        // Padding the clock to five characters keeps the line's length when the clock is empty.
        std::snprintf(buffer, sizeof buffer, "%s %5s", text.c_str(), readiness_clock(v.readiness).c_str());
        text = buffer;
    }
    draw_text(text.c_str(), xc, y, kTextHCentre, 0, colour, false);
}

} // namespace

// Checks run from general to particular: no ship, no craft in the class, computer too damaged,
// wrong view, no record for the selection. What passes them is gathered into a CraftView and drawn
// from top to bottom.
void draw_support_craft_list(int x0, int x1, int y0, int y1)
{
    ShipRecord* p = player_object;
    if (!p) return;
    const AssetClass* ship_class = player_asset_record();
    const int nf = asset_fc_count(ship_class), ns = asset_sc_count(ship_class), no = asset_oc_count(ship_class);
    const int xc = (x0 + x1) / 2;
    const int row = scale_y(12);
    if (nf == 0 && ns == 0 && no == 0) {
        draw_text("NO SUPPORT CRAFT", xc, (y0 + y1) / 2, kPlaceCentred, 1, 4, false);
        return;
    }
    // Without a gamer the computer counts as undamaged.
    const int condition = gamer ? system_condition(&gamer->systems[kTacticalComputer]) : 100;
    // The limit is redrawn at each call, from 10 to 24 for a non-negative draw, so a damaged
    // computer makes the page flicker: condition 17 shows it for remainders 0 to 7 and hides it
    // for 8 to 14. The draw comes before the view test, so it advances the generator even when the
    // page is not shown; swapping the two would change the sequence for other users.
    if (condition < 10 + game_rand() % 15) return;
    // The view functions below use gamer without testing it.
    if (view_mode != VIEW_COMMAND_CRAFT || !gamer) return;
    const int total = nf + ns + no;
    // A reference into the ship's record, so the wrapped value is kept for the next call. With
    // five craft, 5 becomes 0 and -1 becomes 4.
    std::int8_t& selection = p->display_subpage[5];
    if (selection >= total) selection = 0;
    if (selection < 0) selection = static_cast<std::int8_t>(total - 1);
    // The class may list more craft than the record keeps blocks for; those have nothing to show.
    const int s = selection;
    // The selection runs through fighters, shuttles and other craft in turn, so each kind's start
    // is subtracted before the limit is checked. With 4 fighters and 3 shuttles, selection 5 is
    // shuttle index 1 and selection 7 is other craft index 0.
    if ((s < nf && s >= CRAFT_RECORD_COUNT) || (s >= nf && s < nf + ns && s - nf >= CRAFT_RECORD_COUNT) ||
        (s >= nf + ns && s - nf - ns >= CRAFT_RECORD_COUNT))
        return;
    const CraftView v = s < nf        ? fighter_view(s)
                        : s < nf + ns ? shuttle_view(s - nf, ship_class)
                                      : other_view(s - nf - ns, ship_class, ns);

    char title[96];
    std::snprintf(title, sizeof title, "%s-%d (%s)", v.prefix, v.k + 1, v.class_name);
    draw_text(title, xc, y0 + 1, kTextHCentre, 0, 4, false);
    draw_state_line(v, xc, y0 + 16);
    // A lost craft shows only its title and state.
    if (v.state == CRAFT_LOST) return;

    const int condition_of_craft = craft_system_condition(&fleet_records[v.place]);
    const int damage = 100 - condition_of_craft;
    // The colour follows the condition, not the damage printed: condition 80 prints 20% in colour
    // 95, and below 15 the colour is 79.
    const int damage_colour = condition_of_craft >= 90 ? 99 : condition_of_craft >= 15 ? 95 : 79;
    // The column between labels and values lies at 8/20 of the width: 180 for a panel from 100 to
    // 300. Multiplying first keeps the integer division from losing the fraction.
    const int xl = x0 + 8 * (x1 - x0) / 20;
    int y = y0 + 38;
    // Captures y by reference and moves it down one row per call, so the order of the calls below
    // is the order on the page.
    const auto line = [&](const char* key, const std::string& value, int colour) {
        draw_text(message_text(key), xl, y, kTextRight, 0, 2, false);
        draw_text(value.c_str(), xl + 2, y, 0, 0, colour, false);
        y += row;
    };
    const auto percent = [](int value) { return std::to_string(value) + "%"; };
    line("HUD_CHARGE", percent(v.charge), 2);
    line("HUD_DAMAGE", percent(damage), damage_colour);
    line("HUD_MISSION", v.mission, 2);
    if (v.fighter) {
        line("HUD_PILOT", v.pilot, 2);
        line("HUD_COPILOT", v.copilot, 2);
        return;
    }
    line("HUD_CREW", std::to_string(v.crew), 2);
    line("HUD_CARGO", percent(v.cargo), 2);
    if (v.shuttle) {
        line("HUD_ATV", v.carried_oc, 2);
        line("HUD_DRONE", v.carried_drone, 2);
    }
}
