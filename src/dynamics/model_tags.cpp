/*
 * Walks an object's model tree and turns the tags on its nodes into things the game can use: world
 * points, wheel records, weapon mounts and trail effects. Nodes are picked by tag kind, by words
 * in their names, or by both. Mounts are built by the first query that finds a model instance and
 * are then kept. Trails are attached and detached by a pair of calls: bits in effect_flags
 * remember the state, while the tags themselves hold what was created for them.
 */
#include "dynamics/model_tags.h"

#include "core/debug_log.h"
#include "core/matrix.h"
#include "core/vector.h"
#include "core/vector3d.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_geometry.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "effects/explosion_emitter.h"
#include "effects/special_fx_manager.h"
#include "effects/trail_effects.h"
#include "hud/view_state.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "core/game_config.h"

#include <charconv>
#include <cstring>
#include <strings.h>

namespace {

// Bits of DynamicObject::effect_flags.
constexpr std::uint8_t EFFECT_TRAILS_ATTACHED = 0x01;
// Stays set when trails are detached, so an object whose search came up empty is not searched
// again.
constexpr std::uint8_t EFFECT_NO_TRAIL_FOUND = 0x02;
constexpr std::uint8_t EFFECT_NO_TRAILS = 0x20;

constexpr std::uint32_t DEF_ROUND_OR_MISSILE = 0x4000;

// A node's name is its mesh's; a node without a mesh goes by its own name (a root's model name).
const char* node_name(const ModelNode* node)
{
    const char* mesh_name = node->GetMeshName();
    return mesh_name && mesh_name[0] ? mesh_name : node->name.c_str();
}

// The match is case sensitive and may fall anywhere in the name: "left_gun_2" contains "gun",
// "left_Gun_2" does not.
bool name_contains(const ModelNode* node, const char* word)
{
    return std::strstr(node_name(node), word) != nullptr;
}

bool has_tag(const ModelNode* node, int key)
{
    for (const ModelNodeTag* t = node->tags; t; t = t->next)
        if (t->kind == key) return true;
    return false;
}

const char* object_label(const WorldObject* object)
{
    if (!object) return "<unkown object>";
    const int i = object->definition_index;
    if (i >= 0 && i < static_cast<int>(object_definitions.names.size()))
        return object_definitions.names[i].display_name.c_str();
    return "<unkown object>";
}

} // namespace

// The matrix works in model axes, so it is applied first and the change to world axes comes last.
// With an identity matrix the tag vector (1, 2, 3) comes out as (3, -1, 2).
void tag_vector_to_world(Vector3d& out, const Vector& tag_vector, const Matrix& matrix)
{
    const Vector v = matrix.TransformVector(tag_vector);
    out = from_model_axes(Vector3d(v.x, v.y, v.z));
}

// Adds to the counter without resetting it, so the caller sets the start value. Tags are counted,
// not nodes: two of the key on one node count twice.
void count_model_tags(int key, int& counter, const ModelNode* node)
{
    if (!node) return;
    for (const ModelNodeTag* t = node->tags; t; t = t->next)
        if (t->kind == key) ++counter;
    for (int i = 0; i < node->child_count; ++i) count_model_tags(key, counter, node->children[i]);
}

// The matrix must already include the node's own transform, since LocalMatrix is multiplied on for
// children only. The cursor moves past each pair written, so the caller gets the number found from
// how far it moved. `end` is one past the last slot; tags beyond it are dropped.
void collect_tag_vectors(int key, TagPointPair*& cursor, TagPointPair* end, const ModelNode* node, const Matrix& matrix,
                         const WorldObject* object)
{
    if (!node) return;
    for (const ModelNodeTag* t = node->tags; t && cursor < end; t = t->next) {
        if (t->kind != key) continue;
        tag_vector_to_world(cursor->position, t->vectors[0], matrix);
        tag_vector_to_world(cursor->direction, t->vectors[1], matrix);
        // Both tag vectors are points, so equal ones give no direction. Such a pair is logged but
        // still kept, which leaves the number of pairs in step with count_model_tags.
        if (cursor->direction.Minus(cursor->position).Length() <= 0.0)
            debug_printf("Zero Length Tag Vector in %s", object_label(object));
        ++cursor;
    }
    for (int i = 0; i < node->child_count; ++i) {
        const ModelNode* child = node->children[i];
        if (child) collect_tag_vectors(key, cursor, end, child, matrix.Product(child->LocalMatrix()), object);
    }
}

