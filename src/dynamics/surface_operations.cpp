/*
 * Places and measures objects on planet surfaces, and lets shuttles set down and take back drones
 * and ground vehicles there. The depth from model_floor_offset supports both surface placement and
 * the altitude read-out, so a model's lowest point, not its origin, is what meets the ground. The
 * shuttle operations turn a fleet slot into an index into the gamer's records, refuse with a
 * report when a condition fails, and change the carried state only after the launch or pick-up has
 * worked. The commander check reads the same slots and cargo fields, so they must agree with where
 * each craft really is.
 */
#include "dynamics/surface_operations.h"

#include "audio/sound.h"
#include "core/angles.h"
#include "core/debug_log.h"
#include "core/start_switches.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/launch.h"
#include "dynamics/model_geometry.h"
#include "dynamics/orders.h"
#include "dynamics/riders.h"
#include "flight/docking.h"
#include "flight/launch_craft.h"
#include "flight/orders.h"
#include "hud/contact_selection.h"
#include "onfoot/fp_character.h"
#include "core/vector3d.h"
#include "terrain/mission_zones.h"
#include "terrain/planets.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"
#include "world/placement.h"
#include "world/region_lists.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace {

// Fleet slots run 1 to 16 for fighters, 17 to 32 for shuttles and 33 to 48 for other craft. Code
// below subtracts the first slot of a range to get a zero-based index: shuttle slot 19 is index 2
// and is shown as SC-3.
constexpr int FIRST_FIGHTER = 1;
constexpr int FIRST_SHUTTLE = 17;
constexpr int LAST_SHUTTLE = 32;
constexpr int FIRST_OTHER_CRAFT = 33;
constexpr int LAST_OTHER_CRAFT = 48;
constexpr int LOCATION_OFFSET = 58; // a craft interior's location code is its fleet slot + 58
constexpr int NONE_CARRIED = 99;

constexpr int DRONE_DESTROYED = 3;
constexpr int DRONE_ABOARD = 6;
constexpr int DRONE_OFFLINE = 9;
constexpr int DRONE_DEPLOYED = 10;
constexpr int OTHER_CRAFT_READY = 6;

bool on_planet_surface(const DynamicObject* o)
{
    return o && o->region && o->region->planet_surface;
}

bool is_shuttle(const DynamicObject* o)
{
    return o && o->fleet_slot >= FIRST_SHUTTLE && o->fleet_slot <= LAST_SHUTTLE;
}

Vector3d forward_axis(const DynamicObject* o)
{
    return matrix_column(o->orientation.rotation, 0);
}

void set_velocity_at_top_speed(DynamicObject* o)
{
    // Without a definition the top speed is 0, so the object is left standing still.
    const float top = o->definition ? static_cast<float>(o->definition->top_speed) : 0.0f;
    o->velocity = forward_axis(o).Times(top);
}

// A shuttle operation's report: speaker 0, no voice, 1000 ms, colour 15.
void report(const char* text)
{
    crew_message(0, text, nullptr, 1000, 15, 0);
}

ShipRecord& capital_ship()
{
    return fleet_records[FLEET_CAPITAL_SHIP];
}

bool record_free(int slot)
{
    return fleet_records[slot].state == SLOT_FREE;
}

std::string altitude_text(float value, const char* suffix, int thousands)
{
    char text[64];
    // Digits are cut, not rounded: 12345.6 with thousands gives "12.3" and 1999 gives "1.9".
    // Exactly 1000 is still printed in full, as are negative values.
    const long whole = static_cast<long>(value);
    if (thousands && value > 1000.0f)
        std::snprintf(text, sizeof text, "%ld.%ld%s", whole / 1000, (whole % 1000) / 100, suffix);
    else
        std::snprintf(text, sizeof text, "%ld%s", whole, suffix);
    return text;
}

} // namespace

