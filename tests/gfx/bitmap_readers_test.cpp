/*
 * Builds tiny BMP, TGA and PCX files byte by byte in memory and checks what
 * load_bitmap_from_memory makes of them: exact 0xAARRGGBB pixels with row 0 at the top, or a null
 * pointer for refused input. The last two tests cover halving a picture and finding pictures by
 * name through resource sets made from loose files. The device test works on process-wide state
 * (archive handles, a device count, the resource definitions), so it bounds device lifetimes with
 * blocks and clears the definitions at the end.
 */
#include "core/game_random.h"
#include "core/resource_set.h"
#include "gfx/gfx_device_base.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian, as BMP, TGA and PCX headers store their numbers: 0x1234 goes out as 0x34, 0x12.
// Bits above the low 16 are dropped.
void put16(Bytes& b, int v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes& b, std::uint32_t v)
{
    put16(b, int(v & 0xffff));
    put16(b, int(v >> 16));
}

// A 24-bit (or 8-bit paletted) BMP of 2 x 2: top row red, green; bottom row blue, white.
Bytes bmp(int bits, bool top_down = false)
{
    Bytes b{'B', 'M'};
    int palette = bits == 8 ? 256 * 4 : 0;
    // BMP rows are padded to a multiple of four bytes: two 24-bit pixels take 6 bytes and become
    // 8, two 8-bit indices take 2 and become 4.
    int row = bits == 8 ? 4 : 8;
    put32(b, std::uint32_t(54 + palette + 2 * row));
    put32(b, 0);
    put32(b, std::uint32_t(54 + palette));
    put32(b, 40);
    put32(b, 2);
    // A negative height marks top-down rows; -2 is written as the bytes fe ff ff ff.
    put32(b, std::uint32_t(top_down ? -2 : 2));
    put16(b, 1);
    put16(b, bits);
    for (int i = 0; i < 6; ++i) put32(b, 0);
    const std::uint8_t colours[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}}; // B, G, R
    if (bits == 8) {
        for (int i = 0; i < 256; ++i) {
            // The four colours repeat through all 256 entries, so indices 0 to 3 give the same
            // picture as the 24-bit form. The fourth byte stays 0, yet the pixels are expected
            // with alpha 255.
            const std::uint8_t* c = colours[i & 3];
            b.insert(b.end(), {c[0], c[1], c[2], 0});
        }
    }
    int rows[2][2] = {{2, 3}, {0, 1}}; // bottom-up: blue, white first
    if (top_down) std::swap(rows[0], rows[1]);
    for (auto& r : rows) {
        for (int index : r) {
            if (bits == 8)
                b.push_back(std::uint8_t(index));
            else
                b.insert(b.end(), colours[index], colours[index] + 3);
        }
        while ((b.size() - 54 - palette) % std::size_t(row)) b.push_back(0);
    }
    return b;
}

// A failed ASSERT here leaves only this helper, not the calling test; it does keep At from being
// reached with wrong dimensions.
void expect_rgbw(const DibBitmap& p)
{
    ASSERT_EQ(p.width, 2);
    ASSERT_EQ(p.height, 2);
    EXPECT_EQ(p.At(0, 0), 0xffff0000u);
    EXPECT_EQ(p.At(1, 0), 0xff00ff00u);
    EXPECT_EQ(p.At(0, 1), 0xff0000ffu);
    EXPECT_EQ(p.At(1, 1), 0xffffffffu);
}

std::unique_ptr<DibBitmap> read(const Bytes& b, bool* alpha = nullptr)
{
    return load_bitmap_from_memory(b.data(), b.size(), alpha);
}

TEST(BitmapReaders, Bmp)
{
    for (int bits : {24, 8})
        for (bool top_down : {false, true}) {
            SCOPED_TRACE(std::to_string(bits) + (top_down ? " top-down" : ""));
            auto p = read(bmp(bits, top_down));
            ASSERT_TRUE(p);
            expect_rgbw(*p);
        }
    Bytes truncated = bmp(24);
    // The last row ends in two padding bytes, so three must go before real pixel data is missing.
    truncated.resize(truncated.size() - 3);
    EXPECT_FALSE(read(truncated));
    Bytes rle = bmp(24);
    rle[30] = 1; // compressed
    EXPECT_FALSE(read(rle));
}

