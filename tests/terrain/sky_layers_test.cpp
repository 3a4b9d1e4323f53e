// The sky dome and stars, the water grids, the cloud layer and the far-terrain backdrop, on the
// recording device; the game directory's textures read by path.
#include "terrain/terrain_fixture.h"

#include "gfx/gfx_test_device.h"
#include "gfx/null_message_sink.h"
#include "gfx/path_textures.h"
#include "core/render_switches.h"
#include "platform/clock.h"
#include "platform/render/render_codes.h"
#include "platform/render/shader_asm.h"
#include "support/temp_dir.h"
#include "terrain/cloud_layer.h"
#include "terrain/layer_programs.h"
#include "terrain/map_detail.h"
#include "terrain/sky_dome.h"
#include "terrain/terrain_detail.h"
#include "terrain/vertex_programs.h"
#include "terrain/water_surface.h"
#include "tools/content/build_sky_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A fog table whose step i holds fog (i & 255, 1, 2) and dome (200, 100, 50) (steps past 255 repeat).
std::string fog_table()
{
    // The 4096 bytes are 512 steps of eight: fog in the first four, dome in the last four. The
    // fourth byte of either half is left at zero, and the tests still expect an alpha of 255, so
    // that alpha does not come from the file.
    std::string t(4096, '\0');
    for (int i = 0; i < 512; ++i) {
        // Only the low byte fits, so step 384 holds 128 and step 256 starts again at 0. A check on
        // the fog's red alone therefore can't tell a step from the one 256 later.
        t[static_cast<std::size_t>(8 * i)] = static_cast<char>(i & 255);
        t[static_cast<std::size_t>(8 * i + 1)] = 1;
        t[static_cast<std::size_t>(8 * i + 2)] = 2;
        t[static_cast<std::size_t>(8 * i + 4)] = static_cast<char>(200);
        t[static_cast<std::size_t>(8 * i + 5)] = 100;
        t[static_cast<std::size_t>(8 * i + 6)] = 50;
    }
    return t;
}

// The layers, switches, shader versions and clock are globals that outlive a test, so this fixture
// puts them into a known state before each case and back afterwards. The dome itself is not made
// in SetUp: a test may first change the served files and then call Dome().
class SkyLayers : public GfxDeviceTest {
  protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        gfx_device = &make();
        files_.Minimal();
        // One star is enough for most cases. Tests replace or erase this entry after Serve() and
        // still see the change when the dome is created, so the served map has to be the live one
        // and not a snapshot.
        files_.files["yale65.txt"] = "000000.0 +000000 1.0\r\n";
        files_.files["fog.raw"] = fog_table();
        files_.Serve();
        std::fill(std::begin(render_switches), std::end(render_switches), std::uint8_t{0});
        // With every switch cleared first, these are the only ones on. The water and cloud cases
        // depend on them, and the grid test turns the mesh switch off again to see the water go.
        render_switches[SWITCH_PTE_OCEAN_DETAIL_MESH] = render_switches[SWITCH_PTE_OCEAN_DETAIL_TEXTURE] = 1;
        render_switches[SWITCH_PTE_CLOUD_PLANE] = 1;
        engine_.Init();
        // Taken only after Init, which fills the type and planet lists; front() on an empty list
        // would be undefined.
        type_ = &engine_.planet_types.front();
        type_->has_fog_table = 1;
        std::strcpy(type_->fog_table, "fog");
        engine_.current_planet = &engine_.planet_defs.front();
        engine_.current_planet_type = type_;
        // With 1440 minutes to the day, day_clock can be read directly as the minute of the day in
        // the cases below.
        engine_.day_length = 1440;
        engine_.viewer_y = 10.0f;
    }
    void TearDown() override
    {
        engine_.Shutdown();
        // Release has to come before the assignment. A fresh SkyDome no longer knows the old
        // buffer numbers, so the buffers could not be given back through it afterwards.
        sky_dome.Release();
        sky_dome = SkyDome();
        map_detail.ReleaseTexture();
        map_detail = MapDetail();
        cloud_pass = CloudPass();
        water_surface = WaterSurface();
        cloud_surface = CloudSurface();
        std::fill(std::begin(water_bump_matrix), std::end(water_bump_matrix), 0.0f);
        water_fade = 0.0f;
        detail_layer.shore_tile_present = 0;
        pixel_shader_version = vertex_shader_version = 0.0f;
        std::fill(std::begin(render_switches), std::end(render_switches), std::uint8_t{0});
        // The cloud constants case stops the clock at a fixed time; without this the next test
        // would inherit the stopped clock.
        platform_clock_set_real();
        // Cleared before the base class tears down, so that the global does not go on pointing at
        // this test's device.
        gfx_device = nullptr;
        GfxDeviceTest::TearDown();
    }
    // Twelve is the number of vertices in a ring, which puts them 30 degrees apart; 187500 is the
    // radius in world units.
    void Dome() { sky_dome.Create(engine_, 12, 187500.0f); }
    // This points into the recorded state. A value to be compared across two draws must be copied
    // out first, as the scroll test does with its u0.
    const float* VertexConstant(int reg) { return rec().state().vs_const[reg]; }
    const float* PixelConstant(int reg) { return rec().state().ps_const[reg]; }
    std::uint32_t Stage(int stage, int type) { return rec().state().tss[stage][type]; }

    TerrainFiles files_;
    TerrainEngine engine_;
    PlanetType* type_ = nullptr;
};

