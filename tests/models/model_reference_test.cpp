// The capital ship of the demo data drawn by OpenGL, headless, through the render-model helper, against
// reference pictures of both program sets; and a device reset under a drawn model.
#include "gfx/texture_files.h"
#include "model_fixture.h"

#include "core/game_config.h"
#include "core/game_random.h"
#include "effects/effect_list.h"
#include "gfx/shader_manager.h"
#include "models/mesh.h"
#include "platform/clock.h"
#include "platform/file_write.h"
#include "platform/render/render_device_factory.h"
#include "support/reference_image.h"
#include "tools/content/build_models.h"
#include "tools/content/build_textures.h"
#include "tools/models/render_model.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Fixture for pictures drawn by the real render device. The costly data is built once for the
// suite and copied into each test's own folder, so a file that a test adds there, such as the
// posed model, cannot reach the next test.
class ModelReference : public TextureFilesTest {
  protected:
    // Static because it lives from SetUpTestSuite to TearDownTestSuite, across the fixture objects
    // that are made anew for each test.
    static TempDir* built;
    // Number of effects in the global list when the test began; the teardown removes from the back
    // until it is reached again.
    std::size_t live = 0;

    // The ship and the maps, sky and normalisers it is drawn with, made once by the data builder's recipes.
    static void SetUpTestSuite()
    {
        // The list of names picks the textures to build. The callback picks the models: it returns
        // the name to keep a file and an empty string to skip it, so the ship is the one model
        // made.
        built = new TempDir;
        build_demo_subset(*built, {"ks_", "checker.tga", "demosky", "normalizer_512", "strobe.tga", "flare.tga",
                                   "ksbanner.tga", "bolt.png"},
                          [](const std::string& file) { return file == "KSTRIDER.3D" ? file : std::string(); });
    }
    static void TearDownTestSuite()
    {
        delete built;
        built = nullptr;
    }

    void SetUp() override
    {
        TextureFilesTest::SetUp();
        // Set after the base SetUp, so that this choice is the one in force when the test opens
        // its renderer.
        render_device_factory = platform_create_render_device;
        // copy_file does not create folders, so both must exist before the loops below.
        fs::create_directories(dir / "four");
        fs::create_directories(dir / "two");
        for (const auto& e : fs::directory_iterator(built->path() / "tree/data/models/textures.zip"))
            fs::copy_file(e.path(), dir / "four" / e.path().filename());
        fs::copy_file(built->path() / "tree/KSTRIDER.3D", dir / "four/KSTRIDER.3D");
        fs::path content = fs::path(ORVAX_SOURCE_DIR) / "content/game/data";
        fs::copy_file(content / "models/textures.zip/TextureDB.ini", dir / "four/TextureDB.ini");
        for (const auto& e : fs::directory_iterator(content / "reslib2.zip/shaders"))
            fs::copy_file(e.path(), dir / "two" / e.path().filename());
        // The table of settings goes in before the two values are set, and the teardown takes it
        // out again. Both map kinds are switched on here so that the pictures do not hang on the
        // defaults.
        game_config.SetSettings(game_settings, game_setting_count);
        game_config.SetBool("SpecularMaps", true);
        game_config.SetBool("GlowMaps", true);
        live = effect_list.Count();
    }
    void TearDown() override
    {
        while (effect_list.Count() > live) effect_list.Remove(effect_list.Effects().back());
        *ShaderManager::Instance() = ShaderManager();
        game_config.SetSettings(nullptr, 0);
        // The environment belongs to the whole process. Without this, a test that chose the 1.1
        // programs would pass that choice on to the tests after it.
        unsetenv("ORVAX_SHADER_MODEL");
        EXPECT_TRUE(mesh_cache.empty()) << "a mesh outlived its nodes";
        TextureFilesTest::TearDown();
    }

    // Opens a new renderer for each picture, so no state is carried from one cell to the next. The
    // check is an EXPECT because a fatal assertion needs a function that returns void; callers
    // check the frame's size before they copy from it.
    RenderModelFrame render(const char* model, const RenderModelOptions& options)
    {
        ModelRenderer renderer;
        std::string error;
        EXPECT_TRUE(renderer.Open(model, options, error)) << error;
        return renderer.Frame();
    }

