// The frame of the flying game: the 3D viewport, the order of the frame's steps in each branch, the
// region change, the planet's day clock, the statistics lines and the frame without a region.
#include "hud/view_fixture.h"

#include "gfx/gfx_test_device.h"

#include "commands/menus.h"
#include "core/input_queues.h"
#include "core/version.h"
#include "effects/effect_list.h"
#include "effects/palette.h"
#include "effects/particle_effects.h"
#include "effects/special_fx_manager.h"
#include "gfx/shader_manager.h"
#include "commands/hud_hot_spots.h"
#include "hud/cockpit.h"
#include "hud/scene_draw.h"
#include "hud/world_pass.h"
#include "platform/clock.h"
#include "platform/render/render_device_factory.h"
#include "support/allocation_failure.h"
#include "support/reference_image.h"
#include "support/temp_dir.h"
#include "terrain/terrain_engine.h"
#include "world/scenario.h"

#include "terrain/planets.h"
#include "terrain/pte_facade.h"
#include "hud/weather.h"
#include "effects/weather_effects.h"

#include "hud/hud_drawer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The frame's steps in order, as the device, the effect list and the observers below see them.
std::vector<std::string> steps_seen;
void step(const char* name)
{
    steps_seen.emplace_back(name);
}

// The device of the game with its clears, world-view pushes and the world pass's sun light noted, so
// that they show in order among the frame's steps.
class SceneDevice : public GfxDevice {
  public:
    SceneDevice() : GfxDevice(0) {}
    void Clear(int flags) override
    {
        step("Clear");
        GfxDevice::Clear(flags);
    }
    int PushWVM() override
    {
        step("PushWVM");
        return GfxDevice::PushWVM();
    }
    void PopWVM() override
    {
        step("PopWVM");
        GfxDevice::PopWVM();
    }
    // The world pass over the scene starts by lighting the region with its sun.
    void SetLightDirection(int index, const Vector& v) override
    {
        step("sun light");
        GfxDevice::SetLightDirection(index, v);
    }
    // The layers of the hyperspace tunnel, drawn by the special-effects manager's frame entry.
    RenderResult DrawIndexedPrimitiveUP(const void* vertices, int vertex_type, int vertex_count,
                                        const std::uint16_t* indices, int primitives, int type) override
    {
        if (vertex_type == 2 && vertex_count == 341) step("tunnel layer");
        return GfxDevice::DrawIndexedPrimitiveUP(vertices, vertex_type, vertex_count, indices, primitives, type);
    }
};

// An effect that notes each pass of the effect list that reaches it under the pass's name, so that the
// passes show in order among the frame's steps.
class PassProbe : public ParticleEffect {
  public:
    PassProbe() : ParticleEffect(0, Vector(), 0, "", 0) {}
    void Animate() override { step("EffectList::AnimateAll"); }
    void FollowParent() override { step("EffectList::FollowParents"); }
    bool Update() override
    {
        step("EffectList::UpdateAll");
        return true;
    }
    void BuildVertices() override { step("EffectList::BuildAll"); }
    void Render() override { step("EffectList::DrawAll"); }
};

struct LoggedText {
    std::string text;
    int x, y, flags, font, palette;
};
std::vector<LoggedText> logged_texts;

void log_text(const char* text, int x, int y, int flags, int font, std::uint32_t, int palette)
{
    logged_texts.push_back({text, x, y, flags, font, palette});
}

