// rand: the values of the game's random generator after a seed.
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"

#include "core/game_random.h"

#include <cstdio>

int tool_rand(const ToolArgs& args)
{
    std::int64_t seed, count;
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: orvax-tool rand SEED N\n");
        return 2;
    }
    // SEED covers the full unsigned 32-bit range, so the cast below loses nothing. N may be 0,
    // which seeds the generator and prints no lines. Seeding has to come before the first draw.
    if (!tool_parse_int64(args[0], "SEED", 0, UINT32_MAX, seed) || !tool_parse_int64(args[1], "N", 0, INT32_MAX, count))
        return 2;
    game_srand(static_cast<std::uint32_t>(seed));
    for (std::int64_t i = 0; i < count; ++i) std::printf("%d\n", game_rand());
    return 0;
}
