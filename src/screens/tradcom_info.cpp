// The Tradcom's item detail panel, its information tab (the planet, its star system and the station)
// and the inspection for illegal goods on entry.
#include "screens/tradcom.h"

#include "core/game_random.h"
#include "crew/base_markets.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"
#include "data/nav_chart.h"
#include "core/input_queues.h"
#include "screens/current_location.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/record_accessors.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Builds label and value pairs as plain data first and draws them in a second step, so the detail
// panel and the information tab share one drawing routine. The pairs come from the item
// definitions, the gamer's prices and the region and sector the ship is in. The seizure is split
// the same way: one function changes the gamer record and returns a count, another shows a box
// when that count is not 0. The storage kind and craft index shared with the market page decide
// whose cargo is searched, so they must be set before the inspection runs.
constexpr std::uint32_t grey = 0xffaaaaaau;
// The range 416..434 is the whole of trade category 5 in trade_category_first; the two must be
// changed together.
constexpr int illegal_first = 416;
constexpr int illegal_last = 434;
constexpr int race_terran = 1;
constexpr int inspection_free_draw = 20;
const char violation_text[] = "VIOLATION : ILLEGAL ITEMS DETECTED IN CARGO BAY";

std::string format_int(const char* format, int value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The text follows the item's bay code. Code 5 is shared by several things, so there the item
// number decides: 168 and 225 have their own names and the rest read as the fuel tank.
const char* storage_text(int item)
{
    switch (item_cargo_bay(item)) {
    case 0: return "Cargo Bay 1";
    case 1: return "Cargo Bay 2";
    case 2: return "Weapon Bay 1";
    case 3: return "Weapon Bay 2";
    case 4: return "Crew's Quarters";
    case 5: return item == 168 ? "Interceptor Bays" : item == 225 ? "Shuttle Launch Bay" : "Fuel Tank";
    default: return "";
    }
}

const char* type_word(char letter)
{
    switch (letter) {
    case 'B': return "Biological";
    case 'G': return "Gas";
    case 'M': return "Mineral";
    case 'W': return "Water";
    default: return "Unknown";
    }
}
const char* weather_word(char letter)
{
    switch (letter) {
    case 'C': return "Calm";
    case 'M': return "Moderate";
    case 'V': return "Violent";
    default: return "Unknown";
    }
}
const char* temperature_word(char letter)
{
    switch (letter) {
    case 'C': return "Cold";
    case 'H': return "Hot";
    case 'T': return "Temperate";
    default: return "Unknown";
    }
}

std::string dock_name()
{
    // strnlen bounds the read to the array, so a name that fills dock_location without a
    // terminator does not run past its end.
    return gamer ? std::string(gamer->dock_location, strnlen(gamer->dock_location, sizeof gamer->dock_location))
                 : std::string();
}

// The location of the current region named `name` (stations first, then bases), with whether it came
// from the station list.
const NavLocation* region_location_named(const std::string& name, bool ignore_case, bool& station)
{
    const NavRegion* region = current_nav_region;
    if (!region) return nullptr;
    // Null entries in a region's lists are passed over instead of compared.
    auto same = [&](const NavLocation* l) {
        return l && (ignore_case ? strcasecmp(l->name.c_str(), name.c_str()) == 0 : l->name == name);
    };
    // A station wins over a base of the same name, because this list is searched to its end first.
    for (int i = 0; i < region_location_count_a(region); ++i)
        if (const NavLocation* l = region_location_a(region, i); same(l)) {
            station = true;
            return l;
        }
    for (int i = 0; i < region_location_count_b(region); ++i)
        if (const NavLocation* l = region_location_b(region, i); same(l)) {
            station = false;
            return l;
        }
    // Without a match `station` keeps the caller's value, which is why both callers set it before
    // the call.
    return nullptr;
}

// Clears the illegal goods from a craft's cargo: one count per kind held.
int clear_illegal(std::int16_t (&cargo)[ITEM_KIND_COUNT])
{
    // Counts kinds, not units: five units of item 416 and one of item 420 give 2.
    int counts = 0;
    for (int item = illegal_first; item <= illegal_last; ++item)
        if (cargo[item] != 0) {
            cargo[item] = 0;
            ++counts;
        }
    return counts;
}

// A craft in one of these six states keeps its cargo when the ship's stores are inspected. The
// shuttle branch of illegal_cargo_seize does not ask this.
bool craft_inspectable(int state)
{
    return state != 3 && state != 9 && state != 10 && state != 14 && state != 15 && state != 16;
}

void draw_rows(const std::vector<TradeInfoRow>& rows, int column, int top, int step, int label_x, int value_x)
{
    // y advances just for rows of the wanted column, so each column is packed from the top however
    // the two are mixed in the list.
    int y = top;
    for (const TradeInfoRow& row : rows) {
        if (row.column != column) continue;
        text_left_yx(y, label_x, row.label.c_str());
        text_right_yx(y, value_x, row.value.c_str());
        y += step;
    }
}

} // namespace

