/*
 * Gives objects their orders and carries out the area missions step by step. An order rewrites a
 * group of fields together (mission, action, target, goal, leader, destination region), and for
 * fleet craft some orders also mark the fleet record. mission_step then reads those fields: it
 * flies the object along its tour of region contents, waits or lays a mine at each point, and
 * moves on through the region list. When a tour runs out, an object that nothing else controls is
 * sent back to base, where the search for a home depends on its kind and on whether it is on a
 * planet surface.
 */
#include "dynamics/orders.h"

#include "core/debug_log.h"
#include "core/game_random.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "world/fleet_records.h"
#include "core/fatal_error.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "crew/ship_actions.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/routes.h"
#include "dynamics/destruction.h"
#include "dynamics/launch.h"
#include "dynamics/model_tags.h"
#include "flight/carrier_ai.h"
#include "flight/orders.h"
#include "models/model_node.h"
#include "onfoot/person_actions.h"
#include "commands/order_request.h"
#include "core/vector3d.h"
#include "crew/craft_readiness.h"
#include "world/region_lists.h"
#include "world/script_signals.h"
#include "world/waypoints.h"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <span>

// Condition 75 and above passes outright and below 25 fails; between them each point adds 2
// percent. At condition 50 the draw of 0 to 49 must fall below 25, an even chance, and at exactly
// 25 it cannot pass. Slot 0, objects outside the fleet and craft not in flight fail before the
// draw.
bool morale_check(DynamicObject* object)
{
    if (debug_log_rules_active()) return false;
    if (object->fleet_slot < 1 || object->fleet_slot >= FLEET_RECORD_COUNT || object->disabled) return false;
    if (fleet_records[object->fleet_slot].state != SLOT_IN_FLIGHT) return false;
    if (object->condition >= 75) return true;
    if (object->condition < 25) return false;
    return game_rand() % 50 < object->condition - 25;
}

bool mission_accepts_target(const DynamicObject* object, const WorldObject* candidate)
{
    const DynamicObject* c = as_dynamic(candidate);
    const int kind = c && c->definition ? c->definition->kind : -1;
    const int wanted = object->mission_parameter;
    switch (object->mission) {
    // SEAD first narrows the candidates to its own list of kinds, then falls through to the SAD
    // rule, so a wanted kind outside that list matches nothing.
    case MISSION_SEAD:
        if (kind != 10 && kind != 11 && kind != 13 && kind != 14 && kind != 18 && kind != 27 && kind != 28) return false;
        [[fallthrough]];
    case MISSION_SAD: return wanted < 0 || kind == wanted;
    case MISSION_CAP:
        if (kind != 10 && (kind < 19 || kind > 24)) return false;
        if (wanted < 0) return object->definition && (object->definition->flags & 8);
        return kind == wanted;
    // The area missions judge by distance alone, measured from where the object is now and not
    // from its patrol points; exactly 240000 still counts.
    case MISSION_PATROL:
    case MISSION_LAY:
    case MISSION_SWEEP:
    case MISSION_SAR: return candidate->position.Minus(object->position).Length() <= 240000.0;
    default: return true;
    }
}

// The orders, the return to base and the per-frame steps of the area missions.

namespace {

constexpr int NO_BASE_KIND = 43;
// Where a craft leaving a planet surface for a base in space levels off: 500000 feet, the product
// taken in single precision as the craft's records keep it.
const double CLIMB_TO_SPACE_HEIGHT = 500000.0 * static_cast<double>(0.3048f);

bool on_planet_surface(const WorldObject* o)
{
    return o->region && o->region->planet_surface != 0;
}

bool is_fleet_craft(const DynamicObject* o)
{
    return o->fleet_slot >= 0 && o->fleet_slot < FLEET_RECORD_COUNT;
}

int definition_kind(const WorldObject* o)
{
    const DynamicObject* d = as_dynamic(o);
    return d && d->definition ? d->definition->kind : -1;
}

bool flies_in_planet_regions(const DynamicObject* o)
{
    return o->definition && (o->definition->flags & 0x8) != 0;
}

// Without a definition the speed is 0, which also shrinks the steps of a generated patrol to
// nothing.
float cruise_speed(const DynamicObject* o)
{
    return o->definition ? static_cast<float>(o->definition->top_speed) : 0.0f;
}

// The nearest active, mobile object of one of the kinds in the object's region that is not hostile to
// it; the first found on a tie.
DynamicObject* nearest_of_kinds(DynamicObject* o, std::initializer_list<int> kinds)
{
    if (!o->region) return nullptr;
    DynamicObject* best = nullptr;
    double best_distance = 0.0;
    for (DynamicObject* c = o->region->objects; c; c = next_dynamic(c)) {
        if (c == o || !c->IsActive() || !c->IsDynamic() || object_is_immobile(c)) continue;
        const int kind = definition_kind(c);
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) continue;
        if (object_is_hostile(c, o, false)) continue;
        const double distance = c->position.Minus(o->position).Length();
        if (best && distance >= best_distance) continue;
        best = c;
        best_distance = distance;
    }
    return best;
}

