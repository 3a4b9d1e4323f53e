/*
 * Runs the input polling of ConfigFile against fake devices. The fakes share one FakeState by
 * reference, so a test writes keys, buttons, axes or failures there and the next poll meets them.
 * The fixture opens the devices and binds seven commands; drain() then polls once and collects the
 * commands found, mouse buttons first, then joystick buttons, then keys by scan code. After a test
 * changes the device capabilities it opens the devices again.
 */
#include "core/config_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Devices whose state and answers the test sets. A device that is not acquired reads as lost until an
// acquire succeeds, as a foreground device does after its window lost the focus.
struct FakeState {
    std::uint8_t keys[256] = {};
    MouseState mouse;
    JoystickState joystick;
    // The three numbers are axes, buttons and hats.
    InputCaps mouse_caps{3, 8, 0};
    InputCaps joystick_caps{6, 32, 2};
    bool keyboard_acquired = true;
    bool joystick_acquired = true;
    // While this is false, Acquire, Poll and GetState of the joystick all fail, whatever
    // joystick_acquired says.
    bool joystick_plugged = true;
    int joystick_reads = 0;
    int joystick_acquires = 0;
};

class FakeKeyboard : public KeyboardDevice {
  public:
    explicit FakeKeyboard(FakeState& s) : s_(s) {}
    // The comma expression sets the flag and then yields INPUT_OK, so taking the keyboard back
    // succeeds at the first try.
    InputResult Acquire() override { return (s_.keyboard_acquired = true), INPUT_OK; }
    void Unacquire() override {}
    InputCaps Caps() const override { return {0, 256, 0}; }
    InputResult GetState(std::uint8_t (&state)[256]) override
    {
        if (!s_.keyboard_acquired) return INPUT_LOST;
        std::memcpy(state, s_.keys, 256);
        return INPUT_OK;
    }

  private:
    FakeState& s_;
};

class FakeMouse : public MouseDevice {
  public:
    explicit FakeMouse(FakeState& s) : s_(s) {}
    InputResult Acquire() override { return INPUT_OK; }
    void Unacquire() override {}
    InputCaps Caps() const override { return s_.mouse_caps; }
    InputResult GetState(MouseState& state) override { return (state = s_.mouse), INPUT_OK; }

  private:
    FakeState& s_;
};

class FakeJoystick : public JoystickDevice {
  public:
    explicit FakeJoystick(FakeState& s) : s_(s) {}
    InputResult Acquire() override
    {
        // Counted before the plug check, so failed attempts count too.
        ++s_.joystick_acquires;
        if (!s_.joystick_plugged) return INPUT_LOST;
        s_.joystick_acquired = true;
        return INPUT_OK;
    }
    void Unacquire() override { s_.joystick_acquired = false; }
    InputCaps Caps() const override { return s_.joystick_caps; }
    InputResult Poll() override { return s_.joystick_acquired && s_.joystick_plugged ? INPUT_OK : INPUT_LOST; }
    InputResult GetState(JoystickState& state) override
    {
        ++s_.joystick_reads;
        // Poll reports the same condition as INPUT_LOST, so the caller meets both codes.
        if (!s_.joystick_acquired || !s_.joystick_plugged) return INPUT_NOT_ACQUIRED;
        state = s_.joystick;
        return INPUT_OK;
    }

  private:
    FakeState& s_;
};

class FakeInput : public InputSystem {
  public:
    explicit FakeInput(FakeState& s, bool joystick = true) : s_(s), joystick_(joystick) {}
    std::unique_ptr<KeyboardDevice> CreateKeyboard() override { return std::make_unique<FakeKeyboard>(s_); }
    std::unique_ptr<MouseDevice> CreateMouse() override { return std::make_unique<FakeMouse>(s_); }
    std::unique_ptr<JoystickDevice> CreateFirstJoystick() override
    {
        return joystick_ ? std::make_unique<FakeJoystick>(s_) : nullptr;
    }

  private:
    FakeState& s_;
    bool joystick_;
};

enum Scan { LCTRL = 29, LSHIFT = 42, RSHIFT = 54, LALT = 56, Q = 16, W = 17, T = 20, A = 30, F5 = 63, RCTRL = 157 };

