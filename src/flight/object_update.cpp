/*
 * Advances one object by one frame through a fixed order of steps: timers and end-of-life checks
 * first, then weapons, cloak and condition, then movement, decisions and the commit, and last
 * whatever it tows. The steps share the globals own_position, steer_point and steer_point_valid,
 * which are reloaded from the object at the start; movement changes own_position and
 * commit_position ends that work. Several early steps can end the update before movement. A held
 * tow updates the towed object from within its tower's update, so the commit has to come before
 * the towing.
 */
#include "flight/object_update.h"

#include "commands/diagnostics.h"
#include "dynamics/object_release.h"
#include "commands/craft_orders.h"
#include "commands/object_queries.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/integer_math.h"
#include "core/render_switches.h"
#include "crew/craft_readiness.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/condition.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/orders.h"
#include "dynamics/riders.h"
#include "dynamics/speed_control.h"
#include "dynamics/surface_placement.h"
#include "dynamics/timed_node.h"
#include "dynamics/towing.h"
#include "dynamics/weapon_flight.h"
#include "dynamics/weapon_mounts.h"
#include "flight/atmosphere.h"
#include "flight/base_avoidance.h"
#include "flight/craft_ai.h"
#include "flight/craft_movement.h"
#include "flight/orders.h"
#include "flight/person_ai.h"
#include "flight/person_movement.h"
#include "flight/resupply.h"
#include "flight/sensors.h"
#include "flight/steering.h"
#include "flight/tactical_flight.h"
#include "flight/tactical_walk.h"
#include "hud/view_state.h"
#include "flight/terrain_following.h"
#include "hud/contact_list.h"
#include "hud/cockpit.h"
#include "models/model_node.h"
#include "onfoot/person_actions.h"
#include "commands/tacops.h"
#include "core/transform.h"
#include "core/vector3d.h"
#include "flight/view_sequences.h"
#include "onfoot/fp_character.h"
#include "onfoot/player_person.h"
#include "world/region_lists.h"
#include "terrain/mission_zones.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"
#include "world/placement.h"
#include "world/region_lists.h"
#include "world/script_signals.h"
#include "world/waypoints.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Optional, and null at start. When it returns true the object's tactical_walk or tactical_flight
// is skipped for that frame, while the align timer, mine and turret updates still run.
bool (*tactical_step_hook)(DynamicObject* object) = nullptr;

namespace {

constexpr std::int32_t WRECK_HIDDEN_FOREVER = INT32_MIN; // a permanently hidden object
constexpr std::int32_t STRANDED_MS = 900000;
constexpr double RANGE_LIMIT = 53687091200.0; // 50 x 2^30
constexpr std::uint32_t DEF_AIRCRAFT = 0x8;
constexpr std::uint32_t DEF_SELF_GUIDED = 0x4000;
constexpr std::uint8_t STATUS_STARTED = 0x04;    // the scripts were told the object started
constexpr std::uint8_t STATUS_TOWED = 0x10;      // towed: applies no thrust
constexpr std::uint8_t STATUS_SHIMMER = 0x20;    // a silver shimmer is due
constexpr std::uint8_t STATUS_COUNTERMEASURES = 0x80;
constexpr std::uint8_t EFFECT_MISSILE_LOCK = DynamicObject::EFFECT_MISSILE_THREAT;
constexpr int TACTICAL_OFFICER = 8;
constexpr int SLOT_ON_FOOT = 66;
constexpr std::uint32_t MARK_FLAGS = 0x100008u;

bool in_planet_region(const WorldObject* o)
{
    return o->region && o->region->planet_surface != 0;
}

bool is_person(const DynamicObject* o)
{
    return o->definition && definition_is_person(o->definition);
}

bool is_fleet_craft(const DynamicObject* o)
{
    return o->fleet_slot >= 0;
}

// The fleet record of the object's slot, or null.
ShipRecord* record_of_slot(const DynamicObject* o)
{
    // A slot past the table gives null although is_fleet_craft is true for it, so callers test the
    // record and not just the slot.
    return o->fleet_slot >= 0 && o->fleet_slot < FLEET_RECORD_COUNT ? &fleet_records[o->fleet_slot] : nullptr;
}

bool is_player(const DynamicObject* o)
{
    return player_object && static_cast<const DynamicObject*>(player_object) == o;
}

bool player_in_region_of(const DynamicObject* o)
{
    return player_object && player_object->region == o->region;
}

// Lowers a countdown that stops at 0.
void count_down(std::int32_t& timer, int dt)
{
    if (timer != 0) timer = std::max(timer - dt, 0);
}

// Lowers a countdown by an amount scaled by a percentage, stopping at 0.
void count_down_percent(std::int32_t& timer, int dt, int percent)
{
    // At 50 percent a 40 ms frame takes off 20 ms; at 0 percent the timer stands still.
    if (timer != 0) timer = std::max(timer - muldiv_saturating(dt, percent, 100), 0);
}

// The period of the shield regeneration clock of a definition kind, and whether it ticked this frame.
bool regeneration_clock_ticked(int kind)
{
    // The clocks are globals shared by all objects and only read here. Kind 25 has no case and
    // uses the 400 clock, as does an object without a definition, whose kind is passed as -1.
    switch (kind) {
    case 20: return phase_clock_300 > 300;
    case 21: return phase_clock_350 > 350;
    case 22: return phase_clock_150 > 150;
    case 23: return phase_clock_200 > 200;
    case 24: return phase_clock_250 > 250;
    case 26: return phase_clock_500 > 500;
    default: return phase_clock_400 > 400;
    }
}

// Step 7: towed behind something that travels in hyperspace.
bool tow_chain_in_hyperspace(const DynamicObject* o)
{
    const DynamicObject* link = o;
    // The walk begins with the object itself. The step limit ends it when the tow links form a
    // ring.
    for (int steps = 0; steps < 4096 && link; ++steps) {
        if (link->anomaly) return true;
        link = as_dynamic(link->towed_by);
    }
    return false;
}

Vector3d column(const Transform& t, int k)
{
    return matrix_column(t.rotation, k);
}

void set_column(Transform& t, int k, const Vector3d& v)
{
    t.rotation[0][k] = static_cast<float>(v.x);
    t.rotation[1][k] = static_cast<float>(v.y);
    t.rotation[2][k] = static_cast<float>(v.z);
}

// Step 13: the wreck timer. True when the update ends here.
bool wreck_step(DynamicObject* o, int dt)
{
    // wreck_ms holds the whole state: 0 means no wreck, WRECK_HIDDEN_FOREVER is never counted, a
    // positive value waits, and a count that reaches 0 or less rebuilds the object in the same
    // call.
    if (o->wreck_ms == 0) return false;
    if (o->wreck_ms == WRECK_HIDDEN_FOREVER) {
        expire_timed_nodes(o);
        return true;
    }
    // The subtraction is done in 64 bits and stops one above INT32_MIN, so no countdown can land
    // on the value that means hidden forever.
    o->wreck_ms = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t(o->wreck_ms) - dt, INT32_MIN + 1));
    if (o->wreck_ms > 0) {
        expire_timed_nodes(o);
        if (o->life_state == LIFE_WRECK || !o->definition || !o->definition->LeavesWreck()) return true;
        // The wreck sinks into the ground over its first 3 s and rises while it is rebuilt; only the
        // drawn height moves.
        Vector3d lo, hi;
        if (!object_model_bounds(o, lo, hi) || !o->surface_tag) return true;
        const double h = hi.z - lo.z;
        const double t = double(o->definition->wreck_minutes) * 60000.0;
        const double g = static_cast<SurfaceTag*>(o->surface_tag)->position.z;
        const double w = o->wreck_ms;
        // With 5 wreck minutes t is 300000; take a model 20 high. At w = 298500 it has sunk 1500 x
        // 1500 x 20 x 0.75 / 9000000 = 3.75, and at w = 297000 it is 15 down, three quarters of
        // its height. The second formula also gives 15 there, so the two join without a jump, and
        // it returns to 0 at w = 0.
        o->orientation.translation.z =
            w >= t - 3000.0 ? g - (t - w) * (t - w) * h * 0.75 / 9000000.0 : g - w * h * 0.75 / (t - 3000.0);
        return true;
    }

    // The time is up: the object is rebuilt.
    repair_object_full(o);
    if (o->status_flags & STATUS_STARTED) {
        rearm_object(o);
        clear_pending_launch_slots(o);
        DynamicObject* dock = as_dynamic(o->dock_target);
        if (is_person(o) && dock) {
            o->dock_target = nullptr;
            orient_from_launcher(dock, o, Vector3d(-(double(dock->radius) + o->radius), 0.0, 0.0),
                                 Vector3d(0.0, 0.0, -1048576.0));
            // The frame's working position was read before the move; without this reload the later
            // steps would go on from the old place.
            own_position = o->position;
            if (dock->on_ground) {
                o->map_flags &= static_cast<std::uint8_t>(~1u);
                o->map_height_offset = 0.0f;
                o->on_ground = 1;
            }
            o->action = ACTION_DEPLOYING;
        }
    }
    o->wreck_ms = 0;
    o->life_state = LIFE_ACTIVE;
    contact_count = -1;
    script_object_activated(o);
    return false;
}

