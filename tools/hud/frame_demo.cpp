// The frame tool's demo craft: the game directory's data read as the start-up reads it, the player made
// the demo craft of its kind, a demo fighter destroyed ahead, and the region's update between frames.
#include "tools/hud/frame_demo.h"

#include "core/fatal_error.h"
#include "core/resource_set.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/object_init.h"
#include "dynamics/object_release.h"
#include "dynamics/region_update.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "effects/explosion_emitter.h"
#include "effects/special_fx_manager.h"
#include "platform/paths.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/region_lists.h"

#include <cstdio>
#include <fstream>
#include <new>
#include <strings.h>

namespace {

// The definition of the first concrete class at or below the named one; -1 when there is none.
int first_concrete(const char* name)
{
    const int count = static_cast<int>(object_definitions.table.size());
    for (const auto& c : class_table.classes) {
        if (!c->has_name || strcasecmp(c->name.c_str(), name) != 0) continue;
        if (c->definition_index > 0 && c->definition_index < count) return c->definition_index;
        for (const ClassEntry* sub : c->subclasses)
            if (sub->definition_index > 0 && sub->definition_index < count) return sub->definition_index;
        return -1;
    }
    return -1;
}

int quads_of(const ExplosionEmitter* e)
{
    int n = e->quad_count;
    for (const ExplosionEmitter* child : e->children) n += quads_of(child);
    return n;
}

} // namespace

bool frame_demo_load()
{
    for (const char* name : {"objclass.dat", "objdefs.dat", "connect.dat"}) {
        if (!resource_main || !resource_find(resource_main, name)) {
            std::fprintf(stderr, "frame: the game directory's resource sets hold no %s\n", name);
            return false;
        }
    }
    class_load("objclass.dat");
    objdefs_load("objdefs.dat");
    class_verify();
    connect_load("connect.dat");
    fleet_records_init();
    // As the graphics start-up: read from the game directory, a missing file leaves the effects with the
    // settings they are made with.
    std::ifstream sfx(path_resolve("qxsfx.ini"));
    EffectDefinitionStore::Load(sfx);
    return true;
}

int frame_demo_definition(int fleet_slot)
{
    if (fleet_slot >= 1 && fleet_slot <= 16) return first_concrete("FIGHTER");
    if (fleet_slot >= 17 && fleet_slot <= 32) return first_concrete("SHUTTLE");
    return -1;
}

void frame_demo_make_player(ShipRecord* player, Region* region, int definition_index)
{
    player->fleet_slot = static_cast<std::int16_t>(player - fleet_records);
    init_dynamic(player, region, definition_index, nullptr, true);
    player->slot_state = SLOT_IN_FLIGHT;
    region_add_object(region, player, nullptr);
    player->previous_position = player->frame_start_position = player->position;
}

void frame_demo_attach_trails(Region* region)
{
    // As a craft flying ahead has them: its model instance made (the drawing would make it) and the
    // trails of its tags attached, afresh.
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) {
        if (!model_instance_get(o)) continue;
        o->effect_flags = static_cast<std::uint8_t>(o->effect_flags & ~0x03u);
        attach_trail_effects(o);
    }
}

DynamicObject* frame_demo_destroy_ahead(Region* region, const ShipRecord* player, double distance)
{
    const int definition = first_concrete("FIGHTER");
    if (definition < 0) return nullptr;
    auto* o = ORVAX_CHECK_ALLOC(new (std::nothrow) DynamicObject);
    init_dynamic(o, region, definition, nullptr, false);
    region_add_object(region, o, nullptr);
    const Vector3d forward = matrix_column(player->orientation.rotation, 0);
    const Vector3d left = matrix_column(player->orientation.rotation, 1);
    matrix_from_direction(o->orientation, left);
    set_object_position(o, player->position.Plus(forward.Times(distance)));
    o->previous_position = o->frame_start_position = o->position;
    // In the game the drawing has made its model instance long before; the break-up needs it.
    model_instance_get(o);
    kill_object(o, nullptr, 0, "the frame tool");
    return o;
}

void frame_demo_update(Region* region, int frame_ms)
{
    update_region_objects(frame_ms, region, 1);
}

void frame_demo_print_effects()
{
    int emitters = 0, quads = 0;
    if (const SpecialFxManager* fx = SpecialFxManager::Instance()) {
        emitters = static_cast<int>(fx->live_emitters.size());
        for (const ExplosionEmitter* e : fx->live_emitters) quads += quads_of(e);
    }
    std::printf("  effects live %zu emitters live %d quads %d", effect_list.Count(), emitters, quads);
    // The definition sections the effects made so far were shaped from (the explosion points' kinds).
    if (!effect_counts.sections_read.empty()) {
        std::printf(" read");
        for (const auto& [section, count] : effect_counts.sections_read) std::printf(" %s", section.c_str());
    }
    std::printf("\n");
}

void frame_demo_free(Region* region, ShipRecord* player, bool player_made)
{
    if (player_made) {
        region_remove_object(region, player, 0);
        release_dynamic(player, false);
    }
    region_free(region);
    if (SpecialFxManager* fx = SpecialFxManager::Instance()) {
        // What the objects' models did not take back with them.
        while (!fx->live_emitters.empty()) {
            ExplosionEmitter* e = fx->live_emitters.back();
            fx->RemoveEmitter(e);
            delete e;
        }
        fx->PurgeFinished();
        fx->ResetClock();
    }
    effect_list.Clear();
    groups_free_all();
    regions_free();
    objdefs_free();
    class_free_all();
    EffectDefinitionStore::Reset();
}
