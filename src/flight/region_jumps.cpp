// Jumps between regions: through gates, flux fields and wormholes, by the hyperspace drive, into
// nullspace; and the relocation of the player's ship to a friendly base.
#include "flight/region_transit.h"

#include "audio/sound.h"
#include "commands/craft_orders.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/matrix.h"
#include "core/vector3d.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/base_defs.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/routes.h"
#include "dynamics/condition.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "effects/scenery.h"
#include "hud/panel_text.h"
#include "hud/screen_effects.h"
#include "hud/info_panel.h"
#include "commands/tacops.h"
#include "world/fleet_records.h"
#include "world/probes.h"
#include "world/region_load.h"
#include "world/region_lists.h"
#include "world/scenario.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Carries out jumps between regions and moves the player to a base that accepts the commander.
// Jumps from features, from the hyperspace drive and into nullspace meet in RegionJump, which
// finds the destination, loads it, picks an arrival point, transfers the object and then reports
// the result. The base half filters the launch bases by caste and race, picks one at random and
// uses the same transfer. The random choices draw on game_rand, so adding or reordering calls
// changes later results.
constexpr int FEATURE_GATE = 4;
constexpr int FEATURE_FLUX_FIELD = 5;
constexpr int FEATURE_WORMHOLE = 6;
constexpr int ITEM_HYPERSPACE_DRIVE = 435;
constexpr int NAVIGATION_OFFICER = 4;
constexpr int RESEARCH_ENGINEER = 7;
constexpr int LOCATION_ON_STATION = 744;

void say(int speaker, const char* text, const char* voice, int ms)
{
    // The list ends with a null. Without a voice a null pointer is passed instead of a list that
    // starts with its end mark.
    const char* const voices[] = {voice, nullptr};
    crew_message(speaker, text, voice ? voices : nullptr, ms, 15, 0);
}

// A null result means there is nowhere to go, and RegionJump then leaves the object where it is.
// Without a feature the name decides, and without a name it is nullspace.
Region* jump_destination(DynamicObject* o, const RegionContent* e, const char* name)
{
    if (!e) return find_region(name ? name : "nulspace");
    switch (e->type) {
    case FEATURE_GATE:
    case FEATURE_WORMHOLE: return e->links[0];
    case FEATURE_FLUX_FIELD:
        // With several links the draw may hit the region the object is in, which the player is
        // told as still being in the old region. RegionJump refuses features without links, so the
        // line below serves exactly one link.
        if (e->link_count >= 2) return e->links[game_rand() % e->link_count];
        return o->came_from_region;
    default: return nullptr;
    }
}

// The capital ship's probe slot that holds the object counts its jump; the last one its kind allows
// leaves it disabled where it arrived.
void count_probe_jump(DynamicObject* o, Region* to)
{
    // Only the capital ship's slots are searched, by pointer, so a jump by any other object
    // changes nothing here.
    ShipRecord& ship = fleet_records[FLEET_CAPITAL_SHIP];
    if (ship.slot_state == 0) return;
    for (ProbeSlot& slot : ship.probe_slots) {
        if (slot.probe != o) continue;
        sound_queue_delayed("JXV17.WAV", 4000);
        o->region = to;
        const int rating = probe_kind_rating(&slot);
        // With a rating of 3 the first two jumps only raise the count to 1 and 2; the third
        // reaches 3 and disables the probe. The count is then held at the rating.
        if (++slot.jump_count >= rating) {
            slot.jump_count = rating;
            set_disabled(o, 1);
            detach_trail_effects(o);
            start_disabled_timer(o);
            o->action = ACTION_HALT;
            say(4, message_text("JXV82KNO"), "JXV82KNO.WAV", 500);
        }
        return;
    }
}

