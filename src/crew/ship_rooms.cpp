// The 109 rooms of the capital ship, their links and the systems they hold.
#include "crew/gamer.h"

#include "core/fatal_error.h"

#include "data/asset_classes.h"
#include "data/item_defs.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

// Builds the capital ship's room graph from fixed tables and the ship's class. A room's id is also
// its place in the locations list, and the later steps find rooms by that place, so
// build_ship_locations fills the list in id order before it links anything. Rooms get pointers
// into the Gamer's own condition, systems, stock and bay space, and so see those values as they
// change. attach_ship_systems needs the finished list and puts the systems of the ship and its
// craft into the rooms.
struct RoomEntry {
    const char* name;
    std::int16_t capacity;
    std::int16_t flags;
    // Index of the key system; placements has to put that system into the same room, or
    // key_condition answers -1.
    std::int16_t primary;
    std::int16_t supply; // capital system, -1 none
};

// Rooms 0..32; the fighter bays 33..48 are made by number.
constexpr RoomEntry fore_rooms[33] = {
    {"KAVRENSTRIDER", 0, 0, -1, -1},
    {"TURBO SHAFT", 10, 0, -1, 14},
    {"DECK 1 FORE CORRIDOR", 200, 0, -1, 14},
    {"BRIDGE", 50, 0, 1, 14},
    {"DECK 1 MID CORRIDOR", 200, 0, -1, 14},
    {"TRANSPORTER ROOM", 10, 0x80, 6, 5},
    {"OPERATIONS", 25, 0x80, 7, 5},
    {"DECK 1 AFT CORRIDOR", 200, 0, -1, 14},
    {"GALLEY", 100, 0, -1, 5},
    {"PERSONNEL QTRS 1", 30, 0x08, 8, 5},
    {"TROOP QTRS", 40, 0x08, 9, 5},
    {"PERSONNEL QTRS 2", 40, 0x08, 10, 5},
    {"GUEST QTRS", 40, 0x08, 11, 5},
    {"DECK 2 FORE CORRIDOR", 200, 0, -1, 14},
    {"DECK 2 MID CORRIDOR", 200, 0, -1, 14},
    {"OFFICERS QTRS", 9, 0x08, 16, 14},
    {"DECK 2 AFT CORRIDOR", 200, 0, -1, 14},
    {"MEDIBAY", 200, 0x10, 17, 14},
    {"RESEARCH LAB", 10, 0, 18, 5},
    {"DETENTION HOLD", 80, 0x08, 19, 14},
    {"CARGO BAY 1", 200, 0, 21, 14},
    {"CARGO BAY 2", 200, 0, 22, 14},
    {"DECK 3 FORE CORRIDOR", 200, 0, -1, 14},
    {"WEAPONS POD 1", 5, 0, 25, 14},
    {"MINE LAUNCH BAY", 5, 0, 26, 14},
    {"FORE LASER TURRET", 2, 0, 27, 14},
    {"WEAPONS POD 2", 5, 0, 28, 14},
    {"DECK 3 MID CORRIDOR", 200, 0, -1, 14},
    {"TRACTOR BEAM CONTROL", 5, 0, 29, 14},
    {"PROBE LAUNCH BAY", 25, 0, 30, 14},
    {"ENGINEERING", 25, 0, 31, 5},
    {"DECK 3 AFT CORRIDOR", 200, 0, -1, 14},
    {"FLIGHT DECK", 200, 0x80, 55, 5},
};

// Rooms 49..58.
constexpr RoomEntry aft_rooms[10] = {
    {"ENGINE ROOM", 30, 0, -1, 14},
    {"SDECK MID CORRIDOR", 200, 0, -1, 14},
    {"MID LASER TURRET", 2, 0, 61, 14},
    {"SDECK AFT CORRIDOR", 200, 0, -1, 14},
    {"SHUTTLE LAUNCH BAY", 200, 0x80, 58, 5},
    {"TROOP DEPLOYMENT BAY", 200, 0x40, 60, 5},
    {"AFT LASER TURRET", 2, 0, 62, 14},
    {"BULKHEAD", 200, 0, -1, 14},
    {"FITNESS CENTER", 25, 0x08, -1, 5},
    {"LIBRARY", 25, 0x08, -1, 5},
};

// Ids run on without gaps: bays 33..48, aft rooms 49..58, fighter cabins 59..74, shuttle cabins
// 75..90, OC cabins 91..106, then the planet at 107 and space at 108. Moving one start shifts the
// craft index worked out from an id.
constexpr int FIRST_FIGHTER_BAY = 33;
constexpr int FIRST_FIGHTER_CABIN = 59;
constexpr int FIRST_SHUTTLE_CABIN = 75;
constexpr int FIRST_OC_CABIN = 91;
constexpr int FLIGHT_DECK = 32;
constexpr int SHUTTLE_LAUNCH_BAY = 53;

