// The HUD layout tables of the four craft kinds: the gauge column and the command buttons.
#include "commands/hud_layout.h"

#include "world/fleet_records.h"

namespace {

// Gauge rows: x 1..55, 12 high, flag 2. Button rows: x 584..639, 12 high, flag 1.
constexpr HudLayoutEntry gauge(int code, int y0, const char* tooltip)
{
    return HudLayoutEntry{0, code, 1, y0, 55, 12, 2, tooltip};
}
constexpr HudLayoutEntry button(int code, int y0, const char* tooltip)
{
    return HudLayoutEntry{0, code, 584, y0, 639, 12, 1, tooltip};
}
// The centre row under the view (group bit 4); the HUD moves these onto its status icons each frame.
constexpr HudLayoutEntry centre(int code, int x0, int x1, int conditions, const char* tooltip)
{
    return HudLayoutEntry{0, code, x0, 326, x1, 11, 4 | conditions, tooltip};
}
constexpr HudLayoutEntry disruptor(int conditions = 0)
{
    return centre(47, 348, 370, conditions, " Electromagnetic Disruptor ");
}
constexpr HudLayoutEntry tractor()
{
    return centre(48, 376, 399, 0, " Tractor Beam ");
}
constexpr HudLayoutEntry autopilot(int conditions = 0)
{
    return centre(50, 403, 426, conditions, " AutoPilot ");
}

HudLayoutEntry capital_table[] = {
    gauge(39, 112, " Nuclear Reactor Output Level "),
    gauge(40, 130, " Solar Reactor Output Level "),
    gauge(41, 148, " Shield Level "),
    gauge(42, 166, " Armor Level "),
    gauge(43, 184, " Hull Level "),
    gauge(103, 202, " Cloaking System Radiation Level "),
    gauge(44, 220, " HyperDrive System Recharge timer "),
    gauge(45, 238, " Main Gun Charge Level "),
    gauge(46, 256, " PTA Charge Level "),
    gauge(155, 274, " Mine Control "),
    gauge(154, 292, " Missile Control "),
    gauge(157, 310, " Hyperion Subspace Device "),
    HudLayoutEntry{0, 34, 1, 170, 30, 141, 2, nullptr},
    button(51, 310, " Craft Status/Control "),
    button(35, 292, " Fighter Control "),
    button(36, 274, " Shuttle Control "),
    button(174, 256, " Diagnostics Menu "),
    disruptor(0x1000),
    tractor(),
    autopilot(),
    HudLayoutEntry{},
};

HudLayoutEntry fighter_table[] = {
    gauge(41, 220, " Shield Level "),
    gauge(42, 238, " Armor Level "),
    gauge(44, 256, " HyperDrive System Recharge timer "),
    gauge(45, 274, " Main Gun Charge Level "),
    gauge(154, 292, " Missile Control "),
    gauge(157, 310, " Hyperion Subspace Device "),
    button(109, 310, " Craft Orders/Status "),
    button(174, 292, " Diagnostics Menu "),
    disruptor(),
    autopilot(),
    HudLayoutEntry{},
};

HudLayoutEntry shuttle_table[] = {
    gauge(41, 256, " Shield Level "),
    gauge(42, 274, " Armor Level "),
    gauge(44, 292, " HyperDrive System Recharge timer "),
    gauge(157, 310, " Hyperion Subspace Device "),
    button(109, 310, " Craft Orders/Status "),
    button(105, 292, " Other Craft Control "),
    button(107, 274, " Drone Control "),
    button(106, 256, " Crew Control "),
    button(108, 238, " Cargo Control "),
    button(174, 220, " Diagnostics Menu "),
    disruptor(),
    autopilot(),
    tractor(),
    HudLayoutEntry{},
};

HudLayoutEntry other_table[] = {
    gauge(41, 238, " Shield Level "),
    gauge(42, 256, " Armor Level "),
    gauge(45, 274, " Main Gun Charge Level "),
    gauge(154, 292, " Missile Control "),
    gauge(157, 310, " Hyperion Subspace Device "),
    button(109, 310, " Craft Orders/Status "),
    button(106, 292, " Crew Control "),
    button(108, 274, " Cargo Control "),
    button(174, 256, " Diagnostics Menu "),
    disruptor(),
    autopilot(0x2000000),
    HudLayoutEntry{},
};

} // namespace

HudLayoutEntry* hud_layout_table()
{
    const ShipRecord* player = player_object;
    if (!player || player->on_foot) return nullptr;
    if (player->is_capital_ship) return capital_table;
    if (player->is_fighter) return fighter_table;
    if (player->is_shuttle) return shuttle_table;
    return other_table;
}

HudLayoutEntry* hud_layout_for_craft(int element)
{
    HudLayoutEntry* entry = hud_layout_table();
    if (!entry || element == 0) return nullptr;
    for (; entry->element != 0; ++entry)
        if (entry->element == element) return entry;
    return nullptr;
}