float model_floor_offset(DynamicObject* o)
{
    if (!o || !o->definition) return 0.0f;
    ObjectDefinition* d = o->definition;
    const bool person = definition_is_person(d);
    if (person) d->ground_clearance = -1.0f;
    // A clearance of -1 means not yet measured. The result is stored in the definition, so objects
    // sharing that definition share it too.
    if (d->ground_clearance == -1.0f) {
        // A person's pose changes its lowest point: its box is measured afresh.
        if (person) o->bounds_state = 0;
        Vector3d a;
        Vector3d b;
        float depth = 0.0f;
        // The box corners may come in either order, so the lower z is taken: a box from -2 to 5
        // gives a depth of 2. If no box can be had, the depth stays 0.
        if (object_model_bounds(o, a, b)) depth = static_cast<float>(-std::min(a.z, b.z));
        // A real depth of -1 would look like the unmeasured mark and be measured again on each
        // call, so it is stored as 0.
        d->ground_clearance = depth == -1.0f ? 0.0f : depth;
    }
    return d->ground_clearance;
}

void place_in_planet_zone(DynamicObject* o, Region* r, const char* zone_name, float x, float y, int feet, int angle)
{
    if (!o || !r) return;
    pte_mark_dirty();
    double w = 0.0;
    const Mzone* zone = find_mzone(r->name ? r->name : "", zone_name, &w);
    if (!zone) return;
    const float height = static_cast<float>(feet) * UNITS_PER_FOOT;
    // The axes are swapped: zone_z and y count down along map x, while zone_x and x count up along
    // map y. With w = 1000000, zone_x = 3, zone_z = 2, x = 100 and y = 50, the point is (590350,
    // -385500).
    const Vector3d position(w - zone->zone_z * SURFACE_CELL_SIZE - y, zone->zone_x * SURFACE_CELL_SIZE - w + x, height);
    std::int32_t c = 0;
    std::int32_t s = 0;
    // The multiplication widens the 16-bit angle to a 32-bit one, so 16384 becomes 0x40000000, a
    // quarter turn. The results are scaled by 2^30, which the division below removes.
    sin_cos_binary_angle(c, s, static_cast<std::uint32_t>(angle) * 65536u);
    const Vector3d heading(c / 1073741824.0, s / 1073741824.0, 0.0);
    object_place_facing(o, position, position.Plus(heading.Normalized().Times(1000.0f)));
    order_halt(o);
    o->goal = object_set_target(o, nullptr);
    const bool aircraft = o->definition && (o->definition->flags & 0x8);
    if (!aircraft) set_velocity_at_top_speed(o);
    o->state_flags |= 1;
    // Height comes from a whole number of feet, so 0 feet gives exactly 0.0f and the equality test
    // is reliable.
    if (height == 0.0f || !aircraft) {
        o->on_ground = 1;
        o->spawn_flags &= static_cast<std::uint8_t>(~1);
        o->spawn_value = 0;
        return;
    }
    // An aircraft placed in the air goes hunting.
    set_velocity_at_top_speed(o);
    order_sad(o, -1, -1);
    o->action = ACTION_TARGET_SEARCH;
    next_patrol_point(o);
    o->on_ground = 0;
    o->spawn_flags |= 1;
    o->spawn_value = 0;
}

void place_on_surface(DynamicObject* o, double x, double y)
{
    if (!on_planet_surface(o)) return;
    Region* region = o->region;
    DynamicObject* below = surface_object_below(region, Vector3d(x, y, 0.0));
    // The ray spans twice the radius above and below zero when an object lies there, and one unit
    // each way over bare terrain.
    const double r = below ? 2.0 * below->radius : 1.0;
    const float ground = ray_test(region, Vector3d(x, y, r), Vector3d(x, y, -r), below);
    double z = model_floor_offset(o) + ground;
    bool floats = false;
    // Only bare terrain can make the object float. A floor offset of 2 over ground at -30 gives
    // -28, which is raised to 0; over ground at -1 the result is 1 and the object stands on the
    // bottom.
    if (!below && z < 0.0) {
        z = 0.0;
        floats = true;
    }
    object_place_facing(o, Vector3d(x, y, z), Vector3d(1000.0, 0.0, 0.0));
    o->spawn_flags |= 1;
    o->on_ground = floats ? 0 : 1;
    if (floats) o->nav_mode = NAV_FLOATING;
    // Landing comes last, once the object has its final position and flags.
    if (below) land_on_object(o, below, false);
}

