/*
 * Checks the device's contract through its public calls: return codes, pixels read back under a
 * lock, reference counts, saved states and the text of its call log. Each device test builds a
 * RecordingDevice of its own, so no state passes from one test to the next. Surfaces are mostly
 * read through Locked, whose scope sets how long the lock lasts, and made through plain where a
 * test needs one without a texture. The remaining tests cover vertex size and count arithmetic and
 * the list of usable display modes, the last part of which asks the machine it runs on.
 */
#include "platform/image/pixel_format.h"
#include "platform/render/display_modes.h"
#include "platform/render/recording_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Holds a surface lock for as long as the object lives. A surface takes one lock at a time, so
// tests put each Locked in its own block and the destructor unlocks before the next lock or draw
// on that surface.
struct Locked {
    RenderDevice& dev;
    SurfaceHandle s;
    LockedRect lr;
    // A null rectangle locks the whole surface. With a rectangle, lr.bits points at its top left
    // pixel, so row and px32 then count from that corner and not from the surface's origin.
    Locked(RenderDevice& d, SurfaceHandle surface, std::uint32_t flags = 0, const RenderRect* r = nullptr)
        : dev(d), s(surface)
    {
        EXPECT_EQ(dev.LockRect(s, r, &lr, flags), kRenderOk);
    }
    ~Locked() { dev.UnlockRect(s); }
    std::uint8_t* row(int y) { return static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch; }
    // Works for formats of four bytes per pixel only, since x is scaled by 4. The copy through
    // memcpy avoids reading a byte buffer through a pointer of another type.
    std::uint32_t px32(int x, int y)
    {
        std::uint32_t v;
        std::memcpy(&v, row(y) + 4 * x, 4);
        return v;
    }
};

SurfaceHandle plain(RenderDevice& dev, int w, int h, int format)
{
    SurfaceHandle s;
    EXPECT_EQ(dev.CreateOffscreenPlainSurface(w, h, format, kPoolDefault, &s), kRenderOk);
    return s;
}

} // namespace

TEST(RenderCodes, VertexFormatSizesAndCounts)
{
    // The rows build on each other: 0x42 takes 16 bytes, one texture coordinate pair makes it 24
    // (0x142), two make it 32 (0x242). Widening set 0 from two floats to three adds 4, giving 28.
    // A format of 0 has size 0.
    struct {
        std::uint32_t fvf, size;
    } sizes[] = {
        {0x42, 16}, {0x142, 24}, {0x242, 32}, {0x112, 32},    {0x212, 40},
        {0x44, 20}, {0x144, 28}, {0x252, 44}, {0x280312, 64}, {0x142 | fvf_texcoord_size(0, 3), 28},
        {0, 0},
    };
    for (auto c : sizes) EXPECT_EQ(render_fvf_vertex_size(c.fvf), c.size) << std::hex << c.fvf;

    // Columns are primitive type, primitive count and expected vertices. Lists multiply (5
    // triangles need 15), while strips and fans share vertices (a strip of 5 triangles needs 7, a
    // fan of 2 needs 4). The unknown type 7 gives 0 and no error.
    std::uint32_t counts[][3] = {{kPrimPointList, 5, 5},
                                 {kPrimLineList, 5, 10},
                                 {kPrimLineStrip, 5, 6},
                                 {kPrimTriangleList, 5, 15},
                                 {kPrimTriangleStrip, 5, 7},
                                 {kPrimTriangleFan, 2, 4},
                                 {7, 5, 0}};
    for (auto& c : counts) EXPECT_EQ(render_vertex_count(c[0], c[1]), c[2]) << c[0];
}

