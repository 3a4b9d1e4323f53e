// Docking, resupply, tow links and the cargo counts every area reads.
#include "dynamics/docking.h"

#include "core/debug_log.h"
#include "core/integer_math.h"
#include "crew/base_markets.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "data/nav_chart.h"
#include "data/object_definitions.h"
#include "dynamics/cargo.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/orders.h"
#include "dynamics/towing.h"
#include "flight/cargo_transfer.h"
#include "flight/docking.h"
#include "flight/orders.h"
#include "hud/contact_list.h"
#include "hud/panel_text.h"
#include "data/connect.h"
#include "world/events.h"
#include "world/fleet_records.h"
#include "world/script_interpreter.h"
#include "world/script_signals.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>
#include <vector>

namespace {

// The fleet slot ranges run 1 to 16 for fighters, 17 to 32 for shuttles and 33 to 48 for ground
// vehicles, without gaps. Subtracting the first slot of a range gives the index into the gamer's
// arrays.
constexpr int FIRST_FIGHTER_SLOT = 1;
constexpr int FIRST_SHUTTLE_SLOT = 17;
constexpr int LAST_SHUTTLE_SLOT = 32;
constexpr int FIRST_VEHICLE_SLOT = 33;
constexpr int LAST_VEHICLE_SLOT = 48;
constexpr int LAST_ROSTER_INDEX = 236;
// Occupant value of an empty seat.
constexpr int NOBODY = 255;
constexpr int SHUTTLE_SEATS = 20;
constexpr int VEHICLE_LAST_SEAT = 3;
constexpr int FIRST_SHUTTLE_CABIN = 75;
constexpr int FIRST_VEHICLE_CABIN = 91;
// Location codes count up with the craft index, so shuttles use 842 to 857 and vehicles 883 to
// 898.
constexpr int CODE_ABOARD_SHUTTLE = 842;
constexpr int CODE_ABOARD_VEHICLE = 883;
constexpr int KIND_CARGO_POD = 4;
constexpr int KIND_STATION = 26;
// Bits 0, 3 and 5, none of them shared with RESUPPLY_CARGO, so one docking can schedule the event,
// move cargo, or do both.
constexpr std::uint32_t RESUPPLY_EVENT_FLAGS = 0x29;
constexpr std::uint32_t RESUPPLY_CARGO = 0x10;
constexpr int RESUPPLY_DELAY_MINUTES = 5;
// The largest 32-bit count, nearly 25 days when read as milliseconds.
constexpr std::int32_t HIDDEN_FOR_GOOD = 0x7fffffff;

// Both ends belong to the range.
bool in_slots(int slot, int first, int last)
{
    return slot >= first && slot <= last;
}

// Commodity numbers index plain arrays, so the public functions check them here before any lookup.
bool valid_commodity(int n)
{
    return n >= 0 && n < ITEM_KIND_COUNT;
}

// The sum is made in int and then limited, so it cannot wrap: 32000 plus 1000 gives 32767, and 3
// minus 5 gives 0.
std::int16_t add_clamped(std::int16_t count, int amount)
{
    return static_cast<std::int16_t>(std::clamp(static_cast<int>(count) + amount, 0, 32767));
}

// The crew member the object stands for, null for none.
CrewMember* crew_of(const DynamicObject* o)
{
    return o->crew_index >= 0 ? crew_member_by_index(o->crew_index) : nullptr;
}

// Tells the two hold layouts apart: these persons use the unpacked array, other objects without a
// crew or fleet slot the packed pairs.
bool person_without_crew(const DynamicObject* o)
{
    return o->crew_index < 0 && definition_is_person(o->definition);
}

// Returns a pointer into the hold itself, so cargo_add can change the count through it. Null means
// no packed hold or no entry for the commodity.
CargoPair* cargo_pair(const DynamicObject* o, int n)
{
    if (!o->cargo_packed) return nullptr;
    for (int i = 0; i < o->cargo_pairs; ++i)
        if (o->cargo_packed[i].commodity == n) return &o->cargo_packed[i];
    return nullptr;
}

// The object it tows, when the link is mutual.
DynamicObject* mutual_towed(const DynamicObject* o)
{
    // A one-sided link, such as a tower still on its way to its load, gives null.
    DynamicObject* towed = as_dynamic(o->towed);
    return towed && towed->towed_by == o ? towed : nullptr;
}

// The navigation-chart region of a region: the chart names a space region by its place, the region's
// name less its final Z.
const NavRegion* chart_region_of(const Region* region)
{
    if (!region || !region->name) return nullptr;
    const std::string place = region_display_name(region->name);
    for (int i = 0; i < nav_region_count(); ++i) {
        const NavRegion* r = nav_region_at(i);
        if (r && r->name == place) return r;
    }
    return nullptr;
}

// The chart location of the region whose name is the station's name, or -1.
int station_location(const Region* region, const WorldObject* station)
{
    const NavRegion* chart = chart_region_of(region);
    const auto* s = as_dynamic(station);
    if (!chart || !s || !s->display_name) return -1;
    // Station locations are searched before the others and win when a name is in both lists. Case
    // is ignored here, while the region name above has to match exactly.
    for (const auto* list : {&chart->station_locations, &chart->other_locations}) {
        for (int index : *list) {
            const NavLocation* location = location_vector_at(index);
            if (location && strcasecmp(location->name.c_str(), s->display_name) == 0) return index;
        }
    }
    return -1;
}

// A person of the roster boards a fleet shuttle or ground vehicle; false when it found no seat (it then
// halts outside).
bool board_fleet_craft(DynamicObject* o, const DynamicObject* craft)
{
    CrewMember* person = crew_of(o);
    // Objects without a crew member have no seat to find, so they count as boarded and the docking
    // goes on.
    if (!gamer || !person) return true;
    const int slot = craft->fleet_slot;
    if (in_slots(slot, FIRST_SHUTTLE_SLOT, LAST_SHUTTLE_SLOT)) {
        const int k = slot - FIRST_SHUTTLE_SLOT;
        int seat = 0;
        while (seat < SHUTTLE_SEATS && gamer->shuttle_occupant(k, seat) != NOBODY) ++seat;
        // The search stops at the first empty seat, so reaching 20 means the shuttle is full. Slot
        // 20 is shuttle 3, which gives cabin 78 and location code 845.
        if (seat == SHUTTLE_SEATS) {
            order_halt(o);
            return false;
        }
        gamer->move_crew_to_location(person, FIRST_SHUTTLE_CABIN + k);
        person->set_location(static_cast<std::int16_t>(CODE_ABOARD_SHUTTLE + k));
    } else if (in_slots(slot, FIRST_VEHICLE_SLOT, LAST_VEHICLE_SLOT)) {
        const int m = slot - FIRST_VEHICLE_SLOT;
        // Only seat 3 is looked at: once it is taken the vehicle counts as full. Slot 35 is
        // vehicle 2, giving cabin 93 and code 885.
        if (gamer->oc_occupant(m, VEHICLE_LAST_SEAT) != NOBODY) {
            order_halt(o);
            return false;
        }
        gamer->move_crew_to_location(person, FIRST_VEHICLE_CABIN + m);
        person->set_location(static_cast<std::int16_t>(CODE_ABOARD_VEHICLE + m));
    }
    // Reached by the remaining fleet slots too, where the person's location is left unchanged.
    return true;
}

bool civil_caste(int caste)
{
    switch (caste) {
    case 1:
    case 2:
    case 9:
    case 13:
    case 15:
    case 18:
        return true;
    default:
        return false;
    }
}

// Stows the object in the launch slot of its navigation goal that holds it; false when none does.
bool stow_in_launch_slot(DynamicObject* o)
{
    DynamicObject* carrier = as_dynamic(navigation_goal(o));
    if (!carrier || !carrier->launch_slots) return false;
    for (int i = 0; i < carrier->n_launch_slots; ++i) {
        LaunchSlot& slot = carrier->launch_slots[i];
        if (slot.object != o) continue;
        // The wait grows with damage: rearm time times (120 - condition) / 120000. A rearm time of
        // 600000 gives 100 minutes at condition 100 and 600 at condition 0. Without a definition
        // the craft is ready at once.
        const int minutes =
            muldiv_saturating(o->definition ? o->definition->rearm_time : 0, 120 - o->condition, 120000);
        // The slot lets go of the craft, which dock_one goes on to remove or hide. State 3 with
        // this timer marks it as rearming.
        slot.object = nullptr;
        slot.timer = game_minutes() + minutes;
        slot.state = 3;
        if (debug_log_is_open())
            debug_printf("%s fighter %d docked (ready in %d minutes)\n", object_name(carrier), i, minutes);
        return true;
    }
    return false;
}

void restock_station(DynamicObject* o, WorldObject* target)
{
    const DynamicObject* station = as_dynamic(target);
    const int kind = o->definition ? o->definition->kind : -1;
    // Restocking takes a carrier of kind 21, 23 or 24 with a civil caste and a target that is a
    // station; otherwise nothing happens and nothing is logged.
    if ((kind != 21 && kind != 23 && kind != 24) || !civil_caste(o->caste) || !station || !station->definition ||
        station->definition->kind != KIND_STATION)
        return;
    const int location = station_location(o->region, target);
    if (location >= 0) {
        restock_base_market(location);
        if (debug_log_is_open()) debug_printf("%s resupplied by %s\n", object_name(target), object_name(o));
    } else if (debug_log_is_open()) {
        debug_printf("Resupply failed to find planet for %s\n", object_name(target));
    }
}

// Carries out the flags stored in the mission parameter word and clears the word at the end, so
// one order resupplies once and a later docking does not repeat it.
void resupply(DynamicObject* o, WorldObject* target)
{
    const std::uint32_t flags = o->mission_parameter_word;
    if (flags == 0) return;
    if (debug_log_is_open()) debug_printf("resupply of %s in progress\n", object_name(target));
    DynamicObject* t = as_dynamic(target);
    // The event fires five minutes after docking and carries the whole flag word, not just the
    // bits tested here.
    if (t && (flags & RESUPPLY_EVENT_FLAGS))
        add_event(EVENT_RESUPPLY, t, game_minutes() + RESUPPLY_DELAY_MINUTES, minute_events, static_cast<int>(flags), 0,
                  static_cast<int>(flags));
    if (t && (flags & RESUPPLY_CARGO)) {
        // Both holds go to the target; the object's hold is written back from the emptied buffer.
        clear_cargo_buffer();
        // cargo_to_buffer adds up, so loading both holds before unloading gives the target the
        // sum.
        cargo_to_buffer(t);
        cargo_to_buffer(o);
        cargo_from_buffer(t);
        clear_cargo_buffer();
        cargo_from_buffer(o);
    }
    o->mission_parameter_word = 0;
}

// The objects a dock_with call is docking now: a tow chain that comes back to its start docks each of
// its objects once.
std::vector<const DynamicObject*> docking_now;

// Fleet craft in slots 1 to 48 leave early through finish_docking. Anything else boards if it is
// crew, signals the scripts, docks its load, stows or restocks, resupplies, and finally vanishes
// or is hidden.
void dock_one(DynamicObject* o, WorldObject* target)
{
    if (debug_log_is_open()) debug_printf("%s attempting dock with %s\n", object_name(o), object_name(target));
    if (!o->IsActive()) {
        if (debug_log_is_open()) debug_printf("dock rejected because %s is not operational \n", object_name(o));
        return;
    }
    const int slot = o->fleet_slot;
    if (in_slots(slot, FIRST_FIGHTER_SLOT, LAST_VEHICLE_SLOT)) {
        // A refusal has already given the shuttle a new order, so there is nothing left to do
        // here.
        if (in_slots(slot, FIRST_SHUTTLE_SLOT, LAST_SHUTTLE_SLOT) && !dock_allowed(o, target)) return;
        detach_trail_effects(o);
        finish_docking(as_dynamic(target), o);
        return;
    }

    if (o->crew_index >= 0 && o->crew_index <= LAST_ROSTER_INDEX) {
        const DynamicObject* craft = as_dynamic(target);
        // Someone who found no seat stops here, before the docked signal, and stays in play.
        if (craft && craft->fleet_slot >= 0 && !board_fleet_craft(o, craft)) return;
    }
    // Sent while the object is still in play, before the steps below can remove it.
    script_signal_docked(o, object_content_index(o->region, target));

    if (DynamicObject* towed = as_dynamic(o->towed);
        towed && std::find(docking_now.begin(), docking_now.end(), towed) == docking_now.end()) {
        // Listed before the recursion, so rings end. When A tows B and B tows A, dock_with lists A
        // and this line lists B; B then finds A in the list and goes no further.
        docking_now.push_back(towed);
        dock_one(towed, target);
    }
    // Cut only after the load has docked, since the link is what leads to it.
    o->towed = nullptr;
    o->towed_by = nullptr;

    if (!stow_in_launch_slot(o)) restock_station(o, target);
    resupply(o, target);

    // Slots 1 to 48 returned above, so this keeps the other fleet objects in play and just resets
    // their delay.
    if (o->fleet_slot >= 0) {
        o->dock_delay_ms = 0;
        return;
    }
    // The delay decides the ending: 0 removes the object, -1 hides it for good, and a positive
    // value such as 30000 hides it for that many milliseconds. Afterwards it is set to -1, so
    // another docking without a new delay hides it for good.
    if (o->dock_delay_ms == 0) {
        vanish_object(o);
        return;
    }
    o->wreck_ms = o->dock_delay_ms == -1 ? HIDDEN_FOR_GOOD : o->dock_delay_ms;
    o->life_state = LIFE_WRECK;
    contact_count = -1;
    o->dock_delay_ms = -1;
}

} // namespace

