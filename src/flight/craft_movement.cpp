/*
 * Turns the thrust of a frame into velocity and the velocity into a new own_position. move_craft
 * first hands objects in hyperspace, in water or without propulsion to their own steps and
 * returns; the rest are pushed, moved, tested against ground or support, and last have their
 * velocity bent toward the nose by follow_nose. own_position is shared working state: the steps
 * here move it, and only those that set an object on ground or support also copy it to the object.
 * The thrust field changes meaning on the way, from the push of the frame to the resulting speed.
 */
#include "flight/craft_movement.h"

#include "data/anomalies.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "dynamics/model_geometry.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/riders.h"
#include "dynamics/surface_placement.h"
#include "flight/floating.h"
#include "flight/ground_contact.h"
#include "flight/hyperspace_transit.h"
#include "flight/region_transit.h"
#include "flight/steering.h"
#include "flight/view_sequences.h"
#include "onfoot/naval.h"
#include "core/transform.h"
#include "core/vector3d.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"

namespace {

constexpr std::uint32_t DEF_FLIES = 0x8;
constexpr std::uint32_t DEF_WATER_HANDLING = 0x10;
constexpr std::uint32_t DEF_SELF_PROPELLED = 0x20;
constexpr std::uint32_t DEF_VELOCITY_KEEPS_COURSE = 0x8000;
constexpr std::uint32_t DEF_FLOATS = 0x80000;
constexpr std::uint8_t STATUS_THRUST_SPENT = 0x10;
constexpr std::uint8_t RECORD_PLANETFALL_ON_ARRIVAL = 0x40;
constexpr std::int32_t ANOMALY_FINISHED = 6;
constexpr std::uint8_t MAP_PLACED = 0x1;
constexpr std::uint8_t MAP_FINE_GRID = 0x2;

bool in_planet_region(const DynamicObject* o)
{
    return o->region && o->region->planet_surface != 0;
}

std::uint32_t definition_flags(const DynamicObject* o)
{
    return o->definition ? o->definition->flags : 0;
}

bool is_player(const DynamicObject* o)
{
    return player_object && static_cast<const DynamicObject*>(player_object) == o;
}

// The object travels through hyperspace; a fleet craft that arrives may go down to its planet.
void hyperspace_step(DynamicObject* o, int frame_ms)
{
    hyperspace_transit(o, frame_ms);
    // The arrival flag is left alone until the anomaly has finished. It is then cleared even when
    // no planetfall began, under tow or without a planet, so it acts for one arrival only.
    if (!o->anomaly || o->anomaly->state != ANOMALY_FINISHED || !is_fleet_record(o)) return;
    ShipRecord* record = static_cast<ShipRecord*>(o);
    if ((record->status_byte & RECORD_PLANETFALL_ON_ARRIVAL) && !is_under_tow(record))
        if (const RegionContent* planet = planet_data_of_object(record)) begin_planetfall(planet->position);
    record->status_byte &= static_cast<std::uint8_t>(~RECORD_PLANETFALL_ON_ARRIVAL);
}

bool in_water(const DynamicObject* o)
{
    const std::uint32_t flags = definition_flags(o);
    // An object with water handling but without the floating flag keeps the normal movement,
    // whatever its nav_mode says.
    if ((flags & DEF_WATER_HANDLING) && !(flags & DEF_FLOATS)) return false;
    // The range test relies on the order of the NAV_ constants: the states between NAV_FLOATING
    // and NAV_SINKING must stay next to each other.
    return object_is_naval(o) || (o->nav_mode >= NAV_FLOATING && o->nav_mode <= NAV_SINKING) ||
           o->nav_mode == NAV_SUNK || o->nav_mode == NAV_ON_SEABED;
}

// A fixed installation is set on the ground once the terrain under it is loaded, and again until the
// fine grid has given its height.
void place_installation(DynamicObject* o)
{
    const bool placed = (o->map_flags & MAP_PLACED) != 0;
    const bool fine = (o->map_flags & MAP_FINE_GRID) != 0;
    // Work ends once the fine-grid flag is set, except for an object on the ground that was not
    // placed yet. Until then each step sets the height again, so a height from coarse terrain is
    // replaced later.
    if (!(o->on_ground && !placed) && fine) return;
    if (!terrain_loaded_at(own_position.x, own_position.y)) return;
    own_position.z = terrain_height(own_position.x, own_position.y) + ground_clearance(o);
    // The position exists three times, in own_position, position and the orientation's
    // translation, and the three must agree.
    o->position = own_position;
    o->orientation.translation = own_position;
    o->map_flags |= MAP_PLACED;
    if (terrain_fine_grid) o->map_flags |= MAP_FINE_GRID;
}

// An object resting on its support in space stays on its surface until it lifts off or slides off it.
void rest_on_support(DynamicObject* o, int frame_ms)
{
    const Vector3d up = matrix_column(o->orientation.rotation, 2);
    const Vector3d reach = up.Times(o->radius);
    // The ray runs along the object's own up axis, from one radius above its centre to one radius
    // below.
    const float h = ray_test(o->region, own_position.Plus(reach), own_position.Minus(reach), o->attached_to);
    if (!ray_hit) {
        detach_from_surface(o);
        o->on_ground = 0;
        return;
    }
    const float clearance = ground_clearance(o);
    // A gap wider than the radius counts as lifted off. With the surface at 100, clearance 5 and
    // radius 20, an object above 125 leaves the ground, and one at 125 or lower is put back at
    // 105. The link to the support is cut later, in move_craft.
    if (h + clearance + o->radius < own_position.z) {
        o->on_ground = 0;
        turn_toward(o, 3, world_up, up, static_cast<float>(frame_ms) * 0.001f, 4096, false, nullptr);
        return;
    }
    own_position.z = h + clearance;
    o->position.z = own_position.z;
    o->orientation.translation.z = own_position.z;
    // The rate is 100000 times that of the lift-off turn above, so a resting object lines up with
    // the surface almost at once.
    turn_toward(o, 3, surface_normal, up, static_cast<float>(frame_ms) * 100.0f, 4096, false, nullptr);
}

// The velocity of a flying craft turns toward its nose; faster than its approach speed it loses speed in
// the turn.
void follow_nose(DynamicObject* o)
{
    const float speed = o->thrust;
    const ObjectDefinition* def = o->definition;
    if (!(speed > 0.5f) || (definition_flags(o) & DEF_VELOCITY_KEEPS_COURSE)) return;
    float t = 0.0f;
    // During takeoff the velocity is not turned and t stays 0, so no speed is lost either.
    if (o->takeoff_timer_ms == 0) {
        const Vector3d forward = matrix_column(o->orientation.rotation, 0);
        const int angle = turn_toward(o, 1, o->velocity.Normalized(), forward, 2000.0f, 0x4000, true, &o->velocity);
        t = static_cast<float>(angle) / 16384.0f;
    }
    if (!def || !(speed > static_cast<float>(def->approach_speed))) return;
    float f = t * 0.5f;
    // Equal speeds would divide by zero. Halfway between approach and maximum speed, a turn of
    // 4096 gives t = 0.25, f = 0.125 * 0.5 = 0.0625, and the velocity keeps 93.75 percent.
    if (def->max_speed != def->approach_speed)
        f *= (speed - static_cast<float>(def->approach_speed)) /
             static_cast<float>(def->max_speed - def->approach_speed);
    f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
    o->velocity.Scale(1.0f - f);
}

} // namespace