class SceneDraw : public ViewTest {
  protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // Other suites of the binary hover over hidden HUD groups, which then show for a while.
        hud_groups_revealed = 0;
        // No terrain engine runs: the surface pass's view step finds no planet.
        pte_started = 1;
        use_display_system(FakeDisplaySystem::standard());
        render_device_factory = make_recording_device;
        game_config.SetSettings(game_settings, game_setting_count);
        probe = effect_list.Add(new PassProbe);
        probe->SetHolder(probe);
    }
    void TearDown() override
    {
        pte_started = 0;
        hud_groups_revealed = 0;
        // A surface frame's weather effect.
        if (weather_effect) effect_list.Remove(weather_effect);
        weather_reset();
        effect_list.Remove(probe);
        g2d_end_flat();
        g2d_free();
        screen_batches_reset();
        gfx_device = nullptr;
        device.reset();
        render_device_factory = platform_create_render_device;
        direct3d.reset();
        adapter_list = AdapterModeList();
        text_observer = nullptr;
        logged_texts.clear();
        platform_clock_set_real();
        personnel_screen_open = 0;
        tacops_drawn_region = nullptr;
        planet_clock_offset = 0;
        game_clock_minutes = 0;
        terrain_engine = nullptr;
        frame_statistics = FrameStatistics();
        view_fov = 60.0f;
        projection_matrix = Matrix();
        SpecialFxManager::Instance()->ResetTunnelClock();
        menu_view = 0;
        current_life_state = -128;
        screen_centre_x = screen_centre_y = screen_half_width = screen_half_height = 0;
        palette_load(nullptr, 0);
        ViewTest::TearDown();
    }

    // The game's device at that size, with a player of that kind in view `mode` of the test's region.
    void Start(Kind kind, int mode, int width = 640, int height = 480)
    {
        if (device) { // fonts and the 2D layer's state belong to the device they were made on
            g2d_end_flat();
            g2d_free();
            gfx_device = nullptr;
            device.reset();
        }
        screen_width = width;
        screen_height = height;
        device = std::make_unique<SceneDevice>();
        device->SetDisplaySettings(1, width, height, 32, 2, 0);
        ASSERT_EQ(device->Create(nullptr), 1);
        gfx_device = device.get();
        screen_batches_reset();
        MakePlayer(kind);
        view_mode = mode;
    }

    // The calls of one frame that tell its steps apart, in order.
    std::vector<std::string> Frame()
    {
        static const std::set<std::string> steps = {"Clear",
                                                    "PushWVM",
                                                    "PopWVM",
                                                    "sun light",
                                                    "EffectList::AnimateAll",
                                                    "EffectList::FollowParents",
                                                    "EffectList::UpdateAll",
                                                    "EffectList::BuildAll",
                                                    "EffectList::DrawAll",
                                                    "tunnel layer",
                                                    "ShaderManager::DrawFullScreenGlow",
                                                    "cockpit text",
                                                    "menu_hint_draw"};
        steps_seen.clear();
        // The tunnel stands for the special-effects manager's frame entry among the steps.
        SpecialFxManager::Instance()->RequestHyperspaceTunnel(Matrix());
        // The glow call is the shader manager's own: it shows in the calls where it ran.
        ShaderManager::glow_observer = [](const ShaderManager::GlowPassRecord&) {
            step("ShaderManager::DrawFullScreenGlow");
        };
        // The cockpit view shows as the texts it draws (its captions, the HUD's panels or the personnel
        // screen), noted once for a run of them.
        text_observer = [](const char*, int, int, int, int, std::uint32_t, int) {
            if (steps_seen.empty() || steps_seen.back() != "cockpit text") step("cockpit text");
        };
        // The hint step shows as the hint it draws (with the cursor off every hot spot, whose hover
        // would take the hint back).
        const int saved_x = mouse_x, saved_y = mouse_y;
        mouse_x = 320;
        mouse_y = 200;
        hint_text.text = "hint";
        hint_observer = [](const char*) { step("menu_hint_draw"); };
        draw_all();
        hint_observer = nullptr;
        text_observer = nullptr;
        hint_text = HintText();
        mouse_x = saved_x;
        mouse_y = saved_y;
        ShaderManager::glow_observer = nullptr;
        std::vector<std::string> names;
        for (const std::string& name : steps_seen)
            if (steps.count(name)) names.push_back(name);
        return names;
    }

    std::unique_ptr<SceneDevice> device;
    ParticleEffect* probe = nullptr;
};

