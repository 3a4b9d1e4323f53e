/*
 * Exercises launch_object, the one call through which the tests put rounds, missiles, craft, pods,
 * probes, cargo and persons into a region. The base fixture builds a gunship whose class lists
 * name its rounds, and derived fixtures add a turret battery, a carrier with tubes and exits, or a
 * soldier with a weapon in hand. A test makes a launcher, fires, and reads back the new object's
 * place, course and life, together with the launcher's reload, the region's lists, the log and the
 * recorded sounds. Refused launches are checked by comparing a snapshot from before the call with
 * one from after it. Where chance plays a part, the test seeds the generator, launches, seeds it
 * again and repeats the draws in the same order.
 */
#include "combat_fixture.h"
#include "object_fixture.h"

#include "core/game_random.h"
#include "crew/crew_messages.h"
#include "dynamics/launch.h"
#include "onfoot/fp_character.h"
#include "dynamics/object_init.h"
#include "dynamics/object_release.h"
#include "hud/contact_list.h"
#include "dynamics/timed_node.h"
#include "support/said_messages.h"
#include "models/model_node.h"
#include "world/group.h"
#include "world/world_random.h"

#include <algorithm>
#include <cmath>

namespace {

// In milliseconds, added to the launcher's gun_ready_ms by a gun shot. Several tests fire again
// while that time is still running and expect a round, so launch_object counts the reload but does
// not hold fire for it.
constexpr int GUNSHIP_RELOAD = 400;
// Sets a round's life: at the round's top speed of 1000 the range lasts 2000 x 1000 / 1000 = 2000
// ms.
constexpr int GUNSHIP_RANGE = 2000;

// Derived fixtures call this SetUp first, because their own class lists and launchers use the
// round and gunship indexes made here.
class Launch : public CombatTest {
  protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        // A frame length above zero makes the frame allowance visible: a gun shot from outside the
        // fleet costs 400 + 2 x 20 = 440 ms, one from a fleet craft 400.
        frame_ms = 20;
        round = add_definition(0, 0, 0x4000, "ROUND.3D", 1000);
        def(round).damage = 120;
        // Set apart from the round by the extra 0x20000 bit. Its lifetime_ms is not the life of a
        // shot: it ends up in the fire_ms of the gun point that fired.
        beam = add_definition(0, 0, 0x4000 | 0x20000, "BEAM.3D", 1000);
        def(beam).lifetime_ms = 700;

        gunship = add_definition(23, 0, 0, "GUNSHIP.3D");
        def(gunship).cockpit_position = Vector3d(0, 0, 2);
        def(gunship).weapon_range = GUNSHIP_RANGE;
        def(gunship).gun_reload_ms = GUNSHIP_RELOAD;
        // Gun and round lists run in parallel, so gun 0 fires the round and gun 1 the beam. A pair
        // holds the muzzle and a second point further along the barrel.
        guns(gunship, {{Vector3d(5, 3, 0), Vector3d(6, 3, 0)}, {Vector3d(5, -3, 0), Vector3d(6, -3, 0)}},
             {round, beam});
        open_log();
    }
    void TearDown() override
    {
        CombatTest::TearDown();
        frame_ms = 0;
    }

    static ObjectDefinition& def(int index) { return object_definitions.table[static_cast<size_t>(index)]; }
    static ClassEntry* class_of(int index) { return class_for_object_def(index); }
    static void name_definition(int index, const char* name)
    {
        object_definitions.names[static_cast<size_t>(index)].display_name = name;
    }

    // A list(class ...) of the definitions' classes.
    static ClassValue* classes(std::initializer_list<int> definitions)
    {
        ClassValue* list = list_of({});
        for (int d : definitions) list->items.emplace_back(class_value(class_of(d)));
        // The list keeps its length apart from the items, so it is set once they are all appended.
        list->count = static_cast<int>(list->items.size());
        return list;
    }

    // Gun points with their rounds (class variable 1).
    static void guns(int definition, std::vector<TagPointPair> points, std::initializer_list<int> rounds)
    {
        // Read before the move in the next line, after which the parameter can no longer be relied
        // on to hold the points.
        def(definition).gun_count = static_cast<std::int16_t>(points.size());
        def(definition).gun_points = std::move(points);
        ObjectWorld::set_variable(class_of(definition), 1, classes(rounds));
    }

    // An object of a definition made as the game makes it, placed and linked into a region.
    DynamicObject* make(int definition, const char* name, const Vector3d& at = Vector3d(), int region_index = 0)
    {
        auto* o = new DynamicObject;
        init_dynamic(o, &region(region_index), definition, nullptr, false);
        set_name(o, name);
        set_object_position(o, at);
        // Starts the reload at zero whatever the initialisation left there, so that the tests can
        // expect exact sums such as 3 x 440.
        o->gun_ready_ms = 0;
        // With no neighbour given the object goes behind those made earlier. Tests of the list
        // order rely on this: an object made after the target stands behind it until a launch puts
        // something between them.
        region_add_object(&region(region_index), o, nullptr);
        return o;
    }
    // A fleet record made as the game makes it.
    ShipRecord& make_fleet(int slot, int definition, const char* name, int region_index = 0)
    {
        // This is a standing record of the fleet, not a new object. A test that uses a slot twice
        // must unlink and release the record in between, as the gun sound test does.
        ShipRecord& r = fleet(slot);
        r.fleet_slot = static_cast<std::int16_t>(slot);
        init_dynamic(&r, &region(region_index), definition, nullptr, true);
        r.slot_state = SLOT_IN_USE;
        r.gun_ready_ms = 0;
        set_name(&r, name);
        region_add_object(&region(region_index), &r, nullptr);
        return r;
    }

    // The newest shot of a region (shots of a new definition go to the end of the list).
    static MovingObject* find_shot(Region& r, int definition)
    {
        MovingObject* found = nullptr;
        for (WorldObject* s = r.shots; s; s = s->next)
            if (s->definition_index == definition) found = static_cast<MovingObject*>(s);
        return found;
    }
    // Column 0 of the rotation is the nose. In object axes x points ahead, y to the left and z up,
    // so a gun at y = -3 sits on the right.
    static Vector3d forward(const WorldObject* o) { return matrix_column(o->orientation.rotation, 0); }
    static int object_count(Region& r)
    {
        int n = 0;
        for (DynamicObject* o = r.objects; o; o = next_dynamic(o)) ++n;
        return n;
    }
    static int shot_count(Region& r)
    {
        int n = 0;
        for (WorldObject* s = r.shots; s; s = s->next) ++n;
        return n;
    }

    // What a refused launch must leave as it was.
    struct Snapshot {
        int objects, shots;
        // Counted because a refused launch that still drew a number would shift later random
        // results, even with no object made.
        std::uint64_t draws;
        bool operator==(const Snapshot&) const = default;
    };
    // Reload times are left out on purpose of the comparison: some refusals still add the reload
    // and others do not, so the tests check it on its own.
    Snapshot snapshot(int region_index = 0)
    {
        return {object_count(region(region_index)), shot_count(region(region_index)), game_rand_draws()};
    }

