// The 2D layer on the recording device: text colours and shadows, boxes, fills, markers, uploads, tiles.
#include "hud_fixture.h"

#include "commands/hud_layout.h"
#include "core/game_random.h"
#include "core/frame_state.h"
#include "core/transform.h"
#include "core/vector3d.h"
#include "gfx/bitmap_font.h"
#include "platform/image/pixel_format.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The tests read vertices straight from the font's buffer, so they must look after draw_text and
// before FlushText. A glyph takes four vertices, which makes 8 for "Hi" and 16 when a shadow is
// drawn too.
class G2d : public HudTest {
  protected:
    // The glyph vertices the current HUD font holds queued.
    std::vector<FontVertex> queued()
    {
        // write points one past the last queued vertex, so write - vertices is the count. The
        // result is a copy and stays valid after the queue is flushed.
        BitmapFont* f = device->current_font;
        return std::vector<FontVertex>(f->write - f->vertices, f->write);
    }
};

TEST_F(G2d, PaletteTextGetsAShadowUnlessItsColourIsBlack)
{
    EXPECT_EQ(text_width(1, "abcd"), 32) << "8 pixels a character before the font exists";
    device->BeginScene();
    draw_text("Hi", 100, 50, 0, 1, 0x0F, false);
    ASSERT_TRUE(hud_fonts[1].created);
    auto v = queued();
    ASSERT_EQ(v.size(), 16u) << "the shadow, then the text";
    EXPECT_EQ(v[0].colour, 0xff000000u);
    // The shadow lies one pixel right of and below the text, and both are moved by half a pixel:
    // 100 + 1 - 0.5 = 100.5 for the shadow, 100 - 0.5 = 99.5 for the text at v[8].
    EXPECT_FLOAT_EQ(v[0].x, 100.5f);
    EXPECT_FLOAT_EQ(v[0].y, 50.5f);
    EXPECT_EQ(v[8].colour, 0xfffcfcfcu) << "palette 15 is (63, 63, 63)";
    EXPECT_FLOAT_EQ(v[8].x, 99.5f);
    device->FlushText();

    // The colour argument packs two palette indices: the text's in the low bits and a second one,
    // here 15, from bit 16 up. The second one does not bring the shadow back.
    draw_text("Hi", 100, 50, 0, 1, 0x00 | 15 << 16, false);
    EXPECT_EQ(queued().size(), 8u) << "text index 0: no shadow";
    device->FlushText();

    // Palette 12 is (63, 21, 21): red lands in the device colour's red byte.
    draw_text_rgb("Hi", 0, 0, 0, 2, 0x0000fc, 0, false, false);
    EXPECT_EQ(queued()[0].colour, 0xfffc0000u);
    device->FlushText();
    // Drawing with font 1 has created it, so the width now comes from its glyphs. The exact value
    // depends on the font, hence the check that it has left the estimate of 4 x 8 = 32.
    EXPECT_GT(text_width(1, "abcd"), 0);
    EXPECT_NE(text_width(1, "abcd"), 32);

    // Flags 4: the right edge at x.
    draw_text("edge", screen_width, 10, 4, 0, 0 | 15 << 16, false);
    // Measured after the draw, when font 0 exists. Asked before, the answer could be the 8-pixel
    // estimate and would not match where the text was placed.
    int w = text_width(0, "edge");
    v = queued();
    ASSERT_FALSE(v.empty());
    EXPECT_FLOAT_EQ(v[0].x, float(screen_width - w) - 0.5f);
    device->FlushText();

    hide_text = true;
    draw_text("hidden", 0, 0, 0, 0, 15, false);
    EXPECT_TRUE(queued().empty());
    hide_text = false;
    device->EndScene();
}