// A TGA of 2 x 2 in the same colours; type 2 raw or 10 run-length, 24 or 32 bits.
Bytes tga(int type, int bits, int descriptor, bool footer = false)
{
    Bytes b{0, 0, std::uint8_t(type), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(b, 2);
    put16(b, 2);
    b.push_back(std::uint8_t(bits));
    b.push_back(std::uint8_t(descriptor));
    const std::uint8_t colours[4][4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 128}, {255, 255, 255, 255}};
    int order[4] = {2, 3, 0, 1}; // bottom-up
    // Bit 0x20 of the descriptor says the top row is stored first; its low four bits give the
    // number of alpha bits.
    if (descriptor & 0x20) order[0] = 0, order[1] = 1, order[2] = 2, order[3] = 3;
    int bytes = bits / 8;
    if (type == 10) {
        // The high bit marks a run and the low seven bits hold the count less one: 0x81 repeats
        // one pixel twice, 0x01 announces two literal pixels. The second colour in the order is
        // therefore lost, so run-length pictures do not match expect_rgbw.
        b.push_back(0x81); // a run of two of the first colour ... then raw for the rest
        b.insert(b.end(), colours[order[0]], colours[order[0]] + bytes);
        b.push_back(0x01);
        b.insert(b.end(), colours[order[2]], colours[order[2]] + bytes);
        b.insert(b.end(), colours[order[3]], colours[order[3]] + bytes);
    } else {
        for (int i : order) b.insert(b.end(), colours[i], colours[i] + bytes);
    }
    if (footer) {
        // The 26-byte footer is two 32-bit offsets, zero meaning absent, then the signature. The
        // 18 copied bytes are its 17 characters and the terminating zero, which belongs to the
        // format.
        put32(b, 0);
        put32(b, 0);
        const char sig[] = "TRUEVISION-XFILE.";
        b.insert(b.end(), sig, sig + 18);
    }
    return b;
}

TEST(BitmapReaders, Tga)
{
    // Starts as the opposite of the expected answer, so the check below fails unless the loader
    // writes the flag.
    bool alpha = true;
    auto p = read(tga(2, 24, 0), &alpha);
    ASSERT_TRUE(p);
    expect_rgbw(*p);
    EXPECT_FALSE(alpha);

    p = read(tga(2, 32, 0x28, true), &alpha);
    ASSERT_TRUE(p);
    EXPECT_TRUE(alpha) << "eight alpha bits declared";
    EXPECT_EQ(p->At(0, 1), 0x800000ffu) << "32-bit pixels keep their alpha";
    EXPECT_EQ(p->At(0, 0), 0xffff0000u) << "top-down rows";

    p = read(tga(10, 24, 0));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->At(0, 1), 0xff0000ffu);
    EXPECT_EQ(p->At(1, 1), 0xff0000ffu) << "the run fills the bottom row";
    EXPECT_EQ(p->At(0, 0), 0xffff0000u);

    // Pictures that are not decoded (eight bits per pixel, colour-mapped) and unknown types are
    // refused, as is a raw picture with pixels missing at the end.
    EXPECT_FALSE(read(tga(3, 8, 0)));
    EXPECT_FALSE(read(tga(1, 8, 0)));
    EXPECT_FALSE(read(tga(7, 24, 0)));
    Bytes cut = tga(2, 24, 0);
    cut.resize(cut.size() - 1);
    EXPECT_FALSE(read(cut));
}

