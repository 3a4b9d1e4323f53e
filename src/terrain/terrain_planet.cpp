// Making a planet current: its type's textures, its height maps, the viewer over its centre and the
// terrain window around it; changing a planet's type and destroying it.
#include "core/debug_log.h"
#include "core/error_log.h"
#include "data/load_failure.h"
#include "terrain/cloud_layer.h"
#include "terrain/gas_giant.h"
#include "terrain/map_detail.h"
#include "terrain/sky_dome.h"
#include "terrain/terrain_engine.h"
#include "terrain/texture_helpers.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t height_map_size = 1024 * 1024;
constexpr std::size_t global_height_map_size = 512 * 256;
constexpr std::size_t slot_table_size = 1024;
// The slot numbers divide texture_slots: land textures lie below 64, water at 64 and sites from
// 128. BuildTerrainBatches relies on the border at 64 to choose between the window's coordinates
// and a patch's own.
constexpr int water_slot = 64;
constexpr int site_slot = 128;

std::string upper(const char* text)
{
    std::string s = text ? text : "";
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string tga(const char* name)
{
    return std::string(name) + ".tga";
}

void copy_name(char (&field)[16], const char* text)
{
    std::snprintf(field, sizeof field, "%s", text);
}

// A height map must fill its buffer exactly: a missing one or one of another size ends the game.
void read_height_map(const TerrainEngine& engine, const char* name, std::vector<std::uint8_t>& buffer, std::size_t size)
{
    std::string bytes;
    if (!terrain_read_file(engine, name, bytes)) data_load_fatal(std::string("Cannot find file ") + name, 1);
    if (bytes.size() != size)
        data_load_fatal(std::string("Cannot use file ") + name + ": " + std::to_string(bytes.size()) + " bytes, not " +
                            std::to_string(size),
                        1);
    buffer.assign(bytes.begin(), bytes.end());
}

// Loading goes on without a slot's table: the notice goes to the error log and standard error.
void slot_table_notice(int slot, const std::string& name, const char* why)
{
    char line[160];
    std::snprintf(line, sizeof line, "%i Cannot find file %s%s", slot, name.c_str(), why);
    append_debug_log(line);
    std::fprintf(stderr, "%s\n", line);
}

// On a missing file or a wrong size the table keeps what it held before, and the caller learns
// nothing of it beyond the notice.
void read_slot_table(const TerrainEngine& engine, int slot, const std::string& name, std::vector<std::uint8_t>& table)
{
    std::string bytes;
    if (!terrain_read_file(engine, name.c_str(), bytes)) {
        slot_table_notice(slot, name, "");
        return;
    }
    if (bytes.size() != slot_table_size) {
        slot_table_notice(slot, name, (" (" + std::to_string(bytes.size()) + " bytes, not 1024)").c_str());
        return;
    }
    table.assign(bytes.begin(), bytes.end());
}

// Ids of 0 and -1 are passed over: LoadTextures takes 0 for a texture that did not load, and -1
// marks one already released. Setting -1 afterwards makes a second release do nothing.
void release(std::int32_t& id)
{
    if (id > 0) TerrainReleaseTexture(id);
    id = -1;
}

} // namespace

