// Moving an object from one region to another, the planet of a fleet record and the ceiling of planet
// flight.
#include "flight/region_transit.h"

#include "commands/tacops.h"
#include "core/debug_log.h"
#include "effects/palette.h"
#include "core/start_switches.h"
#include "core/vector3d.h"
#include "crew/crew_messages.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/hit_effects.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/orders.h"
#include "dynamics/riders.h"
#include "flight/sensors.h"
#include "hud/contact_list.h"
#include "hud/contact_selection.h"
#include "hud/panel_text.h"
#include "hud/view_state.h"
#include "screens/options_screen.h"
#include "world/fleet_records.h"
#include "world/placement.h"
#include "world/probes.h"
#include "world/region_load.h"
#include "world/region_lists.h"
#include "world/script_signals.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Moves an object, with whatever it tows, between regions and answers which planet and flight
// ceiling apply to a craft. The work happens in transfer: it first cuts the ties to the old
// region, then updates the fleet record and region lists, places and turns the object, and finally
// calls itself for a towed object. Either region may be null, and a null region counts as space.
// The planet lookup also serves the tow, handing the towing craft's planet on to the craft behind
// it.
constexpr std::int32_t RADAR_ENVIRONMENT_BITS = 0x1C00;
// The three environment bits add up to the 0x1C00 mask, so clearing the mask and setting one bit
// leaves exactly one environment selected.
constexpr std::int32_t RADAR_SURFACE = 0x400;
constexpr std::int32_t RADAR_ATMOSPHERE = 0x800;
constexpr std::int32_t RADAR_SPACE = 0x1000;
constexpr std::int32_t RADAR_CRAFT_GROUPS = 0x7F0000;

// A null region is not a planet, so callers may pass either end of a move untested.
bool is_planet(const Region* region)
{
    return region && region->planet_surface != 0;
}

bool feature_is_planetary(const RegionContent& entry)
{
    return entry.type >= 1 && entry.type <= 3;
}

// The planetary content of `parent` whose surface region is `surface`.
RegionContent* planet_entry_in(Region* parent, const Region* surface)
{
    if (!parent || !parent->contents) return nullptr;
    for (int i = 0; i < parent->content_count; ++i) {
        RegionContent& entry = parent->contents[i];
        // A planet's first link is its surface region, compared by pointer and not by name.
        if (feature_is_planetary(entry) && entry.link_count > 0 && entry.links && entry.links[0] == surface)
            return &entry;
    }
    return nullptr;
}

// The format must hold two %s, for the object and then the region, and the region must not be
// null.
void log_move(const char* format, DynamicObject* o, const Region* region)
{
    if (!debug_log_is_open() || debug_level <= 1) return;
    debug_printf(format, object_name(o), region_display_name(region->name).c_str());
}

// Drops a goal or target that stands in the region left and is not a dynamic object (a gate, a planet).
void forget_static_in(WorldObject*& link, const Region* old)
{
    // The link is passed by reference and cleared in place. Links to dynamic objects are kept.
    if (link && old && link->region == old && !as_dynamic(link)) link = nullptr;
}

