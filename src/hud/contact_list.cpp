/*
 * Fills and maintains one fixed array of radar contacts for a region. build_contact_list walks the
 * region's objects and passes each candidate to add_contact, which applies the player's or the
 * tactical screen's filter, asks contact_colour for a palette index and appends the entry. The
 * array must be allocated first, and contact_count carries the state: -1 means stale, so nothing
 * can be appended until a rebuild sets it to 0. Each dynamic object keeps its own index into the
 * array, which a rebuild first resets in all active regions. radar_filter_sync turns the radar
 * mode into the range bits that the filter tests need.
 */
#include "hud/contact_list.h"

#include "commands/tacops.h"
#include "core/fatal_error.h"
#include "core/start_switches.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "hud/view_state.h"
#include "dynamics/capture.h"
#include "core/vector3d.h"
#include "crew/craft_readiness.h"
#include "onfoot/person_actions.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <memory>
#include <new>

RadarContact* contact_list = nullptr;
int contact_count = -1;
Region* contact_list_region = nullptr;
Region* command_view_region = nullptr;

namespace {

// Owns the array. contact_list is only a plain pointer to it, so both have to be changed together.
std::unique_ptr<RadarContact[]> contact_storage;

// Radar category bits.
constexpr unsigned CATEGORY_ALL_RANGES = 0x2;
constexpr unsigned CATEGORY_RADAR_EMISSIONS = 0x100;
constexpr unsigned CATEGORY_MISSILE = 0x200;
constexpr unsigned RANGE_SHORT = 0x400;
constexpr unsigned RANGE_MEDIUM = 0x800;
constexpr unsigned RANGE_LONG = 0x1000;
constexpr unsigned RANGE_BITS = RANGE_SHORT | RANGE_MEDIUM | RANGE_LONG;
constexpr unsigned ALLOW_HOSTILE = 0x2000;
constexpr unsigned ALLOW_FRIENDLY = 0x4000;
// Leaves out 0x2 and the three range bits, so a match on range alone cannot satisfy the class test
// in add_contact.
constexpr unsigned OBJECT_CLASSES = 0x63fd;
constexpr unsigned FLEET_COMMAND = 0x10000;
constexpr unsigned FLEET_FIGHTERS = 0x20000;
constexpr unsigned FLEET_SHUTTLES = 0x40000;
constexpr unsigned FLEET_OTHER_CRAFT = 0x80000;
constexpr unsigned FLEET_PROBES = 0x100000;
constexpr unsigned FLEET_DRONES = 0x200000;
constexpr unsigned FLEET_PERSONNEL = 0x400000;

constexpr int RADAR_MODE_FLEET = 3;

// The filter in force: the tactical screen's in the fleet-command view, else the player's.
unsigned effective_filter()
{
    // Without a player object the result is 0, which fails the range test in add_contact and so
    // rejects every filtered object.
    if (view_mode == VIEW_FLEET_COMMAND) return static_cast<unsigned>(tacops_object_filter);
    return player_object ? static_cast<unsigned>(player_object->radar_filter) : 0u;
}

int radar_mode()
{
    return player_object ? player_object->radar_mode : 0;
}

// Where the contact's marker sits: a person's point is raised to its eye height.
Vector3d marker_point(const WorldObject* object)
{
    const DynamicObject* d = as_dynamic(object);
    if (!d || !object_is_person(d)) return object->position;
    return object->position.Plus(matrix_column(object->orientation.rotation, 2).Times(stance_height_factor(d)));
}

// A fleet entry: added without the radar tests, then coloured when it found a place.
void add_fleet_entry(WorldObject* object, std::uint16_t colour)
{
    // The index is stored even when it is -1, so a refused object never keeps the index of an
    // earlier list.
    const int index = add_contact(object, true);
    if (DynamicObject* d = as_dynamic(object)) d->contact_index = index;
    if (index >= 0) contact_list[index].colour = colour;
}

bool in_range(const WorldObject* object, double range)
{
    // A range of 0 means no limit. The player is only dereferenced for a positive range, and
    // build_contact_list has already returned when there is no player. The limit is inclusive:
    // with 5000, an object exactly 5000 away passes.
    return !(range > 0) || player_object->position.Minus(object->position).Length() <= range;
}

// Steps 4.1 to 4.4 of a fleet list: the fleet craft, probes, drones and crew members in the region.
void add_fleet_objects(Region* region, unsigned filter)
{
    // Slots 0 to 48 inclusive, 49 records. A record with none of the three type flags counts as
    // FLEET_COMMAND with colour 9; when several flags are set, the first one tested decides.
    for (int slot = 0; slot <= 48; ++slot) {
        ShipRecord& record = fleet_records[slot];
        if (!record.in_use || record.region != region) continue;
        unsigned category = FLEET_COMMAND;
        std::uint16_t colour = 9;
        if (record.is_fighter) {
            category = FLEET_FIGHTERS;
            colour = 11;
        } else if (record.is_shuttle) {
            category = FLEET_SHUTTLES;
            colour = 14;
        } else if (record.is_other_craft) {
            category = FLEET_OTHER_CRAFT;
            colour = 99;
        }
        if (filter & category) add_fleet_entry(&record, colour);
    }
    // Probes and drones are found through the capital ship's slots, not through the region, so
    // each one's own region has to be compared.
    ShipRecord& capital = fleet_records[FLEET_CAPITAL_SHIP];
    if (filter & FLEET_PROBES)
        for (const ProbeSlot& probe : capital.probe_slots)
            if (probe.probe && probe.probe->region == region) add_fleet_entry(probe.probe, 15);
    if (filter & FLEET_DRONES)
        for (WorldObject* drone : capital.drone_slots) // the deployed drones
            if (drone && drone->region == region) add_fleet_entry(drone, 7);
    if (filter & FLEET_PERSONNEL)
        for (DynamicObject* d = region->objects; d; d = next_dynamic(d))
            if (d->crew_index >= 0) add_fleet_entry(d, 79);
}

} // namespace

