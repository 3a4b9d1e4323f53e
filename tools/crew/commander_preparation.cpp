/*
 * Runs the crew's preparation for play and the boarding of newcomers on the live record, and
 * prints the outcome. commander_preparation_command matches the first word and the word count and
 * passes the arguments to PrepareCrew or TakeAboard. PrepareCrew fills the shared frontend_screens
 * table with functions that return at once, calls prepare_crew_for_play, and puts the table back
 * before it counts people and compares system conditions with those it noted beforehand. The swap
 * has to surround the call, or the preparation would open real screens.
 */
#include "tools/crew/commander_preparation.h"

#include "tools/crew/commander_helpers.h"

#include "core/frame_state.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "crew/ship_system.h"
#include "screens/frontend_dispatch.h"
#include "screens/screen_functions.h"

#include <cstdio>
#include <cstring>
#include <vector>

const char commander_preparation_usage[] =
    "  prepare-crew RETURN     the crew's preparation for play with RETURN as the return screen (the Logistix\n"
    "                          it opens is reported, not run): extra alive A off-duty O in-room-11 N (posts\n"
    "                          20..29), intruders aboard I, prisoners vacant V, logistix shown 0|1, then\n"
    "                          destroyed N for each system it brought to condition 0\n"
    "  take-aboard intruder|prisoner ROOM  a newcomer of that group put into room ROOM: aboard INDEX (255 none)\n";

namespace {

// The last valid system index, not a count: the loops run to it inclusive, 737 systems in all.
constexpr int kLastSystem = 736;
// A screen function takes no arguments, so the Logistix entry can report that it was opened only
// through a variable at file level. PrepareCrew clears it before each run.
bool logistix_shown = false;

int logistix_reported()
{
    logistix_shown = true;
    return 0;
}
int other_screen_reported()
{
    return 0;
}

bool PrepareCrew(const std::string& word, std::string& error)
{
    int screen = 0;
    if (!command_number(word, "RETURN", 0, 99, screen, error)) return false;
    std::vector<int> conditions;
    for (int n = 0; n <= kLastSystem; ++n) conditions.push_back(gamer->ship_system(n)->condition);

    // The screens the preparation may open answer at once; the dispatcher around them runs as it does,
    // nested in the play id's dispatch that holds the shell.
    ScreenFunction saved[kScreenIdCount];
    std::memcpy(saved, frontend_screens, sizeof saved);
    // Empty entries stay empty, so the dispatcher finds the same screens present and missing as
    // before.
    for (ScreenFunction& f : frontend_screens)
        if (f) f = other_screen_reported;
    // Has to follow the loop, which would otherwise overwrite this entry with
    // other_screen_reported.
    frontend_screens[18] = logistix_reported;
    logistix_shown = false;
    const std::int16_t saved_active = active_screen;
    const std::int32_t saved_shell = shell_use_count;
    shell_use_count = 1;
    return_screen = static_cast<std::int16_t>(screen);
    prepare_crew_for_play();
    shell_use_count = saved_shell;
    std::memcpy(frontend_screens, saved, sizeof saved);
    active_screen = saved_active;

    int alive = 0, off_duty = 0, in_quarters = 0;
    for (int post = 20; post < 30; ++post) {
        const CrewMember* p = gamer->system_engineers[post].get();
        if (!p) continue;
        if (p->is_aboard()) ++alive;
        if (p->location() == LOCATION_OFF_DUTY) ++off_duty;
        if (ship_location_id(p->location_record()) == 11) ++in_quarters;
    }
    int intruders = 0, vacant = 0;
    for (int i = 197; i <= 236; ++i)
        if (const CrewMember* p = gamer->crew_member(i); p && p->is_aboard()) ++intruders;
    for (int i = 157; i <= 196; ++i)
        if (const CrewMember* p = gamer->crew_member(i); p && (p->state & CREW_VACANT)) ++vacant;
    std::printf("extra alive %d off-duty %d in-room-11 %d\n", alive, off_duty, in_quarters);
    std::printf("intruders aboard %d\n", intruders);
    std::printf("prisoners vacant %d\n", vacant);
    std::printf("logistix shown %d\n", logistix_shown ? 1 : 0);
    // Compares with the conditions noted before the run: a system that went from 40 to 0 is
    // listed, one that was already at 0 is not.
    for (int n = 0; n <= kLastSystem; ++n)
        if (conditions[std::size_t(n)] != 0 && gamer->ship_system(n)->condition == 0) std::printf("destroyed %d\n", n);
    return true;
}

bool TakeAboard(const std::string& group, const std::string& word, std::string& error)
{
    int room = 0;
    if (group != "intruder" && group != "prisoner") {
        error = "take-aboard wants intruder or prisoner, got " + group;
        return false;
    }
    if (!command_number(word, "ROOM", 0, 1000, room, error)) return false;
    // The index is printed as returned, so a full group (255) is a result and does not end the
    // script.
    std::printf("aboard %d\n", group == "intruder" ? gamer->take_aboard_intruders(room) : gamer->take_aboard_prisoners(room));
    return true;
}

} // namespace

bool commander_preparation_command(const std::vector<std::string>& w, std::string& error, bool& handled)
{
    handled = true;
    if (w[0] == "prepare-crew" && w.size() == 2) return PrepareCrew(w[1], error);
    if (w[0] == "take-aboard" && w.size() == 3) return TakeAboard(w[1], w[2], error);
    handled = false;
    return false;
}