TEST(BitmapReaders, HeadersClaimingMoreThanTheirDataAreRefused)
{
    // 16384 x 4096 claimed by a bare header of each kind: refused before a picture is made.
    for (int type : {2, 10}) {
        Bytes b{0, 0, std::uint8_t(type), 0, 0, 0, 0, 0, 0, 0, 0, 0};
        put16(b, 16384);
        put16(b, 4096);
        b.push_back(32);
        b.push_back(0);
        EXPECT_FALSE(read(b)) << type;
        // Each 0x80 is a valid packet header for a run of one, so the data is not malformed at
        // once. It is merely too short: even at 128 pixels a packet, 5 bytes each, the picture
        // needs 2,621,440 bytes.
        b.resize(b.size() + 1000, 0x80);
        EXPECT_FALSE(read(b)) << type;
    }
    // Only a 128-byte header and a 768-byte palette, with no pixel bytes between them. The window
    // limits are inclusive, so xmax 16383 means a width of 16384.
    Bytes pcx(128 + 768, 0);
    pcx[0] = 10;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    pcx[8] = 0xff, pcx[9] = 0x3f;   // xmax 16383
    pcx[10] = 0xff, pcx[11] = 0x0f; // ymax 4095
    pcx[65] = 1;
    EXPECT_FALSE(read(pcx));
    Bytes huge = bmp(24);
    huge.resize(54);
    // Little-endian width 0x4000 and height 0x1000, that is 16384 x 4096, with the file ending
    // right after its headers.
    huge[18] = 0, huge[19] = 0x40, huge[22] = 0, huge[23] = 0x10;
    EXPECT_FALSE(read(huge));

    // Run-length data need one packet per 128 pixels: a 2 x 2 picture in one run opens.
    Bytes run{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(run, 2);
    put16(run, 2);
    run.insert(run.end(), {24, 0, 0x83, 1, 2, 3});
    auto p = read(run);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->At(1, 1), 0xff030201u);
    run.pop_back();
    EXPECT_FALSE(read(run));
}

TEST(BitmapReaders, Pcx)
{
    Bytes b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    b[8] = 2;  // xmax: width 3
    b[10] = 1; // ymax: height 2
    b[65] = 1;
    // One run of five pixels of colour 1, then colour 70 as a plain byte (0x46 has no run bits).
    b.insert(b.end(), {0xc5, 1, 70});
    Bytes palette(768, 0);
    palette[3] = 10, palette[4] = 20, palette[5] = 30;
    palette[0] = palette[1] = palette[2] = 99; // entry 0 is forced to black
    palette[70 * 3] = 200;
    b.insert(b.end(), palette.begin(), palette.end());
    game_srand(1);
    auto p = read(b);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->width, 3);
    ASSERT_EQ(p->height, 2);
    EXPECT_EQ(p->At(0, 0), 0xff0a141eu);
    EXPECT_EQ(p->At(1, 1), 0xff0a141eu);
    EXPECT_EQ(p->At(2, 1), 0xffc80000u);

    // A run longer than the picture is cut; three colour layers are not decoded.
    b[128] = 0xff;
    p = read(b);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->At(2, 1), 0xff0a141eu);
    b[65] = 3;
    EXPECT_FALSE(read(b));
    // A backwards window is no picture.
    b[65] = 1;
    // xmin 9 lies beyond xmax 2.
    b[4] = 9;
    EXPECT_FALSE(read(b));
}

TEST(BitmapReaders, PcxPaletteNoiseStaysInRange)
{
    Bytes b(128, 0);
    b[0] = 10;
    b[8] = 47; // 48 x 1: every jittered entry once
    b[65] = 1;
    // Indices 16 to 63 are all below 0xc0, so each stands for itself and needs no run packet.
    for (int i = 16; i < 64; ++i) b.push_back(std::uint8_t(i));
    Bytes palette(768, 0);
    for (int i = 16; i < 40; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = 255;
    b.insert(b.end(), palette.begin(), palette.end());
    game_srand(7);
    auto p = read(b);
    ASSERT_TRUE(p);
    int changed = 0;
    for (int x = 0; x < 48; ++x) {
        std::uint32_t v = p->At(x, 0);
        int base = x < 24 ? 255 : 0;
        for (int shift : {0, 16}) {
            int c = int(v >> shift & 0xff);
            EXPECT_GE(c, base - 3);
            // The bounds also catch wrap-around: 255 + 7 kept in eight bits would be 6, below 252,
            // and 0 - 3 would be 253, above 7.
            EXPECT_LE(c, base + 7 > 255 ? 255 : base + 7);
            changed += c != base;
        }
    }
    // Without this the test would also pass if the palette were left exactly as stored.
    EXPECT_GT(changed, 0);
}

TEST(BitmapReaders, HalveBitmap)
{
    DibBitmap b(3, 2);
    b.At(0, 0) = 0xff000000;
    b.At(1, 0) = 0xff0000ff;
    b.At(0, 1) = 0x00000003;
    b.At(1, 1) = 0xff0000ff;
    auto h = HalveBitmap(&b);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->width, 1);
    EXPECT_EQ(h->height, 1);
    // Each channel is averaged over the 2 x 2 block by itself: alpha (255 + 255 + 0 + 255) / 4
    // gives 191 = 0xbf, blue (0 + 255 + 3 + 255) / 4 gives 128 = 0x80. The odd third column has no
    // partner and is left out.
    EXPECT_EQ(h->At(0, 0), 0xbf000080u);
    EXPECT_FALSE(HalveBitmap(nullptr));
}

