/*
 * Takes the old world down and builds the next one for play. restart() resets the per-game state,
 * calls free_world(), reads the mission files and then either lets restore_game() rebuild a saved
 * world or has start_new_scenario() load the regions, choose the player's craft and add the wing
 * events; both paths meet again for clocks, palette, probes and weapon slots. The helpers turn an
 * asset's class or model name into an object definition, and the definition's kind into a slot of
 * fleet_records. The outcome is left in player_object, which is null when there is nothing to
 * start from.
 */
#include "world/scenario.h"

#include "commands/controls.h"
#include "commands/craft_orders.h"
#include "commands/hud_hot_spots.h"
#include "commands/key_commands.h"
#include "commands/object_queries.h"
#include "commands/order_request.h"
#include "commands/recent_objects.h"
#include "commands/tacops.h"
#include "core/debug_log.h"
#include "core/display_state.h"
#include "core/error_log.h"
#include "core/fatal_error.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/start_switches.h"
#include "crew/craft_weapons.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/alliance.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/routes.h"
#include "data/object_definitions.h"
#include "data/resource_access.h"
#include "dynamics/explosion_files.h"
#include "dynamics/object_init.h"
#include "dynamics/object_release.h"
#include "effects/palette.h"
#include "flight/orders.h"
#include "gfx/gfx_device.h"
#include "hud/contact_list.h"
#include "hud/g2d.h"
#include "hud/personnel_screen.h"
#include "hud/target_view.h"
#include "hud/view_state.h"
#include "hud/info_panel.h"
#include "onfoot/player_person.h"
#include "terrain/planets.h"
#include "world/events.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/mission_files.h"
#include "world/probes.h"
#include "world/region_lists.h"
#include "world/region_load.h"
#include "world/saved_game.h"
#include "world/script_commander_actions.h"
#include "world/script_signals.h"
#include "world/visitors.h"
#include "world/waypoints.h"
#include "world/wing_generation.h"

#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

// restart() clears this under its other name, planet_clock_offset, which is a reference to the
// same variable. It does so before restore_game() runs, so a value that comes back with a saved
// game is not wiped.
int planet_time_offset = 0;
std::uint8_t start_placement_done = 0;
std::uint8_t start_afloat = 0;

namespace {

// The lines the debug log gets only at the higher verbosity.
bool verbose()
{
    return debug_level > 1;
}

// The number of designations is asked of the record itself, so the loop stays within what that
// slot holds.
void designations_clear(ShipRecord* record)
{
    for (int i = 0; i < fleet_designation_count(record); ++i) record->designations[i].Clear();
}

} // namespace

// Maps a definition kind to an index of fleet_records: kind 20 gives slot 17, kind 18 gives slot
// 33. The -1 for other kinds has two readers: asset_has_player_craft() takes it as "cannot start
// in this", and start_new_scenario() then leaves player_object alone.
int player_slot_for_kind(int kind)
{
    switch (kind) {
    case 21:
    case 23:
    case 24:
        return FLEET_CAPITAL_SHIP;
    case 19:
    case 22:
        return 1;
    case 20:
        return 17;
    case 18:
    case 28:
        return 33;
    case 5:
    case 7:
    case 8:
    case 9:
    case 34:
    case 35:
    case 36:
    case 37:
        return FLEET_ON_FOOT;
    case 11:
    case 13:
    case 14:
    case 15:
    case 17:
    case 25:
    case 26:
    case 32:
    case 33:
        return 65;
    default:
        return -1;
    }
}

namespace {

// The first object definition of that model file name, whatever the case; -1 when none.
int definition_of_model(const char* model)
{
    if (!model || !*model) return -1;
    // The index has to be inside both the stated count and the names actually held, so a count
    // larger than the list cannot run past its end.
    for (int i = 0; i < object_definitions.count && i < static_cast<int>(object_definitions.names.size()); ++i)
        if (strcasecmp(object_definitions.names[static_cast<std::size_t>(i)].model_file.c_str(), model) == 0) return i;
    return -1;
}

// The class of that name (blanks read as '_', whatever the case), without the class lookup's fatal end.
const ClassEntry* class_named(std::string name)
{
    // The name was taken by value, so its blanks can be replaced here without touching the
    // caller's text.
    for (char& c : name)
        if (c == ' ') c = '_';
    for (int i = 0; const ClassEntry* c = class_at(i); ++i)
        if (c->has_name && strcasecmp(c->name.c_str(), name.c_str()) == 0) return c;
    return nullptr;
}

} // namespace