void contact_list_init()
{
    // A second call keeps the existing array but still marks the list stale.
    if (!contact_storage) {
        contact_storage.reset(new (std::nothrow) RadarContact[CONTACT_LIST_SIZE]);
        if (!contact_storage) out_of_memory(__FILE__, __LINE__);
    }
    contact_list = contact_storage.get();
    contact_count = -1;
}

void contact_list_free()
{
    // The pointer and the count are reset with the storage, so add_contact and the other functions
    // here refuse to work until contact_list_init runs again.
    contact_storage.reset();
    contact_list = nullptr;
    contact_count = -1;
    contact_list_region = nullptr;
}

Region* radar_region()
{
    if (view_mode == VIEW_FLEET_COMMAND && command_view_region) return command_view_region;
    return player_object ? player_object->region : nullptr;
}

int build_contact_list(Region* region)
{
    if (!player_object || !contact_list) return 0;
    // The command view's region replaces the argument in any view mode, whereas radar_region uses
    // it only in the fleet-command view.
    if (command_view_region) region = command_view_region;
    if (!region) return 0;
    double range = 0;
    // Range limits are worked out only when a stale list is rebuilt for the same region. After a
    // change of region, range stays 0 and distance excludes nothing.
    if (region == contact_list_region) {
        if (contact_count != -1) return 0;
        if (view_mode != VIEW_FLEET_COMMAND) {
            if (!cheat_mode && object_is_person(player_object)) {
                range = 5000;
            } else if (radar_mode() != RADAR_MODE_FLEET && player_object->region &&
                       player_object->region->planet_surface != 0) {
                // On a planet surface, scanner mode 1 reaches 5000, modes 2 and 3 reach 250000,
                // and other values set no limit.
                const int scanner = player_object->scanner_mode;
                range = scanner == 1 ? 5000 : scanner == 2 || scanner == 3 ? 250000 : 0;
            }
        }
    } else if (player_object->hud_target && player_object->hud_target->region != region) {
        // A target left behind in another region is dropped when the list moves to a new region.
        player_object->hud_target = nullptr;
    }

    contact_list_region = region;
    // All active regions are cleared, not just this one, because the previous list may have held
    // objects of another region.
    for (Region* r = active_regions; r; r = r->next_active)
        for (DynamicObject* d = r->objects; d; d = next_dynamic(d)) d->contact_index = -1;
    // This has to come before the first add_contact, which refuses a negative count.
    contact_count = 0;

    const bool fleet_list = radar_mode() == RADAR_MODE_FLEET;
    // Fleet entries go in first, so they take the lowest indices and get their places before the
    // array can fill up.
    if (fleet_list) add_fleet_objects(region, effective_filter());
    for (WorldObject* o = region_first_object(region); o; o = region_next_object(region)) {
        if (!(o->flags & OBJECT_WORLD) || o->IsShot()) continue;
        // In fleet mode the general pass adds only objects with the 0x2 bit; the fleet's own
        // objects were entered above.
        if (fleet_list && !(object_kind_flags(o) & CATEGORY_ALL_RANGES)) continue;
        if (!in_range(o, range)) continue;
        // A full list ends the pass; the 250 entries stay and the list counts as current.
        if (!add_contact_checked(o, false)) return 0;
    }
    return 1;
}

bool add_contact_checked(WorldObject* object, bool fleet_entry)
{
    // Tested separately because add_contact answers -1 both for a full list and for a rejected
    // object, and only the full list should stop the caller.
    if (contact_count >= CONTACT_LIST_SIZE) return false;
    const int index = add_contact(object, fleet_entry);
    if (DynamicObject* d = as_dynamic(object)) d->contact_index = index;
    return true;
}