// What the player hears and sees after the own craft's jump.
void report_player_jump(DynamicObject* o, const RegionContent* e, const char* name, Region* old, Region* to)
{
    // A negative destination_region means no route is being followed. Otherwise each jump either
    // ends the route or sets up its next leg.
    if (player_object && player_object->is_capital_ship && o->destination_region >= 0) {
        if (o->region && o->destination_region == o->region->index) {
            o->destination_region = -1;
        } else {
            hud_route_sync();
            // The index is checked against region_count before it is used; an index beyond the
            // table gives no route step and so ends the route below.
            Region* destination =
                o->destination_region < region_count ? &regions[o->destination_region] : nullptr;
            o->route_step = destination ? route_first_gate(o, o->region, destination) : nullptr;
            if (!o->route_step) {
                o->destination_region = -1;
            } else {
                // The next gate becomes the selected target because AnnounceProximity jumps only
                // through a feature that is selected.
                player_object->selected_target = o->route_step;
                player_object->focused_panel = 1;
                player_object->info_page = 1;
                o->action = ACTION_COLLIDE;
            }
        }
    }
    if (!e && !name) {
        sound_queue_delayed("JXV15.WAV", 2000);
        say(2, message_text("TRANSIT_IN_NULLSPACE1"), "JXV81TFO.WAV", 750);
        say(2, message_text("TRANSIT_IN_NULLSPACE2"), nullptr, 750);
    } else if (to == old) {
        say(0, message_text("TRANSIT_STILL_IN_OLD_REGION"), "BEEP12.WAV", 1000);
    } else {
        init_message_queue();
        // Runs only after a jump through a feature; a hyperspace jump has a name and no entry, so
        // it skips this.
        if (e) stars_init();
        sound_queue_delayed("JXV8.WAV", 2000);
        say(0, message_text("JXV82CNO"), nullptr, 1000);
        char line[200];
        std::snprintf(line, sizeof line, "%s/%s...", to->system_name ? to->system_name : "",
                      region_display_name(to->name).c_str());
        say(0, line, nullptr, 1000);
        std::snprintf(line, sizeof line, "%s %s %s", message_text("TRANSIT_QUAD_PREFIX"),
                      to->quadrant_name ? to->quadrant_name : "", message_text("TRANSIT_QUAD_POSTFIX"));
        say(0, line, nullptr, 1000);
    }
}

// The two text arguments differ in kind: missing is the finished sentence, off_station_key is
// looked up in the message texts. True also guarantees that crew_member_by_index finds this
// officer.
bool officer_on_station(int roster, const char* missing, const char* off_station_key)
{
    CrewMember* officer = crew_member_by_index(roster);
    if (!officer || !officer->is_aboard()) {
        say(0, missing, nullptr, 500);
        return false;
    }
    if (officer->location() != LOCATION_ON_STATION) {
        say(0, message_text(off_station_key), nullptr, 500);
        return false;
    }
    return true;
}

// The trailing Z marks names of space regions; check_jump_ready adds the same letter to the
// plotted point. An empty name has no last letter and fails.
bool ends_with_z(const std::string& name)
{
    return !name.empty() && name.back() == 'Z';
}

} // namespace

// Indexed by caste, 0 to 18. The group is a row or column of caste_group_access; -1 means no
// group, which collect_friendly_bases turns into no base at all.
const int caste_groups[19] = {3, 1, -1, 1, 4, 1, 2, 3, 2, 1, 2, 1, -1, 1, -1, 1, -1, -1, -1};
// Also indexed by caste; only a value of 1 lifts the race test in collect_friendly_bases.
const int caste_accepts_any_race[19] = {0, 0, -1, 0, 0, 0, 1, 0, 1, 0, 1, 0, -1, 0, -1, 0, -1, -1, -1};
// The row is the commander's group and the column the base's, so the table is not symmetric: group
// 0 may use bases of group 3, but group 3 may not use those of group 0.
const int caste_group_access[5][5] = {
    {1, 1, 1, 1, 1}, {1, 1, 0, 1, 1}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1},
};

// Writes the arrival point to a and a point to face to f. An index outside the contents asks for a
// random entry.
void pick_arrival_point(DynamicObject* o, Region* region, int i, Vector3d* a, Vector3d* f)
{
    const int n = region ? region->content_count : 0;
    if (n <= 0 || !region->contents) {
        *a = Vector3d(0.0, 0.0, 0.0);
        *f = Vector3d(10000000.0, 0.0, 0.0);
        return;
    }
    if (i < 0 || i >= n) i = game_rand() % n;
    const RegionContent& entry = region->contents[i];
    const MovingObject* c = entry.object;
    const Vector3d p = c ? c->position : entry.position;
    // An entry without an object counts as a point of radius 0 at its own stored position.
    const double r = c ? c->radius : 0.0;
    const double s = r + o->radius;
    const bool planetary = entry.type >= 1 && entry.type <= 3;
    // The distance starts at 400000 for planetary entries and 15000 for others, with a random part
    // below 200000 or 15000. Adding both radii keeps the hulls apart whatever their size.
    const int d = static_cast<int>(planetary ? game_rand() % 200000 + 400000 + s : game_rand() % 15000 + 15000 + s);
    // The sideways offsets stay below half of d: for d = 20000 each is at most 9999. They only
    // lengthen the vector, so the arrival point is never nearer than d.
    const int y = (game_rand() % d) / 2;
    const int z = (game_rand() % d) / 2;
    const Vector3d local(d, y, z);
    // Turned with the object's orientation, so arrivals lie on the side its local x axis points
    // to. Adding the same vector again for f makes the craft face away from the feature.
    const Vector3d v = c ? c->orientation.RotateVector(local) : local;
    *a = p.Plus(v);
    *f = a->Plus(v);
}

