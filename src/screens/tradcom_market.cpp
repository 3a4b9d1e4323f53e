// The Tradcom's market page: the category list with the station's stock and prices, buying, selling and
// recruiting one unit a click, the storage rules of each situation and the bay gauges.
#include "screens/tradcom.h"

#include "core/frame_state.h"
#include "crew/base_markets.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"
#include "data/system_defs.h"
#include "gfx/gfx_device.h"
#include "screens/computer_helpers.h"
#include "screens/craft_selection.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/loadout_cargo.h"
#include "screens/loadout_navigation.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"
#include "screens/screen_popups.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

// Runs a visit to the market: the screen takes over the craft selection, loads its pictures, lets
// the inspection happen and then hands control to zone callbacks. The page's state is a category
// with a first and last item, and a row button's value added to the first item gives the item
// traded. A trade is checked completely before stock, finances and storage change, and the row,
// finances, gauges and details are then redrawn. The storage kind and craft index decide where
// goods are counted, measured and put, so the trade functions branch on the same pair. Pages
// rebuild their zones on each full or scrolled draw, while a trade redraws its row without
// touching them.
const std::int16_t trade_category_first[TRADE_CATEGORY_COUNT + 1] = {0, 42, 83, 95, 257, 416, 435, 445, 462};
std::int16_t trade_category = 0;
std::int16_t trade_first_item = 0;
std::int16_t trade_last_item = 0;
std::int32_t trade_detail_item = -1;
std::int32_t trade_storage = 0;
std::int32_t trade_storage_craft = -1;
std::int16_t repair_need[462] = {};