    int round = 0, beam = 0, gunship = 0;
};

// Compares axis by axis, so a failure names the component. Callers widen the tolerance for
// velocities, where a small error in the direction is multiplied by a speed of up to 1000.
void expect_near(const Vector3d& got, const Vector3d& want, double tolerance = 1e-6)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

} // namespace

// A gun round is not fired straight ahead but at a point on the line through the cockpit, at the
// target's distance. With the cockpit at (0, 0, 2), the muzzle at (5, 3, 0) and a distance of
// 3000, the aim is (3000, 0, 2) and the course (2995, -3, 2). Without a target, or with the player
// as target, the distance is 10000.
TEST_F(Launch, GunRoundsConvergeAheadOfTheCockpitAtTheTargetsDistance)
{
    DynamicObject* ship = make(gunship, "Gunship");
    ShipRecord& player = make_fleet(3, gunship, "Player");
    player_object = &player;
    set_object_position(&player, Vector3d(0, 40, 0));
    // Placed exactly 3000 ahead of the muzzle at (5, 3, 0), which is the point the distance is
    // measured from; the ship's origin is a little further away.
    DynamicObject* near = make(gunship, "Near", Vector3d(3005, 3, 0));
    struct Case {
        const char* what;
        WorldObject* target;
        double converge;
    } cases[] = {{"no target", nullptr, 10000.0}, {"the player", &player, 10000.0}, {"a target", near, 3000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The arguments are the region, the kind of launch, the index of the gun or exit, the
        // target, the launcher, a definition, a model name, the flash size and the crew index. A
        // gun finds its round in the launcher's class list, so definition and model name stay
        // empty here.
        MovingObject* shot = launch_object(&region(0), LAUNCH_GUN, 0, c.target, ship, 0, nullptr, 0, -1);
        ASSERT_NE(shot, nullptr);
        expect_near(shot->position, Vector3d(5, 3, 0));
        expect_near(forward(shot), Vector3d(c.converge - 5, -3, 2).Normalized(), 1e-6);
        expect_near(shot->velocity, forward(shot).Times(1000.0f), 1e-3);
        EXPECT_EQ(shot->lifetime_ms, GUNSHIP_RANGE * 1000 / 1000);
        EXPECT_EQ(shot->damage, 120);
    }
    // Outside the player's fleet the reload grows by two frames.
    EXPECT_EQ(ship->gun_ready_ms, 3 * (GUNSHIP_RELOAD + 2 * 20));
    EXPECT_EQ(log_lines("MUL/MIL Gunship gunfire").size(), 0u); // only at a higher verbosity
}

TEST_F(Launch, ALauncherMovingBackwardsAddsNoVelocity)
{
    DynamicObject* ship = make(gunship, "Gunship");
    // Sideways motion is still added. Gun 0 fires slightly to the right, so (0, 30, 0) runs a
    // little against the shot's own line, and yet the round gets it: the sign along that line is
    // not what decides.
    for (const Vector3d& v : {Vector3d(50, 0, 10), Vector3d(-50, 0, 10), Vector3d(0, 30, 0)}) {
        ship->velocity = v;
        MovingObject* shot =
            static_cast<MovingObject*>(launch_object(&region(0), LAUNCH_GUN, 0, nullptr, ship, 0, nullptr, 0, -1));
        ASSERT_NE(shot, nullptr);
        const Vector3d own = forward(shot).Times(1000.0f);
        // The launcher's velocity is added whole or not at all. In the backward case even its
        // climb of 10 is dropped.
        expect_near(shot->velocity, v.x < 0 ? own : own.Plus(v), 1e-3);
    }
}

TEST_F(Launch, RoundsLiveTheirRangeAndRoundsThatCannotMoveAreNotFired)
{
    ShipRecord& craft = make_fleet(2, gunship, "Craft");
    // The range x 1000 product does not overflow; the life saturates.
    def(gunship).weapon_range = 0x7fffffff;
    // At speed 1 the life in milliseconds would be the range times 1000, far above 0x7fffffff.
    def(round).top_speed = 1;
    MovingObject* shot =
        static_cast<MovingObject*>(launch_object(&region(0), LAUNCH_GUN, 0, nullptr, &craft, 0, nullptr, 0, -1));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->lifetime_ms, 0x7fffffff);
    EXPECT_EQ(craft.gun_ready_ms, GUNSHIP_RELOAD); // a fleet craft: no frame allowance

    // A round whose speed is 0 would live for ever: nothing is launched, the reload stays added.
    def(round).top_speed = 0;
    const Snapshot before = snapshot();
    EXPECT_EQ(launch_object(&region(0), LAUNCH_GUN, 0, nullptr, &craft, 0, nullptr, 0, -1), nullptr);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(craft.gun_ready_ms, 2 * GUNSHIP_RELOAD);

    // A gun beyond the gun count changes nothing at all.
    EXPECT_EQ(launch_object(&region(0), LAUNCH_GUN, 2, nullptr, &craft, 0, nullptr, 0, -1), nullptr);
    // Still 800: the gun index is checked before the reload is added, the round's speed only after
    // it.
    EXPECT_EQ(craft.gun_ready_ms, 2 * GUNSHIP_RELOAD);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Launch, ABeamRoundFillsTheGunPointAndMakesNoRound)
{
    DynamicObject* ship = make(gunship, "Gunship", Vector3d(100, 0, 0));
    matrix_from_direction(ship->orientation, Vector3d(0, 1, 0));
    const Snapshot before = snapshot();
    // Null does not mean that the gun failed to fire. A beam makes no object, so its effect has to
    // be read from the launcher's gun point.
    EXPECT_EQ(launch_object(&region(0), LAUNCH_GUN, 1, nullptr, ship, 0, nullptr, 0, -1), nullptr);
    EXPECT_EQ(snapshot(), before);
    const GunPoint& gun = ship->gun_points[1];
    EXPECT_EQ(gun.fire_ms, 700);
    // Gun 1 sits 5 ahead and 3 to the right; the ship faces +y.
    expect_near(gun.start, Vector3d(103, 5, 0));
    // The beam runs the full weapon range parallel to the ship's nose. Its x stays at 103, so it
    // does not bend towards the cockpit line as gun rounds do.
    expect_near(gun.end, Vector3d(103, 5 + GUNSHIP_RANGE, 0));
    EXPECT_EQ(ship->gun_ready_ms, GUNSHIP_RELOAD + 40);
}

