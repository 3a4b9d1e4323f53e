// commander-script's commands on the commander's personal gear.
#include "tools/crew/commander_gear.h"
#include "tools/crew/commander_helpers.h"

#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "data/gear_defs.h"
#include "screens/personal_gear.h"

#include <cstdio>

const char commander_gear_usage[] =
    "  equip-commander CAREER FLAG  equip the commander for career 0..9 from its gear profile (with FLAG\n"
    "                          also the fuel stocks and the kinds the class excludes); the gear career found\n"
    "  gear-list CAREER        the PLAYER GEAR choices of career 0..9 (-1: the form's career)\n"
    "  kit N                   person N's non-zero personal counts as item:count, in item order\n";

namespace {

// FPGear.INI, read from the game directory the first time a command needs it.
void load_gear()
{
    // An empty table means not loaded yet. Later commands reuse the loaded definitions, and a load
    // that leaves the table empty is tried again by the next command.
    if (gear_count() == 0) fpgear_load();
}

// Takes its data from the globals gear_career and player_gear_list, so it must run after the call
// that sets them up for this career. A null gear_career prints "none" and skips the list.
void print_gear_career(const char* command, int career)
{
    std::printf("%s %d", command, career);
    if (!gear_career) {
        std::printf(" none\n");
        return;
    }
    std::printf(" \"%s\"", gear_career->career.c_str());
    for (const std::string& text : player_gear_list) std::printf(" \"%s\"", text.c_str());
    std::printf("\n");
}

} // namespace

// Same contract as the other command groups: handled tells whether the command belongs here, the
// return value whether it ran.
bool commander_gear_command(const std::vector<std::string>& w, std::string& error, bool& handled)
{
    handled = true;
    const std::string& c = w[0];
    if (c == "equip-commander" && w.size() == 3) {
        int career = 0, flag = 0;
        // The range is wider than the careers in the usage text, so that numbers without a gear
        // career can be tried as well; 0 to 9 is not enforced.
        if (!command_number(w[1], "CAREER", -32768, 32767, career, error) ||
            !command_number(w[2], "FLAG", 0, 1, flag, error))
            return false;
        // The definitions must be in memory before equipping, which takes its profile from them.
        load_gear();
        equip_commander(career, flag);
        print_gear_career("equip-commander", career);
        return true;
    }
    if (c == "gear-list" && w.size() == 2) {
        int career = 0;
        if (!command_number(w[1], "CAREER", -32768, 32767, career, error)) return false;
        load_gear();
        build_gear_list(career);
        print_gear_career("gear-list", career);
        return true;
    }
    if (c == "kit" && w.size() == 2) {
        int index = 0;
        if (!command_number(w[1], "N", 0, 32767, index, error)) return false;
        // The number is checked only for its range, so an index past the last person arrives here
        // as null and becomes an error.
        const CrewMember* person = gamer->crew_member(index);
        if (!person) {
            error = "no person " + w[1];
            return false;
        }
        std::printf("kit %d", index);
        // The position in the kit array is the item number, so a count of 2 at index 7 prints as
        // 7:2.
        for (int item = 0; item < CREW_KIT_KINDS; ++item)
            if (person->kit[item] != 0) std::printf(" %d:%d", item, person->kit[item]);
        std::printf("\n");
        return true;
    }
    handled = false;
    return false;
}
