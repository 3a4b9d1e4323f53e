/*
 * Sets up small scenes by hand, points chosen fields at one object, ends or moves that object, and
 * checks field by field what is cleared and what stays. Most scenes go through
 * region_remove_object, whose last argument is 1 for an object that ends and 0 for one that
 * changes region; others call object_removed, deactivate_object or sweep_dead_objects. One test
 * needs no region and compares the scrub with its read-only check directly. An object still linked
 * at the end is left to its region, while one that was unlinked is deleted by the test.
 */
#include "world_fixture.h"

#include "data/alliance.h"
#include "dynamics/object_release.h"
#include "dynamics/reference_scrub.h"
#include "hud/camera.h"
#include "world/object_removed.h"

namespace {

class ObjectRemoved : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The two hull kinds differ only in the second argument. The one with 5 leaves a wreck,
        // and AWreckStaysHomeOfItsPersonsOnly runs the same steps on both to show the difference.
        carrier_kind = add_definition(24, 0);
        wrecking_kind = add_definition(24, 5);
        fighter_kind = add_definition(22, 0);
        person_kind = add_definition(5, 0);
    }
    int carrier_kind = 0, wrecking_kind = 0, fighter_kind = 0, person_kind = 0;
};

} // namespace

// Moves a carrier out of its region and later destroys its fighter, so both meanings of the last
// argument are seen on the same pair of links, home and launch slot.
TEST_F(ObjectRemoved, ChangingRegionKeepsHomeAndLaunchSlotsButDropsTargets)
{
    Region& r = region(0);
    DynamicObject* carrier = new_object(carrier_kind);
    DynamicObject* fighter = new_object(fighter_kind);
    DynamicObject* enemy = new_object(fighter_kind);
    for (DynamicObject* o : {carrier, fighter, enemy}) region_add_object(&r, o, nullptr);
    // The slots and the tracked table are arrays on the stack lent to heap objects, so they must
    // be taken back before anything frees those objects.
    LaunchSlot slots[2];
    slots[1].object = fighter;
    slots[1].state = 1;
    carrier->launch_slots = slots;
    carrier->n_launch_slots = 2;
    fighter->home = carrier;
    // The carrier sits between two empty entries, so the clearing has to look past a null at the
    // start of the table.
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
    // The carrier's event was the only one in the list, so dropping it leaves the list head null.
    EXPECT_EQ(minute_events, nullptr);

    // The fighter is destroyed: its slot empties and is ready again 1800 minutes later.
    region_add_object(&r, carrier, nullptr);
    // A fixed clock makes the timer exact: 500 + 1800 = 2300. The slot stores the minute at which
    // it is ready, not the minutes left.
    game_clock_minutes = 500;
    region_remove_object(&r, fighter, 1);
    EXPECT_EQ(slots[1].object, nullptr);
    EXPECT_EQ(slots[1].state, 4);
    EXPECT_EQ(slots[1].timer, 2300);
    // The carrier and the enemy are still linked and are freed with their region, so the stack
    // arrays are detached first. The fighter was unlinked by its removal and is deleted here.
    carrier->launch_slots = nullptr;
    enemy->tracked = nullptr;
    relation_memory_free(carrier);
    relation_memory_free(enemy);
    delete fighter;
}