// Returns an empty list for an unknown item or without a gamer, which leaves the panel blank. Rows
// without a text in the definition are dropped, so the ones below move up.
std::vector<TradeInfoRow> trade_detail_rows(int item)
{
    std::vector<TradeInfoRow> rows;
    const ItemDefinition* d = item_at(item);
    if (!d || !gamer) return rows;
    const bool people = d->cargo_bay == 4;
    rows.push_back({people ? "Position:" : "Item:", d->item_name});
    char text[64];
    // The station's buying price comes first and its selling price second. A price of 999 with a
    // sell factor of 0.925 reads "924/999".
    std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(trade_sell_credit(item)), gamer->market_price(item));
    rows.push_back({people ? "Base Fee:" : "Base Buys/Sells:", text});
    rows.push_back({people ? "Location:" : "Storage Loc:", storage_text(item)});
    if (!people) rows.push_back({"Displacement:", format_int("%d", d->component_disp)});
    if (!d->item_type.empty()) rows.push_back({"Technology:", d->item_type});
    if (!d->sys_component.empty()) rows.push_back({"System:", d->sys_component});
    return rows;
}

void trade_item_details(int item)
{
    // The row buttons call this while the cursor merely rests on them, so an unchanged item
    // returns at once. A caller that needs a redraw of the same item sets trade_detail_item to -1
    // first, as after_trade does.
    if (item == trade_detail_item) return;
    trade_detail_item = item;
    screen_restore_rect(350, 340, 101, 291);
    // The old text is erased by now, so a negative item amounts to clearing the panel.
    if (item < 0) return;
    frontend_font_select(&trade_fonts[0]);
    text_colour(grey);
    draw_rows(trade_detail_rows(item), 0, 350, 14, 340, 580);
}

std::vector<TradeInfoRow> tradcom_info_rows()
{
    std::vector<TradeInfoRow> rows;
    const NavRegion* region = current_nav_region;
    const NavSector* sector = current_nav_sector;
    // The planet rows need the region and the system rows the sector; if either is missing the tab
    // stays empty.
    if (!region || !sector) return rows;
    auto percent = [](int v) {
        char text[16];
        std::snprintf(text, sizeof text, "%d%c", v, '%');
        return std::string(text);
    };
    rows.push_back({"Planet:", region->name});
    rows.push_back({"Type:", type_word(region_type_letter(region))});
    rows.push_back({"Weather:", weather_word(region_weather_letter(region))});
    rows.push_back({"Temperature:", temperature_word(region_temperature_letter(region))});
    rows.push_back({"Satellites:", format_int("%d", region_satellites(region))});
    rows.push_back({"Lifeforms:", percent(region_lifeforms(region))});
    rows.push_back({"Minerals:", percent(region_minerals(region))});
    rows.push_back({"System:", sector->name});
    rows.push_back({"Species:", star_system_species(sector)});
    rows.push_back({"Alliance:", star_system_alliance(sector)});
    rows.push_back({"Location:", star_system_location(sector)});
    rows.push_back({"Planets:", format_int("%d", star_system_planets(sector))});
    rows.push_back({"Starstations:", format_int("%d", star_system_stations(sector))});
    rows.push_back({"Starbases:", format_int("%d", star_system_bases(sector))});

    bool station = false;
    // Case is ignored here, while illegal_cargo_seize looks the same dock name up with an exact
    // comparison.
    const NavLocation* where = region_location_named(dock_name(), true, station);
    // With no matching dock the left column is still returned and the right one stays empty.
    if (!where) return rows;
    rows.push_back({station ? "S/Station:" : "S/Base:", where->name, 1});
    rows.push_back({"Tech Level:", format_int("%d", where->price_level), 1});
    rows.push_back({"Class Level:", location_class_level(where), 1});
    const LocationStock* market = trade_market();
    // 100 is the neutral price level: a market at 112 shows 12%, one at 95 shows -5%, and no
    // market shows 0%.
    const double level = market ? static_cast<double>(market->price_level) : 100.0;
    rows.push_back({"Infl. Level:", format_int("%d%%", static_cast<int>(std::trunc(level - 100.0))), 1});
    const char* security = where->base_security_level == 0 ? "Legal" : where->base_security_level == 1 ? "Illegal" : "";
    rows.push_back({"Sec. Level:", security, 1});
    return rows;
}

