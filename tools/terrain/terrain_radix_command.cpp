// terrain radix K...: the keys sorted twice by one radix sorter, the ranks and the sorts the
// already-sorted test answered.
#include "tools/common/tool_commands.h"

#include "terrain/radix_sorter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Parses the words after the first as floats, sorts them twice with one sorter, then prints the
// second sort's ranks and the sorter's hit count. The second sort gets unchanged keys, so it
// exercises the reuse of the first result.
int terrain_radix(const ToolArgs& args)
{
    std::vector<float> keys;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const char* text = args[i].c_str();
        char* end = nullptr;
        const float key = std::strtof(text, &end);
        // The whole word must be a number: 1.5x leaves end at the x and is refused, and so is a
        // word with no digits. NaN is refused because it has no place in an order; infinities
        // pass.
        if (end == text || *end || std::isnan(key)) {
            std::fprintf(stderr, "terrain radix: %s is not a number\n", text);
            return 2;
        }
        keys.push_back(key);
    }
    if (keys.empty()) {
        std::fprintf(stderr, "usage: orvax-tool terrain radix KEY...\n");
        return 2;
    }
    RadixSorter sorter;
    const std::uint32_t n = static_cast<std::uint32_t>(keys.size());
    sorter.SortFloats(keys.data(), n);
    const std::uint32_t* ranks = sorter.SortFloats(keys.data(), n).Ranks();
    if (!ranks) {
        std::fprintf(stderr, "terrain radix: no memory for %u ranks\n", n);
        return 1;
    }
    std::string line = "ranks";
    for (std::uint32_t i = 0; i < n; ++i) line += " " + std::to_string(ranks[i]);
    std::printf("%s\nhits %d\n", line.c_str(), sorter.hit_count);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
