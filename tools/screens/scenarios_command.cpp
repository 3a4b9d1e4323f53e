// orvax-tool scenarios: the Miscon's scan of the scenario description files for a commander.
#include "core/resource_set.h"
#include "crew/gamer.h"
#include "crew/record_image.h"
#include "data/resource_access.h"
#include "screens/miscon.h"
#include "tools/common/tool_commands.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const usage =
    "usage: orvax-tool scenarios [--career N] [--assignment A] [--instant 0|1] [--scenario FILE]\n"
    "  (run in a game directory) forms the Miscon's pattern for a commander of that career, game mode\n"
    "  and instant-action flag, scans the main resource set and prints pattern P, entry N \"FILE\"\n"
    "  \"TITLE\" per entry, and selected N first N (FILE: the commander's scenario_file).\n";

// Accepts a whole decimal number from low to high, both included; "3x" and an empty word are
// refused. A number too large for long is clamped by strtol and fails the range test. `out` is
// changed only on success.
bool number(const std::string& text, int low, int high, int& out)
{
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || n < low || n > high) return false;
    out = int(n);
    return true;
}

} // namespace

int tool_scenarios(const ToolArgs& args)
{
    int career = 0, assignment = 0, instant = 0;
    std::string scenario;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        bool ok = has_value;
        if (a == "--career" && has_value)
            ok = number(args[++i], 0, 9, career);
        else if (a == "--assignment" && has_value)
            ok = number(args[++i], 0, 2, assignment);
        else if (a == "--instant" && has_value)
            ok = number(args[++i], 0, 1, instant);
        else if (a == "--scenario" && has_value)
            scenario = args[++i];
        else
            ok = false;
        // Ends here for an unknown option, a missing value, a refused number and --help. Only
        // --help prints to stdout and answers 0; `a` still names the option, though the index may
        // have moved on to its value.
        if (!ok) {
            std::fputs(usage, a == "--help" ? stdout : stderr);
            return a == "--help" ? 0 : 2;
        }
    }
    if (!resource_setup_read() || !main_resource_open()) {
        std::fprintf(stderr, "orvax-tool scenarios: cannot open the main resource set (run in a game directory)\n");
        return 1;
    }
    // The scan takes no commander as argument, so the global points to a local record meanwhile.
    // It must be put back before returning, when that record ceases to exist.
    Gamer* saved = gamer;
    Gamer record(Gamer::Staging{});
    record.career = std::int16_t(career);
    record.assignment = std::int16_t(assignment);
    record.instant_action_kind = instant;
    set_text(record.scenario_file, scenario.c_str());
    gamer = &record;
    std::printf("pattern %s\n", scenario_pattern(record).c_str());
    // The list and both positions are shared with the Miscon screen and are reset before the scan,
    // so that what is printed comes from this scan alone.
    scenario_list.clear();
    scenario_selected = 0;
    scenario_first_shown = 0;
    scenario_scan();
    for (std::size_t n = 0; n < scenario_list.size(); ++n)
        std::printf("entry %zu \"%s\" \"%s\"\n", n, scenario_list[n].file_name.c_str(), scenario_list[n].title.c_str());
    std::printf("selected %d first %d\n", scenario_selected, scenario_first_shown);
    // The entries are dropped after printing, so that none made for the temporary commander stay
    // in the shared list.
    scenario_list.clear();
    gamer = saved;
    return 0;
}
