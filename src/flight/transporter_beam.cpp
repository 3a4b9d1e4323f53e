// The transporter's beams between the capital ship and a region: the people waiting in the transporter
// room set down on a grid around the picked point with the reserve as a cargo pod, and the people
// marked to leave taken up.
#include "flight/transporter_beam.h"

#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/hit_effects.h"
#include "dynamics/launch.h"
#include "dynamics/model_geometry.h"
#include "dynamics/orders.h"
#include "dynamics/riders.h"
#include "dynamics/surface_operations.h"
#include "flight/cargo_transfer.h"
#include "flight/orders.h"
#include "flight/view_sequences.h"
#include "core/game_random.h"
#include "hud/view_state.h"
#include "commands/tacops.h"
#include "core/vector3d.h"
#include "onfoot/person_actions.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"
#include "world/placement.h"
#include "world/region_lists.h"

#include <algorithm>
#include <cstdint>

namespace {

// Sets both the size of the waiting list and the number of people one beam can set down.
constexpr int WAITING_LIMIT = 10;
constexpr int TRANSPORTER_ROOM = 5;
constexpr int CODE_TRANSPORTER = 841;
constexpr int CODE_EXTRACT = 882;
constexpr int FIRST_EXCLUDED_CARGO = 445;
constexpr int LAST_EXCLUDED_CARGO = 461;
// This is the bit that the escape pod code sets on the people it puts on the ground.
constexpr std::uint32_t FLAG_LEAVING = 0x08000000u; // the person is marked to be taken up
constexpr int VIEW_TACTICAL = 32;
constexpr std::uint8_t MAP_STANDING = 1;

DynamicObject* as_dynamic_object(MovingObject* o)
{
    return static_cast<DynamicObject*>(static_cast<WorldObject*>(o));
}

bool is_space_force_marine(int p)
{
    return marine_is_kind3(p);
}

// The waiting people: the first ten (roster order) in the transporter room with the transporter code,
// padded with nobody.
void waiting_people(int (&list)[WAITING_LIMIT])
{
    // Both the location code and the room have to match. The padding lets the caller walk all ten
    // places without a separate count.
    int n = 0;
    for (int i = 0; i < ROSTER_SIZE && n < WAITING_LIMIT; ++i) {
        const CrewMember* p = gamer->crew_member(i);
        if (p && p->location() == CODE_TRANSPORTER && ship_location_id(p->location_record()) == TRANSPORTER_ROOM)
            list[n++] = i;
    }
    while (n < WAITING_LIMIT) list[n++] = ROSTER_NOBODY;
}

// The reserve that the transfer took drops beside the point as a cargo pod.
DynamicObject* drop_reserve_pod(Region* region, const Vector3d& point, const std::int16_t (&before)[ITEM_KIND_COUNT])
{
    // Finds the first item whose stock has changed. If there is none the transfer took nothing,
    // and no pod is launched.
    int first = 0;
    while (first < ITEM_KIND_COUNT && before[first] == gamer->reserve[first]) ++first;
    if (first == ITEM_KIND_COUNT) return nullptr;
    DynamicObject* pod = as_dynamic_object(
        launch_object(region, LAUNCH_AHEAD, 0, nullptr, &fleet_records[FLEET_CAPITAL_SHIP], 0, "CARGO2.3D", 1.0f, -1));
    if (!pod) return nullptr;
    place_on_surface(pod, point.x, point.y);
    // The buffer is shared, so it is emptied first; the loop writes only items that changed, and
    // leftovers would otherwise end up in the pod.
    clear_cargo_buffer();
    // The pod gets what is missing from the reserve: 12 before and 5 now puts 7 into the buffer.
    for (int i = first; i < ITEM_KIND_COUNT; ++i)
        if (before[i] != gamer->reserve[i])
            cargo_transfer_buffer[i] = static_cast<std::int16_t>(before[i] - gamer->reserve[i]);
    // The excluded items are struck out after the differences are written and before the pod is
    // filled; in any other order they would be loaded.
    clear_cargo_buffer_range(FIRST_EXCLUDED_CARGO, LAST_EXCLUDED_CARGO);
    cargo_from_buffer(pod);
    order_halt(pod);
    start_beam_down_effect(pod);
    return pod;
}

} // namespace

// Finds the height of whatever lies under the point, places the person there, and then records
// whether they stand or float.
void set_down_person(DynamicObject* o, Region* region, float x, float y)
{
    DynamicObject* below = surface_object_below(region, Vector3d(x, y, 1.0));
    // The ray runs from h above zero to h below it. Over an object of radius 10 it spans 20 to
    // -20, wide enough for the object's height; with nothing below it spans 1 to -1.
    const double h = below ? 2.0 * below->radius : 1.0;
    float z = ray_test(region, Vector3d(x, y, h), Vector3d(x, y, -h), below) + ground_clearance(o);
    // A height below zero counts as water only where no object lies below, so a person on a deck
    // is not made to float.
    const bool floats = !below && z < 0.0f;
    if (floats) z = 0.0f;
    object_place_facing(o, Vector3d(x, y, z), Vector3d(1000.0, 0.0, 0.0));
    o->map_flags |= MAP_STANDING;
    o->on_ground = floats ? 0 : 1;
    // deploy_team_on_foot reads this mode to leave out the choice of a standing animation.
    if (floats) o->nav_mode = NAV_FLOATING;
    if (below) land_on_object(o, below, false);
}