TEST_F(Launch, MountMuzzlesCountFourPerMount)
{
    const int mounted = add_definition(22, 0, 0, "MOUNTED.3D");
    // Ten gun points and ten rounds keep index 8 valid for the plain guns, so that only the muzzle
    // count of the mounts can refuse it.
    std::vector<TagPointPair> points(10, TagPointPair{Vector3d(1, 0, 0), Vector3d(2, 0, 0)});
    guns(mounted, points, {round, round, round, round, round, round, round, round, round, round});
    def(mounted).weapon_range = 1000;
    DynamicObject* craft = make(mounted, "Mounted");
    // Two mounts in the gun group; barrel k of mount m has its muzzle at (40 + m, k, 0), pointing along x
    // (tags in model axes: x_m = -y, y_m = z, z_m = x).
    std::unique_ptr<ModelNode> bases[2];
    // Raised by hand because the test fills in the mounts itself.
    craft->mounts_built = 1;
    for (int m = 0; m < 2; ++m) {
        bases[m].reset(named_node("turret"));
        ModelNode* barrel = add_child(bases[m].get(), named_node("gun"));
        for (int k = 0; k < 4; ++k)
            add_tag(barrel, TAG_GUN, Vector(float(-k), 0, float(40 + m)), Vector(float(-k), 0, float(41 + m)));
        craft->mounts[m].Set(bases[m].get(), barrel, TAG_GUN);
    }

    // Index 5 splits into mount 5 / 4 = 1 and barrel 5 % 4 = 1, both counted from zero.
    MovingObject* shot =
        static_cast<MovingObject*>(launch_object(&region(0), LAUNCH_GUN, 5, nullptr, craft, 0, nullptr, 0, -1));
    ASSERT_NE(shot, nullptr);
    expect_near(shot->position, Vector3d(41, 1, 0)); // the second mount's second barrel
    expect_near(forward(shot), Vector3d(1, 0, 0));   // along the barrel: no convergence

    // Eight muzzles: the ninth launches nothing.
    const Snapshot before = snapshot();
    EXPECT_EQ(launch_object(&region(0), LAUNCH_GUN, 8, nullptr, craft, 0, nullptr, 0, -1), nullptr);
    EXPECT_EQ(snapshot(), before);

    // A busy first mount hands the guns back to the gun points.
    craft->mounts[0].busy = 1;
    shot = static_cast<MovingObject*>(launch_object(&region(0), LAUNCH_GUN, 8, nullptr, craft, 0, nullptr, 0, -1));
    ASSERT_NE(shot, nullptr);
    // The gun points share this one place while the mounts' muzzles lie at x = 40 and 41, so the
    // position tells which of the two the round came from. The second mount is not busy, yet it is
    // not used either.
    expect_near(shot->position, Vector3d(1, 0, 0));
}

// In these rows the sound follows the definition's first number, and for number 18 the model name
// as well: WILDCAT and mayhem, in either case of letters, give GUN5 and another name GUN6. The
// walker has WILDCAT in its name but a different number, and gets GUN6. Only the player's gun 0 is
// heard.
TEST_F(Launch, ThePlayersGunSounds)
{
    const int cruiser = add_definition(23, 0, 0, "CRUISER");
    const int carrier = add_definition(24, 0, 0, "CARRIER");
    const int fighter = add_definition(22, 0, 0, "FIGHTER");
    const int scout = add_definition(19, 0, 0, "SCOUT");
    const int wildcat = add_definition(18, 0, 0, "WILDCAT");
    const int mayhem = add_definition(18, 0, 0, "mayhem");
    const int rover = add_definition(18, 0, 0, "ROVER");
    const int walker = add_definition(17, 0, 0, "WILDCAT_WALKER");
    const int shuttle = add_definition(20, 0, 0, "SHUTTLE");
    // Two guns each, so that the row with index 1 really fires and lacks nothing but the sound.
    for (int d : {cruiser, carrier, fighter, scout, wildcat, mayhem, rover, walker, shuttle})
        guns(d, {{Vector3d(1, 0, 0), Vector3d(2, 0, 0)}, {Vector3d(1, 1, 0), Vector3d(2, 1, 0)}}, {round, round});
    struct Case {
        int slot, definition, index;
        bool player;
        const char* sound;
    } cases[] = {
        {0, cruiser, 0, true, "GUN8.WAV"}, {0, carrier, 0, true, "GUN7.WAV"},  {4, fighter, 0, true, "GUN2.WAV"},
        {4, scout, 0, true, "GUN9.WAV"},   {35, wildcat, 0, true, "GUN5.WAV"}, {35, mayhem, 0, true, "GUN5.WAV"},
        {35, rover, 0, true, "GUN6.WAV"},  {35, walker, 0, true, "GUN6.WAV"},  {20, shuttle, 0, true, nullptr},
        {4, fighter, 1, true, nullptr},    {4, fighter, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slot) + " " + object_definitions.names[c.definition].model_file);
        ShipRecord& craft = make_fleet(c.slot, c.definition, "Craft");
        // Set in each row, to null as well, so that the player of the row before does not make a
        // silent case sound.
        player_object = c.player ? &craft : nullptr;
        // Recording starts anew for each row, since the whole list of sounds is compared and must
        // hold one entry or none.
        record_calls();
        ASSERT_NE(launch_object(&region(0), LAUNCH_GUN, c.index, nullptr, &craft, 0, nullptr, 0, -1), nullptr);
        const std::vector<std::string> sounds = calls("sound_play");
        if (c.sound)
            EXPECT_EQ(sounds, std::vector<std::string>{std::string("sound_play Craft - 0 ") + c.sound});
        else
            EXPECT_TRUE(sounds.empty());
        // Later rows use the same slots again, so the record is taken out of the region and then
        // released before make_fleet fills it once more.
        region_remove_object(&region(0), &craft, 1);
        release_dynamic(&craft, false);
    }
}

TEST_F(Launch, MuzzleFlashRecords)
{
    // Variable 30 of the round's class gives the kind of its flash. Giving up the unique_ptr hands
    // the value over to the class variable.
    ObjectWorld::set_variable(class_of(round), 30, [] {
        auto v = std::make_unique<ClassValue>();
        v->tag = class_tag_int;
        v->int_value = 2;
        return v.release();
    }());
    // Variable 31 of the launcher's class is the flash size in hundredths: 50 stands for 0.5.
    ObjectWorld::set_variable(class_of(gunship), 31, [] {
        auto v = std::make_unique<ClassValue>();
        v->tag = class_tag_int;
        v->int_value = 50;
        return v.release();
    }());
    DynamicObject* ship = make(gunship, "Gunship");
    ship->radius = 4.0f;
    ASSERT_NE(launch_object(&region(0), LAUNCH_GUN, 0, nullptr, ship, 0, nullptr, 0, -1), nullptr);
    // One shot leaves two timed records on the launcher: one with vectors across the line of fire
    // and one that holds the line itself.
    const TimedNode* first = ship->timed_nodes;
    ASSERT_NE(first, nullptr);
    const TimedNode* second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->next, nullptr);
    // The round's course without a target: from the muzzle at (5, 3, 0) to the point (10000, 0,
    // 2).
    const Vector3d along = Vector3d(9995, -3, 2).Normalized();
    for (const TimedNode* n : {first, second}) {
        EXPECT_EQ(n->type, 8);
        EXPECT_EQ(n->countdown_ms, 125);
        expect_near(n->position, Vector3d(5, 3, 0));
        EXPECT_FLOAT_EQ(n->size, 0.05f * 4.0f); // 0.1 x the flash size 0.5, times the radius
        expect_near(Vector3d(n->direction[0], n->direction[1], n->direction[2]), along, 1e-6);
    }
    EXPECT_EQ(first->kind, 5); // the round's kind + 3
    // The second record's kind is the first one's plus 6.
    EXPECT_EQ(second->kind, 11);
    // The first record's two vectors lie across the direction, each 0.05 long; the second holds it.
    for (const Vector3d& v : first->vectors) {
        EXPECT_NEAR(v.Length(), 0.05, 1e-4);
        EXPECT_NEAR(v.Dot(along), 0.0, 1e-6);
    }
    EXPECT_NEAR(first->vectors[0].Dot(first->vectors[1]), 0.0, 1e-6);
    expect_near(second->vectors[0], along, 1e-6);

    // Flashes are appended behind the ones there are.
    add_muzzle_flash(ship, Vector3d(), Vector3d(0, 0, 1), 1.0f, 9);
    EXPECT_EQ(second->next->kind, 9);
    // Again 9 + 6. A kind passed directly is used as it stands, so the 3 is added by the launch
    // and not by add_muzzle_flash.
    EXPECT_EQ(second->next->next->kind, 15);
}

