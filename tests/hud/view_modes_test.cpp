// The view keys, the chase presets and sub-modes, the screen flash, the view shake and the hats.
#include "flight/view_sequences.h"
#include "hud/view_fixture.h"

#include "core/game_random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ViewModes = ViewTest;

TEST_F(ViewModes, ViewKeysChooseTheViewOfThePlayersGroup)
{
    struct Case {
        Kind kind;
        std::vector<int> keys;
        std::vector<int> modes;  // after each key
        std::vector<int> hidden; // hud_hidden after each key
    } cases[] = {
        {FIGHTER, {1, 1, 1}, {6, 6, 6}, {0, 1, 0}},
        {FIGHTER, {4, 1, 1}, {7, 6, 6}, {0, 0, 1}},
        {COMMAND, {1, 2, 3, 4, 5, 6}, {0, 2, 3, 1, 4, 5}, {1, 1, 1, 1, 1, 1}},
        {SHUTTLE, {2, 3, 4, 5, 6, 1}, {14, 15, 13, 16, 17, 12}, {0, 0, 0, 0, 0, 0}},
        {OTHER, {2, 3, 4, 5, 6}, {30, 21, 19, 22, 23}, {0, 0, 0, 0, 0}},
        {FOOT, {4, 2, 3, 5, 6, 1}, {25, 26, 27, 28, 29, 24}, {0, 0, 0, 0, 0, 0}},
        // Other key values, and a record of no group: nothing but leaving the external view.
        {FIGHTER, {0, 7, -1}, {9, 9, 9}, {0, 0, 0}},
        {NONE, {1, 4}, {9, 9}, {0, 0}},
    };
    for (const Case& c : cases) {
        MakePlayer(c.kind);
        view_mode = c.kind == COMMAND ? 0 : 9;
        hud_hidden = 0;
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            external_view = 1;
            camera_target = player.get();
            spectator_region = &region;
            backdrop_debris_ready = 1;
            select_view(c.keys[i]);
            EXPECT_EQ(view_mode, c.modes[i]) << c.kind << " key " << c.keys[i];
            EXPECT_EQ(hud_hidden, c.hidden[i]) << c.kind << " key " << c.keys[i];
            EXPECT_EQ(external_view, 0);
            EXPECT_EQ(camera_target, nullptr);
            EXPECT_EQ(spectator_region, nullptr);
            EXPECT_EQ(backdrop_debris_ready, 0); // rebuilt around the next camera
        }
    }

    // Before a scenario gives the player an object a key leaves the external view and does no more.
    player_object = nullptr;
    external_view = 1;
    camera_target = player.get();
    select_view(1);
    EXPECT_EQ(view_mode, 9);
    EXPECT_EQ(external_view, 0);
    EXPECT_EQ(camera_target, nullptr);
}

TEST_F(ViewModes, ChasePresetsSetTheAnglesTheTargetAndTheStartingPoint)
{
    MakePlayer(FIGHTER);
    ShipRecord other;
    other.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    Region tactical;
    constexpr std::int32_t low = std::int32_t(0xFC000000u);
    struct Case {
        int preset;
        std::int32_t yaw, pitch, roll; // roll 7 and the angles 1, 2 stand for "unchanged"
        WorldObject* target;
    } cases[] = {
        {0, 0x00100000, low, 7, player.get()},
        {1, 0x60000000, low, 7, player.get()},
        {2, std::int32_t(0xA0000000u), low, 7, player.get()},
        {3, std::int32_t(0x80000000u), low, 7, player.get()},
        {4, 0, std::int32_t(0xC4000000u), 7, player.get()},
        {5, 0x00100000, low, 0, &other}, // the selected object, identified in full
        {6, 1, 2, 7, &other},            // the tactical screen's object while it is open
        {9, 1, 2, 7, player.get()},
    };
    player->hud_target = &other;
    player->designated_target = nullptr; // the target, not the designation (Ctrl+P), is followed
    tacops_region = &tactical;
    tacops_selected_object = &other;
    for (const Case& c : cases) {
        chase_angles = {7, 2, 1};
        view_mode = 6;
        view_sub_mode = CHASE_FLOATING;
        player->weapon_in_hand = 1;
        backdrop_debris_ready = 1;
        set_chase_view(c.preset, CHASE_TACTICAL, 2.0f);
        EXPECT_EQ(chase_angles.yaw, c.yaw) << c.preset;
        EXPECT_EQ(chase_angles.pitch, c.pitch) << c.preset;
        EXPECT_EQ(chase_angles.roll, c.roll) << c.preset;
        EXPECT_EQ(camera_target, c.target) << c.preset;
        EXPECT_EQ(view_mode, VIEW_EXTERNAL);
        EXPECT_EQ(view_sub_mode, CHASE_TACTICAL);
        EXPECT_EQ(external_view, 1);
        EXPECT_EQ(chase_distance, 2.0f);
        EXPECT_EQ(player->weapon_in_hand, 0);
        EXPECT_EQ(backdrop_debris_ready, 0);
    }
    tacops_region = nullptr;
    set_chase_view(6, 1, 2.0f);
    EXPECT_EQ(camera_target, player.get());
    // A selected object not yet fully identified: the chase follows the player.
    other.progress_ms = 8388600; // 99 %
    set_chase_view(5, 1, 2.0f);
    EXPECT_EQ(camera_target, player.get());
    EXPECT_EQ(chase_angles.roll, 0);

    // Preset 5 without a selected object changes nothing at all, and no preset acts without a player.
    for (ShipRecord* p : {player.get(), static_cast<ShipRecord*>(nullptr)}) {
        player->hud_target = nullptr;
        player_object = p;
        external_view = 0;
        camera_target = nullptr;
        chase_distance = 3.0f;
        chase_angles = {7, 2, 1};
        view_mode = 6;
        view_sub_mode = CHASE_FLOATING;
        chase_point = Vector3d(1, 2, 3);
        player->weapon_in_hand = 1;
        backdrop_debris_ready = 1;
        set_chase_view(p ? 5 : 0, 1, 2.0f);
        EXPECT_EQ(external_view, 0);
        EXPECT_EQ(camera_target, nullptr);
        EXPECT_EQ(chase_distance, 3.0f);
        EXPECT_EQ(chase_angles.yaw, 1);
        EXPECT_EQ(view_mode, 6);
        EXPECT_EQ(view_sub_mode, CHASE_FLOATING);
        EXPECT_EQ(chase_point.x, 1.0);
        EXPECT_EQ(player->weapon_in_hand, 1);
        EXPECT_EQ(backdrop_debris_ready, 1);
    }
}

