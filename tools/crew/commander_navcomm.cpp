// commander-script's commands on the Navitron and the Commlink, run on the record without drawing.
#include "tools/crew/commander_navcomm.h"
#include "tools/crew/commander_helpers.h"

#include "core/frame_state.h"
#include "core/game_config.h"
#include "crew/gamer.h"
#include "data/nav_chart.h"
#include "screens/commlink_screen.h"
#include "screens/navitron_screen.h"

#include <cstdio>

const char commander_navcomm_usage[] =
    "  nav-pick X Y            a click on the Navitron's map at picture point X Y with the view at 0, 0 (its\n"
    "                          status and pick rules; the chart loaded when it is not): destination \"NAV\"\n"
    "                          hsd \"HSD\"\n"
    "  nav-label NAME          the Navitron's label of a region name: label \"TEXT\"\n"
    "  commlink [CODE]         a Commlink visit with report code CODE (none: the log page), its bulletin and\n"
    "                          verdict without drawing, from flight: mode M status S violations V next ACTIVE\n"
    "                          result R profile P, then log \"ENTRY\" (the entry written) or log -\n"
    "  log-load                the Commlink's reading of the captain's log: size N records R\n";

namespace {

// Loads the chart on first need and leaves it loaded. A region count of 0 stands for no chart, so
// a second 0 after navchart_load is the failure that ends the command.
bool chart_ready(std::string& error)
{
    if (nav_region_count() == 0) navchart_load();
    if (nav_region_count() == 0) {
        error = "no navigation chart";
        return false;
    }
    return true;
}

bool NavPick(const std::vector<std::string>& w, std::string& error)
{
    int x = 0, y = 0;
    if (!command_number(w[1], "X", -10000, 10000, x, error) || !command_number(w[2], "Y", -10000, 10000, y, error))
        return false;
    if (!chart_ready(error)) return false;
    // The pick below adds the view's offset to the point, so the scroll has to be 0 first: X Y
    // then count from the view's own corner whatever an earlier command left here. The scroll
    // stays at 0 afterwards.
    nav_scroll_x = nav_scroll_y = 0.0f;
    if (navitron_status_now() != 3) navitron_pick(x + kNavViewLeft, y + kNavViewTop);
    // The precision bounds each read to the array's size, so a name that fills its array without a
    // closing NUL still prints correctly. With status 3 the pick was skipped and both names print
    // as they stood.
    std::printf("destination \"%.*s\" hsd \"%.*s\"\n", int(sizeof gamer->nav_point), gamer->nav_point,
                int(sizeof gamer->hsd_nav_point), gamer->hsd_nav_point);
    return true;
}

bool Commlink(const std::vector<std::string>& w)
{
    static bool settings = false;
    if (!settings) {
        game_config.SetSettings(game_settings, game_setting_count);
        settings = true;
    }
    const std::int16_t saved_active = active_screen, saved_return = return_screen;
    const int saved_result = session_result;
    // The visit works through these globals, so they get fixed values once the old ones are saved.
    // session_result starts at 0 so that a result from an earlier command cannot show up in this
    // one.
    active_screen = 17;
    return_screen = SCREEN_FLIGHT;
    session_result = 0;
    int mode = commlink_mode_of(w.size() == 2 ? w[1] : std::string());
    if (mode == COMMLINK_COURT_MARTIAL) mode = court_martial_verdict();
    commlink_mode = std::int16_t(mode);
    commlink_bulletin_effects(mode);
    // Runs after the bulletin's effects. The line below prints active_screen as next, so the old
    // screen can be put back only after that print.
    const int result = commlink_next_screen(mode, return_screen);
    std::printf("mode %d status %d violations %d next %d result %d profile %d\n", mode, gamer->status,
                gamer->demerits, active_screen, result, game_config.GetInt("PlayerProfile"));
    std::vector<std::string> records;
    long size = 0;
    // The mode tests come first, so for the log page and the delete prompt the log is not read.
    // The size test guards the index size - 2: five records print records[3], fewer than two print
    // log -.
    const bool written = mode != COMMLINK_LOG && mode != COMMLINK_DELETE_PROMPT &&
                         commlink_log_records(captains_log_path(), records, size) && records.size() >= 2;
    // The entry is the record before the blank one that ends every entry.
    if (written)
        std::printf("log \"%s\"\n", records[records.size() - 2].c_str());
    else
        std::printf("log -\n");
    active_screen = saved_active;
    return_screen = saved_return;
    session_result = saved_result;
    commlink_mode = COMMLINK_LOG;
    return true;
}

} // namespace

bool commander_navcomm_command(const std::vector<std::string>& w, std::string& error, bool& handled)
{
    // Set before the tests so that a matched command can return straight away; only the
    // fall-through at the end clears it. A wrong word count matches nothing and counts as
    // unhandled.
    handled = true;
    const std::string& c = w[0];
    if (c == "nav-pick" && w.size() == 3) return NavPick(w, error);
    if (c == "nav-label" && w.size() == 2) {
        if (!chart_ready(error)) return false;
        std::printf("label \"%s\"\n", nav_region_label(w[1].c_str()));
        return true;
    }
    if (c == "commlink" && w.size() <= 2) return Commlink(w);
    if (c == "log-load" && w.size() == 1) {
        std::vector<std::string> records;
        long size = 0;
        // The answer is not tested: size and records start at 0 and empty and are printed as the
        // call leaves them.
        commlink_log_records(captains_log_path(), records, size);
        std::printf("size %ld records %zu\n", size, records.size());
        return true;
    }
    handled = false;
    return false;
}
