// Computer-controlled persons: walking toward the walk point, turning toward it, tracing the line of fire
// and engaging their targets.
#include "onfoot/person_combat.h"

#include "core/angles.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/matrix.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_geometry.h"
#include "dynamics/model_tags.h"
#include "flight/orders.h"
#include "flight/sensors.h"
#include "flight/steering.h"
#include "models/model_node.h"
#include "onfoot/fp_character.h"
#include "onfoot/person_actions.h"
#include "onfoot/player_person.h"
#include "onfoot/stances.h"
#include "core/vector.h"
#include "core/vector3d.h"
#include "flight/view_sequences.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <algorithm>
#include <cmath>

namespace {

// Walks, turns and fights for a person. The walk step picks a speed and gait and sets the
// velocity, the turn step brings the body or the weapon to bear on walk_point, and the engagement
// step traces the line of fire and shoots. walk_point is shared: the walk step writes it for a
// person at a post, the turn step for one on an avoidance path, and both store the matching
// goal_distance in the record. The engagement step measures range from engage_point and fires when
// the trace meets its target or when the leader has fired.
constexpr int STANCE_JUMP = 3;
constexpr int STANCE_FLOAT = 4;
constexpr int STANCE_SWIM = 5;
constexpr int NAV_WATER = 11;
constexpr int MUZZLE_TAG = 8;
constexpr int GESTURE_AT_POST = 16;
constexpr float TURN_CAP = 75.0f;
constexpr int TURN_DIVISOR = 2;
// Angles handed to the turn functions use this scale, 2048 for a half turn, so the limit of 21 in
// the collision turn is a little under two degrees.
constexpr int HALF_TURN_UNITS = 2048;
constexpr int ROLL_PITCH_SIGN = -1;

// The walk step's choice for one call, not the gait numbers returned by gait_of. Run and fly start
// the same animation and differ in speed.
enum class Gait { stop, step, walk, run, fly };

bool is_player_person(const DynamicObject* p)
{
    // The first test matters for a null p: without it, a null p would match when there is no
    // player object. Callers may therefore use player_object once this returns true.
    return player_object && static_cast<const DynamicObject*>(player_object) == p;
}

Vector3d axis(const DynamicObject* p, int k)
{
    return matrix_column(p->orientation.rotation, k);
}

int stance_of(const DynamicObject* p)
{
    return fp_stance(p->fp_character);
}

int gait_of(const DynamicObject* p)
{
    // Without a character record the answer is -1, which is not the idle gait 0; velocity_by_gait
    // then leaves the person standing.
    return p->fp_character ? p->fp_character->Gait() : -1;
}

bool afloat(const DynamicObject* p)
{
    const int s = stance_of(p);
    // The stance counts as well as the object's own state, so a swimmer is afloat even when the
    // object test says no.
    return object_is_floating_or_sinking(p) || s == STANCE_FLOAT || s == STANCE_SWIM;
}

float definition_rate(const DynamicObject* p, float ObjectDefinition::*field)
{
    // Without a definition every rate or distance read this way is 0.
    return p->definition ? p->definition->*field : 0.0f;
}

// The turns take the sign of angle_between(from, to, about the turning axis) and turn from toward to.
void turn_yaw(DynamicObject* p, int angle, int sign, float dt)
{
    sign = -sign;
    // yaw_turn is passed by address and carries the turn from one call to the next, as pitch_turn
    // and roll_turn do for the other axes.
    p->orientation.RotateZ(eased_turn_angle(smooth_turn_rate(
        p, angle, sign, &p->yaw_turn, definition_rate(p, &ObjectDefinition::yaw_rate), dt, TURN_CAP, TURN_DIVISOR)));
}

void turn_pitch(DynamicObject* p, int angle, int sign, float dt)
{
    sign = ROLL_PITCH_SIGN * sign;
    p->orientation.RotateY(eased_turn_angle(smooth_turn_rate(
        p, angle, sign, &p->pitch_turn, definition_rate(p, &ObjectDefinition::pitch_rate), dt, TURN_CAP, TURN_DIVISOR)));
}

void turn_roll(DynamicObject* p, int angle, int sign, float dt)
{
    sign = ROLL_PITCH_SIGN * sign;
    p->orientation.RotateX(eased_turn_angle(smooth_turn_rate(
        p, angle, sign, &p->roll_turn, definition_rate(p, &ObjectDefinition::roll_rate), dt, TURN_CAP, TURN_DIVISOR)));
}

// A point given in the post's own axes, placed in the world.
Vector3d post_point(const WorldObject* post, const Vector3d& offset)
{
    return post->position.Plus(post->orientation.RotateVector(offset));
}

// Plays the animation (or "None" when there is none) looping from its first frame.
void play_looping(DynamicObject* p, int id)
{
    ModelNode* model = p->fp_character ? fp_skeleton_model(p->fp_character) : p->model;
    if (!model) return;
    if (id < 0) id = model->FindSequence("None");
    if (id < 0) return;
    model->PlaySequence(id, 1);
    model->SetSequenceFrame(0);
}

// The muzzle tag of the weapon model in hand, in the body's axes; false without one.
bool weapon_muzzle(DynamicObject* p, Vector3d& muzzle, Vector3d& far_point)
{
    ModelNode* weapon = current_weapon_node(p);
    if (!weapon) return false;
    Matrix world;
    weapon->GetWorldTM(world);
    return find_tag_vectors(weapon, muzzle, far_point, MUZZLE_TAG, world);
}

Vector3d to_world(const DynamicObject* p, const Vector3d& local)
{
    // Expects a point in the body's axes; rotation comes before the shift to the person's
    // position.
    return p->position.Plus(p->orientation.RotateVector(local));
}

void velocity_by_gait(DynamicObject* p)
{
    // Replaces the whole velocity along one body axis: gait 3 at throttle 1 moves 1 unit per
    // second along column 1, and gait 2 moves the opposite way. Gait numbers not listed stop the
    // person.
    const double t = p->throttle;
    switch (gait_of(p)) {
    case 1:
    case 5: p->velocity = axis(p, 0).Times(static_cast<float>(t)); break;
    case 2: p->velocity = axis(p, 1).Times(static_cast<float>(-t)); break;
    case 3: p->velocity = axis(p, 1).Times(static_cast<float>(t)); break;
    case 4:
    case 6: p->velocity = axis(p, 0).Times(static_cast<float>(-t)); break;
    default: p->velocity = Vector3d(); break;
    }
}

} // namespace