TEST_F(SkyLayers, TheProgramTextsTranslateUnchanged)
{
    for (std::string_view text : {water_program_text, cloud_vertex_program_text, cloud_vertex_program_text_plain,
                                  cloud_pixel_program_text}) {
        AsmProgram program;
        std::string error;
        EXPECT_TRUE(shader_asm_translate(text, &program, &error)) << error << "\n" << text;
    }
    // A text that does not assemble is reported to the message sink (no box) and gives no program.
    std::vector<std::string> messages;
    static std::vector<std::string>* seen;
    // The observer is a plain function pointer, so its lambda can't capture the local vector. The
    // static pointer gives it a way in and is set anew on each run.
    seen = &messages;
    NullMessageSink::observer = [](const char* text) { seen->emplace_back(text); };
    EXPECT_FALSE(layer_vertex_program(rec(), "vs_1_1\nbogus r0\n", "Failed to set up Water Shader"));
    // Taken off before the vector goes out of scope; a later message would otherwise be written
    // into a dead object.
    NullMessageSink::observer = nullptr;
    EXPECT_EQ(messages, (std::vector<std::string>{"Failed to set up Water Shader"}));
}

// ---- dome and stars ----

TEST_F(SkyLayers, TheDomeMeshHasItsCountsAndFirstAndLastTriangles)
{
    Dome();
    const SkyDome& d = sky_dome;
    ASSERT_TRUE(d.created);
    // 74 is the zenith, six rings of 12 and one point at the bottom. The triangles are 12 at the
    // top, 24 in each of the five bands between rings and 12 at the bottom, 144 in all.
    EXPECT_EQ(d.vertex_count, 74);
    EXPECT_EQ(d.triangle_count, 144);
    // The zenith 1000 above the cap through the rings, the lowest ring 1013 below the origin.
    const float base = -187500.0f * std::cos(22.5f * 0.017453292f) - 13.0f;
    // This works out at about 14259.6: the radius 187500, less 187500 * cos 22.5 degrees (about
    // 173227.4), less 13.
    EXPECT_NEAR(d.vertices[0].y, base + 187500.0f, 0.1f);
    // Vertex 61 is 1 + 5 * 12, the first one of the sixth and lowest ring.
    EXPECT_NEAR(d.vertices[61].y, -1013.0f, 0.1f);
    // Ring 0's first vertex at azimuth 30 degrees.
    EXPECT_NEAR(std::atan2(d.vertices[1].z, d.vertices[1].x) * 57.29578f, 30.0f, 1e-3);
    EXPECT_FLOAT_EQ(d.vertices[73].y, -187500.0f / 2.0f);
    EXPECT_EQ(d.vertices[73].colour, 0xff5588ffu);
    const std::vector<int> first(d.indices.begin(), d.indices.begin() + 9), last(d.indices.end() - 3, d.indices.end());
    // The top triangle of a column is followed at once by the two of the band under it. Vertex 13
    // is 1 + 12, the one straight below vertex 1.
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 1, 2, 13, 2, 13, 14}));
    // The last triangle closes the circle: 72 is the last vertex of the lowest ring, 61 its first,
    // and 73 the bottom point.
    EXPECT_EQ(last, (std::vector<int>{61, 73, 72}));
    EXPECT_EQ(device->GetIndexBufferCount(d.index_buffer), 432);
    EXPECT_EQ(device->GetVertexBufferCount(d.vertex_buffer), 74);
}

