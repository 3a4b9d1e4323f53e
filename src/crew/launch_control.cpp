// Fighter launch control: readying and charging in the bays, the launch and docking checks with their
// refusal texts, rearming, losses and the evacuation pods; and the count of who is aboard each craft.
#include "crew/launch_control.h"
#include "crew/craft_rooms.h"
#include "crew/craft_records.h"
#include "crew/crew_classes.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "crew/ship_system.h"
#include "core/game_random.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"
#include "data/loadout_defs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// Place 0 gathers everyone who is at no craft; fighter k is place 1 + k, shuttle k 17 + k and
// other craft k 33 + k. The highest index the helpers below produce is 48.
// count_pilots_aboard_craft rebuilds the whole array, so between its calls the figures are as old
// as the last count.
std::int32_t craft_pilot_counts[CRAFT_PLACE_COUNT] = {};

using namespace craft_rooms;

namespace {

constexpr int COMMANDER = 0;
constexpr int COMBAT_OFFICER = 5;
constexpr int TACTICAL_OFFICER = 8;
// Unlike the three numbers above, which are crew member indexes, this is a seat value: it is what
// fighter_pilot returns and crew_pilot accepts, next to the ordinary pilots 0 to 7.
constexpr int PILOT_COMMANDER = 253;
constexpr int NOBODY = 255;
constexpr int FIRST_FLIGHT_ENGINEER = 37;
constexpr int FLIGHT_ENGINEERS = 20;

constexpr int FLIGHT_DECK_ROOM = 32;
// Bay b is room 33 + b and the cockpit of fighter k is room 59 + k. A bay and its fighter are
// numbered apart, since a docking fighter may take any free bay.
constexpr int FIRST_BAY_ROOM = 33;
constexpr int FIRST_COCKPIT = 59;
constexpr int CHARGER_1 = 32;
constexpr int CHARGER_2 = 33;
constexpr int FIRST_BAY_SYSTEM = 34;
constexpr int FLIGHT_DECK_SYSTEM = 55;
constexpr int CONSUMER_LAUNCH_CONTROL = 14;
constexpr int ITEM_CHARGE = 71;
constexpr int FIGHTER_HULL = 15;

// Apart from CODE_SEARCHING, which is compared as it stands, these are bases to which a craft
// number is added: an engineer readying fighter 3 has location 796. The pod codes end where the
// readying codes begin, so a pod number of 16 would read as readying fighter 0.
constexpr int CODE_PILOT = 745;
constexpr int CODE_POD = 777;
constexpr int CODE_READYING = 793;
constexpr int CODE_SEARCHING = 858;
constexpr int CODE_SHUTTLE_CREW = 842;
constexpr int CODE_OC_CREW = 883;

constexpr int REPORT_LAUNCHED = 201;
constexpr int REPORT_DOCKED = 203;
constexpr int REPORT_EJECTED = 204;
constexpr int REPORT_POD_RECOVERED = 205;
constexpr int REPORT_FIGHTER_LOST = 207;
constexpr int REPORT_READYING = 274;
constexpr int REPORT_READY = 275;
constexpr int REPORT_ENGINEERING = 276;
constexpr int REPORT_OFFLINE = 277;
constexpr int REPORT_NO_ENGINEERS_OFF_DUTY = 293;

// One buffer shared by all launch refusals. The pointer handed out stays valid, but the next
// refusal overwrites its text, so a caller who wants to keep the words must copy them.
char launch_text[64] = {};

bool valid_craft(int k)
{
    return k >= 0 && k < CRAFT_RECORD_COUNT;
}

bool destroyed(int system)
{
    return system_is_destroyed(&gamer->systems[system]);
}

bool launch_control_powered()
{
    return ship_system_status(CONSUMER_LAUNCH_CONTROL) != 0;
}

// The clamp keeps loops over bays and fighters within the record count, whatever the ship's class
// data says.
int fighter_count()
{
    return std::clamp(asset_fc_count(gamer->ship_asset()), 0, CRAFT_RECORD_COUNT);
}

bool fit(const CrewMember* p)
{
    return p->fatigue < 26 && p->life > 74;
}

// Stricter than fit on both counts, so whoever passes this also passes fit. The gap stops an
// engineer sent off duty at fatigue 26 from being called back before it has fallen to 15.
bool rested(const CrewMember* p)
{
    return p->fatigue < 16 && p->life > 84;
}

// Flight engineer post e, or null for an empty post or one nobody holds aboard.
CrewMember* engineer(int e)
{
    CrewMember* p = crew_member_by_index(FIRST_FLIGHT_ENGINEER + e);
    return p && p->is_aboard() ? p : nullptr;
}

bool readying(const CrewMember* p)
{
    return p->location() >= CODE_READYING && p->location() < CODE_READYING + CRAFT_RECORD_COUNT;
}

// The engineers readying fighter k, in post order, as posts.
std::vector<int> readiers(int k)
{
    // These are posts from 0 to 19, not crew member indexes; post 3 is crew member 40.
    std::vector<int> posts;
    for (int e = 0; e < FLIGHT_ENGINEERS; ++e)
        if (const CrewMember* p = engineer(e); p && p->location() == CODE_READYING + k) posts.push_back(e);
    return posts;
}

// Everyone readying fighter k goes on station.
void release_readiers(int k)
{
    // readiers returns a finished list, so changing locations here cannot upset the walk, and each
    // post in it was just found to be held, so engineer is not null.
    for (int e : readiers(k)) engineer(e)->set_location(LOCATION_ON_STATION);
}

// A flight engineer post drawn at random; a draw of 20 names nobody and is drawn again.
int draw_engineer()
{
    int e;
    do e = static_cast<int>(random_float(FLIGHT_ENGINEERS));
    while (e >= FLIGHT_ENGINEERS);
    return e;
}

// Draws posts until one passes the test; the caller knows one does.
template <class F> int draw_engineer_where(F test)
{
    // With no match this would loop forever, so each call must follow an any_engineer check with
    // the same test, and nothing may change in between.
    for (;;) {
        const int e = draw_engineer();
        if (CrewMember* p = engineer(e); p && test(p)) return e;
    }
}

template <class F> bool any_engineer(F test)
{
    for (int e = 0; e < FLIGHT_ENGINEERS; ++e)
        if (CrewMember* p = engineer(e); p && test(p)) return true;
    return false;
}

// The bay holding fighter k, -1 none.
int bay_of(int k)
{
    // Searches by content because the bay number need not equal the fighter number. All records
    // are searched, not just fighter_count of them.
    for (int b = 0; b < CRAFT_RECORD_COUNT; ++b)
        if (gamer->bay_fighter[b] == k) return b;
    return -1;
}

// The bay a docking fighter takes: the free bay with the best bay and charger, else the free bay with
// the best bay system; -1 none.
int choose_bay()
{
    const int bays = fighter_count();
    int best = -1, best_value = -1;
    for (int b = 0; b < bays; ++b) {
        // The pair is scored by its average: a bay at 80 with a charger at 60 gives 70, and loses
        // to a bay at 75 with a charger at 75.
        const int charger = b < 2 ? CHARGER_1 : CHARGER_2;
        if (gamer->bay_fighter[b] != NOBODY || destroyed(FIRST_BAY_SYSTEM + b) || destroyed(charger)) continue;
        const int value =
            (system_condition(&gamer->systems[FIRST_BAY_SYSTEM + b]) + system_condition(&gamer->systems[charger])) / 2;
        // Strictly greater, so among equals the lowest numbered bay wins.
        if (value > best_value) {
            best = b;
            best_value = value;
        }
    }
    if (best >= 0) return best;
    // Reached only when the first pass found nothing, so best_value is still -1. This pass accepts
    // bays whose charger is destroyed and scores the bay system alone.
    for (int b = 0; b < bays; ++b) {
        if (gamer->bay_fighter[b] != NOBODY || destroyed(FIRST_BAY_SYSTEM + b)) continue;
        const int value = system_condition(&gamer->systems[FIRST_BAY_SYSTEM + b]);
        if (value > best_value) {
            best = b;
            best_value = value;
        }
    }
    return best;
}

// The fighter takes the bay: the bay and the cockpit neighbours, its systems in the bay room.
void stow_fighter(int k, int b)
{
    // Overwrites whatever the bay held, so b must come from choose_bay, which offers free bays
    // only.
    gamer->bay_fighter[b] = static_cast<std::uint8_t>(k);
    join_rooms(FIRST_BAY_ROOM + b, FIRST_COCKPIT + k);
    attach_systems(FIRST_BAY_ROOM + b, gamer->fighters[k].systems);
}

// The bay holding fighter k is emptied, the bay and the cockpit no longer neighbours.
void unstow_fighter(int k)
{
    // Looked up before the entry is cleared, since bay_of could not find it afterwards. A fighter
    // in no bay is left as it is.
    const int b = bay_of(k);
    if (b < 0) return;
    gamer->bay_fighter[b] = NOBODY;
    part_rooms(FIRST_BAY_ROOM + b, FIRST_COCKPIT + k);
    detach_systems(FIRST_BAY_ROOM + b, gamer->fighters[k].systems);
}

bool any_system_in_state(const FighterRecord& f, int state)
{
    return std::any_of(std::begin(f.systems), std::end(f.systems),
                       [state](const ShipSystem& s) { return s.state == state; });
}

bool uses_charger_1(int k)
{
    return k % 4 == 0 || k % 4 == 1; // 0, 1, 4, 5, 8, 9, 12, 13
}

// The room id (59..106) of a craft place's cabin to its entry in the counts, 0 for any other room.
int cabin_place(int room, bool pilot)
{
    // Subtracting 58 turns the three runs of rooms into places: 59 to 74 become 1 to 16, 75 to 90
    // become 17 to 32, and 91 to 106 become 33 to 48. A cockpit counts for pilots only; the other
    // cabins count for anyone.
    if (room >= FIRST_COCKPIT && room < FIRST_COCKPIT + 16) return pilot ? room - 58 : 0;
    if (room >= 75 && room < 107) return room - 58;
    return 0;
}

// The counterpart of cabin_place for location codes. Both must give the same number for the same
// craft, because a person is counted only where they agree: code 746 and room 60 both give place 2
// for a pilot.
int code_place(int code, bool pilot)
{
    if (code >= CODE_PILOT && code < CODE_PILOT + 16) return pilot ? code - CODE_PILOT + 1 : 0;
    if (code >= CODE_SHUTTLE_CREW && code < CODE_SHUTTLE_CREW + 16) return code - CODE_SHUTTLE_CREW + 17;
    if (code >= CODE_OC_CREW && code < CODE_OC_CREW + 16) return code - CODE_OC_CREW + 33;
    return 0;
}

} // namespace

