/*
 * Checks how a region's contents, objects, shots and marks are linked, walked, aged, swept and
 * freed, and how craft, persons and content positions are placed in it. The tests link things into
 * the fixture's regions, call the world functions directly and compare the resulting order, which
 * `pass` collects through the game's own iterator. Groups and content slots are often locals of a
 * test body while the regions outlive it, so those tests take the pointers back out before they
 * end. Globals such as `frame_ms`, `open_menu_count` and `contact_count` steer or record the steps
 * and are set just before the calls that depend on them.
 */
#include "world_fixture.h"

#include "commands/menus.h"
#include "core/game_random.h"
#include "hud/contact_list.h"
#include "world/group.h"

#include <cmath>
#include <functional>

namespace {

class Regions : public WorldTest {
  protected:
    // region_next_object gets the region and not the current object, so the place in the pass is
    // kept outside this loop. That is what allows an object to be unlinked while it is the current
    // one.
    std::vector<WorldObject*> pass(Region& r)
    {
        std::vector<WorldObject*> out;
        for (WorldObject* o = region_first_object(&r); o; o = region_next_object(&r)) out.push_back(o);
        return out;
    }
    // Returns a raw heap object. The tests hand it to region_add_static and never delete it
    // themselves. The definition index is narrowed to 16 bits, and it also decides where the shot
    // lands in the list.
    static MovingObject* new_shot(int definition_index, int lifetime_ms = 0)
    {
        auto* shot = new MovingObject;
        shot->flags = OBJECT_WORLD | OBJECT_SHOT;
        shot->definition_index = static_cast<std::int16_t>(definition_index);
        shot->lifetime_ms = lifetime_ms;
        return shot;
    }
    // Axis i of an object: column i of its rotation.
    static Vector3d axis(const WorldObject& o, int i)
    {
        return {o.orientation.rotation[0][i], o.orientation.rotation[1][i], o.orientation.rotation[2][i]};
    }
};

} // namespace

TEST_F(Regions, OnePassVisitsStaticsObjectsShotsAndMarks)
{
    Region& r = region(0);
    Group group;
    WorldObject s1, s2;
    s1.next = &s2;
    group.statics = &s1;
    r.content_group = &group;
    DynamicObject* a = new_object();
    DynamicObject* b = new_object();
    region_add_object(&r, a, nullptr);
    region_add_object(&r, b, nullptr);
    MovingObject* shot = new_shot(3);
    region_add_static(&r, shot);
    RegionMark* mark = region_mark_add(&r);
    EXPECT_EQ(pass(r), (std::vector<WorldObject*>{&s1, &s2, a, b, shot, mark}));
    // The counter goes up when something is linked through the region functions. The statics s1
    // and s2 were chained by hand and the mark belongs to no group count, so only a, b and the
    // shot are in it.
    EXPECT_EQ(group.object_count, 3); // two objects and the shot
    // The group and its statics are locals, so the region must not keep pointing at them once the
    // body returns.
    r.content_group = nullptr;

    // Without contents and objects the pass starts at the shots.
    Region& empty = region(1);
    MovingObject* lone = new_shot(3);
    region_add_static(&empty, lone); // linked even without a content group
    RegionMark* lone_mark = region_mark_add(&empty);
    EXPECT_EQ(pass(empty), (std::vector<WorldObject*>{lone, lone_mark}));
}

TEST_F(Regions, APassSurvivesObjectsLeavingTheRegion)
{
    Region& here = region(0);
    Region& there = region(1);
    DynamicObject* a = new_object();
    DynamicObject* b = new_object();
    DynamicObject* c = new_object();
    DynamicObject* other = new_object();
    for (DynamicObject* o : {a, b, c}) region_add_object(&here, o, nullptr);
    region_add_object(&there, other, nullptr);
    RegionMark* mark = region_mark_add(&here);

    std::vector<WorldObject*> seen;
    for (WorldObject* o = region_first_object(&here); o; o = region_next_object(&here)) {
        seen.push_back(o);
        if (o == a) {
            // The update moves the current object and the next one to another region.
            region_remove_object(&here, a, 0);
            // Relinking gives a new neighbours: once b follows, a->next is b in the other region.
            // A loop that trusted a->next would visit b there and stop without reaching c, so the
            // pass must take its next object from the region, and removing b has to move that
            // place on to c.
            region_add_object(&there, a, nullptr);
            region_remove_object(&here, b, 0);
            region_add_object(&there, b, nullptr);
        }
    }
    EXPECT_EQ(seen, (std::vector<WorldObject*>{a, c, mark}));
    // Three were linked here and two left, which leaves c. The other region had one and gained a
    // and b.
    EXPECT_EQ(here.object_count, 1);
    EXPECT_EQ(there.object_count, 3);
    EXPECT_EQ(a->region, &there);
}

