// The gauge column of the cockpit HUD: a labelled box per element, its bar, or for one frame its reading.
#include "hud/bar_gauges.h"
#include "hud/hud_gauges.h"

#include "commands/hud_layout.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "crew/craft_readiness.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "crew/ship_system.h"
#include "core/start_switches.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "hud/g2d.h"
#include "hud/hud_drawer.h"
#include "hud/screen_batchers.h"
#include "hud/personnel_screen.h"
#include "onfoot/person_combat.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cstdio>

// From hud/panel_text.h, whose other name clashes with a placeholder of pending/hud_services.h.
std::string region_display_name(const char* name);

// The gauge column takes six of these flags through take_request as it builds each element. The
// command flag is tested and cleared directly by draw_button_column. A flag whose element is not
// drawn stays set until a frame in which it is.
std::uint8_t reading_request_nreactor = 0;
std::uint8_t reading_request_shield = 0;
std::uint8_t reading_request_hdrive = 0;
std::uint8_t reading_request_guns = 0;
std::uint8_t reading_request_turrets = 0;
std::uint8_t reading_request_cloak = 0;
std::uint8_t reading_request_command = 0;

namespace {

constexpr std::uint32_t kGrey = 0xFF606060u; // (96, 96, 96)
// In design units. draw_gauge_column centres the reading with a literal 60, half of this, so the
// two must change together.
constexpr int kReadingWidth = 120;

// Takes a request: true when it was set, and it is cleared.
bool take_request(int code)
{
    // Codes without a reading have no flag, so the null test comes first and counts as no request.
    std::uint8_t* flag = reading_request(code);
    if (!flag || !*flag) return false;
    *flag = 0;
    return true;
}

// A box filled with palette 20 at alpha 100, outlined, and filled again.
void framed_box(int x0, int y0, int x1, int y1, bool grey, int colour)
{
    const std::uint32_t fill = Colour::FromPalette(20, 100);
    fill_rect(x0, x1, y0, y1, fill);
    // Grey replaces the HUD colour for elements that malfunction and buttons that are disabled.
    const std::uint32_t line = grey ? kGrey : Colour::FromPalette(colour);
    // The top edge starts one pixel left of the box; the other three run corner to corner and
    // close the outline at the top left.
    draw_line_rgb(x0 - 1, y0, x1, y0, line, false);
    draw_line_rgb(x1, y0, x1, y1, line, false);
    draw_line_rgb(x1, y1, x0, y1, line, false);
    draw_line_rgb(x0, y1, x0, y0, line, false);
    // The fill is translucent, so the second pass covers more of the scene than one would, and it
    // tints the inner side of the outline too.
    fill_rect(x0, x1, y0, y1, fill);
}

// The count of an item in the commander record, 0 without a record, so the readings can print it
// unchecked.
int stock(int item)
{
    return gamer ? gamer->item_count(item) : 0;
}

// What one element shows: its label, the malfunction mark, a bar, a reading.
struct Element {
    // Left null for an element the craft does not show: draw_gauge_column then skips the whole
    // entry.
    const char* label = nullptr;
    // Greys the box and label and suppresses the bar, but not a requested reading.
    bool malfunction = false;
    bool bar = false;
    int percent = 0;
    int style = 1;
    // The reading box takes the place of the bar for this frame. It can be set with an empty
    // reading, as the turrets do, whose text is drawn separately.
    bool text_mode = false;
    std::string reading;
    int reading_colour = 10;
};

// Capital-ship systems the column reads: the hull and the three turret arrays.
constexpr int kHullSystem = 63;
// The order matters: draw_turret_readings pairs entry k with ship system status 10 + k.
constexpr int kTurretSystems[3] = {27, 61, 62};

// The condition of one of the capital ship's systems in the commander record, 0 without one.
int capital_system_condition(int system)
{
    // Two things can be absent here, the commander record and the system in it; both give 0.
    const ShipSystem* record = gamer ? gamer->ship_system(system) : nullptr;
    return record ? system_condition(record) : 0;
}

// The mean readiness of the turrets: the sum held at 0 or more over the count; 100 without turrets.
int turrets_percent(const DynamicObject* craft)
{
    // Negative readiness counts in the sum before the hold at 0, so it pulls the others down: 90,
    // 60 and -30 sum to 120 and give 40. The early return for no turrets also keeps the division
    // from a zero count.
    const int count = craft->definition ? craft->definition->turret_count : 0;
    if (count <= 0) return 100;
    long long sum = 0;
    for (int i = 0; i < count; ++i) sum += turret_readiness(i);
    return gauge_percent(std::max(0LL, sum) / count);
}

// Builds the state of one element from its code. It has a side effect: a pending reading request
// is consumed here, so it must run once per element and frame, and the result must be drawn. Codes
// it does not know, and hull or cloak on other craft than the capital ship, come back with a null
// label. The player must not be null.
Element gauge_element(int code, ShipRecord* player, const HudHotSpot& entry)
{
    (void)entry;
    Element e;
    char text[96];
    const bool armed = player->weapons_armed != 0;
    switch (code) {
    case 39:
        e.label = "NREACTOR";
        e.bar = true;
        e.percent = gauge_percent(gamer ? gamer->reactor_output : 0);
        if (take_request(39)) {
            e.text_mode = true;
            if (player->reactor_running) {
                // The bar is held within 0..100 but the reading prints the raw output. Output 85
                // with 1200 in stock reads "PWR:085% RLVL: 1200".
                std::snprintf(text, sizeof text, "PWR:%03d%% RLVL:%5d", gamer ? gamer->reactor_output : 0, stock(71));
                e.reading_colour = 10;
            } else {
                std::snprintf(text, sizeof text, "PWR:OFF  RLVL:%5d", stock(71));
                e.reading_colour = 79;
            }
            e.reading = text;
        }
        break;
    case 40:
        e.label = "SREACTOR";
        e.bar = true;
        e.percent = gauge_percent(player->solar_intake);
        break;
    case 41: {
        e.label = "SHIELD";
        e.malfunction = player->shield_max == 0;
        const long long max = player->shield_max;
        // The test of max avoids a division by zero when there is no shield, and 100LL keeps the
        // product in 64 bits. A shield of 450 out of 600 gives 75.
        e.percent = max > 0 ? gauge_percent(std::min<long long>(100, 100LL * player->shield / max)) : 0;
        e.bar = true;
        if (take_request(41)) {
            e.text_mode = true;
            // This is the shield setting as a share of the maximum, not the present charge shown
            // by the bar: a setting of 300 out of 600 reads 050%.
            const int power = max > 0 ? static_cast<int>(100LL * player->shield_setting / max) : 0;
            if (player->is_capital_ship) std::snprintf(text, sizeof text, "PWR:%03d%% PLVL:%5d", power, stock(67));
            else std::snprintf(text, sizeof text, "PWR:%03d%%", power);
            e.reading = text;
            // Colour 10 needs both a setting other than 0 and a charge above 25 per cent; at
            // exactly 25 it is already 79.
            e.reading_colour = player->shield_setting != 0 && e.percent > 25 ? 10 : 79;
        }
        break;
    }
    case 42:
        e.label = "ARMOR";
        e.malfunction = player->armor_max == 0;
        e.bar = true;
        e.style = 0;
        e.percent = player->armor_max > 0 ? gauge_percent(100LL * player->armor / player->armor_max) : 0;
        break;
    case 43:
        // Returning before the label is set is what hides the element on other craft.
        if (!player->is_capital_ship) return e;
        e.label = "HULL";
        e.bar = true;
        e.style = 0;
        e.percent = gauge_percent(capital_system_condition(kHullSystem));
        break;
    case 103: {
        // This return also comes before take_request, so on other craft a cloak request is left
        // pending.
        if (!player->is_capital_ship) return e;
        e.label = "CLOAK";
        const AssetClass* craft_class = player_asset_record();
        e.malfunction = !craft_class || !craft_class->HasSystem(20);
        e.bar = true;
        e.style = 0;
        // The bar is full at 400000 ms of exposure; 100000 ms gives 25.
        e.percent = gauge_percent(player->cloak_exposure_ms / 4000);
        if (take_request(103)) {
            e.text_mode = true;
            // Each stocked item is worth 24 or 6 seconds on top of the reserve. Ten items at 6
            // seconds and a reserve of 5000 ms make 65000 ms, shown as 0:01:05.
            const long long t = stock(58) * (can_arm_random_weapon(player) ? 24000LL : 6000LL) + player->cloak_reserve;
            // States 0 and 3 count as steady, which keeps the colons of the timer from blinking.
            const bool steady = player->cloak_state == 0 || player->cloak_state == 3;
            e.reading = cloak_timer_text(t, stock(58), steady, hud_pulse == 0, &e.reading_colour, hud_blink != 0);
        }
        break;
    }
    case 44: {
        e.label = player->definition && player->definition->kind == 19 ? "ENGINE" : "HDRIVE";
        e.malfunction = player->on_foot || !(player->is_capital_ship || player->is_fighter || player->is_shuttle);
        e.bar = true;
        // While a charge is under way the bar falls as the elapsed time grows: 3000 of 12000 ms
        // gives 75. Otherwise it fills as the recharge time runs down to 0, and reads 100 when the
        // definition gives no recharge time.
        if (player->jump_charge_total_ms > 0) {
            e.percent = gauge_percent(100 - 100LL * player->jump_charge_elapsed_ms / player->jump_charge_total_ms);
        } else {
            const long long total = player->definition ? player->definition->jump_recharge_ms : 0;
            e.percent = total > 0 ? gauge_percent(100 - 100LL * player->jump_recharge_ms / total) : 100;
        }
        if (take_request(44)) {
            e.text_mode = true;
            e.reading = player->engines_running ? "ENGINE: ON" : "ENGINE: OFF";
            e.reading_colour = player->engines_running ? 10 : 79;
        }
        break;
    }
    case 45:
        e.label = "GUNS";
        e.malfunction = !guns_available(player);
        // With the guns unarmed or their power at 0 no bar is drawn, though the percentage is
        // still worked out.
        e.bar = armed && player->weapon_power != 0;
        // A charge of 30000 is a full bar, so 15000 gives 50.
        e.percent = gauge_percent(100LL * player->weapon_charge / 30000);
        if (take_request(45)) {
            e.text_mode = true;
            std::snprintf(text, sizeof text, "PWR:%d%%", 10 * player->weapon_power);
            e.reading = text;
            // Being unarmed takes precedence over zero power: 79 for unarmed, 71 for armed at
            // power 0, else 10.
            e.reading_colour = !armed ? 79 : player->weapon_power == 0 ? 71 : 10;
        }
        break;
    case 46:
        e.label = "TURRETS";
        e.malfunction = player->turrets == nullptr;
        e.bar = armed && player->pta_setting != 0 && player->turrets_enabled != 0;
        e.percent = turrets_percent(player);
        // No reading is composed here: draw_gauge_column hands code 46 to draw_turret_readings,
        // which needs several colours in one row.
        if (take_request(46)) e.text_mode = true;
        break;
    case 155:
        e.label = "MINES";
        e.malfunction = !launchers_alt_available(player);
        break;
    case 154:
        e.label = "MISSILES";
        e.malfunction = !launchers_available(player);
        break;
    // Just the label; draw_gauge_column adds the region name beside the box.
    case 157:
        e.label = "LOCATION";
        break;
    default:
        break;
    }
    // Applied after the switch so that it overrides the bar of every case that reaches it.
    if (e.malfunction) e.bar = false;
    return e;
}

// The turret readings: the power setting, then one reading per allowed turret system.
void draw_turret_readings(ShipRecord* player, const HudHotSpot& entry, int cy)
{
    // Colour 10 requires a power setting, enabled turrets and armed weapons together; otherwise
    // the row falls back to 79.
    int c = player->pta_setting != 0 && player->turrets_enabled != 0 ? 10 : 79;
    if (!player->weapons_armed) c = 79;
    const AssetClass* craft_class = player_asset_record();
    const int (&systems)[3] = kTurretSystems;
    bool any = false;
    // Without a craft class this stays false, so the return below also guarantees that craft_class
    // can be used in the loop further down.
    for (int s : systems) any = any || (craft_class && craft_class->HasSystem(s));
    if (!any) return;
    const int font = reading_font();
    char text[32];
    std::snprintf(text, sizeof text, "PWR:%d%%", 10 * player->pta_setting);
    int x = design_x(entry.x1 + 5);
    draw_text(text, x, cy, kTextVCentre, font, c, false);
    // Font 2 advances by fixed design widths; the other fonts advance by the measured width of the
    // text just drawn.
    x += font == 2 ? design_x(45) : text_width(font, text);
    for (int k = 0; k < 3; ++k) {
        if (!craft_class->HasSystem(systems[k])) continue;
        // A status of 5 gives the condition itself. With condition 100, status 4 gives 80 in the
        // row's own colour, and status 1 gives 20, which is below 25 and so drawn in 79.
        const int value = ship_system_status(10 + k) * capital_system_condition(systems[k]) / 5;
        std::snprintf(text, sizeof text, " %03d ", std::clamp(value, 0, 999));
        const int colour = value < 25 ? 79 : value < 75 ? 14 : c;
        draw_text(text, x, cy, kTextVCentre, font, colour, false);
        x += font == 2 ? design_x(16) : text_width(font, text);
    }
}

} // namespace

