// Scripts hiding and revealing objects, and the fleet scrub of an object that cloaks or beams away.
#include "audio/sound.h"
#include "commands/menus.h"
#include "commands/object_queries.h"
#include "commands/recent_objects.h"
#include "commands/tacops.h"
#include "core/debug_log.h"
#include "data/connect.h"
#include "crew/object_info.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/object_release.h"
#include "dynamics/reference_scrub.h"
#include "flight/region_transit.h"
#include "hud/view_state.h"
#include "commands/order_request.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/waypoints.h"

namespace {

// A hidden object keeps its homes and launch slots: it comes back where it was.
constexpr std::uint32_t deactivate_fields = SCRUB_RELATIONS | SCRUB_TRACKED | SCRUB_GOAL | SCRUB_TARGET | SCRUB_LEADER |
                                            SCRUB_ESCORTED | SCRUB_TOWS | SCRUB_ROUTE_STEP | SCRUB_TURRETS |
                                            SCRUB_ATTACHED;
// Hiding clears probe and drone references as well, which remove_fleet_references leaves in place.
constexpr std::uint32_t deactivate_fleet_fields =
    SCRUB_FLEET_ORDERS | SCRUB_FLEET_DESIGNATIONS | SCRUB_FLEET_PROBES | SCRUB_FLEET_DRONES;

constexpr std::uint32_t fleet_reference_fields = SCRUB_FLEET_ORDERS | SCRUB_FLEET_DESIGNATIONS;

// The largest 32-bit value, about 24 days in milliseconds, so a hidden object's wreck time does
// not run out in practice.
constexpr std::int32_t HIDDEN_WRECK_MS = 0x7fffffff;

// An object that lost its target stops being the player's command selection.
void drop_selection(const DynamicObject* d)
{
    // Here d is the object that held the reference, not the one being hidden.
    if (tacops_selected_object == d) tacops_selected_object = nullptr;
}

} // namespace

// Hides an object by making it a wreck with the longest wreck time, then removes what still points
// at it from the sound, menus, views, fleet records and other objects.
void deactivate_object(DynamicObject* o)
{
    if (!o) return;
    // A nonzero wreck time means the object is already a wreck or already hidden, so deactivating
    // a hidden object a second time makes it vanish for good.
    if (o->wreck_ms != 0) {
        debug_printf("deactivate vanishing %s\n", object_name(o));
        vanish_object(o);
        return;
    }
    debug_printf("deactivate hiding %s\n", object_name(o));
    o->wreck_ms = HIDDEN_WRECK_MS;
    o->life_state = LIFE_WRECK;

    sound_forget_object(o);
    waypoints_detach_object(o);
    menus_forget_object(o, 1);
    if (tacops_selected_object == o) tacops_selected_object = nullptr;
    if (dock_candidate == o) dock_candidate = nullptr;
    views_forget_object(o, 1);
    camera_forget_focus(o, tacops_region != nullptr);
    for (ShipRecord& record : fleet_records) scrub_fleet_record(&record, o, deactivate_fleet_fields);
    TacopsForgetObject(o);
    recent_objects_forget(o);
    // All active regions are walked, not just the object's own, so references held from another
    // region are dropped too.
    for (Region* region = active_regions; region; region = region->next_active)
        for (DynamicObject* d = region->objects; d; d = next_dynamic(d))
            if (scrub_object_references(d, o, deactivate_fields)) drop_selection(d);
}

void activate_object(DynamicObject* o)
{
    if (!o || o->wreck_ms == 0) return;
    debug_printf("activate %s\n", object_name(o));
    // The time is cut to 1 and not to 0, and life_state is not touched here. An object with no
    // wreck time was never hidden and is left alone above.
    o->wreck_ms = 1;
}

void remove_fleet_references(DynamicObject* o)
{
    if (!o) return;
    // The object stays in play, so only orders and designations are cleared from the fleet
    // records. This is done before the region test, so it also happens for an object that has no
    // region.
    for (ShipRecord& record : fleet_records) scrub_fleet_record(&record, o, fleet_reference_fields);
    TacopsForgetObject(o);
    if (!o->region) return;
    for (DynamicObject* d = o->region->objects; d; d = next_dynamic(d)) {
        std::uint32_t fields = SCRUB_TRACKED;
        // Missiles lose the object from their tracked list but keep it as target.
        if (!object_is_missile(d)) fields |= SCRUB_TARGET;
        if (scrub_object_references(d, o, fields)) drop_selection(d);
    }
}