Vector3d& vec3_div_scalar(Vector3d& out, const Vector3d& v, float s)
{
    // The quotient is built before out is written, so out and v may be the same vector.
    out = Vector3d(v.x / s, v.y / s, v.z / s);
    return out;
}

bool is_under_tow(const DynamicObject* o)
{
    const DynamicObject* tower = as_dynamic(o->towed_by);
    return tower && tower->towed == o;
}

void move_craft(DynamicObject* o, int frame_ms)
{
    if (o->anomaly) {
        hyperspace_step(o, frame_ms);
        return;
    }
    o->status_flags &= static_cast<std::uint8_t>(~STATUS_THRUST_SPENT);
    if (in_water(o)) {
        float_and_sink(o, frame_ms);
        return;
    }
    if (!(definition_flags(o) & DEF_SELF_PROPELLED)) {
        place_installation(o);
        return;
    }

    const Transform& t = o->orientation;
    const Vector3d push = o->IsActive() ? t.RotateVector(Vector3d(o->thrust, 0.0, 0.0)) : Vector3d();
    if (o->nav_mode == NAV_FIXED_ORBIT) {
        o->velocity = push;
    } else if (o->on_ground || (in_planet_region(o) && !(definition_flags(o) & DEF_FLIES))) {
        // Only along the nose: backward motion is braked by the thrust.
        const double speed = o->velocity.Length();
        const Vector3d forward = matrix_column(t.rotation, 0);
        // With speed 10 and thrust 3, forward motion gives 13 and backward motion gives -7. The
        // result lies along the nose, so sideways motion is dropped on the ground.
        const double along = o->velocity.Dot(forward) < 0.0 ? o->thrust - speed : speed + o->thrust;
        o->velocity = t.RotateVector(Vector3d(along, 0.0, 0.0));
    } else {
        o->velocity.Add(push);
    }
    // From here on thrust holds the speed, which follow_nose reads. It has to be set anew before
    // the next step, or the whole speed would be added as push again.
    o->thrust = static_cast<float>(o->velocity.Length());

    const Vector3d& extra = o->push_velocity;
    if (o->thrust >= 0.0001f || extra.x != 0.0 || extra.y != 0.0 || extra.z != 0.0) {
        own_position.Add(extra.Plus(o->velocity).Times(static_cast<float>(frame_ms) * 0.001f));
        // The extra push counts for one step only; whatever causes it must set it again each
        // frame.
        o->push_velocity = Vector3d();
        const float approach = o->definition ? static_cast<float>(o->definition->approach_speed) : 0.0f;
        if (o->velocity.Dot(matrix_column(t.rotation, 0)) > approach * 0.05f)
            attach_trail_effects(o);
        else
            detach_trail_effects(o);
    } else {
        detach_trail_effects(o);
    }

    if (in_planet_region(o)) {
        ground_contact(o, frame_ms);
    } else if (o->attached_to && view_sequence_phase == 0) {
        if (o->on_ground) rest_on_support(o, frame_ms);
    } else {
        o->on_ground = 0;
    }
    if (o->nav_mode == NAV_FIXED_ORBIT) return;

    if (!o->on_ground) {
        if (o->attached_to) detach_from_surface(o);
        // The hover's keys push the player's craft about freely; under the autopilot the tactical step flies
        // it as any craft, its velocity following its nose (a landing ordered from the hover would otherwise
        // sink ever faster onto the ground).
        const bool hovering_by_hand =
            is_player(o) && player_object->hover_state != 0 && !(player_object->automation & 1);
        if (!hovering_by_hand) follow_nose(o);
    }
    // Set only by objects that run the whole step; those in hyperspace keep the old value, and the
    // other early exits leave it cleared.
    o->status_flags |= STATUS_THRUST_SPENT;
}