TEST_F(G2d, BracketBoxEndsAndClippedFillsInEitherCornerOrder)
{
    PrimitiveBatcher hold; // keeps the buffer locked, so that the vertices stay readable
    // write moves on as vertices are added, so the start is kept here. The fixture has just reset
    // the batches, so an index into v equals the write_count at which that vertex was added.
    auto* v = reinterpret_cast<ScreenVertex*>(screen_flat_batch.write);
    draw_bracket_box(100, 10, 120, 40, 15, false);
    // Two sides, then the end pieces of s = 1 (20 >> 5 raised to 1) on the top and bottom rows.
    EXPECT_EQ(screen_flat_batch.write_count, 12);
    // Two vertices a line: v[0] to v[3] are the sides, v[4] and v[5] the left piece from 100 to
    // 101, v[6] and v[7] the right piece from 119 to 120, each less half a pixel.
    EXPECT_FLOAT_EQ(v[4].x, 99.5f);
    EXPECT_FLOAT_EQ(v[5].x, 100.5f);
    EXPECT_FLOAT_EQ(v[6].x, 118.5f);
    EXPECT_FLOAT_EQ(v[7].x, 119.5f);

    // A filled rectangle is six vertices, two triangles. Comparing their positions in order shows
    // that swapped corners give the same triangles, not merely the same area.
    auto corners = [&](int first) {
        std::vector<float> out;
        for (int i = 0; i < 6; ++i) out.insert(out.end(), {v[first + i].x, v[first + i].y});
        return out;
    };
    int start = screen_flat_batch.write_count;
    fill_rect_clipped(50, 20, 10, 60, 0x80ff0000u, false);
    auto a = corners(start);
    fill_rect_clipped(10, 60, 50, 20, 0x80ff0000u, false);
    EXPECT_EQ(corners(start + 6), a);
    EXPECT_FLOAT_EQ(v[start + 1].x, 51.0f) << "the right column is covered";
    EXPECT_FLOAT_EQ(v[start].z, kDepthFront);
    EXPECT_EQ(v[start].colour, 0x80ff0000u);

    // The window's bounds are inclusive, as the rectangle's are: a fill cut at column 30 ends at
    // 30 + 1 = 31, just as the one to column 50 above ended at 51.
    set_clip_window(0, 0, 30, 30);
    int before = screen_flat_batch.write_count;
    fill_rect_clipped(40, 40, 60, 60, 0xffffffffu, true);
    EXPECT_EQ(screen_flat_batch.write_count, before) << "wholly outside";
    fill_rect_clipped(20, 20, 60, 60, 0xffffffffu, true);
    EXPECT_FLOAT_EQ(v[before + 1].x, 31.0f) << "cut to the window";
    reset_clip_window();
}

TEST_F(G2d, MarkersHeldAtTheEdgeBlink)
{
    // The marker is held between lo = 20 and hi = 80 and is 4 rows high, one line a row, so a
    // visible one adds 8 vertices. Its tip is half a pixel left of the column: 20 - 0.5 = 19.5.
    struct Case {
        int x, blink;
        int rows; // lines added
        float apex_x;
    } cases[] = {
        {5, 1, 0, 0},      // below lo while the phase is set: hidden
        {5, 0, 4, 19.5f},  // drawn at lo
        {50, 1, 4, 49.5f}, // inside: both phases
        {50, 0, 4, 49.5f},
    };
    for (const Case& c : cases) {
        // Without the reset write_count would go on from the case before, and 2 * rows would no
        // longer be the whole count.
        screen_batches_reset();
        blink_fast = c.blink;
        PrimitiveBatcher hold; // keeps the buffer locked, so that the vertices stay readable
        auto* v = reinterpret_cast<ScreenVertex*>(screen_flat_batch.write);
        draw_marker_up(c.x, 100, 20, 80, 14, 4);
        EXPECT_EQ(screen_flat_batch.write_count, 2 * c.rows) << c.x << " " << c.blink;
        if (c.rows) {
            EXPECT_FLOAT_EQ(v[0].x, c.apex_x);
        }
    }
    // The blink phase is a global that HudTest does not reset, so it is put back for the tests
    // that follow.
    blink_fast = 0;
}

