// Planets seen from space: the sphere meshes of every level of detail, the ring, the cache of planet
// pictures, and the drawing of a planet on the recording device.
#include "gfx/gfx_test_device.h"

#include "core/angles.h"
#include "core/frame_state.h"
#include "core/resource_set.h"
#include "data/connect.h"
#include "dynamics/moving_object.h"
#include "gfx/bitmaps.h"
#include "gfx/shader_manager.h"
#include "hud/g2d.h"
#include "models/mesh.h"
#include "platform/image/tga_codec.h"
#include "platform/render/render_codes.h"
#include "support/temp_dir.h"
#include "terrain/planet_draw.h"
#include "terrain/planet_meshes.h"
#include "terrain/planets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A 32-bit TGA file of w x h pixels, every pixel (blue, green, red).
std::string picture(int w, int h, std::uint8_t blue, std::uint8_t green, std::uint8_t red)
{
    std::vector<std::uint8_t> bgra;
    for (int i = 0; i < w * h; ++i) bgra.insert(bgra.end(), {blue, green, red, 0xff});
    const auto bytes = tga_encode(bgra.data(), w, h, TgaWriteOptions{true, true, false});
    return std::string(bytes.begin(), bytes.end());
}

class Planets : public GfxDeviceTest {
  protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        fill_sine_table();
        make();
        gfx_device = device.get();
        resource_setup_parse("[RESOURCE]\narchive=R3.RES\ndirectory=r3\\\ninclude=*.*\n", dir.path().string());
        bitmap_reset_clock();
        contents.reserve(8); // the bodies point into it
    }
    void TearDown() override
    {
        planet_textures_free();
        planet_texture_cache_clear();
        bitmap_free_all();
        resource_close_all();
        resource_definitions.clear();
        resource_handles[2] = 0;
        game_clock_minutes = 0;
        game_clock_ms = 60000;
        render_origin = Vector3d();
        ShaderManager::Instance()->quality = 2;
        gfx_device = nullptr;
        GfxDeviceTest::TearDown();
    }
    // Writes the pictures, then opens the set that holds them.
    void Files(const std::vector<std::pair<std::string, std::string>>& files)
    {
        for (const auto& [name, bytes] : files) dir.write("r3/" + name, bytes);
        resource_handles[2] = resource_open("R3.RES");
    }
    // A planet body of the test region at `position` with its surface region and ring radii.
    MovingObject& Body(const Vector3d& position, float radius, std::int16_t inner, std::int16_t outer,
                       std::uint32_t period = 1440)
    {
        contents.push_back(RegionContent{});
        RegionContent& c = contents.back();
        c.type = content_planet;
        c.lower_range = inner;
        c.upper_range = outer;
        c.gate_parameter = period;
        c.links = &surface_link;
        c.link_count = 1;
        space.contents = contents.data();
        space.content_count = std::int16_t(contents.size());
        bodies.push_back(std::make_unique<MovingObject>());
        MovingObject& o = *bodies.back();
        o.flags = OBJECT_WORLD;
        o.region = &space;
        o.definition_index = std::int16_t(contents.size() - 1);
        o.position = position;
        o.radius = radius;
        return o;
    }
    TempDir dir;
    Region space, surface;
    Region* surface_link = &surface;
    std::vector<RegionContent> contents;
    std::vector<std::unique_ptr<MovingObject>> bodies;
};