void tradcom_info_page()
{
    const std::vector<TradeInfoRow> rows = tradcom_info_rows();
    frontend_font_select(&trade_fonts[1]);
    text_colour(grey);
    // The left column holds at most 14 rows, so with a step of 20 the last one starts at y 350.
    draw_rows(rows, 0, 90, 20, 30, 310);
    draw_rows(rows, 1, 90, 20, 340, 610);
}

int illegal_cargo_seize()
{
    // Just a gamer of another race than 1 whose caste is 0 or 2 is inspected; for the rest nothing
    // is touched.
    if (!gamer || gamer->race == race_terran || (gamer->caste != 0 && gamer->caste != 2)) return 0;
    bool station = false;
    const NavLocation* where = region_location_named(dock_name(), false, station);
    // Security level 0, the one the information tab shows as "Legal", is the level at which goods
    // are seized. A dock name that is not found means no inspection.
    if (!where || where->base_security_level != 0) return 0;

    int counts = 0;
    if (trade_storage == 0) {
        // Drawn once before the loop, so one result covers the transfer list for all kinds. A
        // remainder of 20 or less spares that list; the stock is taken either way.
        const bool transfers = game_rand() % 100 > inspection_free_draw;
        for (int item = illegal_first; item <= illegal_last; ++item) {
            if (gamer->stock[item] != 0) {
                gamer->add_items(item, -gamer->stock[item]);
                // A kind found in both the stock and the transfer list counts twice.
                ++counts;
            }
            if (transfers && gamer->transfer_list[item] != 0) {
                gamer->transfer_list[item] = 0;
                ++counts;
            }
        }
        AssetClass* ship = gamer->ship_asset();
        // The ship class's craft count is capped at the number of records, so the loop cannot
        // index past the array.
        const int shuttles = std::min(asset_sc_count(ship), CRAFT_RECORD_COUNT);
        for (int k = 0; k < shuttles; ++k)
            if (craft_inspectable(gamer->shuttles[k].state)) counts += clear_illegal(gamer->shuttles[k].cargo);
        const int others = std::min(asset_oc_count(ship), CRAFT_RECORD_COUNT);
        for (int k = 0; k < others; ++k)
            if (craft_inspectable(gamer->other_craft[k].state)) counts += clear_illegal(gamer->other_craft[k].cargo);
    } else if (trade_storage == 2) {
        const int k = trade_storage_craft;
        if (k >= 0 && k < CRAFT_RECORD_COUNT) {
            ShuttleRecord& shuttle = gamer->shuttles[k];
            counts += clear_illegal(shuttle.cargo);
            // A shuttle is searched together with the other craft it carries. A carried_oc at or
            // above CRAFT_RECORD_COUNT names no record and is skipped.
            if (shuttle.carried_oc < CRAFT_RECORD_COUNT) counts += clear_illegal(gamer->other_craft[shuttle.carried_oc].cargo);
        }
    }
    if (counts > 0) {
        // One demerit and one log entry for the inspection, however many entries were confiscated.
        gamer->add_demerits(1);
        gamer->write_captains_log("", violation_text);
    }
    return counts;
}

void illegal_cargo_inspection()
{
    if (illegal_cargo_seize() == 0) return;
    ScreenImage box, button, beneath;
    image_load("iibox.bmp", box);
    image_load("srb01.bmp", button);
    // Centres the box on x 320, y 220: a box 300 wide and 200 high goes to x 170, y 120.
    const int y = 220 - box.height / 2, x = 320 - box.width / 2;
    // The screen under the box must be saved before the box is drawn, since this copy is what
    // removes the box afterwards.
    image_grab_screen(beneath, y, x, box.height, box.width);
    image_blit(box, y, x, false);
    // Clears layer 1 so that the box's button is the one zone there while the loop waits.
    zones_clear(1, true);
    zone_add_image_button(button, y + 150, x + 180, 1, 1, nullptr);
    // The button's zone value is 1, so a click ends the loop. The window's close request is tested
    // too, or closing the window would leave the program waiting here.
    while (screen_loop(0) != 1 && !window_close_requested()) {
    }
    image_blit(beneath, y, x, false);
    image_free(beneath);
    image_free(box);
    image_free(button);
    // Removes the button's zone; tradcom_screen adds its tabs to layer 1 after this returns.
    zones_clear(1, true);
}
