// commander-script's commands on the ship in game time: minute steps, hits, decontamination, duties.
#include "tools/crew/commander_ship.h"
#include "tools/crew/commander_helpers.h"

#include "crew/gamer.h"
#include "crew/launch_control.h"
#include "crew/report_queue.h"

#include <cstdio>
#include <string>

// Drives the commander's ship through game time and prints what each command changed.
// commander_ship_command picks a branch by the first word and the word count, reads the numbers,
// calls into the global gamer and prints the state left behind, so each command carries on from
// where the last one left it. The time commands go through step_with_reports, which prints only
// what its own step queued; the other commands hand their call to with_reports.
const char commander_ship_usage[] =
    "  minutes N               5 x N minute steps (N game minutes from phase 0); prints each crew report\n"
    "                          queued as \"R minute speaker code\", an answer other than 0, and per minute\n"
    "                          the contaminated decks, the condition level and the two leak counters\n"
    "  phase-step              one minute step: the phase it ran, its answer and the clock\n"
    "  hit SYSTEM AMOUNT       a hit on capital system SYSTEM (0..64); the reports queued, the system and\n"
    "                          the condition level\n"
    "  clear-deck D            decontaminate deck D (0..3); the reports queued and the decks\n"
    "  duties                  one round of the officers' duties; the reports queued\n";

namespace {

// Each deck brings its own leading blank, so callers print "decks%s" without one: decks 1 and 3
// give " 1 3".
std::string contaminated_decks()
{
    std::string decks;
    for (int deck = 0; deck < 4; ++deck)
        if (gamer->deck_contaminated(deck)) decks += " " + std::to_string(deck);
    return decks.empty() ? " none" : decks;
}

void print_minute()
{
    std::printf("minute %d decks%s condition %d core-leak %d cargo-leak %d\n", gamer->clock,
                contaminated_decks().c_str(), gamer->condition, gamer->core_leak_minutes, gamer->cargo_leak_minutes);
}

// One minute step; the reports it queued, as "R minute speaker code" (they stay queued).
int step_with_reports()
{
    // The count before the step is the index of the first new report, provided the step only
    // appends: with 3 queued before, printing starts at nth(3) and ends when nth gives null.
    const int first = gamer->crew_reports->count();
    const int answer = gamer->minute_step();
    for (int i = first; const CrewReport* r = gamer->crew_reports->nth(i); ++i)
        std::printf("R %d %d %d\n", gamer->clock, r->speaker, r->code);
    if (answer != 0) std::printf("answer %d at %d\n", answer, gamer->clock);
    return answer;
}

} // namespace

bool commander_ship_command(const std::vector<std::string>& w, std::string& error, bool& handled)
{
    handled = true;
    const std::string& c = w[0];
    int a = 0, b = 0;
    if (c == "minutes" && w.size() == 2) {
        if (!command_number(w[1], "N", 0, 1000000, a, error)) return false;
        // An answer other than 0 is printed but does not stop the run. Each printed minute stands
        // for five steps, whatever phase the first of them starts in.
        for (int minute = 0; minute < a; ++minute) {
            for (int phase = 0; phase < 5; ++phase) step_with_reports();
            print_minute();
        }
        return true;
    }
    if (c == "phase-step" && w.size() == 1) {
        // Read before the step, which may move it on, so that the line names the phase that ran.
        const int phase = minute_step_phase;
        const int answer = step_with_reports();
        std::printf("phase-step %d answer %d clock %d\n", phase, answer, gamer->clock);
        return true;
    }
    if (c == "hit" && w.size() == 3) {
        if (!command_number(w[1], "SYSTEM", 0, CAPITAL_SYSTEM_COUNT - 1, a, error) ||
            !command_number(w[2], "AMOUNT", 0, 100, b, error))
            return false;
        with_reports([&] { gamer->damage_ship_system(a, b); });
        const ShipSystem& s = gamer->systems[a];
        std::printf("hit %d %d condition %d state %d level %d\n", a, b, s.condition, s.state, gamer->condition);
        return true;
    }
    if (c == "clear-deck" && w.size() == 2) {
        if (!command_number(w[1], "D", 0, 3, a, error)) return false;
        with_reports([&] { gamer->clear_deck_corridor(a); });
        std::printf("clear-deck %d decks%s condition %d\n", a, contaminated_decks().c_str(), gamer->condition);
        return true;
    }
    if (c == "duties" && w.size() == 1) {
        with_reports([&] { gamer->officers_at_work(); });
        std::printf("duties\n");
        return true;
    }
    // A known word with the wrong number of words ends here too. Only handled tells this apart
    // from success, as the return value is true in both cases.
    handled = false;
    return true;
}
