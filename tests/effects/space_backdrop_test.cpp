// The space backdrop: the sun's direction in space and on a planet, the sun sprite at the screen's
// edges, the starfield that follows the camera and the views that draw no stars.
#include "gfx/gfx_test_device.h"

#include "core/angles.h"
#include "core/display_state.h"
#include "core/game_random.h"
#include "core/render_switches.h"
#include "data/connect.h"
#include "effects/debris_clusters.h"
#include "effects/debris_field.h"
#include "effects/scenery.h"
#include "gfx/bitmaps.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "hud/screen_batchers.h"
#include "hud/view_state.h"
#include "support/call_log.h"
#include "terrain/terrain_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The game's device, noting the points drawn and the corners of each textured rectangle.
class BackdropDevice : public GfxDevice {
  public:
    BackdropDevice() : GfxDevice(0) {}
    RenderResult DrawVB(int vb, int start, int primitives, int type) override
    {
        if (type == 1) points += primitives;
        return GfxDevice::DrawVB(vb, start, primitives, type);
    }
    RenderResult DrawPrimitiveUP(const void* vertices, int primitives, int stride, std::uint32_t fvf,
                                 int type) override
    {
        const auto* v = static_cast<const ScreenTexVertex*>(vertices);
        Rect r{v[0].x, v[0].y, v[0].x, v[0].y};
        for (int i = 1; i < primitives * 3; ++i) {
            r.x0 = std::min(r.x0, v[i].x), r.y0 = std::min(r.y0, v[i].y);
            r.x1 = std::max(r.x1, v[i].x), r.y1 = std::max(r.y1, v[i].y);
        }
        rects.push_back(r);
        return GfxDevice::DrawPrimitiveUP(vertices, primitives, stride, fvf, type);
    }
    struct Rect {
        float x0, y0, x1, y1;
    };
    int points = 0;
    std::vector<Rect> rects;
};