namespace {

constexpr int personnel_category = 7;
// The personnel page shows 455..458, a part of the table's last range 445..461, so code that sets
// or tests the page's first item treats this category separately.
constexpr int personnel_first = 455;
constexpr int personnel_last = 458;
constexpr int personnel_bay_code = 4;
constexpr int shuttle_seats = 20;
constexpr int other_craft_seats = 4;
// Room and duty numbers of craft are consecutive: shuttle 2 has room 77 and duty 844, other craft
// 2 has room 93 and duty 885.
constexpr int first_shuttle_room = 75;
constexpr int first_other_craft_room = 91;
constexpr int first_shuttle_duty = 842;
constexpr int first_other_craft_duty = 883;
constexpr int reserve_capacity = 1500;
// The occupant number the seat lookups give for an empty seat.
constexpr int nobody = 255;

constexpr std::uint32_t white = 0xffffffffu;
constexpr std::uint32_t grey = 0xffaaaaaau;
constexpr std::uint32_t dark_grey = 0xff5a5f64u;

// Castes: 0 EARTHCOM, 1 INSURGENT, 2 MILITARY, 6 POLICE.
bool service_caste(int caste)
{
    return caste == 0 || caste == 2 || caste == 6;
}

// The pictures and fonts of a visit.
ScreenImage row_buttons[3][2]; // buy, sell, recruit; greyed and active
ScreenImage gauge_frame, gauge_fill;
// The default font of the computer screens: the shell's.
void select_default_font()
{
    frontend_font_select(nullptr);
}

// Decided by the item's bay code, not by the category on show, so the trade functions need not
// know the page.
bool personnel(int item)
{
    return item_cargo_bay(item) == personnel_bay_code;
}

// The posts of a people kind, the number of them and how many are present now.
int role_posts(int item)
{
    // Any other item has 0 posts, which makes craft_people_room answer that there is no room.
    switch (item) {
    case 455:
    case 456:
    case 457: return 20;
    case 458:
    case 459:
    case 460: return 40;
    default: return 0;
    }
}
int role_present(int item)
{
    switch (item) {
    case 455: return gamer->count_system_engineers();
    case 456: return gamer->count_flight_engineers();
    case 457: return gamer->count_medics();
    case 458: return gamer->count_marines();
    case 459: return gamer->count_guests();
    case 460: return gamer->count_prisoners();
    default: return 0;
    }
}
// The posts of a role the stores recruit into (engineers, medics, marines), with their roster index.
template <class F> void for_each_post(int item, F f)
{
    // The callback also gets null for a vacant post and must test for it. The roster ranges follow
    // one another: 17..36, 37..56, 57..76 and, for the marines, 77..116.
    auto walk = [&](std::unique_ptr<CrewMember>* posts, int count, int first_roster) {
        for (int i = 0; i < count; ++i) f(posts[i].get(), first_roster + i);
    };
    switch (item) {
    case 455: walk(gamer->system_engineers, 20, 17); break;
    case 456: walk(gamer->flight_engineers, 20, 37); break;
    case 457: walk(gamer->medics, 20, 57); break;
    case 458: walk(gamer->marines, 40, 77); break;
    default: break;
    }
}

int craft_occupant(int kind, int k, int seat)
{
    // Any kind other than 2 is read as an other craft, so the caller must have narrowed the kind
    // to 2 or 3.
    return kind == 2 ? gamer->shuttle_occupant(k, seat) : gamer->oc_occupant(k, seat);
}

// Free seats for recruits of a role in a shuttle or an other craft: the role's free posts, at most the
// seats; from the seat that many before the end, occupied seats are stepped over, and the seats from
// the first free one to the last are the room.
int craft_people_room(int kind, int k, int item)
{
    const int seats = kind == 2 ? shuttle_seats : other_craft_seats;
    // The clamp keeps the starting seat inside the craft: ten free posts in a four-seat craft
    // count as 4, and an overfull role counts as 0.
    const int free_posts = std::clamp(role_posts(item) - role_present(item), 0, seats);
    // With 17 of 20 medics present, 3 posts are free and the search in a shuttle starts at seat
    // 17. If seat 17 is taken and 18 is empty, the room is 2.
    int seat = seats - free_posts;
    while (seat < seats && craft_occupant(kind, k, seat) != nobody) ++seat;
    return seats - seat;
}

// Null means that no craft hold applies, either for a bad index or for a storage kind other than 2
// and 3; callers test it before use.
std::int16_t* craft_cargo(int kind, int k)
{
    if (!craft_index_valid(k)) return nullptr;
    if (kind == 2) return gamer->shuttles[k].cargo;
    if (kind == 3) return gamer->other_craft[k].cargo;
    return nullptr;
}

// Recruits of the role that came aboard with add_items: each present person without a room.
template <class F> void place_newcomers(int item, F place)
{
    for_each_post(item, [&](CrewMember* person, int roster) {
        // New people are recognised by having no location yet, so this must run right after
        // add_items. Anyone already given a room is left where they are.
        if (person && person->is_aboard() && !person->location_record()) place(person, roster);
    });
}

void draw_line(int y, int x1, int x2, std::uint32_t colour)
{
    if (gfx_device) gfx_device->DrawLine2D(float(x1), float(y), float(x2), float(y), colour);
}

void text_number_right(int y, int x, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    text_right_yx(y, x, text);
}

// Zone callbacks.
std::int32_t tab_clicked(HotZone* zone);
std::int32_t category_button_hovered(HotZone* zone);
std::int32_t scroll_clicked(HotZone* zone);
std::int32_t detail_reset(HotZone* zone);
std::int32_t buy_clicked(HotZone* zone);
std::int32_t sell_clicked(HotZone* zone);

void add_detail_reset_zone()
{
    // An empty rectangle flagged passive, in the same layer as the row buttons; its callback
    // clears the detail panel.
    if (HotZone* z = zone_add_rect(0, 0, 0, 0, 3, -1, detail_reset)) z->flags = ZONE_PASSIVE;
}

// A row's item after a trade: its texts, the finances, the gauges and the details again.
void after_trade(int row, int item)
{
    // The refresh form redraws the texts and keeps the row's zones, so the button just clicked
    // stays in place.
    trade_row_draw(row, true);
    select_default_font();
    draw_finances();
    trade_bays_draw();
    // The item is usually the one already shown, and trade_item_details would return early without
    // this reset.
    trade_detail_item = -1;
    trade_item_details(item);
}

bool left_click()
{
    return (ui_buttons & 1) != 0;
}

std::int32_t buy_clicked(HotZone* zone)
{
    // The zone holds the row, not the item, so the item depends on the page's current first item.
    const int item = trade_first_item + zone->value;
    // The callback also runs on hover. No pressed button means the cursor is just resting on the
    // row, which shows the details and trades nothing.
    if (ui_buttons == 0) {
        trade_item_details(item);
        return 0;
    }
    if (const char* refusal = trade_buy(item))
        trade_message(refusal);
    else
        after_trade(zone->value, item);
    return 0;
}

std::int32_t sell_clicked(HotZone* zone)
{
    const int item = trade_first_item + zone->value;
    // As in buy_clicked, a hover shows the details and a pressed button trades.
    if (ui_buttons == 0) {
        trade_item_details(item);
        return 0;
    }
    if (const char* refusal = trade_sell(item))
        trade_message(refusal);
    else
        after_trade(zone->value, item);
    return 0;
}

std::int32_t detail_reset(HotZone*)
{
    trade_item_details(-1);
    return 0;
}

std::int32_t scroll_clicked(HotZone* zone)
{
    // The value is plus or minus TRADE_ROWS, so an arrow moves a whole page. The arrows are zones
    // just while trade_can_scroll_up or trade_can_scroll_down allows the step, so no range check
    // is made here.
    trade_first_item = std::int16_t(trade_first_item + zone->value);
    trade_page_draw(trade_category, false);
    return 0;
}

std::int32_t category_button_hovered(HotZone*)
{
    // No button state is tested: resting the cursor on the category button is enough to open the
    // menu.
    trade_category_menu();
    return 0;
}

void market_page(bool reopen)
{
    if (reopen) {
        zones_clear(2, true);
        screen_open("tra-trad.bmp");
    }
    // Coming back from the information tab starts again at the caste's category, not at the one
    // last shown.
    trade_page_draw(trade_starting_category(), true);
}

std::int32_t tab_clicked(HotZone* zone)
{
    // The highlight follows the cursor, so it is updated before the click test. The passive zone's
    // value -1 matches neither tab and has no further effect.
    hover_highlight(zone);
    if (!left_click() || !zone) return 0;
    if (zone->value == 1) {
        // The market's zones go first, so that none of its buttons stays live under the
        // information tab.
        zones_clear(2, true);
        screen_open("tra-info.bmp");
        tradcom_info_page();
    } else if (zone->value == 0) {
        market_page(true);
    }
    return 0;
}

void load_images()
{
    char name[32];
    for (int b = 0; b < 3; ++b)
        for (int s = 0; s < 2; ++s) {
            // The names run from tcbut00.bmp to tcbut21.bmp: the first digit is buy, sell or
            // recruit, the second greyed or active.
            std::snprintf(name, sizeof name, "tcbut%d%d.bmp", b, s);
            image_load(name, row_buttons[b][s]);
        }
    image_load("slider05.bmp", gauge_frame);
    image_load("slider06.bmp", gauge_fill);
    load_item_category_buttons();
}

void free_images()
{
    for (auto& pair : row_buttons)
        for (ScreenImage& image : pair) image_free(image);
    image_free(gauge_frame);
    image_free(gauge_fill);
    free_item_category_buttons();
}

// The result borrows the texture held in item_category_buttons. Callers draw with it and do not
// free it; free_images releases the table.
ScreenImage category_image(int category, int variant)
{
    const CategoryImage& c = item_category_buttons[category][variant];
    ScreenImage image;
    image.height = c.height;
    image.width = c.width;
    image.texture = c.texture;
    return image;
}

} // namespace

