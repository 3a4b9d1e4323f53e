// A planet made current: its height maps, the ring of cells, the terrain window, the viewer and the
// craters.
#include "terrain/terrain_fixture.h"

#include "core/game_random.h"
#include "support/temp_dir.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_window.h"
#include "tools/content/build_planet_files.h"
#include "tools/terrain/terrain_load_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Two textured planets of size 4 on a type of five textures with water, one climate (water level 100,
// thresholds 255 255 0 50 100), a gas giant, and a crater system whose patch is a flat bowl of code 1.
class TerrainGround : public ::testing::Test {
  protected:
    // Each test starts with a ready engine and no planet asked for yet. The files must be stored
    // and served before Init, since the engine gets its bytes through terrain_file_reader.
    void SetUp() override
    {
        files_.Minimal();
        // Set replaces the whole entry of that name, so this drops Minimal's type file while its
        // object and scene files stay in use.
        files_.Set("ptetypes.ini",
                   {"[cratersystem]", "bowl", "[endcratersystem]", "[planettype]", "type WET", "watermap w1 w2",
                    "[textures]", "t0 0 0 d", "t1 0 0 d", "t2 0 0 d", "t3 0 0 d", "t4 0 0 d", "[endtextures]",
                    "[climate]", "name c", "range 0 255", "texhgt 255 255 0 50 100", "scale 1.0", "water 100",
                    "[endclimate]", "[endplanettype]", "[planettype]", "type GASEOUS", "[endplanettype]",
                    "[planettype]", "type DESTROYED", "[textures]", "ash 0 0 d", "[endtextures]", "[endplanettype]"});
        // The order matters: MARS is planet_defs[1], which later tests index directly. All the
        // textured planets share the one map file m.pte, so a SetMap call changes the ground of
        // each at its next load.
        files_.Set("ptedefs.ini", {"[planet]", "name first", "type WET", "size 4", "heightmap m", "[endplanet]",
                                   "[planet]", "name MARS", "type WET", "size 2", "heightmap m", "[mzone] deep 1 1",
                                   "[endplanet]", "[planet]", "name jove", "type GASEOUS", "size 8", "[endplanet]",
                                   "[planet]", "name moon", "type WET", "size 4", "heightmap -m", "[endplanet]"});
        // 150 is 50 samples above the water level, and a sample is 50 units high, so the default
        // ground is flat at 2500.
        SetMap([](int, int) { return 150; });
        // Every byte of texture k's two tables is k, so a test can tell from a slot's contents
        // which file filled it.
        for (int k = 0; k < 5; ++k) {
            const std::string name = "t" + std::to_string(k);
            files_.files[name + "_ht.raw"] = std::string(1024, static_cast<char>(k));
            files_.files[name + "_fm.raw"] = std::string(1024, static_cast<char>(k));
        }
        // A patch has 128 rows of 256 bytes: the first half of a row holds heights around 128, the
        // second half holds texture codes. The two writes below cover every byte.
        std::string bowl(32768, '\x80');
        for (int v = 0; v < 128; ++v)
            for (int u = 0; u < 128; ++u) {
                // 64 below the middle value 128. The depth scales with the crater's radius over
                // 128, so radius 8 gives 64 x 8 / 128 = 4 samples.
                bowl[static_cast<std::size_t>(v * 256 + u)] = static_cast<char>(128 - 64);
                bowl[static_cast<std::size_t>(v * 256 + 128 + u)] = 1;
            }
        files_.files["bowl.pcr"] = bowl;
        files_.Serve();
        game_srand(1);
        engine_.Init();
    }
    void TearDown() override { engine_.Shutdown(); }
    // Stores the map with sample(i, j) at column i of row j, keeping the low 8 bits. It changes
    // only the served bytes, so a planet must be loaded afterwards for the engine to see them.
    template <class F> void SetMap(F sample)
    {
        std::string map(1024 * 1024, '\0');
        for (int j = 0; j < 1024; ++j)
            for (int i = 0; i < 1024; ++i) map[static_cast<std::size_t>(j * 1024 + i)] = static_cast<char>(sample(i, j));
        files_.files["m.pte"] = map;
    }
    // The installed reader points at this object, so it is declared before the engine: members go
    // in reverse order, and the engine is destroyed while its files still exist.
    TerrainFiles files_;
    TerrainEngine engine_;
};

