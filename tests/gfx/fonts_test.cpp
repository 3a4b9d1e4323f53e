// Fonts: installed faces, glyph textures, measuring, queueing, batches and clipping of text.
#include "gfx_test_device.h"

#include "gfx/bitmap_font.h"
#include "platform/font_raster.h"
#include "platform/image/pixel_format.h"

#include <string>

namespace {

// Font matching and rasterising are tested alone first, then bitmap fonts through a device that
// records its calls. DrawText turns each visible glyph into four vertices in the font's buffer.
// Outside a scene they are drawn at once; inside one they wait for FlushText or for the outermost
// EndScene. The tests therefore look in two places: at the waiting vertices for positions,
// clipping and texture coordinates, and at the recorded log for batches, locks and state changes.
// The log is cleared just before the calls under test, since creating the device writes to it too.
std::string base_name(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

TEST(FontRaster, FaceNamesMapToTheInstalledFonts)
{
    // The fonts the tests rely on (scripts/install-deps installs them).
    EXPECT_EQ(base_name(font_raster_match("Arial", 0, false).file), "LiberationSans-Regular.ttf");
    EXPECT_EQ(base_name(font_raster_match("Arial", 700, false).file), "LiberationSans-Bold.ttf");
    // Bold may come from the face name as well as from the weight: the weight here is 0. The
    // lower-case name below shows that case does not matter.
    EXPECT_EQ(base_name(font_raster_match("Tahoma Bold", 0, false).file), "DejaVuSansCondensed-Bold.ttf");
    FontMatch tahoma = font_raster_match("tahoma", 0, false);
    EXPECT_EQ(base_name(tahoma.file), "DejaVuSansCondensed.ttf");
    EXPECT_FALSE(tahoma.want_bold);
    EXPECT_FALSE(font_raster_match("No Such Face At All", 0, false).file.empty()) << "some face is always found";
}

TEST(FontRaster, HeightsFollowTheDescriptorRules)
{
    // Negative: character height; positive: cell height.
    auto cell = [](const char* face, int height, int width = 0) {
        FontRequest r;
        r.face = face;
        r.height = height;
        r.width = width;
        auto f = FontRaster::Open(r);
        // An ASSERT cannot be used in a lambda that returns a value, so a font that fails to open
        // is reported here and measured as 0 by 0.
        EXPECT_NE(f, nullptr);
        int cx = 0, cy = 0;
        if (f) f->Measure("Hello", &cx, &cy);
        return std::pair{cx, cy};
    };
    for (int h : {12, 16, 20, 33}) EXPECT_NEAR(cell("Arial", h).second, h, 1) << h;
    // With -16 the characters alone take 16 pixels, so the whole cell must come out at 17 to 19.
    auto em16 = cell("Arial", -16);
    EXPECT_GT(em16.second, 16) << "the cell is taller than the characters";
    EXPECT_LT(em16.second, 20);
    // A width narrows the glyphs without changing the cell.
    auto narrow = cell("Arial", 12, 4), natural = cell("Arial", 12);
    EXPECT_LT(narrow.first, natural.first);
    EXPECT_EQ(narrow.second, natural.second);

    // Drawing stays inside the canvas whatever the position.
    FontRequest r;
    r.face = "Arial";
    r.height = 30;
    auto f = FontRaster::Open(r);
    ASSERT_NE(f, nullptr);
    // The canvas is far smaller than a glyph 30 pixels high. The first text runs over its left and
    // top edges, the second over its right and bottom ones, and some pixels must still be lit so
    // that clipping cannot pass by drawing nothing.
    std::vector<std::uint8_t> canvas(10 * 10, 0);
    f->Draw("W@", -7, -9, canvas.data(), 10, 10, 10);
    f->Draw("g", 6, 4, canvas.data(), 10, 10, 10);
    int lit = 0;
    for (auto v : canvas) lit += v != 0;
    EXPECT_GT(lit, 0);
}

class Fonts : public GfxDeviceTest {
  protected:
    BitmapFont* font(int id) { return device->fonts.at(id); }
    // The vertices queued by the last DrawText and not yet drawn.
    std::vector<FontVertex> queued(int id)
    {
        BitmapFont* f = font(id);
        // Here write points just past the last vertex and vertices is a count, so the waiting ones
        // start at write - vertices: with 8 waiting, the copy covers the 8 before write. Call this
        // before a flush.
        return std::vector<FontVertex>(f->write - f->vertices, f->write);
    }
    float glyph_width(BitmapFont* f, char c)
    {
        // The table starts at the space, character 32. An entry holds left, top, right and bottom
        // as fractions of the texture, so a span of 0.0625 in a texture 256 wide is 16 pixels.
        const float* g = f->glyphs[c - 32];
        return (g[2] - g[0]) * float(f->texture_width);
    }
};

TEST_F(Fonts, TheGlyphTextureHoldsFourBitAlphaWhiteGlyphs)
{
    GfxDevice& d = make();
    ASSERT_EQ(d.fonts.size(), 1u) << "font 0 is made with the device";
    BitmapFont* f = font(0);
    EXPECT_STREQ(f->face_name, "Arial");
    EXPECT_EQ(f->texture_width, 256);
    EXPECT_EQ(font_count, 1);
    ASSERT_TRUE(font_quad_indices);

    SurfaceHandle level;
    ASSERT_EQ(rec().GetSurfaceLevel(f->texture, 0, &level), kRenderOk);
    SurfaceDesc desc;
    rec().GetSurfaceDesc(level, &desc);
    EXPECT_EQ(desc.format, kFormatA4R4G4B4);
    LockedRect lr;
    ASSERT_EQ(rec().LockRect(level, nullptr, &lr, kLockReadOnly), kRenderOk);
    int lit = 0, bad = 0;
    for (std::uint32_t y = 0; y < desc.height; ++y)
        for (std::uint32_t x = 0; x < desc.width; ++x) {
            // Rows are stepped by the pitch, which may be larger than two bytes times the width.
            auto* p = static_cast<std::uint8_t*>(lr.bits) + y * std::uint32_t(lr.pitch) + 2 * x;
            unsigned t = unsigned(p[0] | p[1] << 8);
            if (t == 0) continue;
            ++lit;
            // Alpha is the top four bits and the colour the other twelve. 0x7fff is partly covered
            // white and passes; 0x7abc would count as bad.
            if ((t & 0x0fff) != 0x0fff) ++bad;
        }
    rec().UnlockRect(level);
    rec().Release(level);
    EXPECT_GT(lit, 500);
    EXPECT_EQ(bad, 0);
    // Every glyph lies inside the texture, one row height for all.
    float row = f->glyphs[0][3] - f->glyphs[0][1];
    for (int c = 32; c <= 126; ++c) {
        const float* g = f->glyphs[c - 32];
        EXPECT_GE(g[0], 0.0f);
        EXPECT_LE(g[2], 1.0f);
        EXPECT_LE(g[3], 1.0f);
        EXPECT_FLOAT_EQ(g[3] - g[1], row) << c;
    }
    // Larger fonts take larger textures.
    EXPECT_EQ(font(d.CreateFont("Arial", 30, 0))->texture_width, 512);
    EXPECT_EQ(font(d.CreateFont("Arial", 41, 0))->texture_width, 1024);
    EXPECT_EQ(font_count, 3);
}

TEST_F(Fonts, MeasuringSkipsControlCharactersAndSplitsRows)
{
    GfxDevice& d = make();
    BitmapFont* f = font(0);
    int w = 0, h = 0;
    ASSERT_EQ(f->GetTextExtent("A\nBC", -1, &w, &h), kRenderOk);
    int row = int((f->glyphs[0][3] - f->glyphs[0][1]) * float(f->texture_height));
    // The widest row gives the width, here the second, and the sum of its glyphs is cut to a whole
    // number once, not glyph by glyph.
    EXPECT_EQ(w, int(glyph_width(f, 'B') + glyph_width(f, 'C')));
    EXPECT_EQ(h, 2 * row);
    // The device's height is one more than the font's own extent.
    EXPECT_EQ(d.GetTextHeight("A\nBC", -1), 2 * row + 1);
    EXPECT_EQ(d.GetTextWidth("ABC", 1), int(glyph_width(f, 'A'))) << "a count limits the characters";
    EXPECT_EQ(d.GetTextWidth("\t\x80\xffZ", -1), int(glyph_width(f, 'Z')));
    EXPECT_EQ(f->GetTextExtent(nullptr, -1, &w, &h), kErrFail);

    // Nothing is drawn for an empty text or one of control characters only.
    rec().ClearLog();
    d.DrawText("", 10, 10, 0xffffffff, 0, 0, nullptr, 0x80000000u);
    d.DrawText("\n\t", 10, 10, 0xffffffff, 0, 0, nullptr, 0x80000000u);
    EXPECT_TRUE(lines("Draw").empty());
    EXPECT_TRUE(lines("BeginScene").empty());
}

TEST_F(Fonts, SixtyCharactersAreDrawnInTwoBatches)
{
    GfxDevice& d = make();
    rec().ClearLog();
    d.DrawText(std::string(60, 'x').c_str(), 0, 0, 0xffffffff, 0, 0, nullptr, 0xff000000u);
    auto draws = lines("Draw");
    ASSERT_EQ(draws.size(), 2u);
    // A batch holds 50 glyphs: 200 vertices and 100 triangles. The 10 glyphs left over make 40
    // vertices and 20 triangles.
    EXPECT_EQ(draws[0], "DrawIndexedPrimitive(4, 0, 0, 200, 0, 100)");
    EXPECT_EQ(draws[1], "DrawIndexedPrimitive(4, 0, 0, 40, 0, 20)");
    // Each batch restarts the buffer with a discard; the states are put back around each draw.
    auto locks = lines("LockVertexBuffer");
    ASSERT_GE(locks.size(), 2u);
    for (const auto& l : locks) EXPECT_NE(l.find("0x2000"), std::string::npos) << l;
    // Two for each of the two batches.
    EXPECT_EQ(lines("ApplyStateBlock").size(), 4u);
}

TEST_F(Fonts, InsideASceneTextWaitsForTheOutermostEnd)
{
    GfxDevice& d = make();
    d.BeginScene();
    d.BeginScene();
    rec().ClearLog();
    d.DrawText("queued", 5, 5, 0xff00ff00, 0, 0, nullptr, 0xff000000u);
    // This closes only the inner block, so the text must still be waiting.
    d.EndScene();
    EXPECT_TRUE(lines("DrawIndexed").empty());
    d.EndScene();
    EXPECT_EQ(lines("DrawIndexed").size(), 1u);
}

TEST_F(Fonts, GlyphQuadsAlignAndClip)
{
    GfxDevice& d = make();
    BitmapFont* f = font(0);
    float wa = glyph_width(f, 'A'), wb = glyph_width(f, 'B');
    d.BeginScene();
    // Right alignment moves x back by the width; centred by half of it, rounded down.
    int width = d.GetTextWidth("AB", -1);
    d.DrawText("AB", 100, 50, 0xff102030, 1, 0, nullptr, 0xff000000u);
    auto v = queued(0);
    ASSERT_EQ(v.size(), 8u);
    // All corners are shifted by half a pixel, which lines texels up with pixels under Direct3D
    // 9's rules. The next glyph starts at the unrounded width of the first, although the alignment
    // used a whole number.
    EXPECT_FLOAT_EQ(v[0].x, float(100 - width) - 0.5f);
    EXPECT_FLOAT_EQ(v[0].y, 49.5f);
    EXPECT_EQ(v[0].colour, 0xff102030u);
    EXPECT_FLOAT_EQ(v[0].z, 0.9f);
    EXPECT_FLOAT_EQ(v[4].x, float(100 - width) + wa - 0.5f);
    // Corners top-left, bottom-left, top-right, bottom-right with the glyph's texture rectangle.
    EXPECT_FLOAT_EQ(v[1].x, v[0].x);
    EXPECT_GT(v[1].y, v[0].y);
    EXPECT_FLOAT_EQ(v[2].u, f->glyphs['A' - 32][2]);
    EXPECT_FLOAT_EQ(v[3].v, f->glyphs['A' - 32][3]);
    // Without a flush between the texts, queued() would return the earlier vertices first.
    d.FlushText();

    d.DrawText("A", 101, 50, 0xffffffff, 2, 0, nullptr, 0xff000000u);
    // The width is cut to a whole number before it is halved: a width of 11 moves x back by 5, to
    // 95.5.
    EXPECT_FLOAT_EQ(queued(0)[0].x, float(101 - int(wa) / 2) - 0.5f);
    d.FlushText();

    // A glyph half outside the clip rectangle is cut with its texture; one wholly outside is skipped
    // and the glyphs after it keep their places.
    float mid = 10.0f + wa / 2 - 0.5f;
    RenderRect clip{int(mid), 0, 400, 300};
    d.DrawText("AAB", 10, 20, 0xffffffff, 0, 0, &clip, 0xff000000u);
    v = queued(0);
    ASSERT_EQ(v.size(), 12u);
    const float* g = f->glyphs['A' - 32];
    EXPECT_FLOAT_EQ(v[0].x, float(clip.left));
    EXPECT_NEAR(v[0].u, g[0] + (g[2] - g[0]) * (float(clip.left) - 9.5f) / wa, 1e-6);
    EXPECT_FLOAT_EQ(v[2].u, g[2]);
    EXPECT_FLOAT_EQ(v[8].x, 10.0f + 2 * wa - 0.5f);

    RenderRect far{300, 0, 400, 300};
    d.FlushText();
    d.DrawText("AB", 10, 20, 0xffffffff, 0, 0, &far, 0xff000000u);
    EXPECT_TRUE(queued(0).empty());
    // The edge falls just inside the B, so the A is dropped whole. The right side of the B still
    // counts the A's width, which shows that a skipped glyph advances the position.
    RenderRect second{int(10 + wa + 1), 0, 400, 300};
    d.DrawText("AB", 10, 20, 0xffffffff, 0, 0, &second, 0xff000000u);
    v = queued(0);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[2].x, 10.0f + wa + wb - 0.5f);
    d.FlushText();

    // The tilde is drawn; bytes 128..255 are skipped.
    d.DrawText("~\x80\xfe", 0, 0, 0xffffffff, 0, 0, nullptr, 0xff000000u);
    EXPECT_EQ(queued(0).size(), 4u);
    d.EndScene();
}

TEST_F(Fonts, DeviceFontTableAndReset)
{
    GfxDevice& d = make();
    LogFont lf;
    lf.height = 16;
    lf.quality = 2;
    std::snprintf(lf.face_name, sizeof lf.face_name, "%s", "Tahoma Bold");
    int id;
    {
        // The descriptor dies with this block, so a font that kept only the pointer would read a
        // dead object in the check of its height below.
        LogFont temporary = lf;
        id = d.CreateFontFromLogFont("Tahoma Bold", &temporary);
    }
    EXPECT_EQ(id, 1);
    BitmapFont* f = font(id);
    EXPECT_EQ(f->texture_width, 256) << "height 20 chooses the texture";
    EXPECT_EQ(f->descriptor->height, 16) << "the font keeps its own copy of the descriptor";
    int row = int((f->glyphs[0][3] - f->glyphs[0][1]) * float(f->texture_height));
    EXPECT_NEAR(row, 16, 1);

    d.SelectFont(id);
    EXPECT_EQ(d.current_font, f);
    // An id that names no font selects font 0.
    d.SelectFont(99);
    EXPECT_EQ(d.current_font, font(0));
    d.SelectFont(id);
    d.DeleteFont(id);
    EXPECT_EQ(d.current_font, font(0));
    // Id 1 is free again but is not handed out, so an old id cannot come to mean a different font.
    EXPECT_EQ(d.CreateFont("Arial", 10, 2), 2) << "ids are never reused";
    d.DeleteFont(77);

    // Around a reset each font gives up its buffer and state blocks and makes them again.
    d.BeginScene();
    d.DrawText("before", 0, 0, 0xffffffff, 0, 0, nullptr, 0xff000000u);
    EXPECT_TRUE(d.Reset());
    d.DrawText("after", 0, 0, 0xffffffff, 0, 0, nullptr, 0xff000000u);
    // Clearing the log here leaves only the draw made by EndScene, which has to work with the
    // buffer made after the reset.
    rec().ClearLog();
    d.EndScene();
    EXPECT_EQ(lines("DrawIndexed").size(), 1u);
    EXPECT_EQ(d.GetLastErrorText(), nullptr);

    // Deleting the current font 0 leaves no current font rather than a dangling one.
    d.SelectFont(0);
    // Font 0 is itself what a deleted current font falls back to, so nothing is left to select;
    // drawing then does nothing and measuring gives 0.
    d.DeleteFont(0);
    EXPECT_EQ(d.current_font, nullptr);
    d.DrawText("safe", 0, 0, 0xffffffff, 0, 0, nullptr, 0xff000000u);
    EXPECT_EQ(d.GetTextWidth("safe", -1), 0);
}

TEST_F(Fonts, LinesDrawAtOnceWithTheFontStates)
{
    GfxDevice& d = make();
    rec().ClearLog();
    EXPECT_EQ(font(0)->DrawLine2D(0, 0, 10, 10, 0xffff0000u), kRenderOk);
    EXPECT_EQ(font(0)->DrawLine3DNoDepth(0, 0, 1, 1, 1, 1, 0xffff0000u), kRenderOk);
    auto draws = lines("DrawPrimitiveUP");
    ASSERT_EQ(draws.size(), 2u);
    // Searching backwards from position 0 matches only at the start of the entry, so whatever the
    // log adds after the stride is not compared.
    EXPECT_EQ(draws[0].rfind("DrawPrimitiveUP(2, 1, stride 20)", 0), 0u) << draws[0];
    EXPECT_EQ(draws[1].rfind("DrawPrimitiveUP(2, 1, stride 16)", 0), 0u) << draws[1];
    // A font made without a device has to refuse drawing with an error code.
    BitmapFont lonely("Arial", 12, 0, nullptr);
    EXPECT_EQ(lonely.DrawLine2D(0, 0, 1, 1, 0), kErrFail);
    EXPECT_EQ(lonely.DrawText(0, 0, 0, "x", nullptr), kErrFail);
    (void)d;
}

} // namespace
