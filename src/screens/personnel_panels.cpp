/*
 * Draws the text panels of a commander's record: statistics, medals and the head count aboard. A
 * caller picks a panel, its title goes up first, and each row is then placed by its index alone,
 * so a row's number fixes its height on the screen. The statistics panel draws its labels and its
 * values in two separate passes, which line up only because both count rows from 0 in the same
 * order. Nothing is kept between calls; base and item definitions are loaded here before they are
 * looked up.
 */
#include "screens/personnel_panels.h"

#include "core/game_calendar.h"
#include "crew/gamer.h"
#include "data/base_defs.h"
#include "data/item_defs.h"
#include "gfx/gfx_device.h"
#include "screens/frontend_text.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <strings.h>

namespace {

constexpr std::uint32_t kWhite = 0xffffffffu;
constexpr std::uint32_t kGrey = 0xffaaaaaau;

// The order must match the value() calls in personnel_panel: 17 labels, 17 values. A label added
// here needs a value at the same place, or the values below it slide onto the wrong rows.
const char* const commander_labels[] = {"NAME/AGE",        "RACE/CASTE",        "CAREER",      "RANK",
                                        "STATUS",          "PRIMARY ASSET",     "ASSET NAME",  "PRIMARY BASE",
                                        "ASSIGNMENT",      "VIOLATIONS",        "FINANCES",    "SALARY",
                                        "INVENTORY VALUE", "EXPERIENCE POINTS", "LAUNCH STATUS", "COMMISSION DATE",
                                        "CURRENT DATE"};
// The commander's list without its three money rows, so EXPERIENCE POINTS follows VIOLATIONS
// directly.
const char* const other_labels[] = {"NAME/AGE",          "RACE/CASTE",    "CAREER",          "RANK",
                                    "STATUS",            "PRIMARY ASSET", "ASSET NAME",      "PRIMARY BASE",
                                    "ASSIGNMENT",        "VIOLATIONS",    "EXPERIENCE POINTS", "LAUNCH STATUS",
                                    "COMMISSION DATE",   "CURRENT DATE"};
const char* const commander_medals[8] = {"ORDER OF THE UNIVERSE", "STAR OF MERIT",       "EYE OF ANDROMEDA",
                                         "COMMANDER'S SHIELD",    "PLANETARY SHIELD",    "ORDER OF THE WRAITH",
                                         "COMBAT SHIELD",         "AWARD FOR GALLANTRY"};
// A null marks an award that is not shown for other careers. The nulls must stay, because the
// index also selects the count in award_counts.
const char* const other_medals[8] = {nullptr,            "STAR OF MERIT",       nullptr,         "COMMANDER'S SHIELD",
                                     "PLANETARY SHIELD", "ORDER OF THE WRAITH", "COMBAT SHIELD", "AWARD FOR GALLANTRY"};

// Stops at the first zero or at the end of the array, so a name that fills its field without a
// terminator is not read past its end.
template <std::size_t N> std::string field_text(const char (&field)[N])
{
    std::size_t n = 0;
    while (n < N && field[n]) ++n;
    return std::string(field, n);
}

// Decides whether rank and salary are shown or "N/A". Caste 6 counts here but not in
// has_service_caste.
bool ranked(const Gamer& g)
{
    return g.caste == 0 || g.caste == 1 || g.caste == 2 || g.caste == 6;
}

// The title between the edges, the two rules under it.
void panel_head(const char* title, int top, int left, int right)
{
    fe_draw_text(title, (left + right) / 2, top, kWhite, 2, 0);
    if (gfx_device) {
        gfx_device->FlushText();
        gfx_device->DrawLine2D(float(left), float(top + 14), float(right), float(top + 14), kWhite);
        gfx_device->DrawLine2D(float(left), float(top + 16), float(right), float(top + 16), kWhite);
    }
}

void panel_line(int line, int top, int left, int right, const char* label, const std::string& value)
{
    // Rows begin 32 pixels under the title and are 16 apart: with top 85, row 0 lies at 117 and
    // row 16 at 373.
    const int y = top + 32 + 16 * line;
    // Each half is optional: a null label or an empty value leaves its side untouched, which is
    // what allows labels and values to be drawn in separate passes.
    if (label) fe_draw_text(label, left, y, kGrey, 0, 0);
    if (!value.empty()) fe_draw_text(value.c_str(), right, y, kGrey, 1, 0);
}

// The race and caste abbreviations of the launch base of that name; "---" for a name no base has.
void base_abbreviations(const std::string& name, std::string& race, std::string& caste)
{
    race = caste = "---";
    if (!bases_loaded()) bases_load();
    for (int i = 0; i < launch_base_count(); ++i) {
        const LaunchBase* b = launch_base_at(i);
        // Case is ignored and the first match wins.
        if (b && strcasecmp(b->name.c_str(), name.c_str()) == 0) {
            race = b->race.substr(0, 3);
            caste = b->affiliation.substr(0, 3);
            return;
        }
    }
}

// The status is tested before any place, so a dock or region still in the record does not show for
// statuses 2 to 5. Otherwise the dock goes before the region, and with neither the row stays
// blank.
std::string launch_status(Gamer& g)
{
    if (g.status == 4) return "MIA";
    if (g.status == 2 || g.status == 3 || g.status == 5) return "- - - - -";
    const std::string dock = field_text(g.dock_location);
    if (!dock.empty()) {
        std::string race, caste;
        base_abbreviations(dock, race, caste);
        return "DOCKED AT " + dock + " [" + race + "/" + caste + "]";
    }
    const std::string where = field_text(g.location_text);
    if (!where.empty()) return "IN " + where + " REGION";
    return "";
}

std::string number(long long n)
{
    return std::to_string(n);
}

} // namespace

