#include "gfx_test_device.h"

#include "platform/clock.h"

#include <cstring>

namespace {

TEST_F(GfxDeviceTest, CreateDescribesTheDeviceAndSetsTheInitialStates)
{
    GfxDevice& d = make(800, 600);
    EXPECT_STREQ(d.GetDeviceDescription(), "HAL (hw vp): Test adapter 0 (D24S8)");
    EXPECT_EQ(d.width(), 800);
    EXPECT_EQ(d.height(), 600);
    EXPECT_EQ(d.present_params.back_buffer_format, 22);
    EXPECT_EQ(d.present_params.depth_stencil_format, kFormatD24S8);
    EXPECT_TRUE(d.present_params.windowed);
    // The probe keeps the supported formats in the order 20..30, then DXT1..5.
    ASSERT_FALSE(d.supported_formats.empty());
    EXPECT_TRUE(std::is_sorted(d.supported_formats.begin(), d.supported_formats.end()));
    EXPECT_EQ(d.GetLastErrorText(), nullptr);
    // The sixteen cached states wait for the first flush; the direct ones are sent.
    EXPECT_EQ(d.states[3].wanted, 2);
    EXPECT_EQ(d.states[13].wanted, 0x3f3f3f3f);
    EXPECT_EQ(d.states[0].wanted, 1) << "no W-buffer on the recording device";
    std::string log = rec().LogText();
    EXPECT_NE(log.find("SetRenderState(25, 5)"), std::string::npos) << "alpha function GREATER";
    EXPECT_NE(log.find("SetRenderState(24, 31)"), std::string::npos);
    EXPECT_NE(log.find("SetTextureStageState(1, 1, 1)"), std::string::npos) << "stage 1 disabled";
    EXPECT_NE(log.find("SetSamplerState(3, 6, 2)"), std::string::npos) << "sampler 3 linear";
    rec().ClearLog();
    d.FlushStates();
    EXPECT_EQ(lines("SetRenderState").size(), 16u);
}

TEST_F(GfxDeviceTest, FullScreenModes)
{
    device = std::make_unique<GfxDevice>(0);
    device->SetDisplaySettings(0, 800, 600, 32, 2, 0);
    EXPECT_EQ(device->Create(nullptr), 1);
    EXPECT_FALSE(device->present_params.windowed);
    EXPECT_EQ(device->width(), 800);
    // A size no mode has keeps its back buffer, in the format of the desktop's mode.
    device = std::make_unique<GfxDevice>(0);
    device->SetDisplaySettings(0, 1000, 700, 32, 2, 0);
    EXPECT_EQ(device->Create(nullptr), 1);
    EXPECT_EQ(device->width(), 1000);
    EXPECT_EQ(device->present_params.back_buffer_format, 22);
    // A window asked of a device that cannot render in one is full screen in the desktop's mode.
    adapter_list[0].devices[0].can_render_windowed = false;
    device = std::make_unique<GfxDevice>(0);
    device->SetDisplaySettings(1, 0, 0, 0, 2, 0);
    EXPECT_EQ(device->Create(nullptr), 1);
    EXPECT_FALSE(device->present_params.windowed);
    EXPECT_EQ(device->width(), 1024);
    EXPECT_EQ(device->height(), 768);
    // The second adapter does not exist.
    device = std::make_unique<GfxDevice>(1);
    EXPECT_EQ(device->Create(nullptr), -1);
}

TEST_F(GfxDeviceTest, AFailedRenderDeviceFailsCreate)
{
    render_device_factory = [](PlatformWindow*, const PresentParams&, std::string* error) {
        *error = "no context";
        return std::unique_ptr<RenderDevice>();
    };
    device = std::make_unique<GfxDevice>(0);
    EXPECT_EQ(device->Create(nullptr), -1);
    EXPECT_STREQ(device->GetLastErrorText(), "no context");
    // Nothing of the frame reaches a device that does not exist.
    device->BeginScene();
    device->Clear(7);
    device->EndScene();
    device->Flip(-1, 0, 0);
    EXPECT_FALSE(device->Reset());
}

TEST_F(GfxDeviceTest, OnlyTheOutermostSceneBlockReachesTheDevice)
{
    GfxDevice& d = make();
    rec().ClearLog();
    EXPECT_EQ(d.BeginScene(), 1);
    EXPECT_EQ(d.BeginScene(), 2);
    EXPECT_TRUE(d.IsInScene());
    d.EndScene();
    EXPECT_EQ(lines("EndScene").size(), 0u);
    d.EndScene();
    d.EndScene(); // unbalanced: stays at 0
    EXPECT_FALSE(d.IsInScene());
    EXPECT_EQ(d.scene_level, 0);
    EXPECT_EQ(lines("BeginScene").size(), 1u);
    EXPECT_EQ(lines("EndScene").size(), 1u);
    EXPECT_EQ(d.GetLastErrorText(), nullptr);
}

TEST_F(GfxDeviceTest, FlipInsideASceneEndsAndReopensIt)
{
    GfxDevice& d = make();
    d.BeginScene();
    rec().ClearLog();
    d.Flip(-1, 0, 0);
    EXPECT_EQ(rec().log(),
              (std::vector<std::string>{"EndScene()", "TestCooperativeLevel()", "Present()", "BeginScene()"}));
    EXPECT_EQ(d.scene_level, 1);
    d.EndScene();
    // An id that names no texture presents without a copy.
    rec().ClearLog();
    d.Flip(12345, 0, 0);
    EXPECT_EQ(rec().log(), (std::vector<std::string>{"TestCooperativeLevel()", "Present()"}));
}

TEST_F(GfxDeviceTest, FlipMeasuresTheFrameTime)
{
    platform_clock_set_manual(50000);
    GfxDevice& d = make();
    d.Flip(-1, 0, 0);
    platform_clock_advance(40);
    d.Flip(-1, 0, 0);
    EXPECT_FLOAT_EQ(d.frame_seconds, 0.04f);
    EXPECT_EQ(gfx_last_flip_time, 50040u);
    platform_clock_set_real();
}

TEST_F(GfxDeviceTest, ClearUsesTheViewportAndTheClearValues)
{
    GfxDevice& d = make();
    Viewport v;
    v.x = 10, v.y = 20, v.width = 100, v.height = 50;
    v.field_of_view = 60, v.near_distance = 1, v.far_distance = 100;
    d.SetViewport(2, v);
    d.SelectViewport(2);
    std::uint32_t colour = 0xff112233;
    d.SetClearValue(1, &colour);
    int bad = 7;
    d.SetClearValue(3, &bad); // not a clear value: nothing changes
    rec().ClearLog();
    d.Clear(3);
    EXPECT_EQ(rec().log(), std::vector<std::string>{"Clear(1, [10,20,110,70], 3, 0xFF112233, 1, 0)"});
}

// Device loss: every area's objects are released before the render device is reset and made again
// after it, in a fixed order. The client hooks mark their place in the log with a harmless state.
GfxDevice* hooked_device = nullptr;
void mark(std::uint32_t n)
{
    hooked_device->render()->SetRenderState(kRsDebugMonitorToken, n);
}

TEST_F(GfxDeviceTest, ResetReleasesAndRestoresInOrder)
{
    GfxDevice& d = make();
    hooked_device = &d;
    GfxDeviceClientHooks effects, trees, shaders;
    effects.release = [] { mark(1); };
    effects.restore = [] { mark(99); }; // never called: the effect list makes its buffers on next use
    trees.release = [] { mark(2); };
    trees.restore = [] { mark(4); };
    shaders.release = [] { mark(3); };
    shaders.restore = [] { mark(5); };
    gfx_device_set_client(GfxDeviceClient::EffectList, effects);
    gfx_device_set_client(GfxDeviceClient::TerrainTrees, trees);
    gfx_device_set_client(GfxDeviceClient::ShaderManager, shaders);

    int target = d.CreateTexture(64, 32, "target", 0, kTexRenderTarget);
    ASSERT_GE(target, 0);
    int light = d.CreateLight();
    d.SetLightDiffuse(light, 0xffffffff);
    d.FlushStates();
    std::string released = "Release(#" + std::to_string(d.GetTextureRecord(target)->surface.id) + ")";
    rec().ClearLog();
    ASSERT_TRUE(d.Reset());

    std::vector<std::string> order;
    for (const std::string& l : rec().log()) {
        std::string call = l.substr(0, l.find(')') + 1);
        if (l.rfind("SetRenderState(165, ", 0) == 0 || l.rfind("Reset(", 0) == 0 || call == released ||
            l.rfind("CreateRenderTarget(64, 32", 0) == 0 || l.rfind("SetLight(", 0) == 0 ||
            l.rfind("LightEnable(", 0) == 0)
            order.push_back(call);
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"SetRenderState(165, 1)", "SetRenderState(165, 2)", released,
                                        "SetRenderState(165, 3)", "Reset(640x480, format 22, depth 75, multisample 0)",
                                        "SetRenderState(165, 4)", "CreateRenderTarget(64, 32, 22, 0, 1)",
                                        "SetLight(0, type 3)", "LightEnable(0, 1)", "SetRenderState(165, 5)"}))
        << rec().LogText();
    // The record keeps its id with a new object; every cached state is sent again.
    EXPECT_EQ(d.GetTextureWidth(target), 64);
    EXPECT_TRUE(d.GetTextureRecord(target)->surface);
    rec().ClearLog();
    d.FlushStates();
    EXPECT_EQ(lines("SetRenderState").size(), 16u);
    hooked_device = nullptr;
}