// A class that is found decides the result, and the model is then not looked at. The model is used
// when the class name is "NONE" or when no class carries the name. The result can be -1, so
// callers test it before they index the definition table.
int asset_craft_definition(const char* asset_class, const char* asset_model, bool log)
{
    if (strcasecmp(asset_class, "NONE") != 0) {
        std::string name = asset_class;
        const std::size_t blank = name.find(' ');
        if (blank != std::string::npos) name[blank] = '_';
        if (const ClassEntry* c = class_named(name)) return c->definition_index;
        // A ship class of ASSETS.INI whose name is no class of the class database: its model still
        // names its definition.
        if (log)
            append_debug_log(std::string("Restart: no class named ") + asset_class + ", craft by its model " +
                             asset_model);
    }
    return definition_of_model(asset_model);
}

bool asset_has_player_craft(const char* asset_class, const char* asset_model)
{
    // Asks with logging off, because this is a mere question about an asset and a missing class is
    // no event worth a log line here.
    const int definition = asset_craft_definition(asset_class, asset_model, false);
    if (definition < 0 || definition >= static_cast<int>(object_definitions.table.size())) return false;
    return player_slot_for_kind(object_definitions.table[static_cast<std::size_t>(definition)].kind) >= 0;
}

int restart_craft_definition()
{
    if (!gamer) return -1;
    const int definition = asset_craft_definition(gamer->asset_class, gamer->asset_model, true);
    // The commander's own body is tried only when class and model are both "NONE". An asset with a
    // real but unknown name stays at -1, and start_new_scenario() then logs it and starts without
    // a craft.
    if (definition >= 0 || strcasecmp(gamer->asset_class, "NONE") != 0 || strcasecmp(gamer->asset_model, "NONE") != 0)
        return definition;
    // A career without an asset of its own (the marines) starts as the commander's own body, on foot.
    return definition_of_model(gamer->self_model);
}

char* strdup_checked(const char* text, const char* file, int line)
{
    // A null text is copied as an empty string, so the result is a buffer of at least one byte.
    // The length includes the closing 0: "ABC" takes 4 bytes.
    const std::size_t n = std::strlen(text ? text : "") + 1;
    char* copy = new (std::nothrow) char[n];
    if (!copy) out_of_memory(file, line);
    std::memcpy(copy, text ? text : "", n);
    return copy;
}

void show_loading_text(const char* first, const char* second)
{
    // The two frame hooks are tested along with the device, since the drawing below has to happen
    // between opening and closing a frame.
    if (!gfx_device || !frame_scope_open || !frame_scope_close) return;
    frame_scope_open();
    fill_rect(0, screen_width, 0, screen_height, 0xFF000000u);
    reset_clip_window();
    draw_text(first ? first : "", screen_width / 2, screen_height / 2, 9, 0, 15, false);
    if (second) draw_text(second, screen_width - 1, screen_height - 1, 6, 0, 15, false);
    frame_scope_close();
}

// Releases what the world holds and clears the globals that refer to it. It leaves player_object
// alone; the paths of restart() that have nothing to start set it to null themselves. The fleet
// records are reset in place, not freed.
void free_world()
{
    explosion_settings_close();
    if (verbose()) debug_printf("Initialise message queue\n");
    init_message_queue();
    for (ShipRecord& record : fleet_records) {
        ship_record_reset(&record);
        designations_clear(&record);
        record.anomaly_link = nullptr; // the regions' anomalies go with the regions below
    }
    free_events(minute_events);
    free_events(ms_events);
    if (verbose()) debug_printf("Flushing regions\n");
    regions_free_all();
    if (verbose()) debug_printf("Freeing visitor list\n");
    visitor_clear_all();
    if (verbose()) debug_printf("Flushing groups\n");
    // GROUP_KEEP is taken off every group before the flush, and groups_flush() is then repeated
    // until it returns 0.
    for (Group* g = group_list; g; g = g->next) g->flags &= static_cast<std::int16_t>(~GROUP_KEEP);
    while (groups_flush()) {
    }
    // The groups are gone by now, so a content_group left here would point at a flushed one. With
    // ag_count at 0, the wing loop of a new scenario sees no entries until they are loaded again.
    for (int i = 0; i < region_count; ++i) {
        regions[i].loaded = 0;
        regions[i].content_group = nullptr;
        regions[i].ag_count = 0;
    }
    mission_acm_free();
    pte_restart();
    build_personnel_lists();
    hud_route_reset();
    route_cache_free();
    TacopsResetAll();
    recent_objects_clear();
    order_request_reset();
    hud_hot_spots_reset();
    command_view_region = nullptr;
    mission_texts_free();
    // The missile arrays belong to the records and were made with new[]. Pointer and count are
    // cleared together, so another call of free_world() deletes null, which does nothing.
    for (int slot = 0; slot <= 48; ++slot) {
        ShipRecord& record = fleet_records[slot];
        delete[] record.missiles;
        record.missiles = nullptr;
        record.n_missiles = 0;
    }
    // These pointers can refer to objects of the world just released, so they must not outlive it.
    tacops_selected_object = nullptr;
    player_missile = nullptr;
    camera_target = nullptr;
    view_sub_mode = 1;
    script_start_p = -1.0f;
    script_start_q = -1.0f;
}