TEST_F(Regions, LinkingAfterAppendingAndRemovingNonMembers)
{
    Region& space = region(0);
    DynamicObject* a = new_object();
    DynamicObject* b = new_object();
    DynamicObject* c = new_object();
    DynamicObject stranger;
    stranger.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    region_add_object(&space, a, nullptr);
    region_add_object(&space, b, nullptr);
    region_add_object(&space, c, a); // right after a
    EXPECT_EQ(pass(space), (std::vector<WorldObject*>{a, c, b}));
    DynamicObject* d = new_object();
    region_add_object(&space, d, &stranger); // not in the list: appended
    EXPECT_EQ(pass(space).back(), d);
    EXPECT_EQ(a->region, &space);
    EXPECT_EQ(a->home_region, &space);
    EXPECT_EQ(a->contact_slot, -1);

    // A non-member is left alone, and nobody forgets it.
    fleet_records[0].order_target = &stranger;
    region_remove_object(&space, &stranger, 1);
    EXPECT_EQ(space.object_count, 4);
    EXPECT_EQ(fleet_records[0].order_target, &stranger);
    region_remove_object(&space, c, 1);
    EXPECT_EQ(space.object_count, 3);
    // Removal cuts the object's own link but does not free it, so the caller owns it again and has
    // to delete it.
    EXPECT_EQ(c->next, nullptr);
    delete c;

    // Planet surfaces and the nullspace region are nobody's home region.
    DynamicObject* e = new_object();
    DynamicObject* f = new_object();
    region_add_object(&region(2), e, nullptr);
    region_add_object(&region(3), f, nullptr);
    // Contrast with a above, which got space as both its region and its home region when it was
    // linked.
    EXPECT_EQ(e->home_region, nullptr);
    EXPECT_EQ(f->home_region, nullptr);
    region_free(&region(3));
}

TEST_F(Regions, DyingStaticsAreForgottenAtTheThirtiethStepAndWaitWhileAMenuIsOpen)
{
    Region& r = region(0);
    Group group;
    WorldObject dying, active, dead, wreck;
    // life_state doubles as a step counter: 0 is an object that has just begun to die, and each
    // ageing call adds one. The three named states are no steps and must come through all the
    // calls unchanged.
    const std::int8_t states[] = {0, LIFE_ACTIVE, LIFE_DEAD, LIFE_WRECK};
    WorldObject* statics[] = {&dying, &active, &dead, &wreck};
    for (int i = 0; i < 4; ++i) {
        statics[i]->flags = OBJECT_WORLD;
        statics[i]->life_state = states[i];
        statics[i]->next = i < 3 ? statics[i + 1] : nullptr;
    }
    group.statics = &dying;
    r.content_group = &group;
    DynamicObject* chaser = new_object();
    region_add_object(&r, chaser, nullptr);
    chaser->goal = &dying;
    // An arbitrary count, so that the change to -1 at the last step can be seen.
    contact_count = 7;

    open_menu_count = 1;
    // More calls than the 30 steps need, so a count that ignored the menu would show up as a
    // changed life_state.
    for (int i = 0; i < 40; ++i) region_age_objects(&r);
    EXPECT_EQ(dying.life_state, 0) << "an open menu stops the count";
    open_menu_count = 0;
    // Stops one step short: 0 + 29 = 29, where nothing has been forgotten yet. The single call
    // further down makes it 30.
    for (int i = 0; i < 29; ++i) region_age_objects(&r);
    EXPECT_EQ(dying.life_state, 29);
    EXPECT_EQ(contact_count, 7);
    EXPECT_EQ(chaser->goal, &dying);
    region_age_objects(&r);
    EXPECT_EQ(dying.life_state, 30);
    EXPECT_EQ(contact_count, -1) << "the contact list is rebuilt";
    EXPECT_EQ(chaser->goal, nullptr) << "the object is forgotten";
    for (int i = 1; i < 4; ++i) EXPECT_EQ(statics[i]->life_state, states[i]) << i;
    r.content_group = nullptr;
}