TEST_F(SceneDraw, TheViewportFollowsTheRegionAndTheWeaponSight)
{
    struct Case {
        Kind kind;
        int mode;
        bool planet;
        float zoom, fov, near;
    } cases[] = {
        {COMMAND, 0, false, 1.0f, 60.0f, 2.0f}, {FIGHTER, 6, true, 1.0f, 60.0f, 0.6f},
        {FOOT, 24, false, 2.0f, 42.5f, 0.6f},   {FOOT, 24, true, 1.0f, 85.0f, 0.05f},
        {FOOT, 25, false, 2.0f, 60.0f, 2.0f},   {FIGHTER, 24, false, 2.0f, 60.0f, 2.0f}, // not on foot
    };
    for (const Case& c : cases) {
        Start(c.kind, c.mode, 800, 600);
        region.planet_surface = c.planet ? 1 : 0;
        weapon_zoom = c.zoom;
        draw_all();
        const Viewport& v = device->viewports[0];
        EXPECT_EQ(view_fov, c.fov) << c.mode;
        EXPECT_EQ(v.field_of_view, c.fov) << c.mode;
        EXPECT_EQ(v.near_distance, c.near) << c.mode;
        EXPECT_EQ(v.far_distance, 90000.0f);
        EXPECT_EQ(v.orthographic, 0);
        EXPECT_EQ(v.x, 0);
        EXPECT_EQ(v.y, 0);
        EXPECT_EQ(v.width, 800);
        EXPECT_EQ(v.height, 600);
        EXPECT_EQ(device->current_viewport, 0);
        Matrix pm;
        device->GetPM(pm);
        EXPECT_EQ(std::memcmp(pm.m, projection_matrix.m, sizeof pm.m), 0) << c.mode;
        EXPECT_EQ(std::memcmp(view_projection.m, projection_matrix.m, sizeof pm.m), 0);
        EXPECT_NE(projection_matrix.m[0][0], 1.0f);
        weapon_zoom = 1.0f;
    }
}

