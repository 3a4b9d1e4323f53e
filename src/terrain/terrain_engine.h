#pragma once
#include "terrain/flock_kinds.h"
#include "terrain/planet_defs.h"
#include "terrain/scene_defs.h"
#include "terrain/terrain_mesh.h"
#include "terrain/tree_kinds.h"
#include "terrain/vegetation.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The planetary terrain engine: one object for the whole process holding the definition tables of
// every planet, the current planet, the viewer and the terrain window around it, the day clock and
// weather, and what the drawing passes keep. The fields are plain data; the operations that fill them
// live with their concern (terrain/*.cpp).

// One entry of the engine's texture table.
struct TextureSlot {
    std::int32_t texture = -1;
    std::int32_t texture_copy = -1;
    std::uint32_t tile_colours[16] = {};
    char name[16] = {};
    std::int32_t value = 0;
    std::vector<std::uint8_t> height_table;  // "%s_ht.raw"
    std::vector<std::uint8_t> feature_table; // "%s_fm.raw"
};

// One cell of the 256 x 256 cell grid around the viewer.
struct TerrainCell {
    std::uint32_t colour = 0;
    std::int32_t texture = 0;
    std::int32_t tile = 0;
    float roughness = 0.0f;
    float height = 0.0f;
    std::uint8_t flattened = 0;
    std::uint8_t coast = 0;
    std::uint8_t site_layer = 0;
    std::uint8_t random = 0;
};

// The weather of the moment, blended from the two keyframes around the weather level.
struct CurrentWeather {
    std::uint8_t sky_a = 0, sky_b = 0, snow = 0, rain = 0;
    std::uint8_t light_r = 0, light_g = 0, light_b = 0;
};

struct PatchList;
struct PlanetCrater;

// Where the engine's files come from: by default the engine's resource set; tests, tools and the fuzz
// target put a reader of their own here. True with the file's bytes, false when there is no such file.
using TerrainFileReader = std::function<bool(const char* name, std::string& bytes)>;
extern TerrainFileReader terrain_file_reader;

class TerrainEngine {
  public:
    // Reads every definition file and makes what does not depend on a planet.
    void Init();
    // Releases what Init and planet loading made; a second call finds nothing left to release.
    void Shutdown();

    // Definition files (terrain/scene_defs.cpp, terrain/terrain_definitions.cpp).
    void LoadObjectDefs();
    void LoadSceneDefs();
    void LoadDefinitions();
    void LoadCoastHeights();
    PteObjectDef* FindObjectDef(const char* name) const;
    SceneDef* FindSceneDef(const char* name) const;
    PlanetType* FindPlanetType(const char* name);
    PlanetDef* FindPlanetDef(const char* name);
    void FreeObjectDefs();
    void FreeSceneDefs();
    void FreePlanetDefs();
    void FreePlanetTypes();
    // Mode 0: rebuilds the scene list from the objects of planet p's scenes within the square of
    // `radius` around (x, z); its count, or -1 when nothing was listed.
    // Mode 1: marks the cells under the objects of the scenes within 102400 of (x, z) with their site
    // textures and flattening, and leaves the scene list as it is.
    int ScanScenes(int planet, double x, double z, float radius, int mode);
    void MarkSceneCells(const SceneDef& scene, const SceneObjectPlacement& object, int i, int j);

    // Day clock, climate and weather (terrain/day_clock.cpp, terrain/climate_weather.cpp).
    void SetDayClock(int clock);
    int GetDayClock();
    void SetDayClockMinutes(int minutes);
    void SetDayClockHM(int hours, int minutes);
    void SetDayClockRaw(int hours, int minutes);
    void SetLocalTimeHM(int hours, int minutes);
    void SetLocalClock(int clock);
    int GetDayMinutes();
    // The day clock at the viewer's longitude now (what the sky update stores in local_day_clock), in
    // 0 .. day_length - 1; the day clock itself while no planet is current.
    int LocalDayClock() const;
    void UpdateSky();
    void ChooseClimate();
    void BuildClimateTables();
    void UpdateWeather();
    void SetWeather(int level);

