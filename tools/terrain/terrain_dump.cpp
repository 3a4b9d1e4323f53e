// terrain defs: the terrain engine's definition tables, one line per record.
#include "tools/terrain/terrain_dump.h"

#include "terrain/terrain_engine.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Turns the engine's definition tables and its scene list into text, one line per record, gathered
// in a string that the caller prints. terrain_definitions_dump runs four printers in a fixed
// order, from the shared tables through types and planets to the scenes, while terrain_scan_dump
// reads the scene list alone. The printers add their lines through appendf and take the engine as
// const. Nested records carry their parents' numbers in front, so treeset 2.0.1 is the second tree
// set of the first climate of type 2.
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...)
{
    // One call adds at most 4095 characters: vsnprintf cuts what goes beyond, so lists of open
    // length have to fit within this.
    char line[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

// Writes bytes as decimal numbers, such as 3,7,12. An empty list gives "-", so that the field
// never stands without a value.
std::string joined(const std::uint8_t* values, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i) s += (i ? "," : "") + std::to_string(values[i]);
    return s.empty() ? "-" : s;
}

// Covers a null pointer as well as an empty text, since null must not reach %s. The result is the
// argument itself or a literal, so nothing has to be freed.
const char* or_dash(const char* text)
{
    return text && *text ? text : "-";
}

void print_shared_tables(const TerrainEngine& e, std::string& out)
{
    // Slots without a name are skipped but the number printed is the real slot, so the numbers can
    // have gaps.
    for (int slot = 0; slot < 256; ++slot)
        if (e.texture_slots[static_cast<std::size_t>(slot)].name[0])
            appendf(out, "site %d %s\n", slot, e.texture_slots[static_cast<std::size_t>(slot)].name);
    // Keyframes, decals and craters are numbered by their place in the table, which is why the
    // counter starts again before each. The tree and flock kinds further down print the index they
    // store, in the order of their chain.
    int i = 0;
    for (const WeatherKeyframe& k : e.weather_keyframes)
        appendf(out, "keyframe %d %s level=%d sky=%d,%d,%d light=%d,%d,%d rain=%d snow=%d fog=%d,%d\n", i++, k.name,
                    k.level, k.sky_a, k.sky_b, k.sky_c, k.light_r, k.light_g, k.light_b, k.rain, k.snow, k.fog_a,
                    k.fog_b);
    i = 0;
    for (const DecalSystem& d : e.decal_systems) appendf(out, "decal %d %s\n", i++, d.name);
    i = 0;
    for (const CraterSystem& c : e.crater_systems) appendf(out, "crater %d %s\n", i++, c.name);
    for (const TreeKind* k = e.tree_kinds.tree_kinds_head; k; k = k->next)
        appendf(out, "treekind %d %s model=%s atlas=%d size=%.2f extra=%.2f\n", k->index, k->name, k->model_name,
                    k->atlas_cell, k->tree_size, k->extra_value);
    for (const FlockKind* k = e.flock_kinds.first; k; k = k->next)
        appendf(out, "flockkind %d %s model=%s type=%d speed=%.2f..%.2f turn=%.2f members=%d range=%d altitude=%d "
                    "values=%d,%d\n",
                    k->index, k->name, k->model_name, k->type, k->min_speed, k->max_speed, k->turn_factor, k->members,
                    k->range, k->altitude, k->value_a, k->value_b);
}

// Types, climates and the sets below them are numbered by position, unlike planets, which print a
// stored index.
void print_types(const TerrainEngine& e, std::string& out)
{
    int t = 0;
    for (const PlanetType& type : e.planet_types) {
        std::string textures;
        // Each texture becomes name/value_a/value_b/detail, so one named rock with values 3 and 0
        // and no detail reads rock/3/0/-.
        for (int k = 0; k < type.texture_count; ++k)
            textures += std::string(k ? "," : "") + type.texture_name[k] + "/" + std::to_string(type.texture_value_a[k]) +
                        "/" + std::to_string(type.texture_value_b[k]) + "/" + or_dash(type.texture_detail[k]);
        // The flag has_fog_table, not the text, decides whether the fog table's name is shown.
        appendf(out, "type %d %s gaseous=%d fogtable=%s clouds=%d cloudmap=%s cloud_value=%d cloud_speed=%.2f,%.2f "
                    "water=%d watermap=%s,%s transition=%s textures=%s climates=%d\n",
                    t, or_dash(type.name), type.gaseous, type.has_fog_table ? type.fog_table : "-", type.has_clouds,
                    or_dash(type.cloud_map), type.cloud_value, type.cloud_speed_u, type.cloud_speed_v, type.has_water,
                    or_dash(type.water_map), or_dash(type.water_map2), or_dash(type.transition_mask),
                    textures.empty() ? "-" : textures.c_str(), type.climate_count);
        for (int c = 0; c < type.climate_count; ++c) {
            const Climate& cl = type.climates[c];
            appendf(out, "climate %d.%d %s range=%d..%d texhgt=%s scale=%.2f cloud=%d base=%d water=%d tint=%d,%d,%d "
                        "weather=%d..%d\n",
                        t, c, or_dash(cl.name), cl.range_low, cl.range_high,
                        joined(cl.texture_heights, cl.texture_height_count).c_str(), cl.scale, cl.cloud, cl.base,
                        cl.water, cl.tint[0], cl.tint[1], cl.tint[2], cl.weather[0], cl.weather[1]);
            // Counts from 0 again for each climate, and once more before the flock sets, so
            // treeset 1.0.0 and flockset 1.0.0 can both appear.
            int s = 0;
            for (const TreeSet* set = cl.tree_sets; set; set = set->next, ++s) {
                std::string kinds;
                // Every pointer below tree_kind_count is followed without a test, so those entries
                // must be set; the same holds for the flock kinds.
                for (int k = 0; k < set->tree_kind_count; ++k)
                    kinds += std::string(k ? "," : "") + set->tree_kinds[k]->name;
                appendf(out, "treeset %d.%d.%d codes=%s kinds=%s density=%d\n", t, c, s,
                            joined(set->texture_codes, set->texture_code_count).c_str(),
                            kinds.empty() ? "-" : kinds.c_str(), set->density);
            }
            s = 0;
            for (const FlockSet* set = cl.flock_sets; set; set = set->next, ++s) {
                std::string kinds;
                for (int k = 0; k < set->flock_kind_count; ++k)
                    kinds += std::string(k ? "," : "") + set->flock_kinds[k]->name;
                appendf(out, "flockset %d.%d.%d kinds=%s\n", t, c, s, kinds.empty() ? "-" : kinds.c_str());
            }
        }
        ++t;
    }
}

// Uses the indexes stored in the records instead of counting, so the numbers stay those by which
// the engine's records know themselves even if a chain is in another order.
void print_planets(const TerrainEngine& e, std::string& out)
{
    for (const PlanetDef& p : e.planet_defs) {
        const int i = p.index;
        // A planet without a type prints "-" for it, and the global height map is named only when
        // its flag is set. The fog colour is padded to six hex digits: 255 prints as 0x0000FF.
        appendf(out, "planet %d %s type=%s size=%d gaseous=%d destroyed=%d day=%d clouds=%d fogcolor=0x%06X tint=%d,%d,%d "
                    "heightmap=%s negated=%d gheightmap=%s gnegated=%d fog=%d waterlevel=%d bitmap=%s sky=%s\n",
                    i, or_dash(p.name), p.type ? or_dash(p.type->name) : "-", p.size, p.gaseous, p.destroyed,
                    p.planet_day, p.clouds, p.fog_color, p.tint[0], p.tint[1], p.tint[2], or_dash(p.height_map),
                    p.height_map_negated, p.has_global_height_map ? or_dash(p.global_height_map) : "-",
                    p.global_height_map_negated, p.fog, p.water_level, or_dash(p.planet_bitmap), or_dash(p.sky_name));
        // name_a appears twice, as the record's name and again in names=, so that names= holds all
        // three together.
        for (const TerrainRegion* r = p.first_region; r; r = r->next)
            appendf(out, "region %d.%d %s columns=%d..%d rows=%d..%d names=%s/%s/%s\n", i, r->index, or_dash(r->name_a),
                        r->col_first, r->col_last, r->row_first, r->row_last, or_dash(r->name_a), or_dash(r->name_b),
                        or_dash(r->name_c));
        for (const Mzone* z = p.first_mzone; z; z = z->next) {
            // The region is printed by its index, with -1 for a zone that has none.
            appendf(out, "mzone %d.%d %s zone=%d,%d region=%d\n", i, z->index, or_dash(z->name), z->zone_x, z->zone_z,
                        z->region ? z->region->index : -1);
            // The path has three parts, planet, zone and placement. A placement whose scene
            // pointer is null still gets its line, with "-" as the name.
            for (const MzoneScene* s = z->first_scene; s; s = s->next)
                appendf(out, "placement %d.%d.%d %s x=%.2f z=%.2f labels=%s/%s\n", i, z->index, s->index,
                            s->scene ? s->scene->name : "-", s->x, s->z, or_dash(s->label_a), or_dash(s->label_b));
        }
    }
}

// Numbers both chains by position, since the records' own id is a separate field. Placed objects
// refer to their definition by name, so they can be looked up among the objectdef lines printed
// first.
void print_scene_defs(const TerrainEngine& e, std::string& out)
{
    int i = 0;
    for (const PteObjectDef* d = e.object_defs; d; d = d->next, ++i)
        appendf(out, "objectdef %d %s id=%d type=%d class=%d size=%d extents=%.2f,%.2f,%.2f,%.2f\n", i, d->name, d->id,
                    d->type, d->klass, d->size, d->extents[0], d->extents[1], d->extents[2], d->extents[3]);
    i = 0;
    for (const SceneDef* s = e.scene_defs; s; s = s->next, ++i) {
        // Each patch becomes dx/dz/texture/flatten, and commas part the patches: 1/-2/5/0,2/-2/5/0
        // is two of them.
        std::string patches;
        for (int k = 0; k < s->patch_count; ++k) {
            const ScenePatch& p = s->patches[k];
            patches += (k ? "," : "") + std::to_string(p.dx) + "/" + std::to_string(p.dz) + "/" +
                       std::to_string(p.texture) + "/" + std::to_string(p.flatten);
        }
        // The display name stands in quotes so that spaces in it do not run into the next field;
        // an empty one shows as "" and not as a dash.
        appendf(out, "scenedef %d %s id=%d flags=%d not_base=%d uses=%d dname=\"%s\" start=%.2f,%.2f,%.2f,%.2f,%.2f,%.2f "
                    "extents=%.2f,%.2f,%.2f,%.2f patches=%s\n",
                    i, s->name, s->id, s->flags, s->not_base, s->use_count, s->display_name, s->start[0], s->start[1],
                    s->start[2], s->start[3], s->start[4], s->start[5], s->extents[0], s->extents[1], s->extents[2],
                    s->extents[3], patches.empty() ? "-" : patches.c_str());
        // The angles go out in the order y, z, x, as in terrain_scan_dump, so the two outputs can
        // be compared field by field. The first number is the scene's position i, not its id.
        for (const SceneObjectPlacement* o = s->objects; o; o = o->next)
            appendf(out, "object %d.%d %s x=%.2f y=%.2f z=%.2f angles=%.2f,%.2f,%.2f flatten=%d texture=%d\n", i, o->index,
                        o->definition ? o->definition->name : "-", o->x, o->y, o->z, o->angle_y, o->angle_z,
                        o->angle_x, o->flatten, o->texture);
    }
}

} // namespace

std::string terrain_definitions_dump(const TerrainEngine& e)
{
    std::string out;
    print_shared_tables(e, out);
    print_types(e, out);
    print_planets(e, out);
    print_scene_defs(e, out);
    return out;
}

std::string terrain_scan_dump(const TerrainEngine& e, int count)
{
    std::string out;
    appendf(out, "count %d\n", count);
    // The count line shows the scan's number unchanged, but the entries stop at
    // scene_list_capacity, so a count five above it prints five fewer entries than it says. A
    // count of zero or less prints no entries.
    for (int k = 0; k < count && k < scene_list_capacity; ++k) {
        const SceneListEntry& s = e.scene_list[static_cast<std::size_t>(k)];
        appendf(out, "entry %d id=%d %s x=%.2f z=%.2f height=%.2f angles=%.2f,%.2f,%.2f\n", k, s.id,
                s.definition ? s.definition->name : "-", s.x, s.z, s.height, s.angle_y, s.angle_z, s.angle_x);
    }
    return out;
}
