// Grass, trees and flocks around a viewer on the ground, on the recording device over a hand-made cell
// grid: how they follow the viewer, where they grow, what they draw.
#include "terrain/terrain_fixture.h"

#include "core/game_random.h"
#include "gfx/gfx_test_device.h"
#include "terrain/terrain_detail.h"
#include "terrain/terrain_engine.h"
#include "terrain/texture_helpers.h"
#include "terrain/vertex_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Runs the engine's grass, tree and flock drawing on a recording device, and reads the results
// both from the engine's own lists and from the logged device calls. Each test starts from flat
// ground of slot 1 with the viewer in the middle of cell (100, 100), then changes the ground, the
// viewer or a switch and draws again. A test that counts device calls clears the log just before
// the draw it means to measure. The grass clock, the random state, the device pointer and the
// detail layer live outside the fixture, so they are put back after each test.
class Vegetation : public GfxDeviceTest {
  protected:
    void SetUp() override
    {
        // The base fixture comes first, since make() then supplies the device that the engine's
        // Init and later draws reach through the global pointer.
        GfxDeviceTest::SetUp();
        gfx_device = &make();
        saved_rand_ = game_rand_state();
        saved_wind_ = grass_time;
        // A fixed seed makes the random placing repeat from run to run, so counts such as more
        // than 2000 trees do not vary.
        game_srand(5);
        files_.Minimal();
        // The order in treelist matters: fir, the fifth kind, is the one that lands in an
        // incomplete group of four. The flock lines give 5 deer, 8 gulls and 10 fish, which the
        // drawn counts below rely on.
        files_.Set("ptetypes.ini",
                   {"[treelist]", "oak m 0 10 0", "pine m 1 12 0", "birch m 2 8 0", "palm m 3 9 0", "fir m 4 11 0",
                    "[endtreelist]", "[flocklist]", "deer flock_deer 0 20 40 1.0 0 5 0 250 0",
                    "gull flock_gull 1 60 90 2.0 0 8 0 400 10", "fish flock_fish 2 10 30 1.5 0 10 0 200 0",
                    "[endflocklist]", "[planettype]", "type TEMPERATE", "[endplanettype]"});
        // The files must be served before Init, which reads the kinds that Find looks up further
        // down.
        files_.Serve();
        engine_.Init();
        engine_.current_planet_type = &engine_.planet_types.front();
        engine_.MakeGroundStorage();
        Ground(1);
        // Only codes 1 and 0 belong to the set, so a ground of slot 2 grows no trees.
        trees_.texture_codes[0] = 1;
        trees_.texture_codes[1] = 0;
        trees_.texture_code_count = 2;
        trees_.tree_kinds[0] = engine_.tree_kinds.Find("oak");
        trees_.tree_kinds[1] = engine_.tree_kinds.Find("pine");
        trees_.tree_kind_count = 2;
        trees_.density = 40;
        // The engine is given a pointer to the fixture's set, so a test can alter trees_
        // afterwards and the next draw sees it.
        engine_.climate_tree_set = &trees_;
        FlockKind* deer = engine_.flock_kinds.Find("deer");
        flocks_.flock_kinds[0] = deer;
        flocks_.flock_kinds[1] = engine_.flock_kinds.Find("gull");
        flocks_.flock_kinds[2] = engine_.flock_kinds.Find("fish");
        flocks_.flock_kind_count = 3;
        engine_.climate_flock_set = &flocks_;
        // The viewer is placed after Ground because Stand reads the ground height. 100 * 800 + 400
        // is cell 100, offset 400, far from any cell border.
        Stand(100.0 * 800.0 + 400.0, 100.0 * 800.0 + 400.0, 2.0f);
    }
    void TearDown() override
    {
        // The engine shuts down while gfx_device still points at the device; clearing the pointer
        // first would leave it nothing to release through.
        engine_.Shutdown();
        // Tests write light values straight into this shared layer, so it is refilled with default
        // points to keep bright ground out of the next test.
        detail_layer.points.assign(DetailLayer::grid * DetailLayer::grid, DetailPoint{});
        gfx_device = nullptr;
        game_rand_set_state(saved_rand_);
        grass_time = saved_wind_;
        GfxDeviceTest::TearDown();
    }