bool Gamer::hostile_aboard_fighter(int k)
{
    ShipLocation* room = valid_craft(k) ? room_at(FIRST_COCKPIT + k) : nullptr;
    if (!room) return false;
    for (CrewMember* person : room->people)
        if (person->flags() & CREW_HOSTILE) return true;
    return false;
}

// The nth engineer post readying fighter k, counting from 0 in post order. NOBODY when there are
// fewer, so asking for n = 0 tells whether anyone is at work on it.
int Gamer::fighter_ready_crew(int k, int n)
{
    if (!valid_craft(k) || n < 0) return NOBODY;
    const std::vector<int> posts = readiers(k);
    return n < static_cast<int>(posts.size()) ? posts[n] : NOBODY;
}

// Null means the fighter has launched; any other result is a refusal. The checks run from the
// fighter's own state to its pilot, bay, flight deck, power and charge, and the first failure
// decides the text. The launch itself starts only once all have passed, though a refusal over the
// charger or the charge does alter the fighter.
const char* Gamer::launch_fighter(int k)
{
    if (!valid_craft(k)) return launch_text;
    FighterRecord& f = fighters[k];
    auto refuse = [k](const char* what) {
        std::snprintf(launch_text, sizeof launch_text, "FC %d %s", k + 1, what);
        return launch_text;
    };
    auto refuse_whole = [](const char* text) {
        std::snprintf(launch_text, sizeof launch_text, "%s", text);
        return launch_text;
    };
    switch (f.state) {
    case CRAFT_READY:
        break;
    case CRAFT_READYING:
        return refuse("IS STILL READYING");
    case CRAFT_DEPLOYED:
        return refuse("IS ALREADY DEPLOYED");
    case CRAFT_LOST:
    case CRAFT_EJECTED:
        return refuse("IS DESTROYED");
    case CRAFT_ENGINEERING:
        return refuse("IS UNDER REPAIR");
    case CRAFT_OFFLINE:
        return refuse("IS OFFLINE");
    default:
        return launch_text; // refused, the last text kept
    }
    // A hostile in the cockpit will do in place of an assigned pilot.
    if (assigned_fighter_pilot(k) == NOBODY && !hostile_aboard_fighter(k)) return refuse("IS MISSING PILOT(S)");
    if (destroyed(FIRST_BAY_SYSTEM + k)) {
        std::snprintf(launch_text, sizeof launch_text, "FC BAY %d IS BADLY DAMAGED", k + 1);
        return launch_text;
    }
    if (destroyed(FLIGHT_DECK_SYSTEM)) return refuse_whole("FLIGHT DECK IS BADLY DAMAGED");
    if (!launch_control_powered()) return refuse_whole("LAUNCH CONTROL NEEDS POWER");
    if (((k == 0 || k == 1) && destroyed(CHARGER_1)) || ((k == 2 || k == 3) && destroyed(CHARGER_2))) {
        // An attempt with the charger gone costs the fighter at least 5 charge, stopping at 0, and
        // hands back the last text kept.
        f.charge = static_cast<std::int16_t>(std::max(0, f.charge - static_cast<int>(random_float(16) + 5)));
        return launch_text;
    }
    if (f.charge < 10) {
        // Taking it offline hands it to fighter_minute_step, which tries to ready it again.
        f.state = CRAFT_OFFLINE;
        return refuse("FC REACTOR POWER LESS THAN 10");
    }

    // The engineers are freed first, and the fighter leaves its bay before it is marked deployed.
    release_readiers(k);
    unstow_fighter(k);
    f.state = CRAFT_DEPLOYED;
    if (ShipLocation* cockpit = room_at(FIRST_COCKPIT + k)) {
        // Those still searching the cockpit are put out into the bay room. They are gathered first
        // so that moving them cannot disturb the list being walked.
        std::vector<CrewMember*> searching;
        for (CrewMember* person : cockpit->people)
            if (person->location() == CODE_SEARCHING) searching.push_back(person);
        for (CrewMember* person : searching) move_person(person, FIRST_BAY_ROOM + k);
    }
    const int pilot = assigned_fighter_pilot(k);
    const int copilot = assigned_fighter_copilot(k);
    for (int seat : {pilot, copilot})
        if (CrewMember* person = seat == NOBODY ? nullptr : crew_pilot(seat))
            if (auto* flyer = dynamic_cast<Pilot*>(person)) ++flyer->sorties;
    // Reported only when both seats are assigned; a launch with one seat empty succeeds silently.
    if (pilot != NOBODY && copilot != NOBODY) report_on_station(TACTICAL_OFFICER, REPORT_LAUNCHED);
    return nullptr;
}

