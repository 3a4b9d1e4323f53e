// The group-file reader: images, points, statics and children read back; damaged files refused; the
// region's content slots bound to the statics; the fatal texts of load_group.
#include "group_fixture.h"

#include "models/model_node.h"

#include <cstring>

namespace {

using GroupFile = GroupTest;

// The header name is fixed because its length decides the offsets below: 4 bytes of magic and 8 of
// string put the root size at 12.
std::vector<std::uint8_t> write(const GroupFileGroup& root)
{
    return group_file_write("t.3DC", root);
}

// Offsets in a file written with the header name "t.3DC": magic, string (8 bytes), root size.
constexpr std::size_t root_size_at = 12;
// The root size takes 4 bytes, so the image starts at 12 + 4 = 16. The image is 84 bytes long,
// which puts the block behind it at 100.
constexpr std::size_t root_image_at = 16;
constexpr std::size_t root_block_at = root_image_at + 84;

// Overwrites two bytes in place, low byte first, so the file keeps its length and only the one
// field is wrong. A value of -1 is stored as ff ff.
void put16(std::vector<std::uint8_t>& image, std::size_t at, int v)
{
    image[at] = static_cast<std::uint8_t>(v);
    image[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& image, std::size_t at, std::int32_t v)
{
    // The value is made unsigned before the shift, so a negative number is split into its four
    // bytes without sign extension.
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

TEST_F(GroupFile, InlineAndModelChildrenReadBack)
{
    GroupFileGroup leaf = box_child("leaf", 1, 2.0f);
    GroupFileGroup frame = box_child("frame", 3, 4.0f);
    frame.children = {leaf};
    // The second argument is the child index, counted within the static's own group: 0 means leaf
    // here, not the root's first child.
    frame.statics = {content_static(9, 0, 7, 8, 9)};
    GroupFileGroup root;
    root.points = {{1, 2, 3}, {4, 5, 6}};
    root.children = {GroupFileGroup{}, frame};
    // A child that has only a name is a reference to a model, which the reader loads by that name.
    // The child frame is stored inline.
    root.children[0].name = "HULL.3D";
    GroupFileStatic dynamic_claim = content_static(1, 1, 10, 0, 0);
    dynamic_claim.flags |= OBJECT_DYNAMIC | OBJECT_SHOT; // a static is never read as a larger record
    // Index 77 is far outside the two children. It is accepted only because the flags are cleared,
    // so the static is not a world object.
    GroupFileStatic no_world = content_static(3, 77);
    no_world.flags = 0;
    root.statics = {dynamic_claim, content_static(2, 0), no_world};

    Group* group = nullptr;
    ASSERT_EQ(group_file_read(write(root), group), GroupFileStatus::ok);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->point_count, 2);
    EXPECT_EQ(group->points[1].y, 5.0);
    ASSERT_EQ(group->child_count, 2);
    ASSERT_EQ(group->object_count, 3);

    Group* hull = group->children[0];
    ASSERT_NE(hull, nullptr);
    EXPECT_STREQ(hull->name, "HULL.3D");
    // A model child is linked into the common group list, where it can be found by name. An inline
    // child belongs to its parent and is not linked.
    EXPECT_TRUE(hull->flags & GROUP_LINKED);
    EXPECT_NE(hull->model, nullptr);
    // The search ignores case and accepts the extension 3dc for a model named with 3D.
    EXPECT_EQ(group_find_by_model("hull.3dc"), hull);

    Group* inline_child = group->children[1];
    EXPECT_STREQ(inline_child->name, "frame");
    EXPECT_FALSE(inline_child->flags & GROUP_LINKED);
    ASSERT_EQ(inline_child->child_count, 1);
    EXPECT_STREQ(inline_child->children[0]->name, "leaf");
    ASSERT_NE(inline_child->statics, nullptr);
    EXPECT_EQ(inline_child->statics->group, inline_child->children[0]);
    EXPECT_EQ(inline_child->statics->position.z, 9.0);

    // Statics keep the file's order; each takes its child group from its index.
    WorldObject* s = group->statics;
    EXPECT_EQ(s->definition_index, 1);
    // Only the world flag is left of the three that were written, so no later code takes this
    // static for a larger dynamic or shot object.
    EXPECT_EQ(s->flags, OBJECT_WORLD);
    EXPECT_EQ(s->group, inline_child);
    EXPECT_EQ(s->orientation.translation.x, 10.0);
    EXPECT_EQ(s->life_state, LIFE_ACTIVE);
    s = s->next;
    EXPECT_EQ(s->group, hull);
    s = s->next;
    EXPECT_EQ(s->definition_index, 3);
    EXPECT_EQ(s->group, nullptr); // not a world object: no index is followed
    EXPECT_EQ(s->next, nullptr);
    group_free(group);
}

TEST_F(GroupFile, DamagedFilesAreRefused)
{
    const std::vector<std::uint8_t> good = write(alpha_group());
    Group* group = nullptr;
    ASSERT_EQ(group_file_read(good, group), GroupFileStatus::ok);
    group_free(group);

    // Every cut of the file.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const std::span<const std::uint8_t> cut(good.data(), n);
        const GroupFileStatus status = group_file_read(cut, group);
        // With fewer than 4 bytes the magic itself is incomplete. From 4 bytes on the magic
        // matches, and what is missing counts as damage.
        EXPECT_EQ(status, n < 4 ? GroupFileStatus::bad_magic : GroupFileStatus::damaged) << n;
        // The pointer still held the freed group before the first cut, so the reader must set it
        // to null when it fails.
        EXPECT_EQ(group, nullptr);
    }

    struct Case {
        const char* what;
        void (*damage)(std::vector<std::uint8_t>&);
    };
    // The image starts with three 16-bit counts: points at 0, statics at 2 and children at 4. The
    // first static lies 8 bytes into the block, with a 16-bit image length in front of its image
    // and the child index at byte 50 of that image, so the index is at 100 + 8 + 2 + 50 = 160.
    // Index 2 is the first one outside the two children, and size 83 is one byte less than the
    // image.
    const Case cases[] = {
        {"negative point count", [](std::vector<std::uint8_t>& f) { put16(f, root_image_at, -1); }},
        {"point count beyond the block", [](std::vector<std::uint8_t>& f) { put16(f, root_image_at, 1000); }},
        {"static count beyond the file", [](std::vector<std::uint8_t>& f) { put16(f, root_image_at + 2, 30000); }},
        {"child count beyond the file", [](std::vector<std::uint8_t>& f) { put16(f, root_image_at + 4, 32767); }},
        {"size below the image", [](std::vector<std::uint8_t>& f) { put32(f, root_size_at, 83); }},
        {"size beyond the file", [](std::vector<std::uint8_t>& f) { put32(f, root_size_at, 0x7fffffff); }},
        {"size too small for the statics", [](std::vector<std::uint8_t>& f) { put32(f, root_size_at, 84 + 8 + 100); }},
        {"static image too short", [](std::vector<std::uint8_t>& f) { put16(f, root_block_at + 2 * 4, 194); }},
        {"child index outside the children",
         [](std::vector<std::uint8_t>& f) { put32(f, root_block_at + 2 * 4 + 2 + 50, 2); }},
        {"negative child index", [](std::vector<std::uint8_t>& f) { put32(f, root_block_at + 2 * 4 + 2 + 50, -1); }},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so one fault cannot hide another.
        std::vector<std::uint8_t> file = good;
        c.damage(file);
        EXPECT_EQ(group_file_read(file, group), GroupFileStatus::damaged) << c.what;
        EXPECT_EQ(group, nullptr) << c.what;
    }

    std::vector<std::uint8_t> wrong = good;
    wrong[0] ^= 1;
    EXPECT_EQ(group_file_read(wrong, group), GroupFileStatus::bad_magic);
}

TEST_F(GroupFile, NestingIsLimited)
{
    auto chain = [](int depth) {
        GroupFileGroup root;
        GroupFileGroup* at = &root;
        for (int i = 0; i < depth; ++i) {
            at->children.push_back(box_child("level" + std::to_string(i), 1, 1.0f));
            // Each group gets just one child, so its vector does not grow again and the pointer to
            // the new level stays valid.
            at = &at->children.back();
        }
        return root;
    };
    Group* group = nullptr;
    // The limit counts the levels below the root: exactly that many are read, and one more makes
    // the file damaged.
    ASSERT_EQ(group_file_read(write(chain(GROUP_FILE_DEPTH_LIMIT)), group), GroupFileStatus::ok);
    group_free(group);
    EXPECT_EQ(group_file_read(write(chain(GROUP_FILE_DEPTH_LIMIT + 1)), group), GroupFileStatus::damaged);
}

TEST_F(GroupFile, StaticsBindTheContentSlots)
{
    GroupFileGroup source = alpha_group();
    source.statics.push_back(content_static(9, 0)); // beyond Alpha's slots (a shared file)
    source.statics.push_back(content_static(0, 0)); // below its first content id
    Group* group = nullptr;
    ASSERT_EQ(group_file_read(write(source), group), GroupFileStatus::ok);
    Region& alpha = region(0);
    std::string unbound;
    // Statics that match no slot, here 9 and 0, are passed over. Only a slot that finds no static
    // makes the binding fail, and its name is put into unbound.
    ASSERT_TRUE(group_bind_region(group, &alpha, &unbound));
    EXPECT_EQ(alpha.content_group, group);

    MovingObject* planet = contents_[0].object;
    ASSERT_NE(planet, nullptr);
    EXPECT_EQ(planet->definition_index, 1);
    EXPECT_EQ(planet->position.y, 20.0);          // taken from the orientation's translation
    EXPECT_FLOAT_EQ(planet->radius, 20000.0f);    // the gate value as a float, in millions
    EXPECT_EQ(contents_[1].object->radius, 8.5f); // other types: the model group's radius
    EXPECT_EQ(contents_[1].object->position.x, 500.0);
    EXPECT_EQ(contents_[2].object->definition_index, 3);
    // The region is set on each static of the group, including the two that no slot uses.
    for (WorldObject* s = group->statics; s; s = s->next) EXPECT_EQ(s->region, &alpha);

    // A slot without a static is named.
    alpha.content_group = nullptr;
    // The slots point at statics owned by the group, so they and the region's group pointer are
    // cleared before it is freed.
    for (RegionContent& c : contents_) c.object = nullptr;
    group_free(group);
    // The second static has definition 2 and belongs to the slot named Gate, the name expected
    // from the failed binding.
    source.statics.erase(source.statics.begin() + 1);
    ASSERT_EQ(group_file_read(write(source), group), GroupFileStatus::ok);
    EXPECT_FALSE(group_bind_region(group, &alpha, &unbound));
    EXPECT_EQ(unbound, "Gate");
    alpha.content_group = nullptr;
    for (RegionContent& c : contents_) c.object = nullptr;
    group_free(group);
}

TEST_F(GroupFile, LoadGroupFailuresAndBadMagic)
{
    GroupFileGroup missing_gate = alpha_group();
    // The last static belongs to the Station slot, so Station is the name in the last message
    // checked below.
    missing_gate.statics.pop_back();
    std::vector<std::uint8_t> damaged = write(alpha_group());
    put16(damaged, root_image_at, -1);
    std::string not_a_group = bytes(write(alpha_group()));
    not_a_group[0] = 'X';
    open_group_set(
        {{"Alpha.3DC", bytes(write(missing_gate))}, {"Broken.3DC", bytes(damaged)}, {"Other.3DC", not_a_group}});

    // A wrong magic is not fatal: the call returns null and leaves the region without a group. An
    // absent file, a damaged one or an unbound slot ends the process with code 1.
    EXPECT_EQ(load_group("Other.3DC", &region(0)), nullptr);
    EXPECT_EQ(region(0).content_group, nullptr);
    // Each fatal call runs in a child process, so the test itself can go on. The pattern accepts
    // either the identifier of the message or its English text.
    EXPECT_EXIT(load_group("Nothing.3DC", nullptr), ::testing::ExitedWithCode(1),
                "(SCRIPT_BAD_GROUP|group file) Nothing\\.3DC");
    EXPECT_EXIT(load_group("Broken.3DC", nullptr), ::testing::ExitedWithCode(1),
                "(SCRIPT_BAD_GROUP|group file) Broken\\.3DC");
    EXPECT_EXIT(load_group("Alpha.3DC", &region(0)), ::testing::ExitedWithCode(1),
                "Alpha (SCRIPT_REGION_STATIC_ERR|has no static object for the content) Station");
}

TEST_F(GroupFile, AFileThatReachesItselfIsDamaged)
{
    GroupFileGroup self_named = alpha_group();
    self_named.children.push_back(GroupFileGroup{});
    // The child names the very file that holds it. Loading it would start the same file again
    // without end, so this has to finish as a bad group file.
    self_named.children.back().name = "NULL.3DC";
    open_group_set({{"NULL.3DC", bytes(write(self_named))}});
    EXPECT_EXIT(load_group("NULL.3DC", &region(0)), ::testing::ExitedWithCode(1),
                "(SCRIPT_BAD_GROUP|group file) NULL\\.3DC");
}

TEST_F(GroupFile, LoadGroupWithoutRegionBuildsNothingToKeep)
{
    open_group_set({{"Alpha.3DC", bytes(write(alpha_group()))}});
    // Without a region the result is null even for a good file, and nothing may stay behind in the
    // group list.
    EXPECT_EQ(load_group("Alpha.3DC", nullptr), nullptr);
    EXPECT_EQ(group_list, nullptr);

    // The file is found whatever the case of the name, but the group keeps the spelling it was
    // asked for.
    Group* group = load_group("ALPHA.3dc", &region(0));
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->name, "ALPHA.3dc");
    EXPECT_EQ(group_list, group);
    EXPECT_TRUE(group->flags & GROUP_LINKED);
}