// Looks for the hold in a fixed order: the crew member's kit, the gamer's store for a fleet slot,
// the unpacked array, then the packed pairs. A crew index that finds no crew member falls through
// to the later ones. Unknown commodities and missing holds read as 0.
std::int16_t cargo_count(const DynamicObject* o, int n)
{
    if (!o || !valid_commodity(n)) return 0;
    if (o->crew_index >= 0) {
        if (const CrewMember* person = crew_of(o)) return person->kit[n];
    }
    const int slot = o->fleet_slot;
    if (slot >= 0) {
        if (!gamer) return 0;
        // The ship's store counts in int, so the value is limited to 16 bits: 40000 reads as
        // 32767.
        if (slot == FLEET_CAPITAL_SHIP)
            return static_cast<std::int16_t>(std::clamp(gamer->item_count(n), -32768, 32767));
        if (in_slots(slot, FIRST_SHUTTLE_SLOT, LAST_SHUTTLE_SLOT))
            return gamer->shuttles[slot - FIRST_SHUTTLE_SLOT].cargo[n];
        if (in_slots(slot, FIRST_VEHICLE_SLOT, LAST_VEHICLE_SLOT))
            return gamer->other_craft[slot - FIRST_VEHICLE_SLOT].cargo[n];
        // Fighters, and the slots past the ground vehicles, carry no cargo.
        return 0;
    }
    if (person_without_crew(o)) return o->cargo_unpacked ? o->cargo_unpacked[n] : 0;
    const CargoPair* pair = cargo_pair(o, n);
    return pair ? pair->count : 0;
}

