// Shuttles, the other craft they carry and the drones: launch and docking in the shuttle launch bay,
// losses, the craft and drones carried, damage and cargo, moving people between a shuttle and its
// other craft, texts, readiness and the minute steps with the drones' collecting.
#include "crew/craft_records.h"
#include "crew/craft_rooms.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/launch_control.h"
#include "crew/ship_location.h"
#include "crew/ship_system.h"
#include "core/game_random.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace craft_rooms;

namespace {

constexpr int CHIEF_ENGINEER = 1;
constexpr int COMBAT_OFFICER = 5;
constexpr int TACTICAL_OFFICER = 8;
constexpr int COMMANDER = 0;
constexpr int NOBODY = 255;
// Stored in a shuttle's carried_oc or carried_drone when the place is empty. It has to stay
// outside the valid craft numbers, because the readers below tell an empty place by range alone.
constexpr int NOTHING_CARRIED = 99;

constexpr int SHUTTLE_BAY_ROOM = 53;
// Cabins and crew codes are a base plus the craft's index: shuttle 2 has cabin 77 and crew code
// 844. Changing a base moves the whole run of numbers.
constexpr int FIRST_SHUTTLE_CABIN = 75;
constexpr int FIRST_OC_CABIN = 91;
constexpr int AUXILIARY_CHARGER = 57;
constexpr int SHUTTLE_BAY_SYSTEM = 58;
constexpr int CONSUMER_LAUNCH_CONTROL = 14;
constexpr int SHUTTLE_HULL = 11;
constexpr int OC_HULL = 13;
constexpr int ITEM_OC_SPACE = 98;
constexpr int ITEM_DRONE_SPACE = 188;
constexpr int ITEM_OC_AMMO = 283;

constexpr int CODE_SEARCHING = 858;
constexpr int CODE_SHUTTLE_CREW = 842;
constexpr int CODE_HIJACKING = 863;
constexpr int CODE_OC_CREW = 883;

constexpr int REPORT_SHUTTLE_LAUNCHED = 211;
constexpr int REPORT_SHUTTLE_DOCKED = 213;
constexpr int REPORT_SHUTTLE_LOST = 214;
constexpr int REPORT_SHUTTLE_READY = 290;
constexpr int REPORT_OC_READY = 294;
constexpr int REPORT_DRONE_DEPLOYED = 445;
constexpr int REPORT_DRONE_PICKED_UP = 446;
constexpr int REPORT_DRONE_LOST = 447;

// Units a drone holds at most, and the most draws of a collected item before the minute gives up.
constexpr int DRONE_CAPACITY = 1000;
constexpr int DRONE_ITEM_DRAWS = 100;
constexpr int FIRST_DRONE_ITEM = 41;
constexpr float drone_weights[] = {85,    35, 45,    40, 35, 30, 25, 20, 15, 10, 5,  1,  1, 1, 1, 15,   1,    1,
                                   22,    15, 45,    35, 10, 5,  8,  4,  12, 15, 20, 2,  1, 5, 2, 2.5f, 1.5f, 15.5f,
                                   20.5f, 22, 10.5f, 2,  25, 10, 4,  1,  2,  5,  5,  10, 1, 2, 2, 1,    1};
static_assert(std::size(drone_weights) == 53);

// Holds the last launch refusal and outlives the call, since a launch refused without a reason of
// its own returns the earlier text again. The next refusal overwrites it.
char shuttle_launch_text[64] = {};

bool valid_craft(int k)
{
    return k >= 0 && k < CRAFT_RECORD_COUNT;
}

bool launch_control_powered()
{
    return ship_system_status(CONSUMER_LAUNCH_CONTROL) != 0;
}

bool shuttle_bay_destroyed()
{
    return system_is_destroyed(&gamer->systems[SHUTTLE_BAY_SYSTEM]);
}

int shuttle_count()
{
    // The class's count is held to the number of records, so loops up to it stay inside the
    // shuttles array.
    return std::clamp(asset_sc_count(gamer->ship_asset()), 0, CRAFT_RECORD_COUNT);
}

// The other craft (drone) shuttle k carries, -1 none.
int carried_oc(int k)
{
    // Every number from CRAFT_RECORD_COUNT up reads as none, so a result of 0 or more can index
    // other_craft directly. k itself is not checked here; callers do that first.
    const int m = gamer->shuttles[k].carried_oc;
    return m < CRAFT_RECORD_COUNT ? m : -1;
}

int carried_drone(int k)
{
    const int d = gamer->shuttles[k].carried_drone;
    return d < CRAFT_RECORD_COUNT ? d : -1;
}

// The two earlier codes count as well as the present one, so a person who has since been given
// another code still belongs to the craft.
bool holds_code(const CrewMember* p, int code)
{
    return p->location() == code || p->previous_code() == code || p->older_code() == code;
}

// Compares the room the person is in, which is separate from the code that location() gives.
// Someone can hold a shuttle's crew code and be elsewhere in the ship.
bool in_room(const CrewMember* p, int room)
{
    return ship_location_id(p->location_record()) == room;
}

// The n-th person (roster order) with one of the codes, or hostile at large inside the cabin.
int occupant(int n, int code_a, int code_b, int cabin)
{
    if (n < 0) return NOBODY;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        CrewMember* p = gamer->crew_member(i);
        if (!p) continue;
        const bool belongs = holds_code(p, code_a) || (code_b >= 0 && holds_code(p, code_b)) ||
                             ((p->flags() & CREW_HOSTILE) && in_room(p, cabin));
        // n goes down only on a match, since the left side is tested first: n = 2 skips two
        // matches and returns the third. Callers use this to ask whether a craft is full.
        if (belongs && n-- == 0) return i;
    }
    return NOBODY;
}

