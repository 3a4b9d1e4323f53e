/*
 * Runs the graphics start-up and shutdown from the global settings and checks what they leave on
 * gfx_device, then checks the functions that turn the filtering and gamma texts into values. A
 * start-up test sets display_mode and the back buffer size, makes gfx_device and calls
 * graphics_init; the recorder's log then shows the order of the calls. TearDown makes the shader
 * manager let go before the device is shut down and deleted, and puts the globals back. The fatal
 * cases run as death tests because they end the process.
 */
#include "gfx_test_device.h"
#include "texture_files.h"

#include "core/game_config.h"
#include "game/graphics_kernel.h"
#include "game/game_main.h"
#include "game/process_start.h"
#include "core/start_switches.h"
#include "gfx/shader_manager.h"
#include "platform/image/dds_codec.h"
#include "gfx/gfx_device.h"

#include <algorithm>

namespace {

// The graphics start-up over the recording device, in a game directory of folders (texture_files.h)
// with the configuration's defaults.
class GraphicsInit : public TextureFilesTest {
  protected:
    void SetUp() override
    {
        TextureFilesTest::SetUp();
        saved_mode = display_mode;
        game_config_build();
    }
    void TearDown() override
    {
        // The start-up made the shader manager the device's client; it forgets that device.
        ShaderManager& shaders = *ShaderManager::Instance();
        // The manager's objects belong to the render device, so they are released while it still
        // exists. The fresh manager assigned afterwards keeps no handles for the next test.
        shaders.ReleaseShaders();
        shaders.Release();
        shaders = ShaderManager();
        // A test that stops before it has made the device leaves this null, and then there is
        // nothing to shut down.
        if (gfx_device) {
            graphics_shutdown();
            delete gfx_device;
        }
        gfx_device = nullptr;
        virtual_back_buffer = -1;
        display_mode = saved_mode;
        back_buffer_width = 800;
        back_buffer_height = 600;
        TextureFilesTest::TearDown();
    }

    // The three fireball volumes, each two slices of 4 x 4.
    void explosion_textures()
    {
        for (const char* name : {"explosion.dds", "explosion2.dds", "explosion3.dds"}) {
            Image volume;
            volume.format = volume.source_format = kFormatA8R8G8B8;
            volume.kind = ImageKind::kVolume;
            // Two slices of 4 x 4 pixels at four bytes each, 128 bytes, all set to 0x80. The log
            // line looked for later carries the same 4, 4, 2.
            ImageLevel level = image_level_make(kFormatA8R8G8B8, 4, 4, 2);
            std::fill(level.data.begin(), level.data.end(), std::uint8_t(0x80));
            volume.surfaces.push_back(level);
            std::vector<std::uint8_t> bytes = dds_encode(volume);
            dir.write(std::string("four/") + name, std::string(bytes.begin(), bytes.end()));
        }
    }

    RecordingDevice& recorder() { return *static_cast<RecordingDevice*>(gfx_device->render()); }

    // The index of the first log line from `from` on that starts with `prefix`, -1 when none.
    int first(const std::string& prefix, int from = 0)
    {
        const auto& log = recorder().log();
        // A negative start, such as the result of an earlier miss, begins at the first line. rfind
        // with position 0 tests the start of the line only, not text further in.
        for (std::size_t i = std::size_t(std::max(from, 0)); i < log.size(); ++i)
            if (log[i].rfind(prefix, 0) == 0) return int(i);
        return -1;
    }

