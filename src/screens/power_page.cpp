/*
 * Shows a ship's power and mineral figures and lets the commander move power among its consumers
 * by clicking beside their gauges. power_page draws everything, adds two click zones per row,
 * plays an opening animation and hands control to screen_run; from then on the zone callbacks do
 * the work. A click carries its row in the zone's value to a rule function, which checks the
 * limits and changes the record, and only a true result redraws that row and the totals. The two
 * gauge pictures are shared state that must be loaded before a gauge is drawn.
 */
#include "screens/power_page.h"

#include "core/input_queues.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "platform/clock.h"
#include "screens/computer_helpers.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/logistix_screen.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::uint32_t label_grey = 0xffaaaaaau;
constexpr std::uint32_t on_green = 0xff00aa00u;
constexpr std::uint32_t off_red = 0xffaa0000u;

ScreenImage gauge_frame; // "slider01.bmp"
ScreenImage gauge_fill;  // "slider02.bmp"

// The clamp keeps the row loops within the record's 19 allotments, even for a class that lists
// more consumers.
int page_rows(Gamer& g)
{
    return std::clamp(asset_consumer_count(g.ship_asset()), 0, POWER_PAGE_ROWS);
}

// The same limit that power_increase enforces, so a full gauge is also the point where further
// clicks are refused.
int consumer_maximum(Gamer& g, int n)
{
    return g.power_entry_at(n).second_figure;
}

void redraw_row(int n)
{
    if (!gamer) return;
    const int allotment = gamer->consumer_power(n);
    draw_consumer_row(n, allotment);
    draw_power_gauge(n, power_gauge_percent(allotment, consumer_maximum(*gamer, n)));
    // One consumer's change also moves the usage and spare figures, so the totals are drawn again
    // with the row.
    draw_power_levels(true);
}

} // namespace

PowerLevelRow power_level_row(Gamer& g, int row)
{
    switch (row) {
    case 0: return {"NUCLEAR REACTOR POWER", nullptr, g.reactor_output, 100};
    case 1: return {"NUCLEAR REACTOR OUTPUT", nullptr, g.reactor_power(), 100};
    case 2: return {"SOLAR REACTOR POWER", nullptr, g.solar_output, 100};
    case 3: return {"SOLAR REACTOR OUTPUT", nullptr, g.reserve_output(), 100};
    case 4: return {"CURRENT POWER OUTPUT", nullptr, g.total_power_output(), 100};
    case 5: return {"MAXIMUM POWER REQUIRED", nullptr, g.total_power_maximum(), 0};
    case 6: return {"MINIMUM POWER REQUIRED", nullptr, g.total_power_required(), 0};
    case 7: return {"CURRENT POWER USAGE", nullptr, g.power_in_use(), 0};
    // Row 8, and also any row number outside the cases above.
    default: return {"AVAILABLE POWER UNITS", nullptr, g.spare_power(), 100};
    }
}

// The full values differ, so equal stocks are coloured by different ratios: 50 units are a
// twentieth of the scale for radine but half of it for plutonium.
PowerLevelRow mineral_level_row(Gamer& g, int row)
{
    switch (row) {
    case 0: return {"RADINE", "(REACTOR)", g.item_count(71), 1000};
    case 1: return {"PLUTONIUM", "(SHIELD)", g.item_count(67), 100};
    default: return {"IRIDIUM", "(CLOAK)", g.item_count(58), 100};
    }
}

// Refuses at the consumer's maximum or when too little power is spare. With a minimum of 5 and
// nothing allotted, 4 spare units are not enough; once it has 5, a single spare unit allows the
// next step.
bool power_increase(Gamer& g, int n)
{
    if (n < 0 || n >= POWER_PAGE_ROWS) return false;
    const AssetPowerEntry& entry = g.power_entry_at(n);
    const int allotment = g.consumer_power(n);
    if (allotment >= entry.second_figure) return false;
    // A consumer runs at its minimum or not at all.
    const int need = allotment < entry.needed_power ? entry.needed_power : 1;
    if (g.spare_power() < need) return false;
    g.allocate_power(n, +1);
    return true;
}

bool power_decrease(Gamer& g, int n)
{
    // The range test comes first so that consumer_power is not asked for a row outside the record.
    // Giving power back needs no check of the spare units.
    if (n < 0 || n >= POWER_PAGE_ROWS || g.consumer_power(n) <= 0) return false;
    g.allocate_power(n, -1);
    return true;
}

// Multiplies before dividing, since allotment / maximum alone would be 0 below the maximum; 7 of
// 20 gives 35.
int power_gauge_percent(int allotment, int maximum)
{
    return maximum > 0 ? allotment * 100 / maximum : 0;
}

// At step 100 this equals power_gauge_percent, so the animation ends on the true figure: for 7 of
// 20, step 50 gives 17 and step 100 gives 35.
int power_fill_percent(int step, int allotment, int maximum)
{
    return maximum > 0 ? step * allotment / maximum : 0;
}