TEST(RecordingDevice, LockPitchIsWidthTimesBytesAndRoundTrips)
{
    RecordingDevice dev;
    // Rows are packed without padding, so ten R8G8B8 pixels take exactly 30 bytes. The DXT formats
    // count blocks of 4 pixels: width 10 rounds up to 3 blocks, at 8 bytes each for DXT1 (24) and
    // 16 for DXT5 (48).
    struct {
        int format;
        int pitch_for_width_10;
    } table[] = {{kFormatA8R8G8B8, 40}, {kFormatX8R8G8B8, 40}, {kFormatR5G6B5, 20}, {kFormatX1R5G5B5, 20},
                 {kFormatA1R5G5B5, 20}, {kFormatA4R4G4B4, 20}, {kFormatA8, 10},     {kFormatR8G8B8, 30},
                 {kFormatX4R4G4B4, 20}, {kFormatDXT1, 24},     {kFormatDXT5, 48}};
    for (auto c : table) {
        TextureHandle tex;
        ASSERT_EQ(dev.CreateTexture(10, 8, 0, 0, c.format, kPoolManaged, &tex), kRenderOk) << c.format;
        // Asking for 0 levels gives the full chain: 10x8, 5x4, 2x2 and 1x1.
        EXPECT_EQ(dev.GetLevelCount(tex), 4u);
        SurfaceHandle level0;
        ASSERT_EQ(dev.GetSurfaceLevel(tex, 0, &level0), kRenderOk);
        // Declared outside both blocks because it must outlive the writing lock and be compared
        // under the second one.
        std::vector<std::uint8_t> pattern;
        {
            Locked l(dev, level0);
            EXPECT_EQ(l.lr.pitch, c.pitch_for_width_10) << c.format;
            // A DXT pitch spans one row of blocks, so a height of 8 pixels is only 2 rows of data.
            // Using 8 here would run past the end of the surface.
            int rows = pixel_format_is_dxt(c.format) ? 2 : 8;
            for (int i = 0; i < l.lr.pitch * rows; ++i) pattern.push_back(static_cast<std::uint8_t>(i * 7 + c.format));
            std::memcpy(l.lr.bits, pattern.data(), pattern.size());
        }
        {
            Locked l(dev, level0, kLockReadOnly);
            EXPECT_EQ(std::memcmp(l.lr.bits, pattern.data(), pattern.size()), 0) << c.format;
        }
        // The surface shares its texture's reference count, so it has to go first for the
        // texture's own release to report 0.
        dev.Release(level0);
        EXPECT_EQ(dev.Release(tex), 0u);
    }
}

TEST(RecordingDevice, SubRectangleLocksAndLockRules)
{
    RecordingDevice dev;
    TextureHandle tex;
    ASSERT_EQ(dev.CreateTexture(16, 16, 1, 0, kFormatA8R8G8B8, kPoolManaged, &tex), kRenderOk);
    SurfaceHandle s;
    ASSERT_EQ(dev.GetSurfaceLevel(tex, 0, &s), kRenderOk);
    // Right and bottom are exclusive: this covers x 3 to 5 and y 2 to 4.
    RenderRect r{3, 2, 6, 5};
    {
        Locked l(dev, s, 0, &r);
        std::uint32_t v = 0xAABBCCDD;
        std::memcpy(l.lr.bits, &v, 4); // pixel (3, 2)
        // The refused second lock leaves the first in force, and l still unlocks it at the end of
        // the block.
        LockedRect again;
        EXPECT_EQ(dev.LockRect(s, nullptr, &again, 0), kErrInvalidCall); // already locked
    }
    {
        Locked l(dev, s, kLockReadOnly);
        // This lock covers the whole surface, so the pixel written at the rectangle's corner is
        // now found at (3, 2). Its left neighbour still has the zero that new textures start with.
        EXPECT_EQ(l.px32(3, 2), 0xAABBCCDDu);
        EXPECT_EQ(l.px32(2, 2), 0u);
    }
    LockedRect lr;
    // The right edge of 17 is one past the width of 16.
    RenderRect outside{10, 10, 17, 12};
    EXPECT_EQ(dev.LockRect(s, &outside, &lr, 0), kErrInvalidCall);
    // Unlocking with no lock held is an error, which also proves that the refused lock above left
    // nothing locked.
    EXPECT_EQ(dev.UnlockRect(s), kErrInvalidCall);

    // DXT locks must start on a block.
    TextureHandle dxt;
    ASSERT_EQ(dev.CreateTexture(16, 16, 1, 0, kFormatDXT1, kPoolManaged, &dxt), kRenderOk);
    SurfaceHandle ds;
    ASSERT_EQ(dev.GetSurfaceLevel(dxt, 0, &ds), kRenderOk);
    // The first rectangle starts at x = 2, inside a block; the second starts and ends on multiples
    // of 4.
    RenderRect odd{2, 0, 8, 4}, aligned{4, 4, 8, 8};
    EXPECT_EQ(dev.LockRect(ds, &odd, &lr, 0), kErrInvalidCall);
    ASSERT_EQ(dev.LockRect(ds, &aligned, &lr, 0), kRenderOk);
    // The pitch is that of the full level, 4 blocks of 8 bytes, and not the 8 bytes of the single
    // block locked.
    EXPECT_EQ(lr.pitch, 32);
    dev.UnlockRect(ds);
}

