// Fuzz target: the start-up switches and the Resolution setting's text.
#include "game/process_start.h"
#include "core/start_switches.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each line is one argument of the command line.
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            args.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    reset_switches();
    parse_command_line(args);
    if (display_mode < 0 || display_mode > 2 || debug_level != 0) __builtin_trap();

    int width = 640, height = 480;
    parse_resolution(text.c_str(), width, height);
    if (width <= 0 || height <= 0) __builtin_trap();
    return 0;
}
