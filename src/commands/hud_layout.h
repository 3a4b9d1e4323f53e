#pragma once
#include <cstdint>

// A hot spot of the HUD: a button, gauge label, list slot, page button or panel in 640 x 480 design units.
struct HudHotSpot {
    int type = 0;  // HOT_SPOT_* below
    int code = 0;  // action code
    int x0 = 0, y0 = 0;
    int x1 = 0;    // right edge
    int height = 0;
    std::uint32_t conditions = 0; // HUD group bits 1, 2, 4 and the bits of what must hold for it to exist
    const char* tooltip = nullptr;
};

enum HotSpotType {
    HOT_SPOT_BUTTON = 0,
    HOT_SPOT_FIXED_SIZE = 1, // width and height in screen pixels
    HOT_SPOT_END = 3,
    HOT_SPOT_WEAPON_SLOT = 4,
    HOT_SPOT_MINE_SLOT = 5,
    HOT_SPOT_FIGHTER_SLOT = 6,
    HOT_SPOT_SHUTTLE_SLOT = 7,
    HOT_SPOT_VEHICLE_SLOT = 8,
    HOT_SPOT_PROBE_SLOT = 9,
    HOT_SPOT_INFO_PANEL = 10,
    HOT_SPOT_RADAR_PANEL = 11,
    HOT_SPOT_DISPLAY_PANEL = 12,
    HOT_SPOT_PAGE_FIRST = 14, // 14..29 panel page buttons
    HOT_SPOT_PAGE_LAST = 29,
};

// Group bits of the conditions word: the HUD column a hot spot belongs to.
constexpr std::uint32_t HOT_SPOT_RIGHT_COLUMN = 0x1;
constexpr std::uint32_t HOT_SPOT_LEFT_COLUMN = 0x2;
constexpr std::uint32_t HOT_SPOT_CENTRE_ROW = 0x4;

enum HudLayoutKind {
    HUD_LAYOUT_COMMAND = 0,
    HUD_LAYOUT_FIGHTER,
    HUD_LAYOUT_SHUTTLE,
    HUD_LAYOUT_VEHICLE,
    HUD_LAYOUT_ON_FOOT,
    HUD_LAYOUT_FLEET_VIEW,
    HUD_LAYOUT_COUNT
};

// One of the six layout tables, each ended by a HOT_SPOT_END record.
HudHotSpot* hud_layout(int kind);
// The rows of a table before its end record.
int hud_layout_rows(const HudHotSpot* table);
// The layout of the player's craft (the capital ship, a fighter, a shuttle or another craft); null on
// foot or without a player.
HudHotSpot* hud_layout_for_craft();
// The same table under the name the HUD's gauge column uses.
inline HudHotSpot* hud_layout_table()
{
    return hud_layout_for_craft();
}
// The hot spot of that code in the player's craft layout, null when it has none (or there is no table).
HudHotSpot* hud_hot_spot_by_code(int code);
