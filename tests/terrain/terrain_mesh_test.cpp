// The ground drawn: the terrain mesh batches, the detail grid with its transition tiles and mask atlases,
// the fine-grid heights and the passes, on the recording device over hand-made windows.
#include "terrain/terrain_fixture.h"

#include "core/render_switches.h"
#include "gfx/gfx_test_device.h"
#include "platform/image/pixel_format.h"
#include "platform/render/render_codes.h"
#include "terrain/terrain_detail.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TerrainMesh : public GfxDeviceTest {
  protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        gfx_device = &make();
        files_.Minimal();
        files_.Serve();
        engine_.Init();
        engine_.current_planet_type = &engine_.planet_types.front();
        engine_.current_planet_type->has_water = 0;
        terrain_triangles_drawn = 0;
    }
    void TearDown() override
    {
        engine_.Shutdown();
        gfx_device = nullptr;
        terrain_triangles_drawn = 0;
        render_switches[SWITCH_PTE_GROUND_DETAIL_MESH] = render_switches[SWITCH_PTE_GROUND_DETAIL_TEXTURE] = 0;
        GfxDeviceTest::TearDown();
    }

    // A window of half-size q laid out as the refresh lays it: every patch of base slot `base` without
    // layers, every vertex at height(c, r) for its column and row from the window's corner.
    template <class Height> void Window(int q, int base, Height height)
    {
        q_ = q;
        PatchList& list = *engine_.patch_list;
        const int w = 2 * q + 1;
        list.vertex_count = w * w;
        list.patch_count = (w - 1) * (w - 1);
        for (int r = 0; r < w; ++r)
            for (int c = 0; c < w; ++c) {
                WindowVertex& v = list.vertices[static_cast<std::size_t>(r * w + c)];
                v.x = static_cast<float>(c - q) * 800.0f;
                v.z = static_cast<float>(q - r) * 800.0f;
                v.height = height(c, r);
                v.colour = 0xFF808080u;
                v.u = 0.25f * static_cast<float>(c);
                v.v = 0.25f * static_cast<float>(r);
            }
        for (int r = 0; r < w - 1; ++r)
            for (int c = 0; c < w - 1; ++c) {
                TerrainPatch& p = list.patches[static_cast<std::size_t>(r * (w - 1) + c)];
                p = TerrainPatch{};
                const int v = r * w + c;
                p.corners[0] = v + 1, p.corners[1] = v + w + 1, p.corners[2] = v, p.corners[3] = v + w;
                p.base_texture = static_cast<std::uint8_t>(base);
                p.in_use = 1;
            }
    }
    void Window(int q, int base, float height = 0.0f)
    {
        Window(q, base, [height](int, int) { return height; });
    }
    // The patch `column`, `row` cells from the viewer's.
    TerrainPatch& P(int column, int row)
    {
        return engine_.patch_list->patches[static_cast<std::size_t>((q_ + row) * 2 * q_ + q_ + column)];
    }
    const WindowVertex& Corner(const TerrainPatch& p, int n) const
    {
        return engine_.patch_list->vertices[static_cast<std::size_t>(p.corners[n])];
    }
    void RebuildDetail()
    {
        detail_layer.TakeBlock(*engine_.patch_list, q_);
        detail_layer.RebuildTiles();
    }
    int Texture()
    {
        const int id = device->CreateTexture(16, 16, "t", kFormatA8R8G8B8, kTexKeepFormat);
        EXPECT_GE(id, 0);
        return id;
    }
    std::string Bound(int stage, int id)
    {
        return "SetTexture(" + std::to_string(stage) + ", #" + std::to_string(device->GetTextureRecord(id)->texture.id) + ")";
    }

    TerrainFiles files_;
    TerrainEngine engine_;
    int q_ = 0;
};