TEST_F(SceneDraw, EachBranchRunsItsStepsInOrderWithBalancedStates)
{
    const std::vector<std::string> effects = {"PushWVM",
                                              "EffectList::AnimateAll",
                                              "EffectList::FollowParents",
                                              "EffectList::UpdateAll",
                                              "EffectList::BuildAll",
                                              "EffectList::DrawAll",
                                              "PushWVM",
                                              "tunnel layer",
                                              "tunnel layer",
                                              "tunnel layer",
                                              "PopWVM",
                                              "PopWVM"};
    const std::vector<std::string> cockpit = {"cockpit text", "menu_hint_draw"};
    const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const std::vector<std::string> glow = {"ShaderManager::DrawFullScreenGlow"};
    // In space the sky comes first (without a SpaceBackground setting it only clears the screen once its
    // cube is made), then the world pass puts the camera on the world-view stack for the bodies, the
    // objects and the queued quads.
    const std::vector<std::string> space_pass = {"PushWVM", "PopWVM", "PushWVM", "PopWVM", "PushWVM", "PopWVM"};
    struct Case {
        const char* what;
        Kind kind;
        int mode;
        bool planet, personnel, blanked;
        std::vector<std::string> steps;
    } cases[] = {
        {"space", COMMAND, 0, false, false, false,
         join({{"Clear", "Clear", "sun light"},
               space_pass,
               effects,
               glow,
               cockpit})},
        {"planet", FIGHTER, 6, true, false, false,
         join({{"Clear", "sun light"}, effects, cockpit})},
        {"personnel screen in view 0", COMMAND, 0, false, true, false, join({{"Clear"}, glow, cockpit})},
        {"personnel screen on a planet", COMMAND, 0, true, true, false, join({{"Clear"}, cockpit})},
        {"personnel screen in another view", COMMAND, 2, false, true, false,
         join({{"Clear", "Clear", "sun light"},
               space_pass,
               effects,
               glow,
               cockpit})},
        {"screen blanked", FIGHTER, 6, false, false, true,
         join({{"Clear", "Clear", "sun light"},
               space_pass,
               effects,
               glow,
               {"Clear"},
               cockpit})},
    };
    for (const Case& c : cases) {
        Start(c.kind, c.mode);
        region.planet_surface = c.planet ? 1 : 0;
        personnel_screen_open = c.personnel ? 1 : 0;
        player->screen_blanked = c.blanked ? 1 : 0;
        render_origin = Vector3d(7.0, 8.0, 9.0);
        current_life_state = 5;
        menu_view_last = -1;
        EXPECT_EQ(Frame(), c.steps) << c.what;

        // The stacks and the fog are as the frame found them; the states of the 2D layer are set, and the
        // HUD leaves depth test and writes off.
        EXPECT_EQ(device->wvm_top, 0) << c.what;
        EXPECT_EQ(device->mwm_top, 0) << c.what;
        EXPECT_EQ(device->states[kStateFogEnable].stack.size(), 1u) << c.what;
        const bool world = !(c.personnel && c.mode == 0), hud_drawn = world && c.mode % 6 == 0;
        for (auto [state, value] : {std::pair{kStateFogEnable, 0},
                                    {kStateLighting, 0},
                                    {kStateZEnable, world && !hud_drawn ? 1 : 0},
                                    {kStateZWrite, hud_drawn ? 0 : 1},
                                    {kStateCullMode, 3},
                                    {kStateAmbient, -2}})
            EXPECT_EQ(device->GetState(state), value) << c.what << " state " << state;
        EXPECT_EQ(render_origin.x, 7.0) << c.what;
        EXPECT_EQ(current_life_state, c.personnel && c.mode == 0 ? 5 : -128) << c.what;
        EXPECT_EQ(menu_view_last, c.mode) << "the menus' frame ran in the view: " << c.what;
        EXPECT_EQ(menu_view, c.mode);
    }
}

TEST_F(SceneDraw, TheScreenCentreComesFromTheClipWindowEachFrame)
{
    for (auto [w, h] : {std::pair{640, 480}, {1024, 768}, {801, 601}}) {
        Start(FIGHTER, 6, w, h);
        set_clip_window(10, 10, 20, 20);
        screen_centre_x = screen_centre_y = screen_half_width = screen_half_height = 1;
        draw_all();
        EXPECT_EQ(screen_centre_x, w / 2);
        EXPECT_EQ(screen_half_width, w / 2);
        EXPECT_EQ(screen_centre_y, h / 2);
        EXPECT_EQ(screen_half_height, h / 2);
    }
}

TEST_F(SceneDraw, LeavingTheTacticalScreensRegionRestoresThePaletteAndRestartsTagEffects)
{
    Start(COMMAND, 0);
    Region drawn;
    DynamicObject shown, trail, bare;
    for (DynamicObject* o : {&shown, &trail, &bare}) o->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    trail.flags |= OBJECT_TRAIL;
    shown.model = new ModelNode;
    trail.model = new ModelNode;
    drawn.objects = &shown;
    shown.next = &trail;
    trail.next = &bare;

    const PaletteEntry changed = {1, 2, 3};
    // A restart turns the tag effects of the models off and on again: a model left with them off has
    // them on after it. A trail's model is left alone.
    struct Case {
        Region* drawn_last;
        bool palette_restored;
        bool restarted;
    } cases[] = {{&drawn, true, true}, {nullptr, true, false}, {&region, false, false}};
    for (const Case& c : cases) {
        tacops_drawn_region = c.drawn_last;
        for (int frame = 0; frame < 2; ++frame) { // every frame while the regions differ
            current_palette[7] = changed;
            shown.model->tag_effects_on = trail.model->tag_effects_on = 0;
            Frame();
            EXPECT_EQ(current_palette[7].r, c.palette_restored ? base_palette[7].r : changed.r);
            EXPECT_EQ(shown.model->tag_effects_on, c.restarted ? 1 : 0);
            EXPECT_EQ(trail.model->tag_effects_on, 0);
        }
    }
}