namespace {

// Step 7 of the start: a new scenario from the mission files.
void start_new_scenario()
{
    if (verbose()) debug_printf("Initialise waypoints\n");
    waypoints_init();
    // Slots begin as free and are taken during the start. At its end restart() builds weapon slots
    // just for those that are SLOT_IN_USE.
    for (ShipRecord& record : fleet_records) record.state = SLOT_FREE;
    if (verbose()) debug_printf("Loading start region\n");

    for (int i = 0; i < region_count; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "LOADING %s REGION SCRIPT", regions[i].name ? regions[i].name : "");
        show_loading_text("LOADING SCENARIO, PLEASE WAIT...", line);
        region_load(&regions[i], 1, 0);
    }
    show_loading_text("LOADING SCENARIO, PLEASE WAIT...", "STARTING SCENARIO");
    // Runs after the loop above, when every region has been through region_load() and objects of
    // any region can be present.
    script_place_scenario_objects();

    const int definition = restart_craft_definition();
    if (definition < 0) {
        // No definition of that name: no craft, and the game goes back to the start menu.
        append_debug_log(std::string("Restart: no craft definition ") + (gamer ? gamer->asset_model : ""));
        player_object = nullptr;
    } else {
        const int slot = player_slot_for_kind(object_definitions.table[static_cast<std::size_t>(definition)].kind);
        if (slot >= 0) player_object = &fleet_records[slot];
        if (slot == FLEET_CAPITAL_SHIP) recent_object_note(player_object);
        // The on-foot player starts with a full oxygen supply, computed from the record itself.
        if (slot == FLEET_ON_FOOT) {
            player_object->crew_index = 0;
            player_object->oxygen_ms = max_oxygen_ms(player_object);
        }
    }

    if (player_object) {
        // The loop above has already been over all regions; this call is made for the region
        // pointer it returns, which the record needs before its craft is chosen and placed.
        Region* start = region_load(find_region(gamer->start_region), 1, 0);
        player_object->region = start;
        restart_choose_player_craft(player_object, start);
        object_set_target(player_object, nullptr);
        player_object->shield = 0;
        // Shield, state and flags are set after restart_choose_player_craft(), which initialises
        // the record and could otherwise overwrite them. The reactor and engines come last, on the
        // finished record.
        player_object->state = SLOT_IN_USE;
        player_object->nav_flags |= 3;
        view_mode = VIEW_EXTERNAL;
        reactor_start(player_object);
        engines_start(player_object);
    }

    if (debug_log_is_open()) debug_printf("Adding AG events\n");
    const int generation = wing_generation_on;
    // The switch is held at 0 while the AG entries are passed to generate_wing(), then put back to
    // its earlier value, which restart() had set to 1.
    wing_generation_on = 0;
    for (int i = 0; i < region_count; ++i)
        for (int k = 0; k < regions[i].ag_count && regions[i].ag_entries; ++k)
            generate_wing(&regions[i].ag_entries[k], nullptr);
    wing_generation_on = generation;

    script_start_scenario_objects();
    // Bit 2 stands for a start on a planet surface, bit 1 for any other start, including one
    // without a player craft. The bit is added to the options already set.
    const bool on_planet = player_object && player_object->region && player_object->region->planet_surface;
    option_set_exit_option(option_exit_option() | (on_planet ? 2 : 1));
    show_loading_text("LOADING SCENARIO, PLEASE WAIT...", "LOAD COMPLETED, STANDBY");
}

} // namespace

