/*
 * Carries a weapon launched from space through its strike on a planet, and moves the camera that
 * watches it. strike_entry_check starts the sequence once the weapon is near its entry point,
 * placing it high over the goal and setting strike_camera_state to 1. ots_strike_descent then
 * moves it frame by frame, raises that state to 2 and 3 as the ground nears, and at impact kills
 * what the blast covers and leaves a crater. strike_camera_step reads the state to choose how the
 * shared chase distance and angles change. A negative state stops the camera and alters the
 * weapon's speed.
 */
#include "dynamics/strike.h"

#include "audio/sound.h"
#include "commands/tacops.h"
#include "core/integer_math.h"
#include "core/transform.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "flight/orders.h"
#include "hud/camera.h"
#include "hud/screen_effects.h"
#include "hud/view_state.h"
#include "terrain/mission_zones.h"
#include "terrain/planets.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

std::int32_t strike_camera_state = 0;
float strike_camera_max_distance = 10000.0f;
float strike_camera_ground_height = 0.0f;
std::uint8_t planet_strike_view = 0;

namespace {

constexpr std::uint8_t STATE_STRUCK = 0x40;
constexpr std::int16_t REGION_PLANET_DESTROYED = 0x20;
constexpr std::int32_t QUARTER = 0x40000000; // 90 degrees
constexpr std::int32_t TEN_DEGREES = 0x071C0000;
constexpr std::int32_t FIFTEEN_DEGREES = 0x0AAA0000;
constexpr double TWENTY_FIVE_DEGREES = 298261600.0; // binary units, per second
constexpr float STRIKE_NEAR_DISTANCE = 152.4f;
constexpr float STRIKE_START_DISTANCE = 45.72f;
constexpr double STRIKE_ENTRY_HEIGHT = 15240.0;
constexpr double STRIKE_IMPACT_HEIGHT = 15.24;
constexpr int SUBTYPE_PLANET_BUSTER = 10;

float blast_radius(const DynamicObject* m)
{
    return m->definition ? m->definition->engage_range_high : 0.0f;
}

bool planet_buster(const DynamicObject* m)
{
    return m->definition && m->definition->subtype == SUBTYPE_PLANET_BUSTER;
}

// Binary angles wrap round a full turn.
std::int32_t add_angle(std::int32_t angle, std::int32_t turn)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(angle) + static_cast<std::uint32_t>(turn));
}
// The detour through 64 bits keeps sums outside the 32-bit range defined before they wrap. For
// example, -2147483648 less 5965232 gives -2153448880, which comes back as 2141518416, the same
// direction one full turn on.
std::int32_t wrap_angle(double angle)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(angle)));
}

// A scenery record whose object goes leaves no wreck behind.
void mark_no_wreck(void* source)
{
    auto* s = static_cast<ScenerySource*>(source);
    // Only two bits change: bit 0 is set and bit 7 cleared, so flags of 0x84 become 0x05.
    s->flags = (s->flags | 1u) & ~0x80u;
}

// The planet-destroying weapon: the planet and everything on it.
void destroy_planet(Region* region, DynamicObject* m)
{
    region->flags |= REGION_PLANET_DESTROYED;
    if (terrain_engine && region->name) {
        std::string name = region->name;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        terrain_engine->DestroyPlanet(name.c_str());
    }
    // The successor is read from o after it was killed or vanished, so objects must stay linked
    // until sweep_dead_objects runs at the end. The weapon is skipped because ots_strike_descent
    // removes it itself.
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) {
        if (o == m) continue;
        if (o->fleet_slot >= 0 || o->crew_index >= 0)
            kill_object(o, nullptr, 0, "RANDOM Weapon");
        else
            vanish_object(o);
    }
    // Takes the head tag each time, so the loop ends only because region_remove_tag unlinks it.
    // The scenery record is marked before the object lets go of it, and both pointers are cleared
    // before the object vanishes.
    while (SurfaceTag* tag = region->tags) {
        if (DynamicObject* o = as_dynamic(tag->object)) {
            if (o->scenery_source) mark_no_wreck(o->scenery_source);
            o->scenery_source = nullptr;
            tag->object = nullptr;
            vanish_object(o);
        }
        region_remove_tag(region, tag);
    }
    sweep_dead_objects(region, 0);
}