// A do-nothing device: the base alone.
class BaseDevice : public GfxDeviceBase {
  public:
    int Create(PlatformWindow*) override { return 1; }
    int Shutdown() override { return 0; }
    const char* GetDeviceDescription() override { return ""; }
    const char* GetLastErrorText() override { return nullptr; }
    void QueueViewportEffect(int, const Matrix&, ExplosionEmitter*) override {}
    void Clear(int) override {}
};

TEST(DeviceBase, ArchivesAndDefaults)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // The length is passed explicitly because the picture contains zero bytes. It comes from a
    // second bmp call, which builds identical data.
    dir.write("four/only4.bmp", std::string(reinterpret_cast<const char*>(bmp(24).data()), bmp(24).size()));
    dir.write("two/pic.bmp", std::string(reinterpret_cast<const char*>(bmp(8).data()), bmp(8).size()));
    dir.write("two/junk.tga", "not a picture at all");
    resource_setup_parse("[RESOURCE]\narchive=RESLIB4\ndirectory=four\\\ninclude=*.*\n"
                         "archive=RESLIB2\ndirectory=two\\\ninclude=*.*\n",
                         dir.path().string());
    // A handle opened outside any device, used at the end to see that the last device closes even
    // sets it was not asked to open.
    int other = resource_open("RESLIB2.RES");
    ASSERT_GT(other, 0);
    {
        BaseDevice first;
        EXPECT_GT(archive_main, 0);
        EXPECT_GT(archive_fallback, 0);
        EXPECT_EQ(gfx_device_base_count, 1);
        EXPECT_FALSE(first.full_screen);
        EXPECT_EQ(first.display_width, 640);
        EXPECT_EQ(first.display_bits, 16);
        EXPECT_EQ(first.default_texture_format, 23);
        EXPECT_EQ(first.GetTextureFormat(0), 22);
        EXPECT_EQ(first.GetLightIdByIndex(0), -1);
        EXPECT_FALSE(first.IsDirect3D());
        int main_set = archive_main;
        {
            BaseDevice second;
            EXPECT_EQ(archive_main, main_set) << "a second device opens nothing";
        }
        EXPECT_TRUE(resource_find(archive_main, "only4.bmp")) << "and closes nothing";

        int w = 0, h = 0;
        bool alpha = true;
        // The directory part is dropped and case ignored: this must reach pic.bmp, which exists
        // only in the second archive's directory.
        auto p = LoadBitmapFromArchive("C:\\x\\y\\PIC.BMP", &w, &h, &alpha);
        ASSERT_TRUE(p) << "found through the fallback set by its base name";
        EXPECT_EQ(w, 2);
        EXPECT_FALSE(alpha);
        EXPECT_TRUE(LoadBitmapFromArchive("only4.bmp", &w, &h, &alpha));
        // This entry exists but cannot be decoded, while the next name is in neither set; both
        // give null.
        EXPECT_FALSE(LoadBitmapFromArchive("junk.tga", &w, &h, &alpha));
        EXPECT_FALSE(LoadBitmapFromArchive("missing.bmp", &w, &h, &alpha));
    }
    EXPECT_EQ(gfx_device_base_count, 0);
    EXPECT_FALSE(resource_find(other, "pic.bmp")) << "the last device closes every set";
    // The definitions outlive the test and would otherwise be seen by later tests in the same
    // process.
    resource_definitions.clear();
}

} // namespace
