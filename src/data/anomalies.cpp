// Hyperspace anomalies: the tunnels that jumps open, their end points, the jump energy and the
// per-frame step that opens and removes them.
#include "data/anomalies.h"

#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/integer_math.h"
#include "core/text_utils.h"
#include "crew/craft_readiness.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "world/fleet_records.h"
#include "world/world_random.h"

#include <algorithm>
#include <new>

namespace {

// A goal at least this large (a star or a large planet) takes the exit point outside its body.
constexpr int LARGE_GOAL_RADIUS = 190001;

// A goal that is itself in a jump is followed to where its tunnel ends, since its present position
// would soon be out of date. Without a goal the object's own position serves.
Vector3d jump_goal_point(const DynamicObject* o, const WorldObject* goal)
{
    if (!goal) return o->position;
    if (const DynamicObject* d = as_dynamic(goal); d && d->anomaly_link && d->anomaly_link->state != ANOMALY_NEW)
        return d->anomaly_link->exit_point;
    return goal->position;
}

} // namespace

JumpPoints anomaly_jump_points(DynamicObject* o)
{
    const WorldObject* goal = navigation_goal(o);
    JumpPoints p;
    p.goal = jump_goal_point(o, goal);
    const Vector3d d = p.goal.Minus(o->position).Normalized();
    // The entry lies five of the object's radii ahead: 500 units for a radius of 100.
    p.entry = o->position.Plus(d.Times(o->radius).Times(5.0f));
    const int r = goal ? truncate_to_int(goal->radius) : 0;
    if (r >= LARGE_GOAL_RADIUS) {
        // Keeps the exit 150000 above the surface: for a goal of radius 200000 it lies 350000 from
        // the centre.
        p.exit = p.goal.Minus(d.Times(static_cast<float>(r + 150000)));
    } else {
        Vector3d offset;
        random_vector_scaled(&offset, o->radius, 2.0f * o->radius, 20);
        // Smaller goals are approached to five of their radii, capped at 100000: radius 3000 gives
        // 15000, radius 30000 gives 100000. The random offset is then added.
        p.exit = p.goal.Minus(d.Times(static_cast<float>(5 * std::min(r, 20000)))).Plus(offset);
    }
    return p;
}

bool anomaly_distance_allows(const DynamicObject* o, const JumpPoints& p)
{
    // From 1000000 away with an exit 150000 from the goal the gain is 850000 and the jump is
    // allowed; from 900000 it is 750000 and refused.
    return o->position.Minus(p.goal).Length() - p.exit.Minus(p.goal).Length() > ANOMALY_MIN_JUMP;
}

void anomalies_free(Region* region)
{
    if (!region) return;
    while (Anomaly* a = region->anomalies) {
        region->anomalies = a->next;
        delete a;
    }
}

Anomaly* anomaly_create(Region* region, int duration_ms)
{
    auto* a = new (std::nothrow) Anomaly;
    if (!a) out_of_memory("Anomaly", __LINE__);
    a->duration_ms = duration_ms;
    // Without a region the anomaly joins no list, and the caller alone must free it.
    if (region) {
        a->next = region->anomalies;
        region->anomalies = a;
    }
    return a;
}

void anomaly_set_endpoints(Anomaly* a, DynamicObject* o)
{
    if (!a || !o || a->state != ANOMALY_NEW) return;
    const JumpPoints p = anomaly_jump_points(o);
    a->entry_point = p.entry;
    a->exit_point = p.exit;
}

// Not a pure question: for the capital ship a true result has already taken the energy from the
// stores, so ask once per jump.
bool anomaly_jump_possible(DynamicObject* o)
{
    if (!o || (o->region && o->region->planet_surface != 0) || o->attached_to) return false;
    if (!anomaly_distance_allows(o, anomaly_jump_points(o))) return false;
    if (o->fleet_slot != FLEET_CAPITAL_SHIP) return true;
    // The player's capital ship pays the jump energy.
    if (!gamer) return false;
    const int cost = quick_jump_ready(o) ? QUICK_JUMP_COST : jump_energy_cost();
    // A cost of 0 means no jump, not a free one.
    if (cost == 0 || gamer->item_count(ITEM_JUMP_ENERGY) < cost) return false;
    gamer->add_items(ITEM_JUMP_ENERGY, -cost);
    return true;
}

void anomaly_update(Region* region, int frame_ms)
{
    if (!region) return;
    for (Anomaly* a = region->anomalies; a; a = a->next) {
        if (a->state != ANOMALY_GROWING) continue;
        // Compared as a difference, so a long duration cannot overflow the timer.
        if (frame_ms >= a->duration_ms - a->timer_ms) {
            // The timer is set to the full duration: at 990 of 1000 a frame of 16 ends at 1000,
            // not 1006.
            a->timer_ms = a->duration_ms;
            a->state = ANOMALY_OPEN;
        } else {
            a->timer_ms += frame_ms;
        }
    }
    // Walking by the address of the link lets the head and inner nodes be removed alike.
    for (Anomaly** link = &region->anomalies; *link;) {
        Anomaly* a = *link;
        if (a->state != ANOMALY_REMOVE) {
            link = &a->next;
            continue;
        }
        *link = a->next;
        // Every traveller must lose its link before the delete below, or it would point at freed
        // memory.
        for (DynamicObject* o = region->objects; o; o = static_cast<DynamicObject*>(o->next)) {
            if (o->anomaly_link != a) continue;
            o->anomaly_link = nullptr;
            // A pause that is already running is kept.
            if (o->jump_ms == 0 && o->definition) o->jump_ms = o->definition->jump_pause_ms;
            if (debug_log_is_open()) debug_printf("%s: %s leaving hyperspace\n", time_string(), object_name(o));
        }
        delete a;
    }
}