TEST_F(ViewModes, TheChaseStartsBehindTheTurnedPlayer)
{
    MakePlayer(SHUTTLE);
    player->position = Vector3d(100, -50, 20);
    // Facing -y: the turn of preset 4 is a pitch only, so the camera's forward axis stays in the y-z plane.
    player->orientation.RotateZ(0x40000000u);
    set_chase_view(4, 1, 2.0f);
    std::int32_t c, s;
    sin_cos_binary_angle(c, s, 0xC4000000u); // 84.375 degrees down
    const double reach = 2.0 * 10.0 * 2.0;   // distance factor x radius x distance
    // The forward axis after the pitch: cos along -y, sin along +z (negative: pointing down).
    EXPECT_NEAR(chase_point.x, 100.0, 1e-9);
    EXPECT_NEAR(chase_point.y, -50.0 + reach * c / 1073741824.0, 1e-3);
    EXPECT_NEAR(chase_point.z, 20.0 - reach * s / 1073741824.0, 1e-3);
    EXPECT_GT(chase_point.z, 20.0 + 39.0); // high above: the camera looks down on the player
}

TEST_F(ViewModes, SubModesStepThroughTheCycle)
{
    view_mode = VIEW_EXTERNAL;
    std::vector<int> seen;
    view_sub_mode = CHASE_LOCKED;
    for (int i = 0; i < 4; ++i) {
        set_view_submode(CHASE_STEP);
        seen.push_back(view_sub_mode);
    }
    EXPECT_EQ(seen, (std::vector<int>{5, 2, 6, 1}));

    struct Case {
        int mode, from, to;
    } cases[] = {
        {VIEW_EXTERNAL, 3, 1},
        {VIEW_EXTERNAL, 4, 1},
        {VIEW_EXTERNAL, 0, 1},
        // Coming back into the external view keeps the last locked, floating or tactical sub-mode.
        {6, 5, 5},
        {6, 1, 1},
        {6, 2, 2},
        {6, 6, 6},
        {6, 3, 1},
        {6, 4, 1},
    };
    for (const Case& c : cases) {
        view_mode = c.mode;
        view_sub_mode = c.from;
        set_view_submode(CHASE_STEP);
        EXPECT_EQ(view_sub_mode, c.to) << c.mode << " " << c.from;
    }
    set_view_submode(CHASE_SPECTATOR);
    EXPECT_EQ(view_sub_mode, CHASE_SPECTATOR);
}

TEST_F(ViewModes, FlashesLastHalfASecondInTheirColour)
{
    const std::uint32_t colours[] = {0xFF0000FFu, 0xFFFFFFFFu, 0x00FFFFFFu, 0xA65338FFu};
    for (int kind = 0; kind < 4; ++kind) {
        screen_flash_ms = 120;
        flash_screen(kind);
        EXPECT_EQ(screen_flash_colour, colours[kind]);
        EXPECT_EQ(screen_flash_ms, 500);
    }
    screen_flash_ms = 120;
    for (int kind : {4, -1}) {
        flash_screen(kind);
        EXPECT_EQ(screen_flash_colour, colours[3]);
        EXPECT_EQ(screen_flash_ms, 120);
    }
}