    // Render states of the drawing passes (terrain/render_modes.cpp).
    void SetCommonStates(int mode);

    TerrainEngine();
    // The height maps, the cell grid and the colour map, made at the first planet and kept.
    void MakeGroundStorage();

    // Planet loading (terrain/terrain_planet.cpp). LoadPlanet answers whether the name matched a
    // definition; an unknown name loads the first one.
    bool LoadPlanet(const char* name, int visible);
    void LoadPlanetAt(const char* name, double x, double y, double z, int visible);
    void PlaceViewerInZone(int planet, int zone, int scene, int start, int visible);
    void SetPlanetType(const char* planet, const char* type);
    void DestroyPlanet(const char* planet);
    void ApplyPlanetType(const char* type);
    void ReleasePlanet();
    void LoadTextures();
    void ReleaseTextures();
    void FreePlanetResources();

    // Height maps and the cell grid (terrain/terrain_cells.cpp).
    void UpdateCells(int cell_x, int cell_z, int map_x, int map_z);
    void ComputeCell(int i, int j, int map_i, int map_j);
    std::uint32_t CellShade(int shade_a, int shade_b, int slope, float height) const;
    int LatitudeOf(double z) const;
    void NegateHeightMaps();
    std::uint8_t HeightMapAt(int column, int row) const;
    std::uint8_t GlobalHeightMapAt(int column, int row) const;
    float GlobalHeightSample(double x, double z) const;

    // The terrain window (terrain/terrain_window.cpp).
    void RefreshTerrain(int update_scenes);
    void ComputeLayers(int i, int j, int patch);
    void BuildMaskUVTable();
    void CreatePatchList();
    void FreePatchList();
    // Runs terrain pass 0 (shore), 1 (base) or 2 (overlays and the land detail tiles).
    void DrawTerrain(int pass);

    // The terrain mesh batches (terrain/terrain_mesh.cpp).
    void CreateTerrainBuffers();
    void BuildTerrainBatches();
    void DrawTerrainBatches(int pass);
    void ReleaseTerrainBuffers();
    // The detail texture under the viewer's feet (terrain/terrain_detail.cpp).
    void DrawDetail();

    // The viewer and ground heights (terrain/terrain_viewer.cpp).
    void SetViewer(double x, double y, double z);
    void MoveViewer(float dx, float dy, float dz);
    float HeightAt(float local_x, float local_z);
    float HeightAtWithDetail(float local_x, float local_z, std::int32_t* detail_a, std::int32_t* detail_b);
    float HeightAtWorld(double x, double z);
    float CellHeight(int i, int j) const;
    TerrainCell& CellAt(int i, int j) { return terrain_cells[static_cast<std::size_t>((i & 255) * 256 + (j & 255))]; }

    // The gas giant's bands and the sky plane (terrain/gas_giant.cpp): the 255 bands of the current
    // planet, and the four around the viewer's height drawn.
    void MakeSkyBands();
    void DrawGasGiant();

    // Grass, trees and flocks around the viewer (terrain/terrain_grass.cpp, terrain/terrain_trees.cpp,
    // terrain/terrain_flocks.cpp), drawn in the order trees, flocks, grass.
    void InitGrass();
    void FitGrassTemplates();
    void FitTreeTemplates();
    void PlaceGrassBlade(GrassBlade& blade, int mode);
    void DrawGrass();
    void ReleaseGrass();
    void InitTrees();
    void CreateTreeLight();
    void CreateTreeBuffer();
    void ReleaseTreeBuffer();
    void PlaceTree(Tree& tree, int mode);
    void DrawTrees();
    void FreeTrees();
    void InitFlocks();
    void PlaceFlockMember(FlockMember& member, const FlockKind& kind);
    void MoveFlockLeader(FlockMember& member);
    void MoveFlockFollower(FlockMember& member, const FlockMember& leader);
    void DrawFlocks();
    void SetFlockAnimation(FlockMember& member, FlockKind& kind, int sequence);
    // The texture slot of the cell under a point of the viewer's cell frame.
    std::int32_t CellSlotAt(float x, float z);
    // The sky dome and stars (terrain/sky_dome.cpp), the far-terrain backdrop (terrain/map_detail.cpp),
    // the water (terrain/water_surface.cpp) and the cloud layer (terrain/cloud_layer.cpp).
    void DrawSkyDome();
    void DrawBackdrop();
    void DrawWater();
    void DrawClouds();

