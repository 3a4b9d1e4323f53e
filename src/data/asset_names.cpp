/*
 * Translates between the names the asset classes use and small integer ids, with constant tables
 * in which an entry's position is its id. Each public lookup passes its table to one of two shared
 * helpers: one goes from index to name with a bounds check, the other searches for a name ignoring
 * letter case. System names differ, as a single function tries four tables in turn and returns a
 * position within the one that matched. Nothing here changes at run time, so the calls need no
 * set-up and no particular order.
 */
#include "data/asset_names.h"

#include "data/definition_reader.h"

#include <span>

namespace {

// Position is the id, so a new name belongs at the end, along with a larger count; inserting one
// earlier would shift the ids after it. AssetClass::crew_entries has 8 rows indexed by these ids
// ("Marine" is 5), so it has to grow with this table.
const std::string_view crew_types[crew_type_count] = {"Officer", "Pilot",  "Syseng", "Flteng",
                                                      "Medic",   "Marine", "Guest",  "Prisoner"};

// The abbreviation itself is the text searched for: "cmo" yields 2, while a spelled-out post
// yields -1.
const std::string_view officer_posts[officer_post_count] = {"CE", "FO", "CMO", "NO", "CO", "MO", "RE", "TO"};

const std::string_view pilot_names[pilot_name_count] = {"Scorpion", "Nightwing", "Hellraiser", "Roamer",
                                                        "Lace",     "Rogue",     "Shadow",     "Starfire"};

// The consumer numbers 0..18 of the power accessors are positions in this table, such as 3 for
// "engine" and 13 for "cloaking system". Since asset_power_index reports 19 for an absent
// consumer, a twentieth entry here would collide with that marker.
const std::string_view power_consumers[power_consumer_count] = {
    "solar reactor",          "main life support",   "auxiliary life support", "engine",
    "tactical systems",       "communication",       "navigation systems",     "weapon systems",
    "shield control",         "ion disruptor array", "primary turret array",   "secondary turret array",
    "auxiliary turret array", "cloaking system",     "launch control",         "central charging unit",
    "transporter control",    "tractor beam",        "cloning module"};

// Ids 33..48 are the fighter bays' places, which have no name.
const std::string_view ship_locations[ship_location_count] = {
    "LOC_KAVRENSTRIDER",
    "LOC_TURBO_SHAFT",
    "LOC_DECK1_FORE_CORRIDOR",
    "LOC_BRIDGE",
    "LOC_DECK1_MID_CORRIDOR",
    "LOC_TRANSPORTER_ROOM",
    "LOC_OPERATIONS",
    "LOC_DECK1_AFT_CORRIDOR",
    "LOC_GALLEY",
    "LOC_PERSONNEL_QTRS_1",
    "LOC_TROOP_QTRS_1",
    "LOC_PERSONNEL_QTRS_2",
    "LOC_GUEST_QTRS",
    "LOC_DECK2_FORE_CORRIDOR",
    "LOC_DECK2_MID_CORRIDOR",
    "LOC_OFFICERS_QTRS",
    "LOC_DECK2_AFT_CORRIDOR",
    "LOC_MEDIBAY",
    "LOC_RESEARCH_LAB",
    "LOC_DETENTION_HOLD",
    "LOC_CARGO_BAY_1",
    "LOC_CARGO_BAY_2",
    "LOC_DECK3_FORE_CORRIDOR",
    "LOC_WEAPONS_POD_1",
    "LOC_MINE_LAUNCH_BAY",
    "LOC_PRIMARY_TURRET_ARRAY",
    "LOC_WEAPONS_POD_2",
    "LOC_DECK3_MID_CORRIDOR",
    "LOC_TRACTOR_BEAM_CONTROL",
    "LOC_PROBE_LAUNCH_BAY",
    "LOC_ENGINEERING",
    "LOC_DECK3_AFT_CORRIDOR",
    "LOC_FLIGHT_DECK",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "LOC_ENGINE_ROOM",
    "LOC_SDECK_MID_CORRIDOR",
    "LOC_SECONDARY_TURRET_ARRAY",
    "LOC_SDECK_AFT_CORRIDOR",
    "LOC_SHUTTLE_LAUNCH_BAY",
    "LOC_TROOP_DEPLOYMENT_BAY",
    "LOC_AUXILIARY_TURRET_ARRAY",
    "LOC_BULKHEAD",
    "LOC_FITNESS_CENTER",
    "LOC_LIBRARY",
};

// System ids are counted apart from place ids, even where the names look alike: JX_CARGO_BAY_1 is
// 21 here, while LOC_CARGO_BAY_1 is place 20. The sixteen interceptor bays run without a gap from
// 34 to 49, so bay n sits at 33 + n.
const std::string_view capital_systems[capital_system_count] = {
    "JX_BRIDGEVIEWER",
    "JX_BRIDGE",
    "JX_NAVITRON_COMPUTER",
    "JX_MAIN_COMPUTER",
    "JX_COMMLINK_COMPUTER",
    "JX_AUX_LIFE_SUPPORT",
    "JX_TRANSPORTER_ROOM",
    "JX_OPERATIONS",
    "JX_PERSONNEL_QTRS_1",
    "JX_TROOP_QTRS_1",
    "JX_PERSONNEL_QTRS_2",
    "JX_TROOP_QTRS_2",
    "JX_TACTICAL_COMPUTER",
    "JX_WEAPONS_COMPUTER",
    "JX_MAIN_LIFE_SUPPORT",
    "JX_LOGISTIX_COMPUTER",
    "JX_OFFICERS_QTRS",
    "JX_MEDIBAY",
    "JX_RESEARCH_LAB",
    "JX_DETENTION_HOLD",
    "JX_CLOAKING_SYSTEM",
    "JX_CARGO_BAY_1",
    "JX_CARGO_BAY_2",
    "JX_CLONING_MODULE",
    "JX_ION_DISRUPTOR_ARRAY",
    "JX_WEAPONS_POD_1",
    "JX_MINE_LAUNCH_BAY",
    "JX_PRIMARY_TURRET_ARRAY",
    "JX_WEAPONS_POD_2",
    "JX_TRACTOR_BEAM_CONTROL",
    "JX_PROBE_LAUNCH_BAY",
    "JX_ENGINEERING",
    "JX_INTERCEPTOR_CHARGER_1",
    "JX_INTERCEPTOR_CHARGER_2",
    "JX_INTERCEPTOR_BAY_1",
    "JX_INTERCEPTOR_BAY_2",
    "JX_INTERCEPTOR_BAY_3",
    "JX_INTERCEPTOR_BAY_4",
    "JX_INTERCEPTOR_BAY_5",
    "JX_INTERCEPTOR_BAY_6",
    "JX_INTERCEPTOR_BAY_7",
    "JX_INTERCEPTOR_BAY_8",
    "JX_INTERCEPTOR_BAY_9",
    "JX_INTERCEPTOR_BAY_10",
    "JX_INTERCEPTOR_BAY_11",
    "JX_INTERCEPTOR_BAY_12",
    "JX_INTERCEPTOR_BAY_13",
    "JX_INTERCEPTOR_BAY_14",
    "JX_INTERCEPTOR_BAY_15",
    "JX_INTERCEPTOR_BAY_16",
    "JX_N_REACTOR_COOLING_SYSTEM",
    "JX_N_REACTOR",
    "JX_ENGINE",
    "JX_S_REACTOR",
    "JX_N_REACTOR_CORE",
    "JX_FLIGHT_DECK",
    "JX_SOLAR_PANEL_1",
    "JX_AUXILIARY_CHARGER",
    "JX_SHUTTLE_LAUNCH_BAY",
    "JX_SOLAR_PANEL_2",
    "JX_TROOP_DEPLOYMENT_BAY",
    "JX_SECONDARY_TURRET_ARRAY",
    "JX_AUXILIARY_TURRET_ARRAY",
    "JX_HULL",
    "JX_SHIELD",
};

// Numbering restarts at 0 for this craft kind, so 5 is ATV_REACTOR here but JX_AUX_LIFE_SUPPORT in
// the capital ship's table. A system id means something only together with the craft kind it
// belongs to.
const std::string_view gv_systems[gv_system_count] = {"ATV_HEADS_UP_DISPLAY",
                                                      "ATV_INBOUND_LAUNCH_DISPLAY",
                                                      "ATV_COMPUTER_VIDEO_DISPLAY",
                                                      "ATV_COMMUNICATIONS",
                                                      "ATV_WEAPON_SYSTEMS",
                                                      "ATV_REACTOR",
                                                      "ATV_ENGINE",
                                                      "ATV_NAVIGATION_INTERFACE_MAP",
                                                      "ATV_GUN",
                                                      "ATV_HULL_INTEGRITY_DISPLAY",
                                                      "ATV_TACTICAL_SCANNER",
                                                      "ATV_COMPUTER",
                                                      "ATV_LIFE_SUPPORT",
                                                      "ATV_HULL_ARMOR"};

// Matching systems do not share a position across craft kinds: the reactor is 3 here, 5 among the
// ATV_ names and 6 among the IC_ names.
const std::string_view shuttle_systems[shuttle_system_count] = {"SH_HEADS_UP_DISPLAY",
                                                                "SH_COMPUTER_VIDEO_DISPLAY",
                                                                "SH_COMMUNICATIONS",
                                                                "SH_REACTOR",
                                                                "SH_ENGINE",
                                                                "SH_NAVIGATION_INTERFACE_MAP",
                                                                "SH_HULL_INTEGRITY_DISPLAY",
                                                                "SH_TACTICAL_SCANNER",
                                                                "SH_COMPUTER",
                                                                "SH_LIFE_SUPPORT",
                                                                "SH_TRACTOR_BEAM",
                                                                "SH_HULL_ARMOR"};

const std::string_view fighter_systems[fighter_system_count] = {"IC_HEADS_UP_DISPLAY",
                                                                "IC_INBOUND_LAUNCH_DISPLAY",
                                                                "IC_ELECTROMAGNETICDISRUPTOR",
                                                                "IC_COMPUTER_VIDEO_DISPLAY",
                                                                "IC_COMMUNICATIONS",
                                                                "IC_WEAPON_SYSTEMS",
                                                                "IC_REACTOR",
                                                                "IC_ENGINE",
                                                                "IC_SHIELDS",
                                                                "IC_LIFE_SUPPORT",
                                                                "IC_COMPUTER",
                                                                "IC_GUN",
                                                                "IC_NAVIGATION_INTERFACE_MAP",
                                                                "IC_HULL_INTEGRITY_DISPLAY",
                                                                "IC_TACTICAL_SCANNER",
                                                                "IC_HULL_ARMOR"};

// An index outside the table, negative or too large, gives an empty view instead of a read past
// the end: with the 8 crew types, 7 gives "Prisoner" and 8 gives nothing. The names are string
// literals, so a returned view stays valid for the whole run.
std::string_view name_at(std::span<const std::string_view> list, int i)
{
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[i] : std::string_view{};
}

// Scans from the front and stops at the first match, so a name entered twice would be found only
// at its lower index.
int index_of(std::span<const std::string_view> list, std::string_view name)
{
    // Places 33..48 have no name, so without this test an empty search text could match place 33
    // and pass for a real id.
    if (name.empty()) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (text_equals_nocase(list[i], name)) return static_cast<int>(i);
    return -1;
}

} // namespace

