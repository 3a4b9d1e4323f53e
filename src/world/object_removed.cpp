#include "world/object_removed.h"

#include "audio/sound.h"
#include "commands/recent_objects.h"
#include "commands/tacops.h"
#include "core/debug_log.h"
#include "core/frame_state.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "effects/scenery.h"
#include "flight/orders.h"
#include "crew/gamer.h"
#include "world/events.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/script_interpreter.h"
#include "world/waypoints.h"

namespace {

// Minutes until a launch slot whose craft was lost may launch again.
constexpr int launch_slot_resupply_minutes = 1800;

template <typename T> void clear_if(T*& field, const WorldObject* o)
{
    if (field == o) field = nullptr;
}

// A dynamic object that stays as a wreck when it dies.
bool leaves_wreck(const WorldObject* o)
{
    const DynamicObject* d = as_dynamic(o);
    if (!d || !d->definition || d->definition->wreck_minutes == 0) return false;
    const auto* source = static_cast<const ScenerySource*>(d->scenery_source);
    return !source || (source->flags & 0x81u) == 0;
}

void forget_in_tags(WorldObject* o)
{
    if (!o->region) return;
    for (SurfaceTag* tag = o->region->tags; tag; tag = tag->next) {
        if (tag->object != o) continue;
        if (tag->flags & 1u) tag->object = nullptr;
        tag->flags = (tag->flags | 2u) & ~0x80u;
    }
}

void forget_in_fleet(WorldObject* o)
{
    for (int k = 0; k < FLEET_RECORD_COUNT; ++k) {
        ShipRecord& record = fleet_records[k];
        clear_if(record.order_target, o);
        clear_if(record.order_object, o);
        int designations = 0;
        if (record.is_capital_ship)
            designations = 9;
        else if (record.is_fighter || record.is_other_craft)
            designations = 1;
        if (!record.designations) designations = 0;
        for (int i = 0; i < designations; ++i) {
            MtdState& designation = record.designations[i];
            if (designation.target != o) continue;
            if (i == 0) {
                designation.target = nullptr;
                designation.state = 0;
            } else {
                designation.Clear();
            }
        }
        if (!record.is_capital_ship || o->IsActive()) continue;
        for (int i = 0; i < 10; ++i) {
            ProbeSlot& slot = record.probe_slots[i];
            if (slot.probe != o) continue;
            if (gamer) gamer->reload_probe(i);
            debug_printf("Probe in slot %d detached\n", i);
            probe_slot_reset(&slot);
        }
        for (WorldObject*& object : record.carried_objects) clear_if(object, o);
    }
}

void forget_in_object(DynamicObject* d, WorldObject* o, int leaving, bool wreck)
{
    for (RelationNode** link = &d->relations; *link;) {
        RelationNode* node = *link;
        if (node->object == o) {
            *link = node->next;
            delete node;
        } else {
            link = &node->next;
        }
    }
    if (d->tracked)
        for (int i = 0; i < d->max_tracked; ++i) clear_if(d->tracked[i], o);
    clear_if(d->goal, o);
    if (object_target(d) == o) {
        object_set_target(d, nullptr);
        d->target = nullptr;
    }

    if (leaving) {
        clear_if(d->launcher, o);
        clear_if(d->leader, o);
        clear_if(d->escorted, o);
        if (wreck) {
            // A wreck stays where it was: what orbits it keeps orbiting, and persons that came from it
            // keep it as their home.
            if (!object_is_person(d)) {
                clear_if(d->home, o);
                clear_if(d->dock_target, o);
            }
        } else {
            clear_if(d->orbit_body, o);
            clear_if(d->home, o);
            clear_if(d->dock_target, o);
        }
        clear_if(d->towed, o);
        clear_if(d->tractor_anchor, o);
        clear_if(d->attached_to, o);
        clear_if(d->landed_on, o);
        clear_if(d->towed_by, o);
        clear_if(d->tow_target, o);
        clear_if(d->route_step, o);
        if (d->launch_slots) {
            for (int i = 0; i < d->n_launch_slots; ++i) {
                LaunchSlot& slot = d->launch_slots[i];
                if (slot.object != o) continue;
                slot.state = 4;
                slot.object = nullptr;
                slot.timer = game_clock_minutes + launch_slot_resupply_minutes;
                debug_printf("%s fighter %d destroyed (resupply in %d minutes)\n", object_name(d), i,
                             launch_slot_resupply_minutes);
            }
        }
    }

    const ObjectDefinition* definition = d->definition;
    if (d->turrets && definition)
        for (int i = 0; i < definition->turret_count; ++i) clear_if(d->turrets[i].target, o);
    if (d->missile_tubes && definition)
        for (int i = 0; i < definition->tube_count; ++i) clear_if(d->missile_tubes[i].target, o);
    for (AttachedNode* node = d->attached; node; node = node->next) clear_if(node->object, o);
}

} // namespace

void object_removed(WorldObject* o, int leaving)
{
    if (!o) return;
    sound_forget_object(o);
    debris_forget_object(o);
    if (leaving) forget_in_tags(o);
    waypoints_detach_object(o);
    forget_in_fleet(o);
    if (leaving) TacopsForgetObject(o);
    if (leaving) recent_objects_forget(o);

    const bool wreck = leaves_wreck(o);
    for (Region* region = active_regions; region; region = region->next_active) {
        for (int i = 0; i < region->content_count; ++i) {
            MovingObject* structure = region->contents ? region->contents[i].object : nullptr;
            if (structure) clear_if(structure->home, o);
        }
        for (DynamicObject* d = region->objects; d; d = next_dynamic(d)) forget_in_object(d, o, leaving, wreck);
    }

    if (DynamicObject* dynamic = as_dynamic(o)) {
        if (script_trigger_object == dynamic) script_trigger_object = nullptr;
        if (script_other_object == dynamic) script_other_object = nullptr;
        events_forget_object(minute_events, dynamic);
    }
}