TEST_F(TerrainGround, LoadingFindsTheWholeNameAndFillsTheSlots)
{
    // The name matches without regard to case. The refused "mars2" further down shows that a
    // matching beginning is not enough.
    EXPECT_TRUE(engine_.LoadPlanet("mars", 1));
    EXPECT_STREQ(engine_.current_planet->name, "MARS");
    // A size below one height map's 4 x 4 zones is taken as 4.
    EXPECT_EQ(engine_.planet_size, 4);
    // A zone is 256 map cells of 800 units, which makes 204800.
    EXPECT_EQ(engine_.planet_extent, 4 * 204800);
    EXPECT_EQ(engine_.texture_count, 5);
    // The planet's own five textures take slots 0 to 4, and the crater textures follow directly
    // after them.
    EXPECT_STREQ(engine_.texture_slots[5].name, "rock2");
    EXPECT_STREQ(engine_.texture_slots[6].name, "rock1");
    EXPECT_STREQ(engine_.texture_slots[7].name, "mud2");
    // Indexed by the code in a crater patch: code 0 has no slot and gives 255, and codes 1 to 3
    // give the slots after the planet's own. The bowl's code 1 therefore shows slot 5.
    EXPECT_EQ(std::vector<int>(engine_.crater_texture_codes, engine_.crater_texture_codes + 4),
              (std::vector<int>{255, 5, 6, 7}));
    EXPECT_EQ(engine_.texture_slots[3].height_table, std::vector<std::uint8_t>(1024, 3));
    // The viewer starts over the centre, lifted above the ground: (150 - 100) x 50, and the fine grid
    // there adds the texture's least height of 1.
    EXPECT_DOUBLE_EQ(engine_.viewer_origin_x, 2 * 204800.0);
    EXPECT_DOUBLE_EQ(engine_.viewer_origin_z, 2 * 204800.0);
    EXPECT_FLOAT_EQ(engine_.ground_height, 2501.0f);
    EXPECT_FLOAT_EQ(engine_.viewer_y, 2501.5f);
    // The plain cell height, without the 1 that the fine grid adds to ground_height.
    EXPECT_FLOAT_EQ(engine_.HeightAtWorld(1000.0, 2000.0), 2500.0f);

    // An unknown name returns false, yet a planet is still current afterwards: the first one
    // defined, not the MARS loaded before.
    EXPECT_FALSE(engine_.LoadPlanet("mars2", 1));
    EXPECT_STREQ(engine_.current_planet->name, "first");
}

TEST_F(TerrainGround, AGasGiantHasNoGround)
{
    // A planet with ground goes first, so the height map holds 150s and the zeros counted below
    // prove that the next load cleared it.
    engine_.LoadPlanet("first", 1);
    const std::uint64_t computed = engine_.cells_computed;
    engine_.LoadPlanet("jove", 1);
    EXPECT_EQ(engine_.cells_computed, computed);
    EXPECT_EQ(std::count(engine_.height_map_buffer.begin(), engine_.height_map_buffer.end(), 0), 1024 * 1024);
    EXPECT_EQ(engine_.HeightAtWorld(500000.0, 700000.0), 0.0f);
    // A step of one whole cell, which on a planet with ground would compute a new column of 256
    // cells.
    engine_.SetViewer(engine_.viewer_origin_x + 800.0, 5.0, engine_.viewer_origin_z);
    EXPECT_EQ(engine_.cells_computed, computed);
}

TEST_F(TerrainGround, FilesOfTheWrongSize)
{
    // A slot table of another size is left out and loading goes on with the previous one.
    engine_.LoadPlanet("first", 1);
    // The bytes are 9 rather than 2, so the slot would show it if any of this short table were
    // taken.
    files_.files["t2_ht.raw"] = std::string(1000, '\x09');
    testing::internal::CaptureStderr();
    engine_.LoadPlanet("first", 1);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("2 Cannot find file t2_ht.raw"));
    EXPECT_EQ(engine_.texture_slots[2].height_table, std::vector<std::uint8_t>(1024, 2));

    // The two exits below run with a temporary directory as the current one, so a file written
    // there under a relative name goes away with it.
    TempDir dir;
    ScopedCwd cwd(dir.path());
    files_.files["m.pte"].pop_back();
    // EXPECT_EXIT runs the load in a child process, so the exit does not end the test and this
    // process's engine keeps its state for the second case.
    EXPECT_EXIT(engine_.LoadPlanet("first", 1), testing::ExitedWithCode(1), "m.pte: 1048575 bytes");
    files_.files.erase("m.pte");
    EXPECT_EXIT(engine_.LoadPlanet("first", 1), testing::ExitedWithCode(1), "Cannot find file m.pte");
}