// Step 16: a used-up lifetime. True when the update ends here.
bool expiry_step(DynamicObject* o)
{
    // Zero means no time limit and a negative value means used up, which is why the caller turns a
    // countdown that lands exactly on 0 into -1.
    if (o->lifetime_ms >= 0) return false;
    const DynamicObject* home = as_dynamic(o->home);
    if (home && object_is_missile(o)) pilot_voice_message(home->fleet_slot, message_text("PILOT_MISSED"));
    if (o->IsActive()) {
        o->lifetime_ms = o->definition ? o->definition->lifetime_ms : 0;
        kill_object(o, nullptr, 1, "Self-Detonation");
    }
    expire_timed_nodes(o);
    return true;
}

// Step 18: spin about the definition's axes, once a frame whatever its length.
void spin_step(DynamicObject* o)
{
    if (in_planet_region(o) || !o->definition) return;
    // A larger cargo_pairs slows the spin: a rate of 10 with cargo_pairs at 1 gives 10 x 32768 =
    // 327680 per frame, 5 / 65536 of a full turn.
    const double f = 65536.0 / (double(o->cargo_pairs) + 1.0);
    for (int axis = 0; axis < 3; ++axis) {
        const std::int32_t rate = o->definition->spin_rates[axis];
        if (rate == 0) continue;
        const auto angle = static_cast<std::uint32_t>(truncate_to_int(static_cast<long double>(rate) * f));
        if (axis == 0)
            o->orientation.RotateX(angle);
        else if (axis == 1)
            o->orientation.RotateY(angle);
        else
            o->orientation.RotateZ(angle);
    }
}

// Step 19: the tumble turns the axes about the tumble axis and dies down.
void tumble_step(DynamicObject* o, int dt)
{
    if (o->tumble_rate == 0) return;
    // A rate of 1000 over 20 ms gives 20, which turns the object 20 / 65536 of a full turn and
    // leaves a rate of 980.
    const std::int32_t a = muldiv_saturating(o->tumble_rate, dt, 1000);
    // A binary angle wraps at a full turn.
    const std::uint32_t angle = static_cast<std::uint32_t>(a) * 65536u;
    const Vector3d axis = o->tumble_axis.Normalized();
    Transform turn;
    turn.SetAxisAngle(axis.x, axis.y, axis.z, angle);
    if (angle != 0 && turn.changed) {
        for (int k = 0; k < 3; ++k) set_column(o->orientation, k, turn.InverseRotateVector(column(o->orientation, k)));
        o->orientation.changed = 1;
    }
    o->tumble_rate = static_cast<std::int32_t>(std::int64_t(o->tumble_rate) - a);
    // The loss shrinks along with the rate, so the tail is cut off here to let the tumble end.
    if (o->tumble_rate >= -15 && o->tumble_rate <= 15) o->tumble_rate = 0;
}

// Step 20: the marks of a flight-path trail.
void trail_step(DynamicObject* o)
{
    if (!render_switches[SWITCH_FLIGHT_PATH_TRAILS] || !o->region || is_person(o)) return;
    if (in_planet_region(o) && !is_fleet_craft(o) && !vehicle_slot_name(o)) return;
    if (o->contact_index < 0 || o->nav_mode == NAV_FIXED_ORBIT || o->towed_by) return;
    bool wanted = false;
    switch (view_mode) {
    case 0:
    case 6:
    case 12:
    case 18:
        wanted = player_in_region_of(o) && player_object->selected_target == o && player_object->show_trails;
        break;
    case 31: wanted = player_in_region_of(o); break;
    case 32: wanted = (tacops_display_flags & 0x8) && o->region == tacops_region; break;
    default: break;
    }
    if (!wanted || view_sequence_phase != 0 || o->cloak_state == 2 || !(o->velocity.Length() > o->radius)) return;

    const Vector3d forward = column(o->orientation, 0);
    const Vector3d left = column(o->orientation, 1);
    const Vector3d p = own_position.Minus(forward.Times(2.0f * o->radius));
    // The region forgets an object's mark when the mark runs out.
    const double d = o->trail_mark ? o->trail_mark->position.Minus(p).Length() : double(0x3fffffff);
    // Marks lie more than two radii apart, 20 units for a radius of 10, however short the frames
    // are. Without an earlier mark the distance was set huge so that the first one passes this
    // test.
    if (!(d > 2.0 * o->radius)) return;
    RegionMark* mark = region_mark_add(o->region);
    if (!mark) return;
    mark->flags = MARK_FLAGS;
    mark->position = p;
    mark->radius = o->radius;
    mark->remaining_ms = 5000;
    mark->colour = contact_colour(o);
    mark->corners[0] = p.Plus(forward.Times(o->radius));
    mark->corners[1] = p.Plus(left.Times(o->radius));
    mark->corners[2] = p.Minus(left.Times(o->radius));
    o->trail_mark = mark;
}

