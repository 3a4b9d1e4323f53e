/*
 * Checks how dynamic objects come to rest on one another, ride along, and are let go or handed
 * over. Riding is recorded in the rider's attached_to and in a node on the carrier's list, and it
 * also shapes the region's object list, where a rider belongs behind its carrier. A test makes
 * objects, links them into the region in a chosen order, calls the riding functions, and then
 * compares both lists by object address. The objects must be linked before a landing, because the
 * landing reorders that list. The contact normal, the special definition numbers and the fleet
 * records are globals, so the fixture resets or restores them around each test.
 */
#include "dynamics/riders.h"

#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/geometry_fixture.h"
#include "dynamics/model_geometry.h"
#include "support/fp_gear_fixture.h"
#include "support/call_log.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <initializer_list>
#include <vector>

namespace {

// A planet-surface region whose objects the test makes; a platform with a level plate (half-size 10) at
// the origin.
class Riders : public testing::Test {
  protected:
    void SetUp() override
    {
        contact_state_reset();
        region_.planet_surface = 1;
        person_.kind = 5;
        craft_.kind = 1;
        // TheSteepTest overwrites these two globals. TearDown puts them back even when a failed
        // ASSERT ends the test early.
        saved_djp_ = object_definitions.djp_definition;
        saved_supply_ = object_definitions.supply_platform_definition;
    }
    void TearDown() override
    {
        // Runs while all the objects still exist, because rider nodes and attached_to point from
        // one object to another.
        for (DynamicObject& o : objects_) detach_riders(&o);
        contact_state_reset();
        object_definitions.djp_definition = saved_djp_;
        object_definitions.supply_platform_definition = saved_supply_;
        call_logging = false;
        logged_calls().clear();
        // Slot 3 is the one the landing test fills. A landing that fails to clear it would
        // otherwise leave 4000 for later tests.
        fleet_records[3].takeoff_ms = 0;
    }

    DynamicObject* make(const Vector3d& position, const ObjectDefinition* definition = nullptr)
    {
        DynamicObject& o = objects_.emplace_back();
        o.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        // With all three positions equal, a new object starts without any movement behind it.
        o.position = o.sweep_start = o.previous_position = position;
        o.definition = const_cast<ObjectDefinition*>(definition ? definition : &craft_);
        o.region = &region_;
        // All objects of a test share this one gear, so setting a posture sets it for every person
        // in the test.
        o.fp_character = gear_.get(); // persons read their stance from it
        return &o;
    }
    DynamicObject* platform(const Vector3d& position = Vector3d())
    {
        DynamicObject* p = make(position);
        p->group = plate_.group();
        // Encloses the whole plate: its corners lie at sqrt(10 * 10 + 10 * 10), about 14.1, from
        // the centre.
        p->radius = 15.0f;
        return p;
    }
    // Links the objects into the region's list in this order.
    void link(std::initializer_list<DynamicObject*> order)
    {
        // Builds the list anew on every call. An object left out is no longer reachable from the
        // region, though it stays in objects_ and keeps its old next pointer.
        region_.objects = nullptr;
        WorldObject* last = nullptr;
        for (DynamicObject* o : order) {
            o->next = nullptr;
            if (last)
                last->next = o;
            else
                region_.objects = o;
            last = o;
        }
    }
    std::vector<const WorldObject*> order() const
    {
        std::vector<const WorldObject*> list;
        for (const WorldObject* o = region_.objects; o; o = o->next) list.push_back(o);
        return list;
    }
    // Goes from the head node on, so the rider added last comes first in the result.
    static std::vector<const WorldObject*> riders_of(const DynamicObject* carrier)
    {
        std::vector<const WorldObject*> list;
        for (const AttachedNode* n = carrier->attached; n; n = n->next) list.push_back(n->object);
        return list;
    }

