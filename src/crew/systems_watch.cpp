// The capital ship's systems looked over once a game minute: repairs that lost their crew are suspended,
// the chief engineer reports what broke and what is being mended, a leaking reactor core and leaking
// hazardous cargo run their course, and the tactical officer keeps the weapon pods loaded.
#include "crew/systems_watch.h"

#include "commands/craft_orders.h"
#include "core/error_log.h"
#include "core/game_calendar.h"
#include "core/game_random.h"
#include "crew/craft_rooms.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"
#include "data/system_defs.h"

#include <cstdio>
#include <string>

namespace {

constexpr int CHIEF_ENGINEER = 1;
constexpr int RESEARCH_ENGINEER = 7;
constexpr int TACTICAL_OFFICER = 8;

constexpr int FORMAT_DAMAGED = 439;
constexpr int FORMAT_DESTROYED = 440;
constexpr int FORMAT_UNDER_REPAIR = 441;
constexpr int FORMAT_REPAIR_ENDED = 442;

constexpr int SYSTEM_CORE = 54;
constexpr int SYSTEM_CARGO_BAY_1 = 21;
constexpr int FC_BAY_FIRST = 34;
constexpr int FC_BAY_LAST = 49;

constexpr int LAUNCHER_FIRST = 257;
constexpr int LAUNCHER_LAST = 414;

// The leaking core's decks, by the half hours it has leaked.
constexpr int core_leak_deck[4] = {2, 1, 0, 3};

// The report number also serves as the checklist code that keeps the warning from repeating.
struct HazardousItem {
    int item;
    int report;
};
constexpr HazardousItem hazardous_cargo[3] = {{85, 448}, {94, 449}, {92, 450}};

// The checklist entry is the memory between minutes: while it stands the report is not queued
// again, and withdraw makes it possible anew. The bay tells apart the fighter bays, which share
// one code.
void note_once(Gamer& g, int speaker, int code, int format, int bay)
{
    if (g.checklist_has(code, format, bay)) return;
    g.queue_crew_report_fmt(speaker, code, format);
    g.checklist_add(code, format, bay);
}

void withdraw(Gamer& g, int a, int b, int c)
{
    if (g.checklist_has(a, b, c)) g.checklist_remove(a, b, c);
}

// The result is empty for an unknown item, so callers must not treat two empty prefixes as a
// match.
std::string_view item_name_prefix(int item)
{
    const ItemDefinition* d = item_at(item);
    return d ? std::string_view(d->item_name).substr(0, 3) : std::string_view();
}

// The item that goes into a pod slot: its own kind, or one of the same family the stores hold; -1 none.
int pod_item_for(Gamer& g, int slot)
{
    const int wanted = default_pod_loadout[slot];
    if (!asset_item_allowed(g.ship_asset(), wanted)) return -1;
    if (g.stock[wanted] > 0) return wanted;
    const std::string_view prefix = item_name_prefix(wanted);
    if (prefix.empty()) return -1;
    // The lowest-numbered stocked item with the same first three letters wins.
    for (int k = LAUNCHER_FIRST; k <= LAUNCHER_LAST; ++k)
        if (g.stock[k] > 0 && item_name_prefix(k) == prefix) return k;
    return -1;
}

// Compares each system with the checklist and reports only changes. Since it runs only with the
// chief engineer on station, changes made in his absence are reported on his return if they still
// hold.
void report_systems(Gamer& g)
{
    for (int n = 0; n < CAPITAL_SYSTEM_COUNT; ++n) {
        const ShipSystem& s = g.systems[n];
        const int code = system_report_code(n);
        // System 36 becomes bay 2. Systems outside the fighter bays use 0, which is enough because
        // their codes differ from the bays' code.
        const int bay = n >= FC_BAY_FIRST && n <= FC_BAY_LAST ? n - FC_BAY_FIRST : 0;
        if (system_is_destroyed(&s)) {
            note_once(g, CHIEF_ENGINEER, code, FORMAT_DESTROYED, bay);
        } else {
            withdraw(g, code, FORMAT_DESTROYED, bay);
            if (system_is_damaged(&s))
                note_once(g, CHIEF_ENGINEER, code, FORMAT_DAMAGED, bay);
            else
                withdraw(g, code, FORMAT_DAMAGED, bay);
        }
        if (s.state == SYSTEM_UNDER_REPAIR) {
            note_once(g, CHIEF_ENGINEER, code, FORMAT_UNDER_REPAIR, bay);
        } else if (g.checklist_has(code, FORMAT_UNDER_REPAIR, bay)) {
            g.checklist_remove(code, FORMAT_UNDER_REPAIR, bay);
            // A suspended repair loses its note silently, so the under-repair report comes again
            // once work resumes.
            if (s.state != SYSTEM_SUSPENDED) g.queue_crew_report_fmt(CHIEF_ENGINEER, code, FORMAT_REPAIR_ENDED);
        }
    }
}

void core_leak(Gamer& g)
{
    const int core = g.systems[SYSTEM_CORE].condition;
    // Below 50 the core leaks, and only above 89 does the count start over. A core mended to 70
    // and damaged again continues its old count.
    if (core >= 50) {
        if (core > 89) g.core_leak_minutes = 0;
        return;
    }
    g.report_once(CHIEF_ENGINEER, 415);
    // Counting from 0, minutes 0, 30, 60 and 90 reach decks 2, 1, 0 and 3. The count then stops at
    // 100, so no fifth half hour comes up.
    if (g.core_leak_minutes % 30 == 0) {
        withdraw(g, 415, 0, 0);
        g.report_once(CHIEF_ENGINEER, 416);
        // A counter read from a save may lie outside the four half hours: no deck for it.
        const int half_hours = g.core_leak_minutes / 30;
        if (half_hours >= 0 && half_hours < 4) g.deck_locations_command(core_leak_deck[half_hours]);
        ++g.core_leak_minutes;
    } else if (g.core_leak_minutes < 100) {
        ++g.core_leak_minutes;
    }
    if (core < 10)
        g.report_once(CHIEF_ENGINEER, 418);
    else if (core < 25)
        g.report_once(CHIEF_ENGINEER, 417);
    const CrewMember* ce = g.crew_member(CHIEF_ENGINEER);
    // The reactor is stopped only by a chief engineer who exists, has ability of at least 25 and
    // is on station.
    if (core < 25 && ce && ce->ability > 24 && ce->location() == LOCATION_ON_STATION) {
        player_reactor_stop();
        g.report_once(CHIEF_ENGINEER, 420);
    }
}

void cargo_leak(Gamer& g)
{
    if (g.systems[SYSTEM_CARGO_BAY_1].condition >= 50) {
        for (const HazardousItem& h : hazardous_cargo) withdraw(g, h.report, 0, 0);
        g.cargo_leak_minutes = 0;
        return;
    }
    // The leak runs only while all three items are in stock. If one is missing the count pauses at
    // its value; only a bay back at 50 or more resets it.
    bool all_aboard = true;
    for (const HazardousItem& h : hazardous_cargo) {
        if (g.stock[h.item] > 0) {
            if (!g.checklist_has(h.report, 0, 0)) {
                g.queue_crew_report(RESEARCH_ENGINEER, h.report);
                g.checklist_add(h.report, 0, 0);
            }
        } else {
            withdraw(g, h.report, 0, 0);
            all_aboard = false;
        }
    }
    if (!all_aboard) return;
    // From 0, the deck command comes at count 0, report 451 at 13, and at 16 the three items are
    // lost and the bay is damaged further.
    if (g.cargo_leak_minutes > 15) {
        for (const HazardousItem& h : hazardous_cargo) g.stock[h.item] = 0;
        g.reset_ship_stores();
        g.damage_ship_system(SYSTEM_CARGO_BAY_1, static_cast<int>(random_float(25.0f) + 25.0f));
        return;
    }
    if (g.cargo_leak_minutes == 13) g.queue_crew_report(RESEARCH_ENGINEER, 451);
    if (g.cargo_leak_minutes == 0) g.deck_locations_command(1);
    ++g.cargo_leak_minutes;
}

void reload_pods(Gamer& g)
{
    if (!craft_rooms::on_station(TACTICAL_OFFICER)) return;
    for (int i = 0; i < 20; ++i) {
        // Asked anew for each slot, so a slot sees what the earlier ones left in the stores. A
        // loaded slot is never swapped, even when its default item is back in stock.
        const int item = pod_item_for(g, i);
        if (g.weapon_slot_item[i] != EMPTY_ITEM || item < 0) continue;
        g.add_items(item, -1);
        g.weapon_slot_item[i] = static_cast<std::int16_t>(item);
    }
}

} // namespace

