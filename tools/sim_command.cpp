// sim: the headless simulation harness over the game directory in the current folder.
#include "tools/sim_harness.h"
#include "tools/tool_commands.h"

#include <cstdio>
#include <fstream>
#include <sstream>

// Exit status is 0 for help or a finished run, 2 for a wrong argument count or a script that does
// not parse, and 1 when the script cannot be read, the game directory does not load or the run
// fails.
int tool_sim(const ToolArgs& args)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(sim_help_text(), stdout);
        return 0;
    }
    if (args.size() != 1) {
        std::fputs(sim_help_text(), stderr);
        return 2;
    }
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "orvax-tool sim: cannot read %s\n", args[0].c_str());
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    SimRun run;
    std::string error;
    if (!run.Parse(text.str(), error)) {
        std::fprintf(stderr, "orvax-tool sim: %s: %s\n", args[0].c_str(), error.c_str());
        return 2;
    }
    // Loaded only after the script has parsed, so a bad script is reported without it.
    if (!sim_load_game_directory()) return 1;
    if (!run.Run(stdout, error)) {
        std::fprintf(stderr, "orvax-tool sim: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    return 0;
}