TEST_F(Regions, FreeingAllRegionsLeavesThemToBeLoadedAgain)
{
    Group group;
    // std::ref makes the list hold references. A plain braced list would hold copies of the
    // regions, and the loop could not set up the real ones.
    for (Region& r : {std::ref(region(0)), std::ref(region(1))}) {
        r.loaded = 1;
        r.content_group = &group;
        r.flags = 0x12;
        region_add_object(&r, new_object(), nullptr);
    }
    menu_selected_region = &region(1);
    regions_free_all();
    for (int i = 0; i < 4; ++i) {
        // region_load returns at once for a region whose loaded flag is set, so the flag has to be
        // cleared or the region would stay empty afterwards.
        EXPECT_EQ(region(i).loaded, 0) << i;
        EXPECT_EQ(region(i).content_group, nullptr) << i;
        EXPECT_EQ(region(i).flags, 0) << i;
        EXPECT_EQ(region(i).objects, nullptr) << i;
    }
    EXPECT_EQ(active_regions, nullptr);
    EXPECT_EQ(menu_selected_region, nullptr);
}

TEST_F(Regions, SweepLeavesWrecksRemovesTheDeadAndKeepsFleetRecords)
{
    const int wreck_kind = add_definition(23, 5);
    const int hidden_wreck = add_definition(23, 5, 0x100000);
    const int plain = add_definition(23, 0);
    Region& r = region(0);
    ScenerySource no_wreck;
    no_wreck.flags = 0x80;
    ScenerySource plain_source;

    DynamicObject* wreck = new_object(wreck_kind);
    DynamicObject* hidden = new_object(hidden_wreck);
    DynamicObject* blocked = new_object(wreck_kind);
    DynamicObject* gone = new_object(plain);
    DynamicObject* alive = new_object(plain);
    DynamicObject* waiting = new_object(plain); // dead, but its HUD marker still runs
    ShipRecord& fighter = fleet(3);
    fighter.definition = &object_definitions.table[plain];
    // Seven objects in all with the fighter. Six of them are dead, each with a different reason to
    // stay or go, and alive is the control.
    for (DynamicObject* o : {wreck, hidden, blocked, gone, alive, waiting}) region_add_object(&r, o, nullptr);
    region_add_object(&r, &fighter, nullptr);
    for (DynamicObject* o : {wreck, hidden, blocked, gone, waiting, static_cast<DynamicObject*>(&fighter)})
        o->life_state = LIFE_DEAD;
    // This craft has the same definition as wreck, so its wreck time alone would keep it. The 0x80
    // flag on its source overrules that and it is removed.
    blocked->scenery_source = &no_wreck;
    gone->scenery_source = &plain_source;
    waiting->hud_timer_ms = 40;

    sweep_dead_objects(&r, 1);
    EXPECT_EQ(pass(r), (std::vector<WorldObject*>{wreck, hidden, alive, waiting}));
    // The 5 given to add_definition is in minutes: 5 * 60 * 1000 = 300000 ms. The ordinary wreck
    // stays LIFE_DEAD, while the definition flag 0x100000 turns hidden into LIFE_WRECK.
    EXPECT_EQ(wreck->wreck_ms, 300000);
    EXPECT_EQ(wreck->disabled, 1);
    EXPECT_EQ(wreck->life_state, LIFE_DEAD);
    EXPECT_EQ(hidden->life_state, LIFE_WRECK);
    EXPECT_EQ(plain_source.flags & 1u, 1u); // no wreck time: the source is marked
    // A fleet record is part of the fleet's table and not a heap object of its own, so the sweep
    // may only take it out of the list. Its slot number has to survive for later use.
    EXPECT_EQ(fighter.next, nullptr);       // unlinked, not freed
    EXPECT_EQ(fighter.fleet_slot, 3);

    // Without wrecks allowed a dead craft with a wreck time goes at once.
    DynamicObject* second = new_object(wreck_kind);
    region_add_object(&r, second, nullptr);
    second->life_state = LIFE_DEAD;
    sweep_dead_objects(&r, 0);
    // The second craft made it five, and one goes. The earlier wreck is LIFE_DEAD too, but it
    // already has its wreck time running and is spared even with wrecks not allowed.
    EXPECT_EQ(r.object_count, 4);

    // Shots: expired (-1) and dead ones go; depleted (-2) and running ones stay.
    MovingObject* expired = new_shot(1, -1);
    MovingObject* depleted = new_shot(1, -2);
    MovingObject* running = new_shot(2, 100);
    MovingObject* dead = new_shot(2, 100);
    // It still has 100 ms to run, so it can go only because of its life state.
    dead->life_state = LIFE_DEAD;
    for (MovingObject* s : {expired, depleted, running, dead}) region_add_static(&r, s);
    sweep_dead_objects(&r, 1);
    std::vector<WorldObject*> shots;
    for (WorldObject* s = r.shots; s; s = s->next) shots.push_back(s);
    EXPECT_EQ(shots, (std::vector<WorldObject*>{depleted, running}));
}

