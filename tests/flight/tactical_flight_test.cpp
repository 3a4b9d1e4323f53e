// The tactical step: the prologue, pursuit with its break-off and closing speed, the break-off point,
// collide, escort, target search with patrol points, and the halt with the dust-off countdown.
#include "support/test_planet.h"
#include "flight/tactical_flight.h"

#include "commands/diagnostics.h"

#include "flight/craft_movement.h"
#include "flight/flight_fixture.h"
#include "crew/gamer.h"
#include "data/language_texts.h"
#include "support/said_messages.h"
#include "support/temp_dir.h"
#include "world/region_lists.h"
#include "world/waypoints.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

namespace {

struct Tactical : FlightFixture {
    // A pursuer at the origin facing +x at `speed`, striking a target at `distance` along +x whose own
    // velocity is target_velocity.
    std::pair<DynamicObject*, DynamicObject*> Pursuit(ObjectDefinition* def, double distance, double speed,
                                                      Vector3d target_velocity = Vector3d())
    {
        DynamicObject* o = Make(def);
        DynamicObject* t = Make(&fighter, Vector3d(distance, 0, 0));
        t->velocity = target_velocity;
        own_position = o->position;
        o->velocity = Vector3d(speed, 0, 0);
        o->mission = MISSION_STRIKE;
        o->action = ACTION_PURSUE;
        o->target = o->goal = t;
        return {o, t};
    }
};

TEST_F(Tactical, PursuitBreaksOffInsideTheBreakDistance)
{
    // B = both radii + |relative velocity| x max(60 / pitch rate, 60 / roll rate); a rate of 0 or less
    // adds no term.
    struct Case {
        const char* what;
        float pitch, roll;
        double inside, outside;
    } cases[] = {
        {"both rates", 90, 180, 680, 700},      // 20 + 1000 x 60 / 90
        {"no pitch rate", 0, 180, 350, 360},    // 20 + 1000 x 60 / 180
        {"negative roll rate", 90, -5, 680, 700},
        {"no rates: the radii alone", 0, 0, 15, 25},
    };
    for (const Case& c : cases) {
        ObjectDefinition def = fighter;
        def.pitch_rate = c.pitch;
        def.roll_rate = c.roll;
        for (double d : {c.inside, c.outside}) {
            logged_calls().clear();
            auto [o, t] = Pursuit(&def, d, 1000.0);
            tactical_flight(o, 20);
            const bool broke = d == c.inside;
            EXPECT_EQ(o->action, broke ? ACTION_BREAK : ACTION_PURSUE) << c.what << " at " << d;
            EXPECT_EQ(o->break_timer_ms, broke ? 750 : 0) << c.what;
            EXPECT_EQ(o->reach_id, broke ? 0 : -1) << c.what; // the target (no script id) was reached
            EXPECT_EQ(engage_request, broke ? 0 : 1) << c.what;
            engage_request = 0;
        }
    }

    // A self-guided definition, or one without its own power, never breaks off.
    ObjectDefinition guided = fighter;
    guided.flags |= 0x4000;
    auto [g, gt] = Pursuit(&guided, 100, 1000.0);
    tactical_flight(g, 20);
    EXPECT_EQ(g->action, ACTION_PURSUE);

    // The yaw-align timer ran out: the pursuer breaks off whatever the distance.
    auto [f, ft] = Pursuit(&fighter, 50000, 1000.0);
    f->align_timer_ms = -1;
    tactical_flight(f, 20);
    EXPECT_EQ(f->action, ACTION_BREAK);
    EXPECT_EQ(f->break_timer_ms, 750);
    EXPECT_EQ(f->align_timer_ms, 0);
}

TEST_F(Tactical, BreakPointComesFromTwoDraws)
{
    // r = radius + 100 + the goal's radius; L = (4 + rand() % 4) x r; the angle is rand() << 16 round the
    // forward axis; the point lies beyond the goal point.
    game_srand(4321);
    const int k = 4 + game_rand() % 4;
    const std::uint32_t a = static_cast<std::uint32_t>(game_rand()) << 16;
    std::int32_t c, n;
    sin_cos_binary_angle(c, n, a);
    const double length = k * 120;
    game_srand(4321);
    auto [o, t] = Pursuit(&fighter, 500, 1000.0);
    tactical_flight(o, 20);
    ASSERT_EQ(o->action, ACTION_BREAK);
    ExpectNear(o->break_point, Vector3d(500 + length, length * c / 1073741824.0, length * n / 1073741824.0), 1e-6);
    ExpectNear(steer_point, o->break_point, 0);

    // Over a planet an aircraft's point is kept 150 feet over the ground; anything else is put on it.
    LaidGround ground(1000.0);
    ObjectDefinition vehicle = fighter;
    vehicle.flags = 0xa0;
    for (ObjectDefinition* def : {&fighter, &vehicle}) {
        DynamicObject* p = Make(def, Vector3d(), &planet);
        goal_position = Vector3d(0, 0, 2000);
        game_srand(77);
        pick_attack_offset_point(p);
        const double z = p->break_point.z;
        if (def == &fighter)
            EXPECT_TRUE(z == 1000.0 + 45.72f || z > 1045.72) << z;
        else
            EXPECT_EQ(z, 1000.0);
    }

    // A person walking to a transport pad keeps its point (the draws are made all the same).
    ObjectDefinition person;
    person.kind = 5;
    DynamicObject* walker = Make(&person);
    walker->pad_timer_ms = 2000;
    walker->break_point = Vector3d(1, 2, 3);
    const auto draws = game_rand_draws();
    pick_attack_offset_point(walker);
    EXPECT_EQ(game_rand_draws() - draws, 2u);
    ExpectNear(walker->break_point, Vector3d(1, 2, 3), 0);
}

TEST_F(Tactical, BreakTurnsBackToPursuit)
{
    // R = 10 + 100 + 10: beyond 8 R = 960 with the timer out the pursuit starts again.
    struct Case {
        const char* what;
        double target_at;
        int timer;
        Vector3d break_point;
        std::uint8_t want;
    } cases[] = {
        {"far, timer out", 2000, 0, {5000, 0, 0}, ACTION_PURSUE},
        {"far, timer running", 2000, 500, {5000, 0, 0}, ACTION_BREAK},
        {"near, timer out", 500, 0, {5000, 0, 0}, ACTION_BREAK},
        {"break point reached", 500, 0, {30, 0, 0}, ACTION_PURSUE},
    };
    for (const Case& c : cases) {
        auto [o, t] = Pursuit(&fighter, c.target_at, 1000.0);
        o->action = ACTION_BREAK;
        o->break_timer_ms = c.timer;
        o->break_point = c.break_point;
        o->aim_offset = Vector3d(1, 1, 1);
        tactical_flight(o, 20);
        EXPECT_EQ(o->action, c.want) << c.what;
        ExpectNear(o->aim_offset, Vector3d(), 0, c.what);
        if (c.want == ACTION_BREAK) ExpectNear(steer_point, c.break_point, 0, c.what);
    }

    // The target left the region: back to pursuit at once.
    Region elsewhere;
    elsewhere.index = 7;
    auto [o, t] = Pursuit(&fighter, 500, 1000.0);
    t->region = &elsewhere;
    o->action = ACTION_BREAK;
    o->break_timer_ms = 500;
    tactical_flight(o, 20);
    EXPECT_EQ(o->action, ACTION_PURSUE);
}

TEST_F(Tactical, ClosingSpeedOnAMovingTarget)
{
    // Rounds that hit at once make the lead point the target's own place, so the distances below are the
    // gaps to the target (radii 10 + 10 off). Without a break test (no own-power flag) B is 0, and
    // I = 30 x 20 = 600: faster than the target beyond 1.2 I, slowing between, 0.3 of its speed inside.
    std::vector<ObjectDefinition> table(2);
    table[1].flags = 0x20000;
    std::swap(object_definitions.table, table);
    ObjectDefinition closer = fighter;
    closer.flags = 0x88;
    closer.gun_count = 1;
    struct Case {
        double target_speed, at;
        float thrust, aim;
    } cases[] = {
        {1000, 2000, 20 * (1150 - 1200) * 0.001f, 0.999f * 0.99f},
        {1000, 660, 20 * (1000 * (0.3f + 40.66f * 0.85f / 120) - 1200) * 0.001f, 0.999f},
        {1000, 300, 20 * (300 - 1200) * 0.001f, 0.999f * 0.99f},
        {3000, 2000, 20 * (2400 - 1200) * 0.001f, 0.999f * 0.99f}, // the top speed
        {500, 300, 20 * (300 - 1200) * 0.001f, 0.999f * 0.99f},   // the lowest speed
    };
    for (const Case& c : cases) {
        auto [o, t] = Pursuit(&closer, c.at, 1200.0, Vector3d(c.target_speed, 0, 0));
        o->gun_points = new GunPoint[1];
        o->gun_points[0].definition_index = 1;
        o->aim_offset = Vector3d(0, 0, 1);
        o->status_flags = 0x10;
        tactical_flight(o, 20);
        EXPECT_NEAR(o->thrust, c.thrust, 0.01f) << c.target_speed << " at " << c.at;
        EXPECT_NEAR(o->aim_offset.z, c.aim, 1e-6) << c.target_speed << " at " << c.at;
        EXPECT_EQ(o->status_flags & 0x10, 0);
        EXPECT_EQ(o->action, ACTION_PURSUE);
        EXPECT_EQ(engage_request, 1);
        // With gun tracking switched off in the diagnostics the pursuit asks the guns for nothing.
        engage_request = 0;
        disable_gun_tracking = 1;
        tactical_flight(o, 20);
        disable_gun_tracking = 0;
        EXPECT_EQ(engage_request, 0);
        EXPECT_EQ(o->action, ACTION_PURSUE);
    }

    // The lead point by the shot speed: rounds hitting at once, rounds of 3000 fired at 1200 forward, and
    // no guns (the pursuer's own speed).
    struct Lead {
        int round_flags;
        bool guns;
        double x;
    } leads[] = {{0x20000, true, 2002.0}, {0, true, 2000 + 1000 * 2000 / std::sqrt(4200.0 * 4200 - 1e6)},
                 {0, false, 2000 + 1000 * 2000 / std::sqrt(1200.0 * 1200 - 1e6)}};
    for (const Lead& l : leads) {
        object_definitions.table[1].flags = static_cast<std::uint32_t>(l.round_flags);
        object_definitions.table[1].max_speed = 3000;
        auto [o, t] = Pursuit(&closer, 2000, 1200.0, Vector3d(1000, 0, 0));
        if (l.guns) {
            o->gun_points = new GunPoint[1];
            o->gun_points[0].definition_index = 1;
        }
        tactical_flight(o, 20);
        EXPECT_NEAR(steer_point.x, l.x, 0.01) << l.round_flags << " " << l.guns;
    }
    std::swap(object_definitions.table, table);

    // The target behind: no closing (the aim offset is not eased, the steer point is the target itself)
    // and the speed control leaves the speed alone while the craft turns.
    auto [o, t] = Pursuit(&closer, -2000, 1200.0, Vector3d(-1000, 0, 0));
    o->aim_offset = Vector3d(0, 0, 1);
    o->thrust = 77.0f;
    o->status_flags = 0x10;
    tactical_flight(o, 20);
    ExpectNear(o->aim_offset, Vector3d(0, 0, 1), 0);
    EXPECT_EQ(steer_point.x, -2000.0);
    EXPECT_EQ(o->thrust, 77.0f);
    EXPECT_EQ(o->status_flags & 0x10, 0x10);
}

// A pursuer flown frame by frame, the tactical step and the movement as the per-object update runs them,
// turned away from its target: it comes round until the target stands on its nose, speeds up toward its
// thrust figure while the target is far (the figure the speed keys' 100 % give) and never flies faster,
// even after a target that runs away faster than it can fly.
TEST_F(Tactical, ATurnedPursuerBringsItsTargetToTheNoseWithinItsThrust)
{
    struct Case {
        const char* what;
        Vector3d target_at, target_velocity;
    } cases[] = {
        {"holding, on the left", Vector3d(0, 12000, 0), Vector3d()},
        {"holding, behind and above", Vector3d(-9000, 0, 6000), Vector3d()},
        {"running away on the left, faster than the thrust", Vector3d(0, 6000, 0), Vector3d(0, 3000, 0)},
        {"running away ahead, faster than the thrust", Vector3d(3000, 0, 0), Vector3d(3000, 0, 0)},
    };
    // A gun whose rounds fly at 5000: the lead point of the pursuit.
    std::vector<ObjectDefinition> table(2);
    table[1].max_speed = 5000;
    std::swap(object_definitions.table, table);
    ObjectDefinition armed = fighter;
    armed.gun_count = 1;
    for (const Case& c : cases) {
        DynamicObject* o = Make(&armed);
        o->gun_points = new GunPoint[1];
        o->gun_points[0].definition_index = 1;
        DynamicObject* t = Make(&fighter, c.target_at);
        t->velocity = c.target_velocity;
        o->velocity = Vector3d(300, 0, 0);
        o->action = ACTION_PURSUE;
        o->target = o->goal = t;
        double nearest_angle = 180.0, fastest = 0.0;
        for (int frame = 0; frame < 1500 && o->action == ACTION_PURSUE; ++frame) {
            // The movement applies the last step's change of speed, then the tactical step sets the next;
            // a change it did not set is not applied again.
            own_position = o->position;
            o->frame_start_position = o->position;
            t->frame_start_position = t->position;
            move_craft(o, 20);
            tactical_flight(o, 20);
            if (o->status_flags & 0x10) o->thrust = 0.0f;
            o->position = o->orientation.translation = own_position;
            if (o->orientation.changed) o->orientation.Orthonormalize();
            t->position = t->position.Plus(t->velocity.Times(0.02));
            t->orientation.translation = t->position;
            const Vector3d to_target = t->position.Minus(o->position).Normalized();
            const double angle = std::acos(std::clamp(to_target.Dot(Column(o, 0)), -1.0, 1.0)) * 180.0 / M_PI;
            if (frame > 50) nearest_angle = std::min(nearest_angle, angle);
            fastest = std::max(fastest, o->velocity.Length());
        }
        EXPECT_LT(nearest_angle, 0.5) << c.what;
        EXPECT_LE(fastest, 2400.0 + 0.5) << c.what;
        EXPECT_GE(fastest, 0.95 * 2400) << c.what; // far out it flies at its thrust
    }
    std::swap(object_definitions.table, table);
}

TEST_F(Tactical, HaltsAndTheMissionsThatCollide)
{
    // A disabled object halts whatever its state; so does one a script halts.
    for (int variant = 0; variant < 2; ++variant) {
        auto [o, t] = Pursuit(&fighter, 5000, 1000.0);
        if (variant == 0)
            o->disabled = 1;
        else
            o->script_halt = 1;
        tactical_flight(o, 20);
        EXPECT_EQ(o->action, ACTION_PURSUE);
        EXPECT_NEAR(o->velocity.x, 1000 * (1 - 0.02 * 0.9), 1e-3);
        EXPECT_EQ(o->goal_distance, 0.0f);
        EXPECT_EQ(steer_point_valid, 0);
    }

    // Missions that dock, recover, jump, fetch, leave or tow fly into their goal; with none left a craft
    // searches (a tug sent home too) and brakes.
    DynamicObject* base = Make(&fighter, Vector3d(90000, 0, 0));
    for (std::uint8_t mission : {MISSION_DOCK, MISSION_TOW}) {
        logged_calls().clear();
        DynamicObject* o = Make(&fighter);
        o->home = base;
        o->mission = mission;
        o->action = ACTION_PURSUE;
        o->velocity = Vector3d(100, 0, 0);
        tactical_flight(o, 20);
        ExpectNear(o->velocity, Vector3d(50, 0, 0), 0);
        if (mission == MISSION_TOW) {
            EXPECT_EQ(o->mission, MISSION_DOCK);
            EXPECT_EQ(o->dock_target, base);
        } else {
            EXPECT_EQ(o->action, ACTION_TARGET_SEARCH);
            EXPECT_EQ(o->dock_target, nullptr);
        }
    }
    DynamicObject* leaving = Make(&fighter);
    leaving->mission = MISSION_DOCK;
    leaving->action = ACTION_LEAVE_PLANET;
    tactical_flight(leaving, 20);
    EXPECT_EQ(leaving->action, ACTION_LEAVE_PLANET);
    ExpectNear(steer_point, leaving->position.Plus(Vector3d(3048.0000376701355, 0, 18288.000226020813)), 1e-6);

    // Within reach of its goal a recovering craft has reached it; farther away it flies there.
    for (double d : {100.0, 1000.0}) {
        logged_calls().clear();
        auto [o, t] = Pursuit(&fighter, d, 0.0);
        o->mission = MISSION_RECOVER;
        o->status_flags = 0x10;
        tactical_flight(o, 20);
        // Reached: the craft picks its target up and follows its orders again.
        EXPECT_EQ(o->action, d < 120 ? ACTION_WAYFOLLOW : ACTION_COLLIDE);
        EXPECT_EQ(o->target, d < 120 ? nullptr : t);
        EXPECT_EQ(o->status_flags & 0x10, d < 120 ? 0x10 : 0); // the speed control ran
    }

    // Arrived in its destination region.
    DynamicObject* arrived = Make(&fighter);
    arrived->destination_region = 1;
    arrived->action = ACTION_TARGET_SEARCH;
    tactical_flight(arrived, 20);
    EXPECT_EQ(arrived->destination_region, -1);
}

TEST_F(Tactical, AFighterStandingOnAPlanetWithItsEngineOffDoesNotSteer)
{
    RecordGuard guard(1);
    ShipRecord& record = guard.record;
    DynamicObject* t = Make(&fighter, Vector3d(0, 5000, 0), &planet);
    record.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    record.definition = &fighter;
    record.region = &planet;
    record.fleet_slot = 1;
    record.action = ACTION_PURSUE;
    record.target = t;
    record.engines_running = 0;
    record.orientation.SetIdentity();
    own_position = record.position = Vector3d();
    tactical_flight(&record, 20);
    EXPECT_EQ(steer_point_valid, 0);
    EXPECT_FALSE(record.orientation.changed);
    record.engines_running = 1;
    tactical_flight(&record, 20);
    EXPECT_EQ(steer_point_valid, 1);
}

TEST_F(Tactical, EscortAndTargetSearch)
{
    // Nothing to escort: search.
    DynamicObject* lone = Make(&fighter);
    lone->action = ACTION_ESCORT;
    tactical_flight(lone, 20);
    EXPECT_EQ(lone->action, ACTION_TARGET_SEARCH);

    // The escort holds its offset from where the escorted object stood at the start of the frame, in the
    // escorted object's axes; a threat in the region becomes the target.
    DynamicObject* leader = Make(&fighter, Vector3d(1000, 0, 0));
    leader->frame_start_position = Vector3d(990, 0, 0);
    leader->orientation.RotateZ(0x40000000); // facing -y: its left is +x
    DynamicObject* threat = Make(&fighter, Vector3d(0, 3000, 0));
    for (WorldObject* escort_threat : {static_cast<WorldObject*>(nullptr), static_cast<WorldObject*>(threat)}) {
        DynamicObject* e = Make(&fighter);
        e->action = ACTION_ESCORT;
        e->escorted = leader;
        e->escort_threat = escort_threat;
        e->aim_offset = Vector3d(0, 50, 0);
        tactical_flight(e, 20);
        EXPECT_EQ(e->target, escort_threat ? escort_threat : leader);
        if (!escort_threat) ExpectNear(steer_point, Vector3d(1040, 0, 0), 1e-4);
    }

    // Searching without a target holds the frame's start and brakes by d = ms x 0.0005; a target sends it
    // after it; an escorted object far away is flown to.
    DynamicObject* s = Make(&fighter, Vector3d(5, 5, 5));
    s->action = ACTION_TARGET_SEARCH;
    s->velocity = Vector3d(100, 0, 0);
    tactical_flight(s, 20);
    EXPECT_EQ(s->action, ACTION_TARGET_SEARCH);
    ExpectNear(s->velocity, Vector3d(99, 0, 0), 1e-4);
    EXPECT_EQ(s->goal_distance, 0.0f);
    s->target = leader;
    tactical_flight(s, 20);
    EXPECT_EQ(s->action, ACTION_PURSUE);
    DynamicObject* far = Make(&fighter, Vector3d(0, 0, 0));
    far->action = ACTION_TARGET_SEARCH;
    far->escorted = Make(&fighter, Vector3d(200000, 0, 0));
    own_position = far->position;
    tactical_flight(far, 20);
    ExpectNear(steer_point, Vector3d(200000, 0, 0), 0);
    EXPECT_EQ(far->goal_distance, 200000.0f);
}

TEST_F(Tactical, PatrolPoints)
{
    // In space: a reached point is signalled (key 1, or 0 for a point of kind 2; a negative id is not)
    // and the next one taken; past the last a new set is asked for. The script recalls the craft launched
    // with an id: two of them wait in the region table.
    Region table[1];
    Region* const saved_regions = regions;
    const int saved_count = region_count;
    regions = table;
    region_count = 1;
    DynamicObject* recalled[2];
    for (int i = 0; i < 2; ++i) {
        recalled[i] = Make(&fighter, Vector3d(0, 5000, 0), &table[0]);
        recalled[i]->launcher_id = static_cast<std::int16_t>(17 + i);
        region_add_object(&table[0], recalled[i], nullptr);
    }
    DynamicObject* o = Make(&fighter);
    o->action = ACTION_TARGET_SEARCH;
    o->pp = new PathPoint[3];
    o->pp_count = 3;
    o->pp[0] = {Vector3d(100, 0, 0), 17, 2};
    o->pp[1] = {Vector3d(120, 0, 0), -1, 0};
    o->pp[2] = {Vector3d(3000, 0, 0), 18, 0};
    // Its script recalls the craft of launcher id 17 at reach point 17 with key 0, and of id 18 at 18 with
    // key 1.
    std::vector<std::uint8_t> script = {19, 0, 0, 24, 0,                // section 0 of 24 bytes
                                        24, 8, 0, 0, 17, 0, 122, 17, 0, // on reach (key 0, id 17)
                                        24, 8, 0, 1, 18, 0, 122, 18, 0, // on reach (key 1, id 18)
                                        45, 0xDD};
    o->script = o->script_sections = script.data();
    o->script_length = static_cast<std::int16_t>(script.size() - 1);
    tactical_flight(o, 20);
    EXPECT_EQ(recalled[0]->mission, MISSION_LEAVE);
    EXPECT_EQ(recalled[1]->mission, MISSION_STRIKE);
    EXPECT_EQ(o->reach_id, 17);
    EXPECT_EQ(o->pp_index, 1);
    ExpectNear(steer_point, Vector3d(120, 0, 0), 0);
    tactical_flight(o, 20);
    EXPECT_EQ(o->reach_id, 17); // a negative id is not signalled
    EXPECT_EQ(o->pp_index, 2);
    own_position = Vector3d(2950, 0, 0);
    tactical_flight(o, 20);
    EXPECT_EQ(recalled[1]->mission, MISSION_LEAVE);
    o->script = o->script_sections = nullptr;
    EXPECT_EQ(o->pp, nullptr); // none could be built in space
    for (DynamicObject* r : recalled) region_remove_object(&table[0], r, 0);
    regions = saved_regions;
    region_count = saved_count;

    // A landing point over a planet within 4 arrival distances: land there.
    DynamicObject* p = Make(&fighter, Vector3d(), &planet);
    p->action = ACTION_TARGET_SEARCH;
    p->pp = new PathPoint[2];
    p->pp_count = 2;
    p->pp[0] = {Vector3d(500, 0, 0), 9, 1};
    logged_calls().clear();
    tactical_flight(p, 20);
    EXPECT_EQ(p->action, ACTION_LAND);
    EXPECT_EQ(p->landing_reach_id, 9);
    EXPECT_EQ(p->pp_index, 1);
    ExpectNear(p->landing_point, Vector3d(500, 0, 0), 0);
    EXPECT_EQ(p->reach_id, 9); // signalled as reached
}

TEST_F(Tactical, DustOffCountdown)
{
    // Whole minutes from two minutes, every ten seconds from a minute, every second from five; the craft
    // goes on to its next waypoint at 0, without a text then.
    // A fighter of the fleet whose order list has a first waypoint.
    RecordGuard guard(5);
    const WaypointList saved_list = waypoint_table[5];
    waypoint_list_reset(5);
    waypoint_table[5].kinds[0] = WAYPOINT_POSITION;
    ShipRecord* o = &guard.record;
    o->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    o->definition = &fighter;
    o->region = &space;
    o->fleet_slot = 5;
    o->radius = 10.0f;
    o->engine_rating = 100;
    o->nav_mode = NAV_FOLLOW;
    o->action = ACTION_HALT;
    o->mission = MISSION_PATROL;
    o->dust_off_ms = 181000;
    // Its pilot aboard, to say it heads home.
    TempDir dir; // the commander record logs the files it misses here
    ScopedCwd cwd(dir.path());
    Gamer* const saved_gamer = gamer;
    auto commander = std::make_unique<Gamer>();
    gamer = commander.get();
    o->state = SLOT_IN_USE;
    seat_fighter_pilot(0, 4);
    message_body_merge("PILOT_RTB1 \"17,1\"\nPILOT_MSG17A \"Heading home\"\n");
    SaidMessages said;
    int frames = 0;
    while (o->dust_off_ms != 0 && frames < 10000) {
        tactical_flight(o, 20);
        ++frames;
    }
    EXPECT_EQ(frames, 181000 / 20);
    std::vector<std::string> texts;
    for (const SaidMessage& m : said.all())
        if (m.speaker == 0) texts.push_back(m.line().substr(m.line().find(", ") + 2));
    const std::vector<std::string> want = {
        "DUST-OFF IN 3 MINUTES - 150 15 0",  "DUST-OFF IN 2 MINUTES - 150 15 0",  "DUST-OFF IN 60 SECONDS - 150 15 0",
        "DUST-OFF IN 50 SECONDS - 150 15 0", "DUST-OFF IN 40 SECONDS - 150 15 0", "DUST-OFF IN 30 SECONDS - 150 15 0",
        "DUST-OFF IN 20 SECONDS - 150 15 0", "DUST-OFF IN 10 SECONDS - 150 15 0", "DUST-OFF IN 5... - 500 15 0",
        "DUST-OFF IN 4... - 500 15 0",       "DUST-OFF IN 3... - 500 15 0",       "DUST-OFF IN 2... - 500 15 0",
        "DUST-OFF IN 1... - 500 15 0",
    };
    EXPECT_EQ(texts, want);
    // Its one waypoint used up, the craft heads home, and its pilot says so.
    EXPECT_EQ(said.lines().back(), "9 Heading home JXV17ASC.WAV 500 15 0");
    EXPECT_EQ(o->action, ACTION_WAYFOLLOW);

    // A disabled craft docking (mission 0) counts down in its halt but does not resume its waypoints. (Its
    // record is no longer in use, so the order home leaves its mission as it is, and nobody speaks.)
    logged_calls().clear();
    said.clear();
    o->state = SLOT_FREE;
    o->action = ACTION_HALT;
    o->mission = MISSION_DOCK;
    o->disabled = 1;
    o->dust_off_ms = 30;
    tactical_flight(o, 20);
    tactical_flight(o, 20);
    EXPECT_EQ(o->dust_off_ms, 0);
    EXPECT_NE(o->action, ACTION_WAYFOLLOW);

    // Without a list nothing is called.
    logged_calls().clear();
    said.clear();
    waypoint_table[5].kinds[0] = WAYPOINT_NONE;
    o->dust_off_ms = 30;
    tactical_flight(o, 20);
    tactical_flight(o, 20);
    EXPECT_EQ(o->dust_off_ms, 0);
    EXPECT_TRUE(said.all().empty());
    waypoint_table[5] = saved_list;
    message_tree_free();
    gamer = saved_gamer;
}

} // namespace
