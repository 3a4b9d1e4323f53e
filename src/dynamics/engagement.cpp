/*
 * Turns a craft's current target into missile launches and gun fire for one frame.
 * craft_engage_target first drops craft and targets that may not fight, then measures distance and
 * angle from the shared work_goal_point, work_steer_point and work_position, which it reads but
 * does not set, so they must already hold values for this craft. Missiles go first, through
 * fire_missiles; a launch there raises gun_ready_ms, which silences both gun branches that follow.
 * Craft with DEF_AIRCRAFT fire guns by nose angle, others by range after a check for friends in
 * the line of fire.
 */
#include "dynamics/engagement.h"

#include "audio/sound.h"
#include "commands/object_queries.h"
#include "core/angles.h"
#include "core/debug_log.h"
#include "core/game_config.h"
#include "core/game_random.h"
#include "core/integer_math.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/launch.h"
#include "dynamics/motion_helpers.h"
#include "onfoot/person_combat.h"
#include "dynamics/region_update.h"
#include "dynamics/weapon_mounts.h"
#include "flight/orders.h"
#include "flight/sensors.h"
#include "core/vector3d.h"
#include "crew/craft_weapons.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <strings.h>

#include <string>

namespace {

// Bits of DynamicObject::ai_flags and effect_flags, and of the definition flags.
constexpr std::uint8_t AI_DROP_LOCKS = 0x02;
constexpr std::uint8_t STATE_EMD_ON = 0x80;
constexpr std::uint32_t DEF_AIRCRAFT = 0x8;
constexpr int KIND_CARRIER = 24;

// An ai_flags of zero places no restriction at all; once some bit is set, AI_MAY_FIRE must be
// among them or the craft holds its weapons.
bool weapons_held(const DynamicObject* o)
{
    return o->ai_flags != 0 && !(o->ai_flags & AI_MAY_FIRE);
}

bool in_planet_region(const WorldObject* o)
{
    return o->region && o->region->planet_surface;
}

// Every gun of the craft fires at the target; the player hears it as the setting says.
void fire_all_guns(DynamicObject* o, WorldObject* target)
{
    MovingObject* last = nullptr;
    for (int j = 0; j < o->definition->gun_count; ++j)
        last = launch_object(o->region, LAUNCH_GUN, j, target, o, 0, nullptr, 1.0f, -1);
    // One sound covers the whole volley, and it depends on the last gun's launch having returned
    // an object.
    if (last && npc_gun_sound_plays(target)) sound_play_gun();
}

// A gun's line of fire meets a friend of the player other than the target: its object, else null.
DynamicObject* friend_in_line_of_fire(DynamicObject* o, WorldObject* target)
{
    for (int j = 0; j < o->definition->gun_count; ++j) {
        DynamicObject* in_line = gun_line_of_fire(o, j);
        // The target itself is what the guns are meant to hit.
        if (!in_line || in_line == target) continue;
        // Hostility is judged from the player's side, not the shooter's, so a craft also holds
        // fire for objects that it would itself treat as enemies.
        if (!object_is_hostile(in_line, player_object, false)) return in_line;
    }
    return nullptr;
}

} // namespace

bool npc_gun_sound_plays(const WorldObject* target)
{
    const char* setting = game_config.GetNpcCraftGunSounds();
    if (!setting) return false;
    if (strcasecmp(setting, "ALL") == 0) return true;
    // The null test matters because a null target would otherwise equal a null player_object and
    // count as the player's craft.
    if (strcasecmp(setting, "AT MY CRAFT") == 0) return player_object && target == player_object;
    return false;
}

// On a planet surface, target and missile must share NAME_GROUND_ATTACK or share NAME_GROUND.
// Elsewhere, and for a null region, the target's flags are ignored: the missile needs NAME_SPACE
// and must lack NAME_GROUND_ATTACK.
bool missile_suits_region(const Region* region, int missile, int target_name_flags)
{
    const int n = object_name_flags_at(missile);
    if (region && region->planet_surface)
        return ((target_name_flags & NAME_GROUND_ATTACK) && (n & NAME_GROUND_ATTACK)) ||
               ((target_name_flags & NAME_GROUND) && (n & NAME_GROUND));
    return (n & NAME_SPACE) && !(n & NAME_GROUND_ATTACK);
}

