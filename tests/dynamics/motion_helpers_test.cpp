#include "dynamics/motion_helpers.h"

#include "core/angles.h"
#include "core/game_random.h"
#include "game/game_main.h"
#include "core/render_switches.h"
#include "core/start_switches.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "hud/contact_list.h"
#include "core/transform.h"
#include "core/vector3d.h"
#include "flight/view_sequences.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

DynamicObject make_object(ObjectDefinition* definition = nullptr, float radius = 1.0f)
{
    DynamicObject o;
    o.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    o.definition = definition;
    o.radius = radius;
    return o;
}

ObjectDefinition definition_of_kind(int kind, std::uint32_t flags = 0)
{
    ObjectDefinition d;
    d.kind = static_cast<std::int16_t>(kind);
    d.flags = flags;
    return d;
}

void expect_vector(const Vector3d& v, double x, double y, double z, double tolerance = 1e-4)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

Vector3d column(const WorldObject& o, int k)
{
    return matrix_column(o.orientation.rotation, k);
}

double determinant(const Transform& t)
{
    const Vector3d c0 = matrix_column(t.rotation, 0), c1 = matrix_column(t.rotation, 1),
                   c2 = matrix_column(t.rotation, 2);
    return c0.Cross(c1).Dot(c2);
}

// Links a mutual tow: a tows b.
void tow(DynamicObject& a, DynamicObject& b)
{
    a.towed = &b;
    b.towed_by = &a;
}

class MotionHelpers : public ::testing::Test {
  protected:
    void SetUp() override { fill_sine_table(); }
    void TearDown() override
    {
        jink_enabled = 0;
        render_switches[SWITCH_CLOAK_FX] = render_switches[SWITCH_NON_PLAYER_FX] = 0;
        player_object = nullptr;
        view_sequence_phase = 0;
        contact_count = 0;
    }
};

} // namespace

TEST_F(MotionHelpers, JinkOnlyForFightersWithTheSwitch)
{
    ObjectDefinition fighter = definition_of_kind(22), cruiser = definition_of_kind(23);
    struct Case {
        bool enabled;
        ObjectDefinition* definition;
        int jink_ms;
        std::uint8_t action;
        bool jinks;
    } cases[] = {
        {true, &fighter, 0, ACTION_PURSUE, true},  {false, &fighter, 0, ACTION_PURSUE, false},
        {true, &cruiser, 0, ACTION_PURSUE, false}, {true, &fighter, 300, ACTION_PURSUE, false},
        {true, &fighter, 0, ACTION_LAND, false},   {true, &fighter, 0, ACTION_HALT, false},
    };
    for (const Case& c : cases) {
        jink_enabled = c.enabled ? 1 : 0;
        DynamicObject o = make_object(c.definition);
        o.jink_ms = c.jink_ms;
        o.action = c.action;
        game_srand(4);
        jink(&o);
        if (c.jinks) {
            game_srand(4);
            const int first = game_rand(), second = game_rand();
            EXPECT_EQ(o.jink_ms, 500 + first % 1000);
            EXPECT_EQ(o.jink_kind, 1 + second % 10);
        } else {
            EXPECT_EQ(o.jink_ms, c.jink_ms);
            EXPECT_EQ(o.jink_kind, 0);
        }
    }
    // Only a dynamic object jinks.
    jink_enabled = 1;
    WorldObject still;
    jink(&still);
}