TEST_F(TerrainMesh, OneTextureGivesOneBaseBatchOfTwoTrianglesAPatch)
{
    Window(2, 2, 5.0f);
    engine_.BuildTerrainBatches();
    const TerrainBatchSet& b = engine_.terrain_batches;
    ASSERT_EQ(b.base_count, 1);
    EXPECT_EQ(b.overlay_count, 0);
    EXPECT_EQ(b.base[0].slot, 2);
    EXPECT_EQ(b.base[0].mode, 3);
    EXPECT_EQ(b.base[0].triangle_count, 32);
    EXPECT_EQ(b.vertex_total, 25);
    EXPECT_EQ(b.triangle_total, 32);
    EXPECT_FALSE(b.overflowed);
    // The first patch's corners v + 1, v + w + 1, v, v + w: (V0, V1, V2) and (V1, V3, V2).
    EXPECT_EQ(std::vector<int>(b.indices.begin(), b.indices.begin() + 6), (std::vector<int>{1, 6, 0, 6, 5, 0}));
    EXPECT_FLOAT_EQ(b.vertices[24].y, 5.0f);
    EXPECT_FLOAT_EQ(b.vertices[24].x, 1600.0f);
}

TEST_F(TerrainMesh, WaterAndSiteCellsHaveVerticesOfTheirOwnAndHiddenCellsAddNothing)
{
    Window(2, 2);
    TerrainPatch& water = P(0, 0);
    water.base_texture = 64;
    for (int n = 0; n < 4; ++n) water.tex_u[0][n] = 0.1f * static_cast<float>(n + 1), water.tex_v[0][n] = 0.5f;
    P(1, 0).base_texture = 130;
    P(-1, -1).base_texture = 7;
    P(-1, -1).in_use = 0;
    engine_.BuildTerrainBatches();
    const TerrainBatchSet& b = engine_.terrain_batches;
    ASSERT_EQ(b.base_count, 4);
    std::vector<int> slots, modes, triangles, vertices;
    for (int k = 0; k < b.base_count; ++k) {
        slots.push_back(b.base[k].slot);
        modes.push_back(b.base[k].mode);
        triangles.push_back(b.base[k].triangle_count);
        vertices.push_back(b.base[k].vertex_count);
    }
    EXPECT_EQ(slots, (std::vector<int>{2, 7, 64, 130}));
    EXPECT_EQ(modes, (std::vector<int>{3, 3, 10, 3}));
    EXPECT_EQ(triangles, (std::vector<int>{26, 0, 2, 2}));
    EXPECT_EQ(vertices, (std::vector<int>{0, 0, 4, 4}));
    EXPECT_EQ(b.vertex_total, 25 + 8);
    // The water cell's four vertices sit on its corners with its own texture coordinates.
    const int first = b.base[2].first_vertex;
    for (int n = 0; n < 4; ++n) {
        const TerrainVertex& v = b.vertices[static_cast<std::size_t>(first + n)];
        EXPECT_FLOAT_EQ(v.x, Corner(water, n).x);
        EXPECT_FLOAT_EQ(v.z, Corner(water, n).z);
        EXPECT_FLOAT_EQ(v.tu, 0.1f * static_cast<float>(n + 1));
    }
    EXPECT_EQ(std::vector<int>(b.indices.begin() + b.base[2].first_index, b.indices.begin() + b.base[2].first_index + 6),
              (std::vector<int>{first, first + 1, first + 2, first + 1, first + 3, first + 2}));
}

TEST_F(TerrainMesh, OverlayBatchesRiseBySlotAndCarryTheMaskAndTheLayerTexture)
{
    Window(2, 2);
    TerrainPatch& p = P(0, 0);
    p.layer_count = 2;
    p.layer_textures[0] = 5, p.layer_textures[1] = 3;
    for (int n = 0; n < 4; ++n) p.mask_u[1][n] = 0.25f * static_cast<float>(n), p.mask_v[1][n] = 0.75f;
    TerrainPatch& site = P(1, 1);
    site.layer_count = 1;
    site.layer_textures[0] = 130;
    for (int n = 0; n < 4; ++n) site.tex_u[1][n] = 2.0f + static_cast<float>(n);
    engine_.BuildTerrainBatches();
    const TerrainBatchSet& b = engine_.terrain_batches;
    ASSERT_EQ(b.overlay_count, 3);
    EXPECT_EQ((std::vector<int>{b.overlay[0].slot, b.overlay[1].slot, b.overlay[2].slot}), (std::vector<int>{3, 5, 130}));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(b.overlay[k].mode, 5);
        EXPECT_EQ(b.overlay[k].triangle_count, 2);
        EXPECT_EQ(b.overlay[k].vertex_count, 4);
    }
    for (int n = 0; n < 4; ++n) {
        const TerrainVertex& v = b.vertices[static_cast<std::size_t>(b.overlay[0].first_vertex + n)];
        EXPECT_FLOAT_EQ(v.tu, 0.25f * static_cast<float>(n)); // the mask
        EXPECT_FLOAT_EQ(v.tu2, Corner(p, n).u);                // the window's own coordinates
        const TerrainVertex& s = b.vertices[static_cast<std::size_t>(b.overlay[2].first_vertex + n)];
        EXPECT_FLOAT_EQ(s.tu2, 2.0f + static_cast<float>(n)); // a site layer's own coordinates
    }
    EXPECT_EQ(b.vertex_total, 25 + 12);
    EXPECT_EQ(b.triangle_total, 32 + 6);
}