// Checks that the camera pointers let go of a removed object, whether it was destroyed or only
// moved on, and that pointers to uninvolved objects are left alone.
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
        // The lambdas capture nothing, so they convert to plain function pointers.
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
        // The view follows the hunter, not the prey. It is cleared because the hunter loses its
        // target in this removal, although the hunter itself stays in the region.
        camera_lookat = hunter;
        c.remove(&r, prey);
        EXPECT_EQ(camera_second_object, nullptr);
        EXPECT_EQ(camera_third_object, nullptr);
        EXPECT_EQ(hunter->target, nullptr);
        EXPECT_EQ(camera_lookat, nullptr);
        region_add_object(&r, prey, nullptr);

        // The counterpart: none of the three pointers names the prey, and the hunter's target is
        // already null from the first removal, so nothing may change.
        camera_second_object = bystander;
        camera_third_object = hunter;
        camera_lookat = bystander;
        c.remove(&r, prey);
        EXPECT_EQ(camera_second_object, bystander);
        EXPECT_EQ(camera_third_object, hunter);
        EXPECT_EQ(camera_lookat, bystander);
        // The prey is linked again so that the next case can remove it, and so that region_free
        // frees it at the end.
        region_add_object(&r, prey, nullptr);
    }
    // An object hidden as a wreck goes from the camera's objects too.
    camera_third_object = prey;
    // The prey is hidden without being unlinked, so the camera has to forget it even though no
    // region removal takes place.
    prey->wreck_ms = 0;
    deactivate_object(prey);
    EXPECT_EQ(camera_third_object, nullptr);
    // The second object and the view still name the bystander here. They are globals, so they are
    // cleared before the region frees it.
    camera_second_object = camera_third_object = camera_lookat = nullptr;
    region_free(&r);
}

// Runs the same two stages on a hull that leaves a wreck and on one that does not. After the first
// stage the wreck is still home to the person and orbit body to the orbiter, while the plain hull
// has lost both links; after the second stage neither hull has any.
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
        // A craft loses its home and its dock target in both runs: a wreck keeps neither for
        // craft.
        EXPECT_EQ(craft->home, nullptr);
        EXPECT_EQ(craft->dock_target, nullptr);
        EXPECT_EQ(orbiter->orbit_body, wreck ? carrier : nullptr) << wreck;
        region_remove_object(&r, carrier, 1);
        EXPECT_EQ(person->home, nullptr) << wreck;
        EXPECT_EQ(orbiter->orbit_body, nullptr) << wreck;
        // Only the carrier was unlinked; the person, the craft and the orbiter are freed with the
        // region.
        delete carrier;
        region_free(&r);
    }
}

// Plants one target in the designations and orders of three fleet records and a probe in the slots
// of one, then removes each. The probe is moved first and killed afterwards, to show that a move
// leaves its slot alone.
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
    // Designations 0 and 3 get different weapon indices, 5 and 6, so the checks can tell an index
    // that was kept from one that was reset.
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
    // Outside the main designation the weapon goes with the target: 6 becomes 255.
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
    // The probe is linked again and marked dead before the removal with 1, which is the case that
    // gives up its slot.
    probe->life_state = LIFE_DEAD;
    region_remove_object(&r, probe, 1);
    EXPECT_EQ(ship.probe_slots[2].probe, nullptr);
    // The kind is reset along with the pointer, from 197 to 9999, so a freed slot is told by both
    // fields.
    EXPECT_EQ(ship.probe_slots[2].kind, 9999);
    EXPECT_EQ(ship.carried_objects[5], nullptr);
    delete target;
    delete probe;
}

// Two tags name the same structure and differ only in the lowest flag bit. When the structure
// ends, the tag with that bit set loses its pointer and the other keeps it.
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
    // Both tags lose 0x80 and gain 0x02, while the lowest bit stays as it was: 0x80 becomes 0x02
    // and 0x81 becomes 0x03.
    EXPECT_EQ(kept->flags, 0x02u);
    EXPECT_EQ(dropped->object, nullptr);
    EXPECT_EQ(dropped->flags, 0x03u);
    region_remove_tag(&surface, dropped);
    EXPECT_EQ(surface.tags, kept);
    delete bunker;
}