void fire_missiles(DynamicObject* o, WorldObject* t, int range, int check_height, float height_difference)
{
    if (!o || !t || weapons_held(o) || (o->state_flags & STATE_EMD_ON)) return;
    const ObjectDefinition* def = o->definition;
    if (!def || !o->missile_tubes || !o->missiles || !o->region) return;
    const int e = object_name_flags_at(t->definition_index);
    for (int i = 0; i < def->tube_count; ++i) {
        MissileTube& tube = o->missile_tubes[i];
        // The loop condition rereads reload_ms, so a launch that sets a nonzero reload time also
        // ends the search through the stores for this tube.
        for (int j = 0; j < o->n_missiles && tube.reload_ms == 0; ++j) {
            MissileStore& pair = o->missiles[j];
            if (pair.count == 0 || !missile_suits_region(o->region, pair.definition_index, e)) continue;
            const ObjectDefinition* m = object_definition_at(pair.definition_index);
            if (!m) continue;
            // A floor or ceiling of 0 means no limit. The difference is target height minus craft
            // height, so a floor of 200 rejects a target 150 above the craft.
            if (check_height && ((m->engage_floor != 0.0f && m->engage_floor > height_difference) ||
                                 (m->engage_ceiling != 0.0f && m->engage_ceiling < height_difference)))
                continue;
            // The low bound is exclusive and the high bound inclusive: with limits 500 and 3000, a
            // range of 500 is refused and 3000 is accepted.
            if (!(static_cast<float>(range) > m->engage_range_low) || static_cast<float>(range) > m->engage_range_high)
                continue;
            // Zero means no lock has begun, and 1 starts it; this function never counts it further
            // up. Launching needs lock_ms strictly above lock_time, so a lock_time of 2000 still
            // waits at 2000 and fires at 2001.
            if (tube.lock_ms == 0) tube.lock_ms = 1;
            if (!(m->lock_time < tube.lock_ms)) continue;
            // One missile in flight per launcher and target: one already there ends the whole step.
            ListAhead ahead(o->region);
            for (DynamicObject* x = o->region->objects; x; x = static_cast<DynamicObject*>(x->next)) {
                if (const DynamicObject* a = ahead.step()) {
                    // Prefetching only warms the cache for the fields compared below; the search
                    // gives the same result without it.
                    __builtin_prefetch(&a->home);
                    __builtin_prefetch(&a->target);
                }
                if (x->IsDynamic() && x->home == o && x->target == t) return;
            }
            launch_object(o->region, LAUNCH_MISSILE, i, t, o, pair.definition_index, nullptr, 1.0f, -1);
            o->gun_ready_ms = 3000;
            tube.reload_ms = def->tube_reload_ms;
            --pair.count;
            // The other tubes lose half their lock, say 3000 down to 1500, which spaces out
            // launches from a craft with several tubes. The firing tube starts again from zero.
            for (int k = 0; k < def->tube_count; ++k)
                if (k != i) o->missile_tubes[k].lock_ms >>= 1;
            tube.lock_ms = 0;
            reload_fired_slots(o);
        }
    }
}

