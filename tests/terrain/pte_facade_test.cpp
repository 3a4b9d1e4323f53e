// The game's ground queries, local time and per-frame view step against a planet of the one engine.
#include "terrain/terrain_fixture.h"

#include "core/frame_state.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "gfx/gfx_test_device.h"
#include "hud/camera.h"
#include "support/test_planet.h"
#include "terrain/planets.h"
#include "terrain/pte_facade.h"
#include "terrain/terrain_height.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A current planet of size 4 whose cell grid and viewer the test sets directly.
class GroundQueries : public ::testing::Test {
  protected:
    void SetUp() override
    {
        engine().terrain_cells.assign(256 * 256, TerrainCell{});
        engine().viewer_origin_x = engine().viewer_origin_z = 409600.0; // the map's centre
        engine().viewer_local_x = engine().viewer_local_z = 0.0f;
        engine().viewer_zone_cell_x = engine().viewer_zone_cell_z = 0; // a drawing test may have moved them
    }
    void TearDown() override
    {
        engine().terrain_cells.clear();
        engine().viewer_origin_x = engine().viewer_origin_z = 0.0;
        engine().current_planet_type = nullptr;
        terrain_fine_heights = nullptr;
        hud_blink = 0;
    }
    TerrainEngine& engine() { return planet_.engine; }
    void Cells(float (*height)(int i, int j))
    {
        for (int i = 0; i < 256; ++i)
            for (int j = 0; j < 256; ++j) engine().CellAt(i, j).height = height(i, j);
    }
    // The world point of a terrain point: world x = H - z_t, world y = x_t - H.
    static double WorldX(double z_t) { return 409600.0 - z_t; }
    static double WorldY(double x_t) { return x_t - 409600.0; }

    TestPlanet planet_{"Tarsis", 4};
};