TEST_F(SkyLayers, TheTableStepFollowsTheMinuteAndStarsShowAtNight)
{
    // Two stars replace the fixture's single one, so a count of 2 shows that this text was read.
    // It must be set before Dome(), which reads the file.
    files_.files["yale65.txt"] = "010000 +100000 1.0\r\n020000 -100000 2.0\r\n";
    Dome();
    const struct {
        int minute, step;
        bool stars;
    } cases[] = {{0, 128, true}, {359, 255, true}, {360, 256, false}, {720, 384, false}, {1080, 1, true}};
    // The step is 128 + minute * 512 / 1440, cut to a whole number: minute 359 gives 255.6 and so
    // 255, minute 360 gives 256. Minute 1080 reaches 512, one past the table's last step, and
    // comes out as 1 and not 0. In these cases the stars are out on steps below 256.
    for (const auto& c : cases) {
        engine_.day_clock = c.minute;
        engine_.DrawSkyDome();
        EXPECT_EQ(static_cast<int>(sky_dome.sky_table_position), c.step) << c.minute;
        EXPECT_EQ(sky_dome.fog_colour, 0xFF000102u | (static_cast<std::uint32_t>(c.step & 255) << 16)) << c.minute;
        EXPECT_EQ(sky_dome.stars_drawn, c.stars ? 2 : 0) << c.minute;
    }
    // The sky is the one of the viewer's own longitude, the time the ground is lit by: a quarter of the
    // map east of its middle it is six hours later than the planet's clock (midnight there is 06:00),
    // a quarter west six hours earlier.
    engine_.planet_extent = 4096000;
    // The map's middle is 2048000. At 3072000 clock 0 becomes minute 360, and at 1024000 clock 720
    // becomes 360 too, so both land on step 256.
    for (const auto& [x, clock, step] : {std::tuple{3072000.0, 0, 256}, std::tuple{1024000.0, 720, 256},
                                         std::tuple{2048000.0, 720, 384}}) {
        engine_.viewer_origin_x = x;
        engine_.day_clock = clock;
        engine_.DrawSkyDome();
        EXPECT_EQ(static_cast<int>(sky_dome.sky_table_position), step) << x;
        // This is the step formula turned round: (256 - 128) * 45 / 16 is minute 360, and (384 -
        // 128) * 45 / 16 is minute 720.
        EXPECT_EQ(engine_.LocalDayClock(), (step - 128) * 45 / 16) << x;
    }
    // The position must not count in the moon check. With the extent kept, an x of 0 would lie
    // half a map west, twelve hours earlier, and the stars would be out because it was midnight
    // and not because of the moon.
    engine_.planet_extent = 0;
    engine_.viewer_origin_x = 0.0;
    // On a moon the stars stay out at noon too.
    std::strcpy(type_->name, "MOON");
    engine_.day_clock = 720;
    engine_.DrawSkyDome();
    EXPECT_EQ(sky_dome.stars_drawn, 2);
}