// Looks at this node alone, not its children, and takes the first tag of the key. On false both
// outputs keep their old values.
bool find_tag_vectors(const ModelNode* node, Vector3d& position, Vector3d& direction_point, int key,
                      const Matrix& matrix)
{
    if (!node) return false;
    for (const ModelNodeTag* t = node->tags; t; t = t->next) {
        if (t->kind != key) continue;
        tag_vector_to_world(position, t->vectors[0], matrix);
        tag_vector_to_world(direction_point, t->vectors[1], matrix);
        return true;
    }
    return false;
}

// Fills the records depth first, a parent before its children. The node passed in is not tested
// itself, and the array needs room for 8 records when the counter starts at 0.
void collect_tire_tags(WheelRecord* wheels, const ModelNode* node, int& counter)
{
    if (!node) return;
    constexpr double pi = 3.14159265358979323846;
    for (int i = 0; i < node->child_count && counter < 8; ++i) {
        const ModelNode* child = node->children[i];
        if (!child) continue;
        if (name_contains(child, "tire")) {
            WheelRecord& w = wheels[counter++];
            w.roll_angle = 0.0f;
            // Degrees of roll per unit of travel: half a turn per half circumference. A wheel without
            // height cannot roll.
            const Mesh* mesh = child->GetMesh();
            // Index 1 is the model's y axis, which is the world's z, so the box extent along it is
            // the wheel's height.
            const double diameter = mesh ? double(mesh->box_max[1]) - double(mesh->box_min[1]) : 0.0;
            w.roll_rate = diameter > 0.0 ? static_cast<float>(180.0 / (pi * (pi * diameter))) : 0.0f;
            w.node = const_cast<ModelNode*>(child);
            w.present = 1;
        }
        // Children are searched even below a tire. The counter is shared by the whole recursion,
        // so the limit of 8 holds for the tree and not per level.
        collect_tire_tags(wheels, child, counter);
    }
}

// ---- Weapon mounts ----

namespace {

// A node of the subtree carries a tag of the key and a name with the word.
bool subtree_has_barrel(const ModelNode* node, const char* word, int key)
{
    if (!node) return false;
    // Name and tag must sit on the same node; a "gun" node whose tag is on its child does not
    // qualify by itself.
    if (name_contains(node, word) && has_tag(node, key)) return true;
    for (int i = 0; i < node->child_count; ++i)
        if (subtree_has_barrel(node->children[i], word, key)) return true;
    return false;
}

// Stores translations depth first, at most 8 in all. Entries from n onward are not written, and
// the order depends on the order of children in the model.
void save_rest_offsets(const ModelNode* node, Vector* offsets, int& n)
{
    for (int i = 0; i < node->child_count && n < 8; ++i) {
        const ModelNode* child = node->children[i];
        if (!child) continue;
        offsets[n++] = child->pivot_tm.GetTranslation();
        save_rest_offsets(child, offsets, n);
    }
}

// Searches below a node for turret nodes and makes mounts of their qualifying children. True when the
// node itself is a turret node (which its parent then handles).
bool find_mounts(DynamicObject* object, ModelNode* node, int group, int key, int& count)
{
    if (!node || count >= 4) return false;
    // The search stops here without going deeper; the caller's loop sees true and looks through
    // this node's children for barrels.
    if (name_contains(node, "turret")) return true;
    const char* word = key == TAG_MISSILE ? "missile" : "gun";
    for (int i = 0; i < node->child_count && count < 4; ++i) {
        ModelNode* turret = node->children[i];
        // On false the call may still have made mounts further down, all drawing on the same
        // count, so the limit of four is per group.
        if (!find_mounts(object, turret, group, key, count)) continue;
        for (int j = 0; j < turret->child_count && count < 4; ++j) {
            ModelNode* barrel = turret->children[j];
            if (!subtree_has_barrel(barrel, word, key)) continue;
            // Each group owns four consecutive slots: the second mount of group 2 goes to 2 * 4 +
            // 1 = 9. The barrel stored is the turret's direct child, even when the tagged node
            // lies deeper.
            object->mounts[group * 4 + count].Set(turret, barrel, key);
            ++count;
        }
    }
    return false;
}

void build_mounts(DynamicObject* object)
{
    static const int keys[3] = {TAG_GUN, TAG_TURRET, TAG_MISSILE};
    for (int group = 0; group < 3; ++group) {
        int count = 0;
        find_mounts(object, object->model, group, keys[group], count);
    }
    // Set even when no mount was found, so the tree is searched once per object and not on every
    // query.
    object->mounts_built = 1;
}

} // namespace