// Each cargo count (of at least 1) loses f + random_float(f) percent of itself.
void hit_cargo(std::int16_t (&cargo)[ITEM_KIND_COUNT], int f)
{
    for (std::int16_t& count : cargo) {
        if (count <= 0) continue;
        // With f = 10 the loss lies between 10 and about 20 percent. A loss of 15 takes 15 * 50 /
        // 100 = 7 from a count of 50, but nothing from a count of 5, as the division rounds down.
        const int loss = static_cast<int>(f + random_float(static_cast<float>(f)));
        count = static_cast<std::int16_t>(count - loss * count / 100);
    }
}

// The cargo units free for a class's capacity and a cargo, never below 0.
int cargo_space(const AssetClass* cls, const std::int16_t (&cargo)[ITEM_KIND_COUNT], int taken)
{
    // Summed in 64 bits so that large counts times unit sizes cannot overflow; an overloaded hold
    // comes out negative and is answered as 0.
    std::int64_t space = asset_cargo_capacity(cls) - static_cast<std::int64_t>(taken);
    for (int i = 0; i < ITEM_KIND_COUNT; ++i) space -= static_cast<std::int64_t>(cargo[i]) * item_component_disp(i);
    return static_cast<int>(std::clamp<std::int64_t>(space, 0, INT32_MAX));
}

// The first shuttle of the class that carries the craft (or drone), as its number 1.., 0 none.
int carrier_number(bool drone, int index)
{
    for (int k = 0; k < shuttle_count(); ++k)
        if ((drone ? carried_drone(k) : carried_oc(k)) == index) return k + 1;
    return 0;
}

template <std::size_t N> int latest_repair(ShipSystem (&systems)[N])
{
    int minute = 0;
    // The craft waits for its slowest system, so the largest of the remaining times counts and not
    // their sum.
    for (const ShipSystem& s : systems) minute = std::max(minute, gamer->repair_minutes(s.system_index));
    return minute > 0 && minute_step_phase == 2 ? minute - 1 : minute;
}

template <std::size_t N> bool any_under_repair(ShipSystem (&systems)[N])
{
    return std::any_of(std::begin(systems), std::end(systems),
                       [](const ShipSystem& s) { return s.state == SYSTEM_UNDER_REPAIR; });
}

} // namespace

int Gamer::shuttle_occupant(int k, int n)
{
    // For shuttle 2 this lists people with code 844 or 865 and hostile people in room 77.
    return valid_craft(k) ? occupant(n, CODE_SHUTTLE_CREW + k, CODE_HIJACKING + k, FIRST_SHUTTLE_CABIN + k) : NOBODY;
}