TEST_F(SkyLayers, UnderWaterTheFogIsAThirdOfTheDomeAboveItSkyBDarkens)
{
    Dome();
    engine_.day_clock = 720;
    engine_.viewer_y = -5.0f;
    engine_.DrawSkyDome();
    EXPECT_EQ(sky_dome.dome_colour, 0xFFC86432u);
    // The quotients are cut, not rounded: 57.1 gives 0x39, 31.25 gives 0x1F and 16.7 gives 0x10.
    EXPECT_EQ(sky_dome.underwater_fog_colour, 0xFF391F10u); // 200 / 3.5, 100 / 3.2, 50 / 3
    engine_.viewer_y = 0.0f;
    engine_.current_weather.sky_b = 60;
    engine_.DrawSkyDome();
    // sky_b is taken from each channel by itself. Blue would be 50 - 60, and without the lower
    // limit it would wrap round to a bright value.
    EXPECT_EQ(sky_dome.dome_colour, 0xFF8C2800u); // 140, 40, 0 (not below)
    EXPECT_EQ(rec().state().rs[kRsTextureFactor], 0xFF8C2800u);
}

TEST_F(SkyLayers, StarBrightnessAndTheTableLimit)
{
    // The third number decides whether a star is kept: 4.0 is read but not shown, 3.9 is. The last
    // two lines lack three usable numbers and don't even enter the raw count.
    std::string text = "000000 +000000 4.0\n000000 +000000 3.9\n000000 +000000 -1.5\n12 34\nnan 0 1\n";
    sky_dome.SetStars(text.data(), text.size());
    ASSERT_EQ(sky_dome.raw_star_count, 3); // a line without three numbers, or with no number, is skipped
    ASSERT_EQ(sky_dome.star_count, 2);
    // Both colours fit 128 + 32 * (4 - magnitude): 3.9 gives 131.2, cut to 131, and -1.5 gives
    // 304.
    EXPECT_EQ(sky_dome.stars[0].colour, 0xFF838383u); // 131
    EXPECT_EQ(sky_dome.stars[1].colour, 0xFFFFFFFFu); // 304, held at 255
    EXPECT_NEAR(sky_dome.stars[0].x, 50.0f, 1e-4);
    // A negative declination has negative parts: -30 degrees, -30 minutes.
    text = "120000 -303000 1.0\n";
    sky_dome.SetStars(text.data(), text.size());
    // The expected z is about -25.38. If the sign went to the degrees alone, the angle would be
    // -29.5 and z about -24.62, well outside the tolerance.
    EXPECT_NEAR(sky_dome.stars[0].z, 50.0f * std::sin(-30.5f * 0.017453292f), 1e-3);
    std::string many;
    for (int i = 0; i < 12000; ++i) many += "000000 +000000 1.0\n";
    // Each call starts the list afresh. Of the 12000 lines given, those past the limit of 10000
    // are dropped.
    sky_dome.SetStars(many.data(), many.size());
    EXPECT_EQ(sky_dome.raw_star_count, 10000);
    EXPECT_EQ(sky_dome.star_count, 10000);
}

TEST_F(SkyLayers, FogTablesOfOtherSizes)
{
    // The pattern marks entries that SetColourTable leaves alone.
    sky_dome.colour_table.fill(0x12345678u);
    const std::string small = "\x01\x02\x03\x04\x05";
    sky_dome.SetColourTable(reinterpret_cast<const std::uint8_t*>(small.data()), small.size());
    // An entry takes four bytes, the first three being red, green and blue. The fourth, here 4, is
    // dropped and the alpha set to 255.
    EXPECT_EQ(sky_dome.colour_table[0], 0xFF010203u);
    EXPECT_EQ(sky_dome.colour_table[1], 0xFF050000u); // partly given
    EXPECT_EQ(sky_dome.colour_table[2], 0x12345678u); // as it was
    const std::string big(5000, '\x07');
    // 5000 bytes are more than the 4096 that entries 0 to 1023 take up; the last entry is filled
    // and the surplus ignored.
    sky_dome.SetColourTable(reinterpret_cast<const std::uint8_t*>(big.data()), big.size());
    EXPECT_EQ(sky_dome.colour_table[1023], 0xFF070707u);
}

