#include "collision_fixture.h"

#include "dynamics/riders.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>

namespace {

class Collisions : public CollisionTest {
  protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        missile = add_definition(0, 0, 0x4000);
        mine = add_definition(10, 0, 0x4000);
        ghost = add_definition(22, 0, 0x800);
        platform = add_definition(25, 0, 0x10000);
        person = add_definition(5, 0);
        ground_craft = add_definition(27, 0, 0x20);
        object_definitions.table[static_cast<size_t>(mine)].damage = 300;
        object_definitions.table[static_cast<size_t>(missile)].damage = 200;
    }

    // Two craft of radius 10 meeting head-on at 400 each: 8 apart at the end of the frame.
    void head_on(int kind_a, int kind_b, DynamicObject*& a, DynamicObject*& b)
    {
        a = body(kind_a, "A", 10, {-12, 0, 0}, {-4, 0, 0});
        b = body(kind_b, "B", 10, {12, 0, 0}, {4, 0, 0});
        a->velocity = Vector3d(400, 0, 0);
        b->velocity = Vector3d(-400, 0, 0);
    }

    // The objects of the region made from the particle: its definition at its place.
    int fragments_of(const MovingObject* particle)
    {
        int n = 0;
        for (DynamicObject* o = region(0).objects; o; o = next_dynamic(o))
            if (o != particle && o->definition_index == particle->definition_index &&
                o->position.x == particle->position.x && o->position.y == particle->position.y)
                ++n;
        return n;
    }

    int missile = 0, mine = 0, ghost = 0, platform = 0, person = 0, ground_craft = 0;
};

void expect_near(const Vector3d& v, double x, double y, double z)
{
    EXPECT_NEAR(v.x, x, 1e-3);
    EXPECT_NEAR(v.y, y, 1e-3);
    EXPECT_NEAR(v.z, z, 1e-3);
}

} // namespace

