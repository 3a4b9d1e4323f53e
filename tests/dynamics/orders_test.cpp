/*
 * Checks how orders and missions pick bases, destinations, patrol points and targets. The fixture
 * links three small regions, and put() places craft in them; a test then calls one order function
 * and reads the fields it wrote on the craft. Deaths and vanishings are read from the call log
 * instead. Functions that draw random numbers are checked by seeding the generator again and
 * replaying the draws. Definitions, caste relations, fleet records, the route cache and the log
 * are global, so they are reset or put back around the tests that change them.
 */
#include "dynamics/orders.h"

#include "core/game_random.h"
#include "data/alliance.h"
#include "data/routes.h"
#include "dynamics/dynamic_object.h"
#include "flight/orders.h"
#include "support/call_log.h"
#include "world/world_fixture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Alpha (0) leads to Beta (1) through a gate; Surface (2) lies in Alpha.
class Orders : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        object_definitions.table.reserve(512); // objects point into the table while more are added
        // A route cached by an earlier test would describe other links, so the cache is dropped
        // before the gate is built.
        route_cache_free();
        gate_.type = content_jump_gate;
        gate_.link_count = 1;
        // The link list is this single member pointer, so link_count has to stay 1.
        gate_link_ = &region(1);
        gate_.links = &gate_link_;
        gate_.object = &gate_object_;
        region(0).contents = &gate_;
        region(0).content_count = 1;
        region(2).related = &region(0);
        // The log is emptied and switched on last, which keeps the calls made during setup out of
        // the counts.
        logged_calls().clear();
        call_logging = true;
    }
    void TearDown() override
    {
        call_logging = false;
        logged_calls().clear();
        route_cache_free();
        // The contents point at gate_, a member of the fixture and not of the world, so they are
        // detached before the base class tears the regions down.
        for (int i = 0; i < 3; ++i) {
            region(i).contents = nullptr;
            region(i).content_count = 0;
        }
        WorldTest::TearDown();
    }

    // An object of the kind in region i at x, as the region lists hold it.
    DynamicObject* put(int i, int kind, double x = 0.0, std::uint32_t flags = 0, int top_speed = 0)
    {
        // Each call adds a definition of its own, so kind, flags and speed can differ per object.
        DynamicObject* o = new_object(add_definition(kind, 0, flags, "CRAFT.3D", top_speed));
        o->region = &region(i);
        o->position = Vector3d(x, 0.0, 0.0);
        // Objects go in at the head, so the one put last is listed first; the tie between bases
        // below depends on this.
        o->next = region(i).objects;
        region(i).objects = o;
        ++region(i).object_count;
        return o;
    }

    // The results point into the log itself, so they are to be used before anything more is logged
    // or cleared.
    std::vector<const LoggedCall*> calls(const std::string& name)
    {
        std::vector<const LoggedCall*> found;
        for (const LoggedCall& c : logged_calls())
            if (c.name == name) found.push_back(&c);
        return found;
    }

    RegionContent gate_;
    Region* gate_link_ = nullptr;
    MovingObject gate_object_;
};

TEST_F(Orders, PersonOnASurfaceReturnsToTheNearestMedicalBaseOrDies)
{
    DynamicObject* person = put(2, 5, 0.0);
    // The nearer candidates all drop out: the kind 25 at 10 is hostile, the kind 2 at 20 is dead,
    // and the 28 at 30 is only a fallback. That leaves two bases at distance 40, one on each side.
    DynamicObject* hostile = put(2, 25, 10.0);
    hostile->caste = 1;
    // The relation table is global, so the old entry is kept here and written back at the end of
    // the test.
    const std::uint8_t kept_relation = caste_relations[1][0];
    caste_relations[1][0] = 5; // hostile
    put(2, 2, 20.0)->life_state = LIFE_DEAD;
    DynamicObject* field = put(2, 28, 30.0);
    DynamicObject* first = put(2, 3, 40.0);
    DynamicObject* tie = put(2, 2, -40.0); // listed before `first`: wins the tie
    ASSERT_NE(object_is_hostile(hostile, person, false), false) << "fixture: the hostile base must be hostile";

    order_return_to_base(person);
    EXPECT_EQ(person->home, tie);
    EXPECT_EQ(person->goal, tie);
    EXPECT_EQ(person->dock_target, tie);
    EXPECT_EQ(person->mission, MISSION_DOCK);
    EXPECT_EQ(person->action, ACTION_COLLIDE);
    (void)first;

    // Without a kind 25, 2 or 3 base the field hospital (28) serves.
    DynamicObject* other = put(2, 5, 0.0);
    // With both bases dead, the hostile one is still no choice, and the field hospital at 30 takes
    // over.
    tie->life_state = first->life_state = LIFE_DEAD;
    order_return_to_base(other);
    EXPECT_EQ(other->home, field);

    // Without either the person dies.
    field->life_state = LIFE_DEAD;
    DynamicObject* last = put(2, 5, 0.0);
    order_return_to_base(last);
    // The size is asserted first because the next lines index the first entry.
    ASSERT_EQ(calls("kill_object").size(), 1u);
    EXPECT_EQ(calls("kill_object")[0]->object, static_cast<WorldObject*>(last));
    EXPECT_EQ(calls("kill_object")[0]->text, "Lack of medkits");
    caste_relations[1][0] = kept_relation;
}

