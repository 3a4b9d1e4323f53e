/*
 * Carries out what follows when two objects touch: new velocities, tumble, damage, sounds and
 * changes of place. resolve_contact is the dispatcher for two dynamic objects and tries landing,
 * walkers, craft, two persons and one person in that order, stopping at the first that applies.
 * The collide functions share impulse_along_normal for the velocities, then use launcher and
 * launcher_hold_ms to remember the last partner. Nearly all of it reads the global contact_point,
 * which must describe the current contact throughout. Weapon hits, debris hits and the cargo pods
 * have entry points of their own.
 */
#include "dynamics/collision_responses.h"

#include "audio/sound.h"
#include "core/debug_log.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/integer_math.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/collision_avoidance.h"
#include "dynamics/collisions.h"
#include "dynamics/damage.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_geometry.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/riders.h"
#include "dynamics/condition.h"
#include "flight/person_ai.h"
#include "flight/tactical_flight.h"
#include "hud/target_view.h"
#include "onfoot/person_actions.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/world_random.h"

#include <strings.h>

#include <cmath>
#include <string>


namespace {

constexpr std::uint32_t DEFINITION_FLIES_IN_PLANET_REGIONS = 0x8u;
constexpr std::uint32_t DEFINITION_WEAPON = 0x4000u;
constexpr std::uint32_t DEFINITION_PLATFORM = 0x10000u;
// Overrides the strike and person masks in debris_hits_object, but not NO_COLLISION_DAMAGE, which
// is tested before it.
constexpr std::uint32_t DEFINITION_STRIKE_ALWAYS_DAMAGES = 0x200000u;

// Class flags of object_kind_flags that spare an object damage.
constexpr unsigned NO_COLLISION_DAMAGE = 0x1000000u; // no collision, weapon or strike damage
constexpr unsigned NO_STRIKE_DAMAGE = 0x2000000u;    // no beam, laser or strike damage
constexpr unsigned NO_DAMAGE_BY_PERSONS = 0x4000000u;

// How long a pair counts as still in contact; spared_each_other withholds damage while this time
// is running.
constexpr std::int32_t COLLIDER_HOLD_MS = 1000;
constexpr std::int32_t TUMBLE_RATE_LIMIT = 0x40000;

bool on_planet_surface(const WorldObject* o)
{
    return o->region && o->region->planet_surface;
}

// Mass grows with the cube of the size in space but with the square on a planet. Size 50 gives 200
// * 200 * 200 = 8000000 or 200 * 200 = 40000, so a large object outweighs a small one by less on a
// planet.
double mass_of(float size, bool planet)
{
    const double s = 4.0 * size;
    return planet ? s * s : s * s * s;
}

// A new velocity within the object's thrust taken as a speed.
Vector3d within_thrust(const Vector3d& w, const MovingObject* o)
{
    // Without a definition the limit is 0, which leaves the object no speed. With a thrust of 300,
    // a velocity of length 500 is cut to 300 in the same direction.
    const double limit = o->head_definition ? o->head_definition->thrust : 0;
    if (vec3_inside_radius(w, limit)) return w;
    return w.Normalized().Times(static_cast<float>(limit));
}

// The null test comes first so that a null object does not equal an unset player_object.
bool is_player(const DynamicObject* o)
{
    return o && o == static_cast<const DynamicObject*>(player_object);
}

bool has_flag(const DynamicObject* o, std::uint32_t flag)
{
    return o->definition && (o->definition->flags & flag) != 0;
}

bool is_grenade(const DynamicObject* o)
{
    return o->definition && o->definition->IsGrenade();
}

bool is_walking(const DynamicObject* o)
{
    return o->action == ACTION_WALK_AHEAD || o->action == ACTION_WALK_REV_BACK || o->action == ACTION_WALK_REV_LEFT ||
           o->action == ACTION_WALK_REV_RIGHT;
}

// The bump the player hears: a fall on foot, a shield hit in a craft.
void player_bump_sound(DynamicObject* player)
{
    const bool on_foot = player_object == &fleet_records[FLEET_ON_FOOT];
    sound_play(on_foot ? "PLAYER_FALL.WAV" : "HIT_SHIELD3.WAV", nullptr, player, 0.0f, 1.0f, 0.0f);
}

void collided_line(const DynamicObject* a, const WorldObject* b, int speed)
{
    if (!debug_log_is_open()) return;
    // object_name may answer from one buffer: the first name is copied before the second is asked.
    const std::string first = object_name(a);
    debug_printf("%s:%s and %s collided (dmg:%d)\n", region_name(a->region), first.c_str(), object_name(b), speed);
}

// The collision damage of a ship of radius r at a closing speed.
int collision_damage(int speed, float r)
{
    // Larger craft take less from the same speed. At speed 1000 a radius of 10 gives 1099 / 101,
    // cut to 10, and a radius of 100 gives 1999 / 1001, cut to 1. At speed 1 the quotient stays
    // below 1, so the damage is 0.
    return truncate_to_int((static_cast<float>(speed) + 10.0f * r - 1.0f) / (10.0f * r + 1.0f));
}

// Craft that belong together exchange momentum but no damage: a craft and its carrier, its tow, its
// escort or its leader, two craft of one formation, and a contact that is still held.
bool spared_each_other(const DynamicObject* a, const DynamicObject* b)
{
    if (a->home == b || b->home == a) return true;
    if (a->towed == b || b->towed == a) return true;
    if (a->escorted == b || b->escorted == a) return true;
    if (a->leader == b || b->leader == a) return true;
    if ((b->launcher == a && b->launcher_hold_ms != 0) || (a->launcher == b && a->launcher_hold_ms != 0)) return true;
    // The leader must exist: two craft without one both hold null and would otherwise pass for a
    // formation.
    return a->leader && a->leader == b->leader;
}

// A smaller object that ran into a fixed or much larger one is set back along its own motion.
void set_back(DynamicObject* o)
{
    // Position, orientation translation and sweep start have to move together, or the next sweep
    // would begin at the old place, on the far side of the contact.
    const Vector3d at = contact_point.Minus(o->collision_vector.Times(o->radius));
    o->position = at;
    o->orientation.translation = at;
    o->sweep_start = at;
    o->state_flags |= COLLISION_MOVED;
}

// The index must be valid in both the name list and the definition table, so the search ends with
// the shorter one. Answers -1 when no model matches.
int cargo_pod_definition()
{
    for (std::size_t i = 0; i < object_definitions.names.size() && i < object_definitions.table.size(); ++i)
        if (strcasecmp(object_definitions.names[i].model_file.c_str(), "CARGO1.3D") == 0) return static_cast<int>(i);
    return -1;
}

} // namespace