TEST_F(Collisions, WhichPairsMeet)
{
    ScenerySource fixed;
    fixed.flags = 0x20;
    int anomaly_stand_in = 0;
    auto* anomaly = reinterpret_cast<Anomaly*>(&anomaly_stand_in);
    struct Case {
        const char* what;
        int kind_b;
        std::function<void(DynamicObject*, DynamicObject*)> set;
        bool meet;
    };
    const Case cases[] = {
        {"two craft", craft, [](DynamicObject*, DynamicObject*) {}, true},
        {"one anchored", craft, [&](DynamicObject* a, DynamicObject*) { a->scenery_source = &fixed; }, true},
        {"both anchored", craft,
         [&](DynamicObject* a, DynamicObject* b) {
             a->scenery_source = &fixed;
             b->nav_mode = NAV_FIXED_ORBIT;
         },
         false},
        {"a docking craft and its target", craft,
         [](DynamicObject* a, DynamicObject* b) {
             a->target = b;
             a->action = ACTION_COLLIDE;
         },
         false},
        {"the target of a docking craft", craft,
         [](DynamicObject* a, DynamicObject* b) {
             b->target = a;
             b->action = ACTION_COLLIDE;
         },
         false},
        {"a tow", craft,
         [](DynamicObject* a, DynamicObject* b) {
             b->towed = a;
             a->towed_by = b;
         },
         false},
        {"a tow link one way only", craft, [](DynamicObject* a, DynamicObject* b) { a->towed = b; }, true},
        {"beaming up", craft, [](DynamicObject* a, DynamicObject*) { a->action = ACTION_BEAM_UP; }, false},
        {"beaming down", craft, [](DynamicObject*, DynamicObject* b) { b->action = ACTION_BEAM_DOWN; }, false},
        {"a target lock from orbit", craft, [](DynamicObject* a, DynamicObject*) { a->mission = MISSION_OTS_TARGET_LOCK; },
         false},
        {"a wreck", craft, [](DynamicObject* a, DynamicObject*) { a->life_state = LIFE_WRECK; }, false},
        {"in hyperspace", craft, [&](DynamicObject* a, DynamicObject*) { a->anomaly_link = anomaly; }, false},
        {"towed through hyperspace", craft,
         [&](DynamicObject* a, DynamicObject* b) {
             a->anomaly_link = anomaly;
             a->towed_by = b;
         },
         true},
        {"a kind that never collides", ghost, [](DynamicObject*, DynamicObject*) {}, false},
        {"both pausing", craft,
         [](DynamicObject* a, DynamicObject* b) {
             a->action = ACTION_WALK_PAUSE;
             b->action = ACTION_WALK_TURN_RIGHT;
         },
         false},
        {"one turning", craft, [](DynamicObject* a, DynamicObject*) { a->action = ACTION_WALK_TURN_LEFT; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject *a, *b;
        head_on(craft, c.kind_b, a, b);
        c.set(a, b);
        collide();
        EXPECT_EQ(touched(a, b), c.meet);
        a->anomaly_link = nullptr;
        clear_region(0);
    }
}

TEST_F(Collisions, WeaponsAgainstEachOtherAndTheirHome)
{
    DynamicObject* home = body(craft, "Home", 10, {0, 1000, 0}, {0, 1000, 0});
    DynamicObject* other = body(craft, "Other", 10, {0, 3000, 0}, {0, 3000, 0});
    struct Case {
        const char* what;
        int kind_a, kind_b;
        WorldObject *home_a, *home_b;
        bool off_a, off_b;
    };
    const Case cases[] = {
        {"two missiles", missile, missile, home, other, false, false},
        {"a mine and a missile", mine, missile, home, home, true, true},
        {"two mines of different homes", mine, mine, home, other, true, true},
        {"two mines of one home", mine, mine, home, home, false, false},
        {"a mine and its home", mine, craft, nullptr, nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject *a, *b;
        head_on(c.kind_a, c.kind_b, a, b);
        a->home = c.home_a;
        b->home = c.home_b;
        if (c.kind_b == craft) a->home = b;
        collide();
        EXPECT_EQ(!a->IsActive(), c.off_a);
        EXPECT_EQ(!b->IsActive(), c.off_b);
        if (c.kind_b == craft) {
            EXPECT_EQ(b->launcher, nullptr);
        }
        for (DynamicObject* o : {a, b}) o->life_state = LIFE_DEAD;
        sweep_dead_objects(&region(0), 0);
    }
    EXPECT_TRUE(home->IsActive());
}

// Both sides of a pair are examined: two equal craft closing at less than 1000 end the frame at rest
// together; examined once (the other one pauses) they leave with the same speed along the normal.
TEST_F(Collisions, AHeadOnPairIsExaminedFromBothSides)
{
    DynamicObject *a, *b;
    head_on(craft, craft, a, b);
    collide();
    expect_near(a->velocity, 0, 0, 0);
    expect_near(b->velocity, 0, 0, 0);
    EXPECT_EQ(a->launcher, b);
    EXPECT_EQ(b->launcher, a);
    EXPECT_EQ(a->launcher_hold_ms, 1000);
    EXPECT_EQ(a->armor + b->armor, 2000); // no closing speed is left to do damage
    clear_region(0);

    head_on(craft, craft, a, b);
    a->action = ACTION_WALK_PAUSE;
    collide();
    expect_near(a->velocity, 15, 0, 0);
    expect_near(b->velocity, 15, 0, 0);
}

// A weapon that hit is examined again from the other side and deals its damage a second time.
TEST_F(Collisions, AWeaponHitIsCountedTwice)
{
    DynamicObject* target = body(craft, "Target", 10, {0, 0, 0}, {0, 0, 0});
    target->shield = 1000;
    DynamicObject* m = body(missile, "Missile", 2, {-30, 0, 0}, {-9, 0, 0});
    m->velocity = Vector3d(1050, 0, 0);
    m->target = target;
    collide();
    EXPECT_EQ(target->shield, 600);
    EXPECT_EQ(calls("kill_object").size(), 1u); // the second kill finds it dead already and does nothing
    EXPECT_FALSE(m->IsActive());
    expect_near(m->velocity, 0, 0, 0);
}

TEST_F(Collisions, PairTest)
{
    struct Case {
        const char* what;
        Vector3d a_from, a_to, b_from, b_to;
        int mode;
        bool same_target, mine_a, b_is_home, hit;
    };
    const Vector3d o;
    const Case cases[] = {
        {"at the distance", o, o, {20, 0, 0}, {20, 0, 0}, 1, false, false, false, true},
        {"beyond it", o, o, {20.5, 0, 0}, {20.5, 0, 0}, 1, false, false, false, false},
        {"apart on one axis", o, o, {0, 0, 21}, {0, 0, 21}, 1, false, false, false, false},
        {"mode 0 triples", o, o, {60, 0, 0}, {60, 0, 0}, 0, false, false, false, true},
        {"beyond mode 0", o, o, {60.5, 0, 0}, {60.5, 0, 0}, 0, false, false, false, false},
        {"one target quadruples", o, o, {0, 80, 0}, {0, 80, 0}, 1, true, false, false, true},
        {"beyond one target", o, o, {0, 80.5, 0}, {0, 80.5, 0}, 1, true, false, false, false},
        {"a mine adds 50 before the doubling", o, o, {120, 0, 0}, {120, 0, 0}, 2, false, true, false, true},
        {"beyond a mine", o, o, {120.5, 0, 0}, {120.5, 0, 0}, 2, false, true, false, false},
        {"a mine and its home", o, o, {21, 0, 0}, {21, 0, 0}, 1, false, true, true, false},
        {"paths crossing at one moment", {-100, 0, 0}, {100, 0, 0}, {0, -100, 0}, {0, 100, 0}, 1, false, false, false,
         true},
        {"one where the other was before", {-100, 0, 0}, {100, 0, 0}, {-300, 0, 0}, {-100, 0, 0}, 1, false, false,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* a = body(c.mine_a ? mine : craft, "A", 5, c.a_from, c.a_to);
        DynamicObject* b = body(craft, "B", 5, c.b_from, c.b_to);
        if (c.b_is_home) a->home = b;
        EXPECT_EQ(collision_test_pair(a, b, c.mode, c.same_target, false), c.hit);
        EXPECT_EQ(near_miss, c.hit);
        clear_region(0);
    }

    // The contact of a distance test lies where B stood at the closest approach; the normal points from A
    // toward it, in model axes.
    DynamicObject* a = body(craft, "A", 5, o, o);
    DynamicObject* b = body(craft, "B", 5, {0, 15, 0}, {0, 15, 0});
    ASSERT_TRUE(collision_test_pair(a, b, 1, false, false));
    expect_near(contact_point, 0, 15, 0);
    EXPECT_FLOAT_EQ(contact_normal.x, -1.0f);

    // The model test sweeps the smaller one's motion against the larger one's box: a pass inside the
    // distance but outside the box is no contact.
    DynamicObject* big = body(craft, "Big", 30, {0, 100, 0}, {0, 100, 0});
    DynamicObject* small = body(craft, "Small", 5, {-60, 140, 0}, {60, 140, 0});
    EXPECT_FALSE(collision_test_pair(small, big, 2, false, true));
    EXPECT_TRUE(near_miss);
    place(small, {-60, 125, 0}, {60, 125, 0});
    EXPECT_TRUE(collision_test_pair(small, big, 2, false, true));
    EXPECT_NEAR(contact_point.x, -30.0, 1e-3);
}

// Two craft with one target that pass close: the smaller moves its aim point away from the other, both
// when they are equal; a person never does.
TEST_F(Collisions, ANearMissSpreadsTheAimPoints)
{
    DynamicObject* t = body(craft, "Target", 10, {1000, 0, 0}, {1000, 0, 0});
    struct Case {
        const char* what;
        float radius_a, radius_b;
        int kind_a;
        Vector3d aim_a, aim_b;
    };
    const Case cases[] = {
        {"equal", 10, 10, craft, {0, -5, 0}, {0, 5, 0}},
        {"a smaller", 10, 20, craft, {0, -10, 0}, {0, 0, 0}},
        {"b smaller", 20, 10, craft, {0, 0, 0}, {0, 10, 0}},
        {"a person", 10, 10, person, {0, 0, 0}, {0, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* a = body(c.kind_a, "A", c.radius_a, {0, 0, 0}, {0, 0, 0});
        DynamicObject* b = body(craft, "B", c.radius_b, {0, 100, 0}, {0, 100, 0});
        a->target = b->target = t;
        collide();
        // Examined from both sides, each spread counts twice.
        expect_near(a->aim_point, c.aim_a.x * 2, c.aim_a.y * 2, c.aim_a.z * 2);
        expect_near(b->aim_point, c.aim_b.x * 2, c.aim_b.y * 2, c.aim_b.z * 2);
        EXPECT_FALSE(touched(a, b));
        a->life_state = b->life_state = LIFE_DEAD;
        sweep_dead_objects(&region(0), 0);
    }
}

// The widest distances a pair can act at, just inside and just outside: a mine's added room, a weapon's
// small-target room and the room of two craft after one target.
TEST_F(Collisions, PairsActUpToTheirWidestDistanceAndNoFurther)
{
    DynamicObject* t = body(craft, "Target", 10, {5000, 0, 0}, {5000, 0, 0});
    struct Case {
        const char* what;
        int kind_a;
        float radius_a, radius_b;
        double widest;
    };
    const Case cases[] = {
        {"a mine beside a craft", mine, 1, 1, 2 * (1 + 1 + 50)},
        {"a missile closing on a small target", missile, 1, 10, 2 * (1 + 10) * 3},
        {"two craft after one target", craft, 10, 10, 2 * (10 + 10) * 4},
    };
    for (const Case& c : cases)
        for (double gap : {c.widest - 1.0, c.widest + 1.0}) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << gap);
            DynamicObject* a = body(c.kind_a, "A", c.radius_a, {0, 0, 0}, {0, 0, 0});
            DynamicObject* b = body(craft, "B", c.radius_b, {0, gap, 0}, {0, gap, 0});
            if (c.kind_a == missile) {
                a->target = b;
                a->velocity = Vector3d(1000, 0, 0);
            } else if (c.kind_a == craft) {
                a->target = b->target = t;
            }
            collide();
            const bool acted = c.kind_a == craft ? a->aim_point.y != 0.0 : !a->IsActive();
            EXPECT_EQ(acted, gap < c.widest);
            a->life_state = b->life_state = LIFE_DEAD;
            sweep_dead_objects(&region(0), 0);
        }
}

// On a planet surface a ground craft looks ahead along its nose; only with "-A" does it steer round what
// it sees, and the look never makes a contact.
TEST_F(Collisions, ThePlanetLookAheadStartsAvoidanceOnlyWithTheSwitch)
{
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        debug_flag_A = static_cast<std::uint8_t>(flag);
        DynamicObject* a = body(ground_craft, "Rover", 10, {0, 0, 0}, {0, 0, 0}, 2);
        a->velocity = Vector3d(100, 0, 0);
        a->nav_mode = NAV_FOLLOW;
        DynamicObject* b = body(craft, "Rock", 10, {60, 0, 0}, {60, 0, 0}, 2);
        collide(2);
        EXPECT_EQ(a->nav_mode, flag ? NAV_AVOID_FOLLOW : NAV_FOLLOW);
        EXPECT_EQ(b->nav_mode, NAV_NONE);
        EXPECT_FALSE(touched(a, b));
        clear_region(2);
    }
}

TEST_F(Collisions, GunBeams)
{
    const int beam = add_definition(0, 0);
    object_definitions.table[static_cast<size_t>(beam)].damage = 500; // the rate's low half
    const int gunner = add_definition(22, 0);
    object_definitions.table[static_cast<size_t>(gunner)].gun_count = 1;
    object_definitions.table[static_cast<size_t>(gunner)].gun_points.resize(1);
    const int spared = add_definition(22, 0);
    object_definitions.names[static_cast<size_t>(spared)].name_flags = 0x2000000;

    frame_ms = 100;
    DynamicObject* shooter = body(gunner, "Shooter", 10, {0, 0, 0}, {0, 0, 0});
    shooter->gun_points = new GunPoint[1];
    GunPoint& gun = shooter->gun_points[0];
    gun.definition_index = static_cast<std::int16_t>(beam);
    gun.fire_ms = 100;
    gun.start = Vector3d(20, 0, 0);
    gun.end = Vector3d(2000, 0, 0);
    // The big one's surface comes first along the beam, the small one's centre lies nearer its start.
    DynamicObject* big = body(craft, "Big", 200, {300, 0, 0}, {300, 0, 0});
    DynamicObject* small = body(craft, "Small", 10, {250, 0, 0}, {250, 0, 0});
    DynamicObject* aside = body(spared, "Aside", 10, {0, 500, 0}, {0, 500, 0});
    for (DynamicObject* o : {big, small, aside}) {
        o->shield = 1000;
        give_model(o);
    }

    collide();
    EXPECT_EQ(small->shield, 1000 - 51); // 100 ms of 500 per second, plus 1
    EXPECT_EQ(big->shield, 1000);
    expect_near(gun.end, 240, 0, 0);
    EXPECT_EQ(gun.hold_ms, 50);
    // The hit flashes the small one's shield only.
    EXPECT_NE(small->shockwave, nullptr);
    EXPECT_EQ(big->shockwave, nullptr);
    EXPECT_EQ(collision_pairs_tested, 3); // every active object but the shooter
    EXPECT_EQ(collision_pairs_close, 2);  // the two on the beam's path

    // While the effect timer runs the damage goes on without an effect; an object whose class is spared
    // beam damage takes none.
    record_calls();
    gun.end = Vector3d(0, 2000, 0);
    gun.start = Vector3d(0, 20, 0);
    collide();
    EXPECT_EQ(aside->shield, 1000);
    expect_near(gun.end, 0, 490, 0);
    EXPECT_EQ(aside->shockwave, nullptr);

    // A gun that is not firing sweeps nothing.
    gun.fire_ms = 0;
    gun.end = Vector3d(2000, 0, 0);
    collision_counters_clear();
    collide();
    EXPECT_EQ(collision_pairs_tested, 0);
}

TEST_F(Collisions, ATurretBeamThatFindsItsOwnShipStops)
{
    const int round_kind = add_definition(0, 0);
    object_definitions.table[static_cast<size_t>(round_kind)].damage = 1000;
    const int ship_kind = add_definition(23, 0);
    ObjectDefinition& ship_def = object_definitions.table[static_cast<size_t>(ship_kind)];
    ship_def.turret_count = 1;
    ship_def.turret_points.resize(1);
    ship_def.gun_reload_ms = 250;
    DynamicObject* ship = body(ship_kind, "Ship", 100, {0, 0, 0}, {0, 0, 0});
    DynamicObject* foe = body(craft, "Foe", 10, {500, 0, 0}, {500, 0, 0});
    foe->shield = 1000;
    ship->turrets = new Turret[1];
    Turret& turret = ship->turrets[0];
    turret.round_definition = static_cast<std::int16_t>(round_kind);
    turret.target = foe;
    turret.beam_ms = 300;
    turret.beam_start = Vector3d(150, 0, 0);
    turret.beam_end = Vector3d(1000, 0, 0);
    collide();
    EXPECT_EQ(foe->shield, 1000 - 21); // 20 ms of 1000 per second, plus 1
    expect_near(turret.beam_end, 490, 0, 0);
    EXPECT_EQ(turret.hold_ms, 50);
    EXPECT_EQ(turret.beam_ms, 300);

    // Aimed back through its own hull, nearer than the foe.
    turret.beam_start = Vector3d(-150, 0, 0);
    turret.beam_end = Vector3d(1000, 0, 0);
    collide();
    EXPECT_EQ(turret.beam_ms, 0);
    EXPECT_EQ(turret.target, nullptr);
    EXPECT_EQ(turret.retarget_ms, 1250);
    EXPECT_EQ(foe->shield, 1000 - 21);
}

TEST_F(Collisions, AShotStrikesTheObjectItPasses)
{
    const int bolt = add_definition(0, 0);
    object_definitions.table[static_cast<size_t>(bolt)].damage = 50;
    frame_ms = 100;
    DynamicObject* ship = body(craft, "Ship", 10, {0, 0, 0}, {0, 0, 0});
    ship->shield = 1000;
    give_model(ship);
    MovingObject* s = round(bolt, 1, {-40, 0, 0}, {40, 0, 0});
    s->velocity = Vector3d(800, 0, 0);
    collide();
    // 100 ms of 50 per second plus 1, then the strike's 50.
    EXPECT_EQ(ship->shield, 944);
    EXPECT_EQ(s->lifetime_ms, -1);
    EXPECT_EQ(ship->launcher, s);
    EXPECT_NE(ship->shockwave, nullptr) << "its shield flashes";
    EXPECT_EQ(collision_pairs_tested, 1);
    EXPECT_EQ(collision_pairs_close, 1);
}

TEST_F(Collisions, WhatAShotPassesBy)
{
    const int bolt = add_definition(0, 0);
    object_definitions.table[static_cast<size_t>(bolt)].damage = 50;
    const int proof = add_definition(4, 0);
    struct Case {
        const char* what;
        int kind;
        std::function<void(DynamicObject*, MovingObject*)> set;
        bool struck;
    };
    const Case cases[] = {
        {"a craft", craft, [](DynamicObject*, MovingObject*) {}, true},
        {"its home", craft, [](DynamicObject* o, MovingObject* s) { s->home = o; }, false},
        {"a dead object", craft, [](DynamicObject* o, MovingObject*) { o->life_state = LIFE_DEAD; }, false},
        {"kind 4 and a ballistic shot", proof, [](DynamicObject*, MovingObject* s) { s->flags |= OBJECT_BALLISTIC; },
         false},
        {"kind 4 and a straight shot", proof, [](DynamicObject*, MovingObject*) {}, true},
        {"a missile", missile, [](DynamicObject*, MovingObject*) {}, false},
        {"a mine", mine, [](DynamicObject*, MovingObject*) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* o = body(c.kind, "Object", 10, {0, 0, 0}, {0, 0, 0});
        MovingObject* s = round(bolt, 1, {-40, 0, 0}, {40, 0, 0});
        c.set(o, s);
        collide();
        EXPECT_EQ(s->lifetime_ms == -1, c.struck);
        // A mine struck by a shot goes off.
        if (c.kind == mine) {
            EXPECT_FALSE(o->IsActive());
        }
        o->life_state = LIFE_DEAD;
        s->lifetime_ms = -1;
        sweep_dead_objects(&region(0), 0);
    }
}

// Shots of persons pass the hit effect (unless the debug level is above 2) and classes that persons'
// shots do not harm; a walker struck backs off; an asteroid-field particle strikes as an asteroid.
TEST_F(Collisions, ShotsOfPersonsWalkersAndDebrisParticles)
{
    const int bolt = add_definition(0, 0);
    object_definitions.table[static_cast<size_t>(bolt)].damage = 50;
    const int thrown = add_definition(0, 0, 0x4000);
    object_definitions.table[static_cast<size_t>(thrown)].damage = 50;
    const int tough = add_definition(22, 0);
    object_definitions.names[static_cast<size_t>(tough)].name_flags = 0x4000000;
    DynamicObject* marine = body(person, "Marine", 1, {0, 900, 0}, {0, 900, 0});

    struct Case {
        const char* what;
        int shot_kind, target_kind;
        bool by_person;
        int level;
        int shield_left;
        bool effect;
    };
    const Case cases[] = {
        {"a craft's shot", bolt, craft, false, 0, 1000 - 52, true},
        {"a person's shot", bolt, craft, true, 0, 1000 - 52, false},
        {"a person's shot, debug level 3", bolt, craft, true, 3, 1000 - 52, true},
        {"a person's shot at a tough class", bolt, tough, true, 0, 1000, false},
        {"a person's weapon at a tough class", thrown, tough, true, 0, 1000 - 52, false},
        {"a craft's shot at a tough class", bolt, tough, false, 0, 1000 - 52, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record_calls();
        debug_level = c.level;
        DynamicObject* o = body(c.target_kind, "Object", 10, {0, 0, 0}, {0, 0, 0});
        o->shield = 1000;
        give_model(o);
        MovingObject* s = round(c.shot_kind, 1, {-40, 0, 0}, {40, 0, 0});
        s->home = c.by_person ? marine : nullptr;
        collide();
        EXPECT_EQ(o->shield, c.shield_left);
        EXPECT_EQ(o->shockwave != nullptr, c.effect);
        o->life_state = LIFE_DEAD;
        s->lifetime_ms = -1;
        sweep_dead_objects(&region(0), 0);
    }
    debug_level = 0;

    record_calls();
    DynamicObject* walker = body(person, "Walker", 10, {0, 0, 0}, {0, 0, 0});
    walker->action = ACTION_WALK_AHEAD;
    round(bolt, 1, {-40, 0, 0}, {40, 0, 0});
    collide();
    // It backs off: walking backwards for 2.5 s.
    EXPECT_GE(walker->action, ACTION_WALK_REV_BACK);
    EXPECT_LE(walker->action, ACTION_WALK_REV_BACK + 2);
    EXPECT_EQ(walker->ai_think_ms, 2500);

    // A debris particle: the asteroid response and a fragment of its own; its strike is debris damage.
    record_calls();
    DynamicObject* ship = body(craft, "Ship", 10, {0, 300, 0}, {0, 300, 0});
    ship->armor = 1000;
    MovingObject* rock = round(bolt, 2, {-40, 300, 0}, {40, 300, 0});
    rock->flags |= DEBRIS_PARTICLE;
    rock->velocity = Vector3d(800, 0, 0);
    rock->lifetime_ms = 5000;
    collide();
    EXPECT_EQ(fragments_of(rock), 1);
    EXPECT_EQ(ship->launcher, rock);
    EXPECT_EQ(rock->lifetime_ms, -1); // the fragment takes its place
    expect_near(rock->velocity, 800, 0, 0); // an asteroid keeps its motion
    EXPECT_LT(ship->armor, 1000);
}

// Shots against the particles of asteroid fields: a particle that is struck becomes an object of its own.
TEST_F(Collisions, ShotsAgainstDebrisParticles)
{
    const int bolt = add_definition(0, 0);
    object_definitions.table[static_cast<size_t>(bolt)].damage = 50;
    const int rock_kind = add_definition(0, 0);
    struct Case {
        const char* what;
        std::function<void(MovingObject*, MovingObject*)> set;
        bool fragment;
    };
    const Case cases[] = {
        {"a shot through a particle", [](MovingObject*, MovingObject*) {}, true},
        {"a harmless shot", [](MovingObject* s, MovingObject*) { s->damage = 0; }, false},
        {"a shot the particle fired", [](MovingObject* s, MovingObject* d) { s->home = d; }, false},
        {"a particle that ended", [](MovingObject*, MovingObject* d) { d->lifetime_ms = -1; }, false},
        {"a shot that misses", [](MovingObject* s, MovingObject*) { place(s, {-40, 50, 0}, {40, 50, 0}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record_calls();
        MovingObject* d = round(rock_kind, 5, {0, 0, 0}, {0, 0, 0});
        d->flags |= DEBRIS_PARTICLE;
        d->lifetime_ms = 5000;
        MovingObject* s = round(bolt, 1, {-40, 0, 0}, {40, 0, 0});
        c.set(s, d);
        collide();
        EXPECT_EQ(fragments_of(d), c.fragment ? 1 : 0);
        for (MovingObject* m : {d, s}) m->lifetime_ms = -1;
        for (DynamicObject* o = region(0).objects; o; o = next_dynamic(o)) o->lifetime_ms = -1;
        sweep_dead_objects(&region(0), 0);
    }
}

// A person that lands on a platform standing after it in the list is relinked behind the platform during
// the pass: the walk neither loops nor passes an object by nor takes one twice (each fires its beam once).
TEST_F(Collisions, ALandingDuringThePassRelinksTheLander)
{
    const int beam = add_definition(0, 0);
    object_definitions.table[static_cast<size_t>(beam)].damage = 1000;
    const int gunner = add_definition(22, 0);
    const int armed_person = add_definition(5, 0);
    for (int kind : {gunner, armed_person}) {
        object_definitions.table[static_cast<size_t>(kind)].gun_count = 1;
        object_definitions.table[static_cast<size_t>(kind)].gun_points.resize(1);
    }
    const auto arm = [&](DynamicObject* o, const Vector3d& start, const Vector3d& end) {
        o->gun_points = new GunPoint[1];
        o->gun_points[0] = GunPoint{static_cast<std::int16_t>(beam), 20, start, end, 0, 0};
    };
    DynamicObject* lander = body(armed_person, "Lander", 1, {0, 0, 8}, {0, 0, 5.5});
    lander->velocity = Vector3d(0, 0, -125);
    arm(lander, {0, 20, 5.5}, {0, 2000, 5.5});
    DynamicObject* gunship = body(gunner, "Gunship", 10, {100, 500, 0}, {100, 500, 0});
    arm(gunship, {100, 500, 0}, {-400, 2000, 0});
    DynamicObject* deck = spawn(platform, "Deck");
    deck->radius = 50;
    deck->group = box(50, 50, 5);
    place(deck, {0, 0, 0}, {0, 0, 0});
    DynamicObject* victim = body(craft, "Victim", 10, {0, 800, 0}, {0, 800, 0});
    victim->shield = 1000;

    collide();
    EXPECT_EQ(lander->attached_to, deck);
    EXPECT_EQ(lander->on_ground, 1);
    std::vector<DynamicObject*> order;
    for (DynamicObject* o = region(0).objects; o; o = next_dynamic(o)) order.push_back(o);
    EXPECT_EQ(order, (std::vector<DynamicObject*>{gunship, deck, lander, victim}));
    EXPECT_EQ(victim->shield, 1000 - 2 * 21); // 20 ms of 1000 per second plus 1, from each beam
    detach_from_surface(lander);
}

// The switch of the diagnostic menu leaves the region's update without the pass.
TEST_F(Collisions, TheSwitchTurnsThePassOff)
{
    for (int off : {1, 0}) {
        SCOPED_TRACE(off);
        collision_detect_off = static_cast<std::uint8_t>(off);
        DynamicObject* a = body(craft, "A", 10, {-12, 0, 0}, {-12, 0, 0});
        DynamicObject* b = body(craft, "B", 10, {12, 0, 0}, {12, 0, 0});
        a->velocity = Vector3d(400, 0, 0);
        b->velocity = Vector3d(-400, 0, 0);
        update_region_objects(20, &region(0), 1);
        EXPECT_EQ(touched(a, b), off == 0);
        clear_region(0);
    }
}

// The grid of the pair and shot searches changes nothing: over a few hundred random layouts (sides
// sharing a coordinate, small and huge objects, objects far out, at infinity or not at a place at all,
// weapons after targets, mines, platforms, shots, objects added and killed while the pass runs) the pass
// with the grid visits the same pairs in the same order as the walk over every object and leaves the
// same world.
namespace {

std::vector<std::string> pairs_seen;
std::vector<DynamicObject*>* objects_made = nullptr;
std::function<void(DynamicObject*, DynamicObject*)> on_pair;

std::string index_of(const void* o)
{
    if (!o) return "-";
    const auto at = std::find(objects_made->begin(), objects_made->end(), o);
    return at == objects_made->end() ? "?" : std::to_string(at - objects_made->begin());
}

void see_pair(DynamicObject* a, DynamicObject* b)
{
    pairs_seen.push_back(index_of(a) + ":" + index_of(b));
    if (on_pair) on_pair(a, b);
}

} // namespace

TEST_F(Collisions, TheGridAndTheMendedTableFindThePairsOfTheWholeWalk)
{
    const int round_kind = add_definition(0, 0);
    object_definitions.table[static_cast<size_t>(round_kind)].damage = 50;
    const int kinds[] = {craft, craft, craft, missile, mine, platform, person};
    std::vector<DynamicObject*> made;
    objects_made = &made;
    collision_pair_observer = see_pair;
    struct Restore {
        ~Restore()
        {
            collision_pair_observer = nullptr;
            collision_grid_enabled = true;
            collision_table_mending = true;
            collision_pair_reject = true;
            objects_made = nullptr;
            on_pair = nullptr;
        }
    } restore;

    // One run of the pass over the layout of `seed`; what it left, as text.
    // `joins`: an object joins and another dies while the pass runs.
    auto run = [&](unsigned seed, bool with_grid, bool mending, bool reject = true, bool joins = true) {
        std::mt19937 random(seed);
        auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
        auto chance = [&](double p) { return uniform(0.0, 1.0) < p; };
        reset_globals();
        game_srand(seed);
        made.clear();
        pairs_seen.clear();
        collision_grid_enabled = with_grid;
        collision_table_mending = mending;
        collision_pair_reject = reject;

        const double spread = std::array<double, 4>{40.0, 300.0, 3000.0, 30000.0}[random() % 4];
        const bool sides_share_x = chance(0.4);
        const int count = 2 + static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i) {
            const int kind = kinds[random() % std::size(kinds)];
            float radius = static_cast<float>(uniform(0.5, 20.0));
            if (chance(0.05)) radius = static_cast<float>(uniform(250.0, 3000.0));
            Vector3d from(uniform(-spread, spread), uniform(-spread, spread), uniform(-spread, spread));
            if (sides_share_x) from.x = i % 2 ? spread / 4 : -spread / 4;
            if (chance(0.03)) from.y = 1e13;
            if (chance(0.02)) from.z = std::numeric_limits<double>::infinity();
            if (chance(0.02)) from.x = std::numeric_limits<double>::quiet_NaN();
            const Vector3d step(uniform(-30, 30), uniform(-30, 30), uniform(-30, 30));
            DynamicObject* o = body(kind, "O", radius, from, from.Plus(step));
            o->velocity = step.Times(50.0f);
            if (chance(0.1)) o->velocity = Vector3d(0, 0, 0);
            made.push_back(o);
        }
        for (DynamicObject* o : made) {
            if (chance(0.3)) o->target = made[random() % made.size()];
            if (chance(0.1)) o->home = made[random() % made.size()];
        }
        const int shots = static_cast<int>(random() % 6);
        for (int i = 0; i < shots; ++i) {
            const Vector3d from(uniform(-spread, spread), uniform(-spread, spread), uniform(-spread, spread));
            round(round_kind, 1.0f, from, from.Plus(Vector3d(uniform(-60, 60), uniform(-60, 60), uniform(-60, 60))));
        }
        // While the pass runs an object joins the region and another is killed, at pairs fixed by the seed.
        const std::size_t join_at = random() % 8, kill_at = random() % 8;
        const Vector3d join_point(uniform(-spread, spread), 0, 0);
        on_pair = [&](DynamicObject* a, DynamicObject*) {
            if (!joins) return;
            if (pairs_seen.size() == join_at + 1) made.push_back(body(craft, "Late", 10, join_point, join_point));
            if (pairs_seen.size() == kill_at + 1) a->life_state = LIFE_DEAD;
        };

        collide();
        on_pair = nullptr;

        std::string out;
        for (const std::string& p : pairs_seen) out += p + " ";
        out += "\n";
        char line[400];
        for (DynamicObject* o = region(0).objects; o; o = next_dynamic(o)) {
            std::snprintf(line, sizeof line, "%s at %.9g %.9g %.9g moving %.9g %.9g %.9g life %d armor %d shield %d "
                          "flags %d aim %.6g %.6g %.6g by %s on %s\n",
                          index_of(o).c_str(), o->position.x, o->position.y, o->position.z, o->velocity.x,
                          o->velocity.y, o->velocity.z, o->life_state, o->armor, o->shield, o->state_flags,
                          o->aim_point.x, o->aim_point.y, o->aim_point.z, index_of(o->launcher).c_str(),
                          index_of(o->attached_to).c_str());
            out += line;
        }
        std::snprintf(line, sizeof line, "near %d contact %.9g %.9g %.9g tested %d close %d\n", near_miss ? 1 : 0,
                      contact_point.x, contact_point.y, contact_point.z, collision_pairs_tested, collision_pairs_close);
        out += line;
        for (DynamicObject* o : made) detach_from_surface(o);
        clear_region(0);
        return out;
    };

    int layouts_with_contacts = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        // The reference walks every object and builds the table again after every contact.
        const std::string walked = run(seed, false, false);
        ASSERT_EQ(run(seed, false, true), walked);
        ASSERT_EQ(run(seed, true, true), walked);
        // The cheap reject turns away only pairs the pair test would: without it every pair is tested,
        // and the world ends the same (near_miss keeps the last pair's answer, so it is left out).
        const auto world_of = [](std::string out) {
            out.erase(0, out.find('\n') + 1);
            return out.erase(out.find("near "), 7);
        };
        ASSERT_EQ(world_of(run(seed, false, false, false, false)), world_of(run(seed, true, true, true, false)));
        bool contact = false;
        for (std::size_t at = walked.find(" by "); at != std::string::npos; at = walked.find(" by ", at + 1))
            contact = contact || walked[at + 4] != '-';
        layouts_with_contacts += contact ? 1 : 0;
    }
    // The layouts are close enough for contacts in a good share of them.
    EXPECT_GT(layouts_with_contacts, 50);
}