TEST_F(Regions, ShotsStayGroupedByDefinition)
{
    Region& r = region(0);
    MovingObject* a1 = new_shot(1);
    MovingObject* b1 = new_shot(2);
    MovingObject* a2 = new_shot(1);
    MovingObject* c1 = new_shot(3);
    // A new shot goes behind the last one with its definition, and a new definition goes to the
    // end. Step by step: a1; a1 b1; a1 a2 b1; a1 a2 b1 c1.
    for (MovingObject* s : {a1, b1, a2, c1}) region_add_static(&r, s);
    std::vector<WorldObject*> shots;
    for (WorldObject* s = r.shots; s; s = s->next) shots.push_back(s);
    EXPECT_EQ(shots, (std::vector<WorldObject*>{a1, a2, b1, c1}));
    EXPECT_EQ(a2->region, &r);
}

TEST_F(Regions, MarksAreLimitedAndAgeOut)
{
    Region& r = region(0);
    for (int i = 0; i < REGION_MARK_LIMIT; ++i) ASSERT_NE(region_mark_add(&r), nullptr) << i;
    // At the limit the call returns null instead of replacing an older mark, so a caller has to
    // check the result.
    EXPECT_EQ(region_mark_add(&r), nullptr);
    EXPECT_EQ(r.mark_count, 512);
    region_marks_clear(&r);
    EXPECT_EQ(r.mark_count, 0);
    EXPECT_EQ(r.marks, nullptr);

    RegionMark* lasting = region_mark_add(&r);
    RegionMark* ending = region_mark_add(&r);
    EXPECT_EQ(lasting->flags, REGION_MARK_FLAGS);
    lasting->remaining_ms = 21;
    ending->remaining_ms = 20;
    DynamicObject* layer = new_object();
    region_add_object(&r, layer, nullptr);
    // An object may point at the mark it laid. When the mark ages out that pointer must be
    // cleared, or it would refer to a mark that is gone.
    layer->mark = ending;
    frame_ms = 20;
    region_marks_age(&r); // 1 left survives, 0 left goes
    EXPECT_EQ(r.mark_count, 1);
    EXPECT_EQ(r.marks, lasting);
    EXPECT_EQ(layer->mark, nullptr);
    EXPECT_EQ(lasting->remaining_ms, 1);
}