class InputDevices : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.OpenInputDevices(nullptr, &input));
        config.SetBinding(1, "W");
        config.SetBinding(2, "SHIFT+W");
        config.SetBinding(3, "Q");
        // Mouse buttons are named from 0 and joystick buttons from 1: MBUTTON01 and JBUTTON2 both
        // stand for buttons[1] of their device.
        config.SetBinding(4, "MBUTTON01");
        config.SetBinding(5, "JBUTTON2");
        config.SetBinding(6, "MBUTTON05");
        config.SetBinding(7, "CTRL+T");
    }
    // Every command of one poll, in the order the scan delivers them.
    std::vector<int> drain()
    {
        std::vector<int> out;
        // PollCommand returns the first command and NextCommand the later ones. 0 ends the list,
        // so a command numbered 0 could not be told from the end.
        for (int c = config.PollCommand(); c; c = config.NextCommand()) out.push_back(c);
        return out;
    }
    void press(int scan, bool down = true) { state.keys[scan] = down ? input_down : 0; }

    FakeState state;
    FakeInput input{state};
    // Declared last and so destroyed first, while the state that its devices refer to still
    // exists.
    ConfigFile config;
};

using Commands = std::vector<int>;

} // namespace

TEST_F(InputDevices, ModifiersChooseTheEntry)
{
    press(LSHIFT);
    EXPECT_EQ(drain(), Commands{}); // the Shift key itself is no command
    press(W);
    EXPECT_EQ(drain(), Commands{2});
    press(LSHIFT, false);
    press(RSHIFT);
    EXPECT_EQ(drain(), Commands{2});
    press(RSHIFT, false);
    EXPECT_EQ(drain(), Commands{1});
    press(W, false);
    press(T);
    press(RCTRL);
    EXPECT_EQ(drain(), Commands{7});
    press(LALT);
    EXPECT_EQ(drain(), Commands{}); // Ctrl+Alt+T is not bound: consumed silently
}

TEST_F(InputDevices, HeldControlsRepeatEveryPollAndReportOncePerPoll)
{
    press(W);
    press(Q);
    state.mouse.buttons[1] = input_down;
    state.joystick.buttons[1] = input_down;
    // MBUTTON01, JBUTTON2, then Q (16) before W (17), although W was pressed first. Nothing is
    // released, so the list is the same on each frame.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(drain(), (Commands{4, 5, 3, 1})) << frame;
    // After the drain the scan stays at its end.
    EXPECT_EQ(config.NextCommand(), 0);
    EXPECT_EQ(config.scan_position, 768);
}

TEST_F(InputDevices, ButtonsBeyondTheDeviceAreIgnored)
{
    state.mouse.buttons[5] = input_down;
    EXPECT_EQ(drain(), Commands{6});
    // Five buttons are numbers 0 to 4, so button 5, still held, drops out once the devices are
    // opened again.
    state.mouse_caps.buttons = 5;
    ASSERT_TRUE(config.OpenInputDevices(nullptr, &input));
    EXPECT_EQ(drain(), Commands{});
    state.joystick.buttons[1] = input_down;
    state.joystick_caps.buttons = 1;
    ASSERT_TRUE(config.OpenInputDevices(nullptr, &input));
    EXPECT_EQ(drain(), Commands{});
}

TEST_F(InputDevices, AxesHatsAndWheel)
{
    state.joystick.x = 1;
    state.joystick.y = 2;
    state.joystick.z = 3;
    state.joystick.rx = 4;
    state.joystick.ry = 5;
    state.joystick.rz = 65535;
    state.joystick.slider[0] = 7;
    state.joystick.slider[1] = 8;
    state.joystick.pov[0] = 9000;
    state.joystick.pov[1] = 0xFFFFFFFFu;
    // A real angle, so that the -1 expected below comes from the hat count of 2 and not from a
    // centred hat.
    state.joystick.pov[2] = 18000;
    state.mouse.z = -240;
    ASSERT_TRUE(config.Poll());
    // Number 3 gives rz and number 6 the first slider. The values put in rx, ry and the second
    // slider appear under no number, and the remaining numbers give 0.
    int axes[] = {1, 2, 3, 65535, 0, 0, 7, 0, 0, 0};
    for (int n = 0; n < 10; ++n) EXPECT_EQ(config.JoystickAxis(n), axes[n]) << n;
    EXPECT_EQ(config.JoystickAxis(-1), 0);
    EXPECT_EQ(config.JoystickAxisCount(), 6);
    EXPECT_EQ(config.JoystickPovCount(), 2);
    EXPECT_EQ(config.JoystickPov(0), 9000);
    EXPECT_EQ(config.JoystickPov(1), -1); // centred
    EXPECT_EQ(config.JoystickPov(2), -1); // beyond the hat count
    EXPECT_EQ(config.JoystickPov(-1), -1);
    EXPECT_EQ(config.MouseWheel(), -240);
    state.mouse_caps.axes = 2;
    ASSERT_TRUE(config.OpenInputDevices(nullptr, &input));
    ASSERT_TRUE(config.Poll());
    // state.mouse.z is still -240, but a mouse with two axes has no wheel to report.
    EXPECT_EQ(config.MouseWheel(), 0);
}

