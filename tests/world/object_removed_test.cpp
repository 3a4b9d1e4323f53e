#include "world_fixture.h"

#include "data/alliance.h"
#include "dynamics/object_release.h"
#include "hud/camera.h"
#include "world/object_removed.h"

namespace {

class ObjectRemoved : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        carrier_kind = add_definition(24, 0);
        wrecking_kind = add_definition(24, 5);
        fighter_kind = add_definition(22, 0);
        person_kind = add_definition(5, 0);
    }
    int carrier_kind = 0, wrecking_kind = 0, fighter_kind = 0, person_kind = 0;
};

} // namespace

TEST_F(ObjectRemoved, ChangingRegionKeepsHomeAndLaunchSlotsButDropsTargets)
{
    Region& r = region(0);
    DynamicObject* carrier = new_object(carrier_kind);
    DynamicObject* fighter = new_object(fighter_kind);
    DynamicObject* enemy = new_object(fighter_kind);
    for (DynamicObject* o : {carrier, fighter, enemy}) region_add_object(&r, o, nullptr);
    LaunchSlot slots[2];
    slots[1].object = fighter;
    slots[1].state = 1;
    carrier->launch_slots = slots;
    carrier->n_launch_slots = 2;
    fighter->home = carrier;
    WorldObject* tracked[3] = {nullptr, carrier, nullptr};
    enemy->tracked = tracked;
    enemy->max_tracked = 3;
    enemy->target = carrier;
    enemy->goal = carrier;
    relation_memory_add(enemy, carrier, true);
    add_event(EVENT_RST_DETECT, carrier, 9, minute_events, 4, 0, 0);

    // The carrier jumps to another region.
    region_remove_object(&r, carrier, 0);
    EXPECT_EQ(fighter->home, carrier);
    EXPECT_EQ(slots[1].object, fighter);
    EXPECT_EQ(enemy->target, nullptr);
    EXPECT_EQ(enemy->goal, nullptr);
    EXPECT_EQ(tracked[1], nullptr);
    for (const RelationNode* n = enemy->relations; n; n = n->next) EXPECT_NE(n->object, carrier);
    EXPECT_EQ(minute_events, nullptr);

    // The fighter is destroyed: its slot empties and is ready again 1800 minutes later.
    region_add_object(&r, carrier, nullptr);
    game_clock_minutes = 500;
    region_remove_object(&r, fighter, 1);
    EXPECT_EQ(slots[1].object, nullptr);
    EXPECT_EQ(slots[1].state, 4);
    EXPECT_EQ(slots[1].timer, 2300);
    carrier->launch_slots = nullptr;
    enemy->tracked = nullptr;
    relation_memory_free(carrier);
    relation_memory_free(enemy);
    delete fighter;
}