TEST_F(TerrainGround, DestroyingAPlanetThatIsNotCurrentOnlyChangesItsDefinition)
{
    engine_.LoadPlanet("first", 1);
    const std::uint64_t computed = engine_.cells_computed;
    // MARS is defined but not loaded, so its definition switches to the DESTROYED type while the
    // current planet and the cell count stay as they were.
    engine_.DestroyPlanet("MARS");
    PlanetDef& mars = engine_.planet_defs[1];
    EXPECT_EQ(mars.destroyed, 1);
    EXPECT_STREQ(mars.type->name, "DESTROYED");
    EXPECT_STREQ(mars.planet_bitmap, "ptype18");
    EXPECT_EQ(engine_.current_planet, &engine_.planet_defs[0]);
    EXPECT_EQ(engine_.cells_computed, computed);
    // The current one is loaded again in its new form.
    engine_.DestroyPlanet("first");
    // The DESTROYED type lists a single texture, so a count of 1 in place of 5 shows that the
    // reload used the new type.
    EXPECT_EQ(engine_.texture_count, 1);
    EXPECT_GT(engine_.cells_computed, computed);
}

TEST_F(TerrainGround, AZoneUnderWaterPlacesTheViewerAtATenthOfAUnit)
{
    // 80 samples below the water level. The map is changed before the placement because that call
    // loads the planet and reads the file.
    SetMap([](int, int) { return 20; });
    engine_.PlaceViewerInZone(1, 0, -1, -1, 1);
    EXPECT_STREQ(engine_.current_planet->name, "MARS");
    // The middle of zone 1 along x: one whole zone plus half of the next.
    EXPECT_DOUBLE_EQ(engine_.viewer_origin_x, 204800.0 + 102400.0);
    // Water keeps its depth: (20 - 100) x 50, plus the fine grid's least height of 1.
    EXPECT_FLOAT_EQ(engine_.ground_height, -3999.0f);
    // Ground + 0.5 would leave the viewer at -3998.5, deep under water, so here the height is
    // taken from the water surface at 0 instead.
    EXPECT_FLOAT_EQ(engine_.viewer_y, 0.1f);
}

// Scrolling computes only what enters the ring, and gives the heights a full rebuild gives.
TEST_F(TerrainGround, StepsComputeTheCellsThatEnter)
{
    // Neighbouring samples differ, so a cell left stale or put in the wrong place after a scroll
    // changes the list of heights. All values lie between 120 and 219, above the water.
    SetMap([](int i, int j) { return (i * 7 + j * 13) % 100 + 120; });
    engine_.LoadPlanet("first", 1);
    const auto heights = [this] {
        std::vector<float> h;
        for (const TerrainCell& c : engine_.terrain_cells) h.push_back(c.height);
        return h;
    };
    struct Step {
        double dx, dz;
        std::uint64_t cells;
    };
    // One column of 256 cells enters per 800 units. A diagonal step brings a column and a row, 512
    // with their shared corner counted twice; two columns back are 512 again; 100 units stay
    // inside the cell and compute nothing.
    for (const Step s : {Step{800, 0, 256}, Step{800, 800, 512}, Step{-1600, 0, 512}, Step{100, 100, 0}}) {
        const std::uint64_t before = engine_.cells_computed;
        engine_.SetViewer(engine_.viewer_origin_x + s.dx, 0.0, engine_.viewer_origin_z + s.dz);
        EXPECT_EQ(engine_.cells_computed - before, s.cells) << s.dx << "," << s.dz;
        const std::vector<float> scrolled = heights();
        // The flag forces a full rebuild at the same place, the reference for the scrolled heights
        // copied just before. The counter is read again at the start of each step, so these cells
        // do not count.
        engine_.refresh_pending = 1;
        engine_.RefreshTerrain(0);
        EXPECT_EQ(heights(), scrolled) << s.dx << "," << s.dz;
    }
}