TEST_F(GroupFile, ModelChildrenMayBeFlushedBeforeTheFileThatNamesThem)
{
    GroupFileGroup source = alpha_group();
    source.children.emplace_back();
    source.children.back().name = "MAST.3D";
    // The third static now refers to the new model child, so both the group's child array and a
    // bound content object point at the mast.
    source.statics[2].child_index = 2;
    open_group_set({{"Alpha.3DC", bytes(write(source))}});
    Group* group = load_group("Alpha.3DC", &region(0));
    ASSERT_NE(group, nullptr);
    Group* mast = group->children[2];
    ASSERT_NE(mast, nullptr);
    EXPECT_EQ(contents_[2].object->group, mast);
    EXPECT_EQ(group_list_tail, mast); // loaded while the file was read, so flushed first

    // This call frees the mast and leaves the group that names it. Both pointers to the mast must
    // become null, or they would refer to freed memory.
    EXPECT_TRUE(groups_flush());
    EXPECT_EQ(group->children[2], nullptr);
    EXPECT_EQ(contents_[2].object->group, nullptr);
    EXPECT_EQ(group->children[0]->points[0].x, -100.0); // the inline children stay with their file
    // The region and its slots let go of the group first, because the second flush frees it
    // together with its statics and leaves the list empty.
    region(0).content_group = nullptr;
    for (RegionContent& c : contents_) c.object = nullptr;
    EXPECT_TRUE(groups_flush());
    EXPECT_EQ(group_list, nullptr);
}

} // namespace
