/*
 * Each frame, ground_contact asks ray_test for the ground height under one object and from it
 * decides whether the object rests, touches down or falls. The query comes first because the later
 * steps read the globals ray_hit, terrain_on_map and surface_normal after it. own_position is the
 * working position for the frame. set_height and lie_flat copy it back into the object, while
 * gravity_and_lift changes the velocity alone. An object at rest is first put at its height over
 * the ground and then, on the loaded map, turned to lie along the slope.
 */
#include "flight/ground_contact.h"

#include "audio/sound.h"
#include "commands/craft_orders.h"
#include "core/debug_log.h"
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/damage.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_geometry.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/riders.h"
#include "dynamics/surface_placement.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"
#include "world/placement.h"
#include "world/script_signals.h"

#include <cmath>

namespace {

constexpr std::uint32_t DEF_FLIES = 0x8;
constexpr std::uint32_t DEF_NOT_GROUND_BOUND = 0x100;
constexpr std::uint32_t DEF_FLOATS = 0x80000;
constexpr std::uint8_t MAP_PLACED = 0x1;
constexpr std::uint8_t THRUST_FINAL_DESCENT = 0x2;
constexpr float LOW_HOVER = 304.8f;     // 1000 feet: the hover manoeuvres end below it
constexpr float GRAVITY_RATE = 1.2192f; // per ms of frame time at full weight
constexpr std::int32_t FULL_WEIGHT = 85000;
// Two minutes, loaded into the sink timer when an object without DEF_FLOATS splashes down.
constexpr std::int32_t SINK_AFTER_MS = 120000;

// With no player object the answer is false, even for a null argument, so two nulls do not count
// as a match.
bool is_player(const DynamicObject* o)
{
    return player_object && static_cast<const DynamicObject*>(player_object) == o;
}

// The static_cast checks nothing itself; is_fleet_record has to vouch for the type. Callers must
// expect null for objects outside the fleet.
ShipRecord* record_of(DynamicObject* o)
{
    return is_fleet_record(o) ? static_cast<ShipRecord*>(o) : nullptr;
}

// A range test: it relies on the codes from NAV_FLOATING to NAV_SINKING lying together, so a code
// inserted between them would also count as afloat.
bool afloat(const DynamicObject* o)
{
    return o->nav_mode >= NAV_FLOATING && o->nav_mode <= NAV_SINKING;
}

// The speed along the object's own nose.
double forward_speed(const DynamicObject* o)
{
    // The x of the velocity in the object's own frame, negative when it moves backwards.
    return o->orientation.InverseRotateVector(o->velocity).x;
}

// The height is held in three places, and they are written together so that later steps of the
// frame agree on it; x and y are left alone.
void set_height(DynamicObject* o, double z)
{
    own_position.z = z;
    o->position.z = z;
    o->orientation.translation.z = z;
}

// The touch-down of a craft or its splash into water: impact damage (or a bounce), the fleet record's
// state, sinking, the end of a landing.
void touch_down(DynamicObject* o, bool touch, bool splash)
{
    const ObjectDefinition* def = o->definition;
    ShipRecord* record = record_of(o);
    // A splash alone leaves on_ground unset: a floating object is not a landed one.
    if (touch) o->on_ground = 1;
    if (def->bounce != 0.0f) {
        o->velocity.z = -o->velocity.z * def->bounce;
    } else {
        // Vertical speeds below 50 and total speeds below 100 do no harm. A straight fall at 80
        // gives a = 80, b = 0 and 20 damage; 120 down within a total of 160 gives (120 + 160) / 4
        // = 70. The damage is held to 1000.
        int a = truncate_to_int(-o->velocity.z);
        if (a < 50) a = 0;
        int b = truncate_to_int(o->velocity.Length());
        if (b < 100) b = 0;
        const int d = (a + b) / 4;
        if (d > 0) {
            damage_object(o, d < 1000 ? d : 1000, nullptr, "Ground collision", 1, 0);
            if (is_player(o) && touch) sound_play("HIT_SHIELD3.WAV", nullptr, o, 0.0f, 1.0f, 0.0f);
        }
        o->velocity = Vector3d();
        o->thrust = 0.0f;
    }
    if (record) {
        record->thrust_flags &= static_cast<std::uint8_t>(~THRUST_FINAL_DESCENT);
        // The speed is read after the stop above, so a flier that does not bounce has 0 here and
        // takes state 2 if its minimum speed is above 0. State 2 makes ground_contact keep it on
        // the ground.
        if ((def->flags & DEF_FLIES) && forward_speed(o) < 0.9 * def->min_speed) {
            record->hover_state = 2;
            record->flight_speed = 0.0;
            record->thrust_setting = 0;
        } else {
            record->hover_state = 0;
        }
    }
    if (splash) {
        o->nav_mode = NAV_FLOATING;
        // Any object that cannot float gets the sink timer and the disabled bit, but systems are
        // shut down just for the three kinds of fleet craft tested here.
        if (!(def->flags & DEF_FLOATS)) {
            if (record && (record->is_command_craft || record->is_fighter || record->is_shuttle)) {
                reactor_stop(record);
                engines_stop(record);
                tractor_release(record);
                weapons_disarm(record);
            }
            o->sink_timer_ms = SINK_AFTER_MS;
            o->disabled_state |= 1;
        }
        if (is_player(o)) sound_play("WATER_SPLASH_BIG.WAV", nullptr, o, 0.0f, 1.0f, 0.0f);
    }
    // Water ends a landing as well as ground does. Changing the action after the signal keeps a
    // later contact from signalling the same landing again.
    if (o->action == ACTION_LAND) {
        script_signal_landed(o, o->landing_reach_id);
        o->action = ACTION_LANDING_OPS;
    }
    if (o->disabled) kill_object(o, nullptr, 0, "Self-Destruct");
    // A bounce keeps its rebound (zeroing the vertical speed here would undo it).
    if (def->bounce == 0.0f) o->velocity.z = 0.0;
    // Zero after a dead stop; after a bounce, 80 percent of the rebound speed, so 50 gives 40.
    o->thrust = static_cast<float>(o->velocity.Length()) * 0.8f;
}

// In the air: the weight grows with the height over the ground up to the ceiling, the lift with the
// speed along the nose; what the lift does not carry falls.
void gravity_and_lift(DynamicObject* o, float h, float c, int frame_ms)
{
    const ObjectDefinition* def = o->definition;
    const int engines = engines_percent(o);
    // Flying backwards lifts as well as flying forwards. A speed of 60 with engines at 50 percent
    // gives 30000; at 100 percent a speed above 85 carries the full weight.
    const std::int32_t lift =
        o->disabled ? 0 : muldiv_saturating(truncate_to_int(std::fabs(forward_speed(o) * 1000.0)), engines, 100);
    std::int32_t weight = FULL_WEIGHT;
    const float ceiling = def->ceiling;
    if (ceiling != 0.0f) {
        // Ground below the sea counts as 0, so over water the height is measured from the surface.
        // At 2500 under a ceiling of 10000 the weight is a quarter, 21250. A ceiling of 0 means
        // none, and the full weight applies at any height.
        const int g = h < 0.0f ? 0 : truncate_to_int(h);
        int alt = truncate_to_int(own_position.z - (g + c));
        if (alt < 0) alt = 0;
        // A ceiling below 1 truncates to 0: the weight saturates, as for any tiny ceiling.
        weight = muldiv_saturating(FULL_WEIGHT, alt, truncate_to_int(ceiling));
        // Above nine tenths of the ceiling an extra pull sets in, which lift cannot cancel because
        // it is added before the lift test. With a ceiling of 10000 it is half the gravity rate at
        // 9500 and the whole rate at 10000.
        if (o->action != ACTION_LEAVE_PLANET && alt > 0.9f * ceiling)
            o->velocity.z +=
                frame_ms * -GRAVITY_RATE * physics_ramp * (alt - 0.9f * ceiling) / (ceiling - 0.9f * ceiling);
    }
    if (lift > weight) return;
    // Hovering, halting and leaving the planet hold the height without lift, but not with engines
    // at 25 percent or less.
    const bool exempt = (is_player(o) && player_object->hover_state != 0) || o->action == ACTION_HALT ||
                        o->action == ACTION_LEAVE_PLANET;
    if (exempt && engines > 25) return;
    // A weight of 0 comes from a height of 0 and cannot be divided by, so the full rate applies.
    // Otherwise the pull is the share not carried: weight 21250 and lift 17000 leave 0.2 of the
    // rate.
    if (weight == 0)
        o->velocity.z += frame_ms * -GRAVITY_RATE * physics_ramp;
    else
        o->velocity.z += frame_ms * -GRAVITY_RATE * physics_ramp * static_cast<float>(weight - lift) / weight;
}

// The normal of the plane through three corners, pointing up; zero when they are in a line.
Vector3d plane_normal(const Vector3d corner[4], int left_out)
{
    const Vector3d& c0 = corner[0];
    const Vector3d& c1 = corner[1];
    const Vector3d& c2 = corner[2];
    const Vector3d& c3 = corner[3];
    Vector3d n;
    // Each case takes the three remaining corners in ring order and crosses the two edges that
    // meet at the middle one. The direction round the ring does not matter, since a normal
    // pointing down is turned over afterwards.
    switch (left_out) {
    case 0:
        n = c3.Minus(c2).Cross(c2.Minus(c1));
        break;
    case 1:
        n = c0.Minus(c3).Cross(c3.Minus(c2));
        break;
    case 2:
        n = c1.Minus(c0).Cross(c0.Minus(c3));
        break;
    default:
        n = c2.Minus(c1).Cross(c1.Minus(c0));
        break;
    }
    if (n.z < 0.0) n = n.Negated();
    return n.Normalized();
}

// A landed object lies flat: its up axis turns toward the ground under it (the plane of the three
// lowest corners of its model box when the box is known) and it sits on the ground along that normal.
void lie_flat(DynamicObject* o, const Vector3d& reach, float c, int frame_ms)
{
    WorldObject* support = o->attached_to;
    const Vector3d up = matrix_column(o->orientation.rotation, 2);
    // With no known model box, the normal from the caller's ground query is the one to turn to.
    Vector3d n = surface_normal;
    Vector3d lo, hi;
    const bool boxed = object_model_bounds(o, lo, hi);
    if (boxed) {
        // The two bounds are sorted per axis, since either may hold the larger value.
        const double x[2] = {std::fmin(lo.x, hi.x), std::fmax(lo.x, hi.x)};
        const double y[2] = {std::fmin(lo.y, hi.y), std::fmax(lo.y, hi.y)};
        const double z = std::fmin(lo.z, hi.z);
        // The corners of the lower face in order round it; plane_normal depends on this order.
        const Vector3d local[4] = {{x[0], y[0], z}, {x[1], y[0], z}, {x[1], y[1], z}, {x[0], y[1], z}};
        Vector3d corner[4];
        int left_out = 0;
        double most = 0.0;
        const double reach_squared = reach.Dot(reach);
        for (int i = 0; i < 4; ++i) {
            corner[i] = o->orientation.RotateVector(local[i]).Plus(own_position);
            const float hi_ground = ray_test(o->region, corner[i].Plus(reach), corner[i].Minus(reach), support);
            const double off = hi_ground - own_position.z;
            // Returning here keeps the height that ground_contact has just set; the turn is all
            // that is skipped.
            if (off * off > reach_squared) return; // a corner over a drop or under a wall: not this frame
            const double clearance = corner[i].z - hi_ground;
            // The corner highest above its ground is left out. Clearances of 0.2, 0.9, 0.1 and 0.3
            // leave out corner 1. Corner 0 seeds the maximum so that negative clearances compare
            // properly too.
            if (i == 0 || clearance > most) {
                most = clearance;
                left_out = i;
            }
            // Corners are dropped onto the ground so that the normal is that of the terrain and
            // not of the box.
            corner[i].z = hi_ground;
        }
        n = plane_normal(corner, left_out);
        // Corners in a line give no plane: no turn toward a zero normal, the object stays as it lies.
        if (n.Length() == 0.0) return;
    }
    turn_toward(o, 3, n, up, static_cast<float>(frame_ms) * 100.0f, 4096, false, nullptr);
    // q leads from the contact point to the object's position. Taking it off and adding it back
    // leaves x and y as they were, so the second ray changes the height alone: it samples the
    // ground where the tilted object really stands.
    const Vector3d q = n.Times(c);
    Vector3d base = own_position.Minus(q);
    const Vector3d probe = boxed ? q : reach;
    const float ground = ray_test(o->region, base.Plus(probe), base.Minus(probe), support);
    base = Vector3d(base.x, base.y, ground).Plus(q);
    own_position = base;
    o->position = base;
    o->orientation.translation = base;
}

} // namespace