int Gamer::oc_occupant(int m, int n)
{
    return valid_craft(m) ? occupant(n, CODE_OC_CREW + m, -1, FIRST_OC_CABIN + m) : NOBODY;
}

// Returns null when the shuttle has launched, otherwise the refusal text. All checks come before
// the first change, so a refused launch leaves people, rooms and systems as they were.
const char* Gamer::launch_shuttle(int k)
{
    if (!valid_craft(k)) return shuttle_launch_text;
    ShuttleRecord& s = shuttles[k];
    auto refuse = [k](const char* what) {
        std::snprintf(shuttle_launch_text, sizeof shuttle_launch_text, "SHUTTLE %d %s", k + 1, what);
        return shuttle_launch_text;
    };
    auto refuse_whole = [](const char* text) {
        std::snprintf(shuttle_launch_text, sizeof shuttle_launch_text, "%s", text);
        return shuttle_launch_text;
    };
    switch (s.state) {
    case CRAFT_READY:
        break;
    case CRAFT_LOST:
        return refuse("IS DESTROYED");
    case CRAFT_DEPLOYED:
        return refuse("IS ALREADY DEPLOYED");
    case CRAFT_STOLEN:
        return refuse("IS STOLEN");
    default:
        return shuttle_launch_text; // refused, the last text kept
    }
    if (!launch_control_powered()) return refuse_whole("LAUNCH CONTROL NEEDS POWER");
    if (shuttle_bay_destroyed()) return refuse_whole("SHUTTLE LAUNCH BAY IS DESTROYED");
    const int cabin = FIRST_SHUTTLE_CABIN + k;
    // The people are gathered before anything changes, because dropping a code below would shift
    // the numbering that shuttle_occupant works by. Twenty is also the limit that
    // transfer_from_carried_oc keeps for a cabin.
    std::vector<CrewMember*> listed;
    for (int n = 0; n < 20; ++n)
        if (CrewMember* p = crew_member(shuttle_occupant(k, n))) listed.push_back(p);
    // Holding the crew code is not enough: at least one of those listed has to be in the cabin
    // itself.
    if (std::none_of(listed.begin(), listed.end(), [cabin](const CrewMember* p) { return in_room(p, cabin); }))
        return refuse("HAS NO CREW ON BOARD");

    // Those left behind give up this shuttle's code, or they would go on counting as its occupants
    // while it is away.
    for (CrewMember* p : listed)
        if (!in_room(p, cabin)) p->drop_code(static_cast<std::int16_t>(CODE_SHUTTLE_CREW + k));
    s.state = CRAFT_DEPLOYED;
    // People found searching in the cabin leave with the shuttle and become its crew.
    if (ShipLocation* room = room_at(cabin))
        for (CrewMember* p : room->people)
            if (p->location() == CODE_SEARCHING) p->set_location(static_cast<std::int16_t>(CODE_SHUTTLE_CREW + k));
    detach_systems(SHUTTLE_BAY_ROOM, s.systems);
    // A carried craft leaves too, so its systems and cabin are separated from the bay along with
    // the shuttle's own.
    if (const int m = carried_oc(k); m >= 0) {
        detach_systems(SHUTTLE_BAY_ROOM, other_craft[m].systems);
        part_rooms(SHUTTLE_BAY_ROOM, FIRST_OC_CABIN + m);
    }
    part_rooms(SHUTTLE_BAY_ROOM, cabin);
    report_on_station(TACTICAL_OFFICER, REPORT_SHUTTLE_LAUNCHED);
    return nullptr;
}

