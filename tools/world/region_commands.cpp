// load-region: a region's contents loaded from its group file as the scenario start loads them, with
// the groups and the content slot each static object is bound to (the mission's objects are not made).
#include "tools/common/tool_commands.h"

#include "data/resource_access.h"
#include "core/resource_set.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "dynamics/moving_object.h"
#include "world/group.h"
#include "world/region_load.h"

#include <strings.h>

#include <cstdio>
#include <string>

namespace {

// The five resource sets in the start-up's order; false when one will not open.
bool open_game_sets()
{
    if (!resource_setup_read()) return false;
    const char* names[5];
    resource_set_names(names);
    for (int i = 0; i < 5; ++i) {
        resource_handles[i] = resource_open(names[i]);
        if (resource_handles[i] == 0) {
            std::fprintf(stderr, "orvax-tool: cannot open the resource set %s\n", names[i]);
            return false;
        }
    }
    resource_main = resource_handles[0];
    return true;
}

void print_group(const Group* group, int depth, int index)
{
    std::string indent(static_cast<size_t>(depth) * 2, ' ');
    const std::string label = depth == 0 ? "group" : "child " + std::to_string(index);
    std::printf("%s%s \"%s\" points=%d statics=%d children=%d radius=%.1f%s\n", indent.c_str(), label.c_str(),
                group->name ? group->name : "", group->point_count, group->object_count, group->child_count,
                group->radius, group->model ? " model" : "");
    if (depth > 0 && (group->flags & GROUP_LINKED)) return; // a model group, listed once above
    for (int i = 0; i < group->child_count; ++i)
        if (group->children && group->children[i]) print_group(group->children[i], depth + 1, i);
}

const RegionContent* bound_slot(const Region* region, const WorldObject* object)
{
    for (int i = 0; i < region->content_count; ++i)
        if (static_cast<const WorldObject*>(region->contents[i].object) == object) return &region->contents[i];
    return nullptr;
}

} // namespace

int tool_load_region(const ToolArgs& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvax-tool load-region NAME\n");
        return 2;
    }
    if (!open_game_sets()) {
        std::fprintf(stderr, "orvax-tool: cannot open the resource sets (run in a game directory)\n");
        return 1;
    }
    language_set(0); // the texts of the load errors
    connect_load("connect.dat");
    Region* region = nullptr;
    for (int i = 0; i < region_count && !region; ++i)
        if (regions[i].name && strcasecmp(regions[i].name, args[0].c_str()) == 0) region = &regions[i];
    if (!region) {
        std::fprintf(stderr, "orvax-tool load-region: no region named \"%s\"\n", args[0].c_str());
        return 1;
    }

    // The group file alone: mission objects belong to a scenario, which this command does not start.
    region_load(region, 0, 0);
    const Group* group = region->content_group;
    std::printf("region %d \"%s\"%s\n", region->index, region->name, region->planet_surface ? " surface" : "");
    print_group(group, 0, 0);
    int n = 0;
    for (const WorldObject* s = group->statics; s; s = s->next, ++n) {
        const RegionContent* slot = bound_slot(region, s);
        std::printf("static %d id=%d at (%.1f, %.1f, %.1f) radius=%.1f group=\"%s\" -> ", n, s->definition_index,
                    s->position.x, s->position.y, s->position.z, s->radius,
                    s->group && s->group->name ? s->group->name : "");
        if (slot)
            std::printf("slot %d \"%s\" type=%d\n", slot->id - region->first_content_id, slot->name ? slot->name : "",
                        slot->type);
        else
            std::printf("no slot\n");
    }
    for (int i = 0; i < region->content_count; ++i) region->contents[i].object = nullptr;
    groups_free_all();
    return 0;
}
