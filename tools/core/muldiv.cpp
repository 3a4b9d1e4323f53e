// muldiv: the saturating multiply-divide of three 32-bit integers.
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"

#include "core/integer_math.h"

#include <cstdio>

int tool_muldiv(const ToolArgs& args)
{
    std::int64_t v[3];
    static const char* const names[3] = {"A", "B", "C"};
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: orvax-tool muldiv A B C\n");
        return 2;
    }
    // Each operand is limited to the signed 32-bit range here, so the narrowing casts below keep
    // its value. The first bad operand ends the command with status 2, before anything is
    // computed.
    for (int i = 0; i < 3; ++i)
        if (!tool_parse_int64(args[i], names[i], INT32_MIN, INT32_MAX, v[i])) return 2;
    std::printf("%d\n", muldiv_saturating(static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]),
                                          static_cast<std::int32_t>(v[2])));
    return 0;
}