TEST_F(TerrainGround, CellsFollowTheWaterLevelAndTheSlope)
{
    engine_.LoadPlanet("first", 1);
    struct Case {
        int own, right, diagonal; // samples at (mi, mj), (mi + 1, mj), (mi + 1, mj + 1)
        float height;
        int texture;
    };
    // Water level 100; thresholds 0, 50, 100 for textures 2, 3, 4 (two at or below 0 keep 2).
    const Case cases[] = {
        {100, 100, 100, 0.0f, 2},        // at the water level: land
        {99, 99, 99, -50.0f, 0},         // one below: water keeps its depth on a type with water
        {160, 160, 160, 3000.0f, 3},     // above 50
        {160, 160, 136, 3000.0f, 2},     // roughness 6: one texture lower
        {120, 120, 120, 1000.0f, 2},
        {250, 255, 255, 7500.0f, 4},
    };
    for (const Case& c : cases) {
        // The whole buffer takes the cell's own sample first, so the fourth corner, (mi, mj + 1),
        // equals it in every case. Only the two samples written below differ.
        std::fill(engine_.height_map_buffer.begin(), engine_.height_map_buffer.end(), static_cast<std::uint8_t>(c.own));
        engine_.height_map_buffer[10 * 1024 + 11] = static_cast<std::uint8_t>(c.right);
        engine_.height_map_buffer[11 * 1024 + 11] = static_cast<std::uint8_t>(c.diagonal);
        // Fills ring cell (3, 4) from map sample (10, 10) directly, with no viewer movement. The
        // height follows the own sample alone: (160 - 100) x 50 = 3000 whether the diagonal is 160
        // or 136.
        engine_.ComputeCell(3, 4, 10, 10);
        const TerrainCell& cell = engine_.CellAt(3, 4);
        EXPECT_FLOAT_EQ(cell.height, c.height) << c.own;
        EXPECT_EQ(cell.texture, c.texture) << c.own;
    }
    // A negated map reads 200 as 56.
    SetMap([](int, int) { return 200; });
    engine_.LoadPlanet("moon", 1);
    // The negation is that of an 8-bit value: 256 - 200 = 56, not 255 - 200.
    EXPECT_EQ(engine_.HeightMapAt(5, 5), 56);
}

TEST_F(TerrainGround, TheWindowClampsItsRadius)
{
    engine_.LoadPlanet("first", 1);
    // The window is two radii of patches wide with one more vertex than patches a side. 40 is cut
    // to 26, giving 52 patches and 53 vertices a side; -3 is raised to 1, giving 2 and 3.
    for (const auto& [radius, patches, vertices] : {std::tuple{40, 52 * 52, 53 * 53}, std::tuple{-3, 4, 9}}) {
        engine_.window_radius = radius;
        // A refresh with neither a change nor this flag does nothing, so it is raised for every
        // new radius.
        engine_.refresh_pending = 1;
        engine_.RefreshTerrain(0);
        EXPECT_EQ(engine_.patch_list->patch_count, patches);
        EXPECT_EQ(engine_.patch_list->vertex_count, vertices);
    }
    // The loop ended with radius 1, which leaves 3 x 3 vertices: index 4 is the only one not on
    // the border.
    const int w = 3;
    const PatchList& list = *engine_.patch_list;
    for (int v = 0; v < w * w; ++v) {
        const bool border = v / w != 1 || v % w != 1;
        // The top byte of the colour is 0 along the window's edge and 255 inside it.
        EXPECT_EQ(list.vertices[static_cast<std::size_t>(v)].colour >> 24, border ? 0u : 255u) << v;
    }
    // Vertex positions are relative to the middle of the window, so the centre vertex is at 0, 0.
    EXPECT_EQ(list.vertices[4].x, 0.0f);
    EXPECT_EQ(list.vertices[4].z, 0.0f);
    // Without a change or a flag the next refresh does nothing.
    engine_.RefreshTerrain(0);
    EXPECT_EQ(engine_.window_rebuilt, 0);
}

// The (dx, dz) offsets of the neighbours that hold the layer's texture, with the mask and rotation
// expected for them.
struct MaskCase {
    std::vector<std::pair<int, int>> present;
    int code, rotation;
};