void person_walk_step(DynamicObject* p, WorldObject*, int ms)
{
    if (!p) return;
    const bool planet = p->region && p->region->planet_surface != 0;
    // A person in the air over a planet, touching nothing and not in water, cannot walk.
    if (planet && !p->on_ground && !p->contact_object && p->nav_mode != NAV_WATER && !afloat(p)) {
        stop_person(p, nullptr, ms);
        return;
    }
    if (p->fp_character && (p->fp_character->death_playing || p->fp_character->death_done)) {
        stop_person(p, nullptr, ms);
        return;
    }
    if (stance_of(p) == STANCE_JUMP) {
        // The jump returns early, so the turn toward the walk point is made here; its time is in
        // seconds, not milliseconds.
        person_turn_step(p, static_cast<float>(ms) * 0.001f);
        stop_person(p, nullptr, ms);
        return;
    }

    p->walk_speed = 0.0f;
    float speed = 0.0f;
    Gait mode = Gait::walk;
    int side = 0;
    WorldObject* followed = p->leader;
    float stop_distance = 2.0f, step_distance = 2.5f, run_distance = 9.0f;
    bool posted = false;
    int gesture = 0;
    const bool in_water = afloat(p);

    // The post the person AI sends a person to: the platform in route_step, the slot in post_slot, the
    // slot's place and the point it faces (both in the platform's axes) in aim_offset and post_facing.
    if (p->run_flag || p->route_step) {
        // A route step or run flag replaces the leader. Only a supply platform with a valid slot
        // becomes the followed object again, with tighter distances; otherwise the person walks at
        // 4 with no stopping distance.
        followed = nullptr;
        speed = 4.0f;
        if (WorldObject* post = p->route_step; post && post->IsDynamic()) {
            followed = post;
            if (as_dynamic(post)->IsSupplyPlatform() && p->post_slot >= 0) {
                // Set anew on each call, because on arrival walk_point is moved to the point to be
                // faced. The distance is thus measured to the slot and not to that point.
                walk_point = post_point(post, p->aim_offset);
                p->goal_distance = static_cast<float>(walk_point.Minus(p->position).Length());
                stop_distance = 0.5f;
                step_distance = 1.0f;
                run_distance = 2.5f;
                posted = true;
                gesture = GESTURE_AT_POST;
            } else {
                followed = nullptr;
            }
        }
    }
    if (p->nav_mode == NAV_AVOID_FOLLOW) {
        speed = 1.28f;
        // Dropping the followed object also drops the stop and side step rules, which would end
        // the detour early.
        followed = nullptr;
    }
    float followed_speed = 0.0f;
    if (followed) {
        if (DynamicObject* f = as_dynamic(followed); f && object_is_person(f)) followed_speed = f->walk_speed;
        if (followed_speed >= (in_water ? 3.0f : 9.0f)) mode = Gait::run;
        // One percent faster than the leader, so the gap slowly closes: a leader at 4 is followed
        // at 4.04.
        if (followed_speed != 0.0f) speed = followed_speed * 1.01f;
    }
    if (p->goal_distance >= 12.0f) {
        bool sideways = false;
        if (p->nav_mode == NAV_AVOID_FOLLOW) {
            const Vector3d d = walk_point.Minus(walk_origin);
            // On a detour the person runs only at a point nearly straight ahead. With 9 ahead and
            // 4 to the side, 12 exceeds 9 and the slower pace stays; with 2 to the side, 6 does
            // not and it runs.
            sideways = std::fabs(d.Dot(axis(p, 1))) * 3.0 > d.Dot(axis(p, 0));
        }
        if (!sideways) {
            speed = in_water ? 3.0f : 9.0f;
            mode = Gait::run;
        }
    }
    if (followed && followed_speed < 0.1f) {
        // Near a standing leader or a post the person shuffles at speed 1 along the axis with the
        // larger share: 1 ahead and -3 on the right axis gives side 1. The band is 2.5 to 9 units
        // for a leader and 1 to 2.5 for a post.
        if (p->goal_distance > step_distance && p->goal_distance < run_distance) {
            const Vector3d d = walk_point.Minus(p->position);
            // Column 1 is the right axis: a point on its side is stepped to with WalkRight (3).
            const double ahead = d.Dot(axis(p, 0)), right = d.Dot(axis(p, 1));
            if (std::fabs(ahead) >= std::fabs(right))
                side = ahead >= 0.0 ? 0 : 2;
            else
                side = right >= 0.0 ? 3 : 1;
            // A step may go on in its present direction or start from 255; another direction asks
            // for a stop first.
            if (p->move_direction == 255 || p->move_direction == side) {
                speed = 1.0f;
                mode = Gait::step;
            } else {
                mode = Gait::stop;
            }
        }
        if (p->goal_distance < stop_distance) {
            if (posted) {
                // Arrived: the turn step aims at walk_point, so giving it the facing point turns
                // the person on the spot. posted guarantees that route_step is not null.
                walk_point = post_point(p->route_step, p->post_facing);
                if (gesture && p->gesture == 0) person_gesture(p, gesture, 0);
            }
            mode = Gait::stop;
            side = 0;
            speed = 0.0f;
        }
    }
    // Long weightless trips override all choices above. With an arrival distance of 30, flight
    // begins beyond 220 units.
    if (!in_water && p->weightless &&
        p->goal_distance + definition_rate(p, &ObjectDefinition::arrival_distance) > 250.0f) {
        speed = 128.0f;
        mode = Gait::fly;
    }

    const int gait = gait_of(p);
    // The wanted speed is recorded but the gait is idle, so the movement never took hold. Clearing
    // the throttle makes the comparison below differ and chooses the gait again.
    if (p->throttle != 0.0f && p->throttle == speed && gait == 0) p->throttle = 0.0f;
    if (speed == 0.0f && gait != 0) {
        // Any value other than 0 works here: it forces the stop branch to run although the
        // throttle may already equal the wanted 0.
        p->throttle = 1.0f;
        mode = Gait::stop;
    }
    if (p->throttle != speed) {
        int id = -1;
        // A new movement waits for the pause to run out, while a stop is carried out at once.
        // Returning here leaves the velocity as it was.
        if (mode != Gait::stop && p->gait_pause_ms != 0) return;
        switch (mode) {
        case Gait::stop:
            p->move_direction = 0;
            id = stance_stop(p, p->caption);
            p->throttle = 0.0f;
            break;
        case Gait::step:
            p->move_direction = static_cast<std::uint8_t>(side);
            id = stance_gait_name(p, p->caption);
            break;
        case Gait::walk:
            p->move_direction = 0;
            id = stance_gait_name(p, p->caption);
            break;
        case Gait::run:
        case Gait::fly:
            p->move_direction = 0;
            id = stance_run(p, p->caption);
            break;
        }
        // One second plus a random part of less than a second, also after a stop, so the gait
        // cannot change again at once and persons do not all change together.
        p->gait_pause_ms = 1000 + game_rand() % 1000;
        p->throttle = speed;
        play_looping(p, id);
    }
    velocity_by_gait(p);
}