double length(const Vector3d& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

void expect_near(const Vector3d& a, const Vector3d& b, double tolerance, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// An orthonormal basis whose first column is the unit vector v.
void basis(const Vector3d& v, double b[3][3])
{
    const Vector3d helper = std::fabs(v.x) < 0.9 ? Vector3d(1, 0, 0) : Vector3d(0, 1, 0);
    Vector3d u(v.y * helper.z - v.z * helper.y, v.z * helper.x - v.x * helper.z, v.x * helper.y - v.y * helper.x);
    u = u.Normalized();
    const Vector3d w(v.y * u.z - v.z * u.y, v.z * u.x - v.x * u.z, v.x * u.y - v.y * u.x);
    const Vector3d c[3] = {v, u, w};
    for (int k = 0; k < 3; ++k) {
        b[0][k] = c[k].x;
        b[1][k] = c[k].y;
        b[2][k] = c[k].z;
    }
}

// A camera whose rotation turns the unit vector `from` into the unit vector `to`.
Transform camera_turning(const Vector3d& from, const Vector3d& to)
{
    double f[3][3], t[3][3];
    basis(from, f);
    basis(to, t);
    Transform camera;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            camera.rotation[i][j] = float(t[i][0] * f[j][0] + t[i][1] * f[j][1] + t[i][2] * f[j][2]);
    return camera;
}

class SpaceBackdrop : public ::testing::Test {
  protected:
    void SetUp() override
    {
        fill_sine_table();
        Open(640, 480);
        render_switches[SWITCH_DYNAMIC_STARS_FX] = 1;
        view_mode = 0;
        call_logging = true;
        game_srand(12345);
    }
    void TearDown() override
    {
        bitmap_free(sun_bitmap);
        Close();
        render_device_factory = platform_create_render_device;
        direct3d.reset();
        adapter_list = AdapterModeList();
        render_switches[SWITCH_DYNAMIC_STARS_FX] = 0;
        view_mode = -1;
        stars_ready = 0;
        sun_direction = Vector3d(0.0, 0.0, -1.0);
        sun_view_direction = Vector3d();
        sun_visible = 0;
        view_origin = render_origin = camera_offset = Vector3d();
        camera_transform = Transform();
        terrain_engine = nullptr;
        planet_size = 0;
        screen_width = screen_height = 0;
        call_logging = false;
        logged_calls().clear();
    }
    void Open(int width, int height)
    {
        screen_width = width;
        screen_height = height;
        use_display_system(FakeDisplaySystem::standard());
        render_device_factory = make_recording_device;
        device = std::make_unique<BackdropDevice>();
        device->SetDisplaySettings(1, width, height, 32, 2, 0);
        ASSERT_EQ(device->Create(nullptr), 1);
        gfx_device = device.get();
        screen_batches_reset();
    }
    void Close()
    {
        g2d_end_flat();
        g2d_free();
        screen_batches_reset();
        gfx_device = nullptr;
        device.reset();
    }
    // Forgets what the device saw.
    void ForgetDraws()
    {
        device->points = 0;
        device->rects.clear();
        Recording()->ClearLog();
        logged_calls().clear();
    }
    // The sun sprite, ready in the bitmap list so that no archive is needed.
    void ProvideSun()
    {
        sun_bitmap = bitmap_alloc(32, 32, "flare6.bmp", kBitmap1555 | kBitmapFromFile, false);
        sun_bitmap->next = bitmap_list;
        bitmap_list = sun_bitmap;
    }
    // The debris clusters made around the camera, which are then let go.
    int DebrisClusters()
    {
        int n = 0;
        for (DebrisCluster* c = region.debris_clusters; c; c = c->next) ++n;
        debris_free_region(&region);
        return n;
    }
    std::vector<std::string> PointSizes() const
    {
        std::vector<std::string> sizes;
        for (const std::string& line : Recording()->LogLines("SetRenderState(154,")) sizes.push_back(line);
        return sizes;
    }
    RecordingDevice* Recording() const { return static_cast<RecordingDevice*>(device->render()); }

    std::unique_ptr<BackdropDevice> device;
    Region region;
    Bitmap* sun_bitmap = nullptr;
};

TEST_F(SpaceBackdrop, StarsInitDrawsTheSunThenEachStarAndItsColourInTurn)
{
    view_origin = Vector3d(1.0e6, -2.0e5, 5.0e4);
    game_srand(777);
    // The sun from the first six draws: a value, then its sign, for x, y and z.
    int c[3];
    for (int& v : c) {
        v = game_rand();
        v = (game_rand() & 1) ? v : -v;
    }
    ASSERT_TRUE(c[0] && c[1] && c[2]) << "pick a seed whose sun draws no zero";
    const Vector3d expected = Vector3d(c[0], c[1], c[2]).Normalized();

    game_srand(777);
    const std::uint64_t before = game_rand_draws();
    stars_init();
    // Six for the sun, then per star four for its place and three for its colour.
    EXPECT_EQ(game_rand_draws() - before, 6u + 1024u * 7u);
    expect_near(sun_direction, expected, 1e-6, "sun");
    EXPECT_NEAR(length(sun_direction), 1.0, 1e-6);
    EXPECT_EQ(stars_ready, 0); // left to the backdrop

    double farthest = 0.0;
    for (int i = 0; i < STAR_COUNT; ++i) {
        farthest = std::max(farthest, length(starfield[i].Minus(view_origin)));
        const std::uint32_t colour = star_colours[i];
        EXPECT_EQ(colour >> 24, 0xC0u);
        for (int shift : {16, 8, 0}) {
            const std::uint32_t channel = colour >> shift & 0xFF;
            EXPECT_GE(channel, 127u);
            EXPECT_LE(channel, 255u);
        }
    }
    EXPECT_LT(farthest, 30000.0 * 1.01);
    EXPECT_GT(farthest, 20000.0);
}

TEST_F(SpaceBackdrop, TheSpaceSunIsFixedAndSeenThroughTheCamera)
{
    const Vector3d sun(0.108, 0.914, 0.391);
    Transform view;
    // The camera looks with view x along world y, view y along world z and view z along world x.
    Transform camera;
    const float rows[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    std::copy(&rows[0][0], &rows[0][0] + 9, &camera.rotation[0][0]);
    camera.translation = Vector3d(5, 6, 7);
    sun_direction = Vector3d(1, 0, 0);
    update_sun_direction(&region, 0, view, camera);
    // The turns go through the game's sine table: near the ideal direction, not on it.
    expect_near(sun_direction, sun, 3e-3, "world");
    EXPECT_NEAR(length(sun_direction), 1.0, 1e-6);
    expect_near(sun_view_direction, Vector3d(sun_direction.y, sun_direction.z, sun_direction.x), 1e-6, "view");
    EXPECT_EQ(view.translation.x, 5.0);
    EXPECT_EQ(view.rotation[2][0], 1.0f);
}

TEST_F(SpaceBackdrop, APlanetsSunTurnsOnceADayAboutTheXAxis)
{
    TerrainEngine engine;
    struct Case {
        const char* what;
        bool engine;
        int clock, day_length, size;
        double camera_y;
        Vector3d sun;
    } cases[] = {
        {"no terrain engine: midnight", false, 720, 1440, 0, 0.0, {0, 0, -1}},
        {"midnight", true, 0, 1440, 0, 0.0, {0, 0, -1}},
        {"a quarter of the day", true, 360, 1440, 0, 0.0, {0, 1, 0}},
        {"half a day: overhead", true, 720, 1440, 0, 0.0, {0, 0, 1}},
        {"three quarters", true, 1080, 1440, 0, 0.0, {0, -1, 0}},
        {"a longer day", true, 1000, 4000, 0, 0.0, {0, 1, 0}},
        {"a day past its end wraps", true, 2160, 1440, 0, 0.0, {0, 0, 1}},
        {"half the planet further along y", true, 0, 1440, 2, 204800.0, {0, 0, 1}},
        {"a day of no length leaves the clock out", true, 720, 0, 0, 0.0, {0, 0, -1}},
    };
    engine.planet_defs.resize(1);
    std::snprintf(engine.planet_defs[0].name, sizeof engine.planet_defs[0].name, "%s", "TarsisPrime");
    region.name = "tarsisprime";
    for (const Case& c : cases) {
        terrain_engine = c.engine ? &engine : nullptr;
        engine.day_clock = c.clock;
        engine.planet_defs[0].planet_day = c.day_length;
        planet_size = c.size;
        // The eye stands at the render origin while the view transform has no translation.
        view_origin = render_origin = Vector3d(0.0, c.camera_y, 0.0);
        Transform view;
        update_sun_direction(&region, 1, view, Transform());
        expect_near(sun_direction, c.sun, 1e-3, c.what);
        // Seen through a camera that is not turned, the view direction is the world direction.
        expect_near(sun_view_direction, sun_direction, 1e-3, c.what);
    }
}

TEST_F(SpaceBackdrop, TheSunSpriteShowsOnlyInsideTheScreen)
{
    ProvideSun();
    struct Case {
        int height;
        double x, y, z; // the sun in the view's frame
        bool visible;
        int sx, sy, r;
    } cases[] = {
        // Ratios half a pixel off whole pixels, so that rounding of the camera's floats cannot move them.
        {480, 0.0, 0.0, 1.0, true, 320, 240, 10},
        {960, 0.0, 0.0, 1.0, true, 320, 480, 20},
        {480, 0.5015, 0.2515, 1.0, true, 480, 160, 10},
        {480, 0.9984, 0.0, 1.0, false, 0, 0, 0},       // the last column: outside
        {480, 0.9953, 0.0, 1.0, true, 638, 240, 10},   // the column before it
        {480, -1.0015, 0.0, 1.0, true, 0, 240, 10},    // the first column
        {480, -1.0047, 0.0, 1.0, false, 0, 0, 0},      // left of it
        {480, 0.0, -0.7484, 1.0, false, 0, 0, 0},      // the last row: outside
        {480, 0.0, -0.7453, 1.0, true, 320, 478, 10},  // the row before it
        {480, 0.0, 0.0, -1.0, false, 0, 0, 0},         // behind the camera
        {480, 0.0, 0.0, 0.0, false, 0, 0, 0},          // in the camera's plane
    };
    for (const Case& c : cases) {
        ForgetDraws();
        screen_height = c.height;
        Vector3d view_sun(c.x, c.y, c.z);
        if (length(view_sun) == 0.0) view_sun = Vector3d(1.0, 0.0, 0.0);
        Transform view;
        update_sun_direction(&region, 0, view, Transform());
        const Transform camera = camera_turning(sun_direction, view_sun.Normalized());
        sun_visible = 1;
        draw_space_backdrop(&region, camera, 0);
        const std::string what = std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.z) +
                                 " at " + std::to_string(c.height);
        EXPECT_EQ(sun_visible, c.visible ? 1 : 0) << what;
        ASSERT_EQ(device->rects.size(), c.visible ? 1u : 0u) << what;
        if (!c.visible) continue;
        const BackdropDevice::Rect& r = device->rects[0];
        EXPECT_EQ(r.x0, float(c.sx - c.r)) << what;
        EXPECT_EQ(r.y0, float(c.sy - c.r)) << what;
        EXPECT_EQ(r.x1 - r.x0, float(2 * c.r + 1)) << what;
        EXPECT_EQ(r.y1 - r.y0, float(2 * c.r + 1)) << what;
    }
}

TEST_F(SpaceBackdrop, AMissingSunPictureDrawsNothing)
{
    draw_space_backdrop(&region, camera_turning(Vector3d(0.108016, 0.914056, 0.390731), Vector3d(0, 0, 1)), 0);
    EXPECT_EQ(sun_visible, 1);
    EXPECT_TRUE(device->rects.empty());
}

TEST_F(SpaceBackdrop, StarsFollowACameraThatJumpsFar)
{
    draw_space_backdrop(&region, Transform(), 0);
    EXPECT_EQ(stars_ready, 1);
    EXPECT_GT(device->points, 20);
    const std::vector<std::string> sizes = PointSizes();
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], "SetRenderState(154, " + std::to_string(std::bit_cast<std::uint32_t>(1.2f)) + ")");
    EXPECT_EQ(sizes[1], "SetRenderState(154, " + std::to_string(std::bit_cast<std::uint32_t>(1.0f)) + ")");

    // The field was placed anywhere within reach of the camera; a jump puts every star on the sphere.
    view_origin = Vector3d(40000.0, -25000.0, 3.0e6);
    draw_space_backdrop(&region, Transform(), 0);
    // The table square root errs on the short side, so a star lies a little beyond the sphere.
    for (int i = 0; i < STAR_COUNT; ++i) {
        const double d = length(starfield[i].Minus(view_origin));
        EXPECT_GE(d, 27000.0 * 0.999);
        EXPECT_LE(d, 27000.0 * 1.02);
    }
    // A small move keeps the stars where they are.
    const Vector3d kept = starfield[7];
    view_origin = view_origin.Plus(Vector3d(100.0, 0.0, 0.0));
    draw_space_backdrop(&region, Transform(), 0);
    EXPECT_EQ(starfield[7].x, kept.x);
    EXPECT_EQ(starfield[7].z, kept.z);
}

