/*
 * Walks the regions, fleet records, events, waypoints and single global pointers, and hands the
 * visitor a slot for each object pointer it reaches, null or not. The slots hold the address of
 * the field, so get and set act on the live field and stay valid only while the record around it
 * exists. for_each_object_reference leads the walk and leaves the fields of a dynamic object to
 * object_slots. set writes the bare pointer: no list link or count changes with it.
 */
#include "support/object_references.h"

#include "commands/order_menus.h"
#include "commands/order_request.h"
#include "commands/recent_objects.h"
#include "commands/tacops.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "flight/region_transit.h"
#include "hud/camera.h"
#include "hud/view_state.h"
#include "world/events.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/script_interpreter.h"
#include "world/waypoints.h"

namespace {

using Visit = std::function<void(const ObjectReferenceSlot&)>;

// T is WorldObject or a type derived from it. The downcast in set is unchecked, so the visitor
// must give an object that really is a T.
template <typename T>
void slot(const Visit& visit, const std::string& field, const std::string& owner, T*& p, const void* holder = nullptr)
{
    T** where = &p;
    visit(ObjectReferenceSlot{field, owner, holder, [where] { return static_cast<WorldObject*>(*where); },
                              [where](WorldObject* o) { *where = static_cast<T*>(o); }});
}

// Slots whose type is a DynamicObject pointer take only dynamic objects.
void dynamic_slot(const Visit& visit, const std::string& field, const std::string& owner, DynamicObject*& p,
                  const void* holder = nullptr)
{
    DynamicObject** where = &p;
    visit(ObjectReferenceSlot{field, owner, holder, [where] { return static_cast<WorldObject*>(*where); },
                              [where](WorldObject* o) { *where = as_dynamic(o); }});
}

// The holder is d for every slot here, even where the pointer sits in a node or a sub-record, so a
// test can match them all to one object.
void object_slots(const Visit& visit, DynamicObject* d, const std::string& owner)
{
    slot(visit, "home", owner, d->home, d);
    slot(visit, "launcher", owner, d->launcher, d);
    slot(visit, "target", owner, d->target, d);
    slot(visit, "leader", owner, d->leader, d);
    slot(visit, "escorted", owner, d->escorted, d);
    slot(visit, "goal", owner, d->goal, d);
    slot(visit, "orbit_body", owner, d->orbit_body, d);
    slot(visit, "route_step", owner, d->route_step, d);
    slot(visit, "tractor_anchor", owner, d->tractor_anchor, d);
    slot(visit, "attached_to", owner, d->attached_to, d);
    slot(visit, "landed_on", owner, d->landed_on, d);
    slot(visit, "towed", owner, d->towed, d);
    slot(visit, "towed_by", owner, d->towed_by, d);
    slot(visit, "tow_target", owner, d->tow_target, d);
    slot(visit, "dock_target", owner, d->dock_target, d);
    slot(visit, "tdu_object", owner, d->tdu_object, d);
    // The list holds the addresses of the fields, so *p is the field in d and not a copy of it.
    for (WorldObject** p : {&d->escort_threat, &d->locked_object, &d->contact_object,
                            &d->aim_target, &d->hostility_link})
        slot(visit, "work_link", owner, *p, d);
    // The array may be absent. With max_tracked 4, tracked[0] to tracked[3] are visited, empty
    // entries too, so that a test can fill them.
    if (d->tracked)
        for (int i = 0; i < d->max_tracked; ++i) slot(visit, "tracked", owner, d->tracked[i], d);
    if (d->pr)
        for (int i = 0; i < d->pr_count; ++i) slot(visit, "object_list", owner, d->pr[i], d);
    // The next link is read after the visit, so a visitor may replace node->object but must not
    // free or unlink the node.
    for (AttachedNode* node = d->attached; node; node = node->next) slot(visit, "attached", owner, node->object, d);
    for (RelationNode* node = d->relations; node; node = node->next) slot(visit, "relation", owner, node->object, d);
    if (d->launch_slots)
        for (int i = 0; i < d->n_launch_slots; ++i) slot(visit, "launch_slot", owner, d->launch_slots[i].object, d);
    // The lengths of the turret and tube arrays come from the definition, so neither is visited
    // for an object without one.
    if (const ObjectDefinition* definition = d->definition) {
        if (d->turrets)
            for (int i = 0; i < definition->turret_count; ++i) slot(visit, "turret", owner, d->turrets[i].target, d);
        if (d->missile_tubes)
            for (int i = 0; i < definition->tube_count; ++i)
                slot(visit, "missile_tube", owner, d->missile_tubes[i].target, d);
    }
}

} // namespace