int trade_fonts[2] = {-1, -1};

const LocationStock* trade_market()
{
    if (!gamer || !gamer->market) return nullptr;
    // The market is matched by address, so a pointer that is not an element of location_markets
    // gives null. Callers then fall back to a default.
    for (const LocationStock& m : location_markets)
        if (&m == gamer->market) return &m;
    return nullptr;
}

void trade_storage_from_selection()
{
    trade_storage = craft_selection_kind;
    trade_storage_craft = craft_selection_index;
}

void trade_repair_need_update()
{
    // The totals are built by adding, so they must start from zero on each update.
    std::fill(std::begin(repair_need), std::end(repair_need), std::int16_t{0});
    if (!gamer) return;
    auto add_system = [](const ShipSystem& s) {
        const SystemDefinition* def = system_definition_at(s.definition);
        if (!def) return;
        // At most 20 component slots of a system are read, even if its definition reports more.
        const int slots = std::min(def->components_used(), 20);
        for (int i = 0; i < slots; ++i) {
            const int item = def->component(i);
            // Needs of several systems add up: two systems lacking 3 units of the same item give
            // 6. The sum stops at 32767 so that it fits the 16-bit entry.
            if (item_kind_valid(item) && s.damaged_parts[i] > 0)
                repair_need[item] = std::int16_t(std::min(repair_need[item] + s.damaged_parts[i], 32767));
        }
    };
    for (const ShipSystem& s : gamer->systems) add_system(s);
    for (int k = 0; k < CRAFT_RECORD_COUNT; ++k) {
        // A destroyed craft needs no parts, so its systems are left out; the ship's own systems
        // are always counted.
        if (!craft_is_destroyed(1, k))
            for (const ShipSystem& s : gamer->fighters[k].systems) add_system(s);
        if (!craft_is_destroyed(2, k))
            for (const ShipSystem& s : gamer->shuttles[k].systems) add_system(s);
        if (!craft_is_destroyed(3, k))
            for (const ShipSystem& s : gamer->other_craft[k].systems) add_system(s);
    }
}