    int saved_mode = 0;
};

TEST_F(GraphicsInit, MakesTheDeviceTheExplosionTexturesAndTheVirtualScreenInOrder)
{
    explosion_textures();
    display_mode = 2;
    back_buffer_width = 1024; // a window decides its own size
    game_config.SetString("Gamma", "1.4");
    gfx_device = new GfxDevice(0);
    ASSERT_EQ(graphics_init(nullptr), 0);
    ASSERT_NE(gfx_device->render(), nullptr);
    EXPECT_FALSE(gfx_device->full_screen);
    // In this mode the width of 1024 set above is not taken over: the display size stays 0.
    EXPECT_EQ(gfx_device->display_width, 0);
    EXPECT_EQ(back_buffer_depth, 32);
    EXPECT_EQ(gfx_device->default_texture_format, 21);
    EXPECT_FLOAT_EQ(gfx_device->gamma, 1.4f);

    // The explosion textures are resident volumes before the virtual screen is made.
    for (const char* name : {"explosion.dds", "explosion2.dds", "explosion3.dds"}) {
        int id = gfx_device->FindTexture(name, true, 0, 0, -1);
        ASSERT_GE(id, 0) << name;
        EXPECT_FALSE(gfx_device->GetTextureRecord(id)->is_surface) << name;
        EXPECT_TRUE(gfx_device->GetTextureRecord(id)->resident) << name;
    }
    // Each search begins at the previous hit. After a miss it begins at the top again, so the
    // comparisons below are what prove the order: a missing volume gives -1, which is not greater
    // than the gamma index.
    int gamma = first("SetGammaRamp"), volume = first("CreateVolumeTexture(4, 4, 2", gamma);
    int clear = first("Clear(", volume), target = first("CreateRenderTarget(640, 480", clear);
    EXPECT_GE(gamma, 0);
    EXPECT_GT(volume, gamma);
    EXPECT_GT(clear, volume);
    EXPECT_GT(target, clear);

    ASSERT_GE(virtual_back_buffer, 0);
    TextureRecord* vbb = gfx_device->GetTextureRecord(virtual_back_buffer);
    ASSERT_NE(vbb, nullptr);
    EXPECT_EQ(vbb->name, "Virtual Backbuffer");
    EXPECT_EQ(vbb->width, 640);
    EXPECT_TRUE(vbb->is_surface);

    // Shutdown drops the render device and the textures but not the GfxDevice itself, so the
    // object can still be asked afterwards, and can be shut down twice.
    graphics_shutdown();
    EXPECT_EQ(gfx_device->render(), nullptr);
    EXPECT_EQ(gfx_device->GetTextureCount(), 0);
    graphics_shutdown(); // again: nothing left to release
}

TEST_F(GraphicsInit, FullScreenTakesTheBackBufferSize)
{
    display_mode = 0;
    back_buffer_width = 1024;
    back_buffer_height = 768;
    gfx_device = new GfxDevice(0);
    ASSERT_EQ(graphics_init(nullptr), 0);
    EXPECT_TRUE(gfx_device->full_screen);
    EXPECT_EQ(gfx_device->display_width, 1024);
    EXPECT_EQ(gfx_device->display_height, 768);
    EXPECT_EQ(gfx_device->display_bits, 32);
    EXPECT_FLOAT_EQ(gfx_device->gamma, 1.0f); // the default Gamma is OFF
}

// A device whose shaders are older than the game needs.
class OldShaderDevice : public RecordingDevice {
  public:
    // Only the pixel version is too low: 1.0 is just under 1.1 while the vertex version of 2.0
    // passes. The refusal therefore comes from the pixel shader check alone.
    explicit OldShaderDevice(const PresentParams& params) : RecordingDevice(params)
    {
        caps_.vertex_shader_version = make_vertex_shader_version(2, 0);
        caps_.pixel_shader_version = make_pixel_shader_version(1, 0);
    }
};

TEST_F(GraphicsInit, ShaderModelBelowOnePointOneIsFatal)
{
    // In this style the child process runs the test again from its start, so it sets up the same
    // factory and device before it reaches the fatal call.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    render_device_factory = [](PlatformWindow*, const PresentParams& params,
                               std::string*) -> std::unique_ptr<RenderDevice> {
        return std::make_unique<OldShaderDevice>(params);
    };
    display_mode = 2;
    gfx_device = new GfxDevice(0);
    EXPECT_EXIT(graphics_init(nullptr), ::testing::ExitedWithCode(1),
                "FATAL: Video card does not support pixel and vertex shader 1.1");
    // A device that cannot be made at all.
    render_device_factory = [](PlatformWindow*, const PresentParams&, std::string*) -> std::unique_ptr<RenderDevice> {
        return nullptr;
    };
    // The fatal call ran in the child process, so this process still holds a device that was never
    // initialised. The second case starts with a new one.
    delete gfx_device;
    gfx_device = new GfxDevice(0);
    EXPECT_EXIT(graphics_init(nullptr), ::testing::ExitedWithCode(1), "Graphics Kernel Init Failed!");
}

TEST(GraphicsSettings, FilteringAndGammaTexts)
{
    // Three exact texts have their own answer; any other text, the empty one and null give 2.
    struct Filtering {
        const char* text;
        int mode;
    } filtering[] = {
        {"BILINEAR", 0},   {"TRILINEAR", 0},    {"ANISO NORMAL", 1},
        {"ANISO HIGH", 2}, {"aniso normal", 2}, // exact comparisons: lower case is another text
        {"", 2},           {"BILINEAR ", 2},    {nullptr, 2},
    };
    for (const auto& f : filtering) EXPECT_EQ(texture_filtering_mode(f.text), f.mode) << (f.text ? f.text : "null");

    // Unlike the filtering texts, OFF is taken in any case and gives 1, as does null. Other texts
    // are read as a leading number: "0.8x" gives 0.8, and "bright", with no number, gives 0.
    struct Gamma {
        const char* text;
        float gamma;
    } gammas[] = {
        {"OFF", 1.0f}, {"off", 1.0f}, {"Off", 1.0f}, {"1.4", 1.4f}, {"0.8x", 0.8f}, {"bright", 0.0f}, {nullptr, 1.0f},
    };
    for (const auto& g : gammas) EXPECT_FLOAT_EQ(gamma_setting(g.text), g.gamma) << (g.text ? g.text : "null");
}

} // namespace
