// Computer-controlled persons walking, turning and engaging; firing and hand grenades.
#include "dynamics/combat_fixture.h"
#include "dynamics/geometry_fixture.h"

#include "audio/sound.h"
#include "onfoot/fp_character.h"
#include "onfoot/person_actions.h"
#include "onfoot/person_combat.h"
#include "onfoot/player_person.h"
#include "support/fp_gear_fixture.h"
#include "world/mission_fixture.h"
#include "world/script_code.h"
#include "world/script_interpreter.h"
#include "world/script_signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the behaviour of computer-controlled persons one step at a time and checks what each call
// leaves on the person, its gear record and the region. The fixture defines a trooper and a
// grenade and hands out persons with gear of their own. The tests then place the goal in the
// globals walk_point and engage_point, which the walking, turning and engagement steps work from.
// Shots are judged by the rounds left, grenades by the object that appears in the region, and
// sounds by the names an observer adds to the running test's list. Definitions and globals are set
// up anew for each test.
std::vector<std::string>* heard = nullptr;

// Owns the gear records and box models that the world's objects only point to, so an object must
// lose its gear link before the gear goes.
class PersonCombat : public CombatTest {
  protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        // The observer is a global that outlives the test, so TearDown puts the earlier one back.
        saved_sounds_ = sound_request_observer;
        heard = &sounds;
        // The observer is a plain function pointer, so the lambda can capture nothing and reaches
        // the list through `heard`. The null test covers calls made after TearDown has cleared
        // that pointer. Operations other than sound_play are not recorded.
        sound_request_observer = [](const SoundRequest& r) {
            if (heard && std::string(r.operation) == "sound_play") heard->push_back(r.name);
        };
        person_kind = add_definition(5, 0, 0, "TROOPER.3D");
        ObjectDefinition& d = object_definitions.table[static_cast<size_t>(person_kind)];
        d.yaw_rate = d.pitch_rate = d.roll_rate = 90.0f;
        // Targets at 40 are well inside this range; the out-of-range cases use 600 and 900.
        d.weapon_range = 500;
        // The base of the refire wait checked after an empty magazine: 1000 plus 500 to 749.
        d.gun_reload_ms = 1000;
        frag_kind = add_definition(29, 0, 0, "GRENADE_FRAG.3D");
        // Full throwing speed; a throw at factor 0.2 must leave at 2.
        object_definitions.table[static_cast<size_t>(frag_kind)].launch_speed = 10;
        // These globals keep their values between tests, so a goal left by an earlier one has to
        // be cleared.
        walk_point = walk_origin = engage_point = Vector3d();
        weapon_zoom = 1.0f;
    }
    void TearDown() override
    {
        // Person and gear point at each other but have different owners. Both links are cut while
        // both sides still exist, then the base class takes down the world, and only then is the
        // gear freed. The loop over people_ dereferences every person, so a test must not destroy
        // one made by person() itself.
        for (auto& g : gear_) g->record.owner = nullptr;
        for (DynamicObject* p : people_) p->fp_character = nullptr;
        CombatTest::TearDown();
        gear_.clear();
        sound_request_observer = saved_sounds_;
        heard = nullptr;
        weapon_zoom = 1.0f;
    }

    // A person standing on the ground facing +x, with a gear record of its own.
    DynamicObject* person(const char* name, const Vector3d& at = Vector3d())
    {
        DynamicObject* p = spawn(person_kind, name);
        // The place is held twice, in position and in the orientation's translation; both are set
        // so that they agree.
        p->position = p->orientation.translation = at;
        p->radius = 1.0f;
        // The walk step stops a person on a planet who is off the ground without support, so a
        // walker must start grounded.
        p->on_ground = 1;
        gear_.push_back(std::make_unique<FpTestGear>());
        FpTestGear& g = *gear_.back();
        g->owner = p;
        g->armed = 1;
        // Only lent: gear_ keeps ownership, and TearDown clears this pointer.
        p->fp_character = g.get();
        // Weapons without models of their own: the line of fire leaves from the body's default muzzle.
        for (auto& pair : g->gear_models) {
            delete pair[1];
            pair[1] = nullptr;
        }
        people_.push_back(p);
        return p;
    }
    // Counts the calls to person() in order, leaders included. Objects made with spawn() have no
    // gear and do not count.
    FpTestGear& gear_of(int i) { return *gear_[static_cast<size_t>(i)]; }

    // A box of half-size `half` the line of fire can meet.
    void solid(WorldObject* o, float half)
    {
        boxes_.push_back(std::make_unique<ModelGroup>(mesh_node(cube_mesh(half))));
        // The object borrows the group; boxes_ keeps it until the fixture itself is destroyed,
        // which is after TearDown.
        o->group = boxes_.back()->group();
        o->radius = half;
    }

    int person_kind = 0;
    int frag_kind = 0;
    std::vector<std::string> sounds;

  private:
    std::vector<std::unique_ptr<FpTestGear>> gear_;
    std::vector<DynamicObject*> people_;
    std::vector<std::unique_ptr<ModelGroup>> boxes_;
    void (*saved_sounds_)(const SoundRequest&) = nullptr;
};

