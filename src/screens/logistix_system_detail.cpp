/*
 * Works out and draws the detail panel for the ship system selected on the Logistix craft page.
 * The queries read the ShipSystem record and its definition into a view, and the draw functions
 * turn that view into text, images and click zones on layer 4. The click callbacks find the system
 * again through selected_system(), carry out the order and then draw the panel that follows.
 * Ordinary parts and engineers come from the base or the ship according to logistix_docked, so the
 * checks and the orders must read it alike.
 */
#include "screens/logistix_system_detail.h"

#include "core/game_calendar.h"
#include "crew/base_markets.h"
#include "crew/gamer.h"
#include "crew/repair_crews.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"
#include "data/system_defs.h"
#include "screens/craft_selection.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/logistix_craft_page.h"
#include "screens/logistix_screen.h"
#include "screens/logistix_system_list.h"
#include "screens/screen_chrome.h"
#include "screens/screen_image.h"
#include "screens/screen_loop.h"

#include <cstdio>
#include <strings.h>

namespace {

constexpr int cannot_replace_code = 999;
// Component 0 codes 990 to 993 are not items but point to the ship class's upgrade lists 0 to 3:
// code 992 gives list 992 - 990 = 2.
constexpr int first_upgrade_code = 990;
constexpr int last_upgrade_code = 993;
// With this item fitted from upgrade list 0, or the shield item below from list 3, can_repair
// refuses the reactor or shield system whatever its state or stock.
constexpr int special_reactor_item = 440;
constexpr int special_shield_item = 436;
constexpr int reactor_system = 51;
constexpr int shield_system = 64;
constexpr int page_size = 7; // components on the first page; 8 or fewer all fit

constexpr std::uint32_t grey = 0xffaaaaaau;
constexpr std::uint32_t green = 0xff55ff55u;
constexpr std::uint32_t yellow = 0xffffff00u;
constexpr std::uint32_t red = 0xffaa0000u;
constexpr std::uint32_t cyan = 0xff55ffffu;
constexpr std::uint32_t peach = 0xffffd2b9u;

// Null without a gamer, so a record that is not null also proves that gamer is set. Several
// functions below rely on this and use gamer after checking only the record.
ShipSystem* record(int system)
{
    return gamer ? gamer->ship_system(system) : nullptr;
}

// Passes a null record on as a null definition, so record, definition_of and component_count can
// be chained and end in a count of 0.
const SystemDefinition* definition_of(const ShipSystem* s)
{
    return s ? system_definition_at(s->definition) : nullptr;
}

int component_count(const SystemDefinition* def)
{
    return def ? def->components_used() : 0;
}

std::string item_name(int item)
{
    const ItemDefinition* d = item_at(item);
    return d ? d->item_name : std::string();
}

bool upgrade_code(int code)
{
    return code >= first_upgrade_code && code <= last_upgrade_code;
}

// Returns -1 without a gamer or for a list outside 0 to 3; the range check comes first because the
// list also indexes gamer->upgrades.
int fitted_upgrade_item(int list)
{
    if (!gamer || list < 0 || list > 3) return -1;
    return asset_upgrade_item(gamer->ship_asset(), list, gamer->upgrades[list]);
}

bool docked()
{
    return logistix_docked != 0;
}

bool ship_class_word_is(const char* const* words, int count)
{
    // The conditional makes a temporary string, and binding it to this const reference keeps it
    // alive until the function returns.
    const std::string& word = gamer ? asset_class_name(gamer->ship_asset()) : std::string();
    for (int i = 0; i < count; ++i)
        if (strcasecmp(word.c_str(), words[i]) == 0) return true;
    return false;
}

// A market allows replacements by its flag; no current market counts as allowing.
bool market_allows_replacement()
{
    return !gamer || !gamer->market || gamer->market->special_flag == 1;
}

// The stock is read once for both the number and the colour, so the two agree on the line.
ComponentLine make_line(int component, int item, int need)
{
    ComponentLine l;
    l.component = component;
    l.item = item;
    l.name = item_name(item);
    l.need = need;
    l.stock = repair_stock(item);
    l.colour = component_colour(need, l.stock);
    return l;
}

// Fills the view for components first to last; component 0 is handled apart as the replacement.
// The early returns matter: what comes after them keeps its default, so an absent craft or an
// empty upgrade list leaves the later buttons inactive.
void fill_view(SystemDetailView& v, int system, int first, int last)
{
    const ShipSystem* s = record(system);
    const SystemDefinition* def = definition_of(s);
    if (!s || !def) return;
    const int kind = craft_selection_kind, index = craft_selection_index;
    const bool workable = craft_workable(kind, index);
    v.replace_active = workable && can_replace(system);
    const int code = def->component(0);
    if (code == cannot_replace_code) {
        v.cannot_replace = true;
    } else {
        const int item = replacement_item(system);
        if (item < 0) {
            v.no_upgrade_list = true;
            return;
        }
        v.has_replacement = true;
        v.replacement = make_line(0, item, s->damaged_parts[0]);
    }
    v.repair_active = workable && can_repair(system);
    // For a system with component 0 alone the range is 1 to 0, so nothing is added and
    // only_replaced is set below.
    for (int i = first; i <= last; ++i) v.components.push_back(make_line(i, def->component(i), s->damaged_parts[i]));
    v.only_replaced = component_count(def) == 1;
    if (player_state() == 0 && !craft_is_available(kind, index)) {
        v.not_on_board = true;
        v.not_on_board_text = std::string(craft_label(kind, index)) + " - NOT ON-BOARD";
        return;
    }
    v.variants_active = has_spare_variant(system);
}

int detail_w()
{
    return logistix_work_buttons[0][0].width;
}
int detail_h()
{
    return logistix_work_buttons[0][0].height;
}

// Prints name, number needed and number in stock. The stock column is set from the button image's
// width, so another image size moves it.
void print_component(const ComponentLine& l, int y)
{
    char number[16];
    text_colour(l.colour);
    text_left_yx(y, 51, l.name.c_str());
    std::snprintf(number, sizeof number, "%03d", l.need);
    text_right_yx(y, 255, number);
    std::snprintf(number, sizeof number, "%03d", l.stock);
    text_right_yx(y, 42 + detail_w(), number);
}

// An active button becomes a layer 4 zone that hands `value` to the callback; an inactive one is
// only a picture, so clicks on it reach no callback from here.
void work_button(int pair, bool active, int y, int value, ZoneCallback callback)
{
    if (active)
        zone_add_image_button(logistix_work_buttons[pair][1], y, 45, 4, value, callback);
    else
        image_blit(logistix_work_buttons[pair][0], y, 45, true);
}

// The value -1 is no row: system_row_clicked then keeps the selection and draws its detail panel
// again.
void back_button(int y)
{
    zone_add_image_button(shell_arrows[4][1], y, 50, 4, -1, system_row_clicked);
}

// The selected row highlighted again after a panel changed it.
void highlight_selected_row()
{
    draw_system_row(selected_system_row, selected_system_line, true);
}

} // namespace

