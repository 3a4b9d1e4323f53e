/*
 * Reads the object kinds and scene layouts into linked lists, then uses them to put scenes on the
 * terrain. Object kinds have to be loaded before scenes, because each scene object keeps a pointer
 * to its kind, and reloading the kinds means reloading the scenes too. ScanScenes walks a planet's
 * zones, their placed scenes and those scenes' objects, and either fills the scene list or passes
 * each object to MarkSceneCells, which alters the terrain cells under it. The storage vectors own
 * the definitions; the next pointers only give the order.
 */
#include "terrain/scene_defs.h"

#include "core/debug_log.h"
#include "terrain/definition_reader.h"
#include "terrain/terrain_engine.h"

#include <optional>
#include <cstring>

// The start points are the scene's objects; the start array plays no part.
int SceneDef::StartPointCount() const
{
    int n = 0;
    for (const SceneObjectPlacement* p = objects; p; p = p->next) ++n;
    return n;
}

SceneObjectPlacement* SceneDef::StartPointAt(int i) const
{
    // A negative index gives null, and so does one past the end, where the walk runs out of
    // objects.
    if (i < 0) return nullptr;
    SceneObjectPlacement* p = objects;
    while (p && i-- > 0) p = p->next;
    return p;
}

void TerrainEngine::LoadObjectDefs()
{
    const std::string text = terrain_read_required(*this, "pteObjects.ini");
    // Clearing first makes a reload replace the list instead of appending to freed entries.
    FreeObjectDefs();
    DefinitionStream stream{text};
    PteObjectDef* last = nullptr;
    while (SeekDefinitionSection("[object]", stream) > 0) {
        // Reset for each block, while last lives on to link across blocks. A second name line
        // within a block starts another definition, and the following keys fill that one.
        PteObjectDef* def = nullptr; // keys before the block's name have nothing to fill
        read_definition_block(stream, "[endobject]", [&](int) {
            const DefinitionTokens& t = definition_tokens;
            if (definition_key_is("name")) {
                object_def_storage.push_back(std::make_unique<PteObjectDef>());
                def = object_def_storage.back().get();
                copy_definition_name(def->name, sizeof def->name, t[1], "Object name");
                (last ? last->next : object_defs) = def;
                last = def;
            } else if (!def) {
                debug_printf("pteObjects.ini: %s before the object's name ignored\n", t[0]);
            } else if (definition_key_is("id")) {
                def->id = t.Int(1);
            } else if (definition_key_is("class")) {
                def->klass = static_cast<std::uint8_t>(t.Int(1));
            } else if (definition_key_is("type")) {
                def->type = static_cast<std::uint8_t>(t.Int(1));
            } else if (definition_key_is("size")) {
                def->size = t.Int(1);
            } else if (definition_key_is("extents")) {
                for (int k = 0; k < 4; ++k) def->extents[k] = t.Real(1 + k);
            }
        });
    }
}