namespace {

// Adds a launcher with a single turret, 10 above its centre and pointing ahead. Its reload and
// range differ from the gunship's, so a value taken from the wrong definition shows.
class TurretLaunch : public Launch {
  protected:
    void SetUp() override
    {
        Launch::SetUp();
        battery = add_definition(24, 0, 0, "BATTERY.3D");
        def(battery).turret_count = 1;
        def(battery).turret_points = {{Vector3d(0, 0, 10), Vector3d(1, 0, 10)}};
        def(battery).weapon_range = 5000;
        def(battery).gun_reload_ms = 900;
        // Turrets take their rounds from class variable 2, guns from variable 1.
        ObjectWorld::set_variable(class_of(battery), 2, classes({round}));
    }
    int battery = 0;
};

} // namespace

TEST_F(TurretLaunch, AlongTheTurretAndScaledOnTheCommandShip)
{
    DynamicObject* station = make(battery, "Battery");
    MovingObject* shot =
        static_cast<MovingObject*>(launch_object(&region(0), LAUNCH_TURRET, 0, nullptr, station, 0, nullptr, 0, -1));
    ASSERT_NE(shot, nullptr);
    // A plain turret shot starts 1024 ahead of the turret point along the barrel. The lead shot in
    // the next test starts at the point itself.
    expect_near(shot->position, Vector3d(1024, 0, 10));
    expect_near(forward(shot), Vector3d(1, 0, 0));
    expect_near(shot->velocity, Vector3d(1000, 0, 0), 1e-3);
    EXPECT_EQ(shot->damage, 120);
    // A turret round gets 500 ms on top of the time it needs for the range: 5000 + 500 = 5500.
    EXPECT_EQ(shot->lifetime_ms, 5000 * 1000 / 1000 + 500);
    // The reload is kept per turret, apart from the launcher's gun_ready_ms, and has no frame
    // allowance.
    EXPECT_EQ(station->turrets[0].reload_ms, 900);

    ShipRecord& ship = make_fleet(FLEET_CAPITAL_SHIP, battery, "Capital");
    ship.weapon_power = 4;
    struct Case {
        // With the weapon power at 4, readiness 100 gives 120 x 600 / 1200 = 60 and readiness 50
        // gives 120 x 300 / 1200 = 30.
        int readiness, damage;
    } cases[] = {{100, 120 * (6 * 100) / 1200}, {50, 120 * (6 * 50) / 1200}};
    // The turret's readiness: the power of its consumer (slot 19 without a class) times its system's
    // condition, over 5.
    gamer->power[19] = 5;
    for (const Case& c : cases) {
        gamer->systems[27].condition = static_cast<std::int16_t>(c.readiness);
        shot =
            static_cast<MovingObject*>(launch_object(&region(0), LAUNCH_TURRET, 0, nullptr, &ship, 0, nullptr, 0, -1));
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->damage, c.damage);
        // 900 x 12 / 18 = 600, and the same again after the second shot with no time gone by: a
        // turret's reload is set, whereas a gun's is added up.
        EXPECT_EQ(ship.turrets[0].reload_ms, 900 * (4 + 8) / 18);
    }
    // No working turret system: nothing.
    gamer->systems[27].condition = 0;
    const Snapshot before = snapshot();
    EXPECT_EQ(launch_object(&region(0), LAUNCH_TURRET, 0, nullptr, &ship, 0, nullptr, 0, -1), nullptr);
    EXPECT_EQ(snapshot(), before);
}

// The lead launch solves for the course on which round and target meet. The target crosses at 100
// and the round flies at 1000, so the course needs a y of 0.1, and the 2000 ahead are covered in
// about 2.01 seconds.
TEST_F(TurretLaunch, AtTheLeadPointWhenTheRoundGetsThere)
{
    DynamicObject* station = make(battery, "Battery");
    DynamicObject* target = make(gunship, "Target", Vector3d(2000, 0, 10));
    target->velocity = Vector3d(0, 100, 0);
    // Seeded so that the delay before the turret's next search can be worked out again below from
    // the first draw.
    game_srand(9);
    MovingObject* shot = static_cast<MovingObject*>(
        launch_object(&region(0), LAUNCH_TURRET_LEAD, 0, target, station, 0, nullptr, 0, -1));
    ASSERT_NE(shot, nullptr);
    expect_near(shot->position, Vector3d(0, 0, 10));
    // The round meets the target where it will be: ahead of it along its course.
    const Vector3d f = forward(shot);
    EXPECT_GT(f.y, 0.0);
    const double t = (2000.0 / f.x) / 1000.0;
    EXPECT_NEAR(f.y * 1000.0 * t, 100.0 * t, 1e-2);
    EXPECT_EQ(shot->lifetime_ms, 5500);
    EXPECT_EQ(station->turrets[0].reload_ms, 900);
    game_srand(9);
    EXPECT_EQ(station->turrets[0].retarget_ms, game_rand() % 900); // the next search waits a little

    // Too fast to catch, or too far for the round's life: not fired.
    const Snapshot before = snapshot();
    // The target crosses at twice the round's speed, so no course meets it.
    target->velocity = Vector3d(0, 2000, 0);
    EXPECT_EQ(launch_object(&region(0), LAUNCH_TURRET_LEAD, 0, target, station, 0, nullptr, 0, -1), nullptr);
    target->velocity = Vector3d();
    // At speed 1000 the round would need 6000 ms for this distance, but it lives only 5500.
    set_object_position(target, Vector3d(6000, 0, 10));
    EXPECT_EQ(launch_object(&region(0), LAUNCH_TURRET_LEAD, 0, target, station, 0, nullptr, 0, -1), nullptr);
    EXPECT_EQ(snapshot(), before);

    // The command ship's rounds grow with its weapon power and sound.
    set_object_position(target, Vector3d(2000, 0, 10));
    ShipRecord& ship = make_fleet(FLEET_CAPITAL_SHIP, battery, "Capital");
    ship.weapon_power = 4;
    record_calls();
    shot =
        static_cast<MovingObject*>(launch_object(&region(0), LAUNCH_TURRET_LEAD, 0, target, &ship, 0, nullptr, 0, -1));
    ASSERT_NE(shot, nullptr);
    // 120 x 6 / 12 = 60, the same as the plain turret shot at readiness 100.
    EXPECT_EQ(shot->damage, 120 * 6 / 12);
    EXPECT_EQ(calls("sound_play"), std::vector<std::string>{"sound_play Capital - 0 GUN2.WAV"});
}

