/*
 * Advances missiles by one frame, either steered toward a target or flying straight under thrust.
 * Both step functions work on the shared work_position, which must hold the missile's position on
 * entry, and store it back at the end unless the missile dies on the ground first. The guided step
 * moves the missile, picks a goal, turns toward it and sets the thrust for the next step, warning
 * the player or triggering the target's defence on the way. The speed field carries a velocity
 * increment from one step to the next, not the speed of travel.
 */
#include "dynamics/weapon_flight.h"

#include "core/debug_log.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/start_switches.h"
#include "crew/craft_readiness.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/strike.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::uint8_t STATE_EMD = 0x80;

Vector3d forward_of(const DynamicObject* o)
{
    return matrix_column(o->orientation.rotation, 0);
}

bool on_planet(const DynamicObject* o)
{
    return o->region && o->region->planet_surface != 0;
}

// A missile that hit the ground ends there.
bool ground_kill(DynamicObject* m)
{
    // A missile no longer active is not killed again; the false return lets its step carry on.
    if (m->life_state != LIFE_ACTIVE) return false;
    kill_object(m, nullptr, 0, "Ground Impact");
    return true;
}

// The target's electronic missile defence switches on one time in ten, once the missile has flown 10 s
// and lost its launcher, while the target's fire control works and it has a shield. The draw is made
// only when everything else allows the switch.
void emd_check(DynamicObject* m, DynamicObject* target, float lead)
{
    // The lead reaches 2 at a distance of 3000, so the defence can only switch on closer than
    // that.
    if (!(lead < 2.0f) || !m->definition) return;
    if (!(m->lifetime_ms < m->definition->lifetime_ms - 10000) || m->launcher_hold_ms != 0) return;
    if (target->state_flags & STATE_EMD) return;
    if (target->shield == 0) return;
    if (target->fleet_slot >= 0 && player_object && target == player_object && !(player_object->nav_flags & 2)) return;
    if (!fire_control_ok(target)) return;
    // The draw is repeated on later steps until it succeeds; then the flag set below stops further
    // draws.
    if (game_rand() % 10 != 0) return;
    target->state_flags |= STATE_EMD;
    jink(target);
    if (debug_level > 1) debug_printf("%s EMD enabled\n", object_name(target));
}

// A missile aimed at the player's object: the nearest threat, the attacker and missile counters and the
// warning lamp of its type.
void warn_player(DynamicObject* m)
{
    ShipRecord* player = player_object;
    // Only a missile in the player's region can become the nearest threat, but the counters and
    // lamps below ignore the region.
    if (m->region == player->region && m->goal_distance < threat_distance) {
        threat_distance = m->goal_distance;
        threat_position = work_position;
    }
    ++player->warning_engaged;
    ++player->warning_missile;
    const int type = m->definition ? m->definition->subtype : 0;
    // Subtype 10, or a missile without a definition, lights neither lamp.
    if (type >= 1 && type <= 4)
        player->warning_lamp_a = 1;
    else if ((type >= 5 && type <= 9) || type == 11)
        player->warning_lamp_b = 1;
}

} // namespace

// Seconds of target motion to aim ahead. It is 0 up to 500, negative from there to 1000 (-0.25 at
// 750), then restarts from 0 and is capped at 2: 1500 gives 0.5.
float missile_lead_factor(float d)
{
    float lead = 0.0f;
    if (d > 1000.0f)
        lead = (d - 1000.0f) * 0.001f;
    else if (d > 500.0f)
        lead = -(d - 500.0f) * 0.001f;
    return std::clamp(lead, -1.5f, 2.0f);
}