TEST_F(InputDevices, Capture)
{
    char buffer[64];
    press(LCTRL);
    press(F5);
    EXPECT_STREQ(config.ButtonName(buffer, sizeof buffer), "CTRL+F5");
    press(LSHIFT);
    press(LALT);
    // The modifiers come out in a fixed order, not in the order pressed: Ctrl went down first
    // here, yet SHIFT leads.
    EXPECT_STREQ(config.ButtonName(buffer, sizeof buffer), "SHIFT+CTRL+ALT+F5");
    // Buttons come before keys; the state is not consumed.
    state.joystick.buttons[0] = input_down;
    EXPECT_STREQ(config.ButtonName(buffer, sizeof buffer), "JBUTTON1");
    state.mouse.buttons[1] = input_down;
    EXPECT_STREQ(config.ButtonName(buffer, sizeof buffer), "MBUTTON01");
    EXPECT_STREQ(config.ButtonName(buffer, sizeof buffer), "MBUTTON01");
    // Assigned in place, so the devices' references see the cleared state without being opened
    // again.
    state = FakeState{};
    press(RSHIFT);
    EXPECT_EQ(config.ButtonName(buffer, sizeof buffer), nullptr);
    press(84); // a key without a name
    EXPECT_EQ(config.ButtonName(buffer, sizeof buffer), nullptr);
}

TEST_F(InputDevices, LostDevicesAreTakenBackOncePerPoll)
{
    state.joystick.buttons[1] = input_down;
    press(Q);
    // Lost keyboard: acquired again and read in the same poll.
    state.keyboard_acquired = false;
    state.joystick_acquired = false;
    EXPECT_EQ(drain(), (Commands{5, 3}));
    // An unplugged joystick: one attempt per poll, then it reads as nothing.
    state.joystick_plugged = false;
    // The first drain already used both counters, so they start again from 0 for this poll.
    state.joystick_reads = state.joystick_acquires = 0;
    EXPECT_FALSE(config.Poll());
    // Two leaves room for a read, an acquire and a second read, but not for retrying until the
    // device answers.
    EXPECT_LE(state.joystick_reads, 2);
    EXPECT_LE(state.joystick_acquires, 2);
    EXPECT_EQ(config.JoystickAxis(0), 0);
    // The failing joystick does not hold back the keyboard: Q still reports 3.
    EXPECT_EQ(drain(), Commands{3});
    state.joystick_plugged = true;
    EXPECT_TRUE(config.Poll());
    EXPECT_EQ(drain(), (Commands{5, 3}));
}

TEST(InputDevicesAbsent, NoJoystickIsNormal)
{
    FakeState state;
    FakeInput input(state, false);
    ConfigFile config;
    EXPECT_FALSE(config.OpenInputDevices(nullptr, nullptr));
    // Nothing opened yet: polls read nothing.
    EXPECT_TRUE(config.Poll());
    EXPECT_EQ(config.PollCommand(), 0);
    ASSERT_TRUE(config.OpenInputDevices(nullptr, &input));
    // Set to a value other than 0, so that the 0 below shows that no joystick is read.
    state.joystick.x = 5;
    EXPECT_TRUE(config.Poll());
    EXPECT_EQ(config.JoystickAxis(0), 0);
    EXPECT_EQ(config.JoystickAxisCount(), 0);
    EXPECT_EQ(config.JoystickPov(0), -1);
    config.SetBinding(1, "JBUTTON1");
    state.joystick.buttons[0] = input_down;
    EXPECT_EQ(config.PollCommand(), 0);
}
