#include "commands/controls.h"

#include "core/display_state.h"
#include "core/game_config.h"
#include "core/input_queues.h"
#include "core/start_switches.h"
#include "crew/crew_messages.h"
#include "hud/camera.h"
#include "hud/view_state.h"
#include "platform/input_devices.h"
#include "platform/virtual_joystick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The controls over a virtual joystick that the configuration opens, and the mouse on a 640 x 480
// screen.
class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        game_config.SetSettings(game_settings, game_setting_count);
        options(1);
        screen_width = 640;
        screen_height = 480;
        view_centre_y = 240;
        // A flight view with the window's focus and no mouse flight, whatever a test before left (the
        // tactical display leaves its fleet command view, in which the mouse steers nothing).
        view_mode = 0;
        mouse_flight = 0;
        window_focus_lost = 0;
    }
    void TearDown() override
    {
        detach();
        init_message_queue(); // the centre reset's message would still be showing in the next test
        game_config.SetSettings(nullptr, 0);
        controller_setting = throttle_setting = mouse_invert_y_setting = hat_mode_setting = 0;
        std::fill(std::begin(axis_centre), std::end(axis_centre), 0x8000);
        controller_state = ControllerState();
        mouse_flight = 0;
        mouse_x = mouse_y = 0;
        window_focus_lost = 0;
        joystick_rudder_enabled = 1;
        view_mode = 0;
        view_centre_y = 0;
        screen_width = screen_height = 0;
    }

    static void options(int controller, int throttle = 0, int invert = 0, int hat_mode = 1)
    {
        game_config.SetInt("Controller", controller);
        game_config.SetInt("Throttle", throttle);
        game_config.SetInt("MouseInvertY", invert);
        game_config.SetInt("PrimaryHatMode", hat_mode);
    }
    // A joystick with these axes and hats, opened as the start-up opens it.
    void joystick(int axes, int hats)
    {
        detach();
        ASSERT_TRUE(platform_virtual_joystick_attach(axes, 2, hats));
        input = platform_input_create();
        game_config.OpenInputDevices(nullptr, input.get());
    }
    void detach()
    {
        game_config.ReleaseInputDevices();
        platform_virtual_joystick_detach();
    }
    // Device axis i at a position of 0..65535.
    static void axis(int i, int position) { platform_virtual_joystick_axis(i, position - 32768); }
    static void poll() { game_config.Poll(); }

    std::unique_ptr<InputSystem> input;
};

TEST_F(ControlsTest, JoystickAxesAreShapedWithASoftCentre)
{
    joystick(4, 1);
    control_apply_options();
    // A deflection d of the centre gives d * 1050 / 65536 before shaping: 6242 is 100, 15604 is 250.
    struct Case {
        int control; // 0 X, 1 Y, 3 rudder (the third device axis of four, Rz)
        int device_axis;
        int deflection;
        int expected;
    } cases[] = {
        {0, 0, 0, 0},         {0, 0, 6242, 40}, {0, 0, -6242, -40},   {0, 0, 15604, 250}, {0, 0, 32767, 500},
        {0, 0, -32768, -500}, {1, 1, 6242, 40}, {1, 1, -32768, -500}, {3, 2, 15604, 250}, {3, 2, -6242, -40},
    };
    for (const Case& c : cases) {
        axis(c.device_axis, 32768 + c.deflection);
        poll();
        EXPECT_EQ(control_axis(c.control), c.expected) << c.control << " " << c.deflection;
        EXPECT_EQ(controller_state.last[c.control], c.expected);
        axis(c.device_axis, 32768);
    }

    // No control axis but X, Y and the rudder: nothing is read and the throttle's slot stays.
    controller_state.last[CONTROL_THROTTLE] = 77;
    for (int n : {2, 4, 6, -1}) EXPECT_EQ(control_axis(n), 0) << n;
    EXPECT_EQ(controller_state.last[CONTROL_THROTTLE], 77);

    // A centre taken at the stop: 600 before shaping is clamped to 500.
    axis(0, 0);
    poll();
    control_centre_reset();
    EXPECT_EQ(axis_centre[0], 0);
    EXPECT_EQ(axis_centre[1], 32768);
    axis(0, 37450);
    poll();
    EXPECT_EQ(control_axis(0), 500);
    control_apply_options();
    for (int c : axis_centre) EXPECT_EQ(c, 0x8000);

    // Keyboard control: no axis, and a centre reset changes nothing.
    options(0);
    control_apply_options();
    EXPECT_EQ(control_axis(0), 0);
    axis(1, 1000);
    poll();
    control_centre_reset();
    EXPECT_EQ(axis_centre[1], 0x8000);
}