void TerrainEngine::LoadSceneDefs()
{
    const std::string text = terrain_read_required(*this, "pteScene.ini");
    FreeSceneDefs();
    DefinitionStream stream{text};
    SceneDef* last = nullptr;
    int block = 0;
    while (SeekDefinitionSection("[scene]", stream) > 0) {
        SceneDef* scene = nullptr; // keys before the block's name have nothing to fill
        read_definition_block(stream, "[endscene]", [&](int n) {
            const DefinitionTokens& t = definition_tokens;
            if (definition_key_is("name")) {
                scene_def_storage.push_back(std::make_unique<SceneDef>());
                scene = scene_def_storage.back().get();
                copy_definition_name(scene->name, sizeof scene->name, t[1], "Scene name");
                // Case matters, and the text may stand anywhere in the name.
                scene->not_base = std::strstr(scene->name, "base_") ? 0 : 1;
                // The default id is the block's position in the file, so the third block gets 2; a
                // later id line replaces it.
                scene->id = block;
                (last ? last->next : scene_defs) = scene;
                last = scene;
            } else if (!scene) {
                debug_printf("pteScene.ini: %s before the scene's name ignored\n", t[0]);
            } else if (definition_key_is("dname")) {
                std::string words;
                // Joins all words after the key; each brings a space in front, so the joined text
                // begins with one.
                for (int k = 1; k < n; ++k) words += std::string(" ") + t[k];
                copy_definition_name(scene->display_name, sizeof scene->display_name, words.c_str(), "Scene dname");
            } else if (definition_key_is("id")) {
                scene->id = t.Int(1);
            } else if (definition_key_is("flags")) {
                scene->flags = t.Int(1);
            } else if (definition_key_is("start")) {
                for (int k = 0; k < 6; ++k) scene->start[k] = t.Real(1 + k);
            } else if (definition_key_is("extents")) {
                // The file gives x min, z min, x max, z max, while the array holds z before x,
                // hence the crossed indices.
                scene->extents[1] = t.Real(1);
                scene->extents[0] = t.Real(2);
                scene->extents[3] = t.Real(3);
                scene->extents[2] = t.Real(4);
            } else if (definition_key_is("object")) {
                // An unknown name yields the first object kind, so null means that no kinds are
                // loaded at all.
                PteObjectDef* def = FindObjectDef(t[1]);
                if (!def) {
                    debug_printf("pteScene.ini: object %s of scene %s has no object kinds\n", t[1], scene->name);
                    return;
                }
                // Each placement is allocated separately, so the list pointers stay valid when the
                // vector grows.
                scene->object_storage.push_back(std::make_unique<SceneObjectPlacement>());
                SceneObjectPlacement* p = scene->object_storage.back().get();
                p->x = t.Real(2);
                p->y = t.Real(3);
                p->z = t.Real(4);
                p->angle_y = t.Real(5);
                p->angle_z = t.Real(6);
                p->angle_x = t.Real(7);
                // n counts the key as well, so flatten and texture are optional ninth and tenth
                // words that default to 0.
                p->flatten = n > 8 ? t.Int(8) : 0;
                p->texture = n > 9 ? t.Int(9) : 0;
                // Numbers the objects from 0 in file order; the number becomes the lowest part of
                // the scene-list id.
                p->index = scene->last_object ? scene->last_object->index + 1 : 0;
                p->definition = def;
                (scene->last_object ? scene->last_object->next : scene->objects) = p;
                scene->last_object = p;
            } else if (definition_key_is("texture")) {
                if (scene->patch_count >= scene_patch_limit) {
                    debug_printf("pteScene.ini: scene %s has more than %d patches\n", scene->name, scene_patch_limit);
                    return;
                }
                ScenePatch& patch = scene->patches[scene->patch_count++];
                patch.dx = static_cast<std::int8_t>(t.Int(1));
                patch.dz = static_cast<std::int8_t>(t.Int(2));
                patch.texture = t.Int(3);
                // Any value other than 1 means no flattening.
                patch.flatten = t.Int(4) == 1 ? 1 : 0;
            }
        });
        ++block;
    }
    scene_def_count = block;
}

PteObjectDef* TerrainEngine::FindObjectDef(const char* name) const
{
    for (PteObjectDef* d = object_defs; d; d = d->next)
        if (std::strcmp(d->name, name) == 0) return d;
    // A name without a match falls back to the first kind, unlike FindSceneDef, which returns
    // null.
    return object_defs;
}

SceneDef* TerrainEngine::FindSceneDef(const char* name) const
{
    for (SceneDef* s = scene_defs; s; s = s->next)
        if (std::strcmp(s->name, name) == 0) return s;
    return nullptr;
}

void TerrainEngine::FreeObjectDefs()
{
    // Scene objects and scene-list entries hold pointers to these kinds and must not be used after
    // this until they are rebuilt.
    object_defs = nullptr;
    object_def_storage.clear();
}

void TerrainEngine::FreeSceneDefs()
{
    scene_defs = nullptr;
    scene_def_storage.clear();
    scene_def_count = 0;
}

namespace {

// Within the square's span along one axis: the lower end excluded, the upper end included.
bool in_span(double v, double low, double high)
{
    // Leaving out one end gives a value on a shared border to a single square: 204800 belongs to
    // zone 0, not to zone 1.
    return v > low && v <= high;
}

} // namespace