// A negative amount takes cargo away, stopping at 0. The hold is chosen in the same order as in
// cargo_count.
void cargo_add(DynamicObject* o, int n, int amount)
{
    if (!o || amount == 0 || !valid_commodity(n)) return;
    if (o->crew_index >= 0) {
        if (CrewMember* person = crew_of(o)) {
            person->kit[n] = add_clamped(person->kit[n], amount);
            return;
        }
    }
    if (o->fleet_slot >= 0) {
        // The stores keep their counts at 0 and above themselves.
        if (o->fleet_slot == FLEET_CAPITAL_SHIP && gamer) gamer->add_items(n, amount);
        return;
    }
    if (person_without_crew(o)) {
        if (o->cargo_unpacked) o->cargo_unpacked[n] = add_clamped(o->cargo_unpacked[n], amount);
        return;
    }
    // Changes only a commodity the packed hold already lists; no new pair is made.
    if (CargoPair* pair = cargo_pair(o, n)) pair->count = add_clamped(pair->count, amount);
}

// Refuses one case only: a shuttle docking with the capital ship while it tows, by a mutual link,
// something outside slots 1 and up. A refusal also warns the crew and gives the shuttle a new
// order, so this is more than a query.
bool dock_allowed(DynamicObject* craft, WorldObject* target)
{
    const DynamicObject* capital = as_dynamic(target);
    if (!craft || !in_slots(craft->fleet_slot, FIRST_SHUTTLE_SLOT, LAST_SHUTTLE_SLOT) || !capital ||
        capital->fleet_slot != FLEET_CAPITAL_SHIP)
        return true;
    DynamicObject* towed = mutual_towed(craft);
    if (!towed || towed->fleet_slot >= 1) return true;
    // Shuttle numbers start at 1, so slot 17 shows as SC-1.
    char text[160];
    std::snprintf(text, sizeof text, "SC-%d Cannot dock while towing %s", craft->fleet_slot - 16,
                  object_name_plain(towed));
    static const char* const beeps[] = {"BEEP01.WAV", "BEEP02.WAV", nullptr};
    crew_message(0, text, beeps, 1000, 15, 0);
    // A shuttle cannot escort what it is itself towing, so in that case it halts.
    if (towed == target)
        order_halt(craft);
    else
        order_escort(craft, target);
    return false;
}

