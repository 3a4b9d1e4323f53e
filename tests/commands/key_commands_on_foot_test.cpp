#include "commands/key_commands.h"

#include "commands/keyboard.h"
#include "commands/menus.h"
#include "commands/recent_objects.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/input_queues.h"
#include "crew/fleet_fixture.h"
#include "data/connect.h"
#include "hud/view_state.h"
#include "platform/input_devices.h"
#include "platform/keyboard_state.h"
#include "platform/virtual_joystick.h"
#include "platform/window.h"
#include "support/fp_gear_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

enum { USAGE_1 = 30 };

// The commander on foot in a space region with a gear record of his own; the bindings of the gear are
// pressed through a virtual joystick button.
class OnFootKeysTest : public FleetTest {
  protected:
    void SetUp() override
    {
        FleetTest::SetUp();
        keyboard_open();
        key_queue.clear();
        region.planet_surface = 0;
        p = &fleet_records[FLEET_ON_FOOT];
        p->state = SLOT_IN_USE;
        p->on_foot = 1;
        p->region = &region;
        p->flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
        p->fp_character = gear.get();
        player_object = p;
        reset_globals();
        ASSERT_TRUE(platform_virtual_joystick_attach(2, 2, 0));
        input = platform_input_create();
        game_config.OpenInputDevices(nullptr, input.get());
    }
    void TearDown() override
    {
        game_config.joystick_buttons[0] = 0;
        game_config.ReleaseInputDevices();
        platform_virtual_joystick_detach();
        platform_test_key(USAGE_1, false);
        WindowMessage m;
        while (platform_peek_message(m)) {
        }
        keyboard_open();
        key_queue.clear();
        menu_close_all();
        reset_globals();
        p->fp_character = nullptr;
        FleetTest::TearDown();
    }
    static void reset_globals()
    {
        entry_mode = 0;
        question_kind = 0;
        digit_hold = 0;
        on_foot_key_pause_ms = 0;
        label_detail = 0;
        view_mode = 0;
        recent_objects_clear();
        std::fill(std::begin(command_delays), std::end(command_delays), 0.0f);
    }

    static void frame(std::initializer_list<int> codes = {})
    {
        for (int c : codes) push_key(c);
        key_commands_on_foot();
    }
    // One frame with the binding command held.
    static void binding(int id)
    {
        game_config.joystick_buttons[0] = id;
        platform_virtual_joystick_button(0, true);
        key_commands_on_foot();
        platform_virtual_joystick_button(0, false);
        game_config.joystick_buttons[0] = 0;
    }

    Region region;
    ShipRecord* p = nullptr;
    FpTestGear gear;
    std::unique_ptr<InputSystem> input;
};

TEST_F(OnFootKeysTest, AWeaponKeyDrawsOncePerSecond)
{
    gear->armed = 1;
    gear.own(3);
    gear.hold(1);
    binding(71);
    EXPECT_EQ(gear->pending_weapon, 3) << "the next pistol of the group after the one in hand";
    // The pistol back in hand: a second press within the second draws nothing.
    gear.hold(1);
    gear->pending_weapon = -1;
    binding(71);
    EXPECT_EQ(gear->pending_weapon, -1);
    command_delays[7] = 0.0f;
    binding(71);
    EXPECT_EQ(gear->pending_weapon, 3);
}

TEST_F(OnFootKeysTest, TheHudKeysActOnlyOnTheDiePageOne)
{
    struct State {
        int die_active, die_mode;
        bool acts;
    };
    for (const State s : {State{0, 1, false}, State{1, 2, false}, State{1, 1, true}}) {
        SCOPED_TRACE(std::to_string(s.die_active) + " " + std::to_string(s.die_mode));
        for (const int code : {47, 49, 52}) {
            p->die_active = static_cast<std::uint8_t>(s.die_active);
            p->vision_mode = static_cast<std::uint8_t>(s.die_mode);
            p->selection_class = 2;
            p->active_panel = 0;
            p->display_page = 3;
            p->display_subpage[3] = 0;
            frame({code});
            const bool changed = p->selection_class != 2 || p->active_panel != 0 || p->display_page != 3 ||
                                 p->display_subpage[3] != 0;
            EXPECT_EQ(changed, s.acts) << code;
        }
    }
}