TEST(RecordingDevice, SurfaceReferencesAreSharedWithTheirTexture)
{
    RecordingDevice dev;
    TextureHandle tex;
    ASSERT_EQ(dev.CreateTexture(8, 8, 2, 0, kFormatA8R8G8B8, kPoolManaged, &tex), kRenderOk);
    SurfaceHandle level1;
    ASSERT_EQ(dev.GetSurfaceLevel(tex, 1, &level1), kRenderOk);
    // Binding adds nothing to the count: the release below returns 1, which is the reference held
    // by level1 alone.
    ASSERT_EQ(dev.SetTexture(0, tex), kRenderOk);
    EXPECT_EQ(dev.Release(tex), 1u); // the surface still holds the texture
    EXPECT_TRUE(dev.IsValid(tex));
    // Dropping the last shared reference ends the texture and its surface together, whichever
    // handle is released last.
    EXPECT_EQ(dev.Release(level1), 0u);
    EXPECT_FALSE(dev.IsValid(tex));
    EXPECT_FALSE(dev.IsValid(level1));
    EXPECT_FALSE(dev.GetTexture(0)); // a released texture is unbound
    EXPECT_EQ(dev.Release(tex), 0u); // stale handles are harmless

    // The back buffer belongs to the device; extra releases cannot free it.
    SurfaceHandle bb;
    ASSERT_EQ(dev.GetBackBuffer(&bb), kRenderOk);
    dev.Release(bb);
    dev.Release(bb);
    EXPECT_TRUE(dev.IsValid(bb));
}