void dock_with(DynamicObject* o, WorldObject* target)
{
    if (!o) return;
    // A call from inside a docking (a script run by the docked signal) keeps the outer call's list.
    const bool outer = docking_now.empty();
    // Nested calls add to the list and leave their entries there; only the call that found it
    // empty clears it, once the whole chain is done.
    docking_now.push_back(o);
    dock_one(o, target);
    if (outer) docking_now.clear();
}

// Gives a tow order, changes one, or, with a null load, casts off. The first call for a new load
// sends the tower after it. A call made once the link is mutual starts the haul to tow_target. The
// tower is returned in all cases.
DynamicObject* tow_object(DynamicObject* tower, WorldObject* towed, int value, WorldObject* tow_target, int flag)
{
    if (!tower || tower == towed) return tower;
    tower->mission_parameter = static_cast<std::int16_t>(value);
    tower->tow_order = static_cast<std::int16_t>(flag);
    WorldObject* old = tower->towed;
    // The previous load is told it is free, or it would still name this tower.
    if (old && old != towed) {
        if (DynamicObject* d = as_dynamic(old)) d->towed_by = nullptr;
    }
    if (!towed) {
        // Goal and target are cleared only where they pointed at the dropped load, so other orders
        // survive.
        if (tower->goal == old) tower->goal = nullptr;
        if (tower->target == old) tower->target = nullptr;
        tower->towed = nullptr;
        return tower;
    }
    const DynamicObject* d = as_dynamic(towed);
    if (!d) return tower;
    // Already hooked up: the tower now heads for the destination, and the parameter and tow order
    // written above are replaced by 0 and 1.
    if (tower->towed == towed && d->towed_by == tower) {
        tower->tow_target = tow_target;
        tower->target = tow_target;
        tower->action = ACTION_COLLIDE;
        tower->mission = MISSION_TOW;
        tower->mission_parameter = 0;
        tower->tow_order = 1;
        if (tower->goal == towed) tower->goal = nullptr;
        return tower;
    }
    tower->target = towed;
    tower->goal = towed;
    // Only the tower's side of the link is set here. Until the load's towed_by names the tower,
    // mutual_towed gives null and the branch above is not taken.
    tower->towed = towed;
    // When the load is its own destination there is nowhere to haul it, so the tow target stays
    // null and fixed values replace the caller's.
    if (towed == tow_target) {
        tower->tow_target = nullptr;
        tower->mission_parameter = 2;
        tower->tow_order = 1;
    } else {
        tower->tow_target = tow_target;
    }
    tower->action = ACTION_PURSUE;
    tower->mission = MISSION_TOW;
    return tower;
}