int trade_starting_category()
{
    return gamer && (service_caste(gamer->caste) || gamer->caste == 1) ? 2 : 0;
}

int trade_offered_categories()
{
    if (!gamer) return 0;
    const bool commander = gamer->career == 0;
    // Starts with categories 0..6. A service caste outside the commander career loses bit 5, the
    // illegal goods, giving 0x5f; a commander with player_state 0 gains bit 7, giving 0xff.
    int offered = 0x7f;
    if (!commander && service_caste(gamer->caste)) offered &= ~(1 << 5);
    if (commander && player_state() == 0) offered |= 1 << personnel_category;
    return offered;
}

void trade_set_category(int category)
{
    // The clamp keeps both table reads below in range, including the one at category + 1.
    category = std::clamp(category, 0, TRADE_CATEGORY_COUNT - 1);
    trade_category = std::int16_t(category);
    if (category == personnel_category) {
        trade_first_item = personnel_first;
        trade_last_item = personnel_last;
    } else {
        trade_first_item = trade_category_first[category];
        // A category ends one before the next one starts: category 2 runs from 83 to 94.
        trade_last_item = std::int16_t(trade_category_first[category + 1] - 1);
    }
}

bool trade_can_scroll_up()
{
    const int first = trade_category == personnel_category ? personnel_first : trade_category_first[trade_category];
    return trade_first_item > first;
}

bool trade_can_scroll_down()
{
    return trade_first_item + TRADE_ROWS < trade_last_item;
}

double trade_sell_factor(int item)
{
    const ItemDefinition* d = item_at(item);
    double lo = 0, hi = 0;
    // An item without a definition is treated as class 7, which has no deduction, so its factor is
    // 1.
    switch (d ? d->index_number : 7) {
    case 0: lo = 2, hi = 5; break;
    case 1:
    case 2: lo = 5, hi = 10; break;
    case 3:
    case 4: lo = 5, hi = 15; break;
    case 5:
    case 6: lo = 10, hi = 15; break;
    default: break;
    }
    const LocationStock* market = trade_market();
    const double spread = market ? static_cast<double>(market->trend_fraction) : 0.0;
    // The spread moves x from the lower bound at 0 to the upper at 1. Class 1 with a spread of 0.5
    // gives x = 7.5 and a factor of 0.925; without a market the lower bound is used.
    const double x = lo + (hi - lo) * spread;
    return 1.0 - x / 100.0;
}

std::int64_t trade_sell_credit(int item)
{
    if (!gamer) return 0;
    // Truncation drops the fraction: a price of 999 at a factor of 0.925 is 924.075 and credits
    // 924.
    return static_cast<std::int64_t>(std::trunc(static_cast<double>(gamer->market_price(item)) * trade_sell_factor(item)));
}

int trade_held_count(int item)
{
    if (!gamer || !item_kind_valid(item)) return 0;
    switch (trade_storage) {
    case 0: return gamer->item_count(item);
    case 2:
    case 3: {
        // People are counted on the gamer's own roll even when a craft is selected, because
        // trade_store enters them there and not in the craft's cargo.
        if (personnel(item)) return gamer->item_count(item);
        const std::int16_t* cargo = craft_cargo(trade_storage, trade_storage_craft);
        return cargo ? cargo[item] : 0;
    }
    // Storage kinds 1 and 4 hold nothing here, so trade_sell refuses for them.
    default: return 0;
    }
}

