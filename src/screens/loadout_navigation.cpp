#include "screens/loadout_navigation.h"

#include "crew/gamer.h"
#include "data/asset_classes.h"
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

int ship_bay_capacity(int bay)
{
    const AssetClass* ship = gamer ? gamer->ship_asset() : nullptr;
    if (!ship) return 0;
    if (bay == 0 || bay == 1) {
        const int bays = asset_cargo_bay1(ship);
        return bay < bays ? asset_cargo_capacity(ship) / bays : 0;
    }
    if (bay == 2 || bay == 3) {
        const int bays = asset_weapon_bay1(ship);
        return bay - 2 < bays ? asset_weapon_bay2(ship) / bays : 0;
    }
    return 0;
}