// The largest window, every cell on a water or site base with five layers, and more slots than the
// tables hold: the build stops at its bounds and every index names a written vertex.
TEST_F(TerrainMesh, AFullWindowStopsAtTheBuffers)
{
    Window(26, 2);
    PatchList& list = *engine_.patch_list;
    for (int n = 0; n < list.patch_count; ++n) {
        TerrainPatch& p = list.patches[static_cast<std::size_t>(n)];
        p.base_texture = static_cast<std::uint8_t>(70 + n % 40);
        p.layer_count = 5;
        for (int k = 0; k < 5; ++k) p.layer_textures[k] = static_cast<std::uint8_t>(150 + (n + k) % 40);
    }
    engine_.BuildTerrainBatches();
    const TerrainBatchSet& b = engine_.terrain_batches;
    EXPECT_TRUE(b.overflowed);
    EXPECT_EQ(b.base_count, TerrainBatchSet::batch_capacity);
    EXPECT_EQ(b.overlay_count, TerrainBatchSet::batch_capacity);
    EXPECT_LE(b.vertex_total, TerrainBatchSet::vertex_capacity);
    EXPECT_LE(b.triangle_total * 3, TerrainBatchSet::index_capacity);
    // Filled until the next quad no longer fits.
    EXPECT_TRUE(b.vertex_total > TerrainBatchSet::vertex_capacity - 4 ||
                b.triangle_total * 3 > TerrainBatchSet::index_capacity - 6);
    const auto highest = std::max_element(b.indices.begin(), b.indices.begin() + b.triangle_total * 3);
    EXPECT_LT(*highest, b.vertex_total);
    // The next, smaller window builds whole again.
    Window(2, 2);
    engine_.BuildTerrainBatches();
    EXPECT_FALSE(engine_.terrain_batches.overflowed);
}

TEST_F(TerrainMesh, PassesDrawTheirBatches)
{
    Window(2, 2);
    P(0, 0).base_texture = 0;
    P(1, 1).layer_count = 1;
    P(1, 1).layer_textures[0] = 3;
    for (int slot : {0, 2, 3}) engine_.texture_slots[static_cast<std::size_t>(slot)].texture = Texture();
    engine_.transition_mask_texture = Texture();
    engine_.BuildTerrainBatches();
    struct Case {
        bool water;
        int pass;
        std::uint64_t triangles;
    };
    // Without water the shore pass draws nothing and slot 0 is an ordinary base.
    const Case cases[] = {{false, 0, 0}, {false, 1, 32}, {true, 0, 2}, {true, 1, 30}, {true, 2, 2}, {false, 3, 0}};
    for (const Case& c : cases) {
        engine_.current_planet_type->has_water = c.water ? 1 : 0;
        terrain_triangles_drawn = 0;
        engine_.DrawTerrainBatches(c.pass);
        EXPECT_EQ(terrain_triangles_drawn, c.triangles) << c.water << " " << c.pass;
    }
    // The overlays draw with the mask on stage 0 and the layer's texture on stage 1.
    rec().ClearLog();
    engine_.DrawTerrainBatches(2);
    const std::vector<std::string>& log = rec().log();
    const auto draw = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("DrawIndexedPrimitive", 0) == 0; });
    ASSERT_NE(draw, log.end());
    EXPECT_NE(std::find(log.begin(), draw, Bound(0, engine_.transition_mask_texture)), draw);
    EXPECT_NE(std::find(log.begin(), draw, Bound(1, engine_.texture_slots[3].texture)), draw);
    // DrawTerrain leaves the depth bias as it found it.
    device->SetState(kStateDepthBias, 123);
    engine_.DrawTerrain(2);
    EXPECT_EQ(device->GetState(kStateDepthBias), 123);
}