TEST_F(G2d, BitmapUploadsConvertTheirPixels)
{
    // An 8-bit bitmap: index 16 is 0x0821, other indices the 5-6-5 word of their live palette entry.
    Bitmap* b = bitmap_alloc(3, 1, "eight", 0, false);
    b->rows[0][0] = 16;
    b->rows[0][1] = 12; // (63, 21, 21)
    b->rows[0][2] = 0;
    ASSERT_EQ(bind_bitmap_texture(b, g2d_default_material()), 1);
    ASSERT_NE(bitmap_texture_cache, nullptr);
    // The cache is a binary tree with this pointer as its root. The first bitmap bound becomes the
    // root, so its texture id can be read here without a search.
    int id = bitmap_texture_cache->texture_id;
    EXPECT_EQ(bitmap_texture_cache->byte_size, 6);
    int format = 0, pitch = 0;
    auto* p = static_cast<std::uint8_t*>(device->LockTexture(id, &format, &pitch));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(format, kFormatR5G6B5);
    EXPECT_EQ(p[0] | p[1] << 8, 0x0821);
    // Palette components have 6 bits. Red and blue lose their lowest bit, 63 / 2 = 31 and 21 / 2 =
    // 10, while green keeps its 21. The word is read low byte first.
    EXPECT_EQ(p[2] | p[3] << 8, 31 << 11 | 21 << 5 | 10);
    EXPECT_EQ(p[4] | p[5] << 8, 0);
    device->UnlockTexture(id);
    // Bound again from the cache without a second upload; a second name goes in as a new leaf.
    rec().ClearLog();
    ASSERT_EQ(bind_bitmap_texture(b, g2d_default_material()), 1);
    EXPECT_TRUE(lines("CreateTexture").empty());
    Bitmap* c = bitmap_alloc(2, 2, "another", 0x10, false);
    ASSERT_EQ(bind_bitmap_texture(c, g2d_default_material()), 1);
    // A name goes left or right of the root by its order. The test takes whichever side is filled,
    // so it does not depend on the direction of the comparison.
    BitmapCacheNode* leaf = bitmap_texture_cache->left ? bitmap_texture_cache->left : bitmap_texture_cache->right;
    ASSERT_NE(leaf, nullptr);
    EXPECT_STREQ(leaf->name, "another");
    // With a null second argument FindOrInsert is a pure lookup: a name that is not there gives
    // null and adds no node.
    EXPECT_EQ(bitmap_texture_cache->FindOrInsert("missing", nullptr), nullptr);
    // A caller without a material (model and cockpit code) still gets its bitmap cached and bound.
    Bitmap* bare = bitmap_alloc(2, 2, "bare", 0x10, false);
    ASSERT_EQ(bind_bitmap_texture(bare, nullptr), 1);
    BitmapCacheNode* node = bitmap_texture_cache->FindOrInsert("bare", nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->material, nullptr);
    EXPECT_GE(node->texture_id, 0);
    for (Bitmap* x : {b, c, bare}) bitmap_free(x);
}

// The bitmap "kept" is bound first as a witness. Its texture id, the device's texture count and
// the absence of a new CreateTexture show whether a neighbour's failure has touched it.
TEST_F(G2d, ABitmapThatCannotBeConvertedLosesOnlyItsOwnTexture)
{
    Bitmap* kept = bitmap_alloc(2, 2, "kept", 0x10, false);
    ASSERT_EQ(bind_bitmap_texture(kept, g2d_default_material()), 1);
    ASSERT_NE(bitmap_texture_cache, nullptr);
    const int kept_id = bitmap_texture_cache->texture_id;
    const int textures = device->GetTextureCount();

    Bitmap* holes = bitmap_alloc(4, 4, "holes", 0x10, true); // rows without pixels
    Bitmap* none = bitmap_alloc(0, 0, "none", 0, true);
    Bitmap* odd = bitmap_alloc(2, 2, "odd", 0x04, false); // 1-5-5-5 where only 4-4-4-4 can be made
    const std::vector<int> formats = device->supported_formats;
    // "holes" comes twice so that the second try meets the node left by the first. "odd" fails
    // through the narrowed format list, so the list is chosen anew on every pass.
    for (Bitmap* bad : {holes, none, holes, odd}) {
        device->supported_formats = bad == odd ? std::vector<int>{kFormatA4R4G4B4} : formats;
        EXPECT_EQ(bind_bitmap_texture(bad, g2d_default_material()), 0) << bad->name;
        ASSERT_NE(bitmap_texture_cache, nullptr) << bad->name << ": the cache stays";
        EXPECT_EQ(device->GetTextureCount(), textures) << bad->name << ": its texture is released";
    }
    device->supported_formats = formats;
    BitmapCacheNode* node = bitmap_texture_cache->FindOrInsert("holes", nullptr);
    ASSERT_NE(node, nullptr) << "a failed bitmap keeps one named node, not one per try";
    // -1 marks a node without a texture, as real ids start at 0. The node stays in the tree, so
    // the name can be tried again without being added twice.
    EXPECT_EQ(node->texture_id, -1);
    EXPECT_EQ(bitmap_texture_cache->texture_id, kept_id);
    EXPECT_NE(device->GetTextureRecord(kept_id), nullptr);
    rec().ClearLog();
    EXPECT_EQ(bind_bitmap_texture(kept, g2d_default_material()), 1);
    EXPECT_TRUE(lines("CreateTexture").empty()) << "bound from the cache";

    // A texture the device cannot make frees the whole cache.
    Bitmap* huge = bitmap_alloc(16385, 1, "huge", 0x10, true);
    EXPECT_EQ(bind_bitmap_texture(huge, g2d_default_material()), 0);
    // The good entries go as well: kept_id no longer names a texture, and the node pointer taken
    // above must not be used after this call.
    EXPECT_EQ(bitmap_texture_cache, nullptr);
    EXPECT_EQ(device->GetTextureRecord(kept_id), nullptr);
    for (Bitmap* x : {kept, holes, none, odd, huge}) bitmap_free(x);
}