// The base search of space: a station, or the object's own base kind unless it is a fleet craft; the
// capital ship is never chosen.
WorldObject* space_base(DynamicObject* o)
{
    const int own = !is_fleet_craft(o) && o->definition ? o->definition->HomeBaseKind() : NO_BASE_KIND;
    return find_nearest_friendly_of_kind(o, 26, own, NO_BASE_KIND);
}

// One step of a surface base list: the base found, or null (the object may have been removed).
WorldObject* surface_base_step(DynamicObject* o, int step)
{
    // The steps that search come back with a base or null, while 5, 6 and 7 are last resorts that
    // remove the object and give null as well. The caller therefore has to check IsActive to tell
    // a failed search from a removed object.
    switch (step) {
    case 0: return nearest_of_kinds(o, {11});
    case 1: return nearest_of_kinds(o, {25});
    case 2: return flies_in_planet_regions(o) ? nullptr : nearest_of_kinds(o, {24});
    case 3: return nearest_of_kinds(o, {25, 2, 3});
    case 8: return nearest_of_kinds(o, {28});
    case 4: return space_base(o);
    case 5:
    case 6: vanish_object(o); return nullptr;
    case 7: kill_object(o, nullptr, 0, "Lack of medkits"); return nullptr;
    default: return nullptr;
    }
}

void set_fleet_order_object(DynamicObject* o, WorldObject* object)
{
    if (is_fleet_craft(o)) fleet_records[o->fleet_slot].order_target = object;
}

// Only the array is owned; the objects it points to belong to the world and stay. A count of 0
// makes next_tour_step build a fresh tour.
void free_tour(DynamicObject* o)
{
    delete[] o->pr;
    o->pr = nullptr;
    o->pr_count = o->pr_index = 0;
}

Vector3d scaled(const Vector3d& v, double s)
{
    return Vector3d(v.x * s, v.y * s, v.z * s);
}

bool tour_content(int type)
{
    return type == 4 || type == 5 || type == 6 || type == 8 || type == 9 || type == 11;
}

} // namespace

// Only space_base asks for this, and only for objects outside the fleet. NO_BASE_KIND means that
// there is no kind to look for besides the station.
int ObjectDefinition::HomeBaseKind() const
{
    switch (kind) {
    case 5: return 25;
    case 12: return 26;
    case 19: return 11;
    default: return NO_BASE_KIND;
    }
}

// The step numbers for surface_base_step in the order they are tried; the first base found ends
// the search. Kind 19 looks for kind 11, then 25, then 24 unless it flies in planet regions, and
// vanishes at step 5 if all fail. A removing step has to stand last, as nothing after it would
// run. The arrays are static, so the returned span stays valid.
std::span<const int> surface_base_steps(int kind)
{
    static const int person[] = {3, 8, 7};
    static const int k18[] = {1, 0, 8, 6};
    static const int k19[] = {0, 1, 2, 5};
    static const int k20[] = {0, 4};
    static const int k21[] = {4};
    static const int k22[] = {0, 1, 2, 4};
    static const int other[] = {6};
    if (kind == 5 || kind == 7 || kind == 8 || kind == 9 || (kind >= 34 && kind <= 37)) return person;
    switch (kind) {
    case 18: return k18;
    case 19: return k19;
    case 20: return k20;
    case 21:
    case 23:
    case 24: return k21;
    case 22: return k22;
    default: return other;
    }
}