TEST(RecordingDevice, FillsAndStretchesAreBitExact)
{
    RecordingDevice dev;
    SurfaceHandle src = plain(dev, 4, 4, kFormatA8R8G8B8), dst = plain(dev, 8, 8, kFormatA8R8G8B8);
    ASSERT_EQ(dev.ColorFill(src, nullptr, 0xFF102030), kRenderOk);
    // Point sampling from 4x4 to 8x8 doubles each pixel, so this corner, x and y from 2, lands on
    // x and y from 4 in the destination.
    RenderRect corner{2, 2, 4, 4};
    ASSERT_EQ(dev.ColorFill(src, &corner, 0x80FF00FF), kRenderOk);
    ASSERT_EQ(dev.StretchRect(src, nullptr, dst, nullptr, kFilterPoint), kRenderOk);
    {
        Locked l(dev, dst, kLockReadOnly);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(l.px32(x, y), (x >= 4 && y >= 4) ? 0x80FF00FFu : 0xFF102030u) << x << "," << y;
    }

    // Into another format, same size: every pixel converted.
    SurfaceHandle s565 = plain(dev, 4, 4, kFormatR5G6B5);
    ASSERT_EQ(dev.StretchRect(src, nullptr, s565, nullptr, kFilterNone), kRenderOk);
    {
        Locked l(dev, s565, kLockReadOnly);
        std::uint16_t v;
        std::memcpy(&v, l.row(0), 2);
        // Each channel keeps its top bits: 0x10 gives 2, 0x20 gives 8 and 0x30 gives 6, packed as
        // 0x1106. Alpha is dropped.
        EXPECT_EQ(v, (0x10 >> 3) << 11 | (0x20 >> 2) << 5 | (0x30 >> 3));
        // Byte 6 is pixel 3 of the last row, in the magenta corner: full red and blue give 0xF81F,
        // whatever the alpha.
        std::memcpy(&v, l.row(3) + 6, 2);
        EXPECT_EQ(v, 0xF81F);
    }

    // A fill converts the colour to the surface's format.
    struct {
        int format;
        std::uint32_t color;
        std::uint32_t expect;
        int bytes;
    } fills[] = {{kFormatR5G6B5, 0xFFFFFFFF, 0xFFFF, 2},   {kFormatA1R5G5B5, 0x7FFF0000, 0x7C00, 2},
                 {kFormatA4R4G4B4, 0x8040C0F0, 0x84CF, 2}, {kFormatX8R8G8B8, 0x12345678, 0x12345678, 4},
                 {kFormatR8G8B8, 0xFF0A0B0C, 0x0A0B0C, 3}, {kFormatA8, 0x7F000000, 0x7F, 1}};
    for (auto f : fills) {
        SurfaceHandle s = plain(dev, 3, 2, f.format);
        ASSERT_EQ(dev.ColorFill(s, nullptr, f.color), kRenderOk);
        Locked l(dev, s, kLockReadOnly);
        // Must start at zero, because the copy below sets only the low 1 to 4 bytes. It reads
        // pixel (2, 1), the last of the 3x2 surface, so a fill that stops early is noticed.
        std::uint32_t v = 0;
        std::memcpy(&v, l.row(1) + 2 * f.bytes, f.bytes);
        EXPECT_EQ(v, f.expect) << f.format;
    }

    // Rectangles must lie inside their surfaces; overlapping copies within one surface are refused.
    RenderRect too_big{0, 0, 5, 4}, a{0, 0, 2, 2}, b{1, 1, 3, 3};
    EXPECT_EQ(dev.StretchRect(src, &too_big, dst, nullptr, 0), kErrInvalidCall);
    EXPECT_EQ(dev.StretchRect(src, &a, src, &b, 0), kErrInvalidCall);
    EXPECT_EQ(dev.ColorFill(src, &too_big, 0), kErrInvalidCall);
}

TEST(RecordingDevice, ClearFillsTheViewportOfTheRenderTarget)
{
    RecordingDevice dev(PresentParams{8, 8, kFormatX8R8G8B8, 0, true, true, kFormatD24S8});
    // Origin (2, 2), 4 wide and 3 high, so it covers x 2 to 5 and y 2 to 4. The checks below take
    // both end corners and one pixel just beyond the right and bottom edges, which keep their
    // initial 0.
    RenderViewport vp{2, 2, 4, 3, 0, 1};
    ASSERT_EQ(dev.SetViewport(vp), kRenderOk);
    ASSERT_EQ(dev.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF00FF00, 1.0f, 0), kRenderOk);
    SurfaceHandle bb;
    dev.GetBackBuffer(&bb);
    Locked l(dev, bb, kLockReadOnly);
    EXPECT_EQ(l.px32(2, 2), 0xFF00FF00u);
    EXPECT_EQ(l.px32(5, 4), 0xFF00FF00u);
    EXPECT_EQ(l.px32(6, 4), 0u);
    EXPECT_EQ(l.px32(2, 5), 0u);

    // Differs from the first device only in the flag before the depth format. Without a depth
    // buffer, a depth clear is refused and not ignored.
    RecordingDevice no_depth(PresentParams{8, 8, kFormatX8R8G8B8, 0, true, false, kFormatD24S8});
    EXPECT_EQ(no_depth.Clear(0, nullptr, kClearZBuffer, 0, 1.0f, 0), kErrInvalidCall);
}