// Undoes the launch: systems and cabins are joined to the bay again and the state returns to
// ready. Null means docked; any text, even the empty one, means refused.
const char* Gamer::recover_shuttle(int k)
{
    if (!launch_control_powered()) return "LAUNCH CONTROL NEEDS POWER";
    if (shuttle_bay_destroyed()) return "SHUTTLE LAUNCH BAY IS DESTROYED";
    if (!valid_craft(k)) return ""; // no such shuttle: refused without a text
    ShuttleRecord& s = shuttles[k];
    attach_systems(SHUTTLE_BAY_ROOM, s.systems);
    const int m = carried_oc(k);
    // A carried craft that was lost only frees its place. Otherwise it comes back into the bay
    // with the shuttle and stays loaded.
    if (m >= 0 && other_craft[m].state == CRAFT_LOST)
        s.carried_oc = NOTHING_CARRIED;
    else if (m >= 0)
        return_carried_oc(k);
    join_rooms(SHUTTLE_BAY_ROOM, FIRST_SHUTTLE_CABIN + k);
    const int charger = system_condition(&systems[AUXILIARY_CHARGER]);
    // Docking raises the charge to the auxiliary charger's condition but never lowers it: with the
    // charger at 70, a charge of 40 becomes 70 and one of 90 stays.
    if (s.charge < charger) s.charge = static_cast<std::int16_t>(charger);
    s.state = CRAFT_READY;
    report_on_station(TACTICAL_OFFICER, REPORT_SHUTTLE_DOCKED);
    if (CrewMember* commander = crew_member(COMMANDER)) {
        // Read again because the lost craft's place may have been cleared above. The commander is
        // put back on station from either cabin.
        const int aboard = carried_oc(k);
        if (in_room(commander, FIRST_SHUTTLE_CABIN + k) || (aboard >= 0 && in_room(commander, FIRST_OC_CABIN + aboard)))
            commander->set_location(LOCATION_ON_STATION);
    }
    return nullptr;
}

// The shuttle's carried_oc is left set, so the craft still shows as loaded on it. Unlike the
// shuttle's charge, this one is set to the charger's condition even when it was higher.
void Gamer::return_carried_oc(int k)
{
    const int m = valid_craft(k) ? carried_oc(k) : -1;
    if (m < 0) return;
    OtherCraftRecord& c = other_craft[m];
    attach_systems(SHUTTLE_BAY_ROOM, c.systems);
    join_rooms(SHUTTLE_BAY_ROOM, FIRST_OC_CABIN + m);
    c.state = CRAFT_READY;
    c.charge = static_cast<std::int16_t>(system_condition(&systems[AUXILIARY_CHARGER]));
}

// Restores only the links to the bay; state, charge and load stay untouched.
void Gamer::return_shuttle_to_bay(int k)
{
    if (!valid_craft(k) || shuttle_bay_destroyed()) return;
    attach_systems(SHUTTLE_BAY_ROOM, shuttles[k].systems);
    join_rooms(SHUTTLE_BAY_ROOM, FIRST_SHUTTLE_CABIN + k);
}

void Gamer::return_oc_to_bay(int m)
{
    if (!valid_craft(m) || shuttle_bay_destroyed()) return;
    attach_systems(SHUTTLE_BAY_ROOM, other_craft[m].systems);
    join_rooms(SHUTTLE_BAY_ROOM, FIRST_OC_CABIN + m);
}

// The order matters. The carried craft's number is read before lose_oc clears it, and the
// shuttle's state is set to lost only at the end, because both the docked case here and lose_oc
// still need the old one.
void Gamer::lose_shuttle(int k)
{
    if (!valid_craft(k)) return;
    ShuttleRecord& s = shuttles[k];
    kill_room(FIRST_SHUTTLE_CABIN + k);
    if (const int d = carried_drone(k); d >= 0) {
        drones[d].state = CRAFT_LOST;
        s.carried_drone = NOTHING_CARRIED;
    }
    const int m = carried_oc(k);
    // A ready shuttle is docked, so its systems and those of its carried craft are still attached
    // to the bay and have to be taken off.
    if (s.state == CRAFT_READY) {
        detach_systems(SHUTTLE_BAY_ROOM, s.systems);
        if (m >= 0) detach_systems(SHUTTLE_BAY_ROOM, other_craft[m].systems);
        part_rooms(SHUTTLE_BAY_ROOM, FIRST_SHUTTLE_CABIN + k);
    }
    if (m >= 0) lose_oc(m);
    if (s.state != CRAFT_STOLEN) report_on_station(TACTICAL_OFFICER, REPORT_SHUTTLE_LOST);
    s.state = CRAFT_LOST;
}