// Also replaces a docking mission, so halting cancels a return to base. The goal, home and leader
// are not written here; a caller that wants them gone must clear them itself.
void order_halt(DynamicObject* o)
{
    object_set_target(o, nullptr);
    o->destination_region = -1;
    o->action = ACTION_HALT;
    o->mission = MISSION_HOLD;
    detach_trail_effects(o);
    if (o->definition && definition_is_person(o->definition)) {
        stop_person(o, nullptr, 0);
        if (o->model) o->model->UpdateMatrices(0.01f);
    }
}

// Changes the action but not the mission. The reach id is kept in 16 bits.
void order_land(DynamicObject* o, const Vector3d& point, int reach_id)
{
    o->landing_point = point;
    o->landing_reach_id = static_cast<std::int16_t>(reach_id);
    o->action = ACTION_LAND;
}

// Runs in three stages: refuse or postpone, find a home if there is none, then write the docking
// orders. Several early returns leave the current mission untouched, so a caller cannot assume
// that the object is on its way afterwards.
void order_return_to_base(DynamicObject* o)
{
    // An object with a crew index whose home is missing or in another region cannot dock from
    // here: it is marked as recalled and halts where it is.
    if (o->crew_index >= 0 && (!o->home || o->home->region != o->region)) {
        o->flags |= OBJECT_RECALLED;
        order_halt(o);
        return;
    }
    if (o->scenery_source || !o->definition || !o->definition->IsManned()) return;
    if (o->home && !o->home->IsActive()) {
        const DynamicObject* home = as_dynamic(o->home);
        // An inactive home is normally forgotten so that another can be found. A person keeps it
        // when it is of a kind that leaves a wreck.
        const bool keeps_wreck = definition_is_person(o->definition) && home && home->definition &&
                                 home->definition->LeavesWreck();
        if (!keeps_wreck) o->home = nullptr;
    }
    if (o->definition->kind == 18 && o->home && o->home->region != o->region) return;
    if (is_fleet_craft(o)) {
        const int state = fleet_records[o->fleet_slot].state;
        if (state != 1 && state != 2 && state != 5) return;
    }
    if (!o->home) {
        // Fleet craft are never given a substitute base; without a home they stop.
        if (is_fleet_craft(o)) {
            order_halt(o);
            return;
        }
        WorldObject* base = nullptr;
        if (on_planet_surface(o)) {
            for (int step : surface_base_steps(o->definition->kind)) {
                base = surface_base_step(o, step);
                // A last-resort step may have removed the object, so the loop ends there too. base
                // is then still null and the return below keeps the docking orders from being
                // written to it.
                if (base || !o->IsActive()) break;
            }
        } else {
            base = space_base(o);
        }
        if (!base) return;
        o->home = base;
    }
    WorldObject* home = o->home;
    const bool elsewhere = home->region != o->region;
    const bool planet = on_planet_surface(o);
    // The home is in another region and this object does not fly in planet regions, so it keeps
    // the orders it had.
    if (elsewhere && planet && !flies_in_planet_regions(o)) return;
    o->leader = nullptr;
    o->mission = MISSION_DOCK;
    o->dock_target = home;
    o->goal = home;
    object_set_target(o, home);
    o->route_step = nullptr;
    o->action = ACTION_COLLIDE;
    // A craft on a surface must climb out before it can approach a home elsewhere, so the
    // leave-planet action replaces the approach set just above. The height comes to about 152400
    // metres.
    if (elsewhere && planet) {
        o->orbit_point.z = CLIMB_TO_SPACE_HEIGHT;
        o->action = ACTION_LEAVE_PLANET;
    }
    set_fleet_order_object(o, home);
}