// Null means docked. Nothing is changed until a bay is found; then the fighter must be stowed
// before it is readied, as readying replaces its deployed state and may send engineers to it at
// once.
const char* Gamer::recover_fighter(int k)
{
    if (destroyed(FLIGHT_DECK_SYSTEM)) return "FLIGHT DECK IS BADLY DAMAGED";
    if (!launch_control_powered()) return "LAUNCH CONTROL NEEDS POWER";
    const int b = valid_craft(k) ? choose_bay() : -1;
    if (b < 0) return "NO INTERCEPTOR BAYS ARE AVAILABLE";
    stow_fighter(k, b);
    report_on_station(TACTICAL_OFFICER, REPORT_DOCKED);
    ready_fighter(k);
    if (fighter_pilot(k) == PILOT_COMMANDER)
        if (CrewMember* commander = crew_member(COMMANDER)) commander->set_location(LOCATION_ON_STATION);
    return nullptr;
}

// More than a query: the fighter is stowed in the bay that is returned. Flight deck and power are
// not checked and no readying begins. On -1 nothing has changed.
int Gamer::best_free_fighter_bay(int k)
{
    const int b = valid_craft(k) ? choose_bay() : -1;
    if (b >= 0) stow_fighter(k, b);
    return b;
}

// The first match decides: a repair in progress outranks destroyed systems or a charge below 10,
// and those outrank the minutes. With none of them, zero or fewer minutes make the fighter ready
// at once.
void FighterRecord::begin_readying(int minutes)
{
    const std::int16_t before = state;
    int report;
    if (std::any_of(std::begin(systems), std::end(systems),
                    [](const ShipSystem& s) { return s.state == SYSTEM_UNDER_REPAIR; })) {
        state = CRAFT_ENGINEERING;
        report = REPORT_ENGINEERING;
    } else if (system_is_destroyed(&systems[6]) || system_is_destroyed(&systems[7]) ||
               system_is_destroyed(&systems[9]) || system_is_destroyed(&systems[15]) || charge < 10) {
        state = CRAFT_OFFLINE;
        report = REPORT_OFFLINE;
    } else if (minutes > 0) {
        state = CRAFT_READYING;
        ready_minutes = static_cast<std::int16_t>(minutes);
        report = REPORT_READYING;
    } else {
        state = CRAFT_READY;
        report = REPORT_READY;
    }
    // A fighter that ends in the state it began in reports nothing, so repeated calls do not
    // repeat the message.
    if (gamer && state != before) gamer->report_once(COMBAT_OFFICER, report);
}