// A 128 x 128 atlas holding each texel's row, or its column.
std::vector<std::uint8_t> coordinate_atlas(bool rows)
{
    std::vector<std::uint8_t> atlas(128 * 128);
    for (int r = 0; r < 128; ++r)
        for (int s = 0; s < 128; ++s) atlas[static_cast<std::size_t>(r * 128 + s)] = static_cast<std::uint8_t>(rows ? r : s);
    return atlas;
}

TEST(TerrainMaskAtlas, SamplesRotateAndStayInsideTheAtlas)
{
    const std::vector<std::uint8_t> rows = coordinate_atlas(true), columns = coordinate_atlas(false);
    struct Case {
        int mask, rotation, b, c, row, column;
    };
    const Case cases[] = {
        // Mask 5 lies at rows and columns 32..63.
        {5, 0, 0, 0, 32, 32},   {5, 0, 31, 31, 63, 63}, {5, 1, 0, 0, 64, 32},  {5, 1, 31, 31, 33, 63},
        {5, 2, 0, 0, 64, 64},   {5, 2, 31, 31, 33, 33}, {5, 3, 0, 0, 32, 64},  {5, 3, 31, 31, 63, 33},
        {5, 3, 31, 0, 63, 64},  {5, 1, 0, 31, 64, 63},
        // The bottom row of masks: offset 32 would be row 128.
        {13, 1, 0, 5, 127, 37}, {14, 2, 7, 0, 127, 89},
        // Rotations above 3 count as 0; columns and rows are clamped to the mask.
        {5, 7, 3, 4, 36, 35},   {5, 0, -9, 40, 63, 32},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(mask_atlas_sample(rows.data(), k.mask, k.rotation, k.b, k.c), static_cast<std::uint32_t>(k.row))
            << k.mask << " " << k.rotation << " " << k.b << "," << k.c;
        EXPECT_EQ(mask_atlas_sample(columns.data(), k.mask, k.rotation, k.b, k.c), static_cast<std::uint32_t>(k.column))
            << k.mask << " " << k.rotation << " " << k.b << "," << k.c;
    }
    EXPECT_EQ(mask_atlas_sample(rows.data(), 16, 0, 0, 0), 4u);
    EXPECT_EQ(mask_atlas_sample(rows.data(), -1, 0, 0, 0), 4u);
}

TEST_F(TerrainMesh, MaskAtlasesAreReadUpToTheirSize)
{
    engine_.Shutdown();
    files_.files["trans2.raw"] = std::string(20000, '\x07');
    files_.files["transcoast.raw"] = std::string(100, '\x09');
    engine_.Init();
    EXPECT_EQ(detail_layer.transition_masks, std::vector<std::uint8_t>(16384, 7));
    std::vector<std::uint8_t> coast(16384, 0);
    std::fill(coast.begin(), coast.begin() + 100, 9);
    EXPECT_EQ(detail_layer.coast_masks, coast);
    // Missing atlases read as zero and the start goes on.
    engine_.Shutdown();
    files_.files.erase("trans2.raw");
    files_.files.erase("transcoast.raw");
    engine_.Init();
    EXPECT_EQ(detail_layer.transition_masks, std::vector<std::uint8_t>(16384, 0));
    EXPECT_TRUE(detail_layer.started);
}

