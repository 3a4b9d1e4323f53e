/*
 * Answers questions about the ship and its craft: which systems they have, whether they can be
 * worked on, how they are labelled and what their bays hold. Queries mostly take a kind and a
 * zero-based index and read the shared gamer record, with fallback answers when it is null. Kind 0
 * is the ship split into four decks, 1 to 3 are FC, SC and OC craft, and 5 is a drone. The lost
 * and deployed checks let a carrying shuttle's state override the carried craft's own. Bay
 * capacities depend on the current craft selection, so that must be set first.
 */
#include "screens/craft_selection.h"

#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/base_defs.h"
#include "data/definition_reader.h"
#include "screens/screen_chrome.h"

#include <cstdio>
#include <cstring>

namespace {

// Marks an empty drone slot in a shuttle record; it lies outside the craft indices 0 to 15 used by
// the range table.
constexpr int carried_none = 99;
constexpr int caste_earthcom = 0, caste_insurgent = 1, caste_military = 2;
constexpr int race_terran = 1;

// The shuttle among the first `count` that carries other craft `m` (or drone `m`), null for none.
const ShuttleRecord* carrying_shuttle(int m, int count, bool drone)
{
    if (!gamer) return nullptr;
    // The count can come from the ship's class, so it is capped to keep the loop within the
    // shuttle records.
    if (count > CRAFT_RECORD_COUNT) count = CRAFT_RECORD_COUNT;
    for (int k = 0; k < count; ++k) {
        const ShuttleRecord& s = gamer->shuttles[k];
        if ((drone ? s.carried_drone : s.carried_oc) == m) return &s;
    }
    return nullptr;
}

int ship_shuttle_count()
{
    return gamer ? asset_sc_count(gamer->ship_asset()) : 0;
}

// The cargo capacity that a carried craft's hold offers: its own class's aboard a cruiser, carrier or
// transport, else the capital ship's.
int carried_hold_capacity(int kind)
{
    if (!gamer) return 0;
    AssetClass* ship = gamer->ship_asset();
    const std::string& word = asset_class_name(ship);
    const bool own_class =
        text_equals_nocase(word, "cruiser") || text_equals_nocase(word, "carrier") || text_equals_nocase(word, "transport");
    // The class is looked up with the selected craft's index, not one passed in, so the result is
    // only meaningful for the current selection.
    return asset_cargo_capacity(own_class ? craft_kind_class(kind, craft_selection_index) : ship);
}

} // namespace

// First and last system numbers, both inclusive, by kind and craft index. Each span is one less
// than its step, so neighbouring ranges touch without overlapping: fighter 0 has 65 to 80, fighter
// 1 has 81 to 96, and fighter 15 ends at 320, just before the shuttles start at 321. Kind 0 fills
// only four entries; the other twelve are zero and must not be read as ranges.
const std::int32_t system_range_table[4][16][2] = {
    {{0, 11}, {12, 23}, {24, 55}, {56, 64}},
#define ORVAX_ROW(first, step, span)                                                                                   \
    {{first, first + span},                                                                                            \
     {first + step, first + step + span},                                                                              \
     {first + 2 * step, first + 2 * step + span},                                                                      \
     {first + 3 * step, first + 3 * step + span},                                                                      \
     {first + 4 * step, first + 4 * step + span},                                                                      \
     {first + 5 * step, first + 5 * step + span},                                                                      \
     {first + 6 * step, first + 6 * step + span},                                                                      \
     {first + 7 * step, first + 7 * step + span},                                                                      \
     {first + 8 * step, first + 8 * step + span},                                                                      \
     {first + 9 * step, first + 9 * step + span},                                                                      \
     {first + 10 * step, first + 10 * step + span},                                                                    \
     {first + 11 * step, first + 11 * step + span},                                                                    \
     {first + 12 * step, first + 12 * step + span},                                                                    \
     {first + 13 * step, first + 13 * step + span},                                                                    \
     {first + 14 * step, first + 14 * step + span},                                                                    \
     {first + 15 * step, first + 15 * step + span}}
    ORVAX_ROW(65, 16, 15),
    ORVAX_ROW(321, 12, 11),
    ORVAX_ROW(513, 14, 13),
#undef ORVAX_ROW
};

// On failure the two outputs are left untouched, so callers must test the result before using
// them.
bool system_range(int kind, int index, int& first, int& last)
{
    if (kind < 0 || kind > 3 || index < 0 || index >= (kind == 0 ? 4 : 16)) return false;
    first = system_range_table[kind][index][0];
    last = system_range_table[kind][index][1];
    return true;
}

int craft_count_of_type(int kind)
{
    // The ship counts as its four decks, matching the four filled entries of the range table, and
    // needs no gamer.
    if (kind == 0) return 4;
    AssetClass* ship = gamer ? gamer->ship_asset() : nullptr;
    switch (kind) {
    case 1: return asset_fc_count(ship);
    case 2: return asset_sc_count(ship);
    case 3: return asset_oc_count(ship);
    default: return 0;
    }
}