void Gamer::ready_fighter(int k)
{
    if (!valid_craft(k)) return;
    const CrewMember* combat = crew_member(COMBAT_OFFICER);
    const bool at_post = combat && combat->is_aboard() && combat->location() == LOCATION_ON_STATION;
    // 15 minutes with the combat officer at the post, at least 25 without.
    const int minutes = at_post ? 15 : 15 + static_cast<int>(random_float(11) + 10);
    fighters[k].begin_readying(minutes);
    // Must follow begin_readying, since engineers are sent only to fighters already in the
    // readying state. An officer with ability 49, or away from the post, sends nobody.
    if (combat && combat->location() == LOCATION_ON_STATION && combat->ability >= 50) dispatch_flight_engineers();
    // Whoever was already at work counts as well; with no engineer at all the fighter cannot stay
    // readying.
    if (fighters[k].state == CRAFT_READYING && fighter_ready_crew(k, 0) == NOBODY) fighters[k].state = CRAFT_OFFLINE;
}

// Shares out the flight engineers in steps that build on each other: free those at fighters not
// readying, bring readying fighters up to two, swap out the tired, send the unfit off duty, then
// fill up the working strength. At each step fit engineers on station are used before rested ones
// are called from off duty.
void Gamer::dispatch_flight_engineers()
{
    auto on_duty_fit = [](const CrewMember* p) { return p->location() == LOCATION_ON_STATION && fit(p); };
    auto off_rested = [](const CrewMember* p) { return p->location() == LOCATION_OFF_DUTY && rested(p); };
    auto tired_readier = [](const CrewMember* p) { return readying(p) && !fit(p); };

    if (!any_engineer([](const CrewMember* p) { return p->location() == LOCATION_OFF_DUTY; }))
        report_once(COMBAT_OFFICER, REPORT_NO_ENGINEERS_OFF_DUTY);

    for (int k = 0; k < fighter_count(); ++k) {
        const int state = fighters[k].state;
        if (state == CRAFT_READY || state == CRAFT_ENGINEERING || state == CRAFT_OFFLINE) {
            const std::vector<int> posts = readiers(k);
            for (int i = std::min<int>(static_cast<int>(posts.size()), 2) - 1; i >= 0; --i) {
                CrewMember* p = engineer(posts[i]);
                p->set_location(fit(p) ? LOCATION_ON_STATION : LOCATION_OFF_DUTY);
            }
        } else if (state == CRAFT_READYING) {
            // The plus signs turn the two lambdas into plain function pointers, giving them one
            // type so that they can share the list. Each draw may miss, and the loop draws again
            // until there are two or the source is empty.
            for (auto source : {+on_duty_fit, +off_rested})
                while (readiers(k).size() < 2 && any_engineer(source))
                    if (CrewMember* p = engineer(draw_engineer()); p && source(p)) p->set_location(CODE_READYING + k);
        }
    }

    for (auto source : {+on_duty_fit, +off_rested}) {
        // Ends because each swap removes one tired readier and the replacement is fit, so can
        // never be picked as tired.
        while (any_engineer(tired_readier) && any_engineer(source)) {
            CrewMember* tired = engineer(draw_engineer_where(tired_readier));
            CrewMember* fresh = engineer(draw_engineer_where(source));
            // The fresh engineer takes over the fighter's code before it is overwritten on the
            // next line.
            fresh->set_location(tired->location());
            tired->set_location(LOCATION_OFF_DUTY);
        }
    }

    // After the swaps, so that what remains here are unfit engineers who are at no fighter.
    for (int e = 0; e < FLIGHT_ENGINEERS; ++e)
        if (CrewMember* p = engineer(e); p && p->location() == LOCATION_ON_STATION && !fit(p))
            p->set_location(LOCATION_OFF_DUTY);

    auto working = [&]() {
        int n = 0;
        // Readiers count even when tired, if no replacement was found for them above.
        for (int e = 0; e < FLIGHT_ENGINEERS; ++e)
            if (const CrewMember* p = engineer(e); p && (on_duty_fit(p) || readying(p))) ++n;
        return n;
    };
    // Aims for ten at work, but stops early when no rested engineer is left off duty.
    while (working() < 10 && any_engineer(off_rested))
        engineer(draw_engineer_where(off_rested))->set_location(LOCATION_ON_STATION);
}