TEST_F(G2d, TilesPointIntoTheirSourceAndPadPastTheRightEdge)
{
    Bitmap* b = bitmap_alloc(5, 3, "src", 0x10, false);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // The value tells the pixel's place, row x 16 + column, so a wrong row or column shows
            // at once: the last pixel, column 4 of row 2, is 36.
            std::uint32_t p = std::uint32_t(y * 16 + x);
            std::memcpy(b->rows[std::size_t(y)] + 4 * x, &p, 4);
        }
    split_bitmap_into_tiles(b, 2);
    // Both counts round up: 5 / 2 gives 3 across and 3 / 2 gives 2 down. Tiles are numbered row by
    // row, so tile 4 is the middle one of the lower row.
    ASSERT_EQ(b->tile_count, 6);
    EXPECT_EQ(b->tiles_across, 3);
    EXPECT_EQ(b->tiles_down, 2);
    EXPECT_EQ(b->tiles[4]->name, "src:4");
    // Tile 1 starts at column 2, which is 2 x 4 = 8 bytes into the row. Since the pixels are
    // shared, such a tile must not be used once its source is freed.
    EXPECT_EQ(b->tiles[1]->rows[1], b->rows[1] + 8) << "rows point into the source";
    EXPECT_EQ(b->tiles[4]->rows[1], b->rows[2] + 8) << "past the bottom: the last row";
    std::uint32_t px[2];
    // Tile 5 starts at column 4 of 5, so its second column lies outside the source. Pointing into
    // the source row would read past its 20 bytes, so the pixel 36 must be repeated in other
    // storage.
    std::memcpy(px, b->tiles[5]->rows[0], 8);
    EXPECT_EQ(px[0], 2u * 16 + 4);
    EXPECT_EQ(px[1], 2u * 16 + 4) << "past the right edge: the edge pixel";
    split_bitmap_into_tiles(b, 0);
    EXPECT_EQ(b->tile_count, 6) << "a tile size of 0 does nothing";
    bitmap_free(b);
}

TEST_F(G2d, StaticNoiseRepeatsFromAFixedSeed)
{
    for (int i = 0; i < 97; ++i) random_table[i] = 0x5555 ^ i;
    // A run starts from empty batches and the same seed, and copies the points out while the
    // buffer is still locked. Leaving out either reset would make the two runs differ for reasons
    // outside the noise.
    auto run = [&] {
        screen_batches_reset();
        game_srand(3);
        PrimitiveBatcher hold;
        auto* v = reinterpret_cast<ScreenVertex*>(screen_flat_batch.write);
        draw_static_noise(10, 10, 300, 200);
        std::vector<std::pair<float, float>> pts;
        for (int i = 0; i < screen_flat_batch.write_count; ++i) pts.emplace_back(v[i].x, v[i].y);
        return pts;
    };
    auto a = run();
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(run(), a);
    for (auto [x, y] : a) {
        EXPECT_GE(x, 9.5f);
        EXPECT_LT(x, 300.0f);
    }
    // A right bound below 2 ends instead of looping.
    draw_static_noise(0, 0, 1, 400);
}

} // namespace

