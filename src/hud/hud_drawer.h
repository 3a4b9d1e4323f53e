#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/frame_state.h"

struct Region;
struct ShipRecord;
struct Transform;

// The HUD of the cockpit views: the bottom panels with their tab buttons, the instruments of the HUD
// window, the gauge column and command buttons, the date line, the launcher grids, the status icons,
// the bay squares and the crew-message strip.

// HUD groups shown for the moment because the mouse is over their hot zone (bit 0 command buttons, 1
// gauge column, 2 HUD window instruments): the panel flags of the frame timers, whose timers 0..2 are
// the groups' pop-out times.
inline int& hud_groups_revealed = panel_flags;
inline int (&hud_group_timers_ms)[4] = panel_timers_ms;

// The HUD colour: the palette entry of the player's colour choice, 10 without a player object.
int hud_colour();
// Draws the HUD for the player object of this frame; nothing while the HUD is hidden.
void draw_hud(const Transform& camera, Region* region);

// The date line of the HUD as this frame shows it for the player (on foot: cut after the date).
std::string hud_date_text(const ShipRecord& player);

// One status icon: its number (0..6) and colour.
struct StatusIcon {
    int icon;
    std::uint32_t colour;
};
// The status icons of this frame in drawing order.
std::vector<StatusIcon> collect_status_icons();
// The left edge, in design units, of the first of n status icons.
int status_icons_first_left(int n);
