// The lens flares: the chain's intensity, wash, places and colours for a sun in view, and the objects
// that hide the sun.
#include "gfx/gfx_test_device.h"
#include "dynamics/geometry_fixture.h"

#include "core/display_state.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "effects/lens_flares.h"
#include "effects/scenery.h"
#include "gfx/bitmaps.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "hud/screen_batchers.h"
#include "hud/view_state.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Finds a sprite by its index in the flare table, which is not its place in the vector, since
// entries without a sprite are left out. Returns null if the entry is absent; the pointer is good
// only as long as the layout lives.
const LensFlareSprite* sprite_of(const LensFlareLayout& layout, int index)
{
    for (const LensFlareSprite& s : layout.sprites)
        if (s.index == index) return &s;
    return nullptr;
}

// The distance d is in pixels: the view direction is scaled by 320 / z, so {38, 0, 320} lies 38
// pixels off the centre. The intensity is 20480 / (d + 10), rounded down: 20480 / 48 = 426 and
// 20480 / 640 = 32. The exact centre has its own value of 128, where the formula would give 2048.
TEST(LensFlares, IntensityAndWashFallWithTheSunsDistanceFromTheCentre)
{
    struct Case {
        const char* what;
        Vector3d sun;
        int wash;
        int sprites;
        int alpha_k0; // the alpha of the first entry (bias 0): the intensity, as drawn
    } cases[] = {
        {"at the centre", {0, 0, 1}, 255, 14, 128},
        {"38 pixels off: still washed", {38, 0, 320}, 33, 14, 426},
        {"39 pixels off: no wash", {0, 39, 320}, 0, 14, 417},
        {"54 pixels off", {54, 0, 320}, 0, 14, 255},
        {"630 pixels off", {-630, 0, 320}, 0, 14, 32},
        {"an intensity of 2 is drawn as 3", {8000, 0, 320}, 0, 14, 3},
        {"so far off that no flare is left", {30000, 0, 320}, 0, 0, 0},
        {"behind the eye", {0, 0, -1}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const LensFlareLayout layout = lens_flare_layout(c.sun, 320, 320, 240);
        EXPECT_EQ(layout.wash, c.wash) << c.what;
        EXPECT_EQ(int(layout.sprites.size()), c.sprites) << c.what;
        // Without sprites sprite_of returns null, which must not be dereferenced.
        if (c.sprites) {
            // The table keeps the uncapped intensity where it is known to matter, while the drawn
            // alpha stops at 255, so 426 and 417 both appear as 255.
            EXPECT_EQ(sprite_of(layout, 0)->alpha, std::min(c.alpha_k0, 255)) << c.what;
        }
    }
}

TEST(LensFlares, TheChainLiesOnTheLineThroughTheCentreInTheTablesColours)
{
    // The sun 120 pixels right of and 60 above the centre.
    const LensFlareLayout layout = lens_flare_layout(Vector3d(120, 60, 320), 320, 320, 240);
    ASSERT_EQ(layout.sprites.size(), 14u);
    const LensFlareSprite* on_sun = sprite_of(layout, 6);
    ASSERT_NE(on_sun, nullptr);
    // The offset is added to the centre (320, 240) with y turned over, because screen y grows
    // downward: 320 + 120 and 240 - 60.
    EXPECT_EQ(on_sun->x, 440);
    EXPECT_EQ(on_sun->y, 180);
    // d = 134: intensity 20480 / 144 = 142, less the entry's bias of 128.
    EXPECT_EQ(on_sun->alpha, 14);
    const LensFlareSprite* far = sprite_of(layout, 31);
    ASSERT_NE(far, nullptr);
    // A negative step lies across the centre from the sun. Twelve steps span the sun's offset, so
    // -13 gives 120 * 13 / 12 = 130 to the left and 60 * 13 / 12 = 65 below.
    EXPECT_EQ(far->step, -13);
    EXPECT_EQ(far->x, 320 - 130);
    EXPECT_EQ(far->y, 240 + 65);
    EXPECT_TRUE(far->large);
    EXPECT_EQ(far->half, 160);

    // At the centre: intensity 128, lifted toward white by half of it.
    const LensFlareLayout centred = lens_flare_layout(Vector3d(0, 0, 1), 320, 320, 240);
    // The top byte is the alpha: 0x80 is the centre's intensity of 128 with a bias of 0, while
    // entry 31 below gets 0x82, or 130, through its own bias.
    EXPECT_EQ(sprite_of(centred, 0)->colour, 0x8020205Fu);
    EXPECT_EQ(sprite_of(centred, 31)->colour, 0x82212160u);
    EXPECT_FALSE(sprite_of(centred, 0)->large);
    EXPECT_EQ(sprite_of(centred, 0)->half, 16);
    // Entries without a sprite draw nothing.
    EXPECT_EQ(sprite_of(centred, 2), nullptr);
}

// Sets up the globals that the flares read, with the eye at x = 500 and the sun along +x. TearDown
// must put each of them back, as they outlive the test.
class LensFlareOcclusion : public GfxDeviceTest {
  protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        screen_width = 640;
        screen_height = 480;
        make(640, 480);
        // A plain pointer to the device owned by the fixture, so TearDown clears it before the
        // base class takes the device down.
        gfx_device = device.get();
        screen_batches_reset();
        // Puts the two flare bitmaps on the global list by hand, so the test needs no picture
        // files; provided remembers them for TearDown to free.
        for (const char* name : {"flare3.bmp", "flare4.bmp"}) {
            Bitmap* b = bitmap_alloc(16, 16, name, kBitmap1555 | kBitmapFromFile, false);
            b->next = bitmap_list;
            bitmap_list = b;
            provided.push_back(b);
        }
        // The world direction serves the test for hiding objects and the view direction places the
        // flares. They are set separately here, so a test that changes one has to keep the other
        // in step.
        sun_direction = Vector3d(1, 0, 0);
        sun_view_direction = Vector3d(0, 0, 1);
        sun_visible = 1;
        view_origin = Vector3d(500, 0, 0);
        view_mode = 0;
    }
    void TearDown() override
    {
        for (Bitmap* b : provided) bitmap_free(b);
        // The list may still point at an object local to the test body, which is already destroyed
        // when TearDown runs.
        region.objects = nullptr;
        player_object = nullptr;
        sun_direction = Vector3d(0.0, 0.0, -1.0);
        sun_view_direction = Vector3d();
        sun_visible = 0;
        view_origin = Vector3d();
        view_mode = -1;
        g2d_end_flat();
        g2d_free();
        screen_batches_reset();
        gfx_device = nullptr;
        screen_width = screen_height = 0;
        GfxDeviceTest::TearDown();
    }
    // The textured quads drawn by one call of the flares.
    std::size_t Drawn()
    {
        // Clearing the log first makes the count cover this call alone, so Drawn can be called
        // repeatedly in one test.
        rec().ClearLog();
        draw_lens_flares(&region);
        screen_batches_reset();
        return lines("DrawPrimitiveUP").size();
    }

    std::vector<Bitmap*> provided;
    Region region;
};