// Moves one fighter on by the given minutes. Readying ends in ready, engineering or offline; a
// finished repair and a working charger both lead back through ready_fighter.
void Gamer::fighter_minute_step(int k, int minutes)
{
    if (!valid_craft(k)) return;
    FighterRecord& f = fighters[k];
    switch (f.state) {
    case CRAFT_READYING: {
        // More than two engineers bring no further speed.
        const int crew = static_cast<int>(std::min<std::size_t>(readiers(k).size(), 2));
        if (crew == 0) {
            f.state = CRAFT_OFFLINE;
            return;
        }
        bool charged = false;
        if (!destroyed(uses_charger_1(k) ? CHARGER_1 : CHARGER_2) && item_count(ITEM_CHARGE) > 0) {
            const int reactor = system_condition(&f.systems[6]);
            if (f.charge < reactor) {
                // A step adds up to 10 charge, one charge item each. It may overshoot the
                // reactor's condition: with reactor 60 and charge 55 this step gives 65, and the
                // next one takes the branch below and trims it to 60.
                const int amount = std::min({10, 100 - f.charge, item_count(ITEM_CHARGE)});
                f.charge = static_cast<std::int16_t>(f.charge + amount);
                add_items(ITEM_CHARGE, -amount);
                charged = true;
            } else {
                f.charge = static_cast<std::int16_t>(reactor);
            }
        }
        // Two engineers work off two minutes per minute, so 15 goes to 13, 11 and on to -1 after
        // eight one-minute steps. The value may end below zero, hence the test for less than 1
        // below.
        if (f.ready_minutes > 0) f.ready_minutes = static_cast<std::int16_t>(f.ready_minutes - minutes * crew);
        // A fighter that took on charge in this step is not finished yet, even if its time has run
        // out.
        if (f.ready_minutes < 1 && !charged) {
            if (any_system_in_state(f, SYSTEM_UNDER_REPAIR)) {
                f.state = CRAFT_ENGINEERING;
                suspend_unattended(f.systems);
            } else if (!system_is_destroyed(&f.systems[6]) && !system_is_destroyed(&f.systems[7]) &&
                       !system_is_destroyed(&f.systems[9]) && f.charge > 9) {
                f.state = CRAFT_READY;
                if (on_station(COMBAT_OFFICER)) rearm_fighter(k);
            } else {
                f.state = CRAFT_OFFLINE;
            }
            // Whatever the outcome, readying is over and the engineers are free for other
            // fighters.
            release_readiers(k);
        }
        return;
    }
    case CRAFT_ENGINEERING:
        suspend_unattended(f.systems);
        // Once no repair is in progress the fighter starts readying afresh, with new minutes.
        if (!any_system_in_state(f, SYSTEM_UNDER_REPAIR)) ready_fighter(k);
        return;
    case CRAFT_OFFLINE:
        // Tried again on each step while the charger holds; if the cause remains, ready_fighter
        // puts it back offline.
        if (!destroyed(uses_charger_1(k) ? CHARGER_1 : CHARGER_2)) ready_fighter(k);
        return;
    default:
        return;
    }
}

