/*
 * Turns a launch request into a new object in a region, from gun and turret rounds to missiles,
 * craft, pods, probes and persons' weapons. launch_object picks a helper by type; the helper
 * checks the index against the launcher's tables, creates the child, places it, gives it its
 * velocity and adds it to the region. Placement has to come before velocity, because the velocity
 * is mostly built from the child's forward axis. Plain rounds are MovingObjects and go in through
 * region_add_static, while everything else is a DynamicObject and goes in through
 * region_add_object. Rounds and persons' weapons return straight to the caller; the other launches
 * share a closing step in launch_object.
 */
#include "dynamics/launch.h"

#include "audio/sound.h"
#include "core/angles.h"
#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/integer_math.h"
#include "core/start_switches.h"
#include "crew/craft_readiness.h"
#include "crew/crew_messages.h"
#include "crew/object_info.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/collision_responses.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_geometry.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/object_init.h"
#include "dynamics/surface_placement.h"
#include "dynamics/timed_node.h"
#include "dynamics/weapon_mounts.h"
#include "hud/contact_list.h"
#include "hud/target_view.h"
#include "models/model_node.h"
#include "onfoot/fp_character.h"
#include "onfoot/person_actions.h"
#include "core/matrix.h"
#include "core/transform.h"
#include "core/vector3d.h"
#include "world/fleet_records.h"
#include "world/placement.h"
#include "world/region_lists.h"
#include "world/world_random.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