// 0 means the change fits; for additions the result is the number of units left over. An invalid
// item, craft or storage kind returns the full count, so a purchase is refused.
int trade_space_shortfall(int item, int count)
{
    if (!gamer || !item_kind_valid(item)) return count;
    if (trade_storage == 0) return gamer->item_excess(item, count);
    if (trade_storage != 2 && trade_storage != 3) return count;
    const int k = trade_storage_craft;
    const std::int16_t* cargo = craft_cargo(trade_storage, k);
    if (!cargo) return count;
    if (count <= 0) {
        // For removals the result is negative when too few are held: taking 3 from a hold with 1
        // gives -2.
        const int left = count + cargo[item];
        return left < 0 ? left : 0;
    }
    if (personnel(item)) {
        const int room = craft_people_room(trade_storage, k, item);
        return room < count ? count - room : 0;
    }
    const int free = trade_storage == 2 ? gamer->shuttle_cargo_space(k) : gamer->oc_cargo_space(k);
    const int size = item_component_disp(item);
    // The product is formed in 64 bits, since a large count times a large size could overflow an
    // int.
    const long long need = static_cast<long long>(count) * size;
    if (size <= 0 || free >= need) return 0;
    // With 10 free, size 4 and 5 units, 20 are needed; the 10 missing give 10 / 4 + 1 = 3 units
    // that do not fit.
    return static_cast<int>((need - free) / size + 1);
}

void trade_store(int item, int count)
{
    if (!gamer || !item_kind_valid(item)) return;
    if (trade_storage == 0) {
        // add_items must come first: it brings the recruits aboard, and only then can
        // place_newcomers find them.
        gamer->add_items(item, count);
        if (personnel(item))
            place_newcomers(item, [](CrewMember* person, int roster) {
                // Aboard the ship a recruit goes to their own rest place and is ordered off duty.
                gamer->add_to_location(roster, person->rest_place(0));
                gamer->crew_order(roster, LOCATION_OFF_DUTY);
            });
        return;
    }
    if (trade_storage != 2 && trade_storage != 3) return;
    const int k = trade_storage_craft;
    std::int16_t* cargo = craft_cargo(trade_storage, k);
    if (!cargo) return;
    if (personnel(item)) {
        // Recruits for a craft also join the ship's roll, then get the craft's room and duty. The
        // craft's cargo array is left alone.
        gamer->add_items(item, count);
        const int room = (trade_storage == 2 ? first_shuttle_room : first_other_craft_room) + k;
        const int duty = (trade_storage == 2 ? first_shuttle_duty : first_other_craft_duty) + k;
        place_newcomers(item, [room, duty](CrewMember*, int roster) {
            gamer->add_to_location(roster, room);
            gamer->crew_order(roster, duty);
        });
        return;
    }
    // The sum is limited to what a 16-bit entry can hold. Space and holdings are not checked here;
    // trade_buy and trade_sell do that beforehand.
    cargo[item] = static_cast<std::int16_t>(std::clamp(cargo[item] + count, -32768, 32767));
}

const char* trade_buy(int item)
{
    if (!gamer || !item_kind_valid(item)) return "Insufficient inventory for purchase";
    const bool people = personnel(item);
    // The price is read once, so the amount tested against the finances is the amount deducted.
    const int price = gamer->market_price(item);
    // Compared unsigned, as the finances are shown: a negative price never passes.
    if (static_cast<std::uint64_t>(gamer->finances) < static_cast<std::uint64_t>(static_cast<std::int64_t>(price)))
        return people ? "Insufficient funds to recruit" : "Insufficient funds for purchase";
    if (trade_space_shortfall(item, 1) != 0)
        return people ? "No vacancies at that position" : "Insufficient cargo space for purchase";
    // The refusals are ordered: funds, then space, then stock. Nothing has changed up to this
    // point, so each one can simply return.
    if (gamer->market_count(item) == 0) return people ? "No recruits for that position" : "Insufficient inventory for purchase";
    gamer->add_market_count(item, -1);
    // The subtraction is done unsigned because signed overflow would be undefined.
    gamer->finances = static_cast<std::int64_t>(static_cast<std::uint64_t>(gamer->finances) - static_cast<std::uint64_t>(static_cast<std::int64_t>(price)));
    trade_store(item, 1);
    return nullptr;
}