TEST_F(SkyLayers, AMissingFogTableOrStarFileEndsWithStatusOne)
{
    files_.files.erase("fog.raw");
    // The exit happens in a child process, so the test itself goes on and no dome exists here
    // afterwards.
    EXPECT_EXIT(Dome(), testing::ExitedWithCode(1), "Cannot find file SkyDome LUT");
    files_.files.erase("yale65.txt");
    // Now both files are gone and the message names the star file, which shows that it is looked
    // for before the colour table.
    EXPECT_EXIT(Dome(), testing::ExitedWithCode(1), "Cannot find file SkyDome Star File");
}

TEST_F(SkyLayers, TheDomesBuffersAreReleasedOnce)
{
    Dome();
    // Copied now because Release resets the members to -1.
    const int vb = sky_dome.vertex_buffer, ib = sky_dome.index_buffer;
    sky_dome.Release();
    EXPECT_FALSE(sky_dome.created);
    EXPECT_EQ(device->vertex_buffers.count(vb), 0u);
    // A type without a table between two planets: the second release finds nothing to release.
    const int other = device->CreateVertexBuffer(4, 1, 0);
    // A new buffer may be given the number just freed. If the dome still held its old numbers,
    // this second call could delete a buffer that belongs to someone else.
    sky_dome.Release();
    EXPECT_EQ(device->vertex_buffers.count(other), 1u);
    EXPECT_EQ(sky_dome.vertex_buffer, -1);
    EXPECT_EQ(sky_dome.index_buffer, -1);
    (void)ib;
    engine_.DrawSkyDome(); // not drawn after the release
    EXPECT_TRUE(lines("DrawIndexedPrimitive").empty());
}

// ---- water ----

class WaterLayer : public SkyLayers {
  protected:
    void SetUp() override
    {
        SkyLayers::SetUp();
        engine_.water_enabled = 1;
        detail_layer.shore_tile_present = 1;
        // The water fades in and drifts from the start of a process; an earlier case moved both.
        water_fade = 0.0f;
        for (float& m : water_bump_matrix) m = 0.0f;
        // Drops what the setup itself recorded, so that the log holds only the calls of the test.
        rec().ClearLog();
    }
    int Draws() { return static_cast<int>(lines("DrawIndexedPrimitive").size()); }
};

TEST_F(WaterLayer, TheGridsByHeight)
{
    // The far grid's limit is inclusive: 1000.0 draws and 1000.5 doesn't. The near grid's limit
    // lies somewhere between 150 and 500. Depth counts as well as height, as the negative rows
    // show.
    const struct {
        float height;
        bool far, near;
    } cases[] = {{1000.5f, false, false}, {1000.0f, true, false}, {500.0f, true, false}, {150.0f, true, true},
                 {-200.0f, true, true}, {-1000.5f, false, false}};
    for (const auto& c : cases) {
        engine_.viewer_y = c.height;
        engine_.DrawWater();
        EXPECT_EQ(water_surface.drew_far, c.far) << c.height;
        EXPECT_EQ(water_surface.drew_near, c.near) << c.height;
    }
    // No shore tile near the viewer, or the setting off: no water.
    engine_.viewer_y = 150.0f;
    // At 150 both grids are drawn in the table above, so the shore tile and then the switch are
    // the only things changed here.
    detail_layer.shore_tile_present = 0;
    engine_.DrawWater();
    EXPECT_FALSE(water_surface.drew_far);
    detail_layer.shore_tile_present = 1;
    render_switches[SWITCH_PTE_OCEAN_DETAIL_MESH] = 0;
    engine_.DrawWater();
    EXPECT_FALSE(water_surface.drew_far);
}