void person_turn_step(DynamicObject* p, float dt)
{
    if (!p || !p->IsActive() || object_is_beached(p)) return;
    // The player's person is turned only in phases 0 and 5 of a view sequence.
    if (is_player_person(p) && view_sequence_phase != 0 && view_sequence_phase != 5) return;
    // Column 1 is called left here, while the walk step uses the same column as its right axis.
    // The sign reversal in turn_yaw belongs to this convention, so change them together.
    const Vector3d ahead = axis(p, 0), left = axis(p, 1), up = axis(p, 2);

    if (p->nav_mode == NAV_AVOID_COLLISION_TURN) {
        // The side axis turns onto up x the avoidance direction, so the person ends facing along that
        // direction (as a craft's sideways turn does). The cross product of the ahead axis with it
        // would stay a right angle off the body, and the turn would never end.
        const Vector3d across = up.Cross(p->avoid_vector);
        int sign = 0;
        // An avoidance direction that is zero or parallel to the up axis gives no cross product;
        // the angle then counts as 0 and the turn ends.
        const int angle = across.Length() > 0.0 ? angle_between(sign, left, across.Normalized(), up) : 0;
        if (angle < 21) {
            p->nav_mode = NAV_AVOID_COLLISION;
            return;
        }
        turn_yaw(p, angle, sign, dt);
        return;
    }

    // Without an avoidance path the mode falls back to following, whatever it was. Only the
    // collision turn above escapes this, by returning first.
    if (!p->pa || p->pa_count == 0) p->nav_mode = NAV_FOLLOW;
    if (p->nav_mode == NAV_AVOID_FOLLOW) {
        bool set = false;
        while (p->pa_index < p->pa_count) {
            const PathPoint& point = p->pa[p->pa_index];
            // The point takes the height of walk_origin, so only the level distance decides
            // whether it has been reached. Points within 0.5 units are passed for good, since
            // pa_index is kept in the record.
            const Vector3d at(point.position.x, point.position.y, walk_origin.z);
            if (at.Minus(walk_origin).Length() > 0.5) {
                walk_point = at;
                set = true;
                break;
            }
            ++p->pa_index;
        }
        if (!set) clear_avoid_path(p);
        p->goal_distance = static_cast<float>(walk_point.Minus(walk_origin).Length());
    }

    if (!p->on_ground) {
        // World up crossed with the ahead axis gives a horizontal side axis; rolling column 1 onto
        // it levels a person off the ground.
        const Vector3d level = Vector3d(0.0, 0.0, 1.0).Cross(ahead).Normalized();
        int sign = 0;
        const int angle = angle_between(sign, left, level, ahead);
        if (sign != 0) turn_roll(p, angle, sign, dt);
    }

    const Vector3d to_point = walk_point.Minus(p->position);
    // A person standing on its walk point has no direction to turn to.
    if (to_point.Dot(to_point) == 0.0) return;
    int angle = 0, sign = 0;
    if (to_point.Dot(ahead) < 0.0) {
        // For a point behind the body a full half turn is asked for, and the side comes from
        // column 1. A point exactly behind still gets a sign, so the turn always starts.
        angle = HALF_TURN_UNITS;
        sign = to_point.Dot(left) >= 0.0 ? 1 : -1;
    } else {
        Vector3d from = ahead;
        Vector3d toward = to_point.Normalized();
        Vector3d muzzle, far_point;
        if (p->nav_mode != NAV_AVOID_FOLLOW && weapon_muzzle(p, muzzle, far_point)) {
            const Vector3d muzzle_world = to_world(p, muzzle);
            // With a weapon the barrel is brought to bear, not the body: its direction runs from
            // the muzzle to the far point, and the target direction starts at the muzzle too.
            from = p->orientation.RotateVector(far_point.Minus(muzzle)).Normalized();
            toward = walk_point.Minus(muzzle_world).Normalized();
            if (p->on_ground) {
                // c is the cosine of the aiming error. Beyond 60 degrees the weapon is not raised
                // or lowered and yaw works alone; closer in, the step shrinks with the error, so
                // 0.98 gives 0.02 * 50 = 1.
                const double c = from.Dot(toward);
                const double f = c >= 0.5 ? 1.0 - c : 0.0;
                const double step = f * 50.0;
                const double rise = toward.Dot(up) - from.Dot(up);
                // On the ground pitch_turn is the angle of the weapon in the hand, held between -1
                // and 2. In the air the same field is the turn state of turn_pitch, which tilts
                // the whole body.
                p->pitch_turn = static_cast<float>(std::clamp(p->pitch_turn + (rise >= 0.0 ? step : -step), -1.0, 2.0));
                ModelNode* skeleton = p->fp_character ? fp_skeleton_model(p->fp_character) : nullptr;
                ModelNode* hand = skeleton ? skeleton->FindNodeByMeshName("~rweapon") : nullptr;
                if (ModelNode* node = hand ? hand->GetChild(0) : nullptr) {
                    Vector angles = node->offset_angles;
                    angles.x = p->pitch_turn;
                    node->SetAngles(angles);
                }
            } else {
                int pitch_sign = 0;
                const int pitch_angle = angle_between(pitch_sign, from, toward, left);
                if (pitch_sign != 0) turn_pitch(p, pitch_angle, pitch_sign, dt);
            }
        }
        angle = angle_between(sign, from, toward, up);
        if (sign == 0) angle = 0;
    }
    if (angle == 0) return;
    turn_yaw(p, angle, sign, dt);
}

