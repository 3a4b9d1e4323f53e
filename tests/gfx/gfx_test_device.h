/*
 * Gives the graphics tests a GfxDevice that needs neither a window nor a card: a display system
 * made of plain data, and a fixture that puts it and a device factory in place. SetUp fills the
 * globals direct3d, adapter_list and render_device_factory; make() then creates a windowed device
 * from them, and rec() and lines() read the calls it logged. TearDown destroys the device before
 * it resets those globals. A fixture that wants another render device replaces the factory after
 * this SetUp and before make().
 */
#pragma once
// A graphics device over a RecordingDevice, made on a display system of our own: one adapter whose
// desktop is 1024x768 in X8R8G8B8 with the usual full-screen modes.
#include "gfx/adapter_modes.h"
#include "gfx/gfx_device.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_device_factory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class FakeDisplaySystem : public DisplaySystem {
  public:
    struct Adapter {
        DisplayMode desktop{1024, 768, 60, 22};
        std::vector<DisplayMode> modes;
        DeviceCaps caps;
        std::vector<int> device_formats{22}; // formats that pass the device-type check
        bool d24s8 = true;
    };
    std::vector<Adapter> adapters;

    static std::unique_ptr<FakeDisplaySystem> standard()
    {
        auto s = std::make_unique<FakeDisplaySystem>();
        Adapter a;
        for (auto [w, h] : {std::pair{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}})
            a.modes.push_back(DisplayMode{std::uint32_t(w), std::uint32_t(h), 60, 22});
        s->adapters.push_back(a);
        return s;
    }

    int GetAdapterCount() override { return int(adapters.size()); }
    AdapterInfo GetAdapterIdentifier(int a) override
    {
        AdapterInfo i;
        i.description = "Test adapter " + std::to_string(a);
        i.desktop = adapters[a].desktop;
        return i;
    }
    DisplayMode GetAdapterDisplayMode(int a) override { return adapters[a].desktop; }
    std::vector<DisplayMode> EnumAdapterModes(int a, int format) override
    {
        std::vector<DisplayMode> out;
        for (const DisplayMode& m : adapters[a].modes)
            if (m.format == format) out.push_back(m);
        return out;
    }
    DeviceCaps GetDeviceCaps(int a, std::uint32_t) override { return adapters[a].caps; }
    // Passes only when both formats are the same and listed for the adapter. With the default list
    // 22 with 22 passes, and 22 with 21 fails.
    bool CheckDeviceType(int a, std::uint32_t, int adapter_format, int back_buffer_format, bool) override
    {
        const auto& f = adapters[a].device_formats;
        return adapter_format == back_buffer_format && std::find(f.begin(), f.end(), adapter_format) != f.end();
    }
    // Everything but a depth-stencil format is accepted. For depth, D16 and D24X8 always pass and
    // D24S8 follows the adapter's switch, so a test can take it away; other depth formats are
    // refused.
    bool CheckDeviceFormat(int a, std::uint32_t, int, std::uint32_t usage, std::uint32_t, int format) override
    {
        if (!(usage & kUsageDepthStencil)) return true;
        return format == kFormatD24S8 ? adapters[a].d24s8 : format == kFormatD16 || format == kFormatD24X8;
    }
    bool CheckDepthStencilMatch(int, std::uint32_t, int, int, int) override { return true; }
};

inline std::unique_ptr<RenderDevice> make_recording_device(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<RecordingDevice>(params);
}

// Puts a display system in place and enumerates it.
inline void use_display_system(std::unique_ptr<DisplaySystem> system)
{
    // The display system has to be in place before the enumeration, which fills adapter_list from
    // it.
    direct3d = std::move(system);
    adapter_list.EnumerateAdapters();
}

class GfxDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        use_display_system(FakeDisplaySystem::standard());
        render_device_factory = make_recording_device;
    }
    void TearDown() override
    {
        // The device goes first, while the display system and adapter list it was made from still
        // exist.
        device.reset();
        render_device_factory = platform_create_render_device;
        direct3d.reset();
        // These globals outlive the test. Without the reset the next test would see this adapter
        // list and could call this test's client hooks.
        adapter_list = AdapterModeList();
        for (int c = 0; c < int(GfxDeviceClient::Count); ++c)
            gfx_device_set_client(GfxDeviceClient(c), GfxDeviceClientHooks());
    }

    // A device made windowed at width x height (no window: the display settings give the size).
    GfxDevice& make(int width = 640, int height = 480)
    {
        device = std::make_unique<GfxDevice>(0);
        device->SetDisplaySettings(1, width, height, 32, 2, 0);
        // A failed creation is reported but does not stop the test, so a caller that uses render()
        // has to check it for null first.
        EXPECT_EQ(device->Create(nullptr), 1);
        return *device;
    }
    // The cast is unchecked: it holds only while the factory in place makes a RecordingDevice or a
    // class derived from it.
    RecordingDevice& rec() { return *static_cast<RecordingDevice*>(device->render()); }
    // The lines logged since the last ClearLog that start with `prefix`.
    std::vector<std::string> lines(const std::string& prefix) { return rec().LogLines(prefix); }

    std::unique_ptr<GfxDevice> device;
};