const char* trade_sell(int item)
{
    if (!gamer || !item_kind_valid(item)) return "Insufficient inventory for sale";
    // Tested before the holdings, so people get their own refusal even when none are held.
    if (personnel(item)) return "Personnel can only be recruited";
    if (trade_held_count(item) == 0) return "Insufficient inventory for sale";
    // The credit is worked out before the market count changes, so it is the figure the detail
    // panel showed for this unit.
    const std::int64_t credit = trade_sell_credit(item);
    gamer->add_market_count(item, 1);
    gamer->finances = static_cast<std::int64_t>(static_cast<std::uint64_t>(gamer->finances) + static_cast<std::uint64_t>(credit));
    trade_store(item, -1);
    return nullptr;
}

std::vector<TradeBay> trade_bays()
{
    std::vector<TradeBay> bays;
    if (!gamer) return bays;
    AssetClass* ship = gamer->ship_asset();
    switch (trade_storage) {
    case 0: {
        const int cargo_bays = asset_cargo_bay1(ship), weapon_bays = asset_weapon_bay1(ship);
        // The class gives one total for all cargo bays, shared out evenly: 3000 over 2 bays is
        // 1500 each. A class without bays gets 0, which also avoids dividing by zero.
        const int cargo = cargo_bays > 0 ? asset_cargo_capacity(ship) / cargo_bays : 0;
        const int weapons = weapon_bays > 0 ? asset_weapon_bay2(ship) / weapon_bays : 0;
        const char* labels[4] = {"CARGO BAY 1:", "CARGO BAY 2:", "WEAPON BAY 1:", "WEAPON BAY 2:"};
        // The gauges form a two by two grid, with cargo bays on the upper row, weapon bays on the
        // lower, and the even index on the left.
        for (int b = 0; b < 4; ++b)
            bays.push_back({labels[b], b < 2 ? 350 : 375, b % 2 == 0 ? 35 : 175, b < 2 ? cargo : weapons,
                            gamer->pod_capacity[b]});
        break;
    }
    case 2: {
        const int k = trade_storage_craft;
        if (!craft_index_valid(k)) break;
        int aboard = 0;
        while (aboard < shuttle_seats && gamer->shuttle_occupant(k, aboard) != nobody) ++aboard;
        // The value of a shuttle gauge is what is still free, for cargo as well as for seats.
        bays.push_back({"Cargo Bay", 350, 35, asset_cargo_capacity(asset_sc_class(ship, k)), gamer->shuttle_cargo_space(k)});
        bays.push_back({"Personnel", 350, 175, shuttle_seats, shuttle_seats - aboard});
        break;
    }
    case 3: {
        const int k = trade_storage_craft;
        if (!craft_index_valid(k)) break;
        bays.push_back({"Cargo Bay", 350, 105, asset_cargo_capacity(asset_oc_class(ship, k)), gamer->oc_cargo_space(k)});
        break;
    }
    case 4: bays.push_back({"Cargo Bay", 350, 105, reserve_capacity, gamer->stores_limit()}); break;
    // A fighter, storage kind 1, has no gauges, so the list stays empty.
    default: break;
    }
    return bays;
}

void trade_bays_draw()
{
    for (const TradeBay& bay : trade_bays()) {
        // The label's row is cleared up to the number's right edge before both are drawn: a long label
        // ("WEAPON BAY 1:") reaches into the number's place, and a redraw must not thicken the label.
        screen_restore_rect(bay.y, bay.x, 14, 116);
        text_colour(grey);
        text_left_yx(bay.y, bay.x, bay.label);
        const int gy = bay.y + 14, gx = bay.x + 30;
        if (bay.capacity > 0) {
            // The multiplication is done in 64 bits before dividing, so large values do not
            // overflow: 450 of 1500 gives 30.
            const int percent = static_cast<int>(static_cast<long long>(bay.value) * 100 / bay.capacity);
            draw_gauge(gauge_frame, gauge_fill, gy, gx, percent);
        } else {
            // Without a capacity there is no percentage to compute, so the frame is drawn with -1
            // and zero sizes in place of the fill.
            draw_gauge_textures(gauge_frame.texture, gauge_frame.height, gauge_frame.width, -1, 0, 0, gy, gx, 0);
        }
        text_colour(ratio_colour(bay.value, bay.capacity));
        text_number_right(bay.y, bay.x + 115, bay.value);
    }
}