    // Every cell of texture slot `slot`; the height rises by `rise` per cell column from `height`.
    void Ground(int slot, float height = 10.0f, float rise = 0.0f)
    {
        // This changes only the cells. The viewer's stored ground height and y stay as they were
        // until Stand is called again.
        for (int i = 0; i < 256; ++i)
            for (int j = 0; j < 256; ++j) {
                TerrainCell& c = engine_.CellAt(i, j);
                c.texture = slot;
                // With height 10 and rise 3, column 100 stands at 10 + 3 * 100 = 310, and all rows
                // of a column are equal.
                c.height = height + rise * static_cast<float>(i);
            }
    }
    // The viewer at (x, z) of zone 0, `above` over the ground.
    void Stand(double x, double z, float above)
    {
        TerrainEngine& e = engine_;
        e.viewer_local_x = static_cast<float>(x);
        e.viewer_local_z = static_cast<float>(z);
        // Zone 0 makes the zone cell and the viewer cell the same. For x = 80790 the cell is 100
        // and the offset 790; floor keeps the offset from going negative.
        e.viewer_zone_cell_x = e.viewer_cell_x = static_cast<int>(std::floor(x / 800.0));
        e.viewer_zone_cell_z = e.viewer_cell_z = static_cast<int>(std::floor(z / 800.0));
        e.viewer_cell_offset_x = static_cast<float>(x - e.viewer_cell_x * 800.0);
        e.viewer_cell_offset_z = static_cast<float>(z - e.viewer_cell_z * 800.0);
        // The height is taken at the new position, and viewer_y is built on it, so `above` holds
        // on sloping ground too.
        e.ground_height = e.HeightAt(e.viewer_local_x, e.viewer_local_z);
        e.viewer_y = e.ground_height + above;
    }
    void Walk(double dx, double dz)
    {
        // The height over the ground is worked out from the old position before Stand overwrites
        // it, so a walk up a slope keeps the viewer equally high above it.
        Stand(engine_.viewer_local_x + dx, engine_.viewer_local_z + dz, engine_.viewer_y - engine_.ground_height);
    }
    int DrawableTrees() const
    {
        int n = 0;
        // Adds the flags up, which is a count as long as drawable is 0 or 1.
        for (const Tree& t : engine_.trees.trees) n += t.drawable;
        return n;
    }

    TerrainFiles files_;
    TerrainEngine engine_;
    // The engine holds pointers to these two sets, so they must outlive its last draw.
    TreeSet trees_;
    FlockSet flocks_;
    std::uint32_t saved_rand_ = 0;
    float saved_wind_ = 0.0f;
};

// ---- grass ----

TEST_F(Vegetation, GrassKeepsItsWorldPlaceAcrossACellAndReplacesWhatWraps)
{
    // The slope gives a blade that re-enters 60 away a different height; on flat ground the last
    // check on y could not tell a new placing from an old one.
    Ground(1, 10.0f, 3.0f);
    for (const double step : {+20.0, -20.0}) {
        // Ten units from the border, a step of 20 crosses it either way: 790 + 20 ends at offset
        // 10 of cell 101, and 10 - 20 at offset 790 of cell 99.
        Stand((step > 0 ? 100.0 * 800.0 + 790.0 : 100.0 * 800.0 + 10.0), 100.0 * 800.0 + 400.0, 2.0f);
        engine_.DrawGrass();
        engine_.DrawGrass();
        // A copy, because the next draw changes the blades in place.
        const std::vector<GrassBlade> before = engine_.grass.blades;
        const int cell = engine_.viewer_cell_x;
        rec().ClearLog();
        Walk(step, 0.0);
        ASSERT_NE(engine_.viewer_cell_x, cell);
        engine_.DrawGrass();
        int wrapped = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const GrassBlade& a = engine_.grass.blades[i];
            // Blade x is relative to the viewer's cell, so both sides are turned into world
            // positions. A blade at 780 in cell 100 must read -20 in cell 101, both being 80780.
            const double was = cell * 800.0 + before[i].x, now = engine_.viewer_cell_x * 800.0 + a.x;
            EXPECT_FLOAT_EQ(a.z, before[i].z);
            if (std::fabs(now - was) < 0.01) {
                EXPECT_FLOAT_EQ(a.y, before[i].y) << "blade " << i << " moved in place";
                continue;
            }
            // A blade left behind re-enters 60 further on the side the viewer walks to, on the ground there.
            ++wrapped;
            EXPECT_NEAR(now, was + (step > 0 ? 60.0 : -60.0), 0.01) << "blade " << i;
            EXPECT_EQ(a.needs_placement, 0);
            // Blades stand 0.2 below the ground height, and the height is asked for at the
            // position relative to the viewer's new cell.
            EXPECT_FLOAT_EQ(a.y, engine_.HeightAt(engine_.viewer_zone_cell_x * 800.0f + a.x,
                                                  engine_.viewer_zone_cell_z * 800.0f + a.z) -
                                     0.2f);
            EXPECT_NE(a.y, before[i].y);
        }
        // Some blades must wrap but not all of them: a full replacing would pass the checks on
        // single blades less strictly.
        EXPECT_GT(wrapped, 0);
        EXPECT_LT(wrapped, 3000);
        // All blades go out in a single call, two triangles for each drawable blade.
        EXPECT_EQ(lines("DrawPrimitiveUP"),
                  (std::vector<std::string>{"DrawPrimitiveUP(4, " + std::to_string(2 * engine_.grass.drawable) +
                                            ", stride 32)"}));
    }
}