TEST_F(MotionHelpers, TurnTowardRules)
{
    const Vector3d x(1, 0, 0), y(0, 1, 0);

    // d equal to a: a zero axis, the step is 16 capped by the largest and nothing turns.
    DynamicObject o = make_object();
    EXPECT_EQ(turn_toward(&o, 1, x, x, 100.0f, 8, false, nullptr), 8);
    EXPECT_EQ(turn_toward(&o, 1, x, x, 100.0f, 8192, false, nullptr), 16);
    expect_vector(column(o, 0), 1, 0, 0);
    EXPECT_EQ(o.orientation.changed, 0);
    // d opposite to a and not forced: 16 units the positive way.
    EXPECT_EQ(turn_toward(&o, 1, x.Negated(), x, 100.0f, 8192, false, nullptr), 16);

    // A rate-limited turn of the object's x axis toward y: 100 steps of 1/65536 turn.
    EXPECT_EQ(turn_toward(&o, 1, y, x, 100.0f, 8192, false, nullptr), 100);
    const double angle = 100 * 2 * M_PI / 65536;
    expect_vector(column(o, 0), std::cos(angle), std::sin(angle), 0, 5e-4); // sine table precision
    EXPECT_EQ(o.orientation.changed, 1);

    // Capped at a quarter turn: x lands on y.
    DynamicObject q = make_object();
    EXPECT_EQ(turn_toward(&q, 1, y, x, 1e6f, 16384, false, nullptr), 16384);
    expect_vector(column(q, 0), 0, 1, 0, 1e-4);
    EXPECT_NEAR(determinant(q.orientation), 1.0, 1e-4);

    // A rate that rounds to no step turns nothing.
    DynamicObject r = make_object();
    EXPECT_EQ(turn_toward(&r, 1, y, x, 0.5f, 8192, false, nullptr), 0);
    EXPECT_EQ(r.orientation.changed, 0);

    // With a vector: the vector turns from d toward a, the object stays.
    DynamicObject s = make_object();
    Vector3d v = y;
    EXPECT_EQ(turn_toward(&s, 1, y, x, 1e6f, 16384, false, &v), 16384);
    expect_vector(v, 1, 0, 0, 1e-4);
    expect_vector(column(s, 0), 1, 0, 0);

    // Behind (negative x in the object's frame): forced turns go the other way.
    const Vector3d behind(-1, 1, 0);
    DynamicObject f = make_object();
    const int forced = turn_toward(&f, 1, behind, x, 100.0f, 8192, true, nullptr);
    DynamicObject g = make_object();
    const int free_turn = turn_toward(&g, 1, behind, x, 100.0f, 8192, false, nullptr);
    EXPECT_LT(forced, 0);
    EXPECT_EQ(-forced, free_turn);
    EXPECT_GT(column(g, 0).y, 0.0); // toward d
    EXPECT_LT(column(f, 0).y, 0.0); // away, the long way round
}

TEST_F(MotionHelpers, TurnUprightRightsATiltedObject)
{
    DynamicObject o = make_object();
    o.orientation.RotateX(0x20000000u); // an eighth of a turn of roll
    for (int i = 0; i < 50; ++i) {
        turn_upright(&o, 100);
        o.orientation.Orthonormalize(); // as each frame's commit does
    }
    expect_vector(column(o, 2), 0, 0, 1, 1e-3);
}

