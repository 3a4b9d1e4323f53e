#include "dynamics/weapon_mounts.h"

#include "core/angles.h"
#include "core/frame_state.h"
#include "core/matrix.h"
#include "core/vector.h"
#include "core/vector3d.h"
#include "crew/craft_readiness.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/launch.h"
#include "dynamics/model_geometry.h"
#include "dynamics/model_tags.h"
#include "models/model_node.h"
#include "crew/craft_weapons.h"
#include "world/fleet_records.h"
#include "world/group.h"

#include <algorithm>
#include <cmath>
#include <vector>

bool line_of_fire_skips_misses = true;

namespace {

constexpr std::uint32_t DEF_ROUND_OR_MISSILE = 0x4000;
constexpr std::uint32_t DEF_BEAM_ROUND = 0x20000;
constexpr std::int16_t REGION_NO_FIRE = 0x0300;

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

int kind_of(const DynamicObject* o)
{
    return o && o->definition ? o->definition->kind : -1;
}

bool is_player(const WorldObject* o)
{
    return player_object && o == static_cast<const WorldObject*>(player_object);
}

// A point of the object's frame in the world, and a direction of its frame in the world.
Vector3d to_world(const DynamicObject* o, const Vector3d& point)
{
    return o->orientation.RotateVector(point).Plus(o->position);
}

// A contact of the sensors engages the player: the object is marked and the player's record warned.
void note_player_targeted(DynamicObject* o, const WorldObject* contact)
{
    if (!is_player(contact)) return;
    o->effect_flags |= EFFECT_ATTACKED_PLAYER;
    ++player_object->warning_targeted;
}

int turret_count(const DynamicObject* o)
{
    const ObjectDefinition* def = o->definition;
    if (!def || !o->turrets) return 0;
    return std::min<int>(def->turret_count, static_cast<int>(def->turret_points.size()));
}

// The objects the last line met, in list order, with their groups: most often the objects the next line
// meets, so what the walk reads of them is asked for a few steps before the walk gets there. A hint only:
// an object or a group that has gone since costs just the fetch, and nothing is read through them.
struct LineWalkHint {
    const WorldObject* object;
    const Group* group;
};
std::vector<LineWalkHint> line_walk_hints;
constexpr std::size_t LINE_FETCH_AHEAD = 16;

void fetch_line_fields_ahead(const LineWalkHint& hint)
{
    const WorldObject* x = hint.object;
    __builtin_prefetch(&x->next);
    __builtin_prefetch(&x->group);
    __builtin_prefetch(&x->orientation.rotation[2][2]);
    __builtin_prefetch(&x->life_state);
    if (const Group* g = hint.group) {
        __builtin_prefetch(&g->reach_model);
        __builtin_prefetch(&g->sweep_boxes_made);
    }
}

// The nearest object of the region that the segment meets, o itself and hidden objects left out.
DynamicObject* line_of_fire(DynamicObject* o, const Vector3d& start, const Vector3d& direction)
{
    if (!o->region) return nullptr;
    const double length = o->region->planet_surface ? 10000.0 : 1000000.0;
    MovingObject probe;
    probe.flags = OBJECT_SHOT;
    probe.radius = 0.0f;
    probe.head_definition = nullptr;
    probe.sweep_start = start;
    probe.previous_position = start.Plus(direction.Times(static_cast<float>(length)));
    double best = length;
    WorldObject* nearest = nullptr;
    // An object the segment surely misses is passed over without its sweep, which would have changed
    // nothing but contact_face; that is set after the walk as the last sweep would have left it.
    bool last_passed_over = false;
    SweepLine line = sweep_line(start, probe.previous_position);
    // The record is kept through a pointer of its own (the sweeps cannot reach it), and the objects
    // beyond its end are added after the walk.
    LineWalkHint* const hints = line_walk_hints.data();
    const std::size_t hinted = line_walk_hints.size();
    for (std::size_t i = 0; i < LINE_FETCH_AHEAD && i < hinted; ++i) fetch_line_fields_ahead(hints[i]);
    WorldObject* unrecorded = nullptr; // the first object beyond the record
    // Nearer than this the distance cannot exceed the best (as long as the radius is not below zero).
    double surely_inside = best * best * (1.0 - 1e-9);
    std::size_t k = 0;
    for (WorldObject* x = o->region->objects; x; x = x->next, ++k) {
        if (k + LINE_FETCH_AHEAD < hinted) fetch_line_fields_ahead(hints[k + LINE_FETCH_AHEAD]);
        if (k < hinted)
            hints[k] = {x, x->group};
        else if (!unrecorded)
            unrecorded = x;
        if (x == o || x->life_state == LIFE_WRECK) continue;
        // The distance as Vector3d::Length gives it, without the call, and without the root well inside.
        const Vector3d p = x->position.Minus(start);
        const double pp = p.x * p.x + p.y * p.y + p.z * p.z;
        if (!(pp < surely_inside && x->radius >= 0.0f) && std::sqrt(pp) - x->radius > best) continue;
        last_passed_over = line_of_fire_skips_misses && sweep_surely_misses(line, x);
        if (last_passed_over) continue;
        if (!sweep_test_object(x, &probe, x->position, 1, false, 0.0f)) continue;
        const double d = contact_point.Minus(start).Length();
        if (d > best) continue;
        best = d;
        surely_inside = best * best * (1.0 - 1e-9);
        nearest = x;
    }
    line_walk_hints.resize(std::min(k, hinted));
    for (WorldObject* x = unrecorded; x; x = x->next) line_walk_hints.push_back({x, x->group});
    if (last_passed_over) contact_face = -1;
    return as_dynamic(nearest);
}

// The a-th muzzle tag among the mounts of the object's current group (four per mount), in the object's
// frame; false when they have fewer.
bool mount_group_tag(DynamicObject* o, int a, Vector3d& position, Vector3d& direction_point)
{
    const int group = o->mount_group;
    if (group < 0 || group > 2 || a < 0) return false;
    int n = 0;
    for (int m = 0; m < 4; ++m) {
        if (!weapon_mount_exists(o, group, m)) continue;
        for (int k = 0; k < 4; ++k) {
            if (!mount_tag_vectors(&o->mounts[group * 4 + m], position, direction_point, k)) continue;
            if (n++ == a) return true;
        }
    }
    return false;
}

// The k-th tag of the key, depth first in the subtree; its node.
const ModelNode* find_kth_tag(const ModelNode* node, int key, int& k, const ModelNodeTag*& found)
{
    if (!node) return nullptr;
    for (const ModelNodeTag* t = node->tags; t; t = t->next) {
        if (t->kind != key) continue;
        if (k-- == 0) {
            found = t;
            return node;
        }
    }
    for (int i = 0; i < node->child_count; ++i)
        if (const ModelNode* n = find_kth_tag(node->children[i], key, k, found)) return n;
    return nullptr;
}

// Depth first below the node: each descendant turned by the yaw and placed at the next rest offset
// turned by the mount node's matrix.
void replace_children(ModelNode* node, const Matrix& turn, const Vector* offsets, int& n, float yaw)
{
    for (int i = 0; i < node->child_count; ++i) {
        ModelNode* child = node->children[i];
        if (!child) continue;
        child->pivot_tm.SetIdentity();
        child->pivot_tm.RotateLocalY(yaw);
        if (n < 8) child->pivot_tm.SetTranslation(turn.TransformVector(offsets[n++]));
        replace_children(child, turn, offsets, n, yaw);
    }
}

float wrap_degrees(float a)
{
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

} // namespace

// ---- Mounts ----

void WeaponMount::TurnToward(float pitch_demand, float yaw_demand, float)
{
    if (pitch_demand == 0.0f && yaw_demand == 0.0f) return;
    yaw += (yaw_demand - yaw) * 0.25f;
    if (node) {
        // The rest state of the mount node is its own place without a turn.
        const Vector place = node->pivot_tm.GetTranslation();
        node->pivot_tm.SetIdentity();
        node->pivot_tm.RotateLocalY(yaw);
        node->pivot_tm.SetTranslation(place);
        Matrix turn = node->pivot_tm;
        turn.ClearTranslation();
        int n = 0;
        replace_children(node, turn, rest_offsets, n, yaw);
    }
    pitch += (pitch_demand - pitch) * 0.25f;
    if (pitch < pitch_min) pitch = pitch_min;
    if (pitch > pitch_max) pitch = pitch_max;
    if (barrel_node) barrel_node->pivot_tm.RotateLocalX(-pitch);
}

bool mount_tag_vectors(WeaponMount* mount, Vector3d& position, Vector3d& direction_point, int k)
{
    if (!mount || k < 0) return false;
    // The muzzles are on the barrel; a mount without one looks below its base node.
    const ModelNode* root = mount->barrel_node ? mount->barrel_node : mount->node;
    const ModelNodeTag* tag = nullptr;
    int left = k;
    const ModelNode* holder = find_kth_tag(root, mount->tag_key, left, tag);
    if (!holder || !tag) return false;
    // The tag's node in the model's frame: its own matrix, then each parent's.
    Matrix m = holder->LocalMatrix();
    for (const ModelNode* p = holder->parent; p; p = p->parent) m = p->LocalMatrix().Product(m);
    tag_vector_to_world(position, tag->vectors[0], m);
    tag_vector_to_world(direction_point, tag->vectors[1], m);
    if (!mount->tags_cached) {
        mount->tags_cached = 1;
        const double drop = position.z - direction_point.z;
        if (drop > 0.0) {
            const double level = std::hypot(direction_point.x - position.x, direction_point.y - position.y);
            const float angle = static_cast<float>(std::atan2(drop, level) * DEGREES_PER_RADIAN);
            mount->pitch_max -= angle;
            mount->pitch_min -= angle;
        }
    }
    return true;
}

void aim_weapon_mount(DynamicObject* o, int a, int b, WorldObject* t)
{
    if (!o || !weapon_mount_exists(o, a, b)) return;
    WeaponMount& mount = o->mounts[a * 4 + b];
    const float seconds = static_cast<float>(frame_ms) * 0.001f;
    bool aimed = false;
    for (int k = 0; k < 4; ++k) {
        if (!t) {
            mount.TurnToward(0.1f, 0.0f, seconds);
            continue;
        }
        Vector3d position, direction_point;
        if (!mount_tag_vectors(&mount, position, direction_point, k)) continue;
        if (direction_point.z < position.z && mount.pitch_max > 0.0f) {
            mount.pitch_max = -mount.pitch_max;
            mount.pitch_min = 0.0f;
        }
        if (aimed || !mount.exists || !mount.busy || !mount.node) continue;
        aimed = true;
        Vector3d to = o->orientation.InverseRotateVector(t->position.Minus(o->position)).Minus(position).Normalized();
        // The demands lead the current angles by the target's side and height, at the frame's rate.
        const float yaw_demand = mount.yaw + static_cast<float>(to.y) * 100.0f * seconds;
        // A mount turned past the side looks at the target over its back.
        if (std::fabs(mount.yaw) >= 90.0f) to.z = -to.z;
        const float pitch_demand = mount.pitch + static_cast<float>(to.z) * 100.0f * seconds;
        mount.TurnToward(pitch_demand, yaw_demand, seconds);
        mount.yaw = wrap_degrees(mount.yaw);
    }
}

// ---- Missile tubes ----

bool missile_suits_target(int missile, const WorldObject* target)
{
    if (!target) return false;
    const int n = object_name_flags_at(missile);
    const int e = object_name_flags_at(target->definition_index);
    if (target->region && target->region->planet_surface) {
        if (n & NAME_GROUND_ATTACK) return (e & NAME_GROUND_ATTACK) != 0;
        if (n & NAME_GROUND) return (e & NAME_GROUND) != 0;
        return false;
    }
    if (n & NAME_GROUND_ATTACK) return false;
    return (n & NAME_SPACE) != 0;
}

void missile_tube_fire(DynamicObject* o, int i, WorldObject* t, int mode)
{
    const ObjectDefinition* def = o ? o->definition : nullptr;
    if (!def || !o->missile_tubes || i < 0 || i >= def->tube_count) return;
    MissileTube& tube = o->missile_tubes[i];
    if (!t || !t->IsActive() || t->disabled) {
        tube.lock_ms = 0;
        tube.target = nullptr;
        return;
    }
    const float gap = object_gap(o, t);
    for (int j = 0; j < o->n_missiles && o->missiles; ++j) {
        MissileStore& pair = o->missiles[j];
        if (pair.count <= 0 || !missile_suits_target(pair.definition_index, t)) continue;
        const ObjectDefinition* m = object_definition_at(pair.definition_index);
        if (!m || gap < m->engage_range_low || gap > m->engage_range_high) continue;
        if (i >= static_cast<int>(def->tube_points.size())) continue;
        // The target must lie within a quarter turn of the tube's line.
        const Vector3d start = to_world(o, def->tube_points[i].position);
        const Vector3d second = to_world(o, def->tube_points[i].direction);
        int side = 0;
        const Vector3d up = matrix_column(o->orientation.rotation, 2);
        if (angle_between(side, t->position.Minus(start).Normalized(), second.Minus(start).Normalized(), up) >= 1024)
            continue;
        if (mode == 1) {
            tube.target = t;
            tube.lock_ms = 0;
            return;
        }
        if (tube.lock_ms == 0) tube.lock_ms = 1;
        if (is_player(t)) ++player_object->warning_targeted;
        if (tube.lock_ms < m->lock_time) return;
        launch_object(o->region, LAUNCH_MISSILE, i, t, o, pair.definition_index, nullptr, 1.0f, -1);
        o->gun_ready_ms = 3000;
        tube.reload_ms = def->tube_reload_ms;
        --pair.count;
        reload_fired_slots(o);
        for (int k = 0; k < def->tube_count; ++k)
            if (k != i) o->missile_tubes[k].lock_ms = 0;
        break;
    }
    tube.lock_ms = 0;
    tube.target = nullptr;
}

void update_missile_tubes(DynamicObject* o)
{
    if (!o || !o->region || (o->region->flags & REGION_NO_FIRE) || o->anomaly_link || (o->weapons_off & 1) ||
        !o->IsActive() || o->disabled)
        return;
    const ObjectDefinition* def = o->definition;
    if (!def || !o->missile_tubes) return;
    for (int i = 0; i < def->tube_count; ++i) {
        MissileTube& tube = o->missile_tubes[i];
        if (tube.reload_ms != 0) continue;
        if (tube.target) {
            missile_tube_fire(o, i, tube.target, 0);
            continue;
        }
        for (int c = 0; c < o->max_tracked && o->tracked; ++c) {
            DynamicObject* x = as_dynamic(o->tracked[c]);
            if (!x || !x->definition) continue;
            if ((x->definition->flags & DEF_ROUND_OR_MISSILE) || definition_is_person(x->definition)) continue;
            const int kind = x->definition->kind;
            if (kind == 7 || kind == 10 || kind == 12 || kind == 20) continue;
            if (object_is_cloaked(x) || (x->effect_flags & EFFECT_NOT_ENGAGED) || (x->ai_flags & AI_MAY_FIRE)) continue;
            if (!object_is_hostile(o, x, false)) continue;
            note_player_targeted(o, x);
            missile_tube_fire(o, i, x, 1);
            if (tube.target) break;
        }
    }
}

// ---- Turrets ----

bool can_engage(DynamicObject* o, WorldObject* other, int k)
{
    const ObjectDefinition* def = o ? o->definition : nullptr;
    DynamicObject* x = as_dynamic(other);
    if (!def || !x || k < 0 || k >= static_cast<int>(def->turret_points.size())) return false;
    if (def->kind == 14) {
        const int kind = kind_of(x);
        if (kind == 10 || kind == 14 || kind == 17 || kind == 18 || kind == 25) return false;
    }
    if (!x->IsActive() || (x->effect_flags & EFFECT_NOT_ENGAGED) || object_is_cloaked(x) || x->disabled ||
        definition_is_person(x->definition))
        return false;
    if (x->hostility_override && !is_fleet_record(x)) return false;
    if (!(object_gap(o, x) < 2.0f * static_cast<float>(def->weapon_range))) return false;
    if (!object_is_hostile(x, o, o->mission == MISSION_STRIKE && o->goal == x)) return false;
    const TagPointPair& point = def->turret_points[static_cast<std::size_t>(k)];
    const Vector3d start = to_world(o, point.position);
    const Vector3d line = to_world(o, point.direction).Minus(start).Normalized();
    return x->position.Minus(start).Normalized().Dot(line) > 0.5;
}

void update_turrets(DynamicObject* o)
{
    if (!o || (o->ai_flags != 0 && !(o->ai_flags & AI_MAY_FIRE)) || o->anomaly_link || (o->weapons_off & 1) ||
        !o->IsActive() || o->disabled)
        return;
    const int count = turret_count(o);
    const ObjectDefinition* def = o->definition;
    const float range = def ? static_cast<float>(def->weapon_range) : 0.0f;
    for (int k = 0; k < count; ++k) {
        Turret& turret = o->turrets[k];
        if (turret.retarget_ms != 0 || turret.reload_ms != 0 || turret.beam_ms != 0) continue;
        WorldObject* target = turret.target;
        if (target && can_engage(o, target, k)) {
            note_player_targeted(o, target);
            if (!(object_gap(o, target) < range)) continue;
            const ObjectDefinition* round = object_definition_at(turret.round_definition);
            if (round && (round->flags & DEF_BEAM_ROUND)) {
                // The capital ship's beam needs the systems that feed the turret.
                if (o->fleet_slot == FLEET_CAPITAL_SHIP && turret_readiness(k) <= 0) continue;
                const Vector3d across = Vector3d(0, 0, 1).Cross(matrix_column(target->orientation.rotation, 0));
                turret.sweep = across.Normalized().Times(target->radius);
                turret.reload_ms = round->gun_reload_ms;
                turret.beam_start = to_world(o, def->turret_points[static_cast<std::size_t>(k)].position);
                turret.beam_end = turret.beam_start.Plus(
                    target->orientation.translation.Minus(turret.beam_start).Normalized().Times(range));
                // The beam lasts the round's life, swept across the target by the per-object update.
                turret.beam_ms = round->lifetime_ms;
            } else if (turret_line_of_fire(o, k) == target) {
                launch_object(o->region, LAUNCH_TURRET_LEAD, k, target, o, 0, nullptr, 1.0f, -1);
            }
            continue;
        }
        turret.target = nullptr;
        WorldObject* remembered = nullptr;
        for (int c = 0; c < o->max_tracked && o->tracked && !turret.target; ++c) {
            WorldObject* contact = o->tracked[c];
            if (!contact || !can_engage(o, contact, k)) continue;
            if (!remembered) remembered = contact;
            bool taken = false;
            for (int j = 0; j < count && !taken; ++j) taken = j != k && o->turrets[j].target == contact;
            if (!taken) turret.target = contact;
        }
        if (!turret.target) turret.target = remembered;
        if (!remembered) turret.retarget_ms = 300;
    }
}

// ---- Lines of fire and gun points ----

DynamicObject* turret_line_of_fire(DynamicObject* o, int k)
{
    const ObjectDefinition* def = o ? o->definition : nullptr;
    if (!def || k < 0 || k >= static_cast<int>(def->turret_points.size())) return nullptr;
    const TagPointPair& point = def->turret_points[static_cast<std::size_t>(k)];
    const Vector3d start = to_world(o, point.position);
    return line_of_fire(o, start, to_world(o, point.direction).Minus(start).Normalized());
}

DynamicObject* gun_line_of_fire(DynamicObject* o, int a)
{
    const ObjectDefinition* def = o ? o->definition : nullptr;
    if (!def) return nullptr;
    Vector3d position, direction_point;
    if (!mount_group_tag(o, a, position, direction_point)) {
        if (a < 0 || a >= static_cast<int>(def->gun_points.size())) return nullptr;
        position = def->gun_points[static_cast<std::size_t>(a)].position;
        direction_point = def->gun_points[static_cast<std::size_t>(a)].direction;
    }
    const Vector3d start = to_world(o, position);
    return line_of_fire(o, start, to_world(o, direction_point).Minus(start).Normalized());
}

void update_gun_points(DynamicObject* o)
{
    const ObjectDefinition* def = o ? o->definition : nullptr;
    if (!def || !o->gun_points) return;
    const int count = std::min<int>(def->gun_count, static_cast<int>(def->gun_points.size()));
    const Vector3d ahead = matrix_column(o->orientation.rotation, 0).Times(536870912.0f);
    for (int i = 0; i < count; ++i) {
        GunPoint& gun = o->gun_points[i];
        gun.start = to_world(o, def->gun_points[static_cast<std::size_t>(i)].position);
        gun.end = gun.start.Plus(ahead);
        gun.fire_ms = 1;
    }
}
