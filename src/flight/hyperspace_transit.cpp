// An object's jump through the hyperspace anomaly of its region: it brakes, turns toward the entry
// point, shimmers away with what it tows, travels the eased path while the anomaly grows and shimmers
// back on arrival. The region's anomaly step advances the timer and frees finished anomalies.
#include "flight/hyperspace_transit.h"

#include "audio/sound.h"
#include "core/game_config.h"
#include "data/anomalies.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/riders.h"
#include "effects/special_fx_manager.h"
#include "hud/g2d.h"
#include "hud/view_state.h"
#include "models/model_node.h"
#include "world/fleet_records.h"

#include <cmath>
#include <vector>

namespace {

constexpr std::uint8_t STATUS_THRUST_SPENT = 0x10;
constexpr std::uint8_t STATUS_SHIMMER = 0x20;
// Marks a delay that has not been started. align compares it exactly, which works because this
// same constant is what gets stored.
constexpr float JUMP_DELAY_IDLE = -200.0f;
constexpr float NO_SHIMMER_DELAY_S = 5.0f;
constexpr float MAX_TRANSIT_SPEED = 262144.0f;
constexpr const char* SHIMMER_TEXTURE = "particle_silver.tga";

// The steps run in this order, but TRANSIT_ALIGN may go straight to TRANSIT_TRAVEL and
// TRANSIT_OPEN straight to TRANSIT_DONE when no shimmer is shown. The change from travel to open
// is not made by the functions here.
enum : std::int32_t {
    TRANSIT_BRAKE = 0,
    TRANSIT_ALIGN = 1,
    TRANSIT_SHIMMER = 2,
    TRANSIT_TRAVEL = 3,
    TRANSIT_OPEN = 4,
    TRANSIT_REVERSE_SHIMMER = 5,
    TRANSIT_DONE = 6,
};

bool is_player_object(const DynamicObject* o)
{
    return player_object && static_cast<const DynamicObject*>(player_object) == o;
}

// Neither departure nor arrival proceeds while this holds.
bool cloak_changing(const DynamicObject* o)
{
    return o->cloak_state == 1 || o->cloak_state == 3;
}

// The region the camera shows: the camera target's, else the player's.
bool in_viewed_region(const DynamicObject* o)
{
    const Region* viewed = camera_target ? camera_target->region : player_object ? player_object->region : nullptr;
    return o->region == viewed;
}

// An object without a model reports a finished effect, so the waits below cannot hang on it.
float effect_progress(const DynamicObject* o)
{
    return o->model ? o->model->EffectProgress() : 1.0f;
}

void set_shimmer(DynamicObject* o, int on, int reverse)
{
    if (o->model) o->model->SetTimedEffect(on, 100.0f, 100, SHIMMER_TEXTURE, reverse, 0, 0);
}

// The chain of objects the object tows, in order. A chain that comes back to an object already in it
// ends there, so a looped chain cannot hold the step.
std::vector<DynamicObject*> tow_chain(DynamicObject* object)
{
    std::vector<DynamicObject*> chain;
    WorldObject* link = object->towed;
    while (link) {
        DynamicObject* d = as_dynamic(link);
        // The chain ends at the first link that is not held by an object still towing, or that
        // leads back to the start. If the object tows A, A tows B and B tows A, the result is A,
        // B.
        if (!d || d == object || !d->towed_by || !object_is_towing(d->towed_by)) break;
        bool seen = false;
        for (const DynamicObject* c : chain) seen = seen || c == d;
        if (seen) break;
        chain.push_back(d);
        link = d->towed;
    }
    return chain;
}

void queue_jump_voice(const DynamicObject* o)
{
    if (is_player_object(o)) sound_queue_delayed("JXV21.WAV", 60000);
}

bool option(const char* key)
{
    return game_config.GetBool(key);
}

void align(DynamicObject* o, Anomaly* a)
{
    const Vector3d to_entry = a->entry_point.Minus(own_position).Normalized();
    const Vector3d forward = matrix_column(o->orientation.rotation, 0);
    // The jump waits until the value turn_toward returns is within 64 of zero, so several frames
    // may pass here.
    if (std::abs(turn_toward(o, 1, to_entry, forward, 2000.0f, 2048, false, nullptr)) >= 64) return;
    if (cloak_changing(o)) return;
    // A shimmer needs an uncloaked object in the region on view and the options switched on. A
    // cloaked or unseen object takes the timed delay below instead.
    if (o->cloak_state != 2 && in_viewed_region(o) && option("HyperJumpFX") &&
        (option("NonPlayerFX") || is_player_object(o))) {
        if (o->cloak_state == 0) {
            for (DynamicObject* c : tow_chain(o)) {
                // What is towed shimmers with the object. The status flag records it, so that the
                // arrival knows which effects to run backwards.
                set_shimmer(c, 1, 0);
                c->status_flags |= STATUS_SHIMMER;
            }
            set_shimmer(o, 1, 0);
            o->status_flags |= STATUS_SHIMMER;
            a->state = TRANSIT_SHIMMER;
        }
        queue_jump_voice(o);
        return;
    }
    // Without a visible shimmer the transit starts after a delay.
    float& delay = o->hyperspace_timer_s;
    // The first pass loads five seconds and later passes wait for the timer to run out. It is
    // loaded and tested here but not counted down.
    if (delay == JUMP_DELAY_IDLE) {
        delay = NO_SHIMMER_DELAY_S;
        return;
    }
    if (delay > 0.0f) return;
    a->state = TRANSIT_TRAVEL;
    delay = JUMP_DELAY_IDLE;
    queue_jump_voice(o);
}

void shimmer_wait(DynamicObject* o, Anomaly* a)
{
    for (DynamicObject* c : tow_chain(o)) {
        // One unfinished effect holds up the whole train: the state changes when the towed objects
        // and the object itself are all done.
        if (effect_progress(c) < 1.0f) return;
        c->beam_timer_ms = 5000;
    }
    if (effect_progress(o) < 1.0f) return;
    o->beam_timer_ms = 5000;
    a->state = TRANSIT_TRAVEL;
}

void travel(DynamicObject* o, Anomaly* a)
{
    const int t = a->timer_ms;
    const int d = a->duration_ms;
    // True in the last 1.5 seconds: with a duration of 20000, from 18501 on. The sum is made in 64
    // bits so that it cannot overflow. Setting the recharge, at least 1500 even without a
    // definition, keeps the voice from being queued again on the next frame.
    if (is_player_object(o) && o->jump_recharge_ms == 0 && static_cast<std::int64_t>(t) + 1500 > d) {
        sound_queue_delayed("JXV30.WAV", 1500);
        o->jump_recharge_ms = (o->definition ? o->definition->jump_recharge_ms : 0) + 1500;
    }
    const double f = hyperspace_path_fraction(t, d);
    // An object that is no longer active leaves the path and coasts, losing half its speed on each
    // call.
    if (o->life_state != LIFE_ACTIVE) {
        o->velocity = o->velocity.Times(0.5f);
        return;
    }
    const Vector3d span = a->exit_point.Minus(a->entry_point);
    steer_point = a->entry_point.Plus(Vector3d(span.x * f, span.y * f, span.z * f));
    steer_point_valid = 1;
    // g rises to 0.5 at mid-path and falls again. For a span of 100000 and a duration of 20000, at
    // 5000 ms f is 0.0625 and the thrust 6250 / 5 = 1250; at 10000 ms it is 50000 / 10 = 5000. At
    // time 0 the division is skipped.
    const double g = f > 0.5 ? 1.0 - f : f;
    if (t != 0) o->thrust = static_cast<float>(span.Length() * g / (t * 0.001));
    if (o->thrust > MAX_TRANSIT_SPEED) o->thrust = MAX_TRANSIT_SPEED;
    // The direction has to be taken before own_position moves to the steer point; afterwards the
    // difference would be zero.
    o->velocity = steer_point.Minus(own_position).Normalized().Times(o->thrust);
    own_position = steer_point;

    const bool player = is_player_object(o);
    if (view_mode != VIEW_FLEET_COMMAND && option("HyperspaceFX") &&
        (player || (option("NonPlayerFX") && view_mode == VIEW_EXTERNAL && camera_target == o)))
        if (SpecialFxManager* fx = SpecialFxManager::Instance()) {
            // The craft's rotation as its model is placed, so that the tunnel runs along its course.
            Matrix orientation;
            matrix_from_orientation(orientation, o->orientation);
            fx->RequestHyperspaceTunnel(orientation);
        }
}

void arrive(DynamicObject* o, Anomaly* a)
{
    if (cloak_changing(o)) return;
    // The reverse shimmer is for objects that shimmered at departure and are uncloaked and in view
    // now; others finish at once.
    if (o->cloak_state == 0 && in_viewed_region(o) && (o->status_flags & STATUS_SHIMMER)) {
        for (DynamicObject* c : tow_chain(o)) set_shimmer(c, 1, 1);
        set_shimmer(o, 1, 1);
        a->state = TRANSIT_REVERSE_SHIMMER;
        return;
    }
    a->state = TRANSIT_DONE;
}

void reverse_shimmer_wait(DynamicObject* o, Anomaly* a)
{
    for (DynamicObject* c : tow_chain(o)) {
        // Clearing the flag as each effect ends lets later frames pass over the objects already
        // done while others still run.
        if (c->status_flags & STATUS_SHIMMER) {
            if (effect_progress(c) < 1.0f) return;
            set_shimmer(c, 0, 1);
            c->status_flags &= static_cast<std::uint8_t>(~STATUS_SHIMMER);
        }
        c->beam_timer_ms = 5000;
    }
    if (effect_progress(o) < 1.0f) return;
    o->beam_timer_ms = 5000;
    a->state = TRANSIT_DONE;
    o->status_flags &= static_cast<std::uint8_t>(~STATUS_SHIMMER);
    set_shimmer(o, 0, 1);
}

} // namespace

