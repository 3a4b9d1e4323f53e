// The animated demo models drawn by OpenGL, headless, through the render-model helper against reference
// pictures: the marine walking (the matrix palette of the shader model 2.0 set and the quaternions of
// the 1.1 set give one picture), the marine dissolving, and the station's door and beacon lamp.
#include "gfx/texture_files.h"
#include "model_fixture.h"

#include "core/game_config.h"
#include "gfx/shader_manager.h"
#include "models/skinned_mesh_renderer.h"
#include "platform/clock.h"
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

// Files are built once for the suite and then copied into every test's own folders, so a test can
// start from an untouched set. The render device factory, settings, shader manager and palette
// flag outlive a test and are handled in SetUp and TearDown.
class AnimationReference : public TextureFilesTest {
  protected:
    // A raw pointer, so that the folder is made and removed by the suite's own set-up and
    // tear-down rather than at program start and exit.
    static TempDir* built;

    // The two models with their animation files and the maps they are drawn with, made once by the data
    // builder's recipes.
    static void SetUpTestSuite()
    {
        built = new TempDir;
        build_demo_subset(*built,
                          {"marine.tga", "st_hull.tga", "ks_windows.tga", "gradient.dds", "checker.tga", "decay.png",
                           "death_e.png", "normalizer_512"},
                          [](const std::string& file) {
                              // rfind with position 0 is a prefix test that minds case: MARINE.3D
                              // becomes models/MARINE.3D, while a name with MARINE. further in
                              // does not match.
                              return file.rfind("MARINE.", 0) == 0 || file.rfind("STATION.", 0) == 0 ||
                                             file.rfind("st_", 0) == 0
                                         ? "models/" + file
                                         : std::string();
                          });
    }
    static void TearDownTestSuite()
    {
        delete built;
        built = nullptr;
    }

    void SetUp() override
    {
        TextureFilesTest::SetUp();
        render_device_factory = platform_create_render_device;
        fs::create_directories(dir / "four");
        fs::create_directories(dir / "two");
        // The .zip here is a folder of that name. copy_file without options throws when the target
        // exists or the source is no regular file, so the three sources poured into "four" must be
        // flat and share no file name.
        for (const auto& e : fs::directory_iterator(built->path() / "tree/data/models/textures.zip"))
            fs::copy_file(e.path(), dir / "four" / e.path().filename());
        for (const auto& e : fs::directory_iterator(built->path() / "tree/models"))
            fs::copy_file(e.path(), dir / "four" / e.path().filename());
        // TextureDB.ini and the shaders come straight from the source tree, not from the set built
        // for the suite.
        fs::path content = fs::path(ORVAX_SOURCE_DIR) / "content/game/data";
        fs::copy_file(content / "models/textures.zip/TextureDB.ini", dir / "four/TextureDB.ini");
        for (const auto& e : fs::directory_iterator(content / "reslib2.zip/shaders"))
            fs::copy_file(e.path(), dir / "two" / e.path().filename());
        game_config.SetSettings(game_settings, game_setting_count);
        game_config.SetBool("SpecularMaps", true);
        game_config.SetBool("GlowMaps", true);
    }
    // Runs also after a failed ASSERT, which leaves the test body early; what a test resets at its
    // own end has to be reset here too.
    void TearDown() override
    {
        *ShaderManager::Instance() = ShaderManager();
        SkinnedMeshRenderer::Instance()->palette = false;
        game_config.SetSettings(nullptr, 0);
        // The environment belongs to the whole process: left set, it would choose the 1.1 shaders
        // for the tests that follow.
        unsetenv("ORVAX_SHADER_MODEL");
        // Holds because every ModelRenderer is a local of render() or of a test body and is
        // destroyed before this point.
        EXPECT_TRUE(mesh_cache.empty()) << "a mesh outlived its nodes";
        TextureFilesTest::TearDown();
    }

    // Each call opens the model in a new renderer, so two pictures of one test share no model
    // state. The check is an EXPECT because the ASSERT macros need a function returning void.
    RenderModelFrame render(const char* model, const RenderModelOptions& options)
    {
        ModelRenderer renderer;
        std::string error;
        EXPECT_TRUE(renderer.Open(model, options, error)) << error;
        return renderer.Frame();
    }

    // Frames side by side, 320 x 240 each.
    static std::vector<std::uint8_t> montage(const std::vector<RenderModelFrame>& frames)
    {
        // The row length of the whole strip in pixels. Row 1 of the second of two frames starts at
        // (1 * 640 + 320) * 4 = byte 3840.
        const std::size_t width = 320 * frames.size();
        std::vector<std::uint8_t> out(width * 240 * 4, 0);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].width, 320);
            // A frame of another size leaves its slot zeroed instead of being read past its end;
            // the picture comparison then shows the gap.
            if (frames[i].bgra.size() != 320u * 240u * 4u) continue;
            for (std::size_t y = 0; y < 240; ++y)
                std::memcpy(&out[(y * width + i * 320) * 4], &frames[i].bgra[y * 320 * 4], 320 * 4);
        }
        return out;
    }

    // One pose for all the marine pictures, so that only the shader path or the dissolve differs
    // between them.
    static RenderModelOptions walking()
    {
        RenderModelOptions o;
        o.sequence = "walk";
        o.frame = 4;
        return o;
    }
};
TempDir* AnimationReference::built = nullptr;

} // namespace

