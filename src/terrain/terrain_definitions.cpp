// "ptetypes.ini" and "ptedefs.ini": the planet types and shared tables, and the planets.
#include "core/debug_log.h"
#include "terrain/definition_reader.h"
#include "terrain/terrain_engine.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Every section with this header, each read up to its end word.
template <typename Line>
void read_sections(DefinitionStream& stream, const char* header, const char* end_word, Line line)
{
    // Starting from the top each time lets the sections of different kinds stand in any order in
    // the file.
    stream.Rewind();
    while (SeekDefinitionSection(header, stream) > 0) read_definition_block(stream, end_word, line);
}

// Leaves the stream past the last match, so a caller must rewind before it reads the sections it
// has counted.
int count_sections(DefinitionStream& stream, const char* header)
{
    stream.Rewind();
    int n = 0;
    while (SeekDefinitionSection(header, stream) > 0) ++n;
    return n;
}

std::string upper(const char* text)
{
    std::string s(text);
    // std::toupper is undefined for negative values, which a plain char above 127 can be, hence
    // the cast to unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Keeps the low eight bits and does not clamp: 256 becomes 0 and -1 becomes 255.
std::uint8_t byte_of(int v)
{
    return static_cast<std::uint8_t>(v & 0xff);
}

// The values 1..n-1 of the line as at most `limit` entries, with a debug-log line for the rest.
int limited(int values, int limit, const char* what)
{
    // Callers pass the word count less the key word, so the result can bound both the loop over
    // the line and the fixed array it fills.
    if (values <= limit) return values;
    debug_printf("%s: %d values, the first %d kept\n", what, values, limit);
    return limit;
}

// "name" or "-name": the name, and 1 when it was negated.
std::int32_t height_map_name(char* field, std::size_t size, const char* text)
{
    // Only the first character is looked at: "-hills" stores "hills" and returns 1, while "hills"
    // is stored as it is and returns 0.
    const bool negated = text[0] == '-';
    copy_definition_name(field, size, negated ? text + 1 : text, "Height map");
    return negated ? 1 : 0;
}

} // namespace