TEST_F(SpaceBackdrop, StarsAndDebrisOnlyWhereTheyBelong)
{
    struct Case {
        const char* what;
        int mode, planet, dynamic_stars;
        bool stars, debris;
    } cases[] = {
        {"space", 0, 0, 1, true, true},
        {"fleet-command view", VIEW_FLEET_COMMAND, 0, 1, false, true},
        {"dynamic stars off", 0, 0, 0, false, true},
        {"planet surface", 0, 1, 1, false, false},
    };
    // The camera at the origin inside a debris field whose clusters hold no rock.
    DebrisFieldFixture field;
    field.Attach(region, Vector3d(), 3200.0f, 0);
    for (const Case& c : cases) {
        ForgetDraws();
        view_mode = c.mode;
        region.planet_surface = std::uint8_t(c.planet);
        render_switches[SWITCH_DYNAMIC_STARS_FX] = std::uint8_t(c.dynamic_stars);
        stars_ready = 0;
        draw_space_backdrop(&region, Transform(), 0);
        EXPECT_EQ(device->points > 0, c.stars) << c.what;
        EXPECT_EQ(PointSizes().size(), c.stars ? 2u : 0u) << c.what;
        EXPECT_EQ(DebrisClusters() > 0, c.debris) << c.what;
        EXPECT_EQ(stars_ready, 1) << c.what;
    }
}

} // namespace