std::uint8_t* reading_request(int code)
{
    switch (code) {
    case 39: return &reading_request_nreactor;
    case 41: return &reading_request_shield;
    case 44: return &reading_request_hdrive;
    case 45: return &reading_request_guns;
    case 46: return &reading_request_turrets;
    case 103: return &reading_request_cloak;
    case 109: return &reading_request_command;
    // Codes such as 40 (SREACTOR) and 42 (ARMOR) end here; take_request reads null as no request.
    default: return nullptr;
    }
}

int reading_font()
{
    if (screen_width >= 1024) return 0;
    if (screen_width <= 800) return 2;
    return 1;
}

// Takes 64 bits so that a large product is clamped before it is narrowed to int.
int gauge_percent(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, 0, 100));
}

std::string cloak_timer_text(long long t_ms, int stock_count, bool cloak_steady, bool blink_off, int* colour,
                             bool flash)
{
    if (t_ms < 0) t_ms = 0;
    const long long t = t_ms / 1000;
    const int base = cloak_steady ? 15 : 10;
    if (colour) *colour = t_ms > 10000 || flash ? 79 : base;
    char text[96];
    // While the cloak is not steady, the colons give way to spaces whenever blink_off is set, so
    // the timer seems to tick. 3725000 ms reads 1:02:05 or 1 02 05.
    if (!cloak_steady && blink_off)
        std::snprintf(text, sizeof text, "TIMER %lld %02lld %02lld", t / 3600, (t / 60) % 60, t % 60);
    else
        std::snprintf(text, sizeof text, "TIMER %lld:%02lld:%02lld", t / 3600, (t / 60) % 60, t % 60);
    char level[32];
    std::snprintf(level, sizeof level, " ILVL:%5d", stock_count);
    return std::string(text) + level;
}