void craft_engage_target(DynamicObject* o)
{
    if (!o || o->disabled || o->anomaly_link || !o->IsActive() || weapons_held(o) || (o->weapons_off & 1)) return;
    WorldObject* target = object_target(o);
    if (!target || !target->IsActive()) return;
    const ObjectDefinition* def = o->definition;
    if (!def || !o->region) return;
    // The last argument is true only when a strike mission has this very target as its goal.
    if (!object_is_hostile(o, target, o->mission == MISSION_STRIKE && o->goal == target)) return;

    // Carriers are held back by a different region flag than other craft, so they can still launch
    // when the ordinary missile flag is set.
    const std::int16_t cap = def->kind == KIND_CARRIER ? REGION_CARRIER_MISSILES_MANY : REGION_MISSILES_MANY;
    const bool missiles_allowed = (o->region->flags & cap) == 0;
    const float radii = o->radius + target->radius;
    float r = static_cast<float>(work_goal_point.Minus(o->position).Length()) - radii;
    // Overlapping bodies give a negative gap, which is replaced by the summed radii: centres 80
    // apart with radii totalling 100 give -20, then 100. That value also passes the aircraft
    // branch's r < radii test.
    if (r < 0.0f) r = radii;

    bool wish = true;
    if (DynamicObject* t = as_dynamic(target)) {
        if (!object_is_missile(o) && ((!ai_can_engage(o, t, r) && !is_fleet_record(o)) || object_is_cloaked(t) ||
                                      (t->effect_flags & EFFECT_NOT_ENGAGED) || object_is_immobile(t))) {
            // The craft lets the target go, but this step still finishes with it.
            o->goal = nullptr;
            object_set_target(o, nullptr);
        }
        const int target_kind = t->definition ? t->definition->kind : -1;
        // For these pairings missiles are wished for only while the total carried exceeds
        // missile_capacity: with a capacity of 4, carrying 4 is not enough and 5 is. A condition
        // below 80 overrides the missing wish further down, but never the region's missile flag.
        if (kind_engages_kind(def->kind, target_kind) != 0) {
            int carried = 0;
            for (int j = 0; j < o->n_missiles && o->missiles; ++j) carried += o->missiles[j].count;
            wish = missiles_allowed && carried > o->missile_capacity;
        }
        // Away from planet surfaces, a target slower than 10 is not worth a missile to a craft in
        // good condition.
        if (!in_planet_region(o) && t->velocity.Length() < 10.0) wish = false;
    }
    if (player_object && target == player_object) {
        // This comes before the angle and range tests, so the player's warning count rises even on
        // frames when nothing is fired.
        o->effect_flags |= EFFECT_ATTACKED_PLAYER;
        ++player_object->warning_engaged;
    }

    int side = 0;
    const Vector3d forward = matrix_column(o->orientation.rotation, 0);
    const Vector3d up = matrix_column(o->orientation.rotation, 2);
    const std::int32_t a = angle_between(side, forward, work_steer_point.Minus(work_position).Normalized(), up);
    const bool aircraft = (def->flags & DEF_AIRCRAFT) != 0;
    // Turning too far from the target, or AI_DROP_LOCKS, wipes the lock progress in each tube.
    // Control then still reaches the aircraft gun code below, while other craft stop there.
    if (a >= 1024 || (o->ai_flags & AI_DROP_LOCKS)) {
        for (int i = 0; i < def->tube_count && o->missile_tubes; ++i) o->missile_tubes[i].lock_ms = 0;
    } else {
        if (def->tube_count > 0 && o->missile_tubes && missiles_allowed && (wish || o->condition < 80)) {
            // Height limits apply only to non-aircraft on a planet surface; otherwise
            // fire_missiles gets check_height 0 and ignores the difference.
            const bool check = in_planet_region(o) && !aircraft;
            const float difference = check ? static_cast<float>(target->position.z - o->position.z) : 0.0f;
            fire_missiles(o, target, static_cast<int>(r), check ? 1 : 0, difference);
        }
        if (o->gun_ready_ms == 0 && !aircraft && def->gun_count >= 0) {
            if (static_cast<float>(def->weapon_range) > r) {
                if (DynamicObject* in_line = friend_in_line_of_fire(o, target)) {
                    const std::string name = object_name(o); // the texts rotate through shared buffers
                    debug_printf("%s holding fire to avoid possible hit on %s\n", name.c_str(), object_name(in_line));
                    // The wait of 1000 to 1499 ms keeps the line-of-fire test from running again
                    // on the next frame, and its random part spreads out craft that were blocked
                    // together.
                    o->gun_ready_ms += 1000 + game_rand() % 500;
                } else {
                    fire_all_guns(o, target);
                }
            }
        }
        if (!aircraft) return;
    }

    // An aircraft fires its guns along its nose when the target fills enough of the view.
    if (!aircraft || o->gun_ready_ms != 0 || def->gun_count <= 0) return;
    if (!(r < static_cast<float>(def->weapon_range)) || r < radii) return;
    const std::int32_t range = static_cast<std::int32_t>(r);
    // Truncation can turn a small positive r such as 0.7 into 0, which must not reach the division
    // below.
    if (range <= 0) return;
    // The permitted nose angle grows with the target's apparent size: radius 50 at range 400 gives
    // 1024 * 50 / 400 = 128, so the guns fire only while a is below 128.
    const std::int32_t tolerance = muldiv_saturating(1024, static_cast<std::int32_t>(target->radius), range);
    if (a >= tolerance) return;
    // The cast is valid only because is_fleet_record is tested first.
    if (is_fleet_record(o) && static_cast<ShipRecord*>(o)->weapons_ready == 0) return;
    object_toggle_cloak(o);
    fire_all_guns(o, target);
}