TEST_F(SceneDraw, APlanetsDayClockRunsOnTheGameMinutesWithinItsDay)
{
    TerrainEngine engine;
    struct Case {
        const char* what;
        int length, minutes, offset;
        bool engine, vision_3, on_foot;
        int mode;
        int clock; // -1: not set
    } cases[] = {
        {"minute of the day", 1440, 1500, 10, true, false, false, 6, 70},
        {"sums past the int range wrap unsigned", 1000, 0x7FFFFFFF, 0x7FFFFFFF, true, false, false, 6, 294},
        {"vision enhancer mode 3 in the sight view", 1440, 1500, 10, true, true, true, 24, 0},
        {"vision enhancer mode 3 in another view", 1440, 1500, 10, true, true, true, 25, 70},
        {"a day of no length", 0, 1500, 10, true, false, false, 6, -1},
        {"a negative day", -5, 1500, 10, true, false, false, 6, -1},
        {"no terrain engine", 1440, 1500, 10, false, false, false, 6, -1},
    };
    // The region's planet is the engine's current one, with its day length.
    engine.planet_defs.resize(1);
    std::snprintf(engine.planet_defs[0].name, sizeof engine.planet_defs[0].name, "%s", "TarsisPrime");
    region.name = "tarsisprime";
    // Loaded already for this region: the surface pass's view step finds it without reading files.
    engine.current_planet = &engine.planet_defs[0];
    pte_loaded_for = region.name;
    constexpr int untouched = 12345;
    for (const Case& c : cases) {
        Start(c.on_foot ? FOOT : FIGHTER, c.mode);
        region.planet_surface = 1;
        engine.planet_defs[0].planet_day = c.length;
        engine.day_length = c.length;
        engine.day_clock = untouched;
        game_clock_minutes = c.minutes;
        planet_clock_offset = c.offset;
        terrain_engine = c.engine ? &engine : nullptr;
        player->die_active = c.vision_3 ? 1 : 0;
        player->vision_mode = c.vision_3 ? 3 : 0;
        Frame();
        EXPECT_EQ(engine.day_clock, c.clock < 0 ? untouched : c.clock) << c.what;
    }
    terrain_engine = nullptr;
    pte_loaded_for.clear();
}

TEST_F(SceneDraw, TheStatisticsLinesMeasureHalfSecondPeriodsOnAWrappingClock)
{
    const std::string v = std::string("v") + version_text;
    // The cursor rests in the middle of the view, on no hot spot, so no tooltip joins the lines.
    const int saved_x = mouse_x, saved_y = mouse_y;
    mouse_x = 320;
    mouse_y = 240;
    for (std::uint32_t start : {1000u, 0xFFFFFE00u}) {
        Start(FIGHTER, 6);
        player_object->centre_panel_shown = 0; // the radar panel's read-outs are texts too
        player_object->right_panel_shown = 0;  // and so are the display panel's
        player_object->left_panel_shown = 0;   // and the information panel's
        player_object->hud_groups = 4;         // and the window instruments'
        frame_statistics = FrameStatistics();
        platform_clock_set_manual(start);
        text_observer = log_text;
        debug_eye_offset = Vector3d(0.01, -0.02, 1.0);
        eye_offset_shown = Vector3d(-12.5, 0.0, 3.0);

        show_statistics = 0;
        draw_all();
        EXPECT_TRUE(logged_texts.empty());
        EXPECT_FALSE(frame_statistics.started);

        show_statistics = 1;
        for (int frame = 1; frame <= 60; ++frame) {
            logged_texts.clear();
            draw_all();
            platform_clock_advance(20);
            std::string texts;
            for (const LoggedText& t : logged_texts) texts += "\"" + t.text + "\" ";
            ASSERT_EQ(logged_texts.size(), 3u) << texts;
            const std::string expected = frame < 27   ? v + ", inf ms,0.0 FPS"
                                         : frame < 53 ? v + ", 19.3 ms,51.9 FPS"
                                                      : v + ", 20.0 ms,50.0 FPS";
            EXPECT_EQ(logged_texts[0].text, expected) << "frame " << frame << " from " << start;
        }
        EXPECT_EQ(logged_texts[1].text, "offset_add:  0.01 -0.02  1.00");
        EXPECT_EQ(logged_texts[2].text, "lgvo: -12.50  0.00  3.00");
        for (int i = 0; i < 3; ++i) {
            const LoggedText& t = logged_texts[i];
            EXPECT_EQ(t.x, 640);
            EXPECT_EQ(t.y, 20 * i);
            EXPECT_EQ(t.flags, 4);
            EXPECT_EQ(t.font, 0);
            EXPECT_EQ(t.palette, 15);
        }
        logged_texts.clear();
    }
    mouse_x = saved_x;
    mouse_y = saved_y;
}