void RegionJump(DynamicObject* o, RegionContent* e, const char* name)
{
    if (!o) return;
    // Checked first because jump_destination reads the links without testing them.
    if (e && (e->link_count <= 0 || !e->links)) return;
    Region* old = o->region;
    Region* to = jump_destination(o, e, name);
    if (!to) return; // an unknown region, or a flux field back to a region never recorded
    // Must come before the search and pick_arrival_point, as both read the contents of the
    // destination.
    region_load(to, 1, 1);
    int arrival = -1;
    if (e) {
        // Looks for the other end of the feature, the entry with the same id. If there is none,
        // content_count stays as an index out of range and a random entry is used, as with the -1
        // of a jump without a feature.
        arrival = to->content_count;
        for (int k = 0; k < to->content_count && to->contents; ++k)
            if (to->contents[k].id == e->id) {
                arrival = k;
                break;
            }
    }
    Vector3d a, f;
    pick_arrival_point(o, to, arrival, &a, &f);
    transfer_object_to_region(o, a, f, old, to);
    // Follows the transfer, because a probe on its last jump has to be disabled in the region it
    // reached.
    count_probe_jump(o, to);

    // Read after the transfer, so for the player's own jump the player's region is already the new
    // one; comparing with both old and to covers departures as well as arrivals.
    Region* watched = tacops_region ? tacops_region : player_object ? player_object->region : nullptr;
    if (e && watched && (old == watched || to == watched)) {
        if (e->type == FEATURE_GATE) flash_screen(1);
        if (e->type == FEATURE_FLUX_FIELD) flash_screen(2);
        if (e->type == FEATURE_WORMHOLE) flash_screen(3);
    }
    if (o == player_object) report_player_jump(o, e, name, old, to);
}

void jump_via_region_feature()
{
    ShipRecord* p = player_object;
    // Distance plays no part here, in contrast to the automatic jump in AnnounceProximity; the
    // selection alone decides.
    if (!p || p->anomaly || !p->selected_target) return;
    RegionContent* e = object_region_feature(p->selected_target);
    if (!e || (e->type != FEATURE_GATE && e->type != FEATURE_FLUX_FIELD && e->type != FEATURE_WORMHOLE)) return;
    RegionJump(p, e, nullptr);
}

// Performs the jump as well as checking for it. The tests run from equipment to crew to
// destination, and the first that fails speaks its reason and ends the order.
void check_jump_ready()
{
    ShipRecord* p = player_object;
    if (!p || !p->is_capital_ship || !gamer || gamer->item_count(ITEM_HYPERSPACE_DRIVE) <= 0) {
        say(0, message_text("TRANSIT_MISSING_HSD"), nullptr, 500);
        return;
    }
    if (!officer_on_station(NAVIGATION_OFFICER, "No Navigations Officer aboard", "TRANSIT_NO_OFFSTATION")) return;
    if (!officer_on_station(RESEARCH_ENGINEER, "No Research Engineer aboard", "TRANSIT_RE_OFFSTATION")) return;
    // The officer is known to exist, since officer_on_station has just returned true for the same
    // index. An ability of 75 is enough.
    if (crew_member_by_index(RESEARCH_ENGINEER)->ability < 75) {
        say(7, message_text("JXV98XRE"), "JXV98XRE.WAV", 500);
        return;
    }
    say(7, message_text("JXV98YRE"), "JXV98YRE.WAV", 500);
    // The engineer has cleared the drive: the jump to the plotted point.
    if (!gamer->hsd_nav_point[0]) {
        say(4, message_text("TRANSIT_HSD_NOT_SET"), "BEEP12.WAV", 1100);
        return;
    }
    if (p->anomaly) return;
    // Room for a full nav point, the Z and the end mark. The precision in the format stops the
    // read at the array's size even if it holds no terminator.
    char destination[sizeof gamer->hsd_nav_point + 2];
    std::snprintf(destination, sizeof destination, "%.*sZ", static_cast<int>(sizeof gamer->hsd_nav_point),
                  gamer->hsd_nav_point);
    // A charted place whose space region this galaxy does not hold: the order is refused and the
    // point stays plotted.
    if (!region_named(destination)) {
        say(4, message_text("TRANSIT_HSD_NO_REGION"), "BEEP12.WAV", 1100);
        return;
    }
    cloak_off(p);
    RegionJump(p, nullptr, destination);
    // Cleared after the jump, so each jump needs a newly plotted point. The jump itself used the
    // copy in destination.
    gamer->set_hsd_nav_point("");
    craft_full_stop(p);
    say(4, message_text("JXV82PNO"), "JXV82PNO.WAV", 2000);
}

