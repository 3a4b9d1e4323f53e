// sim: the headless simulation harness, over the game directory in the current folder or over the
// definitions and classes a script brings.
#include "tools/flight/sim_harness.h"
#include "tools/common/tool_commands.h"

#include "core/debug_log.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

bool count_arg(const std::string& text, int min, int& out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    auto [p, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && p == last && out >= min;
}

} // namespace

int tool_sim(const ToolArgs& args)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(sim_help_text(), stdout);
        return 0;
    }
    std::string file;
    int frames = -1, frame_ms = -1, repeat = 1;
    bool log = false;
    bool no_collide = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool has_value = i + 1 < args.size();
        if (args[i] == "--frames" && has_value && count_arg(args[i + 1], 0, frames)) {
            ++i;
        } else if (args[i] == "--frame-ms" && has_value && count_arg(args[i + 1], 1, frame_ms) && frame_ms <= 60000) {
            ++i;
        } else if (args[i] == "--repeat" && has_value && count_arg(args[i + 1], 1, repeat) && repeat <= 100) {
            ++i;
        } else if (args[i] == "--log") {
            log = true;
        } else if (args[i] == "--no-collide") {
            no_collide = true;
        } else if (file.empty() && !args[i].empty() && args[i][0] != '-') {
            file = args[i];
        } else {
            file.clear();
            break;
        }
    }
    if (file.empty()) {
        std::fputs(sim_help_text(), stderr);
        return 2;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "orvax-tool sim: cannot read %s\n", file.c_str());
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Each run is made afresh from the script, in the same process: a run that depends only on its script
    // prints the same trace every time.
    bool directory_loaded = false;
    for (int r = 1; r <= repeat; ++r) {
        SimRun run;
        std::string error;
        if (!run.Parse(text.str(), error)) {
            std::fprintf(stderr, "orvax-tool sim: %s: %s\n", file.c_str(), error.c_str());
            return 2;
        }
        run.forced_frames = frames;
        run.forced_frame_ms = frame_ms;
        run.no_collide = no_collide;
        if (run.HasInlineData()) {
            if (!run.LoadInlineData(error)) {
                std::fprintf(stderr, "orvax-tool sim: %s: %s\n", file.c_str(), error.c_str());
                return 1;
            }
        } else if (!directory_loaded) {
            if (!sim_load_game_directory()) return 1;
            directory_loaded = true;
        }
        if (repeat > 1) std::printf("run %d\n", r);
        // The debug log shares standard output with the trace, line for line in the order written.
        if (log) debug_log = stdout;
        const bool ok = run.Run(stdout, error);
        if (log) debug_log = nullptr;
        if (!ok) {
            std::fprintf(stderr, "orvax-tool sim: %s: %s\n", file.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
