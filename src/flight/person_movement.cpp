/*
 * Moves a person for one frame. move_person hands swimmers to the water step; for others it turns
 * thrust into velocity, settles the footing on terrain or on a supporting object, and only then
 * applies the displacement. The steps share own_position as the working position, and the ray
 * tests leave their findings in ray_hit and surface_normal, so a later ray test can replace what
 * an earlier one found. on_ground and attached_to carry the footing from frame to frame.
 */
#include "flight/person_movement.h"

#include "audio/sound.h"
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/damage.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_geometry.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/riders.h"
#include "dynamics/surface_placement.h"
#include "flight/ground_contact.h"
#include "flight/steering.h"
#include "flight/view_sequences.h"
#include "hud/view_state.h"
#include "core/vector3d.h"
#include "onfoot/fp_character.h"
#include "onfoot/person_actions.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint8_t STATUS_THRUST_SPENT = 0x10;
constexpr std::uint8_t RECORD_AIR_SUPPLY = 0x80;
constexpr std::uint8_t THRUST_FINAL_DESCENT = 0x2;
constexpr int POSTURE_STAND = 0, POSTURE_CROUCH = 1, POSTURE_PRONE = 2, POSTURE_JUMP = 3, POSTURE_FLY = 7;
constexpr float FALL_RATE = 9.7536f;    // 32 feet per second squared
constexpr float THIN_AIR_FROM = 152.4f; // 500 feet above the ground
constexpr float DEEP_WATER = -2.2f;     // ground this far below the surface: the person floats
constexpr double STEEP_UP = 0.81;       // an up axis below this is steep ground (about 36 degrees)
constexpr std::int32_t TAKEOFF_MS = 4000;

bool is_player(const DynamicObject* o)
{
    return player_object && static_cast<const DynamicObject*>(player_object) == o;
}

int posture(const DynamicObject* o)
{
    return fp_stance(o->fp_character);
}

bool in_water_state(const DynamicObject* o)
{
    // The range test relies on the states from NAV_FLOATING to NAV_SINKING being consecutive; the
    // two states on the bottom lie outside it and are tested by name.
    return (o->nav_mode >= NAV_FLOATING && o->nav_mode <= NAV_SINKING) || o->nav_mode == NAV_SUNK ||
           o->nav_mode == NAV_ON_SEABED;
}

// The player's person no longer breathes from its air supply.
void air_supply_off(const DynamicObject* o)
{
    if (is_player(o)) player_object->status_byte &= static_cast<std::uint8_t>(~RECORD_AIR_SUPPLY);
}

// The height is held in three places, which must agree for the steps that follow, so height
// corrections go through here.
void set_height(DynamicObject* o, double z)
{
    own_position.z = z;
    o->position.z = z;
    o->orientation.translation.z = z;
}

// A landing on the ground or in water: impact damage, floating, the end of a landing.
void person_touch_down(DynamicObject* o, bool touch, bool splash)
{
    air_supply_off(o);
    if (touch) o->on_ground = 1;
    o->takeoff_timer_ms = TAKEOFF_MS;
    // Sink rate and total speed count separately, each ignored below 10. A straight fall at 18
    // gives (18 + 18) / 4 = 9 damage; sinking at 5 with a total speed of 13 gives (0 + 13) / 4 =
    // 3.
    int a = truncate_to_int(-o->velocity.z);
    if (a < 10) a = 0;
    int b = truncate_to_int(o->velocity.Length());
    if (b < 10) b = 0;
    const int d = (a + b) / 4;
    if (d > 0) {
        damage_object(o, d < 1000 ? d : 1000, nullptr, "Ground collision", 1, 0);
        if (is_player(o) && touch) sound_play("HIT_SHIELD3.WAV", nullptr, o, 0.0f, 1.0f, 0.0f);
    }
    if (o->fleet_slot >= 0 && o->fleet_slot < FLEET_RECORD_COUNT)
        fleet_records[o->fleet_slot].thrust_flags &= static_cast<std::uint8_t>(~THRUST_FINAL_DESCENT);
    if (splash) {
        o->nav_mode = NAV_FLOATING;
        if (is_fleet_slot_66(o)) sound_play("WATER_SPLASH_SMALL.WAV", nullptr, o, 0.0f, 1.0f, 0.0f);
    }
    if (o->action == ACTION_LAND) o->action = ACTION_LANDING_OPS;
    if (o->disabled) kill_object(o, nullptr, 0, "Self-Destruct");
    o->velocity.z = 0.0;
    // The vertical part is already zero, so thrust becomes 0.8 of the horizontal speed: 10 gives
    // 8.
    o->thrust = static_cast<float>(o->velocity.Length()) * 0.8f;
}