TEST_F(TerrainMesh, TheFineGridTakesTheTextureHeightsOverTheCellShape)
{
    engine_.current_planet_type = &engine_.planet_types.front();
    std::vector<std::uint8_t> table(1024, 40);
    table[0] = 0, table[1] = 1, table[2] = 10;
    engine_.texture_slots[2].height_table = table;
    engine_.texture_slots[3].height_table.assign(1024, 200);
    Window(2, 2, 100.0f);
    RebuildDetail();
    const DetailLayer& d = detail_layer;
    struct Case {
        int l;
        float height;
    };
    // Table values 0 and 1 give 1, others half their value; the flat cell of 100 beneath.
    for (const Case& c : {Case{0, 101.0f}, Case{1, 101.0f}, Case{2, 105.0f}, Case{3, 120.0f}})
        for (int tile = 0; tile < 3; ++tile) EXPECT_FLOAT_EQ(d.PointHeight(32 * tile + c.l, 32), c.height) << c.l;

    // A flattened cell stands at 1; with every mask zero a layer changes nothing and draws transparent.
    P(0, 0).flattened = 1;
    P(1, 0).layer_count = 1;
    P(1, 0).layer_textures[0] = 3;
    RebuildDetail();
    EXPECT_FLOAT_EQ(d.PointHeight(32 + 3, 32 + 3), 101.0f);
    EXPECT_FLOAT_EQ(d.PointHeight(64 + 3, 32 + 3), 120.0f);
    EXPECT_EQ(d.PointLayerAlpha(64 + 3, 32 + 3, 0), 0);
    const TransitionTile& right = d.tiles[5];
    ASSERT_EQ(right.layer_count, 1);
    for (const TerrainVertex& v : right.layers[0].vertices) ASSERT_EQ(v.colour >> 24, 0u);
    EXPECT_EQ(right.vertices[33 * 3 + 3].colour >> 24, 0xFEu);

    // A cell that rises to the east and north: its first texel on the corner V3, the last on V0's side.
    Window(2, 2, [](int c, int r) { return 10.0f * static_cast<float>(c) + 100.0f * static_cast<float>(r); });
    RebuildDetail();
    const TerrainPatch& centre = P(0, 0);
    const float v0 = Corner(centre, 0).height, v1 = Corner(centre, 1).height, v2 = Corner(centre, 2).height,
                v3 = Corner(centre, 3).height;
    EXPECT_FLOAT_EQ(d.PointHeight(32, 32), v3 + 1.0f);
    EXPECT_FLOAT_EQ(d.PointHeight(32 + 31, 32 + 31), v0 + (v2 - v0) / 32.0f + (v1 - v0) / 32.0f + 20.0f);
}

TEST_F(TerrainMesh, ShorePointsArePressedUnderTheWater)
{
    engine_.current_planet_type->has_water = 1;
    engine_.texture_slots[0].height_table.assign(1024, 100);
    engine_.texture_slots[2].height_table.assign(1024, 100);
    Window(2, 2, 0.0f);
    P(0, 0).base_texture = 0;
    RebuildDetail();
    const DetailLayer& d = detail_layer;
    EXPECT_EQ(d.tiles[4].is_shore_tile, 1);
    EXPECT_EQ(d.shore_tile_present, 1);
    for (int k : {0, 15, 31}) {
        EXPECT_FLOAT_EQ(d.PointHeight(32 + k, 32 + k), -1.0f);
        EXPECT_EQ(d.PointColour(32 + k, 32 + k) >> 24, 0u);
    }
    EXPECT_FLOAT_EQ(d.PointHeight(5, 5), 50.0f);
    EXPECT_EQ(d.PointColour(5, 5) >> 24, 0xFEu);
    // Without water on the planet the same cell is ground.
    engine_.current_planet_type->has_water = 0;
    RebuildDetail();
    EXPECT_FLOAT_EQ(d.PointHeight(40, 40), 50.0f);
    EXPECT_EQ(d.shore_tile_present, 0);
}