void Gamer::lose_oc(int m)
{
    if (!valid_craft(m)) return;
    kill_room(FIRST_OC_CABIN + m);
    other_craft[m].state = CRAFT_LOST;
    for (int k = 0; k < shuttle_count(); ++k) {
        if (carried_oc(k) != m) continue;
        shuttles[k].carried_oc = NOTHING_CARRIED;
        // The cabin of a craft on a deployed shuttle was already parted from the bay at launch, so
        // it is not parted a second time.
        if (shuttles[k].state != CRAFT_DEPLOYED) part_rooms(SHUTTLE_BAY_ROOM, FIRST_OC_CABIN + m);
    }
}

void Gamer::deploy_carried_oc(int k, int place)
{
    const int m = valid_craft(k) ? carried_oc(k) : -1;
    if (m < 0) return;
    other_craft[m].state = CRAFT_DEPLOYED;
    other_craft[m].deploy_place = static_cast<std::int16_t>(place);
    shuttles[k].carried_oc = NOTHING_CARRIED;
}

// Answers 0 when the craft is aboard and 1 when refused. The space is checked before carried_oc is
// set, since shuttle_cargo_space takes off the craft's units from then on.
int Gamer::pick_up_oc(int m, int k)
{
    if (!valid_craft(m) || !valid_craft(k) || other_craft[m].state != CRAFT_DEPLOYED || carried_oc(k) >= 0) return 1;
    if (shuttle_cargo_space(k) < item_component_disp(ITEM_OC_SPACE)) return 1;
    shuttles[k].carried_oc = static_cast<std::uint8_t>(m);
    report_once(COMBAT_OFFICER, REPORT_OC_READY);
    other_craft[m].state = CRAFT_READY;
    return 0;
}

void Gamer::deploy_carried_drone(int k, int place)
{
    const int d = valid_craft(k) ? carried_drone(k) : -1;
    if (d < 0) return;
    report_once(CHIEF_ENGINEER, REPORT_DRONE_DEPLOYED);
    drones[d].state = CRAFT_DEPLOYED;
    drones[d].deploy_place = static_cast<std::int16_t>(place);
    shuttles[k].carried_drone = NOTHING_CARRIED;
}

int Gamer::pick_up_drone(int d, int k)
{
    if (!valid_craft(d) || !valid_craft(k) || drones[d].state != CRAFT_DEPLOYED || carried_drone(k) >= 0) return 1;
    if (shuttle_cargo_space(k) < item_component_disp(ITEM_DRONE_SPACE)) return 1;
    // Place 0 stands for no place: drone_minute_step collects only at a nonzero one, and
    // drone_status_text leaves the name out.
    drones[d].deploy_place = 0;
    shuttles[k].carried_drone = static_cast<std::uint8_t>(d);
    drones[d].state = CRAFT_READY;
    report_once(CHIEF_ENGINEER, REPORT_DRONE_PICKED_UP);
    return 0;
}

void Gamer::damage_drone(int d, int amount)
{
    if (!valid_craft(d) || drones[d].state == CRAFT_LOST) return;
    DroneRecord& drone = drones[d];
    amount = std::clamp(amount, 0, 100);
    // The same limit as for a ship system, where a condition below 15 is destroyed. At condition
    // 40 a hit of 25 leaves 15 and the drone survives; a hit of 26 loses it.
    if (drone.condition - amount > 14) {
        drone.condition = static_cast<std::int8_t>(drone.condition - amount);
        return;
    }
    report_once(CHIEF_ENGINEER, REPORT_DRONE_LOST);
    drone.state = CRAFT_LOST;
    for (ShuttleRecord& s : shuttles)
        if (s.carried_drone == d) s.carried_drone = NOTHING_CARRIED;
}