TEST_F(Orders, SurfaceCraftThatFlyInPlanetRegionsSkipTheVehicleDepot)
{
    // Kind 19: 11, then 25, then 24 unless it flies in planet regions, else it vanishes.
    DynamicObject* depot = put(2, 24, 100.0);
    DynamicObject* ground = put(2, 19, 0.0);
    order_return_to_base(ground);
    EXPECT_EQ(ground->home, depot);

    // Flag 0x8 rules out the kind 24 depot that served the ground craft. No kind 11 or 25 exists
    // here, so nothing is left and the craft vanishes without a home.
    DynamicObject* flyer = put(2, 19, 0.0, 0x8);
    order_return_to_base(flyer);
    EXPECT_EQ(flyer->home, nullptr);
    ASSERT_EQ(calls("vanish_object").size(), 1u);
    EXPECT_EQ(calls("vanish_object")[0]->object, static_cast<WorldObject*>(flyer));
}

TEST_F(Orders, SpaceCraftHomeToTheClosestStationAcrossRegions)
{
    // The capital ship gets kind 26 like the real station and sits in the scientist's own region,
    // so being passed over for a station one gate away cannot be a matter of distance.
    fleet_records[FLEET_CAPITAL_SHIP].definition = &object_definitions.table[add_definition(26, 0)];
    DynamicObject* scientist = put(0, 22, 0.0);
    scientist->caste = 3;
    DynamicObject* station = put(1, 26, 0.0);
    // The capital ship counts as a station but is never chosen.
    ShipRecord& capital = fleet(FLEET_CAPITAL_SHIP);
    capital.region = &region(0);
    // The fleet record is linked in by hand at the head of the list, with the scientist behind it.
    capital.next = region(0).objects;
    region(0).objects = &capital;

    EXPECT_TRUE(caste_default_order(scientist));
    EXPECT_EQ(scientist->home, station);
    EXPECT_EQ(scientist->target, station);
    EXPECT_EQ(scientist->mission, MISSION_DOCK);
    // Making the scientist the head again unlinks the capital ship. This works because nothing was
    // put in front of it in the meantime.
    region(0).objects = scientist;

    // From the surface below Alpha a craft that flies in planet regions climbs out towards it.
    DynamicObject* lander = put(2, 22, 0.0, 0x8);
    lander->home = station;
    order_return_to_base(lander);
    EXPECT_EQ(lander->orbit_point.z, 152400.00188350677);
    EXPECT_EQ(lander->action, ACTION_LEAVE_PLANET);
    // One that does not stays.
    DynamicObject* rover = put(2, 22, 0.0);
    rover->home = station;
    order_return_to_base(rover);
    // A refusal leaves the order fields as they were, although the home is set.
    EXPECT_EQ(rover->action, 0);
    EXPECT_EQ(rover->mission, 0);
    EXPECT_EQ(rover->target, nullptr);
}