// The links of the decks, in order.
constexpr int deck_links[][2] = {
    {2, 3},   {2, 4},   {4, 5},   {4, 6},   {4, 7},   {7, 8},   {7, 9},   {7, 10},  {7, 11},  {7, 12},  {13, 14},
    {14, 15}, {14, 16}, {16, 17}, {16, 18}, {16, 19}, {16, 20}, {16, 21}, {22, 23}, {22, 26}, {22, 24}, {22, 25},
    {22, 27}, {27, 28}, {27, 29}, {27, 30}, {27, 31}, {31, 32}, {31, 49}, {50, 51}, {50, 52}, {52, 53}, {52, 54},
    {52, 55}, {52, 56}, {52, 57}, {52, 58}, {7, 1},   {16, 1},  {31, 1},  {52, 1},
};

// The capital ship's systems by room, in the order they are placed (systems 34..49 go into the fighter
// bays 33..48 by number).
struct Placement {
    int room;
    int systems[5];
    // Entries past the count are filled with 0, which is a real system, so the count has to match
    // the list.
    int count;
};
// A room with a key system names it first here, by the same index as its primary in the room
// tables.
constexpr Placement placements[] = {
    {3, {1, 0, 2, 3, 4}, 5},
    {4, {5}, 1},
    {5, {6}, 1},
    {6, {7}, 1},
    {9, {8}, 1},
    {10, {9}, 1},
    {11, {10}, 1},
    {12, {11}, 1},
    {13, {12, 13, 14, 15}, 4},
    {15, {16}, 1},
    {16, {20}, 1},
    {17, {17, 23}, 2},
    {18, {18}, 1},
    {19, {19}, 1},
    {20, {21}, 1},
    {21, {22}, 1},
    {22, {24}, 1},
    {23, {25}, 1},
    {24, {26}, 1},
    {25, {27}, 1},
    {26, {28}, 1},
    {28, {29}, 1},
    {29, {30}, 1},
    {30, {31}, 1},
    {32, {55, 32, 33}, 3},
    {49, {50, 51, 52, 53, 54}, 5},
    {51, {61}, 1},
    {52, {56, 59}, 2},
    {53, {58, 57}, 2},
    {54, {60}, 1},
    {55, {62}, 1},
    {56, {63, 64}, 2},
};

// The carried craft of a kind, no more than the record holds.
int craft_count(int count)
{
    return std::clamp(count, 0, CRAFT_RECORD_COUNT);
}

} // namespace

// Picks the kind of room by id range. The id has to lie within 0..108, because the room tables are
// indexed without a further check.
ShipLocation* Gamer::make_ship_location(int id)
{
    // The space left in the bay class that stores an item kind; none when the class is not one of the four.
    auto bay_counter = [this](int kind) -> std::int16_t* {
        const int bay = item_cargo_bay(kind);
        return bay >= 0 && bay < 4 ? &pod_capacity[bay] : nullptr;
    };
    ShipLocation* room;
    if (id >= FIRST_FIGHTER_CABIN && id < LOCATION_PLANET) {
        std::string text;
        ShipSystem* supply;
        int capacity;
        // Cabins take their supply from the craft's own systems, not the ship's, and get no alert
        // condition. Id 76 gives SHUTTLE 2 with shuttles[1].systems[9]; id 91 gives OC 1 with
        // other_craft[0].systems[12].
        if (id < FIRST_SHUTTLE_CABIN) {
            text = "FC " + std::to_string(id - FIRST_FIGHTER_CABIN + 1);
            supply = &fighters[id - FIRST_FIGHTER_CABIN].systems[9];
            capacity = 2;
        } else if (id < FIRST_OC_CABIN) {
            text = "SHUTTLE " + std::to_string(id - FIRST_SHUTTLE_CABIN + 1);
            supply = &shuttles[id - FIRST_SHUTTLE_CABIN].systems[9];
            capacity = 20;
        } else {
            text = "OC " + std::to_string(id - FIRST_OC_CABIN + 1);
            supply = &other_craft[id - FIRST_OC_CABIN].systems[12];
            capacity = 4;
        }
        // The room holds its name in a string of its own, so text may end with this block.
        room = ORVAX_CHECK_ALLOC(new (std::nothrow) ShipLocation(id, capacity, 0, text.c_str(), -1, nullptr, supply));
    } else if (id >= FIRST_FIGHTER_BAY && id < FIRST_FIGHTER_BAY + CRAFT_RECORD_COUNT) {
        // Counts bays from 0: id 35 gives k = 2, the name FC BAY 3 and key system 36.
        const int k = id - FIRST_FIGHTER_BAY;
        const std::string text = "FC BAY " + std::to_string(k + 1);
        room = ORVAX_CHECK_ALLOC(new (std::nothrow) ShipLocation(id, 15, 0, text.c_str(), 34 + k, &condition, &systems[5]));
    } else if (id == LOCATION_PLANET || id == LOCATION_SPACE) {
        room = ORVAX_CHECK_ALLOC(
            new (std::nothrow) ShipLocation(id, 0, 0, id == LOCATION_PLANET ? "PLANET" : "SPACE", -1, nullptr, nullptr));
    } else {
        const RoomEntry& e = id < FIRST_FIGHTER_BAY ? fore_rooms[id] : aft_rooms[id - 49];
        // Only room 0 has no supply, and it gets no alert condition either.
        std::int16_t* alert = e.supply < 0 ? nullptr : &condition;
        ShipSystem* supply = e.supply < 0 ? nullptr : &systems[e.supply];
        // These three rooms point at the same stock[26] and the same bay space, so a meal taken in
        // one lowers the count seen in the others.
        if (id == 8 || id == 17 || id == 19)
            room = ORVAX_CHECK_ALLOC(new (std::nothrow) SuppliedLocation(id, e.capacity, e.flags, e.name, e.primary, alert,
                                                                         supply, &stock[26], bay_counter(26)));
        else if (id == 54)
            room = ORVAX_CHECK_ALLOC(new (std::nothrow) TroopBayLocation(id, e.capacity, e.flags, e.name, e.primary, alert,
                                                                         supply, &stock[6], bay_counter(6)));
        else
            room = ORVAX_CHECK_ALLOC(new (std::nothrow)
                                         ShipLocation(id, e.capacity, e.flags, e.name, e.primary, alert, supply));
    }
    return room;
}