void Gamer::rearm_fighter(int k)
{
    if (!valid_craft(k)) return;
    FighterRecord& f = fighters[k];
    // Fighters on manual, away from the ship or without a mission from 0 to 9 keep their stores.
    if (f.rearm_mode == CRAFT_MANUAL || f.state == CRAFT_DEPLOYED || f.mission < 0 || f.mission > 9) return;
    const LoadoutRecord* loadout = loadout_table_entry(f.mission);
    if (!loadout) return;
    for (int i = 0; i < 10; ++i) {
        const int wanted = (*loadout)[i];
        std::int16_t& slot = f.stores[i];
        if (slot == wanted || wanted < 0 || wanted >= ITEM_KIND_COUNT) continue;
        if (slot != EMPTY_ITEM && item_excess(slot, 1) > 0) continue;
        int kind = item_count(wanted) > 0 ? wanted : -1;
        if (kind < 0) {
            const ItemDefinition* w = item_at(wanted);
            // When the wanted item is out of stock, the first stocked item from 257 to 414 whose
            // name shares its first three characters is taken instead.
            for (int other = 257; other <= 414 && w && kind < 0; ++other) {
                const ItemDefinition* d = item_at(other);
                if (d && d->item_name.compare(0, 3, w->item_name, 0, 3) == 0 && item_count(other) > 0) kind = other;
            }
        }
        if (kind < 0) continue;
        // The old item returns to stock only once a replacement is known, so a slot is never
        // emptied for nothing and the stock stays balanced.
        if (slot != EMPTY_ITEM) add_items(slot, 1);
        add_items(kind, -1);
        slot = static_cast<std::int16_t>(kind);
    }
}