// True for scenery whose source carries flag 0x20 and for anything in a fixed orbit.
// resolve_contact lets such an object keep its velocity and sets the other one back.
bool object_is_anchored(const DynamicObject* o)
{
    const auto* source = static_cast<const ScenerySource*>(o->scenery_source);
    return (source && (source->flags & 0x20u)) || o->nav_mode == NAV_FIXED_ORBIT;
}

// Works in a frame whose x axis runs from the contact to the second object. The x speeds alone are
// exchanged; the sideways parts return unchanged unless the thrust limit shortens the whole
// velocity. An object whose keep flag is set still counts with its mass but does not get the new
// velocity.
void impulse_along_normal(const Vector3d& contact, const Vector3d& second_position, const Vector3d& first_velocity,
                          const Vector3d& second_velocity, MovingObject* first, MovingObject* second, float first_size,
                          float second_size, float restitution, bool planet, bool keep_first, bool keep_second)
{
    const double m1 = mass_of(first_size, planet);
    const double m2 = mass_of(second_size, planet);
    Vector3d r = second_position.Minus(contact);
    // A zero vector has no direction to normalise, so the draw repeats until one long enough turns
    // up.
    while (vec3_inside_radius(r, 0.001)) {
        // Three draws, in this order, for a direction when the two points coincide.
        const int x = game_rand() / 8;
        const int y = game_rand() / 8;
        const int z = game_rand() / 8;
        r = Vector3d(x, y, z);
    }
    Transform frame;
    matrix_from_direction(frame, r.Normalized());
    Vector3d u1 = frame.InverseRotateVector(first_velocity);
    Vector3d u2 = frame.InverseRotateVector(second_velocity);
    // Taken before the slow-contact case below replaces the speeds.
    const double p = u1.x * m1 + u2.x * m2;
    float diff = static_cast<float>(u2.x - u1.x);
    // The second object lies on the positive x side, so it gets the positive speed and the two
    // part. Sizes 30 and 20 give 50 and -50, a difference of 100.
    if (std::fabs(diff) < 1000.0f) {
        // A slow contact gets separating speeds; the momentum stays that of the real speeds.
        u2.x = first_size + second_size;
        u1.x = -(first_size + second_size);
        diff = static_cast<float>(u2.x - u1.x);
    }
    const double k = -restitution * diff / (m1 + m2);
    const double v = p / (m1 + m2);
    u1.x = v - m2 * k;
    u2.x = v - m1 * k;
    // Both results are worked out before either velocity is written, because callers pass the
    // objects' own velocities by reference.
    const Vector3d w1 = frame.RotateVector(u1);
    const Vector3d w2 = frame.RotateVector(u2);
    if (!keep_first) first->velocity = within_thrust(w1, first);
    if (!keep_second) second->velocity = within_thrust(w2, second);
}