void Gamer::build_ship_locations()
{
    if (!locations) locations = std::make_unique<PtrList<ShipLocation>>();
    // Appending in id order makes list position equal id, on which the list_nth calls rely; the
    // list has to start empty for that.
    for (int id = 0; id < SHIP_LOCATION_COUNT; ++id) locations->append(make_ship_location(id));

    // Room 1 is the only tie between the groups 2..12, 13..21, 22..32 with 49, and 50..58; without
    // its four links they would be cut off from one another. Room 0 gets no link.
    for (const auto& l : deck_links) link_rooms(l[0], l[1]);
    AssetClass* cls = ship_asset();
    // The rooms for all bays and cabins exist, but only those of carried fighters are joined up,
    // as a chain from flight deck to bay to cabin.
    for (int k = 0; k < craft_count(asset_fc_count(cls)); ++k) {
        link_rooms(FLIGHT_DECK, FIRST_FIGHTER_BAY + k);
        link_rooms(FIRST_FIGHTER_BAY + k, FIRST_FIGHTER_CABIN + k);
    }
    // Shuttle and OC cabins hang directly off the launch bay, with no bay of their own between.
    for (int k = 0; k < craft_count(asset_sc_count(cls)); ++k) link_rooms(SHUTTLE_LAUNCH_BAY, FIRST_SHUTTLE_CABIN + k);
    for (int k = 0; k < craft_count(asset_oc_count(cls)); ++k) link_rooms(SHUTTLE_LAUNCH_BAY, FIRST_OC_CABIN + k);
}

bool Gamer::link_rooms(int a, int b)
{
    const AssetClass* cls = ship_asset();
    // Both rooms are checked before either is changed, so a refused pair leaves no one-way link.
    if (!asset_location_allowed(cls, a) || !asset_location_allowed(cls, b)) return false;
    ShipLocation* room_a = list_nth(locations.get(), a);
    ShipLocation* room_b = list_nth(locations.get(), b);
    if (!room_a || !room_b) return false;
    room_a->link(room_b);
    room_b->link(room_a);
    return true;
}

void Gamer::attach_ship_systems()
{
    auto place = [this](int room_id, ShipSystem* system) {
        if (ShipLocation* room = list_nth(locations.get(), room_id)) room->attach_system(system);
    };
    for (const Placement& p : placements)
        for (int i = 0; i < p.count; ++i) place(p.room, &systems[p.systems[i]]);
    // Each bay gets its ship system even when the class carries fewer fighters: bay 33 takes
    // system 34, bay 48 takes system 49.
    for (int n = 0; n < CRAFT_RECORD_COUNT; ++n) place(FIRST_FIGHTER_BAY + n, &systems[34 + n]);

    const AssetClass* cls = ship_asset();
    // A carried fighter's own systems go into its bay, not into its cabin.
    for (int k = 0; k < craft_count(asset_fc_count(cls)); ++k)
        for (ShipSystem& s : fighters[k].systems) place(FIRST_FIGHTER_BAY + k, &s);
    // Other craft k's systems go into the shuttle bay with shuttle k's, for each shuttle the class carries.
    for (int k = 0; k < craft_count(asset_sc_count(cls)); ++k) {
        for (ShipSystem& s : shuttles[k].systems) place(SHUTTLE_LAUNCH_BAY, &s);
        for (ShipSystem& s : other_craft[k].systems) place(SHUTTLE_LAUNCH_BAY, &s);
    }
}