// Step 21: self-guided weapons fly by their own steps. True when the update ends here.
bool weapon_flight_step(DynamicObject* o, int dt)
{
    const ObjectDefinition* def = o->definition;
    if (!def || !(def->flags & DEF_SELF_GUIDED)) return false;
    if (def->IsGrenade()) {
        o->flight_ms += dt;
        apply_spin(o, static_cast<float>(dt) * 0.001f);
        return true;
    }
    if (o->mission == MISSION_OTS_TARGET_LOCK && in_planet_region(o)) {
        check_ground_impact(o, dt);
        return true;
    }
    if (def->guidance == 9 && !o->target) return false;
    if (!o->target) {
        ground_impact(o, static_cast<float>(dt) * 0.001f);
        return true;
    }
    bool lost = false;
    DynamicObject* target = as_dynamic(o->target);
    // A target in another region, or one that is no dynamic object, is not tested and never counts
    // as lost here.
    if (target && target->region == o->region) {
        if (target->cloak_state == 2) {
            lost = true;
        } else {
            int chance = 100;
            // Countermeasures lower the chance of keeping the target by 65 percent of the fire
            // control condition for a fleet craft and 45 percent of the condition for others: fire
            // control at 100 leaves 35, a condition of 40 leaves 100 - 18 = 82. A fleet slot
            // without a record uses the second rule.
            if (target->status_flags & STATUS_COUNTERMEASURES) {
                if (ShipRecord* record = is_fleet_craft(target) ? record_of_slot(target) : nullptr)
                    chance = 100 - muldiv_saturating(fire_control_condition(record), 65, 100);
                else
                    chance = 100 - muldiv_saturating(target->condition, 45, 100);
            }
            // The draw is 0 to 99, so a chance of 100 never loses the target and 35 loses it on 36
            // to 99. It is repeated every frame, which makes even a small risk add up over a
            // flight.
            lost = game_rand() % 100 > chance;
        }
    }
    if (lost)
        ground_impact(o, static_cast<float>(dt) * 0.001f);
    else
        check_ground_impact(o, dt);
    return true;
}


// Step 24.
void manoeuvre_timers_step(DynamicObject* o, int dt)
{
    for (std::int32_t* timer : {&o->sweep_timer_ms, &o->capture_lock_ms}) {
        if (*timer == 0) continue;
        *timer -= dt;
        if (*timer <= 0) *timer = 0;
    }
    // The hover command lasts as long as this timer, so its end also ends the manoeuvre.
    if (o->break_timer_ms != 0) {
        o->break_timer_ms -= dt;
        if (o->break_timer_ms <= 0) {
            o->break_timer_ms = 0;
            o->hover_command = 0;
        }
    }
    // Three states share this timer: 0 is unarmed, positive is running, negative is expired.
    // tactical_and_weapons_step arms it with 5000 when it finds 0 under NAV_YAW_ALIGN, so an
    // expired timer must not rest at 0 or it would start again.
    if (o->align_timer_ms != 0) {
        o->align_timer_ms -= dt;
        if (o->align_timer_ms == 0) o->align_timer_ms = -1; // expired; one that jumps below 0 stays negative
    }
}

// Step 26: the beams of the turrets.
void turret_step(DynamicObject* o, int dt)
{
    const ObjectDefinition* def = o->definition;
    if (!def || !o->turrets) return;
    const int count = std::min<int>(def->turret_count, static_cast<int>(def->turret_points.size()));
    for (int i = 0; i < count; ++i) {
        Turret& turret = o->turrets[i];
        count_down(turret.hold_ms, dt);
        // Besides stopping the beam this guarantees a target for the aim computed below.
        if (!turret.target) turret.beam_ms = 0;
        if (turret.beam_ms >= 1) {
            // The beam sweeps from one side of the target to the other over the round's lifetime; a
            // round without a lifetime holds the beam on the target.
            const int r = turret.round_definition;
            const ObjectDefinition* round =
                r >= 0 && r < static_cast<int>(object_definitions.table.size()) ? &object_definitions.table[r] : nullptr;
            const double life = round ? round->lifetime_ms : 0;
            // For a round that lives 1000 ms the factor runs from 1 at 1000 ms left through 0 at
            // 500 to nearly -1 at the end, scaling the sweep vector about the target's position.
            const double f = life != 0.0 ? turret.beam_ms * 2.0 / life - 1.0 : 0.0;
            turret.beam_start = o->orientation.RotateVector(def->turret_points[i].position).Plus(o->orientation.translation);
            const Vector3d aim = turret.target->orientation.translation.Plus(turret.sweep.Times(static_cast<float>(f)));
            turret.beam_end =
                turret.beam_start.Plus(aim.Minus(turret.beam_start).Normalized().Times(static_cast<float>(def->weapon_range)));
            turret.beam_ms -= dt;
            if (turret.beam_ms < 1) {
                turret.beam_ms = 0;
                // A definition without a reload time reloads at once (and draws nothing).
                const int reload = def->gun_reload_ms;
                // A reload time of 2000 gives 2000 to 3999 ms. The test also keeps the remainder
                // from dividing by zero.
                turret.reload_ms = reload > 0 ? reload + game_rand() % reload : 0;
            }
        }
        // Slot 0 reads the readiness of each turret separately; other objects use one figure for
        // all their turrets. The figure scales the reload and retarget clocks alike.
        const int p = o->fleet_slot == 0 ? turret_readiness(i) : weapons_percent(o);
        count_down_percent(turret.reload_ms, dt, p);
        count_down_percent(turret.retarget_ms, dt, p);
    }
}