TEST_F(WaterLayer, TheFirstFramesFadeAndTheScrollOfOneRepeat)
{
    engine_.viewer_y = 500.0f;
    engine_.viewer_cell_offset_x = 0.0f;
    engine_.DrawWater();
    const float* c9 = VertexConstant(9);
    // The alpha is c9.w - (d c9.x - c9.y): 1.0001 at the viewer, 0.0001 at 1250 units.
    EXPECT_NEAR(c9[3] - (0.0f * c9[0] - c9[1]), 1.0001f, 1e-6);
    // The alpha falls by 1/1250 for each unit of distance, so it would be 0.5001 at 625.
    EXPECT_NEAR(c9[3] - (1250.0f * c9[0] - c9[1]), 0.0001f, 1e-6);
    const float u0 = VertexConstant(11)[0];
    engine_.viewer_cell_offset_x = 800.0f;
    engine_.DrawWater();
    // 800 units of viewer offset move the texture by exactly one repeat, so an offset that wraps
    // at 800 shows no jump.
    EXPECT_FLOAT_EQ(VertexConstant(11)[0] - u0, 1.0f);
    // The colour is the dome's fog colour.
    EXPECT_FLOAT_EQ(VertexConstant(10)[3], 1.5f);
}

TEST_F(WaterLayer, TheDriftStaysBounded)
{
    engine_.viewer_y = 500.0f;
    // Calling SetConstants directly advances the drift and the fade 20000 times without drawing a
    // grid each time.
    for (int i = 0; i < 20000; ++i) water_surface.SetConstants(0.0f, 0.0f);
    EXPECT_NEAR(water_bump_matrix[0], 2.0f, 0.01f);
    EXPECT_NEAR(water_bump_matrix[3], 2.0f, 0.01f);
    EXPECT_LT(std::fabs(water_bump_matrix[1]), 1e-4f);
    EXPECT_FLOAT_EQ(water_fade, 1.0f); // the faded edge stops at 2500 units
    // Floats lie about 0.00006 apart here, so this is the last one below 800. The next step is
    // bound to meet the limit, as is the second value, which starts on its lower one.
    water_bump_matrix[0] = 799.99995f;
    water_bump_matrix[1] = -800.0f;
    water_surface.SetConstants(0.0f, 0.0f);
    EXPECT_GE(water_bump_matrix[0], 0.0f);
    EXPECT_LE(water_bump_matrix[0], 800.0f);
    EXPECT_GE(water_bump_matrix[1], -800.0f);
}

TEST_F(WaterLayer, WithoutShadersTheFallbackTextureIsOnBothStages)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    for (const auto& [name, bytes] : demo_sky_game_files()) dir.write("pte3/ptetex/" + name, bytes);
    render_switches[SWITCH_PTE_NO_OCEAN_SHADER] = 1;
    water_surface.Release();
    // Create must run again after the switch is set, since it chooses between the shader and the
    // fallback setup.
    water_surface.Create();
    ASSERT_GE(water_surface.surface_texture, 0);
    device->ReleaseTexture(water_surface.surface_texture);
    // With the texture gone and its number at -1, the draw below has to load it again by itself.
    water_surface.surface_texture = -1;
    engine_.viewer_y = 500.0f;
    rec().ClearLog();
    engine_.DrawWater();
    ASSERT_GE(water_surface.surface_texture, 0);
    EXPECT_EQ(device->GetTextureRecord(water_surface.surface_texture)->name, "pte3\\ptetex\\water_fb.tga");
    // surface_texture is the device's own number for the texture; the render state records the id
    // of the texture underneath, so the two must not be compared directly.
    const std::uint32_t handle = device->GetTextureRecord(water_surface.surface_texture)->texture.id;
    EXPECT_EQ(rec().state().textures[0], handle);
    EXPECT_EQ(Stage(0, kTssColorOp), static_cast<std::uint32_t>(kTopModulate));
    EXPECT_TRUE(water_surface.fixed_function);
    // Stage 1 is looked up in the log, which keeps the call even if the stage is set to something
    // else later in the frame.
    EXPECT_TRUE(lines("SetTexture(1, #" + std::to_string(handle) + ")").size() == 1);
    // With shaders: bump mapping on stage 0 with the matrix as float bits.
    render_switches[SWITCH_PTE_NO_OCEAN_SHADER] = 0;
    // There is no Create between the switch and this draw, so the switch is also looked at when
    // drawing.
    engine_.DrawWater();
    EXPECT_EQ(Stage(0, kTssColorOp), static_cast<std::uint32_t>(kTopBumpEnvMap));
    float m00 = 0.0f;
    const std::uint32_t bits = Stage(0, kTssBumpEnvMat00);
    // Stage states are 32-bit words. Copying the bytes gives back the float, where a cast would
    // convert the number.
    std::memcpy(&m00, &bits, 4);
    EXPECT_FLOAT_EQ(m00, water_bump_matrix[0]);
}