    // Craters (terrain/terrain_craters.cpp).
    void LoadCraterPatches();
    PlanetCrater* AddCrater(const char* planet, double x, double z, int radius);
    void CollectNearCraters();

    // ---- file source ----
    int terrain_resource_set = 0; // taken once, at the first Init

    // ---- definition tables ----
    PteObjectDef* object_defs = nullptr;
    std::vector<std::unique_ptr<PteObjectDef>> object_def_storage;
    SceneDef* scene_defs = nullptr;
    std::vector<std::unique_ptr<SceneDef>> scene_def_storage;
    std::int32_t scene_def_count = 0;
    std::vector<PlanetType> planet_types;
    std::vector<PlanetDef> planet_defs;
    std::vector<WeatherKeyframe> weather_keyframes;
    std::vector<DecalSystem> decal_systems;
    std::vector<CraterSystem> crater_systems;
    std::int32_t site_texture_count = 0;
    TreeKindStore tree_kinds;
    FlockKindStore flock_kinds;
    std::vector<std::uint8_t> coast_height_table; // 256 x 256 samples, (c, r) at c + 256 r

    // ---- current planet ----
    PlanetDef* current_planet = nullptr;
    std::int32_t current_planet_index = -1;
    PlanetType* current_planet_type = nullptr;
    char planet_name[16] = {};
    std::int32_t planet_size = 0;
    std::int32_t planet_extent = 0;
    std::int32_t planet_tint_r = 0, planet_tint_g = 0, planet_tint_b = 0;
    std::uint8_t has_climate = 0;
    std::int32_t climate_tint_r = 255, climate_tint_g = 255, climate_tint_b = 255;
    std::int32_t engine_water_level = 0;
    std::uint8_t clouds_enabled = 0, water_enabled = 0;
    std::vector<TextureSlot> texture_slots = std::vector<TextureSlot>(256);
    std::int32_t tmap_texture = -1;
    std::int32_t transition_mask_texture = -1;
    std::int32_t water_texture2 = -1;
    std::int32_t sky_band_count = 0;
    std::uint8_t keep_viewer_on_load = 0;
    std::uint8_t planet_loaded = 0;
    std::uint8_t terrain_visible = 1;
    std::uint8_t refresh_forced = 1;
    std::uint8_t window_started = 0;

    // ---- height data ----
    std::vector<std::uint8_t> height_map_buffer;        // 1024 x 1024
    std::vector<std::uint8_t> global_height_map_buffer; // 512 x 256
    std::vector<TerrainCell> terrain_cells;             // 256 x 256
    std::vector<std::uint32_t> terrain_colour_map;      // 256 x 256
    std::int32_t window_origin_x = 0, window_origin_z = 0;

    // ---- terrain window ----
    PatchList* patch_list = nullptr;
    std::int32_t window_radius = 25;
    std::int32_t window_mode = 2;
    std::uint8_t refresh_pending = 1;
    std::uint8_t terrain_enabled = 1;
    std::uint8_t window_rebuilt = 0;
    std::int32_t rebuilt_cell_x = -200, rebuilt_cell_z = -200; // the viewer's zone cell at the last rebuild
    float mask_uv_table[21][4][4][2] = {};                      // entry, rotation, corner, (u, v)
    TerrainBatchSet terrain_batches;