TEST_F(PersonCombat, WalkSpeedAndGaitFollowDistanceAndLeader)
{
    struct Case {
        const char* what;
        float distance;
        bool run_flag;
        float leader_speed; // < 0: no leader
        bool afloat;
        float throttle;
        int gait;
    };
    // Gait 5 is the run and 1 the walk. The swimming leader at 3.0 still gives gait 5, although a
    // leader at 5.0 on land gives 1, so speed alone does not choose the gait.
    const Case cases[] = {
        {"11.9 away walks", 11.9f, true, -1.0f, false, 4.0f, 1},
        {"12.0 away runs", 12.0f, true, -1.0f, false, 9.0f, 5},
        {"afloat runs slower", 12.0f, true, -1.0f, true, 3.0f, 5},
        {"a running leader", 5.0f, false, 9.0f, false, 9.0f * 1.01f, 5},
        {"a leader swimming at 3.0", 5.0f, false, 3.0f, true, 3.0f * 1.01f, 5},
        {"a walking leader", 5.0f, false, 5.0f, false, 5.0f * 1.01f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* p = person("Trooper");
        if (c.leader_speed >= 0.0f) {
            DynamicObject* leader = person("Leader", Vector3d(20, 0, 0));
            leader->walk_speed = c.leader_speed;
            p->leader = leader;
        }
        p->run_flag = c.run_flag ? 1 : 0;
        if (c.afloat) p->nav_mode = NAV_FLOATING;
        // The goal point and the goal distance are separate inputs, so the test has to keep them
        // in agreement.
        walk_point = Vector3d(c.distance, 0, 0);
        p->goal_distance = c.distance;
        person_walk_step(p, nullptr, 20);
        EXPECT_FLOAT_EQ(p->throttle, c.throttle);
        EXPECT_EQ(p->fp_character->gait, c.gait);
        // The person faces +x and the goal lies on +x, so the whole speed shows up in this one
        // component.
        EXPECT_NEAR(p->velocity.x, c.throttle, 1e-5);
        // A change of gait starts a pause of at least a second, which holds back the next change.
        EXPECT_GE(p->gait_pause_ms, 1000);
    }
}

TEST_F(PersonCombat, NearAStandingLeaderThePersonSideStepsThenStops)
{
    DynamicObject* p = person("Trooper");
    DynamicObject* leader = person("Leader", Vector3d(0, 6, 0));
    p->leader = leader;
    // Five to the side (column 1 is the right axis): between the step and the run distance, a side
    // step at 1.0 toward the point, whichever side it lies on.
    for (const double y : {5.0, -5.0}) {
        SCOPED_TRACE(y);
        p->throttle = 0.0f;
        // The first pass leaves a gait pause behind that would hold back the side step of the
        // second.
        p->gait_pause_ms = 0;
        // A value the step does not write here, so a direction left over from the first pass
        // cannot satisfy the check.
        p->move_direction = 255;
        fp_set_gait(p->fp_character, 0);
        walk_point = Vector3d(0, y, 0);
        p->goal_distance = 5.0f;
        person_walk_step(p, nullptr, 20);
        // Direction and gait number the sides differently: to +y they are 3 and 3, to -y they are
        // 1 and 2.
        EXPECT_EQ(p->move_direction, y > 0 ? 3 : 1);
        EXPECT_FLOAT_EQ(p->throttle, 1.0f);
        EXPECT_EQ(p->fp_character->gait, y > 0 ? 3 : 2);
        // At speed 1.0 and distance 5 the product is 5 when heading straight for the point; 0.9 of
        // that allows about 26 degrees of error.
        EXPECT_GT(p->velocity.Dot(walk_point.Minus(p->position)), 0.9 * 5.0);
    }

    // Within the stop distance the gait stops at once, whatever the gait pause.
    walk_point = Vector3d(0, 1, 0);
    p->goal_distance = 1.0f;
    person_walk_step(p, nullptr, 20);
    EXPECT_FLOAT_EQ(p->throttle, 0.0f);
    EXPECT_EQ(p->fp_character->gait, 0);
    EXPECT_EQ(p->velocity.Length(), 0.0);

    // Far away it would run, but waits for its gait pause.
    p->gait_pause_ms = 300;
    walk_point = Vector3d(30, 0, 0);
    p->goal_distance = 30.0f;
    person_walk_step(p, nullptr, 20);
    EXPECT_FLOAT_EQ(p->throttle, 0.0f);
    // With the pause gone the same goal sets the person running, which shows that only the pause
    // held it back.
    p->gait_pause_ms = 0;
    person_walk_step(p, nullptr, 20);
    EXPECT_FLOAT_EQ(p->throttle, 9.0f);
}

TEST_F(PersonCombat, AWeightlessPersonFarFromItsPointFliesAndAFallingOneStops)
{
    DynamicObject* p = person("Trooper");
    p->weightless = 1;
    p->run_flag = 1;
    walk_point = Vector3d(251, 0, 0);
    p->goal_distance = 251.0f;
    person_walk_step(p, nullptr, 20);
    // Far above the 9 of a run on the ground.
    EXPECT_FLOAT_EQ(p->throttle, 128.0f);

    // On a planet, off the ground and unsupported: stopped, nothing else.
    region(0).planet_surface = 1;
    DynamicObject* q = person("Faller");
    q->on_ground = 0;
    q->run_flag = 1;
    q->velocity = Vector3d(3, 0, -5);
    person_walk_step(q, nullptr, 20);
    EXPECT_EQ(q->velocity.x, 0.0);
    // Only the sideways motion is taken away; the fall goes on.
    EXPECT_EQ(q->velocity.z, -5.0);
    // A failed EXPECT does not leave the test, so the flag is put back in either case.
    region(0).planet_surface = 0;
}

// The person starts facing +x with +y on its left. Column 0 of the rotation is the forward axis,
// so the sign of its y after one step tells which way the person turned.
TEST_F(PersonCombat, TurningTowardThePoint)
{
    struct Case {
        const char* what;
        Vector3d point;
        int sign; // of the yaw turn; 0 none
    };
    // The points behind lie only 0.5 off the axis: the side alone must choose the direction,
    // however small the offset.
    const Case cases[] = {
        {"ahead", Vector3d(10, 0, 0), 0},
        {"ahead to the left", Vector3d(10, 3, 0), 1},
        {"ahead to the right", Vector3d(10, -3, 0), -1},
        {"behind on the left", Vector3d(-10, 0.5, 0), 1},
        {"behind on the right", Vector3d(-10, -0.5, 0), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* p = person("Trooper");
        walk_point = c.point;
        person_turn_step(p, 0.02f);
        const double y = matrix_column(p->orientation.rotation, 0).y;
        EXPECT_EQ(y > 0.0 ? 1 : y < 0.0 ? -1 : 0, c.sign);
        EXPECT_EQ(p->nav_mode, NAV_FOLLOW) << "without an avoidance path";
    }
    // A point straight behind is a half turn: the whole capped rate, more than a right angle asks.
    DynamicObject* back = person("Back");
    DynamicObject* side = person("Side");
    walk_point = Vector3d(-10, 0, 0);
    person_turn_step(back, 0.02f);
    // Barely ahead of a right angle, as the measure for the half turn.
    walk_point = Vector3d(0.001, 10, 0);
    person_turn_step(side, 0.02f);
    // Equality is allowed, since both turns may reach the cap.
    EXPECT_GE(back->yaw_turn, side->yaw_turn);

    // The sideways turn yaws toward the avoidance direction (one of the four level directions the
    // collision gives) and ends, in the plain avoidance mode, once the person faces along it.
    for (const Vector3d& direction : {Vector3d(0, 1, 0), Vector3d(0, -1, 0), Vector3d(-1, 0, 0)}) {
        DynamicObject* avoid = person("Avoider");
        avoid->nav_mode = NAV_AVOID_COLLISION_TURN;
        // For (-1, 0, 0) the direction lies straight behind, with no nearer side to turn to, and
        // the turn must still get going and finish.
        avoid->avoid_vector = direction;
        person_turn_step(avoid, 0.02f);
        EXPECT_EQ(avoid->nav_mode, NAV_AVOID_COLLISION_TURN);
        // Starts at 1 for the step already made above. The limit of 1000 makes a turn that never
        // ends fail instead of hanging the run.
        int frames = 1;
        for (; frames < 1000 && avoid->nav_mode == NAV_AVOID_COLLISION_TURN; ++frames) person_turn_step(avoid, 0.02f);
        EXPECT_EQ(avoid->nav_mode, NAV_AVOID_COLLISION) << "after " << frames << " frames";
        // A dot product of 0.95 means facing within about 18 degrees of the direction.
        EXPECT_GT(matrix_column(avoid->orientation.rotation, 0).Dot(direction), 0.95);
    }

    // Off the ground a rolled body rolls back toward level.
    DynamicObject* rolled = person("Rolled");
    rolled->on_ground = 0;
    rolled->orientation.RotateX(0x08000000u);
    walk_point = Vector3d(10, 0, 0);
    // Column 1 is the right axis, and its z is 0 when the body is level. The absolute value makes
    // the check independent of the side it rolled to.
    const double before = std::fabs(matrix_column(rolled->orientation.rotation, 1).z);
    for (int i = 0; i < 10; ++i) person_turn_step(rolled, 0.02f);
    EXPECT_LT(std::fabs(matrix_column(rolled->orientation.rotation, 1).z), before);
}

TEST_F(PersonCombat, TheLineOfFireFindsTheNearestVisibleObject)
{
    DynamicObject* p = person("Shooter");
    DynamicObject* near = spawn(person_kind, "Near");
    DynamicObject* far = spawn(person_kind, "Far");
    // At height 1.2 a box of half-size 1 spans 0.2 to 2.2, across the level line of fire.
    near->position = near->orientation.translation = Vector3d(20, 0, 1.2);
    far->position = far->orientation.translation = Vector3d(40, 0, 1.2);
    solid(near, 1.0f);
    solid(far, 1.0f);
    EXPECT_EQ(person_aim_trace(p), near);
    // The aim point is the object's centre at 20, not the near face of its box at 19.
    EXPECT_EQ(p->aim_point.x, 20.0);

    // A hidden object is not on the line; beyond the 10000 range nothing is.
    near->life_state = LIFE_WRECK;
    EXPECT_EQ(person_aim_trace(p), far);
    // The near face at 10004 lies past the end of the probe, which starts at x = 1 and stops at
    // 10001.
    far->position = far->orientation.translation = Vector3d(10005, 0, 1.2);
    EXPECT_EQ(person_aim_trace(p), nullptr);
    EXPECT_NEAR(p->aim_point.x, 10001.0, 1e-6) << "the end of the probe from the muzzle";
    // In weightlessness the probe reaches further, so the same object is found again.
    p->weightless = 1;
    EXPECT_EQ(person_aim_trace(p), far);

    // A weapon model without a muzzle tag traces nothing.
    ModelGroup weapon(mesh_node(cube_mesh(0.1f)));
    gear_of(0).hold(1);
    // Borrowed from the local `weapon`, a bare cube and so without a muzzle tag.
    gear_of(0)->gear_models[1][1] = weapon.group()->model;
    EXPECT_EQ(person_aim_trace(p), nullptr);
    // The model goes away with `weapon` at the end of the test, so the gear must not keep pointing
    // to it.
    gear_of(0)->gear_models[1][1] = nullptr;
}

// A trooper posted at a supply platform that aims at a foe keeps walking to its slot: the trace's aim
// point would land in the slot's place.
TEST_F(PersonCombat, APostedPersonAimingKeepsItsSlot)
{
    const int platform_kind = add_definition(5, 0, 0, "PLATFORM.3D");
    // A person counts as posted when its route step has this definition. It is a global, so it is
    // set back to -1, no definition, before the checks.
    object_definitions.supply_platform_definition = platform_kind;
    DynamicObject* platform = spawn(platform_kind, "Platform");
    platform->position = platform->orientation.translation = Vector3d(-30, 0, 0);
    DynamicObject* p = person("Trooper");
    p->route_step = platform;
    p->post_slot = 0;
    // For a posted person this field is the slot's offset from the platform: (-30, 0) plus (10, 5)
    // gives the walk point (-20, 5) expected below.
    p->aim_offset = Vector3d(10, 5, 0);
    DynamicObject* foe = spawn(person_kind, "Foe");
    foe->position = foe->orientation.translation = Vector3d(20, 0, 1.2);
    solid(foe, 1.0f);
    EXPECT_EQ(person_aim_trace(p), foe);
    person_walk_step(p, nullptr, 100);
    object_definitions.supply_platform_definition = -1;
    EXPECT_EQ(p->aim_offset.x, 10.0);
    EXPECT_EQ(p->aim_offset.y, 5.0);
    EXPECT_EQ(walk_point.x, -20.0);
    EXPECT_EQ(walk_point.y, 5.0);
}

// Every case starts from a person ready to fire, and `arrange` then alters one condition. A shot
// shows as one round fewer, 5 to 4.
TEST_F(PersonCombat, EngagementGatesAndRefire)
{
    struct Case {
        const char* what;
        void (*arrange)(DynamicObject* p, DynamicObject* t);
        bool fires;
        // The case with 10 still running expects 10 afterwards: the engagement step itself does
        // not count the timer down.
        int refire_ms; // after the step when nothing fired
    };
    const Case cases[] = {
        {"in range and on the line", [](DynamicObject*, DynamicObject*) {}, true, 0},
        {"refire running", [](DynamicObject* p, DynamicObject*) { p->refire_ms = 10; }, false, 10},
        {"disabled", [](DynamicObject* p, DynamicObject*) { p->disabled = 1; }, false, 0},
        {"hostility link", [](DynamicObject* p, DynamicObject* t) { p->hostility_link = t; }, false, 0},
        {"cloak byte without a cloak", [](DynamicObject* p, DynamicObject*) { p->cloak_device = 0x04; }, false, 0},
        {"weapons held", [](DynamicObject* p, DynamicObject*) { p->weapons_off = 1; }, false, 0},
        {"out of range", [](DynamicObject*, DynamicObject*) { engage_point = Vector3d(600, 0, 0); }, false, 0},
        {"closer than the radii", [](DynamicObject*, DynamicObject*) { engage_point = Vector3d(1, 0, 0); }, true, 0},
        {"a fleet slot without permission",
         [](DynamicObject* p, DynamicObject*) {
             // Permission is read from the fleet record of the slot, not from the person, so both
             // have to be set.
             p->fleet_slot = 66;
             fleet_records[66].weapons_ready = 0;
         },
         false, 0},
        {"the line hits another first", [](DynamicObject*, DynamicObject* t) { t->position.x = 60; }, false, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* p = person("Shooter");
        p->caste = CASTE_INSURGENT;
        DynamicObject* t = spawn(person_kind, "Target");
        t->race = RACE_TERRAN;
        t->position = t->orientation.translation = Vector3d(40, 0, 1.2);
        solid(t, 1.0f);
        DynamicObject* wall = spawn(person_kind, "Wall");
        // Behind the target and out of the way, until the last case moves the target to 60 and
        // something else is met first.
        wall->position = wall->orientation.translation = Vector3d(50, 0, 1.2);
        solid(wall, 1.0f);
        p->target = t;
        // Range is judged from this point and not from the target's own place: the out-of-range
        // case moves only the point to 600 and leaves the target at 40.
        engage_point = t->position;
        // One person is made per case, so the index of the case is also that of its gear.
        gear_of(static_cast<int>(&c - cases)).hold(1);
        p->fp_character->loaded_rounds[1][0] = 5;
        // Comes last so that the case can override the setup above.
        c.arrange(p, t);
        person_engagement_step(p);
        EXPECT_EQ(p->fp_character->loaded_rounds[1][0], c.fires ? 4 : 5);
        if (!c.fires) {
            EXPECT_EQ(p->refire_ms, c.refire_ms);
        }
        p->fleet_slot = -1;
    }
}

TEST_F(PersonCombat, AFollowerFiresWithItsLeaderOnlyWithATargetInRange)
{
    DynamicObject* p = person("Follower");
    DynamicObject* leader = person("Leader", Vector3d(0, 10, 0));
    p->caste = CASTE_INSURGENT;
    p->leader = leader;
    leader->fired_flag = 2;
    gear_of(0).hold(1);
    p->fp_character->loaded_rounds[1][0] = 5;
    // No target and no hit: the leader's fire is enough.
    person_engagement_step(p);
    EXPECT_EQ(p->fp_character->loaded_rounds[1][0], 4);

    // A target out of range: nothing, even though the leader fired.
    DynamicObject* t = spawn(person_kind, "Target");
    t->position = t->orientation.translation = Vector3d(900, 0, 0);
    p->target = t;
    engage_point = t->position;
    // Clears what the first shot left on the weapon, so that this cannot be what holds back the
    // second.
    p->fp_character->firing = 0;
    p->fp_character->handling_state = 0;
    person_engagement_step(p);
    EXPECT_EQ(p->fp_character->loaded_rounds[1][0], 4);

    // Out of rounds: refire time + 500..749 to wait.
    engage_point = Vector3d(30, 0, 0);
    // Empty magazine with 60 spare rounds: the wait applies although there is ammunition to
    // reload.
    p->fp_character->loaded_rounds[1][0] = 0;
    p->fp_character->spare_rounds[1][0] = 60;
    person_engagement_step(p);
    EXPECT_GE(p->refire_ms, 1500);
    EXPECT_LT(p->refire_ms, 1750);
}

TEST_F(PersonCombat, TheCloakTogglesBothWays)
{
    DynamicObject* o = spawn(person_kind, "Cloaker");
    struct Case {
        std::uint8_t bits;
        int state;
        std::uint8_t bits_after;
        int state_after;
    };
    // Only the first two rows change anything. A fitted and engaged cloak is switched off and the
    // object becomes visible; a fitted one not engaged is engaged only if the state is already
    // cloaked. Without the fitted bit nothing happens.
    const Case cases[] = {
        {CLOAK_FITTED_BIT | CLOAK_ENGAGED_BIT, CLOAK_CLOAKED, CLOAK_FITTED_BIT, CLOAK_VISIBLE},
        {CLOAK_FITTED_BIT, CLOAK_CLOAKED, CLOAK_FITTED_BIT | CLOAK_ENGAGED_BIT, CLOAK_CLOAKED},
        {CLOAK_FITTED_BIT, CLOAK_VISIBLE, CLOAK_FITTED_BIT, CLOAK_VISIBLE},
        {CLOAK_ENGAGED_BIT, CLOAK_CLOAKED, CLOAK_ENGAGED_BIT, CLOAK_CLOAKED},
    };
    for (const Case& c : cases) {
        o->cloak_device = c.bits;
        o->cloak_state = c.state;
        o->ai_think_ms = 0;
        object_toggle_cloak(o);
        EXPECT_EQ(o->cloak_device, c.bits_after);
        EXPECT_EQ(o->cloak_state, c.state_after);
        // Only dropping the cloak sets this delay; engaging it leaves 0.
        EXPECT_EQ(o->ai_think_ms, c.bits == (CLOAK_FITTED_BIT | CLOAK_ENGAGED_BIT) ? 30000 : 0);
    }
}

TEST_F(PersonCombat, TheTduAndScopedWeaponsFireNothing)
{
    ShipRecord& me = fleet_craft(FLEET_ON_FOOT, person_kind, "Player");
    player_object = &me;
    // Not one of the fixture's gear records: it dies at the end of this test, before TearDown,
    // which is why the link is cut by hand in the last line.
    FpTestGear g;
    me.fp_character = g.get();
    g->armed = 1;
    g.hold(13);
    g->loaded_rounds[13][0] = 5;
    EXPECT_FALSE(person_fire_weapon(&me, 0)) << "a scoped weapon without zoom";
    EXPECT_EQ(g->loaded_rounds[13][0], 5);
    // Any scoped shot needs a zoom above the 1.0 set by SetUp.
    weapon_zoom = 2.0f;
    person_fire_weapon(&me, 0);
    EXPECT_EQ(g->loaded_rounds[13][0], 4);

    sounds.clear();
    DynamicObject* bomb = spawn(person_kind, "Bomb");
    g.hold(FP_TDU);
    me.aim_target = bomb;
    me.lock_timer = 200; // still locking
    EXPECT_FALSE(person_fire_weapon(&me, 0));
    EXPECT_EQ(bomb->designation_ms, 0);
    me.lock_timer = 0;
    // False here does not mean failure: the object is designated and the sound played, but no shot
    // was fired.
    EXPECT_FALSE(person_fire_weapon(&me, 0));
    EXPECT_EQ(bomb->designation_ms, 300000);
    EXPECT_EQ(me.tdu_object, bomb);
    EXPECT_EQ(sounds, std::vector<std::string>{"USE_TDU.WAV"});
    me.fp_character = nullptr;
}

// With a full fuse of 5000 the factor is the share already burnt: 4000 left gives 1000 / 5000 =
// 0.2, 1000 left gives 0.8, and a throw at once gives 0. The lifetime is the fuse left plus 5000,
// so 4000 becomes 9000.
TEST_F(PersonCombat, AGrenadeIsThrownTheHarderTheLongerItWasHeld)
{
    struct Case {
        int fuse_left;
        float factor;
        int lifetime;
    };
    const Case cases[] = {{4000, 0.2f, 9000}, {1000, 0.8f, 6000}, {5000, 0.0f, 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fuse_left);
        DynamicObject* p = person("Thrower");
        FpTestGear& g = gear_of(static_cast<int>(&c - cases));
        g.hold(24);
        g->spare_rounds[24][0] = 2;
        p->grenade_item = 24;
        p->grenade_fuse_ms = c.fuse_left;
        // Without the release nothing happens.
        EXPECT_TRUE(person_fire_weapon(p, 0));
        EXPECT_EQ(p->grenade_item, 24);
        const int before = static_cast<int>(region(0).object_count);
        // The second argument is the release: with 0 the grenade stays in the hand, with 1 it is
        // thrown.
        EXPECT_TRUE(person_fire_weapon(p, 1));
        EXPECT_EQ(p->grenade_item, -1);
        EXPECT_EQ(p->grenade_fuse_ms, 0);
        // The grenade is paid for from the spare rounds, and only when it leaves the hand.
        EXPECT_EQ(g->spare_rounds[24][0], 1);
        ASSERT_EQ(static_cast<int>(region(0).object_count), before + 1);
        DynamicObject* thrown = nullptr;
        // Finds the grenade by its definition and keeps the last match, so no grenade of an
        // earlier case may still be in the region.
        for (DynamicObject* o = region(0).objects; o; o = static_cast<DynamicObject*>(o->next))
            if (o->definition == &object_definitions.table[static_cast<size_t>(frag_kind)]) thrown = o;
        ASSERT_NE(thrown, nullptr);
        EXPECT_EQ(thrown->lifetime_ms, c.lifetime);
        EXPECT_NEAR(thrown->velocity.Length(), 10.0 * c.factor, 1e-4);
        // Marked dead and swept at once, so the next case counts and finds only its own grenade.
        thrown->life_state = LIFE_DEAD;
        sweep_dead_objects(&region(0), 0);
    }
}

TEST_F(PersonCombat, TheFuseTicksEverySecondAndDropsTheGrenadeAtZero)
{
    DynamicObject* p = person("Holder");
    gear_of(0).hold(24);
    p->grenade_item = 24;
    p->grenade_fuse_ms = 5000;
    // 20 ms frames divide the fuse: it lands exactly on 0 and must still drop.
    for (int frame = 0; frame < 250; ++frame) grenade_fuse_step(p, 20);
    // 250 frames of 20 ms are 5000 ms, one tick for each second.
    EXPECT_EQ(sounds, std::vector<std::string>(5, "GRENADE_TICK.WAV"));
    EXPECT_EQ(p->grenade_fuse_ms, 0);
    EXPECT_EQ(p->grenade_item, -1);
    DynamicObject* dropped = nullptr;
    for (DynamicObject* o = region(0).objects; o; o = static_cast<DynamicObject*>(o->next))
        if (o->definition == &object_definitions.table[static_cast<size_t>(frag_kind)]) dropped = o;
    ASSERT_NE(dropped, nullptr);
    // A dropped grenade gets a short fixed life, not the 5000 plus remaining fuse of a thrown one.
    EXPECT_EQ(dropped->lifetime_ms, 500);
}

TEST_F(PersonCombat, TheScriptsWeaponsActionHoldsAndFreesAPersonsFire)
{
    DynamicObject* p = person("Shooter");
    p->caste = CASTE_INSURGENT;
    // The number by which the script lines below name this person.
    p->script_id = 2050;
    DynamicObject* t = spawn(person_kind, "Target");
    t->race = RACE_TERRAN;
    t->position = t->orientation.translation = Vector3d(40, 0, 1.2);
    solid(t, 1.0f);
    p->target = t;
    gear_of(0).hold(1);
    p->fp_character->loaded_rounds[1][0] = 5;
    // The mission's script switches the person's weapons off, then on again.
    struct Step {
        const char* line;
        // The same person goes through both steps, so the rounds carry over: 5 stay 5 while held,
        // then one is fired.
        int rounds_left;
    } steps[] = {{"weapons 0 2050", 5}, {"weapons 1 2050", 4}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line);
        const std::vector<std::uint8_t> bytes =
            assemble_script(std::string("section 0\non_user 1\n") + s.line + "\nend_section");
        // The person holds one script array at a time, so the one from the step before is freed
        // first.
        delete[] p->script;
        // One byte more than the code, for the end mark. script_length leaves that byte out.
        p->script = new std::uint8_t[bytes.size() + 1];
        std::copy(bytes.begin(), bytes.end(), p->script);
        p->script[bytes.size()] = SCRIPT_END;
        p->script_length = static_cast<std::int16_t>(bytes.size());
        p->script_sections = p->script;
        p->script_order = nullptr;
        run_script(p, script_first_trigger(p));
        engage_point = t->position;
        // With no wait left over, only the weapons switch decides whether the step fires.
        p->refire_ms = 0;
        person_engagement_step(p);
        EXPECT_EQ(p->fp_character->loaded_rounds[1][0], s.rounds_left);
    }
}

} // namespace