// Releases the old planet, copies the new one's definition and type into the engine, loads maps
// and textures, then builds the sky and the window and puts the viewer over the centre. Returns
// true when the name matched, without regard to case; an unknown name still loads the first planet
// but returns false. With no planet definitions nothing is loaded.
bool TerrainEngine::LoadPlanet(const char* name, int visible)
{
    terrain_visible = static_cast<std::uint8_t>(visible);
    // Must come before current_planet_type and texture_count change, since the release finds the
    // old planet's textures by them.
    ReleasePlanet();
    if (planet_defs.empty()) return false;
    MakeGroundStorage();

    const std::string key = upper(name);
    current_planet = &planet_defs.front();
    tmap_texture = TerrainLoadTexture("tmap.tga", 0, 0x101);
    bool matched = false;
    for (PlanetDef& def : planet_defs) {
        if (upper(def.name) == key) {
            current_planet = &def;
            matched = true;
            break;
        }
    }
    PlanetDef& def = *current_planet;
    current_planet_index = static_cast<std::int32_t>(current_planet - planet_defs.data());
    current_planet_type = def.type;
    static PlanetType no_type;
    const PlanetType& type = current_planet_type ? *current_planet_type : no_type;
    copy_name(planet_name, def.name);
    planet_size = def.size;
    // The map wraps after planet_size zones: fewer than the 4 x 4 zones of one height map cannot hold it.
    if (planet_size < 4) {
        debug_printf("Planet %s: size %d taken as 4\n", def.name, planet_size);
        planet_size = 4;
    }
    // A zone is 204800 units wide, so the smallest planet, of 4 zones, is 819200 across and its
    // centre lies at 409600.
    planet_extent = planet_size * 204800;
    planet_tint_r = def.tint[0];
    planet_tint_g = def.tint[1];
    planet_tint_b = def.tint[2];

    texture_count = type.texture_count;
    for (int k = 0; k < texture_count; ++k) {
        TextureSlot& slot = texture_slots[static_cast<std::size_t>(k)];
        copy_name(slot.name, type.texture_name[k]);
        slot.value = type.texture_value_a[k];
    }
    if (type.climate_count > 0) {
        has_climate = 1;
        climate_tint_r = type.climates[0].tint[0];
        climate_tint_g = type.climates[0].tint[1];
        climate_tint_b = type.climates[0].tint[2];
    } else {
        has_climate = 0;
        climate_tint_r = climate_tint_g = climate_tint_b = 255;
    }

    // A gaseous type overwrites the climate tint chosen above, zeroes the height map instead of
    // reading one and skips LoadTextures, so its slots get names but no textures.
    if (type.gaseous) {
        climate_tint_r = climate_tint_g = climate_tint_b = 0;
        MakeSkyBands();
        day_length = def.planet_day;
        std::fill(height_map_buffer.begin(), height_map_buffer.end(), std::uint8_t{0});
    } else {
        if (def.gaseous) {
            climate_tint_r = climate_tint_g = climate_tint_b = 0;
            MakeSkyBands();
        }
        engine_water_level = def.water_level;
        if (type.has_clouds) {
            cloud_pass.value = type.cloud_value;
            cloud_pass.speed_u = type.cloud_speed_u;
            cloud_pass.speed_v = type.cloud_speed_v;
            cloud_pass.LoadTexture(type.cloud_map);
        }
        clouds_enabled = type.has_clouds ? 1 : 0;
        water_enabled = type.has_water ? 1 : 0;
        day_length = def.planet_day;
        // The height map is read anew on each load, so NegateHeightMaps starts from the file's
        // values and not from a map it has already worked on.
        read_height_map(*this, (std::string(def.height_map) + ".pte").c_str(), height_map_buffer, height_map_size);
        if (def.has_global_height_map)
            read_height_map(*this, (std::string(def.global_height_map) + ".ghm").c_str(), global_height_map_buffer,
                            global_height_map_size);
        LoadTextures();
        BuildClimateTables();
        NegateHeightMaps();
    }
    sky_dome.Release();
    sky_dome.Create(*this, 12, 187500.0f);
    refresh_pending = 1;

    // The flag holds for one load and skips only this move to the origin; the move to the planet's
    // centre further down happens either way.
    if (!keep_viewer_on_load) SetViewer(0.0, 0.0, 0.0);
    keep_viewer_on_load = 0;
    SetDayClockMinutes(0);
    UpdateSky();
    window_started = 1;
    RefreshTerrain(0);
    refresh_pending = 1;
    window_origin_x = window_origin_z = 0;
    planet_loaded = 1;
    SetViewer(planet_extent / 2, 10.0, planet_extent / 2);

    weather_level = 0;
    SetWeather(128);
    for (DecalSystem& decal : decal_systems) decal.texture = TerrainLoadAlphaTexture(tga(decal.name).c_str(), 0);
    return matched;
}

// LoadPlanet leaves the viewer over the centre, so the position must be set after it. Its result
// is not looked at: an unknown name puts the viewer at x, y, z on the first planet.
void TerrainEngine::LoadPlanetAt(const char* name, double x, double y, double z, int visible)
{
    LoadPlanet(name, visible);
    SetViewer(x, y, z);
}