TEST_F(Planets, EveryLevelHasItsSphereRingAndTiles)
{
    struct Level {
        int bands, points, triangles;
    } const levels[planet_lod_count] = {{40, 3255, 6400}, {32, 2095, 4096}, {28, 1611, 3136}, {24, 1191, 2304},
                                        {20, 835, 1600},  {18, 681, 1296},  {16, 543, 1024},  {14, 421, 784}};
    planet_init();
    for (int l = 0; l < planet_lod_count; ++l) {
        ASSERT_TRUE(planet_meshes[l]) << l;
        const Mesh& mesh = *planet_meshes[l];
        EXPECT_EQ(mesh.name, "planet_mesh:LOD " + std::to_string(l));
        EXPECT_EQ(planet_band_counts[l], levels[l].bands);
        EXPECT_EQ(planet_sphere_points(levels[l].bands), levels[l].points) << l;
        EXPECT_EQ(mesh.position_count, levels[l].points + 192) << l;
        ASSERT_EQ(mesh.draw_ranges.size(), 9u) << l;
        int sphere = 0;
        for (int r = 0; r < 8; ++r) {
            EXPECT_EQ(int(mesh.draw_ranges[r].face_count), levels[l].bands * levels[l].bands / 2) << l << " tile " << r;
            sphere += int(mesh.draw_ranges[r].face_count);
        }
        EXPECT_EQ(sphere, levels[l].triangles) << l;
        EXPECT_EQ(mesh.draw_ranges[8].face_count, 192u) << l;
        EXPECT_GE(mesh.vertex_buffer, 0) << l;
        // Every point lies on the sphere or in the ring's plane, within the box.
        for (const MeshVertex& v : mesh.vertices) {
            const double r = std::sqrt(double(v.position[0]) * v.position[0] + double(v.position[1]) * v.position[1] +
                                       double(v.position[2]) * v.position[2]);
            const bool on_sphere = std::abs(r - 1000000.0) < 5000.0; // the sine table is not interpolated
            const bool on_ring = v.position[1] == 0.0f && (std::abs(r - 1200000.0) < 6000.0 || std::abs(r - 2500000.0) < 12000.0);
            ASSERT_TRUE(on_sphere || on_ring) << l << ": " << r;
            for (float uv : v.uv) ASSERT_TRUE(uv >= 0.0f && uv <= 1.0f) << l;
        }
    }
    EXPECT_EQ(ring_radii[0], 120);
    EXPECT_EQ(ring_radii[1], 250);
    ASSERT_NE(ring_bitmap, nullptr);
    for (int row = 0; row < 128; ++row) {
        const int grey = ring_bitmap->rows[row][0];
        EXPECT_TRUE(grey >= 16 && grey <= 47) << row;
    }
    ASSERT_NE(flat_planet_bitmap, nullptr);
    EXPECT_EQ(flat_planet_bitmap->rows[0][0], 128);
    EXPECT_EQ(flat_planet_bitmap->rows[0][3], 255);

    // A second start changes nothing.
    const Mesh* first = planet_meshes[0].get();
    const Bitmap* ring = ring_bitmap;
    planet_init();
    EXPECT_EQ(planet_meshes[0].get(), first);
    EXPECT_EQ(ring_bitmap, ring);
}

// The picture lies on the sphere as a map: its first rows at the north pole, its middle rows (the
// last of an upper tile, the first of a lower one) at the equator, its last rows at the south pole.
// Turned the other way each tile put a pole's rows on the equator, a pale band round every planet.
TEST_F(Planets, ThePicturesPolesLieAtTheSpheresPoles)
{
    planet_init();
    const Mesh& mesh = *planet_meshes[planet_lod_count - 1];
    for (int r = 0; r < 8; ++r) {
        const MeshDrawRange& range = mesh.draw_ranges[std::size_t(r)];
        bool pole = false, equator = false;
        for (std::uint32_t i = 0; i < range.face_count * 3; ++i) {
            const MeshVertex& v = mesh.vertices[mesh.indices[range.start_index + i]];
            const float height = v.position[1]; // the poles lie on the y axis
            const float drawn_v = v.uv[1];
            if (std::abs(height) > 999000.0f) {
                pole = true;
                EXPECT_NEAR(drawn_v, r < 4 ? 0.0f : 1.0f, 1e-6f) << "tile " << r;
            }
            if (std::abs(height) < 1.0f) {
                equator = true;
                EXPECT_NEAR(drawn_v, r < 4 ? 1.0f : 0.0f, 1e-6f) << "tile " << r;
            }
            EXPECT_TRUE(r < 4 ? height > -1.0f : height < 1.0f) << "tile " << r << " height " << height;
        }
        EXPECT_TRUE(pole && equator) << "tile " << r;
    }
}

TEST_F(Planets, NothingIsBuiltWithoutADevice)
{
    gfx_device = nullptr;
    planet_init();
    EXPECT_FALSE(planet_meshes[0]);
    EXPECT_EQ(ring_bitmap, nullptr);
}