// The DIE key puts the headgear on, then steps the person's own mode 1, 2, 3, 1 (each step after the
// half second of slot 7); the HUD, the camera and the scene read the same two values.
TEST_F(OnFootKeysTest, TheDieKeyStepsThePersonsMode)
{
    p->vision_mode = 1;
    binding(74);
    EXPECT_EQ(p->die_active, 1);
    EXPECT_EQ(p->vision_mode, 1);
    for (const int mode : {2, 3, 1}) {
        command_delays[7] = 0.0f;
        binding(74);
        EXPECT_EQ(p->vision_mode, mode);
        binding(74);
        EXPECT_EQ(p->vision_mode, mode) << "slot 7 still runs";
    }
    EXPECT_EQ(p->die_active, 1);
    binding(70); // HolsterWeapon takes it off
    EXPECT_EQ(p->die_active, 0);
}

TEST_F(OnFootKeysTest, AHeldDigitSilencesTheBindingsAfterADigitCommand)
{
    platform_test_key(USAGE_1, true);
    frame({2}); // the digit '1': a thrust preset, taken
    EXPECT_EQ(digit_hold, 1);
    // FireWeapon with a loaded pistol in hand: the trigger pull takes a round.
    gear->armed = 1;
    gear.hold(1);
    gear->loaded_rounds[1][0] = 5;
    binding(32);
    EXPECT_EQ(gear->loaded_rounds[1][0], 5);
    EXPECT_EQ(digit_hold, 1);
    platform_test_key(USAGE_1, false);
    binding(32);
    EXPECT_EQ(digit_hold, 0);
    EXPECT_EQ(gear->loaded_rounds[1][0], 4);
}

TEST_F(OnFootKeysTest, AGrenadeInHandIsReadiedAndThrownWhenItsKeyGoes)
{
    gear->armed = 1;
    gear.hold(24);
    gear->spare_rounds[24][0] = 3;
    binding(77);
    EXPECT_EQ(p->grenade_item, 24);
    EXPECT_EQ(p->grenade_fuse_ms, 5000);
    EXPECT_EQ(gear->spare_rounds[24][0], 3);
    frame();
    // The release throws it: one grenade is gone and nothing stays primed.
    EXPECT_EQ(p->grenade_item, -1);
    EXPECT_EQ(p->grenade_fuse_ms, 0);
    EXPECT_EQ(gear->spare_rounds[24][0], 2);

    // Another grenade's key is a draw, not a throw: FireWeapon leaves a grenade in hand alone.
    gear.hold(24);
    binding(32);
    EXPECT_EQ(gear->spare_rounds[24][0], 2);
    EXPECT_EQ(p->grenade_item, -1);
}

TEST_F(OnFootKeysTest, KeysOfTheTableAndTheMedicalKitsPause)
{
    DynamicObject target;
    target.flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
    p->hud_target = &target;
    frame({25, 1});
    EXPECT_EQ(priority_list[0], &target);
    ASSERT_EQ(calls("sound_play").size(), 1u);
    EXPECT_EQ(calls("sound_play")[0].text, "BEEP03.WAV");
    EXPECT_EQ(entry_mode, 0) << "P ends the key loop";
    // Esc: a stranger takes no orders, the notice says so.
    frame();
    EXPECT_EQ(entry_mode, 13);
    EXPECT_NE(root_menu, nullptr);
    frame({1});
    EXPECT_EQ(entry_mode, 0);
    EXPECT_EQ(root_menu, nullptr);
    p->hud_target = nullptr;

    // While the kit runs no key is read, nor for two seconds after it.
    const int labels = label_detail;
    p->self_care_ms = 500;
    frame({135});
    EXPECT_EQ(on_foot_key_pause_ms, 2000);
    p->self_care_ms = 0;
    for (int i = 0; i < 19; ++i) frame();
    EXPECT_EQ(label_detail, labels);
    frame();
    EXPECT_EQ(label_detail, (labels + 1) % 8);
}

} // namespace

// The player's self-care action advances once a frame: the per-object update runs it while the world
// moves, the key commands only while a menu holds the world still.
TEST_F(OnFootKeysTest, TheSelfCareActionAdvancesHereOnlyWhileAMenuHoldsTheWorld)
{
    const int frame_was = frame_ms;
    frame_ms = 100;
    p->self_care_kind = 2;
    p->self_care_ms = 1;
    frame();
    EXPECT_EQ(p->self_care_ms, 1);
    EXPECT_EQ(on_foot_key_pause_ms, 2000);
    ASSERT_NE(menu_new(0), nullptr);
    ASSERT_EQ(open_menu_count, 1);
    frame();
    EXPECT_EQ(p->self_care_ms, 101);
    menu_close_all();
    // An open menu with no action running starts none.
    p->self_care_ms = 0;
    entry_mode = 1;
    ASSERT_NE(menu_new(0), nullptr);
    frame();
    EXPECT_EQ(p->self_care_ms, 0);
    menu_close_all();
    p->armor = 0;
    frame_ms = frame_was;
}
