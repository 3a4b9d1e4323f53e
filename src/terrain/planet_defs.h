#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// The planet descriptions of "ptetypes.ini" and "ptedefs.ini": planet types with their climates, the
// tables shared by all planets, and the planets with their terrain regions, mission zones and scene
// placements. The terrain engine owns them (terrain/terrain_engine.h); the lists are plain links so
// that the game side walks them as it always did.

struct TreeKind;
struct FlockKind;
struct SceneDef;
struct PlanetCrater;
struct PlacedDecal;

// One [treeset] block of a climate.
struct TreeSet {
    std::uint8_t texture_codes[16] = {};
    std::uint8_t texture_code_count = 0;
    TreeKind* tree_kinds[16] = {};
    std::uint8_t tree_kind_count = 0;
    std::int32_t density = 0;
    TreeSet* next = nullptr;
};

// One [flockset] block of a climate.
struct FlockSet {
    FlockKind* flock_kinds[32] = {};
    std::uint8_t flock_kind_count = 0;
    FlockSet* next = nullptr;
};

// One [climate] block of a planet type.
struct Climate {
    char name[16] = {};
    std::uint8_t range_low = 0, range_high = 0; // latitudes 0..255 (0 at the map's edges along z)
    std::uint8_t texture_heights[16] = {};
    std::int32_t texture_height_count = 0;
    float scale = 0.0f;
    std::int32_t cloud = 0;
    std::uint8_t base = 0, water = 0;
    std::uint8_t tint[3] = {};    // red, green, blue
    std::uint8_t weather[2] = {}; // lowest and highest weather level
    TreeSet* tree_sets = nullptr;
    FlockSet* flock_sets = nullptr;
    // The sets above, owned by the climate.
    std::vector<std::unique_ptr<TreeSet>> tree_set_storage;
    std::vector<std::unique_ptr<FlockSet>> flock_set_storage;
};

inline constexpr int planet_type_texture_limit = 16;
inline constexpr int planet_type_climate_limit = 16;

// One [planettype] block.
struct PlanetType {
    std::int32_t gaseous = 0; // the type named GASEOUS: a gas giant
    char name[16] = {};       // upper case
    std::uint8_t has_fog_table = 0;
    char fog_table[16] = {};
    char cloud_map[16] = {};
    std::uint8_t has_clouds = 0;
    char water_map[16] = {};
    char water_map2[16] = {};
    std::uint8_t has_water = 0;
    float cloud_speed_u = 0.0f, cloud_speed_v = 0.0f;
    std::int32_t cloud_value = 0;
    char transition_mask[16] = {};
    std::int32_t texture_count = 0;
    char texture_name[16][16] = {};
    char texture_name2[16][16] = {};
    char texture_detail[16][16] = {};
    std::int32_t texture_value_a[16] = {};
    std::int32_t texture_value_b[16] = {};
    std::int32_t climate_count = 0;
    Climate climates[16];
};

// One line of a [weathersystem] section.
struct WeatherKeyframe {
    char name[32] = {};
    std::uint8_t level = 0;
    std::uint8_t sky_a = 0, sky_b = 0, snow = 0, rain = 0, sky_c = 0;
    std::uint8_t light_r = 0, light_g = 0, light_b = 0;
    std::int32_t fog_a = 0, fog_b = 0;
};

struct DecalSystem {
    char name[32] = {};
    std::int32_t texture = -1; // "%s.tga" of the name, loaded with a planet
};

struct CraterSystem {
    char name[32] = {};
    std::vector<std::uint8_t> patch_data; // 32768 bytes of "%s.pcr", read while the engine starts
};

inline constexpr int decal_system_limit = 32;
inline constexpr int crater_system_limit = 32;

// A [region] line of a planet: a rectangle of zones with its race and affiliation names.
struct TerrainRegion {
    char name_a[32] = {}; // race name
    char name_b[32] = {}; // affiliation name
    char name_c[32] = {};
    std::int32_t col_first = 0, row_first = 0, col_last = 0, row_last = 0;
    std::int32_t index = 0;
    TerrainRegion* next = nullptr;
};

// A [scene] line of a planet: a scene placed in a mission zone.
struct MzoneScene {
    std::int32_t index = 0;
    double x = 0.0, z = 0.0; // terrain coordinates
    char label_a[32] = {};   // race name, may be empty
    char label_b[32] = {};   // affiliation name, may be empty
    SceneDef* scene = nullptr;
    MzoneScene* next = nullptr;
};

// An [mzone] line of a planet: one named zone.
struct Mzone {
    std::int32_t index = 0;
    char name[32] = {};
    TerrainRegion* region = nullptr; // the planet's region read last before the zone, or null
    std::int32_t zone_x = 0, zone_z = 0;
    MzoneScene* last_scene = nullptr;
    MzoneScene* first_scene = nullptr;
    Mzone* next = nullptr;

    // Number of scene placements.
    int SceneCount() const;
    // The placement whose index is i, or null.
    MzoneScene* SceneAt(int i) const;
};

// A crater pressed into a planet's ground, in its definition's crater list.
struct PlanetCrater {
    std::int32_t index = 0;
    std::int32_t cell_x = 0, cell_z = 0; // whole-map cell of the centre
    double x = 0.0, z = 0.0;             // terrain coordinates
    std::int32_t radius = 0;             // cells
    std::int32_t value = 100;
    float near_x0 = 0.0f, near_z0 = 0.0f, near_x1 = 0.0f, near_z1 = 0.0f; // square around the viewer's cell
    PlanetCrater* next = nullptr;
};

// One [planet] block.
struct PlanetDef {
    char name[16] = {};
    char sky_name[16] = "Skyplane";
    std::int32_t index = 0;
    std::uint8_t gaseous = 0;
    std::uint8_t destroyed = 0;
    PlanetType* type = nullptr;
    std::int32_t size = 0; // zones of 256 cells along each side, a multiple of 4
    std::uint8_t tint[3] = {};
    std::int32_t water_level = 0;
    std::uint8_t clouds = 1;
    char height_map[16] = {};
    std::int32_t height_map_negated = 0;
    std::uint8_t has_global_height_map = 0;
    char global_height_map[16] = {};
    std::int32_t global_height_map_negated = 0;
    Mzone* first_mzone = nullptr;
    Mzone* last_mzone = nullptr;
    TerrainRegion* first_region = nullptr;
    TerrainRegion* last_region = nullptr;
    PlanetCrater* craters = nullptr;
    PlacedDecal* decals = nullptr;
    std::int32_t planet_day = 1440; // minutes
    std::int32_t fog = 0;
    std::uint32_t fog_color = 0; // 0xRRGGBB
    char planet_bitmap[16] = {};

    // The records of the lists above when the definition files made them.
    std::vector<std::unique_ptr<Mzone>> mzone_storage;
    std::vector<std::unique_ptr<MzoneScene>> scene_storage;
    std::vector<std::unique_ptr<TerrainRegion>> region_storage;
    std::vector<std::unique_ptr<PlanetCrater>> crater_storage;

    // The first zone from `first` on whose index is i; null when there is none (or no first zone).
    static Mzone* MzoneAt(Mzone* first, int i);
};