TEST(TerrainMasks, TheRulesChooseTheLastMatch)
{
    // Finds each neighbour's bit by looking its offset up in the engine's own table, so the cases
    // below do not depend on the order of the bits.
    const auto bits = [](const std::vector<std::pair<int, int>>& present) {
        unsigned b = 0;
        for (const auto& [dx, dz] : present)
            for (int k = 0; k < 8; ++k)
                if (terrain_neighbour_offsets[k][0] == dx && terrain_neighbour_offsets[k][1] == dz) b |= 1u << k;
        return b;
    };
    // Every row of the table on its own neighbours (a later row needs more than an earlier one).
    const MaskCase cases[] = {
        {{}, 1, 1},
        {{{-1, -1}}, 5, 0},                           {{{1, -1}}, 5, 3},
        {{{-1, 1}}, 5, 1},                            {{{1, 1}}, 5, 2},
        {{{-1, -1}, {1, 1}}, 16, 0},                  {{{1, -1}, {-1, 1}}, 16, 1},
        {{{-1, -1}, {1, -1}}, 4, 0},                  {{{1, -1}, {1, 1}}, 4, 3},
        {{{1, 1}, {-1, 1}}, 4, 2},                    {{{-1, 1}, {-1, -1}}, 4, 1},
        {{{-1, -1}, {1, -1}, {-1, 1}}, 7, 0},         {{{1, -1}, {1, 1}, {-1, -1}}, 7, 3},
        {{{1, 1}, {-1, 1}, {1, -1}}, 7, 2},           {{{-1, 1}, {-1, -1}, {1, 1}}, 7, 1},
        {{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}, 8, 0}, {{{0, -1}}, 1, 2},
        {{{-1, 0}}, 1, 3},                            {{{1, 0}}, 1, 1},
        {{{0, 1}}, 1, 0},                             {{{0, -1}, {-1, 1}}, 9, 0},
        {{{-1, 0}, {1, 1}}, 9, 1},                    {{{1, 0}, {-1, -1}}, 9, 3},
        {{{0, 1}, {1, -1}}, 9, 2},                    {{{0, -1}, {1, 1}}, 10, 0},
        {{{-1, 0}, {1, -1}}, 10, 1},                  {{{1, 0}, {-1, 1}}, 10, 3},
        {{{0, 1}, {-1, -1}}, 10, 2},                  {{{0, -1}, {-1, 1}, {1, 1}}, 11, 0},
        {{{-1, 0}, {1, -1}, {1, 1}}, 11, 1},          {{{1, 0}, {-1, 1}, {-1, -1}}, 11, 3},
        {{{0, 1}, {-1, -1}, {1, -1}}, 11, 2},         {{{0, -1}, {0, 1}}, 13, 2},
        {{{-1, 0}, {1, 0}}, 13, 1},                   {{{0, -1}, {-1, 0}}, 3, 3},
        {{{-1, 0}, {0, 1}}, 3, 0},                    {{{1, 0}, {0, -1}}, 3, 2},
        {{{0, 1}, {1, 0}}, 3, 1},                     {{{0, -1}, {-1, 0}, {1, 1}}, 12, 0},
        {{{-1, 0}, {0, 1}, {1, -1}}, 12, 1},          {{{1, 0}, {0, -1}, {-1, 1}}, 12, 3},
        {{{0, 1}, {1, 0}, {-1, -1}}, 12, 2},          {{{0, -1}, {-1, 0}, {1, 0}}, 14, 1},
        {{{-1, 0}, {0, 1}, {0, -1}}, 14, 2},          {{{1, 0}, {0, -1}, {0, 1}}, 14, 0},
        {{{0, 1}, {1, 0}, {-1, 0}}, 14, 3},           {{{0, -1}, {-1, 0}, {1, 0}, {0, 1}}, 15, 0},
    };
    for (const MaskCase& c : cases) {
        // Rows overlap: with (-1, -1) and (1, 1) present, the single-corner rows for mask 5 fit as
        // well, but the later row for both corners wins and gives mask 16.
        const MaskChoice m = choose_terrain_mask(bits(c.present));
        EXPECT_EQ(m.code, c.code) << testing::PrintToString(c.present);
        EXPECT_EQ(m.rotation, c.rotation) << testing::PrintToString(c.present);
    }

    // The diagonal mask's coordinates, rotation by rotation, corners 0..3.
    TerrainEngine e;
    // Corners 0 and 2 share one point in every rotation, so the patch's two triangles are mirrored
    // across that diagonal. The values are quarters, which floats hold exactly, so they can be
    // compared with EXPECT_EQ. The table is ready without Init or a loaded planet.
    const float diagonal[4][4][2] = {{{0.5f, 0.5f}, {0.5f, 0.75f}, {0.5f, 0.5f}, {0.75f, 0.5f}},
                                     {{0.25f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.5f}, {0.25f, 0.25f}},
                                     {{0.5f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.75f}},
                                     {{0.25f, 0.5f}, {0.25f, 0.25f}, {0.25f, 0.5f}, {0.5f, 0.5f}}};
    for (int t = 0; t < 4; ++t)
        for (int n = 0; n < 4; ++n)
            for (int k = 0; k < 2; ++k) EXPECT_EQ(e.mask_uv_table[16][t][n][k], diagonal[t][n][k]) << t << n << k;
}