void WeaponMount::Set(ModelNode* base, ModelNode* barrel, int key)
{
    node = base;
    barrel_node = barrel;
    yaw = 0.0f;
    pitch = 0.0f;
    pitch_min = 0.0f;
    pitch_max = 45.0f;
    tag_index = 0;
    int n = 0;
    if (base) save_rest_offsets(base, rest_offsets, n);
    exists = 1;
    busy = 0;
    tags_cached = 0;
    tag_key = key;
}

bool weapon_mount_exists(DynamicObject* object, int group, int mount)
{
    if (!object || group < 0 || group > 2 || mount < 0 || mount > 3) return false;
    // Mounts are found on the model instance; until it exists there is nothing to find yet.
    if (!object->mounts_built) {
        if (!object->model) return false;
        build_mounts(object);
    }
    return object->mounts[group * 4 + mount].exists != 0;
}

// ---- Trails and emitters ----

const char* trail_owner_name(const DynamicObject* object)
{
    const ObjectDefinition* def = object->definition;
    if (!def) return nullptr;
    switch (def->kind) {
    case 0:
        // Kind 0 gets trails only with this flag; the null returned otherwise means the object has
        // no trail owner.
        return def->flags & DEF_ROUND_OR_MISSILE ? "missile" : nullptr;
    case 12:
        return "probe";
    case 19:
    case 22:
        return "fighter";
    case 20:
        return "shuttle";
    case 21:
        return "transport";
    case 23:
        return "cruiser";
    case 24:
        return "carrier";
    case 29:
    case 30:
    case 38:
    case 39:
        return "grenade";
    default:
        return nullptr;
    }
}

namespace {

// The "ContrailFX" setting: OFF, BITMAP (the default) or PARTICLE, in any case.
const char* contrail_setting()
{
    // Callers compare the text with "off" and "particle" only, so any other value acts like
    // BITMAP.
    const char* s = game_config.GetString("ContrailFX");
    return s ? s : "BITMAP";
}

// The emitter leaves the manager before it is deleted, so the manager is not left with a dangling
// pointer. The fields are cleared so that a second call does nothing.
void remove_tag_effects(ModelNodeTag* tag)
{
    if (tag->emitter) {
        SpecialFxManager::Instance()->RemoveEmitter(tag->emitter);
        delete tag->emitter;
        tag->emitter = nullptr;
    }
    if (tag->effect) {
        effect_list.Remove(tag->effect);
        tag->effect = nullptr;
    }
}

} // namespace

void read_effect_size(EffectSection* section, const char* key, float& value)
{
    const char* text = EffectDefinitionStore::GetString(section, key);
    // A missing key keeps the caller's default, whereas text that is no number gives 0.
    if (!text) return;
    while (*text == ' ' || *text == '\t') ++text;
    float parsed = 0.0f;
    // std::from_chars skips no blanks itself, hence the loop above. It stops at the first
    // character that does not fit, so "2.5 m" reads as 2.5.
    const auto result = std::from_chars(text, text + std::strlen(text), parsed);
    value = result.ec == std::errc() ? parsed : 0.0f;
}