TEST_F(TerrainMesh, HeightsNearTheViewerComeFromTheFineGrid)
{
    engine_.MakeGroundStorage();
    for (TerrainCell& c : engine_.terrain_cells) c.height = 100.0f;
    engine_.viewer_zone_cell_x = 10, engine_.viewer_zone_cell_z = 20;
    std::vector<std::uint8_t> table(1024);
    for (int t = 0; t < 1024; ++t) table[static_cast<std::size_t>(t)] = static_cast<std::uint8_t>(2 * (t % 32) + 40);
    engine_.texture_slots[2].height_table = table;
    Window(2, 2, 100.0f);
    const float far = engine_.HeightAt(10 * 800.0f, 20 * 800.0f);
    EXPECT_FLOAT_EQ(far, 100.0f); // no grid before the first rebuild
    RebuildDetail();
    const DetailLayer& d = detail_layer;
    std::int32_t gx = 0, gz = 0;
    // A step's corner gives its point: the viewer's cell corner is point (32, 64).
    EXPECT_FLOAT_EQ(d.HeightAt(10 * 800.0f, 20 * 800.0f, &gx, &gz), d.PointHeight(32, 64));
    EXPECT_EQ(gx, 32);
    EXPECT_EQ(gz, 63);
    EXPECT_FLOAT_EQ(d.HeightAt(9 * 800.0f + 75.0f, 20 * 800.0f + 125.0f, &gx, &gz), d.PointHeight(3, 59));
    // Half a step east: halfway between two points.
    EXPECT_FLOAT_EQ(d.HeightAt(10 * 800.0f + 12.5f, 20 * 800.0f, nullptr, nullptr),
                    (d.PointHeight(32, 64) + d.PointHeight(33, 64)) / 2.0f);
    // One cell beyond the block: no answer.
    for (const auto& [x, z] : {std::pair{12 * 800.0f + 5.0f, 20 * 800.0f}, std::pair{10 * 800.0f, 18 * 800.0f - 1.0f}}) {
        gx = gz = 7;
        EXPECT_EQ(d.HeightAt(x, z, &gx, &gz), -1.0f);
        EXPECT_EQ(gx, 1);
        EXPECT_EQ(gz, 1);
    }
    EXPECT_FLOAT_EQ(engine_.HeightAt(10 * 800.0f, 20 * 800.0f), d.PointHeight(32, 64));
    EXPECT_FLOAT_EQ(engine_.HeightAt(40 * 800.0f, 20 * 800.0f), 100.0f);
    // A point pressed to -1 under the water falls back to the cells.
    engine_.current_planet_type->has_water = 1;
    P(0, 0).base_texture = 0;
    Window(2, 2, 0.0f);
    P(0, 0).base_texture = 0;
    RebuildDetail();
    EXPECT_FLOAT_EQ(engine_.HeightAt(10 * 800.0f + 400.0f, 20 * 800.0f + 400.0f), 100.0f);
}

TEST_F(TerrainMesh, TheDetailGoesAwayWithHeight)
{
    Window(2, 2, 0.0f);
    RebuildDetail();
    engine_.ground_height = 100.0f;
    struct Case {
        float viewer_y;
        std::uint8_t mesh, texture;
        std::uint64_t tiles, patch;
    };
    const Case cases[] = {
        {129.0f, 1, 1, 9 * 2048, 18}, {131.0f, 1, 1, 9 * 2048, 0}, {1099.0f, 1, 1, 9 * 2048, 0},
        {1101.0f, 1, 1, 0, 0},        {110.0f, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        engine_.viewer_y = c.viewer_y;
        render_switches[SWITCH_PTE_GROUND_DETAIL_MESH] = c.mesh;
        render_switches[SWITCH_PTE_GROUND_DETAIL_TEXTURE] = c.texture;
        terrain_triangles_drawn = 0;
        detail_layer.DrawTiles(0);
        EXPECT_EQ(terrain_triangles_drawn, c.tiles) << c.viewer_y;
        terrain_triangles_drawn = 0;
        engine_.DrawDetail();
        EXPECT_EQ(terrain_triangles_drawn, c.patch) << c.viewer_y;
    }
    // The shore pass draws only the shore tiles.
    engine_.viewer_y = 110.0f;
    render_switches[SWITCH_PTE_GROUND_DETAIL_MESH] = 1;
    terrain_triangles_drawn = 0;
    detail_layer.DrawTiles(1);
    EXPECT_EQ(terrain_triangles_drawn, 0u);
    // Above the sea over ground below it: no patch.
    render_switches[SWITCH_PTE_GROUND_DETAIL_TEXTURE] = 1;
    engine_.ground_height = -5.0f;
    engine_.viewer_y = 1.0f;
    terrain_triangles_drawn = 0;
    engine_.DrawDetail();
    EXPECT_EQ(terrain_triangles_drawn, 0u);
}

} // namespace