bool tow_chain_is_cyclic(const DynamicObject* object)
{
    // Every link is mutual, so a walk that does not come back ends within the region's objects; the
    // count guards against a ring that does not pass through the object.
    const DynamicObject* link = object;
    for (int steps = 0; steps < 4096; ++steps) {
        const DynamicObject* next = as_dynamic(link->towed);
        // A link that is missing or one-sided ends the chain, so the answer is no. With A towing B
        // and B towing A, the second step comes back to A and gives true.
        if (!next || next->towed_by != link) return false;
        if (next == object) return true;
        link = next;
    }
    return false;
}

// Says whether a load may be passed on to another object. The tower must have a mutual tow, the
// load must be active, outside the fleet and not a cargo pod, and the receiver must be a dynamic
// object that is not hostile to the tower.
bool tow_transfer_allowed(DynamicObject* tower, WorldObject* towed, WorldObject* other)
{
    if (!tower || !towed || !other || towed == other) return false;
    if (!mutual_towed(tower)) return false;
    const DynamicObject* d = as_dynamic(towed);
    if (!d || (d->definition && d->definition->kind == KIND_CARGO_POD)) return false;
    if (!as_dynamic(other) || d->fleet_slot >= 0) return false;
    return d->IsActive() && !object_is_hostile(tower, other, false);
}