TEST_F(Planets, PicturesAreMeasuredBlendedAndCachedNewestFirst)
{
    Files({{"red.tga", picture(1024, 512, 10, 20, 200)},
           {"black.tga", picture(1024, 512, 0, 0, 0)},
           {"small.tga", picture(512, 256, 1, 2, 3)},
           {"p1.tga", picture(1024, 512, 1, 1, 1)},
           {"p2.tga", picture(1024, 512, 2, 2, 2)},
           {"p3.tga", picture(1024, 512, 3, 3, 3)},
           {"p4.tga", picture(1024, 512, 4, 4, 4)}});
    ASSERT_EQ(load_planet_texture("red"), 1);
    EXPECT_EQ(planet_colour[0], 255);
    EXPECT_EQ(planet_colour[1], 255 * 20 / 200);
    EXPECT_EQ(planet_colour[2], 255 * 10 / 200);
    Bitmap* red = planet_texture_slots[0];
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->tile_count, 8);
    const std::string red_name = red->name;

    // An all-black picture has no brightest channel: it stays black.
    ASSERT_EQ(load_planet_texture("black"), 1);
    EXPECT_EQ(planet_colour[0], 0);
    EXPECT_EQ(planet_colour[1], 0);
    EXPECT_EQ(planet_colour[2], 0);

    // Another size, or no file at all, is not loaded and leaves the cache as it was.
    EXPECT_EQ(load_planet_texture("small"), 0);
    EXPECT_EQ(load_planet_texture("missing"), 0);
    EXPECT_EQ(planet_texture_slots[1], red);

    // Four more: the oldest (red) drops out and the newest is first.
    for (const char* name : {"p1", "p2", "p3", "p4"}) ASSERT_EQ(load_planet_texture(name), 1) << name;
    EXPECT_EQ(planet_texture_slots[0]->name, "p4.tga");
    EXPECT_EQ(planet_texture_slots[3]->name, "p1.tga");
    // Compared by name: a new picture may take the dropped one's address.
    for (Bitmap* b : planet_texture_slots) EXPECT_NE(b->name, red_name);
}

TEST_F(Planets, SeamsAreBlendedAcrossTilesAndTheWrap)
{
    // Columns 0..1023 of the picture hold their own column number / 4 in blue, rows their row / 2 in green.
    std::vector<std::uint8_t> bgra;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 1024; ++x) bgra.insert(bgra.end(), {std::uint8_t(x / 4), std::uint8_t(y / 2), 0, 0xff});
    const auto bytes = tga_encode(bgra.data(), 1024, 512, TgaWriteOptions{true, true, false});
    Files({{"grad.tga", std::string(bytes.begin(), bytes.end())}});
    ASSERT_EQ(load_planet_texture("grad"), 1);
    const Bitmap& b = *planet_texture_slots[0];
    const auto px = [&](int x, int y, int c) { return int(b.rows[y][x * 4 + c]); };
    EXPECT_EQ(px(255, 10, 0), px(256, 10, 0));
    EXPECT_EQ(px(511, 10, 0), px(512, 10, 0));
    EXPECT_EQ(px(767, 10, 0), px(768, 10, 0));
    EXPECT_EQ(px(0, 10, 0), px(1022, 10, 0));
    EXPECT_EQ(px(0, 10, 0), (0 + 255) / 2);
    EXPECT_EQ(px(100, 255, 1), px(100, 256, 1));
    EXPECT_EQ(px(100, 10, 0), 25) << "the rest is left alone";
}

TEST_F(Planets, TheBodyFallsBackToItsSecondPictureAndKeysItsRegion)
{
    Files({{"second.tga", picture(1024, 512, 5, 5, 5)}});
    surface.surface_text1 = "first";
    surface.surface_text2 = "second";
    EXPECT_EQ(check_planet_textures(&surface), 1);
    EXPECT_EQ(planet_texture_slots[0]->name, "second.tga");
    EXPECT_EQ(planet_texture_keys[0], &surface);
    planet_texture_cache_clear();
    EXPECT_EQ(planet_texture_keys[0], nullptr);
    EXPECT_NE(planet_texture_slots[0], nullptr) << "the pictures stay until replaced";
}

TEST(PlanetTurn, OneTurnPerPeriod)
{
    struct Case {
        int minutes, ms_left;
        std::uint32_t period;
        std::uint32_t angle;
    } const cases[] = {
        {0, 60000, 1440, 0},
        {360, 60000, 1440, 0x40000000u},  // a quarter of the day
        {1440 + 720, 60000, 1440, 0x80000000u}, // whole turns drop out
        {0, 30000, 1, 0x80000000u},       // half a minute of a one-minute day
        {500, 1234, 0, 0},                // no period: no turn
    };
    for (const Case& c : cases) {
        const std::int32_t off = std::int32_t(planet_rotation_angle(c.minutes, c.ms_left, c.period) - c.angle);
        EXPECT_LT(std::abs(off), 64) << c.minutes;
    }
}