TEST_F(GfxDeviceTest, ALostDeviceSkipsFramesUntilItCanBeReset)
{
    GfxDevice& d = make();
    rec().SimulateDeviceLoss();
    rec().ClearLog();
    d.Flip(-1, 0, 0);
    EXPECT_TRUE(d.DeviceLost());
    EXPECT_TRUE(lines("Present").empty());
    // While the flag is set a reset changes nothing.
    EXPECT_FALSE(d.Reset());
    EXPECT_TRUE(lines("Reset").empty());

    rec().SimulateDeviceRestore();
    rec().ClearLog();
    d.Flip(-1, 0, 0);
    EXPECT_FALSE(d.DeviceLost());
    EXPECT_EQ(lines("Reset(").size(), 1u);
    EXPECT_TRUE(lines("Present").empty()) << "nothing is presented in the frame of the reset";
    rec().ClearLog();
    d.Flip(-1, 0, 0);
    EXPECT_EQ(lines("Present").size(), 1u);
}

TEST_F(GfxDeviceTest, AMinimisedWindowGetsAResetOnTheNextFlip)
{
    GfxDevice& d = make();
    // The window procedure marks the device lost while the window is minimised, though the render
    // device goes on working; the next flip resets it.
    d.SetDeviceLost(true);
    rec().ClearLog();
    d.Flip(-1, 0, 0);
    EXPECT_FALSE(d.DeviceLost());
    EXPECT_EQ(lines("Reset(").size(), 1u);
}