// Mode 1 marks terrain cells and returns -1; any other mode rebuilds the scene list and returns
// its length, or -1 rather than 0 when nothing was found.
int TerrainEngine::ScanScenes(int planet, double x, double z, float radius, int mode)
{
    const bool mark = mode == 1;
    // Half a zone's width, so a point at a zone's centre covers exactly that zone.
    if (mark) radius = 102400.0f;
    bool found = false;
    // Emptied before the planet check, so a bad planet number leaves no old entries behind.
    if (!mark) scene_list_count = 0;
    if (planet < 0 || planet >= static_cast<int>(planet_defs.size())) return -1;
    const double x0 = x - radius, x1 = x + radius, z0 = z - radius, z1 = z + radius;
    bool full_logged = false;
    for (const Mzone* zone = planet_defs[static_cast<std::size_t>(planet)].first_mzone; zone; zone = zone->next) {
        const double zx0 = zone->zone_x * 204800.0, zx1 = zx0 + 204800.0;
        const double zz0 = zone->zone_z * 204800.0, zz1 = zz0 + 204800.0;
        // Looks only for an edge of the square inside the zone, which is enough while the radius
        // is at most 102400; a wider square could enclose a zone with both edges outside it.
        const bool overlap_x = in_span(x0, zx0, zx1) || in_span(x1, zx0, zx1);
        const bool overlap_z = in_span(z0, zz0, zz1) || in_span(z1, zz0, zz1);
        if (!overlap_x || !overlap_z) continue;
        for (const MzoneScene* placement = zone->first_scene; placement; placement = placement->next) {
            // The scene's origin must lie in the square as well as the object, so an object close
            // by is passed over when its scene's origin is outside.
            if (!in_span(placement->x, x0, x1) || !in_span(placement->z, z0, z1)) continue;
            const SceneDef* scene = placement->scene;
            if (!scene) continue;
            for (SceneObjectPlacement* object = scene->objects; object; object = object->next) {
                const double ox = placement->x + object->x, oz = placement->z + object->z;
                if (!in_span(ox, x0, x1) || !in_span(oz, z0, z1) || placement->index == -1) continue;
                if (mark) {
                    // A zone is 256 cells of 800 units across; an object 2000 units in falls in
                    // cell 2.
                    MarkSceneCells(*scene, *object, static_cast<int>((ox - zone->zone_x * 204800.0) / 800.0),
                                   static_cast<int>((oz - zone->zone_z * 204800.0) / 800.0));
                    continue;
                }
                found = true;
                if (scene_list_count >= scene_list_capacity) {
                    if (!full_logged) debug_printf("Scene list full: %d objects listed\n", scene_list_capacity);
                    full_logged = true;
                    continue;
                }
                SceneListEntry& e = scene_list[static_cast<std::size_t>(scene_list_count)];
                e.definition = object->definition;
                e.x = ox;
                e.z = oz;
                e.angle_y = object->angle_y + scene->start[3];
                e.angle_z = object->angle_z + scene->start[4];
                e.angle_x = object->angle_x + scene->start[5];
                // Planet 2, zone 3, placement 4, object 5 gives 4194304 + 49152 + 512 + 5 =
                // 4243973. The parts stay separate only while zone, placement and object numbers
                // are below 128.
                e.id = planet * (1 << 21) + zone->index * (1 << 14) + placement->index * (1 << 7) + object->index;
                e.spare = 0;
                e.region = zone->region;
                // The object is shared by every placement of its scene, so the slot is that of the
                // last one listed, and a scan that does not list it leaves the old value.
                object->list_slot = scene_list_count;
                // Objects stand at sea level over water unless their scene lets them go below.
                double h = HeightAtWorld(ox, oz);
                if (scene->flags != 1 && h < 0.0) h = 0.0;
                e.height = h + object->y;
                ++scene_list_count;
            }
        }
    }
    if (mark) return -1;
    return found ? scene_list_count : -1;
}

void TerrainEngine::MarkSceneCells(const SceneDef& scene, const SceneObjectPlacement& object, int i, int j)
{
    constexpr std::uint32_t site_colour = 0xff111111u;
    // One height shared by the object's whole site, fixed by whichever step sets it first, so that
    // all flattened patches end up level with each other.
    std::optional<float> level;
    // An object outside its zone's cells marks only the cells of its patches that lie within.
    const bool own_cell = i >= 0 && i <= 255 && j >= 0 && j <= 255;
    if (own_cell) {
        TerrainCell& cell = CellAt(i, j);
        // Only ground at or below sea level is raised to 0; higher ground keeps its height and
        // leaves the level open for the patches.
        if (scene.flags != 1 && object.flatten == 1 && !(cell.height > 0.0f)) {
            cell.height = 0.0f;
            level = 0.0f;
        }
        if (object.texture != 0) {
            cell.texture = object.texture;
            cell.tile = 20;
            terrain_colour_map[static_cast<std::size_t>(j * 256 + i)] = site_colour;
        }
    }
    for (int k = 0; k < scene.patch_count && k < scene_patch_limit; ++k) {
        const ScenePatch& patch = scene.patches[k];
        // dz is subtracted, so a positive dz moves the patch towards lower j.
        const int pi = i + patch.dx, pj = j - patch.dz;
        if (pi < 0 || pi > 255 || pj < 0 || pj > 255) continue;
        TerrainCell& cell = CellAt(pi, pj);
        cell.texture = patch.texture;
        cell.tile = 20;
        terrain_colour_map[static_cast<std::size_t>(pj * 256 + pi)] = site_colour;
        if (patch.flatten != 1) continue;
        cell.flattened = 1;
        // Without a level so far, the first flattening patch supplies its own cell's height.
        if (!level) level = cell.height;
        // Levels a block of 4 by 4 cells: a patch at cell (10, 20) sets 9..12 by 19..22.
        for (int a = pi - 1; a <= pi + 2; ++a)
            for (int b = pj - 1; b <= pj + 2; ++b) CellAt(a, b).height = *level;
    }
}