void Gamer::damage_shuttle_system(int k, int j, int amount)
{
    if (!valid_craft(k) || j < 0 || j >= ShuttleRecord::system_count) return;
    ShuttleRecord& s = shuttles[k];
    amount = std::min(amount, 100);
    s.systems[j].damage_system(amount);
    // Only a hull hit reaches what is inside: the occupants, the cargo, the carried craft and the
    // drone's load. A hull hit of 60 gives f = 20, so each cargo count loses 20 to about 40
    // percent.
    if (j != SHUTTLE_HULL) return;
    // A negative amount would wrap to a large one in the unsigned 8-bit cast, hence the floor at
    // 0.
    if (ShipLocation* cabin = room_at(FIRST_SHUTTLE_CABIN + k))
        cabin->injure_occupants(static_cast<std::uint8_t>(std::max(amount, 0)));
    const int f = amount / 3;
    hit_cargo(s.cargo, f);
    if (const int m = carried_oc(k); m >= 0) {
        const int hit = static_cast<int>(random_float(static_cast<float>(amount)) + 1);
        // The generator's top value would name a 15th system: the last one is taken instead.
        const int system = std::min(static_cast<int>(random_float(OtherCraftRecord::system_count)),
                                    OtherCraftRecord::system_count - 1);
        other_craft[m].systems[system].damage_system(hit);
    }
    if (const int d = carried_drone(k); d >= 0 && drones[d].state != CRAFT_LOST) {
        DroneRecord& drone = drones[d];
        for (int i = 0; i < 10; ++i) {
            if (drone.held_items[i] == EMPTY_ITEM || drone.held_counts[i] <= 0) continue;
            const int loss = static_cast<int>(f + random_float(static_cast<float>(f)));
            if (loss < 1) continue;
            drone.held_counts[i] = static_cast<std::int16_t>(drone.held_counts[i] - loss * drone.held_counts[i] / 100);
            if (drone.held_counts[i] == 0) drone.held_items[i] = EMPTY_ITEM;
        }
    }
}

void Gamer::damage_oc_system(int m, int j, int amount)
{
    if (!valid_craft(m) || j < 0 || j >= OtherCraftRecord::system_count) return;
    OtherCraftRecord& c = other_craft[m];
    amount = std::min(amount, 100);
    c.systems[j].damage_system(amount);
    if (j != OC_HULL) return;
    if (ShipLocation* cabin = room_at(FIRST_OC_CABIN + m))
        cabin->injure_occupants(static_cast<std::uint8_t>(std::max(amount, 0)));
    hit_cargo(c.cargo, amount / 3);
}

int Gamer::oc_cargo_space(int m)
{
    if (!valid_craft(m)) return 0;
    // Only while has_carrier is 1 does the craft have a class of its own to look up; otherwise the
    // ship's class gives the capacity.
    const AssetClass* cls = has_carrier == 1 ? asset_oc_class(ship_asset(), m) : ship_asset();
    return cargo_space(cls, other_craft[m].cargo, 0);
}

int Gamer::shuttle_cargo_space(int k)
{
    if (!valid_craft(k)) return 0;
    const AssetClass* cls = has_carrier == 1 ? asset_sc_class(ship_asset(), k) : ship_asset();
    // A carried craft and a drone use up cargo units like goods, so loading one leaves less room
    // for the other.
    int taken = 0;
    if (carried_oc(k) >= 0) taken += item_component_disp(ITEM_OC_SPACE);
    if (carried_drone(k) >= 0) taken += item_component_disp(ITEM_DRONE_SPACE);
    return cargo_space(cls, shuttles[k].cargo, taken);
}

int Gamer::transfer_to_carried_oc(int person, int k)
{
    const int m = valid_craft(k) ? carried_oc(k) : -1;
    CrewMember* p = crew_member(person);
    // Occupant number 3 is the fourth, so a carried craft takes at most four people. Holders of
    // its code who are elsewhere count towards the four.
    if (m < 0 || !p || !in_room(p, FIRST_SHUTTLE_CABIN + k) || oc_occupant(m, 3) != NOBODY) return 0;
    move_person(p, FIRST_OC_CABIN + m);
    // Only someone serving as this shuttle's crew changes over to the other craft's code; a person
    // with another code keeps it and just changes rooms.
    if (p->location() == CODE_SHUTTLE_CREW + k) p->set_location(static_cast<std::int16_t>(CODE_OC_CREW + m));
    return 1;
}

int Gamer::transfer_from_carried_oc(int person, int k)
{
    const int m = valid_craft(k) ? carried_oc(k) : -1;
    CrewMember* p = crew_member(person);
    if (m < 0 || !p || !in_room(p, FIRST_OC_CABIN + m) || shuttle_occupant(k, 19) != NOBODY) return 0;
    move_person(p, FIRST_SHUTTLE_CABIN + k);
    if (p->location() == CODE_OC_CREW + m) p->set_location(static_cast<std::int16_t>(CODE_SHUTTLE_CREW + k));
    return 1;
}

