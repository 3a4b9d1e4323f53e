/*
 * Keeps the order lists and edits, queries and repairs them. Editing works on the entry that
 * `current` selects, while `reached` holds the craft's progress, so inserting and deleting must
 * adjust both. An entry's kind decides whether its target or its position counts; the other one
 * may hold old data and is not read. The action cycles are separate tables that
 * waypoint_cycles_build must fill before waypoint_cycle_action can step through them.
 */
#include "world/waypoints.h"

#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

WaypointList waypoint_table[WAYPOINT_LIST_COUNT];
// Zero names list 0, so waypoints_init must run before the map is used to look up a person's list.
std::int8_t crew_waypoint_map[CREW_WAYPOINT_MAP_SIZE] = {};
const double WAYPOINT_HEIGHT = std::bit_cast<double>(std::uint64_t{0x4097D00004F00000});

namespace {

constexpr int last_entry = WAYPOINTS_PER_LIST - 1;

// The action cycles by slot class: 0 capital ship, 1 fighters, 2 shuttles, 3 other craft, 4 slots 49..64.
std::vector<std::uint8_t> cycles[5];
// Stands in for a missing cycle, so that a caller can look for the closing 0 without testing for
// null.
constexpr std::uint8_t no_cycle[1] = {0};

// An index of the table, or -1.
int valid_index(int list)
{
    return list >= 0 && list < WAYPOINT_LIST_COUNT ? list : -1;
}

// The list of an index with its stored indexes made sound, or null.
WaypointList* checked(int list)
{
    if (valid_index(list) < 0) return nullptr;
    WaypointList* l = &waypoint_table[list];
    // The repair is written into the table itself, so even a plain query can change a stored
    // index: a `current` of 8 becomes -1 for good.
    if (l->current < -1 || l->current > last_entry) l->current = -1;
    if (l->reached < -1 || l->reached > last_entry) l->reached = -1;
    return l;
}

bool entry_index(int i)
{
    return i >= 0 && i < WAYPOINTS_PER_LIST;
}

// Entry `to` takes the action, kind and the target or position (by kind) of entry `from`; regions and
// flags stay in place.
void move_entry(WaypointList* l, int to, int from)
{
    l->actions[to] = l->actions[from];
    l->kinds[to] = l->kinds[from];
    if (l->kinds[from] == WAYPOINT_TARGET)
        l->targets[to] = l->targets[from];
    else if (l->kinds[from] == WAYPOINT_POSITION)
        l->positions[to] = l->positions[from];
}

int cycle_class(int slot)
{
    if (slot == 0) return 0;
    if (slot >= 1 && slot <= 16) return 1;
    if (slot >= 17 && slot <= 32) return 2;
    if (slot >= 33 && slot <= 48) return 3;
    if (slot >= 49 && slot <= 64) return 4;
    return -1;
}

void append(std::vector<std::uint8_t>& cycle, std::initializer_list<int> codes)
{
    for (int code : codes) cycle.push_back(static_cast<std::uint8_t>(code));
}

} // namespace

void waypoints_init()
{
    for (int i = 0; i < WAYPOINT_LIST_COUNT; ++i) waypoint_list_reset(i);
    // Filling bytes with -1 gives entries of -1 only because the map's elements are one byte wide.
    std::memset(crew_waypoint_map, -1, sizeof crew_waypoint_map);
}

void waypoint_list_reset(int list)
{
    if (valid_index(list) < 0) return;
    WaypointList& l = waypoint_table[list];
    for (int i = 0; i < WAYPOINTS_PER_LIST; ++i) {
        l.actions[i] = WAYPOINT_EMPTY;
        l.kinds[i] = WAYPOINT_NONE;
        l.regions[i] = nullptr;
        l.flags[i] = 0;
    }
    l.current = -1;
    l.reached = -1;
    l.wait_until = 0;
}

WaypointList* waypoint_list(int list)
{
    return checked(list);
}

int waypoint_list_index(const WaypointList* list)
{
    // Compares addresses one by one, so a pointer from outside the table is simply not found.
    for (int i = 0; i < WAYPOINT_LIST_COUNT; ++i)
        if (list == &waypoint_table[i]) return i;
    return -1;
}

