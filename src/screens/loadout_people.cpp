/*
 * Lists the crew by category and seats people in the selected transporter, shuttle or other craft,
 * or takes them out. The seats are a local picture of who is in the craft, rebuilt from the
 * location codes in the crew records, so loadout_seats_build has to run for a craft before anyone
 * boards or leaves it. Boarding and leaving give a crew order and change the matching seat in the
 * same step, which keeps the two in agreement. People are addressed by post within the category in
 * the list and by roster number in the seats and orders; category_first converts between them.
 */
#include "screens/loadout_people.h"

#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "screens/craft_selection.h"
#include "screens/crew_page.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/loadout_cargo.h"
#include "screens/loadout_cargo_list.h"
#include "screens/loadout_navigation.h"
#include "screens/logistix_cargo_page.h"
#include "screens/roster.h"
#include "screens/screen_chrome.h"

#include <algorithm>

// Each seat holds a roster number or PEOPLE_FREE_SEAT, not a post in the category shown, so it
// stays valid when the category changes.
PeopleSeats people_seats;
// The location code of the craft whose seats are built; people sent aboard are ordered to it.
std::int32_t people_seat_code = 0;
std::int32_t people_category = 0;

namespace {

constexpr int categories = 8;
constexpr int prisoners = 7;
constexpr int marines = 5;
constexpr int transporter_seats = 10, shuttle_seats = 20, other_craft_seats = 4;
constexpr int transporter_code = 841, shuttle_code = 842, other_craft_code = 883;
constexpr int fighter_pilot_code = 745, fighter_copilot_code = 761, evacuation_pod_code = 777;
constexpr int hijacked_shuttle_code = 863;
constexpr int cargo_function = 4;
constexpr int not_on_board = 2;
constexpr int list_top = 100, row_height = 15;

// The list's range of posts: the first and last post of the category.
int list_first = 0;
int list_last = -1;

int category_first(int category)
{
    return crew_category_first[std::clamp(category, 0, categories - 1)];
}
int category_size(int category)
{
    // The table holds the first roster number of the 8 categories, followed by their 8 sizes, so
    // category 2 starts at entry 2 and has its size at entry 10.
    return crew_category_first[categories + std::clamp(category, 0, categories - 1)];
}

CrewMember* post_person(int post)
{
    // Posts are checked against the category's size, so a number past its end cannot reach into
    // the next category.
    if (!gamer || post < 0 || post >= category_size(people_category)) return nullptr;
    return gamer->crew_member(category_first(people_category) + post);
}

bool in_block(int code, int first)
{
    return code >= first && code < first + CRAFT_RECORD_COUNT;
}

bool shuttle_gone(int k)
{
    const std::int16_t state = gamer->shuttles[k].state;
    return state == CRAFT_DEPLOYED || state == CRAFT_LOST;
}

bool selection_reachable()
{
    return !craft_is_deployed(craft_selection_kind, craft_selection_index) &&
           craft_is_present(craft_selection_kind, craft_selection_index);
}

void select_no_font()
{
    const int none = -1;
    frontend_font_select(&none);
}

} // namespace

// Sets the seat count and the location code, then fills the seats from the front with everyone
// whose location is that code. A kind without seats here, or an index outside the records, leaves
// the earlier seats and code untouched.
void loadout_seats_build(int kind, int index)
{
    int count = 0, code = 0;
    switch (kind) {
    case 4:
        count = transporter_seats;
        code = transporter_code;
        break;
    case 2:
    case 3:
        if (index < 0 || index >= CRAFT_RECORD_COUNT) return;
        count = kind == 2 ? shuttle_seats : other_craft_seats;
        // Each craft has its own code, the block's first plus its index: shuttle 3 is 842 + 3 =
        // 845.
        code = (kind == 2 ? shuttle_code : other_craft_code) + index;
        break;
    default: return;
    }
    people_seats.count = static_cast<std::int16_t>(count);
    people_seat_code = code;
    std::fill(std::begin(people_seats.seat), std::end(people_seats.seat), PEOPLE_FREE_SEAT);
    if (!gamer) return;
    int taken = 0;
    // Stops when the seats are full, so further people with this code get no seat and person_leave
    // will not find them.
    for (int r = 0; r < ROSTER_SIZE && taken < count; ++r) {
        const CrewMember* person = gamer->crew_member(r);
        if (person && person->location() == code) people_seats.seat[taken++] = static_cast<std::int16_t>(r);
    }
}