TEST_F(TurretLaunch, RoundsThatCannotMoveAreNotFired)
{
    def(round).top_speed = 0;
    DynamicObject* station = make(battery, "Battery");
    DynamicObject* target = make(gunship, "Target", Vector3d(2000, 0, 10));
    const Snapshot before = snapshot();
    for (int type : {LAUNCH_TURRET, LAUNCH_TURRET_LEAD})
        EXPECT_EQ(launch_object(&region(0), type, 0, target, station, 0, nullptr, 0, -1), nullptr) << type;
    EXPECT_EQ(snapshot(), before);
    // Here the speed is checked before the reload is set. A gun that refuses such a round has its
    // reload added all the same.
    EXPECT_EQ(station->turrets[0].reload_ms, 0);
}

TEST_F(TurretLaunch, WithoutAReloadTimeTheDelayDrawsNothing)
{
    // The search delay is a random number modulo the reload time. With zero that would be a
    // division by zero, so the draw has to be left out altogether, which the draw count shows.
    def(battery).gun_reload_ms = 0;
    DynamicObject* station = make(battery, "Battery");
    DynamicObject* target = make(gunship, "Target", Vector3d(2000, 0, 10));
    const std::uint64_t draws = game_rand_draws();
    ASSERT_NE(launch_object(&region(0), LAUNCH_TURRET_LEAD, 0, target, station, 0, nullptr, 0, -1), nullptr);
    EXPECT_EQ(game_rand_draws(), draws);
    EXPECT_EQ(station->turrets[0].retarget_ms, 0);
    EXPECT_EQ(station->turrets[0].reload_ms, 0);
}

namespace {

// Adds a carrier with one tube under its centre and two pod exits, left and right, that point
// outward. Missile and carrier have display names because log lines and sounds are compared by
// name.
class ObjectLaunch : public Launch {
  protected:
    void SetUp() override
    {
        Launch::SetUp();
        missile = add_definition(0, 0, 0x4000, "MISSILE.3D", 600);
        // Differs from the top speed of 600, so the velocity shows which of the two a missile
        // starts with.
        def(missile).launch_speed = 300;
        def(missile).subtype = 3;
        name_definition(missile, "Missile");
        carrier = add_definition(24, 0, 8, "CARRIER.3D");
        def(carrier).tube_count = 1;
        def(carrier).tube_points = {{Vector3d(0, 0, -5), Vector3d(1, 0, -5)}};
        def(carrier).pod_count = 2;
        def(carrier).pod_points = {{Vector3d(0, 8, 0), Vector3d(0, 9, 0)}, {Vector3d(0, -8, 0), Vector3d(0, -9, 0)}};
        name_definition(carrier, "Carrier");
    }
    int missile = 0, carrier = 0;
};

} // namespace

TEST_F(ObjectLaunch, AMissileLeavesItsTubeAtTheLaunchSpeed)
{
    DynamicObject* ship = make(carrier, "Ship");
    ship->velocity = Vector3d(10, 0, 0);
    DynamicObject* target = make(gunship, "Target", Vector3d(0, 500, 0));
    // Made last, so it stands right behind the target in the list until the missile goes in
    // between.
    DynamicObject* after = make(gunship, "After");
    record_calls();
    SaidMessages said;
    auto* m = as_dynamic(launch_object(&region(0), LAUNCH_MISSILE, 0, target, ship, missile, nullptr, 0, -1));
    ASSERT_NE(m, nullptr);
    expect_near(m->position, Vector3d(0, 0, -5));
    expect_near(m->velocity, Vector3d(310, 0, 0), 1e-3); // not the 0.001 scale of a new object's speed
    EXPECT_EQ(m->target, target);
    // A child with a target is linked directly behind that target, not at the end of the list.
    EXPECT_EQ(target->next, m);
    EXPECT_EQ(m->next, after);
    EXPECT_EQ(player_missile, nullptr); // not the player's
    EXPECT_TRUE(called("sound_play Missile - 0 MISSILE_LAUNCH1.WAV"));
    // A target outside the fleet has no pilot or marine to warn: nobody speaks.
    EXPECT_TRUE(said.all().empty());
    EXPECT_TRUE(log_lines("MUL/MIL Missile launched from MUL/MIL Ship at MUL/MIL Target").size() == 1);
    EXPECT_EQ(contact_count, -1);

    // At the player: the warning comes 4 s later, the pilot speaks; the player's own missile of type 3
    // is the guided missile the camera follows.
    ShipRecord& player = make_fleet(5, gunship, "Player");
    player_object = &player;
    seat_fighter_pilot(0, 4); // fighter 5's pilot
    // Starts a new record of calls, while said keeps collecting from the first launch on. Its
    // single line at the end therefore also covers the launch that had nobody to warn.
    record_calls();
    m = as_dynamic(launch_object(&region(0), LAUNCH_MISSILE, 0, &player, ship, missile, nullptr, 0, -1));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(called("sound_queue_delayed - - 4000 JXV13.WAV"));
    // The pilot's warning alone: no marine speaks as well.
    EXPECT_EQ(said.lines(), std::vector<std::string>{"9 Incoming missile! JXV11ASC.WAV 500 15 0"});
    player_object = nullptr;
    ShipRecord& own = make_fleet(6, carrier, "Own");
    player_object = &own;
    m = as_dynamic(launch_object(&region(0), LAUNCH_MISSILE, 0, target, &own, missile, nullptr, 0, -1));
    EXPECT_EQ(player_missile, m);
    def(missile).subtype = 5;
    launch_object(&region(0), LAUNCH_MISSILE, 0, target, &own, missile, nullptr, 0, -1);
    // The second missile is of subtype 5, so player_missile stays on the first one.
    EXPECT_EQ(player_missile, m);

    // A tube the launcher does not have.
    const Snapshot before = snapshot();
    EXPECT_EQ(launch_object(&region(0), LAUNCH_MISSILE, 1, target, ship, missile, nullptr, 0, -1), nullptr);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ObjectLaunch, ChildrenThatSpinStartAtARandomRoll)
{
    def(missile).spin_rates[2] = 50;
    DynamicObject* ship = make(carrier, "Ship");
    ship->cloak_state = CLOAK_CLOAKED;
    game_srand(77);
    auto* m = as_dynamic(launch_object(&region(0), LAUNCH_MISSILE, 0, nullptr, ship, missile, nullptr, 0, -1));
    ASSERT_NE(m, nullptr);
    game_srand(77);
    game_rand(); // the new object's think time
    // The second draw fills the upper half of a 32-bit angle, in which 0x40000000 is a quarter
    // turn. The comparison is unsigned because the shifted value may reach the sign bit.
    EXPECT_EQ(static_cast<std::uint32_t>(m->spin_angles[0]), static_cast<std::uint32_t>(game_rand()) << 16);
    EXPECT_EQ(ship->cloak_ready_ms, 500); // the launch shakes the cloak loose
}