namespace {

TEST(HudEntryHit, DesignRectanglesScaleWithTheScreen)
{
    screen_width = 1280;
    screen_height = 960;
    // The scale is 2 here. The first entry grows with it, to x 200 to 400 and y 100 to 140. The
    // second starts at the same corner but keeps its size of 100 x 20: x 200 to 300, y 100 to 120.
    // The far edges count as hits.
    HudHotSpot scaled{2, 7, 100, 50, 200, 20, 0, nullptr};
    HudHotSpot fixed{1, 7, 100, 50, 200, 20, 0, nullptr};
    struct Case {
        const HudHotSpot* e;
        int x, y;
        bool hit;
    } cases[] = {
        {&scaled, 200, 100, true}, {&scaled, 400, 140, true}, {&scaled, 401, 100, false}, {&scaled, 300, 141, false},
        {&fixed, 300, 120, true},  {&fixed, 301, 100, false}, {&fixed, 250, 121, false},  {&fixed, 199, 100, false},
    };
    for (const Case& c : cases) EXPECT_EQ(hot_spot_hit(*c.e, c.x, c.y), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(design_x(639), 1278);
    // This test has no fixture to set the screen size, so it puts the globals back itself.
    screen_width = 640;
    screen_height = 480;
}

// A device that keeps the 3D lines it is given.
class LineCatcher : public GfxDevice {
  public:
    LineCatcher() : GfxDevice(0) {}
    void DrawLine3D(float x1, float y1, float z1, float x2, float y2, float z2, std::uint32_t colour) override
    {
        lines.push_back({x1, y1, z1, x2, y2, z2});
        last_colour = colour;
    }
    std::vector<std::array<float, 6>> lines;
    std::uint32_t last_colour = 0;
};

TEST(WorldLine, FarLinesArePulledInsideTheFarPlane)
{
    LineCatcher catcher;
    gfx_device = &catcher;
    Transform camera; // identity rotation, no offset
    camera.translation = Vector3d(0, 0, 10);
    render_origin = Vector3d(5, 0, 0);
    // A point is made relative to render_origin and then moved by the camera: (5, 1, 90) - (5, 0,
    // 0) + (0, 0, 10) = (0, 1, 100). That is near enough to be passed on unscaled.
    draw_world_line(camera, Vector3d(5, 1, 90), Vector3d(15, 2, 190), 0xff00ff00u, true);
    // In camera space the ends are (0, 0, 100000) and (100, 0, 50000). Scaling both by the same
    // half towards the eye leaves the line's picture unchanged in perspective. The last argument
    // turns this on; the next call passes false and keeps 100000.
    draw_world_line(camera, Vector3d(5, 0, 99990), Vector3d(105, 0, 49990), 0xff00ff00u, true);
    draw_world_line(camera, Vector3d(5, 0, 99990), Vector3d(105, 0, 49990), 0xff00ff00u, false);
    ASSERT_EQ(catcher.lines.size(), 3u);
    EXPECT_FLOAT_EQ(catcher.lines[0][0], 0.0f);
    EXPECT_FLOAT_EQ(catcher.lines[0][2], 100.0f);
    EXPECT_FLOAT_EQ(catcher.lines[0][3], 10.0f);
    EXPECT_FLOAT_EQ(catcher.lines[1][2], 50000.0f) << "both ends scaled by 50000 / 100000";
    EXPECT_FLOAT_EQ(catcher.lines[1][3], 50.0f);
    EXPECT_FLOAT_EQ(catcher.lines[1][5], 25000.0f);
    EXPECT_FLOAT_EQ(catcher.lines[2][2], 100000.0f);
    EXPECT_EQ(catcher.mwm_top, 0) << "the model-world stack is balanced";
    render_origin = Vector3d();
    // The catcher lives on this stack frame, so the global must let go of it before the test
    // returns.
    gfx_device = nullptr;
}

} // namespace