int repair_stock(int item)
{
    if (!gamer) return 0;
    return docked() ? gamer->market_count(item) : gamer->item_count(item);
}

int replacement_item(int system)
{
    const SystemDefinition* def = definition_of(record(system));
    if (!def || component_count(def) < 1) return -1;
    const int code = def->component(0);
    if (code == cannot_replace_code) return -1;
    if (upgrade_code(code)) {
        const int list = code - first_upgrade_code;
        if (!gamer || asset_upgrade_count(gamer->ship_asset(), list) < 1) return -1;
        return fitted_upgrade_item(list);
    }
    return code;
}

std::uint32_t component_colour(int needed, int in_stock)
{
    // Need is tested first, so a part that is not needed is green even with none in stock. With 3
    // needed, a stock of 2 is red and a stock of 3 yellow.
    if (needed == 0) return green;
    return in_stock < needed ? red : yellow;
}

// The tests run from the strongest rule to the weakest: a special fitted item forbids repair, a
// job already in one of the listed states allows it, and only then do condition and parts decide.
bool can_repair(int system)
{
    const ShipSystem* s = record(system);
    const SystemDefinition* def = definition_of(s);
    if (!s || !def) return false;
    if (system == reactor_system && fitted_upgrade_item(0) == special_reactor_item) return false;
    if (system == shield_system && fitted_upgrade_item(3) == special_shield_item) return false;
    if (s->state == SYSTEM_NOT_SCHEDULED || s->state == SYSTEM_UNDER_REPAIR || s->state == SYSTEM_SUSPENDED)
        return true;
    if (s->condition == 100) return false;
    const int count = component_count(def);
    // Below 15% a system that has a replacement part can't be repaired away from the dock; one
    // with code 999 is exempt, as it could not be replaced instead.
    if (s->condition < 15 && count > 0 && def->component(0) != cannot_replace_code && !docked()) return false;
    // One needed component in stock is enough, even if others are missing: with needs of 2 and 1
    // and stocks of 0 and 1 the repair is allowed.
    for (int i = 1; i < count; ++i)
        if (s->damaged_parts[i] > 0 && repair_stock(def->component(i)) > 0) return true;
    // Reached when no needed component is in stock. Any need left, the replacement part included,
    // refuses the repair; a system that needs no parts at all can still be worked on. This loop
    // therefore starts at 0, not 1.
    for (int i = 0; i < count; ++i)
        if (s->damaged_parts[i] != 0) return false;
    return true;
}

