// Fuzz target: the group-file reader (".3DC": group images, points, static-object images, inline and
// model children), with the region binding and the bounding box over what was read.
#include "core/matrix.h"
#include "data/connect.h"
#include "dynamics/world_object.h"
#include "world/group.h"
#include "world/group_file.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

int walk(const Group* group, int depth)
{
    int statics = 0;
    for (const WorldObject* s = group->statics; s; s = s->next, ++statics)
        if (s->group) (void)s->group->radius;
    for (int i = 0; i < group->child_count; ++i)
        if (group->children[i] && !(group->children[i]->flags & GROUP_LINKED))
            statics += walk(group->children[i], depth + 1);
    return statics;
}

// After a fatal end the loaded groups must still form a whole list: linked both ways and flagged.
void check_group_list()
{
    const Group* prev = nullptr;
    for (const Group* g = group_list; g; prev = g, g = g->next)
        if (g->prev != prev || !(g->flags & GROUP_LINKED)) __builtin_trap();
    if (group_list_tail != prev) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static RegionContent contents[3];
    static Region region;
    region.name = "Fuzz";
    region.first_content_id = 1;
    region.content_count = 3;
    region.contents = contents;
    contents[0].type = 1;
    contents[0].gate_value = 0x3ca3d70au;
    contents[1].type = 4;
    contents[2].type = 10;

    Group* group = nullptr;
    std::string missing;
    GroupFileStatus status = GroupFileStatus::damaged;
    // A ".3D" child whose group cannot be loaded is fatal (there is no resource set here).
    if (!fuzz_read_until_fatal([&] { status = group_file_read({data, size}, group, &missing); }))
        check_group_list();
    if (status == GroupFileStatus::ok) {
        (void)walk(group, 0);
        std::string unbound;
        (void)group_bind_region(group, &region, &unbound);
        (void)group_bounding_box(group, Matrix());
        for (RegionContent& c : contents) c.object = nullptr;
        region.content_group = nullptr;
        group_free(group);
    }
    groups_free_all();
    return 0;
}
