// The screen batchers: shared buffers, runs of primitives, restarts, nesting and clipping.
#include "hud_fixture.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// The tests read results from two places: the call log of the recording device, and the shared
// batch objects, one per vertex kind, that hold the write position, the counts and the lock. A
// batcher appends to its kind's batch while it lives, draws a run when the next vertices can't
// join it, and draws what is left when it goes out of scope. That is why most tests put the
// batcher in an inner block and check the log after it.
class ScreenBatchers : public HudTest {
  protected:
    // The opening parenthesis in the filter keeps DrawPrimitiveUP calls out. The numbers in a line
    // are the primitive type, the first vertex and the count of primitives, not of vertices.
    std::vector<std::string> draws() { return lines("DrawPrimitive("); }
};

// 550 lines: 1100 vertices.
TEST_F(ScreenBatchers, ABufferOfLinesFlushesAt1020VerticesAndRestartsWithADiscard)
{
    {
        PrimitiveBatcher b;
        // The row wraps at 400 so that each line stays on the screen; 510 lines fill the 1020
        // vertices of the first run and 40 lines, 80 vertices, are left.
        for (int i = 0; i < 550; ++i) b.AddLine(0, i % 400, 100, i % 400);
    }
    auto d = draws();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0], "DrawPrimitive(2, 0, 510)");
    EXPECT_EQ(d[1], "DrawPrimitive(2, 0, 40)") << "the rest from vertex 0";
    auto locks = lines("LockVertexBuffer");
    ASSERT_GE(locks.size(), 2u);
    // The second lock is the restart. It starts at offset 0 and spans 20480 bytes, which is 1024
    // vertices of 20 bytes, a little more than the 1020 that are filled before a flush.
    EXPECT_NE(locks[1].find(", 0, 20480, 0x2000)"), std::string::npos) << locks[1];
    EXPECT_EQ(screen_flat_batch.write_count, 80);
    EXPECT_FALSE(screen_flat_batch.locked);
}

TEST_F(ScreenBatchers, EachChangeOfPrimitiveOrBlendDrawsTheRunBefore)
{
    {
        PrimitiveBatcher b;
        b.AddPoint(5, 5);
        b.AddLine(1, 1, 9, 9);
        b.AddTriangle(0, 0, 10, 0, 10, 10);
        b.SetBlend(5, 2); // the pair it already has: nothing drawn
        b.AddTriangle(0, 0, 10, 0, 10, 10);
        b.SetBlend(5, 6);
        b.AddTriangle(0, 0, 10, 0, 10, 10);
        b.SetDepthTest(false);
    }
    auto d = draws();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0], "DrawPrimitive(1, 0, 1)");
    EXPECT_EQ(d[1], "DrawPrimitive(2, 1, 1)") << "appended behind the drawn vertices";
    EXPECT_EQ(d[2], "DrawPrimitive(4, 3, 2)");
    EXPECT_EQ(d[3], "DrawPrimitive(4, 9, 1)");
    // The pair of a run is sent for its draw; the alpha-blend pair reached the device for the last one.
    std::string log = rec().LogText();
    // The 6 is the second value of SetBlend(5, 6). The search takes the call anywhere in the log,
    // so it doesn't prove its place among the draws.
    EXPECT_NE(log.rfind("SetRenderState(20, 6)"), std::string::npos);
    // Later appends lock without overwriting what was drawn.
    bool no_overwrite = false;
    for (const auto& l : lines("LockVertexBuffer")) no_overwrite |= l.find("0x3000") != std::string::npos;
    EXPECT_TRUE(no_overwrite) << "a no-overwrite lock (with the device's discard added)";
}

TEST_F(ScreenBatchers, AnOddLineVertexIsSkippedAndVerticesGetTheirColourAndDepth)
{
    PrimitiveBatcher b;
    b.SetColor(0x80112233u);
    b.SetDepth(0.25f);
    // The write pointer moves on with each vertex, so it is taken after the batcher has locked the
    // buffer and before the line is added; v[0] and v[1] are then the line's ends.
    auto* v = reinterpret_cast<ScreenVertex*>(screen_flat_batch.write);
    b.AddLine(3, 4, 7, 4);
    // Flat primitives are shifted by half a pixel to the left and up: 3 becomes 2.5 and 4 becomes
    // 3.5.
    EXPECT_FLOAT_EQ(v[0].x, 2.5f);
    EXPECT_FLOAT_EQ(v[0].y, 3.5f);
    EXPECT_FLOAT_EQ(v[1].x, 6.5f);
    EXPECT_EQ(v[1].colour, 0x80112233u);
    EXPECT_FLOAT_EQ(v[1].z, 0.25f);
    EXPECT_FLOAT_EQ(v[1].rhw, 1.0f);
    // Commit counts a vertex without one being written through an Add call, which leaves three
    // vertices in a run of lines.
    b.Commit(1); // a lone vertex
    b.Flush();
    EXPECT_EQ(draws().back(), "DrawPrimitive(2, 0, 1)");
    // Three vertices make one line, yet all three count as drawn, so the odd one can't pair up
    // with the first vertex of a later line.
    EXPECT_EQ(screen_flat_batch.drawn_count, 3);
}