// Returns false for a caste without a default, leaving the choice to the caller. True means that
// an order was tried, not that it took effect: order_return_to_base may return without changing
// anything.
bool caste_default_order(DynamicObject* o)
{
    switch (o->caste) {
    case 1:
        if (game_rand() % 2 == 0)
            ai_leave_region(o, MISSION_LEAVE);
        else
            ai_leave_to_feature(o);
        return true;
    case 2: ai_leave_to_feature(o); return true;
    case 3:
    case 9:
    case 12:
    case 17: order_return_to_base(o); return true;
    case 11: ai_tow_disabled_to_station(o); return true;
    case 13:
    case 15: order_sweep(o, o->region ? o->region->index : -1, 4); return true;
    case 16:
    case 18: order_patrol(o, o->region ? o->region->index : -1); return true;
    default: return false;
    }
}

void order_pursue(DynamicObject* o, WorldObject* other)
{
    if (!other || other == o) return;
    // mission_step ignores docking objects, so a docking mission has to give way here; other
    // missions are kept.
    if (o->mission == MISSION_DOCK) o->mission = MISSION_SAD;
    o->max_speed = cruise_speed(o);
    o->escorted = nullptr;
    object_set_target(o, nullptr);
    // The leader is dropped only when the chase leads out of the object's region.
    if (other->region != o->region) o->leader = nullptr;
    o->goal = object_set_target(o, other);
    // Dynamic objects are chased; anything else is simply flown to.
    o->action = other->IsDynamic() ? ACTION_PURSUE : ACTION_COLLIDE;
    if (is_fleet_craft(o)) fleet_records[o->fleet_slot].order_flags |= FLEET_ORDER_GIVEN;
}

// Returns the object when the order was given and null when it was not; on null nothing about the
// object has changed.
DynamicObject* order_leave_region(DynamicObject* o, int n)
{
    // A script's region number outside the table has no route, like a negative one.
    Region* there = region_at(n);
    if (!there || !o->region) return nullptr;
    Route* route = route_find(o->region, there);
    if (!route) return nullptr;
    // The route is wanted only as proof that the region can be reached, so it is released at once.
    route_release(route);
    if (o->mission == MISSION_DOCK) o->mission = MISSION_SAD;
    object_set_target(o, nullptr);
    o->escorted = nullptr;
    o->leader = nullptr;
    o->goal = nullptr;
    o->dock_target = nullptr;
    o->destination_region = static_cast<std::int16_t>(n);
    o->mission = MISSION_LEAVE;
    return o;
}

// Handles two sorts of passage. A jump gate or wormhole gives a destination region, taken from its
// first link, and no goal; a flux field gives no region and is itself the goal. Any other feature,
// or none, returns before a field is changed.
void order_use_gate(DynamicObject* o, WorldObject* gate)
{
    const RegionContent* content = gate ? object_region_feature(gate) : nullptr;
    if (!content) return;
    if (content->type == content_jump_gate || content->type == content_wormhole) {
        Region* there = content->link_count > 0 && content->links ? content->links[0] : nullptr;
        o->destination_region = there ? there->index : -1;
        object_set_target(o, nullptr);
        // The first gate on the way may differ from the one ordered, since it is looked up from
        // the object's own region. Without a linked region there is no step and the destination is
        // -1.
        o->route_step = there && o->region ? route_first_gate(o, o->region, there) : nullptr;
        o->goal = nullptr;
    } else if (content->type == content_flux_field) {
        o->destination_region = -1;
        o->goal = object_set_target(o, content->object);
        o->route_step = content->object;
    } else {
        return;
    }
    // Patrol points and tour are dropped so that the earlier mission does not pull the object
    // back.
    clear_patrol_points(o);
    free_tour(o);
    o->dock_target = nullptr;
    if (o->mission == MISSION_DOCK) o->mission = MISSION_SAD;
    o->max_speed = cruise_speed(o);
    o->leader = nullptr;
    o->action = ACTION_COLLIDE;
    if (is_fleet_craft(o)) {
        ShipRecord& record = fleet_records[o->fleet_slot];
        record.order_target = gate;
        record.order_flags |= FLEET_ORDER_GIVEN | FLEET_ORDER_GATE | FLEET_ORDER_TRAVEL;
    }
}