// The clock minute at which a readying fighter should be done, or 0 for no forecast. At clock 600
// with 14 minutes left, two engineers give 607, and 606 when the step phase is 2. Under repair,
// the slowest system decides.
int Gamer::fighter_readiness(int k)
{
    if (!valid_craft(k)) return 0;
    const FighterRecord& f = fighters[k];
    int minute = 0;
    if (f.state == CRAFT_READYING) {
        const int crew = static_cast<int>(std::min<std::size_t>(readiers(k).size(), 2));
        minute = crew ? clock + f.ready_minutes / crew : 0;
    } else if (f.state == CRAFT_ENGINEERING) {
        for (const ShipSystem& s : f.systems) minute = std::max(minute, repair_minutes(s.system_index));
    }
    return minute > 0 && minute_step_phase == 2 ? minute - 1 : minute;
}

void Gamer::damage_fighter_system(int k, int j, int amount)
{
    if (!valid_craft(k) || j < 0 || j >= FighterRecord::system_count) return;
    amount = std::min(amount, 100);
    fighters[k].systems[j].damage_system(amount);
    // Only damage to the hull reaches the people in the cockpit. The floor of 0 matters because a
    // negative amount would wrap to a large injury as an unsigned byte.
    if (j == FIGHTER_HULL)
        if (ShipLocation* cockpit = room_at(FIRST_COCKPIT + k))
            cockpit->injure_occupants(static_cast<std::uint8_t>(std::max(amount, 0)));
}

void Gamer::lose_fighter(int k)
{
    if (!valid_craft(k)) return;
    FighterRecord& f = fighters[k];
    // A fighter is booked lost once: its destruction and the end of the loss view may both report it.
    if (f.state == CRAFT_LOST) return;
    // In this mode the loss is only marked: no report, no deaths, and the bay keeps its entry.
    if (assignment == GAME_MODE_INSTANT_ACTION) {
        f.state = CRAFT_LOST;
        return;
    }
    if (f.state != CRAFT_STOLEN) report_on_station(TACTICAL_OFFICER, REPORT_FIGHTER_LOST);
    f.state = CRAFT_LOST;
    kill_room(FIRST_COCKPIT + k);
    // Kept in b because bay_of cannot find the fighter once the entry is cleared, and the rooms
    // and systems still have to be parted.
    const int b = bay_of(k);
    if (b >= 0) gamer->bay_fighter[b] = NOBODY;
    release_readiers(k);
    if (b >= 0) {
        part_rooms(FIRST_BAY_ROOM + b, FIRST_COCKPIT + k);
        detach_systems(FIRST_BAY_ROOM + b, f.systems);
    }
}