TEST_F(GroundQueries, HeightAndNormalOfTheCellGrid)
{
    Cells([](int, int) { return 50.0f; });
    EXPECT_FLOAT_EQ(terrain_height(WorldX(409600.0 + 300.0), WorldY(409600.0 + 500.0)), 50.0f);
    EXPECT_TRUE(terrain_height_valid);
    EXPECT_EQ(terrain_fine_grid, 0);
    EXPECT_NEAR(surface_normal.z, 1.0, 1e-6);

    // Rising by 800 per cell along terrain x, which is world y.
    Cells([](int i, int) { return 800.0f * static_cast<float>(i); });
    EXPECT_NEAR(terrain_height(WorldX(409600.0 + 100.0), WorldY(409600.0 + 1200.0)), 1200.0f, 1e-3f);
    EXPECT_NEAR(surface_normal.x, 0.0, 1e-9);
    EXPECT_NEAR(surface_normal.y, -std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(surface_normal.z, std::sqrt(0.5), 1e-6);
}

TEST_F(GroundQueries, ThePreviousZoneReadsColumn255)
{
    Cells([](int i, int) { return i == 255 ? 1000.0f : 0.0f; });
    // Zone-local x one unit below 0: column 255 with a fraction of 799/800.
    EXPECT_NEAR(terrain_height(WorldX(409600.0), WorldY(409600.0 - 1.0)), 1.25f, 1e-3f);
    EXPECT_TRUE(terrain_height_valid);
}

TEST_F(GroundQueries, GroundEndsAtTheEdgeOfTheViewersReach)
{
    Cells([](int, int) { return 7.0f; });
    struct Case {
        double dx, dz;
        bool valid;
    };
    const Case cases[] = {{102400.0, 0.0, true}, {102400.5, 0.0, false}, {0.0, -102400.0, true}, {0.0, -102400.5, false}};
    for (const Case& c : cases) {
        const float h = terrain_height(WorldX(409600.0 + c.dz), WorldY(409600.0 + c.dx));
        EXPECT_EQ(terrain_height_valid, c.valid) << c.dx << " " << c.dz;
        EXPECT_FLOAT_EQ(h, c.valid ? 7.0f : 0.0f) << c.dx << " " << c.dz;
        if (!c.valid) {
            EXPECT_NEAR(surface_normal.z, 1.0, 1e-6);
        }
    }
    // A gas giant has no ground anywhere.
    PlanetType gas;
    gas.gaseous = 1;
    engine().current_planet_type = &gas;
    EXPECT_EQ(terrain_height(WorldX(409600.0), WorldY(409600.0)), 0.0f);
    EXPECT_FALSE(terrain_height_valid);
    EXPECT_TRUE(terrain_planet_gaseous());
}

TEST_F(GroundQueries, TheFineGridAnswersFirstWhereItLies)
{
    Cells([](int, int) { return 7.0f; });
    std::vector<float> fine(96 * 96, 30.0f);
    terrain_fine_heights = fine.data();
    EXPECT_FLOAT_EQ(terrain_height(WorldX(409600.0 + 100.0), WorldY(409600.0 + 100.0)), 30.0f);
    EXPECT_EQ(terrain_fine_grid, 1);
    EXPECT_TRUE(terrain_loaded_at(WorldX(409600.0 + 100.0), WorldY(409600.0 + 100.0)));
    // Past the grid's 94 samples the cell grid answers.
    EXPECT_FLOAT_EQ(terrain_height(WorldX(409600.0), WorldY(409600.0 + 3000.0)), 7.0f);
    EXPECT_EQ(terrain_fine_grid, 0);
    EXPECT_FALSE(terrain_loaded_at(WorldX(409600.0), WorldY(409600.0 + 3000.0)));
}

TEST_F(GroundQueries, LocalTimeAcrossTheMap)
{
    Region region;
    region.name = "tarsis";
    RegionContent body;
    region.gate_entry = &body;
    engine().day_clock = 300;
    const double w = 409600.0;
    struct Case {
        double y;
        bool told;
        int minutes;
    };
    const Case cases[] = {{0.0, true, 300}, {w, true, 1020}, {-w, true, 1020}, {w + 1.0, false, 0}};
    for (const Case& c : cases) {
        int minutes = -1;
        EXPECT_EQ(local_planet_time(&region, 0.0, c.y, 0.0, minutes), c.told) << c.y;
        if (c.told) {
            EXPECT_EQ(minutes, c.minutes) << c.y;
        }
    }
    int minutes = -1;
    // A day of no length, or a region without a planet, tells no time.
    planet_.def->planet_day = 0;
    EXPECT_FALSE(local_planet_time(&region, 0.0, 0.0, 0.0, minutes));
    planet_.def->planet_day = 1440;
    region.gate_entry = nullptr;
    EXPECT_FALSE(local_planet_time(&region, 0.0, 0.0, 0.0, minutes));
    EXPECT_EQ(local_planet_time_text(&region, 0.0, 0.0), "INFO_NO_PLANET");
}

TEST_F(GroundQueries, LocalTimeTextBlinksItsColon)
{
    Region region;
    region.name = "Tarsis";
    RegionContent body;
    region.gate_entry = &body;
    engine().day_clock = 65;
    hud_blink = 1;
    EXPECT_EQ(local_planet_time_text(&region, 0.0, 0.0), "01 05 INFO_LOCAL");
    hud_blink = 0;
    EXPECT_EQ(local_planet_time_text(&region, 0.0, 0.0), "01:05 INFO_LOCAL");
    EXPECT_EQ(local_planet_time_text(&region, 0.0, 1e9), "--- : --- INFO_LOCAL");
}

TEST(GroundWithoutPlanet, AnswersNothing)
{
    EXPECT_EQ(terrain_height(10.0, 20.0), 0.0f);
    EXPECT_FALSE(terrain_height_valid);
    EXPECT_FALSE(terrain_loaded_at(10.0, 20.0));
    EXPECT_EQ(planet_view_extent(), 33554432.0f);
    EXPECT_EQ(viewer_x_km(), 0);
    EXPECT_FALSE(terrain_engine_running());
    // A name no definition has gives the number of definitions.
    EXPECT_EQ(object_definition_index("NO SUCH.3D"), static_cast<int>(object_definitions.names.size()));
}

// The view step on a planet read from files: a flat map of 150 on a type without climates.
class ViewStep : public ::testing::Test {
  protected:
    void SetUp() override
    {
        files_.Minimal();
        files_.Set("ptedefs.ini", {"[planet]", "name first", "type TEMPERATE", "size 4", "heightmap m", "[endplanet]"});
        files_.files["m.pte"] = std::string(1024 * 1024, static_cast<char>(150));
        files_.Serve();
        terrain_engine = &terrain_engine_object();
        terrain_engine->Init();
        pte_started = 1;
        for (std::int32_t& c : pte_last_cells) c = -1;
        region_.name = "first";
        region_.planet_surface = 1;
        view_origin = Vector3d(0.0, 0.0, 100000.0);
        camera_offset = Vector3d();
        camera_transform = Transform();
    }
    void TearDown() override
    {
        pte_free();
        pte_planet_loads = 0;
        pte_view_dirty = pte_objects_dirty = 0;
        terrain_engine = nullptr;
        view_origin = camera_offset = Vector3d();
        camera_transform = Transform();
    }
    int Step(bool no_lift = false) { return pte_update_view(&region_, camera_transform, no_lift, false); }

    TerrainFiles files_;
    Region region_;
};

TEST_F(ViewStep, PlacesTheViewerOnlyWhenTheCameraMovesOrWhenDirty)
{
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(pte_planet_loads, 1);
    EXPECT_DOUBLE_EQ(terrain_engine->viewer_y, 100000.0);
    EXPECT_DOUBLE_EQ(pte_last_view[0], 409600.0);
    // The engine's viewer is moved behind the step's back; a still camera does not put it back.
    terrain_engine->viewer_y = 5.0f;
    Step();
    EXPECT_FLOAT_EQ(terrain_engine->viewer_y, 5.0f);
    pte_mark_dirty();
    Step();
    EXPECT_FLOAT_EQ(terrain_engine->viewer_y, 100000.0f);
    EXPECT_EQ(pte_view_dirty, 0);
    EXPECT_EQ(pte_planet_loads, 1);
}

TEST_F(ViewStep, ACameraBelowTheGroundIsLiftedUnlessTold)
{
    Step();
    const double ground = terrain_engine->ground_height;
    view_origin.z = ground - 20.0;
    Step(true);
    EXPECT_DOUBLE_EQ(view_origin.z, ground - 20.0);
    EXPECT_FLOAT_EQ(terrain_engine->viewer_y, static_cast<float>(ground + 0.5));
    Step();
    EXPECT_NEAR(view_origin.z, ground + 0.5, 1e-3);
    EXPECT_NEAR(pte_last_lift, 20.5, 1e-3);
}

TEST_F(ViewStep, ARegionNamedLikeNoPlanetLoadsOnce)
{
    region_.name = "nowhere";
    for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(Step(), 1);
    EXPECT_EQ(pte_planet_loads, 1);
    EXPECT_STREQ(terrain_engine->current_planet->name, "first");
    region_.name = "FIRST";
    Step();
    EXPECT_EQ(pte_planet_loads, 2);
}

// The view step as the game runs it, with the graphics device that lets the engine start again.
class ViewStepOnDevice : public GfxDeviceTest {
  protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        files_.Minimal();
        files_.Set("ptedefs.ini", {"[planet]", "name first", "type TEMPERATE", "size 4", "heightmap m", "[endplanet]"});
        files_.files["m.pte"] = std::string(1024 * 1024, static_cast<char>(150));
        files_.files["yale65.txt"] = "10000 100000 1\r\n"; // one star: the sky dome reads its table
        files_.Serve();
        gfx_device = &make();
        pte_init();
        region_.name = "first";
        region_.planet_surface = 1;
        view_origin = Vector3d(0.0, 0.0, 100000.0);
    }
    void TearDown() override
    {
        pte_free();
        pte_planet_loads = 0;
        pte_view_dirty = pte_objects_dirty = 0;
        terrain_engine = nullptr;
        gfx_device = nullptr;
        view_origin = camera_offset = Vector3d();
        camera_transform = Transform();
        GfxDeviceTest::TearDown();
    }
    int Step() { return pte_update_view(&region_, camera_transform, false, false); }

    TerrainFiles files_;
    Region region_;
};

TEST_F(ViewStepOnDevice, AWorldFlushLeavesNoPlanetAndTheNextFrameLoadsItAgain)
{
    // The scenario restart's flush restarts the engine: no planet is current until the next surface
    // frame, which loads it again and puts the viewer back at the camera.
    ASSERT_EQ(Step(), 1);
    ASSERT_EQ(pte_planet_loads, 1);
    pte_restart();
    EXPECT_EQ(pte_started, 1);
    EXPECT_EQ(terrain_engine->current_planet, nullptr);
    EXPECT_EQ(current_planet, nullptr);
    EXPECT_FALSE(terrain_loaded_at(0.0, 0.0));
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(pte_planet_loads, 2);
    ASSERT_NE(terrain_engine->current_planet, nullptr);
    EXPECT_STREQ(terrain_engine->current_planet->name, "first");
    EXPECT_FLOAT_EQ(terrain_engine->viewer_y, 100000.0f);
    EXPECT_TRUE(terrain_loaded_at(0.0, 0.0));
}

} // namespace
