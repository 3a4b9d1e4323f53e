/*
 * Turns an order into field values on an object. Orders aimed at another object first refuse the
 * object itself, then go through object_set_target, so the old approach is forgotten before the
 * mission's own links are filled. Region orders write a destination, parameter and mission and
 * leave the target as it was. The avoidance path and the patrol points are arrays the object owns,
 * freed here together with their count and index.
 */
#include "flight/orders.h"

#include "core/fatal_error.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"

#include <algorithm>
#include <new>

namespace {

constexpr double CLIMB_OUT_HEIGHT = 152400.0019; // where a craft leaving a planet surface levels off

bool valid_region(int region)
{
    return region >= 0 && region < region_count;
}

// The callers write the mission even when the index is refused, so the object then carries the new
// mission to its earlier destination.
void set_destination(DynamicObject* o, int region)
{
    if (valid_region(region)) o->destination_region = static_cast<std::int16_t>(region);
}

DynamicObject* order_region_mission(DynamicObject* o, int region, int parameter, std::uint8_t mission)
{
    set_destination(o, region);
    o->mission_parameter = static_cast<std::int16_t>(parameter);
    // The person re-think sets tow_order once a target of the wanted kind is found, so a new
    // wanted kind has to start from 0.
    o->tow_order = 0;
    o->mission = mission;
    return o;
}

bool in_planet_region(const WorldObject* o)
{
    return o->region && o->region->planet_surface != 0;
}

} // namespace

void clear_avoid_path(DynamicObject* o)
{
    delete[] o->pa;
    o->pa = nullptr;
    o->pa_count = o->pa_index = 0;
    if (o->nav_mode == NAV_AVOID_FOLLOW) o->nav_mode = NAV_FOLLOW;
}

// The array is exactly pa_count long, so each call reallocates: with 2 points it allocates 3,
// copies 0 and 1, writes index 2 and stores a count of 3. pa_index is untouched, so progress along
// the path is kept.
void add_avoid_point(DynamicObject* o, const Vector3d& position, std::int32_t value)
{
    const int count = std::max<int>(o->pa_count, 0);
    auto* grown = new (std::nothrow) PathPoint[static_cast<std::size_t>(count) + 1];
    if (!grown) out_of_memory("Orders", __LINE__);
    for (int i = 0; i < count && o->pa; ++i) grown[i] = o->pa[i];
    grown[count].position = position;
    grown[count].value = value;
    grown[count].flag = 0;
    // Freed only after the new point is written, so position may refer to a point of the old
    // array.
    delete[] o->pa;
    o->pa = grown;
    o->pa_count = static_cast<std::int16_t>(count + 1);
}

void clear_patrol_points(DynamicObject* o)
{
    delete[] o->pp;
    o->pp = nullptr;
    o->pp_count = o->pp_index = 0;
}

WorldObject* object_set_target(DynamicObject* o, WorldObject* target)
{
    o->aim_offset = Vector3d();
    if (target) {
        clear_avoid_path(o);
        clear_patrol_points(o);
    }
    o->target = target;
    o->route_step = nullptr;
    return target;
}

// Goal, dock target and target become the same object. A stay of 5 minutes is stored as 300000 ms;
// 35791 minutes still fit the field, 35792 are clamped.
void order_dock(DynamicObject* o, WorldObject* other, int wait_minutes, std::int32_t supply)
{
    if (!other || other == o) return;
    if (o->fleet_slot == 0) wait_minutes = supply = 0;
    o->goal = o->dock_target = object_set_target(o, other);
    o->ordered_speed = o->definition ? static_cast<float>(o->definition->approach_speed) : 0.0f;
    // Minutes from a mission script may be many: the stay is held at the longest the field keeps.
    o->dock_stay_ms = wait_minutes >= 1 ? static_cast<std::int32_t>(std::min<long long>(wait_minutes * 60000LL, INT32_MAX))
                                        : wait_minutes;
    o->mission = MISSION_DOCK;
    if (in_planet_region(o) && !in_planet_region(other)) {
        // The climb goes straight up from the present position; the dock mission and its target
        // are already set and wait behind this action.
        o->orbit_point = Vector3d(o->position.x, o->position.y, CLIMB_OUT_HEIGHT);
        o->action = ACTION_LEAVE_PLANET;
    } else {
        o->action = ACTION_COLLIDE;
    }
    if (supply != 0) o->mission_parameter_word = static_cast<std::uint32_t>(supply);
}

DynamicObject* order_sad(DynamicObject* o, int region, int parameter)
{
    return order_region_mission(o, region, parameter, MISSION_SAD);
}

DynamicObject* order_sead(DynamicObject* o, int region, int parameter)
{
    return order_region_mission(o, region, parameter, MISSION_SEAD);
}

DynamicObject* order_cap(DynamicObject* o, int region, int parameter)
{
    return order_region_mission(o, region, parameter, MISSION_CAP);
}

void order_patrol(DynamicObject* o, int region)
{
    set_destination(o, region);
    o->mission = MISSION_PATROL;
}

void order_lay(DynamicObject* o, int region, int parameter)
{
    set_destination(o, region);
    o->mission_parameter = static_cast<std::int16_t>(parameter);
    o->mission = MISSION_LAY;
}

int order_sweep(DynamicObject* o, int region, int parameter)
{
    o->sweep_timer_ms = 7500;
    // Only the goal is dropped; the target stays.
    o->goal = nullptr;
    set_destination(o, region);
    o->mission_parameter = static_cast<std::int16_t>(parameter);
    o->mission = MISSION_SWEEP;
    return parameter;
}

bool order_recover(DynamicObject* o, WorldObject* other, std::int32_t parameter)
{
    if (!other || other == o) return false;
    if (other->IsDynamic()) {
        o->mission = MISSION_RECOVER;
        o->action = ACTION_COLLIDE;
        o->goal = object_set_target(o, other);
        o->mission_parameter_word = static_cast<std::uint32_t>(parameter);
    } else {
        o->goal = object_set_target(o, other);
    }
    return true;
}

void order_strike(DynamicObject* o, WorldObject* other)
{
    if (other == o) return;
    o->goal = object_set_target(o, other);
    if (!other) return;
    o->action = ACTION_PURSUE;
    o->mission = MISSION_STRIKE;
    relation_memory_add(o, other, true);
}

void order_escort(DynamicObject* o, WorldObject* leader)
{
    if (leader == o) return;
    if (leader) {
        o->mission = MISSION_ESCORT;
        o->action = ACTION_PURSUE;
        o->escort_threat = o->escorted = o->goal = object_set_target(o, leader);
        return;
    }
    // Links that point elsewhere survive the release. The escorted field is what the others are
    // compared with, so it must be cleared last.
    if (o->goal == o->escorted) o->goal = nullptr;
    if (o->target == o->escorted) o->target = nullptr;
    if (o->escort_threat == o->escorted) o->escort_threat = nullptr;
    o->escorted = nullptr;
}

void order_join_escort(DynamicObject* o, WorldObject* other)
{
    if (other == o) return;
    if (other) {
        o->mission = MISSION_ESCORT;
        o->action = ACTION_PURSUE;
        o->escort_threat = o->goal = object_set_target(o, other);
        if (!o->escorted) o->escorted = other;
        return;
    }
    // Here escort_threat is the key for the comparison and so goes last; the escorted leader is
    // kept.
    if (o->goal == o->escort_threat) o->goal = nullptr;
    if (o->target == o->escort_threat) o->target = nullptr;
    o->escort_threat = nullptr;
}