WaypointList* waypoint_list_of_object(DynamicObject* object)
{
    if (!object) return nullptr;
    if (is_fleet_record(object)) {
        WaypointList* l = checked(object->fleet_slot);
        // A fleet record gets its answer here: with a first waypoint of no kind the result is
        // null, and the crew map is not asked.
        return l && l->kinds[0] != WAYPOINT_NONE ? l : nullptr;
    }
    if (!object_is_person(object)) return nullptr;
    if (object->crew_index < 0 || object->crew_index >= CREW_WAYPOINT_MAP_SIZE) return nullptr;
    // A map entry of -1 comes out as null through the index check.
    return checked(crew_waypoint_map[object->crew_index]);
}

int waypoint_count(int list)
{
    const WaypointList* l = checked(list);
    if (!l) return 0;
    int n = 0;
    while (n < WAYPOINTS_PER_LIST && l->actions[n] != WAYPOINT_EMPTY) ++n;
    return n;
}

int waypoint_current(int list)
{
    const WaypointList* l = checked(list);
    return l ? l->current : -1;
}

void waypoint_set_current(int list, int index)
{
    // Whether the entry is in use is not tested, so an empty one can be selected;
    // waypoint_cycle_action then turns it into PROCEED.
    if (WaypointList* l = checked(list)) l->current = static_cast<std::int8_t>(index >= -1 && index <= last_entry ? index : -1);
}

int waypoint_current_action(int list)
{
    const WaypointList* l = checked(list);
    return l && l->current >= 0 ? l->actions[l->current] : 0;
}

int waypoint_action_of_slot(const DynamicObject* object, int i)
{
    const WaypointList* l = object ? checked(object->fleet_slot) : nullptr;
    return l && entry_index(i) ? l->actions[i] : 0;
}

const char* waypoint_action_name(int list, int i)
{
    const WaypointList* l = checked(list);
    if (!l || !entry_index(i)) return "";
    return order_state_text(l->actions[i]);
}

const char* waypoint_current_name(int list)
{
    const WaypointList* l = checked(list);
    return l && l->current >= 0 ? waypoint_action_name(list, l->current) : "";
}

int waypoint_action_targets(int code)
{
    switch (code) {
    case 203:
    case 204:
    case 209:
    case 216:
    case 227:
    case 228:
    case 229:
    case 230:
    case 233:
    case 234:
    case 243:
        return 1;
    default:
        return 0;
    }
}

WorldObject* waypoint_target(int list, int i)
{
    const WaypointList* l = checked(list);
    return l && entry_index(i) && l->kinds[i] == WAYPOINT_TARGET ? l->targets[i] : nullptr;
}

Region* waypoint_region(int list, int i)
{
    const WaypointList* l = checked(list);
    if (!l || !entry_index(i)) return nullptr;
    // The target's region is read at each call, so the answer follows a target that changes
    // region; the stored region is ignored for this kind.
    if (l->kinds[i] == WAYPOINT_TARGET) return l->targets[i] ? l->targets[i]->region : nullptr;
    return l->regions[i];
}

float waypoint_radius(int list, int i)
{
    const WorldObject* target = waypoint_target(list, i);
    return target ? target->radius : 100.0f;
}

Vector3d waypoint_position(int list, DynamicObject* object, int i)
{
    WaypointList* l = checked(list);
    // A position waypoint takes the object's own height, so steering to it asks for no climb or
    // descent; the stored z is not used here.
    const double altitude = object ? object->position.z : 0.0;
    if (!l || !entry_index(i)) return Vector3d(0.0, 0.0, altitude);
    Vector3d point(0.0, 0.0, altitude);
    if (l->kinds[i] == WAYPOINT_POSITION)
        point = Vector3d(l->positions[i].x, l->positions[i].y, altitude);
    else if (l->kinds[i] == WAYPOINT_TARGET && l->targets[i])
        point = l->targets[i]->position;
    // On a planet surface the ground under the waypoint is asked once the terrain is there; only an
    // object waypoint's point is raised by it.
    if (object && object->region && object->region->planet_surface && l->flags[i] == 0) {
        // Ground below zero counts as 0. While terrain_height_valid is false the flag stays 0, so
        // the next call asks again.
        const float height = std::max(terrain_height(point.x, point.y), 0.0f);
        if (terrain_height_valid) {
            l->flags[i] = 1;
            if (l->kinds[i] == WAYPOINT_TARGET) point.z += height;
        }
    }
    return point;
}

