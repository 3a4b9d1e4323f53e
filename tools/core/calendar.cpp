// calendar: the date and time text of a game minute.
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"

#include "core/game_calendar.h"

#include <cstdio>

int tool_calendar(const ToolArgs& args)
{
    std::int64_t minute;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvax-tool calendar MINUTE\n");
        return 2;
    }
    if (!tool_parse_int64(args[0], "MINUTE", INT32_MIN, INT32_MAX, minute)) return 2;
    std::printf("%s\n", minutes_to_date_time_text(static_cast<int>(minute)));
    return 0;
}
