// The sky cube: the ambient-colour table of "skybox.ini", when the cube is kept and when it is built
// again, and the state the drawing leaves.
#include "gfx/gfx_test_device.h"

#include "core/display_state.h"
#include "core/game_config.h"
#include "core/transform.h"
#include "data/connect.h"
#include "effects/scenery.h"
#include "effects/skybox.h"
#include "gfx/sky_cube.h"
#include "hud/g2d.h"
#include "hud/scene_draw.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A name the table lacks gives SKYBOX_DEFAULT_AMBIENT, so the cases whose line must be rejected
// expect that colour. A bad line must not spoil the one after it: "j 1 2" runs out of fields, yet
// "k 4 4 4" below it still reads as 0x040404.
TEST(SkyboxTable, ParseReadsEachLineWithinTheData)
{
    // The two lengths sit on either side of the limit: a name of 255 characters is stored, one of
    // 256 makes its line count for nothing.
    const std::string long_name(256, 'n');
    const std::string longest_name(255, 'm');
    struct Case {
        const char* what;
        std::string text;
        // Size 7 of "d 7 8 91" stops after the 9, so blue is 9 and not 91; reading past the given
        // size would show as 0x5B in the low byte.
        std::size_t size; // 0: the whole text
        std::string name;
        // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: "255 0 16" becomes 0xFF0010.
        std::uint32_t colour;
    } cases[] = {
        {"a plain line", "demosky 16 32 64\n", 0, "demosky", 0x102040},
        {"the second line", "a 1 2 3\nb 255 0 16\n", 0, "b", 0xFF0010},
        {"a last line without a line feed", "c 4 5 6", 0, "c", 0x040506},
        {"the data ends inside a number", "d 7 8 91", 7, "d", 0x070809},
        {"a line ending in CR LF", "e 1 1 1\r\nf 2 2 2\r\n", 0, "f", 0x020202},
        {"a name given twice keeps its last colour", "g 1 1 1\ng 9 9 9\n", 0, "g", 0x090909},
        {"names keep their case", "H 1 2 3\n", 0, "h", SKYBOX_DEFAULT_AMBIENT},
        {"a line missing its blue", "i 1 2\n", 0, "i", SKYBOX_DEFAULT_AMBIENT},
        {"a field missing before the next line", "j 1 2\n3\nk 4 4 4\n", 0, "k", 0x040404},
        {"a field that is no number", "l 1 x 3\n", 0, "l", SKYBOX_DEFAULT_AMBIENT},
        {"blank lines between", "\n\n  \nm 3 2 1\n\n", 0, "m", 0x030201},
        {"a name of 256 characters", long_name + " 1 2 3\n", 0, long_name, SKYBOX_DEFAULT_AMBIENT},
        {"a name of 255 characters", longest_name + " 1 2 3\n", 0, longest_name, 0x010203},
    };
    for (const Case& c : cases) {
        // A fresh table for each case, so that no name left by an earlier text can answer the
        // lookup.
        SkyboxTable table;
        table.Parse(c.text.data(), c.size ? c.size : c.text.size());
        EXPECT_EQ(table.Lookup(c.name), c.colour) << c.what;
    }
    SkyboxTable table;
    // Neither call may add an entry: the first claims ten bytes behind a null pointer, the second
    // passes a real line with a size of zero.
    table.Parse(nullptr, 10);
    table.Parse("x 1 2 3\n", 0);
    EXPECT_EQ(table.container_size(), 0u);
}