float format_altitude(DynamicObject* o, std::string* text, int suffix, int msl, int thousands)
{
    if (!o) return 0.0f;
    const float e = static_cast<float>(o->position.z) - model_floor_offset(o);
    const float msl_feet = e / UNITS_PER_FOOT;
    const char* msl_suffix = suffix ? " MSL" : "";
    if (msl) {
        if (text) *text = altitude_text(msl_feet, msl_suffix, thousands);
        return msl_feet;
    }
    float t = terrain_height(o->position.x, o->position.y);
    // Over a sea bed the height is counted from sea level, not from the bottom.
    if (t < 0.0f) t = 0.0f;
    const float agl = (e - t) / UNITS_PER_FOOT;
    // Callers without text get the plain difference, even when negative. Callers with text get the
    // sea-level figure instead at or below the ground: a lowest point at 33.5 over terrain at 40
    // writes "109", plus the suffix if asked for.
    if (!text) return agl;
    if (agl > 0.0f) {
        *text = altitude_text(agl, suffix ? " AGL" : "", thousands);
        return agl;
    }
    char line[64];
    std::snprintf(line, sizeof line, "%ld%s", static_cast<long>(msl_feet), msl_suffix);
    *text = line;
    return msl_feet;
}

void set_planet_approach_point(DynamicObject* o, const WorldObject* planet)
{
    if (!o || !planet || o->fleet_slot < 0 || o->fleet_slot >= FLEET_RECORD_COUNT) return;
    ShipRecord& record = fleet_records[o->fleet_slot];
    record.planet_position = planet->position;
    const Vector3d away = o->position.Minus(record.planet_position).Normalized();
    // The point depends only on the craft's direction from the planet, not its distance. A planet
    // of radius 50000 with the craft on its +x side gives a point 200000 units along +x from the
    // centre.
    record.planet_approach_point =
        record.planet_position.Plus(away.Times(static_cast<float>(planet->radius + 150000.0)));
}

bool commander_is_aboard(const DynamicObject* c)
{
    if (!c || !gamer || !gamer->officers[0]) return false;
    const int L = gamer->officers[0]->location();
    const int slot = c->fleet_slot;
    const bool capital = slot == FLEET_CAPITAL_SHIP;
    const bool fleet_craft = slot >= 0 && slot <= LAST_OTHER_CRAFT;
    // In the open on a planet or in space the commander is aboard no fleet craft. Without this
    // test the last line would place him on the capital ship.
    if (fleet_craft && (L == LOCATION_PLANET || L == LOCATION_SPACE)) return false;
    const int here = slot + LOCATION_OFFSET;
    if (L >= FIRST_FIGHTER + LOCATION_OFFSET && L < FIRST_SHUTTLE + LOCATION_OFFSET) {
        if (slot >= 0 && here == L) return true;
        // A free record means the craft is not out, so someone inside it counts as aboard the
        // capital ship.
        return capital && record_free(L - LOCATION_OFFSET);
    }
    // Location 93 gives n = 2, the vehicle in slot 35. The commander is then aboard that vehicle,
    // and also aboard a shuttle that carries it.
    if (L >= FIRST_OTHER_CRAFT + LOCATION_OFFSET && L <= LAST_OTHER_CRAFT + LOCATION_OFFSET) {
        const int n = L - (FIRST_OTHER_CRAFT + LOCATION_OFFSET);
        if (slot >= 0 && here == L) return true;
        if (is_shuttle(c)) return gamer->shuttles[slot - FIRST_SHUTTLE].carried_oc == n;
        if (!capital) return false;
        if (!record_free(FIRST_OTHER_CRAFT + n)) return false;
        const int shuttles = asset_sc_count(player_asset_record());
        // A shuttle that is itself out takes the vehicle, and the commander, away from the capital
        // ship. One whose record is free does not.
        for (int i = 0; i < shuttles && i < CRAFT_RECORD_COUNT; ++i)
            if (gamer->shuttles[i].carried_oc == n && !record_free(FIRST_SHUTTLE + i)) return false;
        return true;
    }
    if (L >= FIRST_SHUTTLE + LOCATION_OFFSET && L <= LAST_SHUTTLE + LOCATION_OFFSET) {
        if (slot >= 0 && here == L) return true;
        return capital && record_free(L - LOCATION_OFFSET);
    }
    return capital;
}