TEST_F(ObjectLaunch, ACraftLeavesItsBayAlongTheBay)
{
    const int fighter = add_definition(22, 0, 0, "FIGHTER.3D", 200);
    group_find_by_model("FIGHTER.3D")->radius = 3.0f;
    def(carrier).bay_count = 1;
    def(carrier).bay_points = {{Vector3d(0, 0, -10), Vector3d(0, 4, -10)}};
    // One entry with a count of 2 makes two launch slots, 0 and 1. The index of a bay launch picks
    // a slot and not a bay: the carrier has one bay, yet index 1 is good and index 2 is refused.
    ObjectWorld::set_variable(class_of(carrier), 4, list_of({count_and_class(2, class_of(fighter))}));
    DynamicObject* ship = make(carrier, "Ship", Vector3d(0, 0, 100), 2);
    ship->velocity = Vector3d(0, 0, 5);
    DynamicObject* target = make(gunship, "Target", Vector3d(), 2);

    Vector3d warm;
    random_unit_vector(&warm); // the table of directions is made on first use
    game_srand(5);
    auto* craft = as_dynamic(launch_object(&region(2), LAUNCH_BAY, 1, target, ship, 0, nullptr, 0, -1));
    ASSERT_NE(craft, nullptr);
    // Where the bay's line leaves the ship, one radius out, then 2 and 6 radii along two random
    // directions turned to point the same way.
    game_srand(5);
    game_rand(); // the new object's think time
    Vector3d a, b;
    random_unit_vector(&a);
    random_unit_vector(&b);
    // One craft radius of 3 along the bay's direction +y. The bay itself lies at z = 100 - 10 =
    // 90.
    const Vector3d h(0, 3, 0);
    // A direction that points back towards the ship is reversed, so the random offset cannot carry
    // the craft back through the bay.
    if (a.Dot(h) < 0) a = a.Negated();
    if (b.Dot(h) < 0) b = b.Negated();
    const Vector3d at = Vector3d(0, 0, 90).Plus(h).Plus(a.Times(6.0f));
    const Vector3d toward = Vector3d(0, 4, 90).Plus(h).Plus(b.Times(18.0f));
    expect_near(craft->position, at, 1e-4);
    expect_near(forward(craft), toward.Minus(at).Normalized(), 1e-5);
    // The craft moves along the bay at its top speed of 200, plus the ship's own velocity. Only
    // its place and nose are scattered, so the course and the nose differ a little.
    expect_near(craft->velocity, Vector3d(0, 200, 5), 1e-3);
    EXPECT_EQ(craft->target, target);
    EXPECT_EQ(craft->goal, target);
    EXPECT_EQ(target->next, craft);
    EXPECT_EQ(craft->spawn_flags & 1, 1); // above the ground of a surface

    // A person walks out at the ship's speed and is set on the ground.
    const int marine = add_definition(5, 0, 0, "MARINE.3D");
    // Puts a person into the slot directly, which replaces the fighter that the class list put
    // there.
    ship->launch_slots[0].class_id = static_cast<std::int16_t>(marine);
    record_calls();
    auto* person = as_dynamic(launch_object(&region(2), LAUNCH_BAY, 0, nullptr, ship, 0, nullptr, 0, 44));
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->crew_index, 44);
    expect_near(person->velocity, Vector3d(0, 0, 5));
    ASSERT_NE(person->fp_character, nullptr);
    EXPECT_EQ(person->fp_character->Gait(), 0) << "standing idle";
    EXPECT_EQ(person->on_ground, 1); // on the (flat, zero-level) ground
    EXPECT_EQ(person->spawn_flags & 1, 1);

    // A slot the ship does not have.
    const Snapshot before = snapshot(2);
    EXPECT_EQ(launch_object(&region(2), LAUNCH_BAY, 2, nullptr, ship, 0, nullptr, 0, -1), nullptr);
    EXPECT_EQ(snapshot(2), before);
}

TEST_F(ObjectLaunch, EscapePodsComeFromTheClassList)
{
    const int pod = add_definition(3, 0, 0, "POD.3D", 50);
    DynamicObject* ship = make(carrier, "Ship");
    // Only the speed figure is set and not the velocity vector, which shows that the pod's 70
    // along its exit comes from 20 + 50.
    ship->speed = 20.0f;
    matrix_from_direction(ship->orientation, Vector3d(1, 0, 0));
    // Without a pod list nothing is launched.
    const Snapshot before = snapshot();
    EXPECT_EQ(launch_object(&region(0), LAUNCH_ESCAPE_POD, 0, nullptr, ship, 0, nullptr, 0, -1), nullptr);
    EXPECT_EQ(snapshot(), before);

    // Escape pods are listed in class variable 8, one entry for each exit.
    ObjectWorld::set_variable(class_of(carrier), 8, classes({pod}));
    DynamicObject* after = make(gunship, "After");
    auto* p = as_dynamic(launch_object(&region(0), LAUNCH_ESCAPE_POD, 0, nullptr, ship, 0, nullptr, 0, -1));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->definition_index, pod);
    expect_near(p->position, Vector3d(0, 8, 0));
    expect_near(p->velocity, Vector3d(0, 70, 0), 1e-4); // the ship's speed plus the pod's own
    EXPECT_EQ(ship->next, p);
    EXPECT_EQ(p->next, after);
    EXPECT_EQ(log_lines("MUL/MIL Carrier launched escape unit").size(), 0u); // the ship's own name is "Ship"
    EXPECT_EQ(log_lines("MUL/MIL Ship launched escape unit").size(), 1u);

    // The second exit has no entry in the list of one.
    const Snapshot with_pod = snapshot();
    // Two limits bound the index: the carrier's two exits and the list's one entry. Index 1 passes
    // the first and breaks the second, which is what the log line reports.
    EXPECT_EQ(launch_object(&region(0), LAUNCH_ESCAPE_POD, 1, nullptr, ship, 0, nullptr, 0, -1), nullptr);
    EXPECT_EQ(log_lines("LAUNCH_POD from MUL/MIL Ship: bounds overflow in class list reference (1 of 1)").size(), 1u);
    EXPECT_EQ(launch_object(&region(0), LAUNCH_ESCAPE_POD, 2, nullptr, ship, 0, nullptr, 0, -1), nullptr);
    EXPECT_EQ(snapshot(), with_pod);
}