// Needs a component 0 that is replaceable and marked as damaged, and a condition other than 100.
// What else is asked depends on the code: a fitted variant must be in the stores, an ordinary item
// in repair_stock and, when docked, allowed by the market.
bool can_replace(int system)
{
    const ShipSystem* s = record(system);
    const SystemDefinition* def = definition_of(s);
    if (!s || !def || component_count(def) < 1) return false;
    const int code = def->component(0);
    if (code == cannot_replace_code || s->damaged_parts[0] == 0 || s->condition == 100) return false;
    if (upgrade_code(code)) {
        // The variant comes from the ship's own stores, docked or not.
        const int item = fitted_upgrade_item(code - first_upgrade_code);
        return item >= 0 && gamer->item_count(item) > 0;
    }
    // Codes above 993 pass without a look at the stock; 999 was already refused above.
    if (code > last_upgrade_code) return true;
    if (repair_stock(code) <= 0) return false;
    return !docked() || market_allows_replacement();
}

// True only away from the dock, for the three ship classes named, when the stores hold a variant
// of the system's list other than the fitted one.
bool has_spare_variant(int system)
{
    if (docked() || !gamer) return false;
    static const char* const classes[] = {"cruiser", "carrier", "transport"};
    if (!ship_class_word_is(classes, 3)) return false;
    const SystemDefinition* def = definition_of(record(system));
    if (!def || component_count(def) < 1 || !upgrade_code(def->component(0))) return false;
    const int list = def->component(0) - first_upgrade_code;
    const AssetClass* c = gamer->ship_asset();
    for (int i = 0; i < asset_upgrade_count(c, list); ++i)
        if (i != gamer->upgrades[list] && gamer->item_count(asset_upgrade_item(c, list, i)) > 0) return true;
    return false;
}

SystemDetailView system_detail_view(int system, int flags)
{
    SystemDetailView v;
    const int count = component_count(definition_of(record(system)));
    // Component 0 has its own line, so the list starts at 1. With 8 components, 1 to 7 fit on one
    // page; with 10, the first page shows 1 to 7 and the second 8 to 9.
    int first = 1, last = count - 1;
    if (count > 8) {
        v.paged = true;
        if (flags & DETAIL_SECOND_PAGE) {
            first = page_size + 1;
            v.up_active = true;
        } else {
            last = page_size;
            v.down_active = true;
        }
    }
    fill_view(v, system, first, last);
    return v;
}

SystemDetailView system_detail_all(int system)
{
    SystemDetailView v;
    fill_view(v, system, 1, component_count(definition_of(record(system))) - 1);
    return v;
}

void order_system_work(int system, int kind)
{
    ShipSystem* s = record(system);
    if (!s) return;
    s->repair_kind = static_cast<std::int16_t>(kind);
    if (s->state != SYSTEM_NOT_SCHEDULED && s->state != SYSTEM_UNDER_REPAIR) gamer->take_repair_parts(system, docked());
}

// The count is checked on the side the engineer leaves: those at the system for -1, those on
// station for +1. Any other change is refused before the counts are read.
bool change_repair_crew(int system, int change)
{
    if (!record(system) || (change != 1 && change != -1)) return false;
    if (docked()) {
        if (change < 0 ? gamer->count_spare_engineers_at(system) < 1 : gamer->count_spare_engineers_on_station() < 1)
            return false;
        gamer->add_spare_repair_crew(system, change);
    } else {
        if (change < 0 ? gamer->count_engineers_at(system) < 1 : gamer->count_engineers_on_station() < 1) return false;
        gamer->add_repair_crew(system, change);
    }
    return true;
}

void choose_variant(int system, int i)
{
    ShipSystem* s = record(system);
    if (!s) return;
    // The variant and the order kind are set before the parts are taken. The parts come from the
    // ship's stores, which fits has_spare_variant refusing while docked.
    chosen_upgrade = static_cast<std::int16_t>(i);
    s->repair_kind = 3;
    gamer->take_repair_parts(system, false);
}