// The read-only check that lets a batch of ending objects skip the walk must look at every field the scrub
// clears: a field it missed would keep a pointer to a freed object.
TEST_F(ObjectRemoved, TheHeldCheckSeesEveryFieldTheScrubClears)
{
    // One row for each pointer field: its flags, a setter and a test of the field itself, so that
    // the scrub is not judged by the check alone.
    struct Field {
        const char* name;
        std::uint32_t flags; // every flag whose scrub clears it
        void (*set)(DynamicObject* d, WorldObject* o);
        bool (*holds)(const DynamicObject* d, const WorldObject* o);
    };
// The cast turns the WorldObject pointer into the field's own type, which may be a derived class;
// that holds here because the object stored is a DynamicObject. The member name doubles as the
// text shown on failure.
#define ORVAX_FIELD(member, flags)                                                                             \
    Field{#member, flags, [](DynamicObject* d, WorldObject* o) { d->member = static_cast<decltype(d->member)>(o); }, \
          [](const DynamicObject* d, const WorldObject* o) { return d->member == o; }}
    // A pointer field that the scrub newly clears needs a row here, or the test will not notice
    // that the check misses it. A row must name every flag that clears its field: if towed listed
    // only SCRUB_TOWS, the complement would still hold SCRUB_TOW_LINKS and the first expectation
    // would fail.
    const Field fields[] = {
        ORVAX_FIELD(goal, SCRUB_GOAL),
        ORVAX_FIELD(target, SCRUB_TARGET),
        ORVAX_FIELD(launcher, SCRUB_LAUNCHER),
        ORVAX_FIELD(leader, SCRUB_LEADER),
        ORVAX_FIELD(escorted, SCRUB_ESCORTED),
        ORVAX_FIELD(orbit_body, SCRUB_ORBIT_BODY),
        ORVAX_FIELD(home, SCRUB_HOME),
        ORVAX_FIELD(dock_target, SCRUB_DOCK_TARGET),
        ORVAX_FIELD(towed, SCRUB_TOWS | SCRUB_TOW_LINKS),
        ORVAX_FIELD(towed_by, SCRUB_TOWS | SCRUB_TOW_LINKS),
        ORVAX_FIELD(tow_target, SCRUB_TOWS | SCRUB_TOW_LINKS),
        ORVAX_FIELD(tractor_anchor, SCRUB_TOWS),
        ORVAX_FIELD(attached_to, SCRUB_TOWS),
        ORVAX_FIELD(landed_on, SCRUB_TOWS),
        ORVAX_FIELD(route_step, SCRUB_ROUTE_STEP),
        ORVAX_FIELD(tdu_object, SCRUB_OBJECT_LIST),
        ORVAX_FIELD(escort_threat, SCRUB_WORK_LINKS),
        ORVAX_FIELD(locked_object, SCRUB_WORK_LINKS),
        ORVAX_FIELD(contact_object, SCRUB_WORK_LINKS),
        ORVAX_FIELD(aim_target, SCRUB_WORK_LINKS),
        ORVAX_FIELD(hostility_link, SCRUB_WORK_LINKS),
    };
#undef ORVAX_FIELD
    DynamicObject d;
    DynamicObject gone, other;
    // The order matters: a count of 1 covers only other, a count of 2 covers both, and batch + 1
    // with a count of 1 covers only gone.
    const WorldObject* batch[] = {&other, &gone};
    for (const Field& f : fields) {
        // The reference must go unseen under all other flags, be seen under its own, and go unseen
        // when the batch lacks the object. The scrub then empties the field, so d starts the next
        // row without a leftover that would upset its complement check.
        f.set(&d, &gone);
        EXPECT_FALSE(object_refers_to_any(&d, batch, 2, ~f.flags)) << f.name;
        EXPECT_TRUE(object_refers_to_any(&d, batch, 2, f.flags)) << f.name;
        EXPECT_FALSE(object_refers_to_any(&d, batch, 1, f.flags)) << f.name; // &other alone
        scrub_object_references(&d, &gone, f.flags);
        EXPECT_FALSE(f.holds(&d, &gone)) << f.name;
        EXPECT_FALSE(object_refers_to_any(&d, batch, 2, f.flags)) << f.name;
    }

    // The lists and tables of the object.
    WorldObject* tracked[3] = {nullptr, nullptr, &gone};
    d.tracked = tracked;
    d.max_tracked = 3;
    EXPECT_TRUE(object_refers_to_any(&d, batch, 2, SCRUB_TRACKED));
    d.max_tracked = 2; // only the capacity counts
    EXPECT_FALSE(object_refers_to_any(&d, batch, 2, SCRUB_TRACKED));
    // Each borrowed table is taken off again after its check, so d does not keep a pointer to a
    // local array.
    d.tracked = nullptr;
    d.max_tracked = 0;
    WorldObject* list[2] = {&other, nullptr};
    d.pr = list;
    d.pr_count = 2;
    EXPECT_TRUE(object_refers_to_any(&d, batch, 2, SCRUB_OBJECT_LIST)); // other is of the batch too
    EXPECT_FALSE(object_refers_to_any(&d, batch + 1, 1, SCRUB_OBJECT_LIST));
    d.pr = nullptr;
    d.pr_count = 0;
    AttachedNode rider;
    rider.object = &gone;
    d.attached = &rider;
    EXPECT_TRUE(object_refers_to_any(&d, batch, 2, SCRUB_ATTACHED));
    d.attached = nullptr;
    LaunchSlot slots[2];
    slots[1].object = &gone;
    d.launch_slots = slots;
    d.n_launch_slots = 2;
    EXPECT_TRUE(object_refers_to_any(&d, batch, 2, SCRUB_LAUNCH_SLOTS));
    d.launch_slots = nullptr;
    d.n_launch_slots = 0;
    // The node comes from the heap, unlike the tables above, because the scrub takes the whole
    // node out of the list: relations is null afterwards.
    d.relations = new RelationNode;
    d.relations->object = &gone;
    EXPECT_TRUE(object_refers_to_any(&d, batch, 2, SCRUB_RELATIONS));
    scrub_object_references(&d, &gone, SCRUB_RELATIONS);
    EXPECT_EQ(d.relations, nullptr);
}