// Walks the layout table and, for each gauge entry, draws the bar or reading, the framed box and
// then the label on top. Nothing is drawn without a player or table, or when naval_oc_has_mount
// holds for the player.
void draw_gauge_column()
{
    ShipRecord* player = player_object;
    HudHotSpot* table = hud_layout_table();
    if (!player || !table || naval_oc_has_mount(player)) return;
    const int colour = hud_colour();
    const int font = reading_font();
    g2d_begin_flat();
    // The table has no count: the loop relies on its closing HOT_SPOT_END entry.
    for (HudHotSpot* entry = table; entry->type != HOT_SPOT_END; ++entry) {
        // Bit 1 of the conditions marks gauge entries; draw_button_column picks bit 0 from the
        // same table.
        if (!(entry->conditions & 2)) continue;
        const HudHotSpot& en = *entry;
        const Element e = gauge_element(en.code, player, en);
        if (!e.label) continue;
        const int cx = design_x((en.x0 + en.x1) / 2) - 1;
        const int cy = design_y((2 * en.y0 + en.height) / 2) + 1;
        const int bl = design_x(en.x1 + 3);
        // Bar and reading box both start 3 units right of the label box, so a frame shows one or
        // the other.
        if (e.bar && !e.text_mode)
            draw_bar_gauge(bl, design_y(en.y0 + en.height - 1), bl + design_x(32), design_y(en.y0 + 1), e.percent,
                           e.percent, e.style, 0, 1, nullptr, 1);
        framed_box(design_x(en.x0), design_y(en.y0), design_x(en.x1), design_y(en.y0 + en.height), e.malfunction,
                   colour);
        if (e.text_mode) {
            // A short line at half height bridges the 3-unit gap between the label box and the
            // reading box.
            const int row = design_y(en.y0 + en.height / 2);
            draw_line(design_x(en.x1), row, design_x(en.x1 + 3), row, colour, false);
            framed_box(design_x(en.x1 + 3), design_y(en.y0), design_x(en.x1 + 3 + kReadingWidth),
                       design_y(en.y0 + en.height), false, colour);
            if (en.code == 46) draw_turret_readings(player, en, cy);
            else if (!e.reading.empty())
                draw_text(e.reading.c_str(), design_x(en.x1 + 3 + 60), cy, kTextHCentre | kTextVCentre, font,
                          e.reading_colour, false);
        }
        draw_text(e.label, cx, cy, kTextHCentre | kTextVCentre, 2, e.malfunction ? 40 : colour, false);
        if (en.code == 157 && player->region) {
            const std::string name = region_display_name(player->region->name);
            draw_text(name.c_str(), design_x(en.x1 + 3), design_y(en.y0 + en.height / 2), kTextVCentre, font,
                      colour, false);
        }
    }
    // Closes the flat drawing begun above; the early returns all come before the begin, so the
    // pair stays matched.
    g2d_end_flat();
}

