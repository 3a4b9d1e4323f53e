// The bitmap list: loading by name from the resource sets, icon sheets, ageing and freeing.
#include "game/game_main.h"
#include "core/resource_set.h"
#include "dynamics/wreck_textures.h"
#include "gfx/bitmap_readers.h"
#include "gfx/bitmaps.h"
#include "platform/image/bmp_codec.h"
#include "platform/image/tga_codec.h"
#include "terrain/planets.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Small pictures go into three folders, each opened as a resource set, and the tests then drive
// the global bitmap list through loads, clock steps and frees. A picture's first colour byte
// counts up from its seed, so a value read back identifies the pixel: the 2 x 2 picture with seed
// 10 has 10 at the start of row 0 and 12 at the start of row 1. The list, the clock and the set
// handles are shared by the whole process, so each test starts with the clock at 0 and ends by
// freeing the bitmaps and closing the sets.
std::string picture(bool tga, int w, int h, std::uint8_t seed)
{
    std::vector<std::uint8_t> bgra;
    for (int i = 0; i < w * h; ++i) bgra.insert(bgra.end(), {std::uint8_t(seed + i), 0x40, 0x80, 0xff});
    auto bytes =
        tga ? tga_encode(bgra.data(), w, h, TgaWriteOptions{true, true, false}) : bmp_encode(bgra.data(), w, h);
    return std::string(bytes.begin(), bytes.end());
}

// Three directory sets in the roles of "RESLIB3.RES", the language set and "RESLIB2.RES".
class Bitmaps : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dir.write("r3/icons0.tga", picture(true, 8, 4, 1));
        // The two shared.tga files differ in size, so the loaded width, 2 or 3, shows which set
        // answered.
        dir.write("r3/shared.tga", picture(true, 2, 2, 10));
        dir.write("lang/shared.tga", picture(true, 3, 3, 20));
        dir.write("lang/panel.bmp", picture(false, 3, 2, 30));
        dir.write("r2/late.tga", picture(true, 5, 1, 40));
        // Two bytes are fewer than the 18 of a TGA header, so this file is found but cannot be
        // decoded.
        dir.write("r2/broken.tga", "xx");
        resource_setup_parse("[RESOURCE]\narchive=R3.RES\ndirectory=r3\\\ninclude=*.*\n"
                             "archive=LANG.RES\ndirectory=lang\\\ninclude=*.*\n"
                             "archive=R2.RES\ndirectory=r2\\\ninclude=*.*\n",
                             dir.path().string());
        resource_handles[2] = resource_open("R3.RES");
        resource_main = resource_open("LANG.RES");
        resource_handles[1] = resource_open("R2.RES");
        bitmap_reset_clock();
    }
    void TearDown() override
    {
        // A bitmap left in the list would be counted by the next test, and would answer a load of
        // its name without reading that test's files.
        bitmap_free_all();
        resource_close_all();
        resource_definitions.clear();
        resource_handles[1] = resource_handles[2] = resource_main = 0;
    }
    static int count()
    {
        int n = 0;
        for (Bitmap* b = bitmap_list; b; b = b->next) ++n;
        return n;
    }
    // As a member it is destroyed after TearDown, so the folders still exist while the sets are
    // closed.
    TempDir dir;
};

TEST_F(Bitmaps, LoadsFromTheSetsInOrderAndSharesByName)
{
    Bitmap* shared = bitmap_load("Shared.TGA", kBitmapKindTga, kBitmapFormat8888, 1);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->width, 2) << "the RESLIB3 set comes first";
    // The low bit follows the last argument of the load; an icon sheet, which does not age, has
    // 0x12.
    EXPECT_EQ(shared->flags, 0x13);
    EXPECT_EQ(shared->PixelSize(), 4);
    EXPECT_EQ(shared->rows[0][0], 10) << "row 0 is the top row";
    EXPECT_EQ(shared->rows[1][0], 12);
    EXPECT_EQ(bitmap_load("late.tga", kBitmapKindTga, kBitmapFormat1555, 0)->flags, 0x06);
    Bitmap* panel = bitmap_load("panel.bmp", kBitmapKindBmp, kBitmapFormat565, 0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->flags, 0x0a);
    EXPECT_EQ(panel->height, 2);

    // Loading again answers the same record whatever kind and format are asked, and only stamps it.
    bitmap_age(5000, 0);
    EXPECT_EQ(bitmap_load("SHARED.tga", kBitmapKindBmp, 0, 0), shared);
    EXPECT_EQ(shared->last_use, 5000);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(bitmap_list, panel) << "newest first";

    // Failures link nothing.
    EXPECT_EQ(bitmap_load("missing.tga", kBitmapKindTga, kBitmapFormat8888, 0), nullptr);
    EXPECT_EQ(bitmap_load("broken.tga", kBitmapKindTga, kBitmapFormat8888, 0), nullptr);
    EXPECT_EQ(bitmap_load("late.tga2", 7, kBitmapFormat8888, 0), nullptr);
    EXPECT_EQ(bitmap_load("panel2.bmp", kBitmapKindBmp, 444, 0), nullptr);
    EXPECT_EQ(bitmap_load("other.tga", kBitmapKindTga, kBitmapFormat565, 0), nullptr);
    EXPECT_EQ(bitmap_load("tex.dds", kBitmapKindTexture, 0, 0), nullptr) << "no device";
    EXPECT_EQ(count(), 3);
}