RepairScheduleView repair_schedule_view(int system)
{
    RepairScheduleView v;
    const ShipSystem* s = record(system);
    if (!s) return v;
    // An assign_minute of 0 stands for work not yet begun, so it is shown as dashes and not turned
    // into a date.
    v.commenced = s->assign_minute != 0 ? minutes_to_date_time_text(s->assign_minute) : "-----";
    v.completion = s->state == SYSTEM_UNDER_REPAIR ? minutes_to_date_time_text(gamer->repair_minutes(system)) : "-----";
    v.condition = s->condition;
    v.progress = s->repair_progress_percent();
    if (docked()) {
        v.assigned = gamer->count_spare_engineers_at(system);
        v.available = gamer->count_spare_engineers_on_station();
    } else {
        v.assigned = gamer->count_engineers_at(system);
        v.available = gamer->count_engineers_on_station();
    }
    v.add_active = v.available > 0;
    v.remove_active = v.assigned > 0;
    v.state_text = s->system_schedule_name();
    v.state_colour = s->state == SYSTEM_UNDER_REPAIR ? cyan : s->state == SYSTEM_SUSPENDED ? peach : grey;
    return v;
}

// Lists every variant of the upgrade list, held or not, in list order. The index is kept because
// draw_variant_choices puts it in the zone and choose_variant gets it back.
std::vector<VariantChoice> variant_choices(int system)
{
    std::vector<VariantChoice> out;
    const SystemDefinition* def = definition_of(record(system));
    if (!gamer || !def || component_count(def) < 1 || !upgrade_code(def->component(0))) return out;
    const int list = def->component(0) - first_upgrade_code;
    const AssetClass* c = gamer->ship_asset();
    for (int i = 0; i < asset_upgrade_count(c, list); ++i) {
        VariantChoice v;
        v.index = i;
        v.item = asset_upgrade_item(c, list, i);
        v.fitted = i == gamer->upgrades[list];
        v.held = gamer->item_count(v.item) > 0;
        v.text = item_name(v.item) + (v.fitted ? "*" : "");
        out.push_back(std::move(v));
    }
    return out;
}

int selected_system()
{
    int first = 0, last = 0;
    if (selected_system_row < 0 || !system_range(craft_selection_kind, craft_selection_index, first, last)) return -1;
    // The row is an offset into the craft's range: with a range starting at 20, row 3 is system
    // 23.
    return first + selected_system_row;
}

void draw_system_detail(int system, int flags)
{
    if (!record(system)) return;
    const int h = detail_h();
    if (flags & DETAIL_COMPONENTS_ONLY)
        screen_restore_rect(2 * h + 270, 45, 84, 255);
    else
        clear_detail_panel();
    // This drops all layer 4 zones, also those outside the restored area, so the buttons and
    // arrows are added again even when only the components change.
    zones_clear(4, true);
    const SystemDetailView v = system_detail_view(system, flags);

    if (v.paged) {
        if (v.up_active)
            zone_add_image_button(shell_arrows[0][1], 316, 301, 4, 0, component_page_clicked);
        else
            image_blit(shell_arrows[0][0], 316, 301, true);
        if (v.down_active)
            zone_add_image_button(shell_arrows[1][1], 332, 301, 4, 1, component_page_clicked);
        else
            image_blit(shell_arrows[1][0], 332, 301, true);
    }
    work_button(0, v.replace_active, 250, 2, work_order_clicked);
    int y = 250 + h + 4;
    if (v.cannot_replace) {
        text_colour(grey);
        text_left_yx(y, 51, "<SYSTEM CANNOT BE REPLACED>");
    } else if (v.no_upgrade_list) {
        return;
    } else {
        print_component(v.replacement, y);
    }
    y += 12;
    work_button(1, v.repair_active, y, 1, work_order_clicked);
    y += h + 4;
    for (const ComponentLine& l : v.components) {
        print_component(l, y);
        y += 12;
    }
    if (v.only_replaced) {
        text_colour(grey);
        text_left_yx(y, 51, "<SYSTEM CAN ONLY BE REPLACED>");
    }
    y += 12;
    if (v.not_on_board) {
        text_colour(red);
        text_centre_yx(y, 172, v.not_on_board_text.c_str());
        return;
    }
    // Placed at a fixed height just under seven component lines (270 + 84 = 354), so it does not
    // move when a system has fewer.
    work_button(2, v.variants_active, 2 * h + 354, 3, variant_choice_clicked);
}