// Near the ceiling a person is pulled down, and high above the ground the air thins: it breathes from
// its supply in proportion to the height.
void ceiling_and_thin_air(DynamicObject* o, float h, float c, float dt)
{
    const float ceiling = o->definition->ceiling;
    const int g = h < 0.0f ? 0 : truncate_to_int(h);
    int alt = truncate_to_int(own_position.z - (g + c));
    if (alt < 0) alt = 0;
    const float m = ceiling * 0.95f;
    // The pull grows from nothing at 0.95 of the ceiling to its full value at the ceiling. With a
    // ceiling of 1000 and a height of 975 it is (975 - 950) / 50, or half. The caller excludes a
    // ceiling of 0, which would divide by zero.
    if (alt > m) o->velocity.z += -1219.2f * dt * physics_ramp * (alt - m) / (ceiling - m);
    // A ceiling so low that 0.95 of it is not above the thin-air height has no thin air at all (the
    // rate would divide by zero or less).
    const float a = m > THIN_AIR_FROM ? (alt - THIN_AIR_FROM) * 100.0f / (m - THIN_AIR_FROM) : 0.0f;
    // With the same ceiling a height of 551 gives 398.6 * 100 / 797.6, so the supply is used at 49
    // percent; above 950 it is held at 100.
    if (a >= 1.0f)
        breathe(o, truncate_to_int(dt * 1000.0f), static_cast<int>(std::min(a, 100.0f)));
    else
        air_supply_off(o);
}

// Off planets a person on the ground stands on the object below it (a deck or a floor).
void stand_on_support(DynamicObject* o, int frame_ms)
{
    const Vector3d up = matrix_column(o->orientation.rotation, 2);
    // The ray runs along the person's own up axis, from one radius above the position to one
    // below, so it also finds a tilted deck.
    const Vector3d reach = up.Times(o->radius);
    const float h = ray_test(o->region, own_position.Plus(reach), own_position.Minus(reach), o->attached_to);
    if (!ray_hit) {
        detach_from_surface(o);
        o->on_ground = 0;
        return;
    }
    const float c = ground_clearance(o);
    // h + c is the height at which the person would stand. With h 10, clearance 0.9 and radius 1,
    // a person at 12 is more than a radius above 10.9 and has left the support; at 11.5 it is set
    // down on it.
    if (h + c + o->radius < own_position.z) {
        o->on_ground = 0;
        detach_from_surface(o);
        turn_toward(o, 3, world_up, up, static_cast<float>(frame_ms) * 0.001f, 4096, false, nullptr);
        return;
    }
    set_height(o, h + c);
    turn_toward(o, 3, surface_normal, up, static_cast<float>(frame_ms) * 100.0f, 4096, false, nullptr);
}

} // namespace

bool is_fleet_slot_66(const DynamicObject* o)
{
    return o && o->fleet_slot == 66;
}

bool commander_airborne(const DynamicObject* o)
{
    return is_fleet_slot_66(o) && (o->jetpack_mode != 0 || !o->on_ground);
}