double hyperspace_path_fraction(int timer_ms, int duration_ms)
{
    if (duration_ms <= 0) return 1.0; // nothing to travel: arrive
    const double t = timer_ms;
    const double d = duration_ms;
    // Cubic ease in and out: with a duration of 10000, 2500 gives 0.0625 and 7500 gives 0.9375.
    // The result is not clamped, so it stays within 0 to 1 just while the timer lies between 0 and
    // the duration.
    if (2.0 * t <= d) return 0.5 * std::pow(2.0 * t / d, 3.0);
    return 1.0 - 0.5 * std::pow(2.0 * (d - t) / d, 3.0);
}

void hyperspace_transit(DynamicObject* object, int frame_ms)
{
    if (!object || !object->anomaly) return;
    Anomaly* a = object->anomaly;
    if (object->attached) detach_riders(object);
    detach_trail_effects(object);
    object->hit_count = 0;
    object->status_flags |= STATUS_THRUST_SPENT;
    object->nav_mode = NAV_FOLLOW;
    const double speed = object->velocity.Length();
    object->thrust = 0.0f;
    // Half the speed, negative when moving forward: 40 along the nose gives -20. The braking step
    // below also uses its size to tell when the object has stopped.
    if (speed > 0.0) {
        object->thrust = static_cast<float>(speed * 0.5);
        if (object->velocity.Dot(matrix_column(object->orientation.rotation, 0)) > 0.0) object->thrust = -object->thrust;
    }

    switch (a->state) {
    case TRANSIT_BRAKE:
        // The speed halves per call, not per unit of time. From 1000 it takes 16 halvings until
        // half the speed is below 0.01.
        if (std::fabs(object->thrust) > 0.01f) {
            object->velocity = object->velocity.Times(0.5f);
            own_position.Add(object->velocity.Times(static_cast<float>(frame_ms) * 0.001f));
            return;
        }
        // The endpoints are set after the object has stopped, so that coasting cannot carry it
        // away from them.
        anomaly_set_endpoints(a, object);
        object->hyperspace_timer_s = JUMP_DELAY_IDLE; // a new jump starts with no delay counting
        a->state = TRANSIT_ALIGN;
        align(object, a);
        return;
    case TRANSIT_ALIGN: align(object, a); return;
    case TRANSIT_SHIMMER: shimmer_wait(object, a); return;
    case TRANSIT_TRAVEL: travel(object, a); return;
    case TRANSIT_OPEN: arrive(object, a); return;
    case TRANSIT_REVERSE_SHIMMER: reverse_shimmer_wait(object, a); return;
    default: return;
    }
}