// Narrows the position from the zone's centre to the scene and then to the start point; -1 or a
// number not found stops at the step before. Scene and start count only within a zone, and without
// one the viewer goes to the origin. A planet number out of range keeps the current planet.
void TerrainEngine::PlaceViewerInZone(int planet, int zone, int scene, int start, int visible)
{
    if (planet != -1 && planet >= 0 && planet < static_cast<int>(planet_defs.size()))
        LoadPlanet(planet_defs[static_cast<std::size_t>(planet)].name, visible);
    if (!current_planet || planet_extent <= 0) return;
    double x = 0.0, y = 0.0, z = 0.0;
    const auto stand_at = [&](double at_x, double at_z) {
        x = at_x;
        z = at_z;
        // The height is asked twice: first for a place to put the viewer, then again after the
        // refresh, when the window has been brought up to date for that place.
        y = HeightAtWorld(x, z);
        refresh_forced = 1;
        SetViewer(x, y, z);
        RefreshTerrain(0);
        y = HeightAtWorld(x, z);
        if (y < 0.0) y = 0.1;
    };
    Mzone* mzone = zone != -1 ? PlanetDef::MzoneAt(current_planet->first_mzone, zone) : nullptr;
    // The zone's centre: zone_x = 2 gives 2 * 204800 + 102400 = 512000.
    if (mzone) stand_at(mzone->zone_x * 204800.0 + 102400.0, mzone->zone_z * 204800.0 + 102400.0);
    MzoneScene* placement = mzone && scene != -1 ? mzone->SceneAt(scene) : nullptr;
    if (placement) stand_at(placement->x, placement->z);
    if (placement && placement->scene && start != -1) {
        if (const SceneObjectPlacement* point = placement->scene->StartPointAt(start)) {
            // The start point is an offset from the scene's place, height included, so it is added
            // to the ground height found there.
            x += point->x;
            y += point->y;
            z += point->z;
        }
    }
    SetViewer(x, y, z);
    SetWeather(128);
    RefreshTerrain(0);
    SetViewer(x, y, z);
}

void TerrainEngine::SetPlanetType(const char* planet, const char* type_name)
{
    if (current_planet_type && current_planet_type->gaseous) return;
    PlanetDef* def = FindPlanetDef(planet);
    if (!def) return;
    // Only the definition changes here. current_planet_type still points at the old type, so the
    // release inside the reload frees the old type's water and cloud textures.
    def->type = FindPlanetType(type_name);
    // The viewer's position is passed by value, so it outlasts the moves LoadPlanet makes and the
    // viewer returns to the same spot.
    if (def == current_planet) LoadPlanetAt(planet, viewer_origin_x, viewer_y, viewer_origin_z, terrain_visible);
}

// A planet that is not current only has its definition changed, which shows when it is next
// loaded; the current one is reloaded around the viewer. Nothing happens while the current
// planet's type is gaseous, whichever planet is named.
void TerrainEngine::DestroyPlanet(const char* planet)
{
    if (current_planet_type && current_planet_type->gaseous) return;
    PlanetDef* def = FindPlanetDef(planet);
    if (!def) return;
    def->type = FindPlanetType("destroyed");
    def->destroyed = 1;
    copy_name(def->planet_bitmap, "ptype18");
    if (def == current_planet) gas_giant.ReleaseTexture(*this);
    if (def == current_planet) LoadPlanetAt(planet, viewer_origin_x, viewer_y, viewer_origin_z, terrain_visible);
}

// Swaps the current planet's textures in place, without a reload: height maps, climate tint and
// viewer stay as they are. A type that is not found changes nothing.
void TerrainEngine::ApplyPlanetType(const char* type_name)
{
    if (!current_planet || (current_planet_type && current_planet_type->gaseous)) return;
    PlanetType* type = FindPlanetType(type_name);
    if (!type) return;
    // Runs first because it counts slots by texture_count and tests for water by
    // current_planet_type, which both still describe the old type here.
    ReleaseTextures();
    texture_count = type->texture_count;
    for (int k = 0; k < texture_count; ++k) {
        TextureSlot& slot = texture_slots[static_cast<std::size_t>(k)];
        copy_name(slot.name, type->texture_name[k]);
        slot.value = type->texture_value_a[k];
    }
    current_planet->type = type;
    current_planet_type = type;
    LoadTextures();
    // ReleaseTextures freed this texture and the decals' as well, and LoadTextures does not load
    // them, so both are loaded again here.
    tmap_texture = TerrainLoadTexture("tmap.tga", 0, 0x101);
    for (DecalSystem& decal : decal_systems) decal.texture = TerrainLoadAlphaTexture(tga(decal.name).c_str(), 0);
    refresh_pending = 1;
}