class Skybox : public GfxDeviceTest {
  protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        screen_width = 640;
        screen_height = 480;
        make(640, 480);
        // Only borrowed from the fixture, so TearDown sets it back to null before the base class
        // takes its turn.
        gfx_device = device.get();
        game_config.SetSettings(game_settings, game_setting_count);
        game_config.SetString("SpaceBackground", "32");
        skybox_table.Clear();
        // 17 is the length of the line with its line feed. "velansky" is left out on purpose, so
        // that other_key gets the default colour.
        skybox_table.Parse("demosky 10 20 30\n", 17);
        Name(first, "Tarsis", "skies\\demosky");
        // The path differs from the first region's while the key differs only in case, which shows
        // that the key alone decides whether the cube is kept.
        Name(same_key, "TARSIS", "other");
        Name(other_key, "Velan", "velansky");
    }
    void TearDown() override
    {
        // The cube and the 2D layer are let go while gfx_device still points to the device that
        // their objects belong to.
        skybox_release();
        skybox_table.Clear();
        game_config.SetString("SpaceBackground", "32");
        g2d_end_flat();
        g2d_free();
        gfx_device = nullptr;
        screen_width = screen_height = 0;
        GfxDeviceTest::TearDown();
    }
    static void Name(Region& region, const char* key, const char* path)
    {
        region.system_name = key;
        region.third_name = path;
    }
    // Draws the sky of the region and marks the cube, so that a kept cube shows the mark.
    bool Kept(Region& region)
    {
        draw_skybox(Transform(), &region);
        EXPECT_NE(skybox_cube, nullptr);
        // EXPECT_NE does not end the function, so this return keeps a missing cube from being
        // dereferenced below.
        if (!skybox_cube) return false;
        // A newly built cube holds its own colour, not the mark 0x123456, so finding the mark
        // means that the previous call's cube is still there.
        const bool kept = skybox_cube->colour == 0x123456u;
        skybox_cube->colour = 0x123456u;
        return kept;
    }

    Region first, same_key, other_key;
};

// The order of the calls matters, as each answer depends on the cube that the call before it left.
// The last two rebuilds use an unchanged key, so only the release before them can be the cause.
TEST_F(Skybox, TheCubeIsKeptForTheSameBackdropKeyAndBuiltAgainOtherwise)
{
    EXPECT_FALSE(Kept(first));
    EXPECT_TRUE(Kept(first));
    EXPECT_TRUE(Kept(same_key)) << "a backdrop key differing only in case keeps the first region's faces";
    EXPECT_FALSE(Kept(other_key));
    g2d_free();
    EXPECT_EQ(skybox_cube, nullptr);
    EXPECT_FALSE(Kept(other_key)) << "after the 2D layer let its device objects go";
    skybox_release();
    EXPECT_FALSE(Kept(other_key)) << "after a planet surface";
}

TEST_F(Skybox, TheDrawingSetsTheAmbientColourAndItsOwnViewport)
{
    draw_skybox(Transform(), &first);
    // Looked up by the last part of the path; a name missing from the table gives grey.
    EXPECT_EQ(skybox_ambient, 0x0A141Eu);
    // 10, 20, 30 from the table are 0x0A, 0x14, 0x1E; the device state must carry the same value
    // as skybox_ambient.
    EXPECT_EQ(device->GetState(kStateAmbient), 0x0A141E);
    EXPECT_EQ(device->GetState(kStateZEnable), 0);
    EXPECT_EQ(device->GetState(kStateZWrite), 0);
    EXPECT_EQ(device->current_viewport, 3);
    const Viewport& v = device->viewports[3];
    EXPECT_EQ(v.near_distance, 1.0f);
    EXPECT_EQ(v.far_distance, 10000.0f);
    EXPECT_EQ(v.width, 640);
    EXPECT_EQ(v.height, 480);
    EXPECT_EQ(v.orthographic, 0);
    draw_skybox(Transform(), &other_key);
    EXPECT_EQ(skybox_ambient, SKYBOX_DEFAULT_AMBIENT);
}

TEST_F(Skybox, AnUnknownBackgroundSettingClearsTheScreenAndLoadsNoFace)
{
    // Set before the first draw, because the setting takes effect when the cube is built; TearDown
    // puts "32" back.
    game_config.SetString("SpaceBackground", "none");
    rec().ClearLog();
    draw_skybox(Transform(), &first);
    ASSERT_NE(skybox_cube, nullptr);
    for (const TiledImage& face : skybox_cube->faces) EXPECT_EQ(face.tile_count(), 0);
    EXPECT_EQ(lines("Clear").size(), 1u);
    // The cube stays: later frames clear nothing more and the ambient colour is the one kept.
    rec().ClearLog();
    // Same region, so the cube without faces is kept and the Clear that came with building it is
    // not repeated.
    draw_skybox(Transform(), &first);
    EXPECT_TRUE(lines("Clear").empty());
}

} // namespace