void waypoint_set_target(Region* region, int list, WorldObject* object)
{
    WaypointList* l = checked(list);
    // Needs a selected entry, such as the one waypoint_insert has just made; the entry's action
    // code is left as it is.
    if (!l || l->current < 0) return;
    const int c = l->current;
    l->kinds[c] = WAYPOINT_TARGET;
    l->targets[c] = object;
    l->regions[c] = region;
    l->flags[c] = 0;
}

void waypoint_set_position(Region* region, int list, double x, double y)
{
    WaypointList* l = checked(list);
    if (!l || l->current < 0) return;
    const int c = l->current;
    l->kinds[c] = WAYPOINT_POSITION;
    // The fixed height only fills the stored z; waypoint_position replaces it with the height of
    // the object that steers.
    l->positions[c] = Vector3d(x, y, WAYPOINT_HEIGHT);
    l->regions[c] = region;
    l->flags[c] = 0;
}

int waypoint_insert(int list)
{
    WaypointList* l = checked(list);
    if (!l) return -1;
    // An occupied last entry would be pushed off the end by the shift, so the insertion is refused
    // instead.
    if (l->current >= last_entry || l->actions[last_entry] != WAYPOINT_EMPTY) return -1;
    const int c = l->current;
    if (c < 0) {
        l->kinds[0] = WAYPOINT_NONE;
        l->actions[0] = WAYPOINT_PROCEED;
        l->current = 0;
        return 0;
    }
    // Runs from the back so that no entry is overwritten before it was copied. With c at 2,
    // entries 6, 5, 4 and 3 move to 7, 6, 5 and 4, and entry 3 becomes free.
    for (int j = last_entry - 1; j >= c + 1; --j) move_entry(l, j + 1, j);
    l->kinds[c + 1] = WAYPOINT_NONE;
    l->actions[c + 1] = WAYPOINT_PROCEED;
    l->current = static_cast<std::int8_t>(c + 1);
    // Pulls progress back so that the new waypoint is flown to next: with c at 2 and `reached` at
    // 5, `reached` becomes 2 and entry 3 follows.
    if (l->reached > c + 1) l->reached = static_cast<std::int8_t>(c);
    return c + 1;
}

void waypoint_delete(int list)
{
    WaypointList* l = checked(list);
    // Nothing without a current waypoint (-1 would index before the list) or with an empty one.
    if (!l || l->current < 0 || l->actions[l->current] == WAYPOINT_EMPTY) return;
    // Runs from the front, the reverse of the insertion, to close the gap. The last entry would
    // otherwise remain as a double of the one before it, so it is emptied afterwards.
    for (int j = l->current + 1; j <= last_entry; ++j) move_entry(l, j - 1, j);
    l->actions[last_entry] = WAYPOINT_EMPTY;
    l->kinds[last_entry] = WAYPOINT_NONE;
    // The index now selects the waypoint that followed the deleted one. If there is none it falls
    // back: deleting entry 2 of three selects entry 1, and deleting the only one gives -1.
    int c = l->current;
    while (c >= 0 && l->actions[c] == WAYPOINT_EMPTY) --c;
    l->current = static_cast<std::int8_t>(c);
    // Makes the selected waypoint the next one flown to: with `reached` at 4 and c at 2, `reached`
    // becomes 1.
    if (c < l->reached) l->reached = static_cast<std::int8_t>(std::max(c - 1, -1));
}

void waypoint_step(int list, bool forward)
{
    WaypointList* l = checked(list);
    if (!l) return;
    // Stepping off the WAIT waypoint that the craft is working on (`reached` + 1) ends its wait;
    // other WAIT entries leave the time alone.
    if (l->current >= 0 && l->current == l->reached + 1 && l->actions[l->current] == WAYPOINT_WAIT) l->wait_until = 0;
    if (l->current < 0) {
        l->current = 0;
        return;
    }
    int c = l->current;
    if (forward) {
        // The last index is tested first, since c + 1 would lie outside the array there. Both ends
        // of the list wrap to entry 0.
        c = (c == last_entry || l->actions[c + 1] == WAYPOINT_EMPTY) ? 0 : c + 1;
    } else if (c > 0) {
        --c;
    } else {
        // Backward from entry 0 goes to the highest entry in use: with five waypoints, to 4. All
        // eight are looked at, and -1 remains if none is in use.
        c = -1;
        for (int i = 0; i < WAYPOINTS_PER_LIST; ++i)
            if (l->actions[i] != WAYPOINT_EMPTY) c = i;
    }
    l->current = static_cast<std::int8_t>(c);
}

