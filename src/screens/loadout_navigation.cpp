#include "screens/loadout_navigation.h"

#include "screens/frontend_text.h"
#include "screens/screen_loop.h"

namespace {
constexpr int message_y = 413;
constexpr int message_centre_x = 172;
constexpr std::uint32_t message_colour = 0xffaaaaaau;
} // namespace

void trade_message(const char* text)
{
    if (!text) return;
    frontend_font_select(nullptr);
    text_colour(message_colour);
    tooltip_show(message_y, message_centre_x - text_width(text) / 2, text);
}