// Step 27.5: the tactical officer may notice a cloaked object.
void cloak_notice(DynamicObject* o)
{
    if (!player_object || !player_in_region_of(o) || is_player(o) || !player_object->is_capital_ship) return;
    CrewMember* officer = crew_member_by_index(TACTICAL_OFFICER);
    if (!officer || !officer->is_aboard() || officer->location() != LOCATION_ON_STATION) return;
    const int skill = officer->ability;
    // While the countermeasures bit of the player's ship is set, an ability below 91 notices
    // nothing. Otherwise an ability of 60 succeeds on draws 0 to 59, 60 times in 100.
    if ((player_object->status_flags & STATUS_COUNTERMEASURES) && skill < 91) return;
    if (game_rand() % 100 >= skill) return;
    const bool near = o->position.Minus(player_object->position).Length() < 100000.0;
    const char* key = near ? "JXV86ITO" : "JXV86JTO";
    const char* const voices[] = {near ? "JXV86ITO.WAV" : "JXV86JTO.WAV", nullptr};
    crew_message(TACTICAL_OFFICER, message_text(key), voices, 500, 15, 4);
}

bool effect_done(const DynamicObject* o)
{
    // Without a model instance no effect runs.
    return !o->model || o->model->EffectProgress() >= 1.0f;
}

// Step 27.
void cloak_step(DynamicObject* o, int dt)
{
    if (o->cloak_state == 0) return;
    if (o->cloak_state == CLOAK_REENGAGE) {
        remove_fleet_references(o);
        cloak_engage(o);
    } else if (o->cloak_state == CLOAK_CLOAKING && effect_done(o)) {
        o->status_flags |= STATUS_SHIMMER;
        o->beam_timer_ms = 5000;
        remove_fleet_references(o);
        o->cloak_state = CLOAK_CLOAKED;
    } else if (o->cloak_state == CLOAK_DECLOAKING && effect_done(o)) {
        o->status_flags &= static_cast<std::uint8_t>(~STATUS_SHIMMER);
        o->beam_timer_ms = 5000;
        o->cloak_state = CLOAK_VISIBLE;
    }
    // Checked after the transitions, so a cloak completed in this frame is dropped at once when it
    // is inhibited or the object tows something.
    if ((o->cloak_inhibit & 1) && o->cloak_state != 0)
        cloak_disengage(o);
    else if (o->cloak_state != 0 && o->towed)
        cloak_disengage(o);

    // Detection and flicker belong to the fully cloaked state. A detect timer cleared to 0 falls
    // below 0 in the first cloaked frame, so the officer gets his first chance to notice at once
    // and later ones after each new draw.
    if (o->cloak_state != CLOAK_CLOAKED) {
        o->cloak_detect_ms = 0;
        o->cloak_flicker_ms = 0;
        return;
    }
    if (o->cloak_flicker_ms != 0) {
        o->cloak_flicker_ms -= dt;
        if (player_in_region_of(o) && (game_rand() & 3) == 0) player_object->status_byte |= 0x20;
        if (o->cloak_flicker_ms < 0) {
            o->cloak_flicker_ms = 0;
            if (o->model) o->model->SetElectricity(false);
        }
    }
    if (o->definition && o->definition->kind != 12) {
        o->cloak_detect_ms -= dt;
        if (o->cloak_detect_ms < 0) {
            o->cloak_detect_ms = 60000 + game_rand() % 30000;
            cloak_notice(o);
        }
    }
    // A flicker of 50 ms starts with a chance of one in eight per frame during the last 1.5 s of
    // the detect timer, unless cloak_detection_ready holds for the object.
    if (o->cloak_detect_ms < 1500 && (game_rand() & 7) == 0 && o->cloak_flicker_ms == 0 && !cloak_detection_ready(o)) {
        o->cloak_flicker_ms = 50;
        if (o->model) o->model->SetElectricity(true);
        if (player_in_region_of(o)) player_object->status_byte |= 0x20;
    }
}

// Step 29: the commander's flight pack.
void flight_pack_step(DynamicObject* o, int dt)
{
    if (o->fleet_slot != SLOT_ON_FOOT) return;
    if (o->jetpack_mode != 0) {
        // With a 20 ms frame, mode value 2 burns 100 ms of fuel on a planet and about 33
        // elsewhere; without it the cost is 20 and about 7.
        double x = dt;
        if (o->jetpack_mode & 2) x *= 5.0;
        if (!in_planet_region(o)) x *= 0.3333;
        o->jetpack_fuel_ms = std::max(truncate_to_int(o->jetpack_fuel_ms - x), 0);
    } else {
        const double x = in_planet_region(o) ? dt * 0.5 : dt * 2.0;
        o->jetpack_fuel_ms = std::min(truncate_to_int(o->jetpack_fuel_ms + x), 60000);
    }
}

// Step 30.
void jump_recharge_step(DynamicObject* o, int dt)
{
    if (o->jump_recharge_ms == 0) return;
    int fall;
    if (o->fleet_slot == 0 && quick_jump_ready(o)) {
        const int recharge = player_object && player_object->definition ? player_object->definition->jump_recharge_ms : 0;
        // The whole recharge time is spread over 1500 ms: with 30000 to recover, a 15 ms frame
        // takes off 300, and 100 such frames finish it.
        fall = muldiv_saturating(dt, recharge, 1500);
    } else {
        // Two percentages multiply, hence the 10000: engines at 50 and tow speed at 80 make a 20
        // ms frame count as 8.
        fall = muldiv_saturating(dt, engines_percent(o) * tow_speed_percent(o), 10000);
    }
    o->jump_recharge_ms = std::max(o->jump_recharge_ms - fall, 0);
}