void collision_impulse(DynamicObject* x, MovingObject* y)
{
    // Copies are needed, since the impulse overwrites both velocities and the grounded rule below
    // may restore one.
    const Vector3d x_before = x->velocity;
    const Vector3d y_before = y->velocity;
    // y is the first body and x the second. The size of y comes from its damage as well as its
    // radius: damage 100 and radius 5 give 100 * 5 * 0.002 = 1.
    impulse_along_normal(contact_point, x->position, y->velocity, x->velocity, y, x,
                         static_cast<float>(y->damage) * y->radius * 0.002f, x->radius, 0.75f, on_planet_surface(x),
                         false, false);
    // A slow object standing on the ground is not pushed by something that is not grounded too.
    const DynamicObject* y_dynamic = as_dynamic(y);
    const bool x_grounded = x->on_ground != 0;
    const bool y_grounded = y_dynamic && y_dynamic->on_ground;
    // The limit is on the squared speed, so it spares objects slower than about 3.16.
    if (x_grounded && x_before.Dot(x_before) < 10.0 && !y_grounded) x->velocity = x_before;
    if (y_grounded && y_before.Dot(y_before) < 10.0 && !x_grounded) y->velocity = y_before;

    if (x->shield == 0)
        apply_collision_tumble(x, truncate_to_int(y->radius), x->velocity.Minus(y->velocity));
    else if (is_player(x) && x->launcher != y)
        sound_play("HIT_SHIELD1.WAV", nullptr, x, 0.0f, 1.0f, 0.0f);
    // Set after the sound test above, so the first touch by y is heard and repeated touches by the
    // same y are silent.
    x->launcher = y;
    x->launcher_hold_ms = COLLIDER_HOLD_MS;
}

void apply_collision_tumble(DynamicObject* x, std::int32_t strength, const Vector3d& relative_velocity)
{
    // Large objects, those whose definition lacks the flag and those on the ground do not tumble
    // and keep their spin.
    if (x->radius > 1000.0f || !has_flag(x, DEFINITION_FLIES_IN_PLANET_REGIONS) || x->on_ground) return;
    const Vector3d axis = contact_point.Minus(x->position).Normalized().Cross(relative_velocity.Normalized());
    // The rate's factor is the axis length (at most 1) over 4096, truncated: 0, so a tumble ends the
    // object's own spin and it turns by its definition's rates again.
    const std::int32_t factor = truncate_to_int(axis.Length() / 4096.0);
    std::int32_t rate = muldiv_saturating(factor, strength, truncate_to_int(x->radius));
    // Holds the rate within plus or minus 262144.
    if (rate <= -TUMBLE_RATE_LIMIT) rate = -TUMBLE_RATE_LIMIT;
    if (rate >= TUMBLE_RATE_LIMIT) rate = TUMBLE_RATE_LIMIT;
    x->spin_rate = rate;
    x->spin_axis = axis.Normalized();
    // A craft that was aligning itself goes back to following; other navigation modes carry on.
    if (x->nav_mode == NAV_ROLL_ALIGN || x->nav_mode == NAV_PITCH_ALIGN || x->nav_mode == NAV_YAW_ALIGN)
        x->nav_mode = NAV_FOLLOW;
}