// The strike: everything within the blast radius of the impact point on the ground dies, credited to the
// capital ship.
void strike(DynamicObject* m, double ground)
{
    Region* region = m->region;
    flash_screen(1);
    sound_play("EXPLODE_PLANET3.WAV", nullptr, nullptr, 0.0f, 0.9f, 0.0f);
    const double radius = blast_radius(m);
    const Vector3d impact(m->goal_position.x, m->goal_position.y, ground);
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) {
        // Distance is measured to the object's origin in three dimensions and its own size is not
        // counted. An object exactly at the radius is still hit.
        if (o == m || o->position.Minus(impact).Length() > radius) continue;
        if (o->scenery_source) mark_no_wreck(o->scenery_source);
        kill_object(o, &fleet_records[FLEET_CAPITAL_SHIP], 0, "OTS Weapon");
    }
    if (planet_buster(m)) destroy_planet(region, m);
}

} // namespace

void strike_entry_check(DynamicObject* m)
{
    attach_trail_effects(m);
    WorldObject* entry = navigation_goal(m);
    if (!entry || !object_is_base_feature(entry)) return;
    // The margin is added to both radii: an entry of radius 2000 and a weapon of radius 10 give a
    // reach of 52010 units.
    const double reach = double(entry->radius) + 50000.0 + m->radius;
    if (goal_point(m, false).Minus(work_position).Length() > reach) return;

    const float blast = blast_radius(m);
    object_set_target(m, nullptr);
    m->mission = MISSION_OTS_TARGET_LOCK;
    Region* planet = m->waypoint_region;
    // The weapon leaves its old region before joining the new one, so it is never listed in both.
    // A missing planet region leaves it where it is.
    if (planet && planet != m->region) {
        region_remove_object(m->region, m, 0);
        region_add_object(planet, m, nullptr);
    }
    m->speed = 0.0f;
    m->velocity = Vector3d(10.0, 0.0, 0.0);
    // Pointing straight down.
    m->orientation.SetIdentity();
    m->orientation.RotateY(0xC0000000u);
    // With a blast radius of 3000 the fall starts at height 21240. The descent changes to camera
    // state 2 below 6000 over the ground, so over sea-level ground the first camera phase covers
    // 15240 units.
    const Vector3d above(m->goal_position.x, m->goal_position.y, blast * 2.0 + STRIKE_ENTRY_HEIGHT);
    set_object_position(m, above);
    work_position = above;

    // The strike camera follows the fall.
    if (view_mode == VIEW_FLEET_COMMAND) TacopsExit();
    external_view = 1;
    if (player_object) player_object->view_flag = 0;
    view_mode = VIEW_EXTERNAL;
    view_sub_mode = CHASE_SPECTATOR;
    chase_angles.yaw = 0;
    chase_angles.pitch = 0;
    camera_offset = Vector3d();
    spectator_point = m->goal_position;
    camera_target = nullptr;
    spectator_region = m->region;
    chase_distance = STRIKE_START_DISTANCE;
    strike_camera_max_distance = blast * 2.0f;
    strike_camera_state = 1;
    if (planet_buster(m)) planet_strike_view = 1;
    sound_play("TWEET.WAV", "TWEET.WAV", nullptr, 0.0f, 0.9f, 0.0f);
}