void draw_power_levels(bool values_only)
{
    if (!gamer) return;
    if (!values_only) {
        text_colour(label_grey);
        text_centre_yx(60, 155, "POWER USAGE LEVELS");
    }
    for (int r = 0; r < POWER_LEVEL_ROWS; ++r) {
        const int y = 98 + 17 * r;
        const PowerLevelRow row = power_level_row(*gamer, r);
        if (!values_only || r == POWER_LEVEL_ROWS - 1) {
            text_colour(label_grey);
            text_left_yx(y, 30, row.label);
        }
        // Puts the background back under the old figure first; otherwise the new digits would be
        // drawn over the old ones.
        screen_restore_rect(y, 250, 16, 30);
        char value[16];
        std::snprintf(value, sizeof value, " %d", row.value);
        text_colour(ratio_colour(row.value, row.full));
        text_right_yx(y, 280, value);
    }
}

// Restores no background under its figures, so it relies on a freshly opened page.
void draw_mineral_levels()
{
    if (!gamer) return;
    text_colour(label_grey);
    text_centre_yx(302, 155, "MINERAL STORAGE LEVELS");
    for (int r = 0; r < MINERAL_ROWS; ++r) {
        const int y = 340 + 17 * r;
        const PowerLevelRow row = mineral_level_row(*gamer, r);
        text_colour(label_grey);
        text_left_yx(y, 30, row.label);
        text_left_yx(y, 100, row.use);
        char value[16];
        std::snprintf(value, sizeof value, "%d", row.value);
        text_colour(ratio_colour(row.value, row.full));
        text_right_yx(y, 280, value);
    }
}

void draw_consumer_row(int n, int allotment)
{
    if (!gamer) return;
    const int y = 74 + 17 * n;
    text_colour(label_grey);
    text_left_yx(y, 320, asset_consumer(gamer->ship_asset(), n).consumer.c_str());
    screen_restore_rect(y, 575, 16, 40);
    if (allotment != 0) {
        char value[16];
        std::snprintf(value, sizeof value, " %d", allotment);
        text_colour(on_green);
        text_right_yx(y, 612, value);
    } else {
        text_colour(off_red);
        text_right_yx(y, 612, "OFF");
    }
}

void draw_power_gauge(int n, int percent)
{
    draw_gauge(gauge_frame, gauge_fill, 73 + 17 * n, 505, percent);
}

std::int32_t power_increase_clicked(HotZone* zone)
{
    if (gamer && zone && power_increase(*gamer, zone->value)) redraw_row(zone->value);
    return 0;
}

std::int32_t power_decrease_clicked(HotZone* zone)
{
    if (gamer && zone && power_decrease(*gamer, zone->value)) redraw_row(zone->value);
    return 0;
}

int power_page()
{
    screen_open("lx-pow.bmp");
    logistix_draw_tabs();
    // Drops whatever the shared pictures still hold before they are loaded again.
    image_free(gauge_frame);
    image_free(gauge_fill);
    image_load("slider01.bmp", gauge_frame);
    image_load("slider02.bmp", gauge_fill);
    draw_power_levels(false);
    draw_mineral_levels();
    zones_clear(2, true);

    const int rows = gamer ? page_rows(*gamer) : 0;
    // Needs the loaded picture: the increase zones are placed by the frame's width.
    const int w = gauge_frame.width;
    for (int n = 0; n < rows; ++n) {
        draw_consumer_row(n, gamer->consumer_power(n));
        draw_power_gauge(n, 0);
        const int top = 70 + 17 * n, bottom = 84 + 17 * n;
        zone_add_rect(top, 495, bottom, 535, 2, n, power_decrease_clicked);
        zone_add_rect(top, 485 + w, bottom, 594 + w, 2, n, power_increase_clicked);
    }

    // Eleven frames, from 0 to 100 by tens. Without a commander rows is 0, so the test on rows
    // also keeps gamer from being dereferenced.
    for (int step = 0; step <= 100 && rows > 0; step += 10) {
        // The wait below lasts until this tick has passed, which holds the animation to one frame
        // per tick at most; a request to close the window ends the wait early.
        const int tick = ui_tick();
        for (int n = 0; n < rows; ++n) {
            draw_power_gauge(n, power_fill_percent(step, gamer->consumer_power(n), consumer_maximum(*gamer, n)));
            tooltip_expire();
        }
        while (ui_tick() == tick && !window_close_requested()) platform_sleep_ms(1);
        screen_flip();
    }

    const int result = screen_run();
    // The click callbacks draw with the gauge pictures, so their zones go before the pictures are
    // freed.
    zones_clear(2, true);
    image_free(gauge_frame);
    image_free(gauge_fill);
    return result;
}