TEST_F(GfxDeviceTest, TheVirtualBackBufferIsPlacedCentredOnBlack)
{
    GfxDevice& d = make(800, 600);
    int vbb = d.CreateTexture(640, 480, "Virtual Backbuffer", 0, kTexRenderTarget);
    ASSERT_GE(vbb, 0);
    EXPECT_STREQ(d.GetTextureRecord(vbb)->name.c_str(), "Virtual Backbuffer");
    // The real back buffer holds stale pixels; the front end draws into the texture.
    std::uint32_t grey = 0xff808080, red = 0xffff0000;
    d.SetClearValue(1, &grey);
    d.Clear(1);
    ASSERT_TRUE(d.BeginRenderToTexture(vbb));
    EXPECT_FALSE(d.BeginRenderToTexture(vbb)) << "already rendering to a texture";
    d.SetClearValue(1, &red);
    d.Clear(1);
    d.Flip(vbb, 80, 60);
    ASSERT_TRUE(d.EndRenderToTexture());
    EXPECT_FALSE(d.EndRenderToTexture());

    SurfaceHandle back;
    ASSERT_EQ(rec().GetBackBuffer(&back), kRenderOk);
    LockedRect lr;
    ASSERT_EQ(rec().LockRect(back, nullptr, &lr, kLockReadOnly), kRenderOk);
    auto pixel = [&](int x, int y) {
        std::uint32_t v;
        std::memcpy(&v, static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + 4 * x, 4);
        return v & 0xffffff;
    };
    EXPECT_EQ(pixel(79, 300), 0u);
    EXPECT_EQ(pixel(80, 60), 0xff0000u);
    EXPECT_EQ(pixel(719, 539), 0xff0000u);
    EXPECT_EQ(pixel(720, 539), 0u);
    EXPECT_EQ(pixel(400, 540), 0u);
    EXPECT_EQ(pixel(0, 0), 0u);
    rec().UnlockRect(back);
    rec().Release(back);
}

TEST_F(GfxDeviceTest, CreatedTexturesAndTheirReferences)
{
    GfxDevice& d = make();
    int before = gfx_next_texture_id;
    int a = d.CreateTexture(256, 128, nullptr, 23, 0);
    ASSERT_EQ(a, before);
    EXPECT_EQ(d.GetTextureRecord(a)->name, "Bitmap " + std::to_string(a));
    EXPECT_EQ(d.GetTextureFormat(a), 23);
    EXPECT_EQ(d.GetTextureByteSize(a), 131072) << "bits per pixel are always 32";
    // A size of 0 makes nothing and uses no id.
    EXPECT_EQ(d.CreateTexture(0, 16, nullptr, 0, 0), -1);
    EXPECT_EQ(d.CreateTexture(1 << 20, 16, nullptr, 0, 0), -1);
    int kept = d.CreateTexture(8, 8, "kept", 0, kTexOffscreenSurface | kTexKeepRecord);
    EXPECT_EQ(kept, a + 1);
    d.AddTextureRef(a);
    d.ReleaseTexture(a);
    EXPECT_NE(d.GetTextureRecord(a), nullptr);
    d.ReleaseTexture(a);
    EXPECT_EQ(d.GetTextureRecord(a), nullptr);
    EXPECT_EQ(d.GetTextureWidth(a), 0);
    EXPECT_EQ(d.GetTextureFormat(a), -1);
    d.ReleaseTexture(kept);
    ASSERT_NE(d.GetTextureRecord(kept), nullptr) << "flag 0x40 keeps the record";
    EXPECT_FALSE(d.GetTextureRecord(kept)->surface);
    d.ReleaseTexture(-1);
    EXPECT_EQ(d.GetTextureCount(), 1);
}