// Step 32: condition, repair and regeneration.
void condition_step(DynamicObject* o, int dt)
{
    if (!o->IsActive()) {
        o->disabled_state = 0;
        o->blip_fade = 0;
        return;
    }
    const std::uint8_t was_disabled = o->disabled;
    // Below 15 the object is disabled again in each frame; the way back, at 15 or more, is in the
    // repair branch below and applies only to objects outside the fleet records.
    if (o->condition < 15) {
        set_disabled(o, 1);
        detach_trail_effects(o);
        start_disabled_timer(o);
    }
    // The cloak drops below a condition of 45. The repair branch engages it again only at the step
    // that crosses back to 45, not on every later repair.
    if ((o->cloak_device & 3) && o->condition < 45 && (o->cloak_state == 1 || o->cloak_state == 2)) cloak_disengage(o);
    if (o->disabled != was_disabled) update_contact_colour(o);

    const int kind = o->definition ? o->definition->kind : -1;
    if (o->fleet_slot < 0 || o->fleet_slot >= FLEET_RECORD_COUNT) {
        // A shield that has fallen to 0 does not regrow on this clock; it needs the one-in-five
        // draw of the repair branch to get its first point.
        if (o->shield != 0 && o->shield < o->shield_max && regeneration_clock_ticked(kind)) ++o->shield;
        const bool repairs = kind == 21 || kind == 23 || kind == 24 || kind == 25 || kind == 26;
        const bool damaged = (o->condition < 100 && o->condition != 0) || o->disabled || (o->disabled_state & 1);
        if (repairs && !o->anomaly && damaged && phase_clock_2500 > 2500) {
            if (o->shield_max != 0 && o->shield == 0 && game_rand() % 5 == 0) {
                ++o->shield;
            } else {
                // One of four ratings is picked at random; a pick already at 100 gains nothing, so
                // the last points come slowly. update_condition has to run before the thresholds
                // below, which read the condition.
                std::uint8_t& rating = o->ratings[game_rand() % 4];
                if (rating < 100) ++rating;
                const int old = o->condition;
                update_condition(o);
                // Stations need 30 and others 20, both above the 15 that lifts the disabled flag,
                // so during a gradual repair the flag goes before this state clears.
                const int enough = object_is_station(o) ? 30 : 20;
                if (!(o->disabled_state & 2) && o->condition >= enough && kind != 4 && kind != 10 && kind != 12)
                    o->disabled_state = 0;
                if (o->disabled && o->condition >= 15) {
                    set_disabled(o, 0);
                    o->disabled_timer_ms = 0;
                    update_contact_colour(o);
                }
                if ((o->cloak_device & 3) && o->condition >= 45 && old < 45) cloak_engage(o);
            }
        }
    }
    if (o->blip_fade != 0) {
        // The added 1 keeps the fade moving in frames shorter than 4 ms; a 40 ms frame adds 11.
        // Reaching the top resets to 0, which means no fade, instead of overflowing the byte.
        const int v = o->blip_fade + dt / 4;
        o->blip_fade = v >= 255 ? 0 : static_cast<std::uint8_t>(v + 1);
    }
}

// Step 37.3: the re-think on the AI timer, with the friendly-fire grudges first.
void rethink_step(DynamicObject* o, int dt)
{
    // Read before the countdown, so a timer that runs out in this frame leads to a re-think in the
    // next one.
    const bool due = o->ai_think_ms <= 0;
    if (o->ai_think_ms > 0) o->ai_think_ms -= dt;
    if (!due) return;

    // The damage per second over the last interval adds to the grudge, which loses a quarter each time.
    const long double seconds = o->ai_think_interval * 0.001L;
    // Damage of 100 over a 5 s interval adds 20, so a level of 100 becomes 120 and keeps 90. A
    // brief burst therefore fades, and only heavy or lasting damage carries the level past 100.
    // Nodes with a grudge already set are skipped.
    for (RelationNode* n = o->relations; n; n = n->next) {
        if (n->grudge != 0) continue;
        const std::int64_t level = std::int64_t(n->level) + truncate_to_int(n->damage / seconds);
        // The sum is clamped before it returns to 32 bits, so heavy damage cannot wrap a level to
        // the other sign.
        n->level = muldiv_saturating(static_cast<std::int32_t>(std::clamp<std::int64_t>(level, INT32_MIN + 1, INT32_MAX)),
                                     75, 100);
        n->damage = 0;
        if (n->level > 100) {
            relation_memory_add(o, n->object, true);
            contact_count = -1;
        }
    }
    touch_referenced_tags(o);
    const bool slow = o->definition && o->definition->kind == 14;
    // This gives 4000 to 9999 ms, or 15000 to 29999 for kind 14; the random part keeps objects
    // from re-thinking in step.
    o->ai_think_ms = slow ? 15000 + game_rand() % 15000 : 4000 + game_rand() % 6000;
    o->ai_think_interval = o->ai_think_ms;

    if (is_player(o) && !(player_object->automation & 2))
        update_tracked_contacts(o);
    else if (is_person(o))
        ai_update_person(o);
    else
        ai_update_craft(o);
    if (o->IsActive() && o->mission != MISSION_HOLD && o->blip_fade == 0) o->blip_fade = 1;
}

// Step 37.3: the tactical step and the weapons.
void tactical_and_weapons_step(DynamicObject* o, int dt)
{
    const bool player = is_player(o);
    if (!o->towed_by && (!player || (player_object->automation & 3) || o->action == ACTION_BEAM_UP)) {
        const bool held = tactical_step_hook && tactical_step_hook(o);
        if (is_person(o)) {
            if (!held) tactical_walk(o, dt);
        } else {
            if (!held) tactical_flight(o, dt);
            if (o->nav_mode != NAV_YAW_ALIGN)
                o->align_timer_ms = 0;
            else if (o->align_timer_ms == 0)
                o->align_timer_ms = 5000;
        }
        if (o->mission >= MISSION_PATROL && o->mission <= MISSION_SAR) update_mine(o);
    }
    if (!o->definition || o->definition->turret_count <= 0) return;
    if (!player) {
        if (object_is_station(o) && !disable_missile_tracking) update_missile_tubes(o);
        if (!disable_turret_tracking) update_turrets(o);
    } else if (player_object->pta_enabled && player_object->pta_setting != 0 && player_object->weapons_armed &&
               !disable_turret_tracking) {
        update_turrets(o);
    }
}

// Step 37.4: the beams of the gun points.
void gun_point_step(DynamicObject* o, int dt)
{
    const ObjectDefinition* def = o->definition;
    if (!def || !o->gun_points) return;
    const int count = std::min<int>(def->gun_count, static_cast<int>(def->gun_points.size()));
    for (int i = 0; i < count; ++i) {
        GunPoint& gun = o->gun_points[i];
        count_down(gun.hold_ms, dt);
        if (gun.fire_ms >= 1) {
            // While the beam lasts its ends are rebuilt each frame from own_position, so it stays
            // with a moving craft. The frame that ends it starts the reload, which begins to count
            // in the same pass.
            gun.fire_ms -= dt;
            if (gun.fire_ms >= 1) {
                const TagPointPair& point = def->gun_points[i];
                gun.start = o->orientation.RotateVector(point.position).Plus(own_position);
                // direction is a second point in the model, not a vector, so the line of fire is
                // the difference of the two points.
                const Vector3d reach = point.direction.Minus(point.position).Normalized().Times(
                    static_cast<float>(def->weapon_range));
                gun.end = gun.start.Plus(o->orientation.RotateVector(reach));
            } else {
                gun.fire_ms = 0;
                gun.reload_ms = def->gun_reload_ms;
            }
        }
        count_down_percent(gun.reload_ms, dt, weapons_percent(o));
    }
}