TEST(RecordingDevice, LossAndResetMakeDefaultPoolBlankAndKeepManaged)
{
    RecordingDevice dev;
    TextureHandle managed, target;
    ASSERT_EQ(dev.CreateTexture(4, 4, 1, 0, kFormatA8R8G8B8, kPoolManaged, &managed), kRenderOk);
    ASSERT_EQ(dev.CreateTexture(4, 4, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolDefault, &target), kRenderOk);
    VertexBufferHandle dyn;
    ASSERT_EQ(dev.CreateVertexBuffer(64, kUsageDynamic | kUsageWriteOnly, 0x142, kPoolDefault, &dyn), kRenderOk);
    SurfaceHandle ms, ts;
    dev.GetSurfaceLevel(managed, 0, &ms);
    dev.GetSurfaceLevel(target, 0, &ts);
    // The managed and default pool contents, the render state and the texture binding are all set
    // to something other than their defaults, so that what the reset wipes can be told from what
    // it keeps.
    dev.ColorFill(ms, nullptr, 0xFF112233);
    dev.ColorFill(ts, nullptr, 0xFF445566);
    void* p;
    // Offset 0 with size 0 locks the whole buffer, which is why all 64 bytes may be written.
    ASSERT_EQ(dev.LockVertexBuffer(dyn, 0, 0, &p, kLockDiscard), kRenderOk);
    std::memset(p, 0x5A, 64);
    dev.UnlockVertexBuffer(dyn);
    dev.SetRenderState(kRsAlphaBlendEnable, 1);
    dev.SetTexture(0, managed);

    // Drops the setup calls, so that the exact log compared below begins with the loss.
    dev.ClearLog();
    dev.SimulateDeviceLoss();
    EXPECT_EQ(dev.TestCooperativeLevel(), kErrDeviceLost);
    EXPECT_EQ(dev.Present(), kErrDeviceLost);
    // Reset succeeds only after the restore: lost, then not reset, then working. A refused reset
    // leaves the device lost.
    EXPECT_EQ(dev.Reset(dev.GetPresentParams()), kErrDeviceLost);
    dev.SimulateDeviceRestore();
    EXPECT_EQ(dev.TestCooperativeLevel(), kErrDeviceNotReset);
    EXPECT_EQ(dev.Reset(dev.GetPresentParams()), kRenderOk);
    EXPECT_EQ(dev.TestCooperativeLevel(), kRenderOk);
    // Successful calls are logged bare and failed ones with an arrow and the reason.
    // GetPresentParams, called for both resets, leaves no line.
    EXPECT_EQ(dev.LogText(), "SimulateDeviceLoss()\n"
                             "TestCooperativeLevel() -> device lost\n"
                             "Present() -> device lost\n"
                             "Reset(640x480, format 22, depth 75, multisample 0) -> device lost\n"
                             "SimulateDeviceRestore()\n"
                             "TestCooperativeLevel() -> device not reset\n"
                             "Reset(640x480, format 22, depth 75, multisample 0)\n"
                             "TestCooperativeLevel()\n");

    // Default pool resources keep their handles across the reset; only their contents go back to
    // zero, as the checks on ts and dyn show.
    EXPECT_TRUE(dev.IsValid(target));
    {
        Locked l(dev, ms, kLockReadOnly);
        EXPECT_EQ(l.px32(3, 3), 0xFF112233u);
    }
    {
        Locked l(dev, ts, kLockReadOnly);
        EXPECT_EQ(l.px32(3, 3), 0u);
    }
    ASSERT_EQ(dev.LockVertexBuffer(dyn, 0, 0, &p, kLockReadOnly), kRenderOk);
    EXPECT_EQ(static_cast<std::uint8_t*>(p)[10], 0);
    dev.UnlockVertexBuffer(dyn);
    std::uint32_t v;
    dev.GetRenderState(kRsAlphaBlendEnable, &v);
    EXPECT_EQ(v, 0u); // states are back to their defaults
    EXPECT_FALSE(dev.GetTexture(0));
}