void guided_missile_step(DynamicObject* m, int frame_ms)
{
    const double dt = frame_ms * 0.001;
    if (m->region) m->region->flags |= REGION_MOVING_SHOTS;
    const bool striking = m->mission == MISSION_OTS_TARGET_LOCK;
    if (!striking) {
        // Uses the increment left by the previous step, so it must run before speed is overwritten
        // with the velocity's length below.
        m->velocity.Add(forward_of(m).Times(m->speed));
        work_position.Add(m->velocity.Times(static_cast<float>(dt)));
        if (on_planet(m) && terrain_height(work_position) > work_position.z && ground_kill(m)) return;
    }

    bool full_thrust = false, thrust_down = false;
    if (m->life_state == LIFE_ACTIVE) {
        if (m->mission == MISSION_ENTER_ATMOSPHERE) strike_entry_check(m);

        // From here to the thrust block speed is the real speed, which the thrust formulas compare
        // with the wanted one.
        m->speed = static_cast<float>(m->velocity.Length());
        if (m->speed > 0.5f)
            turn_toward(m, 1, m->velocity.Normalized(), forward_of(m), 2000.0f, 16384, false, &m->velocity);

        if (m->target || m->mission == MISSION_OTS_TARGET_LOCK) {
            if (m->mission == MISSION_OTS_TARGET_LOCK)
                ots_strike_descent(m, frame_ms);
            else
                work_goal_point = goal_point(m, true);
            work_steer_point = work_goal_point;
            work_steer_valid = 1;
            m->goal_distance = static_cast<float>(work_steer_point.Minus(work_position).Length());

            // Must follow the goal_distance update, which the warning reads.
            if (player_object && m->target == player_object) warn_player(m);

            // Aim ahead of a moving target by a lead factor that grows with the distance.
            const float d = m->goal_distance;
            const float k = std::min(d / 1000.0f, 1.0f);
            Vector3d aim;
            if (DynamicObject* target = as_dynamic(m->target)) {
                const float lead = missile_lead_factor(d);
                aim = work_steer_point.Plus(target->velocity.Times(lead)).Minus(work_position).Normalized();
                emd_check(m, target, lead);
            } else {
                aim = work_steer_point.Minus(work_position).Normalized();
            }

            const Vector3d forward = forward_of(m);
            // A negative dot product puts the goal in the rear half-space. Within 2000 the missile
            // then flies on without turning.
            if (work_goal_point.Minus(work_position).Dot(forward) < 0.0) {
                // Behind: slow down and, when far, pull round at 90 degrees a second.
                thrust_down = true;
                if (d > 2000.0f) {
                    // A full turn is 2^32 angle units, about 11930464 a degree; 20 ms gives 1.8
                    // degrees.
                    const double turn = double(frame_ms) * 90.0 * 11930464.0 * 0.001;
                    m->orientation.RotateY(static_cast<std::uint32_t>(static_cast<std::int64_t>(turn)));
                }
            } else {
                // The turn argument falls from 2000 at the goal to 750 at a distance of 1000 and
                // beyond; at 200 it is 1750.
                const int step = turn_toward(m, 1, aim, forward, (1.0f - k) * 1250.0f + 750.0f, 32768, false, nullptr);
                // Results from 175 to 300 set neither flag, so the missile coasts while it turns.
                if (step < 175) {
                    if (d > 50.0f) full_thrust = true;
                    if (d > 10.0f) thrust_down = true;
                } else if (step > 300) {
                    thrust_down = true;
                }
            }
            m->nav_mode = NAV_FOLLOW;
        }
    }

    if (full_thrust || thrust_down) {
        const ObjectDefinition* def = m->definition;
        const float rate = def ? def->acceleration : 0.0f;
        const float top = def ? static_cast<float>(def->top_speed) : 0.0f;
        const float k = std::min(m->goal_distance / 1000.0f, 1.0f);
        // The speed is this frame's thrust increment, applied at the start of the next step; thrust-down
        // comes second and so wins.
        if (full_thrust) {
            const float v = top + (static_cast<float>(def ? def->thrust : 0) - top) * k;
            m->speed = static_cast<float>(frame_ms) * (v - m->speed) * rate * 0.001f;
        }
        if (thrust_down) {
            const float launch = def ? static_cast<float>(def->launch_speed) : 0.0f;
            const float v = launch + (top - launch) * k;
            // With launch speed 100, top speed 300 and distance 500, v is 200; at speed 150, rate
            // 10 and 20 ms the increment is 10. It turns negative, and brakes, above v. After the
            // full-thrust block, speed here is already that block's result.
            m->speed = static_cast<float>(frame_ms) * (v - m->speed) * rate * 0.001f;
        }
    } else {
        // Clears the velocity length stored above, which the next step would otherwise add as
        // thrust.
        m->speed = 0.0f;
    }
    commit_position(m);
}

// Flies straight along its velocity with no steering. The position moves before the velocity
// changes, so new thrust shows in the next step.
void unguided_missile_step(DynamicObject* m, float dt)
{
    if (m->region) m->region->flags |= REGION_MOVING_SHOTS;
    work_position.Add(m->velocity.Times(dt));
    // Ground below zero counts as zero: with a radius of 5 over terrain at -20, an active missile
    // on a planet ends below z = 5.
    const double ground = std::max(terrain_height(work_position), 0.0f);
    if (on_planet(m) && ground + m->radius > work_position.z && ground_kill(m)) return;
    const ObjectDefinition* def = m->definition;
    const float thrust = def ? static_cast<float>(def->thrust) : 0.0f;
    const float rate = def ? def->acceleration : 0.0f;
    // Here speed still holds the last increment. With thrust 500, rate 10, dt 0.02 and speed 0 it
    // becomes 1; without a definition it is 0 and the missile coasts.
    m->speed = (thrust - m->speed) * dt * rate / 100.0f;
    m->velocity.Add(forward_of(m).Times(m->speed));
    set_object_position(m, work_position);
}