// Compares without regard to case. An unknown name and a caste without a group both give -1, and
// the caller rejects both.
int caste_group_of_name(const char* name)
{
    if (!name) return -1;
    for (int caste = 0; caste < 19; ++caste)
        if (strcasecmp(affiliation_name(caste), name) == 0) return caste_groups[caste];
    return -1;
}

// Fills two lists in step: entry i of docks belongs to entry i of region_names, so both must be
// pushed together. Without a gamer both stay empty.
void collect_friendly_bases(std::vector<std::string>& docks, std::vector<std::string>& region_names)
{
    docks.clear();
    region_names.clear();
    if (!gamer) return;
    const int caste = gamer->caste;
    const int own_group = caste >= 0 && caste < 19 ? caste_groups[caste] : -1;
    const bool any_race = caste >= 0 && caste < 19 && caste_accepts_any_race[caste] == 1;
    for (int i = 0; const LaunchBase* base = launch_base_at(i); ++i) {
        const int group = caste_group_of_name(base->affiliation.c_str());
        // Both groups are range checked before they index the table, since either may be -1.
        bool caste_ok = own_group >= 0 && own_group < 5 && group >= 0 && group < 5 &&
                        caste_group_access[own_group][group] == 1;
        // Group 3 holds castes 0 and 7, and sharing the group is not enough for them: the base
        // must carry the commander's own affiliation name.
        if (own_group == 3) caste_ok = caste_ok && strcasecmp(base->affiliation.c_str(), affiliation_name(caste)) == 0;
        // A race name that is no race leaves only the caste rule.
        bool race_ok = true;
        if (!any_race && base->race != "MIXED") {
            for (int race = 0; race <= 12; ++race)
                if (strcasecmp(race_name(race), base->race.c_str()) == 0) {
                    // Needs an affinity of at least 100 between the base's race and the
                    // commander's.
                    race_ok = race_affinity(race, gamer->race) > 99;
                    break;
                }
        }
        if (caste_ok && race_ok && ends_with_z(base->location)) {
            docks.push_back(base->name);
            region_names.push_back(base->location);
        }
    }
}

void move_player_to_base(const char* dock, const char* region_name)
{
    if (!gamer) return;
    // The dock and start region are stored even when there is no craft to move.
    std::snprintf(gamer->dock_location, sizeof gamer->dock_location, "%s", dock);
    std::snprintf(gamer->start_region, sizeof gamer->start_region, "%s", region_name);
    ShipRecord* p = player_object;
    if (!p) return;
    Region* region = find_region(region_name);
    // A craft already in the region keeps its place; only a change of region goes through the load
    // and transfer.
    if (region && p->region != region) {
        region_load(region, 1, 1);
        transfer_object_to_region(p, Vector3d(100.0, 0.0, 0.0), Vector3d(0.0, 0.0, 0.0), p->region, region);
        restart_place_on_planet(p, region);
    }
    // Drops the planet of the old place, so that planet_data_of_object searches afresh on its next
    // call.
    p->planet_data = nullptr;
}

void relocate_to_random_base()
{
    std::vector<std::string> docks, region_names;
    collect_friendly_bases(docks, region_names);
    // Leaves docks empty when there is no gamer too, which is why gamer is used below without its
    // own test.
    if (docks.empty() || !player_object) return; // no base takes the commander: nothing changes
    const std::size_t i = static_cast<std::size_t>(game_rand()) % docks.size();
    move_player_to_base(docks[i].c_str(), region_names[i].c_str());
    gamer->player_craft_class = fleet_slot_class(player_object->fleet_slot);
    gamer->player_craft_index = static_cast<std::int16_t>(fleet_slot_index_in_class(player_object->fleet_slot));
    goto_screen(5, gamer->dock_location, 20);
}

void tow_transit()
{
    relocate_to_random_base();
}