TEST(RecordingDevice, StateBlocksRecordWithoutApplyingAndRestore)
{
    RecordingDevice dev;
    // Set outside any recording, so that it can show later that neither block touches states it
    // did not record.
    dev.SetRenderState(kRsCullMode, kCullCw);
    ASSERT_EQ(dev.BeginStateBlock(), kRenderOk);
    dev.SetRenderState(kRsAlphaBlendEnable, 1);
    dev.SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
    dev.SetSamplerState(0, kSampMagFilter, kFilterLinear);
    StateBlockHandle drawing;
    ASSERT_EQ(dev.EndStateBlock(&drawing), kRenderOk);
    std::uint32_t v;
    dev.GetRenderState(kRsAlphaBlendEnable, &v);
    EXPECT_EQ(v, 0u); // recording does not change the device

    // Recording here only picks which states the block covers; the values given are replaced by
    // the capture. The capture has to come before drawing is applied, or it would save drawing's
    // values and have nothing to restore. The sampler state is left out on purpose.
    ASSERT_EQ(dev.BeginStateBlock(), kRenderOk);
    dev.SetRenderState(kRsAlphaBlendEnable, 1);
    dev.SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
    StateBlockHandle saved;
    ASSERT_EQ(dev.EndStateBlock(&saved), kRenderOk);

    ASSERT_EQ(dev.CaptureStateBlock(saved), kRenderOk); // saved now holds 0 and MODULATE
    ASSERT_EQ(dev.ApplyStateBlock(drawing), kRenderOk);
    dev.GetRenderState(kRsAlphaBlendEnable, &v);
    EXPECT_EQ(v, 1u);
    dev.GetSamplerState(0, kSampMagFilter, &v);
    EXPECT_EQ(v, kFilterLinear);
    ASSERT_EQ(dev.ApplyStateBlock(saved), kRenderOk);
    dev.GetRenderState(kRsAlphaBlendEnable, &v);
    EXPECT_EQ(v, 0u);
    dev.GetTextureStageState(0, kTssColorOp, &v);
    EXPECT_EQ(v, kTopModulate);
    dev.GetSamplerState(0, kSampMagFilter, &v);
    EXPECT_EQ(v, kFilterLinear); // not part of the saved block
    dev.GetRenderState(kRsCullMode, &v);
    EXPECT_EQ(v, kCullCw);

    StateBlockHandle all;
    // Takes the current values when created, so applying it brings the cull mode back without a
    // separate capture.
    ASSERT_EQ(dev.CreateStateBlock(kStateBlockAll, &all), kRenderOk);
    dev.SetRenderState(kRsCullMode, kCullNone);
    dev.ApplyStateBlock(all);
    dev.GetRenderState(kRsCullMode, &v);
    EXPECT_EQ(v, kCullCw);
}