TEST_F(GfxDeviceTest, TextureFormatChoice)
{
    GfxDevice& d = make();
    d.supported_formats = {20, 21, 22, 25, 26};
    int f = 23;
    EXPECT_EQ(d.ChooseTextureFormat(f), 25) << "no R5G6B5 and no X1R5G5B5";
    EXPECT_EQ(f, 25);
    f = 22;
    EXPECT_EQ(d.ChooseTextureFormat(f), 22);
    f = 30;
    EXPECT_EQ(d.ChooseTextureFormat(f), 0);
    d.supported_formats = {20};
    f = 21;
    EXPECT_EQ(d.ChooseTextureFormat(f), 0);
}

TEST_F(GfxDeviceTest, KeyedSurfaceCopies)
{
    GfxDevice& d = make();
    SurfaceHandle src, dst;
    ASSERT_EQ(rec().CreateOffscreenPlainSurface(4, 1, 21, kPoolDefault, &src), kRenderOk);
    ASSERT_EQ(rec().CreateOffscreenPlainSurface(4, 1, 21, kPoolDefault, &dst), kRenderOk);
    std::uint32_t in[4] = {0x00ff00ff, 0xffff00ff, 0xff000000, 0x12345678};
    LockedRect lr;
    rec().LockRect(src, nullptr, &lr, 0);
    std::memcpy(lr.bits, in, 16);
    rec().UnlockRect(src);
    rec().ColorFill(dst, nullptr, 0xffffffff);
    // Magenta of any alpha is skipped; the copy is clipped to the destination.
    EXPECT_TRUE(d.CopySurfaceRect(dst, src, -1, 0, 0, 0, 6, 1, 0x00ff00ff));
    rec().LockRect(dst, nullptr, &lr, kLockReadOnly);
    std::uint32_t out[4];
    std::memcpy(out, lr.bits, 16);
    rec().UnlockRect(dst);
    EXPECT_EQ(out[0], 0xffffffffu);
    EXPECT_EQ(out[1], 0xff000000u);
    EXPECT_EQ(out[2], 0x12345678u);
    EXPECT_EQ(out[3], 0xffffffffu);
    // Wholly outside: nothing.
    EXPECT_FALSE(d.CopySurfaceRect(dst, src, 4, 0, 0, 0, 4, 1, 0));
    // A keyed copy into pixels of another size is refused rather than written past the rows.
    SurfaceHandle narrow;
    ASSERT_EQ(rec().CreateOffscreenPlainSurface(4, 1, 23, kPoolDefault, &narrow), kRenderOk);
    EXPECT_FALSE(d.CopySurfaceRect(narrow, src, 0, 0, 0, 0, 4, 1, 0xff000000));
}

TEST_F(GfxDeviceTest, GammaRampAndMultisampling)
{
    GfxDevice& d = make();
    d.SetGamma(1.0f);
    GammaRamp r;
    rec().GetGammaRamp(&r);
    EXPECT_EQ(r.red[255], 65535);
    EXPECT_EQ(r.green[1], 257);
    d.SetGamma(0.5f);
    rec().GetGammaRamp(&r);
    EXPECT_EQ(r.blue[64], std::uint16_t(0.5 * 65535 + 0.5));
    EXPECT_LE(r.red[255], 65535);
    // In a window the stored type is always none; an unsupported type changes nothing.
    d.SetMultiSampleType(3);
    EXPECT_EQ(d.present_params.multisample, 0u);
    d.present_params.windowed = false;
    rec().ClearLog();
    d.SetMultiSampleType(4);
    EXPECT_EQ(d.present_params.multisample, 4u);
    EXPECT_EQ(lines("Reset(").size(), 1u);
    d.SetMultiSampleType(3);
    EXPECT_EQ(d.present_params.multisample, 4u) << "six samples are not offered by the recording device";
}

TEST_F(GfxDeviceTest, ShaderVersionsComeFromTheCapabilities)
{
    GfxDevice& d = make();
    EXPECT_FLOAT_EQ(d.GetPixelShaderVersion(), 2.0f);
    d.caps.pixel_shader_version = make_pixel_shader_version(1, 1);
    EXPECT_FLOAT_EQ(d.GetPixelShaderVersion(), 1.1f);
    EXPECT_TRUE(d.SupportsPixelShaders());
    d.caps.pixel_shader_version = make_pixel_shader_version(0, 9);
    EXPECT_FALSE(d.SupportsPixelShaders());
}

} // namespace