TEST_F(Bitmaps, AgeingFreesUnusedAgableBitmapsAfterThirtySeconds)
{
    Bitmap* kept = bitmap_load("shared.tga", kBitmapKindTga, kBitmapFormat8888, 0);
    Bitmap* touched = bitmap_load("late.tga", kBitmapKindTga, kBitmapFormat8888, 1);
    bitmap_age(1000, 0);
    Bitmap* aged = bitmap_load("panel.bmp", kBitmapKindBmp, kBitmapFormat8888, 1); // last use 1000
    int frames = 0;
    // The clock starts at 1000 and gains 16 a pass. After 1875 passes it is exactly 31000, which
    // is not yet past the limit, so the bitmap goes in pass 1876 at 31016.
    while (bitmap_list && count() == 3) {
        bitmap_age(16, 0);
        bitmap_touch(touched);
        ++frames;
        ASSERT_LT(frames, 5000);
    }
    // Freed by the first age after the clock passes 1000 + 30000.
    EXPECT_GT(bitmap_clock, 31000);
    EXPECT_LE(bitmap_clock - 16, 31000);
    EXPECT_EQ(count(), 2);
    for (Bitmap* b = bitmap_list; b; b = b->next) EXPECT_NE(b, aged);
    EXPECT_EQ(bitmap_list, touched);
    EXPECT_EQ(bitmap_list->next, kept) << "the others keep their order";

    // (0, all) frees every agable bitmap and no other.
    bitmap_age(0, 1);
    // The touched bitmap goes too, although the loop stamped it in its last pass: with the second
    // argument set, recent use does not protect it.
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(bitmap_list, kept);
}

TEST_F(Bitmaps, ClockOverflowFreesEveryAgableBitmapAndRestarts)
{
    bitmap_load("late.tga", kBitmapKindTga, kBitmapFormat8888, 1);
    bitmap_load("shared.tga", kBitmapKindTga, kBitmapFormat8888, 0);
    // 0x7fffff00 + 0x200 is 0x80000100, past 0x7fffffff, the largest signed 32-bit value.
    bitmap_clock = 0x7fffff00;
    bitmap_age(0x200, 0);
    EXPECT_EQ(bitmap_clock, 0);
    EXPECT_EQ(count(), 1);
}

TEST_F(Bitmaps, IconSheetsAndFreeingClearEverySlot)
{
    Bitmap* icons = icons_bitmap(0);
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons_bitmap(0), icons);
    EXPECT_EQ(icons->width, 8);
    EXPECT_EQ(icons->flags, 0x12) << "not agable";
    EXPECT_EQ(icons_bitmap(4), nullptr);
    EXPECT_EQ(icons_bitmap(1), nullptr) << "no such sheet";

    // The same bitmap is put into three more slots by hand, so one free has to clear four holders.
    // Any slot it missed would keep a pointer to a freed record.
    planet_texture_slots[2] = icons;
    flat_planet_bitmap = icons;
    damage_texture_slots[3] = icons;
    bitmap_free(icons);
    EXPECT_EQ(icon_bitmaps[0], nullptr);
    EXPECT_EQ(planet_texture_slots[2], nullptr);
    EXPECT_EQ(flat_planet_bitmap, nullptr);
    EXPECT_EQ(damage_texture_slots[3], nullptr);
    EXPECT_EQ(count(), 0);
    Bitmap* again = icons_bitmap(0);
    ASSERT_NE(again, nullptr) << "loaded again on the next use";

    // A bitmap made alone is not listed; freeing it leaves the list alone.
    Bitmap* alone = bitmap_alloc(3, 2, "FLAT", 0x10, false);
    // Three pixels of four bytes make a row step of 12.
    EXPECT_EQ(alone->rows[1] - alone->rows[0], 12);
    EXPECT_EQ(alone->texture_id, -1);
    EXPECT_EQ(alone->tiles_across, 1);
    bitmap_free(alone);
    EXPECT_EQ(count(), 1);
    // A width of 0 still gives a record, only without pixels, and it has to be freed like any
    // other.
    Bitmap* empty = bitmap_alloc(0, 1, "T", 0x40, true);
    EXPECT_TRUE(empty->pixels.empty());
    bitmap_free(empty);
}

} // namespace