TEST(RecordingDevice, DrawsAreCheckedAgainstTheirBuffers)
{
    RecordingDevice dev;
    VertexBufferHandle vb;
    // Exactly six vertices of 24 bytes, and the index buffer below holds exactly six 16 bit
    // indices, so that going one over is enough to be refused.
    ASSERT_EQ(dev.CreateVertexBuffer(24 * 6, kUsageWriteOnly, 0x142, kPoolManaged, &vb), kRenderOk);
    IndexBufferHandle ib;
    ASSERT_EQ(dev.CreateIndexBuffer(12, kUsageWriteOnly, kFormatIndex16, kPoolManaged, &ib), kRenderOk);
    void* p;
    ASSERT_EQ(dev.LockIndexBuffer(ib, 0, 0, &p, 0), kRenderOk);
    std::uint16_t idx[6] = {0, 1, 2, 3, 4, 5};
    std::memcpy(p, idx, sizeof idx);
    dev.UnlockIndexBuffer(ib);

    EXPECT_EQ(dev.DrawPrimitive(kPrimTriangleList, 0, 1), kErrInvalidCall); // no vertex format yet
    dev.SetFVF(0x142);
    EXPECT_EQ(dev.DrawPrimitive(kPrimTriangleList, 0, 1), kErrInvalidCall); // no stream
    dev.SetStreamSource(0, vb, 0, 24);
    EXPECT_EQ(dev.DrawPrimitive(kPrimTriangleList, 0, 2), kRenderOk);
    // Two triangles from vertex 1 need vertices 1 to 6, but the last is 5. The strip below fits,
    // as 4 triangles need 4 + 2 = 6 vertices.
    EXPECT_EQ(dev.DrawPrimitive(kPrimTriangleList, 1, 2), kErrInvalidCall);
    EXPECT_EQ(dev.DrawPrimitive(kPrimTriangleStrip, 0, 4), kRenderOk);
    dev.SetIndices(ib);
    EXPECT_EQ(dev.DrawIndexedPrimitive(kPrimTriangleList, 0, 0, 6, 0, 2), kRenderOk);
    EXPECT_EQ(dev.DrawIndexedPrimitive(kPrimTriangleList, 1, 0, 6, 0, 2), kErrInvalidCall); // index 5 + 1
    EXPECT_EQ(dev.DrawIndexedPrimitive(kPrimTriangleList, 0, 0, 6, 3, 2), kErrInvalidCall); // past the indices

    // "UP" draws: the caller's stride must hold a vertex, indices must stay in the given vertices;
    // stream 0 is unbound afterwards.
    float verts[4 * 6] = {};
    // A fan of 2 triangles reads 4 vertices, which is all of verts: 4 times 6 floats, or 24 bytes
    // each.
    EXPECT_EQ(dev.DrawPrimitiveUP(kPrimTriangleFan, 2, verts, 24), kRenderOk);
    EXPECT_EQ(dev.DrawPrimitive(kPrimTriangleList, 0, 1), kErrInvalidCall);
    EXPECT_EQ(dev.DrawPrimitiveUP(kPrimTriangleFan, 2, verts, 20), kErrInvalidCall);
    // With 4 vertices given, valid indices are 0 to 3, so the 4 is one too far.
    std::uint16_t bad[3] = {0, 1, 4};
    EXPECT_EQ(dev.DrawIndexedPrimitiveUP(kPrimTriangleList, 0, 4, 1, bad, kFormatIndex16, verts, 24), kErrInvalidCall);
    std::uint16_t good[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_EQ(dev.DrawIndexedPrimitiveUP(kPrimTriangleList, 0, 4, 2, good, kFormatIndex16, verts, 24), kRenderOk);

    // Lines come back in call order, so the last is the draw just made: primitive type, lowest
    // vertex, vertex count, primitive count, index format and stride.
    auto draws = dev.LogLines("Draw");
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back(), "DrawIndexedPrimitiveUP(4, 0, 4, 2, format 101, stride 24)");
}

