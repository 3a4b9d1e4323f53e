/*
 * Fills a world with objects, points the reference slots that for_each_object_reference reports at
 * random objects, then takes one object, the victim, out of its region and counts by field name
 * which slots of other holders still point at it. Each test makes the victim before it calls
 * Build, because Build hands the victim out to slots and treats objects[0] as a common partner.
 * Clear undoes a scene between seeds and again at teardown. The tests cover an object that ends,
 * one that changes region, and a hull that stays behind as a wreck before it is unlinked.
 */
#include "world_fixture.h"

#include <map>
#include <random>
#include <set>

#include "commands/recent_objects.h"
#include "commands/tacops.h"
#include "data/alliance.h"
#include "dynamics/object_release.h"
#include "flight/region_transit.h"
#include "hud/view_state.h"
#include "support/object_references.h"
#include "hud/camera.h"
#include "world/object_removed.h"
#include "world/script_interpreter.h"
#include "world/waypoints.h"

namespace {

// A world with a pointer of every kind: two regions of craft, persons, a carrier with launch slots and a
// wreck-leaving hull, structures and tags, the fleet records with their designations, probe and drone
// slots, events, waypoints and the single pointers of the other areas; every slot then gets a random
// object (or none).
class ObjectCensus : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        carrier_kind = add_definition(24, 0);
        wreck_kind = add_definition(3, 5);
        fighter_kind = add_definition(22, 0);
        person_kind = add_definition(5, 0);
        // The counts match the arrays Make allocates: two turrets and one missile tube.
        for (int k : {carrier_kind, wreck_kind, fighter_kind}) {
            object_definitions.table[static_cast<size_t>(k)].turret_count = 2;
            object_definitions.table[static_cast<size_t>(k)].tube_count = 1;
        }
        waypoints_init();
        recent_objects_clear();
    }
    void TearDown() override
    {
        // Clear runs before the base teardown because the region contents point into vectors of
        // this fixture. It also cleans up after a test that stops at a failed ASSERT or ends
        // without calling Clear itself.
        Clear();
        WorldTest::TearDown();
    }

    // Links a new object into the region and notes it in objects, so the region frees it unless a
    // test unlinks it first. The tables are value-initialized, so their entries start null and can
    // be filled by the walk in Build.
    DynamicObject* Make(int kind, Region& r)
    {
        DynamicObject* o = new_object(kind);
        o->tracked = new WorldObject* [4] {};
        o->max_tracked = 4;
        o->pr = new WorldObject* [3] {};
        o->pr_count = 3;
        o->turrets = new Turret[2];
        o->missile_tubes = new MissileTube[1];
        o->attached = new AttachedNode;
        // Launch slots exist on carriers alone, so references of that kind come from the two
        // carriers Build makes.
        if (kind == carrier_kind) {
            o->launch_slots = new LaunchSlot[3];
            o->n_launch_slots = 3;
        }
        region_add_object(&r, o, nullptr);
        objects.push_back(o);
        return o;
    }

    void Build(std::mt19937& random)
    {
        for (int i : {0, 1}) {
            Region& r = region(i);
            Make(carrier_kind, r);
            Make(wreck_kind, r);
            Make(fighter_kind, r);
            Make(fighter_kind, r);
            Make(person_kind, r);
            Make(person_kind, r);
            auto* tag = new SurfaceTag;
            tag->flags = 0x81;
            region_add_tag(&r, tag);
        }
        // The victim was made first and is objects[0]. It remembers objects[1] and the others
        // remember it, so no object gets a relation to itself.
        for (DynamicObject* o : objects) relation_memory_add(o, objects[0] == o ? objects[1] : objects[0], true);
        // Both vectors get their final size before addresses are taken; a later resize could move
        // the elements and leave contents[i].object or region(0).contents dangling.
        structures.resize(3);
        contents.resize(3);
        for (size_t i = 0; i < contents.size(); ++i) contents[i].object = &structures[i];
        region(0).contents = contents.data();
        region(0).content_count = static_cast<int>(contents.size());
        for (int slot : {0, 1, 17}) fleet(slot);
        for (int i = 0; i < 4; ++i) add_event(EVENT_RST_DETECT, objects[0], 10 + i, minute_events, 0, 0, 0);
        waypoint_table[1].kinds[0] = WAYPOINT_TARGET;
        waypoint_table[1].actions[0] = 0;
        waypoint_table[2].kinds[3] = WAYPOINT_TARGET;

        // With the victim, objects holds 13 entries, so pick yields 0 to 26. Values 0 to 12 choose
        // that object, 13 to 16 the victim, and 17 to 26 null. As objects[0] is the victim too, it
        // gets 5 chances in 27 and null gets 10.
        std::uniform_int_distribution<size_t> pick(0, objects.size() * 2);
        for_each_object_reference([&](const ObjectReferenceSlot& s) {
            const size_t n = pick(random);
            s.set(n < objects.size() ? objects[n] : n < objects.size() + 4 ? victim : nullptr);
        });
        // A tag names a structure of its own region.
        for (SurfaceTag* tag = region(1).tags; tag; tag = tag->next)
            if (tag->object == victim) tag->object = nullptr;
    }

    // Undoes what Build made; the regions free their objects.
    void Clear()
    {
        // The contents are storage of this fixture, so they are detached before region_free runs.
        // Region 2 is freed too, although Build fills only regions 0 and 1.
        for (int i : {0, 1, 2}) {
            region(i).contents = nullptr;
            region(i).content_count = 0;
            region_free(&region(i));
        }
        // The records outlive the objects the regions just freed. Holding compares addresses, and
        // a new object may get the address of a freed one, so a pointer left here could be counted
        // as a reference in the next seed.
        for (ShipRecord& record : fleet_records) {
            record.order_target = record.order_object = nullptr;
            for (int i = 0; i < fleet_designation_count(&record); ++i) record.designations[i].Clear();
            for (ProbeSlot& probe : record.probe_slots) probe_slot_reset(&probe);
            for (WorldObject*& drone : record.drone_slots) drone = nullptr;
        }
        free_events(minute_events);
        waypoints_init();
        recent_objects_clear();
        tacops_selected_object = nullptr;
        dock_candidate = nullptr;
        camera_target = nullptr;
        camera_second_object = camera_third_object = nullptr;
        script_trigger_object = script_other_object = nullptr;
        // This drops pointers only: the objects were freed by their regions, or by the test that
        // unlinked them.
        objects.clear();
        structures.clear();
        contents.clear();
        victim = nullptr;
    }

    // The slots of other records holding the object, by field.
    static std::map<std::string, int> Holding(const WorldObject* o)
    {
        // Slots held by the object itself are skipped, so a victim that targets itself does not
        // count. A field appears in the map only after a hit, which makes an empty map mean that
        // nothing else points at the object.
        std::map<std::string, int> held;
        for_each_object_reference([&](const ObjectReferenceSlot& s) {
            if (s.holder != o && s.get() == o) ++held[s.field];
        });
        return held;
    }

    int carrier_kind = 0, wreck_kind = 0, fighter_kind = 0, person_kind = 0;
    // Does not own its objects. It may still list a victim that a test has already deleted, so
    // Clear must not dereference the entries.
    std::vector<DynamicObject*> objects;
    std::vector<MovingObject> structures;
    std::vector<RegionContent> contents;
    DynamicObject* victim = nullptr;
};

} // namespace