// The order of the steps matters. Tree and flock kinds are read before the planet types, whose
// sets look them up by name, and the planet types before the planets, which keep pointers to them.
// Scene definitions must be loaded before this runs, because the planets' scene lines look them
// up. Calling it again replaces planets and types, so pointers held from an earlier load are no
// longer valid.
void TerrainEngine::LoadDefinitions()
{
    const std::string types_text = terrain_read_required(*this, "ptetypes.ini");
    DefinitionStream stream{types_text};
    // One token table serves the outer and the nested blocks alike, so t shows whichever line is
    // being handled. A value needed after a nested block has been read must be copied out first.
    const DefinitionTokens& t = definition_tokens;

    site_texture_count = 0;
    read_sections(stream, "[sitetextures]", "[endsitetextures]", [&](int) {
        const int slot = t.Int(0);
        // The slot comes straight from the file and indexes a fixed table, so it is checked before
        // use. The count below goes up for each accepted line, so a slot named twice counts twice.
        if (slot < 0 || slot > 255) {
            debug_printf("ptetypes.ini: site texture %s in slot %d outside 0..255 ignored\n", t[1], slot);
            return;
        }
        copy_definition_name(texture_slots[static_cast<std::size_t>(slot)].name, 16, t[1], "Site texture");
        ++site_texture_count;
    });

    // The table takes as many keyframes as this file gives.
    weather_keyframes.clear();
    read_sections(stream, "[weathersystem]", "[endweathersystem]", [&](int) {
        // The reference lasts only for this line: the next emplace_back may move the whole table.
        WeatherKeyframe& k = weather_keyframes.emplace_back();
        copy_definition_name(k.name, sizeof k.name, t[0], "Weather keyframe");
        k.level = byte_of(t.Int(1));
        k.sky_a = byte_of(t.Int(2));
        k.sky_b = byte_of(t.Int(3));
        k.light_r = byte_of(t.Int(4));
        k.light_g = byte_of(t.Int(5));
        k.light_b = byte_of(t.Int(6));
        k.rain = byte_of(t.Int(7));
        k.snow = byte_of(t.Int(8));
        k.sky_c = byte_of(t.Int(9));
        k.fog_a = t.Int(10);
        k.fog_b = t.Int(11);
    });

    decal_systems.clear();
    read_sections(stream, "[decalsystem]", "[enddecalsystem]", [&](int) {
        // Lines over the limit are still read and logged, so the reader reaches the end word and
        // the sections after it are found as usual.
        if (decal_systems.size() >= static_cast<std::size_t>(decal_system_limit)) {
            debug_printf("ptetypes.ini: decal system %s beyond %d ignored\n", t[0], decal_system_limit);
            return;
        }
        DecalSystem& d = decal_systems.emplace_back();
        copy_definition_name(d.name, sizeof d.name, t[0], "Decal system");
    });

    crater_systems.clear();
    read_sections(stream, "[cratersystem]", "[endcratersystem]", [&](int) {
        if (crater_systems.size() >= static_cast<std::size_t>(crater_system_limit)) {
            debug_printf("ptetypes.ini: crater system %s beyond %d ignored\n", t[0], crater_system_limit);
            return;
        }
        CraterSystem& c = crater_systems.emplace_back();
        copy_definition_name(c.name, sizeof c.name, t[0], "Crater system");
    });

    // These kinds must exist before the planet types are read, because a "trees" line below finds
    // them by name and stores pointers to them.
    read_sections(stream, "[treelist]", "[endtreelist]",
                  [&](int) { tree_kinds.Add(t[0], t[1], t.Int(2), t.Real(3), t.Real(4)); });

    read_sections(stream, "[flocklist]", "[endflocklist]", [&](int) {
        // Words 6 to 10 of the line go over as one array, after the two names, the integer and the
        // three reals that come before them.
        const std::int32_t values[5] = {t.Int(6), t.Int(7), t.Int(8), t.Int(9), t.Int(10)};
        flock_kinds.Add(t[0], t[1], t.Int(2), t.Real(3), t.Real(4), t.Real(5), values);
    });

    // Planets point into planet_types, so once the types are dropped the old planets' type
    // pointers must not be followed; the planets are rebuilt further down.
    FreePlanetTypes();
    // The table gets its full size in one go. Growing it while reading would move the elements and
    // break the reference held in the loop.
    planet_types.resize(static_cast<std::size_t>(count_sections(stream, "[planettype]")));
    std::size_t type_number = 0;
    stream.Rewind();
    // The second test keeps the index inside the table sized by the count above.
    while (SeekDefinitionSection("[planettype]", stream) > 0 && type_number < planet_types.size()) {
        PlanetType& type = planet_types[type_number++];
        type.climate_count = type.texture_count = 0;
        type.has_water = type.has_clouds = 0;
        read_definition_block(stream, "[endplanettype]", [&](int n) {
            if (definition_key_is("type")) {
                // Stored in upper case because FindPlanetType raises the name it is given to upper
                // case and then compares exactly.
                copy_definition_name(type.name, sizeof type.name, upper(t[1]).c_str(), "Planet type");
                type.gaseous = std::strcmp(type.name, "GASEOUS") == 0 ? 1 : 0;
            } else if (definition_key_is("fogtable")) {
                copy_definition_name(type.fog_table, sizeof type.fog_table, t[1], "Fog table");
                // The has_ flags are set by the line being there, not by its values, so a type
                // without the line keeps 0.
                type.has_fog_table = 1;
            } else if (definition_key_is("watermap")) {
                copy_definition_name(type.water_map, sizeof type.water_map, t[1], "Water map");
                copy_definition_name(type.water_map2, sizeof type.water_map2, t[2], "Water map");
                type.has_water = 1;
            } else if (definition_key_is("cloudmap")) {
                copy_definition_name(type.cloud_map, sizeof type.cloud_map, t[1], "Cloud map");
                type.cloud_value = t.Int(2);
                type.cloud_speed_u = t.Real(3);
                type.cloud_speed_v = t.Real(4);
                type.has_clouds = 1;
            } else if (definition_key_is("transitionmask")) {
                copy_definition_name(type.transition_mask, sizeof type.transition_mask, t[1], "Transition mask");
            } else if (definition_key_is("[textures]")) {
                // The count restarts here, so a second [textures] block in one type replaces the
                // first and does not add to it.
                type.texture_count = 0;
                read_definition_block(stream, "[endtextures]", [&](int) {
                    if (type.texture_count >= planet_type_texture_limit) {
                        debug_printf("ptetypes.ini: type %s texture %s beyond %d ignored\n", type.name, t[0],
                                     planet_type_texture_limit);
                        return;
                    }
                    const int i = type.texture_count++;
                    copy_definition_name(type.texture_name[i], 16, t[0], "Texture");
                    // Both name tables take the same word of the line; the detail texture comes
                    // from the fourth word.
                    copy_definition_name(type.texture_name2[i], 16, t[0], "Texture");
                    type.texture_value_a[i] = t.Int(1);
                    type.texture_value_b[i] = t.Int(2);
                    copy_definition_name(type.texture_detail[i], 16, t[3], "Detail texture");
                });
            } else if (definition_key_is("[climate]")) {
                // A climate over the limit is read into this throwaway object. Its lines have to
                // be consumed by a block of their own, otherwise keys such as "[treeset]" would be
                // met by the type's reader.
                Climate spare;
                const bool room = type.climate_count < planet_type_climate_limit;
                if (!room) debug_printf("ptetypes.ini: type %s climate beyond %d ignored\n", type.name,
                                        planet_type_climate_limit);
                Climate& c = room ? type.climates[type.climate_count] : spare;
                read_definition_block(stream, "[endclimate]", [&](int m) {
                    if (definition_key_is("name")) {
                        copy_definition_name(c.name, sizeof c.name, t[1], "Climate");
                    } else if (definition_key_is("range")) {
                        c.range_low = byte_of(t.Int(1));
                        c.range_high = byte_of(t.Int(2));
                    } else if (definition_key_is("scale")) {
                        c.scale = t.Real(1);
                    } else if (definition_key_is("cloud")) {
                        c.cloud = t.Int(1);
                    } else if (definition_key_is("base")) {
                        c.base = byte_of(t.Int(1));
                    } else if (definition_key_is("water")) {
                        c.water = byte_of(t.Int(1));
                    } else if (definition_key_is("tint")) {
                        for (int k = 0; k < 3; ++k) c.tint[k] = byte_of(t.Int(1 + k));
                    } else if (definition_key_is("texhgt")) {
                        // The key word is counted in m, so "texhgt 10 20 30" has m = 4 and stores
                        // three heights, in entries 0 to 2.
                        const int count = limited(m - 1, 16, "texhgt");
                        for (int k = 0; k < count; ++k) c.texture_heights[k] = byte_of(t.Int(1 + k));
                        c.texture_height_count = count;
                    } else if (definition_key_is("weather")) {
                        c.weather[0] = byte_of(t.Int(1));
                        c.weather[1] = byte_of(t.Int(2));
                    } else if (definition_key_is("[treeset]")) {
                        // Each [treeset] block makes a new set on this climate, so several blocks
                        // add up; inside one block a repeated key overwrites the earlier line.
                        TreeSet* set = TreeKindStore::Append(c.tree_sets, c.tree_set_storage);
                        read_definition_block(stream, "[endtreeset]", [&](int k) {
                            if (definition_key_is("texture")) {
                                const int count = limited(k - 1, 16, "treeset texture");
                                for (int i = 0; i < count; ++i) set->texture_codes[i] = byte_of(t.Int(1 + i));
                                set->texture_code_count = static_cast<std::uint8_t>(count);
                            } else if (definition_key_is("density")) {
                                set->density = t.Int(1);
                            } else if (definition_key_is("trees")) {
                                const int count = limited(k - 1, 16, "treeset trees");
                                // Kinds are packed as they are found. With three names of which
                                // the second is unknown, the first and third land in entries 0 and
                                // 1 and the count is 2, so no entry below the count is null.
                                set->tree_kind_count = 0;
                                for (int i = 0; i < count; ++i) {
                                    TreeKind* kind = tree_kinds.Find(t[1 + i]);
                                    if (!kind) {
                                        debug_printf("ptetypes.ini: no tree kinds for %s\n", t[1 + i]);
                                        continue;
                                    }
                                    set->tree_kinds[set->tree_kind_count++] = kind;
                                }
                            }
                        });
                    } else if (definition_key_is("[flockset]")) {
                        FlockSet* set = FlockKindStore::NewSet(c.flock_sets, c.flock_set_storage);
                        read_definition_block(stream, "[endflockset]", [&](int k) {
                            if (!definition_key_is("flocks")) return;
                            const int count = limited(k - 1, flock_set_kind_limit, "flockset flocks");
                            // Works as for the trees: a repeated line starts over, and unknown
                            // names are logged and leave no gap.
                            set->flock_kind_count = 0;
                            for (int i = 0; i < count; ++i) {
                                FlockKind* kind = flock_kinds.Find(t[1 + i]);
                                if (!kind) {
                                    debug_printf("ptetypes.ini: no flock kinds for %s\n", t[1 + i]);
                                    continue;
                                }
                                set->flock_kinds[set->flock_kind_count++] = kind;
                            }
                        });
                    }
                });
                // Raised only after the whole block is read, since until then the count is the
                // index of the climate being filled. A climate read into the spare does not count.
                if (room) ++type.climate_count;
            }
            (void)n;
        });
    }

    const std::string defs_text = terrain_read_required(*this, "ptedefs.ini");
    DefinitionStream defs{defs_text};
    // The old planets go before the new table is sized, and current_planet is cleared with them
    // because it points into that table.
    FreePlanetDefs();
    // Sized once, as for the types: PlanetDef pointers handed out by FindPlanetDef stay good until
    // the planets are next freed or loaded.
    planet_defs.resize(static_cast<std::size_t>(count_sections(defs, "[planet]")));
    std::size_t planet_number = 0;
    defs.Rewind();
    while (SeekDefinitionSection("[planet]", defs) > 0 && planet_number < planet_defs.size()) {
        PlanetDef& p = planet_defs[planet_number];
        // The index equals the planet's position in planet_defs, in file order.
        p.index = static_cast<std::int32_t>(planet_number++);
        read_definition_block(defs, "[endplanet]", [&](int) {
            if (definition_key_is("name")) {
                copy_definition_name(p.name, sizeof p.name, t[1], "Planet name");
            } else if (definition_key_is("type")) {
                const std::string name = upper(t[1]);
                // The type is matched as part of the text, and a name that fits none gets the
                // first type, so p.type is null only when the file gave no types.
                p.type = FindPlanetType(name.c_str());
                // The name has already been raised to upper case, so the comparison with the
                // lower-case word has to ignore case.
                p.destroyed = strcasecmp(name.c_str(), "destroyed") == 0 ? 1 : 0;
                // This word is taken as written: only an upper-case GASEOUS sets the flag.
                if (std::strcmp(t[2], "GASEOUS") == 0) p.gaseous = 1;
            } else if (definition_key_is("size")) {
                // Rounds down to a multiple of four: 1023 becomes 1020, and 1024 stays.
                p.size = t.Int(1) & ~3;
            } else if (definition_key_is("fog")) {
                p.fog = t.Int(1);
            } else if (definition_key_is("fogcolor")) {
                // Packs three numbers as one colour: 1 2 3 gives 65536 + 512 + 3, or 0x010203. The
                // parts are not cut to bytes as the tint is, so each must lie in 0..255 or it
                // spills into its neighbour.
                p.fog_color = static_cast<std::uint32_t>(t.Int(1) * 65536 + t.Int(2) * 256 + t.Int(3));
            } else if (definition_key_is("clouds")) {
                p.clouds = t.Int(1) != 0 ? 1 : 0;
            } else if (definition_key_is("tintcolor")) {
                for (int k = 0; k < 3; ++k) p.tint[k] = byte_of(t.Int(1 + k));
            } else if (definition_key_is("planetbitmap")) {
                copy_definition_name(p.planet_bitmap, sizeof p.planet_bitmap, t[1], "Planet bitmap");
            } else if (definition_key_is("waterlevel")) {
                p.water_level = t.Int(1);
            } else if (definition_key_is("heightmap")) {
                p.height_map_negated = height_map_name(p.height_map, sizeof p.height_map, t[1]);
            } else if (definition_key_is("gheightmap")) {
                p.has_global_height_map = 1;
                p.global_height_map_negated = height_map_name(p.global_height_map, sizeof p.global_height_map, t[1]);
            } else if (definition_key_is("planetday")) {
                // The day length divides the day clock: a day of no minutes keeps the one it has.
                if (t.Int(1) > 0)
                    p.planet_day = t.Int(1);
                else
                    debug_printf("ptedefs.ini: planet %s day of %s minutes ignored\n", p.name, t[1]);
            } else if (definition_key_is("gasmap")) {
                copy_definition_name(p.sky_name, sizeof p.sky_name, t[1], "Gas map");
            } else if (definition_key_is("[region]")) {
                // The planet's storage owns the region, and the list through first_region and next
                // only links it, in file order. The unique_ptr keeps its address fixed while the
                // storage grows.
                p.region_storage.push_back(std::make_unique<TerrainRegion>());
                TerrainRegion* r = p.region_storage.back().get();
                r->col_first = t.Int(1);
                r->row_first = t.Int(2);
                r->col_last = t.Int(3);
                r->row_last = t.Int(4);
                copy_definition_name(r->name_a, sizeof r->name_a, t[5], "Region name");
                copy_definition_name(r->name_b, sizeof r->name_b, t[6], "Region name");
                copy_definition_name(r->name_c, sizeof r->name_c, t[7], "Region name");
                r->index = p.last_region ? p.last_region->index + 1 : 0;
                (p.last_region ? p.last_region->next : p.first_region) = r;
                p.last_region = r;
            } else if (definition_key_is("[mzone]")) {
                p.mzone_storage.push_back(std::make_unique<Mzone>());
                Mzone* z = p.mzone_storage.back().get();
                copy_definition_name(z->name, sizeof z->name, t[1], "Zone name");
                z->zone_x = t.Int(2);
                z->zone_z = t.Int(3);
                // A zone belongs to the last region read before it, so the order of lines in the
                // file matters; a zone ahead of any region gets null.
                z->region = p.last_region;
                z->index = p.last_mzone ? p.last_mzone->index + 1 : 0;
                (p.last_mzone ? p.last_mzone->next : p.first_mzone) = z;
                p.last_mzone = z;
            } else if (definition_key_is("[scene]")) {
                SceneDef* scene = FindSceneDef(t[1]);
                Mzone* z = p.last_mzone;
                // A scene hangs on the last zone read, so one that comes before any [mzone] line
                // has nowhere to go and is dropped, as is one with an unknown name.
                if (!scene || !z) {
                    debug_printf("ptedefs.ini: planet %s scene %s %s ignored\n", p.name, t[1],
                                 scene ? "before any mzone" : "unknown");
                    return;
                }
                p.scene_storage.push_back(std::make_unique<MzoneScene>());
                MzoneScene* s = p.scene_storage.back().get();
                // The file gives the position inside the zone, and a zone is 204800 units wide,
                // which is 256 cells of 800. A scene at 1000 in zone 2 lands at 410600.
                s->x = std::strtod(t[2], nullptr) + z->zone_x * 204800.0;
                s->z = std::strtod(t[3], nullptr) + z->zone_z * 204800.0;
                copy_definition_name(s->label_a, sizeof s->label_a, t[4], "Scene label");
                copy_definition_name(s->label_b, sizeof s->label_b, t[5], "Scene label");
                s->scene = scene;
                // Numbering starts at 0 in each zone, although the planet's storage holds the
                // scenes of all its zones together.
                s->index = z->last_scene ? z->last_scene->index + 1 : 0;
                (z->last_scene ? z->last_scene->next : z->first_scene) = s;
                z->last_scene = s;
                // Counts placements, so a scene placed twice is counted twice; ignored lines have
                // returned before this point.
                ++scene->use_count;
            }
        });
    }
    current_planet = nullptr;
}

