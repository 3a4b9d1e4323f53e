// The carried craft's records: their set-up in the bays, states and missions, and the system numbering
// over the capital ship and its craft.
#include "crew/craft_records.h"

#include "crew/craft_readiness.h"
#include "crew/craft_status.h"
#include "crew/crew_classes.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/loadout_defs.h"
#include "world/fleet_records.h"

#include <cstdio>
#include <limits>

namespace {

// Indexed directly by the state code, so the order must follow the enum in the header. Several
// codes share a text: 3, 13 (crew ejected) and 15 all read "DESTROYED", 10 and 14 both read
// "DEPLOYED", so the text can't be turned back into a code.
constexpr const char* craft_state_texts[17] = {
    "NOT SCHEDULED", "OPERATIONAL", "DAMAGED",     "DESTROYED", "UNDER REPAIR", "SUSPENDED",
    "READY",         "READYING",    "ENGINEERING", "OFFLINE",   "DEPLOYED",     "AUTO",
    "MANUAL",        "DESTROYED",   "DEPLOYED",    "DESTROYED", "STOLEN",
};

constexpr const char* fighter_mission_names[10] = {
    "STRIKE", "INTERCEPT", "PATROL", "S.A.D", "S.E.A.D", "ESCORT", "C.A.P", "INTERCEPT 2", "S.A.D 2", "ESCORT 2",
};

// The first system index of each kind of craft and the number of systems each has.
constexpr int FIRST_FIGHTER_SYSTEM = 65;
// Each range starts where the one before ends, with sixteen craft of each kind: 65 + 16 * 16 =
// 321, 321 + 16 * 12 = 513, and 513 + 16 * 14 = 737, one past the last index. Changing a
// system_count moves every later start.
constexpr int FIRST_SHUTTLE_SYSTEM = 321;
constexpr int FIRST_OC_SYSTEM = 513;
constexpr int LAST_SYSTEM = 736;

// Not lost, offline, away, or taken (the states a shuttle, other craft or drone cannot be used in).
bool usable_state(int state)
{
    // Codes 14 and 15 have no enum name; their entries in the text table are "DEPLOYED" and
    // "DESTROYED".
    switch (state) {
    case CRAFT_LOST:
    case CRAFT_OFFLINE:
    case CRAFT_DEPLOYED:
    case 14:
    case 15:
    case CRAFT_STOLEN:
        return false;
    default:
        return true;
    }
}

// Weaker than usable_state: a craft that is deployed or stolen still counts as present.
bool present_state(int state)
{
    return state != CRAFT_LOST && state != CRAFT_OFFLINE;
}

// The gun and engine systems of a fleet slot's craft (null: none; a shuttle has no gun).
struct CraftSystems {
    ShipSystem* gun;
    ShipSystem* engine;
};

// Fleet slots 1..16 are fighters, 17..32 shuttles and 33..48 other craft, so slot 35 is
// other_craft[2]. The pointers lead into the commander record itself and hold only as long as it
// does.
CraftSystems craft_systems(int slot)
{
    if (!gamer) return {nullptr, nullptr};
    if (slot == FLEET_CAPITAL_SHIP) return {&gamer->systems[24], &gamer->systems[52]};
    if (slot >= 1 && slot <= 16) {
        FighterRecord& f = gamer->fighters[slot - 1];
        return {&f.systems[11], &f.systems[7]};
    }
    if (slot >= 17 && slot <= 32) return {nullptr, &gamer->shuttles[slot - 17].systems[4]};
    if (slot >= 33 && slot <= 48) {
        OtherCraftRecord& c = gamer->other_craft[slot - 33];
        return {&c.systems[8], &c.systems[6]};
    }
    return {nullptr, nullptr};
}

} // namespace

// The result is never null, so it can be printed for any code.
const char* craft_state_text(int state)
{
    return state >= 0 && state < 17 ? craft_state_texts[state] : "";
}

void FighterRecord::fighter_bay_init(int k)
{
    fighter_index = static_cast<std::int16_t>(k);
    state = CRAFT_READY;
    charge = 100;
    mode = rearm_mode = CRAFT_AUTO;
    mission = MISSION_UNASSIGNED;
    reserved_end = 0;
    for (std::int16_t& slot : stores) slot = EMPTY_ITEM;
    // The first number is unique across the ship, the second is the same for every fighter. System
    // 3 of fighter 2 gets 65 + 32 + 3 = 100 and 68; Gamer::ship_system turns the 100 back into
    // that fighter and system.
    for (int j = 0; j < system_count; ++j)
        systems[j].init(FIRST_FIGHTER_SYSTEM + system_count * k + j, FIRST_FIGHTER_SYSTEM + j);
}

// Overwrites all ten slots, whatever they held, while refill_fighter_stores fills only the empty
// ones. The mission is recorded before the loadout is looked up, so it changes even when no
// loadout is found.
void FighterRecord::set_fighter_mission(int m)
{
    mission = static_cast<std::int16_t>(m);
    const LoadoutRecord* loadout = m >= 0 ? loadout_table_entry(m) : nullptr;
    if (!loadout) return;
    for (int i = 0; i < 10; ++i) stores[i] = static_cast<std::int16_t>((*loadout)[i]);
}

