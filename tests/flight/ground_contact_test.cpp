// The ground under craft and persons on planets: touch-down and splash-down, the loaded map's offset,
// gravity and lift, lift-off, lying flat, and a person's landing, water, slopes and thin air.
#include "flight/ground_contact.h"
#include "flight/person_movement.h"

#include "flight/flight_fixture.h"
#include "hud/view_state.h"
#include "support/fp_gear_fixture.h"
#include "terrain/terrain_height.h"

#include <cmath>

namespace {

constexpr int ARMOR = 1000000; // so large that a hit takes exactly its amount off the armour

struct Ground : FlightFixture {
    float saved_ramp = ramp_factor;
    Ground()
    {
        test_ground = TestGround();
        test_ground.shape = TestGround::flat;
        ramp_factor = 1.0f;
    }
    ~Ground() override
    {
        test_ground = TestGround();
        ramp_factor = saved_ramp;
    }

    // A craft over the planet at `at`, its armour full; the movement step's work position is its own.
    DynamicObject* Craft(ObjectDefinition* def, Vector3d at, Vector3d velocity = Vector3d())
    {
        DynamicObject* o = Make(def, at, &planet);
        o->armor = o->armor_max = ARMOR;
        o->structure_rating = o->systems_rating = o->weapons_rating = 100;
        o->velocity = velocity;
        o->thrust = static_cast<float>(velocity.Length());
        return o;
    }
    // How often a sound was played.
    int Played(const char* wav) const
    {
        int n = 0;
        for (const LoggedCall& c : logged_calls()) n += c.name == "sound_play" && c.text == wav;
        return n;
    }
    // A fleet record over the planet, as Craft does it.
    ShipRecord* Record(int slot, ObjectDefinition* def, Vector3d at, Vector3d velocity = Vector3d())
    {
        ShipRecord* r = &fleet_records[slot];
        r->definition = def;
        r->region = &planet;
        r->position = r->previous_position = r->frame_start_position = at;
        r->orientation = Transform();
        r->orientation.translation = at;
        r->radius = 10.0f;
        r->life_state = LIFE_ACTIVE;
        r->fleet_slot = static_cast<std::int16_t>(slot);
        r->armor = r->armor_max = ARMOR;
        r->velocity = velocity;
        r->engines_running = 1;
        own_position = at;
        return r;
    }
};

Vector3d Descent(double vz, double speed)
{
    return Vector3d(std::sqrt(speed * speed - vz * vz), 0, vz);
}

TEST_F(Ground, TouchDownDamageAndBounce)
{
    ObjectDefinition bouncy = fighter;
    bouncy.bounce = 0.5f;
    struct Case {
        const char* what;
        ObjectDefinition* def;
        double vz, speed;
        int damage;
        double vz_after;
    } cases[] = {
        {"both below their floors", &fighter, -40, 90, 0, 0},
        {"(60 + 120) / 4", &fighter, -60, 120, 45, 0},
        {"capped", &fighter, -5000, 9000, 1000, 0},
        {"a bounce reverses and halves the fall, unhurt", &bouncy, -60, 120, 0, 30},
    };
    for (const Case& c : cases) {
        DynamicObject* o = Craft(c.def, Vector3d(0, 0, 5), Descent(c.vz, c.speed));
        own_position.z = -1.0; // the frame's move took it below the ground
        ground_contact(o, 20);
        EXPECT_EQ(ARMOR - o->armor, c.damage) << c.what;
        EXPECT_EQ(o->on_ground, 1) << c.what;
        EXPECT_NEAR(o->velocity.z, c.vz_after, 1e-9) << c.what;
        EXPECT_EQ(o->position.z, 0.0) << c.what; // set on the ground
    }
}

TEST_F(Ground, SplashDown)
{
    test_ground.height = -10.0f;
    RecordGuard fighter_slot(1), shuttle_slot(17), slot66(66);
    ObjectDefinition ship = fighter;
    ship.flags |= 0x80000; // floats

    // The player's fighter: its console stops, it fills and sinks, and the player hears the big splash.
    ShipRecord* f = Record(1, &fighter, Vector3d(0, 0, 5), Vector3d(0, 0, -20));
    f->is_fighter = 1;
    f->engines_running = 1;
    player_object = f;
    own_position.z = -1.0;
    ground_contact(f, 20);
    EXPECT_EQ(f->nav_mode, NAV_FLOATING);
    EXPECT_EQ(f->on_ground, 0);
    EXPECT_EQ(f->sink_timer_ms, 120000);
    EXPECT_EQ(f->disabled_state & 1, 1);
    EXPECT_EQ(f->engines_running, 0); // the console stops
    EXPECT_EQ(Played("WATER_SPLASH_BIG.WAV"), 1);

    // A shuttle that is not the player's: the same, silently; an object that floats only floats.
    logged_calls().clear();
    player_object = nullptr;
    ShipRecord* s = Record(17, &fighter, Vector3d(0, 0, 5), Vector3d(0, 0, -20));
    s->is_shuttle = 1;
    s->engines_running = 1;
    own_position.z = -1.0;
    ground_contact(s, 20);
    EXPECT_EQ(s->sink_timer_ms, 120000);
    EXPECT_EQ(s->engines_running, 0);
    EXPECT_EQ(Played("WATER_SPLASH_BIG.WAV"), 0);

    logged_calls().clear();
    DynamicObject* boat = Craft(&ship, Vector3d(0, 0, 5), Vector3d(0, 0, -20));
    own_position.z = -1.0;
    ground_contact(boat, 20);
    EXPECT_EQ(boat->nav_mode, NAV_FLOATING);
    EXPECT_EQ(boat->sink_timer_ms, 0);
    EXPECT_EQ(boat->disabled_state & 1, 0);
}

TEST_F(Ground, LandingEndsAndDisabledCraftDie)
{
    DynamicObject* lander = Craft(&fighter, Vector3d(0, 0, 5), Vector3d(0, 0, -5));
    lander->action = ACTION_LAND;
    lander->landing_reach_id = 7;
    own_position.z = -1.0;
    ground_contact(lander, 20);
    EXPECT_EQ(lander->action, ACTION_LANDING_OPS);
    EXPECT_TRUE(Calls("kill_object").empty());

    DynamicObject* wreck = Craft(&fighter, Vector3d(0, 0, 5), Vector3d(0, 0, -5));
    wreck->disabled = 1;
    own_position.z = -1.0;
    ground_contact(wreck, 20);
    EXPECT_EQ(Calls("kill_object"), std::vector<std::string>{"o1 - 0 Self-Destruct"});
}

TEST_F(Ground, TheLoadedMapsOffset)
{
    // Coming onto the map raises the object by the ground height there, never by a negative one; leaving
    // it lowers the object by as much.
    for (float ground : {12.0f, -5.0f}) {
        test_ground = TestGround();
        test_ground.shape = TestGround::flat;
        test_ground.height = ground;
        DynamicObject* o = Craft(&fighter, Vector3d(0, 0, 100), Vector3d(300, 0, 0));
        o->action = ACTION_HALT; // no fall
        ground_contact(o, 20);
        const double raised = ground > 0.0f ? ground : 0.0f;
        EXPECT_NEAR(own_position.z, 100.0 + raised, 1e-9) << ground;
        EXPECT_EQ(o->map_flags & 1, 1);

        test_ground.off_map = true;
        test_ground.off_map_from = -1.0;
        test_ground.off_map_to = 1.0;
        ground_contact(o, 20);
        EXPECT_NEAR(own_position.z, 100.0, 1e-9) << ground;
        EXPECT_EQ(o->map_flags & 1, 0);
        EXPECT_EQ(o->map_height_offset, 0.0f);
    }

    // Off the map nothing touches down, however low.
    DynamicObject* low = Craft(&fighter, Vector3d(0, 0, 5), Vector3d(0, 0, -20));
    own_position.z = -50.0;
    ground_contact(low, 20);
    EXPECT_EQ(low->on_ground, 0);
    EXPECT_EQ(low->nav_mode, NAV_FOLLOW);
}

TEST_F(Ground, GravityAndLift)
{
    ObjectDefinition vehicle = fighter;
    vehicle.flags = 0xa0; // neither flies nor leaves the ground
    // A slow craft carries part of its weight: 20 x -1.2192 x (85000 - 10000) / 85000.
    const double slow_fall = 20 * -1.2192 * 75000.0 / 85000.0;
    struct Case {
        const char* what;
        double forward;
        float ramp;
        std::int8_t action;
        std::uint8_t engines;
        double vz;
    } cases[] = {
        {"slow: falls", 10, 1.0f, ACTION_PURSUE, 100, slow_fall},
        {"right after a world start: no gravity", 10, 0.0f, ACTION_PURSUE, 100, 0},
        {"lift carries the weight", 100, 1.0f, ACTION_PURSUE, 100, 0},
        {"halted: hangs", 10, 1.0f, ACTION_HALT, 100, 0},
        {"halted with weak engines: falls", 10, 1.0f, ACTION_HALT, 20, 20 * -1.2192 * (85000.0 - 2000) / 85000.0},
        {"leaving the planet: hangs", 10, 1.0f, ACTION_LEAVE_PLANET, 100, 0},
    };
    for (const Case& c : cases) {
        ramp_factor = c.ramp;
        DynamicObject* o = Craft(&fighter, Vector3d(0, 0, 500), Vector3d(c.forward, 0, 0));
        o->action = c.action;
        o->engine_rating = c.engines;
        ground_contact(o, 20);
        EXPECT_NEAR(o->velocity.z, c.vz, 1e-4) << c.what;
    }

    // What does not fly is held on the ground every frame.
    DynamicObject* g = Craft(&vehicle, Vector3d(0, 0, 50), Vector3d(10, 0, 0));
    ground_contact(g, 20);
    EXPECT_EQ(g->on_ground, 1);
    EXPECT_EQ(g->position.z, 0.0);

    // A landed flier faster than its least speed lifts off; a slower one without thrust stops.
    DynamicObject* fast = Craft(&fighter, Vector3d(), Vector3d(400, 0, 0));
    fast->on_ground = 1;
    ground_contact(fast, 20);
    EXPECT_EQ(fast->on_ground, 0);
    DynamicObject* parked = Craft(&fighter, Vector3d(), Vector3d(0.01, 0, 0));
    parked->on_ground = 1;
    ground_contact(parked, 20);
    EXPECT_EQ(parked->on_ground, 1);
    ExpectNear(parked->velocity, Vector3d(), 0);
}

TEST_F(Ground, ALandedCraftLiesOnThePlaneOfItsThreeLowestCorners)
{
    test_ground.shape = TestGround::slope;
    test_ground.rise = 0.2f;
    const Vector3d normal = Vector3d(-0.2, 0, 1).Normalized();
    DynamicObject* o = Craft(&fighter, Vector3d());
    o->on_ground = 1;
    o->bounds_state = 2; // the model box is known
    o->bounds_a = Vector3d(-5, -4, -1);
    o->bounds_b = Vector3d(5, 4, 1);
    for (int i = 0; i < 300; ++i) ground_contact(o, 20);
    ExpectNear(Column(o, 2), normal, 0.01);

    // Box corners that make no plane (a box without extent) turn nothing: the craft stays as it lies.
    DynamicObject* flat = Craft(&fighter, Vector3d());
    flat->on_ground = 1;
    flat->bounds_state = 2;
    flat->bounds_a = flat->bounds_b = Vector3d(0, 0, -1);
    ground_contact(flat, 20);
    ExpectNear(Column(flat, 2), Vector3d(0, 0, 1), 0);
}

// ------------------------------------------------------------------------------------------------------
// Persons.

struct Walking : Ground {
    ObjectDefinition person;
    FpTestGear gear;
    Walking()
    {
        person.kind = 5;
        person.flags = 0x20;
    }
    DynamicObject* Person(Vector3d at, Vector3d velocity = Vector3d())
    {
        DynamicObject* p = Craft(&person, at, velocity);
        p->fp_character = gear.get();
        return p;
    }
};

TEST_F(Walking, LandingsOnGroundAndWater)
{
    struct Case {
        double vz, speed;
        int damage;
    } cases[] = {{-9, 9, 0}, {-20, 20, 10}};
    for (const Case& c : cases) {
        DynamicObject* p = Person(Vector3d(0, 0, 1), Descent(c.vz, c.speed));
        own_position.z = -0.5;
        person_ground_contact(p, 0.02f);
        EXPECT_EQ(ARMOR - p->armor, c.damage) << c.vz;
        EXPECT_EQ(p->on_ground, 1);
        EXPECT_EQ(p->velocity.z, 0.0);
    }

    // Into water: the commander on foot floats and hears the small splash.
    RecordGuard slot66(66);
    test_ground.height = -10.0f;
    DynamicObject* commander = Person(Vector3d(0, 0, 1), Vector3d(0, 0, -3));
    commander->fleet_slot = 66;
    own_position.z = -0.5;
    person_ground_contact(commander, 0.02f);
    EXPECT_EQ(commander->nav_mode, NAV_FLOATING);
    EXPECT_EQ(commander->on_ground, 0);
    EXPECT_EQ(Played("WATER_SPLASH_SMALL.WAV"), 1);
}

TEST_F(Walking, DeepWaterUnderAStandingPerson)
{
    for (float ground : {-3.0f, -2.0f}) {
        test_ground.height = ground;
        DynamicObject* p = Person(Vector3d(0, 0, ground));
        p->on_ground = 1;
        p->map_flags = 1;
        person_ground_contact(p, 0.02f);
        EXPECT_EQ(p->nav_mode, ground < -2.2f ? NAV_FLOATING : NAV_FOLLOW) << ground;
        EXPECT_EQ(p->on_ground, ground < -2.2f ? 0 : 1) << ground;
    }
}

TEST_F(Walking, SteepGroundLaysAPersonDown)
{
    struct Case {
        const char* what;
        double tilt; // radians of the up axis from the vertical
        int weapon;
        int posture;
    } cases[] = {
        {"gentle", 0.5, -1, 0},
        {"steep: prone", 0.7, -1, 2},
        {"steep with a heavy weapon: crouched", 0.7, 19, 1},
    };
    for (const Case& c : cases) {
        gear.reset();
        gear.hold(c.weapon);
        DynamicObject* p = Person(Vector3d());
        p->on_ground = 1;
        p->map_flags = 1;
        p->orientation.RotateX(static_cast<std::uint32_t>(c.tilt / (2 * M_PI) * 4294967296.0));
        person_ground_contact(p, 0.02f);
        EXPECT_EQ(gear->posture, c.posture) << c.what;
    }
}

TEST_F(Walking, CeilingAndThinAir)
{
    // Air is used in proportion to the height above 500 feet up to 0.95 of the ceiling; a ceiling so low
    // that 0.95 of it is not above 500 feet has no thin air (it used to divide by zero or less).
    struct Case {
        float ceiling;
        double height;
        int air_used; // at the rate of the height, in a 20 ms frame
    } cases[] = {
        {1000.0f, 551.0, 9}, // 49 percent
        {1000.0f, 100.0, 0},
        {160.42f, 150.0, 0},
        {160.0f, 150.0, 0},
    };
    for (const Case& c : cases) {
        objects.clear();
        logged_calls().clear();
        person.ceiling = c.ceiling;
        DynamicObject* p = Person(Vector3d(0, 0, c.height));
        p->map_flags = 1;
        p->oxygen_ms = 1000;
        person_ground_contact(p, 0.02f);
        EXPECT_EQ(p->oxygen_ms, 1000 - c.air_used) << c.ceiling;
        EXPECT_TRUE(std::isfinite(p->velocity.z));
    }
}

} // namespace

