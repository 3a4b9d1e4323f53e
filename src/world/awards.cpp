/*
 * Turns kills, towed-in objects and captured stations into changes of the commander's record. Each
 * award function looks up the object's definition kind, weighs its race and caste against the
 * player's and its standing towards the capital ship, and passes the experience to add_experience,
 * which keeps the total in range. The rules are tested in a fixed order and the first match
 * decides, so their order is part of the result. Station awards also depend on stations_taken, a
 * running count shared by all calls.
 */
#include "world/awards.h"

#include "crew/gamer.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cstdint>
#include <limits>

std::int32_t stations_taken = 0;
std::uint8_t service_award_flag = 0;

namespace {

constexpr int caste_police = 5;
constexpr int caste_diplomat = 9;
constexpr int race_gammulan = 10;
constexpr int kind_station = 26;
constexpr int diplomat_penalty = 5000;

// Kill awards by definition kind: T1 for an enemy, T4 for a Gammulan, the penalties T2 for a friend
// killed by the player's side and T3 for a friend lost in the patrol zone.
struct KillAward {
    std::int16_t kind;
    std::int32_t t1, t4, t2, t3;
};
// A kind without a row here earns and costs nothing. Negative amounts are the penalties and are
// added like the rest.
constexpr KillAward kill_awards[] = {
    {3, 125, 125, -1000, -250},     {5, 100, 100, -500, -200},       {7, 50, 50, -500, -100},
    {8, 50, 50, -500, -100},        {9, 75, 75, -500, -150},         {10, 15, 15, -50, -30},
    {11, 500, 500, -2500, -850},    {12, 5, 5, -100, -10},           {13, 100, 100, -1500, -200},
    {14, 150, 150, -500, -300},     {15, 150, 150, -350, -300},      {17, 250, 250, -1000, -500},
    {18, 125, 150, -500, -250},     {19, 50, 50, -150, -100},        {21, 100, 100, -500, -200},
    {22, 50, 50, -75, -100},        {23, 350, 500, -500, -700},      {24, 1500, 2000, -2500, -3000},
    {25, 3500, 5500, -7500, -7000}, {26, 5500, 7500, -8500, -8500},  {28, 25, 25, -100, -50},
    {32, 500, 500, -2500, -500},    {33, 25, 25, -25, -25},          {34, 75, 75, -500, -75},
    {35, 150, 150, -500, -150},     {36, 100, 100, -500, -100},      {37, 50, 50, -500, -50},
};

// Bring-in awards for kinds 21..24, by column A (a Gammulan), B (the enemy caste), C (hostile) and
// D (not hostile, badly damaged): experience and credits.
struct BringAward {
    std::int32_t experience;
    std::int32_t credits;
};
// Read as [column][kind - 21], so the rows must stay in the order in which award_points chooses
// its column.
constexpr BringAward bring_awards[4][4] = {
    {{250, 2500}, {150, 1000}, {500, 15000}, {1500, 50000}},
    {{300, 5000}, {250, 500}, {750, 12500}, {2000, 75000}},
    {{200, 2500}, {100, 250}, {500, 7500}, {1000, 25000}},
    {{500, 3500}, {250, 500}, {750, 15000}, {1000, 50000}},
};

// Stations taken: the count that earns more, its experience and the medal it brings.
struct StationStep {
    int count;
    int experience;
    int medal;
};
constexpr StationStep station_steps[] = {{3, 10000, 5}, {6, 20000, 3}, {9, 30000, 1}, {10, 50000, 0}};

int kind_of(const DynamicObject* o)
{
    // -1 matches no row of the tables, so an object without a definition brings no award.
    return o->definition ? o->definition->kind : -1;
}

const KillAward* kill_award(int kind)
{
    for (const KillAward& a : kill_awards)
        if (a.kind == kind) return &a;
    return nullptr;
}

const DynamicObject* capital_ship()
{
    return &fleet_records[FLEET_CAPITAL_SHIP];
}

bool in_patrol_zone(const DynamicObject* o)
{
    return o->region && region_in_patrol_zone(o->region->index, &fleet_records[FLEET_CAPITAL_SHIP]) != 0;
}

// MIL, EAR or INS: the castes for which a Gammulan is worth more.
bool service_caste(int caste)
{
    return caste == CASTE_MILITARY || caste == CASTE_EARTHCOM || caste == CASTE_INSURGENT;
}

// One side MIL and the other INS.
bool sworn_enemies(int a, int b)
{
    return (a == CASTE_MILITARY && b == CASTE_INSURGENT) || (a == CASTE_INSURGENT && b == CASTE_MILITARY);
}

bool hostile(const DynamicObject* o)
{
    return object_is_hostile(o, capital_ship(), false);
}
bool friendly(const DynamicObject* o)
{
    return object_is_friendly(o, capital_ship());
}

void add_medal(int kind)
{
    // The caller must have checked that there is a commander record.
    ++gamer->award_counts[kind];
}

// The experience change of a kill by the rules in order; the first that applies decides.
std::int64_t kill_experience(const DynamicObject* v, const WorldObject* k, const KillAward& award)
{
    const int player_caste = player_object->caste;
    const bool near = (player_object->region && v->region == player_object->region) || in_patrol_zone(v);
    // Stands before any look at the killer: for a military or police player a diplomat lost nearby
    // costs 5000 whoever fired.
    if (near && (player_caste == CASTE_MILITARY || player_caste == caste_police) && v->caste == caste_diplomat)
        return -diplomat_penalty;
    const DynamicObject* killer = as_dynamic(k);
    // A fleet slot or a crew index of 0 or more puts the killer on the player's side; a null
    // killer never is.
    const bool players_side = killer && (killer->fleet_slot >= 0 || killer->crew_index >= 0);
    if (players_side) {
        // Must come before the tests for enemies, or a Gammulan would earn only T1: for kind 23
        // that is 350 instead of 500.
        if (service_caste(player_caste) && v->race == race_gammulan) return award.t4;
        if (sworn_enemies(v->caste, player_caste)) return award.t1;
        if (hostile(v)) return award.t1;
        if (friendly(v)) return award.t2;
    }
    // A loss in the patrol zone counts against a military commander, whoever caused it.
    if (player_caste != CASTE_MILITARY || !in_patrol_zone(v)) return 0;
    if (v->caste == caste_diplomat) return -diplomat_penalty;
    // A friend killed by the player's side has already returned T2 above, so T3 is for losses by
    // other hands: for kind 24, -3000 instead of -2500.
    return friendly(v) ? award.t3 : 0;
}

} // namespace