WorldObject* person_aim_trace(DynamicObject* p)
{
    if (!p || !p->region) return nullptr;
    const double h = stance_height_factor(p);
    // Without a weapon the line runs level along the ahead axis at the height of the stance. A
    // weapon without a muzzle tag gives no trace at all.
    Vector3d muzzle(1.0, 0.0, h), far_point(2.0, 0.0, h);
    if (current_weapon_node(p) && !weapon_muzzle(p, muzzle, far_point)) return nullptr;
    if (p->fleet_slot >= 0 && p->fleet_slot < FLEET_RECORD_COUNT)
        far_point = muzzle.Plus(fleet_records[p->fleet_slot].aim_rotation.RotateVector(far_point.Minus(muzzle)));
    const Vector3d start = to_world(p, muzzle);
    Vector3d end = to_world(p, far_point);
    if (is_player_person(p) && p->fp_character && fp_current_weapon(p->fp_character) == FP_WRIST_WEAPON)
        end = start.Plus(wrist_aim.RotateVector(end.Minus(start)));

    const double range = p->weightless ? 1000000.0 : 10000.0;
    MovingObject probe;
    probe.flags = OBJECT_SHOT;
    // A probe with no radius, swept from the muzzle to the end of the range, makes the sweep test
    // a line test.
    probe.radius = 0.0f;
    probe.head_definition = nullptr;
    probe.sweep_start = start;
    probe.previous_position = start.Plus(end.Minus(start).Normalized().Times(static_cast<float>(range)));

    double best = std::ldexp(1.0, 60);
    WorldObject* nearest = nullptr;
    for (WorldObject* x = p->region->objects; x; x = x->next) {
        if (x == p || x->life_state == LIFE_WRECK) continue;
        const Vector3d offset = x->position.Minus(start);
        const double d2 = offset.Dot(offset);
        // Objects are ranked by the squared distance from the muzzle to their centres, not to the
        // point hit. Farther ones are dropped before the costlier sweep test.
        if (d2 > best) continue;
        if (!sweep_test_object(x, &probe, x->position, 1, false, 0.0f)) continue;
        best = d2;
        nearest = x;
    }
    // A person posted at a supply platform holds its slot's place in the same field: aiming keeps it.
    const DynamicObject* post = p->route_step ? as_dynamic(p->route_step) : nullptr;
    const bool posted = post && post->IsSupplyPlatform() && p->post_slot >= 0;
    // A nearest hit that is not dynamic counts as a miss, so scenery in front hides a target
    // behind it.
    if (nearest && nearest->IsDynamic()) {
        if (!posted) p->aim_point = nearest->position;
        return nearest;
    }
    if (!posted) p->aim_point = probe.previous_position;
    return nullptr;
}