bool has_service_caste(const Gamer& g)
{
    return g.caste == 0 || g.caste == 1 || g.caste == 2;
}

void personnel_panel(Gamer& g, int kind, int, int top, int left, int right)
{
    const bool commander = g.career == 0;
    if (kind == 16) {
        panel_head("MEDALS AWARDED", top, left, right);
        const char* const* names = commander ? commander_medals : other_medals;
        int line = 0;
        for (int place = 0; place < 8; ++place) {
            // Skipped awards take no row, so the list closes up while place still indexes the
            // counts: for other careers place 1 is row 0 and place 3 is row 1.
            if (!names[place]) continue;
            panel_line(line++, top, left, right, names[place], number(g.award_counts[place]));
        }
        return;
    }
    if (kind != 14) return;
    panel_head("STATISTICS", top, left, right);
    const char* const* labels = commander ? commander_labels : other_labels;
    const int label_count = commander ? int(std::size(commander_labels)) : int(std::size(other_labels));
    for (int i = 0; i < label_count; ++i) panel_line(i, top, left, right, labels[i], "");

    int line = 0;
    // Counts a row on every call, even for an empty text, so a blank value still keeps the ones
    // after it beside their labels.
    auto value = [&](const std::string& text) { panel_line(line++, top, left, right, nullptr, text); };
    value(field_text(g.name) + "/" + number(g.commander_age()));
    // A std::string must not be built from a null pointer, hence the test before each name.
    value(std::string(g.race_title() ? g.race_title() : "") + "/" + (g.caste_name() ? g.caste_name() : ""));
    value(g.career_name() ? g.career_name() : "");
    value(ranked(g) && g.rank_name() ? g.rank_name() : "N/A");
    value(g.status_name() ? g.status_name() : "");
    const std::string asset = field_text(g.asset_class);
    const bool no_asset = strcasecmp(asset.c_str(), "none") == 0;
    value(no_asset ? "" : asset);
    value(no_asset ? "" : field_text(g.asset_name));
    // Seven values are out, so line is 7, the base row. Stepping over it puts the text on row 8,
    // ASSIGNMENT; the labels below it stay without values.
    if (g.assignment == GAME_MODE_INSTANT_ACTION) {
        ++line; // no base in instant action
        if (g.instant_action_kind == 0) value("INSTANT ACTION");
        return;
    }
    const std::string zone = field_text(g.primary_launch_zone);
    // A launch zone, when set, takes the place of the launch base.
    value(zone.empty() ? field_text(g.primary_launch_base) : zone);
    value(g.game_mode_name() ? g.game_mode_name() : "");
    value((g.caste == 2 || g.caste == 0) && g.race == 1 ? number(g.demerits) : "N/A");
    if (commander) {
        char money[32];
        std::snprintf(money, sizeof money, "%" PRIu64, std::uint64_t(g.finances));
        value(money);
        value(ranked(g) ? number(g.salary) : "N/A");
        value(number(g.total_cargo_value()));
    }
    value(number(g.experience));
    value(launch_status(g));
    // The commission date is a constant, not a field of the record; only the current date below
    // follows the commander's clock.
    value(minutes_to_date_time_text(game_date_minutes(4, 4, 3030, 21, 0)));
    value(minutes_to_date_time_text(g.clock));
}

void crew_statistics_panel(Gamer& g)
{
    // With a service caste the medals occupy the upper right, so this panel starts at 275 instead
    // of 85.
    const int left = 344, right = 610, top = has_service_caste(g) ? 275 : 85;
    panel_head("CREW STATISTICS", top, left, right);
    // Index 0 is the command row; indexes 1 to 7 pair with items 454 to 460, which supply the
    // labels, so this order must follow the item table.
    int counts[8] = {g.count_active_officers(), g.count_pilots(),   g.count_system_engineers(),
                     g.count_flight_engineers(), g.count_medics(),  g.count_marines(),
                     g.count_guests(),           g.count_prisoners()};
    panel_line(0, top, left, right, "COMMAND PERSONNEL", number(counts[0]));
    items_load();
    int total = counts[0];
    for (int k = 0; k < 7; ++k) {
        // Item names are 20 characters, blank-padded: trimmed within them.
        const ItemDefinition* item = item_at(454 + k);
        std::string name = item ? item->item_name.substr(0, 20) : std::string();
        while (!name.empty() && name.back() == ' ') name.pop_back();
        name += "S";
        panel_line(1 + k, top, left, right, name.c_str(), number(counts[1 + k]));
        total += counts[1 + k];
    }
    panel_line(8, top, left, right, "TOTAL ON BOARD", number(total));
}