void collide_ship_asteroid(DynamicObject* a, MovingObject* b)
{
    // The asteroid is the first body and keeps its velocity, so the whole response falls on the
    // ship.
    impulse_along_normal(contact_point, a->position, b->velocity, a->velocity, b, a, b->radius, a->radius, 0.75f,
                         on_planet_surface(a), true, false);
    break_cloak_on_collision(a);
    if (a->shield == 0) apply_collision_tumble(a, truncate_to_int(b->radius), a->velocity.Minus(b->velocity));
    const Vector3d relative = a->velocity.Minus(b->velocity);
    // Measured after the impulse, so damage and tumble follow the speed at which the two part.
    const int speed = truncate_to_int(relative.Length());
    if (speed != 0 && !(object_kind_flags(a) & NO_COLLISION_DAMAGE)) {
        apply_collision_tumble(a, speed, relative);
        damage_object(a, collision_damage(speed, a->radius), b, "ship/asteroid", 1, 0);
    }
    // Compared with the previous partner before launcher is replaced, so scraping along one
    // asteroid sounds once.
    if (is_player(a) && a->launcher != b) player_bump_sound(a);
    a->launcher = b;
    a->launcher_hold_ms = COLLIDER_HOLD_MS;
    collided_line(a, b, speed);
}

void collide_ship_ship(DynamicObject* a, DynamicObject* b, bool damage, bool keep_a, bool keep_b)
{
    // b goes in as the first body and a as the second, which is why the keep flags are passed in
    // reverse order.
    impulse_along_normal(contact_point, a->position, b->velocity, a->velocity, b, a, b->radius, a->radius, 0.75f,
                         on_planet_surface(a), keep_b, keep_a);
    break_cloak_on_collision(a);
    break_cloak_on_collision(b);
    // A craft in its break action gets a fresh offset point, as the collision has changed its
    // course.
    if (a->action == ACTION_BREAK) pick_attack_offset_point(a);
    if (b->action == ACTION_BREAK) pick_attack_offset_point(b);

    // Stays 0 without damage or between craft that spare each other, and the log line at the end
    // is then left out.
    int speed = 0;
    if (damage) {
        if (a->shield == 0) apply_collision_tumble(a, truncate_to_int(b->radius), a->velocity.Minus(b->velocity));
        if (b->shield == 0) apply_collision_tumble(b, truncate_to_int(a->radius), b->velocity.Minus(a->velocity));
        speed = truncate_to_int(a->velocity.Minus(b->velocity).Length());
        if (speed != 0) {
            if (spared_each_other(a, b)) {
                speed = 0;
            } else {
                if (!(object_kind_flags(a) & NO_COLLISION_DAMAGE))
                    damage_object(a, collision_damage(speed, a->radius), b, "ship/ship", 1, 0);
                if (!(object_kind_flags(b) & NO_COLLISION_DAMAGE))
                    damage_object(b, collision_damage(speed, b->radius), a, "ship/ship", 1, 0);
            }
        }
    }

    // At most one bump is played. As with the asteroid, the old partner is compared, so this has
    // to come before launcher is set.
    if (is_player(b) && b->launcher != a)
        player_bump_sound(b);
    else if (is_player(a) && a->launcher != b)
        player_bump_sound(a);
    // Setting partner and hold time any earlier would make spared_each_other take this new contact
    // for a held one and withhold its damage.
    a->launcher = b;
    b->launcher = a;
    a->launcher_hold_ms = COLLIDER_HOLD_MS;
    b->launcher_hold_ms = COLLIDER_HOLD_MS;
    if (speed != 0) collided_line(a, b, speed);
}