void trade_row_draw(int row, bool refresh)
{
    const int y = 110 + 15 * row;
    const int item = trade_first_item + row;
    // The last page of a category can have fewer items than rows; the surplus rows get neither
    // text nor zones.
    if (item > trade_last_item || !gamer) return;
    const int stock = gamer->market_count(item);
    const int held = craft_cargo_count(trade_storage, trade_storage_craft, item);
    const bool available = stock > 0 || held > 0;
    // Buy and sell share one state: either stock at the station or units held makes both active.
    const int state = available ? 1 : 0;
    const int sell_right = 460 + row_buttons[1][1].width;
    // Zones are added just on a page draw. Adding them on a refresh too would stack a second set
    // over the row after each trade.
    if (!refresh) {
        screen_restore_rect(y, 55, 15, 526);
        // Recruits get a single button in the buy column and none for selling, matching the
        // refusal in trade_sell.
        if (item >= personnel_first && item <= personnel_last && trade_category == personnel_category) {
            if (HotZone* z = zone_add_image_button(row_buttons[2][state], y, 412, 3, row, buy_clicked))
                z->flags = ZONE_HOVER_ACTION;
        } else {
            // A greyed button is still a zone, so it shows the details on hover and a click is
            // answered with the reason for the refusal.
            if (HotZone* z = zone_add_image_button(row_buttons[0][state], y, 412, 3, row, buy_clicked))
                z->flags = ZONE_HOVER_ACTION;
            if (HotZone* z = zone_add_image_button(row_buttons[1][state], y, 460, 3, row, sell_clicked))
                z->flags = ZONE_HOVER_ACTION;
        }
    } else {
        // The two strips lie left of the buy button and right of the sell button, so the pictures
        // between them are not erased.
        screen_restore_rect(y, 55, 15, 336);
        screen_restore_rect(y, sell_right, 15, 582 - sell_right);
    }
    text_colour(available ? grey : dark_grey);
    text_number_right(y + 2, 580, stock);
    const ItemDefinition* d = item_at(item);
    text_left_yx(y + 2, 55, d ? d->item_name.c_str() : "");
    text_number_right(y + 2, 284, gamer->market_price(item));
    char text[32];
    // A row whose parts are needed for repairs shows need and holding: "3/5" means 3 wanted and 5
    // held.
    if (repair_need[item] >= 1)
        std::snprintf(text, sizeof text, "%d/%d", repair_need[item], held);
    else
        std::snprintf(text, sizeof text, "%d", held);
    text_right_yx(y + 2, 390, text);
}

void trade_page_draw(int category, bool full)
{
    // Must precede the rows, which print these needs.
    trade_repair_need_update();
    select_default_font();
    draw_finances();
    trade_bays_draw();
    trade_detail_item = -1;
    // A full draw sets the category and redraws the headings. Otherwise `category` is ignored, and
    // trade_first_item keeps the value scroll_clicked gave it.
    if (full) {
        trade_set_category(category);
        screen_restore_rect(40, 55, 310, 555);
        text_colour(white);
        text_left_yx(86, 55, "ITEM DESCRIPTION");
        text_right_yx(86, 284, "PRICE");
        const bool people = trade_category == personnel_category;
        text_right_yx(72, 390, people ? "CURRENT" : craft_label(trade_storage, trade_storage_craft));
        text_right_yx(86, 390, people ? "PERSONNEL" : "QTY");
        text_right_yx(72, 580, "STARSTATION");
        text_right_yx(86, 580, "QTY");
        draw_line(100, 55, 580, white);
        draw_line(102, 55, 580, white);
    } else {
        screen_restore_rect(110, 55, 240, 545);
    }
    // The previous page's zones are removed before new ones are added, or old buttons would still
    // answer with their row numbers.
    zones_clear(2, true);
    const ScreenImage button = category_image(trade_category, 1);
    if (HotZone* z = zone_add_image_button(button, 40, 230, 2, 0, category_button_hovered)) z->flags = ZONE_HOVER_ACTION;

    // The background is put back first, so an arrow changing between greyed and active is not
    // drawn over its other picture.
    screen_restore_rect(105, 30, shell_arrows[0][0].height, shell_arrows[0][0].width);
    screen_restore_rect(121, 30, shell_arrows[1][0].height, shell_arrows[1][0].width);
    // An arrow that cannot act is just a picture; without a zone it cannot be clicked.
    if (trade_can_scroll_up())
        zone_add_image_button(shell_arrows[0][1], 105, 30, 2, -TRADE_ROWS, scroll_clicked);
    else
        image_blit(shell_arrows[0][0], 105, 30, true);
    if (trade_can_scroll_down())
        zone_add_image_button(shell_arrows[1][1], 121, 30, 2, TRADE_ROWS, scroll_clicked);
    else
        image_blit(shell_arrows[1][0], 121, 30, true);

    for (int row = 0; row < TRADE_ROWS; ++row) trade_row_draw(row, false);
    add_detail_reset_zone();
}