// On the OpenGL device: a space frame under a red flash half faded, with the statistics lines, after 27
// frames of 20 ms.
TEST_F(SceneDraw, ReferencePicturesOfAFlashedFrameWithStatistics)
{
    for (auto [w, h] : {std::pair{640, 480}, {1024, 768}}) {
        render_device_factory = platform_create_render_device;
        Start(COMMAND, 0, w, h);
        ASSERT_NE(device->render(), nullptr);
        frame_statistics = FrameStatistics();
        platform_clock_set_manual(0);
        show_statistics = 1;
        hud_hidden = 1; // the flash and the statistics alone
        debug_eye_offset = Vector3d(0.01, -0.02, 0.5);
        flash_screen(0);
        for (int frame = 1; frame <= 27; ++frame) {
            screen_flash_ms = frame == 27 ? 250 : 0;
            device->BeginScene();
            draw_all();
            device->EndScene();
            platform_clock_advance(20);
        }
        RenderDevice& r = *device->render();
        SurfaceHandle back;
        ASSERT_EQ(r.GetBackBuffer(&back), kRenderOk);
        LockedRect locked;
        ASSERT_EQ(r.LockRect(back, nullptr, &locked, kLockReadOnly), kRenderOk);
        std::vector<std::uint8_t> bgra(std::size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            std::memcpy(&bgra[std::size_t(y) * w * 4], static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch,
                        std::size_t(w) * 4);
        r.UnlockRect(back);
        r.Release(back);
        // The clear: half the flash's red, fading from 0.5.
        EXPECT_EQ(bgra[2], 63);
        EXPECT_EQ(bgra[1], 0);
        const std::string name = "flashed_statistics_" + std::to_string(w) + "x" + std::to_string(h);
        const ReferenceResult result = compare_test_reference("hud", name, bgra.data(), w, h, 8, 40);
        EXPECT_TRUE(result.ok) << result.message;
    }
}

TEST_F(SceneDraw, AFrameWithoutARegionEndsTheGame)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    ScopedCwd cwd(dir.path());
    Start(FIGHTER, 6);
    player->region = nullptr;
    EXPECT_EXIT(draw_all(), ::testing::ExitedWithCode(1), "NULL region in draw_all\\(\\)");
}

TEST(SpecialFxManagerInstance, AFailedAllocationIsTriedAgainOnTheNextCall)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a fresh process, where no manager is made yet.
    EXPECT_EXIT(
        {
            fail_nothrow_allocation();
            SpecialFxManager* none = SpecialFxManager::Instance();
            SpecialFxManager* made = SpecialFxManager::Instance();
            std::exit(!none && made && SpecialFxManager::Instance() == made ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace
