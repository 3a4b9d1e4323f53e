/*
 * Turns the distance to the goal into a desired speed and leaves the scaled difference from the
 * present speed in the object's thrust. Before that, a far goal may open a hyperspace jump, which
 * ends the call without a new thrust. update_speed reads steer_point and own_position, shared work
 * values that must already be set for this object.
 */
#include "dynamics/speed_control.h"

#include "commands/menus.h"
#include "core/debug_log.h"
#include "core/integer_math.h"
#include "crew/crew_messages.h"
#include "crew/object_info.h"
#include "data/anomalies.h"
#include "data/language_texts.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"

#include <algorithm>

namespace {

constexpr std::uint32_t DEF_FLIES = 0x8;
constexpr std::uint8_t STATUS_THRUST_SPENT = 0x10;
constexpr int FIRST_FIGHTER = 1;
constexpr int LAST_FIGHTER = 16;

bool in_planet_region(const DynamicObject* o)
{
    return o->region && o->region->planet_surface != 0;
}

// The first fighter of the fleet in flight that was sent after the object, or that targets it.
ShipRecord* fighter_after(const DynamicObject* o)
{
    // The lowest slot wins when several fighters qualify, so a single pilot reports the jump.
    for (int slot = FIRST_FIGHTER; slot <= LAST_FIGHTER; ++slot) {
        ShipRecord& r = fleet_records[slot];
        if (r.slot_state == 1 && (r.goal == o || r.target == o)) return &r;
    }
    return nullptr;
}

void start_jump(DynamicObject* o, int engines)
{
    // The caller has made sure of a definition, which is read below without a test.
    if (ShipRecord* fighter = fighter_after(o))
        pilot_voice_message(fighter->fleet_slot, message_text("PILOT_TARGET_JUMPING"));
    o->anomaly_link =
        anomaly_create(o->region, hyperjump_duration_ms(o->definition->jump_time, engines, tow_speed_percent(o)));
    pilot_voice_message(o->fleet_slot, message_text("PILOT_JUMPING"));
    o->jump_ms = 0;
    if (debug_log_is_open()) debug_printf("%s entered hyperspace\n", object_name(o));
}

} // namespace

double hyperjump_distance(float object_radius, float goal_radius)
{
    // Radii of 100 and 200 give 900, hence 365000; the cap of 2000 limits the distance to 420000.
    const int c = std::min(truncate_to_int(5.0L * object_radius + 2.0L * goal_radius), 2000);
    return c * 50.0 + 320000.0;
}

int hyperjump_duration_ms(int jump_time, int engines_percent, int tow_percent)
{
    // A weak drive opens the anomaly slowly, but never slower than at a quarter.
    const int g = std::max(muldiv_saturating(engines_percent, tow_percent, 100), 25);
    // A jump time of 4000 at 50 percent engines without tow loss takes 8000; at 25 percent or less
    // it takes 16000.
    return muldiv_saturating(jump_time, 100, g);
}

void update_speed(DynamicObject* o, WorldObject* t, int)
{
    const ObjectDefinition* def = o->definition;
    if (open_menu_count > 0 || !def || def->acceleration == 0.0f) return;
    if (o->nav_mode != NAV_NONE && o->nav_mode != NAV_FOLLOW && !object_is_avoiding(o)) return;
    const int e = engines_percent(o);
    const bool planet = in_planet_region(o);

    if (o->goal_distance != 0.0f && t) {
        // This close, the thrust is left as it is.
        if (o->goal_distance < 4.0f) return;
        const bool tries = !o->disabled && o->goal_distance > hyperjump_distance(o->radius, t->radius) && !planet &&
                           o->jump_ms == 0 && def->jump_time != 0 && e > 74 && (def->kind > 19 || def->kind == 12);
        if (tries) {
            if (anomaly_jump_possible(o)) {
                start_jump(o, e);
                return;
            }
            // A non-zero jump_ms bars further tries, so a refused jump is not asked for again
            // every frame.
            o->jump_ms += 1000;
        }
        // The point behind: the turn comes first, the speed stays as it is.
        if (steer_point.Minus(own_position).Dot(matrix_column(o->orientation.rotation, 0)) < 0.0) return;
    }

    const int tow = tow_speed_percent(o);
    // Two percentages multiply to 10000 at most when both are full, so 0.0001 brings them to 1:
    // half engines give half the acceleration.
    float factor = static_cast<float>(e) * static_cast<float>(tow) * def->acceleration * 0.0001f;
    float desired = 0.0f;
    // Below 25 percent engines, or in the collision turn, the desired speed stays 0 and the object
    // slows down.
    if (e > 24 && o->nav_mode != NAV_AVOID_COLLISION_TURN) {
        float top = static_cast<float>(muldiv_saturating(def->max_speed, tow * e, 10000));
        float cruise = static_cast<float>(muldiv_saturating(def->approach_speed, e, 100));
        if (planet && cruise > 500.0f) {
            // The floor of 500 keeps the scaling at a third or more; at a height of 750 both
            // speeds are halved.
            const float h =
                std::max(static_cast<float>(o->position.z) - terrain_height(o->position.x, o->position.y), 500.0f);
            if (h < 1500.0f) {
                top *= h / 1500.0f;
                cruise *= h / 1500.0f;
            }
        }
        if ((def->flags & DEF_FLIES) && o->nav_mode == NAV_YAW_ALIGN) factor *= 0.2f;
        // A fifth faster than a moving goal, so that the object closes in, though never beyond its
        // own top speed.
        if (const DynamicObject* goal = as_dynamic(t))
            cruise = std::max(cruise, 1.2f * static_cast<float>(goal->velocity.Length()));
        cruise = std::min(cruise, top);
        // A top speed of 0 (no thrust, or too little at low engine and tow percentages) keeps the cruise
        // speed, which is then 0 as well.
        float x = 0.0f;
        if (top != 0.0f) {
            const float k = planet ? 100.0f : 10.0f;
            // With top 500, arrival distance 100 and k = 10, a distance of 1250 gives 0.5, halfway
            // between cruise and top.
            x = std::clamp((o->goal_distance - k * def->arrival_distance) / top, 0.0f, 1.0f);
        }
        desired = cruise + (top - cruise) * x;
    }
    // Has to come before the next assignment, while thrust still holds the present speed.
    if (desired > o->thrust && o->nav_mode == NAV_FOLLOW) attach_trail_effects(o);
    // From here to the movement step the thrust holds this frame's change of speed.
    o->thrust = (desired - o->thrust) * factor;
    o->status_flags &= static_cast<std::uint8_t>(~STATUS_THRUST_SPENT);
}