TEST_F(ControlsTest, AJoystickWithOneAxisFallsBackToTheKeyboard)
{
    joystick(1, 0);
    control_apply_options();
    EXPECT_EQ(controller_setting, 1);
    axis(0, 65535);
    poll();
    EXPECT_EQ(control_axis(0), 0);
    EXPECT_EQ(controller_setting, 0);
    EXPECT_EQ(control_axis(0), 0);
    // Until the options are applied again.
    control_apply_options();
    EXPECT_EQ(controller_setting, 1);
}

TEST_F(ControlsTest, MouseSteering)
{
    options(2);
    control_apply_options();
    mouse_flight = 1;
    struct Case {
        int x, y;
        int invert;
        int control;
        int expected;
    } cases[] = {
        {330, 240, 0, 0, 9},    // 15 before shaping
        {640, 240, 0, 0, 500},  // the right edge
        {0, 240, 0, 0, -500},   // the left edge
        {320, 200, 0, 1, 83},   // above the view's centre: pitch up
        {320, 200, 1, 1, -83},  // inverted
        {320, 480, 0, 1, -500}, // the bottom
        {320, 236, 0, 1, 2},    // 8 before shaping
        {400, 100, 0, 3, 0},    // the mouse has no rudder
    };
    for (const Case& c : cases) {
        game_config.SetInt("MouseInvertY", c.invert);
        control_apply_options();
        mouse_x = c.x;
        mouse_y = c.y;
        EXPECT_EQ(control_axis(c.control), c.expected) << c.x << "," << c.y << " invert " << c.invert;
    }

    // The view's centre row is the reference for pitch.
    view_centre_y = 300;
    mouse_y = 300;
    EXPECT_EQ(control_axis(1), 0);

    // The pointer outside the window keeps the last demand on each axis.
    mouse_x = 330;
    mouse_y = 200;
    ASSERT_EQ(control_axis(0), 9);
    ASSERT_EQ(control_axis(1), 208);
    mouse_x = mouse_y = -1;
    EXPECT_EQ(control_axis(0), 9);
    EXPECT_EQ(control_axis(1), 208);
    mouse_x = 640;
    mouse_y = -1;
    EXPECT_EQ(control_axis(0), 9);

    // Steering off, or the fleet-command view: no demand.
    mouse_x = 640;
    mouse_y = 240;
    mouse_flight = 0;
    EXPECT_EQ(control_axis(0), 0);
    mouse_flight = 1;
    view_mode = 32;
    EXPECT_EQ(control_axis(0), 0);
    view_mode = 0;
    EXPECT_EQ(control_axis(0), 500);
}

TEST_F(ControlsTest, Throttle)
{
    // Four axes: the fourth is the slider (axis 6); three: the third is Z (axis 2).
    joystick(4, 0);
    options(1, 1);
    control_apply_options();
    axis(3, 0);
    poll();
    EXPECT_EQ(control_throttle(), 99); // Z reads 0, and so does the slider
    axis(3, 65535);
    poll();
    EXPECT_EQ(control_throttle(), 0);
    axis(3, 32768);
    poll();
    EXPECT_EQ(control_throttle(), 49);

    // The option off, or keyboard control: full, whatever the stick says.
    options(1, 0);
    control_apply_options();
    EXPECT_EQ(control_throttle(), 100);
    options(0, 1);
    control_apply_options();
    EXPECT_EQ(throttle_setting, 0);
    EXPECT_EQ(control_throttle(), 100);

    joystick(3, 0);
    options(1, 1);
    control_apply_options();
    axis(2, 65535);
    poll();
    EXPECT_EQ(control_throttle(), 0);
    axis(2, 6560);
    poll();
    EXPECT_EQ(control_throttle(), 89);
}