TEST_F(ObjectRemoved, TheViewsForgetTheObject)
{
    Region& r = region(0);
    DynamicObject* hunter = new_object(fighter_kind);
    DynamicObject* prey = new_object(fighter_kind);
    DynamicObject* bystander = new_object(fighter_kind);
    for (DynamicObject* o : {hunter, prey, bystander}) region_add_object(&r, o, nullptr);
    hunter->target = prey;

    // The external camera's second and third objects, and the chase view's object when it is the object
    // that lost its target; anything else stays.
    struct Case {
        const char* how;
        void (*remove)(Region*, DynamicObject*);
    } const cases[] = {
        {"destroyed", [](Region* region, DynamicObject* o) { region_remove_object(region, o, 1); }},
        {"moved on", [](Region* region, DynamicObject* o) { region_remove_object(region, o, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        hunter->target = prey;
        camera_second_object = prey;
        camera_third_object = prey;
        camera_lookat = hunter;
        c.remove(&r, prey);
        EXPECT_EQ(camera_second_object, nullptr);
        EXPECT_EQ(camera_third_object, nullptr);
        EXPECT_EQ(hunter->target, nullptr);
        EXPECT_EQ(camera_lookat, nullptr);
        region_add_object(&r, prey, nullptr);

        camera_second_object = bystander;
        camera_third_object = hunter;
        camera_lookat = bystander;
        c.remove(&r, prey);
        EXPECT_EQ(camera_second_object, bystander);
        EXPECT_EQ(camera_third_object, hunter);
        EXPECT_EQ(camera_lookat, bystander);
        region_add_object(&r, prey, nullptr);
    }
    // An object hidden as a wreck goes from the camera's objects too.
    camera_third_object = prey;
    prey->wreck_ms = 0;
    deactivate_object(prey);
    EXPECT_EQ(camera_third_object, nullptr);
    camera_second_object = camera_third_object = camera_lookat = nullptr;
    region_free(&r);
}

TEST_F(ObjectRemoved, AWreckStaysHomeOfItsPersonsOnly)
{
    Region& r = region(0);
    for (const bool wreck : {true, false}) {
        DynamicObject* carrier = new_object(wreck ? wrecking_kind : carrier_kind);
        DynamicObject* person = new_object(person_kind);
        DynamicObject* craft = new_object(fighter_kind);
        DynamicObject* orbiter = new_object(fighter_kind);
        for (DynamicObject* o : {carrier, person, craft, orbiter}) region_add_object(&r, o, nullptr);
        person->home = carrier;
        craft->home = carrier;
        craft->dock_target = carrier;
        orbiter->orbit_body = carrier;
        // The dead hull ages in its region, then a sweep without wrecks frees it.
        carrier->life_state = 30;
        object_removed(carrier, 1);
        EXPECT_EQ(person->home, wreck ? carrier : nullptr) << wreck;
        EXPECT_EQ(craft->home, nullptr);
        EXPECT_EQ(craft->dock_target, nullptr);
        EXPECT_EQ(orbiter->orbit_body, wreck ? carrier : nullptr) << wreck;
        region_remove_object(&r, carrier, 1);
        EXPECT_EQ(person->home, nullptr) << wreck;
        EXPECT_EQ(orbiter->orbit_body, nullptr) << wreck;
        delete carrier;
        region_free(&r);
    }
}

TEST_F(ObjectRemoved, FleetRecordsForgetDesignationsAndLostProbes)
{
    ShipRecord& ship = fleet(0);
    ShipRecord& fighter = fleet(1);
    ShipRecord& shuttle = fleet(17);
    Region& r = region(0);
    DynamicObject* target = new_object(fighter_kind);
    DynamicObject* probe = new_object(fighter_kind);
    region_add_object(&r, target, nullptr);
    region_add_object(&r, probe, nullptr);
    ship.designations[0] = MtdState{0, 0, 2, 0, 0, 5, target};
    ship.designations[3] = MtdState{0, 0, 2, 0, 0, 6, target};
    fighter.designations[0].target = target;
    shuttle.designations[0].target = target;
    ship.order_target = target;
    fighter.order_object = target;
    ship.probe_slots[2].probe = probe;
    ship.probe_slots[2].kind = 197;
    ship.carried_objects[5] = probe;

    region_remove_object(&r, target, 1);
    EXPECT_EQ(ship.designations[0].target, nullptr);
    EXPECT_EQ(ship.designations[0].state, 0);
    EXPECT_EQ(ship.designations[0].weapon_index, 5); // the main designation keeps its weapon
    EXPECT_EQ(ship.designations[3].weapon_index, 255);
    EXPECT_EQ(fighter.designations[0].target, nullptr);
    EXPECT_EQ(shuttle.designations[0].target, nullptr); // every record's own designation is cleared
    EXPECT_EQ(ship.order_target, nullptr);
    EXPECT_EQ(fighter.order_object, nullptr);

    // A probe that only changes region keeps its slot; a killed one frees it.
    region_remove_object(&r, probe, 0);
    EXPECT_EQ(ship.probe_slots[2].probe, probe);
    EXPECT_EQ(ship.carried_objects[5], probe);
    region_add_object(&r, probe, nullptr);
    probe->life_state = LIFE_DEAD;
    region_remove_object(&r, probe, 1);
    EXPECT_EQ(ship.probe_slots[2].probe, nullptr);
    EXPECT_EQ(ship.probe_slots[2].kind, 9999);
    EXPECT_EQ(ship.carried_objects[5], nullptr);
    delete target;
    delete probe;
}

TEST_F(ObjectRemoved, SurfaceTagsLoseTheirStructure)
{
    Region& surface = region(2);
    DynamicObject* bunker = new_object(carrier_kind);
    region_add_object(&surface, bunker, nullptr);
    auto* kept = new SurfaceTag;
    auto* dropped = new SurfaceTag;
    kept->object = bunker;
    kept->flags = 0x80;
    dropped->object = bunker;
    dropped->flags = 0x81;
    region_add_tag(&surface, kept);
    region_add_tag(&surface, dropped);
    EXPECT_EQ(region_find_tag(&surface, 0, 0), dropped);
    region_remove_object(&surface, bunker, 1);
    EXPECT_EQ(kept->object, bunker);
    EXPECT_EQ(kept->flags, 0x02u);
    EXPECT_EQ(dropped->object, nullptr);
    EXPECT_EQ(dropped->flags, 0x03u);
    region_remove_tag(&surface, dropped);
    EXPECT_EQ(surface.tags, kept);
    delete bunker;
}