    // The five pictures of a program set side by side, three to a row.
    void pictures(const char* reference)
    {
        // Each variant starts as a copy of the plain options and changes just what it is about, so
        // a difference between cells points at that one feature.
        RenderModelOptions plain;
        RenderModelOptions sky = plain;
        sky.sky = "demosky";
        RenderModelOptions blended = plain;
        blended.opaque = 0;
        // The antenna from the side: two-sided and alpha-tested, the hull behind it.
        RenderModelOptions antenna = plain;
        // The camera is placed by hand for close views; the first three variants leave it to the
        // renderer.
        antenna.camera_given = true;
        antenna.eye = Vector(-40.0f, 45.0f, -70.0f);
        antenna.at = Vector(0.0f, 30.0f, -80.0f);
        // A turret with its debug box (green) and axes.
        RenderModelOptions debug = plain;
        debug.camera_given = true;
        debug.eye = Vector(-25.0f, 32.0f, 85.0f);
        debug.at = Vector(0.0f, 14.0f, 60.0f);
        debug.prepare = [](ModelNode& root) {
            ModelNode* turret = root.FindNodeByMeshName("turret1");
            // The bits are added to the node's flags, not assigned, so what the model already set
            // stays. The ship must have a node with the mesh turret1, because the lookup is used
            // directly.
            turret->draw_flags |= 4 | 8;
            turret->box_colour = 1;
        };

        // Three columns and two rows of 320x240 cells, four bytes to a pixel. Five pictures are
        // drawn, so the sixth cell keeps its zeros and is part of the comparison.
        std::vector<std::uint8_t> montage(960 * 480 * 4, 0);
        int cell = 0;
        for (const RenderModelOptions* o : {&plain, &sky, &blended, &antenna, &debug}) {
            RenderModelFrame f = render("KSTRIDER.3D", *o);
            // The size must be right before the copy, which takes 240 rows of 320 pixels from the
            // frame whatever its real size is.
            ASSERT_EQ(f.width, 320);
            ASSERT_EQ(f.height, 240);
            // Cell 4, the debug view, has column 4 % 3 = 1 and row 4 / 3 = 1, so it starts at x =
            // 320, y = 240.
            const int x0 = cell % 3 * 320, y0 = cell / 3 * 240;
            // Copied row by row, because a montage row is 960 pixels long and a frame row 320. The
            // first row of cell 4 starts at pixel 240 * 960 + 320.
            for (int y = 0; y < 240; ++y)
                std::memcpy(&montage[(std::size_t(y0 + y) * 960 + std::size_t(x0)) * 4],
                            &f.bgra[std::size_t(y) * 320 * 4], 320 * 4);
            ++cell;
        }
        auto result = compare_test_reference("models", reference, montage.data(), 960, 480, 3, 100);
        EXPECT_TRUE(result.ok) << result.message;
    }
};
TempDir* ModelReference::built = nullptr;

} // namespace

TEST_F(ModelReference, TheShipOnTheShaderModel20Set)
{
    // Nothing selects the program set here: this test relies on the variable being unset, which
    // every teardown of this fixture sees to.
    pictures("kstrider_2_0");
}

TEST_F(ModelReference, TheShipOnTheShaderModel11Set)
{
    // Must be set before pictures opens its first renderer. The teardown unsets it.
    setenv("ORVAX_SHADER_MODEL", "1.1", 1);
    pictures("kstrider_1_1");
}

TEST_F(ModelReference, ADeviceResetUnderADrawnModelChangesNothing)
{
    // A mesh with sequences lives in a dynamic buffer, which a reset gives back empty.
    ModelSourceMaterial m;
    m.textures[0] = "ks_hull.tga";
    ModelSource s = squares_model({m, m}, "posed");
    // Both materials start out as copies of m, so the second is given another texture here and the
    // two squares can be told apart.
    s.root.mesh.materials[1].textures[0] = "checker.tga";
    s.root.mesh.sequence_count = 1;
    // The camera stands at z = -2.5 and looks towards z = 0, so normals along -z face it and the
    // squares are lit.
    for (auto& n : s.root.mesh.normals) n = {0.0f, 0.0f, -1.0f};
    // Written to the folder that also holds the ship's model file, where the renderer can open it
    // by name alone.
    ASSERT_TRUE(write_file_atomic((dir / "four/POSED.3D").string(), model_file_write(s)));

    ModelRenderer renderer;
    std::string error;
    RenderModelOptions options;
    options.camera_given = true;
    options.eye = Vector(1.5f, 0.5f, -2.5f);
    options.at = Vector(1.5f, 0.5f, 0.0f);
    ASSERT_TRUE(renderer.Open("POSED.3D", options, error)) << error;
    const Mesh* mesh = renderer.model()->GetMesh();
    // The test means something only if the mesh really is in a dynamic buffer. Should that change,
    // this stops it before it could pass for the wrong reason.
    ASSERT_EQ(renderer.device()->vertex_buffers[mesh->vertex_buffer].usage & kUsageDynamic,
              std::uint32_t(kUsageDynamic));
    RenderModelFrame before = renderer.Frame();
    // The reset happens between two frames of the same renderer and model, so the second frame
    // depends on the vertices being written again.
    ASSERT_TRUE(renderer.device()->Reset());
    RenderModelFrame after = renderer.Frame();
    ASSERT_EQ(before.bgra.size(), after.bgra.size());
    std::size_t lit = 0;
    // Counts pixels whose green byte, the second of the four, is above 16. At 320x240 more than
    // 7680 of the 76800 pixels must pass. Without this, two black frames would count as equal.
    for (std::size_t i = 0; i < before.bgra.size(); i += 4) lit += before.bgra[i + 1] > 16;
    EXPECT_GT(lit, before.bgra.size() / 4 / 10) << "the squares fill a good part of the frame";
    // Compared byte for byte with no tolerance, unlike the reference pictures, since both frames
    // come from the same device in the same run.
    EXPECT_TRUE(before.bgra == after.bgra);
}