namespace {

TEST_F(Walking, MovingAPerson)
{
    // A person in the water is the swimming step's.
    DynamicObject* swimmer = Person(Vector3d(0, 0, -1));
    swimmer->nav_mode = NAV_FLOATING;
    move_person(swimmer, 20);
    EXPECT_EQ(swimmer->nav_mode, NAV_FOLLOW) << "the swimming step: in the shallows the person stands";
    EXPECT_EQ(swimmer->on_ground, 1);

    // Climbing out on the flight pack: the person stands again and walks.
    gear->posture = 4;
    DynamicObject* flier = Person(Vector3d(0, 0, 5), Vector3d(0, 0, 2));
    flier->nav_mode = NAV_FLOATING;
    flier->jetpack_mode = 1;
    move_person(flier, 20);
    EXPECT_EQ(gear->posture, 0);
    EXPECT_EQ(flier->nav_mode, NAV_FOLLOW);
    EXPECT_EQ(flier->on_ground, 0) << "not the swimming step's";

    // In space without a floor the thrust walks it along its nose; a person whose posture before was
    // neither standing nor flying stops its gait.
    gear.reset();
    gear->previous_posture = 2;
    gear->gait = 1;
    logged_calls().clear();
    DynamicObject* walker = Person(Vector3d());
    walker->region = &space;
    walker->on_ground = 1;
    walker->thrust = 5.0f;
    move_person(walker, 20);
    ExpectNear(walker->velocity, Vector3d(5, 0, 0), 1e-6);
    ExpectNear(own_position, Vector3d(0.1, 0, 0), 1e-6);
    EXPECT_EQ(walker->on_ground, 0);
    EXPECT_EQ(gear->gait, 0);
}

} // namespace