// Shots that end in one sweep share one walk; each of them held anywhere in the active regions still has
// every holder cleared (one holder may hold two), and the others go as well.
TEST_F(ObjectRemoved, ShotsEndingTogetherLeaveNoHolderBehind)
{
    Region& here = region(0);
    // The second region holds an object that aims at a shot of the first, so sweeping one region
    // has to clear holders in the other.
    Region& there = region(1);
    DynamicObject* hunter = new_object(fighter_kind);
    DynamicObject* far = new_object(fighter_kind);
    region_add_object(&here, hunter, nullptr);
    region_add_object(&there, far, nullptr);
    const auto shot = [] {
        auto* s = new MovingObject;
        s->flags = OBJECT_WORLD | OBJECT_SHOT;
        // A negative lifetime makes the shot end in the next sweep; flying gets 100 instead and
        // survives the first one.
        s->lifetime_ms = -1;
        return s;
    };
    MovingObject* plain = shot();
    MovingObject* aimed_at = shot();
    MovingObject* flying = shot();
    flying->lifetime_ms = 100;
    for (MovingObject* s : {plain, aimed_at, flying}) region_add_static(&here, s);
    // The shot aimed_at has holders in both regions, and the hunter holds two ending shots in
    // different fields plus the surviving one, which must stay in goal.
    far->target = aimed_at;
    hunter->aim_target = aimed_at;
    hunter->goal = flying;
    hunter->escorted = plain;
    sweep_dead_objects(&here, 1);
    EXPECT_EQ(here.shots, flying);
    EXPECT_EQ(flying->next, nullptr);
    EXPECT_EQ(far->target, nullptr);
    EXPECT_EQ(hunter->aim_target, nullptr);
    EXPECT_EQ(hunter->escorted, nullptr);
    EXPECT_EQ(hunter->goal, flying);

    // None held: they go all the same.
    hunter->goal = nullptr;
    // A new expired shot joins flying, now expired too, and with goal cleared no field set here
    // names either. The sweep must still empty the list when there is no holder to clear.
    region_add_static(&here, shot());
    flying->lifetime_ms = -1;
    sweep_dead_objects(&here, 1);
    EXPECT_EQ(here.shots, nullptr);
    region_free(&here);
    region_free(&there);
}