TEST_F(TerrainGround, LayersComeFromHigherNeighboursAndWaterMeetsLand)
{
    engine_.LoadPlanet("first", 1);
    // Resets the 3 x 3 cells around (10, 10), applies the given exceptions, and computes that
    // cell's layers into patch 0. The patch is returned by value, so a later call does not change
    // an earlier result.
    const auto layers_of = [this](std::vector<std::pair<std::pair<int, int>, int>> around, int own) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz) {
                engine_.CellAt(10 + dx, 10 + dz).texture = own;
                engine_.CellAt(10 + dx, 10 + dz).height = 5.0f;
            }
        for (const auto& [at, texture] : around) engine_.CellAt(10 + at.first, 10 + at.second).texture = texture;
        engine_.ComputeLayers(10, 10, 0);
        return engine_.patch_list->patches[0];
    };
    EXPECT_EQ(layers_of({}, 2).layer_count, 0);
    // A higher texture on one side gives one layer, with the mask and rotation that the rule table
    // gives for (1, 0) alone.
    TerrainPatch p = layers_of({{{1, 0}, 3}}, 2);
    ASSERT_EQ(p.layer_count, 1);
    EXPECT_EQ(p.layer_textures[0], 3);
    EXPECT_EQ(p.layer_masks[0], 1);
    EXPECT_EQ(p.layer_rotations[0], 1);
    // Two neighbours with the same texture share one layer, whose mask covers both sides.
    p = layers_of({{{1, 0}, 3}, {{-1, 0}, 3}}, 2);
    EXPECT_EQ(p.layer_masks[0], 13);
    EXPECT_EQ(p.layer_rotations[0], 1);
    // The higher texture is laid over the lower one, so a lower neighbour adds nothing to this
    // cell.
    EXPECT_EQ(layers_of({{{1, 0}, 2}}, 3).layer_count, 0);
    // Six higher textures around: the five lowest are kept.
    p = layers_of({{{-1, -1}, 9}, {{0, -1}, 4}, {{1, -1}, 8}, {{-1, 0}, 5}, {{1, 0}, 7}, {{-1, 1}, 6}}, 3);
    ASSERT_EQ(p.layer_count, 5);
    EXPECT_EQ(std::vector<int>(p.layer_textures, p.layer_textures + 5), (std::vector<int>{4, 5, 6, 7, 8}));

    // Water with land on two adjoining sides changes its base instead of adding a layer: the tile
    // and rotation, 3 and 3, are those of the mask rule for (0, -1) with (-1, 0).
    p = layers_of({{{-1, 0}, 2}, {{0, -1}, 2}}, 0);
    EXPECT_EQ(p.base_texture, 64);
    EXPECT_EQ(p.base_tile, 3);
    EXPECT_EQ(p.base_rotation, 3);
    EXPECT_EQ(engine_.CellAt(10, 10).coast, 1);
    // These four cells are the corners of the coast patch, and all are brought to the water's
    // height of 0. Cell (9, 9) is not one of its corners and keeps its 5.
    for (const auto& [dx, dz] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}})
        EXPECT_EQ(engine_.CellAt(10 + dx, 10 + dz).height, 0.0f);
    EXPECT_EQ(engine_.CellAt(9, 9).height, 5.0f);
}