void spread_aim_points(DynamicObject* a, DynamicObject* b)
{
    // Shifts the mover's aim point away from the other craft by half that craft's radius, for
    // example 100 for a radius of 200. The direction is expressed in the target's frame with its x
    // part removed, so the shift stays in the target's y-z plane. Persons and craft without a
    // target are left alone.
    const auto move_aside = [](DynamicObject* mover, const DynamicObject* other) {
        if (object_is_person(mover) || !mover->target) return;
        Vector3d v = mover->target->orientation.InverseRotateVector(mover->position.Minus(other->position));
        v.x = 0.0;
        mover->aim_point.Add(v.Normalized().Times(other->radius * 0.5f));
    };
    // The smaller craft gives way; with equal radii both tests hold and both move.
    if (b->radius <= a->radius) move_aside(b, a);
    if (a->radius <= b->radius) move_aside(a, b);
}

void weapon_hits_object(DynamicObject* w, DynamicObject* x)
{
    // The weapon is about to be removed, so the global pointer must not go on naming it.
    if (w == player_missile) player_missile = nullptr;
    w->orientation.translation = contact_point;
    // x may be null, in which case the weapon just ends at the contact. The damage is credited to
    // the weapon's home and has to be dealt while w still exists.
    if (x && !(object_kind_flags(x) & NO_COLLISION_DAMAGE)) damage_object(x, w->damage, w->home, "weapon", 0, 0);
    w->velocity = Vector3d();
    w->speed = 0.0f;
    w->position = contact_point;
    // A weapon whose definition has a debris class is killed like any other object; the rest
    // simply vanish.
    if (w->definition && w->definition->DebrisClass() != 0)
        kill_object(w, nullptr, 1, "Collision");
    else
        vanish_object(w);
}

void debris_hits_object(DynamicObject* v, MovingObject* s)
{
    const unsigned flags = object_kind_flags(v);
    // A field particle is not used up by the hit and has no owner to credit.
    if (s->flags & DEBRIS_PARTICLE) {
        if (!(flags & NO_COLLISION_DAMAGE)) damage_object(v, s->damage, nullptr, "asteroid field debris", 0, 0);
        return;
    }
    // A fragment is spent on contact even when the object turns out to be spared.
    s->lifetime_ms = -1;
    if (flags & NO_COLLISION_DAMAGE) return;
    const ObjectDefinition* definition = s->head_definition;
    unsigned mask = NO_STRIKE_DAMAGE;
    // A person's shot that is not a weapon by definition tests both flags, 0x2000000 | 0x4000000 =
    // 0x6000000, so an object carrying either one is spared.
    if (!(definition && (definition->flags & DEFINITION_WEAPON)) && s->home && object_is_person(s->home))
        mask |= NO_DAMAGE_BY_PERSONS;
    if (!(flags & mask) || (definition && (definition->flags & DEFINITION_STRIKE_ALWAYS_DAMAGES)))
        damage_object(v, s->damage, s->home, "fragment", 0, 1);
}