void ground_map_offset(DynamicObject* o, float h)
{
    // The flag bit lets the shift happen just once per crossing.
    if (terrain_on_map && !(o->map_flags & MAP_PLACED)) {
        o->map_flags |= MAP_PLACED;
        if (debug_log_rules_active()) debug_printf("%s returned to map, moved %f\n", object_name(o), h);
        o->map_height_offset = h < 0.0f ? 0.0f : h;
        own_position.z += o->map_height_offset;
    } else if (!terrain_on_map && (o->map_flags & MAP_PLACED)) {
        o->map_flags &= static_cast<std::uint8_t>(~MAP_PLACED);
        if (debug_log_rules_active()) debug_printf("%s left map, moved %f\n", object_name(o), -o->map_height_offset);
        // The stored offset is taken back, not the height at the exit: an object raised by 120 on
        // entry drops by 120, whatever the ground there.
        own_position.z -= o->map_height_offset;
        o->map_height_offset = 0.0f;
    }
}

void ground_set_on_map(DynamicObject* o, float ground)
{
    // With the bit already set, the next ground_map_offset does not add the ground height a second
    // time.
    o->map_flags |= MAP_PLACED;
    o->map_height_offset = ground < 0.0f ? 0.0f : ground;
}

void ground_contact(DynamicObject* o, int frame_ms)
{
    const ObjectDefinition* def = o->definition;
    if (!def) return;
    ShipRecord* record = record_of(o);
    const Vector3d up = matrix_column(o->orientation.rotation, 2);
    // The ray runs along the object's own up axis, one radius to each side, so a tilted object
    // probes under its own belly.
    const Vector3d reach = up.Times(o->radius);
    const float c = ground_clearance(o);

    const float h = ray_test(o->region, own_position.Plus(reach), own_position.Minus(reach), o->attached_to);
    const bool below_sea = h < 0.0f;
    // The surface it stood on is gone. State 2 must be cleared too, or the test below would put
    // the object back on the ground in this same frame.
    if (!ray_hit && o->attached_to) {
        detach_from_surface(o);
        o->on_ground = 0;
        if (record && record->hover_state == 2) record->hover_state = 0;
    }
    // Must precede the contact tests, which compare own_position with a height from the map.
    ground_map_offset(o, h);
    if (o->position.z - h + c < LOW_HOVER) {
        o->hover_command = 0;
        o->break_timer_ms = 0;
    }

    if (!o->on_ground) {
        // These objects are set on the ground without touch_down, so they take no impact damage.
        const bool ground_bound = !(def->flags & DEF_FLIES) && !(def->flags & DEF_NOT_GROUND_BOUND);
        if (ground_bound || (record && record->hover_state == 2 && !afloat(o))) {
            o->on_ground = 1;
        } else {
            bool touch = false, splash = false;
            // With ground at -2 and a clearance of 5, the splash comes below 5 and the touch below
            // 3, so shallow water can give both at once.
            if (o->map_flags & MAP_PLACED) {
                touch = h + c > own_position.z;
                splash = below_sea && c > own_position.z;
            }
            // A craft just lifting off is still within its clearance and would otherwise touch
            // down again at once.
            if (record && record->hover_state == 1 && (o->velocity.z > 0.0 || o->takeoff_timer_ms != 0))
                touch = splash = false;
            if (touch || splash)
                touch_down(o, touch, splash);
            else if (o->takeoff_timer_ms == 0)
                gravity_and_lift(o, h, c, frame_ms);
        }
    } else if (def->flags & DEF_FLIES) {
        // Enough speed along the nose lifts a flier off, unless it is under orders to land. Below
        // that speed, thrust under 0.05, negative thrust included, stops it dead.
        if (forward_speed(o) > def->min_speed && o->action != ACTION_LAND) {
            detach_from_surface(o);
            o->on_ground = 0;
            if (record) record->hover_state = 0;
        } else if (o->thrust < 0.05f) {
            o->velocity = Vector3d();
            o->thrust = 0.0f;
        }
    }

    if (!o->on_ground && o->takeoff_timer_ms == 0) return;
    // Comes before lie_flat, which places the box corners from this height.
    if (o->on_ground && o->takeoff_timer_ms == 0)
        set_height(o, h + c);
    else if (below_sea)
        surface_normal = Vector3d(0.0, 0.0, 1.0);
    if (!terrain_on_map || !o->on_ground || o->takeoff_timer_ms != 0) return;
    lie_flat(o, reach, c, frame_ms);
}