TEST_F(TerrainGround, TheViewerMovesOrRecentres)
{
    SetMap([](int i, int j) { return 100 + (i + 2 * j) % 50; });
    engine_.LoadPlanet("first", 1);
    const double x = engine_.viewer_origin_x, z = engine_.viewer_origin_z;
    // 19200 away re-centres (the window is rebuilt whole); 19199.9 moves.
    std::uint64_t before = engine_.cells_computed;
    // The start lies on a cell boundary and 19199.9 / 800 is just under 24, so 23 columns enter. A
    // camera height of 20000 stays well above this ground, which is at most 49 x 50 = 2450.
    engine_.SetViewer(x + 19199.9, 20000.0, z);
    EXPECT_EQ(engine_.cells_computed - before, 23u * 256u);
    EXPECT_FLOAT_EQ(engine_.viewer_last_move[0], 19199.9f);
    // Goes back to the start so that the next jump is measured from the same point. The count is
    // read again after it.
    engine_.SetViewer(x, 20000.0, z);
    before = engine_.cells_computed;
    engine_.SetViewer(x + 19200.0, 20000.0, z);
    // The full ring, 256 x 256 cells.
    EXPECT_EQ(engine_.cells_computed - before, 65536u);
    EXPECT_EQ(engine_.grass_reset, 1);
    // A pending refresh re-centres in place.
    engine_.refresh_pending = 1;
    before = engine_.cells_computed;
    engine_.SetViewer(engine_.viewer_origin_x, 20000.0, engine_.viewer_origin_z);
    EXPECT_EQ(engine_.cells_computed - before, 65536u);

    // From zone 0 a step below 0 wraps to the last zone.
    engine_.SetViewer(100.0, 20000.0, 300000.0);
    // -300 is 300 short of the end of the last of 4 zones: zone 3, local 204800 - 300 = 204500.
    engine_.SetViewer(-300.0, 20000.0, 300000.0);
    EXPECT_EQ(engine_.viewer_zone_x, 3);
    EXPECT_FLOAT_EQ(engine_.viewer_local_x, 204500.0f);
    EXPECT_DOUBLE_EQ(engine_.viewer_origin_x, 3 * 204800.0 + 204500.0);
    // A camera below the ground is lifted to ground + 0.5.
    engine_.SetViewer(engine_.viewer_origin_x + 10.0, -500.0, engine_.viewer_origin_z);
    EXPECT_FLOAT_EQ(engine_.viewer_y, engine_.ground_height + 0.5f);

    // Map columns by zone: zone 1 (as zone 5 would), zone cell 10 is 266; zone 0 (as 4) is 10.
    engine_.SetViewer(1 * 204800.0 + 8400.0, 20000.0, 0 * 204800.0 + 8400.0);
    // 8400 / 800 lies in cell 10, and zone 1 starts at map column 256. The map is 1024 samples, or
    // four zones, wide, so zones repeat its columns every four.
    EXPECT_EQ(engine_.viewer_map_x, 266);
    EXPECT_EQ(engine_.viewer_map_z, 10);
}