// Looks for the type's name inside the given text, not the other way round, and the first hit in
// file order wins. A type with a short name that is part of a longer one will take its planets if
// it stands earlier. An empty type name matches every text. With no match the first type is
// returned, so null means an empty table.
PlanetType* TerrainEngine::FindPlanetType(const char* name)
{
    const std::string text = upper(name);
    for (PlanetType& type : planet_types)
        if (std::strstr(text.c_str(), type.name)) return &type;
    return planet_types.empty() ? nullptr : &planet_types.front();
}

// Matches like FindPlanetType but minds case, since neither name is raised. "Rock 2" finds a
// planet called "Rock" if that one comes first in the file. The fallback to the first planet means
// that a non-null result does not prove the name was known. The name must not be null.
PlanetDef* TerrainEngine::FindPlanetDef(const char* name)
{
    for (PlanetDef& def : planet_defs)
        if (std::strstr(name, def.name)) return &def;
    return planet_defs.empty() ? nullptr : &planet_defs.front();
}

// Destroys the planets together with the craters, regions, zones and scenes their storages own, so
// raw pointers to any of these end here too.
void TerrainEngine::FreePlanetDefs()
{
    planet_defs.clear();
    current_planet = nullptr;
}

// Planets keep pointers into this table, so after this call they must be freed or loaded again
// before their type is used.
void TerrainEngine::FreePlanetTypes()
{
    planet_types.clear();
}