// Step 37.
void navigation_step(DynamicObject* o, int dt)
{
    if (o->anomaly) return;
    if (object_is_immobile(o)) {
        if (o->on_ground) {
            o->velocity.Scale(0.9f);
            if (is_person(o)) stop_person(o, nullptr, dt);
        }
        return;
    }
    if (is_player(o) && (player_object->sequence_running || view_sequence_phase != 0)) {
        steer_point = player_object->sequence_point;
        steer_point_valid = 1;
        o->goal_distance = static_cast<float>(steer_point.Minus(own_position).Length());
        update_speed(o, nullptr, dt);
        steer_craft(o, static_cast<float>(dt) * 0.001f);
    } else {
        rethink_step(o, dt);
        tactical_and_weapons_step(o, dt);
    }
    gun_point_step(o, dt);
}

// Step 38.5: the end of a gesture restores what it changed.
void restore_saved_pose(DynamicObject* o)
{
    fp_set_posture(o->fp_character, o->saved_posture);
    fp_set_gait(o->fp_character, o->saved_gait);
    if (o->saved_animation != -1) person_set_animation(o, o->saved_animation, -1);
}

void finish_gesture(DynamicObject* o)
{
    // Cleared first because person_gesture may set a new one. If gesture 15 starts, the saved pose
    // is kept until that gesture ends.
    o->gesture = 0;
    const bool needs_care = needs_medpak(o, 1) || needs_nutripak(o, 1) || needs_armor_repair(o, 1);
    if (needs_care && person_gesture(o, 15, 0)) return;
    restore_saved_pose(o);
}

void gesture_step(DynamicObject* o, int dt)
{
    if (o->gesture_ms == 0 && o->gesture == 0) return;
    o->gesture_ms -= dt;
    if (o->gesture_ms >= 1) return;
    o->gesture_ms = 0;
    const int code = o->gesture;
    // Gestures run in chains of three: the first two codes start the next one.
    if (code >= 1 && code <= 20 && code % 3 != 0) {
        // 13 leads to 14 and 14 to 15; 15 is a multiple of 3 and is handled below.
        person_gesture(o, code + 1, 0);
    } else if (code == 15) {
        // One item is used per pass, in the order armour unit, medpak, nutripak. finish_gesture
        // then asks for gesture 15 again while a need remains, so several needs are met one after
        // another.
        if (needs_armor_repair(o, 1))
            use_armor_repair_unit(o);
        else if (needs_medpak(o, 1))
            use_medpak(o);
        else if (needs_nutripak(o, 1))
            use_nutripak(o);
        finish_gesture(o);
    } else if (code == 18) {
        restore_person(o);
        o->gesture = 0;
        restore_saved_pose(o);
        o->route_step = nullptr;
        o->post_slot = -1;
    } else {
        finish_gesture(o);
    }
}

// Step 38.
void person_step(DynamicObject* o, int dt)
{
    if (!is_person(o)) return;
    if (o->pad_timer_ms != 0) {
        o->pad_timer_ms -= dt;
        if (o->pad_timer_ms < 1) o->pad_timer_ms = is_player(o) ? 0 : 1;
    }
    count_down(o->supply_wait_ms, dt);
    count_down(o->gait_pause_ms, dt);
    // Persons the computer moves walk at the walking speed up to their walk point; the player's
    // own speed comes from his keys.
    o->run_flag = is_player(o) ? 0 : 1;
    count_down(o->refire_ms, dt);
    if (is_player(o)) {
        if (o->self_care_ms != 0)
            use_medical_kit(o, dt);
        else
            self_care_caption = nullptr;
    }
    count_down(o->pain_sound_ms, dt);
    // The player's own step runs his fuse; a grenade primed by anyone else burns down here, so it is
    // dropped at the thrower's feet and goes off when nobody throws it in time.
    if (!is_player(o)) grenade_fuse_step(o, dt);
    gesture_step(o, dt);
    count_down(o->pause_ms, dt);
    if (o->weapon_in_hand == 0 && o->fp_character && o->wanted_weapon != -1 &&
        fp_current_weapon(o->fp_character) == o->wanted_weapon) {
        ModelNode* skeleton = fp_skeleton_model(o->fp_character);
        ModelNode* hand = skeleton ? skeleton->FindNodeByMeshName("~rweapon") : nullptr;
        if (hand && hand->GetChild(0)) {
            weapon_on_hand_node(o);
            o->weapon_in_hand = 1;
        }
    }
    if (o->disabled) stop_person(o, nullptr, dt);
    if (o->fp_character) {
        float t = static_cast<float>(dt) * 0.001f;
        if (fp_stance(o->fp_character) == 3 && o->model && o->model->GetFrame(1) >= 1.0f)
            t = static_cast<float>(dt) * 0.0005f;
        fp_place_weapon(o->fp_character, t);
    }
}

// Step 42.2: the tractor beam tries to lock on.
void tow_attempt(DynamicObject* o, DynamicObject* towed)
{
    const int d = truncate_to_int(towed->position.Minus(tow_point(o)).Length());
    const bool person = is_person(towed);
    const int limit = person ? 2000 : 1000;
    // A lock on the object's own tower (directly or up the chain) would close a ring of tows that nothing
    // updates any more.
    bool ring = false;
    // Follows the towers above this object; meeting the wanted object means that it already tows
    // this one. The break ends a chain that leads back to its start.
    for (const DynamicObject* up = as_dynamic(o->towed_by); up && !ring; up = as_dynamic(up->towed_by)) {
        ring = up == towed;
        if (up == o) break;
    }
    // A refused attempt leaves o->towed set, so it is repeated in later frames until the lock
    // succeeds or the link is cleared.
    if (towed->towed_by || ring || tow_chain_is_cyclic(o) || d >= limit || !object_is_towable(towed)) return;

    if (person || morale_check(towed)) {
        // The crew still fights: it blows the craft up and hurts the tower.
        if (morale_check(towed) && gamer) {
            // The damage is 0 to 49. Slots 17 to 32 are the shuttles, numbered 0 to 15 for the
            // damage call.
            if (o->fleet_slot == 0)
                gamer->damage_ship_system(29, game_rand() % 50);
            else if (o->fleet_slot >= 17 && o->fleet_slot <= 32)
                gamer->damage_shuttle_system(o->fleet_slot - 17, 10, game_rand() % 50);
        }
        kill_object(towed, o, 1, "Suicidal Crew");
        o->towed = nullptr;
        return;
    }

    // This back link marks the lock as held; towing_step makes a new attempt for as long as it is
    // missing.
    towed->towed_by = o;
    static const char* const lock_voice[] = {"JXV88HTO.WAV", nullptr};
    static const char* const beeps[] = {"BEEP01.WAV", "BEEP02.WAV", nullptr};
    if (o->fleet_slot == 0) crew_message(TACTICAL_OFFICER, message_text("JXV88HTO"), lock_voice, 500, 15, 4);
    if (is_fleet_craft(towed)) craft_full_stop(towed);
    if (is_player(o) && player_object->is_capital_ship && is_fleet_craft(towed)) {
        crew_message(0, message_text("DYNAMIC_RECOVER?"), beeps, 0, 271, 10);
    } else if (is_player(o) && player_object->is_shuttle && towed->definition && towed->definition->kind == 4) {
        crew_message(0, message_text("DYNAMIC_TRANSFER_CARGO?"), beeps, 0, 271, 7);
        player_object->panels_dirty = 1;
        player_object->display_page = 2;
        player_object->focused_panel = 2;
    } else {
        switch (o->tow_order) {
        case 0: order_return_to_base(o); break;
        case 4: ask_for_orders(o); [[fallthrough]];
        case 1:
            o->goal = object_set_target(o, nullptr);
            order_halt(o);
            break;
        case 3:
            o->escort_threat = object_set_target(o, o->tow_target);
            o->escorted = o->escort_threat;
            break;
        default:
            if (o->tow_target) {
                o->goal = object_set_target(o, o->tow_target);
                o->action = ACTION_COLLIDE;
            }
            break;
        }
    }
}