// Grows the array by one for each point: the old points are copied before their array is freed.
// pp_index is left alone, so an object already under way keeps its place in the list.
void add_patrol_point(DynamicObject* o, const Vector3d& position, std::int32_t value, std::uint8_t flag)
{
    const int count = std::max<int>(o->pp_count, 0);
    auto* grown = new (std::nothrow) PathPoint[static_cast<std::size_t>(count) + 1];
    if (!grown) out_of_memory("dyn_gen", __LINE__);
    for (int i = 0; i < count && o->pp; ++i) grown[i] = o->pp[i];
    grown[count] = {position, value, flag};
    delete[] o->pp;
    o->pp = grown;
    o->pp_count = static_cast<std::int16_t>(count + 1);
}

void clear_point_lists(DynamicObject* o)
{
    clear_patrol_points(o);
    free_tour(o);
}

// Counts first and fills second with the same test, so the array is filled exactly. The order is
// then mixed by eight random swaps, which may leave short lists as they were; a single entry
// always stays put. Entries may be null, which next_tour_step passes over.
void build_content_tour(DynamicObject* o)
{
    clear_point_lists(o);
    const Region* region = o->region;
    int count = 0;
    for (int i = 0; region && i < region->content_count; ++i)
        if (tour_content(region->contents[i].type)) ++count;
    if (count > 0) {
        o->pr = new (std::nothrow) WorldObject*[static_cast<std::size_t>(count)];
        if (!o->pr) out_of_memory("dyn_gen", __LINE__);
        int n = 0;
        for (int i = 0; i < region->content_count; ++i)
            if (tour_content(region->contents[i].type)) o->pr[n++] = region->contents[i].object;
        o->pr_count = static_cast<std::int16_t>(count);
        // A region without tour contents draws nothing.
        for (int k = 0; k < 8; ++k) {
            const int a = game_rand() % count;
            const int b = game_rand() % count;
            if (a != b) std::swap(o->pr[a], o->pr[b]);
        }
    }
    o->pr_index = 0;
}

// Returns the current point without advancing; moving pp_index on is left to others. Off a planet
// surface the result is a default vector and no points are made.
Vector3d next_patrol_point(DynamicObject* o)
{
    if (!on_planet_surface(o)) return Vector3d();
    if (!o->pp || o->pp_count <= 0) {
        clear_patrol_points(o);
        // Between 5 and 10 points, the first of them the present position.
        const int count = game_rand() % 6 + 5;
        o->pp = new (std::nothrow) PathPoint[static_cast<std::size_t>(count)];
        if (!o->pp) out_of_memory("dyn_gen", __LINE__);
        o->pp_count = static_cast<std::int16_t>(count);
        const Vector3d first_axis = matrix_column(o->orientation.rotation, 0);
        o->pp[0] = {o->position, -1, 0};
        for (int i = 1; i < count; ++i) {
            // The second point lies straight ahead along the object's first axis, so the patrol
            // starts without a turn; later directions are random and level.
            Vector3d direction = first_axis;
            if (i > 1) {
                const int x1 = game_rand(), x2 = game_rand();
                const int y1 = game_rand(), y2 = game_rand();
                // The difference of two draws can be negative as well as positive, so the
                // direction can point to any side.
                const Vector3d drawn(x1 - x2, y1 - y2, 0.0);
                // Two equal pairs give no direction: keep the first axis then.
                if (drawn.Length() > 0.0) direction = scaled(drawn, 1.0 / drawn.Length());
            }
            // At top speed 200 a step is 10000 x 200 / 500 = 4000 at least and just under 8000 at
            // most; for a craft that flies in planet regions, 16000 to just under 32000. The cap
            // comes after the factor of 4, so it holds for both.
            double step = (game_rand() % 10000 + 10000) * static_cast<double>(cruise_speed(o)) / 500.0;
            if (flies_in_planet_regions(o)) step *= 4.0;
            step = std::min(step, 100000.0);
            o->pp[i] = {o->pp[i - 1].position.Plus(scaled(direction, step)), -1, 0};
        }
        // Point 0 is where the object already stands, so the walk begins with point 1.
        o->pp_index = 1;
    }
    // The index may have run past the end or below 0; it is held to the first or last point
    // instead of wrapping.
    const int index = std::clamp<int>(o->pp_index, 0, o->pp_count - 1);
    return o->pp[index].position;
}