void transfer(DynamicObject* o, const Vector3d& position, const Vector3d& facing, Region* old, Region* to,
              std::vector<DynamicObject*>& moved)
{
    // Entered before anything else, so a tow chain that leads back to this object finds it in the
    // list and stops.
    moved.push_back(o);
    detach_riders(o);
    detach_trail_effects(o);
    o->mark = nullptr; // the last mark it laid stays behind with the old region
    if (to) region_load(to, 1, 1);

    // When the fleet command view shows the region being left and follows this object, the view
    // moves along. The reset gets 1 when the player's craft is followed by default and 0 when the
    // object was chosen explicitly.
    if (view_mode == VIEW_FLEET_COMMAND && old && old == tacops_region) {
        WorldObject* followed = tacops_follow_object ? tacops_follow_object : player_object;
        if (followed == o) {
            tacops_region = to;
            TacopsResetView(tacops_follow_object != o ? 1 : 0);
        }
    }

    clear_point_lists(o);
    forget_static_in(o->goal, old);
    forget_static_in(o->target, old);
    // The step is a gate of the old region; report_player_jump works out a new one after the move.
    o->route_step = nullptr;

    DynamicObject* towed = as_dynamic(o->towed);
    // A tow counts only if both sides agree; a one-sided link does not drag the other object
    // along.
    if (towed && towed->towed_by != o) towed = nullptr;

    if (old) {
        // Only leaving a space region starts the recharge: a jump time of 5000 gives 6500 ms, a
        // missing definition 1500.
        if (!is_planet(old)) o->jump_recharge_ms = (o->definition ? o->definition->jump_time : 0) + 1500;
        log_move("%s has left %s\n", o, old);
        // Probe reports need space at both ends, so landing and climbing give none.
        if (to && !is_planet(old) && !is_planet(to)) probe_report_in_region(4, old);
        old->probe_coverage_cache = 0;
    }
    if (to) {
        script_signal_transit(o, to->index);
        log_move("%s has entered %s\n", o, to);
        if (old && !is_planet(old) && !is_planet(to)) probe_report_in_region(5, to);
        to->probe_coverage_cache = 0;
    }
    o->orbit_center = nullptr;

    ShipRecord* record = is_fleet_record(o) ? static_cast<ShipRecord*>(o) : nullptr;
    if (record) {
        // Called while the record still names the old region, as the next line overwrites it.
        if (record->is_capital_ship) player_store_location();
        record->region = to;
        const bool surface_class = record->is_other_craft || record->is_on_foot;
        // The value is 2 in space, 1 for surface craft and people on foot on a planet, and 0 for
        // other craft over a planet. The radar filter below follows the same three cases.
        record->environment = !is_planet(to) ? 2 : surface_class ? 1 : 0;
        record->selected_target = nullptr;
        record->radar_filter &= ~RADAR_ENVIRONMENT_BITS;
        if (is_planet(to))
            record->radar_filter |= surface_class ? RADAR_SURFACE : RADAR_ATMOSPHERE;
        else
            record->radar_filter |= RADAR_SPACE;
        // Switches on the whole set of craft groups, whatever the filter held before.
        record->radar_filter |= RADAR_CRAFT_GROUPS;
        if (record->designations) {
            // A capital ship clears up to 9 designations, a fighter or other craft 1, the rest
            // none; the loop also stops at the number the record really has.
            const int count = record->is_capital_ship ? 9 : (record->is_fighter || record->is_other_craft) ? 1 : 0;
            for (int i = 0; i < count && i < fleet_designation_count(record); ++i) record->designations[i].Clear();
        }
        if (!is_planet(to)) record->nav_display_mode = 3;
    }

    if (old) region_remove_object(old, o, 0);
    if (to) region_add_object(to, o, nullptr);
    if (o->escort_threat && o->escort_threat->region != to) o->escort_threat = nullptr;

    object_place_facing(o, position, facing);
    const Vector3d ahead = facing.Minus(position);
    const double length = ahead.Length();
    // Keeps the speed and turns it toward the facing point: at speed 300 the new velocity has
    // length 300 along ahead. If both points coincide there is no direction, and the object stops
    // instead of dividing by zero.
    o->velocity = length > 0.0 ? ahead.Times(o->velocity.Length() / length) : Vector3d();

    // A tow cycle can only come from a stored world: it ends at an object this move already carried.
    if (towed && std::find(moved.begin(), moved.end(), towed) == moved.end()) {
        // The tow point is taken after the towing object has been placed, so it lies in the new
        // region. Both get the same facing point.
        transfer(towed, tow_point(o), facing, old, to, moved);
        // The recursive call works on the towed object alone, so both halves of the link are
        // written again here.
        o->towed = towed;
        towed->towed_by = o;
        if (record && is_fleet_record(towed)) {
            auto* t = static_cast<ShipRecord*>(towed);
            // The towed craft takes over planet, orbit centre and saved position, so that both
            // refer to the same planet.
            set_planet_data_of_object(t, planet_data_of_object(record));
            t->orbit_centre = record->orbit_centre;
            t->saved_position = record->saved_position;
        }
    }

    if (record && record->is_fighter && old && to && is_planet(old) && !is_planet(to))
        pilot_voice_message(o->fleet_slot, message_text("PILOT_SPACEBOUND"));

    ai_find_target(o);
    radar_contact_count = -1;
    sky_light_level = -1;
    select_contact(0);

    // The effect marks a change between planet and space, or a move with no region at one end;
    // moves between two regions of the same sort show none.
    if (!old || !to || is_planet(old) != is_planet(to))
        start_explosion_effect(o, explosion_file_for_kind(o->definition));
}

} // namespace

void transfer_object_to_region(DynamicObject* o, const Vector3d& position, const Vector3d& facing, Region* from,
                               Region* to)
{
    if (!o) return;
    // A fresh list for each move, shared by the whole tow chain.
    std::vector<DynamicObject*> moved;
    transfer(o, position, facing, from, to, moved);
}

// Goes from the cheapest source to the widest: the stored entry, the region's own gate entry, the
// related region, then the active regions. A found entry is returned but not stored in the record.
RegionContent* planet_data_of_object(ShipRecord* record)
{
    if (!record) return nullptr;
    if (record->planet_data) return static_cast<RegionContent*>(record->planet_data);
    Region* region = record->region;
    if (!region) return nullptr;
    if (region->gate_entry) return region->gate_entry;
    if (RegionContent* entry = planet_entry_in(region->related, region)) return entry;
    for (Region* r = active_regions; r; r = r->next_active)
        if (RegionContent* entry = planet_entry_in(r, region)) return entry;
    return nullptr;
}

void set_planet_data_of_object(ShipRecord* record, RegionContent* entry)
{
    if (!record) return;
    // Null is a legal value and is stored; it makes planet_data_of_object search again.
    record->planet_data = entry;
    if (!entry && debug_log_is_open()) debug_printf("NULL STATIC DATA STORED IN PLANET POINTER\n");
}

float craft_ceiling(DynamicObject* o)
{
    constexpr float floor_ceiling = 4267.2f;
    const ObjectDefinition* def = o ? o->definition : nullptr;
    if (!def) return floor_ceiling;
    const bool high_flyer = def->kind == 20 || def->kind == 22 || def->kind == 24;
    // A craft of these three kinds with a ceiling of 10000 gets 8500; other kinds get 4267.2
    // whatever their definition says.
    return high_flyer && def->ceiling > floor_ceiling ? def->ceiling * 0.85f : floor_ceiling;
}
