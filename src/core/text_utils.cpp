/*
 * Trims text buffers in place and formats the local time into a static buffer.
 */
#include "core/text_utils.h"

#include <cstdio>
#include <ctime>

std::int16_t trim_right(char* buffer, int position)
{
    // With "ab" and two blanks, position 3 clears indices 3 and 2 and returns 1.
    while (position >= 0 && static_cast<unsigned char>(buffer[position]) <= 32) {
        buffer[position] = 0;
        --position;
    }
    return static_cast<std::int16_t>(position);
}

const char* time_string()
{
    static const char* const day_names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static char text[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The range checks protect the name tables from a bad index; failure yields an empty text.
    if (!localtime_r(&now, &local) || local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 || local.tm_mon > 11) {
        text[0] = 0;
        return text;
    }
    // Day 5 is padded to " 5", which keeps the columns aligned.
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", day_names[local.tm_wday], month_names[local.tm_mon],
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
    return text;
}