namespace {

// Bit of a round definition's flags; launch_gun then fills in the gun point's beam instead of
// creating a round.
constexpr std::uint32_t DEF_BEAM_ROUND = 0x20000;
// Number of the class variable that holds the list of escape pod classes, one item per pod index.
constexpr int CLASS_POD_LIST = 8;
// Bit of spawn_flags: set on a bay launch above height zero over a planet surface, cleared on a
// person created by a launcher standing on the ground.
constexpr std::uint8_t SPAWN_ON_MAP = 0x01;
constexpr int CASTE_CARGO = 19;
// Created objects face a point this far out along their side of the launcher.
constexpr double CREATED_FACING = 1048576.0; // 2^20

// What a launch puts at a tag pair: the pair's two points in the launcher's frame.
struct Pair {
    // Where the child starts.
    Vector3d position;
    // A second point, not a unit vector: the heading is direction minus position. Code that turns
    // the heading must subtract the position, rotate, and add the position back.
    Vector3d direction;
};

// Uses the nothrow form so that a failed allocation arrives as null and is reported through
// out_of_memory with the caller's line. The callers use the pointer without testing it again.
template <typename T> T* new_child(int line)
{
    T* p = new (std::nothrow) T;
    if (!p) out_of_memory("dyn_gen", line);
    return p;
}

Vector3d forward_of(const WorldObject* o)
{
    // Column 0 of the rotation is the object's forward axis, in world coordinates. Every launch
    // velocity here that follows the child's heading depends on that convention.
    return matrix_column(o->orientation.rotation, 0);
}

// A point of the launcher's frame in the world.
Vector3d to_world(const WorldObject* launcher, const Vector3d& p)
{
    return launcher->position.Plus(launcher->orientation.RotateVector(p));
}

// A round's life in ms: range x 1000 / speed through a 64-bit product, saturating.
std::int32_t round_lifetime(std::int32_t range, std::int32_t speed)
{
    // A range of 6000 at a speed of 1500 gives 4000 ms. The speed is the divisor, so each caller
    // turns away speeds of zero or less first.
    return muldiv_saturating(range, 1000, speed);
}

// Adds in 64 bits and clamps, so a lifetime already saturated at INT32_MAX stays there when the
// turret's 500 ms are added instead of wrapping to a negative time.
std::int32_t saturating_add(std::int32_t a, std::int32_t b)
{
    const std::int64_t sum = std::int64_t(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Used for scaled damage, which is stored in 16 bits: a product of 40000 becomes 32767 rather than
// a negative number.
std::int16_t clamp16(std::int64_t v)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
}

// Looks at the fleet slot alone. Before casting to ShipRecord a caller must also ask
// is_fleet_record, as launch_turret does.
bool is_command_ship(const DynamicObject* o)
{
    return o->fleet_slot == FLEET_CAPITAL_SHIP;
}

bool is_player(const WorldObject* o)
{
    // The null test comes first so that a null target does not count as the player while there is
    // no player object.
    return player_object && o == static_cast<const WorldObject*>(player_object);
}

// The downcast is valid only for fleet records; for other objects the result is null, and callers
// must test it.
ShipRecord* record_of(DynamicObject* o)
{
    return is_fleet_record(o) ? static_cast<ShipRecord*>(o) : nullptr;
}

// The child's unit direction in the launcher's frame, from its forward axis in the world.
Vector3d direction_in_frame(const WorldObject* launcher, const WorldObject* child)
{
    return launcher->orientation.InverseRotateVector(forward_of(child));
}

// The muzzle flash of a gun or turret: the round's flash kind (class variable 30) and the launcher's
// flash size (31 for guns, 32 for turrets).
void gun_flash(DynamicObject* launcher, int round, bool turret, const Vector3d& muzzle, const Vector3d& toward)
{
    // The const is cast away only to call the class value accessors; the definition is not written
    // to here.
    ObjectDefinition* round_def = const_cast<ObjectDefinition*>(object_definition_at(round));
    if (!round_def || !launcher->definition) return;
    const int kind = round_def->ClassValue30();
    if (kind <= 0) return;
    const float size = turret ? launcher->definition->ClassValue32() : launcher->definition->ClassValue31();
    // A flash kind of 1 is passed on as 4, and add_muzzle_flash gives its second record 10. A
    // class size of 2 becomes 0.2, which is later multiplied by the launcher's radius. A kind or
    // size of zero or less means no flash.
    if (size > 0.0f) add_muzzle_flash(launcher, muzzle, toward, 0.1f * size, kind + 3);
}

// The definition a class list item names: its class's (a class reference, or the first one of a
// structure), or a plain number.
int item_definition(const ClassValue* item)
{
    // Zero stands for "no definition" in every branch, including a class item without a reference
    // and a structure holding no class. launch_escape_pod refuses zero and negative results.
    if (!item) return 0;
    if (item->tag == class_tag_class) return item->class_ref ? item->class_ref->definition_index : 0;
    if (item->tag == class_tag_short) return item->short_value;
    if (item->tag == class_tag_int) return item->int_value;
    if (item->tag == class_tag_struct)
        for (const auto& element : item->items)
            if (element && element->tag == class_tag_class && element->class_ref)
                return element->class_ref->definition_index;
    return 0;
}

// The incoming-fire warnings of a missile or a person's rocket at `target`.
void incoming_fire_voices(WorldObject* target)
{
    if (is_player(target)) sound_queue_delayed("JXV13.WAV", 4000);
    if (DynamicObject* t = as_dynamic(target)) {
        // The marine message is a fallback, tried only when the pilot message returns 0 for that
        // fleet slot.
        if (pilot_voice_message(t->fleet_slot, message_text("PILOT_DETECT_INCOMING")) == 0)
            marine_voice_message(t->fleet_slot, message_text("MARINE_UNDER_ATTACK"));
    }
}

void launch_log(const DynamicObject* child, const DynamicObject* launcher, const WorldObject* target)
{
    if (target)
        debug_printf("%s launched from %s at %s\n", object_name(child), object_name(launcher), object_name(target));
    else
        debug_printf("%s launched from %s\n", object_name(child), object_name(launcher));
}

// A new dynamic object of a definition, made by the launcher and placed at the pair.
DynamicObject* new_dynamic_child(Region* region, int definition_index, DynamicObject* launcher, const Pair& pair)
{
    // The child is initialised and placed but not yet added to the region. The caller does that
    // after setting the velocity and, where there is one, the target.
    DynamicObject* child = new_child<DynamicObject>(__LINE__);
    init_dynamic(child, region, definition_index, launcher, false);
    orient_from_launcher(launcher, child, pair.position, pair.direction);
    return child;
}

// A new round of a definition at the pair.
MovingObject* new_shot(Region* region, int definition_index, DynamicObject* launcher, const Pair& pair)
{
    // Serves guns and persons' guns, whose pairs are in the launcher's frame. Turrets place their
    // rounds themselves because they work with world points.
    MovingObject* shot = new_child<MovingObject>(__LINE__);
    init_moving_head(shot, region, definition_index, launcher);
    orient_from_launcher(launcher, shot, pair.position, pair.direction);
    return shot;
}

// Type 1: a gun round.
MovingObject* launch_gun(Region* region, int index, WorldObject* target, DynamicObject* launcher)
{
    ObjectDefinition* def = launcher->definition;
    // The index is checked against both the declared count and the real length of the point table,
    // since the two are separate values. The launcher's own gun_points array must exist too,
    // because it holds the round loaded in each gun.
    if (!def || def->gun_points.empty() || index < 0 || index >= def->gun_count ||
        index >= static_cast<int>(def->gun_points.size()) || !launcher->gun_points)
        return nullptr;
    // The reload is added to the ready time, not assigned, and before the later checks. A beam, or
    // a shot refused for want of a muzzle, therefore costs the reload as well.
    launcher->gun_ready_ms += def->gun_reload_ms;
    // Launchers outside the fleet, with a negative slot, wait two frames longer: 40 ms more at 20
    // ms a frame.
    if (launcher->fleet_slot < 0) launcher->gun_ready_ms += 2 * frame_ms;

    // The round comes from the launcher's own gun, while the geometry comes from the shared
    // definition, so two objects of one definition can fire different rounds.
    const int round = launcher->gun_points[index].definition_index;
    const ObjectDefinition* round_def = object_definition_at(round);
    if (!round_def) return nullptr;
    Pair pair{def->gun_points[index].position, def->gun_points[index].direction};

    if (round_def->flags & DEF_BEAM_ROUND) {
        // A beam makes no round: the gun point holds the beam from the muzzle out to the range.
        GunPoint& gun = launcher->gun_points[index];
        const Vector3d muzzle = to_world(launcher, pair.position);
        // Subtracting the points gives the heading in the launcher's frame. Only the rotation is
        // applied to it, since a direction must not be shifted by the launcher's position.
        const Vector3d along = launcher->orientation.RotateVector(pair.direction.Minus(pair.position)).Normalized();
        gun.fire_ms = round_def->lifetime_ms;
        gun.start = muzzle;
        gun.end = muzzle.Plus(along.Times(static_cast<float>(def->weapon_range)));
        // Null here does not mean that nothing was fired: the beam is now held in the gun point,
        // and there is no object to return.
        return nullptr;
    }

    const int mount_group = launcher->mount_group;
    // Mounts lie four to a group, so mount_group * 4 is the group's first. If that one is missing
    // or busy, the definition's fixed gun points are used instead.
    if (weapon_mount_exists(launcher, mount_group, 0) && !launcher->mounts[mount_group * 4].busy) {
        // The muzzles of the group's mounts, four to a mount, in mount order.
        bool found = false;
        // Counts muzzles over existing mounts only; a missing mount uses up no numbers. With
        // mounts 0 and 2 present, index 5 skips muzzles 0 to 3 on mount 0 and lands on muzzle 1 of
        // mount 2.
        int muzzle = 0;
        for (int m = 0; m < 4 && !found; ++m) {
            if (!weapon_mount_exists(launcher, mount_group, m)) continue;
            for (int k = 0; k < 4 && !found; ++k, ++muzzle) {
                if (muzzle != index) continue;
                found = mount_tag_vectors(&launcher->mounts[mount_group * 4 + m], pair.position, pair.direction, k);
            }
        }
        // Reached when the index lies beyond the group's muzzles or the mount gives no vectors for
        // that muzzle. The fixed gun points are not tried as a substitute.
        if (!found) return nullptr;
    } else {
        ShipRecord* record = record_of(launcher);
        // Free aim is for the player only: in the command ship when gun_aim is set, or in a fleet
        // slot from 33 to 48. The record test also guards the reads of gun_aim and aim_rotation.
        const bool aimed = record && is_player(launcher) &&
                           ((is_command_ship(launcher) && record->gun_aim) ||
                            (launcher->fleet_slot >= 33 && launcher->fleet_slot <= 48));
        if (aimed) {
            // Turns the heading about the muzzle, which itself stays where it is.
            pair.direction = pair.position.Plus(record->aim_rotation.RotateVector(pair.direction.Minus(pair.position)));
        } else {
            // The guns converge straight ahead of the cockpit at the target's distance.
            double distance = 10000.0;
            // The distance is measured from this muzzle. Without a target, or with the player as
            // target, the guns converge at 10000.
            if (target && !is_player(target))
                distance = target->position.Minus(to_world(launcher, pair.position)).Length();
            // With the cockpit at the origin, a muzzle 10 units to the side and a target 5000
            // away, the round aims at (5000, 0, 0) and so drifts back those 10 units by the time
            // it reaches the target's distance.
            pair.direction = def->cockpit_position.Plus(Vector3d(distance, 0.0, 0.0));
        }
    }

    // A round that cannot move would live for ever (and its life divides by its speed).
    const std::int32_t speed = round_def->top_speed;
    if (speed <= 0) return nullptr;

    MovingObject* shot = new_shot(region, round, launcher, pair);
    shot->max_speed = static_cast<float>(speed);
    // The range belongs to the launcher's definition and the speed to the round's, so one round
    // type can reach further from another ship.
    shot->lifetime_ms = round_lifetime(def->weapon_range, speed);
    shot->velocity = forward_of(shot).Times(shot->max_speed);
    // The launcher's motion is added only when it is not moving backwards. At a round speed of
    // 1000, a ship flying forward at 100 fires at 1100, but one backing away at 100 still fires at
    // 1000.
    if (launcher->velocity.Dot(forward_of(launcher)) >= 0.0) shot->velocity.Add(launcher->velocity);
    region_add_static(region, shot);

    gun_flash(launcher, round, false, pair.position, pair.direction);

    // Only gun 0 makes the sound, so guns fired together are heard once. The sound depends on the
    // player's fleet slot and the definition's kind; slots outside the listed ranges stay silent.
    if (is_player(launcher) && index == 0) {
        const int kind = def->kind;
        const int slot = launcher->fleet_slot;
        const char* wav = nullptr;
        if (slot == FLEET_CAPITAL_SHIP) {
            wav = kind == 23 ? "GUN8.WAV" : "GUN7.WAV";
        } else if (slot >= 1 && slot <= 16) {
            wav = kind == 22 ? "GUN2.WAV" : "GUN9.WAV";
        } else if (slot >= 33 && slot <= 48) {
            const char* cls = launcher->class_entry ? launcher->class_entry->name_text() : "";
            wav = kind == 18 && (strcasecmp(cls, "WILDCAT") == 0 || strcasecmp(cls, "MAYHEM") == 0) ? "GUN5.WAV"
                                                                                                    : "GUN6.WAV";
        }
        if (wav) sound_play(wav, nullptr, launcher, 0.0f, 1.0f, 0.0f);
    }
    if (debug_level > 2) debug_printf("%s gunfire\n", object_name(launcher));
    break_cloak_on_collision(launcher);
    jink(target);
    return shot;
}

// Types 2 and 3: a turret round, straight along the turret or at the target's lead point.
MovingObject* launch_turret(Region* region, int type, int index, WorldObject* target, DynamicObject* launcher)
{
    ObjectDefinition* def = launcher->definition;
    // Both the launcher's turret states and the definition's turret points are indexed below, so
    // the array must exist and the index must fit both counts.
    if (!def || !launcher->turrets || index < 0 || index >= def->turret_count ||
        index >= static_cast<int>(def->turret_points.size()))
        return nullptr;
    Turret& turret = launcher->turrets[index];
    const int round = turret.round_definition;
    const ObjectDefinition* round_def = object_definition_at(round);
    if (!round_def) return nullptr;
    const std::int32_t speed = round_def->top_speed;
    if (speed <= 0) return nullptr;
    const TagPointPair& tag = def->turret_points[index];
    const Vector3d muzzle = to_world(launcher, tag.position);
    const bool command_ship = is_command_ship(launcher) && is_fleet_record(launcher);
    const std::int32_t reload = def->gun_reload_ms;
    const std::int32_t power = command_ship ? static_cast<ShipRecord*>(launcher)->weapon_power : 0;
    // The extra 500 ms let the round fly a little past the nominal range: range 3000 at speed 1500
    // gives 2000 + 500 = 2500 ms. The lead branch tests against this longer time.
    const std::int32_t lifetime = saturating_add(round_lifetime(def->weapon_range, speed), 500);

    MovingObject* shot = nullptr;
    if (type == 2) {
        // Readiness acts as a percentage. Only the command ship's turrets can fall below 100, and
        // one at 0 does not fire.
        const int efficiency = command_ship ? turret_readiness(index) : 100;
        if (efficiency == 0) return nullptr;
        // The turret's orientation is relative to the ship, so its forward axis is turned by the
        // ship's orientation to get a world direction.
        const Vector3d along =
            launcher->orientation.RotateVector(matrix_column(turret.orientation.rotation, 0)).Normalized();
        shot = new_child<MovingObject>(__LINE__);
        init_moving_head(shot, region, round, launcher);
        // The round starts 1024 units out from the muzzle. The point it faces lies on the same
        // line further out, so its heading is exactly the turret's.
        object_place_facing(shot, muzzle.Plus(along.Times(1024.0f)), muzzle.Plus(along.Times(65536.0f)));
        shot->max_speed = static_cast<float>(speed);
        turret.reload_ms = reload;
        if (command_ship) {
            // Power 10 at full readiness leaves the damage as it is, since 12 * 100 / 1200 is 1.
            // Damage 60 at power 4 and readiness 50 gives 60 * 300 / 1200 = 15. Multiplying in 64
            // bits before dividing avoids overflow and early rounding.
            shot->damage = clamp16(std::int64_t(shot->damage) * ((power + 2) * std::int64_t(efficiency)) / 1200);
            // More power means a longer reload: 900 ms stays 900 at power 10 and drops to 450 at
            // power 1. This replaces the plain reload set above.
            turret.reload_ms = static_cast<std::int32_t>(std::int64_t(reload) * (power + 8) / 18);
        }
        shot->lifetime_ms = lifetime;
    } else {
        if (!target) return nullptr;
        Vector3d target_velocity;
        // The type tests guard the cast to MovingObject. A target that is neither a shot nor
        // dynamic is treated as standing still.
        if (target->IsShot() || target->IsDynamic()) target_velocity = static_cast<MovingObject*>(target)->velocity;
        Vector3d lead;
        float seconds = 0.0f;
        // Finds where a round of this speed can meet the moving target, and the flight time in
        // seconds. When it reports no meeting point, no round is created.
        if (!intercept_point(&lead, seconds, target->position, target_velocity, muzzle, static_cast<float>(speed)))
            return nullptr;
        // A round that would run out before it gets there is not fired.
        if (static_cast<double>(lifetime) < static_cast<double>(seconds) * 1000.0) return nullptr;
        shot = new_child<MovingObject>(__LINE__);
        init_moving_head(shot, region, round, launcher);
        object_place_facing(shot, muzzle, lead);
        shot->max_speed = static_cast<float>(speed);
        if (command_ship) {
            // The same power scale as above without readiness: power 10 keeps the damage, and
            // power 4 halves it.
            shot->damage = clamp16(std::int64_t(shot->damage) * (power + 2) / 12);
            sound_play("GUN2.WAV", nullptr, launcher, 0.0f, 1.0f, 0.0f);
        } else {
            // On this path the reload is set only for launchers other than the command ship, whose
            // turret keeps the value it had.
            turret.reload_ms = reload;
        }
        shot->lifetime_ms = lifetime;
        // The turret waits a little longer before its next search; without a reload time there is no
        // spread to draw from.
        if (reload > 0) turret.retarget_ms = saturating_add(turret.retarget_ms, game_rand() % reload);
    }
    // The axes are made unit length and perpendicular before the forward axis is read; otherwise
    // the velocity's length would differ from max_speed. Unlike a gun round, a turret round does
    // not take on the ship's own velocity.
    shot->orientation.Orthonormalize();
    shot->velocity = forward_of(shot).Times(shot->max_speed);
    region_add_static(region, shot);
    // The flash wants points in the launcher's frame, so the round's world heading is turned back
    // into that frame and added to the turret's position.
    const Vector3d toward = tag.position.Plus(direction_in_frame(launcher, shot));
    gun_flash(launcher, round, true, tag.position, toward);
    if (debug_level > 1) debug_printf("%s turret open fire\n", object_name(launcher));
    break_cloak_on_collision(launcher);
    return shot;
}

// Type 4: a missile from a tube.
DynamicObject* launch_missile(Region* region, int index, WorldObject* target, DynamicObject* launcher, int value)
{
    const ObjectDefinition* def = launcher->definition;
    if (!def || def->tube_points.empty() || index < 0 || index >= def->tube_count ||
        index >= static_cast<int>(def->tube_points.size()))
        return nullptr;
    const TagPointPair& tube = def->tube_points[index];
    // For missiles value is the index of the definition to create; index only picks the tube.
    DynamicObject* m = new_dynamic_child(region, value, launcher, {tube.position, tube.direction});
    // The missile keeps the launcher's motion and adds its own launch speed along its nose, so a
    // fast ship does not run into it at once.
    m->velocity = launcher->velocity.Plus(forward_of(m).Times(static_cast<float>(m->definition->launch_speed)));
    m->target = target;
    if (is_player(launcher) && target) {
        const int subtype = m->definition->subtype;
        // Remembers the player's latest missile of these three subtypes, and only if it was fired
        // at a target. Other launches leave the earlier one in place.
        if (subtype == 3 || subtype == 4 || subtype == 10) player_missile = m;
    }
    sound_play("MISSILE_LAUNCH1.WAV", nullptr, m, 0.0f, 1.0f, 0.0f);
    // Addressed to the missile's own fleet slot, which a missile never has: nobody speaks it.
    pilot_voice_message(m->fleet_slot, message_text("PILOT_MISSILE_LAUNCH"));
    incoming_fire_voices(target);
    region_add_object(region, m, target);
    launch_log(m, launcher, target);
    return m;
}

// Type 5: the craft of a launch slot out of a bay.
DynamicObject* launch_from_bay(Region* region, int index, WorldObject* target, DynamicObject* launcher, int crew_index)
{
    const ObjectDefinition* def = launcher->definition;
    if (!def || def->bay_points.empty() || def->bay_count <= 0 || !launcher->launch_slots || index < 0 ||
        index >= launcher->n_launch_slots)
        return nullptr;
    // Launch slots share the bays in turn: with 4 usable bays, slot 5 leaves through bay 1. The
    // checks above keep the divisor from being zero.
    const TagPointPair& bay =
        def->bay_points[static_cast<std::size_t>(index % std::min<int>(def->bay_count, def->bay_points.size()))];
    DynamicObject* c = new_child<DynamicObject>(__LINE__);
    init_dynamic(c, region, launcher->launch_slots[index].class_id, launcher, false);
    const Vector3d unit = bay.direction.Minus(bay.position).Normalized();
    // One child radius along the bay's axis, the least distance the craft starts from the bay
    // point.
    const Vector3d h = unit.Times(c->radius);
    Vector3d first, second;
    random_unit_vector(&first);
    random_unit_vector(&second);
    // A random vector pointing back into the bay is reversed, so the scatter can only push the
    // craft outward.
    if (first.Dot(h) < 0.0) first = first.Negated();
    if (second.Dot(h) < 0.0) second = second.Negated();
    // With a radius of 10 the craft starts between 10 and 30 units out along the axis and up to 20
    // to the side, which spreads craft leaving one bay. The facing point is scattered three times
    // as widely.
    const Vector3d at = bay.position.Plus(h).Plus(first.Times(2.0f * c->radius));
    const Vector3d toward = bay.direction.Plus(h).Plus(second.Times(6.0f * c->radius));
    orient_from_launcher(launcher, c, at, toward);
    if (definition_is_person(c->definition)) {
        c->crew_index = static_cast<std::int16_t>(crew_index);
        equip_person(c);
        choose_person_animation(c, 0);
        // A person gets no push of its own, only the launcher's motion, and is then set on the
        // surface at its present x and y.
        c->velocity = launcher->velocity;
        place_on_surface(c, c->position.x, c->position.y);
    } else {
        // The craft leaves along the bay's true axis at top speed, even though the scatter may
        // have turned its nose a little away from it.
        c->velocity = launcher->velocity.Plus(
            launcher->orientation.RotateVector(unit).Times(static_cast<float>(c->definition->top_speed)));
    }
    c->target = target;
    c->goal = target;
    region_add_object(region, c, target);
    if (region->planet_surface && c->position.z > 0.0) c->spawn_flags |= SPAWN_ON_MAP;
    launch_log(c, launcher, target);
    return c;
}

// Type 6: an escape pod of the class's pod list.
DynamicObject* launch_escape_pod(Region* region, int index, DynamicObject* launcher)
{
    const ObjectDefinition* def = launcher->definition;
    // The limit is the launcher's own escape_pods value, not the definition's pod_count that
    // probes use. Both take their exits from the same pod_points table.
    if (!def || def->pod_points.empty() || index < 0 || index >= launcher->escape_pods ||
        index >= static_cast<int>(def->pod_points.size()))
        return nullptr;
    // A launcher without a class entry, or a class without this variable, ends up with a null list
    // and launches nothing.
    ClassVariable* pods = launcher->class_entry ? class_find_variable(launcher->class_entry, CLASS_POD_LIST) : nullptr;
    ClassValue* list = pods ? pods->value.get() : nullptr;
    if (!list || (list->tag != class_tag_list && list->tag != class_tag_struct)) return nullptr;
    const int length = static_cast<int>(list->items.size());
    // The pod count and the class list are separate data, so the list may be shorter. That case is
    // logged and refused before the item is read.
    if (index >= length) {
        debug_printf("LAUNCH_POD from %s: bounds overflow in class list reference (%d of %d)\n", object_name(launcher),
                     index, length);
        return nullptr;
    }
    const int pod_definition = item_definition(list->items[static_cast<std::size_t>(index)].get());
    if (pod_definition <= 0 || !object_definition_at(pod_definition)) return nullptr;
    const TagPointPair& exit = def->pod_points[static_cast<std::size_t>(index)];
    DynamicObject* pod = new_dynamic_child(region, pod_definition, launcher, {exit.position, exit.direction});
    // The speeds are summed along the pod's own axis: a launcher speed of 300 and a pod maximum of
    // 200 give 500 out of the exit, whatever way the launcher is flying.
    pod->velocity = forward_of(pod).Times(launcher->speed + pod->max_speed);
    region_add_object(region, pod, launcher);
    debug_printf("%s launched escape unit\n", object_name(launcher));
    return pod;
}

// Type 7: a probe.
DynamicObject* launch_probe(Region* region, int index, WorldObject* target, DynamicObject* launcher, int value)
{
    const ObjectDefinition* def = launcher->definition;
    if (!def || def->pod_points.empty() || index < 0 || index >= def->pod_count ||
        index >= static_cast<int>(def->pod_points.size()))
        return nullptr;
    const TagPointPair& exit = def->pod_points[static_cast<std::size_t>(index)];
    DynamicObject* probe = new_dynamic_child(region, value, launcher, {exit.position, exit.direction});
    // As with a missile, the launcher's velocity is kept and the launch speed added along the
    // probe's nose.
    probe->velocity =
        launcher->velocity.Plus(forward_of(probe).Times(static_cast<float>(probe->definition->launch_speed)));
    probe->target = target;
    region_add_object(region, probe, target);
    debug_printf("%s launched from %s\n", object_name(probe), object_name(launcher));
    return probe;
}

// Types 9..12: an object created ahead, behind, left or right of the launcher.
DynamicObject* launch_created(Region* region, int type, DynamicObject* launcher, const char* name, int crew_index)
{
    const int definition = definition_by_model_name(name);
    if (definition < 0) return nullptr;
    DynamicObject* child = new_child<DynamicObject>(__LINE__);
    init_dynamic(child, region, definition, launcher, false);
    // The two radii together put the bounding spheres edge to edge: a launcher of radius 500
    // creates a child of radius 20 at 520 from its centre.
    const double r = double(launcher->radius) + child->radius;
    static const double sides[4][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    // The table is indexed by the distance from LAUNCH_AHEAD, so the four types must stay
    // consecutive in the order ahead, behind, left, right. In the launcher's frame left is
    // positive y.
    const double* s = sides[type - LAUNCH_AHEAD];
    orient_from_launcher(launcher, child, Vector3d(s[0] * r, s[1] * r, s[2] * r),
                         Vector3d(s[0] * CREATED_FACING, s[1] * CREATED_FACING, s[2] * CREATED_FACING));
    if (definition_is_person(child->definition)) {
        child->crew_index = static_cast<std::int16_t>(crew_index);
        equip_person(child);
        // When the launcher stands on the ground, so does the new person: the map flag and the
        // spawn value are cleared so that it counts as already landed.
        if (launcher->on_ground) {
            child->spawn_flags &= static_cast<std::uint8_t>(~SPAWN_ON_MAP);
            child->spawn_value = 0;
            child->on_ground = 1;
        }
    }
    child->velocity = launcher->velocity;
    region_add_object(region, child, launcher);
    debug_printf("%s created\n", object_name(child));
    return child;
}

// Types 13 and 14: a cargo pod.
DynamicObject* launch_cargo_pod(Region* region, int type, int index, DynamicObject* launcher)
{
    const ObjectDefinition* def = launcher->definition;
    if (!def || def->pod_points.empty() || index < 0 || index >= launcher->escape_pods ||
        index >= static_cast<int>(def->pod_points.size()))
        return nullptr;
    ClassEntry* cls = class_by_name(type == LAUNCH_CARGO1 ? "CARGO1" : "CARGO2");
    if (!cls || cls->definition_index <= 0) return nullptr;
    const TagPointPair& exit = def->pod_points[static_cast<std::size_t>(index)];
    DynamicObject* pod = new_dynamic_child(region, cls->definition_index, launcher, {exit.position, exit.direction});
    // Caste and race are written after init_dynamic, so they replace whatever the initialisation
    // gave the pod.
    pod->caste = CASTE_CARGO;
    pod->race = 0;
    // The pod is left at rest and does not share the launcher's motion.
    pod->velocity = Vector3d();
    region_add_object(region, pod, launcher);
    debug_printf("Cargo units detected\n");
    return pod;
}

// Types 15..18: the weapons of persons.
MovingObject* launch_person_weapon(Region* region, int type, int index, WorldObject* target, DynamicObject* launcher,
                                   const char* name, float size)
{
    const ObjectDefinition* launcher_def = launcher->definition;
    // The reload is charged before the name and the weapon are looked up, so an attempt that
    // launches nothing costs time too.
    if (launcher_def) launcher->gun_ready_ms += launcher_def->gun_reload_ms;
    const int definition = definition_by_model_name(name);
    if (definition < 0) return nullptr;
    const ObjectDefinition* def = object_definition_at(definition);

    Pair pair;
    bool have_pair = false;
    if (type == LAUNCH_THROW) {
        // A throw from the body when there is no weapon in hand to launch from.
        const double h = stance_height_factor(launcher);
        // With a stance factor of 1.5 the throw runs from (0, 0, 1.5) to (1.8, 0, 2.2), forward
        // and about 21 degrees upward.
        pair = {Vector3d(0.0, 0.0, h), Vector3d(1.8, 0.0, h + 0.7)};
        have_pair = true;
    }
    if (ModelNode* weapon = current_weapon_node(launcher)) {
        Matrix world;
        weapon->GetWorldTM(world);
        Pair tag;
        // A gun tag on the weapon in hand replaces the throw's body points. The other types have
        // no fallback and give up without a weapon or a tag.
        if (find_tag_vectors(weapon, tag.position, tag.direction, TAG_GUN, world)) {
            pair = tag;
            have_pair = true;
            // Only LAUNCH_PERSON_GUN follows the player's free aim; LAUNCH_PERSON_GUN_2 keeps the
            // barrel's own direction. The cast relies on the player object being a ShipRecord.
            if (type == LAUNCH_PERSON_GUN && is_player(launcher))
                pair.direction = pair.position.Plus(
                    static_cast<ShipRecord*>(launcher)->aim_rotation.RotateVector(pair.direction.Minus(pair.position)));
        } else if (type != LAUNCH_THROW) {
            return nullptr;
        }
    } else if (type != LAUNCH_THROW) {
        return nullptr;
    }
    if (!have_pair) return nullptr;

    const bool round = type == LAUNCH_PERSON_GUN || type == LAUNCH_PERSON_GUN_2;
    // A round that cannot move would live for ever (and its life divides by its speed).
    if (round && def->top_speed <= 0) return nullptr;
    // Here index selects the flash, not a gun: 0 shows none, 1 to 6 give kinds 4 to 9, and 7
    // starts again at 4.
    if (index != 0) add_muzzle_flash(launcher, pair.position, pair.direction, size, (index - 1) % 6 + 4);

    if (round) {
        MovingObject* shot = new_shot(region, definition, launcher, pair);
        shot->max_speed = static_cast<float>(def->top_speed);
        shot->velocity = launcher->velocity.Plus(forward_of(shot).Times(shot->max_speed));
        // A person attached to another object also passes on that object's motion, so shots from a
        // moving carrier do not lag behind it.
        if (DynamicObject* carrier = as_dynamic(launcher->attached_to)) shot->velocity.Add(carrier->velocity);
        // The player's range comes from the round's definition, everyone else's from the
        // shooter's. A shooter without a definition gets range 0 and so a lifetime of 0.
        const std::int32_t range = is_player(launcher) ? def->weapon_range
                                   : launcher_def      ? launcher_def->weapon_range
                                                       : 0;
        shot->lifetime_ms = round_lifetime(range, def->top_speed);
        region_add_static(region, shot);
        if (debug_level > 2) debug_printf("%s gunfire\n", object_name(launcher));
        return shot;
    }
    // Rockets and thrown things become full dynamic objects with a target, and the target is
    // warned of both.
    DynamicObject* child = new_dynamic_child(region, definition, launcher, pair);
    child->velocity = launcher->velocity.Plus(forward_of(child).Times(static_cast<float>(def->launch_speed)));
    child->target = target;
    incoming_fire_voices(target);
    region_add_object(region, child, target);
    launch_log(child, launcher, target);
    return child;
}

} // namespace

int definition_by_model_name(const char* model_name)
{
    // Entry 0 is passed over, so a match is at least 1 and -1 means not found. Case is ignored,
    // and the first of several equal names wins.
    if (!model_name) return -1;
    for (std::size_t i = 1; i < object_definitions.names.size() && i < object_definitions.table.size(); ++i)
        if (strcasecmp(object_definitions.names[i].model_file.c_str(), model_name) == 0) return static_cast<int>(i);
    return -1;
}

// Both points are in the launcher's frame. One flash is two timed nodes: the first carries the
// pair of vectors across the direction, the second the direction itself.
void add_muzzle_flash(DynamicObject* launcher, const Vector3d& muzzle, const Vector3d& direction_point, float size,
                      int kind)
{
    const Vector3d direction = direction_point.Minus(muzzle).Normalized();
    // Two unit vectors across the direction, rolled by a random angle about it.
    Transform frame;
    matrix_from_direction(frame, direction);
    const Vector3d a = matrix_column(frame.rotation, 1);
    const Vector3d b = matrix_column(frame.rotation, 2);
    std::int32_t c = 0, s = 0;
    // The shift puts the random number in the upper half of the 32-bit angle. Sine and cosine come
    // back as integers in which 0x40000000 is 1.0, hence the division below.
    sin_cos_binary_angle(c, s, static_cast<std::uint32_t>(game_rand()) << 16);
    const double cosine = c / double(0x40000000), sine = s / double(0x40000000);
    // An ordinary rotation of the pair: cosine 0 and sine 1 turn a into b and b into minus a. The
    // two stay perpendicular to each other and to the direction.
    const Vector3d across[2] = {a.Times(static_cast<float>(cosine)).Plus(b.Times(static_cast<float>(sine))),
                                b.Times(static_cast<float>(cosine)).Minus(a.Times(static_cast<float>(sine)))};

    TimedNode* records[2];
    for (int i = 0; i < 2; ++i) {
        TimedNode* n = new_child<TimedNode>(__LINE__);
        n->type = 8;
        n->position = muzzle;
        // Size is relative to the launcher: 0.2 on a radius of 50 gives 10. The across vectors
        // below are scaled by the plain size, without the radius.
        n->size = size * launcher->radius;
        n->kind = i == 0 ? kind : kind + 6;
        n->direction[0] = static_cast<float>(direction.x);
        n->direction[1] = static_cast<float>(direction.y);
        n->direction[2] = static_cast<float>(direction.z);
        n->countdown_ms = 125;
        if (i == 0) {
            n->vectors[0] = across[0].Times(size);
            n->vectors[1] = across[1].Times(size);
        } else {
            n->vectors[0] = direction;
        }
        records[i] = n;
    }
    // The two nodes are joined first and then hung on the end of the launcher's list, so flashes
    // already there keep their places. Starting from the address of the list head makes an empty
    // list work without a special case. The nodes belong to that list from here on.
    records[0]->next = records[1];
    TimedNode** tail = &launcher->timed_nodes;
    while (*tail) tail = &(*tail)->next;
    *tail = records[0];
}

MovingObject* launch_object(Region* region, int type, int index, WorldObject* target, DynamicObject* launcher,
                            int value, const char* name, float size, int crew_index)
{
    // A null result covers a missing region or launcher, an unknown type and a launch its helper
    // refused, but also a beam that did fire.
    if (!region || !launcher) return nullptr;
    switch (type) {
    case LAUNCH_GUN:
        return launch_gun(region, index, target, launcher);
    case LAUNCH_TURRET:
    case LAUNCH_TURRET_LEAD:
        return launch_turret(region, type, index, target, launcher);
    case LAUNCH_PERSON_GUN:
    case LAUNCH_PERSON_GUN_2:
    case LAUNCH_PERSON_ROCKET:
    case LAUNCH_THROW:
        return launch_person_weapon(region, type, index, target, launcher, name, size);
    default:
        break;
    }

    DynamicObject* child = nullptr;
    switch (type) {
    case LAUNCH_MISSILE:
        child = launch_missile(region, index, target, launcher, value);
        break;
    case LAUNCH_BAY:
        child = launch_from_bay(region, index, target, launcher, crew_index);
        break;
    case LAUNCH_ESCAPE_POD:
        child = launch_escape_pod(region, index, launcher);
        break;
    case LAUNCH_PROBE:
        child = launch_probe(region, index, target, launcher, value);
        break;
    case LAUNCH_AHEAD:
    case LAUNCH_BEHIND:
    case LAUNCH_LEFT:
    case LAUNCH_RIGHT:
        child = launch_created(region, type, launcher, name, crew_index);
        break;
    case LAUNCH_CARGO1:
    case LAUNCH_CARGO2:
        child = launch_cargo_pod(region, type, index, launcher);
        break;
    default:
        break;
    }
    if (!child) return nullptr;
    // The common end of the launches of objects.
    break_cloak_on_collision(launcher);
    // Objects whose definition has a third spin rate start at a random angle, so several launched
    // together do not turn in step.
    if (child->definition && child->definition->spin_rates[2] != 0)
        child->spin_angles[0] = static_cast<std::int32_t>(static_cast<std::uint32_t>(game_rand()) << 16);
    contact_count = -1;
    return child;
}