// ---- clouds ----

TEST_F(SkyLayers, TheCloudTextureAndProgramFollowTheVersion)
{
    const struct {
        float version;
        const char* texture;
        bool pixel_program, fixed;
    } cases[] = {{1.3f, "pte3\\ptetex\\cloudsN.tga", false, false},
                 {1.0f, "pte3\\ptetex\\clouds_fb.tga", false, true},
                 {2.0f, "pte3\\ptetex\\cloudsP.tga", true, false}};
    TempDir dir;
    ScopedCwd cwd(dir.path());
    for (const auto& [name, bytes] : demo_sky_game_files()) dir.write("pte3/ptetex/" + name, bytes);
    for (const auto& c : cases) {
        // Cleared by hand because the second row leaves it set, and the third expects 0.
        cloud_surface.fixed_function = 0;
        ProbeShaderVersions(c.version, 1.1f);
        cloud_surface.Create();
        EXPECT_EQ(cloud_surface.texture_name, c.texture) << c.version;
        EXPECT_GE(cloud_surface.texture, 0) << c.version;
        EXPECT_EQ(static_cast<bool>(cloud_surface.pixel_program), c.pixel_program) << c.version;
        EXPECT_EQ(static_cast<bool>(cloud_surface.fixed_function), c.fixed) << c.version;
    }
}

TEST_F(SkyLayers, CloudConstantsAndTextureFactor)
{
    ProbeShaderVersions(2.0f, 1.1f);
    cloud_surface.Create();
    // The layer offsets depend on the time, so the clock is held still to make them predictable.
    platform_clock_set_manual(1000000);
    engine_.clouds_enabled = 1;
    engine_.weather_level = 128;
    engine_.current_weather.sky_a = 255;
    engine_.current_weather.sky_b = 56;
    engine_.DrawClouds();
    ASSERT_TRUE(cloud_surface.drew_with_program);
    const float* c2 = PixelConstant(2);
    const float* c5 = PixelConstant(5);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(c2[k], 0.65f, 1e-6);
    EXPECT_NEAR(c5[0], 0.4f, 1e-6);
    EXPECT_NEAR(c5[3], 0.2f, 1e-6);
    // Layer 0's offset: frac(-5.585) = 0.415.
    const float c0x = VertexConstant(0)[0];
    // Taking away the floor leaves the fraction for negative offsets too: -5.585 + 6 is 0.415.
    EXPECT_NEAR(c0x - std::floor(c0x), 0.415f, 1e-4);
    EXPECT_EQ(rec().state().rs[kRsTextureFactor], 0x32C8C8C8u); // alpha 50, grey 200
    const struct {
        int sky_a, sky_b;
        std::uint32_t factor;
    } factors[] = {{255, 0, 0x32FFFFFFu}, {235, 0, 0x00FFFFFFu}, {100, 0, 0x00FFFFFFu}, {0, 255, 0x00010101u}};
    // The grey fits 256 - sky_b held at 255: 56 gives 200, 255 gives 1 and 0 gives 255. The alpha
    // is 50 at a sky_a of 255 and already 0 at 235, below which it stays at 0.
    for (const auto& f : factors)
        EXPECT_EQ(CloudSurface::TextureFactor(static_cast<std::uint8_t>(f.sky_a), static_cast<std::uint8_t>(f.sky_b)),
                  f.factor)
            << f.sky_a;
}