// Both batchers write into one buffer, so vertices follow in the order of use: 0 and 1 for the
// outer line, 2 to 5 for the two inner lines, 6 and 7 for the outer line added afterwards.
TEST_F(ScreenBatchers, NestedBatchersHandTheBufferBack)
{
    {
        PrimitiveBatcher outer;
        outer.AddLine(0, 0, 10, 0);
        {
            PrimitiveBatcher inner; // draws the outer's pending line first
            EXPECT_EQ(draws().size(), 1u);
            inner.AddLine(0, 5, 10, 5);
            inner.AddLine(0, 6, 10, 6);
        }
        // The inner batcher's end has drawn its own two lines as one run, before the outer one
        // goes on.
        EXPECT_EQ(draws().size(), 2u);
        EXPECT_TRUE(screen_flat_batch.locked) << "locked again for the outer batcher";
        outer.AddLine(0, 9, 10, 9);
    }
    auto d = draws();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0], "DrawPrimitive(2, 0, 1)");
    EXPECT_EQ(d[1], "DrawPrimitive(2, 2, 2)");
    EXPECT_EQ(d[2], "DrawPrimitive(2, 6, 1)");
    EXPECT_FALSE(screen_flat_batch.locked);
}

// Each batcher locks the rest of the shared buffer, but only what it wrote goes on to the GPU side.
TEST_F(ScreenBatchers, OnlyTheWrittenVerticesAreUploaded)
{
    {
        PrimitiveBatcher b;
        b.AddLine(0, 0, 10, 0);
    }
    {
        PrimitiveBatcher outer;
        outer.AddLine(0, 1, 10, 1);
        {
            PrimitiveBatcher inner;
            inner.AddLine(0, 5, 10, 5);
            inner.AddLine(0, 6, 10, 6);
        }
        outer.AddLine(0, 9, 10, 9);
    }
    {
        // A batcher that adds nothing must leave both the uploaded bytes and the write position as
        // they were.
        PrimitiveBatcher empty;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sent; // offset, size
    // Uploads of size 0 carry no vertices and are left out, so the test doesn't depend on whether
    // an unused lock is recorded.
    for (const auto& u : rec().buffer_uploads())
        if (u.size != 0) sent.emplace_back(u.offset, u.size);
    // At 20 bytes a vertex a line is 40 bytes: the lone batcher's line, the outer's first line,
    // the inner's two lines as one piece of 80, and the outer's second line. Together they are 200
    // bytes, the 10 vertices counted below.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> want = {{0, 40}, {40, 40}, {80, 80}, {160, 40}};
    EXPECT_EQ(sent, want);
    EXPECT_EQ(screen_flat_batch.write_count, 10);
}

// The right and bottom edges count differently by kind: for points column 100 and row 200 are
// already outside, while a horizontal line may lie on row 200 and reach to column 100.
TEST_F(ScreenBatchers, ClippingOfPointsLinesAndRows)
{
    set_clip_window(10, 20, 100, 200);
    PrimitiveBatcher b;
    b.SetClip(true);
    b.AddLine(0, 0, 5, 300); // wholly left of the window
    EXPECT_EQ(screen_flat_batch.write_count, 0);
    b.AddPoint(100, 50); // on the right edge: points stop one short of it
    b.AddPoint(50, 200);
    EXPECT_EQ(screen_flat_batch.write_count, 0);
    b.AddPoint(99, 199);
    EXPECT_EQ(screen_flat_batch.write_count, 1);
    b.AddHLine(0, 500, 200); // the last row is kept, cut to the window
    ASSERT_EQ(screen_flat_batch.write_count, 3);
    // The write pointer stands behind the last vertex, so two back is the start of the row just
    // added.
    auto* v = reinterpret_cast<ScreenVertex*>(screen_flat_batch.write) - 2;
    // The window's 10 and 100, less the half-pixel shift. Minimum and maximum are compared because
    // the order of the two ends is left open.
    EXPECT_FLOAT_EQ(std::min(v[0].x, v[1].x), 9.5f);
    EXPECT_FLOAT_EQ(std::max(v[0].x, v[1].x), 99.5f);
    b.AddHLine(0, 500, 201);
    EXPECT_EQ(screen_flat_batch.write_count, 3);
    b.SetClip(false);
    b.AddPoint(639, 479);
    b.AddPoint(640, 0);
    // Only the point at 639, 479 was added; column 640 is refused even with clipping off.
    EXPECT_EQ(screen_flat_batch.write_count, 4) << "unclipped points stay on the screen";
}

// clip_line returns 0 and leaves the cut ends in the clipped_ globals, or returns 1 for a line to
// be dropped. The line from (0, 25) to (15, 0) below shows why cutting can end in a rejection: its
// ends share no outside side, but at x = 10 it is at y of about 8, still above the window's top at
// 20.
TEST(ClipLine, CohenSutherlandAgainstTheWindow)
{
    set_clip_window(10, 20, 100, 200);
    struct Case {
        int x0, y0, x1, y1;
        int result;
        int cx0, cy0, cx1, cy1; // expected end points (either order)
    } cases[] = {
        {20, 30, 80, 150, 0, 20, 30, 80, 150},     // inside: unchanged
        {0, 50, 110, 50, 0, 10, 50, 100, 50},      // across: cut at both sides
        {0, 0, 5, 300, 1, 0, 0, 0, 0},             // both ends left
        {100, 200, 100, 20, 0, 100, 200, 100, 20}, // on the right and bottom edges: inside
        {50, 0, 50, 400, 0, 50, 20, 50, 200},
    };
    for (const Case& c : cases) {
        int r = clip_line(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(r, c.result) << c.x0 << "," << c.y0;
        // For a rejected line the clipped_ globals aren't compared, so the zeros in that case are
        // only filler.
        if (r != 0) continue;
        bool same = clipped_x0 == c.cx0 && clipped_y0 == c.cy0 && clipped_x1 == c.cx1 && clipped_y1 == c.cy1;
        bool swapped = clipped_x0 == c.cx1 && clipped_y0 == c.cy1 && clipped_x1 == c.cx0 && clipped_y1 == c.cy0;
        EXPECT_TRUE(same || swapped) << clipped_x0 << "," << clipped_y0 << " " << clipped_x1 << "," << clipped_y1;
    }
    // A diagonal through the window comes back on its edges.
    ASSERT_EQ(clip_line(0, 0, 1000, 1000), 0);
    // On this diagonal x equals y, so the part inside runs from (20, 20) to (100, 100); rounding
    // is allowed for by checking the bounds alone.
    for (int v : {clipped_x0, clipped_x1}) EXPECT_TRUE(v >= 10 && v <= 100);
    for (int v : {clipped_y0, clipped_y1}) EXPECT_TRUE(v >= 20 && v <= 200);
    // A line that passes outside the corner, its ends outside on different sides, is rejected once cut.
    EXPECT_EQ(clip_line(0, 25, 15, 0), 1);
    // Ends far off screen (points behind the eye project anywhere): the cut neither wraps around nor
    // leaves the window.
    const int far_ends[][4] = {{50, 100, INT32_MAX - 8, INT32_MIN + 8}, {INT32_MIN, 100, INT32_MAX, 110},
                               {50, INT32_MAX, 60, INT32_MIN}};
    for (const auto& e : far_ends) {
        // Each of these lines has a coordinate difference that doesn't fit in an int: the second
        // one's ends are 2^32 - 1 apart in x. The first starts inside at (50, 100) and climbs at
        // about 45 degrees, so it leaves by the right edge near (100, 50).
        ASSERT_EQ(clip_line(e[0], e[1], e[2], e[3]), 0) << e[0] << "," << e[1];
        for (int v : {clipped_x0, clipped_x1}) EXPECT_TRUE(v >= 10 && v <= 100) << v;
        for (int v : {clipped_y0, clipped_y1}) EXPECT_TRUE(v >= 20 && v <= 200) << v;
    }
}

TEST_F(ScreenBatchers, SpriteQuadsTakeTexelCoordinatesOfTheirBitmap)
{
    Bitmap* b = bitmap_alloc(64, 64, "sprite", 0x10, false);
    {
        SpriteBatcher s;
        auto* v = reinterpret_cast<ScreenTexVertex*>(screen_textured_batch.write);
        s.AddQuad(0, 0, 10, 10, 0, 0, 63, 63, 0xffffffffu);
        EXPECT_EQ(screen_textured_batch.write_count, 0) << "nothing without a bitmap";
        g2d_draw_sprite(s, 10, 20, 30, 40, b, 0, 63, 0, 63, 3, 0xff00ff00u);
        ASSERT_EQ(screen_textured_batch.write_count, 6);
        // Texel n maps to (n + 1) / 64 here, so 0 gives 1/64 and 63 gives exactly 1.
        EXPECT_FLOAT_EQ(v[0].u, 1.0f / 64);
        EXPECT_FLOAT_EQ(v[0].v, 1.0f / 64);
        EXPECT_FLOAT_EQ(v[2].u, 1.0f);
        EXPECT_FLOAT_EQ(v[2].v, 1.0f);
        // Sprite corners keep their whole coordinates, without the half-pixel shift of the flat
        // primitives.
        EXPECT_FLOAT_EQ(v[0].x, 30.0f);
        EXPECT_FLOAT_EQ(v[2].y, 20.0f);
        EXPECT_FLOAT_EQ(v[0].z, 0.99f);
        EXPECT_EQ(v[5].colour, 0xff00ff00u);
        EXPECT_EQ(screen_textured_batch.dest_blend, 6);
        g2d_draw_sprite(s, 10, 20, 30, 40, b, 0, 63, 0, 63, 3, 0xff00ff00u);
        EXPECT_TRUE(draws().empty()) << "same bitmap and pair: still one run";
        // The last drawing mode changes from 3 to 2 and with it the blend pair, so the two sprites
        // so far are drawn first: two quads of two triangles, four in all. The third sprite waits
        // for the end of the batcher.
        g2d_draw_sprite(s, 10, 20, 30, 40, b, 0, 63, 0, 63, 2, 0xff00ff00u);
        ASSERT_EQ(draws().size(), 1u);
        EXPECT_EQ(draws()[0], "DrawPrimitive(4, 0, 4)");
    }
    EXPECT_EQ(draws().size(), 2u);
    // The bitmap was uploaded once into the cache and bound for each run.
    ASSERT_NE(bitmap_texture_cache, nullptr);
    EXPECT_STREQ(bitmap_texture_cache->name, "sprite");
    // The cache is global, so the test empties it itself, before freeing the bitmap its entry was
    // made from.
    free_bitmap_texture_cache();
    bitmap_free(b);
}

// The world kinds.

WorldTexVertex tex(float x, float y, float z)
{
    return WorldTexVertex{x, y, z, 0xffffffffu, 0.0f, 0.0f};
}

void add_textured(WorldSpriteBatcher& b, float z = 10.0f)
{
    const WorldTexVertex a = tex(0, 0, z), c = tex(1, 0, z), d = tex(1, 1, z);
    b.AddTriangle(&a, &c, &d);
}

// Each draw as "stride: DrawPrimitive(...)", the stride telling the kind.
std::vector<std::string> kind_draws(RecordingDevice& rec)
{
    std::vector<std::string> out;
    std::string stride;
    for (const std::string& l : rec.LogLines("")) {
        // The stride is the last argument of SetStreamSource, read as two digits. It is kept until
        // the next such call, since a draw uses the stream that was bound last.
        if (l.rfind("SetStreamSource(", 0) == 0) stride = l.substr(l.rfind(',') + 2, 2);
        if (l.rfind("DrawPrimitive(", 0) == 0) out.push_back(stride + ": " + l);
    }
    return out;
}

TEST_F(ScreenBatchers, WorldLinesAndTexturedTrianglesDrawAsTheirOwnKinds)
{
    Bitmap* picture = bitmap_alloc(16, 16, "puff", 0x10, false);
    {
        WorldLineBatcher lines;
        lines.SetColor(0x80ff0000u);
        auto* v = reinterpret_cast<WorldVertex*>(world_flat_batch.write);
        lines.AddLine(1, 2, 3, 4, 5, 6);
        EXPECT_FLOAT_EQ(v[1].z, 6.0f);
        EXPECT_EQ(v[1].colour, 0x80ff0000u);
    }
    // This has to be checked before any textured world batcher is made in the test, as the first
    // one turns the depth test on.
    EXPECT_FALSE(world_textured_batch.depth_test);
    {
        WorldSpriteBatcher sprites;
        EXPECT_TRUE(world_textured_batch.depth_test) << "the textured kind tests depth from its first batcher on";
        sprites.SetBitmap(picture);
        add_textured(sprites);
    }
    auto d = kind_draws(rec());
    ASSERT_EQ(d.size(), 2u);
    // 16 bytes are a position and a colour; the 24 of the textured kind add the two texture
    // coordinates.
    EXPECT_EQ(d[0], "16: DrawPrimitive(2, 0, 1)");
    EXPECT_EQ(d[1], "24: DrawPrimitive(4, 0, 1)");
    // The batchers draw from their vertex buffers; only draw_world_triangle below hands the device
    // the caller's own vertices.
    EXPECT_EQ(lines("DrawPrimitiveUP").size(), 0u);
    // A world triangle straight from the caller's memory.
    const WorldTexVertex t[3] = {tex(0, 0, 5), tex(1, 0, 5), tex(1, 1, 5)};
    draw_world_triangle(t);
    EXPECT_EQ(lines("DrawPrimitiveUP"), (std::vector<std::string>{"DrawPrimitiveUP(4, 1, stride 24)"}));
    free_bitmap_texture_cache();
    bitmap_free(picture);
}

TEST_F(ScreenBatchers, TheWorldSpriteBitmapFlushesOnlyWhenItChanges)
{
    Bitmap* first = bitmap_alloc(16, 16, "first", 0x10, false);
    Bitmap* second = bitmap_alloc(16, 16, "second", 0x10, false);
    {
        WorldSpriteBatcher b;
        b.SetBitmap(first);
        add_textured(b);
        b.SetBitmap(first);
        add_textured(b);
        EXPECT_TRUE(draws().empty()) << "the same bitmap: one run";
        b.SetBitmap(second);
        ASSERT_EQ(draws().size(), 1u);
        EXPECT_EQ(draws()[0], "DrawPrimitive(4, 0, 2)");
        // The change to the second bitmap already drew the run, so switching back finds no
        // vertices waiting.
        b.SetBitmap(first); // nothing pending: nothing drawn
        EXPECT_EQ(draws().size(), 1u);
    }
    // The bitmap belongs to the shared batch, not to the batcher, and stays set after the batcher
    // has ended.
    EXPECT_EQ(world_textured_batch.bitmap, first);
    free_bitmap_texture_cache();
    bitmap_free(first);
    bitmap_free(second);
}

TEST_F(ScreenBatchers, WorldBuffersRestartWithADiscardAndNestedBatchersHandThemBack)
{
    {
        WorldLineBatcher b;
        for (int i = 0; i < 550; ++i) b.AddLine(0, 0, float(i), 1, 0, float(i));
    }
    auto d = draws();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0], "DrawPrimitive(2, 0, 510)");
    EXPECT_EQ(d[1], "DrawPrimitive(2, 0, 40)") << "the rest from vertex 0";
    auto locks = lines("LockVertexBuffer");
    ASSERT_GE(locks.size(), 2u);
    // 16384 bytes are 1024 world vertices of 16 bytes, the same number of vertices as in the
    // screen buffer.
    EXPECT_NE(locks[1].find(", 0, 16384, 0x2000)"), std::string::npos) << locks[1];

    Bitmap* picture = bitmap_alloc(16, 16, "puff", 0x10, false);
    // Without this the line draws above would be among those compared below.
    rec().ClearLog();
    {
        WorldSpriteBatcher outer;
        outer.SetBitmap(picture);
        add_textured(outer);
        {
            WorldSpriteBatcher inner; // draws the outer's pending triangle first
            EXPECT_EQ(draws(), (std::vector<std::string>{"DrawPrimitive(4, 0, 1)"}));
            // The inner batcher is given no bitmap of its own, and its triangles are drawn all the
            // same, as vertices 3 to 8 behind the outer's first three.
            add_textured(inner);
            add_textured(inner);
        }
        EXPECT_TRUE(world_textured_batch.locked) << "locked again for the outer batcher";
        add_textured(outer);
    }
    EXPECT_EQ(draws(), (std::vector<std::string>{"DrawPrimitive(4, 0, 1)", "DrawPrimitive(4, 3, 2)",
                                                 "DrawPrimitive(4, 9, 1)"}));
    EXPECT_FALSE(world_textured_batch.locked);
    free_bitmap_texture_cache();
    bitmap_free(picture);
}

} // namespace
