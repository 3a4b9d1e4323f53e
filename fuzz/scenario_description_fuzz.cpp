// Fuzz target: a scenario description file as the scenario computer reads it: its title, its instant-
// action split, its description lines cut at their tabs and its title wrapped into lines.
#include "screens/miscon.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {
int width_of(const char* text)
{
    return int(std::string_view(text).size()) * 7;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ScenarioDescription d = scenario_description_parse(bytes);
    if (d.title.size() >= 256) __builtin_trap();
    std::string name, bracketed;
    scenario_title_split(scenario_title(bytes), name, bracketed);
    if (name.size() > 80) __builtin_trap();
    for (const std::string& line : d.lines) {
        int x = -1;
        for (const DescriptionPiece& piece : description_line_pieces(line, 40, width_of)) {
            if (piece.x <= x) __builtin_trap();
            x = piece.x;
        }
    }
    std::string joined;
    for (const std::string& line : scenario_title_wrap(d.title, width_of)) {
        if (line.empty()) __builtin_trap();
        joined += line;
    }
    if (joined != d.title) __builtin_trap();
    return 0;
}