TEST_F(SkyLayers, NoCloudsOverAGaseousPlanetOrWithoutClouds)
{
    cloud_surface.Create();
    engine_.clouds_enabled = 1;
    engine_.DrawClouds();
    // A first draw that succeeds shows that the refusals below come from the one setting changed
    // in each pass.
    EXPECT_TRUE(cloud_surface.drew);
    PlanetDef& def = *engine_.current_planet;
    // Each pass sets all three fields, so the one before is undone: first the planet's gaseous
    // flag, then its clouds, then the type's gaseous flag.
    for (int c = 0; c < 3; ++c) {
        def.gaseous = c == 0;
        def.clouds = c == 1 ? 0 : 1;
        type_->gaseous = c == 2;
        engine_.DrawClouds();
        EXPECT_FALSE(cloud_surface.drew) << c;
    }
}

// ---- backdrop ----

TEST_F(SkyLayers, TheBackdropFollowsTheViewersCell)
{
    engine_.MakeGroundStorage();
    // The shift is the remainder on division by 8: 13 leaves 5, giving -5 cells of 800 units, and
    // 200 leaves none. The grid thus moves in steps of eight cells.
    engine_.viewer_zone_cell_x = 13;
    engine_.viewer_zone_cell_z = 200;
    engine_.window_origin_x = 256;
    engine_.window_origin_z = 256;
    engine_.sky_colour = 0xFF102030u;
    for (TerrainCell& cell : engine_.terrain_cells) cell.height = 700.0f;
    engine_.CellAt(123, 128).height = -50.0f; // grid point (0, 0): 256 - 128 - 5, 256 - 128
    engine_.window_rebuilt = 1;
    rec().ClearLog();
    engine_.DrawBackdrop();
    ASSERT_TRUE(map_detail.drew);
    EXPECT_FLOAT_EQ(map_detail.shift_x, -5.0f * 800.0f);
    EXPECT_FLOAT_EQ(map_detail.shift_z, 0.0f);
    const TerrainVertex& corner = map_detail.vertices[0];
    // Heights are lowered by 500, and one below zero counts as zero first: -50 gives -500 and not
    // -550, while 700 gives 200.
    EXPECT_FLOAT_EQ(corner.y, -500.0f);
    EXPECT_FLOAT_EQ(corner.tu, -5.0f / 256.0f);
    // Over ground below zero the sky colour keeps its red, green and blue but has an alpha of 0;
    // elsewhere it is opaque.
    EXPECT_EQ(corner.colour, 0x00102030u);
    EXPECT_FLOAT_EQ(map_detail.vertices[34].y, 200.0f);
    EXPECT_EQ(map_detail.vertices[34].colour, 0xFF102030u);
    // The depth buffer is cleared after the backdrop.
    const std::vector<std::string> log = rec().log();
    const auto draw = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("DrawIndexedPrimitive", 0) == 0; });
    ASSERT_NE(draw, log.end());
    // The search starts at the draw, so a Clear made before it does not count.
    EXPECT_NE(std::find_if(draw, log.end(), [](const std::string& l) { return l.rfind("Clear(", 0) == 0; }), log.end());
}

// ---- path textures ----

TEST_F(SkyLayers, PathTexturesAreReadFromTheGameDirectoryInAnyCase)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    dir.write("pte3/ptetex/Water1.TGA", demo_sky_game_files().at("water1.tga"));
    // The path differs from the file on disk both in case and in its separators, and is still
    // found.
    const int id = gfx_load_path_texture(*device, "PTE3\\PteTex\\water1.tga");
    ASSERT_GE(id, 0);
    EXPECT_EQ(device->GetTextureWidth(id), 128);
    EXPECT_EQ(gfx_load_path_texture(*device, "pte3\\ptetex\\none.tga"), -1);
    dir.write("pte3/ptetex/bad.tga", "not a picture");
    // A file that exists but can't be decoded gives the same -1 as a missing one.
    EXPECT_EQ(gfx_load_path_texture(*device, "pte3/ptetex/bad.tga"), -1);
    device->ReleaseTexture(id);
    EXPECT_EQ(device->GetTextureRecord(id), nullptr);
}

} // namespace
