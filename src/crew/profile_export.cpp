/*
 * Flattens the commander record into text and number settings in one pass, from the global gamer
 * to the global game_config. Character arrays go through a length-bounded copy and the status
 * number through a table of names, while rank, race, caste and career are asked of the record
 * itself. The settings are written out together once the last of them is set.
 */
#include "crew/profile_export.h"

#include "core/game_config.h"
#include "crew/gamer.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

const char* status_code(int status)
{
    // The order follows the status number, so 2 gives KIA; -1 or 6 lies outside the table and
    // gives UNKNOWN instead of an out-of-range read.
    static const char* const codes[] = {"ACTIVE", "CMA", "KIA", "RET", "MIA", "INC"};
    return status >= 0 && status < 6 ? codes[status] : "UNKNOWN";
}

// A text field of the record, which may fill its array without a closing NUL.
template <std::size_t N> std::string field_text(const char (&field)[N])
{
    // A full field yields all N characters, a shorter one stops at its NUL.
    return std::string(field, strnlen(field, N));
}

} // namespace

void export_profile()
{
    if (!gamer) return;
    Gamer& g = *gamer;
    ConfigFile& c = game_config;
    c.SetString("Name", field_text(g.name).c_str());
    c.SetString("Sex", g.sex != 0 ? "FEMALE" : "MALE");
    c.SetInt("Age", g.commander_age());
    c.SetString("Race", g.race_title());
    c.SetString("Rank", g.rank_name());
    c.SetString("Status", status_code(g.status));
    c.SetString("Caste", g.caste_name());
    c.SetString("Career", g.career_name());
    c.SetString("SelfModel", field_text(g.self_model).c_str());
    c.SetString("AssetClass", field_text(g.asset_class).c_str());
    c.SetString("AssetModel", field_text(g.asset_model).c_str());
    c.SetString("AssetName", field_text(g.asset_name).c_str());
    c.SetString("PrimaryLaunchBase", field_text(g.primary_launch_base).c_str());
    c.SetString("PrimaryLaunchZone", field_text(g.primary_launch_zone).c_str());
    c.SetString("PrimaryLaunchScene", field_text(g.primary_launch_scene).c_str());
    c.SetString("ScenarioFile", field_text(g.scenario_file).c_str());
    c.SetString("DockLocation", field_text(g.dock_location).c_str());
    c.SetString("StartRegion", field_text(g.start_region).c_str());
    c.SetString("Currentloc", field_text(g.location_text).c_str());
    c.SetString("Setnavpoint", field_text(g.nav_point).c_str());
    c.SetString("Sethsdnavpoint", field_text(g.hsd_nav_point).c_str());
    // Another game mode is only named for the two instant-action kinds; otherwise the setting keeps
    // what it held.
    if (g.assignment == GAME_MODE_ROAM)
        c.SetString("Assignment", "ROAM");
    else if (g.assignment == GAME_MODE_CAMPAIGN)
        c.SetString("Assignment", "CAMPAIGN");
    else if (g.instant_action_kind == 0 || g.instant_action_kind == 1)
        c.SetString("Assignment", "INSTANT ACTION");
    c.SetInt("Fines", g.fines);
    // Going through 16 unsigned bits keeps the setting from being negative: -1 would be stored as
    // 65535.
    c.SetInt("Warrants", static_cast<std::uint16_t>(g.warrants));
    c.SetInt("Salary", g.salary);
    // Keeps the low 32 bits and reads them as signed, so 3000000000 would be stored as
    // -1294967296.
    c.SetInt("Finances", static_cast<std::int32_t>(static_cast<std::uint32_t>(g.finances)));
    c.SetInt("Experience", g.experience);
    c.Write();
}