TEST(MatrixFromDirection, ColumnsAndHandedness)
{
    struct Case {
        Vector3d direction;
        Vector3d c0, c1, c2;
    } cases[] = {
        {{0, 0, -5}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},   {{0, 0, 5}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {{0.1, 0, 10}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}, // within the 0.99 cone of up
        {{3, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},     {{0, 2, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Transform t;
        matrix_from_direction(t, c.direction);
        expect_vector(matrix_column(t.rotation, 0), c.c0.x, c.c0.y, c.c0.z);
        expect_vector(matrix_column(t.rotation, 1), c.c1.x, c.c1.y, c.c1.z);
        expect_vector(matrix_column(t.rotation, 2), c.c2.x, c.c2.y, c.c2.z);
        // A rotation, not a mirror: re-orthonormalising keeps it.
        EXPECT_NEAR(determinant(t), 1.0, 1e-5);
        Transform again = t;
        again.Orthonormalize();
        for (int k = 0; k < 3; ++k) {
            const Vector3d a = matrix_column(again.rotation, k);
            const Vector3d b = matrix_column(t.rotation, k);
            expect_vector(a, b.x, b.y, b.z, 1e-5);
        }
    }
}

TEST_F(MotionHelpers, TowPointBehindAndBelow)
{
    DynamicObject tower = make_object(nullptr, 10.0f), towed = make_object(nullptr, 20.0f);
    tower.position = Vector3d(100, 200, 300);
    expect_vector(tow_point(&tower), 100, 200, 300);
    tow(tower, towed);
    expect_vector(tow_point(&tower), 100 - 25.98, 200, 300 - 15, 1e-3);
    // In the tower's frame: turned a quarter about the vertical, behind is along -y.
    tower.orientation.SetAxisAngle(0, 0, 1, QUARTER_TURN);
    expect_vector(tow_point(&tower), 100, 200 - 25.98, 300 - 15, 1e-2);
}

TEST_F(MotionHelpers, TowSpeedAlongTheChain)
{
    DynamicObject a = make_object(nullptr, 10.0f), b = make_object(nullptr, 10.0f), c = make_object(nullptr, 20.0f);
    EXPECT_EQ(tow_speed_percent(&a), 100); // tows nothing
    tow(a, b);
    EXPECT_EQ(tow_speed_percent(&a), 50);
    EXPECT_EQ(tow_speed_percent(&b), 100); // itself towed
    tow(b, c);
    EXPECT_EQ(tow_speed_percent(&a), 25); // 10 x 100 / 40
    c.radius = 70.0f;
    EXPECT_EQ(tow_speed_percent(&a), 25); // 11 would be too slow: at least 25
    // A link that is not mutual ends the chain.
    c.towed_by = nullptr;
    EXPECT_EQ(tow_speed_percent(&a), 50);

    // A ring of tows ends where it started.
    DynamicObject p = make_object(nullptr, 10.0f), q = make_object(nullptr, 10.0f), r = make_object(nullptr, 10.0f);
    tow(p, q);
    tow(q, r);
    tow(r, p);
    EXPECT_EQ(tow_speed_percent(&p), 100);
    DynamicObject s = make_object(nullptr, 10.0f), t = make_object(nullptr, 30.0f);
    tow(s, t);
    tow(t, s);
    EXPECT_EQ(tow_speed_percent(&s), 100);
    EXPECT_EQ(tow_speed_percent(&t), 100);
    // Once the ring is broken the chain is counted again.
    s.towed_by = nullptr;
    EXPECT_EQ(tow_speed_percent(&s), 25);
    EXPECT_EQ(tow_speed_percent(&t), 100);
}

TEST_F(MotionHelpers, ThrownObjectBouncesAndTumbles)
{
    ObjectDefinition grenade = definition_of_kind(29);
    grenade.spin_rates[2] = 100;
    Region ground;
    ground.planet_surface = 1;
    DynamicObject o = make_object(&grenade, 1.0f);
    o.region = &ground;
    o.position = Vector3d(0, 0, 0.5);
    o.velocity = Vector3d(0, 0, -10);
    work_position = o.position;

    apply_spin(&o, 0.1f);
    EXPECT_EQ(o.bounce_state, 1);
    EXPECT_NEAR(o.velocity.z, 6.0 - 0.98, 1e-5); // back up at 0.6 of the fall, less this step's gravity
    expect_vector(o.position, 0, 0, 1.0 + 0.502, 1e-5);
    EXPECT_EQ(o.spin_angles[2], 100);
    EXPECT_EQ(o.orientation.changed, 1);
    EXPECT_EQ(ground.flags & 0x40, 0x40);

    // In the air: drag and gravity, no bounce.
    o.velocity = Vector3d(10, 0, 0);
    o.position = work_position = Vector3d(0, 0, 50);
    apply_spin(&o, 0.1f);
    EXPECT_EQ(o.bounce_state, 1);
    EXPECT_NEAR(o.velocity.x, 10 - 10 * 10 * 0.002 * 0.1, 1e-4);
    EXPECT_NEAR(o.velocity.z, -0.98, 1e-5);

    // In space nothing pulls; a dead object does not move.
    Region space;
    o.region = &space;
    o.velocity = Vector3d(0, 0, -10);
    o.position = work_position = Vector3d();
    apply_spin(&o, 0.1f);
    expect_vector(o.velocity, 0, 0, -10);
    expect_vector(o.position, 0, 0, -1);
    o.life_state = LIFE_DEAD;
    apply_spin(&o, 0.1f);
    expect_vector(o.position, 0, 0, -1);

    grenade_bounce(&o);
    EXPECT_EQ(o.bounce_state, 0);
}

TEST_F(MotionHelpers, CommitPositionOrthonormalisesATurnedObject)
{
    DynamicObject o = make_object();
    o.orientation.rotation[0][1] = 0.1f; // a skewed matrix after turns
    o.orientation.changed = 1;
    work_position = Vector3d(1, 2, 3);
    commit_position(&o);
    expect_vector(o.position, 1, 2, 3);
    expect_vector(o.orientation.translation, 1, 2, 3);
    expect_vector(o.previous_position, 1, 2, 3);
    EXPECT_EQ(o.orientation.changed, 0);
    EXPECT_NEAR(column(o, 0).Dot(column(o, 1)), 0.0, 1e-6);
}

TEST_F(MotionHelpers, NavigationGoalInTheSameRegion)
{
    Region here;
    here.index = 5;
    ObjectDefinition person = definition_of_kind(5), craft = definition_of_kind(22);
    ObjectDefinition wreck_kind = definition_of_kind(23);
    wreck_kind.wreck_minutes = 5;
    DynamicObject o = make_object(&craft), target = make_object(&wreck_kind);
    o.region = target.region = &here;

    // Nothing to go to: the object itself, and a destination in its own region is dropped.
    o.destination_region = 5;
    EXPECT_EQ(navigation_goal(&o), &o);
    EXPECT_EQ(o.destination_region, -1);

    o.target = &target;
    o.route_step = &target;
    EXPECT_EQ(navigation_goal(&o), &target);
    EXPECT_EQ(o.route_step, nullptr);
    target.life_state = LIFE_WRECK;
    EXPECT_EQ(navigation_goal(&o), &o);
    o.definition = &person; // a person goes to a wreck
    EXPECT_EQ(navigation_goal(&o), &target);

    // A crew member cannot travel to another region: recalled and halted.
    o.crew_index = 3;
    o.destination_region = 7;
    EXPECT_EQ(navigation_goal(&o), nullptr);
    EXPECT_EQ(o.destination_region, -1);
    EXPECT_TRUE(o.flags & OBJECT_RECALLED);
}

TEST_F(MotionHelpers, NavigationGoalToAPlanetSurface)
{
    Region space, planet;
    planet.planet_surface = 1;
    planet.related = &space;
    DynamicObject entry = make_object();
    RegionContent gate;
    gate.object = &entry;
    planet.gate_entry = &gate;

    ObjectDefinition lander = definition_of_kind(20, 0x8), cruiser = definition_of_kind(23);
    DynamicObject target = make_object();
    target.region = &planet;

    DynamicObject o = make_object(&lander);
    o.region = &space;
    o.target = &target;
    EXPECT_EQ(navigation_goal(&o), &entry);
    EXPECT_EQ(o.route_step, &entry);
    EXPECT_EQ(o.waypoint_region, &planet);
    EXPECT_EQ(navigation_goal(&o), &entry); // the cached step

    // A craft that may not land halts.
    DynamicObject c = make_object(&cruiser);
    c.region = &space;
    c.target = &target;
    c.destination_region = -1;
    EXPECT_EQ(navigation_goal(&c), nullptr);
}

TEST_F(MotionHelpers, GoalPoint)
{
    ObjectDefinition person = definition_of_kind(7);
    DynamicObject o = make_object(), walker = make_object(&person);
    o.position = Vector3d(4, 5, 6);
    expect_vector(goal_point(&o, true), 4, 5, 6);
    // A person aims at its own eye point, along its up axis.
    walker.position = Vector3d(1, 1, 1);
    const Vector3d eye = goal_point(&walker, false);
    EXPECT_NEAR(eye.x, 1, 1e-9);
    EXPECT_NEAR(eye.y, 1, 1e-9);
    EXPECT_GT(eye.z, 1);
}

TEST_F(MotionHelpers, Readiness)
{
    ObjectDefinition engined = definition_of_kind(23, 0x80), inert = definition_of_kind(23);
    DynamicObject o = make_object(&engined);
    o.weapons_rating = 70;
    o.engine_rating = 60;
    EXPECT_EQ(weapons_percent(&o), 70);
    EXPECT_EQ(engines_percent(&o), 60);
    o.definition = &inert;
    EXPECT_EQ(engines_percent(&o), 0);
    o.disabled = 1;
    EXPECT_EQ(weapons_percent(&o), 0);

    // A shuttle has no weapons; a craft with its engines off has no drive, unless it is the player's
    // during a view sequence.
    ShipRecord& shuttle = fleet_records[17];
    shuttle.fleet_slot = 17;
    EXPECT_EQ(weapons_percent(&shuttle), 0);
    shuttle.engines_running = 0;
    EXPECT_EQ(engines_percent(&shuttle), 0);
    player_object = &shuttle;
    view_sequence_phase = 3;
    EXPECT_EQ(engines_percent(&shuttle), 100);
}

TEST_F(MotionHelpers, CloakWithoutTheEffectIsImmediate)
{
    DynamicObject o = make_object();
    cloak_engage(&o);
    EXPECT_EQ(o.cloak_state, CLOAK_CLOAKED);
    EXPECT_EQ(o.state_flags & 0x20, 0);
    cloak_disengage(&o);
    EXPECT_EQ(o.cloak_state, CLOAK_VISIBLE);

    // With the effect switched on but only for the player's object, another object cloaks at once.
    render_switches[SWITCH_CLOAK_FX] = 1;
    cloak_engage(&o);
    EXPECT_EQ(o.cloak_state, CLOAK_CLOAKED);
}

TEST_F(MotionHelpers, CloakWithTheEffect)
{
    render_switches[SWITCH_CLOAK_FX] = 1;
    render_switches[SWITCH_NON_PLAYER_FX] = 1;
    DynamicObject o = make_object();
    cloak_engage(&o);
    EXPECT_EQ(o.cloak_state, CLOAK_CLOAKING);
    EXPECT_EQ(o.state_flags & 0x20, 0x20);
    cloak_engage(&o); // already on its way
    EXPECT_EQ(o.cloak_state, CLOAK_CLOAKING);
    cloak_disengage(&o);
    EXPECT_EQ(o.cloak_state, CLOAK_DECLOAKING);
    cloak_disengage(&o); // decloaking already
    EXPECT_EQ(o.cloak_state, CLOAK_DECLOAKING);

    // In hyperspace the cloak drops at once.
    o.cloak_state = CLOAK_CLOAKED;
    o.anomaly_link = reinterpret_cast<Anomaly*>(&o);
    cloak_disengage(&o);
    EXPECT_EQ(o.cloak_state, CLOAK_VISIBLE);
    o.anomaly_link = nullptr;

    // The player's own cloak shows without the switch for other objects.
    render_switches[SWITCH_NON_PLAYER_FX] = 0;
    ShipRecord& ship = fleet_records[0];
    player_object = &ship;
    ship.cloak_state = CLOAK_VISIBLE;
    cloak_engage(&ship);
    EXPECT_EQ(ship.cloak_state, CLOAK_CLOAKING);
    ship.cloak_state = CLOAK_VISIBLE;
    ship.state_flags = 0;
}

TEST_F(MotionHelpers, CloakAfterLoadAndReengage)
{
    const struct {
        int before, after;
    } cases[] = {{0, 0}, {1, 4}, {2, 4}, {3, 0}, {4, 4}};
    for (const auto& c : cases) {
        DynamicObject o = make_object();
        o.cloak_state = c.before;
        cloak_state_after_load(&o);
        EXPECT_EQ(o.cloak_state, c.after) << c.before;
    }
    // A restored cloak comes back on (with the short effect when effects show).
    render_switches[SWITCH_CLOAK_FX] = render_switches[SWITCH_NON_PLAYER_FX] = 1;
    DynamicObject o = make_object();
    o.cloak_state = CLOAK_REENGAGE;
    cloak_engage(&o);
    EXPECT_EQ(o.cloak_state, CLOAK_CLOAKING);
    // Disengaging a restored cloak before it re-engaged: visible at once when no effect ran.
    DynamicObject p = make_object();
    p.cloak_state = CLOAK_REENGAGE;
    cloak_disengage(&p);
    EXPECT_EQ(p.cloak_state, CLOAK_VISIBLE);

    cloak_now(&p);
    EXPECT_EQ(p.cloak_state, CLOAK_CLOAKED);
    cloak_clear(&p);
    EXPECT_EQ(p.cloak_state, CLOAK_VISIBLE);
}

TEST_F(MotionHelpers, CollisionShakesTheCloak)
{
    DynamicObject o = make_object();
    break_cloak_on_collision(&o); // visible: nothing
    EXPECT_EQ(o.cloak_ready_ms, 0);
    o.cloak_state = CLOAK_CLOAKED;
    break_cloak_on_collision(&o);
    EXPECT_EQ(contact_count, -1);
    EXPECT_EQ(o.cloak_ready_ms, 500);
    o.cloak_ready_ms = 200;
    break_cloak_on_collision(&o);
    EXPECT_EQ(o.cloak_ready_ms, 200);
}