void trade_category_menu()
{
    const int offered = trade_offered_categories();
    int categories[TRADE_CATEGORY_COUNT];
    int count = 0, height = 0, width = 0;
    for (int c = 0; c < TRADE_CATEGORY_COUNT; ++c) {
        if (!(offered & (1 << c))) continue;
        // The offered categories are packed without gaps, so a position in the menu is not a
        // category number.
        categories[count++] = c;
        const CategoryImage& image = item_category_buttons[c][0];
        height = std::max(height, image.height);
        width = std::max(width, image.width);
    }
    // Nothing offered or no pictures loaded would make strips of no height, so the menu does not
    // open.
    if (count == 0 || height == 0) return;
    // One pixel more than the tallest button separates the entries: with height 20 and 7
    // categories the strip is 147 high.
    const int cell = height + 1;
    ScreenImage strips[2];
    // One strip for each picture variant, both with the same layout, so the selector can swap an
    // entry's picture in place.
    for (int s = 0; s < 2; ++s) {
        image_create(strips[s], nullptr, cell * count, width);
        for (int i = 0; i < count; ++i) {
            const ScreenImage button = category_image(categories[i], s);
            image_copy_into(strips[s], button, 0, 0, button.height, button.width, i * cell, 0, false);
        }
    }
    const int chosen = popup_image_selector(strips, 40, 230, count, 0, cell, 35, 225, cell * count + 50, width + 240);
    image_free(strips[0]);
    image_free(strips[1]);
    // The choice is translated back through the packed list: with category 5 not offered, position
    // 5 is category 6. A result outside the list or the category already open leaves the page as
    // it is.
    if (chosen >= 0 && chosen < count && categories[chosen] != trade_category) trade_page_draw(categories[chosen], true);
}

int tradcom_screen()
{
    // Comes first because the inspection, the gauges and the trades all read the storage set here.
    trade_storage_from_selection();
    // The fonts and pictures first: making them must not come between the background and what is
    // drawn over it.
    frontend_font_load(trade_fonts[0]);
    frontend_font_load(trade_fonts[1]);
    load_images();
    screen_open("tra-trad.bmp");
    zones_clear(1, true);
    if (gamer) gamer->reset_ship_stores();
    // Must come before the tabs are added: when it finds something it clears layer 1 and would
    // remove them.
    illegal_cargo_inspection();

    // The tab values select the page in tab_clicked: 0 is the market, 1 the information tab.
    if (HotZone* z = zone_add_rect(428, 53, 460, 136, 1, 0, tab_clicked)) z->flags = ZONE_HOVER_ACTION;
    if (HotZone* z = zone_add_rect(428, 136, 460, 220, 1, 1, tab_clicked)) z->flags = ZONE_HOVER_ACTION;
    if (HotZone* z = zone_add_rect(0, 0, 0, 0, 1, -1, tab_clicked)) z->flags = ZONE_PASSIVE;
    // The background was opened above, so the first page is drawn without opening it again.
    market_page(false);

    const int result = screen_run();
    // The zones were made from the pictures freed below, so they are removed first.
    zones_clear(1, true);
    frontend_font_free(trade_fonts[0]);
    frontend_font_free(trade_fonts[1]);
    free_images();
    return_screen = active_screen;
    image_free(screen_background_image);
    return result;
}
