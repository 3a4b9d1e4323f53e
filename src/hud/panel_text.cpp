/*
 * Builds the HUD panels' strings by value; a null name yields an empty text or the bare number.
 */
#include "hud/panel_text.h"

#include <cstdio>
#include <cstring>

std::string region_display_name(const char* name)
{
    if (!name) return std::string();
    std::string text(name);
    if (!text.empty() && (text.back() == 'z' || text.back() == 'Z')) text.pop_back();
    return text;
}

std::string format_named_value(const char* name, double value)
{
    if (value < 0) value = 0;
    char number[64];
    // The format follows the undivided value: 9999 prints 10.00, 10000 prints 10.0.
    std::snprintf(number, sizeof number, value < 10000 ? "%.2f" : "%.1f", value / 1000.0);
    return std::string(name ? name : "") + number;
}