TEST(RecordingDevice, CreationRefusesBadArguments)
{
    RecordingDevice dev;
    TextureHandle t;
    EXPECT_EQ(dev.CreateTexture(0, 4, 1, 0, kFormatA8R8G8B8, kPoolManaged, &t), kErrInvalidCall);
    EXPECT_EQ(dev.CreateTexture(4, 4, 4, 0, kFormatA8R8G8B8, kPoolManaged, &t), kErrInvalidCall); // chain is 3
    EXPECT_EQ(dev.CreateTexture(4, 4, 1, 0, 999, kPoolManaged, &t), kErrInvalidCall);
    // Render targets must be in the default pool and, as the next line shows, in a format that is
    // not block compressed.
    EXPECT_EQ(dev.CreateTexture(4, 4, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolManaged, &t), kErrInvalidCall);
    EXPECT_EQ(dev.CreateTexture(4, 4, 1, kUsageRenderTarget, kFormatDXT1, kPoolDefault, &t), kErrInvalidCall);
    EXPECT_EQ(dev.CreateTexture(100000, 4, 1, 0, kFormatA8R8G8B8, kPoolManaged, &t), kErrInvalidCall);
    // None of the refused calls wrote a handle to t.
    EXPECT_FALSE(t);
    VertexBufferHandle vb;
    EXPECT_EQ(dev.CreateVertexBuffer(0, 0, 0x142, kPoolManaged, &vb), kErrInvalidCall);
    EXPECT_EQ(dev.CreateVertexBuffer(20, 0, 0x142, kPoolManaged, &vb), kErrInvalidCall); // below one vertex
    IndexBufferHandle ib;
    EXPECT_EQ(dev.CreateIndexBuffer(16, 0, kFormatA8R8G8B8, kPoolManaged, &ib), kErrInvalidCall);
    // Both elements claim position with usage index 0. Their offsets do not overlap, so the
    // repeated usage is what gets refused.
    VertexElement twice[] = {{0, 0, kDeclFloat3, 0, kDeclUsagePosition, 0},
                             {0, 12, kDeclFloat3, 0, kDeclUsagePosition, 0},
                             render_decl_end()};
    VertexDeclHandle decl;
    EXPECT_EQ(dev.CreateVertexDeclaration(twice, &decl), kErrInvalidCall);
    EXPECT_FALSE(dev.GetLastErrorText().empty());
}

TEST(DisplayModes, ReportedModesAreCleanedAndStandardSizesFillAnEmptyList)
{
    // As the offscreen driver reports it: one mode of no size.
    auto modes = render_usable_modes({DisplayMode{0, 0, 0, kFormatX8R8G8B8}}, kFormatX8R8G8B8);
    ASSERT_GE(modes.size(), 10u);
    EXPECT_EQ(modes.front().width, 640u);
    EXPECT_EQ(modes.front().height, 480u);
    // Strictly increasing by width and then height, so a size appears only once in the filled
    // list.
    for (std::size_t i = 1; i < modes.size(); ++i) {
        EXPECT_TRUE(modes[i - 1].width < modes[i].width ||
                    (modes[i - 1].width == modes[i].width && modes[i - 1].height < modes[i].height));
        EXPECT_EQ(modes[i].format, kFormatX8R8G8B8);
    }

    // A real list: duplicates merged, other formats left out, sorted; no standard sizes added.
    auto real = render_usable_modes({{1024, 768, 60, kFormatX8R8G8B8},
                                     {800, 600, 60, kFormatX8R8G8B8},
                                     {1024, 768, 60, kFormatX8R8G8B8},
                                     {640, 480, 60, kFormatR5G6B5},
                                     {800, 600, 75, kFormatX8R8G8B8}},
                                    kFormatX8R8G8B8);
    ASSERT_EQ(real.size(), 3u);
    EXPECT_EQ(real[0].width, 800u);
    EXPECT_EQ(real[0].refresh_rate, 60u);
    EXPECT_EQ(real[1].refresh_rate, 75u);
    EXPECT_EQ(real[2].width, 1024u);

    // Whatever the display, the machine offers at least 640 x 480.
    ASSERT_GE(render_adapter_count(), 1);
    AdapterInfo info;
    ASSERT_TRUE(render_adapter_info(0, &info));
    EXPECT_GT(info.desktop.width, 0u);
    EXPECT_FALSE(render_adapter_info(99, &info));
    auto live = render_adapter_modes(0, kFormatX8R8G8B8);
    EXPECT_TRUE(
        std::any_of(live.begin(), live.end(), [](const DisplayMode& m) { return m.width == 640 && m.height == 480; }));
}
