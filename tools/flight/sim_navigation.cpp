// The simulation harness's directives on the fleet and the commander, regions, jumps and transfers,
// waypoints, docking, the autopilot and the terrain.
#include "tools/flight/sim_internal.h"

#include "audio/sound.h"
#include "audio/sound_system.h"
#include "commands/keyboard.h"
#include "core/game_config.h"
#include "core/resource_set.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/launch_control.h"
#include "crew/object_info.h"
#include "crew/ship_location.h"
#include "data/anomalies.h"
#include "data/asset_classes.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/crew_reports.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/object_init.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "flight/docking.h"
#include "flight/player_control.h"
#include "flight/region_transit.h"
#include "hud/view_state.h"
#include "platform/audio/audio_device.h"
#include "terrain/terrain_height.h"
#include "tools/crew/commander_helpers.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/region_load.h"
#include "world/waypoints.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_set>

namespace sim_harness_detail {

// The words from `first` on, joined by single blanks (names of regions and features hold blanks).
std::string joined(const Words& w, std::size_t first, std::size_t end)
{
    std::string text;
    for (std::size_t i = first; i < end && i < w.size(); ++i) text += (text.empty() ? "" : " ") + w[i];
    return text;
}

Region* region_named(const std::string& name)
{
    for (int i = 0; i < region_count; ++i)
        if (regions[i].name && strcasecmp(regions[i].name, name.c_str()) == 0) return &regions[i];
    return nullptr;
}

// The run's commander record, made in the game directory at its first use and freed with the run (with
// the ship classes and the crew report table it reads).
bool ensure_commander(SimRun& run, std::string& error)
{
    if (gamer) return true;
    if (run.HasInlineData()) {
        error = "a commander record needs the game directory";
        return false;
    }
    if (asset_list.count() == 0) {
        asset_list.Load("assets.ini");
        run.own_assets = true;
    }
    soundfx_load();
    load_station_names();
    gamer = new Gamer;
    run.own_commander = true;
    return true;
}

// fleet MODEL: the capital ship of that class as fleet record 0 at the origin, facing +x, controlled by
// the player, with a commander record set up as commander-script sets one up (the class with its rooms
// and craft records, a new game's crew) and pilot k seated in fighter k
bool do_fleet(SimRun& run, const Words& w, std::string& error)
{
    if (!need_region(run, error)) return false;
    if (fleet_records[FLEET_CAPITAL_SHIP].region) {
        error = "the capital ship is placed already";
        return false;
    }
    int definition = -1;
    for (int i = 1; i < object_definitions.count && i < static_cast<int>(object_definitions.names.size()); ++i)
        if (strcasecmp(object_definitions.names[static_cast<std::size_t>(i)].model_file.c_str(), w[1].c_str()) == 0) {
            definition = i;
            break;
        }
    if (definition < 0) {
        error = "no object definition of the model \"" + w[1] + "\"";
        return false;
    }
    if (!ensure_commander(run, error)) return false;
    if (!commander_script_line("class " + w[1], error) || !commander_script_line("new-game 0", error)) return false;
    for (int k = 0; k < CRAFT_RECORD_COUNT && k < 8; ++k) {
        CrewMember* pilot = gamer->pilots[k].get();
        ShipLocation* cockpit = list_nth(gamer->locations.get(), 59 + k);
        if (!pilot || !cockpit || k >= asset_fc_count(gamer->ship_asset())) continue;
        if (pilot->location_record()) pilot->location_record()->remove_person(pilot);
        pilot->location_code = static_cast<std::int16_t>(745 + k);
        pilot->enter_location(cockpit);
    }
    ShipRecord* ship = &fleet_records[FLEET_CAPITAL_SHIP];
    ship->fleet_slot = FLEET_CAPITAL_SHIP;
    init_dynamic(ship, run.region, definition, nullptr, true);
    ship->slot_state = 1;
    region_add_object(run.region, ship, nullptr);
    matrix_from_direction(ship->orientation, Vector3d(1, 0, 0));
    set_object_position(ship, Vector3d());
    ship->previous_position = ship->frame_start_position = ship->position;
    player_object = ship;
    view_mode = VIEW_COMMAND_CRAFT;
    run.objects.push_back({"ship", ship, ship, true, ship->serial, {}});
    return true;
}

// commander LINE: one commander-script command on the run's commander record
bool do_commander(SimRun& run, const Words& w, std::string& error)
{
    if (!ensure_commander(run, error)) return false;
    std::fflush(stdout);
    const bool ok = commander_script_line(joined(w, 1, w.size()), error);
    std::fflush(stdout);
    return ok;
}

// switch SLOT: the player takes fleet slot SLOT as the in-flight menu gives it
bool do_switch(SimRun& run, const Words& w, std::string& error)
{
    int slot = 0;
    if (!fleet_slot_arg(w[1], 0, slot, error)) return false;
    count_pilots_aboard_craft();
    switch_to_fleet_slot(slot);
    name_fleet_record(run, &fleet_records[slot]);
    return true;
}

// jump NAME REGION|FEATURE: the object jumps into the region of that name, else through the content of
// its region of that name (a gate, flux field or wormhole)
bool do_jump(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    const std::string target = joined(w, 2, w.size());
    if (Region* r = region_named(target)) {
        RegionJump(o, nullptr, r->name);
        return true;
    }
    for (int i = 0; o->region && o->region->contents && i < o->region->content_count; ++i) {
        RegionContent& entry = o->region->contents[i];
        if (entry.name && strcasecmp(entry.name, target.c_str()) == 0) {
            RegionJump(o, &entry, nullptr);
            return true;
        }
    }
    error = "no region or feature named \"" + target + "\"";
    return false;
}

// contents: the run's region of the galaxy loads its static contents (planets, stations, gates), as
// a region the player enters does
bool do_contents(SimRun& run, const Words&, std::string& error)
{
    if (!run.region || region_count == 0) {
        error = "contents needs a region of the galaxy";
        return false;
    }
    region_load(run.region, 0, 0);
    return true;
}

// hyperspace NAME MS: the object starts a jump through a new anomaly of its region that takes MS to open
bool do_hyperspace(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    if (!o->region) {
        error = "the object is in no region";
        return false;
    }
    std::int64_t ms;
    if (!int_arg(w[2], "duration", 0, 100000000, ms, error)) return false;
    o->anomaly = anomaly_create(o->region, static_cast<int>(ms));
    return true;
}

// transfer NAME REGION x y z: the object moves into the region at the point, facing along its nose
bool do_transfer(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    const std::size_t at_index = w.size() - 3;
    Vector3d at;
    if (!vector_args(w, at_index, at, error)) return false;
    const std::string name = joined(w, 2, at_index);
    Region* r = region_named(name);
    if (!r) {
        error = "no region named \"" + name + "\"";
        return false;
    }
    const Vector3d nose = matrix_column(o->orientation.rotation, 0);
    transfer_object_to_region(o, at, at.Plus(nose.Times(1000.0)), o->region, r);
    return true;
}


// waypoint SLOT I x y z ACTION [REGION]
bool do_waypoint_at(SimRun& run, const Words& w, std::string& error)
{
    if (w.size() < 7 || w.size() > 8) {
        error = "waypoint SLOT I x y z ACTION [REGION]";
        return false;
    }
    std::int64_t slot, i, action;
    Vector3d at;
    if (!need_region(run, error) || !int_arg(w[1], "fleet slot", 0, WAYPOINT_LIST_COUNT - 1, slot, error) ||
        !int_arg(w[2], "waypoint", 0, 7, i, error) || !vector_args(w, 3, at, error) ||
        !int_arg(w[6], "action", 176, 245, action, error))
        return false;
    Region* region = run.region;
    if (w.size() > 7) {
        region = nullptr;
        for (int r = 0; r < region_count && !region; ++r)
            if (regions[r].name && strcasecmp(regions[r].name, w[7].c_str()) == 0) region = &regions[r];
        if (!region) {
            error = "no region named \"" + w[7] + "\"";
            return false;
        }
    }
    WaypointList& list = waypoint_table[slot];
    list.positions[i] = at;
    list.targets[i] = nullptr;
    list.regions[i] = region;
    list.flags[i] = 0;
    list.kinds[i] = 1;
    list.actions[i] = static_cast<std::uint8_t>(action);
    run.waypoint_lists.push_back(static_cast<int>(slot));
    return true;
}

// dock: the player's docking request on its selected target
bool do_dock(SimRun&, const Words&, std::string& error)
{
    if (!player_object) {
        error = "no player object";
        return false;
    }
    RequestDocking();
    return true;
}

// select NAME OTHER|-
bool do_select(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    ShipRecord* record = record_of(o);
    if (!record) {
        error = "\"" + w[1] + "\" is no fleet craft";
        return false;
    }
    WorldObject* other = nullptr;
    if (w[2] != "-" && !(other = object_arg(run, w[2], error))) return false;
    record->selected_target = other;
    return true;
}

// answer y|n: the message display is stepped until it shows a question, which then takes Y or N as the
// player's key would give it
bool do_answer(SimRun& run, const Words& w, std::string& error)
{
    if (w[1] != "y" && w[1] != "n") {
        error = "answer y or n";
        return false;
    }
    for (int step = 0; step < 10000 && question_kind == 0; ++step) {
        bool queued = false;
        for (int q = 0; q < MESSAGE_QUEUE_COUNT; ++q) {
            if (!commlink_queues[q].current) continue;
            queued = true;
            step_message_queue(q, 0, 0, 0, 0);
        }
        if (!queued) break;
    }
    run.question = 0;
    if (question_kind == 0) {
        error = "no question to answer";
        return false;
    }
    entry_mode_key(w[1] == "y" ? 21 : 49);
    return true;
}

// autopilot NAME on|off
bool do_autopilot(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    ShipRecord* record = record_of(o);
    if (!record || (w[2] != "on" && w[2] != "off")) {
        error = "autopilot needs a fleet craft and on or off";
        return false;
    }
    record->automation = static_cast<std::uint8_t>(w[2] == "on" ? record->automation | 1 : record->automation & ~1);
    return true;
}

// terrain flat H | slope H RISE | ridge H AT RISE WIDTH | basin H AT DEPTH RADIUS, then [gaseous] [off-map
// FROM TO]: the ground under the planet surface (heights below 0 are water); gaseous: the planet engine
// runs a gaseous planet
bool do_terrain(SimRun&, const Words& w, std::string& error)
{
    TestGround g;
    std::size_t numbers = 0;
    if (w[1] == "flat") {
        g.shape = TestGround::flat, numbers = 1;
    } else if (w[1] == "slope") {
        g.shape = TestGround::slope, numbers = 2;
    } else if (w[1] == "ridge") {
        g.shape = TestGround::ridge, numbers = 4;
    } else if (w[1] == "basin") {
        g.shape = TestGround::basin, numbers = 4;
    } else {
        error = "unknown terrain \"" + w[1] + "\" (flat, slope, ridge or basin)";
        return false;
    }
    double v[4] = {};
    for (std::size_t i = 0; i < numbers; ++i) {
        if (2 + i >= w.size() || !parse_double(w[2 + i], v[i])) {
            error = "expected " + std::to_string(numbers) + " numbers after \"" + w[1] + "\"";
            return false;
        }
    }
    g.height = static_cast<float>(v[0]);
    if (g.shape == TestGround::slope) g.rise = static_cast<float>(v[1]);
    if (g.shape == TestGround::ridge || g.shape == TestGround::basin) {
        g.at = v[1];
        g.rise = static_cast<float>(v[2]);
        g.width = static_cast<float>(v[3]);
        if (!(g.width > 0.0f)) {
            error = "the width of a ridge or basin must be above 0";
            return false;
        }
    }
    std::size_t i = 2 + numbers;
    terrain_engine_stand_in = {};
    if (i < w.size() && w[i] == "gaseous") {
        terrain_engine_stand_in = {true, true};
        ++i;
    }
    if (i < w.size()) {
        if (w[i] != "off-map" || i + 3 != w.size() || !parse_double(w[i + 1], g.off_map_from) ||
            !parse_double(w[i + 2], g.off_map_to)) {
            error = "expected `off-map FROM TO` after the shape";
            return false;
        }
        g.off_map = true;
    }
    test_ground = g;
    return true;
}

// waypoint NAME x y z [action CODE]: appends a position waypoint in the run's region to the order list
// of NAME's fleet slot (its ground time follows from the action)
bool do_waypoint_append(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    if (!is_fleet_record(o)) {
        error = "\"" + w[1] + "\" has no order list (give it a fleet slot)";
        return false;
    }
    Vector3d at;
    if (!vector_args(w, 2, at, error)) return false;
    std::int64_t action = 200;
    for (std::size_t i = 5; i < w.size(); i += 2) {
        if (i + 1 >= w.size()) {
            error = "expected a number after \"" + w[i] + "\"";
            return false;
        }
        if (w[i] == "action") {
            if (!int_arg(w[i + 1], "waypoint action", 176, 245, action, error)) return false;
        } else {
            error = "unexpected \"" + w[i] + "\"";
            return false;
        }
    }
    const int slot = o->fleet_slot;
    WaypointList* list = waypoint_list(slot);
    int n = 0;
    while (n < WAYPOINTS_PER_LIST && list->kinds[n] != WAYPOINT_NONE) ++n;
    if (n == WAYPOINTS_PER_LIST) {
        error = "the order list of \"" + w[1] + "\" is full";
        return false;
    }
    list->positions[n] = at;
    list->kinds[n] = WAYPOINT_POSITION;
    list->regions[n] = run.region;
    list->actions[n] = static_cast<std::uint8_t>(action);
    run.waypoint_lists.push_back(slot);
    return true;
}

} // namespace sim_harness_detail