void attach_named_emitters(ModelNode* node, const char* owner, bool& found)
{
    if (!node || !owner) return;
    // For the owner "jetpack" only nodes whose name starts with that word, in any case, get
    // effects. Other nodes are passed over, but their children are still visited.
    const bool skip = std::strcmp(owner, "jetpack") == 0 && strncasecmp(node_name(node), "jetpack", 7) != 0;
    if (!skip) {
        const bool particle = strcasecmp(contrail_setting(), "particle") == 0;
        for (ModelNodeTag* t = node->tags; t; t = t->next) {
            if (t->kind != TAG_CONTRAIL) continue;
            // Clears what an earlier attach left on the tag, so that attaching again neither
            // doubles nor loses an effect.
            remove_tag_effects(t);
            const Vector position = t->vectors[0];
            Vector direction = t->vectors[1].Minus(position);
            direction.Normalize();
            const char* tag_name = t->text;

            bool made = false;
            ParticleEffect* effect = nullptr;
            if (particle) {
                // Sparks come before smoke and smoke before dust; the first section that exists
                // for this owner and tag name decides.
                if (EffectDefinitionStore::HasSection(owner, "sparks", tag_name)) {
                    EffectSection* section = EffectDefinitionStore::FindSection(owner, "Sparks", tag_name);
                    const char* texture = EffectDefinitionStore::GetString(section, "Texture");
                    float size = 1.0f;
                    read_effect_size(section, "Size", size);
                    if (ExplosionEmitter* emitter = create_tag_emitter(node, t, texture, size)) {
                        t->emitter = emitter;
                        SpecialFxManager::Instance()->AddEmitter(emitter);
                        made = true;
                    }
                } else if (EffectDefinitionStore::HasSection(owner, "smoke", tag_name)) {
                    effect = create_trail_smoke(position, direction, false);
                } else if (EffectDefinitionStore::HasSection(owner, "dust", tag_name)) {
                    effect = create_trail_smoke(position, direction, true);
                }
            }
            // The beam is the fallback for the bitmap setting, for a tag without a matching
            // section, and for a particle effect that could not be created.
            if (!made && !effect) effect = create_trail_beam(position, direction);
            if (effect) {
                effect_list.Add(effect);
                trail_effect_attach(effect, node, owner, tag_name);
                t->effect = effect;
                effect->SetHolder(t->effect);
            }
            found = true;
        }
    }
    for (int i = 0; i < node->child_count; ++i) attach_named_emitters(node->children[i], owner, found);
}

void attach_trail_effects(DynamicObject* object)
{
    if (!object->IsActive() || object->disabled || object->cloak_state != 0 || object->anomaly_link) return;
    // Any of the three bits ends the call, so it can be repeated cheaply. The other early returns
    // change no bits, so a later call tries again once conditions allow.
    if (object->effect_flags & (EFFECT_NO_TRAILS | EFFECT_TRAILS_ATTACHED | EFFECT_NO_TRAIL_FOUND)) return;
    if (!view_allows_trails(object)) return;
    if (strcasecmp(contrail_setting(), "off") == 0) return;

    bool found = false;
    if (const char* owner = trail_owner_name(object)) attach_named_emitters(object->model, owner, found);
    if (!found) object->effect_flags |= EFFECT_NO_TRAIL_FOUND;
    // Set even when nothing was found: flags of 0 then become 0x03, and detaching leaves 0x02.
    object->effect_flags |= EFFECT_TRAILS_ATTACHED;
}

void detach_model_emitters(ModelNode* node)
{
    if (!node) return;
    for (ModelNodeTag* t = node->tags; t; t = t->next)
        if (t->kind == TAG_CONTRAIL) remove_tag_effects(t);
    for (int i = 0; i < node->child_count; ++i) detach_model_emitters(node->children[i]);
}

// Does nothing unless the trails are marked as attached. Clearing that bit lets
// attach_trail_effects run again, unless one of the other two bits is set.
void detach_trail_effects(DynamicObject* object)
{
    if (!(object->effect_flags & EFFECT_TRAILS_ATTACHED)) return;
    detach_model_emitters(object->model);
    object->effect_flags &= static_cast<std::uint8_t>(~EFFECT_TRAILS_ATTACHED);
}