// The crew's location becomes the pod's code, by which recover_evac_pod and kill_evac_pod_crew
// later find them. One of those two then turns the ejected state into lost.
void Gamer::fighter_crew_eject(int k)
{
    if (!valid_craft(k)) return;
    fighters[k].state = CRAFT_EJECTED;
    for (int seat : {fighter_pilot(k), fighter_copilot(k)})
        if (CrewMember* person = seat == NOBODY ? nullptr : crew_pilot(seat)) person->set_location(CODE_POD + k);
    report_on_station(TACTICAL_OFFICER, REPORT_EJECTED);
}

void Gamer::recover_evac_pod(int k)
{
    if (!valid_craft(k)) return;
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, PILOT_COMMANDER}) {
        CrewMember* person = crew_pilot(n);
        // Only the living aboard the pod come out of it.
        if (!person || !(person->state & CREW_PRESENT) || person->location() != CODE_POD + k) continue;
        move_person(person, FLIGHT_DECK_ROOM);
        person->set_location(n == PILOT_COMMANDER ? LOCATION_ON_STATION : LOCATION_OFF_DUTY);
    }
    // The pod brings back people, not the fighter, which is lost even when nobody came out.
    fighters[k].state = CRAFT_LOST;
    report_on_station(TACTICAL_OFFICER, REPORT_POD_RECOVERED);
}

// The other end of an ejection: whoever still carries this pod's code dies, and no report is made.
void Gamer::kill_evac_pod_crew(int k)
{
    if (!valid_craft(k)) return;
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, PILOT_COMMANDER})
        if (CrewMember* person = crew_pilot(n); person && person->location() == CODE_POD + k) person->kill();
    fighters[k].state = CRAFT_LOST;
}

void count_pilots_aboard_craft()
{
    std::fill(std::begin(craft_pilot_counts), std::end(craft_pilot_counts), 0);
    if (!gamer) return;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        const CrewMember* person = gamer->crew_member(i);
        if (!person || person->life <= 0) continue;
        const bool pilot = i == COMMANDER || crew_role_code(i) == 0x1008;
        const int by_room = cabin_place(ship_location_id(person->location_record()), pilot);
        // Room and location code must name the same place, so a pilot who is in the cockpit but
        // whose code says otherwise is not counted. Someone at no craft gives 0 on both sides and
        // lands in place 0.
        if (by_room == code_place(person->location(), pilot)) ++craft_pilot_counts[by_room];
    }
    // Anyone living from index 197 up who is in a cabin wipes that craft's count, however many
    // were counted there. This needs its own pass, after the counting is complete.
    for (int i = 197; i < ROSTER_SIZE; ++i) {
        const CrewMember* person = gamer->crew_member(i);
        if (!person || person->life <= 0) continue;
        const int room = ship_location_id(person->location_record());
        if (room >= FIRST_COCKPIT && room < 107) craft_pilot_counts[room - 58] = 0;
    }
    // For the first four of each kind, manned also means ready: a deployed fighter shows 0 even
    // with its pilot aboard.
    for (int k = 0; k < 4; ++k) {
        if (gamer->fighters[k].state != CRAFT_READY) craft_pilot_counts[1 + k] = 0;
        if (gamer->shuttles[k].state != CRAFT_READY) craft_pilot_counts[17 + k] = 0;
        if (gamer->other_craft[k].state != CRAFT_READY) craft_pilot_counts[33 + k] = 0;
    }
}

bool craft_place_manned(int n)
{
    return n >= 0 && n < CRAFT_PLACE_COUNT && craft_pilot_counts[n] != 0;
}

// Answers from the last count, as do the two below, so count_pilots_aboard_craft must run first
// for a current answer.
bool fighter_has_pilot(int k)
{
    return valid_craft(k) && craft_place_manned(1 + k);
}

bool shuttle_has_pilot(int k)
{
    return valid_craft(k) && craft_place_manned(17 + k);
}

bool oc_has_crew(int k)
{
    return valid_craft(k) && craft_place_manned(33 + k);
}