    // ---- cell grid, textures and craters of the current planet ----
    std::int32_t texture_count = 0;
    std::uint8_t crater_texture_codes[4] = {255, 0, 0, 0};
    std::int32_t window_last_cell_x = -1, window_last_cell_z = -1;
    std::int32_t window_map_x = 0, window_map_z = 0;
    std::int32_t latitude_row = 0;
    std::uint64_t cells_computed = 0; // ComputeCell calls since the engine was made
    static constexpr int near_crater_capacity = 33;
    std::array<PlanetCrater*, near_crater_capacity> near_craters{};
    std::int32_t near_crater_count = 0;

    // ---- viewer ----
    double viewer_origin_x = 0.0, viewer_origin_z = 0.0;
    float viewer_y = 0.0f;
    std::int32_t viewer_zone_x = 0, viewer_zone_z = 0;
    float viewer_local_x = 0.0f, viewer_local_z = 0.0f;
    std::int32_t viewer_zone_cell_x = 0, viewer_zone_cell_z = 0;
    std::int32_t viewer_cell_x = 0, viewer_cell_z = 0;
    double viewer_cell_origin_x = 0.0, viewer_cell_origin_z = 0.0;
    float viewer_cell_offset_x = 0.0f, viewer_cell_offset_z = 0.0f;
    std::int32_t viewer_map_x = 0, viewer_map_z = 0;
    float viewer_last_move[3] = {};
    float ground_height = 0.0f;
    std::uint8_t grass_reset = 0;

    // ---- grass, trees and flocks ----
    GrassState grass;
    TreeState trees;
    FlockState flocks;
    // The vegetation options, copied from the configuration by the frame drawing.
    std::uint8_t grass_enabled = 1, trees_enabled = 1, tree_models = 0, flocks_enabled = 1;

    // ---- scene list ----
    std::array<SceneListEntry, scene_list_capacity> scene_list{};
    std::int32_t scene_list_count = 0;

    // ---- day clock and sky ----
    std::int32_t day_clock = 0;
    std::int32_t day_length = 0; // minutes; 0 until a planet is current
    std::int32_t local_day_clock = 0;
    std::int32_t darkness = 0;
    std::int32_t viewer_latitude = 0;
    std::int32_t sky_update_counter = 0;
    const Climate* climate = nullptr;
    std::int32_t weather_level = -1; // -1 until the first planet
    CurrentWeather current_weather;
    std::uint8_t weather_low = 0, weather_high = 0;
    TreeSet* climate_tree_set = nullptr;
    FlockSet* climate_flock_set = nullptr;
    std::int32_t climate_texture_height_count = 0;
    std::int32_t climate_texture_heights[256][16] = {};
    float climate_water[256] = {};
    float climate_scale[256] = {};
    // What the last full sky update saw, and the local clock of the last update.
    std::int32_t last_darkness = -1, last_latitude = -1, last_local_day_clock = -1;
    // The tint of the surface passes (red, green, blue) and the sky colour, 0xAARRGGBB.
    std::int32_t surface_colour[3] = {};
    std::uint32_t sky_colour = 0;
};

// The engine, null until its first start; it then stays pointing at the one engine.
extern TerrainEngine* terrain_engine;
// The one engine object.
TerrainEngine& terrain_engine_object();

// Names of engine fields that the game side uses.
extern PlanetDef*& current_planet;
extern std::int32_t& planet_size;

// Mode non-zero: clamps *value into low..high. Mode 0: adds high when it is below low, then subtracts
// high when it is above high.
void ClampOrWrap(std::int32_t low, std::int32_t high, std::int32_t* value, int mode);

// Reads an engine file; false when there is none.
bool terrain_read_file(const TerrainEngine& engine, const char* name, std::string& bytes);
// Reads a required engine file; a missing one ends the game with "Cannot find file NAME".
std::string terrain_read_required(const TerrainEngine& engine, const char* name);
