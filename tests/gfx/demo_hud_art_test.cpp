// The HUD pictures that the data builder makes load as bitmaps.
#include "game/game_main.h"
#include "core/resource_set.h"
#include "gfx/bitmap_readers.h"
#include "gfx/bitmaps.h"
#include "tools/content/build_textures.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The data builder stages its textures in a temporary folder, the staged pictures are opened as
// one resource set, and the bitmap loader then reads them by name. Single pixels are picked out of
// the loaded rows as whole 32-bit or 16-bit values, so that alpha can be tested at chosen places.
// The set and the bitmap list outlive the test, which therefore clears them itself at the end.
std::uint32_t pixel32(const Bitmap* b, int x, int y)
{
    std::uint32_t p;
    std::memcpy(&p, b->rows[std::size_t(y)] + 4 * x, 4);
    return p;
}

// The low byte comes first: bytes 0x00 0x80 give 0x8000, which in a 1555 pixel is the alpha bit
// alone.
unsigned pixel16(const Bitmap* b, int x, int y)
{
    const std::uint8_t* p = b->rows[std::size_t(y)] + 2 * x;
    return unsigned(p[0] | p[1] << 8);
}

TEST(DemoHudArt, IconSheetsSightRoseAndMasksLoad)
{
    TempDir dir;
    ASSERT_TRUE(build_textures(fs::path(ORVAX_SOURCE_DIR) / "content", dir / "stage"));
    // The staged folder is named like an archive; its files go into a plain folder for the set.
    fs::create_directories(dir / "art");
    for (const auto& e : fs::directory_iterator(dir / "stage/data/reslib3.zip"))
        fs::copy_file(e.path(), dir / "art" / e.path().filename());
    resource_setup_parse("[RESOURCE]\narchive=RESLIB3.RES\ndirectory=art\\\ninclude=*.*\n", dir.path().string());
    // This handle's set is the one the loader searches first.
    resource_handles[2] = resource_open("RESLIB3.RES");
    ASSERT_GT(resource_handles[2], 0);

    for (int n = 0; n < 4; ++n) {
        Bitmap* icons = icons_bitmap(n);
        ASSERT_NE(icons, nullptr) << n;
        EXPECT_EQ(icons->width, 256);
        EXPECT_EQ(pixel32(icons, 16, 16) >> 24, 0xffu) << "the first frame's disc";
        EXPECT_EQ(pixel32(icons, 1, 1), 0u) << "transparent around it";
    }
    for (const char* name : {"hud256.bmp", "hud128.bmp", "caret.bmp", "mapmask.bmp"}) {
        Bitmap* b = bitmap_load(name, kBitmapKindBmp, kBitmapFormat1555, 0);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(pixel16(b, 0, 0), 0u) << name << ": black corners are transparent";
    }
    // The name is already listed from the loop above, so this answers the same record.
    Bitmap* rose = bitmap_load("hud128.bmp", kBitmapKindBmp, kBitmapFormat1555, 0);
    bool ring = false;
    // Only columns 0 to 63 of the row are read, and one opaque pixel among them is enough.
    for (int x = 0; x < 64; ++x) ring |= (pixel16(rose, x, 63) & 0x8000) != 0;
    EXPECT_TRUE(ring) << "the ring crosses the middle row";
    for (const char* name : {"mask01.tga", "mask03.tga", "mask04.tga"}) {
        Bitmap* m = bitmap_load(name, kBitmapKindTga, kBitmapFormat8888, 0);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(pixel32(m, 127, 127) >> 24, 0u) << name << ": clear at the centre of the view";
        EXPECT_EQ(pixel32(m, 0, 0) >> 24, 0xffu) << name << ": opaque at the corner";
    }
    bitmap_free_all();
    resource_close_all();
    resource_definitions.clear();
    resource_handles[2] = 0;
}

} // namespace