// The tests run in ascending order and each range relies on the earlier ones having returned: 25
// gives 367 + 14 = 381. Systems 34 to 49 all give 389, so callers need the bay as well. An index
// out of range gives 0.
int system_report_code(int n)
{
    if (n < 0 || n >= CAPITAL_SYSTEM_COUNT) return 0;
    if (n <= 8) return 356 + n;
    if (n == 9) return 366;
    if (n == 10) return 365;
    if (n <= 25) return 367 + (n - 11);
    if (n == 26) return 383;
    if (n == 27) return 400;
    if (n == 28) return 382;
    if (n <= 33) return 384 + (n - 29);
    if (n <= 49) return 389;
    if (n == 50) return 390;
    if (n == 51) return 391;
    if (n == 52) return 405;
    if (n <= 56) return 392 + (n - 53);
    if (n == 57) return 397;
    if (n == 58) return 398;
    if (n == 59) return 396;
    if (n == 60) return 399;
    return 401 + (n - 61);
}

// Both assigned and spare engineers must be gone before the repair is suspended; an index without
// a system is ignored.
void suspend_repair_left_alone(Gamer& gamer, int n)
{
    ShipSystem* s = gamer.ship_system(n);
    if (s && s->state == SYSTEM_UNDER_REPAIR && gamer.count_engineers_at(n) == 0 &&
        gamer.count_spare_engineers_at(n) == 0)
        s->state = SYSTEM_SUSPENDED;
}

std::int16_t Gamer::systems_watch()
{
    for (int n = 0; n < CAPITAL_SYSTEM_COUNT; ++n) {
        ShipSystem& s = systems[n];
        // Suspension comes before report_systems, so a repair abandoned this minute is not noted
        // as under way.
        suspend_repair_left_alone(*this, n);
        // A condition above 100 is only logged; the value itself stays as it is.
        if (s.condition > 100) {
            char line[160];
            std::snprintf(line, sizeof line, "%s is above 100%% at %s", std::string(system_display_name(s.definition)).c_str(),
                          minutes_to_date_time_text(clock));
            append_debug_log(line);
        }
    }
    if (craft_rooms::on_station(CHIEF_ENGINEER)) report_systems(*this);

    const ShipSystem& core = systems[SYSTEM_CORE];
    // A destroyed core with reactor power left ends the watch at once, skipping leaks, pods and
    // condition level. The 5 equals MINUTE_STEP_SHIP_LOST in strategic_step.cpp; a normal minute
    // returns 0.
    if (system_is_destroyed(&core) && reactor_power() != 0) return 5;
    core_leak(*this);
    cargo_leak(*this);
    reload_pods(*this);
    update_condition_level();
    return 0;
}