    Region region_;
    ObjectDefinition person_;
    FpTestGear gear_;
    ObjectDefinition craft_;
    ModelGroup plate_{mesh_node(plate_mesh(10))};
    // A deque, because make() hands out pointers to its elements, and adding at the end of a deque
    // leaves earlier elements where they are. A vector could move them.
    std::deque<DynamicObject> objects_;
    int saved_djp_ = -1;
    int saved_supply_ = -1;
};

TEST_F(Riders, ALandingPutsTheRiderBehindItsCarrier)
{
    DynamicObject* a = make(Vector3d(1, 2, 0.5));
    DynamicObject* x = make(Vector3d(100, 0, 0));
    DynamicObject* b = platform();
    DynamicObject* y = make(Vector3d(200, 0, 0));
    // The rider starts ahead of its carrier, so the landing has to move it: a goes from first
    // place to directly behind b, while x and y keep their order.
    link({a, x, b, y});
    a->velocity = Vector3d(5, 0, -3);
    a->fleet_slot = 3;
    fleet_records[3].takeoff_ms = 4000;

    ASSERT_TRUE(land_on_object(a, b, false));
    EXPECT_EQ(a->attached_to, b);
    EXPECT_EQ(a->landed_on, b);
    EXPECT_EQ(a->on_ground, 1);
    EXPECT_EQ(a->velocity.Length(), 0.0);
    EXPECT_EQ(fleet_records[3].takeoff_ms, 0);
    // Fatal on failure, since the next lines read the head node. The carrier stands unturned at
    // the origin, so the offset equals the rider's position (1, 2, 0.5).
    ASSERT_EQ(riders_of(b), (std::vector<const WorldObject*>{a}));
    EXPECT_EQ(b->attached->offset.x, 1.0);
    EXPECT_EQ(b->attached->offset.y, 2.0);
    EXPECT_EQ(b->attached->offset.z, 0.5);
    EXPECT_EQ(order(), (std::vector<const WorldObject*>{x, b, a, y}));

    // Again, after moving on the carrier: still one node, the offset kept.
    a->position = Vector3d(3, 3, 0.5);
    ASSERT_TRUE(land_on_object(a, b, false));
    EXPECT_EQ(riders_of(b).size(), 1u);
    EXPECT_EQ(b->attached->offset.x, 1.0);
    EXPECT_EQ(order(), (std::vector<const WorldObject*>{x, b, a, y}));

    // Onto another carrier: off the first one's list.
    DynamicObject* c = platform(Vector3d(2, 2, 0));
    // c was made after the first link, so the list is rebuilt to include it. With c last, a has to
    // move to the very end.
    link({x, b, a, y, c});
    ASSERT_TRUE(land_on_object(a, c, false));
    EXPECT_EQ(a->attached_to, c);
    EXPECT_TRUE(riders_of(b).empty());
    EXPECT_EQ(riders_of(c), (std::vector<const WorldObject*>{a}));
    EXPECT_EQ(order(), (std::vector<const WorldObject*>{x, b, y, c, a}));
}

TEST_F(Riders, AFlyingPersonLandsStanding)
{
    DynamicObject* a = make(Vector3d(1, 1, 0.5), &person_);
    DynamicObject* b = platform();
    link({b, a});
    gear_->posture = 7;
    ASSERT_TRUE(land_on_object(a, b, false));
    EXPECT_EQ(gear_->posture, 0);
}

// At x = 50 the object is well past the plate's edge at 10. The landing still returns true but
// changes nothing, so a true result alone does not mean that the object is attached; attached_to
// tells that. Only the missing surface returns false.
TEST_F(Riders, AMissedRayOrNoSurface)
{
    DynamicObject* a = make(Vector3d(50, 0, 0.5));
    DynamicObject* b = platform();
    link({a, b});
    a->velocity = Vector3d(1, 2, 3);
    EXPECT_TRUE(land_on_object(a, b, true));
    EXPECT_EQ(a->attached_to, nullptr);
    EXPECT_EQ(a->landed_on, nullptr);
    EXPECT_EQ(b->attached, nullptr);
    EXPECT_EQ(a->velocity.y, 2.0);
    EXPECT_EQ(a->on_ground, 0);
    EXPECT_EQ(order(), (std::vector<const WorldObject*>{a, b}));
    EXPECT_FALSE(land_on_object(a, nullptr, false));
}

// The table brackets the limits from both sides: a person's lies between 0.80 and 0.82, a craft's
// between 0.89 and 0.91. The size of z counts and not its sign, so -0.82 passes for a person and
// -0.89 fails for a craft. The later rows hold the slope at 0.5, too steep for both, so that a
// landing there can only come from an exemption.
TEST_F(Riders, TheSteepTest)
{
    // Two numbers that differ from each other and from the 0 of the ordinary rows, so just the
    // rows with 7 or 8 meet the special surfaces.
    object_definitions.supply_platform_definition = 7;
    object_definitions.djp_definition = 8;
    struct Case {
        const char* what;
        double normal_z; // of the face last touched, in world axes
        bool person;
        int surface_definition;
        bool planet;
        int stance, previous_stance;
        bool landed;
    };
    const Case cases[] = {
        {"person, level enough", 0.82, true, 0, true, 0, 0, true},
        {"person, too steep", 0.80, true, 0, true, 0, 0, false},
        {"person, downward face", -0.82, true, 0, true, 0, 0, true},
        {"craft, level enough", 0.91, false, 0, true, 0, 0, true},
        {"craft, too steep", 0.89, false, 0, true, 0, 0, false},
        {"craft, downward and too steep", -0.89, false, 0, true, 0, 0, false},
        {"a wall (z = 0) passes", 0.0, false, 0, true, 0, 0, true},
        {"in space there is no test", 0.5, false, 0, false, 0, 0, true},
        {"the supply platform", 0.5, false, 7, true, 0, 0, true},
        {"the DJP", 0.5, true, 8, true, 0, 0, true},
        {"prone after standing", 0.5, true, 0, true, 2, 0, true},
        {"flying after crouching", 0.5, true, 0, true, 7, 1, true},
        {"kneeling after walking", 0.5, true, 0, true, 3, 1, true},
        {"prone after swimming", 0.5, true, 0, true, 2, 5, false},
        {"crouched after standing", 0.5, true, 0, true, 1, 0, false},
        {"a craft's stance is not asked", 0.5, false, 0, true, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        region_.planet_surface = c.planet ? 1 : 0;
        gear_->posture = c.stance;
        gear_->previous_posture = c.previous_stance;
        // A fresh pair for each row, so no attachment from an earlier row can affect the result.
        DynamicObject* a = make(Vector3d(1, 1, 0.5), c.person ? &person_ : &craft_);
        DynamicObject* b = platform();
        b->definition_index = static_cast<std::int16_t>(c.surface_definition);
        link({b, a});
        // Completes the normal to unit length: for z = 0.80 the side is sqrt(1 - 0.64) = 0.6. The
        // table is in world axes and contact_normal in model axes, hence the conversion.
        const double side = std::sqrt(1.0 - c.normal_z * c.normal_z);
        contact_normal = to_model_axes(Vector(static_cast<float>(side), 0.0f, static_cast<float>(c.normal_z)));
        EXPECT_EQ(land_on_object(a, b, true), c.landed);
        EXPECT_EQ(a->attached_to, c.landed ? b : nullptr);
        // Without the test every slope is taken.
        if (!c.landed) {
            // Sets the shared normal again so that the second call meets the same slope, whatever
            // the first call left there.
            contact_normal = to_model_axes(Vector(static_cast<float>(side), 0.0f, static_cast<float>(c.normal_z)));
            EXPECT_TRUE(land_on_object(a, b, false));
        }
    }
}

// Builds a chain in which c rides on b and b on a. A loop would have no valid list order, as each
// object would have to stand behind the other. The refused landings still return true and leave
// both lists as they were.
TEST_F(Riders, TwoObjectsNeverCarryEachOther)
{
    DynamicObject* a = platform(Vector3d(0, 0, 0));
    DynamicObject* b = platform(Vector3d(1, 1, 0.5));
    DynamicObject* c = platform(Vector3d(2, 2, 1));
    link({a, b, c});
    ASSERT_TRUE(land_on_object(b, a, false));
    ASSERT_TRUE(land_on_object(c, b, false));
    ASSERT_EQ(c->attached_to, b);

    // The pass meets the pair from the other side too: a on b, or on c above b, is ignored.
    EXPECT_TRUE(land_on_object(a, b, false));
    // a does not carry c directly, only through b, so the check has to follow the whole chain of
    // carriers.
    EXPECT_TRUE(land_on_object(a, c, false));
    EXPECT_TRUE(land_on_object(a, a, false));
    EXPECT_EQ(a->attached_to, nullptr);
    EXPECT_EQ(riders_of(a), (std::vector<const WorldObject*>{b}));
    EXPECT_EQ(riders_of(b), (std::vector<const WorldObject*>{c}));
    EXPECT_EQ(riders_of(c).size(), 0u);
    EXPECT_EQ(order(), (std::vector<const WorldObject*>{a, b, c}));
}

TEST_F(Riders, TheListOperations)
{
    DynamicObject* carrier = platform();
    DynamicObject* r1 = make(Vector3d(1, 0, 0));
    DynamicObject* r2 = make(Vector3d(0, 1, 0));
    DynamicObject* r3 = make(Vector3d(0, 0, 1));
    // The carrier is turned so that an offset left in world axes would differ from the expected
    // one.
    carrier->orientation.RotateZ(0x40000000u);

    // New nodes go to the head; the offset is in the carrier's frame.
    AttachedNode* n1 = attached_add(carrier, r1);
    attached_add(carrier, r2);
    EXPECT_EQ(riders_of(carrier), (std::vector<const WorldObject*>{r2, r1}));
    const Vector3d expected = carrier->orientation.InverseRotateVector(Vector3d(1, 0, 0));
    EXPECT_EQ(n1->offset.x, expected.x);
    EXPECT_EQ(n1->offset.y, expected.y);

    // A node whose rider was forgotten is reused.
    n1->object = nullptr;
    // The reused node keeps its place at the tail, so the list reads r2, r3; a new node would have
    // put r3 first.
    EXPECT_EQ(attached_add(carrier, r3), n1);
    EXPECT_EQ(riders_of(carrier), (std::vector<const WorldObject*>{r2, r3}));

    // Removing takes the first node of the object; an absent one changes nothing.
    attached_remove(carrier, r1);
    attached_remove(carrier, r2);
    // r1 left the list when its node passed to r3, so its removal is the one that changes nothing.
    EXPECT_EQ(riders_of(carrier), (std::vector<const WorldObject*>{r3}));

    // Detaching every rider.
    r3->attached_to = carrier;
    attached_add(carrier, r1);
    // The link is made in both directions, node and attached_to, because detaching has to clear
    // both.
    r1->attached_to = carrier;
    detach_riders(carrier);
    EXPECT_EQ(carrier->attached, nullptr);
    EXPECT_EQ(r1->attached_to, nullptr);
    EXPECT_EQ(r3->attached_to, nullptr);

    // Leaving the surface: off the carrier's list; a carrier that is no dynamic object is only forgotten.
    attached_add(carrier, r2);
    r2->attached_to = carrier;
    detach_from_surface(r2);
    EXPECT_EQ(r2->attached_to, nullptr);
    EXPECT_EQ(carrier->attached, nullptr);
    WorldObject ground;
    r2->attached_to = &ground;
    detach_from_surface(r2);
    EXPECT_EQ(r2->attached_to, nullptr);
}

// Only attached_to is set here, with no node on the carrier: the move works from that field and
// the region's list.
TEST_F(Riders, MoveAfterCarrier)
{
    DynamicObject* a = make(Vector3d());
    DynamicObject* b = make(Vector3d());
    DynamicObject* c = make(Vector3d());
    DynamicObject* d = make(Vector3d());
    link({a, b, c, d});
    b->attached_to = d;
    move_after_carrier(b);
    EXPECT_EQ(order(), (std::vector<const WorldObject*>{a, c, d, b}));
    // Already behind its carrier, or on none: left in place.
    c->attached_to = a;
    move_after_carrier(c);
    move_after_carrier(a);
    EXPECT_EQ(order(), (std::vector<const WorldObject*>{a, c, d, b}));
    // The head of the list.
    a->attached_to = b;
    move_after_carrier(a);
    // Moving the first object also has to change the region's head pointer, here from a to c.
    EXPECT_EQ(order(), (std::vector<const WorldObject*>{c, d, b, a}));

    // The per-region update that was to take the object next takes the objects it passed over first.
    link({a, b, c, d});
    a->attached_to = c;
    region_.update_next = a;
    move_after_carrier(a);
    EXPECT_EQ(order(), (std::vector<const WorldObject*>{b, c, a, d}));
    // If the update went on from a in its new place, b and c would miss their turn. Starting at b,
    // it takes b, c, a, d.
    EXPECT_EQ(region_.update_next, b);
    region_.update_next = nullptr;
}

TEST_F(Riders, HandingOverARestingPlaceAndRiders)
{
    DynamicObject* carrier = platform();
    DynamicObject* old_one = make(Vector3d(1, 1, 1));
    DynamicObject* new_one = make(Vector3d(1, 1, 1));
    DynamicObject* r1 = make(Vector3d(1, 1, 2));
    DynamicObject* r2 = make(Vector3d(1, 1, 3));
    DynamicObject* r3 = make(Vector3d(1, 1, 4));
    link({r1, r2, r3, new_one, carrier, old_one});

    attached_add(carrier, old_one);
    old_one->attached_to = carrier;
    take_over_resting_place(new_one, old_one);
    EXPECT_EQ(new_one->attached_to, carrier);
    EXPECT_EQ(old_one->attached_to, nullptr);
    EXPECT_EQ(riders_of(carrier), (std::vector<const WorldObject*>{new_one}));
    // The new object takes over the carrier's node and also moves behind the carrier, having stood
    // ahead of it.
    EXPECT_EQ(order(), (std::vector<const WorldObject*>{r1, r2, r3, carrier, new_one, old_one}));
    // Riding on nothing, there is nothing to hand over.
    take_over_resting_place(old_one, r1);
    EXPECT_EQ(old_one->attached_to, nullptr);

    for (DynamicObject* r : {r1, r2}) {
        attached_add(old_one, r);
        r->attached_to = old_one;
    }
    attached_add(new_one, r3);
    r3->attached_to = new_one;
    take_over_riders(new_one, old_one);
    // r1 was added before r2, so the old list reads r2, r1. It goes in front of the new carrier's
    // own rider r3 with its order kept.
    EXPECT_EQ(riders_of(new_one), (std::vector<const WorldObject*>{r2, r1, r3}));
    EXPECT_EQ(old_one->attached, nullptr);
    EXPECT_EQ(r1->attached_to, new_one);
    EXPECT_EQ(r2->attached_to, new_one);
    // Each rider behind its new carrier, moved in list order.
    EXPECT_EQ(order(), (std::vector<const WorldObject*>{carrier, new_one, r3, r1, r2, old_one}));

    // With the same object on both sides the list must stay as it is; joining it to itself would
    // lose riders or close a loop.
    take_over_riders(new_one, new_one);
    EXPECT_EQ(riders_of(new_one), (std::vector<const WorldObject*>{r2, r1, r3}));
}

} // namespace