std::string_view crew_type_name(int i)
{
    return name_at(crew_types, i);
}
std::string_view officer_post_name(int i)
{
    return name_at(officer_posts, i);
}
std::string_view pilot_name(int i)
{
    return name_at(pilot_names, i);
}
std::string_view power_consumer_name(int i)
{
    return name_at(power_consumers, i);
}
// An empty result can mean either an index outside 0..58 or one of the unnamed places, so it does
// not show that an id is invalid.
std::string_view ship_location_name(int i)
{
    return name_at(ship_locations, i);
}

int crew_type_by_name(std::string_view name)
{
    return index_of(crew_types, name);
}
int officer_post_by_name(std::string_view name)
{
    return index_of(officer_posts, name);
}
int pilot_name_by_name(std::string_view name)
{
    return index_of(pilot_names, name);
}
int power_consumer_by_name(std::string_view name)
{
    return index_of(power_consumers, name);
}

// The unnamed places 33..48 can't be reached by text; code that needs them has to work with the
// numbers.
int ship_location_id_by_name(std::string_view name)
{
    return index_of(ship_locations, name);
}

// The result does not tell which table matched: "SH_ENGINE" and "ATV_WEAPON_SYSTEMS" both give 4.
// The caller must already know the craft kind. Each table has its own name prefix, so the search
// order does not affect the result for the present names.
int system_id_by_name(std::string_view name)
{
    // The tables are arrays of different lengths and thus different types; wrapping each in a span
    // gives the braced list the single element type it needs.
    for (std::span<const std::string_view> list :
         {std::span<const std::string_view>(capital_systems), std::span<const std::string_view>(gv_systems),
          std::span<const std::string_view>(shuttle_systems), std::span<const std::string_view>(fighter_systems)}) {
        int id = index_of(list, name);
        if (id >= 0) return id;
    }
    return -1;
}
