#include "platform/input_devices.h"

#include "platform/virtual_joystick.h"

#include <gtest/gtest.h>

TEST(PlatformInput, JoystickStateIsShapedForTheGame)
{
    auto input = platform_input_create();
    ASSERT_TRUE(input);
    // No joystick attached: none is created.
    EXPECT_EQ(input->CreateFirstJoystick(), nullptr);

    ASSERT_TRUE(platform_virtual_joystick_attach(4, 12, 1));
    auto joystick = input->CreateFirstJoystick();
    ASSERT_TRUE(joystick);
    InputCaps caps = joystick->Caps();
    EXPECT_EQ(caps.axes, 4);
    EXPECT_EQ(caps.buttons, 12);
    EXPECT_EQ(caps.povs, 1);

    JoystickState state;
    EXPECT_EQ(joystick->GetState(state), INPUT_NOT_ACQUIRED);
    ASSERT_EQ(joystick->Acquire(), INPUT_OK); // no window: the game has the foreground
    platform_virtual_joystick_axis(0, -32768);
    platform_virtual_joystick_axis(1, 32767);
    platform_virtual_joystick_axis(2, 0);
    platform_virtual_joystick_axis(3, 100);
    platform_virtual_joystick_button(11, true);
    platform_virtual_joystick_hat(0, 1 | 2);
    ASSERT_EQ(joystick->Poll(), INPUT_OK);
    ASSERT_EQ(joystick->GetState(state), INPUT_OK);
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.y, 65535);
    EXPECT_EQ(state.rz, 32768);        // the third of four axes is the twist
    EXPECT_EQ(state.slider[0], 32868); // and the fourth the throttle
    EXPECT_EQ(state.z, 0);
    EXPECT_EQ(state.buttons[11], input_down);
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_EQ(state.pov[0], 4500u);
    EXPECT_EQ(state.pov[1], 0xFFFFFFFFu); // no such hat

    struct Hat {
        int bits;
        std::uint32_t hundredths;
    } hats[] = {{0, 0xFFFFFFFFu}, {1, 0}, {2, 9000}, {4, 18000}, {8, 27000}, {4 | 8, 22500}, {1 | 8, 31500}};
    for (const auto& h : hats) {
        platform_virtual_joystick_hat(0, h.bits);
        joystick->Poll();
        joystick->GetState(state);
        EXPECT_EQ(state.pov[0], h.hundredths) << h.bits;
    }

    // Unplugged: reads report the loss and the device cannot be taken back.
    platform_virtual_joystick_detach();
    EXPECT_EQ(joystick->Poll(), INPUT_LOST);
    EXPECT_EQ(joystick->Acquire(), INPUT_FAILED);
    joystick.reset();

    // Three axes: the third is the throttle (Z).
    ASSERT_TRUE(platform_virtual_joystick_attach(3, 1, 0));
    joystick = input->CreateFirstJoystick();
    ASSERT_TRUE(joystick);
    joystick->Acquire();
    platform_virtual_joystick_axis(2, 32767);
    joystick->Poll();
    ASSERT_EQ(joystick->GetState(state), INPUT_OK);
    EXPECT_EQ(state.z, 65535);
    EXPECT_EQ(state.rz, 0);
    EXPECT_EQ(state.pov[0], 0xFFFFFFFFu);
    joystick.reset();
    platform_virtual_joystick_detach();
}

TEST(PlatformInput, MouseReportsMovementSinceTheLastRead)
{
    auto input = platform_input_create();
    auto mouse = input->CreateMouse();
    ASSERT_TRUE(mouse);
    EXPECT_EQ(mouse->Caps().axes, 3);
    EXPECT_EQ(mouse->Caps().buttons, 8);
    platform_input_mouse_motion(5, -3); // before the device was acquired: not reported
    ASSERT_EQ(mouse->Acquire(), INPUT_OK);
    platform_input_mouse_motion(2, 1);
    platform_input_mouse_motion(2, 1);
    platform_input_mouse_wheel(-1);
    // The window system's 1 left, 2 middle, 3 right, 4 and 5 side: buttons 0, 2, 1, 3 and 4.
    for (int b : {3, 4, 8}) platform_input_mouse_button(b, true);
    MouseState state;
    ASSERT_EQ(mouse->GetState(state), INPUT_OK);
    EXPECT_EQ(state.x, 4);
    EXPECT_EQ(state.y, 2);
    EXPECT_EQ(state.z, -120);
    std::uint8_t expected[8] = {0, input_down, 0, input_down, 0, 0, 0, input_down};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(state.buttons[i], expected[i]) << i;
    platform_input_mouse_button(3, false);
    ASSERT_EQ(mouse->GetState(state), INPUT_OK);
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.z, 0);
    EXPECT_EQ(state.buttons[1], 0);
    EXPECT_EQ(state.buttons[3], input_down);
    // Losing the focus lets go of every button.
    platform_input_focus_lost();
    ASSERT_EQ(mouse->GetState(state), INPUT_OK);
    EXPECT_EQ(state.buttons[3], 0);
}
