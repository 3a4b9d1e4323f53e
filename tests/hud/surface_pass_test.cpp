// The planet-surface pass: its steps in their order above water, under water and on gas giants, the fog
// it sets, the stacks it leaves as it found them, and the weather anchor a planet load takes again.
#include "gfx/gfx_test_device.h"
#include "terrain/terrain_fixture.h"

#include "core/angles.h"
#include "core/display_state.h"
#include "data/connect.h"
#include "effects/effect_list.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "hud/screen_batchers.h"
#include "hud/surface_pass.h"
#include "hud/weather.h"
#include "gfx/shader_manager.h"
#include "platform/render/render_codes.h"
#include "terrain/planets.h"
#include "terrain/pte_facade.h"
#include "terrain/sky_dome.h"
#include "tools/content/build_sky_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// What the observer saw, and the height the test puts the viewer at once the view step has placed it
// (the test planet's ground is flat at 0, and the view step keeps the viewer above it).
std::vector<std::string> steps;
float viewer_height = 1.0f;
int depth_test_at_gas_map = -2;

// The filters of stages 0 and 1 at the engine's sky dome, ground and grass: min, mag, mip and the most
// anisotropy of each.
using StageFilters = std::array<std::uint32_t, 8>;
std::map<std::string, StageFilters> filters_at;

StageFilters stage_filters()
{
    StageFilters f{};
    std::size_t i = 0;
    for (std::uint32_t stage : {0u, 1u})
        for (std::uint32_t type : {kSampMinFilter, kSampMagFilter, kSampMipFilter, kSampMaxAnisotropy})
            gfx_device->render()->GetSamplerState(stage, type, &f[i++]);
    return f;
}

void note_step(const char* name, int argument)
{
    std::string s = name;
    if (argument != SURFACE_PASS_NO_ARGUMENT) s += " " + std::to_string(argument);
    steps.push_back(s);
    if (s == "DrawSkyDome" || s == "DrawTerrain 1" || s == "DrawGrass") filters_at[s] = stage_filters();
    if (s == "pte_update_view 1") terrain_engine->viewer_y = viewer_height;
    if (s == "DrawGasGiant") depth_test_at_gas_map = gfx_device->GetState(kStateZEnable);
}

// The depths of every stack of the device.
struct Depths {
    int pm, mwm, wvm;
    std::vector<std::size_t> states;
    bool operator==(const Depths&) const = default;
};

class SurfacePass : public GfxDeviceTest {
  protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        fill_sine_table();
        screen_width = 640;
        screen_height = 480;
        gfx_device = &make();
        surface_pass_observer = note_step;
        steps.clear();
        filters_at.clear();
        depth_test_at_gas_map = -2;
        region.name = "first";
        region.planet_surface = 1;
        view_origin = Vector3d(0.0, 0.0, 100.0);
    }
    void TearDown() override
    {
        if (pte_started) pte_free();
        pte_planet_loads = 0;
        pte_view_dirty = pte_objects_dirty = 0;
        terrain_engine = nullptr;
        surface_pass_observer = nullptr;
        ShaderManager::Instance()->SetTextureFiltering(0);
        effect_list.Clear();
        weather_reset();
        view_origin = camera_offset = render_origin = Vector3d();
        camera_transform = Transform();
        g2d_end_flat();
        g2d_free();
        screen_batches_reset();
        gfx_device = nullptr;
        screen_width = screen_height = 0;
        GfxDeviceTest::TearDown();
    }

    // The engine started on one planet "first" of the given type line.
    void Start(const char* type_line)
    {
        files.Minimal();
        files.Set("ptetypes.ini", {"[planettype]", "type TEMPERATE", "[endplanettype]", "[planettype]", "type GASEOUS",
                                   "[endplanettype]"});
        files.Set("ptedefs.ini", {"[planet]", "name first", type_line, "size 4", "heightmap m", "[endplanet]"});
        files.files["m.pte"] = std::string(1024 * 1024, '\0');
        // The sky dome's star file and fog table, which every planet load reads.
        for (const auto& [name, bytes] : demo_sky_set_files()) files.files[name] = bytes;
        files.Serve();
        terrain_engine = &terrain_engine_object();
        terrain_engine->Init();
        pte_started = 1;
        for (std::int32_t& c : pte_last_cells) c = -1;
    }
    Depths Now() const
    {
        Depths d{device->pm_top, device->mwm_top, device->wvm_top, {}};
        for (const CachedState& s : device->states) d.states.push_back(s.stack.size());
        return d;
    }

    TerrainFiles files;
    Region region;
};