// Odd seeds remove a hull that leaves a wreck and even seeds a fighter. Both must end with no
// reference at all, since removal with 1 is final even for a wreck.
TEST_F(ObjectCensus, LeavingTheWorldLeavesNothingPointingAtTheObject)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        victim = Make(seed % 2 ? wreck_kind : fighter_kind, region(0));
        Build(random);
        // Without a reference beforehand the check after the removal would pass without proving
        // anything.
        ASSERT_FALSE(Holding(victim).empty()) << seed;
        victim->life_state = LIFE_DEAD;
        region_remove_object(&region(0), victim, 1);
        for (const auto& [field, count] : Holding(victim))
            ADD_FAILURE() << "seed " << seed << ": " << count << " " << field;
        // The victim is no longer linked, so region_free in Clear will not reach it and the test
        // has to release and delete it.
        release_dynamic(victim, false);
        delete victim;
        Clear();
    }
}

// The list of kept fields is an upper bound: a field in it may survive the move, and one outside
// it must be gone. Four fields are held to more, as their counts must not change at all.
TEST_F(ObjectCensus, ChangingRegionKeepsOnlyWhatMakesSenseElsewhere)
{
    const std::set<std::string> kept = {"home",           "launcher",       "leader",      "escorted",    "orbit_body",
                                        "dock_target",    "tractor_anchor", "attached_to", "landed_on",   "towed",
                                        "towed_by",       "tow_target",     "route_step",  "launch_slot", "tdu_object",
                                        "object_list",    "work_link",      "surface_tag", "probe_slot",  "drone_slot",
                                        "recent_objects", "camera_target"};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        victim = Make(fighter_kind, region(0));
        Build(random);
        std::map<std::string, int> before = Holding(victim);
        region_remove_object(&region(0), victim, 0);
        std::map<std::string, int> after = Holding(victim);
        for (const auto& [field, count] : after)
            EXPECT_TRUE(kept.count(field)) << "seed " << seed << ": " << count << " " << field;
        // Indexing the maps gives 0 for a field without hits, so a seed that put the victim in
        // none of these slots compares 0 with 0. It also inserts that field, which is harmless
        // here because the loop over after has finished.
        for (const char* field : {"home", "launch_slot", "probe_slot", "recent_objects"})
            EXPECT_EQ(after[field], before[field]) << "seed " << seed << ": " << field;
        // Linking the victim again gives it back to a region, so Clear frees it and no delete is
        // needed.
        region_add_object(&region(1), victim, nullptr);
        Clear();
    }
}

// Follows a wreck through two stages: object_removed while the hull is still linked, then
// region_remove_object, which must clear what the first stage left.
TEST_F(ObjectCensus, AWreckKeepsItsPersonsHomeUntilItIsUnlinked)
{
    std::mt19937 random(7);
    victim = Make(wreck_kind, region(0));
    Build(random);
    std::vector<DynamicObject*> persons, craft;
    // The random values are overwritten so that every other object has the victim as home and
    // orbit body. Of the twelve, four are persons; the eight craft are the carriers, fighters and
    // other wreck hulls of both regions.
    for (DynamicObject* d : objects) {
        if (d == victim) continue;
        d->home = victim;
        d->orbit_body = victim;
        (d->definition_index == person_kind ? persons : craft).push_back(d);
    }
    // The aging of the dead hull: it is still in its region.
    victim->life_state = 30;
    object_removed(victim, 1);
    for (DynamicObject* d : persons) EXPECT_EQ(d->home, victim);
    for (DynamicObject* d : craft) EXPECT_EQ(d->home, nullptr);
    // The orbit body survives for persons and craft alike, unlike home.
    for (DynamicObject* d : objects) {
        if (d != victim) {
            EXPECT_EQ(d->orbit_body, victim);
        }
    }

    // Freed by a sweep that keeps no wrecks: nothing may point at it any more.
    region_remove_object(&region(0), victim, 1);
    for (const auto& [field, count] : Holding(victim)) ADD_FAILURE() << count << " " << field;
    release_dynamic(victim, false);
    delete victim;
}