// Takes the waiting list and a copy of the reserve, lets gamer carry out the transfer, and then
// builds objects for what the transfer changed.
DynamicObject* transporter_beam_down(Region* region, const Vector3d& point)
{
    if (!gamer || !region) return nullptr;
    int list[WAITING_LIMIT];
    // The list must be made before transporter_deploy, because it is found by the location code of
    // waiting people, and those who were set down carry another code afterwards.
    waiting_people(list);
    std::int16_t before[ITEM_KIND_COUNT];
    // drop_reserve_pod compares this copy with the reserve left after the transfer.
    std::copy(std::begin(gamer->reserve), std::end(gamer->reserve), before);

    if (const char* text = gamer->transporter_deploy(planet_content_of_region(region)))
        crew_message(0, text, nullptr, 1000, 15, 0);

    // The pod is the result unless a person is placed after it.
    DynamicObject* last = drop_reserve_pod(region, point, before);
    const bool planet = region->planet_surface != 0;
    for (int j = 0; j < WAITING_LIMIT; ++j) {
        const int p = list[j];
        if (p == ROSTER_NOBODY) continue;
        CrewMember* member = gamer->crew_member(p);
        if (!member) continue;
        // Marines of kind 3 die when beamed to a planet. In space they are the only ones placed,
        // and the others are passed over.
        if (planet && is_space_force_marine(p)) {
            member->kill();
            continue;
        }
        if (!planet && !is_space_force_marine(p)) continue;
        // The transfer may leave someone behind; such a person gets no object.
        if (member->location() != LOCATION_SET_DOWN) continue;

        DynamicObject* o = nullptr;
        // The commander uses the fixed on-foot fleet record instead of a launched object, and
        // crew_index is set before leave_craft.
        if (p == 0) {
            fleet_records[FLEET_ON_FOOT].crew_index = 0;
            leave_craft(region, 1);
            o = &fleet_records[FLEET_ON_FOOT];
        } else {
            o = as_dynamic_object(launch_object(region, LAUNCH_AHEAD, 0, nullptr, &fleet_records[FLEET_CAPITAL_SHIP], 0,
                                                crew_model_file(p), 1.0f, p));
            if (o) {
                o->fleet_slot = -1;
                // Prisoners and intruders take the race of the ship's boarders.
                if (is_prisoner_index(p) || is_intruder_index(p)) {
                    o->race = fleet_records[FLEET_CAPITAL_SHIP].boarder_race;
                    o->caste = 0;
                }
            }
        }
        if (!o) continue;
        order_halt(o);
        start_beam_down_effect(o);
        o->velocity = Vector3d();
        o->thrust = 0.0f;
        object_set_crew_link(o, 0, crew_role_code(p));
        // The grid: three to a row, one step apart, the first person one step along x.
        const int g = static_cast<int>(o->radius * 3.0f);
        // Cell 0, the point itself, is left free for the pod. With a radius of 1 the step is 3,
        // and the fourth entry (j = 3) has cell 4 and stands at +3, +3. Cells follow the list, so
        // people passed over leave gaps.
        const int cell = j + 1;
        const float x = static_cast<float>(point.x) + static_cast<float>(g * (cell % 3));
        const float y = static_cast<float>(point.y) + static_cast<float>(g * (cell / 3));
        set_down_person(o, region, x, y);
        last = o;

        if (p == 0 && view_mode == VIEW_TACTICAL) {
            // The reset comes first so that the follow object, angles and zoom set after it stand.
            // As signed binary angles the two values are about -39.4 and -90 degrees.
            TacopsResetView(1);
            tacops_follow_object = o;
            chase_elevation = static_cast<std::int32_t>(0xE4000000u);
            chase_heading = static_cast<std::int32_t>(0xC0000000u);
            TacopsSetZoom(o->radius * 4.0f);
        }
    }
    return last;
}

// Works in three steps: marked people get the extract code, gamer carries out the transfer, and
// the second walk reads from each location what became of them.
void transporter_beam_up(Region* region)
{
    if (!gamer || !region) return;
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o))
        if ((o->flags & FLAG_LEAVING) && o->crew_index >= 0)
            if (CrewMember* m = gamer->crew_member(o->crew_index)) m->set_location(CODE_EXTRACT);

    if (const char* text = gamer->transporter_extract(planet_content_of_region(region)))
        crew_message(0, text, nullptr, 1000, 15, 0);

    for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) {
        if (o->crew_index < 0) continue;
        CrewMember* m = gamer->crew_member(o->crew_index);
        if (!m) continue;
        // Tested first, so the dead are beamed away whatever their location says.
        if (crew_life_factor(m) == 0) {
            start_beam_up_effect(o);
        } else if (m->location() == CODE_EXTRACT) {
            o->action = ACTION_HALT;
            m->set_location(LOCATION_SET_DOWN);
        } else if (m->location() != LOCATION_SET_DOWN) {
            std::int16_t bits = 0;
            // Two separate draws: one in 20 comes back radiated and one in 10 infected, so both
            // can happen to one person.
            if (game_rand() % 20 == 0) bits |= CREW_RADIATED;
            if (game_rand() % 10 == 0) bits |= CREW_INFECTED;
            m->set_flags(bits);
            start_beam_up_effect(o);
        }
    }
}
