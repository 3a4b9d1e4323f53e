// Videos copied into textures and numbered picture series, over the recording device in a game directory
// of their own; one reference picture of video frames drawn by OpenGL.
#include "texture_files.h"

#include "gfx/animated_textures.h"
#include "platform/image/png_codec.h"
#include "platform/render/render_device_factory.h"
#include "support/reference_image.h"
#include "tools/content/build_videos.h"
#include "tools/content/write_avi.h"

#include <cstring>

namespace {

// Side of the square test videos. A 24-bit row is 64 * 3 = 192 bytes, already a multiple of four,
// so the rows carry no padding.
constexpr int kSize = 64;

// RIFF numbers are little-endian, so a plain copy gives the value on a little-endian machine;
// memcpy also allows offsets that are not aligned.
std::uint32_t get32(const std::string& b, std::size_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void set32(std::string& b, std::size_t at, std::uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// The demo frames of a video of that depth.
std::string video(int bits, bool bit_fields = false, int frames = 8)
{
    AviWriteOptions o;
    o.width = o.height = kSize;
    o.bits = bits;
    // Matters at 16 bits: with the flag the pixels are 5-6-5, without it 5-5-5, as the conversion
    // cases below expect.
    o.bit_fields = bit_fields;
    std::vector<std::vector<std::uint32_t>> pictures;
    for (int n = 0; n < frames; ++n) pictures.push_back(demo_video_frame(n));
    std::vector<std::uint8_t> bytes = write_avi(o, pictures);
    return std::string(bytes.begin(), bytes.end());
}

// Removes n bytes at `at` from a chunk nested in the lists that start at the given offsets (their size
// words shrink with it).
void erase_in(std::string& b, std::size_t at, std::size_t n, std::initializer_list<std::size_t> chunks)
{
    // A chunk starts with a four-byte name, so its size word lies at c + 4. The list must name
    // each chunk around the removed bytes, from the RIFF header at 0 inwards, or the sizes no
    // longer nest.
    for (std::size_t c : chunks) set32(b, c + 4, get32(b, c + 4) - std::uint32_t(n));
    b.erase(at, n);
}

// Expected texel of a 16-bit pixel widened to eight bits a channel.
std::uint32_t widen565(std::uint32_t v)
{
    // The top bits are repeated in the low ones, so that full intensity stays full: red 31 becomes
    // 248 | 7 = 255, and red 16 becomes 128 | 4 = 132.
    const std::uint32_t r = v >> 11 & 31u, g = v >> 5 & 63u, bl = v & 31u;
    return 0xff000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (bl << 3 | bl >> 2);
}
std::uint32_t to565(std::uint32_t argb)
{
    // Keeps the top 5, 6 and 5 bits of red, green and blue and drops alpha, without rounding:
    // 0xff202830 gives 4, 10 and 6, packed as 0x2146.
    return (argb >> 19 & 31u) << 11 | (argb >> 10 & 63u) << 5 | (argb >> 3 & 31u);
}

class AnimatedTextures : public TextureFilesTest {
  protected:
    void put_video(const std::string& name, const std::string& bytes) { dir.write("gfx/avi/" + name + ".avi", bytes); }

    // The texture's raw texels, row by row.
    std::vector<std::uint8_t> texels(int id)
    {
        int format = 0, pitch = 0;
        auto* p = static_cast<const std::uint8_t*>(device->LockTexture(id, &format, &pitch));
        const int h = device->GetTextureHeight(id);
        // Copied before the unlock, since the pointer holds only while the texture is locked. The
        // rows are pitch bytes apart, so a caller must step by the pitch and not by the width.
        std::vector<std::uint8_t> out(p, p + std::size_t(pitch) * std::size_t(h));
        device->UnlockTexture(id);
        return out;
    }
};

} // namespace

TEST_F(AnimatedTextures, OpeningABrokenVideoAnswersItsCodeAndLeavesItClosed)
{
    const std::string good = video(24);
    const std::size_t strh = good.find("strh"), strf = good.find("strf"), idx1 = good.find("idx1");
    // The search for the inner list starts past the outer one's name, or it would find the same
    // list again.
    const std::size_t hdrl = good.find("LIST"), strl = good.find("LIST", hdrl + 4);
    // The type name "movi" stands 8 bytes into its list, after "LIST" and the size. The file cut
    // short below keeps the 12 bytes of list header, 8 of the first chunk's header and 100 of that
    // frame's 12288 bytes.
    const std::size_t movi = good.find("movi") - 8;
    struct Case {
        const char* what;
        std::string bytes;
        int code;
    } cases[] = {
        {"not RIFF", "JUNK" + good.substr(4), 1},
        {"no video stream", good, 1},
        {"a compressed stream", good, 2},
        {"a stream header cut short", good, 3},
        {"frames cut short", good.substr(0, movi + 12 + 8 + 100), 4},
        {"an index pointing outside the file", good, 4},
        {"no such file", "", 1},
    };
    // The stream type is the first field after the 8-byte chunk header.
    cases[1].bytes.replace(strh + 8, 4, "auds");
    // The compression code is 16 bytes into the bitmap header.
    cases[2].bytes.replace(strf + 8 + 16, 4, "MJPG");
    // Takes the last 16 of the stream header's 56 bytes: quality, sample size and the frame
    // rectangle that gives the video its size. With the four sizes corrected the file is still
    // well-formed RIFF, so the short header itself is what gets refused.
    erase_in(cases[3].bytes, strh + 8 + 40, 16, {0, hdrl, strl, strh});
    // In an index entry the chunk's offset follows the name and the flags, 8 bytes in; this
    // changes the first entry.
    set32(cases[5].bytes, idx1 + 8 + 8, 0x7fffff00u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.bytes.empty()) put_video("broken", c.bytes);
        AviTexture v;
        EXPECT_EQ(v.Open(c.bytes.empty() ? "missing" : "broken"), c.code);
        EXPECT_FALSE(v.is_open());
        // A video that is not open answers 1, whichever code Open gave.
        EXPECT_EQ(v.CopyFrame(0, 0, false), 1);
    }

    // The good one: the size of its frame rectangle, its frame count and the format of its depth; a name
    // in another letter case is found too.
    put_video("Good", good);
    AviTexture v;
    ASSERT_EQ(v.Open("GOOD"), 0);
    EXPECT_EQ(v.width, kSize);
    EXPECT_EQ(v.height, kSize);
    EXPECT_EQ(v.frame_count(), 8u);
    EXPECT_EQ(v.texture_format, int(kFormatR8G8B8));
}

TEST_F(AnimatedTextures, CopyFrameConvertsEachDepthIntoEachFormat)
{
    open();
    struct Case {
        const char* what;
        int bits;
        bool fields;
        int format;
        std::uint32_t (*texel)(std::uint32_t frame_argb); // what the texel holds, from the frame pixel
    } cases[] = {
        {"24-bit into A8R8G8B8", 24, false, kFormatA8R8G8B8, [](std::uint32_t p) { return p | 0xff000000u; }},
        {"32-bit into X8R8G8B8", 32, false, kFormatX8R8G8B8, [](std::uint32_t p) { return p | 0xff000000u; }},
        {"32-bit into R5G6B5", 32, false, kFormatR5G6B5, [](std::uint32_t p) { return to565(p); }},
        {"24-bit into R5G6B5", 24, false, kFormatR5G6B5, [](std::uint32_t p) { return to565(p); }},
        {"16-bit fields into R5G6B5", 16, true, kFormatR5G6B5, [](std::uint32_t p) { return to565(p); }},
        {"16-bit 5-5-5 into R5G6B5", 16, false, kFormatR5G6B5,
         [](std::uint32_t p) {
             // Green has five bits in the file and six in the texture, so its top bit is repeated
             // at the bottom: 16 becomes 32 | 1 = 33. Going through to565 would wrongly expect the
             // sixth bit of the original.
             const std::uint32_t g5 = p >> 11 & 31u;
             return (p >> 19 & 31u) << 11 | (g5 << 1 | g5 >> 4) << 5 | (p >> 3 & 31u);
         }},
        {"16-bit into A8R8G8B8", 16, true, kFormatA8R8G8B8, [](std::uint32_t p) { return widen565(to565(p)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_video("v", video(c.bits, c.fields));
        AviTexture v;
        ASSERT_EQ(v.Open("v"), 0);
        const int id = device->CreateTexture(kSize, kSize, nullptr, c.format, kTexOneLevel | kTexKeepFormat);
        ASSERT_GE(id, 0);
        // Guards the test itself: in a substituted format the comparison below would check another
        // conversion.
        ASSERT_EQ(device->GetTextureRecord(id)->format, c.format);
        ASSERT_EQ(v.CopyFrame(id, 5, false), 0);
        const std::vector<std::uint8_t> t = texels(id);
        int format = 0, pitch = 0;
        // Locked once more just for the format and pitch, which texels() does not hand out.
        device->LockTexture(id, &format, &pitch);
        device->UnlockTexture(id);
        const int size = pixel_format_bytes_per_pixel(format);
        // Row 0 of the texture is the frame's bottom row.
        const std::vector<std::uint32_t> frame = demo_video_frame(5);
        int wrong = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                std::uint32_t got = 0;
                // Copies two or four bytes into a zeroed word, so a 16-bit texel compares with
                // clear upper bits.
                std::memcpy(&got, &t[std::size_t(y) * std::size_t(pitch) + std::size_t(x * size)], std::size_t(size));
                wrong += got != c.texel(frame[std::size_t(kSize - 1 - y) * kSize + std::size_t(x)]);
            }
        EXPECT_EQ(wrong, 0);
        device->ReleaseTexture(id);
    }
}

TEST_F(AnimatedTextures, FramesPastTheEndWrapOnlyWithLoopAndErrorsAreAnswered)
{
    open();
    put_video("v", video(32));
    AviTexture v;
    ASSERT_EQ(v.Open("v"), 0);
    const int id = device->CreateTexture(kSize, kSize, nullptr, kFormatA8R8G8B8, kTexOneLevel | kTexKeepFormat);
    const std::vector<std::uint8_t> blank = texels(id);
    // Frames count from 0, so 8 is the first one past the end. The answer is still 0: running out
    // of frames is no error.
    EXPECT_EQ(v.CopyFrame(id, 8, false), 0);
    EXPECT_EQ(texels(id), blank) << "past the end without loop: nothing copied";
    EXPECT_EQ(v.CopyFrame(id, 8, true), 0);
    const std::vector<std::uint8_t> wrapped = texels(id);
    ASSERT_EQ(v.CopyFrame(id, 0, false), 0);
    EXPECT_EQ(texels(id), wrapped) << "frame 8 with loop is frame 0";
    EXPECT_NE(wrapped, blank);
    // 17 wraps past the eight frames twice and lands on frame 1.
    ASSERT_EQ(v.CopyFrame(id, 17, true), 0);
    std::vector<std::uint8_t> frame17 = texels(id);
    ASSERT_EQ(v.CopyFrame(id, 1, false), 0);
    EXPECT_EQ(texels(id), frame17);

    EXPECT_EQ(v.CopyFrame(-1, 0, false), 4);
    EXPECT_EQ(v.CopyFrame(12345, 0, false), 3) << "no such texture to lock";
    // A negative frame number is an error of its own, unlike one past the end.
    EXPECT_EQ(v.CopyFrame(id, -1, false), 2);
    v.Close();
    EXPECT_EQ(v.CopyFrame(id, 0, false), 1);

    // A header claiming no frames, while frame 0 is there: with loop nothing is copied (no endless
    // reduction).
    std::string none = video(32);
    // The stream's length in frames lies 32 bytes into the stream header; the frames themselves
    // stay in the file.
    set32(none, none.find("strh") + 8 + 32, 0);
    put_video("none", none);
    ASSERT_EQ(v.Open("none"), 0);
    EXPECT_EQ(v.frame_count(), 0u);
    const int fresh = device->CreateTexture(kSize, kSize, nullptr, kFormatA8R8G8B8, kTexOneLevel | kTexKeepFormat);
    EXPECT_EQ(v.CopyFrame(fresh, 3, true), 0);
    // blank was read from another texture of the same size and format, so this relies on new
    // textures starting with equal contents.
    EXPECT_EQ(texels(fresh), blank);
}

TEST_F(AnimatedTextures, OnlyThePartBothCoverIsCopied)
{
    open();
    put_video("v", video(24));
    AviTexture v;
    ASSERT_EQ(v.Open("v"), 0);
    const std::vector<std::uint32_t> frame = demo_video_frame(3);
    // One texture smaller than the 64 x 64 video and one larger. The small one gets the left 16
    // columns of the frame's bottom 16 rows; in the large one the texels outside the video must
    // keep their earlier values.
    for (int size : {16, 128}) {
        SCOPED_TRACE(size);
        const int id = device->CreateTexture(size, size, nullptr, kFormatA8R8G8B8, kTexOneLevel | kTexKeepFormat);
        const std::vector<std::uint32_t> before = pixels(id);
        ASSERT_EQ(v.CopyFrame(id, 3, false), 0);
        const std::vector<std::uint32_t> after = pixels(id);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const std::size_t at = std::size_t(y) * std::size_t(size) + std::size_t(x);
                if (x < kSize && y < kSize)
                    ASSERT_EQ(after[at], frame[std::size_t(kSize - 1 - y) * kSize + std::size_t(x)] | 0xff000000u);
                else
                    ASSERT_EQ(after[at], before[at]) << x << "," << y;
            }
    }
}

TEST_F(AnimatedTextures, APictureSeriesAnswersItsFrames)
{
    for (int i = 0; i < 8; ++i) picture("four/blink0" + std::to_string(i) + ".tga", 4, 4);
    // PNG only from frame 00 on, with a TGA of frame 01 that must not be taken.
    for (int i = 0; i < 3; ++i) {
        const std::vector<std::uint8_t> bgra = bgra_of(numbered_pixels(4, 4));
        const std::vector<std::uint8_t> png = png_encode(bgra.data(), 4, 4);
        dir.write("two/pulse0" + std::to_string(i) + ".png", std::string(png.begin(), png.end()));
    }
    picture("four/pulse01.tga", 4, 4);
    // A missing middle picture ends the series.
    for (int i : {0, 1, 3}) picture("four/gap0" + std::to_string(i) + ".tga", 4, 4);
    open();
    // The baseline for the counts below, which show textures left behind or released twice.
    const int textures = device->GetTextureCount();

    TextureSequence s;
    EXPECT_EQ(s.Frame(0, false), -1) << "never loaded";
    ASSERT_EQ(s.Load("blink", 30), 0);
    EXPECT_EQ(s.extension(), "tga");
    EXPECT_EQ(s.frame_count(), 8);
    // Past the end the last picture stays without loop; with loop, 10 wraps to 10 - 8 = 2.
    EXPECT_EQ(s.Frame(10, false), s.Frame(7, false));
    EXPECT_EQ(s.Frame(10, true), s.Frame(2, false));
    EXPECT_NE(s.Frame(2, false), s.Frame(3, false));
    EXPECT_EQ(s.Frame(-1, false), -1);
    EXPECT_EQ(device->GetTextureCount(), textures + 8);
    s.Release();
    EXPECT_EQ(device->GetTextureCount(), textures) << "every texture released once";
    EXPECT_EQ(s.Frame(0, false), -1);

    ASSERT_EQ(s.Load("pulse", 10), 0);
    EXPECT_EQ(s.extension(), "png");
    EXPECT_EQ(s.frame_count(), 3);
    // Loaded over "pulse" without a Release in between; the count at the end shows that the
    // replaced textures were given back.
    ASSERT_EQ(s.Load("gap", 10), 0);
    EXPECT_EQ(s.frame_count(), 2);
    // A failed load also leaves the series empty, so no frame of "gap" remains.
    EXPECT_EQ(s.Load("nothing", 10), 1);
    EXPECT_EQ(s.frame_count(), 0);
    s.Release();
    EXPECT_EQ(device->GetTextureCount(), textures);
}

TEST_F(AnimatedTextures, FrameFiveOfEachDemoVideoDrawn)
{
    ASSERT_TRUE(build_videos(dir.path()));
    // Set before make() so that the device is built on OpenGL and real pixels can be read back.
    render_device_factory = platform_create_render_device;
    constexpr int kW = 240, kH = 80;
    GfxDevice& d = make(kW, kH);
    ASSERT_NE(d.render(), nullptr);
    gfx_device = &d;
    Matrix pm;
    // Maps pixels to clip space with y pointing down: x = 0 goes to -1, 120 to 0 and 240 to 1,
    // while y = 0 goes to 1 and 80 to -1.
    pm.m[0][0] = 2.0f / kW;
    pm.m[1][1] = -2.0f / kH;
    pm.m[3][0] = -1.0f;
    pm.m[3][1] = 1.0f;
    d.SetPM(pm);
    d.LoadIdentityWVM();
    d.LoadIdentityMWM();
    d.SetState(0, 0);
    d.SetState(5, kCullNone);
    d.SetState(7, 0);
    d.SetState(12, 0);
    const std::uint32_t grey = 0xff202830;
    d.SetClearValue(1, &grey);
    d.BeginScene();
    d.Clear(kClearTarget | kClearZBuffer);
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        // The video lives for one pass, while its texture keeps the copied frame and is released
        // after the back buffer has been read.
        AviTexture v;
        ASSERT_EQ(v.Open(demo_videos[i].name), 0) << demo_videos[i].name;
        const int id = d.CreateTexture(v.width, v.height, nullptr, v.texture_format, kTexOneLevel);
        ASSERT_EQ(v.CopyFrame(id, 5, false), 0);
        ids.push_back(id);
        // The texture's first row is the picture's bottom: v runs up the quad.
        const float x0 = 8.0f + 80.0f * float(i), y0 = 8.0f, x1 = x0 + 64.0f, y1 = y0 + 64.0f;
        // The layout must match the vertex format passed to the draw call: position, colour and
        // one pair of texture coordinates, 24 bytes. The quads start at x = 8, 88 and 168, so the
        // last ends at 232, inside the 240 pixels.
        struct V {
            float x, y, z;
            std::uint32_t c;
            float u, v;
        } quad[4] = {{x0, y0, 0.5f, 0xffffffff, 0, 1},
                     {x1, y0, 0.5f, 0xffffffff, 1, 1},
                     {x1, y1, 0.5f, 0xffffffff, 1, 0},
                     {x0, y1, 0.5f, 0xffffffff, 0, 0}};
        d.SetTexture(id, 0);
        // Shows the texture alone; the vertex colour takes no part, so the reference compares the
        // video's own colours.
        d.SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
        d.SetTextureStageState(0, kTssColorArg1, kTaTexture);
        d.DrawPrimitiveUP(quad, 2, sizeof(V), gfx_vertex_type_fvf(1), kPrimTriangleFan);
    }
    d.EndScene();
    RenderDevice& r = *d.render();
    SurfaceHandle bb;
    ASSERT_EQ(r.GetBackBuffer(&bb), kRenderOk);
    std::vector<std::uint8_t> bgra(std::size_t(kW) * kH * 4);
    LockedRect lr;
    ASSERT_EQ(r.LockRect(bb, nullptr, &lr, kLockReadOnly), kRenderOk);
    // Row by row, because the surface's pitch may be larger than the 960 bytes of a row, while the
    // comparison takes tightly packed pixels.
    for (int y = 0; y < kH; ++y)
        std::memcpy(&bgra[std::size_t(y) * kW * 4], static_cast<std::uint8_t*>(lr.bits) + std::ptrdiff_t(y) * lr.pitch,
                    std::size_t(kW) * 4);
    r.UnlockRect(bb);
    r.Release(bb);
    for (int id : ids) d.ReleaseTexture(id);
    auto result = compare_test_reference("gfx", "video_frames", bgra.data(), kW, kH, 3, 20);
    EXPECT_TRUE(result.ok) << result.message;
}