// Puts an object back on its waypoint list, but not a fleet craft in flight, nor an object with
// neither a fleet slot nor a crew index.
void resume_waypoints(DynamicObject* o)
{
    const bool fleet = is_fleet_craft(o);
    if (fleet && fleet_records[o->fleet_slot].state == SLOT_IN_FLIGHT) return;
    if (!fleet && o->crew_index < 0) return;
    o->action = ACTION_WAYFOLLOW;
    WaypointList* list = waypoint_list_of_object(o);
    if (!list) return;
    // The list has 8 places. With reached at -1 the first is next; with 7 the tour is complete and
    // only the action has changed.
    const int next = list->reached + 1;
    if (next < 0 || next >= 8) return;
    object_set_target(o, list->targets[next]);
    Region* r = list->regions[next];
    // A waypoint in the object's own region needs just the target set above; the rest arranges the
    // journey to another one.
    if (!r || r == o->region) return;
    o->escorted = nullptr;
    o->goal = nullptr;
    o->destination_region = -1;
    o->waypoint_region = r;
    if (r->planet_surface) {
        // A surface is entered only from its related region. From anywhere else the surface region
        // becomes the destination; from the related one the mission turns to entering the
        // atmosphere, aimed at the gate entry where there is one.
        if (o->region != r->related) {
            o->destination_region = r->index;
        } else {
            o->mission = MISSION_ENTER_ATMOSPHERE;
            if (r->gate_entry && r->gate_entry->object) object_set_target(o, r->gate_entry->object);
        }
    } else {
        o->destination_region = r->index;
    }
}

namespace {

// A mine layer at its tour point lays a mine: the capital ship from its first loaded mine bay, any
// other object by launching one.
void lay_mine(DynamicObject* o)
{
    MovingObject* mine = nullptr;
    if (o == &fleet_records[FLEET_CAPITAL_SHIP]) {
        ShipRecord* ship = &fleet_records[FLEET_CAPITAL_SHIP];
        for (int i = 0; gamer && i < 10; ++i) {
            if (gamer->mine_bay_entry(i) == 9999) continue;
            // The bay is chosen by borrowing the designation's weapon index, 20 plus the bay
            // number, so bay 3 fires as 23. The former index is put back after the shot so that
            // the crew's own selection survives.
            MtdState* designation = ship->designations;
            const std::uint8_t kept = designation ? designation->weapon_index : 0;
            if (designation) designation->weapon_index = static_cast<std::uint8_t>(20 + i);
            mine = static_cast<MovingObject*>(ship_fire_weapon(ship, 8));
            if (designation) designation->weapon_index = kept;
            break;
        }
    } else {
        const char* model = game_rand() % 2 == 0 ? "MINE_LEECH.3D" : "MINE_CRAB.3D";
        mine = launch_object(o->region, 10, 0, nullptr, o, 0, model, 0.0f, -1);
    }
    if (!mine) return;
    if (DynamicObject* d = as_dynamic(mine)) order_halt(d);
    // Between 5 minutes (300000) and just under 30, as the draw adds at most 24999 x 60 = 1499940
    // ms.
    mine->lifetime_ms = (game_rand() % 25000) * 60 + 300000;
}

// The next tour point, the next region of the list, or the end of the tour.
void next_tour_step(DynamicObject* o)
{
    const bool probe = definition_kind(o) == 12;
    if (o->pr_count <= 0) build_content_tour(o);
    // Kind 12 starts its tour over instead of coming to the end, so it does not go on to the
    // region list while it has points.
    if (probe && o->pr_index >= o->pr_count) o->pr_index = 0;
    int entries_tried = 0;
    for (;;) {
        if (o->pr_index >= o->pr_count) {
            if (o->pz_count <= 0 || !o->pz) break;
            // One pass over the region list at most: a list that leads nowhere new ends this frame.
            if (entries_tried++ >= o->pz_count) return;
            // The index moves before it is read: from index 0, a list of three is visited as 1, 2,
            // 0.
            o->pz_index = static_cast<std::int16_t>((o->pz_index + 1) % o->pz_count);
            const int entry = o->pz[o->pz_index];
            if (entry < 0 || entry > region_count) continue;
            // An entry equal to region_count is a marker and no region: it repeats the tour of the
            // present region. A smaller one sends the object there, and the rest are skipped.
            if (entry != region_count) {
                o->destination_region = static_cast<std::int16_t>(entry);
                return;
            }
            o->pr_index = 0;
            continue;
        }
        o->max_speed = cruise_speed(o);
        WorldObject* point = o->pr ? o->pr[o->pr_index] : nullptr;
        // Advanced before the null test, so an empty entry is passed over and cannot hold the
        // loop.
        ++o->pr_index;
        if (!point) continue;
        o->goal = object_set_target(o, point);
        o->action = ACTION_COLLIDE;
        return;
    }
    // The tour is rewound for the next call. Only an object that is neither scripted nor led, nor
    // the capital ship, nor of kind 12, goes home at its end.
    o->pr_index = 0;
    if (!probe && o != &fleet_records[FLEET_CAPITAL_SHIP] && !object_has_script_id(o) && !o->leader)
        order_return_to_base(o);
}

} // namespace