const char* Gamer::oc_status_text(int m)
{
    // The buffer is shared by all calls, so a second call overwrites the text the first one
    // returned.
    static char text[96];
    const int state = valid_craft(m) ? other_craft[m].state : -1;
    if (state == CRAFT_LOST) {
        std::snprintf(text, sizeof text, "DESTROYED");
    } else if (state == CRAFT_READY) {
        if (const int shuttle = carrier_number(false, m))
            std::snprintf(text, sizeof text, "LOADED ON SHUTTLE %d", shuttle);
        else
            std::snprintf(text, sizeof text, "AVAILABLE");
    } else if (state == CRAFT_DEPLOYED) {
        std::snprintf(text, sizeof text, "DEPLOYED ON %s",
                      nav_name_by_code(nav_name_tree, other_craft[m].deploy_place));
    } else {
        std::snprintf(text, sizeof text, "UNKNOWN");
    }
    return text;
}

const char* Gamer::drone_status_text(int d)
{
    static char text[96];
    const int state = valid_craft(d) ? drones[d].state : -1;
    if (state == CRAFT_LOST) {
        std::snprintf(text, sizeof text, "DESTROYED");
    } else if (state == CRAFT_READY) {
        if (const int shuttle = carrier_number(true, d))
            std::snprintf(text, sizeof text, "LOADED ON SHUTTLE %d", shuttle);
        else
            std::snprintf(text, sizeof text, "AVAILABLE");
    } else if (state == CRAFT_DEPLOYED) {
        const DroneRecord& drone = drones[d];
        if (drone.deploy_place != 0)
            std::snprintf(text, sizeof text, "%s - %s", nav_name_by_code(nav_name_tree, drone.deploy_place),
                          drone.drone_fill_text());
        else
            std::snprintf(text, sizeof text, "%s", drone.drone_fill_text());
    } else {
        std::snprintf(text, sizeof text, "UNKNOWN");
    }
    return text;
}

const char* Gamer::shuttle_order_name(int order)
{
    static const char* const names[] = {"NONE",          "DEPLOY TEAM",   "EXTRACT TEAM",
                                        "DEPLOY DRONE",  "EXTRACT DRONE", "DEPLOY CARGO",
                                        "EXTRACT CARGO", "DEPLOY OC",     "EXTRACT OC"};
    return order >= 0 && order < static_cast<int>(std::size(names)) ? names[order] : "UNKNOWN";
}

const char* Gamer::oc_order_name(int order)
{
    static const char* const names[] = {"NONE", "STRIKE", "PATROL", "SEARCH AND DESTROY"};
    return order >= 0 && order < static_cast<int>(std::size(names)) ? names[order] : "UNKNOWN";
}

int Gamer::shuttle_readiness(int k)
{
    return valid_craft(k) && shuttles[k].state == CRAFT_ENGINEERING ? latest_repair(shuttles[k].systems) : 0;
}

int Gamer::oc_readiness(int m)
{
    return valid_craft(m) && other_craft[m].state == CRAFT_ENGINEERING ? latest_repair(other_craft[m].systems) : 0;
}

void Gamer::shuttle_minute_step(int k)
{
    if (!valid_craft(k) || shuttles[k].state != CRAFT_ENGINEERING) return;
    // Suspending comes before the test, because a suspended system does not hold the craft back:
    // any_under_repair looks for SYSTEM_UNDER_REPAIR alone. The craft can thus become ready with
    // repairs unfinished.
    suspend_unattended(shuttles[k].systems);
    if (any_under_repair(shuttles[k].systems)) return;
    report_once(COMBAT_OFFICER, REPORT_SHUTTLE_READY);
    shuttles[k].state = CRAFT_READY;
}

void Gamer::oc_minute_step(int m)
{
    if (!valid_craft(m)) return;
    OtherCraftRecord& c = other_craft[m];
    if (c.state == CRAFT_ENGINEERING) {
        suspend_unattended(c.systems);
        if (!any_under_repair(c.systems)) {
            report_once(COMBAT_OFFICER, REPORT_OC_READY);
            c.state = CRAFT_READY;
        }
    }
    // Rearming does not depend on engineering work, only on the combat officer being on station.
    if (on_station(COMBAT_OFFICER)) rearm_oc(m);
}