TEST_F(Regions, WingOfThreeFliesInFormationBehindItsLead)
{
    const int fighter = add_definition(22, 0, 0, "FIGHTER.3D", 250);
    Region& r = region(0);
    const Vector3d at(1000.0, 2000.0, 300.0);
    const Vector3d facing(1100.0, 2100.0, 300.0);
    DynamicObject* lead = spawn_wing(&r, 2, 0, 3, at, facing, fighter, nullptr, nullptr, 1, 0);
    ASSERT_NE(lead, nullptr);
    ASSERT_EQ(r.object_count, 3);
    DynamicObject* first = next_dynamic(lead);
    DynamicObject* second = next_dynamic(first);
    EXPECT_EQ(lead->mission, MISSION_SAD);
    EXPECT_EQ(lead->speed, 250.0f);
    EXPECT_EQ(lead->nav_mode, NAV_FOLLOW);
    // Thinking is staggered by place in the wing: 1000 ms for the lead and 1000 more for each
    // craft after it.
    EXPECT_EQ(lead->ai_think_ms, 1000);
    EXPECT_EQ(first->ai_think_ms, 2000);
    EXPECT_EQ(second->ai_think_ms, 3000);
    EXPECT_EQ(second->ai_think_left_ms, 3000);

    const double r1 = lead->radius;
    struct Expect {
        DynamicObject* craft;
        double x, y, z;
    };
    // Places are multiples of the lead's radius, in its own axes, so the formation grows with the
    // craft and turns with it. A negative x is behind the lead.
    for (const Expect e : {Expect{first, -6 * r1, -6 * r1, -3 * r1}, Expect{second, -3 * r1, 3 * r1, -1.5 * r1}}) {
        const Vector3d offset = e.craft->position.Minus(lead->position);
        // The offset in the lead's axes.
        EXPECT_NEAR(offset.Dot(axis(*lead, 0)), e.x, 1e-4);
        EXPECT_NEAR(offset.Dot(axis(*lead, 1)), e.y, 1e-4);
        EXPECT_NEAR(offset.Dot(axis(*lead, 2)), e.z, 1e-4);
        // Facing along the lead's first axis.
        EXPECT_NEAR(axis(*e.craft, 0).Dot(axis(*lead, 0)), 1.0, 1e-5);
        EXPECT_EQ(e.craft->race, 2);
        EXPECT_EQ(e.craft->speed, 250.0f);
    }
    // The facing point lies (100, 100, 0) from the position. Its length is 141.42, so the unit
    // direction has x = 0.7071, the square root of one half.
    EXPECT_NEAR(axis(*lead, 0).x, std::sqrt(0.5), 1e-6);
    EXPECT_EQ(spawn_wing(&r, 2, 0, 0, at, facing, fighter, nullptr, nullptr, 1, 0), nullptr);
}

TEST_F(Regions, PersonsOnAPlanetSurfaceStandOnTheGround)
{
    const int person = add_definition(5, 0);
    const int flyer = add_definition(22, 0, 0x20);
    Region& surface = region(2);
    DynamicObject* p = region_spawn_object(&surface, person, Vector3d(10, 20, 500), Vector3d(20, 20, 900));
    DynamicObject* f = region_spawn_object(&surface, flyer, Vector3d(10, 20, 500), Vector3d(20, 20, 500));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(p->position.z, 0.0);
    EXPECT_EQ(p->on_ground, 1);
    // Had only the position come down, the direction from (10, 20, 0) to (20, 20, 900) would point
    // almost straight up, with x near 0.011.
    EXPECT_NEAR(axis(*p, 0).x, 1.0, 1e-6); // the facing point came down as well
    EXPECT_EQ(f->position.z, 500.0);
    EXPECT_EQ(f->on_ground, 0);
    EXPECT_EQ(region_spawn_object(&surface, 999, Vector3d(), Vector3d(1, 0, 0)), nullptr);
}

TEST_F(Regions, StaticsSortFarToNear)
{
    Region& r = region(0);
    Group group;
    WorldObject near_one, far_one, middle;
    near_one.position = Vector3d(0, 0, 10);
    far_one.position = Vector3d(0, 0, 1000);
    middle.position = Vector3d(0, 0, 100);
    near_one.next = &far_one;
    far_one.next = &middle;
    group.statics = &near_one;
    r.content_group = &group;
    group_sort_by_depth(&r, Vector3d(0, 0, 0), Transform());
    EXPECT_EQ(pass(r), (std::vector<WorldObject*>{&far_one, &middle, &near_one}));
    // Seen from the origin without rotation, the depth is simply z. The sort stores it in each
    // static and relinks the list, so the group's head changes as well.
    EXPECT_EQ(middle.view_depth, 100.0f);
    r.content_group = nullptr;
}

// The save puts the statics back in slot order; a static no slot refers to must stay listed (the list
// owns and draws it), after the bound ones.
TEST_F(Regions, RelinkedStaticsKeepTheOnesNoSlotNames)
{
    Region& r = region(0);
    Group group;
    MovingObject first, second, spare_a, spare_b;
    spare_a.next = &second; // a depth-sorted list: spare_a, second, spare_b, first
    second.next = &spare_b;
    spare_b.next = &first;
    group.statics = &spare_a;
    RegionContent contents[3];
    contents[0].object = &first;
    contents[2].object = &second; // slot 1 is empty
    r.contents = contents;
    r.content_count = 3;
    r.content_group = &group;
    region_relink_statics(&r);
    // Bound statics come first in slot order, with the empty slot skipped. The spares follow in
    // the order they had before, which is why a second call changes nothing.
    EXPECT_EQ(pass(r), (std::vector<WorldObject*>{&first, &second, &spare_a, &spare_b}));
    region_relink_statics(&r); // again: nothing moves
    EXPECT_EQ(pass(r), (std::vector<WorldObject*>{&first, &second, &spare_a, &spare_b}));
    r.content_group = nullptr;
    r.contents = nullptr;
    r.content_count = 0;
}