// The order matters: the old world is freed before anything new is read, and the mission files are
// loaded before the choice between saved game and new scenario. Two early returns, for no
// commander record and for no mission file, come after the world was freed and leave player_object
// null.
void restart()
{
    ramp_factor = 0.0f;
    // The seed is the same at each start, so the game's random sequence begins alike every time.
    game_srand(0);
    event_clock_ms = 0;
    planet_clock_offset = 0;
    TacopsResetAll();
    recent_objects_clear();
    // Every scenario opens with the markers' race and affiliation codes hidden (H steps the detail).
    label_detail = 4;
    hud_hidden = 0;
    start_afloat = 0;
    if (gamer) game_clock_minutes = gamer->clock;

    if (debug_log_is_open())
        debug_printf("Entering restart() @ '%s'\n", gamer ? gamer->primary_launch_base : "");
    if (verbose()) debug_printf("Freeing heap\n");
    free_world();
    if (verbose()) debug_printf("alliance_init()\n");
    alliance_init();
    if (!gamer) {
        // Nothing to start from: no player object, and the game loop returns to the start menu.
        player_object = nullptr;
        return;
    }

    player_race = race_pick_for_alliance(gamer->race);
    player_caste = caste_pick(caste_of_index(static_cast<std::uint16_t>(gamer->caste)));
    // Written after free_world() has reset the records, so that the reset does not undo it.
    for (int slot : {0, 1}) {
        fleet_records[slot].race = static_cast<std::uint8_t>(player_race);
        fleet_records[slot].caste = static_cast<std::uint8_t>(player_caste);
    }

    contact_count = -1;
    wing_generation_on = 1;
    tacops_selected_object = nullptr;

    // The career's scenario must be there: without its mission file there is nothing to start, and the
    // game goes back to the start menu with the reason in the error log.
    const std::string mission =
        std::string(gamer->scenario_file, strnlen(gamer->scenario_file, sizeof gamer->scenario_file)) + ".MIS";
    // The name was cut with strnlen() because scenario_file may fill its array without a closing
    // 0. The bytes read here only prove that the file can be read and are dropped with the if;
    // "ALPHA" asks for "ALPHA.MIS".
    if (std::vector<std::uint8_t> bytes; !main_resource_read(mission.c_str(), bytes)) {
        append_debug_log("Restart: no scenario file " + mission);
        player_object = nullptr;
        return;
    }
    // Switched on after the last early return, so the matching call with 0 below is always
    // reached.
    if (gfx_device) gfx_device->SetLoadingMode(1);
    load_mission_acm();
    load_mission_ag();
    show_loading_text("LOADING GAME KERNEL, PLEASE WAIT...", nullptr);
    init_message_queue();
    personnel_screen_open = 0;

    if (!restore_game()) start_new_scenario();

    if (gfx_device) gfx_device->SetLoadingMode(0);
    // The default is half a game minute. restore_clock_phase() has to follow, because it may
    // replace this value with the one from a saved game.
    game_clock_ms = 30000;
    restore_clock_phase();
    option_set_exit_option(option_exit_option() & ~0x2000);
    if (player_object) {
        // A record still marked free would be passed over by the weapon slot loop below.
        if (player_object->state == SLOT_FREE) player_object->state = SLOT_IN_USE;
        // On-foot control begins here, new or restored: the pointer still rests where the front end left
        // it, and the first frame of mouse look puts it back at the centre instead of turning by it.
        if (player_object->on_foot) recentre_mouse = 1;
        gamer->player_craft_class = fleet_slot_class(player_object->fleet_slot);
        gamer->player_craft_index = static_cast<std::int16_t>(commander_craft_index(player_object->fleet_slot));
    }

    if (verbose()) debug_printf("Reset planets\n");
    planet_texture_cache_clear();
    if (verbose()) debug_printf("Initialise palette\n");
    const Region* region = player_object ? player_object->region : nullptr;
    const bool planet = region && region->planet_surface;
    // In space, or without a player craft, the palette name is null and the planet flag 0.
    palette_load(planet ? region->palette_name : nullptr, region ? region->planet_surface : 0);
    palette_load(nullptr, 0);
    probes_sync();

    for (int slot = 0; slot <= 48; ++slot)
        if (fleet_records[slot].state == SLOT_IN_USE) build_craft_weapon_slots(&fleet_records[slot]);
    if (verbose()) debug_printf("Leaving restart()\n");
    waypoint_cycles_build();
}