TEST_F(AnimationReference, TheMarineWalksAlikeOnThePaletteAndTheQuaternionPath)
{
    // The 2.0 set has to come first: the variable is set in the second turn and stays set until
    // TearDown.
    for (bool older_set : {false, true}) {
        SCOPED_TRACE(older_set ? "quaternions" : "matrix palette");
        if (older_set) setenv("ORVAX_SHADER_MODEL", "1.1", 1);
        RenderModelFrame f = render("MARINE.3D", walking());
        // Without a dissolve there is one line for the one skinned mesh; the ASSERT also guards
        // the index below.
        ASSERT_EQ(f.skinned.size(), 1u);
        EXPECT_EQ(f.skinned[0], older_set ? "skinned program skelanim_1_1.vsh bones 11"
                                          : "skinned program skelanimmatrix_2_0.vsh bones 11 palette");
        // One pose on both paths; the palette program lights per pixel, the quaternion one per vertex.
        auto result = compare_test_reference("models", "marine_walk", f.bgra.data(), f.width, f.height, 32, 150);
        EXPECT_TRUE(result.ok) << result.message;
        // The next device chooses its programs afresh.
        SkinnedMeshRenderer::Instance()->palette = false;
    }
}

TEST_F(AnimationReference, TheMarineDissolves)
{
    RenderModelOptions spots = walking(), gone = walking();
    spots.dissolve = 0.05f;
    gone.dissolve = 0.5f;
    const RenderModelFrame a = render("MARINE.3D", spots);
    const RenderModelFrame b = render("MARINE.3D", gone);
    // The dissolve adds a second line after the program's line.
    ASSERT_EQ(b.skinned.size(), 2u);
    // The renderer's 127 agrees with 0.5 * 255 = 127.5 cut to a whole number.
    EXPECT_EQ(b.skinned[1], "dissolve 0.500 entropy 4.000 alpha-ref renderer 127 mesh 255");
    const std::vector<std::uint8_t> picture = montage({a, b});
    auto result = compare_test_reference("models", "marine_dissolve", picture.data(), 640, 240, 3, 100);
    EXPECT_TRUE(result.ok) << result.message;
}

TEST_F(AnimationReference, TheStationDoorHalfOpenAndTheBeaconLampHalfwayBetweenTwoFrames)
{
    RenderModelOptions door;
    door.sequence = "open";
    door.frame = 4;
    door.camera_given = true;
    door.eye = Vector(-60.0f, 40.0f, -140.0f);
    door.at = Vector(0.0f, 0.0f, -40.0f);
    RenderModelOptions lamp;
    lamp.sequence = "pulse";
    lamp.frame = 3;
    lamp.blend = 0.5f;
    lamp.camera_given = true;
    lamp.eye = Vector(12.0f, 160.0f, -14.0f);
    lamp.at = Vector(0.0f, 154.0f, 0.0f);
    // The lamp's camera with no sequence named: the third picture shows the same view at rest, so
    // the second can be told from a lamp that did not move.
    RenderModelOptions rest = lamp;
    rest.sequence.clear();
    const std::vector<std::uint8_t> picture =
        montage({render("STATION.3D", door), render("STATION.3D", lamp), render("STATION.3D", rest)});
    auto result = compare_test_reference("models", "station_animated", picture.data(), 960, 240, 3, 100);
    EXPECT_TRUE(result.ok) << result.message;
}

TEST_F(AnimationReference, TheMarineDissolvesThroughItsTimedEffect)
{
    // The dissolve started as the game starts it, drawn through its two seconds.
    RenderModelOptions o = walking();
    // The guard keeps a repeated call of prepare from starting the effect anew, which would put
    // its progress back to zero. It is captured by reference and therefore declared before the
    // renderer.
    bool started = false;
    o.prepare = [&](ModelNode& m) {
        if (started) return;
        started = true;
        m.SetTimedEffectDuration(2.0f);
        m.SetTimedEffect(6, 100.0f, 100, "particle_fire1.tga", 0, 1, 0);
    };
    ModelRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Open("MARINE.3D", o, error)) << error;
    // This picture is dropped; the two after it are compared.
    renderer.Frame();
    // Spots at 0.05 of the way, nothing left at half time, as the direct dissolve draws them.
    platform_clock_advance(100);
    // 100 ms of the 2 s effect: 0.1 / 2 = 0.05, the value of `spots` in the direct dissolve test.
    const RenderModelFrame spots = renderer.Frame();
    platform_clock_advance(900);
    // 100 + 900 = 1000 ms, and 1 / 2 = 0.5.
    const RenderModelFrame half = renderer.Frame();
    EXPECT_NEAR(renderer.model()->GetTimedEffectProgress(), 0.5f, 1e-3f);
    const std::vector<std::uint8_t> picture = montage({spots, half});
    auto result = compare_test_reference("models", "marine_timed_dissolve", picture.data(), 640, 240, 3, 100);
    EXPECT_TRUE(result.ok) << result.message;
}
