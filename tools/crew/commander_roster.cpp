// commander-script's commands on the roster's texts, pay, rank and age, and repairs.
#include "tools/crew/commander_roster.h"
#include "tools/crew/commander_helpers.h"

#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "data/system_defs.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

const char commander_roster_usage[] =
    "  roster-texts            per roster index: slot name, duty text, medical text and list colour\n"
    "  pay-step                one pay step; the pay counter and the finances\n"
    "  age                     the commander's age by the clock\n"
    "  rank                    rank and salary again from the experience; the rank title and salary\n"
    "  take-parts N KIND [market]  system N (0..736) takes the parts of a repair of KIND (1 parts, 2 the\n"
    "                          unit, 3 an upgrade) from the stores or the base market; prints the system\n"
    "  assign-crew JOB N       N systems engineers on job JOB (a system 0..736 or a deck 738..741)\n"
    "  repair-minutes N        the game minute the repair of system N will be done (0: nobody on it)\n";

namespace {

// Prints the state a repair command left behind. The engineer counts and the due minute come from
// gamer by index, the rest from the system itself, so n must be 0..736.
void print_repair(int n)
{
    const ShipSystem& s = *gamer->ship_system(n);
    std::printf("repair %d state %d condition %d target %d minutes %d kind %d engineers %d spare %d due %d parts", n,
                s.state, s.condition, s.target_condition, s.minutes_left(), s.repair_kind, gamer->count_engineers_at(n),
                gamer->count_spare_engineers_at(n), gamer->repair_minutes(n));
    const SystemDefinition* def = system_definition_at(s.definition);
    // At least one part is printed, even when the system has no definition or its definition uses
    // no components: 0 components still print damaged_parts[0], and 4 print entries 0 to 3.
    const int parts = std::max(def ? def->components_used() : 0, 1);
    for (int j = 0; j < parts; ++j) std::printf(" %d", s.damaged_parts[j]);
    std::printf("\n");
}

// True means stop: the error is then already filled in and the caller returns false. Roster index
// 0 stands for the whole crew here, so one null check decides for everyone.
bool no_crew(std::string& error)
{
    if (gamer->crew_member(0)) return false;
    error = "no crew yet (new-game first)";
    return true;
}

} // namespace

bool commander_roster_command(const std::vector<std::string>& w, std::string& error, bool& handled)
{
    handled = true;
    const std::string& c = w[0];
    // Shared by the commands below as their first and second number; each command that uses them
    // parses them first.
    int a = 0, b = 0;
    if (c == "roster-texts" && w.size() == 1) {
        if (no_crew(error)) return false;
        for (int index = 0; index < ROSTER_SIZE; ++index) {
            const std::string slot = gamer->crew_slot_name(index);
            const std::string duty = gamer->crew_duty_text(index);
            const CrewMember* p = gamer->crew_member(index);
            std::printf("roster-text %d \"%s\" duty \"%s\" medical \"%s\" colour 0x%08x\n", index, slot.c_str(),
                        duty.c_str(), p->medical_state_text(), gamer->crew_list_colour(index));
        }
        return true;
    }
    if (c == "pay-step" && w.size() == 1) {
        gamer->pay_step();
        std::printf("pay-step counter %d finances %" PRId64 "\n", gamer->pay_counter, gamer->finances);
        return true;
    }
    if (c == "age" && w.size() == 1) {
        std::printf("age %d\n", gamer->commander_age());
        return true;
    }
    if (c == "rank" && w.size() == 1) {
        // Recomputes before printing, so the command changes the record: a rank or salary set by
        // hand earlier in the script may be replaced here.
        gamer->update_rank_and_salary();
        std::printf("rank %d \"%s\" salary %d\n", gamer->rank, gamer->rank_name(), gamer->salary);
        return true;
    }
    if (c == "take-parts" && (w.size() == 3 || (w.size() == 4 && w[3] == "market"))) {
        if (!command_number(w[1], "N", 0, 736, a, error) || !command_number(w[2], "KIND", 0, 3, b, error))
            return false;
        // The kind has to be stored first, because take_repair_parts is told only the system and
        // the source. For take-parts 12 2 market, repair_kind becomes 2 and the four words make
        // the market argument true; with three words it is false.
        gamer->ship_system(a)->repair_kind = static_cast<std::int16_t>(b);
        with_reports([&] { gamer->take_repair_parts(a, w.size() == 4); });
        print_repair(a);
        return true;
    }
    if (c == "assign-crew" && w.size() == 3) {
        if (!command_number(w[1], "JOB", 0, 741, a, error) || !command_number(w[2], "N", 0, 30, b, error)) return false;
        // The range check spans systems and decks in one go, 0..741, which lets 737 through
        // although it is neither; it is turned away here.
        if (a == 737) {
            error = "bad JOB 737 (a system 0..736 or a deck 738..741)";
            return false;
        }
        if (no_crew(error)) return false;
        gamer->assign_repair_crew(a, b);
        // Decks have no ShipSystem to print, so they get a line with the engineer count alone. Job
        // 12 prints a repair line, job 739 a deck-job line.
        if (a <= 736)
            print_repair(a);
        else
            std::printf("deck-job %d engineers %d\n", a, gamer->count_engineers_at(a));
        return true;
    }
    if (c == "repair-minutes" && w.size() == 2) {
        if (!command_number(w[1], "N", 0, 736, a, error)) return false;
        std::printf("repair-minutes %d %d\n", a, gamer->repair_minutes(a));
        return true;
    }
    // Reached when no command matched. The caller must look at handled first and ignore the return
    // value in that case.
    handled = false;
    return true;
}
