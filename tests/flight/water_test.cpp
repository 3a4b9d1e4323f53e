// Objects in water: the sinking sequence of craft, buoyancy and the swell; persons wading, floating,
// swimming and walking on the bottom; the air supply and choking.
#include "flight/floating.h"
#include "flight/person_movement.h"
#include "flight/swimming.h"

#include "crew/commander_fixture.h"
#include "dynamics/object_release.h"
#include "flight/flight_fixture.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "support/fp_gear_fixture.h"
#include "terrain/terrain_height.h"

#include <cmath>
#include <iterator>
#include <map>

namespace {

constexpr double DEG = 3.14159265358979323846 / 180.0;

struct Water : FlightFixture {
    float saved_ramp = ramp_factor;
    ObjectDefinition craft_def, ship_def, person_def;
    std::vector<std::unique_ptr<ModelNode>> bodies; // outlive the gear records hung on them
    std::vector<std::unique_ptr<FpTestGear>> gear;

    Water()
    {
        test_ground = TestGround();
        test_ground.shape = TestGround::flat;
        test_ground.height = -20.0f;
        ramp_factor = 1.0f;
        wave_clock_a = wave_clock_b = 0;
        craft_def = fighter;
        craft_def.ground_clearance = 0.0f; // no model: the hull sits at its origin
        ship_def = craft_def;
        ship_def.kind = 17;
        ship_def.flags |= 0x80000;
        person_def.kind = 5;
        person_def.flags = 0x20;
    }
    ~Water() override
    {
        test_ground = TestGround();
        ramp_factor = saved_ramp;
        wave_clock_a = wave_clock_b = 0;
    }

    DynamicObject* Craft(ObjectDefinition* def, double z, std::uint8_t mode = NAV_FLOATING)
    {
        DynamicObject* o = Make(def, Vector3d(0, 0, z), &planet);
        o->life_state = LIFE_ACTIVE;
        o->nav_mode = mode;
        return o;
    }
    DynamicObject* Person(double z, int posture, std::uint8_t mode = NAV_FLOATING)
    {
        DynamicObject* o = Make(&person_def, Vector3d(0, 0, z), &planet);
        Dress(o, posture, mode);
        return o;
    }
    void Dress(DynamicObject* o, int posture, std::uint8_t mode)
    {
        gear.push_back(std::make_unique<FpTestGear>());
        gear.back()->record.posture = posture;
        // A body with the animations of the postures in water, which the stances require.
        const char* const sequences[] = {"StandIdle", "CrouchIdle", "ProneIdle", "Jump", "Float", "Swim", "FlyIdle"};
        auto body = std::make_unique<ModelNode>();
        Mesh* mesh = new Mesh("body");
        body->SetMesh(mesh);
        const int n = static_cast<int>(std::size(sequences));
        body->AllocateAnimation(n, n * 4);
        for (int i = 0; i < n; ++i) {
            mesh->sequences[i].name = sequences[i];
            mesh->sequences[i].first_frame = static_cast<std::int16_t>(i * 4);
            mesh->sequences[i].end_frame = static_cast<std::int16_t>(i * 4 + 4);
            mesh->sequences[i].frame_rate = 10;
        }
        mesh->sequence_count = n;
        body->sequence_count = n;
        gear.back()->record.model = body.get();
        bodies.push_back(std::move(body));
        o->fp_character = gear.back()->get();
        o->life_state = LIFE_ACTIVE;
        o->radius = 1.0f;
        o->nav_mode = mode;
        o->thrust = 0.0f;
        o->oxygen_ms = max_oxygen_ms(o);
    }

    // One frame of the movement step, with the position written back as the object update does.
    template <typename Step> static void Frame(DynamicObject* o, int ms, Step step)
    {
        own_position = o->position;
        step(o, ms);
        o->position = o->orientation.translation = own_position;
    }
    static void Float(DynamicObject* o, int ms) { Frame(o, ms, float_and_sink); }
    static void Wade(DynamicObject* o, int ms) { Frame(o, ms, wade_and_swim); }

