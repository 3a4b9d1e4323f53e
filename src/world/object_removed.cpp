#include "world/object_removed.h"

#include "audio/sound.h"
#include "commands/menus.h"
#include "commands/recent_objects.h"
#include "commands/tacops.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/reference_scrub.h"
#include "effects/scenery.h"
#include "flight/docking.h"
#include "flight/region_transit.h"
#include "hud/target_view.h"
#include "hud/view_state.h"
#include "world/events.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/script_interpreter.h"
#include "world/waypoints.h"

namespace {

// What every unlink takes from the objects of the active regions: what makes no sense once the object
// is elsewhere.
constexpr std::uint32_t moved_fields =
    SCRUB_RELATIONS | SCRUB_TRACKED | SCRUB_GOAL | SCRUB_TARGET | SCRUB_TURRETS | SCRUB_ATTACHED;
// What an object that leaves the world takes besides; orbit body, home and dock target follow the wreck
// rule below.
constexpr std::uint32_t leaving_fields = SCRUB_LAUNCHER | SCRUB_LEADER | SCRUB_ESCORTED | SCRUB_TOWS |
                                         SCRUB_ROUTE_STEP | SCRUB_LAUNCH_SLOTS | SCRUB_OBJECT_LIST | SCRUB_WORK_LINKS;
constexpr std::uint32_t base_fields = SCRUB_ORBIT_BODY | SCRUB_HOME | SCRUB_DOCK_TARGET;
// The fleet records always drop their orders and designations; the capital ship's probe and drone
// slots only once the object is no longer active.
constexpr std::uint32_t fleet_fields = SCRUB_FLEET_ORDERS | SCRUB_FLEET_DESIGNATIONS;
constexpr std::uint32_t lost_fleet_fields = SCRUB_FLEET_PROBES | SCRUB_FLEET_DRONES;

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

bool still_linked(const WorldObject* o)
{
    return o->region && in_object_list(o->region, o);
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

} // namespace

void objects_held_in_regions(const WorldObject* const* objects, std::size_t count, std::vector<bool>& held)
{
    held.assign(count, false);
    if (count == 0) return;
    constexpr std::uint32_t every_field = moved_fields | leaving_fields | base_fields;
    for (Region* region = active_regions; region; region = region->next_active) {
        if (region->contents)
            for (int i = 0; i < region->content_count; ++i) {
                const MovingObject* structure = region->contents[i].object;
                if (!structure || !structure->home) continue;
                for (std::size_t k = 0; k < count; ++k)
                    if (structure->home == objects[k]) held[k] = true;
            }
        // Holders are rare: the one that holds any of the batch is asked about each.
        ListAhead ahead(region);
        for (const DynamicObject* d = region->objects; d; d = next_dynamic(d)) {
            ahead.step();
            if (!object_refers_to_any(d, objects, count, every_field)) continue;
            for (std::size_t k = 0; k < count; ++k)
                if (!held[k] && object_refers_to_any(d, objects + k, 1, every_field)) held[k] = true;
        }
    }
}

void object_removed(WorldObject* o, int leaving, bool held)
{
    if (!o) return;
    sound_forget_object(o);
    debris_forget_object(o);
    menus_forget_object(o, leaving);
    if (leaving) forget_in_tags(o);
    waypoints_detach_object(o);

    clear_if(tacops_selected_object, o);
    clear_if(dock_candidate, o);
    clear_if(docking_station, o);
    clear_if(boarding_target, o);
    views_forget_object(o, leaving);
    if (leaving) camera_forget_focus(o, menu_selected_region != nullptr);

    const std::uint32_t fleet = o->IsActive() ? fleet_fields : fleet_fields | lost_fleet_fields;
    for (ShipRecord& record : fleet_records) scrub_fleet_record(&record, o, fleet);

    if (leaving) {
        if (o == player_missile) player_missile = nullptr;
        TacopsForgetObject(o);
        recent_objects_forget(o);
    }

    // A wreck that is still in its region keeps what orbits it, and the persons that came from it keep
    // it as their home; once it is unlinked for good nothing may point at it.
    const bool wreck = held && leaving && leaves_wreck(o) && still_linked(o);
    for (Region* region = held ? active_regions : nullptr; region; region = region->next_active) {
        for (int i = 0; i < region->content_count; ++i) {
            MovingObject* structure = region->contents ? region->contents[i].object : nullptr;
            if (structure) clear_if(structure->home, o);
        }
        ListAhead ahead(region);
        for (DynamicObject* d = region->objects; d; d = next_dynamic(d)) {
            ahead.step();
            std::uint32_t fields = moved_fields;
            if (leaving) {
                fields |= leaving_fields;
                if (!wreck)
                    fields |= base_fields;
                else if (!object_is_person(d))
                    fields |= SCRUB_HOME | SCRUB_DOCK_TARGET;
            }
            if (scrub_object_references(d, o, fields)) chase_view_release(d);
        }
    }

    if (DynamicObject* dynamic = as_dynamic(o)) {
        if (script_trigger_object == dynamic) script_trigger_object = nullptr;
        if (script_other_object == dynamic) script_other_object = nullptr;
        events_forget_object(minute_events, dynamic);
    }
}
