// Surface objects: the buildings of the scene list near the viewer made game objects of the planet
// region, keyed by region tags so that a destroyed building stays destroyed.
#include "world_fixture.h"

#include "crew/object_info.h"
#include "data/class_database.h"
#include "support/test_planet.h"
#include "terrain/mission_zones.h"
#include "terrain/planets.h"
#include "world/group.h"
#include "world/object_removed.h"

#include <algorithm>
#include <cstring>

namespace {

bool Same(const Vector3d& a, const Vector3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

class SurfaceObjects : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The names as the language's keys (no language is loaded here), each telling its index.
        load_race_names();
        load_affiliation_names();
        surface_object_counter = 0;
        hangar_ = Kind("HANGAR", 0);
        ruin_ = Kind("RUIN", 1u << 20);
        djp_ = Kind("DJP", 0x20);
        object_definitions.djp_definition = djp_;
        // Two classes after the pad's own for its batch to step through.
        add_definition(26, 0, 0, "SPARE1.3D");
        add_definition(26, 0, 0, "SPARE2.3D");
        std::snprintf(terrain_region_.name_a, sizeof terrain_region_.name_a, "%s", race_name(3));
        std::snprintf(terrain_region_.name_b, sizeof terrain_region_.name_b, "%s", affiliation_name(5));
    }
    void TearDown() override
    {
        while (SurfaceTag* tag = region(2).tags) region_remove_tag(&region(2), tag);
        surface_object_counter = 0;
        groups_free_all();
        pte_objects_dirty = 0;
        WorldTest::TearDown();
    }
    // A surface object kind: its object definition, the loaded group of its model and its terrain kind.
    int Kind(const char* name, std::uint32_t flags)
    {
        const std::string model = std::string(name) + ".3D";
        const int index = add_definition(26, 0, flags, model.c_str());
        auto* group = new Group;
        group->name = new char[model.size() + 1];
        std::strcpy(group->name, model.c_str());
        group_link(group);
        auto& kind = kinds_.emplace_back(std::make_unique<PteObjectDef>());
        std::snprintf(kind->name, sizeof kind->name, "%s", name);
        return index;
    }
    // The scene list: one entry per kind index given, at terrain (x, z), id 100 + k.
    void List(std::initializer_list<int> which, double x = 1000.0, double z = 2000.0)
    {
        int k = 0;
        for (int w : which) {
            SceneListEntry& e = planet_.engine.scene_list[static_cast<std::size_t>(k)];
            e = SceneListEntry{};
            e.definition = kinds_[static_cast<std::size_t>(w)].get();
            e.x = x + 10.0 * k;
            e.z = z;
            e.height = 25.0;
            e.id = 100 + k;
            e.region = &terrain_region_;
            ++k;
        }
        planet_.engine.scene_list_count = k;
    }
    void Create()
    {
        pte_objects_dirty = 1;
        pte_create_scene_objects(&region(2), 0.0, 0.0);
    }
    DynamicObject* Made(int id)
    {
        SurfaceTag* tag = region_find_tag(&region(2), id, 0);
        return tag ? as_dynamic(tag->object) : nullptr;
    }

    TestPlanet planet_{"Surface", 4};
    TerrainRegion terrain_region_;
    std::vector<std::unique_ptr<PteObjectDef>> kinds_;
    int hangar_ = 0, ruin_ = 0, djp_ = 0;
};

TEST_F(SurfaceObjects, MadeOnceWithTheirTagAndPlace)
{
    List({0});
    Create();
    DynamicObject* o = Made(100);
    ASSERT_NE(o, nullptr);
    SurfaceTag* tag = region_find_tag(&region(2), 100, 0);
    EXPECT_EQ(o->surface_tag, tag);
    EXPECT_EQ(o->scenery_source, tag);
    EXPECT_EQ(tag->flags, 0x08u | 0x20u | 0x40u);
    EXPECT_EQ(tag->keep_alive, 15000);
    // Terrain (1000, 2000) at height 25 is world (H - 2000, 1000 - H, 25).
    EXPECT_TRUE(Same(o->position, Vector3d(409600.0 - 2000.0, 1000.0 - 409600.0, 25.0)));
    EXPECT_TRUE(Same(tag->position, o->position));
    EXPECT_TRUE(Same(o->move_point, o->position));
    EXPECT_EQ(o->race, 3);
    EXPECT_EQ(o->caste, 5);

    // Met again: confirmed, not made twice.
    tag->keep_alive = 10;
    Create();
    EXPECT_EQ(Made(100), o);
    EXPECT_EQ(tag->keep_alive, 15000);
    EXPECT_EQ(region(2).object_count, 1);
}

