/*
 * Gives the view tests a known starting state in globals that outlive each test. SetUp prepares
 * only the sine table and the screen size; the rest relies on TearDown having put the globals back
 * after the previous test. A test calls MakePlayer to install the player object, Joystick if it
 * needs hats, and PushedKeys to read and clear what the code under test queued.
 */
#pragma once
// The view state and the camera back at their start-up values, around a player object of one kind.
#include "commands/controls.h"
#include "commands/keyboard.h"
#include "commands/tacops.h"
#include "core/angles.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "crew/crew_messages.h"
#include "data/connect.h"
#include "effects/scenery.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "hud/scene_draw.h"
#include "hud/screen_effects.h"
#include "hud/view_state.h"
#include "models/model_node.h"
#include "platform/input_devices.h"
#include "platform/virtual_joystick.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <memory>

class ViewTest : public ::testing::Test {
  protected:
    enum Kind { COMMAND, FIGHTER, SHUTTLE, OTHER, FOOT, NONE };

    void SetUp() override
    {
        fill_sine_table();
        screen_width = 640;
        screen_height = 480;
    }
    void TearDown() override
    {
        // Set only if the test called Joystick. The devices are released before the InputSystem
        // they were opened from is destroyed.
        if (input) {
            game_config.ReleaseInputDevices();
            platform_virtual_joystick_detach();
            input.reset();
        }
        game_config.SetSettings(nullptr, 0);
        player.reset();
        player_object = nullptr;
        view_mode = -1;
        view_sub_mode = CHASE_LOCKED;
        external_view = 0;
        camera_target = nullptr;
        chase_distance = 0.0f;
        chase_angles = ChaseAngles();
        chase_point = Vector3d();
        spectator_region = nullptr;
        hud_hidden = 0;
        remembered_second_hat = HAT_CENTRED;
        screen_flash_colour = 0;
        screen_flash_ms = 0;
        backdrop_debris_ready = 0;
        sun_direction = Vector3d(0.0, 0.0, -1.0);
        sun_visible = 0;
        controller_state = ControllerState();
        controller_setting = 0;
        crew_request_code = 0;
        key_ring = KeyRing();
        tacops_region = nullptr;
        tacops_selected_object = nullptr;
        camera_transform = Transform();
        camera_offset = view_origin = render_origin = Vector3d();
        camera_lookat = nullptr;
        static_view_point = spectator_point = Vector3d();
        weapon_zoom = 1.0f;
        debug_eye_offset = eye_offset_shown = Vector3d();
        view_centre_y = 0;
        show_statistics = 0;
        screen_width = screen_height = 0;
    }

    // The player's object of that kind (NONE: no view group), in `region`, facing +x.
    ShipRecord* MakePlayer(Kind kind)
    {
        // A second call destroys the previous record, so pointers a test kept to it are no longer
        // valid; player_object is moved to the new one below.
        player = std::make_unique<ShipRecord>(); // an object's destruction frees its model
        player->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        player->is_capital_ship = kind == COMMAND;
        player->is_fighter = kind == FIGHTER;
        player->is_shuttle = kind == SHUTTLE;
        player->is_other_craft = kind == OTHER;
        player->on_foot = kind == FOOT;
        // The chase distance scales with the radius: for a craft at distance 2 the tests expect 2
        // x 10 x 2 = 40 units.
        player->radius = kind == FOOT ? 1.0f : 10.0f;
        player->region = &region;
        player_object = player.get();
        return player.get();
    }

    // A joystick with this many hats, with the "Controller" option 1.
    void Joystick(int hats)
    {
        // The stick is attached before the input system is created and its devices opened. A
        // failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(platform_virtual_joystick_attach(2, 0, hats));
        game_config.SetSettings(game_settings, game_setting_count);
        game_config.SetInt("Controller", 1);
        input = platform_input_create();
        game_config.OpenInputDevices(nullptr, input.get());
        control_apply_options();
    }

    // The codes pushed into the key ring, which is emptied.
    static std::vector<int> PushedKeys()
    {
        std::vector<int> codes;
        // The ring has ten slots and the index wraps: with read 8 and count 4 the codes come from
        // slots 8, 9, 0 and 1, oldest first.
        for (int i = 0; i < key_ring.count; ++i) codes.push_back(key_ring.codes[(key_ring.read + i) % 10]);
        key_ring = KeyRing();
        return codes;
    }

    // Declared before player, so it is destroyed after the record that points to it.
    Region region;
    std::unique_ptr<ShipRecord> player;
    std::unique_ptr<InputSystem> input;
};