// Step 42.3: the held tow.
void tow_hold(DynamicObject* o, DynamicObject* towed, int dt)
{
    o->tow_time_ms += dt;
    detach_trail_effects(towed);
    // The towed object's frame runs inside its tower's, after the tower has committed its
    // position, so follow_tow reads where the tower is now. A chain is worked through from the
    // front, and a ring would recurse without end.
    update_dynamic_object(towed, dt);
    if (o->tow_time_ms > 10000 && in_planet_region(towed)) {
        const float g = terrain_height(towed->position.x, towed->position.y);
        if (terrain_height_valid) {
            const float c = ground_clearance(towed);
            const double z = towed->position.z;
            // Ground at 100 and a clearance of 5 release the tow below 105. Where the ground lies
            // below 0 the second test uses height 0 instead: at ground -40 the tow is released
            // below 5.
            if (g + c > z || (g < 0.0f && c > z)) {
                towed->towed_by = nullptr;
                o->towed = nullptr;
                return;
            }
        }
    }
    refresh_disabled_timer(towed);
    // Away from a planet the sinking state is cleared at once; on one it takes more than 300000
    // ms, 5 minutes of towing.
    if (object_is_immobile(towed) && (!in_planet_region(towed) || o->tow_time_ms > 300000)) {
        towed->sink_timer_ms = 0;
        towed->seabed_timer_ms = 0;
        towed->nav_mode = NAV_NONE;
        towed->disabled_state &= static_cast<std::uint8_t>(~1u);
    }
}

// Step 42.
void towing_step(DynamicObject* o, int dt)
{
    DynamicObject* towed = as_dynamic(o->towed);
    if (!towed) {
        o->tow_time_ms = 0;
        return;
    }
    // An immobile tower lets go. Both links are cleared together, since a remaining towed_by would
    // keep the other object following.
    if (object_is_immobile(o)) {
        towed->towed_by = nullptr;
        o->towed = nullptr;
        return;
    }
    if (towed->towed_by != o)
        tow_attempt(o, towed);
    else
        tow_hold(o, towed, dt);
}

// Step 43: aircraft follow the terrain in slices of at most 50 ms.
void terrain_following_step(DynamicObject* o, int dt)
{
    const ObjectDefinition* def = o->definition;
    if (o->anomaly || !in_planet_region(o) || !def || !(def->flags & DEF_AIRCRAFT)) return;
    if (o->contact_timer_ms >= 1000 || o->disabled || o->attached_to || o->on_ground) return;
    if ((o->nav_mode >= NAV_FLOATING && o->nav_mode <= NAV_SINKING) || o->nav_mode == NAV_SUNK) return;
    if (object_is_immobile(o) || o->takeoff_timer_ms != 0) return;
    // Within 750 of the landing goal the craft must be able to come down to the ground, so the
    // following stops.
    if (o->action == ACTION_LAND && !(o->goal_distance > 750.0f)) return;
    int left = dt;
    // A 120 ms frame becomes 50, 50 and 20, which keeps a slow frame from stepping far over rising
    // ground.
    for (; left > 50; left -= 50) follow_terrain(o, 50);
    if (left > 0) follow_terrain(o, left);
}

} // namespace

void missile_tube_step(DynamicObject* o, int dt)
{
    // Cleared each frame and set again below while a tube is locking on the player, so the warning
    // ends with the lock.
    o->effect_flags &= static_cast<std::uint8_t>(~EFFECT_MISSILE_LOCK);
    const ObjectDefinition* def = o->definition;
    if (!def || def->tube_count <= 0 || !o->missile_tubes || object_is_immobile(o)) return;
    for (int i = 0; i < def->tube_count; ++i) {
        MissileTube& tube = o->missile_tubes[i];
        if (tube.reload_ms != 0) {
            // The lock clock runs only after the reload has finished, and this step never starts
            // it from 0. Each tube locking on the player adds one to his count.
            tube.reload_ms = std::max(tube.reload_ms - dt, 0);
        } else if (tube.lock_ms != 0) {
            if (player_object && o->target == player_object) {
                o->effect_flags |= EFFECT_MISSILE_LOCK;
                ++player_object->missile_lock_count;
            }
            tube.lock_ms += dt;
        }
    }
}

void wreck_timer_step(DynamicObject* o, int ms)
{
    if (o->wreck_ms == 0 || o->wreck_ms == WRECK_HIDDEN_FOREVER) return;
    // Stops at 1 rather than 0, so the rebuild is left to wreck_step in a full update.
    o->wreck_ms = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t(o->wreck_ms) - ms, 1));
}

void follow_tow(DynamicObject* o)
{
    DynamicObject* tower = as_dynamic(o->towed_by);
    if (!tower) return;
    o->locked_object = nullptr;
    detach_from_surface(o);
    steer_point = tow_point(tower);
    steer_point_valid = 1;
    // A tower in hyperspace is followed exactly; otherwise the gap halves each frame, 80 to 40 to
    // 20, which smooths the pull.
    if (tower->anomaly)
        own_position = steer_point;
    else
        own_position.Add(steer_point.Minus(own_position).Times(0.5f));
    turn_toward(o, 1, column(tower->orientation, 0), column(o->orientation, 0), 2000.0f, 1024, false, nullptr);
    turn_toward(o, 2, column(tower->orientation, 1), column(o->orientation, 1), 1500.0f, 1024, false, nullptr);
}