TEST_F(Orders, LeaveRegionRefusedChangesNothing)
{
    DynamicObject* craft = put(1, 22);
    craft->mission = MISSION_PATROL;
    craft->destination_region = -1;
    // The gate leads from Alpha to Beta only, so region 0 is as unreachable from here as the
    // numbers that name no usable destination.
    for (int n : {-1, 4, 300, 0 /* Beta has no gate back */}) {
        EXPECT_EQ(order_leave_region(craft, n), nullptr) << n;
        EXPECT_EQ(craft->mission, MISSION_PATROL) << n;
        EXPECT_EQ(craft->destination_region, -1) << n;
    }
    DynamicObject* leaver = put(0, 22);
    leaver->mission = MISSION_DOCK;
    // Success returns the craft itself and replaces its docking mission; a refusal returns null.
    EXPECT_EQ(order_leave_region(leaver, 1), leaver);
    EXPECT_EQ(leaver->mission, MISSION_LEAVE);
    EXPECT_EQ(leaver->destination_region, 1);
    EXPECT_EQ(route_cache, nullptr); // the route asked for was released
}

TEST_F(Orders, TourOfARegionDrawsOnlyWhenItHasPoints)
{
    DynamicObject* empty = put(1, 22);
    // The generator is shared, so an extra draw would shift later random results. Seeding with 7,
    // running the builder and comparing the next value with a fresh seed's first value shows
    // whether it drew.
    game_srand(7);
    build_content_tour(empty);
    EXPECT_EQ(empty->pr_count, 0);
    const int untouched = game_rand();
    game_srand(7);
    EXPECT_EQ(game_rand(), untouched); // no draws were made

    // Alpha's gate: one point, sixteen draws.
    DynamicObject* touring = put(0, 22);
    game_srand(7);
    build_content_tour(touring);
    ASSERT_EQ(touring->pr_count, 1);
    // The tour holds the object that stands for the gate, not the region content entry.
    EXPECT_EQ(touring->pr[0], &gate_object_);
    const int after = game_rand();
    game_srand(7);
    // Sixteen draws are thrown away, so the seventeenth must match the one taken after the build.
    // The number is sixteen even though the tour has a single point.
    for (int i = 0; i < 16; ++i) game_rand();
    EXPECT_EQ(game_rand(), after);
}

TEST_F(Orders, RegionListThatLeadsNowhereEndsTheFrame)
{
    // Beta has no tour points; every pz entry means "this region again" or lies outside the table.
    DynamicObject* patrol = put(1, 22);
    patrol->mission = MISSION_PATROL;
    patrol->action = ACTION_HALT;
    // The first entry equals region_count, which stands for the current region; 999 and -5 lie
    // outside the table. A search that only skipped bad entries would go round for ever.
    patrol->pz = new std::int16_t[3]{static_cast<std::int16_t>(region_count), 999, -5};
    patrol->pz_count = 3;
    mission_step(patrol); // returns: no endless search
    EXPECT_EQ(patrol->destination_region, -1);
    EXPECT_EQ(patrol->target, nullptr);
    // A real region in the list is the next destination.
    patrol->pz[1] = 0;
    mission_step(patrol);
    EXPECT_EQ(patrol->destination_region, 0);
    // The test allocated the list, so it deletes it and clears pointer and count before the object
    // is torn down.
    delete[] patrol->pz;
    patrol->pz = nullptr;
    patrol->pz_count = 0;
}