void person_ground_contact(DynamicObject* o, float dt)
{
    if (!o->definition) return;
    WorldObject* support = o->attached_to;
    const float c = ground_clearance(o);
    const Vector3d up = matrix_column(o->orientation.rotation, 2);
    const Vector3d reach = up.Times(o->radius);
    // Read once at the start, so a stance forced further down affects the slope handling only from
    // the next call.
    const int s = posture(o);

    const float h = ray_test(o->region, own_position.Plus(reach), own_position.Minus(reach), support);
    const bool below_sea = h < 0.0f;
    if (!ray_hit && support) {
        detach_from_surface(o);
        support = nullptr;
        // Having lost the support, the person stays grounded only if the ground below is not under
        // the sea and reaches its feet; otherwise it falls from this frame on.
        if (below_sea || !(h + c > own_position.z)) o->on_ground = 0;
    }
    ground_map_offset(o, h);

    if (!o->on_ground) {
        const bool afloat = o->nav_mode >= NAV_FLOATING && o->nav_mode <= NAV_SINKING;
        if (!afloat && o->jetpack_mode == 0) o->velocity.z += -FALL_RATE * dt;
        bool touch = h + c > own_position.z;
        const bool splash = below_sea && c > own_position.z && o->velocity.z <= 0.0;
        // A rising jump is still within reach of the ground in its first frames and would
        // otherwise end as a landing at once.
        if (s == POSTURE_JUMP && o->velocity.z > 0.0) touch = false;
        if (touch || splash)
            person_touch_down(o, touch, splash);
        else if (o->takeoff_timer_ms == 0 && o->definition->ceiling != 0.0f)
            ceiling_and_thin_air(o, h, c, dt);
    } else {
        air_supply_off(o);
        if (!support && h < DEEP_WATER) {
            person_set_animation(o, -1, -1);
            o->on_ground = 0;
            o->nav_mode = NAV_FLOATING;
        }
        // A running flight pack lifts the commander off even while he stands, except during a
        // landing, which must be allowed to finish.
        if (commander_airborne(o) && o->action != ACTION_LAND) {
            o->on_ground = 0;
            detach_from_surface(o);
        } else if (o->thrust < 0.3f) {
            // move_person has set thrust to the current speed, so this stops a slow remainder from
            // letting the person creep on.
            o->velocity = Vector3d();
            o->thrust = 0.0f;
        }
    }
    // A splash leaves on_ground at 0 but has just started the takeoff timer, so it still gets the
    // turn below; a person simply in the air does not.
    if (!o->on_ground && o->takeoff_timer_ms == 0) return;

    if (o->on_ground)
        set_height(o, h + c);
    else if (below_sea)
        surface_normal = Vector3d(0.0, 0.0, 1.0);
    const bool first_person = is_player(o) && view_mode == VIEW_ON_FOOT;
    if (!first_person && up.z < STEEP_UP) set_stance(o, weapon_allows_prone(o) ? POSTURE_PRONE : POSTURE_CROUCH);
    // Only a crouching or lying person follows the slope; in other stances the body is kept
    // upright.
    if (s != POSTURE_CROUCH && s != POSTURE_PRONE) surface_normal = Vector3d(0.0, 0.0, 1.0);
    if (!(first_person && !external_view))
        turn_toward(o, 3, surface_normal, matrix_column(o->orientation.rotation, 2), dt * 100000.0f, 4096, false,
                    nullptr);
    if (o->on_ground) {
        // The body's centre sits one clearance along the normal from its contact point, so the
        // ground is measured there. On a 30 degree slope with clearance 1, that point lies 0.5 to
        // the side and the centre 0.87 above it.
        const Vector3d q = surface_normal.Times(c);
        const Vector3d base = own_position.Minus(q);
        const float ground = support ? ray_test(o->region, base.Plus(reach), base.Minus(reach), support)
                                     : terrain_height(base.x, base.y);
        set_height(o, ground + q.z);
    }
}

void move_person(DynamicObject* o, int frame_ms)
{
    o->status_flags &= static_cast<std::uint8_t>(~STATUS_THRUST_SPENT);
    // Swimmers return without the spent flag. A running flight pack leads out of the water only
    // while the person is not sinking.
    if ((o->jetpack_mode == 0 || o->velocity.z < 0.0) && in_water_state(o)) {
        wade_and_swim(o, frame_ms);
        return;
    }
    if (in_water_state(o)) {
        // Climbing out of the water on the flight pack.
        set_stance(o, POSTURE_STAND);
        o->nav_mode = NAV_FOLLOW;
    }
    if (o->IsActive()) {
        o->velocity.Add(o->orientation.RotateVector(Vector3d(o->thrust, 0.0, 0.0)));
        // From here on thrust holds the resulting speed, which the ground contact and the movement
        // test below both read.
        o->thrust = static_cast<float>(o->velocity.Length());
    }
    if (o->region && o->region->planet_surface) {
        person_ground_contact(o, static_cast<float>(frame_ms) * 0.001f);
    } else if (o->attached_to && o->jetpack_mode == 0 && view_sequence_phase == 0 && o->on_ground) {
        stand_on_support(o, frame_ms);
    } else if (!(o->attached_to && !o->on_ground)) {
        detach_from_surface(o);
        o->on_ground = 0;
        const int before = fp_previous_stance(o->fp_character);
        if (before != POSTURE_STAND && before != POSTURE_FLY) fp_set_gait(o->fp_character, 0);
    }
    const Vector3d& extra = o->push_velocity;
    if (o->thrust >= 0.0001f || extra.x != 0.0 || extra.y != 0.0 || extra.z != 0.0) {
        own_position.Add(extra.Plus(o->velocity).Times(static_cast<float>(frame_ms) * 0.001f));
        // A push acts for one frame only: at velocity 5 with a push of 1 the same way, 20 ms move
        // the person 0.12, and the next frame starts without it.
        o->push_velocity = Vector3d();
    }
    if (!o->on_ground) detach_from_surface(o);
    o->status_flags |= STATUS_THRUST_SPENT;
}