// The steps depend on their order. An update that ends early, for a stranded or vanished object, a
// wreck, an expired lifetime or a weapon's own flight, skips commit_position and all that follows.
// dt is in milliseconds; the steps that want seconds get it times 0.001.
void update_dynamic_object(DynamicObject* o, int dt)
{
    // 1-4: the hyperspace phase timer, atmospheres and leaks, the start-of-frame positions.
    if (o->hyperspace_timer_s >= 0.0f) o->hyperspace_timer_s -= static_cast<float>(dt) * 0.001f;
    gaseous_atmosphere_check(o);
    if (render_switches[SWITCH_LEAK_DAMAGE_FX]) burning_effects(o);
    o->previous_position = o->position;
    o->frame_start_position = o->position;
    own_position = o->position;
    steer_point = o->position;
    steer_point_valid = 0;

    // 5-6: designation and the stranded kill.
    if (o->designation_ms != 0) {
        o->designation_ms -= dt;
        if (o->designation_ms < 0) o->designation_ms = 0;
    }
    if (o->IsActive() && !is_fleet_craft(o) && !object_has_script_id(o)) {
        if (o->mission != MISSION_DOCK) {
            o->stranded_ms = 0;
        } else if (o->stranded_ms == 0) {
            o->stranded_ms = STRANDED_MS; // one that reached exactly 0 is re-armed, not killed
        } else {
            o->stranded_ms -= dt;
            if (o->stranded_ms < 0) {
                kill_object(o, o, 0, "Stranded");
                o->stranded_ms = 0;
                return;
            }
        }
    }

    // 7-8: the silver shimmer after a cloak.
    if ((o->status_flags & STATUS_SHIMMER) && !o->anomaly && o->cloak_state == 0 &&
        !(o->towed_by && tow_chain_in_hyperspace(o))) {
        if (o->model) o->model->SetTimedEffect(0, 100.0f, 100, "particle_silver.tga", 1, 0, 0);
        o->status_flags &= static_cast<std::uint8_t>(~STATUS_SHIMMER);
        o->beam_timer_ms = 5000;
    }
    if (o->beam_timer_ms != 0) {
        o->beam_timer_ms -= dt;
        if (o->beam_timer_ms < 0) o->beam_timer_ms = 0;
    }

    // 9: a disabled, abandoned object goes.
    if (o->disabled_timer_ms >= 1) {
        o->disabled_timer_ms -= dt;
        // The timer starts above 0 and 0 means none, so it fires once. The return keeps later
        // steps off the vanished object.
        if (o->disabled_timer_ms < 1) {
            o->disabled_timer_ms = 0;
            vanish_object(o);
            return;
        }
    }

    // 10: the object locked on.
    if (o->locked_object) {
        WorldObject* l = o->locked_object;
        const DynamicObject* ld = as_dynamic(l);
        const Region* player_region = player_object ? player_object->region : nullptr;
        bool drop = !l->IsActive() || l->region != player_region;
        if (ld && ((ld->cloak_state != 0 && !cloak_detection_ready(o)) || ld->towed_by)) drop = true;
        if (ShipRecord* record = is_fleet_craft(o) ? record_of_slot(o) : nullptr)
            if (record->selected_target != l) drop = true;
        if (drop) o->locked_object = nullptr;
    }

    // 11-12.
    if (o->destination_region >= 1 && o->region && o->region->index == o->destination_region) {
        o->destination_region = -1;
        o->route_step = nullptr;
    }
    if (o->surface_tag) static_cast<SurfaceTag*>(o->surface_tag)->keep_alive -= dt;

    // 13: wrecks wait and are rebuilt.
    if (wreck_step(o, dt)) return;

    // 14-17: contact, lifetime, expiry and the range limit.
    if (o->contact_timer_ms != 0) {
        o->contact_timer_ms -= dt;
        if (o->contact_timer_ms <= 0) {
            o->contact_timer_ms = 0;
            o->contact_object = nullptr;
        }
    }
    if (o->lifetime_ms != 0) {
        o->lifetime_ms -= dt;
        if (o->lifetime_ms == 0) o->lifetime_ms = -1;
    }
    if (expiry_step(o)) return;
    if (!is_fleet_craft(o) && o->IsActive() &&
        (std::fabs(own_position.x) > RANGE_LIMIT || std::fabs(own_position.y) > RANGE_LIMIT ||
         std::fabs(own_position.z) > RANGE_LIMIT))
        kill_object(o, nullptr, 0, "Range Limit");

    // 18-21: spin, tumble, trails and the weapons' own flight.
    spin_step(o);
    tumble_step(o, dt);
    trail_step(o);
    if (weapon_flight_step(o, dt)) return;

    // 22-31: tubes, take-off, manoeuvre timers, guns, turrets, cloak, throws, flight pack, jump drive and
    // script navigation.
    missile_tube_step(o, dt);
    if (o->takeoff_timer_ms != 0) {
        // The run lasts 4000 ms, so the first second keeps the jump attitude and the craft rights
        // itself over the last three.
        if (o->takeoff_timer_ms < 3000) turn_upright(o, dt);
        o->takeoff_timer_ms = std::max(o->takeoff_timer_ms - dt, 0);
    }
    manoeuvre_timers_step(o, dt);
    count_down_percent(o->gun_reload_ms, dt, weapons_percent(o));
    turret_step(o, dt);
    cloak_step(o, dt);
    if (o->throw_frames != 0) --o->throw_frames;
    flight_pack_step(o, dt);
    jump_recharge_step(o, dt);
    if (o->script_order && o->script_order_active == 0) waypoint_navigate(o);

    // 32-36: condition, movement, weapon mounts, bases, timed nodes.
    condition_step(o, dt);
    if (o->towed_by) {
        o->status_flags |= STATUS_TOWED;
    } else if (is_person(o)) {
        o->definition->ground_clearance = -1.0f;
        move_person(o, dt);
    } else {
        move_craft(o, dt);
    }
    // A fleet craft aims its one chosen mount at its record's target; others aim mount 0 of the
    // three groups at their own.
    if (ShipRecord* record = is_fleet_craft(o) ? record_of_slot(o) : nullptr) {
        aim_weapon_mount(o, o->mount_group, o->mount_index, record->selected_target);
    } else {
        for (int g = 0; g < 3; ++g) aim_weapon_mount(o, g, 0, o->target);
    }
    if (!in_planet_region(o)) keep_clear_of_bases(o);
    expire_timed_nodes(o);

    // 37-41: steering, AI and tactics, the person steps, towing behind a tower, commit.
    navigation_step(o, dt);
    person_step(o, dt);
    // The tow comes after steering and just before the commit, so its position is the one that
    // counts.
    if (o->towed_by) follow_tow(o);
    if (o->status_flags & STATUS_TOWED) o->thrust = 0.0f;
    // Must precede towing_step, whose nested update overwrites own_position and the steer globals
    // with those of the towed object.
    commit_position(o);

    // 42-43: what this object tows, and the terrain following of aircraft.
    towing_step(o, dt);
    terrain_following_step(o, dt);
}