// With values_only the labels stay on screen and just the right half of the columns is restored
// and printed again, as after a change of crew.
void draw_repair_schedule(int system, bool values_only)
{
    const int w = detail_w(), h = detail_h();
    // The list's minute hook would draw the component panel over this schedule, so it is taken off
    // here; system_row_clicked puts it back.
    minute_hook = nullptr;
    zones_clear(4, true);
    if (values_only)
        screen_restore_rect(250 + h + 4, 300 - w / 2, 98, w / 2);
    else
        clear_detail_panel();
    image_blit(logistix_work_buttons[4][0], 250, 45, true);
    if (!values_only) {
        static const char* const labels[] = {
            "COMMENCED:", "EST. COMPLETION:", "OPR STATUS:", "COMPLETED:", "ASSIGNED:", "STANDBY:", "STATUS:"};
        text_colour(green);
        int y = 250 + h + 6;
        for (const char* label : labels) {
            text_left_yx(y, 45, label);
            y += 14;
        }
    }
    const RepairScheduleView v = repair_schedule_view(system);
    char text[32];
    int y = h + 254;
    text_colour(green);
    text_right_yx(y, 300, v.commenced.c_str());
    y += 14;
    text_right_yx(y, 300, v.completion.c_str());
    y += 14;
    std::snprintf(text, sizeof text, "%d%%", v.condition);
    text_right_yx(y, 300, text);
    y += 14;
    std::snprintf(text, sizeof text, "%d%%", v.progress);
    text_right_yx(y, 300, text);
    y += 14;
    std::snprintf(text, sizeof text, "%d", v.assigned);
    text_right_yx(y, 300, text);
    // A zone either way: a click on the inactive arrow does nothing.
    zone_add_image_button(shell_arrows[0][v.add_active ? 1 : 0], y - 2, 303, 4, 1, repair_crew_clicked);
    y += 14;
    std::snprintf(text, sizeof text, "%d", v.available);
    text_colour(green);
    text_right_yx(y, 300, text);
    zone_add_image_button(shell_arrows[1][v.remove_active ? 1 : 0], y, 303, 4, -1, repair_crew_clicked);
    y += 14;
    text_colour(v.state_colour);
    text_right_yx(y, 300, v.state_text.c_str());
    y += 14;
    back_button(y + 2);
}

void draw_variant_choices(int system)
{
    const int h = detail_h();
    clear_detail_panel();
    image_blit(logistix_work_buttons[2][0], 250, 45, true);
    int y = 250 + h + 6;
    zones_clear(4, true);
    for (const VariantChoice& v : variant_choices(system)) {
        text_colour(v.held ? green : red);
        // Only a variant that is held and not already fitted can be clicked; the others are plain
        // text, red when none is in the stores.
        if (v.held && !v.fitted)
            zone_add_text_centre(y, 172, v.text.c_str(), 4, v.index, variant_chosen);
        else
            text_centre_yx(y, 172, v.text.c_str());
        y += 14;
    }
    back_button(y + 2);
}

std::int32_t component_page_clicked(HotZone* zone)
{
    const int system = selected_system();
    // The arrow's value is the page flag itself: 0 from the up arrow gives the first page, 1 from
    // the down arrow the second.
    if (system >= 0 && zone) draw_system_detail(system, (zone->value & DETAIL_SECOND_PAGE) | DETAIL_COMPONENTS_ONLY);
    return 0;
}

std::int32_t work_order_clicked(HotZone* zone)
{
    const int system = selected_system();
    if (system < 0 || !zone) return 0;
    // The zone's value is the order kind, 2 from the replace button and 1 from the repair button.
    order_system_work(system, zone->value);
    draw_repair_schedule(system, false);
    screen_status_line(450, 470);
    return 0;
}

std::int32_t repair_crew_clicked(HotZone* zone)
{
    const int system = selected_system();
    if (system < 0 || !zone) return 0;
    // A refused change returns before any drawing, which is how a click on an inactive arrow ends.
    if (!change_repair_crew(system, zone->value >= 1 ? 1 : -1)) return 0;
    draw_repair_schedule(system, true);
    highlight_selected_row();
    return 0;
}

std::int32_t variant_choice_clicked(HotZone*)
{
    const int system = selected_system();
    if (system >= 0) draw_variant_choices(system);
    return 0;
}

std::int32_t variant_chosen(HotZone* zone)
{
    const int system = selected_system();
    if (system < 0 || !zone) return 0;
    choose_variant(system, zone->value);
    draw_repair_schedule(system, false);
    highlight_selected_row();
    return 0;
}
