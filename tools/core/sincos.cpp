// sincos: cosine and sine (2.30 fixed point) of a binary angle.
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"

#include "core/angles.h"

#include <cstdio>

// Prints the cosine first, then the sine. The sine table must be filled before the lookup, and
// ANGLE takes the whole unsigned 32-bit range, so the cast keeps each accepted value.
int tool_sincos(const ToolArgs& args)
{
    std::int64_t angle;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvax-tool sincos ANGLE\n");
        return 2;
    }
    if (!tool_parse_int64(args[0], "ANGLE", 0, UINT32_MAX, angle)) return 2;
    fill_sine_table();
    std::int32_t cosine, sine;
    sin_cos_binary_angle(cosine, sine, static_cast<std::uint32_t>(angle));
    std::printf("%d %d\n", cosine, sine);
    return 0;
}