TEST_F(Planets, RingDepthIsTheNearestRingPointAtLeast100)
{
    // The camera looks along the game's y axis, across the rings, which lie in the planet's equator
    // plane (the game's x-y plane): their nearest point is the outer radius before the planet.
    Transform camera;
    const float turned[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    std::memcpy(camera.rotation, turned, sizeof turned);
    MovingObject& ringed = Body(Vector3d(0.0, 100000.0, 0.0), 10000.0f, 150, 300);
    const float near_distance = planet_setup_transform(&ringed, 0, camera);
    EXPECT_NEAR(near_distance, 100000.0f - 30000.0f, 100.0f);
    EXPECT_EQ(ring_radii[0], 150);
    EXPECT_EQ(ring_radii[1], 300);

    // The camera inside the rings: they pass behind it.
    MovingObject& close = Body(Vector3d(0.0, 5000.0, 0.0), 10000.0f, 150, 300);
    EXPECT_EQ(planet_setup_transform(&close, 0, camera), 100.0f);

    MovingObject plain_object;
    EXPECT_EQ(planet_setup_transform(&plain_object, 0, camera), -1.0f);
}

// The states of the planet's draws and whether the depth buffer was cleared, from the device log.
struct DrawStates {
    int draws = 0, z_enabled_draws = 0, depth_clears = 0;
};

DrawStates draw_states(const std::vector<std::string>& log)
{
    DrawStates s;
    int z = -1;
    for (const std::string& l : log) {
        if (l.rfind("SetRenderState(7, ", 0) == 0) z = std::atoi(l.c_str() + 18);
        if (l.rfind("DrawIndexedPrimitive(", 0) == 0) {
            ++s.draws;
            if (z == 1) ++s.z_enabled_draws;
        }
        if (l.rfind("Clear(", 0) == 0 && l.find(", 2, ") != std::string::npos) ++s.depth_clears;
    }
    return s;
}

TEST_F(Planets, DrawingUsesDepthOnlyForRingsAndGlowsWithQuality)
{
    Files({{"world.tga", picture(1024, 512, 40, 80, 160)}});
    surface.surface_text1 = "world";
    surface.surface_text2 = "world";
    MovingObject& plain = Body(Vector3d(0.0, 0.0, 100000.0), 10000.0f, 0, 0);
    MovingObject& ringed = Body(Vector3d(0.0, 0.0, 100000.0), 10000.0f, 150, 300);
    planet_init();

    struct Case {
        MovingObject* body;
        int quality;
        int draws, depth_clears;
    } const cases[] = {
        {&plain, 2, 16, 0}, // 8 tiles and their 8 glows
        {&plain, 0, 8, 0},  // no glow at quality 0
        {&ringed, 2, 17, 1},
    };
    for (const Case& c : cases) {
        ShaderManager::Instance()->quality = c.quality;
        rec().ClearLog();
        for (CachedState& state : device->states) state.sent = -1; // every state is sent again
        draw_planet(c.body, 1, 1);
        const DrawStates s = draw_states(rec().log());
        EXPECT_EQ(s.draws, c.draws) << c.quality;
        EXPECT_EQ(s.depth_clears, c.depth_clears);
        if (c.body == &plain) EXPECT_EQ(s.z_enabled_draws, 0) << "no rings, no depth test";
        else EXPECT_GT(s.z_enabled_draws, 0);
    }
    EXPECT_EQ(planet_texture_keys[0], &surface);
    EXPECT_EQ(planet_colour[0], 255);
    EXPECT_EQ(planet_colour[2], 255 * 40 / 160);
}

TEST_F(Planets, TwoRingSizesInAFrameRewriteTheRingPointsEachTime)
{
    MovingObject& a = Body(Vector3d(0.0, 0.0, 100000.0), 10000.0f, 150, 300);
    MovingObject& b = Body(Vector3d(0.0, 0.0, 100000.0), 10000.0f, 200, 220);
    planet_init();
    const Mesh& mesh = *planet_meshes[7];
    const auto outer_radius = [&] {
        float r = 0.0f;
        for (const MeshVertex& v : mesh.vertices)
            if (v.position[1] == 0.0f) r = std::max(r, std::abs(v.position[0]));
        return r;
    };
    for (int frame = 0; frame < 2; ++frame) {
        draw_planet(&a, 7, 0);
        EXPECT_NEAR(outer_radius(), 3000000.0f, 1000.0f);
        EXPECT_EQ(ring_radii[1], 300);
        draw_planet(&b, 7, 0);
        EXPECT_NEAR(outer_radius(), 2200000.0f, 1000.0f);
        EXPECT_EQ(ring_radii[0], 200);
    }
}

} // namespace