void add_experience(std::int64_t n)
{
    if (!gamer) return;
    // Summed in 64 bits so that the addition cannot overflow before the result is clamped to 32
    // bits.
    const std::int64_t sum = static_cast<std::int64_t>(gamer->experience) + n;
    gamer->experience = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

int region_in_patrol_zone(int region, const ShipRecord* ship)
{
    if (!ship || !ship->pz) return 0;
    for (int i = 0; i < ship->pz_count; ++i)
        if (ship->pz[i] == region) return 1;
    return 0;
}

void award_kill_points(DynamicObject* victim, WorldObject* killer)
{
    std::int64_t change = 0;
    // A missing victim, player's object, commander record or table row leaves the change at 0, and
    // adding 0 alters nothing. Only experience is touched here.
    if (victim && player_object && gamer)
        if (const KillAward* award = kill_award(kind_of(victim))) change = kill_experience(victim, killer, *award);
    add_experience(change);
}

void award_points(DynamicObject* object)
{
    if (!object || !player_object || !gamer) return;
    const int kind = kind_of(object);
    // Keeps kind - 21 within 0..3, the width of the award table.
    if (kind < 21 || kind > 24) return;
    const int player_caste = player_object->caste;
    int column;
    if (service_caste(player_caste) && object->race == race_gammulan)
        column = 0;
    else if (sworn_enemies(player_caste, object->caste))
        column = 1;
    else if (hostile(object))
        column = 2;
    else if (object->condition_low <= 15)
        column = 3;
    else
        return;
    // A military player who brings in a Gammulan of kind 23 gets column 0, entry 2: 500 experience
    // and 15000 credits.
    const BringAward& award = bring_awards[column][kind - 21];
    add_experience(award.experience);
    gamer->finances += award.credits;
}

void award_station_points(DynamicObject* station)
{
    if (!station || !player_object || !gamer || kind_of(station) != kind_station) return;
    const int race = player_object->race;
    const int caste = player_object->caste;
    const bool medals = service_caste(caste) || caste >= 19;
    // There are three ways to earn: a Terran military player takes an insurgent station, an
    // insurgent takes a Terran military one, or the two sides are hostile in both directions.
    const bool earned = (station->caste == CASTE_INSURGENT && caste == CASTE_MILITARY && race == RACE_TERRAN) ||
                        (station->caste == CASTE_MILITARY && station->race == RACE_TERRAN && caste == CASTE_INSURGENT) ||
                        (race_caste_hostile(station->race, station->caste, race, caste) &&
                         race_caste_hostile(race, caste, station->race, station->caste));
    if (!earned) return;
    add_experience(5000);
    if (medals) add_medal(6);
    // Counted before the steps are compared, and also for castes that get no medals. Since a step
    // needs the exact count, it pays once as the count rises: the third station brings 5000 +
    // 10000 experience and, where medals are given, medals 6 and 5.
    ++stations_taken;
    for (const StationStep& step : station_steps) {
        if (stations_taken != step.count) continue;
        add_experience(step.experience);
        // Medal 0, the one for the tenth station, also requires career 0; the 50000 experience is
        // paid without it.
        if (medals && (step.medal != 0 || gamer->career == 0)) add_medal(step.medal);
    }
}
