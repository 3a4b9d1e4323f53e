// Loading a region's contents from its group file.
#include "group_fixture.h"

#include "world/region_load.h"

namespace {

using RegionLoad = GroupTest;

TEST_F(RegionLoad, SpaceRegionsReadTheirOwnFileSurfacesReadNull)
{
    GroupFileGroup surface;
    surface.children = {box_child("pad", 10, 17.0f)};
    surface.statics = {content_static(1, 0, 5, 6, 0)};
    open_group_set({{"Alpha.3DC", bytes(group_file_write("Alpha.3DC", alpha_group()))},
                    {"NULL.3DC", bytes(group_file_write("NULL.3DC", surface))}});
    RegionContent pad;
    pad.name = "Pad";
    pad.type = 10;
    Region& ground = region(2); // a planet surface
    ground.contents = &pad;
    ground.content_count = 1;
    ground.first_content_id = 1;

    // Starts with an empty list, so the order checked below comes from the two loads alone.
    active_regions = nullptr;
    EXPECT_EQ(region_load(&region(0), 0, 0), &region(0));
    EXPECT_EQ(region_load(&ground, 0, 0), &ground);
    EXPECT_EQ(region(0).loaded, 1);
    ASSERT_NE(region(0).content_group, nullptr);
    EXPECT_STREQ(region(0).content_group->name, "Alpha.3DC");
    EXPECT_STREQ(ground.content_group->name, "NULL.3DC");
    // Loading binds the slot to the static inside the group rather than to a copy, and gives that
    // static its region.
    EXPECT_EQ(pad.object, static_cast<WorldObject*>(ground.content_group->statics));
    EXPECT_EQ(pad.object->region, &ground);

    // Loaded once: the second call returns at once and is not appended again.
    Group* first = region(0).content_group;
    EXPECT_EQ(region_load(&region(0), 1, 1), &region(0));
    EXPECT_EQ(region(0).content_group, first);
    EXPECT_EQ(active_regions, &region(0));
    // Appending region 0 a second time would break this chain, which must run from region 0 to the
    // surface and end there.
    EXPECT_EQ(region(0).next_active, &ground);
    EXPECT_EQ(ground.next_active, nullptr);

    // The pass over the region meets the statics first.
    EXPECT_EQ(region_first_object(&region(0)), first->statics);
    // The slot is a local, so the region has to let go of it before the body returns.
    ground.contents = nullptr;
    ground.content_count = 0;
    pad.object = nullptr;
}

TEST_F(RegionLoad, FailuresAreFatal)
{
    std::string not_a_group = bytes(group_file_write("Beta.3DC", GroupFileGroup{}));
    // Damages one leading byte, so Beta.3DC is found but rejected. Alpha.3DC is not in the set at
    // all, which covers the other failure.
    not_a_group[3] = 0;
    open_group_set({{"Beta.3DC", not_a_group}});
    // Each EXPECT_EXIT runs its call in a child process, so the exit does not end the test run.
    EXPECT_EXIT(region_load(nullptr, 0, 0), ::testing::ExitedWithCode(1), "NULL region in region_load");
    EXPECT_EXIT(region_load(&region(1), 0, 0), ::testing::ExitedWithCode(1), "Error Loading Beta\\.3DC");
    EXPECT_EXIT(region_load(&region(0), 0, 0), ::testing::ExitedWithCode(1), "Alpha\\.3DC");
}

} // namespace
