#include "support/test_planet.h"
#include "combat_fixture.h"

#include "core/game_random.h"
#include "commands/hud_hot_spots.h"
#include "commands/hud_layout.h"
#include "commands/key_commands.h"
#include "commands/keyboard.h"
#include "dynamics/destruction.h"
#include "dynamics/strike.h"
#include "dynamics/weapon_flight.h"
#include "hud/camera.h"
#include "hud/screen_effects.h"
#include "hud/target_view.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_height.h"

#include "hud/contact_list.h"
#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr int MISSILE_LIFETIME = 60000;

class MissileFlight : public CombatTest {
  protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        missile_kind = add_definition(0, 0, 0x4000, "MISSILE.3D", 500);
        ObjectDefinition& m = def(missile_kind);
        m.thrust = 800;
        m.launch_speed = 200;
        m.acceleration = 2.0f;
        m.lifetime_ms = MISSILE_LIFETIME;
        craft_kind = add_definition(22, 0, 0, "CRAFT.3D");
        object_definitions.names[static_cast<size_t>(missile_kind)].display_name = "Missile";
    }

    static ObjectDefinition& def(int index) { return object_definitions.table[static_cast<size_t>(index)]; }

    // A missile at `at` facing along x, flying at `speed`.
    DynamicObject* missile(const Vector3d& at, float speed = 100.0f, int region_index = 0)
    {
        DynamicObject* m = spawn(missile_kind, "Missile", region_index);
        set_object_position(m, at);
        matrix_from_direction(m->orientation, Vector3d(1, 0, 0));
        m->velocity = Vector3d(speed, 0, 0);
        m->lifetime_ms = MISSILE_LIFETIME - 20000; // 20 s flown
        return m;
    }
    DynamicObject* craft(const char* name, const Vector3d& at, int region_index = 0)
    {
        DynamicObject* o = spawn(craft_kind, name, region_index);
        set_object_position(o, at);
        return o;
    }
    // One frame of the guided step, from the position as the per-object update starts it.
    static void guided(DynamicObject* m, int ms = 20)
    {
        work_position = m->position;
        guided_missile_step(m, ms);
    }
    static void unguided(DynamicObject* m, float seconds = 0.02f)
    {
        work_position = m->position;
        unguided_missile_step(m, seconds);
    }
    static Vector3d forward(const WorldObject* o) { return matrix_column(o->orientation.rotation, 0); }
    // A flat ground at that height under every point.
    void ground_at(double height) { ground_.Flat(height); }
    LaidGround ground_;

    int missile_kind = 0, craft_kind = 0;
};

} // namespace

TEST_F(MissileFlight, TheLeadGrowsWithTheDistance)
{
    struct Case {
        float distance, lead;
    } cases[] = {{400, 0.0f}, {500, 0.0f}, {800, -0.3f}, {1000, -0.5f}, {1500, 0.5f}, {2500, 1.5f}, {3500, 2.0f}};
    for (const Case& c : cases) EXPECT_NEAR(missile_lead_factor(c.distance), c.lead, 1e-5) << c.distance;
}