void waypoint_cycle_action(int list, bool forward)
{
    WaypointList* l = checked(list);
    if (!l || l->current < 0) return;
    std::uint8_t& action = l->actions[l->current];
    if (action == WAYPOINT_EMPTY) {
        action = WAYPOINT_PROCEED;
        return;
    }
    const std::uint8_t* cycle = waypoint_action_cycle(list);
    int n = 0;
    while (cycle[n] != 0) ++n;
    // An action that is not in the cycle stays unchanged. With an empty cycle the loop does not
    // run, so there is no division by an n of 0.
    for (int i = 0; i < n; ++i) {
        if (cycle[i] != action) continue;
        // Adding n - 1 instead of subtracting 1 keeps the index from going negative: in a cycle of
        // 14, stepping back from 0 gives 13.
        action = forward ? cycle[(i + 1) % n] : cycle[(i + n - 1) % n];
        return;
    }
}

// The pointer leads into a vector that waypoint_cycles_build clears and refills, so fetch it again
// after a rebuild rather than keeping it.
const std::uint8_t* waypoint_action_cycle(int slot)
{
    const int c = cycle_class(slot);
    if (c < 0 || cycles[c].empty()) return no_cycle;
    return cycles[c].data();
}

void waypoint_cycles_build()
{
    // Emptied first, so that building again for another ship does not append to the old codes.
    for (auto& cycle : cycles) cycle.clear();
    append(cycles[0], {201, 204, 203, 210, 207, 209, 234, 231, 236, 211, 233, 202, 237, 245});
    append(cycles[1], {201, 204, 203, 210, 207, 208, 205, 209, 234, 236, 211, 202, 237, 245});

    std::vector<std::uint8_t>& shuttles = cycles[2];
    append(shuttles, {201, 209, 233});
    const AssetClass* ship = player_asset_record();
    // One collect code per carried craft, for the first sixteen: four of their own, then twelve more.
    const auto collect = [&](int count, int deliver, int first_four, int further) {
        if (count <= 0) return;
        shuttles.push_back(static_cast<std::uint8_t>(deliver));
        // For a count of 6, deliver code 215 is followed by 222 to 225, then 188 and 189. The
        // limit of 16 also keeps the codes apart: a seventeenth would be 200, which is
        // WAYPOINT_EMPTY, in the first call and 188, already used there, in the second.
        for (int k = 0; k < std::min(count, 16); ++k)
            shuttles.push_back(static_cast<std::uint8_t>(k < 4 ? first_four + k : further + k - 4));
    };
    collect(asset_oc_count(ship), 215, 222, 188);
    collect(asset_sc_count(ship), 214, 218, 176);
    append(shuttles, {212, 235, 216, 213, 217, 211, 202, 237, 245});

    append(cycles[3], {201, 230, 204, 203, 210, 207, 208, 209, 212, 235, 213, 217, 211, 202, 237});
    append(cycles[4], {201, 204, 203, 210, 207, 208, 209, 211, 202, 237});
    // The closing 0 goes on last, after every code; readers find the length by it.
    for (auto& cycle : cycles) cycle.push_back(0);
}

// Must be called while the object still exists, because its position is read here. Entries behind
// the first empty action are converted too. Action and stored region stay, and waypoint_region
// then answers with that stored region.
void waypoints_detach_object(WorldObject* object)
{
    if (!object) return;
    for (WaypointList& l : waypoint_table)
        for (int i = 0; i < WAYPOINTS_PER_LIST; ++i) {
            if (l.kinds[i] != WAYPOINT_TARGET || l.targets[i] != object) continue;
            l.kinds[i] = WAYPOINT_POSITION;
            l.positions[i] = object->position;
        }
}