const char* FighterRecord::fighter_mission_name() const
{
    // Tested first because 0x7fff lies outside 0..9 and would otherwise come out as "UNKNOWN".
    if (mission == MISSION_UNASSIGNED) return "UNASSIGNED";
    return mission >= 0 && mission < 10 ? fighter_mission_names[mission] : "UNKNOWN";
}

bool FighterRecord::fighter_is_available() const
{
    // Not the same set as usable_state: an ejected crew rules a fighter out here, while an offline
    // fighter still passes.
    switch (state) {
    case CRAFT_LOST:
    case CRAFT_DEPLOYED:
    case CRAFT_EJECTED:
    case 14:
    case 15:
    case CRAFT_STOLEN:
        return false;
    default:
        return true;
    }
}

bool FighterRecord::fighter_is_intact() const
{
    return state != CRAFT_LOST && state != CRAFT_EJECTED;
}

void ShuttleRecord::shuttle_bay_init(int k)
{
    craft_index = static_cast<std::int16_t>(k);
    state = CRAFT_READY;
    reserved = 100;
    order = 0;
    for (std::int16_t& count : cargo) count = 0;
    charge = 100;
    carried_drone = carried_oc = 99;
    // The second number carries on after the fighters' 65..80, giving shuttles 81..92 and other
    // craft 93..106.
    for (int j = 0; j < system_count; ++j) systems[j].init(FIRST_SHUTTLE_SYSTEM + system_count * k + j, 81 + j);
}

const char* ShuttleRecord::shuttle_state_name() const
{
    return craft_state_text(state);
}

bool ShuttleRecord::shuttle_is_available() const
{
    return usable_state(state);
}

bool ShuttleRecord::shuttle_is_present() const
{
    return present_state(state);
}

void OtherCraftRecord::oc_bay_init(int k)
{
    craft_index = static_cast<std::int16_t>(k);
    state = CRAFT_READY;
    reserved = 100;
    order = 0;
    for (std::int16_t& count : cargo) count = 0;
    charge = 100;
    // The slots start loaded, but the hold was just emptied, so craft_ammo_reserve finds no spare
    // rounds until some are put in cargo.
    for (std::int16_t& slot : gun_ammo) slot = 283;
    for (int j = 0; j < system_count; ++j) systems[j].init(FIRST_OC_SYSTEM + system_count * k + j, 93 + j);
}

const char* OtherCraftRecord::craft_state_name_oc() const
{
    return craft_state_text(state);
}

bool OtherCraftRecord::oc_is_available() const
{
    return usable_state(state);
}

bool OtherCraftRecord::oc_is_present() const
{
    return present_state(state);
}

void DroneRecord::drone_bay_init()
{
    state = CRAFT_READY;
    condition = 100;
    for (std::int16_t& item : held_items) item = EMPTY_ITEM;
    for (std::int16_t& count : held_counts) count = 0;
    deploy_place = 0;
}

const char* DroneRecord::craft_state_name() const
{
    return craft_state_text(state);
}

bool DroneRecord::drone_is_available() const
{
    return usable_state(state);
}

const char* DroneRecord::drone_fill_text() const
{
    static char text[32];
    int sum = 0;
    // A count left behind in an empty slot is ignored.
    for (int i = 0; i < 10; ++i)
        if (held_items[i] != EMPTY_ITEM) sum += held_counts[i];
    // 999 units still give 99 %, so "FULL" takes the place of 100 % and of anything above it.
    if (sum > 999)
        std::snprintf(text, sizeof text, "FULL");
    else
        std::snprintf(text, sizeof text, "%d%% FULL", sum * 100 / 1000); // exact: 290 units are 29 %
    return text;
}

// Reverses the numbering given by the bay set-ups. The tests must run in ascending order, as each
// relies on the lower ranges being ruled out. For 340: 340 - 321 = 19, 19 / 12 = 1 and 19 % 12 =
// 7, so system 7 of shuttle 1.
ShipSystem* Gamer::ship_system(int n)
{
    if (n < 0 || n > LAST_SYSTEM) return nullptr;
    if (n < FIRST_FIGHTER_SYSTEM) return &systems[n];
    if (n < FIRST_SHUTTLE_SYSTEM) {
        const int i = n - FIRST_FIGHTER_SYSTEM;
        return &fighters[i / FighterRecord::system_count].systems[i % FighterRecord::system_count];
    }
    if (n < FIRST_OC_SYSTEM) {
        const int i = n - FIRST_SHUTTLE_SYSTEM;
        return &shuttles[i / ShuttleRecord::system_count].systems[i % ShuttleRecord::system_count];
    }
    // The bound checked at the top keeps this within the array: 736 gives 223, which is craft 15,
    // system 13.
    const int i = n - FIRST_OC_SYSTEM;
    return &other_craft[i / OtherCraftRecord::system_count].systems[i % OtherCraftRecord::system_count];
}

