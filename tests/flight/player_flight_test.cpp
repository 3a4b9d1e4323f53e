// The player's flight: keys and stick into control inputs, the hover state, the speed setting and the
// braking, the flight physics with its smoothed turn rates, the ground movement and the hover controls.
#include "flight/player_controls.h"
#include "flight/player_flight.h"

#include "commands/controls.h"
#include "commands/key_commands.h"
#include "core/game_config.h"
#include "core/start_switches.h"
#include "crew/gamer.h"
#include "flight/flight_fixture.h"
#include "flight/proximity.h"
#include "hud/view_state.h"
#include "models/model_node.h"
#include "support/temp_dir.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

PlayerInput test_input;
void test_input_source(PlayerInput& in)
{
    const PlayerInput view = in;
    in = test_input;
    in.camera_override = view.camera_override;
    in.view_mode = view.view_mode;
    in.camera_on_person = view.camera_on_person;
}

struct PlayerFlight : FlightFixture {
    RecordGuard guard{1};
    ShipRecord& r = guard.record;

    PlayerFlight()
    {
        game_config.SetSettings(game_settings, game_setting_count);
        game_config.SetBool("DefaultRollYaw", true);
        game_config.SetInt("FlightDynamics", 0);
        test_input = PlayerInput{};
        player_input_source = test_input_source;
        ResetState();
        Fly(r, 1);
    }
    ~PlayerFlight() override
    {
        player_input_source = read_player_input;
        game_config.SetSettings(nullptr, 0);
        ResetState();
        player_input = PlayerInput{};
        gamer = saved_gamer;
    }
    static void ResetState()
    {
        cheat_mode = 0;
        cheat_boost = 0;
        boost_active = 0;
        look_pitch = look_yaw = 0.0f;
        look_active = 0;
        hover_floor = HOVER_FLOOR;
        altitude_key_timer = 0;
        speed_preset = 0;
        stick_yaw_option = 0;
        for (float& t : command_delays) t = 0.0f;
        camera_override = 0;
        view_mode = -1;
        chase_angles = ChaseAngles{};
        chase_distance = 0.0f;
        camera_target = nullptr;
        control_roll_offset = 0;
        wormhole_pull = 0;
    }

    // The record of a fleet slot as a craft in flight along +x at 300, engines running, the player's.
    void Fly(ShipRecord& record, int slot, ObjectDefinition* definition = nullptr)
    {
        record.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        record.definition = definition ? definition : &fighter;
        record.region = &space;
        record.fleet_slot = static_cast<std::int16_t>(slot);
        record.is_capital_ship = slot == 0;
        record.is_fighter = slot >= 1 && slot <= 16;
        record.is_shuttle = slot >= 17 && slot <= 32;
        record.is_other_craft = slot >= 33 && slot <= 48;
        record.is_on_foot = slot == FLEET_ON_FOOT;
        record.engines_running = 1;
        record.engine_rating = 100;
        record.radius = 10.0f;
        record.velocity = Vector3d(300, 0, 0);
        record.wheels[0].present = 1; // no model to collect wheels from
        player_object = &record;
    }
    // One frame of 20 ms with these keys held.
    void Frame(ShipRecord& record, std::initializer_list<int> keys = {})
    {
        for (std::uint8_t& k : test_input.keys) k = 0;
        for (int k : keys) test_input.keys[k] = 1;
        update_player_dynamics(&record, 20);
    }
    void Frame(std::initializer_list<int> keys = {}) { Frame(r, keys); }

    Gamer* saved_gamer = gamer;
};

constexpr double DEGREE = 11930464.0;