void TerrainEngine::ReleasePlanet()
{
    if (!planet_loaded) return;
    sky_dome.Release();
    FreePlanetResources();
    planet_loaded = 0;
}

void TerrainEngine::FreePlanetResources()
{
    if (!current_planet) return;
    ReleaseTextures();
    if (current_planet_type && current_planet_type->has_clouds) cloud_pass.ReleaseTexture();
}

void TerrainEngine::LoadTextures()
{
    if (!current_planet_type || current_planet_type->gaseous) return;
    const PlanetType& type = *current_planet_type;
    const int n = texture_count;
    const char* extra[3] = {"rock2", "rock1", "mud2"};
    for (int k = 0; k < 3; ++k) copy_name(texture_slots[static_cast<std::size_t>(n + k)].name, extra[k]);
    crater_texture_codes[0] = 255;
    // With 10 type textures the extras take slots 10, 11 and 12 and the codes become 255, 10, 11,
    // 12. The count must not exceed 61, or the extras would run into the water slot at 64.
    for (int k = 1; k < 4; ++k) crater_texture_codes[k] = static_cast<std::uint8_t>(n + k - 1);

    for (int k = 0; k < n; ++k) {
        TextureSlot& slot = texture_slots[static_cast<std::size_t>(k)];
        read_slot_table(*this, k, std::string(slot.name) + "_ht.raw", slot.height_table);
        read_slot_table(*this, k, std::string(slot.name) + "_fm.raw", slot.feature_table);
    }
    for (int k = 0; k < n + 3; ++k) {
        TextureSlot& slot = texture_slots[static_cast<std::size_t>(k)];
        // Both fields hold the same id, not two textures, so ReleaseTextures releases the first
        // and only resets the copy.
        slot.texture = slot.texture_copy = TerrainLoadTexture(tga(slot.name).c_str(), 0, 256);
        if (slot.texture == 0) continue;
        // Averages a 4 by 4 grid of 64-pixel tiles: tile 6 is the square whose corner is (128,
        // 64). A slot whose texture did not load keeps its old colours.
        for (int tile = 0; tile < 16; ++tile)
            slot.tile_colours[tile] = TextureAverageColour(slot.texture, 64 * (tile % 4), 64 * (tile / 4), 64, 64);
    }
    transition_mask_texture = TerrainLoadAlphaTexture(tga(type.transition_mask).c_str(), 0);
    // Only the textures are loaded here; the site slots must already hold their names.
    for (int k = 0; k < site_texture_count; ++k) {
        TextureSlot& slot = texture_slots[static_cast<std::size_t>(site_slot + k)];
        slot.tile_colours[0] = 0xFF000000u;
        slot.texture = slot.texture_copy = TerrainLoadTexture(tga(slot.name).c_str(), 0, 256);
    }
    if (type.has_water) {
        TextureSlot& water = texture_slots[water_slot];
        water.texture = TerrainLoadAlphaTexture(tga(type.water_map).c_str(), 0);
        water_texture2 = TerrainLoadTexture(tga(type.water_map2).c_str(), 0, 0);
        water.texture_copy = -1;
    }
    texture_slots[254].texture = TerrainLoadAlphaTexture("mask1.tga", 0);
    texture_slots[255].texture = TerrainLoadTexture("detail.tga", 0, 0);
    map_detail.LoadTexture();
}

// Every id is released once: a released slot holds -1.
void TerrainEngine::ReleaseTextures()
{
    if (!current_planet) return;
    gas_giant.ReleaseTexture(*this);
    release(transition_mask_texture);
    // The bound at 64 keeps this loop off the water slot, which is released further down only for
    // a type with water.
    for (int k = 0; k < texture_count + 3 && k < water_slot; ++k) {
        TextureSlot& slot = texture_slots[static_cast<std::size_t>(k)];
        release(slot.texture);
        slot.texture_copy = -1;
    }
    for (int k = 0; k < site_texture_count; ++k) {
        TextureSlot& slot = texture_slots[static_cast<std::size_t>(site_slot + k)];
        release(slot.texture);
        slot.texture_copy = -1;
    }
    release(texture_slots[254].texture);
    release(texture_slots[255].texture);
    if (current_planet_type && current_planet_type->has_water) {
        release(texture_slots[water_slot].texture);
        release(water_texture2);
    }
    release(tmap_texture);
    map_detail.ReleaseTexture();
    for (DecalSystem& decal : decal_systems) release(decal.texture);
}