void deploy_atv(DynamicObject* s)
{
    if (!s) return;
    if (!on_planet_surface(s)) {
        report(message_text("TRANSIT_ATV_SPACE_DEPLOY"));
        return;
    }
    std::string text = "OV";
    if (is_shuttle(s) && gamer) {
        const int n = gamer->shuttles[s->fleet_slot - FIRST_SHUTTLE].carried_oc;
        // The bound is tested before the index is used, and the carried number n leads to fleet
        // record 33 + n.
        if (n != NONE_CARRIED && n < CRAFT_RECORD_COUNT && gamer->other_craft[n].state == OTHER_CRAFT_READY) {
            if (LaunchCraft(&fleet_records[FIRST_OTHER_CRAFT + n], &fleet_records[s->fleet_slot], nullptr))
                select_contact(0);
            return;
        }
        text += message_text(n == NONE_CARRIED ? "TRANSIT_NOT_ON_BOARD" : "TRANSIT_LAUNCH_NOT_READY");
    }
    report(text.c_str());
}

void deploy_drone(DynamicObject* s)
{
    if (!is_shuttle(s) || !gamer) return;
    const int k = s->fleet_slot - FIRST_SHUTTLE;
    const int n = gamer->shuttles[k].carried_drone;
    char text[256];
    if (!on_planet_surface(s)) {
        report(message_text("TRANSIT_DRONE_SPACE_DEPLOY"));
        return;
    }
    if (!s->on_ground) {
        report("CANNOT DEPLOY DURING FLIGHT");
        return;
    }
    if (n == NONE_CARRIED) {
        std::snprintf(text, sizeof text, "%s SC-%d", message_text("TRANSIT_MISSING_DRONE"), k + 1);
        report(text);
        return;
    }
    if (n >= CRAFT_RECORD_COUNT) return;
    // Formats into the shared text buffer and shows the drone number counted from 1.
    const auto drone_report = [&](const char* key) {
        std::snprintf(text, sizeof text, "%s %d %s", message_text("TRANSIT_DRONE"), n + 1, message_text(key));
        report(text);
    };
    switch (gamer->drones[n].state) {
    case DRONE_DESTROYED:
        drone_report("TRANSIT_DRONE_DESTROYED");
        return;
    case DRONE_OFFLINE:
        drone_report("TRANSIT_DRONE_OFFLINE");
        return;
    case DRONE_DEPLOYED:
        drone_report("TRANSIT_DRONE_DEPLOYED");
        return;
    case DRONE_ABOARD:
        break;
    default:
        return;
    }
    // The launch comes before any bookkeeping, so a failure leaves the gamer's records and the
    // drone slot untouched.
    auto* drone =
        static_cast<DynamicObject*>(launch_object(s->region, LAUNCH_BEHIND, 0, nullptr, s, 0, "MDRONE.3D", 1.0f, -1));
    if (!drone) {
        // Nothing was set down: the drone is still aboard, so say so rather than report a deployment.
        drone_report("TRANSIT_LAUNCH_NOT_READY");
        return;
    }
    gamer->deploy_carried_drone(k, planet_content_of_region(s->region));
    std::snprintf(text, sizeof text, "%s %d %s SC-%d", message_text("TRANSIT_DRONE_DEPLOY1"), n + 1,
                  message_text("TRANSIT_DRONE_DEPLOY2"), k + 1);
    report(text);
    // retrieve_drone finds the drone through this pointer, so it must be set for each drone put
    // down.
    capital_ship().drone_slots[n] = drone;
    drone->action = ACTION_WALK_AHEAD;
    drone->mission = MISSION_HOLD;
    if (drone->definition) drone->definition->ground_clearance = -1.0f; // measure the drone model
    drone->on_ground = 1;
}