TEST_F(PlayerFlight, KeysBecomeInputs)
{
    struct Case {
        const char* what;
        bool roll_yaw;
        int slot;
        std::initializer_list<int> keys;
        int pitch, roll, yaw;
    } cases[] = {
        {"arrow left rolls", true, 1, {SCAN_LEFT}, 0, -500, 0},
        {"arrow right rolls", true, 1, {SCAN_RIGHT}, 0, 500, 0},
        {"insert yaws", true, 1, {SCAN_INSERT}, 0, 0, 500},
        {"delete yaws", true, 1, {SCAN_DELETE}, 0, 0, -500},
        {"Q yaws", true, 1, {SCAN_Q}, 0, 0, 500},
        {"E yaws", true, 1, {SCAN_E}, 0, 0, -500},
        {"Ctrl+Q is no yaw key", true, 1, {SCAN_Q, SCAN_LEFT_CTRL}, 0, 0, 0},
        {"down arrow", true, 1, {SCAN_DOWN}, 500, 0, 0},
        {"up arrow", true, 1, {SCAN_UP}, -500, 0, 0},
        {"Shift+W is up thrust", true, 1, {SCAN_W, SCAN_LEFT_SHIFT}, -500, 0, 0},
        {"Shift+S is down thrust", true, 1, {SCAN_S, SCAN_LEFT_SHIFT}, 500, 0, 0},
        {"Alt+Shift+W is nothing", true, 1, {SCAN_W, SCAN_LEFT_SHIFT, SCAN_LEFT_ALT}, 0, 0, 0},
        {"A strafes left in flight", true, 1, {SCAN_A}, 0, -500, 0},
        {"Shift+D strafes right", true, 1, {SCAN_D, SCAN_LEFT_SHIFT}, 0, 500, 0},
        {"arrow left yaws", false, 1, {SCAN_LEFT}, 0, 0, 500},
        {"arrow right yaws", false, 1, {SCAN_RIGHT}, 0, 0, -500},
        {"insert rolls", false, 1, {SCAN_INSERT}, 0, -500, 0},
        {"delete rolls", false, 1, {SCAN_DELETE}, 0, 500, 0},
        {"Q still yaws", false, 1, {SCAN_Q}, 0, 0, 500},
        {"the arrows steer an other craft", true, 33, {SCAN_LEFT}, 0, 0, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordGuard other_guard(33);
        ShipRecord& craft = c.slot == 33 ? other_guard.record : r;
        Fly(craft, c.slot);
        craft.pitch_input = craft.roll_input = craft.yaw_input = 0;
        game_config.SetBool("DefaultRollYaw", c.roll_yaw);
        Frame(craft, c.keys);
        EXPECT_EQ(craft.pitch_input, c.pitch);
        EXPECT_EQ(craft.roll_input, c.roll);
        EXPECT_EQ(craft.yaw_input, c.yaw);
    }

    // W and S without modifiers are the thrust keys; Shift or Ctrl make them something else.
    game_config.SetBool("DefaultRollYaw", true);
    Frame({SCAN_W});
    EXPECT_EQ(r.thrust_flags & 1, 1);
    EXPECT_EQ(r.reverse_held, 0);
    Frame({SCAN_S});
    EXPECT_EQ(r.thrust_flags & 1, 0);
    EXPECT_EQ(r.reverse_held, 1);
    for (int modifier : {SCAN_LEFT_SHIFT, SCAN_LEFT_CTRL, SCAN_LEFT_ALT}) {
        Frame({SCAN_W, modifier});
        EXPECT_EQ(r.thrust_flags & 1, 0);
        EXPECT_EQ(r.reverse_held, 0);
    }
}

TEST_F(PlayerFlight, AHeldKeyIsSteadyAndALetGoInputFadesToNothing)
{
    for (int i = 0; i < 5; ++i) {
        Frame({SCAN_RIGHT});
        EXPECT_EQ(r.roll_input, 500);
    }
    // Half each frame, a quarter after two; the last unit goes too (the shift alone would keep it).
    std::vector<int> seen;
    for (int i = 0; i < 11; ++i) {
        Frame();
        seen.push_back(r.roll_input);
    }
    EXPECT_EQ(seen, (std::vector<int>{250, 125, 63, 32, 16, 8, 4, 2, 0, 0, 0}));
    r.roll_input = -500;
    seen.clear();
    for (int i = 0; i < 10; ++i) {
        Frame();
        seen.push_back(r.roll_input);
    }
    EXPECT_EQ(seen, (std::vector<int>{-250, -125, -62, -31, -15, -7, -3, -1, 0, 0}));
    // Once the rates have died away the craft holds its attitude.
    for (int i = 0; i < 60; ++i) Frame();
    const Vector3d up = Column(&r, 2);
    Frame();
    ExpectNear(Column(&r, 2), up, 0);
}

TEST_F(PlayerFlight, TheStickRollsOrYawsAndTheRudderYaws)
{
    test_input.axis[0] = 300;
    test_input.axis[1] = -200;
    Frame();
    EXPECT_EQ(r.yaw_input, -300); // the side axis yaws
    EXPECT_EQ(r.roll_input, 0);
    EXPECT_EQ(r.pitch_input, -200);
    stick_yaw_option = 1;
    Frame();
    EXPECT_EQ(r.roll_input, 300);
    test_input.controller = 2; // the mouse with Shift swaps back
    Frame({SCAN_LEFT_SHIFT});
    EXPECT_EQ(r.yaw_input, -300);
    test_input.rudder_axis = true;
    test_input.axis[3] = 120;
    control_roll_offset = 7;
    Frame();
    EXPECT_EQ(r.roll_input, 307);
    EXPECT_EQ(r.yaw_input, -120);
}

TEST_F(PlayerFlight, AWormholeCloseByRollsTheCraftUnlessItIsGrounded)
{
    wormhole_pull = 120;
    Frame();
    EXPECT_EQ(r.roll_input, 120);
    Frame();
    EXPECT_EQ(r.roll_input, 180) << "half of the last frame's roll stays and the pull adds again";
    Frame({SCAN_LEFT});
    EXPECT_EQ(r.roll_input, -500) << "a held roll key holds against it";
    wormhole_pull = -40; // beyond 20000 units the pull turns the other way
    r.roll_input = 0;
    Frame();
    EXPECT_EQ(r.roll_input, -40);
    r.roll_input = 0;
    r.on_ground = 1;
    wormhole_pull = 120;
    Frame();
    EXPECT_EQ(r.roll_input, 0);
}

TEST_F(PlayerFlight, HoverStateHasHysteresis)
{
    struct Case {
        int state;
        double f;
        int expected;
    } cases[] = {
        {0, 45, 0},  {1, 45, 1},   {0, 40, 0},    {0, 39.5, 1}, {0, -39.5, 1}, {1, 50, 1},
        {1, -50, 1}, {1, 50.5, 0}, {1, -50.5, 0}, {2, 0, 2},    {2, 500, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " at " << c.f);
        r.hover_state = static_cast<std::uint8_t>(c.state);
        r.velocity = Vector3d(c.f, 30, 0);
        r.engines_running = 0;
        Frame();
        EXPECT_EQ(r.hover_state, c.expected);
    }
    // Only the capital ship, fighters and shuttles hover.
    RecordGuard other_guard(33);
    Fly(other_guard.record, 33);
    other_guard.record.velocity = Vector3d();
    Frame(other_guard.record);
    EXPECT_EQ(other_guard.record.hover_state, 0);
}

TEST_F(PlayerFlight, FullStickSettlesAtTheSmoothedRates)
{
    const double roll = 500 * DEGREE * 180 * 0.002 / 1.5;
    const double pitch = 500 * DEGREE * 90 * 0.002 / 1.65;
    const double yaw = 500 * DEGREE * 60 * 0.002 / 1.75;
    const struct {
        double roll, pitch, yaw;
    } after[] = {{1, 1, 1}, {1.5, 1.65, 1.75}, {1.75, 2.0725, 2.3125}};
    for (const auto& a : after) {
        const Transform before = r.orientation;
        Frame({SCAN_RIGHT, SCAN_DOWN, SCAN_Q});
        EXPECT_NEAR(r.roll_rate_cmd, roll, roll * 1e-6);
        EXPECT_NEAR(r.roll_rate_smooth, a.roll * roll, roll * 1e-6);
        EXPECT_NEAR(r.pitch_rate_smooth, a.pitch * pitch, pitch * 1e-6);
        EXPECT_NEAR(r.yaw_rate_smooth, a.yaw * yaw, yaw * 1e-6);
        EXPECT_EQ(r.roll_rate_applied, r.roll_rate_smooth);
        EXPECT_EQ(r.yaw_rate_applied, r.yaw_rate_smooth);
        // Yaw about z, then pitch about y, then roll about x, by the applied rates over the frame.
        Transform expected = before;
        expected.RotateZ(static_cast<std::uint32_t>(static_cast<std::int32_t>(r.yaw_rate_applied * 0.02f)));
        expected.RotateY(static_cast<std::uint32_t>(static_cast<std::int32_t>(r.pitch_rate_applied * 0.02f)));
        expected.RotateX(static_cast<std::uint32_t>(static_cast<std::int32_t>(r.roll_rate_applied * 0.02f)));
        expected.Orthonormalize();
        for (int k = 0; k < 3; ++k) ExpectNear(Column(&r, k), matrix_column(expected.rotation, k), 1e-6);
    }
    for (int i = 0; i < 100; ++i) Frame({SCAN_RIGHT, SCAN_DOWN, SCAN_Q});
    EXPECT_NEAR(r.roll_rate_applied, 2 * roll, roll * 1e-5);
    EXPECT_NEAR(r.pitch_rate_applied, pitch / 0.35, pitch * 1e-5);
    EXPECT_NEAR(r.yaw_rate_applied, 4 * yaw, yaw * 1e-5);
}

TEST_F(PlayerFlight, TheSecondSmoothingStaysBounded)
{
    // Growing the applied rates by themselves every frame would overflow; they follow the smoothed rates.
    game_config.SetInt("FlightDynamics", 1);
    const double roll = 500 * DEGREE * 180 * 0.002 / 1.5;
    const double pitch = 500 * DEGREE * 90 * 0.002 / 1.65;
    const double yaw = 500 * DEGREE * 60 * 0.002 / 1.75;
    for (int i = 0; i < 400; ++i) Frame({SCAN_RIGHT, SCAN_DOWN, SCAN_Q});
    EXPECT_NEAR(r.roll_rate_applied, 5 * roll, roll * 1e-5);
    EXPECT_NEAR(r.pitch_rate_applied, pitch / 0.35, pitch * 1e-5);
    EXPECT_NEAR(r.yaw_rate_applied, (yaw - 0.1 * roll) / 0.5, yaw * 1e-5);
    EXPECT_EQ(r.roll_rate_applied, r.roll_rate_smooth);
    for (int i = 0; i < 400; ++i) Frame();
    EXPECT_NEAR(r.roll_rate_applied, 0.0, 1.0);
    EXPECT_NEAR(r.yaw_rate_applied, 0.0, 1.0);
}

TEST_F(PlayerFlight, SpeedPhysics)
{
    // A: fighter acceleration 0.8, top speed 2400, engines and tow 100 %; 20 ms frames; speed 300.
    struct Case {
        const char* what;
        std::uint8_t forward, reverse, on_ground;
        int throttle, setting;
        double speed;
        double thrust;
    } cases[] = {
        {"forward key", 1, 0, 0, 100, 0, 300, (2400 - 300) * (1 - 0.2 * 0.2) * 0.02},
        {"forward key on the ground", 1, 0, 1, 100, 0, 300, (2400 - 300) * 0.08 * 0.02},
        {"reverse key", 0, 1, 0, 100, 0, 300, (-2400 - 300) * 0.96 * 0.25 * 0.02},
        {"throttle times setting", 0, 0, 0, 50, 1000, 300, (500 - 300) * 0.8 * 0.02},
        {"backward counts negative", 0, 0, 0, 100, 1000, -300, (1000 + 300) * 0.8 * 0.02},
        {"above the top speed aims at it", 0, 0, 0, 100, 5000, 3000, (2400 - 3000) * 0.8 * 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.thrust_flags = c.forward;
        r.reverse_held = c.reverse;
        r.on_ground = c.on_ground;
        r.throttle_percent = c.throttle;
        r.thrust_setting = c.setting;
        r.velocity = Vector3d(c.speed, 0, 0);
        apply_flight_physics(&r, 0.02f);
        EXPECT_NEAR(r.thrust, c.thrust, 1e-3);
        EXPECT_LE(r.thrust_setting, 2400);
    }
    // Hovering, the thrust keys do not count.
    r.hover_state = 1;
    r.thrust_flags = 1;
    r.reverse_held = 0;
    r.thrust_setting = 0;
    r.on_ground = 0;
    r.velocity = Vector3d(30, 0, 0);
    apply_flight_physics(&r, 0.02f);
    EXPECT_NEAR(r.thrust, -30 * 0.8 * 0.02, 1e-4);
    // In an orbit the speed is left alone.
    r.orbit_state = 2;
    r.thrust = 7.0f;
    apply_flight_physics(&r, 0.02f);
    EXPECT_EQ(r.thrust, 7.0f);
}

TEST_F(PlayerFlight, TheCapitalShipsEnginesRunOnTheirPower)
{
    ObjectDefinition ship = fighter;
    ship.max_speed = 1200;
    ship.acceleration = 0.2f;
    RecordGuard ship_guard(0);
    ShipRecord& s = ship_guard.record;
    Fly(s, 0, &ship);
    TempDir dir; // the commander record reads its definition files from the game directory
    ScopedCwd cwd(dir.path());
    auto commander = std::make_unique<Gamer>();
    gamer = commander.get();
    gamer->systems[52].init(52, 52); // the engine system in working order
    s.thrust_flags = 1;
    for (int power : {0, 4}) {
        gamer->power[19] = static_cast<std::int16_t>(power);
        s.thrust = 5.0f;
        apply_flight_physics(&s, 0.02f);
        EXPECT_EQ(s.thrust, 0.0f) << power; // it coasts
    }
    gamer->power[19] = 8;
    apply_flight_physics(&s, 0.02f);
    EXPECT_NEAR(s.thrust, (1200 * 8 / 10 - 300) * 0.84 * 0.02, 1e-3);
    // Below 5 the thrust keys are not even taken.
    gamer->power[19] = 4;
    Frame(s, {SCAN_W});
    EXPECT_EQ(s.thrust_flags & 1, 0);
    EXPECT_EQ(boost_active, 0);
    gamer = saved_gamer;
}

TEST_F(PlayerFlight, TheSpeedSettingFollowsTheKeysAndTheLockedObject)
{
    // Holding forward and letting go keeps the speed reached.
    r.velocity = Vector3d(812.7, 0, 0);
    Frame({SCAN_W});
    EXPECT_EQ(boost_active, 1);
    Frame();
    EXPECT_EQ(boost_active, 0);
    EXPECT_EQ(r.thrust_setting, 812);

    // Kept within 0 and the top speed.
    r.thrust_setting = 90000;
    Frame();
    EXPECT_EQ(r.thrust_setting, 2400);
    r.thrust_setting = -5;
    Frame();
    EXPECT_EQ(r.thrust_setting, 0);

    // Matching a locked object that flies ahead of us: throttle full, the setting moves by the
    // difference over the frame.
    DynamicObject* leader = Make(&fighter, Vector3d(1000, 0, 0));
    leader->velocity = Vector3d(800, 0, 0);
    r.locked_object = leader;
    r.thrust_setting = 300;
    r.velocity = Vector3d(300, 0, 0);
    test_input.throttle = 20;
    Frame();
    EXPECT_EQ(r.throttle_percent, 100);
    EXPECT_EQ(r.thrust_setting, 310);
    leader->region = &planet; // gone to another region: dropped
    Frame();
    EXPECT_EQ(r.locked_object, nullptr);
    EXPECT_EQ(r.throttle_percent, 20);

    // A craft that does not fly has no speed setting in the air.
    ObjectDefinition hull = fighter;
    hull.flags = 0xa0;
    r.definition = &hull;
    r.thrust_setting = 500;
    Frame({SCAN_W});
    EXPECT_EQ(r.thrust_setting, 0);
    EXPECT_EQ(r.thrust_flags & 1, 0);

    // A new speed with the engines off starts them (while a view sequence gives them full output).
    view_sequence_phase = 1;
    r.definition = &fighter;
    r.engines_running = 0;
    r.reactor_running = 1;
    r.fuel_reserve = 100;
    r.locked_object = leader;
    leader->region = &space;
    Frame();
    EXPECT_EQ(r.engines_running, 1);
}

TEST_F(PlayerFlight, AStoppedThrottleBrakes)
{
    test_input.throttle = 0;
    struct Case {
        double vx;
        std::uint8_t hover;
        std::uint8_t forward_bit, reverse;
        double vx_after_braking;
    } cases[] = {
        {12000, 0, 0, 1, 12000}, // fast: the reverse key brakes
        {-12000, 0, 1, 0, -12000},
        {-200, 0, 0, 0, -100}, // slow: backward drift halves
        {200, 0, 0, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vx);
        r.velocity = Vector3d(c.vx, 0, 0);
        r.hover_state = c.hover;
        Frame();
        EXPECT_EQ(r.thrust_flags & 1, c.forward_bit);
        EXPECT_EQ(r.reverse_held, c.reverse);
        EXPECT_NEAR(r.velocity.x, c.vx_after_braking, 1e-9);
    }
    // Hovering, nothing brakes: only the hover damping slows the drift.
    r.hover_state = 1;
    r.velocity = Vector3d(-20, 0, 0);
    Frame();
    EXPECT_NEAR(r.velocity.x, -20 * 0.98, 1e-6);
}

TEST_F(PlayerFlight, GroundSteeringAndTaxiing)
{
    struct Case {
        const char* what;
        int slot;
        std::uint32_t flags;
        int max_speed;
        double speed;
        int yaw;
    } cases[] = {
        {"other craft at rest", 33, 0xa8, 2400, 0, 400},
        {"other craft at top speed", 33, 0xa8, 2400, 2400, 50},
        {"other craft at half speed", 33, 0xa8, 2400, 1200, 225},
        {"not fighter-like", 33, 0x88, 2400, 2400, 400},
        {"no top speed", 33, 0xa8, 0, 1200, 400},
        {"grounded aircraft at rest", 1, 0xa8, 2400, 0, 50},
        {"grounded aircraft at top speed", 1, 0xa8, 2400, 2400, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordGuard other_guard(33);
        ShipRecord& craft = c.slot == 33 ? other_guard.record : r;
        ObjectDefinition d = fighter;
        d.flags = c.flags;
        d.max_speed = c.max_speed;
        Fly(craft, c.slot, &d);
        craft.region = &planet;
        craft.on_ground = c.slot != 33;
        craft.velocity = Vector3d(c.speed, 0, 0);
        Frame(craft, {SCAN_Q});
        EXPECT_EQ(craft.yaw_input, c.yaw);
        Frame(craft, {SCAN_E});
        EXPECT_EQ(craft.yaw_input, -c.yaw);
    }

    // A fighter taxiing on the ground aims at 1.1 x its lowest flying speed.
    Fly(r, 1);
    r.region = &planet;
    r.on_ground = 1;
    for (double speed : {100.0, 330.0, 600.0}) {
        r.velocity = Vector3d(speed, 0, 0);
        Frame({SCAN_W});
        const double a = 1 - 0.2 * 0.99;
        EXPECT_NEAR(r.thrust, (330 - speed) * a * 0.02, 1e-3) << speed;
    }
}

TEST_F(PlayerFlight, WheelsRollWithTheDistanceAndTheFrontWheelsSteer)
{
    ModelNode front, rear;
    front.pivot_tm.m[3][0] = 1;
    front.pivot_tm.m[3][2] = 2; // ahead of the centre
    rear.pivot_tm.m[3][2] = -2;
    WheelRecord wf, wr;
    wf.node = &front;
    wr.node = &rear;
    wf.roll_rate = wr.roll_rate = 3;
    wheel_spin(&wf, 10, 90);
    wheel_spin(&wr, 10, 90);
    EXPECT_EQ(wf.roll_angle, 30);
    Matrix rolled;
    rolled.RotateLocalX(30);
    rolled.m[3][2] = -2;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(rear.pivot_tm.m[i][j], rolled.m[i][j]) << i << j;
    EXPECT_EQ(front.pivot_tm.m[3][0], 1);
    EXPECT_EQ(front.pivot_tm.m[3][2], 2);
    EXPECT_NEAR(front.pivot_tm.m[0][0], 0.0, 1e-6); // turned a quarter about its own y
    wheel_spin(&wr, -4, 0);
    EXPECT_EQ(wr.roll_angle, 18);

    // The ground movement rolls each wheel by the distance along the nose.
    ObjectDefinition vehicle = fighter;
    RecordGuard other_guard(33);
    ShipRecord& v = other_guard.record;
    Fly(v, 33, &vehicle);
    v.region = &planet;
    v.on_ground = 1;
    v.velocity = Vector3d(250, 0, 0);
    v.wheels[0] = wr;
    v.wheels[0].roll_angle = 0;
    v.wheels[0].present = 1;
    ground_dynamics(&v, 0.02f);
    EXPECT_NEAR(v.wheels[0].roll_angle, 3 * 0.02 * v.velocity.x, 0.05);
    EXPECT_EQ(v.wheels[0].present, 1);
}

TEST_F(PlayerFlight, HoveringOverTheGround)
{
    r.region = &planet;
    r.hover_state = 1;
    r.velocity = Vector3d();
    r.position = Vector3d(0, 0, 5);
    r.orientation.RotateY(0x08000000); // nose a little down
    const double nose = Column(&r, 0).z;
    Frame();
    // Below the floor it climbs (lift 50) and levels, then loses its share of the velocity.
    EXPECT_NEAR(r.velocity.Length(), 50 * 10 * 0.1 * 0.02 * 0.98, 1e-4); // along the up axis
    EXPECT_GT(r.velocity.z, 0.95);
    EXPECT_LT(std::abs(Column(&r, 0).z), std::abs(nose));
    EXPECT_EQ(hover_floor, HOVER_FLOOR);

    // Z sinks the floor while held and pushes down by the gap.
    r.velocity = Vector3d();
    Frame({SCAN_Z});
    EXPECT_NEAR(hover_floor, HOVER_FLOOR - 0.005 * 20, 1e-5);
    EXPECT_LT(r.velocity.z, 0.0);
    Frame();
    EXPECT_EQ(hover_floor, HOVER_FLOOR);

    // High above the floor nothing lifts; damping takes velocity x s.
    r.position = Vector3d(0, 0, 400);
    r.velocity = Vector3d(30, 0, 0);
    Frame();
    EXPECT_NEAR(r.velocity.x, 30 * 0.98, 1e-6);
    EXPECT_NEAR(r.velocity.z, 0, 1e-9);
    // The hover keys slide by twice the throttle.
    r.orientation.SetIdentity();
    r.velocity = Vector3d();
    test_input.throttle = 50;
    Frame({SCAN_F});
    EXPECT_NEAR(r.velocity.z, 100 * 10 * 0.1 * 0.02 * 0.98, 1e-6);
}

TEST_F(PlayerFlight, TheAltitudeHoldKeys)
{
    r.region = &planet;
    r.hold_altitude = 100;
    Frame({SCAN_F});
    EXPECT_NEAR(r.hold_altitude, 100 + 0.02 * 5 + 1, 1e-4);
    EXPECT_EQ(altitude_key_timer, 1000);
    Frame();
    EXPECT_EQ(altitude_key_timer, 980);
    r.hold_altitude = 31;
    Frame({SCAN_Z});
    EXPECT_NEAR(r.hold_altitude, 30.6324f, 1e-5);
}

TEST_F(PlayerFlight, WhoseDynamicsRun)
{
    // The autopilot leaves the craft to the tactical step; an immobile craft does nothing either.
    r.automation = 1;
    const Transform before = r.orientation;
    for (int i = 0; i < 3; ++i) Frame({SCAN_RIGHT, SCAN_W});
    EXPECT_EQ(r.roll_rate_smooth, 0.0);
    EXPECT_EQ(r.thrust, 0.0f);
    ExpectNear(Column(&r, 2), matrix_column(before.rotation, 2), 0);
    r.automation = 0;
    r.disabled = 1;
    Frame({SCAN_RIGHT});
    EXPECT_EQ(r.roll_rate_smooth, 0.0);
    r.disabled = 0;

    // The level key levels at once and skips the frame's flight.
    r.orientation.RotateY(0x08000000);
    const double nose = Column(&r, 0).z;
    Frame({SCAN_KEYPAD_5, SCAN_RIGHT});
    EXPECT_LT(std::abs(Column(&r, 0).z), std::abs(nose));
    EXPECT_EQ(r.roll_rate_smooth, 0.0);

    // On foot, the person's own update.
    RecordGuard foot_guard(FLEET_ON_FOOT);
    Fly(foot_guard.record, FLEET_ON_FOOT);
    Frame(foot_guard.record, {SCAN_LEFT, SCAN_Q});
    EXPECT_NE(foot_guard.record.caption, nullptr) << "the on-foot step writes the movement caption";
    delete[] foot_guard.record.caption_text;
    foot_guard.record.caption_text = nullptr;
    EXPECT_EQ(foot_guard.record.yaw_input, 500);

    // The key commands' cool-downs run down while not negative.
    command_delays[0] = 0.5f;
    command_delays[1] = -1.0f;
    Frame();
    EXPECT_NEAR(command_delays[0], 0.48f, 1e-6);
    EXPECT_EQ(command_delays[1], -1.0f);
    EXPECT_NEAR(command_delays[2], -0.02f, 1e-6);
}

TEST_F(PlayerFlight, TheArrowsMoveTheExternalViewWhileTheCameraIsOverridden)
{
    camera_override = 1;
    chase_distance = 3.0f;
    Frame({SCAN_RIGHT, SCAN_INSERT, SCAN_DOWN, SCAN_HOME});
    EXPECT_EQ(chase_angles.yaw, 10 * 20 * 65536);
    EXPECT_EQ(chase_angles.roll, 10 * 20 * 65536);
    EXPECT_EQ(chase_angles.pitch, 10 * 20 * 65536);
    EXPECT_NEAR(chase_distance, 3.0 + 20 * 0.02 * 0.05, 1e-6);
    EXPECT_EQ(r.roll_input, 0); // not a turn of the craft
    EXPECT_EQ(r.pitch_input, 0);
    Frame({SCAN_LEFT, SCAN_LEFT_ALT, SCAN_PAGE_DOWN});
    EXPECT_EQ(chase_angles.yaw, 9 * 20 * 65536);
    EXPECT_NEAR(chase_distance, 3.0 + 20 * 0.02 * 0.05 - 20 * 0.002, 1e-6);
    for (int i = 0; i < 50; ++i) Frame({SCAN_PAGE_DOWN});
    EXPECT_EQ(chase_distance, 0.5f);
    DynamicObject* person = Make(&fighter);
    ObjectDefinition marine = fighter;
    marine.kind = 5;
    person->definition = &marine;
    camera_target = person;
    Frame({SCAN_PAGE_DOWN});
    EXPECT_EQ(chase_distance, 1.1f);
}

TEST_F(PlayerFlight, TheIodViewFollowsThePitchAndYawInputs)
{
    r.iod_active = 1;
    Frame({SCAN_DOWN});
    EXPECT_EQ(look_active, 1);
    EXPECT_NEAR(look_pitch, 500 * 1048576.0 * 20 / 500, 1);
    EXPECT_EQ(r.pitch_input, 10); // the look, not the key, turns the craft
    EXPECT_NE(matrix_column(r.iod_transform.rotation, 0).z, 0.0);
    r.iod_active = 0;
    Frame();
    EXPECT_EQ(look_active, 0);
    EXPECT_EQ(look_pitch, 0.0f);
    ExpectNear(matrix_column(r.iod_transform.rotation, 0), Vector3d(1, 0, 0), 0);
}

TEST_F(PlayerFlight, TheCheatBoost)
{
    struct Case {
        std::uint8_t cheat;
        int boost, preset, top;
        int expected;
    } cases[] = {
        {0, 5000, 0, 2400, 2400},
        {1, 999, 0, 2400, 2400},
        {1, 2000, 0, 2400, 4800},
        {1, 2000, 2399, 2400, 2400 * 101},     // at the top preset the boost runs a hundred times faster
        {1, 2000000000, 2399, 2400, 10000000}, // beyond 32 bits: the limit
        {1, 2000, 0, -5, 10000000},            // negative: the limit
        {1, 2000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.boost << " " << c.preset << " " << c.top);
        cheat_mode = c.cheat;
        cheat_boost = c.boost;
        speed_preset = c.preset;
        ObjectDefinition d = fighter;
        d.max_speed = c.top;
        r.definition = &d;
        EXPECT_EQ(max_thrust(&r), c.expected);
        r.definition = &fighter;
    }

    // It grows by the frame time up to 1000, then with the preset, and stops at the int range.
    cheat_mode = 1;
    cheat_boost = 0;
    speed_preset = 1200;
    Frame({SCAN_W});
    EXPECT_EQ(cheat_boost, 20);
    cheat_boost = 1000;
    Frame({SCAN_W});
    EXPECT_EQ(cheat_boost, 1000 + 200 * 1200 / 2400);
    cheat_boost = INT32_MAX - 10;
    speed_preset = INT32_MAX;
    Frame({SCAN_W});
    EXPECT_EQ(cheat_boost, INT32_MAX);
    // A definition without a top speed does not grow it.
    ObjectDefinition no_top = fighter;
    no_top.max_speed = 0;
    r.definition = &no_top;
    cheat_boost = 1500;
    Frame({SCAN_W});
    EXPECT_EQ(cheat_boost, 1500);
    // Let go, the boost ends and the speed is cut back to the top speed.
    r.definition = &fighter;
    r.velocity = Vector3d(5000, 0, 0);
    Frame();
    EXPECT_EQ(cheat_boost, 0);
    EXPECT_NEAR(r.velocity.Length(), 2400, 1e-3);
}

} // namespace