void Gamer::rearm_oc(int m)
{
    if (!valid_craft(m) || other_craft[m].state == CRAFT_DEPLOYED) return;
    // A craft whose shuttle is away or lost is out of reach of the ship's stores.
    for (int k = 0; k < shuttle_count(); ++k)
        if (carried_oc(k) == m && (shuttles[k].state == CRAFT_DEPLOYED || shuttles[k].state == CRAFT_LOST)) return;
    for (std::int16_t& slot : other_craft[m].gun_ammo) {
        // Each empty slot costs one item from the stores. When they run out the remaining slots
        // stay empty and are tried again on a later call.
        if (slot != EMPTY_ITEM) continue;
        if (item_count(ITEM_OC_AMMO) <= 0) return;
        add_items(ITEM_OC_AMMO, -1);
        slot = ITEM_OC_AMMO;
    }
}

void Gamer::drone_minute_step(int d)
{
    if (!valid_craft(d)) return;
    DroneRecord& drone = drones[d];
    if (drone.state == CRAFT_DEPLOYED && drone.deploy_place != 0) {
        int total = 0;
        for (int i = 0; i < 10; ++i)
            if (drone.held_items[i] != EMPTY_ITEM) total += drone.held_counts[i];
        if (total < DRONE_CAPACITY) {
            // The catch is capped to the room left: with 996 units held, at most 4 are added.
            const int amount = std::min(static_cast<int>(random_float(9) + 1), DRONE_CAPACITY - total);
            random_float(10); // drawn and not used
            float weight_total = 0;
            for (float w : drone_weights) weight_total += w;
            // A drone whose slots all hold kinds the weights never give would draw for ever: after a
            // hundred draws the minute collects nothing.
            for (int draw = 0; draw < DRONE_ITEM_DRAWS; ++draw) {
                const float r = random_float(weight_total);
                // Adds weights until the sum reaches r, so a larger weight is hit more often. With
                // r = 100 the sum goes to 85 and then 120, leaving i = 2 and item 43. The bound on
                // i keeps the walk inside the table.
                int i = 0;
                for (float before = 0; before < r && i < static_cast<int>(std::size(drone_weights)); ++i)
                    before += drone_weights[i];
                const int item = FIRST_DRONE_ITEM + i;
                // A slot already holding the kind is preferred, then the first empty one, so a
                // kind does not spread over several slots. With neither, another item is drawn.
                int slot = -1;
                for (int s = 0; s < 10 && slot < 0; ++s)
                    if (drone.held_items[s] == item) slot = s;
                for (int s = 0; s < 10 && slot < 0; ++s)
                    if (drone.held_items[s] == EMPTY_ITEM) slot = s;
                if (slot < 0) continue;
                drone.held_items[slot] = static_cast<std::int16_t>(item);
                // The amount is added even in a newly taken slot, which relies on empty slots
                // having a count of 0.
                drone.held_counts[slot] = static_cast<std::int16_t>(drone.held_counts[slot] + amount);
                break;
            }
        }
    }
    // One chance in three each minute, so a percent comes back about every three minutes. At full
    // condition no number is drawn.
    if (drone.condition < 100 && static_cast<int>(random_float(3)) == 0) ++drone.condition;
}

void Gamer::craft_minute_steps()
{
    const AssetClass* cls = ship_asset();
    for (int k = 0; k < std::min(asset_fc_count(cls), CRAFT_RECORD_COUNT); ++k) fighter_minute_step(k, 1);
    for (int k = 0; k < std::min(asset_sc_count(cls), CRAFT_RECORD_COUNT); ++k) shuttle_minute_step(k);
    for (int m = 0; m < std::min(asset_oc_count(cls), CRAFT_RECORD_COUNT); ++m) oc_minute_step(m);
    // Drones have no count from the ship's class here, so every record is stepped and its own
    // state decides whether it collects.
    for (int d = 0; d < CRAFT_RECORD_COUNT; ++d) drone_minute_step(d);
}