TEST_F(ModelReference, TheWindowsGlowInEachPassAndOverAFrameOfAnySize)
{
    // The high-quality pass, the standard pass (quality 0) and the older set's, side by side.
    struct Pass {
        int quality;
        bool older_set;
    } passes[] = {{2, false}, {0, false}, {2, true}};
    std::vector<std::uint8_t> montage(960 * 240 * 4, 0);
    int cell = 0;
    for (const Pass& p : passes) {
        // Only the third pass uses the older set. The variable is unset at the end of each round,
        // so the larger picture after the loop is drawn with the default programs.
        if (p.older_set) setenv("ORVAX_SHADER_MODEL", "1.1", 1);
        RenderModelOptions o;
        o.sky = "demosky";
        o.glow = true;
        o.quality = p.quality;
        RenderModelFrame f = render("KSTRIDER.3D", o);
        ASSERT_EQ(f.width, 320);
        ASSERT_EQ(f.glow.size(), 5u);
        // The first entry names the pass that ran. High quality needs both quality 2 and the newer
        // set: {2, false} gets it, while {0, false} and {2, true} fall to the standard pass.
        EXPECT_EQ(f.glow[0], p.quality == 2 && !p.older_set ? "glow pass high quality" : "glow pass standard");
        for (int y = 0; y < 240; ++y)
            std::memcpy(&montage[(std::size_t(y) * 960 + std::size_t(cell) * 320) * 4],
                        &f.bgra[std::size_t(y) * 320 * 4], 320 * 4);
        ++cell;
        unsetenv("ORVAX_SHADER_MODEL");
    }
    auto result = compare_test_reference("models", "kstrider_glow", montage.data(), 960, 240, 3, 100);
    EXPECT_TRUE(result.ok) << result.message;

    // The 512x512 glow stretched back over a larger frame.
    RenderModelOptions large;
    // Wider and higher than the 512x512 glow, so the glow has to be enlarged on both axes. The
    // frame fills the picture by itself and is compared without a montage.
    large.width = 640;
    large.height = 480;
    large.sky = "demosky";
    large.glow = true;
    RenderModelFrame f = render("KSTRIDER.3D", large);
    ASSERT_EQ(f.width, 640);
    result = compare_test_reference("models", "kstrider_glow_640", f.bgra.data(), 640, 480, 3, 200);
    EXPECT_TRUE(result.ok) << result.message;
}

TEST_F(ModelReference, TheShipWithItsLampsAndBannerAndWithTheBoltArc)
{
    // The strobe and the flare lit at 100 ms, the banner at cell 6; the arc of seed 1 at 1000 ms.
    RenderModelOptions lamps;
    lamps.camera_given = true;
    lamps.eye = Vector(-110.0f, 40.0f, -150.0f);
    lamps.at = Vector(0.0f, 15.0f, -80.0f);
    // Time and tick are fixed by the options, because the strobe, the flare and the banner change
    // with them and the reference shows one moment.
    lamps.time_ms = 100;
    lamps.tick = 6;
    RenderModelOptions arc;
    arc.camera_given = true;
    arc.eye = Vector(-50.0f, 45.0f, -100.0f);
    arc.at = Vector(0.0f, 20.0f, -60.0f);
    arc.time_ms = 1000;
    arc.arc = true;
    // A fixed seed makes the arc take the same path in each run; without it there would be nothing
    // stable to compare.
    arc.arc_seed = 1;
    std::vector<std::uint8_t> montage(640 * 240 * 4, 0);
    int cell = 0;
    for (const RenderModelOptions* o : {&lamps, &arc}) {
        RenderModelFrame f = render("KSTRIDER.3D", *o);
        ASSERT_EQ(f.width, 320);
        for (int y = 0; y < 240; ++y)
            std::memcpy(&montage[(std::size_t(y) * 640 + std::size_t(cell) * 320) * 4],
                        &f.bgra[std::size_t(y) * 320 * 4], 320 * 4);
        ++cell;
    }
    auto result = compare_test_reference("models", "kstrider_tag_effects", montage.data(), 640, 240, 3, 100);
    EXPECT_TRUE(result.ok) << result.message;
}