// Slots that still hold an item keep it, even if it differs from the mission's loadout. Fighters
// for which no loadout is found are passed over.
void Gamer::refill_fighter_stores()
{
    for (FighterRecord& f : fighters) {
        const LoadoutRecord* loadout = f.mission >= 0 ? loadout_table_entry(f.mission) : nullptr;
        if (!loadout) continue;
        for (int i = 0; i < 10; ++i)
            if (f.stores[i] == EMPTY_ITEM) f.stores[i] = static_cast<std::int16_t>((*loadout)[i]);
    }
}

// The craft must not be null once a commander record exists. A slot outside the known ranges gives
// 0, just as a missing gun does.
int craft_weapons_condition(ShipRecord* craft)
{
    if (!gamer) return 100; // no commander record: nothing is known of damage
    const ShipSystem* gun = craft_systems(craft->fleet_slot).gun;
    return gun ? gun->condition : 0;
}

int craft_engines_condition(ShipRecord* craft)
{
    if (!gamer) return 100;
    const ShipSystem* engine = craft_systems(craft->fleet_slot).engine;
    return engine ? engine->condition : 0;
}

// Unlike the gun and engine queries, this accepts a null craft and gives 100 for a slot outside
// the known ranges.
int craft_system_condition(const DynamicObject* craft)
{
    if (!craft || !gamer) return 100;
    const int slot = craft->fleet_slot;
    if (slot == FLEET_ON_FOOT) {
        const CrewMember* person = crew_member_by_index(craft->crew_index);
        return person ? crew_life_factor(person) : 100;
    }
    const ShipSystem* systems = nullptr;
    int count = 0;
    if (slot == FLEET_CAPITAL_SHIP) {
        systems = gamer->systems;
        count = CAPITAL_SYSTEM_COUNT;
    } else if (slot >= 1 && slot <= 16) {
        systems = gamer->fighters[slot - 1].systems;
        count = FighterRecord::system_count;
    } else if (slot >= 17 && slot <= 32) {
        systems = gamer->shuttles[slot - 17].systems;
        count = ShuttleRecord::system_count;
    } else if (slot >= 33 && slot <= 48) {
        systems = gamer->other_craft[slot - 33].systems;
        count = OtherCraftRecord::system_count;
    } else {
        return 100;
    }
    // Only the systems the craft's class has count; a craft without a class has them all.
    const AssetClass* c = craft_asset_class(craft);
    int sum = 0, counted = 0;
    for (int n = 0; n < count; ++n) {
        // Here n is the position in the craft's own array, not the ship-wide system index.
        if (c && !c->HasSystem(n)) continue;
        sum += systems[n].condition;
        ++counted;
    }
    // The fraction is dropped: 100, 50 and 25 give 175 / 3 = 58. A class with none of the systems
    // gives 100 and avoids dividing by zero.
    return counted ? sum / counted : 100;
}

int evacuation_setting = 0;

bool craft_crew_alive(const DynamicObject* craft)
{
    if (!craft || !gamer) return true;
    const int slot = craft->fleet_slot;
    // The people the commander record has aboard the craft; a craft flown without any (by its own
    // systems) has no crew to lose.
    int aboard = 0, living = 0;
    // An unfilled seat arrives as null and counts neither as aboard nor as living.
    const auto count = [&](const CrewMember* person) {
        if (!person) return;
        ++aboard;
        if (crew_life_factor(person) > 0) ++living;
    };
    if (slot >= 1 && slot <= 16) {
        count(crew_pilot(gamer->assigned_fighter_pilot(slot - 1)));
        count(crew_pilot(gamer->assigned_fighter_copilot(slot - 1)));
    } else if (slot >= 17 && slot <= 48) {
        const bool shuttle = slot <= 32;
        const int k = shuttle ? slot - 17 : slot - 33;
        for (int n = 0; n < ROSTER_SIZE; ++n) {
            const int roster = shuttle ? gamer->shuttle_occupant(k, n) : gamer->oc_occupant(k, n);
            // The first index outside the roster ends the list of occupants.
            if (roster < 0 || roster >= ROSTER_SIZE) break;
            count(gamer->crew_member(roster));
        }
    } else {
        return true;
    }
    // One survivor is enough: a dead pilot with a living copilot gives two aboard, one living, and
    // true.
    return aboard == 0 || living > 0;
}

void crew_add_kill(int roster_index)
{
    if (!gamer || roster_index < 0 || roster_index >= ROSTER_SIZE) return;
    auto* pilot = dynamic_cast<Pilot*>(gamer->crew_member(roster_index));
    // The cast gives null for anyone who isn't a Pilot. The count stops at 32767, since one more
    // would not fit its 16 bits.
    if (pilot && pilot->kills < std::numeric_limits<std::int16_t>::max()) ++pilot->kills;
}

void commander_add_kill()
{
    crew_add_kill(0); // the commander's own person is roster index 0
}

void set_fighter_mission(FighterRecord* fighter, int mission)
{
    if (fighter) fighter->set_fighter_mission(mission);
}