TEST_F(ControlsTest, AnInactiveWindowFreezesTheControls)
{
    joystick(4, 0);
    options(1, 1);
    control_apply_options();
    axis(0, 32768 + 15604);
    axis(3, 65535);
    poll();
    ASSERT_EQ(control_axis(0), 250);
    ASSERT_EQ(control_throttle(), 0);

    window_focus_lost = 1;
    axis(0, 0);
    axis(3, 0);
    poll();
    EXPECT_EQ(control_axis(0), 250);
    EXPECT_EQ(control_throttle(), 0);
    EXPECT_EQ(control_axis(3), 0); // the rudder froze at its centre

    window_focus_lost = 0;
    EXPECT_EQ(control_axis(0), -500);
    EXPECT_EQ(control_throttle(), 99);
}

TEST_F(ControlsTest, Hats)
{
    joystick(2, 2);
    options(1, 0, 0, 0);
    control_apply_options();
    EXPECT_EQ(controller_state.hat_mode[0], HAT_MODE_VIEW);
    EXPECT_TRUE(joystick_has_hat());
    EXPECT_TRUE(joystick_has_second_hat());

    // Direction bits of the virtual hat: 1 up, 2 right, 4 down, 8 left.
    struct Case {
        int bits;
        int direction;
    } cases[] = {{1, HAT_UP},          {2, HAT_RIGHT},       {4, HAT_DOWN},   {8, HAT_LEFT},
                 {1 | 2, HAT_CENTRED}, {4 | 8, HAT_CENTRED}, {0, HAT_CENTRED}};
    for (const Case& c : cases) {
        platform_virtual_joystick_hat(0, c.bits);
        platform_virtual_joystick_hat(1, c.bits);
        poll();
        control_update();
        EXPECT_EQ(controller_state.hat[0], c.direction) << c.bits;
        EXPECT_EQ(controller_state.hat[1], c.direction) << c.bits;
    }

    // Keyboard control reads no hats.
    platform_virtual_joystick_hat(0, 2);
    options(0);
    control_apply_options();
    control_update();
    EXPECT_EQ(controller_state.hat[0], HAT_CENTRED);

    // One hat: the second reads as centred.
    joystick(2, 1);
    options(1);
    control_apply_options();
    EXPECT_EQ(controller_state.hat_mode[0], HAT_MODE_TARGET);
    platform_virtual_joystick_hat(0, 8);
    poll();
    control_update();
    EXPECT_EQ(controller_state.hat[0], HAT_LEFT);
    EXPECT_EQ(controller_state.hat[1], HAT_CENTRED);
    EXPECT_TRUE(joystick_has_hat());
    EXPECT_FALSE(joystick_has_second_hat());

    joystick(2, 0);
    EXPECT_FALSE(joystick_has_hat());
    EXPECT_FALSE(joystick_has_second_hat());
}

TEST_F(ControlsTest, RudderAxis)
{
    struct Case {
        int axes;
        int controller;
        int rudder_enabled;
        bool expected;
    } cases[] = {{4, 1, 1, true}, {3, 1, 1, false}, {4, 1, 0, false}, {4, 2, 1, false}, {4, 0, 1, false}};
    for (const Case& c : cases) {
        joystick(c.axes, 0);
        options(c.controller);
        control_apply_options();
        joystick_rudder_enabled = std::uint8_t(c.rudder_enabled);
        EXPECT_EQ(joystick_has_rudder_axis(), c.expected) << c.axes << " " << c.controller << " " << c.rudder_enabled;
    }
}

TEST_F(ControlsTest, OpenAppliesTheOptions)
{
    options(2, 1, 1, 0);
    axis_centre[2] = 5;
    EXPECT_EQ(control_open(), 1);
    EXPECT_EQ(controller_setting, 2);
    EXPECT_EQ(throttle_setting, 1);
    EXPECT_EQ(mouse_invert_y_setting, 1);
    EXPECT_EQ(hat_mode_setting, 0);
    EXPECT_EQ(axis_centre[2], 0x8000);
    EXPECT_EQ(option_controller(), 2);
    EXPECT_EQ(option_primary_hat_mode(), 0);
}

} // namespace