// Works in two phases. With no wait running and no destination region, it picks the next tour
// point or tests for arrival at the present one; while a sweep waits at a point, it searches the
// region for the wanted kind. An object on its way to another region is left alone unless it is a
// sweep with time still to wait.
void mission_step(DynamicObject* o)
{
    if (o->mission == MISSION_DOCK) return;
    if (o->mission_wait_ms < 1 && o->destination_region < 0) {
        if (o->action != ACTION_COLLIDE) {
            next_tour_step(o);
            return;
        }
        // With radii of 100 and 900 the reach is 26000, so arrival counts within 78000, or within
        // the definition's arrival distance if that is larger.
        double reach = o->radius + 25000.0;
        if (o->goal) reach += o->goal->radius;
        const float arrival = o->definition ? o->definition->arrival_distance : 0.0f;
        if (!(o->goal_distance < arrival || o->goal_distance < 3.0 * reach)) return;
        const RegionContent* content = o->goal ? object_region_feature(o->goal) : nullptr;
        // The signal needs the goal's content, so it is sent before the goal is cleared.
        if (content) script_signal_reach(o, content->id, 1);
        object_set_target(o, nullptr);
        o->goal = nullptr;
        o->action = ACTION_HALT;
        // A mine layer sets no wait: the halt action alone makes the next call choose a new point.
        // The other missions stay for 30 seconds.
        if (o->mission == MISSION_LAY)
            lay_mine(o);
        else
            o->mission_wait_ms = 30000;
        return;
    }
    if (o->mission_wait_ms < 1 || o->mission != MISSION_SWEEP || !o->region) return;
    const int wanted = o->mission_parameter;
    if (!o->goal) {
        // Cloaked candidates count only if this call allows it; objects outside the fleet ask with
        // null.
        const bool sees_cloaked = can_arm_random_weapon(is_fleet_craft(o) ? &fleet_records[o->fleet_slot] : nullptr);
        DynamicObject* best = nullptr;
        double best_distance = 0.0;
        for (DynamicObject* c = o->region->objects; c; c = next_dynamic(c)) {
            if (c == o || !c->IsDynamic() || !c->IsActive() || definition_kind(c) != wanted) continue;
            if ((object_is_cloaked(c) && !sees_cloaked) || c->towed_by) continue;
            const double distance = c->position.Minus(o->position).Length();
            if (best && distance >= best_distance) continue;
            best = c;
            best_distance = distance;
        }
        if (best) {
            o->goal = object_set_target(o, best);
            // Kind 4 is approached, not chased, and is not entered in the relation memory.
            if (wanted == 4) {
                o->action = ACTION_COLLIDE;
            } else {
                o->action = ACTION_PURSUE;
                relation_memory_add(o, best, true);
            }
        }
    }
    // While the goal is still of the wanted kind the wait is set back to 15 seconds on each call,
    // so the tour does not resume under a sweep that has found something.
    if (o->goal && o->goal->IsDynamic() && definition_kind(o->goal) == wanted) o->mission_wait_ms = 15000;
}