TEST_F(Vegetation, GrassGrowsOnlyOnThePlanetsOwnTexturesAndOnSlotZeroBelowMinusFour)
{
    const struct {
        int slot;
        float height;
        int drawable;
        int first_template;
    } cases[] = {{128, 10.0f, 0, 0},    {64, 10.0f, 0, 0},   {0, 10.0f, 0, 0},     {0, -3.0f, 0, 0},
                 {0, -10.0f, 3000, 12}, {1, 10.0f, 3000, 0}, {32, 10.0f, 3000, 0}, {33, 10.0f, 0, 0}};
    for (const auto& c : cases) {
        Ground(c.slot, c.height);
        // The viewer stands still between cases, so the reset is what makes the blades be placed
        // again on the changed ground.
        engine_.grass_reset = 1;
        engine_.DrawGrass();
        EXPECT_EQ(engine_.grass.drawable, c.drawable) << "slot " << c.slot << " at " << c.height;
        for (const GrassBlade& b : engine_.grass.blades) {
            // Blades that are not drawable are passed over, so in the cases with a count of 0 the
            // template range is not tested.
            if (!b.drawable) continue;
            EXPECT_GE(b.template_index, c.first_template);
            EXPECT_LT(b.template_index, c.first_template + 4);
        }
    }
}

TEST_F(Vegetation, GrassSwitchedOffMovesWithTheViewerButIsNeitherPlacedNorDrawn)
{
    engine_.grass_enabled = 0;
    // Offset 790 puts the walk of 20 below across the border into cell 101.
    Stand(100.0 * 800.0 + 790.0, 100.0 * 800.0 + 400.0, 2.0f);
    engine_.DrawGrass();
    const std::vector<GrassBlade> before = engine_.grass.blades;
    rec().ClearLog();
    Walk(20.0, 0.0);
    engine_.DrawGrass();
    int moved = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const GrassBlade& a = engine_.grass.blades[i];
        // Placing is still owed: the blades keep the flag and a y of 0, so they can be put on the
        // ground once grass is switched on.
        EXPECT_EQ(a.needs_placement, 1);
        EXPECT_EQ(a.y, 0.0f);
        moved += a.x != before[i].x;
    }
    // Every x changes, even for blades that keep their world place, since the new cell's origin
    // lies 800 further on: 780 becomes -20, and a wrapped 765 becomes 765 + 60 - 800 = 25.
    EXPECT_EQ(moved, 3000);
    EXPECT_TRUE(lines("DrawPrimitiveUP").empty());
}

TEST_F(Vegetation, WithoutATreeSetTheGrassDoesNothingAtAll)
{
    engine_.climate_tree_set = nullptr;
    const std::vector<GrassBlade> before = engine_.grass.blades;
    // 900 units lead into the next cell and far past the 60 of the grass patch, so blades that
    // followed the viewer at all would show a changed x.
    Walk(900.0, 0.0);
    engine_.DrawGrass();
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(engine_.grass.blades[i].x, before[i].x);
    EXPECT_TRUE(lines("DrawPrimitiveUP").empty());
    // The texture is still -1, so the early way out comes before any texture is loaded.
    EXPECT_EQ(engine_.grass.texture, -1);
}