TEST_F(ViewModes, ShakeDrawsFifteenValuesInAxisOrder)
{
    MakePlayer(FIGHTER);
    game_srand(4);
    shake_ship_view(player.get(), 10);
    const std::int8_t expected[15] = {7, 1, 3, 3, 6, 4, 9, 6, 3, 6, 0, 4, 4, 7, 2}; // x, then y, then z
    for (int i = 0; i < 15; ++i) EXPECT_EQ(player->view_shake[i], expected[i]) << i;

    // A negative size shakes nothing but still takes its 15 draws.
    const std::uint64_t before = game_rand_draws();
    shake_ship_view(player.get(), -1);
    EXPECT_EQ(game_rand_draws() - before, 15u);
    for (std::int8_t v : player->view_shake) EXPECT_EQ(v, 0);
}

TEST_F(ViewModes, TheHatButtonSwitchesTheHatBetweenViewsAndThePanel)
{
    MakePlayer(FIGHTER);
    Joystick(1);
    controller_state.hat_mode[0] = HAT_MODE_NONE;
    view_mode = 6;
    std::vector<int> modes, pages;
    for (int i = 0; i < 4; ++i) {
        hat_view_button();
        modes.push_back(controller_state.hat_mode[0]);
        pages.push_back(player->right_page);
    }
    EXPECT_EQ(modes, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(pages, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_TRUE(PushedKeys().empty()); // the front view asks for nothing

    // The panel mode in a craft's rear view asks for the front view; on foot it does not.
    for (int mode : {7, 30, 25}) {
        controller_state.hat_mode[0] = HAT_MODE_VIEW;
        view_mode = mode;
        hat_view_button();
        EXPECT_EQ(PushedKeys(), mode == 25 ? std::vector<int>{} : std::vector<int>{59}) << mode;
    }

    // Nothing in the external view or without a player.
    for (bool outside : {true, false}) {
        controller_state.hat_mode[0] = HAT_MODE_VIEW;
        external_view = outside ? 1 : 0;
        player_object = outside ? player.get() : nullptr;
        hat_view_button();
        EXPECT_EQ(controller_state.hat_mode[0], HAT_MODE_VIEW);
    }
}

TEST_F(ViewModes, TheHatButtonNeedsAHat)
{
    MakePlayer(FIGHTER);
    Joystick(0);
    controller_state.hat_mode[0] = HAT_MODE_VIEW;
    hat_view_button();
    EXPECT_EQ(controller_state.hat_mode[0], HAT_MODE_VIEW);
    hat_view_update();
    EXPECT_EQ(controller_state.hat_mode[0], HAT_MODE_NONE);
    EXPECT_EQ(controller_state.hat_mode[1], HAT_MODE_NONE);
}

TEST_F(ViewModes, ThePrimaryHatPushesViewKeysOrPanelCommandsOncePerChange)
{
    MakePlayer(FIGHTER);
    Joystick(2);
    auto frame = [](int direction) {
        controller_state.hat[0] = direction;
        hat_view_update();
        return PushedKeys();
    };

    controller_state.hat_mode[0] = HAT_MODE_VIEW;
    EXPECT_EQ(frame(HAT_LEFT), std::vector<int>{60});
    EXPECT_TRUE(frame(HAT_LEFT).empty()); // held
    EXPECT_EQ(frame(HAT_DOWN), std::vector<int>{62});
    EXPECT_EQ(frame(HAT_RIGHT), std::vector<int>{61});
    EXPECT_TRUE(frame(HAT_CENTRED).empty());
    EXPECT_EQ(frame(HAT_UP), std::vector<int>{59});
    EXPECT_EQ(controller_state.hat_previous[0], HAT_UP);

    controller_state.hat_mode[0] = HAT_MODE_TARGET;
    player->weapons_armed = 0;
    struct Case {
        int direction;
        std::vector<int> keys;
        int page;
        bool armed; // the weapons are armed with the up direction
    } cases[] = {
        {HAT_LEFT, {51}, 1, false}, {HAT_DOWN, {}, 0, false}, {HAT_RIGHT, {52}, 1, false}, {HAT_UP, {14}, 1, true}};
    for (const Case& c : cases) {
        frame(HAT_CENTRED);
        player->focused_panel = 2;
        player->right_panel_shown = 0;
        player->right_page = 5;
        EXPECT_EQ(frame(c.direction), c.keys) << c.direction;
        EXPECT_EQ(player->right_page, c.page);
        EXPECT_EQ(player->focused_panel, 0);
        EXPECT_EQ(player->right_panel_shown, 1);
        EXPECT_EQ(player->weapons_armed, c.armed ? 1 : 0) << c.direction;
    }

    // Nothing in the external view, while a crew message asks something, or without joystick control;
    // the first still follows the hat's direction.
    controller_state.hat_mode[0] = HAT_MODE_VIEW;
    frame(HAT_CENTRED);
    external_view = 1;
    EXPECT_TRUE(frame(HAT_LEFT).empty());
    EXPECT_EQ(controller_state.hat_previous[0], HAT_LEFT);
    external_view = 0;
    crew_request_code = 3;
    EXPECT_TRUE(frame(HAT_DOWN).empty());
    EXPECT_EQ(controller_state.hat_previous[0], HAT_LEFT);
    crew_request_code = 0;
    controller_setting = 2;
    EXPECT_TRUE(frame(HAT_DOWN).empty());
}

TEST_F(ViewModes, TheSecondHatStartsAChasePresetAndReturnsToTheFrontView)
{
    MakePlayer(OTHER);
    Joystick(2);
    view_mode = 19;
    auto frame = [](int direction) {
        controller_state.hat[1] = direction;
        hat_view_update();
    };
    frame(HAT_DOWN);
    EXPECT_EQ(view_mode, VIEW_EXTERNAL);
    EXPECT_EQ(view_sub_mode, CHASE_LOCKED);
    EXPECT_EQ(chase_angles.yaw, 0x00100000); // preset 0
    EXPECT_EQ(chase_distance, 2.0f);
    frame(HAT_DOWN); // held
    EXPECT_EQ(view_mode, VIEW_EXTERNAL);
    frame(HAT_CENTRED);
    EXPECT_EQ(view_mode, VIEW_EXTERNAL);
    frame(HAT_DOWN); // the same direction again: back to the front view
    EXPECT_EQ(view_mode, VIEW_OTHER_CRAFT);
    EXPECT_EQ(external_view, 0);
    EXPECT_EQ(remembered_second_hat, HAT_CENTRED);

    struct Case {
        int direction;
        std::int32_t yaw;
    } cases[] = {{HAT_LEFT, std::int32_t(0xA0000000u)}, {HAT_RIGHT, 0x60000000}, {HAT_UP, std::int32_t(0x80000000u)}};
    for (const Case& c : cases) {
        frame(HAT_CENTRED);
        frame(c.direction);
        EXPECT_EQ(chase_angles.yaw, c.yaw) << c.direction;
        EXPECT_EQ(remembered_second_hat, c.direction);
    }
}

} // namespace

TEST(ViewTrails, OnlyObjectsInTheViewedRegionShowTrails)
{
    Region here, elsewhere;
    ShipRecord player;
    player.region = &here;
    player_object = &player;
    DynamicObject near_craft, far_craft;
    near_craft.region = &here;
    far_craft.region = &elsewhere;
    ShipRecord& wingman = fleet_records[5];
    const int kept_slot = wingman.fleet_slot;
    Region* const kept_region = wingman.region;
    const std::uint8_t kept_trails = wingman.show_trails;
    wingman.fleet_slot = 5;
    wingman.region = &here;

    struct Case {
        const char* what;
        const DynamicObject* object;
        int phase;             // view_sequence_phase
        const WorldObject* camera; // the external view's object, null for none
        int wingman_trails;
        bool allowed;
    } const cases[] = {
        {"player", &player, 0, nullptr, 1, true},
        {"player before orbit entry", &player, 4, nullptr, 1, true},
        {"player in orbit entry", &player, 5, nullptr, 1, false},
        {"player landing", &player, 8, nullptr, 1, false},
        {"player after landing", &player, 9, nullptr, 1, true},
        {"another craft in the phase", &near_craft, 6, nullptr, 1, true},
        {"craft beside the player", &near_craft, 0, nullptr, 1, true},
        {"craft in another region", &far_craft, 0, nullptr, 1, false},
        {"camera elsewhere: its region", &far_craft, 0, &far_craft, 1, true},
        {"camera elsewhere: not the player's", &near_craft, 0, &far_craft, 1, false},
        {"fleet craft that allows trails", &wingman, 0, nullptr, 1, true},
        {"fleet craft that does not", &wingman, 0, nullptr, 0, false},
    };
    for (const Case& c : cases) {
        view_sequence_phase = c.phase;
        external_view = c.camera ? 1 : 0;
        camera_target = const_cast<WorldObject*>(c.camera);
        wingman.show_trails = static_cast<std::uint8_t>(c.wingman_trails);
        EXPECT_EQ(view_allows_trails(c.object), c.allowed) << c.what;
    }
    view_sequence_phase = 0;
    external_view = 0;
    camera_target = nullptr;
    player_object = nullptr;
    wingman.show_trails = kept_trails;
    wingman.region = kept_region;
    wingman.fleet_slot = kept_slot;
}