TEST_F(MissileFlight, AMissileTurnsAheadOfOrBehindAMovingTarget)
{
    struct Case {
        double distance;
        int side; // where the nose turns: +1 along the target's course, -1 against it, 0 not at all
    } cases[] = {{1500, 1}, {800, -1}, {400, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        DynamicObject* target = craft("Target", Vector3d(c.distance, 0, 0));
        target->velocity = Vector3d(0, 100, 0);
        DynamicObject* m = missile(Vector3d());
        m->target = target;
        guided(m);
        const double y = forward(m).y;
        if (c.side == 0)
            EXPECT_EQ(y, 0.0);
        else
            EXPECT_GT(y * c.side, 1e-4);
        EXPECT_EQ(m->nav_mode, NAV_FOLLOW);
        EXPECT_FLOAT_EQ(m->goal_distance, static_cast<float>(c.distance - 2.0)); // it moved 2 this frame
    }
}

TEST_F(MissileFlight, TheTargetsMissileDefenceSwitchesOnOneTimeInTenBehindItsGates)
{
    struct Case {
        const char* what;
        std::function<void(DynamicObject* m, DynamicObject* target)> change;
        bool draws;
    } cases[] = {
        {"every gate open", [](DynamicObject*, DynamicObject*) {}, true},
        {"only 10 s flown", [](DynamicObject* m, DynamicObject*) { m->lifetime_ms = MISSILE_LIFETIME - 10000; }, false},
        {"still held by its launcher", [](DynamicObject* m, DynamicObject*) { m->launcher_hold_ms = 5; }, false},
        {"no shield", [](DynamicObject*, DynamicObject* t) { t->shield = 0; }, false},
        {"fire control down", [](DynamicObject*, DynamicObject* t) { t->condition = 49; }, false},
        {"lead at its limit", [](DynamicObject*, DynamicObject* t) { set_object_position(t, Vector3d(3500, 0, 0)); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record_calls();
        DynamicObject* target = craft("Target", Vector3d(2500, 0, 0));
        target->shield = 100;
        target->condition = 100; // its fire control works: a scripted craft in good condition
        target->script_id = 1;
        DynamicObject* m = missile(Vector3d());
        m->target = target;
        c.change(m, target);
        // A seed whose first draw is a hit (0 of 10), so that every refusal shows.
        std::uint32_t seed = 1;
        for (;; ++seed) {
            game_srand(seed);
            if (game_rand() % 10 == 0) break;
        }
        game_srand(seed);
        const std::uint64_t draws = game_rand_draws();
        guided(m);
        EXPECT_EQ(game_rand_draws() - draws, c.draws ? 1u : 0u);
        EXPECT_EQ((target->state_flags & 0x80) != 0, c.draws);
    }

    // Nine times in ten nothing happens.
    DynamicObject* target = craft("Target", Vector3d(2500, 0, 0));
    target->shield = 100;
    DynamicObject* m = missile(Vector3d());
    m->target = target;
    std::uint32_t seed = 1;
    for (;; ++seed) {
        game_srand(seed);
        if (game_rand() % 10 != 0) break;
    }
    game_srand(seed);
    guided(m);
    EXPECT_EQ(target->state_flags & 0x80, 0);

    // The player's own craft only with bit 1 of its record's navigation flags.
    ShipRecord& player = fleet_craft(4, craft_kind, "Player");
    set_object_position(&player, Vector3d(2500, 0, 0));
    player.shield = 100;
    player_object = &player;
    for (const std::uint8_t flags : {0, 2}) {
        player.nav_flags = flags;
        DynamicObject* hunter = missile(Vector3d());
        hunter->target = &player;
        const std::uint64_t draws = game_rand_draws();
        guided(hunter);
        EXPECT_EQ(game_rand_draws() - draws, flags ? 1u : 0u);
    }
}

TEST_F(MissileFlight, AMissileAtThePlayerRaisesItsWarnings)
{
    ShipRecord& player = fleet_craft(4, craft_kind, "Player");
    set_object_position(&player, Vector3d(900, 0, 0));
    player_object = &player;
    threat_distance = 100000.0f;
    struct Case {
        int type;
        std::uint8_t lamp_a, lamp_b;
    } cases[] = {{2, 1, 0}, {7, 0, 1}, {11, 0, 1}, {10, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        def(missile_kind).subtype = static_cast<std::uint8_t>(c.type);
        player.warning_lamp_a = player.warning_lamp_b = player.warning_engaged = player.warning_missile = 0;
        DynamicObject* m = missile(Vector3d());
        m->target = &player;
        guided(m);
        EXPECT_EQ(player.warning_engaged, 1);
        EXPECT_EQ(player.warning_missile, 1);
        EXPECT_EQ(player.warning_lamp_a, c.lamp_a);
        EXPECT_EQ(player.warning_lamp_b, c.lamp_b);
    }
    EXPECT_FLOAT_EQ(threat_distance, 898.0f);
    EXPECT_NEAR(threat_position.x, 2.0, 1e-6);
    threat_distance = 0.0f;
    threat_position = Vector3d();
}

TEST_F(MissileFlight, TurningAndTheTwoThrusts)
{
    const float rate = 2.0f, top = 500.0f, thrust = 800.0f, launch = 200.0f;
    // Far behind: it pulls round about its second axis at 90 degrees a second and slows down.
    DynamicObject* target = craft("Target", Vector3d(-3000, 0, 0));
    DynamicObject* m = missile(Vector3d(), 100.0f);
    m->target = target;
    guided(m);
    std::int32_t c = 0, s = 0;
    sin_cos_binary_angle(c, s, 21474835u); // 20 ms x 90 degrees a second
    const double length = std::hypot(double(c), double(s));
    EXPECT_NEAR(std::fabs(forward(m).z), s / length, 1e-6);
    EXPECT_NEAR(forward(m).x, c / length, 1e-6);
    EXPECT_FLOAT_EQ(m->speed, 20.0f * (top - 100.0f) * rate * 0.001f); // the thrust-down speed, k = 1

    // Near behind: no pull-round, still the thrust-down speed.
    set_object_position(target, Vector3d(-1500, 0, 0));
    m = missile(Vector3d(), 100.0f);
    m->target = target;
    guided(m);
    EXPECT_EQ(forward(m).x, 1.0);
    EXPECT_FLOAT_EQ(m->speed, 20.0f * (top - 100.0f) * rate * 0.001f);

    // Dead ahead and far: full thrust, then thrust-down, which comes second and wins.
    set_object_position(target, Vector3d(2002, 0, 0));
    m = missile(Vector3d(), 100.0f);
    m->target = target;
    guided(m);
    const float full = 20.0f * (thrust - 100.0f) * rate * 0.001f;
    EXPECT_FLOAT_EQ(m->speed, 20.0f * (top - full) * rate * 0.001f);
    // At 30 units only thrust-down applies, with k = 0.028.
    set_object_position(target, Vector3d(32, 0, 0));
    m = missile(Vector3d(), 100.0f);
    m->target = target;
    guided(m);
    EXPECT_FLOAT_EQ(m->speed, 20.0f * (launch + (top - launch) * 0.03f - 100.0f) * rate * 0.001f);

    // Well off the nose: a big turn, thrust-down.
    set_object_position(target, Vector3d(1000, 1000, 0));
    m = missile(Vector3d(), 100.0f);
    m->target = target;
    guided(m);
    EXPECT_GT(forward(m).y, 0.0);
    EXPECT_FLOAT_EQ(m->speed, 20.0f * (top - 100.0f) * rate * 0.001f);

    // Without a target it coasts: no thrust for the next step.
    m = missile(Vector3d(), 100.0f);
    guided(m);
    EXPECT_EQ(m->speed, 0.0f);
    EXPECT_NEAR(m->position.x, 2.0, 1e-6);
}

TEST_F(MissileFlight, GroundImpactOnlyOnPlanetSurfaces)
{
    struct Case {
        const char* what;
        bool guided_step;
        int region_index;
        double ground, height;
        bool dies;
    } cases[] = {
        {"guided, below the ground", true, 2, 100, 50, true},
        {"guided, above the ground", true, 2, 100, 150, false},
        {"guided, in space", true, 0, 100, 50, false},
        {"unguided, within its radius of the ground", false, 2, 100, 104, true},
        {"unguided, clear of the ground", false, 2, 100, 106, false},
        {"unguided, ground below zero counts as zero", false, 2, -50, 4, true},
        {"unguided, in space", false, 0, 100, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record_calls();
        ground_at(c.ground);
        DynamicObject* m = missile(Vector3d(0, 0, c.height), 0.0f, c.region_index);
        m->radius = 5.0f;
        m->target = craft("Target", Vector3d(1000, 0, c.height), c.region_index);
        if (c.guided_step)
            guided(m);
        else
            unguided(m);
        EXPECT_EQ(!m->IsActive(), c.dies);
        EXPECT_EQ(called("kill_object Missile - 0 Ground Impact"), c.dies);
        EXPECT_NE(region(c.region_index).flags & REGION_MOVING_SHOTS, 0);
    }
}

TEST_F(MissileFlight, AnUnguidedMissileFliesOnAndThrusts)
{
    DynamicObject* m = missile(Vector3d(10, 0, 0), 100.0f);
    m->speed = 40.0f;
    unguided(m, 0.5f);
    EXPECT_EQ(m->position.x, 60.0);
    EXPECT_FLOAT_EQ(m->speed, (800.0f - 40.0f) * 0.5f * 2.0f / 100.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(m->velocity.x), 100.0f + m->speed);
}

namespace {

class Strike : public MissileFlight {
  protected:
    void SetUp() override
    {
        MissileFlight::SetUp();
        ObjectDefinition& m = def(missile_kind);
        m.engage_range_high = 300.0f; // the blast radius
        fleet_craft(FLEET_CAPITAL_SHIP, craft_kind, "Capital", 1);
    }
    // A weapon falling onto (500, 600) of the surface region.
    DynamicObject* falling(double height)
    {
        DynamicObject* m = missile(Vector3d(500, 600, height), 0.0f, 2);
        matrix_from_direction(m->orientation, Vector3d(0, 0, -1));
        m->velocity = Vector3d(0, 0, -1);
        m->mission = MISSION_OTS_TARGET_LOCK;
        m->goal_position = Vector3d(500, 600, 0);
        return m;
    }
    static void descend(DynamicObject* m, double height, int ms = 20)
    {
        work_position = Vector3d(m->position.x, m->position.y, height);
        ots_strike_descent(m, ms);
    }
    // A weapon launched from orbit toward (500, 600) of the surface region, brought to the planet's entry
    // in the space region: its next guided step takes it in and starts the strike view.
    DynamicObject* entering(DynamicObject* launched = nullptr)
    {
        entry_content_[0].type = 1;
        Region& space = region(0);
        space.contents = entry_content_;
        space.content_count = 1;
        space.first_content_id = 300;
        entry_.flags = OBJECT_WORLD;
        entry_.region = &space;
        entry_.definition_index = 300;
        entry_.radius = 100.0f;
        DynamicObject* m = launched;
        if (!m) {
            m = missile(Vector3d(40000, 0, 0), 10.0f);
            m->mission = MISSION_ENTER_ATMOSPHERE;
            m->goal_position = Vector3d(500, 600, 0);
        }
        m->target = &entry_;
        m->waypoint_region = &region(2);
        return m;
    }
    void TearDown() override
    {
        region(0).contents = nullptr;
        region(0).content_count = 0;
        MissileFlight::TearDown();
    }
    RegionContent entry_content_[1];
    WorldObject entry_;
};

} // namespace

TEST_F(Strike, TheWeaponEntersThePlanetAboveItsImpactPoint)
{
    // The planet's entry: the static object of a planet content of the region.
    RegionContent contents[1];
    contents[0].type = 1;
    Region& space = region(0);
    space.contents = contents;
    space.content_count = 1;
    space.first_content_id = 300;
    WorldObject entry;
    entry.flags = OBJECT_WORLD;
    entry.region = &space;
    entry.definition_index = 300;
    entry.radius = 100.0f;
    DynamicObject* m = missile(Vector3d(60000, 0, 0), 10.0f);
    m->mission = MISSION_ENTER_ATMOSPHERE;
    m->target = &entry;
    m->waypoint_region = &region(2);
    m->goal_position = Vector3d(500, 600, 0);
    view_mode = VIEW_FLEET_COMMAND;

    // Out of reach, or not a planet's entry: it flies on.
    guided(m);
    EXPECT_EQ(m->mission, MISSION_ENTER_ATMOSPHERE);
    set_object_position(m, Vector3d(40000, 0, 0));
    contents[0].type = 4; // a jump gate
    guided(m);
    EXPECT_EQ(m->mission, MISSION_ENTER_ATMOSPHERE);

    contact_count = 0; // the tactical screen's leaving sets it to -1
    contents[0].type = 1;
    guided(m);
    EXPECT_EQ(m->mission, MISSION_OTS_TARGET_LOCK);
    EXPECT_EQ(m->target, nullptr);
    EXPECT_EQ(m->region, &region(2));
    EXPECT_EQ(region(2).objects, m);
    for (DynamicObject* o = region(0).objects; o; o = next_dynamic(o)) EXPECT_NE(o, m);
    // High above the impact point, already falling.
    EXPECT_NEAR(m->position.x, 500.0, 1.0);
    EXPECT_NEAR(m->position.y, 600.0, 1e-6);
    EXPECT_LE(m->position.z, 2 * 300.0 + 15240.0);
    EXPECT_GT(m->position.z, 2 * 300.0 + 15240.0 - 20.0);
    EXPECT_LT(forward(m).z, -0.999);
    // The strike camera takes the view.
    EXPECT_EQ(contact_count, -1) << "the tactical screen was left";
    EXPECT_EQ(view_mode, VIEW_EXTERNAL);
    EXPECT_EQ(view_sub_mode, CHASE_SPECTATOR);
    EXPECT_EQ(external_view, 1);
    EXPECT_EQ(strike_camera_state, 1);
    EXPECT_FLOAT_EQ(strike_camera_max_distance, 600.0f);
    // The view stands over the impact point, in the planet's region (not the player's), at the strike
    // camera's distance; as the camera widens, the eye moves away from the point.
    const Vector3d impact(500, 600, 0);
    for (const float widen_ms : {0.0f, 1000.0f}) {
        if (widen_ms > 0.0f) strike_camera_step(static_cast<int>(widen_ms));
        WorldObject* viewed = nullptr;
        EXPECT_EQ(camera_place(viewed), &region(2));
        EXPECT_EQ(view_origin.Minus(impact).Length(), 0.0) << widen_ms;
        const double distance = 45.72 + 152.4 * widen_ms / 1000.0;
        EXPECT_NEAR(view_origin.Minus(camera_offset).Minus(impact).Length(), distance, distance * 0.002) << widen_ms;
    }
    EXPECT_EQ(planet_strike_view, 0);
    EXPECT_TRUE(called("sound_play - - 0 TWEET.WAV TWEET.WAV"));
    space.contents = nullptr;
    space.content_count = 0;
}

TEST_F(Strike, TheCameraFollowsTheFallToTheGround)
{
    def(missile_kind).thrust = 0; // the tests move the weapon themselves
    ground_at(0);
    DynamicObject* m = falling(1000);
    m->gun_ready_ms = 50;
    strike_camera_state = 1;
    descend(m, 1000);
    EXPECT_EQ(strike_camera_state, 1);
    EXPECT_EQ(m->gun_ready_ms, 50);
    descend(m, 500); // within twice the blast radius
    EXPECT_EQ(strike_camera_state, 2);
    EXPECT_EQ(m->gun_ready_ms, 30);
    descend(m, 100); // within the blast radius, not yet at the ground
    EXPECT_EQ(strike_camera_state, 2);
    EXPECT_TRUE(m->IsActive());
    descend(m, 10);
    EXPECT_EQ(strike_camera_state, 3);
    EXPECT_FALSE(m->IsActive());
    EXPECT_EQ(work_goal_point.y, 600.0);

    // Without ground under it nothing happens, however low.
    test_ground = {};
    DynamicObject* other = falling(10);
    strike_camera_state = 1;
    descend(other, 10);
    EXPECT_EQ(strike_camera_state, 1);
    EXPECT_TRUE(other->IsActive());

    // A halted weapon does not move at all.
    other->action = ACTION_HALT;
    work_goal_point = Vector3d();
    descend(other, 10);
    EXPECT_EQ(work_goal_point.y, 0.0);
}

TEST_F(Strike, EverythingInTheBlastRadiusDiesForTheCapitalShip)
{
    def(missile_kind).thrust = 0;
    ground_at(20);
    TestPlanet planet("Surface", 4);
    DynamicObject* near = craft("Near", Vector3d(700, 600, 20), 2);
    DynamicObject* far = craft("Far", Vector3d(900, 600, 20), 2);
    DynamicObject* structure = craft("Structure", Vector3d(500, 650, 40), 2);
    ScenerySource source;
    source.flags = 0x80;
    structure->scenery_source = &source;
    DynamicObject* m = falling(30);
    descend(m, 30);
    EXPECT_TRUE(called("kill_object Near Capital 0 OTS Weapon"));
    EXPECT_TRUE(called("kill_object Structure Capital 0 OTS Weapon"));
    EXPECT_TRUE(far->IsActive());
    EXPECT_FALSE(near->IsActive());
    EXPECT_EQ(source.flags & 0x81u, 0x01u); // it leaves no wreck
    EXPECT_EQ(screen_flash_colour, 0xFFFFFFFFu);
    EXPECT_EQ(screen_flash_ms, 500);
    EXPECT_TRUE(called("sound_play - - 0 EXPLODE_PLANET3.WAV"));
    // The crater is remembered by the region (terrain axes, radius in cells) and cut into the planet.
    ASSERT_NE(region(2).records_a, nullptr);
    const auto* crater = static_cast<const CraterRecord*>(region(2).records_a);
    EXPECT_EQ(crater->x, planet.Half() + 600);
    EXPECT_EQ(crater->z, planet.Half() - 500);
    EXPECT_FLOAT_EQ(crater->radius, 300.0f / 800.0f);
    ASSERT_NE(planet.def->craters, nullptr);
    EXPECT_EQ(planet.def->craters->x, crater->x);
    EXPECT_TRUE(called("vanish_object Missile - 0"));
    EXPECT_EQ(m->velocity.Length(), 0.0);
    structure->scenery_source = nullptr;
}

TEST_F(Strike, ThePlanetDestroyingWeaponTakesTheWholeRegion)
{
    TerrainEngine engine;
    engine.planet_types.resize(1);
    std::strcpy(engine.planet_types[0].name, "DESTROYED");
    engine.planet_defs.resize(2);
    std::strcpy(engine.planet_defs[0].name, "other");
    std::strcpy(engine.planet_defs[1].name, "surface");
    terrain_engine = &engine;
    def(missile_kind).thrust = 0;
    def(missile_kind).subtype = 10;
    ground_at(0);
    ShipRecord& fighter = fleet_craft(5, craft_kind, "Fighter", 2);
    set_object_position(&fighter, Vector3d(50000, 0, 0));
    DynamicObject* marine = craft("Marine", Vector3d(60000, 0, 0), 2);
    marine->crew_index = 7;
    DynamicObject* rock = craft("Rock", Vector3d(70000, 0, 0), 2);
    DynamicObject* tower = craft("Tower", Vector3d(80000, 0, 0), 2);
    auto* tag = new SurfaceTag;
    tag->object = tower;
    tower->scenery_source = tag;
    region_add_tag(&region(2), tag);
    DynamicObject* m = falling(5);
    descend(m, 5);

    EXPECT_NE(region(2).flags & 0x20, 0);
    EXPECT_EQ(engine.planet_defs[0].destroyed, 0);
    EXPECT_EQ(engine.planet_defs[1].destroyed, 1);
    EXPECT_EQ(region(2).tags, nullptr);
    // The objects are compared by address only: the sweep has freed those that are gone.
    auto ended = [](const void* o, const char* how, const char* reason) {
        for (const LoggedCall& c : logged_calls())
            if (c.object == o && c.name == how && (!reason || c.text == reason)) return true;
        return false;
    };
    EXPECT_TRUE(ended(&fighter, "kill_object", "RANDOM Weapon"));
    EXPECT_TRUE(ended(marine, "kill_object", "RANDOM Weapon"));
    EXPECT_TRUE(ended(rock, "vanish_object", nullptr));
    EXPECT_TRUE(ended(tower, "vanish_object", nullptr));
    // Only the weapon is left in the region, and it has vanished too.
    EXPECT_EQ(region(2).objects, m);
    EXPECT_EQ(m->next, nullptr);
    EXPECT_FALSE(m->IsActive());
    terrain_engine = nullptr;
}

TEST_F(Strike, TheStrikeCameraStates)
{
    struct Case {
        int state;
        float distance, max_distance;
        std::int32_t pitch, yaw;
        int want_state;
        float want_distance;
        std::int32_t want_pitch, want_yaw;
    } cases[] = {
        {1, 45.72f, 600, 0, 0, 1, 60.96f, -21474836, 11927552},
        {1, 60.96f, 600, -21474836, 11927552, 1, 76.2f, -42520175, 23855104},
        {2, 45.72f, 600, 0, 0, 2, 101.148f, -214748364, 17891328},
        {2, 605.0f, 600.9f, 0, 0, 2, 600.0f, -214748364, 17891328}, // at most the truncated widest
        {3, 400.0f, 600, -1000000, 0, 3, 360.0f, -950000, -29826160},
        {3, 590.0f, 600, -1000000, 5, 3, 531.0f, -1000000, 5}, // wide: the angles stay
        {3, 160.0f, 600, 0, 0, 0, 152.4f, 0, -29826160},
        {0, 100.0f, 600, 7, 8, 0, 100.0f, 7, 8},
        {-1, 100.0f, 600, 7, 8, -1, 100.0f, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.distance));
        strike_camera_state = c.state;
        chase_distance = c.distance;
        strike_camera_max_distance = c.max_distance;
        chase_angles.pitch = c.pitch;
        chase_angles.yaw = c.yaw;
        strike_camera_step(100);
        EXPECT_EQ(strike_camera_state, c.want_state);
        EXPECT_NEAR(chase_distance, c.want_distance, 1e-3);
        EXPECT_EQ(chase_angles.pitch, c.want_pitch);
        EXPECT_EQ(chase_angles.yaw, c.want_yaw);
    }
}

TEST_F(Strike, LeavingTheStrikeViewMidFallStopsItsCameraAndBringsBackTheDebris)
{
    // The fragment classes a blast looks up by name.
    for (int i = 0; i < 7; ++i)
        class_table.classes[static_cast<size_t>(add_definition(0, 0, 0, "FRAG.3D"))]->name = "FRAG" + std::to_string(i);
    for (int i = 13; i <= 18; ++i)
        class_table.classes[static_cast<size_t>(add_definition(0, 0, 0, "ROCK.3D"))]->name =
            "ASTEROID" + std::to_string(i);
    def(missile_kind).top_speed = 1500;
    ground_at(0);
    ShipRecord& capital = fleet(FLEET_CAPITAL_SHIP);
    capital.definition = capital.head_definition = &def(craft_kind); // the table grew
    capital.is_command_craft = 1;
    player_object = &capital;

    struct Case {
        const char* what;
        std::function<void()> leave;
    } cases[] = {
        {"F1, the cockpit view",
         [] {
             push_key(59);
             key_commands_flight();
         }},
        {"F9, the chase view",
         [] {
             push_key(67);
             key_commands_flight();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view_mode = 0;
        view_sub_mode = CHASE_LOCKED;
        DynamicObject* m = entering();
        guided(m);
        ASSERT_EQ(m->mission, MISSION_OTS_TARGET_LOCK);
        ASSERT_EQ(strike_camera_state, 1);
        WorldObject* viewed = nullptr;
        EXPECT_EQ(camera_place(viewed), &region(2)); // a frame of the strike view
        EXPECT_EQ(strike_camera_state, 1);
        // While the strike view runs, a kill leaves no debris.
        DynamicObject* early = craft("Early", Vector3d(0, 0, 100), 1);
        EXPECT_EQ(create_blast(early), 0);

        // Mid-fall the player leaves the view; the next frame draws another one.
        descend(m, 5000);
        c.leave();
        camera_place(viewed);
        EXPECT_NE(view_sub_mode == CHASE_SPECTATOR && view_mode == VIEW_EXTERNAL, true);
        EXPECT_LT(strike_camera_state, 0);
        // The camera no longer moves with the strike's region, and the weapon falls at its top speed.
        const float distance = chase_distance;
        strike_camera_step(100);
        EXPECT_EQ(chase_distance, distance);
        descend(m, 4000, 100);
        EXPECT_NEAR(m->velocity.Length(), 1500.0 * 0.1, 1e-3);

        // A kill anywhere leaves its debris again.
        DynamicObject* later = craft("Later", Vector3d(0, 0, 100), 1);
        EXPECT_GT(create_blast(later), 0);
        // At the ground the weapon still strikes, and the view stays where the player put it.
        descend(m, 10);
        EXPECT_FALSE(m->IsActive());
        EXPECT_LT(strike_camera_state, 0);
        vanish_object(early);
        vanish_object(later);
    }
}

TEST_F(Strike, TheStrikeViewLooksAtTheGroundUnderTheWeapon)
{
    // The impact point picked on the tactical map lies at sea level, under hills 250 high.
    ground_at(250);
    DynamicObject* m = entering();
    guided(m);
    ASSERT_EQ(strike_camera_state, 1);
    descend(m, 10000);
    EXPECT_FLOAT_EQ(strike_camera_ground_height, 250.0f);
    WorldObject* viewed = nullptr;
    camera_place(viewed);
    EXPECT_EQ(view_origin.Minus(Vector3d(500, 600, 250)).Length(), 0.0);
    // The eye stays over the ground: at the start it looks level at the point from 45.72 away.
    EXPECT_GE(view_origin.Minus(camera_offset).z, 250.0 - 1e-6);
}

TEST_F(Strike, TheTacticalLaunchSendsTheWeaponToThePickedDetonationPoint)
{
    // An OTS weapon in the capital ship's weapon slot 2, the ship in space over the planet's region.
    const int ots_kind = add_definition(0, 0, 0x4000, "OTS_STALLION.3D", 500);
    def(ots_kind).thrust = 800;
    def(ots_kind).lifetime_ms = MISSILE_LIFETIME;
    def(ots_kind).engage_range_high = 300.0f;
    ShipRecord& capital = fleet(FLEET_CAPITAL_SHIP);
    capital.definition = capital.head_definition = &def(craft_kind); // the table grew
    region_remove_object(&region(1), &capital, 0);
    region_add_object(&region(0), &capital, nullptr);
    capital.is_command_craft = 1;
    player_object = &capital;
    def(craft_kind).tube_count = 1; // one launch tube on its nose
    def(craft_kind).tube_points = {{Vector3d(10, 0, 0), Vector3d(11, 0, 0)}};
    gamer->weapon_slot_item[2] = 280;
    // On the tactical screen the detonation point was picked on the ground; the transporter's set
    // position lies elsewhere.
    command_view_region = &region(2);
    tacops_set_position = Vector3d(-2000, 3000, 40);
    tacops_ots_point = Vector3d(500, 600, 0);
    tacops_ots_slot = 2;
    tacops_ots_state = 2;

    player_missile = nullptr;
    for (HudHotSpot* s = hud_layout(HUD_LAYOUT_FLEET_VIEW); s->type != HOT_SPOT_END; ++s)
        if (s->code == 28) hot_spot_click(s);
    DynamicObject* m = player_missile;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->definition_index, ots_kind);
    EXPECT_EQ(m->region, &region(0));
    EXPECT_EQ(m->mission, MISSION_ENTER_ATMOSPHERE);
    EXPECT_EQ(m->destination_region, region(2).index);
    EXPECT_EQ(m->goal_position.x, 500.0);
    EXPECT_EQ(m->goal_position.y, 600.0);
    EXPECT_EQ(m->goal_position.z, 0.0);
    EXPECT_EQ(tacops_ots_state, 0);
    EXPECT_EQ(tacops_ots_slot, -1);

    // At the planet's entry it comes down over that point.
    set_object_position(m, Vector3d(40000, 0, 0));
    guided(entering(m));
    ASSERT_EQ(m->mission, MISSION_OTS_TARGET_LOCK);
    EXPECT_EQ(m->region, &region(2));
    EXPECT_NEAR(m->position.x, 500.0, 1.0);
    EXPECT_NEAR(m->position.y, 600.0, 1e-6);
    command_view_region = nullptr;
    player_missile = nullptr;
    tacops_ots_point = tacops_set_position = Vector3d();
}