void resolve_contact(DynamicObject* a, DynamicObject* b)
{
    const bool planet = on_planet_surface(a);
    const bool person_a = object_is_person(a);
    const bool person_b = object_is_person(b);

    // Landing on a platform ends the contact.
    if (has_flag(a, DEFINITION_PLATFORM) && !is_grenade(b) && (planet || person_b) && land_on_object(b, a, true))
        return;
    if (has_flag(b, DEFINITION_PLATFORM) && !is_grenade(a) && (planet || person_a) && land_on_object(a, b, true))
        return;

    // Walkers back off.
    bool backed_off = false;
    // Both objects are looked at before returning, so two walkers that meet both back off.
    for (DynamicObject* o : {a, b})
        if (is_walking(o)) {
            ai_walk_back_off(o);
            backed_off = true;
        }
    if (backed_off) return;

    if (!person_a && !person_b) {
        const bool grenade_a = is_grenade(a);
        const bool grenade_b = is_grenade(b);
        if (!grenade_a && !grenade_b) {
            bool fixed_a = object_is_anchored(a);
            bool fixed_b = object_is_anchored(b);
            // Size counts only when neither is anchored: with radii 600 and 100, 600 > 5 * 100
            // makes the first one fixed.
            if (!fixed_a && !fixed_b) {
                // A much larger object acts as fixed.
                fixed_a = a->radius > 5.0f * b->radius;
                fixed_b = b->radius > 5.0f * a->radius;
            }
            if (fixed_a) {
                // The movable craft is passed first and the fixed one second, with its velocity
                // kept. No damage is dealt, and the movable craft is then put back outside the
                // contact.
                collide_ship_ship(b, a, false, false, true);
                set_back(b);
            } else if (fixed_b) {
                collide_ship_ship(a, b, false, false, true);
                set_back(a);
            } else {
                collide_ship_ship(a, b, true, false, false);
            }
        } else if (grenade_a && !grenade_b) {
            // The grenade follows its own bounce, and the craft it struck keeps its velocity. Two
            // grenades that meet match neither branch and pass through without a response.
            grenade_bounce(a);
            collide_ship_ship(a, b, false, false, true);
        } else if (grenade_b && !grenade_a) {
            grenade_bounce(b);
            collide_ship_ship(a, b, false, true, false);
        }
        return;
    }

    if (person_a && person_b) {
        collide_ship_ship(a, b, false, false, false);
        // Each person is moved apart by 0.35 of their own radius, so a radius of 2 means a step of
        // 0.7. Without this they would still overlap in the next frame.
        const Vector3d u = a->position.Minus(b->position).Normalized();
        a->position.Add(u.Times(a->radius * 0.35f));
        b->position = b->position.Minus(u.Times(b->radius * 0.35f));
        stop_person(a, nullptr, frame_ms);
        stop_person(b, nullptr, frame_ms);
        person_hit_reaction(a, true);
        person_hit_reaction(b, true);
        return;
    }

    // One person against anything else: put back behind the contact and steered round it.
    DynamicObject* p = person_b ? b : a;
    DynamicObject* other = person_b ? a : b;
    // A person already put back is not moved a second time while the flag is set, which stops
    // several contacts from pushing them ever further.
    if (p->state_flags & COLLISION_MOVED) return;
    set_object_position(p, contact_point.Minus(p->collision_vector.Times(2.0f * p->radius)));
    stop_person(p, nullptr, frame_ms);
    person_hit_reaction(p, true);
    p->state_flags |= COLLISION_MOVED;
    // Uses the same contact_point as the step back, so it belongs before anything that could
    // replace the contact.
    start_collision_avoidance(p, other);
    if (DynamicObject* carrier = as_dynamic(p->attached_to)) attached_add(carrier, p);
}

// Scatters 14 pods round the player, and does nothing without a pod definition, a player or a
// region.
void drop_cargo_pods()
{
    const int definition = cargo_pod_definition();
    if (definition < 0 || !player_object || !player_object->region) return;
    const Vector3d centre = player_object->position;
    for (int n = 0; n < 14; ++n) {
        // The facing point is drawn before the position.
        Vector3d facing;
        Vector3d offset;
        random_vector_scaled(&facing, 2097151.0f, 4194303.0f, 256);
        random_vector_scaled(&offset, 131071.0f, 262143.0f, 256);
        DynamicObject* pod =
            region_spawn_object(player_object->region, definition, centre.Plus(offset), centre.Plus(facing));
        // A failed spawn costs one pod; its random draws are already used, and the loop goes on.
        if (!pod) continue;
        // The largest 32-bit signed value.
        pod->progress_ms = 0x7fffffff;
        pod->race = 1;
    }
}

void remove_cargo_pods()
{
    if (!player_object || !player_object->region) return;
    int first = cargo_pod_definition();
    // Without a pod definition the range starts past the last valid index, so no object matches.
    if (first < 0) first = object_definitions.count;
    // Goes by definition index, not by who dropped the pod: with first at 40, every object in the
    // player's region with an index from 40 to 52 vanishes.
    for (DynamicObject* o = player_object->region->objects; o; o = next_dynamic(o))
        if (o->definition_index >= first && o->definition_index <= first + 12) vanish_object(o);
}
