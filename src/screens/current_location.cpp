/*
 * Works out where the commander is from his dock, the active screen and the report code, and
 * publishes the result as chart pointers, a base index and display texts. current_location_name
 * does this in one pass: it chooses a name, finds its region, then sets the market, start region,
 * sector and labels. A region, sector or base search that finds no match keeps the earlier value
 * until current_location_reset.
 */
#include "screens/current_location.h"

#include "crew/gamer.h"
#include "core/error_log.h"
#include "data/connect.h"
#include "data/nav_chart.h"
#include "world/region_lists.h"

#include <cctype>
#include <cstdio>
#include <cstring>

const NavRegion* current_nav_region = nullptr;
const NavSector* current_nav_sector = nullptr;
std::string navitron_location_label;
std::string commlink_location;
std::string current_location_text;
int current_base_location = -1;

namespace {

template <std::size_t N> std::string field_text(const char (&field)[N])
{
    // The array may be full without a terminating zero, so the length is bounded by N.
    return std::string(field, strnlen(field, N));
}

// The region's own name or a location of either of its lists is `name`, exactly: the chart writes its
// locations in upper case, as the report code a docking hands over is.
bool region_knows(const NavRegion* region, const std::string& name)
{
    if (region->name == name) return true;
    for (int i = 0; i < region_location_count_a(region); ++i)
        if (const NavLocation* l = region_location_a(region, i); l && l->name == name) return true;
    for (int i = 0; i < region_location_count_b(region); ++i)
        if (const NavLocation* l = region_location_b(region, i); l && l->name == name) return true;
    return false;
}

// The first region in chart order wins when several know the name.
const NavRegion* region_knowing(const std::string& name)
{
    for (int r = 0; r < nav_region_count(); ++r)
        if (const NavRegion* region = nav_region_at(r); region && region_knows(region, name)) return region;
    return nullptr;
}

} // namespace

void current_location_reset()
{
    current_nav_region = nullptr;
    current_nav_sector = nullptr;
    navitron_location_label.clear();
    commlink_location.clear();
    current_location_text.clear();
    current_base_location = -1;
}

void current_location_name()
{
    std::string location;
    const std::string dock = gamer ? field_text(gamer->dock_location) : std::string();
    if (gamer)
        if (const NavRegion* region = region_knowing(dock)) location = region->name;
    // Names are compared exactly, so the code is raised to upper case in place; the unsigned char
    // cast keeps toupper defined for negative characters.
    for (char& c : commlink_report_code) c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string& report = commlink_report_code;
    bool dock_known = false;
    switch (active_screen) {
    case 1:
        location = "EARTH";
        dock_known = true;
        break;
    case 4:
        dock_known = true;
        if (!report.empty()) location = report;
        break;
    case 5:
        if (!report.empty()) {
            location = report;
            dock_known = true;
        }
        break;
    case 17:
        commlink_location = report;
        // The first character is dropped: "XMARS" gives "MARS", while a single character leaves
        // the dock's region in place.
        if (report.size() > 1) location = report.substr(1);
        break;
    default:
        break;
    }
    // A nonzero status overrides whatever the screen chose above.
    if (location.empty() || (gamer && gamer->status != 0)) location = "EARTH";
    current_location_text = location;
    if (const NavRegion* region = region_knowing(location)) current_nav_region = region;

    // Reached on screens 1 and 4, and on 5 only with a report. The first chart location named like
    // the dock becomes the market.
    if (dock_known && gamer) {
        for (int i = 0; i < nav_location_count(); ++i)
            if (const NavLocation* l = location_vector_at(i); l && l->name == dock) {
                gamer->select_base_market(i);
                current_base_location = i;
                break;
            }
        if (current_nav_region && current_nav_region->name != dock) {
            // Screen 4 takes the map name as it is, the others add a Z: "ABC" becomes "ABCZ".
            const std::string start =
                active_screen == 4 ? current_nav_region->map_name : current_nav_region->map_name + "Z";
            // Only a region of the galaxy (when one is loaded) becomes the start region: a dock the chart
            // does not know (the location fell back to EARTH) or a chart map that names no region keeps
            // the start region the career has, which the game can load.
            if (region_count == 0 || region_named(start.c_str()))
                std::snprintf(gamer->start_region, sizeof gamer->start_region, "%s", start.c_str());
            else
                append_debug_log("Start region " + start + " is no region: " + field_text(gamer->start_region) +
                                 " kept");
        }
    }
    if (current_nav_region) {
        // The loop does not stop at a match, so if several sectors share the name the last one
        // counts.
        for (int s = 0; s < nav_sector_count(); ++s)
            if (const NavSector* sector = nav_sector_at(s); sector && sector->name == current_nav_region->sector_name)
                current_nav_sector = sector;
    }
    if ((active_screen == 1 || active_screen == 5) && gamer && current_nav_region) {
        // An empty dock is filled only now, after dock was copied, so the base search above does
        // not see it in this call.
        if (gamer->dock_location[0] == 0)
            if (const NavLocation* first = region_location_a(current_nav_region, 0))
                std::snprintf(gamer->dock_location, sizeof gamer->dock_location, "%s", first->name.c_str());
        gamer->set_location_text(current_nav_region->name.c_str());
    }
    const std::string here = gamer ? field_text(gamer->location_text) : std::string();
    // Cut to ten characters: "CONSTELLATION" becomes "CONSTELLAT".
    navitron_location_label = here.empty() ? "EARTH" : here.substr(0, 10);
    // Cleared last, because report is a reference to this string; emptying it also keeps the next
    // call from using the same code again.
    commlink_report_code.clear();
}