int add_contact(WorldObject* object, bool fleet_entry)
{
    if (!contact_list || contact_count < 0 || contact_count >= CONTACT_LIST_SIZE || !object) return -1;
    unsigned category = 0;
    bool tested = false;
    const int mode = radar_mode();
    // Modes 4 and 5 list persons only, hostile ones in 4 and all others in 5. They bypass the
    // filter word, and category stays 0 for the colour.
    if (view_mode != VIEW_FLEET_COMMAND && (mode == 4 || mode == 5)) {
        if (!object_is_person(object)) return -1;
        const bool hostile = object_is_hostile(player_object, object, false);
        if (hostile != (mode == 4)) return -1;
        tested = true;
    } else if (!fleet_entry) {
        const unsigned filter = effective_filter();
        category = object_kind_flags(object);
        if (category == 0) return -1;
        // A missile is matched by its missile class alone: category 0x300 becomes 0x200, so a
        // filter that admits only 0x100 among the classes refuses it.
        if (category & CATEGORY_MISSILE) category &= ~CATEGORY_RADAR_EMISSIONS;
        // Such an object matches whichever range bit the filter has, but it still needs another
        // class bit, because OBJECT_CLASSES excludes 0x2.
        if (category & CATEGORY_ALL_RANGES) category |= RANGE_BITS;
        if (!(filter & category & RANGE_BITS)) return -1;
        // The two side tests are independent, so an object that is neither friendly nor hostile
        // passes both.
        if (!(filter & ALLOW_FRIENDLY) && object_is_friendly(player_object, object)) return -1;
        if (!(filter & ALLOW_HOSTILE) && object_is_hostile(player_object, object, false)) return -1;
        if (!(filter & category & OBJECT_CLASSES)) return -1;
        tested = true;
    }
    std::uint16_t colour = 0;
    if (tested) {
        const int life = object->life_state;
        // A life state of 30 or more is refused unless it equals LIFE_DEAD.
        if (!(life == LIFE_DEAD || life < 30)) return -1;
        const DynamicObject* d = as_dynamic(object);
        if (d && (object_is_cloaked(d) || d->radar_hidden()) &&
            !(player_object && can_arm_random_weapon(player_object)))
            return -1;
        colour = contact_colour(object, category);
    }
    RadarContact& entry = contact_list[contact_count];
    entry.object = object;
    entry.colour = colour;
    entry.position = marker_point(object);
    entry.screen_x = 0;
    entry.screen_y = 0;
    // The old count is the new entry's index; the count grows only after all tests have passed.
    return contact_count++;
}

std::uint16_t contact_colour(WorldObject* object, unsigned category)
{
    if (!object) return 9;
    std::uint16_t colour = 9;
    // Below 99 percent progress the contact stays colour 9, whatever its side or condition.
    if (object_progress_percent(object) < 99) return colour;
    DynamicObject* d = as_dynamic(object);
    if (!d && !object->IsShot() && object_region_feature(object)) {
        switch (region_feature_kind(object)) {
        case 1:
        case 3:
            colour = 99;
            break;
        case 2:
            colour = 40;
            break;
        case 4:
            colour = 111;
            break;
        case 5:
            colour = 92;
            break;
        case 6:
            colour = 127;
            break;
        case 7:
        case 8:
        case 9:
        case 10:
        case 12:
            colour = 74;
            break;
        default:
            break;
        }
    }
    // From here on each later match overwrites the earlier one, so the order sets the priority. A
    // hostile missile that is disabled goes from 79 to 15 to 7, and a towed object ends as 11 in
    // any case.
    if (object_is_friendly(player_object, object)) colour = !d || object_is_commandable(d) ? 10 : 101;
    if (object_is_hostile(player_object, object, false)) colour = 79;
    if (category & CATEGORY_MISSILE) colour = 15;
    if (object->disabled) colour = 7;
    if (d && (d->abandoned & 1)) colour = 8;
    if (player_object) {
        if (player_object->is_command_craft && player_object->mtd_states)
            for (int i = 1; i <= 8; ++i)
                if (player_object->mtd_states[i].target == object) colour = 14;
        if (player_object->towed == object) colour = 11;
    }
    return colour;
}

void update_contact_colour(WorldObject* object)
{
    if (!object || !contact_list) return;
    for (int i = 0; i < contact_count; ++i)
        if (contact_list[i].object == object) {
            // The category is read afresh, since an entry does not store the one it was added
            // with.
            contact_list[i].colour = contact_colour(object, object_kind_flags(object));
            return;
        }
}

void contact_set_position(int index, const Vector3d& position)
{
    // With a stale list the count is -1, so no index passes.
    if (contact_list && index >= 0 && index < contact_count) contact_list[index].position = position;
}

void radar_filter_sync(ShipRecord* record)
{
    if (!record) return;
    // Corrected before the switch, so a command craft in mode 4 gets the long range bit of mode 2.
    if (record->is_command_craft && record->radar_mode > 3) record->radar_mode = 2;
    // The old range bits are removed first and the class and side bits are kept: in mode 0, 0x6400
    // becomes 0x6000 and then 0x6800.
    unsigned filter = static_cast<unsigned>(record->radar_filter) & ~RANGE_BITS;
    switch (record->radar_mode) {
    case 0:
        filter |= RANGE_MEDIUM;
        break;
    case 1:
    case 4:
    case 5:
        filter |= RANGE_SHORT;
        break;
    case 2:
        filter |= RANGE_LONG;
        break;
    case 3:
        filter |= RANGE_BITS;
        record->target_hold = 0;
        break;
    default:
        break;
    }
    record->radar_filter = static_cast<std::int32_t>(filter);
}