// Never rejects an index: it is clamped to the craft the ship has, so with 4 fighters index 9
// gives the class of fighter 3. Other kinds, or a kind the ship has none of, give the ship's own
// class.
AssetClass* craft_kind_class(int kind, int index)
{
    AssetClass* ship = gamer ? gamer->ship_asset() : nullptr;
    if (kind < 1 || kind > 3) return ship;
    const int count = craft_count_of_type(kind);
    if (count <= 0) return ship;
    if (index < 0) index = 0;
    if (index >= count) index = count - 1;
    switch (kind) {
    case 1: return asset_fc_class(ship, index);
    case 2: return asset_sc_class(ship, index);
    default: return asset_oc_class(ship, index);
    }
}

// Here n counts from the start of the craft's own range. The range check also bounds the record
// arrays: a fighter accepts n from 0 to 15, a shuttle 0 to 11 and other craft 0 to 13. Only the
// ship's systems are fetched by their overall number, so deck 1 with n 3 reads system 15.
ShipSystem* craft_system_record(int kind, int index, int n)
{
    if (!gamer) return nullptr;
    int first = 0, last = 0;
    if (!system_range(kind, index, first, last) || n < 0 || n > last - first) return nullptr;
    switch (kind) {
    case 0: return gamer->ship_system(first + n);
    case 1: return &gamer->fighters[index].systems[n];
    case 2: return &gamer->shuttles[index].systems[n];
    default: return &gamer->other_craft[index].systems[n];
    }
}

// Gives -1 when there is no such record or the class lacks the system. For the ship the overall
// number is itself the definition, while a craft is tested by its local n and returns the
// definition stored in its record.
int craft_system_def(int kind, int index, int n)
{
    const ShipSystem* system = craft_system_record(kind, index, n);
    const AssetClass* c = craft_kind_class(kind, index);
    if (!system || !c) return -1;
    const int number = kind == 0 ? n + system_range_table[0][index][0] : n;
    if (!c->HasSystem(number)) return -1;
    return kind == 0 ? number : system->definition;
}

bool craft_is_destroyed(int kind, int index)
{
    if (!gamer || !craft_index_valid(index)) return false;
    switch (kind) {
    case 1: return gamer->fighters[index].state == CRAFT_LOST;
    case 2: return gamer->shuttles[index].state == CRAFT_LOST;
    case 3:
        // While a shuttle carries this craft, the shuttle's state alone decides; the craft's own
        // state is not consulted.
        if (const ShuttleRecord* s = carrying_shuttle(index, ship_shuttle_count(), false)) return s->state == CRAFT_LOST;
        return gamer->other_craft[index].state == CRAFT_LOST;
    default: return false;
    }
}

bool craft_is_deployed(int kind, int index)
{
    // Nothing counts as deployed unless player_craft_class is 0.
    if (!gamer || gamer->player_craft_class != 0 || !craft_index_valid(index)) return false;
    switch (kind) {
    case 1: return gamer->fighters[index].state == CRAFT_DEPLOYED;
    case 2: return gamer->shuttles[index].state == CRAFT_DEPLOYED;
    case 3:
    case 5: {
        const bool drone = kind == 5;
        if (const ShuttleRecord* s = carrying_shuttle(index, ship_shuttle_count(), drone))
            return s->state == CRAFT_DEPLOYED;
        return (drone ? gamer->drones[index].state : gamer->other_craft[index].state) == CRAFT_DEPLOYED;
    }
    default: return false;
    }
}

bool craft_is_available(int kind, int index)
{
    // Without a gamer or a valid index, kinds 1, 2, 3 and 5 are unavailable, while kinds without a
    // craft record, such as 0 and 4, still pass.
    if (!gamer || !craft_index_valid(index)) return kind < 1 || (kind > 3 && kind != 5);
    switch (kind) {
    case 1: return gamer->fighters[index].fighter_is_available();
    case 2: return gamer->shuttles[index].shuttle_is_available();
    case 3:
    case 5: {
        const bool drone = kind == 5;
        // Only the first four shuttle records are looked at, whatever the class carries.
        if (const ShuttleRecord* s = carrying_shuttle(index, 4, drone); s && !s->shuttle_is_available()) return false;
        return drone ? gamer->drones[index].drone_is_available() : gamer->other_craft[index].oc_is_available();
    }
    default: return true;
    }
}

bool craft_is_present(int kind, int index)
{
    if (!gamer || !craft_index_valid(index)) return kind < 1 || (kind > 3 && kind != 5);
    switch (kind) {
    case 1: return gamer->fighters[index].fighter_is_intact();
    case 2: return gamer->shuttles[index].shuttle_is_present();
    case 3: return gamer->other_craft[index].oc_is_present();
    case 5: return gamer->drones[index].state != CRAFT_LOST;
    default: return true;
    }
}