    int Played(const char* wav) const
    {
        int n = 0;
        for (const LoggedCall& c : logged_calls()) n += c.name == "sound_play" && c.text == wav;
        return n;
    }
    int Kills(const char* reason) const
    {
        int n = 0;
        for (const LoggedCall& c : logged_calls()) n += c.name == "kill_object" && c.text == reason;
        return n;
    }
};

// A splashed-down craft that does not float follows the whole sequence to its end on the seabed; the
// 200 ms frames land every timer exactly on 0, which must count as running out.
TEST_F(Water, SinkingTimelineByKind)
{
    struct Case {
        const char* what;
        bool fleet, naval;
        int seabed_ms;
    } cases[] = {
        {"other craft", false, false, 60000},
        {"naval", false, true, 900000},
        {"fleet craft", true, false, 1800000},
    };
    ObjectDefinition naval_def = craft_def; // a ship that does not float
    naval_def.kind = 17;
    for (const Case& c : cases) {
        logged_calls().clear();
        RecordGuard guard(20);
        DynamicObject* o = c.fleet ? &guard.record : Craft(c.naval ? &naval_def : &craft_def, 0.0);
        if (c.fleet) {
            o->definition = &craft_def;
            o->region = &planet;
            o->position = o->orientation.translation = Vector3d();
            o->radius = 10.0f;
            o->life_state = LIFE_ACTIVE;
            o->fleet_slot = 20;
            o->nav_mode = NAV_FLOATING;
            o->velocity = Vector3d();
        }
        o->sink_timer_ms = 120000;
        std::map<int, int> entered; // mode -> time
        int seabed_timer = 0;
        int t = 0;
        while (o->IsActive() && t < 2200000) {
            const int before = o->nav_mode;
            Float(o, 200);
            t += 200;
            if (o->nav_mode != before && !entered.count(o->nav_mode)) entered[o->nav_mode] = t;
            if (o->nav_mode == NAV_SINKING && entered[NAV_SINKING] == t) {
                EXPECT_EQ(o->sink_timer_ms, 10000) << c.what;
            }
            if (o->nav_mode == NAV_ON_SEABED && entered[NAV_ON_SEABED] == t) seabed_timer = o->seabed_timer_ms;
        }
        EXPECT_EQ(entered[NAV_LISTING], 120000) << c.what;
        EXPECT_EQ(entered[NAV_SINKING], 128000) << c.what;
        ASSERT_TRUE(entered.count(NAV_ON_SEABED)) << c.what;
        EXPECT_GT(entered[NAV_ON_SEABED], 128000) << c.what;
        EXPECT_EQ(seabed_timer, c.seabed_ms) << c.what;
        EXPECT_EQ(entered.size(), 3u) << c.what << ": the wreck never leaves the bottom again";
        EXPECT_EQ(t, entered[NAV_ON_SEABED] + c.seabed_ms) << c.what;
        EXPECT_EQ(Kills("Sinking"), 1) << c.what;
        EXPECT_NEAR(o->position.z, -20.0, 1e-6) << c.what;
    }
}

TEST_F(Water, LongFrameRunsTimersButMovesNothing)
{
    DynamicObject* o = Craft(&craft_def, -3.0);
    o->velocity = Vector3d(5, 0, -2);
    o->sink_timer_ms = 120000;
    const Transform before = o->orientation;
    wave_clock_a = 5000;
    Float(o, 300);
    EXPECT_EQ(o->sink_timer_ms, 119700);
    EXPECT_EQ(o->disabled_state & 1, 1);
    ExpectNear(o->position, Vector3d(0, 0, -3), 0.0, "position");
    ExpectNear(o->velocity, Vector3d(5, 0, -2), 0.0, "velocity");
    for (int k = 0; k < 3; ++k) ExpectNear(Column(o, k), matrix_column(before.rotation, k), 0.0, "attitude");
}

// Right after a world start the hull counts as riding at its clearance and the sea is flat.
TEST_F(Water, WorldStartLevelAndFlatSea)
{
    craft_def.ground_clearance = 2.0f;
    struct Case {
        float ramp;
        float level; // of a hull at -5
        bool tilts;
    } cases[] = {{0.0f, 2.0f, false}, {1.0f, -6.0f, true}};
    for (const Case& c : cases) {
        ramp_factor = c.ramp;
        wave_clock_a = 4000;
        wave_clock_b = 9000;
        DynamicObject* o = Craft(&ship_def, -5.0);
        o->definition = &craft_def;
        EXPECT_FLOAT_EQ(water_level(o), c.level) << c.ramp;
        // In the band, a hull that starts upright follows the swell.
        o->position.z = c.ramp == 0.0f ? -5.0 : 1.0;
        Float(o, 20);
        EXPECT_EQ(Column(o, 2).z < 1.0 - 1e-7, c.tilts) << c.ramp;
    }
}

TEST_F(Water, Buoyancy)
{
    ObjectDefinition gentle = ship_def;
    gentle.kind = 32;
    struct Case {
        const char* what;
        ObjectDefinition* def;
        double z, vz;
        bool disabled;
        double expect_vz;
        int expect_mode;
    } cases[] = {
        // r = 10, clearance 0: the level is the height.
        {"ship below its line", &ship_def, -2, 0, false, 12.192 * 0.02, NAV_FLOATING},
        {"ship above its line", &ship_def, 2, 0, false, -6.096 * 0.02, NAV_FLOATING},
        {"ship lifted clear", &ship_def, 15, 0, false, -97.536 * 0.02, NAV_NONE},
        {"held under rises", &ship_def, -15, 0, false, 250 * 0.1 * 0.02, NAV_FLOATING},
        {"rise capped at 25 r", &ship_def, -15, 249.9, false, 250, NAV_FLOATING},
        {"kind 32 capped at 5 r", &gentle, -15, 49.9, false, 50, NAV_FLOATING},
        {"deep under: halved first", &ship_def, -25, 100, false, 50 + 0.5, NAV_FLOATING},
        {"under and falling", &ship_def, -15, -10, false, -10 + 97.536 * 0.02, NAV_FLOATING},
        {"level exactly r counts as under", &ship_def, 10, 0, false, 0.5, NAV_FLOATING},
        {"inert sinks", &ship_def, -15, 0, true, -97.536 * 0.02, NAV_FLOATING},
        {"non-floater above its line", &craft_def, 2, 10, false, 1 - 97.536 * 0.02 - 6.096 * 0.02, NAV_FLOATING},
        {"non-floater lifted clear", &craft_def, 15, 0, false, -97.536 * 0.02, NAV_FLOATING},
    };
    for (const Case& c : cases) {
        DynamicObject* o = Craft(c.def, c.z);
        o->velocity = Vector3d(4, 2, c.vz);
        o->disabled = c.disabled ? 1 : 0;
        Float(o, 20);
        EXPECT_NEAR(o->velocity.z, c.expect_vz, 1e-6) << c.what;
        EXPECT_EQ(o->nav_mode, c.expect_mode) << c.what;
        EXPECT_NEAR(o->position.z, c.z + c.expect_vz * 0.02, 1e-6) << c.what;
    }
}

// The list and the rising bow, held in the band so that the waves act every frame.
TEST_F(Water, ListingAndSinkingAttitude)
{
    struct Case {
        std::uint8_t mode;
        double up_z, forward_z; // after settling, with the timer at 0
    } cases[] = {
        {NAV_LISTING, std::cos(33.75 * DEG), 0.0},
        {NAV_SINKING, std::cos(88.59 * DEG), std::sin(88.59 * DEG)},
    };
    ramp_factor = 0.0f; // a flat sea: only the list and the bow tilt the hull
    for (const Case& c : cases) {
        DynamicObject* o = Craft(&ship_def, 0.0, c.mode);
        double halfway_up = 0.0;
        for (int i = 0; i < 3000; ++i) {
            o->sink_timer_ms = 0;
            o->position.z = 0.0;
            o->velocity = Vector3d();
            Float(o, 20);
            if (i == 2) halfway_up = Column(o, 2).z;
        }
        EXPECT_NEAR(Column(o, 2).z, c.up_z, 0.01) << int(c.mode);
        EXPECT_NEAR(Column(o, 0).z, c.forward_z, 0.01) << int(c.mode) << ": the bow rises";
        EXPECT_GT(halfway_up, Column(o, 2).z) << int(c.mode) << ": the tilt grows frame by frame";
    }
}

TEST_F(Water, OnTheSeabed)
{
    craft_def.ground_clearance = 1.0f;
    struct Case {
        bool off_map;
        double expect_z;
        bool turned;
    } cases[] = {{false, -19.0, true}, {true, -7.0, false}};
    for (const Case& c : cases) {
        test_ground.off_map = c.off_map;
        test_ground.off_map_from = -100;
        test_ground.off_map_to = 100;
        DynamicObject* o = Craft(&craft_def, -7.0, NAV_ON_SEABED);
        o->seabed_timer_ms = 60000;
        o->velocity = Vector3d(3, 3, -3);
        o->orientation.RotateX(0x10000000);
        const Vector3d up = Column(o, 2);
        Float(o, 20);
        EXPECT_EQ(o->nav_mode, NAV_ON_SEABED);
        EXPECT_EQ(o->seabed_timer_ms, 59980);
        ExpectNear(o->velocity, Vector3d(), 0.0, "still");
        EXPECT_NEAR(o->position.z, c.expect_z, 1e-6) << c.off_map;
        EXPECT_EQ(Column(o, 2).z > up.z, c.turned) << c.off_map;
    }
}

// The floor's depth decides between standing, floating and the bottom.
TEST_F(Water, WadingAndSwimmingByDepth)
{
    struct Case {
        const char* what;
        float floor;
        double z;
        int posture;
        std::uint8_t mode, on_ground;
        int expect_posture;
        std::uint8_t expect_mode, expect_on_ground;
        bool uses_air;
    } cases[] = {
        {"shallows: stands", -1.0f, -0.2, 4, NAV_FLOATING, 0, 0, NAV_FOLLOW, 1, false},
        {"1.5 deep: leaves the bottom", -1.5f, -1.5, 0, NAV_ON_SEABED, 1, 4, NAV_FLOATING, 0, false},
        {"deep, standing: floats", -20.0f, -0.5, 0, NAV_FOLLOW, 0, 4, NAV_FLOATING, 0, false},
        {"deep, crouching: the bottom", -20.0f, -0.5, 1, NAV_FOLLOW, 1, 4, NAV_ON_SEABED, 1, true},
        {"deep, prone: the bottom", -20.0f, -0.5, 2, NAV_FOLLOW, 1, 4, NAV_ON_SEABED, 1, true},
        {"deep, walking the bottom", -20.0f, -20.0, 0, NAV_ON_SEABED, 1, 0, NAV_ON_SEABED, 1, true},
    };
    for (const Case& c : cases) {
        test_ground.height = c.floor;
        DynamicObject* o = Person(c.z, c.posture, c.mode);
        o->on_ground = c.on_ground;
        // Entering the water from the ground goes through the posture on entry in FLOATING.
        if (c.mode == NAV_FOLLOW) o->nav_mode = NAV_FLOATING;
        Wade(o, 20);
        EXPECT_EQ(o->fp_character->posture, c.expect_posture) << c.what;
        EXPECT_EQ(o->nav_mode, c.expect_mode) << c.what;
        EXPECT_EQ(o->on_ground, c.expect_on_ground) << c.what;
        EXPECT_EQ(o->oxygen_ms < max_oxygen_ms(o), c.uses_air) << c.what;
        if (c.expect_mode == NAV_ON_SEABED) {
            EXPECT_NEAR(o->position.z, c.floor, 0.01) << c.what;
        }
        if (c.expect_mode == NAV_FOLLOW) {
            EXPECT_NEAR(o->position.z, c.z, 0.0) << c.what << ": not moved";
        }
    }
}

// A frame over 250 ms still takes the posture and the depth into account but moves nothing and uses no air.
TEST_F(Water, LongFrameOnlyChangesPosture)
{
    DynamicObject* o = Person(-0.5, 1);
    o->oxygen_ms = 5000;
    Wade(o, 300);
    EXPECT_EQ(o->nav_mode, NAV_ON_SEABED);
    EXPECT_EQ(o->fp_character->posture, 4);
    EXPECT_EQ(o->oxygen_ms, 5000);
    EXPECT_EQ(o->position.z, -0.5);
}

// Between the surface and the bottom a non-player drifts up; the player's person does not.
TEST_F(Water, OnlyOthersDriftUp)
{
    RecordGuard guard(66);
    for (bool player : {false, true}) {
        DynamicObject* o = Person(-5.0, 5);
        if (player) {
            o = &guard.record;
            o->definition = &person_def;
            o->region = &planet;
            o->position = o->orientation.translation = Vector3d(0, 0, -5);
            o->orientation = Transform();
            o->velocity = Vector3d();
            Dress(o, 5, NAV_FLOATING);
            player_object = &guard.record;
        }
        Wade(o, 20);
        EXPECT_NEAR(o->velocity.z, player ? 0.0 : 12.192 * 0.02, 1e-6) << player;
        player_object = nullptr;
    }
}

TEST_F(Water, SurfaceRefillsTheAir)
{
    RecordGuard guard(66);
    DynamicObject* o = &guard.record;
    o->definition = &person_def;
    o->region = &planet;
    o->orientation = Transform();
    o->position = o->orientation.translation = Vector3d(0, 0, -0.5); // level 0.1: in the band
    Dress(o, 4, NAV_FLOATING);
    player_object = &guard.record;
    o->oxygen_ms = 1000;
    guard.record.status_byte = 0x80;
    Wade(o, 20);
    EXPECT_EQ(o->oxygen_ms, 1800000);
    EXPECT_EQ(guard.record.status_byte & 0x80, 0);
    Wade(o, 20);
    EXPECT_EQ(Played("PLAYER_O2_INHALE.WAV"), 1) << "once, not while the air is full";
}

TEST_F(Water, BreatheUsesTheFrameTime)
{
    struct Case {
        int frame, ms, rate, air, expect;
    } cases[] = {
        {40, 40, 50, 1000, 980},
        {40, 999, 50, 1000, 980}, // the global frame time, not the argument
        {20, 20, 100, 15, 0},     // never below 0
    };
    for (const Case& c : cases) {
        frame_ms = c.frame;
        DynamicObject* o = Person(-5.0, 4);
        o->oxygen_ms = c.air;
        breathe(o, c.ms, c.rate);
        EXPECT_EQ(o->oxygen_ms, c.expect) << c.ms;
        EXPECT_EQ(o->choke_timer_ms, 0) << c.ms;
    }
}

// A crew member without air loses a point of life per 300 ms; the player hears it at every tenth point.
TEST_F(Water, ChokingCrewMember)
{
    asset_list.Parse(commander_test_classes);
    gamer = new Gamer;
    gamer->career = 1;
    gamer->officers[0] = std::make_unique<TestPerson>(0, 25);
    {
        RecordGuard guard(66);
        DynamicObject* o = &guard.record;
        o->definition = &person_def;
        o->region = &planet;
        Dress(o, 0, NAV_ON_SEABED);
        o->crew_index = 0;
        o->oxygen_ms = 0;
        o->choke_timer_ms = 300;
        player_object = &guard.record;
        frame_ms = 20;
        std::vector<int> tick_calls;
        int life = 25;
        for (int call = 1; call <= 400 && o->IsActive(); ++call) {
            breathe(o, 20, 100);
            const int now = crew_life_factor(gamer->officers[0].get());
            if (now != life) {
                EXPECT_EQ(now, life - 1);
                life = now;
                tick_calls.push_back(call);
            }
        }
        ASSERT_EQ(tick_calls.size(), 25u);
        for (std::size_t i = 1; i < tick_calls.size(); ++i) EXPECT_EQ(tick_calls[i] - tick_calls[i - 1], 15) << i;
        EXPECT_EQ(Played("PLAYER_CHOKE.WAV"), 3);
        EXPECT_FALSE(o->IsActive()) << "died of Insufficient Air";
        player_object = nullptr;
    }
    delete gamer;
    gamer = nullptr;
    asset_list.Free();
}

TEST_F(Water, WithoutCrewLifeDiesAtOnce)
{
    for (int crew : {-1, 5}) {
        DynamicObject* o = Person(-5.0, 0, NAV_ON_SEABED);
        o->crew_index = static_cast<std::int16_t>(crew); // 5: no commander record, nobody there
        o->oxygen_ms = 0;
        o->choke_timer_ms = 300;
        breathe(o, 20, 100);
        EXPECT_FALSE(o->IsActive()) << crew;
    }
}

TEST(SwimmerPitch, NoseDownTurn)
{
    fill_sine_table();
    const std::int64_t climb30 = 357913941; // 30 degrees in binary angle units
    struct Case {
        double forward_z, height;
        int ms;
        std::int64_t expect;
        std::int64_t tolerance;
    } cases[] = {
        {0.5, -0.5, 16, -16000000, 0},
        {0.5, 0.2, 16, -8000000, 0}, // above the surface the depth does not divide
        {0.5, -10.0, 16, 0, 0},      // from -10 down no pitch
        {0.5, -30.0, 16, 0, 0},
        {-0.3, -0.5, 16, 0, 0}, // the nose already points down
        {0.5, -0.001, 16, -climb30, climb30 / 1000},       // stops at level
        {0.5, -1e-300, 16, -climb30, climb30 / 1000},      // no overflow right at the surface
        {1.0, -0.001, 16, -0x40000000LL, 0x40000000 / 1000}, // straight up: a quarter turn at most
    };
    for (const Case& c : cases) {
        const std::int64_t got = swimmer_pitch(c.forward_z, c.height, c.ms);
        EXPECT_NEAR(static_cast<double>(got), static_cast<double>(c.expect), static_cast<double>(c.tolerance))
            << c.forward_z << " " << c.height;
        EXPECT_LE(-got, c.expect == 0 ? 0 : -c.expect) << "never past level";
    }
}

// A swimmer just under the surface, nose 30 degrees up, ends the frame level, not upside down.
TEST_F(Water, SwimmerJustUnderTheSurfaceStopsAtLevel)
{
    DynamicObject* o = Person(-0.001, 5);
    o->orientation.RotateY(0x15555555); // 30 degrees nose up
    ASSERT_NEAR(Column(o, 0).z, 0.5, 0.01);
    Wade(o, 16);
    EXPECT_NEAR(Column(o, 0).z, 0.0, 0.004);
    EXPECT_GT(Column(o, 0).x, 0.99);
}

} // namespace