TEST_F(ModelReference, TheShipCloakedAndBeamedInAtHalfTime)
{
    // Each effect started in a first frame and drawn halfway through: the cloak's falling ramp over the
    // height of the ship, and the transporter's uniform alpha masked through the stencil.
    const std::uint32_t saved_rand = game_rand_state();
    std::vector<std::uint8_t> montage(640 * 240 * 4, 0);
    int cell = 0;
    // Mode 2 is the cloak and mode 4 the transporter; they fill the left and right cells.
    for (int mode : {2, 4}) {
        RenderModelOptions o;
        o.sky = "demosky";
        // The guard lets only the first call of prepare start the effect. A second start in the
        // later frame would put the progress back to zero. The lambda holds references to this
        // flag and to mode, so both are declared ahead of the renderer and outlive it.
        bool started = false;
        o.prepare = [&](ModelNode& m) {
            if (started) return;
            started = true;
            // The cloak's arc jumps between vertices the game generator picks.
            game_srand(1);
            m.SetTimedEffect(mode, 100.0f, 100, mode == 2 ? "particle_silver.tga" : "particle_fire1.tga",
                             mode == 4, mode == 4, 0);
            // Two seconds, so the 1000 ms by which the clock is advanced below is exactly half.
            m.SetTimedEffectDuration(2.0f);
        };
        ModelRenderer renderer;
        std::string error;
        ASSERT_TRUE(renderer.Open("KSTRIDER.3D", o, error)) << error;
        // This frame is not kept. It runs prepare and so starts the effect, which has to happen
        // before the clock moves.
        renderer.Frame();
        platform_clock_advance(1000);
        const RenderModelFrame f = renderer.Frame();
        // Checks the timing apart from the pixels: if this fails, the picture is wrong because of
        // the clock and not because of the drawing.
        EXPECT_NEAR(renderer.model()->GetTimedEffectProgress(), 0.5f, 1e-3f) << "mode " << mode;
        for (int y = 0; y < 240; ++y)
            std::memcpy(&montage[(std::size_t(y) * 640 + std::size_t(cell) * 320) * 4],
                        &f.bgra[std::size_t(y) * 320 * 4], 320 * 4);
        ++cell;
    }
    // The generator is shared by the whole process, so the state saved before the first seeding is
    // put back.
    game_rand_set_state(saved_rand);
    auto result = compare_test_reference("models", "kstrider_timed_effects", montage.data(), 640, 240, 3, 100);
    EXPECT_TRUE(result.ok) << result.message;
}

TEST_F(ModelReference, TheShipCloakingAtEachStageAndJumping)
{
    // The cloak program over the ship at the start, halfway and at the end of a two-second cloak, then
    // the hyperjump program halfway through a jump, each with its constants from the ship's size.
    const std::uint32_t saved_rand = game_rand_state();
    std::vector<std::uint8_t> montage(640 * 480 * 4, 0);
    struct Cell {
        // The effect and the time that passes between its start and the picture. With a duration
        // of 2 s, 0, 1000 and 2000 ms are the start, the middle and the end.
        int mode;
        std::uint32_t after_ms;
    } cells[] = {{2, 0}, {2, 1000}, {2, 2000}, {1, 1000}};
    int cell = 0;
    for (const Cell& c : cells) {
        RenderModelOptions o;
        o.sky = "demosky";
        bool started = false;
        o.prepare = [&](ModelNode& m) {
            if (started) return;
            started = true;
            // Seeded anew for each cell, so a cell's random choices do not depend on how many
            // numbers the cells before it drew.
            game_srand(1);
            m.SetTimedEffect(c.mode, 100.0f, 100, "particle_silver.tga", 0, 0, 0);
            m.SetTimedEffectDuration(2.0f);
        };
        ModelRenderer renderer;
        std::string error;
        ASSERT_TRUE(renderer.Open("KSTRIDER.3D", o, error)) << error;
        renderer.Frame();
        // In the first cell the clock moves by 0 ms, yet the second frame is still drawn, so all
        // four cells take the same path.
        platform_clock_advance(c.after_ms);
        const RenderModelFrame f = renderer.Frame();
        // Two cells to a row: the jump is cell 3, at column 1 and row 1, and starts at x = 320, y
        // = 240.
        const int x0 = cell % 2 * 320, y0 = cell / 2 * 240;
        for (int y = 0; y < 240; ++y)
            std::memcpy(&montage[(std::size_t(y0 + y) * 640 + std::size_t(x0)) * 4], &f.bgra[std::size_t(y) * 320 * 4],
                        320 * 4);
        ++cell;
    }
    game_rand_set_state(saved_rand);
    auto result = compare_test_reference("models", "kstrider_cloak_hyperjump", montage.data(), 640, 480, 3, 100);
    EXPECT_TRUE(result.ok) << result.message;
}