void object_toggle_cloak(DynamicObject* o)
{
    if (!o || !(o->cloak_device & CLOAK_FITTED_BIT)) return;
    const bool running = o->cloak_state == CLOAK_CLOAKING || o->cloak_state == CLOAK_CLOAKED;
    // The bit makes this a two-step switch. The first call with the cloak running only sets it;
    // the next drops the cloak, clears the bit and sets the think timers to 30000 ms.
    if (o->cloak_device & CLOAK_ENGAGED_BIT) {
        if (running) cloak_disengage(o);
        o->cloak_device &= static_cast<std::uint8_t>(~CLOAK_ENGAGED_BIT);
        o->ai_think_ms = 30000;
        o->ai_think_interval = 30000;
    } else if (running) {
        o->cloak_device |= CLOAK_ENGAGED_BIT;
    }
}

void person_engagement_step(DynamicObject* p)
{
    if (!p || p->refire_ms > 0 || p->disabled || !p->IsActive() || p->hostility_link) return;
    if (p->cloak_device != 0 && !(p->cloak_device & CLOAK_FITTED_BIT)) return;
    if (p->weapons_off & 1) return;

    WorldObject* t = p->target;
    // A person's own record or its leader is never shot at as a target. With no target the step
    // goes on, since the leader's shot can still make the person fire.
    if (t == p || t == p->leader) t = nullptr;
    double d = 0.0, least = 0.0;
    if (t) {
        if (!t->IsActive()) return;
        if (!object_is_hostile(p, t, p->mission == MISSION_STRIKE && p->goal == t)) return;
        const double radii = double(p->radius) + t->radius;
        // The gap between the two surfaces, taken from engage_point. With radii adding up to 4,
        // centres 10 apart give 6, while an overlap at 3 gives 4 instead of -1, so it still passes
        // the minimum below.
        d = engage_point.Minus(p->position).Length() - radii;
        if (d < 0.0) d = radii;
        if (DynamicObject* dt = as_dynamic(t)) {
            if (!ai_can_engage(p, t, d) || object_is_cloaked(dt) || object_is_immobile(dt) ||
                (dt->effect_flags & DynamicObject::EFFECT_RADAR_HIDDEN))
                object_set_target(p, nullptr);
        }
        if (is_player_person(as_dynamic(t))) {
            p->effect_flags |= 0x08;
            // Counted whenever the player is the target, before range and line of fire are tested.
            // The check above ensures that player_object is not null.
            ++player_object->warning_targeted;
        }
        least = radii;
    }
    const ObjectDefinition* def = p->definition;
    const int range = def ? def->weapon_range : 0;
    const int refire = def ? def->gun_reload_ms : 0;
    if (!(static_cast<double>(range) > d) || d < least) return;
    // There are FLEET_RECORD_COUNT fleet records: a slot past them has no permission byte to read.
    if (p->fleet_slot >= 0 && p->fleet_slot < FLEET_RECORD_COUNT && fleet_records[p->fleet_slot].weapons_ready == 0)
        return;

    WorldObject* hit = person_aim_trace(p);
    const DynamicObject* leader = as_dynamic(p->leader);
    // The leader's shot frees the person to fire even if its own line meets nothing or something
    // else.
    const bool fire = (hit && hit == t) || (leader && leader->fired_flag);
    if (!fire) {
        p->refire_ms += refire + 500;
        return;
    }
    FpCharacter* c = p->fp_character;
    // Leaves refire_ms alone, so the person tries again on the next call.
    if (!c || !c->weapon_drawn) return;
    if (person_fire_weapon(p, 0)) {
        object_toggle_cloak(p);
        if (t && is_player_person(as_dynamic(t))) ++player_object->warning_engaged;
        return;
    }
    // After a failed shot the wait is longer and uneven: a reload time of 1000 gives 1500 plus a
    // random part below 250.
    p->refire_ms += refire + game_rand() % 250 + 500;
    const int w = fp_current_weapon(c);
    const int mode = fp_current_fire_mode(c);
    // Reloads only when this fire mode's magazine is empty and spare rounds exist; otherwise the
    // trigger is let go and the idle animation starts.
    if (w >= 0 && fp_ammo_slot(c, w, mode) == 0 && fp_rounds_available(c, w, mode) > 0) {
        fp_reload_weapon(c, w, mode, 0);
    } else {
        fp_set_trigger(c, 0);
        choose_person_animation(p, 0);
    }
}

// The names the tactical walk's seam and other areas use for the same steps.
void person_combat_step(DynamicObject* person, WorldObject* goal)
{
    // Supplies the frame's time in milliseconds from the shared frame_ms, while the turn step
    // below gets the same time in seconds.
    person_walk_step(person, goal, frame_ms);
}

void person_aim_and_fire(DynamicObject* person)
{
    person_turn_step(person, static_cast<float>(frame_ms) * 0.001f);
}