TEST_F(Regions, FindRegionIgnoresCase)
{
    EXPECT_EQ(find_region("ALPHA"), &region(0));
    EXPECT_EQ(find_region("beta"), &region(1));
}

TEST_F(Regions, ContentRangeBandsPickTheFirstFittingSlot)
{
    Region& r = region(0);
    Group model;
    MovingObject planet, station;
    planet.group = &model;
    station.group = &model;
    planet.radius = 1000.0f;
    station.radius = 100.0f;
    station.position = Vector3d(100000, 0, 0);
    RegionContent contents[3];
    contents[0].object = &planet; // an empty band: never chosen
    contents[0].lower_range = 200;
    contents[0].upper_range = 200;
    contents[1].object = &planet; // 500 .. 2000 from the planet
    // The ranges are percentages of the content's radius: 50 and 200 of 1000 give 500 to 2000. For
    // the station, 1000 percent of its radius 100 gives 1000.
    contents[1].lower_range = 50;
    contents[1].upper_range = 200;
    contents[2].object = &station; // within 1000 of the station
    contents[2].upper_range = 1000;
    r.contents = contents;
    r.content_count = 3;
    EXPECT_EQ(region_content_in_range(&r, Vector3d(1500, 0, 0)), &contents[1]);
    EXPECT_EQ(region_content_in_range(&r, Vector3d(400, 0, 0)), nullptr);
    EXPECT_EQ(region_content_in_range(&r, Vector3d(2500, 0, 0)), nullptr);
    // This point is 500 from the station and far outside the planet's band.
    EXPECT_EQ(region_content_in_range(&r, Vector3d(100500, 0, 0)), &contents[2]);
    station.group = nullptr; // a content without a model is skipped
    EXPECT_EQ(region_content_in_range(&r, Vector3d(100500, 0, 0)), nullptr);

    // A random position lies in the band of the slot whose type was drawn: gates 2..4 radii, else 10..50.
    contents[0].type = contents[1].type = contents[2].type = content_planet;
    // Leaves only the planet of radius 1000, which sits at the origin, so the length of a position
    // is its distance from the planet and 2 to 4 radii are 2000 to 4000.
    r.content_count = 1;
    game_srand(9);
    for (int i = 0; i < 20; ++i) {
        Vector3d at;
        region_random_content_position(&r, &at);
        EXPECT_GE(at.Length(), 2000.0 - 1e-3);
        EXPECT_LE(at.Length(), 4000.0 + 1e-3);
    }
    r.contents = nullptr;
    r.content_count = 0;
    // Starts away from zero to show that a region without contents still writes the result, as the
    // origin.
    Vector3d origin(5, 5, 5);
    region_random_content_position(&r, &origin);
    EXPECT_EQ(origin.Length(), 0.0);
}

TEST_F(Regions, PlayerSideGoesToTheFleetItsProbesAndTheCrew)
{
    ShipRecord& ship = fleet(0);
    ship.race = 3;
    ship.caste = 9;
    DynamicObject probe, drone;
    ship.probe_slots[1].probe = &probe;
    ship.carried_objects[0] = &drone;
    DynamicObject* crewman = new_object();
    DynamicObject* stranger = new_object();
    // The crew index is what sets this object apart from the stranger beside it in the same
    // region, whose race must stay 0.
    crewman->crew_index = 12;
    region_add_object(&region(1), crewman, nullptr);
    region_add_object(&region(1), stranger, nullptr);
    apply_player_race_caste(&ship);
    for (const WorldObject* o :
         {static_cast<const WorldObject*>(&fleet_records[40]), static_cast<const WorldObject*>(&probe),
          static_cast<const WorldObject*>(&drone), static_cast<const WorldObject*>(crewman)}) {
        EXPECT_EQ(o->race, 3);
        EXPECT_EQ(o->caste, 9);
    }
    EXPECT_EQ(stranger->race, 0);
    // The fleet table outlives the test, so the side given to every record is taken back.
    for (ShipRecord& record : fleet_records) record.race = record.caste = 0;
}