void draw_button_column()
{
    ShipRecord* player = player_object;
    HudHotSpot* table = hud_layout_table();
    if (!player || !table || naval_oc_has_mount(player)) return;
    // Craft outside the three classes get the buttons when their definition has flag 0x20; without
    // a definition they get none.
    if (!(player->is_capital_ship || player->is_fighter || player->is_shuttle)) {
        if (!player->definition || !(player->definition->flags & 0x20)) return;
    }
    const int colour = hud_colour();
    const int font = reading_font();
    const AssetClass* craft_class = player_asset_record();
    g2d_begin_flat();
    for (HudHotSpot* entry = table; entry->type != HOT_SPOT_END; ++entry) {
        if (!(entry->conditions & 1)) continue;
        const HudHotSpot& en = *entry;
        const char* label = nullptr;
        bool disabled = false;
        switch (en.code) {
        case 174:
            // With cheat mode off the label stays null and the entry is skipped below.
            if (cheat_mode) label = "CHEATS";
            break;
        case 35:
            label = "FIGHTERS";
            // A button with nothing behind it is still drawn, but greyed; a craft without a class
            // counts as having none.
            disabled = !craft_class || asset_fc_count(craft_class) == 0;
            break;
        case 36:
            label = "SHUTTLES";
            disabled = !craft_class || asset_sc_count(craft_class) == 0;
            break;
        case 105:
            label = "VEHICLES";
            disabled = !craft_class || asset_oc_count(craft_class) == 0;
            break;
        case 107: label = "DRONES"; break;
        case 106: label = "CREW"; break;
        case 108:
            label = "CARGO";
            disabled = player->fleet_slot == 16 || player->fleet_slot == 32 || player->fleet_slot == 48;
            break;
        case 51:
        case 109: label = "COMMAND"; break;
        default: break;
        }
        if (!label) continue;
        const int cy = design_y((2 * en.y0 + en.height) / 2) + 1;
        framed_box(design_x(en.x0), design_y(en.y0), design_x(en.x1), design_y(en.y0 + en.height), disabled, colour);
        if (en.code == 51 || en.code == 109) {
            // Codes 51 and 109 share this flag, so if a table held both, the first one reached
            // would take the request.
            if (reading_request_command) {
                reading_request_command = 0;
                const char* text = object_text(player, 0);
                if (!text) text = "";
                // The text's width in pixels is taken as a design width: the box is wider than its text
                // above 640 pixels across.
                const int w = text_width(font, text);
                const int row = design_y(en.y0 + en.height / 2);
                draw_line(design_x(en.x0 - 2), row, design_x(en.x0), row, colour, false);
                // The text box opens to the left of the button, ending 3 units short of it, unlike
                // the gauge readings, which open to the right.
                framed_box(design_x(en.x0 - 3 - w), design_y(en.y0), design_x(en.x0 - 3),
                           design_y(en.y0 + en.height), false, colour);
                draw_text(text, design_x(en.x0 - 3 - w / 2), cy, kTextHCentre | kTextVCentre, font, colour, false);
            }
        }
        draw_text(label, design_x((en.x0 + en.x1) / 2), cy, kTextHCentre | kTextVCentre, 2, disabled ? 40 : colour,
                  false);
    }
    g2d_end_flat();
}