// Being neither deployed nor lost is not enough: the craft must also pass its own availability and
// presence checks. The ship is always workable.
bool craft_workable(int kind, int index)
{
    if (kind == 0) return true;
    return !craft_is_deployed(kind, index) && !craft_is_destroyed(kind, index) && craft_is_available(kind, index) &&
           craft_is_present(kind, index);
}

namespace {
// Both prefix tables are indexed by kind, so their order must follow the kind numbers.
const char* const long_prefixes[6] = {"", "FC", "SC", "OC", "TP", "DRONE"};
const char* const short_prefixes[6] = {"CC", "FC", "SC", "OC", "TP", "DR"};
} // namespace

// The text lives in one static buffer that the next call overwrites, so copy it to keep it.
// Numbers are shown from 1: kind 1 with index 0 gives "FC  1". Kind 4 has no number, and a
// negative index gives an empty text.
const char* craft_label(int kind, int index)
{
    static char buffer[32];
    buffer[0] = '\0';
    if (index < 0 || kind < 0 || kind > 5) return buffer;
    if (kind == 4)
        std::snprintf(buffer, sizeof buffer, "%s ", long_prefixes[kind]);
    else
        std::snprintf(buffer, sizeof buffer, kind == 0 ? "%s  DECK  %d" : "%s  %d", long_prefixes[kind], index + 1);
    return buffer;
}

// Uses a separate buffer from craft_label, so one result of each can be held together. A negative
// index gives the bare prefix here instead of an empty text; kind 0 with index 1 gives "CC DECK
// 2".
const char* craft_short_label(int kind, int index)
{
    static char buffer[32];
    buffer[0] = '\0';
    if (kind < 0 || kind > 5) return buffer;
    if (kind == 4 || index < 0)
        std::snprintf(buffer, sizeof buffer, "%s", short_prefixes[kind]);
    else
        std::snprintf(buffer, sizeof buffer, kind == 0 ? "%s DECK %d" : "%s%d", short_prefixes[kind], index + 1);
    return buffer;
}

// The repair state is tested before the condition, so a damaged system under repair keeps its
// repair colour. Conditions 15 to 89 fall through to the last colour.
std::uint32_t system_list_colour(int state, int condition)
{
    if (state == SYSTEM_NOT_SCHEDULED || state == SYSTEM_SUSPENDED) return 0xffffd2b9u;
    if (state == SYSTEM_UNDER_REPAIR) return 0xff55ffffu;
    if (condition < 15) return 0xffff0000u;
    if (condition > 89) return 0xff55ff55u;
    return 0xffffff00u;
}

// For the ship, bays 0 and 1 are cargo and 2 and 3 are weapons. Each total is split evenly with
// the remainder dropped: 1001 over 2 bays gives 500 each. Comparing the bay with the count first
// also avoids dividing by zero.
int logistix_bay_capacity(int bay)
{
    if (!gamer || bay < 0 || bay > 3) return 0;
    switch (craft_selection_kind) {
    case 0: {
        const AssetClass* ship = gamer->ship_asset();
        if (bay < 2) {
            const int count = asset_cargo_bay1(ship);
            return bay < count ? asset_cargo_capacity(ship) / count : 0;
        }
        const int count = asset_weapon_bay1(ship);
        return bay - 2 < count ? asset_weapon_bay2(ship) / count : 0;
    }
    case 2:
        if (bay == 0) return carried_hold_capacity(2);
        // The second bay of a shuttle exists only while it carries a drone.
        if (bay == 1 && craft_index_valid(craft_selection_index))
            return gamer->shuttles[craft_selection_index].carried_drone != carried_none ? 1000 : 0;
        return 0;
    case 3:
        if (bay == 0) return carried_hold_capacity(3);
        return bay == 1 ? 10 : 0;
    default: return 0;
    }
}

bool friendly_base_service()
{
    if (!gamer) return false;
    // The length is bounded by the field size, so a name that fills the field without a terminator
    // is still read correctly.
    const std::string dock(gamer->dock_location, strnlen(gamer->dock_location, sizeof gamer->dock_location));
    if (dock.empty()) return false;
    const int caste = gamer->caste;
    // Affiliation matters only for Terrans of these three castes; everyone else is served wherever
    // they are docked, even at a dock missing from the list.
    if (caste != caste_earthcom && caste != caste_insurgent && caste != caste_military) return true;
    if (gamer->race != race_terran) return true;
    if (!bases_loaded()) bases_load();
    for (int i = 0; const LaunchBase* base = launch_base_at(i); ++i) {
        // Names match regardless of case, and the first match settles the answer; the affiliation
        // comparison itself is exact.
        if (!text_equals_nocase(base->name, dock)) continue;
        if (caste == caste_insurgent) return base->affiliation == "INSURGENT";
        return base->affiliation == "MILITARY" || base->affiliation == "EARTHCOM";
    }
    // A dock that names no base of the list is not served.
    return false;
}