TEST_F(SurfacePass, TheLayersComeInTheOrderOfWhereTheViewerIs)
{
    struct Case {
        const char* what;
        const char* type_line;
        float height;
        std::vector<std::string> ground; // between the glow and the trees (or the trails)
        bool sky_objects, surface_objects;
    };
    const Case cases[] = {
        {"above water", "type TEMPERATE", 1.0f,
         {"SetCommonStates 3", "DrawWater", "DrawTerrain 1", "DrawTerrain 2", "DrawDetail", "DrawClouds"}, true, true},
        {"under water", "type TEMPERATE", -1.0f,
         {"DrawClouds", "DrawTerrain 1", "DrawTerrain 2", "DrawWater", "DrawTerrain 0", "DrawDetail"}, false, true},
        {"a gaseous sky above water", "type TEMPERATE GASEOUS", 1.0f,
         {"SetCommonStates 3", "DrawWater", "DrawTerrain 1", "DrawTerrain 2", "DrawDetail", "DrawClouds",
          "DrawGasGiant"},
         true, true},
        {"a gaseous sky under water", "type TEMPERATE GASEOUS", -1.0f,
         {"DrawClouds", "DrawTerrain 1", "DrawTerrain 2", "DrawWater", "DrawTerrain 0", "DrawDetail", "DrawGasGiant"},
         false, true},
        {"a gas giant", "type GASEOUS", 1.0f, {"SetCommonStates 1", "DrawGasGiant"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.type_line);
        viewer_height = c.height;
        const Depths before = Now();
        for (int frame = 0; frame < 2; ++frame) {
            steps.clear();
            draw_planet_surface(&region, camera_transform);
            // Every stack as the pass found it, frame after frame.
            EXPECT_EQ(Now(), before) << "frame " << frame;
        }
        std::vector<std::string> expected = {"pte_update_view 1", "RefreshTerrain 1", "DrawSkyDome"};
        if (c.sky_objects) expected.push_back("DrawBackdrop");
        expected.insert(expected.end(), {"draw_region_objects", "DrawFullScreenGlow"});
        expected.insert(expected.end(), c.ground.begin(), c.ground.end());
        if (c.surface_objects) expected.insert(expected.end(), {"DrawTrees", "DrawFlocks", "DrawGrass"});
        expected.insert(expected.end(), {"draw_trails", "draw_weather", "DrawQueuedQuads"});
        EXPECT_EQ(steps, expected);

        EXPECT_EQ(device->fog_mode, 3);
        EXPECT_FLOAT_EQ(device->fog_density, 100.0f);
        if (c.height >= 0.0f) {
            EXPECT_FLOAT_EQ(device->fog_start, 5000.0f);
            EXPECT_FLOAT_EQ(device->fog_end, 60000.0f);
            // The colours the dome picked the frame before.
            EXPECT_EQ(device->fog_colour, sky_dome.fog_colour);
        } else {
            EXPECT_FLOAT_EQ(device->fog_start, 0.0f);
            EXPECT_FLOAT_EQ(device->fog_end, 5000.0f);
            EXPECT_EQ(device->fog_colour, sky_dome.underwater_fog_colour);
        }
        if (std::string(c.type_line) == "type GASEOUS") {
            EXPECT_EQ(depth_test_at_gas_map, 0) << "the gas giant's map draws without the depth test";
        }
        pte_free();
    }
}

// The device's most anisotropy is 16: the settings' modes ask for 1, 8 and 16. A graphics card samples the
// ground with them; a software rasterizer, named by the renderer in the device's description, reports a
// maximum of 1, so that every mode samples at 1. Each row is a test of its own on a device of its own,
// described once, as the game describes its device: no row leans on what a row before it left in the caps.
struct FilterCase {
    const char* renderer;
    int mode;
    std::uint32_t filter, anisotropy;
};
const char* const card = "OpenGL 4.6.0 NVIDIA 535.54.03: NVIDIA GeForce RTX 3060/PCIe/SSE2";
const char* const amd = "OpenGL 4.6 (Core Profile) Mesa 23.2.1: AMD Radeon RX 6600 (navi23, LLVM 15.0.7)";
const char* const llvmpipe = "OpenGL 4.5 (Core Profile) Mesa 22.3.6: llvmpipe (LLVM 15.0.6, 256 bits)";
const FilterCase filter_cases[] = {
    {llvmpipe, 0, kFilterLinear, 1},
    {llvmpipe, 1, kFilterAnisotropic, 1},
    {llvmpipe, 2, kFilterAnisotropic, 1},
    {"OpenGL 3.3 (Core Profile) Mesa 20.3.5: softpipe", 1, kFilterAnisotropic, 1},
    {"OpenGL 4.1: Google SwiftShader", 2, kFilterAnisotropic, 1},
    {card, 0, kFilterLinear, 1},
    {card, 1, kFilterAnisotropic, 8},
    {card, 2, kFilterAnisotropic, 16},
    {amd, 1, kFilterAnisotropic, 8},
};

class SurfacePassFiltering : public SurfacePass, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(SurfacePassFiltering, TheEngineSamplesStageZeroWithThePlayersFiltersAndASoftwareRasterizerWithoutItsAnisotropy)
{
    const FilterCase& c = GetParam();
    SCOPED_TRACE(std::string(c.renderer) + " mode " + std::to_string(c.mode));
    rec().SetDescription(c.renderer);
    Start("type TEMPERATE");
    viewer_height = 1.0f;
    ShaderManager::Instance()->SetTextureFiltering(c.mode);
    // What a font or a tiled image leaves behind: point sampling without mip levels.
    for (std::uint32_t stage : {0u, 1u}) {
        rec().SetSamplerState(stage, kSampMinFilter, kFilterPoint);
        rec().SetSamplerState(stage, kSampMagFilter, kFilterPoint);
        rec().SetSamplerState(stage, kSampMipFilter, kFilterNone);
        rec().SetSamplerState(stage, kSampMaxAnisotropy, 3);
    }
    filters_at.clear();
    draw_planet_surface(&region, camera_transform);
    const StageFilters expected = {c.filter,      c.filter,      kFilterLinear, c.anisotropy,
                                   kFilterLinear, kFilterLinear, kFilterLinear, 1};
    for (const char* at : {"DrawSkyDome", "DrawTerrain 1", "DrawGrass"}) {
        ASSERT_TRUE(filters_at.count(at)) << at;
        EXPECT_EQ(filters_at[at], expected) << at;
    }
    pte_free();
}

INSTANTIATE_TEST_SUITE_P(Renderers, SurfacePassFiltering, ::testing::ValuesIn(filter_cases),
                         [](const ::testing::TestParamInfo<FilterCase>& info) {
                             // The renderer after the version, up to its details: "llvmpipe", "AMDRadeonRX6600".
                             std::string name;
                             const char* at = std::strstr(info.param.renderer, ": ");
                             for (at = at ? at + 2 : info.param.renderer; *at && *at != '(' && *at != '/'; ++at)
                                 if (std::isalnum(static_cast<unsigned char>(*at))) name += *at;
                             return std::to_string(info.index) + "_" + name + "_mode" + std::to_string(info.param.mode);
                         });

TEST_F(SurfacePass, NoPlanetNoDrawingAndNoStateTouched)
{
    Start("type TEMPERATE");
    region.name = nullptr; // the view step finds no planet for a region without a name
    const Depths before = Now();
    device->ForgetQueuedQuads();
    draw_planet_surface(&region, camera_transform);
    EXPECT_EQ(steps, std::vector<std::string>{"pte_update_view 0"});
    EXPECT_EQ(Now(), before);
    EXPECT_TRUE(rec().LogLines("Draw").empty());
}

TEST_F(SurfacePass, LoadingThePlanetTakesTheWeatherAnchorAgain)
{
    Start("type TEMPERATE");
    weather_origin = Vector(1.0f, 2.0f, 3.0f);
    weather_origin_set = true;
    render_origin = Vector3d(10.0, 20.0, 30.0);
    draw_planet_surface(&region, camera_transform);
    EXPECT_EQ(pte_planet_loads, 1);
    ASSERT_TRUE(weather_origin_set);
    // The camera's place in render axes (world y, z, x) as the weather saw it this frame.
    Vector3d eye;
    camera_position(eye);
    EXPECT_FLOAT_EQ(weather_origin.x, float(eye.y));
    EXPECT_FLOAT_EQ(weather_origin.y, float(eye.z));
    EXPECT_FLOAT_EQ(weather_origin.z, float(eye.x));
}

} // namespace