bool person_may_board(int post)
{
    CrewMember* person = post_person(post);
    if (!person || !person->is_aboard()) return false;
    if (people_category == marines) {
        const std::int16_t code = person->location();
        person->set_location(LOCATION_PREPARING);
        person->set_location(code);
    }
    // Where the person is now decides whether they can be fetched. Subtracting the block's first
    // code gives the craft: 748 is the pilot of fighter 3. Codes in none of the blocks tested,
    // such as the transporter's 841, are allowed.
    const int code = person->location();
    if (in_block(code, fighter_pilot_code)) return gamer->fighters[code - fighter_pilot_code].fighter_is_available();
    if (in_block(code, fighter_copilot_code))
        return gamer->fighters[code - fighter_copilot_code].fighter_is_available();
    if (in_block(code, evacuation_pod_code) || code == LOCATION_SET_DOWN) return false;
    if (in_block(code, shuttle_code)) return !shuttle_gone(code - shuttle_code);
    if (in_block(code, hijacked_shuttle_code)) return !shuttle_gone(code - hijacked_shuttle_code);
    return true;
}

bool person_board(int post)
{
    if (!gamer || !selection_reachable()) return false;
    // The clamp keeps the seat loop inside the array whatever the count holds.
    const int seats = std::clamp<int>(people_seats.count, 0, PEOPLE_MAX_SEATS);
    int free = -1;
    for (int s = 0; s < seats && free < 0; ++s)
        if (people_seats.seat[s] == PEOPLE_FREE_SEAT) free = s;
    if (free < 0 || !person_may_board(post)) return false;
    const int roster = category_first(people_category) + post;
    // Someone already in this craft is refused, or they would take a second seat.
    if (gamer->crew_member(roster)->location() == people_seat_code) return false;
    gamer->crew_order(roster, people_seat_code);
    people_seats.seat[free] = static_cast<std::int16_t>(roster);
    return true;
}

bool person_leave(int post)
{
    if (!gamer || post < 0 || post >= category_size(people_category)) return false;
    const int roster = category_first(people_category) + post;
    const int seats = std::clamp<int>(people_seats.count, 0, PEOPLE_MAX_SEATS);
    int held = -1;
    // Only people seated in this craft can leave it; the seat is found by roster number.
    for (int s = 0; s < seats && held < 0; ++s)
        if (people_seats.seat[s] == roster) held = s;
    if (held < 0 || !selection_reachable()) return false;
    gamer->crew_order(roster, LOCATION_ON_STATION);
    // The freed seat stays as a gap, which the next person to board takes, as the first free seat.
    people_seats.seat[held] = PEOPLE_FREE_SEAT;
    return true;
}

void people_list_draw(int category, bool reset)
{
    people_category = std::clamp(category, 0, categories - 1);
    // A reset starts the category from its first post; scrolling passes false to keep the
    // item_first it has just set.
    if (reset) {
        item_first = 0;
        list_first = 0;
        list_last = category_size(people_category) - 1;
    }
    screen_restore_rect(list_top, 23, 300, 417);
    zones_clear(5, true);
    if (list_first < item_first)
        zone_add_image_button(shell_arrows[0][1], 100, 23, 5, -PEOPLE_PAGE_ROWS, people_scroll_clicked);
    else
        image_blit(shell_arrows[0][0], 100, 23, true);
    const int rows = std::min(list_last - item_first + 1, PEOPLE_PAGE_ROWS);
    int position = 0;
    for (int i = 0; i < rows; ++i) {
        CrewMember* person = post_person(item_first + i);
        if (person && person->is_present()) people_row_draw(i, position++, true);
    }
    if (list_last < item_first + PEOPLE_PAGE_ROWS)
        image_blit(shell_arrows[1][0], 120, 23, true);
    else
        zone_add_image_button(shell_arrows[1][1], 120, 23, 5, PEOPLE_PAGE_ROWS, people_scroll_clicked);
    if (HotZone* z = zone_add_image_button(roster_tab_pictures[people_category + 1][1], 70, 450, 5, 0,
                                           people_category_clicked))
        z->flags = ZONE_HOVER_ACTION;
}

