/*
 * Runs the display adapter enumeration on made-up adapters and checks the list it builds. Most
 * tests shape a FakeDisplaySystem, hand it to use_display_system and then read the globals
 * adapter_list and current_adapter. The exit test sets direct3d itself and calls Enumerate, and
 * the last test enumerates what the real window system reports. These globals outlive a test, so
 * the fixture resets them after each one.
 */
#include "gfx_test_device.h"

#include "platform/window.h"

namespace {

class AdapterModes : public ::testing::Test {
  protected:
    void TearDown() override
    {
        direct3d.reset();
        adapter_list = AdapterModeList();
        current_adapter = -1;
    }
    std::vector<std::string> modes(const DeviceRecord& d)
    {
        std::vector<std::string> out;
        for (const ModeRecord& m : d.modes)
            out.push_back(std::to_string(m.width) + "x" + std::to_string(m.height) + "/" + std::to_string(m.format));
        return out;
    }
};

TEST_F(AdapterModes, ModesAreSortedUniqueAndLargeEnough)
{
    auto s = std::make_unique<FakeDisplaySystem>();
    FakeDisplaySystem::Adapter a;
    // 640 x 480 comes at 75 and 60 Hz and must merge into one entry. 600 x 800 is too narrow and
    // 640 x 350 too low, while 640 x 400 sits exactly on the limit and stays.
    a.modes = {{1024, 768, 60, 22}, {640, 480, 75, 22}, {640, 480, 60, 22}, {800, 600, 60, 22},
               {640, 400, 60, 22},  {600, 800, 60, 22}, {640, 350, 60, 22}, {800, 600, 60, 23}};
    s->adapters.push_back(a);
    use_display_system(std::move(s));
    ASSERT_EQ(adapter_list.size(), 1u);
    const DeviceRecord& d = adapter_list[0].devices[0];
    EXPECT_EQ(modes(d), (std::vector<std::string>{"640x400/22", "640x480/22", "800x600/22", "1024x768/22"}));
    // An index into the sorted list: 1024 x 768 was given first but ends up last of four.
    EXPECT_EQ(d.current_mode, 3) << "the desktop's mode";
    EXPECT_TRUE(d.can_render_windowed);
    EXPECT_EQ(d.modes[0].behaviour, kCreateHardwareVertexProcessing);
    EXPECT_EQ(d.modes[0].depth_format, kFormatD24S8);
    EXPECT_EQ(current_adapter, 0);
}

TEST_F(AdapterModes, VertexProcessingFollowsTheCapabilities)
{
    auto s = FakeDisplaySystem::standard();
    s->adapters.push_back(s->adapters[0]);
    s->adapters[0].caps.dev_caps = kDevCapsHwTransformAndLight | kDevCapsPureDevice;
    s->adapters[1].caps.dev_caps = 0;
    use_display_system(std::move(s));
    ASSERT_EQ(adapter_list.size(), 2u);
    // In Direct3D's creation flags this is hardware vertex processing (0x40) with the pure device
    // (0x10); the 0x20 below is software processing.
    EXPECT_EQ(adapter_list[0].devices[0].modes[0].behaviour, 0x50u);
    for (const ModeRecord& m : adapter_list[1].devices[0].modes) EXPECT_EQ(m.behaviour, 0x20u);
}

TEST_F(AdapterModes, ADesktopInAnotherFormat)
{
    auto s = FakeDisplaySystem::standard();
    s->adapters[0].desktop = DisplayMode{1024, 768, 60, 23};
    use_display_system(std::move(s));
    const DeviceRecord& d = adapter_list[0].devices[0];
    EXPECT_EQ(d.current_mode, 0);
    EXPECT_FALSE(d.can_render_windowed) << "R5G6B5 fails the device-type check here";
    // The desktop's format costs the adapter its windowed rendering and leaves no adapter current,
    // yet the adapter stays listed with its four modes.
    EXPECT_EQ(current_adapter, -1);
    EXPECT_EQ(d.modes.size(), 4u);
}

TEST_F(AdapterModes, AdaptersWithoutAUsableDeviceAreLeftOut)
{
    auto s = FakeDisplaySystem::standard();
    s->adapters.push_back(s->adapters[0]);
    s->adapters.push_back(s->adapters[0]);
    s->adapters[0].d24s8 = false;                // no depth-stencil format with 8 stencil bits
    s->adapters[1].modes = {{320, 240, 60, 22}}; // nothing of at least 640 x 400
    use_display_system(std::move(s));
    ASSERT_EQ(adapter_list.size(), 1u);
    // The survivor keeps the description of its place in the system, while current_adapter counts
    // in the shortened list, hence 0.
    EXPECT_EQ(adapter_list[0].identifier.description, "Test adapter 2");
    EXPECT_EQ(current_adapter, 0);
}

TEST_F(AdapterModes, NoUsableModeEndsTheProcess)
{
    auto s = FakeDisplaySystem::standard();
    s->adapters[0].modes = {{512, 384, 60, 22}};
    // Set directly, because Enumerate has to run inside EXPECT_EXIT, whose child process takes the
    // exit.
    direct3d = std::move(s);
    EXPECT_EXIT(adapter_list.Enumerate(), ::testing::ExitedWithCode(1), "");
}

TEST_F(AdapterModes, EnumerationFromTheWindowSystem)
{
    ASSERT_TRUE(platform_video_init());
    adapter_list.Enumerate();
    ASSERT_FALSE(adapter_list.empty());
    const DeviceRecord& d = adapter_list[0].devices[std::size_t(adapter_list[0].chosen_device)];
    bool has_640 = false;
    for (const ModeRecord& m : d.modes) {
        EXPECT_GE(m.width, 640);
        EXPECT_GE(m.height, 400);
        has_640 |= m.width == 640 && m.height == 480;
    }
    EXPECT_TRUE(has_640);
    EXPECT_TRUE(d.can_render_windowed);
    platform_video_quit();
}

} // namespace
