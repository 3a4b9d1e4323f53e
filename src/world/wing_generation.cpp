#include "world/wing_generation.h"

#include "core/debug_log.h"
#include "core/game_random.h"
#include "core/frame_state.h"
#include "data/alliance.h"
#include "data/asset_classes.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "crew/gamer.h"
#include "world/ag_entry.h"
#include "world/events.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/world_random.h"

#include <algorithm>


int wing_generation_on = 0;

namespace {

// A region with more dynamic objects than this gets no new wing; the entry tries again next minute.
constexpr int crowded_region = 16;
// Ship-interior places are numbered 1..58.
constexpr int ship_locations = 58;
// Crew type of the marines in a class's CREW lines.
constexpr int crew_marines = 5;
constexpr int fighter_kind = 22;

int gamer_take_aboard(int location)
{
    return gamer ? gamer->take_aboard_intruders(location) : 255;
}

// The capital ship can be boarded: in the region, not in a tunnel, and neither shielded from boarding
// by its state and effect bits nor cloaked.
bool capital_ship_boardable(const ShipRecord& capital, const Region* region)
{
    return capital.region == region && !capital.anomaly_link && !(capital.state_flags & 0x80) &&
           !(capital.effect_flags & 0x20) && capital.cloak_state == 0;
}

} // namespace

int wing_boarders(const AgEntry& entry, Region* region, int race, const AssetClass* ship_class,
                  int (*take_aboard)(int location))
{
    ShipRecord& capital = fleet_records[FLEET_CAPITAL_SHIP];
    if (!capital_ship_boardable(capital, region)) return 0;
    if (asset_crew_entry(ship_class, crew_marines) == 0) return 0;
    if (entry.boarder_mask == 0 || !(entry.boarder_probability > game_rand() % 65535)) return 0;

    // The place is drawn again until the class has it. A class without any place would keep the draw
    // going for ever: it takes no boarders.
    bool any_place = false;
    for (int id = 1; id <= ship_locations && !any_place; ++id) any_place = asset_location_allowed(ship_class, id);
    if (!any_place) return 0;
    int location;
    do {
        location = game_rand() % ship_locations + 1;
    } while (!asset_location_allowed(ship_class, location));

    const int count = (game_rand() & entry.boarder_mask) + 1;
    bool aboard = false;
    for (int i = 0; i < count; ++i)
        if (take_aboard(location) != 255) aboard = true;
    if (aboard) capital.boarder_race = static_cast<std::uint8_t>(race);
    return count;
}

void generate_wing(AgEntry* entry, Region* player_region)
{
    if (!entry) return;
    Region* region = region_at(entry->region_index);
    if (!region) return;
    if (region->object_count > crowded_region || (region->flags & REGION_NO_WINGS)) {
        add_ag_event(entry, game_clock_minutes + 1, minute_events);
        return;
    }
    // An interval of 0 or less would make the entry due at once, again and again, within one firing of
    // the list: the entry comes back the next minute instead.
    add_ag_event(entry, game_clock_minutes + std::max(entry->interval, 1), minute_events);
    if (!wing_generation_on) return;
    if (!(entry->probability > game_rand() % 65535)) return;
    if (player_region != region) return;

    Vector3d offset;
    random_vector_scaled(&offset, 65536.0f, 3145727.0f, 65536);
    Vector3d base;
    region_random_content_position(region, &base);
    debug_printf("wing generated in %s\n", region->name ? region->name : "");

    const int definition = class_pick_object_def(entry->class_id);
    int count = game_rand() % 2 + 1;
    if (definition <= 0 || definition >= static_cast<int>(object_definitions.table.size())) return;
    if (object_definitions.table[definition].kind != fighter_kind) count = 1;

    const int race = race_pick_for_alliance(entry->race_selector);
    const int caste = caste_pick(entry->caste_selector);
    spawn_wing(region, race, caste, count, base, base.Plus(offset), definition, nullptr, nullptr, 1, 1);
    wing_boarders(*entry, region, race, player_asset_record(), gamer_take_aboard);
}