void retrieve_drone(DynamicObject* s, int n)
{
    if (!is_shuttle(s) || !gamer) return;
    const int k = s->fleet_slot - FIRST_SHUTTLE;
    char text[256];
    if (gamer->shuttles[k].carried_drone != NONE_CARRIED) {
        std::snprintf(text, sizeof text, "SC-%d %s", k + 1, message_text("TRANSIT_DRONE_DOCK_CONFLICT"));
        report(text);
        return;
    }
    ShipRecord& ship = capital_ship();
    // Takes the lowest-numbered drone in the shuttle's region, however far away it is. If there is
    // none, n stays -1 and the test below refuses.
    if (n == -1)
        for (int i = 0; i < 16 && n == -1; ++i)
            if (ship.drone_slots[i] && ship.drone_slots[i]->region == s->region) n = i;
    // The range test comes first because the later conditions index with n.
    if (n < 0 || n >= 16 || !ship.drone_slots[n] || ship.drone_slots[n]->region != s->region ||
        gamer->drones[n].state != DRONE_DEPLOYED) {
        report(message_text("TRANSIT_DRONE_DISTANT"));
        return;
    }
    // Any result other than 0 is a refusal, and the drone then stays on the ground with its slot
    // intact.
    if (gamer->pick_up_drone(n, k) != 0) {
        report(message_text("TRANSIT_DOCK_FAILED"));
        return;
    }
    WorldObject* drone = ship.drone_slots[n];
    // The slot is cleared before the object vanishes, so it does not keep pointing at a removed
    // drone.
    ship.drone_slots[n] = nullptr;
    vanish_object(drone);
    std::snprintf(text, sizeof text, "SC-%d %s %d", k + 1, message_text("TRANSIT_RETRIEVED_DRONE"), n + 1);
    report(text);
}

void retrieve_atv(DynamicObject* s, int n)
{
    if (!is_shuttle(s) || !gamer) return;
    const int k = s->fleet_slot - FIRST_SHUTTLE;
    char text[256];
    if (gamer->shuttles[k].carried_oc != NONE_CARRIED) {
        std::snprintf(text, sizeof text, "SC-%d %s", k + 1, message_text("TRANSIT_ATV_DOCK_CONFLICT"));
        report(text);
        return;
    }
    const auto here = [s](int i) {
        const ShipRecord& oc = fleet_records[FIRST_OTHER_CRAFT + i];
        return oc.state == SLOT_IN_USE && oc.region == s->region;
    };
    if (n == -1) {
        // The search covers only as many vehicles as the asset record counts, capped at the size
        // of the arrays. A number given by the caller is checked against the array size alone.
        const int count = std::min(asset_oc_count(player_asset_record()), CRAFT_RECORD_COUNT);
        for (int i = 0; i < count && n == -1; ++i)
            if (here(i)) n = i;
    }
    if (n < 0 || n >= CRAFT_RECORD_COUNT || !here(n)) {
        report(message_text("TRANSIT_ATV_DISTANT"));
        return;
    }
    // A refused docking has said so already: no report of a retrieval then.
    if (!finish_docking(&fleet_records[FIRST_SHUTTLE + k], &fleet_records[FIRST_OTHER_CRAFT + n])) return;
    std::snprintf(text, sizeof text, "SC-%d %s %d", k + 1, message_text("TRANSIT_RETRIEVED_ATV"), n + 1);
    report(text);
}

void beam_to_position(DynamicObject* o, DynamicObject* destination, const Vector3d& p)
{
    if (!o) return;
    o->transport_timer_ms = 0;
    // Stepping back along the forward axis leaves the target in front: for p = (100, 0, 0) and a
    // person facing +x, the place is (97, 0, 0).
    const Vector3d place = p.Minus(forward_axis(o).Times(3.0f));
    // All the stored positions jump together, so comparing them does not make the beam look like a
    // long move.
    o->position = o->previous_position = o->sweep_start = place;
    o->orientation.translation = place;
    onfoot_scratch_position = place;
    sound_play("TRANSPORTER.WAV", nullptr, o, 0.0f, 1.0f, 0.0f);
    // Five minutes, for the player's own object only, and not under the debug log rules or cheat
    // mode. Otherwise the timer stays at the 0 set above.
    if (o == player_object && !debug_log_rules_active() && !cheat_mode) o->transport_timer_ms = 300000;
    if (!o->region || !destination) return;
    int wait = 0;
    for (DynamicObject* f = o->region->objects; f; f = next_dynamic(f)) {
        if (f == o || f == player_object) continue;
        if (f->life_state != LIFE_ACTIVE || f->disabled || f->escorted != o) continue;
        // The wait grows by two seconds per follower, so three of them get 2000, 4000 and 6000 ms.
        // Their target is the destination's position, not the point p.
        wait += 2000;
        f->attack_offset = destination->position;
        f->transport_timer_ms = wait;
    }
}