TEST_F(Orders, PatrolPointsOnlyOnASurface)
{
    DynamicObject* spacecraft = put(0, 22, 0.0, 0, 5000);
    // The craft sits at x = 0, so the returned point alone says little; the null list shows that
    // no points were made.
    EXPECT_EQ(next_patrol_point(spacecraft).x, 0.0);
    EXPECT_EQ(spacecraft->pp, nullptr);

    for (std::uint32_t flags : {0u, 0x8u}) {
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            // Odd seeds give a slow craft and even seeds a fast one, so the limits are tried at
            // both speeds, with and without flag 0x8.
            DynamicObject* o = put(2, 22, 500.0, flags, seed % 2 ? 3000 : 30000);
            game_srand(seed);
            const Vector3d first = next_patrol_point(o);
            // The count is asserted because the loop below indexes by it. Point 0 is where the
            // craft stands, so the first destination is point 1 and there are four to nine legs.
            ASSERT_GE(o->pp_count, 5);
            ASSERT_LE(o->pp_count, 10);
            EXPECT_EQ(o->pp_index, 1);
            EXPECT_EQ(o->pp[0].position.x, 500.0);
            EXPECT_EQ(first.x, o->pp[1].position.x);
            for (int i = 1; i < o->pp_count; ++i) {
                // Each leg is measured from the point before it and may reach 100000; the small
                // margin absorbs rounding.
                const double step = o->pp[i].position.Minus(o->pp[i - 1].position).Length();
                EXPECT_LE(step, 100000.0 + 1e-6);
                EXPECT_EQ(o->pp[i].value, -1);
                EXPECT_EQ(o->pp[i].position.z, 0.0);
            }
            clear_patrol_points(o);
        }
    }

    // The first leg runs along the nose, the first column of the rotation: a craft turned so that the first
    // row (-0.6, -0.8) differs from it heads (-0.6, 0.8).
    DynamicObject* turned = put(2, 22, 500.0, 0, 3000);
    const float turn[3][3] = {{-0.6f, -0.8f, 0.0f}, {0.8f, -0.6f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    std::copy(&turn[0][0], &turn[0][0] + 9, &turned->orientation.rotation[0][0]);
    game_srand(1);
    // Only the direction is compared, since the length of the leg varies. Row and column agree in
    // x, so the sign of y tells which one was used.
    const Vector3d leg = next_patrol_point(turned).Minus(turned->position).Normalized();
    EXPECT_NEAR(leg.x, -0.6, 1e-6);
    EXPECT_NEAR(leg.y, 0.8, 1e-6);
    clear_patrol_points(turned);
}

TEST_F(Orders, MissionTargetsAndMorale)
{
    DynamicObject* o = put(0, 22);
    struct Case {
        int mission, wanted, kind;
        double distance;
        bool accepted;
    };
    // A wanted kind of -1 leaves the choice to the mission: SEAD then takes 28 but not 22.
    // Otherwise the kinds must match, as with 13 against 14. Patrol accepts a target at exactly
    // 240000 while SAR refuses one at 240001. Strike accepts kind 1 although 5 was wanted, even at
    // 1e9.
    const Case cases[] = {
        {MISSION_SAD, -1, 13, 0, true},      {MISSION_SAD, 13, 13, 0, true},  {MISSION_SAD, 13, 14, 0, false},
        {MISSION_SEAD, -1, 22, 0, false},    {MISSION_SEAD, -1, 28, 0, true}, {MISSION_SEAD, 27, 28, 0, false},
        {MISSION_CAP, 22, 22, 0, true},      {MISSION_CAP, 22, 13, 0, false}, {MISSION_CAP, -1, 20, 0, false},
        {MISSION_PATROL, -1, 1, 240000, true}, {MISSION_SAR, -1, 1, 240001, false},
        {MISSION_STRIKE, 5, 1, 1e9, true},
    };
    for (const Case& c : cases) {
        // The craft stands at x = 0, so the x given here is the distance between the two.
        DynamicObject* candidate = put(0, c.kind, c.distance);
        o->mission = static_cast<std::uint8_t>(c.mission);
        o->mission_parameter = static_cast<std::int16_t>(c.wanted);
        EXPECT_EQ(mission_accepts_target(o, candidate), c.accepted) << c.mission << " " << c.kind;
    }

    ShipRecord& craft = fleet(3);
    craft.fleet_slot = 3;
    craft.state = SLOT_IN_FLIGHT;
    craft.condition = 25;
    // The results fit a draw from 0 to 49 that must be below condition minus 25: at 25 no draw
    // passes, at 75 every draw does, and at 74 only a 49 fails.
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        game_srand(seed);
        EXPECT_FALSE(morale_check(&craft));
    }
    craft.condition = 75;
    EXPECT_TRUE(morale_check(&craft));
    craft.condition = 74;
    int kept = 0;
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        game_srand(seed);
        // The draw is predicted from the seed, and the generator is seeded again so that
        // morale_check gets the same number.
        const int draw = game_rand() % 50;
        game_srand(seed);
        EXPECT_EQ(morale_check(&craft), draw < 49);
        kept += draw < 49;
    }
    // About 196 of 200 seeds should pass, so this bound catches a generator that keeps returning
    // the failing draw.
    EXPECT_GT(kept, 150);
    craft.state = SLOT_IN_USE;
    // Condition 74 would nearly always pass in flight; here the slot state alone decides.
    EXPECT_FALSE(morale_check(&craft));
}

} // namespace
