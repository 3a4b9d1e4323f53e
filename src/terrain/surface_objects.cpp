// The surface objects: game objects made from the scene objects near the viewer, keyed by region tags
// so that a destroyed building stays destroyed when it is met again.
#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/start_switches.h"
#include "crew/object_info.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/load_failure.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/object_init.h"
#include "dynamics/orders.h"
#include "dynamics/world_object.h"
#include "terrain/mission_zones.h"
#include "terrain/pte_facade.h"
#include "terrain/planets.h"
#include "terrain/terrain_engine.h"
#include "world/group.h"
#include "world/region_lists.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::int32_t keep_alive_ms = 15000;
constexpr std::uint32_t definition_wreck_bit = 1u << 20;

// While the members of a scene placement that names its own race and affiliation are made.
bool scene_override = false;
int scene_race = 0, scene_affiliation = 0;

std::uint32_t binary_angle(float degrees)
{
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(degrees * 11930465.0f));
}

void place_scene_template(WorldObject& t, const SceneListEntry& e, double h)
{
    t.orientation.SetIdentity();
    t.orientation.RotateZ(binary_angle(e.angle_z));
    t.orientation.RotateY(binary_angle(e.angle_y));
    t.orientation.RotateX(binary_angle(e.angle_x));
    t.position = Vector3d(h - e.z, e.x - h, e.height);
    t.orientation.translation = t.position;
}

// The class entry `steps` entries after the object's own, never past the table's last.
ClassEntry* class_entry_after(ClassEntry* entry, int steps)
{
    const auto& classes = class_table.classes;
    const auto at = std::find_if(classes.begin(), classes.end(), [&](const auto& c) { return c.get() == entry; });
    if (at == classes.end()) return entry;
    const auto index = std::min<std::ptrdiff_t>(at - classes.begin() + steps, std::ssize(classes) - 1);
    return classes[static_cast<std::size_t>(index)].get();
}

// The object a tag made, while the region still holds it. It is looked for by its serial: once the
// sweep has deleted it, its address may already belong to a new object.
DynamicObject* held_object(const Region* region, const SurfaceTag* tag)
{
    if (!tag->object || tag->object_serial == 0) return nullptr;
    for (DynamicObject* d = region->objects; d; d = next_dynamic(d))
        if (d->serial == tag->object_serial) return d;
    return nullptr;
}

void create_surface_object(Region* region, std::int32_t id, std::int32_t sub, const WorldObject& origin,
                           const WorldObject& member, const SceneListEntry& entry)
{
    SurfaceTag* tag = region_find_tag(region, id, sub);
    if (tag && (tag->flags & 0x01)) return;
    DynamicObject* object = nullptr;
    bool made = false;
    // A removed object's tag still names it after the sweep deleted it: only an object the region still
    // holds is confirmed; any other is made again.
    if (tag && tag->object) tag->object = held_object(region, tag);
    if (tag && tag->object) {
        tag->keep_alive = keep_alive_ms;
        object = as_dynamic(tag->object);
    } else {
        const ObjectDefinition* definition = object_definition_at(member.definition_index);
        if (!tag) {
            tag = ORVAX_CHECK_ALLOC(new (std::nothrow) SurfaceTag);
            tag->key1 = id;
            tag->key2 = sub;
            region_add_tag(region, tag);
        }
        tag->keep_alive = keep_alive_ms;
        if (definition && !(definition->flags & 0x20u)) tag->flags |= 0x20u;
        if (!definition) return;
        object = ORVAX_CHECK_ALLOC(new (std::nothrow) DynamicObject);
        init_dynamic(object, region, member.definition_index, nullptr, false);
        if (object_is_djp(object)) object->class_entry = class_entry_after(object->class_entry, surface_object_counter++);
        if (debug_log_is_open() && debug_level > 2) debug_printf("%s: %d,%d\n", object_name(object), id, sub);
        object->orientation = member.orientation;
        object->position = member.position;
        // One made again stands where its tag remembers it.
        if (tag->flags & 0x40u) object->position = object->orientation.translation = tag->position;
        object->velocity = Vector3d();
        region_add_object(region, object, nullptr);
        const TerrainRegion* names = entry.region;
        // A zone read before any region of its planet has no names: race and affiliation 0.
        int race = scene_override ? scene_race : names ? race_by_name(names->name_a) : 0;
        int caste = scene_override ? scene_affiliation : names ? affiliation_by_name(names->name_b) : 0;
        if (race > 14) race = 14;
        if (caste > 19) caste = 0;
        object->race = static_cast<std::uint8_t>(race);
        object->caste = static_cast<std::uint8_t>(caste);
        if (debug_log_is_open() && debug_level > 2)
            debug_printf("%s id %d,%3d created on surface ", object_name(object), id, sub);
        tag->object = object;
        tag->object_serial = object->serial;
        object->scenery_source = tag;
        object->surface_tag = tag;
        order_halt(object);
        made = true;
        ++pte_objects_created;
    }
    if (object && (tag->flags & 0x02))
        object->life_state = object->definition && (object->definition->flags & definition_wreck_bit) ? 127 : 126;
    if ((tag->flags & 0x40) || !object) return;
    Vector3d p = origin.position;
    if (sub != 0) {
        // A member stands in the list's frame: turned with the origin, offset by the origin's rotation.
        Transform::Compose(object->orientation, origin.orientation, member.orientation);
        p = origin.orientation.RotateVector(member.orientation.translation).Plus(origin.position);
    }
    tag->position = p;
    if (debug_log_is_open() && debug_level > 2) debug_printf("at %f,%f,%f\n", p.x, p.y, p.z);
    object->orientation.translation = p;
    object->position = p;
    if (made) {
        tag->flags |= 0x08u;
        object->move_point = p;
        object->move_point_flags |= 1u;
        object->move_point_height = static_cast<float>(p.z);
    }
    tag->flags |= 0x40u;
}

