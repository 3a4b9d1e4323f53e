#pragma once
#include <cstdint>

#include "core/vector3d.h"

struct WorldObject;
struct DynamicObject;
struct Region;

// The waypoint orders of the fleet: each fleet slot has an order list of up to eight waypoints, each a
// position or a target object with an action code; the player edits them through the menus and the
// tactical display and the craft AI follows them. Crew persons that act as a group follow the list that
// the crew map names.
//
// Operations take a list index (the fleet slot); an index outside 0..66 names no list: the queries then
// answer -1, 0, "" or null and the others do nothing. Stored indexes come back from saved games, so a
// current or reached index outside -1..7 is taken as -1, and so is a crew-map entry outside -1..66.

// Takes the next order of the object's script order list (the object reached its waypoint or goal).
void waypoint_navigate(DynamicObject* object);

constexpr int WAYPOINT_LIST_COUNT = 67;
constexpr int WAYPOINTS_PER_LIST = 8;

// Action codes with a meaning of their own.
enum : std::uint8_t {
    WAYPOINT_EMPTY = 200, // ends the list
    WAYPOINT_PROCEED = 201,
    WAYPOINT_WAIT = 202,
    WAYPOINT_LAND = 245,
};

// Waypoint kinds.
enum : std::uint8_t { WAYPOINT_NONE = 0, WAYPOINT_POSITION = 1, WAYPOINT_TARGET = 2 };

// The order list of a fleet slot (crew groups share the lists of the fleet slots): up to eight
// waypoints, each a position or a target object with an action code; the first empty action (200) ends
// the list.
struct WaypointList {
    Vector3d positions[8];
    WorldObject* targets[8] = {};
    Region* regions[8] = {};
    std::uint8_t flags[8] = {}; // 1 once the terrain height under the waypoint was taken
    std::uint8_t kinds[8] = {}; // 0 none, 1 position, 2 target object
    std::uint8_t actions[8] = {200, 200, 200, 200, 200, 200, 200, 200};
    std::int8_t current = -1; // the waypoint selected in the order menus; -1 none
    std::int8_t reached = -1; // the last waypoint reached, which the craft's progress is; -1 none yet
                              // (the waypoint being flown to is reached + 1)
    std::int32_t wait_until = 0; // game minute until which a WAIT waypoint holds
};

// One list per fleet slot, same index.
extern WaypointList waypoint_table[WAYPOINT_LIST_COUNT];
// The order list each crew person follows (crew index to list index; -1 none).
constexpr int CREW_WAYPOINT_MAP_SIZE = 237;
extern std::int8_t crew_waypoint_map[CREW_WAYPOINT_MAP_SIZE];

// Resets all 67 lists and sets every crew-map entry to -1.
void waypoints_init();
// Empties a list: every action 200, kind 0, region null, flag 0; current and reached -1; wait_until 0.
// Positions and targets stay as they are.
void waypoint_list_reset(int list);
// The list of an index, null for none.
WaypointList* waypoint_list(int list);
// The index of a list of the table, -1 for null or anything else.
int waypoint_list_index(const WaypointList* list);

// The list that steers the object: a fleet craft's slot list when its first waypoint has a kind, else a
// person's crew group list; null when none.
WaypointList* waypoint_list_of_object(DynamicObject* object);

// The number of waypoints before the first empty action (0..8).
int waypoint_count(int list);
int waypoint_current(int list);
void waypoint_set_current(int list, int index);
// The action of the current waypoint; 0 without a list or a current waypoint.
int waypoint_current_action(int list);
// Action i of the list of the object's fleet slot; 0 when there is none.
int waypoint_action_of_slot(const DynamicObject* object, int i);
// The text of action i (order_state_text of its code), or of the current action ("" without a current
// waypoint).
const char* waypoint_action_name(int list, int i);
const char* waypoint_current_name(int list);
// 1 for the action codes that need a target object.
int waypoint_action_targets(int code);

// Waypoint i: its target (kind 2 only), its region (a target's own region for kind 2), the radius to
// reach (a target's, else 100) and the point for the object to steer to.
WorldObject* waypoint_target(int list, int i);
Region* waypoint_region(int list, int i);
float waypoint_radius(int list, int i);
Vector3d waypoint_position(int list, DynamicObject* object, int i);

// The current waypoint becomes a target waypoint, or a position waypoint at (x, y) at the standard
// height; the region is stored and the terrain flag cleared.
void waypoint_set_target(Region* region, int list, WorldObject* object);
void waypoint_set_position(Region* region, int list, double x, double y);
// The height of a position waypoint: the double whose bits are 0x4097D00004F00000.
extern const double WAYPOINT_HEIGHT;

// Editing: a new waypoint after the current one (its index, -1 when the list is full), deleting the
// current one, stepping the current index, and stepping the current action through the slot's cycle.
int waypoint_insert(int list);
void waypoint_delete(int list);
void waypoint_step(int list, bool forward);
void waypoint_cycle_action(int list, bool forward);

// The zero-ended action cycle of a fleet slot's class; an empty list (a lone 0) for slots 65, 66 and
// indexes outside the table.
const std::uint8_t* waypoint_action_cycle(int slot);
// Builds the cycles; the shuttles' cycle depends on the craft the player's ship class carries.
void waypoint_cycles_build();

// Waypoints that target the object become position waypoints at its last position.
void waypoints_detach_object(WorldObject* object);