void ots_strike_descent(DynamicObject* m, int frame_ms)
{
    attach_trail_effects(m);
    if (m->action == ACTION_HALT) return;
    const ObjectDefinition* def = m->definition;
    const double seconds = frame_ms * 0.001;
    // A negative camera state means the view was left, and the weapon then uses top_speed instead
    // of thrust.
    const float v = def ? static_cast<float>(strike_camera_state < 0 ? def->top_speed : def->thrust) : 0.0f;
    m->velocity = m->velocity.Normalized().Times(static_cast<float>(v * seconds));
    work_position.Add(m->velocity.Times(static_cast<float>(seconds)));
    work_goal_point = m->goal_position;

    // Ground below zero counts as zero, so over a sea bed the strike happens at sea level.
    const double ground = std::max(terrain_height(work_position), 0.0f);
    strike_camera_ground_height = static_cast<float>(ground);
    const double above = work_position.z - ground;
    const double blast = blast_radius(m);
    if (!surface_found || !(above < blast * 2.0)) return;
    // Each step up tests for the exact state before it. A state of -1 therefore stays negative
    // through the impact and the camera does not start again.
    if (strike_camera_state == 1) strike_camera_state = 2;
    if (m->gun_ready_ms != 0) m->gun_ready_ms = std::max(m->gun_ready_ms - frame_ms, 0);

    if (!(above < blast) || !(above < STRIKE_IMPACT_HEIGHT)) return;
    if (strike_camera_state == 2) strike_camera_state = 3;
    // The flag is set before the blast, so the same weapon cannot strike twice.
    if (!(m->state_flags & STATE_STRUCK)) {
        m->state_flags |= STATE_STRUCK;
        strike(m, ground);
    }
    // The region is kept in a local for the crater made after the weapon vanishes. The weapon
    // itself is still read there, so it must outlive vanish_object.
    Region* region = m->region;
    vanish_object(m);
    m->velocity = Vector3d();
    m->speed = 0.0f;
    add_planet_crater(region, m->goal_position.x, m->goal_position.y, m->goal_position.z, blast_radius(m));
}

void strike_view_left()
{
    // A state of 0 is left alone: no camera is running, so there is nothing to stop.
    if (strike_camera_state > 0) strike_camera_state = -1;
    planet_strike_view = 0;
}

void strike_camera_step(int frame_ms)
{
    std::int32_t& pitch = chase_angles.pitch;
    std::int32_t& yaw = chase_angles.yaw;
    switch (strike_camera_state) {
    case 1:
        chase_distance = static_cast<float>(chase_distance + 152.4 * frame_ms * 0.001);
        // Pitch closes on -90 degrees by a share of the remaining angle. From 0, a 20 ms frame
        // takes 90 * 20 / 5000 = 0.36 degrees; state 2 divides by 500 and takes 3.6.
        pitch = add_angle(pitch, -muldiv_saturating(add_angle(pitch, QUARTER), frame_ms, 5000));
        yaw = add_angle(yaw, muldiv_saturating(TEN_DEGREES, frame_ms, 1000));
        break;
    case 2: {
        const float most = static_cast<float>(truncate_to_int(strike_camera_max_distance));
        // Closes 2 percent of the remaining gap in a 20 ms frame. The cap matters for frames
        // longer than a second, which would overshoot.
        chase_distance =
            std::min(static_cast<float>(chase_distance + (most - chase_distance) * frame_ms * 0.001), most);
        pitch = add_angle(pitch, -muldiv_saturating(add_angle(pitch, QUARTER), frame_ms, 500));
        yaw = add_angle(yaw, muldiv_saturating(FIFTEEN_DEGREES, frame_ms, 1000));
        break;
    }
    case 3:
        chase_distance = static_cast<float>(chase_distance - chase_distance * frame_ms * 0.001);
        // The shrinking distance would never reach zero by itself, so this floor is what ends the
        // camera run.
        if (chase_distance < STRIKE_NEAR_DISTANCE) {
            chase_distance = STRIKE_NEAR_DISTANCE;
            strike_camera_state = 0;
        }
        // The swing back waits until the camera has closed in by an eighth: with a maximum of
        // 10000, until it is under 8750.
        if (chase_distance < 0.875f * strike_camera_max_distance) {
            pitch = wrap_angle(pitch - pitch * frame_ms * 0.0005);
            yaw = wrap_angle(yaw - TWENTY_FIVE_DEGREES * frame_ms * 0.001);
        }
        break;
    default:
        break;
    }
}