// The objects of one model-instance list, placed for a scene entry; false when the list is missing.
bool create_list_objects(Region* region, const SceneListEntry& e, double h)
{
    const std::string list_name = std::string(e.definition->name) + ".3DG";
    Group* list = group_load_instances(list_name.c_str());
    if (!list || !(list->flags & 1)) return false;
    WorldObject origin;
    place_scene_template(origin, e, h);
    const MzoneScene* q = scene_at_position(origin.position.x, origin.position.y, origin.position.z, current_planet);
    if (q && q->label_a[0] && q->label_b[0]) {
        scene_race = race_by_name(q->label_a);
        scene_affiliation = affiliation_by_name(q->label_b);
        scene_override = true;
    }
    surface_object_counter = 0;
    int k = 0;
    for (WorldObject* s = list->statics; s; s = s->next) {
        if (!(s->flags & 0x80000000u)) continue;
        ++k;
        WorldObject member;
        member.definition_index = static_cast<std::int16_t>(s->definition_index);
        member.orientation = s->orientation;
        member.position = s->orientation.translation;
        create_surface_object(region, e.id, k, origin, member, e);
    }
    scene_override = false;
    return true;
}

} // namespace

int surface_object_counter = 0;

void pte_create_scene_objects(Region* region, double x_t, double z_t)
{
    if (!region || !terrain_engine || !terrain_engine->current_planet) return;
    TerrainEngine& engine = *terrain_engine;
    int n = engine.scene_list_count;
    if (!pte_objects_dirty || n <= 0)
        n = engine.ScanScenes(engine.current_planet_index, x_t, z_t, 19200.0f, 0);
    pte_objects_dirty = 0;
    const double h = engine.current_planet->size * 256.0 * 800.0 * 0.5;
    for (int i = 0; i < n && i < scene_list_capacity; ++i) {
        const SceneListEntry& e = engine.scene_list[static_cast<std::size_t>(i)];
        if (!e.definition) continue;
        if (debug_log_is_open() && debug_level > 2) debug_printf("%s Height: %f\n", e.definition->name, e.height);
        const std::string name = std::string(e.definition->name) + ".3D";
        const int d = object_definition_index(name.c_str());
        if (d < object_definitions.count) {
            if (!group_find_by_model(name.c_str())) continue;
            WorldObject single;
            single.definition_index = static_cast<std::int16_t>(d);
            place_scene_template(single, e, h);
            create_surface_object(region, e.id, 0, single, single, e);
            continue;
        }
        if (!create_list_objects(region, e, h)) {
            const std::string text = std::string("PTE reference to unknown object: ") + e.definition->name;
            if (debug_log_is_open()) debug_printf("%s\n", text.c_str());
            // The scenes name an object the game cannot make: the game ends, and says it failed.
            data_load_fatal(text, 1);
        }
    }
}