TEST_F(SurfaceObjects, ADestroyedBuildingComesBackDeadOrAsAWreck)
{
    List({0, 1});
    Create();
    for (int id : {100, 101}) {
        DynamicObject* o = Made(id);
        ASSERT_NE(o, nullptr);
        const Vector3d where = o->position;
        object_removed(o, 1);
        region_remove_object(&region(2), o, 0);
        delete o;
        Create();
        DynamicObject* again = Made(id);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->life_state, id == 100 ? 126 : 127) << id;
        EXPECT_TRUE(Same(again->position, where)) << id;
    }
}

// The sweep deleted a building far from the viewer; the allocator gave its address to a new object of
// the region (here a missile). Met again, the building is made anew: the tag knows its object by serial.
TEST_F(SurfaceObjects, AnObjectAtAFreedBuildingsAddressIsNotTakenForIt)
{
    List({0});
    Create();
    DynamicObject* o = Made(100);
    ASSERT_NE(o, nullptr);
    SurfaceTag* tag = region_find_tag(&region(2), 100, 0);
    region_remove_object(&region(2), o, 0);
    delete o;
    DynamicObject* missile = new_object(ruin_);
    region_add_object(&region(2), missile, nullptr);
    tag->object = missile; // the freed address, as the allocator hands it out again
    Create();
    DynamicObject* again = Made(100);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, missile);
    EXPECT_EQ(again->definition_index, hangar_);
    EXPECT_EQ(again->surface_tag, tag);
    EXPECT_EQ(missile->surface_tag, nullptr);
    EXPECT_EQ(region(2).object_count, 2);
}

TEST_F(SurfaceObjects, RaceAndAffiliationLimits)
{
    struct Case {
        int race, caste, want_race, want_caste;
    };
    const Case cases[] = {{3, 19, 3, 19}, {3, 20, 3, 0}, {3, 21, 3, 0}, {3, 22, 3, 0}, {14, 1, 14, 1}};
    int id = 100;
    for (const Case& c : cases) {
        std::snprintf(terrain_region_.name_a, sizeof terrain_region_.name_a, "%s", race_name(c.race));
        std::snprintf(terrain_region_.name_b, sizeof terrain_region_.name_b, "%s", affiliation_name(c.caste));
        List({0}, 1000.0 + id);
        planet_.engine.scene_list[0].id = id;
        Create();
        DynamicObject* o = Made(id);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->race, c.want_race) << c.caste;
        EXPECT_EQ(o->caste, c.want_caste) << c.caste;
        ++id;
    }
}

TEST_F(SurfaceObjects, PadsStepThroughTheClassesAfterTheirOwnNeverPastTheLast)
{
    List({2, 2, 2, 2});
    Create();
    const ClassEntry* own = class_for_object_def(djp_);
    const auto& classes = class_table.classes;
    const auto index = [&](const ClassEntry* c) {
        for (std::size_t i = 0; i < classes.size(); ++i)
            if (classes[i].get() == c) return static_cast<int>(i);
        return -1;
    };
    const int first = index(own);
    const int last = static_cast<int>(classes.size()) - 1;
    ASSERT_EQ(first + 2, last);
    for (int k = 0; k < 4; ++k) {
        DynamicObject* o = Made(100 + k);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(index(o->class_entry), std::min(first + k, last)) << k;
    }
}

TEST_F(SurfaceObjects, AnUnknownSceneObjectEndsTheGameWithAFailure)
{
    auto& unknown = kinds_.emplace_back(std::make_unique<PteObjectDef>());
    std::snprintf(unknown->name, sizeof unknown->name, "NOSUCH");
    List({3});
    EXPECT_EXIT(Create(), testing::ExitedWithCode(1), "PTE reference to unknown object: NOSUCH");
}

} // namespace