void for_each_object_reference(const Visit& visit)
{
    for (Region* region = active_regions; region; region = region->next_active) {
        const std::string where = region->name ? region->name : "region";
        // The count restarts in each region: the second object of a region without a name is
        // "region object 1".
        int n = 0;
        for (DynamicObject* d = region->objects; d; d = next_dynamic(d))
            object_slots(visit, d, where + " object " + std::to_string(n++));
        // The number is the index in contents, entries without an object included: with only
        // contents[2] filled, the owner ends in "structure 2".
        if (region->contents)
            for (int i = 0; i < region->content_count; ++i)
                if (MovingObject* structure = region->contents[i].object)
                    slot(visit, "structure_home", where + " structure " + std::to_string(i), structure->home,
                         structure);
        for (SurfaceTag* tag = region->tags; tag; tag = tag->next)
            slot(visit, "surface_tag", where + " tag", tag->object, tag);
    }
    for (int k = 0; k < FLEET_RECORD_COUNT; ++k) {
        ShipRecord& record = fleet_records[k];
        const std::string owner = "fleet record " + std::to_string(k);
        slot(visit, "fleet_order", owner, record.order_target, &record);
        slot(visit, "fleet_order", owner, record.order_object, &record);
        for (int i = 0; i < fleet_designation_count(&record); ++i)
            slot(visit, "designation", owner, record.designations[i].target, &record);
        // Probe and drone slots are visited for capital ships alone; the orders and designations
        // above are visited for every record.
        if (!record.is_capital_ship) continue;
        for (ProbeSlot& probe : record.probe_slots) dynamic_slot(visit, "probe_slot", owner, probe.probe, &record);
        for (WorldObject*& drone : record.drone_slots) slot(visit, "drone_slot", owner, drone, &record);
    }
    // Events of these two kinds are passed over, so their object field is neither read nor filled.
    for (Event* event = minute_events; event; event = event->next)
        if (event->kind != EVENT_SET_SOUND && event->kind != EVENT_AG)
            dynamic_slot(visit, "event_subject", "minute events", event->object);
    // An entry counts only while its kind is WAYPOINT_TARGET, so a test that wants waypoint slots
    // must set the kinds before the walk.
    for (int list = 0; list < WAYPOINT_LIST_COUNT; ++list)
        for (int i = 0; i < 8; ++i)
            if (waypoint_table[list].kinds[i] == WAYPOINT_TARGET)
                slot(visit, "waypoint", "waypoint list " + std::to_string(list), waypoint_table[list].targets[i]);
    // These loop variables must be references: slot keeps the address it is given, and with a copy
    // set would change the loop's own variable.
    for (WorldObject*& o : recent_object_tables.priority_list) slot(visit, "recent_objects", "priority list", o);
    for (WorldObject*& o : recent_object_tables.recently_ordered_objects) slot(visit, "recent_objects", "ordered", o);
    for (WorldObject*& o : recent_object_tables.recently_observed_objects) slot(visit, "recent_objects", "observed", o);
    slot(visit, "command_selection", "tactical screen", tacops_selected_object);
    for (DynamicObject*& o : selected_objects) dynamic_slot(visit, "order_request", "menus", o);
    slot(visit, "order_request", "menus", order_target);
    slot(visit, "order_request", "menus", order_preset_target);
    slot(visit, "order_request", "menus", orders_object);
    slot(visit, "order_request", "menus", diagnostic_object);
    slot(visit, "priority_pending", "menus", priority_pending_object);
    for (WorldObject*& o : target_menu_objects) slot(visit, "target_menu", "menus", o);
    slot(visit, "dock_candidate", "transit", dock_candidate);
    slot(visit, "camera_target", "views", camera_target);
    slot(visit, "camera_objects", "views", camera_second_object);
    slot(visit, "camera_objects", "views", camera_third_object);
    dynamic_slot(visit, "script_sensor", "scripts", script_trigger_object);
    dynamic_slot(visit, "script_sensor", "scripts", script_other_object);
}