// `i` finds the person and `position` the screen line. Both are stored in the arrow zones, as
// value and tag, so a click can redraw the same line without laying out the list again.
void people_row_draw(int i, int position, bool buttons)
{
    if (!gamer) return;
    const int y = row_height * position + list_top;
    const bool on_board =
        craft_replacement_check(craft_selection_kind, craft_selection_index, cargo_function) != not_on_board;
    const int post = item_first + i;
    const int roster = category_first(people_category) + post;
    CrewMember* person = post_person(post);
    const char* name = "VACANT";
    if (person && person->is_present()) {
        switch (people_category) {
        case 0: name = post == 0 ? gamer->rank_name() : officer_post_titles[std::clamp(post, 0, 8)]; break;
        case 1: {
            // A person in this category who is not an Officer gets an empty name.
            auto* pilot = dynamic_cast<Officer*>(person);
            name = pilot ? pilot->name() : "";
            break;
        }
        case 6: name = person->crew_member_name(); break;
        default: name = gamer->crew_slot_name(roster); break;
        }
    }
    // The strip ends at x 401, left of the arrows at 405 and 420, so a redraw with `buttons` false
    // leaves them standing.
    screen_restore_rect(y, 43, row_height, 358);
    select_no_font();
    text_colour(person ? person->list_colour() : 0xffaaaaaau);
    text_left_yx(y, 43, name ? name : "");
    text_right_yx(y, 400, gamer->crew_duty_text(roster));
    // Prisoners are listed but get no arrows, so they cannot be moved from here.
    if (!buttons || people_category == prisoners || !on_board) return;
    if (HotZone* z = zone_add_image_button(shell_arrows[2][1], y - 1, 405, 5, i, person_board_clicked)) z->tag = position;
    if (HotZone* z = zone_add_image_button(shell_arrows[3][1], y - 1, 420, 5, i, person_leave_clicked)) z->tag = position;
}

std::int32_t people_scroll_clicked(HotZone* zone)
{
    if (!zone) return 0;
    // The value is already a signed number of rows, a page up or down, and is added as it stands.
    item_first = static_cast<std::int16_t>(item_first + zone->value);
    people_list_draw(people_category, false);
    return 0;
}

std::int32_t people_category_clicked(HotZone*)
{
    const ScreenImage* plain[categories];
    const ScreenImage* lit[categories];
    for (int c = 0; c < categories; ++c) {
        plain[c] = &roster_tab_pictures[c + 1][0];
        lit[c] = &roster_tab_pictures[c + 1][1];
    }
    const int choice = loadout_picture_popup(plain, lit, categories, 70, 450);
    // A negative choice or the category already shown changes nothing, so the scroll position is
    // kept.
    if (choice >= 0 && choice != people_category) people_list_draw(choice, true);
    return 0;
}

std::int32_t person_board_clicked(HotZone* zone)
{
    // A refused boarding leaves the row as it was and gives no message. After a success only this
    // row is drawn again, to show the new duty text.
    if (!zone || !person_board(item_first + zone->value)) return 0;
    people_row_draw(zone->value, zone->tag, false);
    return 0;
}

std::int32_t person_leave_clicked(HotZone* zone)
{
    if (!zone || !person_leave(item_first + zone->value)) return 0;
    people_row_draw(zone->value, zone->tag, false);
    return 0;
}