TEST_F(ObjectLaunch, ProbesLeaveThePodExits)
{
    const int probe = add_definition(12, 0, 0, "PROBE.3D");
    def(probe).launch_speed = 40;
    DynamicObject* ship = make(carrier, "Ship");
    ship->velocity = Vector3d(1, 2, 3);
    DynamicObject* target = make(gunship, "Target", Vector3d(0, 500, 0));
    // Unlike an escape pod, a probe is given by the definition argument and needs no class list,
    // but it leaves through the same exits.
    auto* p = as_dynamic(launch_object(&region(0), LAUNCH_PROBE, 1, target, ship, probe, nullptr, 0, -1));
    ASSERT_NE(p, nullptr);
    expect_near(p->position, Vector3d(0, -8, 0));
    // Exit 1 points to -y, so the launch speed of 40 turns the ship's (1, 2, 3) into (1, 2 - 40,
    // 3).
    expect_near(p->velocity, Vector3d(1, -38, 3), 1e-4);
    EXPECT_EQ(p->target, target);
    EXPECT_EQ(target->next, p);
    EXPECT_EQ(launch_object(&region(0), LAUNCH_PROBE, 2, target, ship, probe, nullptr, 0, -1), nullptr);
}

TEST_F(ObjectLaunch, CreatedObjectsStandAtTheRadiusSumFacingOutward)
{
    add_definition(14, 0, 0, "DRONE.3D");
    // The distance between the centres is the sum of both radii, 3 + 7 = 10, so the two objects
    // just touch.
    group_find_by_model("DRONE.3D")->radius = 3.0f;
    DynamicObject* ship = make(carrier, "Ship", Vector3d(100, 0, 0));
    ship->radius = 7.0f;
    ship->velocity = Vector3d(0, 9, 0);
    matrix_from_direction(ship->orientation, Vector3d(0, 1, 0)); // facing +y: its left is -x
    struct Case {
        int type;
        Vector3d offset, facing;
    } cases[] = {
        {LAUNCH_AHEAD, Vector3d(0, 10, 0), Vector3d(0, 1, 0)},
        {LAUNCH_BEHIND, Vector3d(0, -10, 0), Vector3d(0, -1, 0)},
        {LAUNCH_LEFT, Vector3d(-10, 0, 0), Vector3d(-1, 0, 0)},
        {LAUNCH_RIGHT, Vector3d(10, 0, 0), Vector3d(1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The model name is written in lower case on purpose: the look-up ignores case.
        auto* o = as_dynamic(launch_object(&region(0), c.type, 0, nullptr, ship, 0, "drone.3d", 0, -1));
        ASSERT_NE(o, nullptr);
        expect_near(o->position, Vector3d(100, 0, 0).Plus(c.offset), 1e-4);
        expect_near(forward(o), c.facing, 1e-5);
        expect_near(o->velocity, Vector3d(0, 9, 0));
        // Holds on each pass, as the newest object goes directly behind its launcher and pushes
        // the earlier ones back.
        EXPECT_EQ(ship->next, o);
    }
    EXPECT_EQ(launch_object(&region(0), LAUNCH_AHEAD, 0, nullptr, ship, 0, "NONE.3D", 0, -1), nullptr);
    // Definition 0 names nothing, whatever its model.
    object_definitions.names[0].model_file = "ZERO.3D";
    EXPECT_EQ(launch_object(&region(0), LAUNCH_AHEAD, 0, nullptr, ship, 0, "ZERO.3D", 0, -1), nullptr);

    // A person beside a ship on the ground stands on the ground.
    add_definition(5, 0, 0, "PILOT.3D");
    ship->on_ground = 1;
    ship->spawn_flags = 1;
    auto* person = as_dynamic(launch_object(&region(0), LAUNCH_LEFT, 0, nullptr, ship, 0, "PILOT.3D", 0, 12));
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->crew_index, 12);
    EXPECT_EQ(person->on_ground, 1);
    // The ship's own bit was set above, so a zero here shows that it is not handed on to the
    // person.
    EXPECT_EQ(person->spawn_flags & 1, 0);
}

TEST_F(ObjectLaunch, CargoPodsBelongToTheCargoCasteAndKeepStill)
{
    const int cargo1 = add_definition(4, 0, 0, "CARGO1.3D");
    // back() is the class that add_definition has just appended, so the name must be given before
    // the next definition is added.
    class_table.classes.back()->name = "CARGO1";
    const int cargo2 = add_definition(4, 0, 0, "CARGO2.3D");
    class_table.classes.back()->name = "CARGO2";
    DynamicObject* ship = make(carrier, "Ship");
    // Race, caste and velocity are given values that the pod must not take over: it gets race 0,
    // caste 19 and no motion, even from a moving ship.
    ship->race = 5;
    ship->caste = 3;
    ship->velocity = Vector3d(40, 0, 0);
    for (int type : {LAUNCH_CARGO1, LAUNCH_CARGO2}) {
        auto* pod = as_dynamic(launch_object(&region(0), type, 1, nullptr, ship, 0, nullptr, 0, -1));
        ASSERT_NE(pod, nullptr);
        EXPECT_EQ(pod->definition_index, type == LAUNCH_CARGO1 ? cargo1 : cargo2);
        EXPECT_EQ(pod->caste, 19);
        EXPECT_EQ(pod->race, 0);
        expect_near(pod->velocity, Vector3d());
        expect_near(pod->position, Vector3d(0, -8, 0));
        EXPECT_EQ(ship->next, pod);
    }
    EXPECT_EQ(log_lines("Cargo units detected").size(), 2u);
    const Snapshot before = snapshot();
    EXPECT_EQ(launch_object(&region(0), LAUNCH_CARGO1, 2, nullptr, ship, 0, nullptr, 0, -1), nullptr);
    EXPECT_EQ(snapshot(), before);
}

namespace {

// Fixture for launches by a person. The weapon model is a member here and is only lent to the
// persons' gear records, which is why TearDown has to take it back.
class PersonLaunch : public Launch {
  protected:
    void SetUp() override
    {
        Launch::SetUp();
        soldier = add_definition(5, 0, 0, "SOLDIER.3D");
        def(soldier).gun_reload_ms = 250;
        def(soldier).weapon_range = 800;
        bullet = add_definition(0, 0, 0x4000, "BULLET.3D", 400);
        // Much shorter than the soldier's 800, so the life of a round tells whose range was used.
        def(bullet).weapon_range = 100;
        rocket = add_definition(0, 0, 0x4000, "ROCKET.3D");
        def(rocket).launch_speed = 60;
        grenade = add_definition(29, 0, 0x4000, "GRENADE.3D");
        def(grenade).launch_speed = 10;
        // The weapon in hand: its gun tag 1 ahead and 1.5 up, pointing ahead (model axes: x_m = -y,
        // y_m = z, z_m = x).
        ModelNodeTag tag;
        tag.kind = TAG_GUN;
        tag.vector_count = 2;
        tag.vectors[0] = Vector(0.0f, 1.5f, 1.0f);
        tag.vectors[1] = Vector(0.0f, 1.5f, 2.0f);
        weapon_.AddTag(tag);
    }
    void TearDown() override
    {
        // The weapon model is the fixture's: the persons' gear records, which go with them, let it be.
        for (FpCharacter* c : held_) c->gear_models[3][1] = nullptr;
        // The fleet records outlive the test: their records go here.
        for (ShipRecord& r : fleet_records)
            if (std::find(held_.begin(), held_.end(), r.fp_character) != held_.end()) {
                delete r.fp_character;
                r.fp_character = nullptr;
            }
        // Has to come last: the loops above write through held_, whose records go away together
        // with their persons.
        Launch::TearDown();
    }
    // The person draws item 3, whose body-hung model is the fixture's weapon.
    void hold_weapon(DynamicObject* person)
    {
        auto* c = new FpCharacter;
        // The item number has to match the first index of gear_models below; the second index, 1,
        // is the model hung on the body.
        c->weapon = 3;
        c->weapon_drawn = 1;
        c->gear_models[3][1] = &weapon_;
        person->fp_character = c;
        // Kept as a plain pointer for TearDown; the person holds the record from now on.
        held_.push_back(c);
    }

    int soldier = 0, bullet = 0, rocket = 0, grenade = 0;
    ModelNode weapon_;
    std::vector<FpCharacter*> held_;
};

} // namespace

TEST_F(PersonLaunch, RoundsLeaveTheWeaponInHand)
{
    DynamicObject* person = make(soldier, "Soldier");
    person->velocity = Vector3d(1, 0, 0);
    person->radius = 2.0f;
    // Without a weapon in hand a round is not fired, but the reload is counted.
    const Snapshot before = snapshot();
    EXPECT_EQ(launch_object(&region(0), LAUNCH_PERSON_GUN, 0, nullptr, person, 0, "BULLET.3D", 0, -1), nullptr);
    EXPECT_EQ(launch_object(&region(0), LAUNCH_PERSON_GUN, 0, nullptr, person, 0, "NOTHING.3D", 0, -1), nullptr);
    EXPECT_EQ(snapshot(), before);
    // Two refusals at 250 each, the unknown model included. A person's reload has no frame
    // allowance, although the soldier is not of the fleet.
    EXPECT_EQ(person->gun_ready_ms, 500);

    hold_weapon(person);
    // A round that cannot move is not fired either; the reload is counted.
    def(bullet).top_speed = 0;
    EXPECT_EQ(launch_object(&region(0), LAUNCH_PERSON_GUN, 1, nullptr, person, 0, "BULLET.3D", 0.5f, -1), nullptr);
    EXPECT_EQ(snapshot(), before);
    // No flash either, although both a flash index and a size were passed.
    EXPECT_EQ(person->timed_nodes, nullptr);
    EXPECT_EQ(person->gun_ready_ms, 750);
    def(bullet).top_speed = 400;
    DynamicObject* boat = make(gunship, "Boat");
    boat->velocity = Vector3d(0, 0, 7);
    person->attached_to = boat;
    // For a person's gun the index does not pick a barrel but the kind of flash, and 0 means none.
    auto* shot = static_cast<MovingObject*>(
        launch_object(&region(0), LAUNCH_PERSON_GUN_2, 3, nullptr, person, 0, "BULLET.3D", 0.5f, -1));
    ASSERT_NE(shot, nullptr);
    // The tag at (0, 1.5, 1) in model axes is 1 ahead and 1.5 up in the person's axes.
    expect_near(shot->position, Vector3d(1, 0, 1.5), 1e-5);
    expect_near(forward(shot), Vector3d(1, 0, 0), 1e-5);
    expect_near(shot->velocity, Vector3d(401, 0, 7), 1e-3); // the person's and its boat's speed added
    EXPECT_EQ(shot->lifetime_ms, 800 * 1000 / 400);         // the person's range
    ASSERT_NE(person->timed_nodes, nullptr);
    // Flash index 3 gives 2 % 6 + 4 = 6.
    EXPECT_EQ(person->timed_nodes->kind, (3 - 1) % 6 + 4);
    EXPECT_EQ(person->timed_nodes->size, 0.5f * 2.0f);

    // The player's own round flies the round's range, along the player's aim.
    ShipRecord& player = make_fleet(FLEET_ON_FOOT, soldier, "Commander");
    player_object = &player;
    hold_weapon(&player);
    player.aim_rotation.RotateZ(0x40000000u); // a quarter turn
    const Vector3d aimed = player.aim_rotation.RotateVector(Vector3d(1, 0, 0));
    // Makes sure that the aim really turns away from the body's heading; otherwise the check of
    // the course below would pass even if the aim were ignored.
    ASSERT_LT(aimed.x, 0.5);
    shot = static_cast<MovingObject*>(
        launch_object(&region(0), LAUNCH_PERSON_GUN, 0, nullptr, &player, 0, "BULLET.3D", 0, -1));
    ASSERT_NE(shot, nullptr);
    // 250 ms from the round's own range of 100; with the soldier's 800 it would be 2000.
    EXPECT_EQ(shot->lifetime_ms, 100 * 1000 / 400);
    expect_near(forward(shot), aimed, 1e-5);
    EXPECT_EQ(player.timed_nodes, nullptr); // index 0: no flash
}

TEST_F(PersonLaunch, RocketsAndThrows)
{
    DynamicObject* person = make(soldier, "Soldier");
    DynamicObject* target = make(gunship, "Target", Vector3d(50, 0, 0));
    // A throw without a weapon in hand starts from the body.
    auto* thrown = as_dynamic(launch_object(&region(0), LAUNCH_THROW, 0, target, person, 0, "GRENADE.3D", 0, -1));
    ASSERT_NE(thrown, nullptr);
    expect_near(thrown->position, Vector3d(0, 0, 1.2), 1e-5);
    const Vector3d up_and_out = Vector3d(1.8, 0, 0.7).Normalized();
    expect_near(forward(thrown), up_and_out, 1e-5);
    // The person stands still, so the launch speed of 10 along the raised line is the whole
    // velocity.
    expect_near(thrown->velocity, up_and_out.Times(10.0f), 1e-4);
    EXPECT_EQ(target->next, thrown);
    // A rocket needs the weapon.
    EXPECT_EQ(launch_object(&region(0), LAUNCH_PERSON_ROCKET, 0, target, person, 0, "ROCKET.3D", 0, -1), nullptr);
    record_calls();
    SaidMessages said;
    // Given only now, so that the throw and the refused rocket above ran without a weapon.
    hold_weapon(person);
    auto* rocket_object =
        as_dynamic(launch_object(&region(0), LAUNCH_PERSON_ROCKET, 0, target, person, 0, "ROCKET.3D", 0, -1));
    ASSERT_NE(rocket_object, nullptr);
    expect_near(rocket_object->position, Vector3d(1, 0, 1.5), 1e-5);
    expect_near(rocket_object->velocity, Vector3d(60, 0, 0), 1e-4);
    EXPECT_EQ(rocket_object->target, target);
    EXPECT_TRUE(said.all().empty()); // a target outside the fleet: nobody to warn
    // The throw, the refused rocket and the fired one each counted 250.
    EXPECT_EQ(person->gun_ready_ms, 3 * 250);
}