TEST_F(LensFlareOcclusion, AModelBetweenTheEyeAndTheSunHidesFlaresAndWash)
{
    ModelGroup box(mesh_node(cube_mesh(10.0f)));
    DynamicObject rock;
    rock.group = box.group();
    // The eye is at x = 500, so the cube sits 1000 units in front of it, right on the line.
    rock.position = Vector3d(1500, 0, 0); // on the line from the eye toward the sun
    region.objects = &rock;
    EXPECT_TRUE(sun_hidden_by_object(&region));
    EXPECT_EQ(Drawn(), 0u);

    rock.position = Vector3d(1500, 300, 0); // beside the line
    EXPECT_FALSE(sun_hidden_by_object(&region));
    EXPECT_GT(Drawn(), 0u);

    rock.position = Vector3d(-1500, 0, 0); // behind the eye
    EXPECT_FALSE(sun_hidden_by_object(&region));
    // The group belongs to box, so the object lets go of it before it is destroyed.
    rock.group = nullptr;
}

// The same craft stays on the line to the sun in every case and only view_mode changes. It counts
// as the player's own because player_object points at it.
TEST_F(LensFlareOcclusion, ThePlayersOwnCraftHidesTheSunOnlyInTheChaseAndFleetViews)
{
    ModelGroup box(mesh_node(cube_mesh(10.0f)));
    ShipRecord& own = fleet_records[1];
    own.group = box.group();
    own.position = Vector3d(1500, 0, 0);
    own.next = nullptr;
    region.objects = &own;
    player_object = &own;
    struct Case {
        int mode;
        bool hidden;
    } cases[] = {{0, false}, {6, false}, {VIEW_EXTERNAL, true}, {VIEW_FLEET_COMMAND, true}};
    for (const Case& c : cases) {
        view_mode = c.mode;
        EXPECT_EQ(sun_hidden_by_object(&region), c.hidden) << "view " << c.mode;
    }
    // The record is a global that outlives this test, while its group belongs to the local box;
    // leaving it set would give later tests a dangling pointer.
    own.group = nullptr;
    own.position = Vector3d();
}

TEST_F(LensFlareOcclusion, NothingIsDrawnWhileTheSunIsOffScreen)
{
    sun_visible = 0;
    EXPECT_EQ(Drawn(), 0u);
    // Turning the sun back on shows that the zero above came from the flag and not from a scene
    // that draws nothing anyway.
    sun_visible = 1;
    EXPECT_GT(Drawn(), 0u);
}

} // namespace