TEST_F(TerrainGround, HeightsComeFromTheTriangleThatHoldsThePoint)
{
    engine_.LoadPlanet("first", 1);
    // The corners get four different heights, so that using the wrong triangle or mixing up two
    // corners gives another result.
    engine_.CellAt(4, 6).height = 10.0f;   // h00
    engine_.CellAt(4, 7).height = 20.0f;   // h01
    engine_.CellAt(5, 7).height = 40.0f;   // h11
    engine_.CellAt(5, 6).height = 100.0f;  // h10
    // Columns 255 and 0 are neighbours in the ring. All four corners around that seam are 77, so x
    // = -400 gives 77 only if both columns are read.
    engine_.CellAt(255, 6).height = 77.0f;
    engine_.CellAt(0, 6).height = 77.0f;
    engine_.CellAt(255, 7).height = 77.0f;
    engine_.CellAt(0, 7).height = 77.0f;
    struct Case {
        float x, z, height;
    };
    // The square is split along the line from h00 to h11. In the second case 90 is h10 - h00 and
    // 60 is h10 - h11; in the third, 20 is h11 - h01 and -10 is h00 - h01.
    const Case cases[] = {
        {4 * 800.0f, 6 * 800.0f, 10.0f},       // a corner
        {4.5f * 800.0f, 6.25f * 800.0f, 40.0f}, // h10, h00, h11: 100 - 90 x 0.5 - 60 x 0.25
        {4.25f * 800.0f, 6.5f * 800.0f, 20.0f}, // h01, h00, h11: 20 + 20 x 0.25 + (-10) x 0.5
        {-400.0f, 6.5f * 800.0f, 77.0f},        // column 255
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(engine_.HeightAt(c.x, c.z), c.height) << c.x << "," << c.z;
    // Three zones are 768 cells, a multiple of the ring's 256, so the world point falls on the
    // same ring cells as the second case above.
    EXPECT_FLOAT_EQ(engine_.HeightAtWorld(204800.0 * 3 + 4.5 * 800.0, 6.25 * 800.0), 40.0f);
}

TEST_F(TerrainGround, CratersPressTheirSquare)
{
    SetMap([](int, int) { return 150; });
    engine_.LoadPlanet("first", 1);
    // Nothing is pending after a load, so the 1 checked below comes from AddCrater.
    EXPECT_EQ(engine_.refresh_pending, 0);
    const std::vector<std::uint32_t> before = engine_.terrain_colour_map;
    const double x = engine_.viewer_origin_x, z = engine_.viewer_origin_z;
    // A crater of radius 8 around the viewer's cell: the patch lowers it by 64 x 8 / 128 and shows slot 5.
    ASSERT_NE(engine_.AddCrater("first", x, z, 8), nullptr);
    EXPECT_EQ(engine_.refresh_pending, 1);
    engine_.RefreshTerrain(0);
    const int ox = engine_.window_origin_x, oz = engine_.window_origin_z;
    for (int dj = -12; dj <= 12; ++dj)
        for (int di = -12; di <= 12; ++di) {
            // The mask wraps positions past either end of the ring, negative ones included.
            const int i = (ox + di) & 255, j = (oz + dj) & 255;
            const std::size_t at = static_cast<std::size_t>(j * 256 + i);
            // The square is open at its edge: cells exactly 8 away must keep their colour, which
            // leaves 15 x 15 cells that may change.
            const bool inside = di > -8 && di < 8 && dj > -8 && dj < 8;
            if (!inside) {
                EXPECT_EQ(engine_.terrain_colour_map[at], before[at]) << di << "," << dj;
            }
        }
    EXPECT_EQ(engine_.CellAt(ox, oz).texture, 5);
    // The sample was 50 above the water and the bowl takes 4 off: 46 x 50 = 2300.
    EXPECT_FLOAT_EQ(engine_.CellAt(ox, oz).height, (50.0f - 4.0f) * 50.0f);

    // The near list: a square that ends 128 cells away is out; more than 33 are left out.
    engine_.AddCrater("first", x + (128 + 8) * 800.0, z, 8);
    engine_.AddCrater("first", x + (127 + 8) * 800.0, z, 8);
    engine_.CollectNearCraters();
    EXPECT_EQ(engine_.near_crater_count, 2);
    for (int k = 0; k < 40; ++k) engine_.AddCrater("first", x, z, 2);
    engine_.CollectNearCraters();
    EXPECT_EQ(engine_.near_crater_count, 33);
}

// The demo planet, made from its generated files with a fixed seed.
TEST(TerrainDemoPlanet, GivesTheSameCellsForTheSameSeed)
{
    TerrainFiles files;
    for (const char* name : {"pteObjects.ini", "pteScene.ini", "ptetypes.ini", "ptedefs.ini"}) {
        // Opened as binary so that the line ends reach the engine exactly as they are stored.
        std::ifstream in(std::string(ORVAX_SOURCE_DIR) + "/content/game/data/reslib3.zip/" + name, std::ios::binary);
        files.files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    files.files["coastheight.ref"] = std::string(65536, '\0');
    files.files["gasmap.ref"] = std::string(131072, '\0');
    // Added last, so a generated file replaces one of the same name stored above.
    for (auto& [name, bytes] : demo_planet_files(1)) files.files[name] = bytes;
    files.Serve();
    TerrainEngine engine;
    engine.Init();
    // Seeded after Init and right before the load, so any random numbers drawn during Init cannot
    // shift those the planet uses.
    game_srand(1);
    ASSERT_TRUE(engine.LoadPlanet("TarsisPrime", 1));
    const TerrainHashes h = terrain_hashes(engine);
    // Without a graphics device every tile shows the same grey.
    EXPECT_EQ(h.cells, 0x7f6449f77d6e61a5ull) << std::hex << h.cells;
    EXPECT_EQ(h.colour, 0x2484f842453047a5ull) << std::hex << h.colour;
    // About a third of the ground lies under water.
    const auto wet = std::count_if(engine.terrain_cells.begin(), engine.terrain_cells.end(),
                                   [](const TerrainCell& c) { return c.texture == 0; });
    // Texture 0 marks water. The limits are wide, 10922 to 43690 of the 65536 cells, and only
    // catch a planet that is nearly all land or nearly all sea.
    EXPECT_GT(wet, 65536 / 6);
    EXPECT_LT(wet, 65536 * 2 / 3);
    engine.Shutdown();
}

} // namespace