// The part of a billboard's quad its texture can draw in, from the base up and from the left side across;
// a texel of a level-L chain is sampled up to one of its own widths (2^L) from its centre.
TEST(BillboardDrawnExtent, EndsWhereTheLastDrawnTexelCanStillBeSampled)
{
    constexpr int w = 16;
    using Quad = std::array<std::array<float, 2>, 4>;
    // Corners run top left, top right, bottom right, bottom left, the order the templates use too.
    const Quad down{{{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}}}; // height along u, top at u 0
    const Quad up{{{1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}}};   // top at u 1
    const Quad along_v{{{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}};
    // The top edge runs from u 0 to u 0.5, so neither axis is the height alone and the full quad
    // is kept.
    const Quad skewed{{{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}}};
    const Quad repeated{{{0.0f, 0.0f}, {0.0f, 200.0f}, {200.0f, 200.0f}, {200.0f, 0.0f}}};
    struct Case {
        const char* what;
        Quad quad;
        int first, last;      // the drawn texels along the height axis (none when first > last)
        int across0, across1; // and across it
        int level;
        BillboardExtent extent;
        bool along_v = false;
    };
    // In the first row texel 9 has its centre at 9.5 and is sampled from 8.5, which leaves 16 -
    // 8.5 = 7.5 of height. At level 2 it lies in the texel 8..12, centre 10, sampled from 6, which
    // leaves 10. At level 4 one texel covers the whole texture and the result is held to the quad.
    // With nothing drawn the height is 0 but the width stays full.
    const Case cases[] = {
        {"drawn from u 9 down, bilinear only", down, 9, 15, 4, 11, 0, {7.5f / 16.0f, 3.5f / 16.0f, 12.5f / 16.0f}},
        {"the same under two levels of 2 and 4 texels", down, 9, 15, 4, 11, 2, {10.0f / 16.0f, 2.0f / 16.0f, 14.0f / 16.0f}},
        {"a coarse level reaches every side", down, 9, 15, 4, 11, 4, {1.0f, 0.0f, 1.0f}},
        {"top at u 1, drawn below u 6", up, 0, 5, 6, 9, 0, {6.5f / 16.0f, 5.5f / 16.0f, 10.5f / 16.0f}},
        {"top at u 1, two levels", up, 0, 5, 6, 9, 1, {7.0f / 16.0f, 5.0f / 16.0f, 11.0f / 16.0f}},
        {"height along v, drawn from v 12 down", along_v, 12, 15, 0, 15, 0, {4.5f / 16.0f, 0.0f, 1.0f}, true},
        {"nothing drawn", down, 1, 0, 4, 11, 0, {0.0f, 0.0f, 1.0f}},
        {"drawn at the very top", down, 0, 15, 0, 15, 0, {1.0f, 0.0f, 1.0f}},
        {"not along the axes", skewed, 9, 15, 4, 11, 0, {1.0f, 0.0f, 1.0f}},
        {"repeated 200 times, not scanned", repeated, 9, 15, 4, 11, 0, {1.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> alpha(w * w, 0);
        // Both ranges include their ends, and first > last leaves the texture clear. The index i
        // runs along the height, so it is the row when the height lies along v and the column
        // otherwise.
        for (int i = c.first; i <= c.last; ++i)
            for (int j = c.across0; j <= c.across1; ++j) alpha[static_cast<std::size_t>(c.along_v ? i * w + j : j * w + i)] = 255;
        float uv[4][2];
        for (int k = 0; k < 4; ++k)
            for (int a = 0; a < 2; ++a) uv[k][a] = c.quad[static_cast<std::size_t>(k)][static_cast<std::size_t>(a)];
        const BillboardExtent e = AlphaDrawnExtent(alpha, w, w, uv, c.level);
        EXPECT_FLOAT_EQ(e.top, c.extent.top);
        EXPECT_FLOAT_EQ(e.left, c.extent.left);
        EXPECT_FLOAT_EQ(e.right, c.extent.right);
    }
}

// The grass atlas's cells are clear above their blades: each blade's quad ends where its cell stops drawing
// at the finest four levels, its uv with it, so no clear part is shaded; its width stays. A cell that draws
// nothing gives blades of no height.
TEST_F(Vegetation, GrassQuadsEndWhereTheirTextureStopsDrawing)
{
    std::vector<std::uint32_t> atlas(256 * 256, 0u);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (x % 64 >= 40 && x % 64 < 62 && y % 64 >= 8 && y % 64 < 56 && (x / 64 + y / 64 * 4) != 5)
                atlas[static_cast<std::size_t>(y * 256 + x)] = 0xFF3C8C1Eu;
    const int id = gfx_device->CreateTexture(256, 256, "grass", 21, kTexKeepFormat);
    ASSERT_NE(id, -1);
    // The pixels must be in the texture before the templates are fitted, since the fit depends on
    // where they draw.
    TextureWritePixels(id, atlas.data());
    engine_.grass.texture = id;
    engine_.FitGrassTemplates();
    // Drawn from u 40 (and v 8 to v 55) of each cell: level 3's texels of 8 are sampled from 36.
    for (int i = 0; i < 16; ++i) {
        const GrassTemplate& t = engine_.grass.templates[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        // Texel 40 lies in the level 3 texel 40..48, centre 44, sampled from 36, so 28 of 64
        // texels of height remain. The drawn part is narrower than the cell across v, yet left and
        // right stay at 0 and 1.
        const float top = i == 5 ? 0.0f : (64.0f - 36.0f) / 64.0f, left = 0.0f, right = 1.0f;
        const float expected[4][2] = {{left - 0.5f, top}, {right - 0.5f, top}, {right - 0.5f, 0.0f}, {left - 0.5f, 0.0f}};
        for (int corner = 0; corner < 4; ++corner) {
            EXPECT_FLOAT_EQ(t.offsets[corner][0], expected[corner][0]);
            EXPECT_FLOAT_EQ(t.offsets[corner][1], expected[corner][1]);
        }
        // A quad of no height shows nothing, so its texture coordinates are left unchecked.
        if (i == 5) continue;
        // The top's u moves in with the cut while the base keeps the cell's edge. Template 6 runs
        // from (128 + 36) / 256 to 3 / 4.
        EXPECT_FLOAT_EQ(t.vertices[0].tu, static_cast<float>(i % 4 * 64 + 36) / 256.0f);
        EXPECT_FLOAT_EQ(t.vertices[2].tu, static_cast<float>(i % 4 + 1) / 4.0f);
        EXPECT_FLOAT_EQ(t.vertices[0].tv, static_cast<float>(i / 4) / 4.0f);
        EXPECT_FLOAT_EQ(t.vertices[1].tv, static_cast<float>(i / 4 + 1) / 4.0f);
    }
    engine_.DrawGrass();
    ASSERT_GT(engine_.grass.drawn_triangles, 0);
    float highest = 0.0f, tallest = 0.0f;
    // Only the first drawn_triangles * 3 vertices belong to this draw. Their tv2 holds the height
    // above the blade's base.
    for (int k = 0; k < engine_.grass.drawn_triangles * 3; ++k) highest = std::max(highest, engine_.grass.vertices[static_cast<std::size_t>(k)].tv2);
    for (const GrassBlade& b : engine_.grass.blades) tallest = std::max(tallest, b.drawable ? b.size : 0.0f);
    // Slot 1 uses templates 0 to 3, which all have the same cut, so the tallest blade reaches 28 /
    // 64 of its size.
    EXPECT_FLOAT_EQ(highest, tallest * (64.0f - 36.0f) / 64.0f);
    gfx_device->ReleaseTexture(id);
    // The id has just been released, so the engine must not go on holding it into Shutdown.
    engine_.grass.texture = -1;
}

// ---- trees ----

// A tree's square of the atlas is cut to where it draws, at the finest four levels: the oak (cell 0, size
// 10) drawn over u 8..63 and v 24..39 is sampled from u 4 and over v 20..44, so its quad keeps 60 of the 64
// texels of its height and 24 across.
TEST_F(Vegetation, TreeQuadsAreCutToWhereTheirTextureDraws)
{
    std::vector<std::uint32_t> atlas(256 * 256, 0u);
    for (int y = 24; y < 40; ++y)
        for (int x = 8; x < 64; ++x) atlas[static_cast<std::size_t>(y * 256 + x)] = 0xFF3C7828u;
    const int id = gfx_device->CreateTexture(256, 256, "trees", 21, kTexKeepFormat);
    ASSERT_NE(id, -1);
    TextureWritePixels(id, atlas.data());
    engine_.trees.texture = id;
    engine_.FitTreeTemplates();
    const TreeTemplate& oak = engine_.trees.templates.front();
    ASSERT_EQ(oak.kind, engine_.tree_kinds.Find("oak"));
    // The quad is centred on the trunk: 20 and 44 of 64 texels give -1.875 and 1.875 for size 10,
    // and the top is 9.375 rather than 10.
    const float left = 10.0f * (20.0f / 64.0f - 0.5f), right = 10.0f * (44.0f / 64.0f - 0.5f);
    const float top = 10.0f * 60.0f / 64.0f;
    const float offsets[4][2] = {{left, top}, {right, top}, {right, 0.0f}, {left, 0.0f}};
    const float uv[4][2] = {{4.0f / 256.0f, 20.0f / 256.0f}, {4.0f / 256.0f, 44.0f / 256.0f}, {0.25f, 44.0f / 256.0f}, {0.25f, 20.0f / 256.0f}};
    for (int corner = 0; corner < 4; ++corner) {
        SCOPED_TRACE(corner);
        // tu2 and tv2 carry the corner's offset from the tree's foot, tu and tv the place in the
        // atlas.
        EXPECT_FLOAT_EQ(oak.vertices[corner].tu2, offsets[corner][0]);
        EXPECT_FLOAT_EQ(oak.vertices[corner].tv2, offsets[corner][1]);
        EXPECT_FLOAT_EQ(oak.vertices[corner].tu, uv[corner][0]);
        EXPECT_FLOAT_EQ(oak.vertices[corner].tv, uv[corner][1]);
    }
    // Nothing else is drawn: the pine's cell gives a quad of no height.
    EXPECT_FLOAT_EQ(engine_.trees.templates[1].vertices[0].tv2, 0.0f);
    gfx_device->ReleaseTexture(id);
    engine_.trees.texture = -1;
}

TEST_F(Vegetation, TreesStandingStillRedrawTheSameVertices)
{
    engine_.DrawTrees();
    ASSERT_GT(DrawableTrees(), 0);
    // The open bracket keeps DrawPrimitiveUP lines out of the match.
    const std::vector<std::string> first = lines("DrawPrimitive(");
    ASSERT_EQ(first, (std::vector<std::string>{"DrawPrimitive(4, 0, " + std::to_string(2 * DrawableTrees()) + ")"}));
    rec().ClearLog();
    // About 14 units from where the trees were built is too little for a rebuild, so the buffer is
    // not even locked. The further 30 below brings the distance to about 41 and does cause one.
    Walk(10.0, -10.0);
    engine_.DrawTrees();
    EXPECT_EQ(engine_.trees.rebuilds, 1u);
    EXPECT_EQ(lines("DrawPrimitive("), first);
    EXPECT_TRUE(lines("LockVertexBuffer").empty());
    Walk(30.0, 0.0);
    engine_.DrawTrees();
    EXPECT_EQ(engine_.trees.rebuilds, 2u);
}

TEST_F(Vegetation, TreeModelsLeaveTheNearTreesOutOfTheBillboardsButNotOutOfTheNearList)
{
    engine_.DrawTrees();
    const int all = engine_.trees.triangles;
    const std::size_t near = engine_.trees.near.size();
    ASSERT_GT(near, 0u);
    EXPECT_EQ(all, 2 * DrawableTrees());
    // Positions in the near list are relative to the viewer's cell, so they are measured against
    // the offsets in the cell, not the local position.
    for (const TreeObstacle& o : engine_.trees.near)
        EXPECT_LT(std::hypot(o.x - engine_.viewer_cell_offset_x, o.z - engine_.viewer_cell_offset_z), 100.0);
    engine_.tree_models = 1;
    // Without a move nothing would rebuild the billboards; this flag makes the trees rebuild as
    // well as the grass.
    engine_.grass_reset = 1;
    engine_.DrawTrees();
    EXPECT_EQ(engine_.trees.near.size(), near);
    // Each near tree takes its two triangles out of the billboards, while it stays in the near
    // list that flocks steer by.
    EXPECT_EQ(engine_.trees.triangles, all - 2 * static_cast<int>(near));
}

TEST_F(Vegetation, TreesGrowOnlyWhereATreeSetHasTheTextureAndTheGroundIsDark)
{
    // A texture of no set: no tree, and every rebuild places them again.
    Ground(2);
    engine_.DrawTrees();
    EXPECT_EQ(DrawableTrees(), 0);
    for (const Tree& t : engine_.trees.trees) EXPECT_EQ(t.needs_placement, 1);
    // Light above 245 under the trees (the fine grid's point the height query named).
    Ground(1);
    // 246 is the first value refused, and 245 further down is still accepted, which pins the limit
    // from both sides.
    detail_layer.points[1 * DetailLayer::grid + 1].light = 246;
    engine_.grass_reset = 1;
    engine_.DrawTrees();
    EXPECT_EQ(DrawableTrees(), 0);
    // Unlike on a foreign texture, trees refused for light count as placed, so only a reset or a
    // new placing looks at the ground again.
    for (const Tree& t : engine_.trees.trees) EXPECT_EQ(t.needs_placement, 0);
    detail_layer.points[1 * DetailLayer::grid + 1].light = 245;
    engine_.grass_reset = 1;
    engine_.DrawTrees();
    EXPECT_GT(DrawableTrees(), 2000);
}

TEST_F(Vegetation, AFreedWindowLeavesNoBrightGroundForTheNextEngine)
{
    // The last window's ground was lit past the trees' limit everywhere; once its engine lets the
    // window go, the next one grows its trees on dark ground again.
    for (DetailPoint& p : detail_layer.points) p.light = 255;
    // Freeing the window has to drop the lit points; if 255 outlived it, the draw below would
    // refuse the trees.
    engine_.FreePatchList();
    engine_.CreatePatchList();
    engine_.DrawTrees();
    EXPECT_GT(DrawableTrees(), 2000);
}

TEST_F(Vegetation, TreesVanishHighAboveTheGroundAndComeBackUnchanged)
{
    engine_.DrawTrees();
    const int triangles = engine_.trees.triangles;
    const std::vector<Tree> before = engine_.trees.trees;
    // Only the height is changed, so x and z give no cause for a rebuild or a new placing.
    engine_.viewer_y = engine_.ground_height + 1500.0f;
    rec().ClearLog();
    engine_.DrawTrees();
    EXPECT_TRUE(lines("DrawPrimitive(").empty());
    engine_.viewer_y = engine_.ground_height + 2.0f;
    engine_.DrawTrees();
    EXPECT_EQ(lines("DrawPrimitive("),
              (std::vector<std::string>{"DrawPrimitive(4, 0, " + std::to_string(triangles) + ")"}));
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(engine_.trees.trees[i].x, before[i].x);
        EXPECT_EQ(engine_.trees.trees[i].template_index, before[i].template_index);
    }
}

TEST_F(Vegetation, AKindInAShortLastGroupOfFourUsesTheLastTemplate)
{
    // Five kinds make five templates; the fifth kind's group (4..7) ends at template 4.
    trees_.tree_kinds[0] = engine_.tree_kinds.Find("fir");
    trees_.tree_kind_count = 1;
    ASSERT_EQ(engine_.trees.templates.size(), 5u);
    engine_.DrawTrees();
    ASSERT_GT(DrawableTrees(), 0);
    for (const Tree& t : engine_.trees.trees) {
        if (t.drawable) {
            EXPECT_EQ(t.template_index, 4) << "variant " << t.variant;
        }
    }
}

TEST_F(Vegetation, TheTreeBufferIsMadeAgainWithItsVerticesAfterADeviceReset)
{
    engine_.DrawTrees();
    const int triangles = engine_.trees.triangles;
    rec().ClearLog();
    ASSERT_TRUE(device->Reset());
    // 973824 bytes at a stride of 32 hold 30432 vertices; the size in the match singles out the
    // tree buffer from the others made again.
    const std::vector<std::string> made = lines("CreateVertexBuffer(973824,");
    ASSERT_EQ(made.size(), 1u);
    // The buffer's id is the tail of the log line from its last '#', and it links the creation to
    // the lock and the stream below.
    const std::string id = made[0].substr(made[0].rfind('#'));
    // The one lock shows that the vertices are written during the reset itself, before the next
    // draw.
    EXPECT_EQ(lines("LockVertexBuffer(" + id + ",").size(), 1u);
    rec().ClearLog();
    engine_.DrawTrees();
    EXPECT_EQ(lines("SetStreamSource(0, " + id + ", 0, 32)").size(), 1u);
    EXPECT_EQ(lines("DrawPrimitive("),
              (std::vector<std::string>{"DrawPrimitive(4, 0, " + std::to_string(triangles) + ")"}));
}

// ---- flocks ----

TEST_F(Vegetation, FlocksShowTheirKindsByTheViewersSideOfTheWater)
{
    const struct {
        float ground;
        int kinds, drawn;
    } cases[] = {{10.0f, 2, 13}, {-40.0f, 1, 10}};
    for (const auto& c : cases) {
        Ground(1, c.ground);
        // Standing again in the same place takes over the new ground height; otherwise the viewer
        // would stay above the water over ground at -40.
        Stand(engine_.viewer_local_x, engine_.viewer_local_z, 2.0f);
        engine_.DrawFlocks();
        EXPECT_EQ(engine_.flocks.kinds_shown, c.kinds) << "ground at " << c.ground;
        EXPECT_EQ(engine_.flocks.drawn, c.drawn) << "ground at " << c.ground;
        for (int m = 0; m < c.drawn; ++m) {
            const FlockMember& f = engine_.flocks.members[static_cast<std::size_t>(m)];
            if (c.ground < 0.0f) {
                EXPECT_LE(f.y, -5.0f);
            }
        }
    }
}

TEST_F(Vegetation, AGroundFlockHidesBesideASite)
{
    // One diagonal neighbour, cell (101, 99), is enough to hide the deer, and their obstacles go
    // with them.
    engine_.CellAt(engine_.viewer_zone_cell_x + 1, engine_.viewer_zone_cell_z - 1).texture = 128;
    engine_.DrawFlocks();
    EXPECT_EQ(engine_.flocks.drawn, 8); // the birds only
    EXPECT_TRUE(engine_.flocks.obstacles.empty());
}

TEST_F(Vegetation, AJumpPlacesAndSpreadsEveryFlockAgain)
{
    engine_.DrawFlocks();
    engine_.DrawFlocks();
    // 7 is a mark: a step changes the rate by at most one, so a member left alone still shows at
    // least 6 and one placed again at most 1.
    for (FlockMember& m : engine_.flocks.members) m.turn_rate = 7.0f;
    Walk(5 * 800.0, 0.0);
    engine_.DrawFlocks();
    for (int m = 0; m < engine_.flocks.drawn; ++m) {
        // Placing starts the turn rate afresh; one step can move it by one.
        EXPECT_LE(std::fabs(engine_.flocks.members[static_cast<std::size_t>(m)].turn_rate), 1.0f) << "member " << m;
    }
    // Stepping into the next cell is no jump: only members that leave the square are placed again.
    Stand(engine_.viewer_cell_x * 800.0 + 790.0, engine_.viewer_local_z, 2.0f);
    engine_.DrawFlocks();
    for (FlockMember& m : engine_.flocks.members) m.turn_rate = 7.0f;
    Walk(20.0, 0.0);
    engine_.DrawFlocks();
    int kept = 0;
    for (int m = 0; m < engine_.flocks.drawn; ++m)
        kept += std::fabs(engine_.flocks.members[static_cast<std::size_t>(m)].turn_rate) >= 6.0f;
    EXPECT_GT(kept, engine_.flocks.drawn / 2);
}

TEST_F(Vegetation, ALeaderWandersTheSameWayFromTheSameSeed)
{
    FlockMember m;
    m.kind = engine_.flock_kinds.Find("gull");
    m.heading = 90.0f;
    m.speed = 0.05f;
    m.turn_factor = 2.0f;
    game_srand(3);
    std::vector<int> trace;
    // Counting from 1 takes the samples after 25, 50, 75 and 100 steps.
    for (int frame = 1; frame <= 100; ++frame) {
        engine_.MoveFlockLeader(m);
        if (frame % 25 == 0) trace.push_back(static_cast<int>(std::lround(m.heading * 1000.0f)));
    }
    // Headings in thousandths of a degree. They depend on the seed and on each random number
    // drawn, so an extra or reordered draw in the leader's step changes them.
    EXPECT_EQ(trace, (std::vector<int>{90018, 89996, 89946, 89896}));
    // The path is 100 * 0.05 = 5 long, but near 90 degrees almost none of it goes along x; the
    // tolerance allows for the heading changing on the way.
    EXPECT_NEAR(m.x, 100.0f * 0.05f * std::cos(m.heading * 3.14159265f / 180.0f), 0.5f);
}

TEST_F(Vegetation, AFollowerTurnsAwayFromATreeInItsWay)
{
    FlockMember leader, f;
    leader.kind = f.kind = engine_.flock_kinds.Find("deer");
    f.heading = 0.0f;
    f.speed = 1.0f;
    // The near list is filled by hand, without DrawTrees, with one tree straight ahead: heading 0
    // runs along x.
    engine_.trees.near = {TreeObstacle{10.0f, 0.0f, 2.5, 0.0, 0.0}};
    game_srand(1);
    engine_.MoveFlockFollower(f, leader);
    // The step is taken in full; the turn away starts at 50 and has decayed once.
    EXPECT_NEAR(f.x, 1.0f, 1e-5f);
    EXPECT_EQ(f.avoid_turn, -40.0f);
    // With the tree gone the turn still runs on, losing 10 a step, from -40 to -30.
    engine_.trees.near.clear();
    engine_.MoveFlockFollower(f, leader);
    // Turning below 0 wraps around, so a small turn shows as a heading just under 360.
    EXPECT_GT(f.heading, 359.0f);
    EXPECT_EQ(f.avoid_turn, -30.0f);
}

TEST_F(Vegetation, NoMoreThan256MembersAreDrawn)
{
    // Together with the 5 deer this asks for 305 members, so the limit holds over all kinds, not
    // for each one.
    engine_.flock_kinds.Find("gull")->members = 300;
    engine_.DrawFlocks();
    EXPECT_EQ(engine_.flocks.drawn, 256);
}

} // namespace
