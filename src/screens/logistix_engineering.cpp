/*
 * Works out and draws the engineers' panel. `show_engineering` picks the first post and sets the
 * minute hook, `engineering_view` turns up to ten posts into lines, and
 * `draw_engineering_assignments` puts them on the screen. The arrows call `show_engineering` again
 * with the first post of their page as the zone's value. The view draws nothing itself, so it can
 * be read without a screen.
 */
#include "screens/logistix_engineering.h"

#include "core/game_calendar.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "data/system_defs.h"
#include "screens/computer_helpers.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/logistix_screen.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"

#include <cstdio>

std::int32_t engineer_first_row = 0;

namespace {

// Posts 0 to 19 are the ship's own engineers, and 20 to 29 those of the base.
constexpr int ship_posts = 20;
constexpr int all_posts = 30;
constexpr int roster_first_engineer = 17;
constexpr std::uint32_t grey = 0xffaaaaaau;
constexpr std::uint32_t green = 0xff55ff55u;
constexpr std::uint32_t yellow = 0xffffff00u;

// Null for a post out of range, for an empty post and without a commander, so callers need only
// one test.
CrewMember* post_person(int post)
{
    return gamer && post >= 0 && post < all_posts ? gamer->system_engineers[post].get() : nullptr;
}

} // namespace

EngineeringView engineering_view(int first)
{
    EngineeringView v;
    if (!gamer) return v;
    int line = 0;
    for (int post = first; post < first + 10 && post < all_posts; ++post) {
        CrewMember* p = post_person(post);
        if (!p || !p->is_present()) continue;
        ++line;
        EngineeringLine l;
        // A ship engineer keeps his post's number even when others are missing, while the base
        // crew are counted as listed: with only posts 20 and 22 filled they read 1 and 2.
        l.number = post < ship_posts ? post + 1 : line;
        l.colour = grey;
        const int d = p->location();
        if (!p->is_aboard()) {
            l.text = p->medical_state_text();
        } else if (is_on_station(p)) {
            l.text = "AVAILABLE";
        } else {
            l.colour = green;
            char text[96];
            if (d >= 738 && d <= 741) {
                std::snprintf(text, sizeof text, "CLEARING RADIATION FROM %s", location_area_name(d));
                l.text = text;
            } else if (d >= 0 && d <= 736) {
                // 737 is no ship system: it reads as a place like any other below.
                l.text = location_area_name(d);
                const ShipSystem* s = gamer->ship_system(d);
                // A system without a record passes -1 as its definition.
                l.system = std::string(system_display_name(s ? s->definition : -1));
                l.end = minutes_to_date_time_text(gamer->repair_minutes(d));
                if (s && system_priority(*s)) l.end += " (p)";
            } else {
                // Engineers follow the first 17 in the crew roster, so post 0 is asked for as crew
                // member 17.
                std::snprintf(text, sizeof text, "LOCATED IN %s", gamer->crew_duty_text(post + roster_first_engineer));
                l.text = text;
            }
        }
        v.lines.push_back(std::move(l));
    }
    if (!logistix_docked) {
        v.arrows = true;
        // Post 10 is the first of the second page, and its engineer alone decides whether there is
        // a page to go down to.
        CrewMember* tenth = post_person(10);
        const bool second_page = tenth && tenth->is_present();
        if (first == 0 && second_page)
            v.down_active = true;
        else
            v.up_active = true;
    }
    return v;
}

// Clears group 3 first, because the arrows are added again at each call. Lines are 32 apart, so
// ten of them start at y 103 to 391, each with room for the end time 13 below.
void draw_engineering_assignments()
{
    zones_clear(3, true);
    screen_restore_rect(60, 330, 380, 310);
    text_colour(grey);
    text_centre_yx(75, 470, "ENGINEERING ASSIGNMENTS");
    const EngineeringView v = engineering_view(engineer_first_row);
    int y = 103;
    for (const EngineeringLine& l : v.lines) {
        char number[16];
        std::snprintf(number, sizeof number, "%d)", l.number);
        text_colour(grey);
        text_right_yx(y, 371, number);
        text_colour(l.colour);
        text_left_yx(y, 375, l.text.c_str());
        if (!l.system.empty()) text_left_yx(y, 450, l.system.c_str());
        if (!l.end.empty()) {
            text_colour(yellow);
            text_left_yx(y + 13, 375, l.end.c_str());
        }
        y += 32;
    }
    if (!v.arrows) return;
    if (v.down_active) {
        image_blit(shell_arrows[0][0], 378, 336, true);
        // The value is the first post of the page to open: 10 here, 0 for the up arrow.
        zone_add_image_button(shell_arrows[1][1], 390, 336, 3, 10, show_engineering);
    } else {
        zone_add_image_button(shell_arrows[0][1], 378, 336, 3, 0, show_engineering);
        image_blit(shell_arrows[1][0], 390, 336, true);
    }
}

std::int32_t show_engineering(HotZone* zone)
{
    minute_hook = engineering_minute_hook;
    // Docked, the zone is ignored and the base crew is shown; aboard, a call without a zone starts
    // at the first post.
    engineer_first_row = logistix_docked ? 20 : zone ? zone->value : 0;
    draw_engineering_assignments();
    return 0;
}

void engineering_minute_hook()
{
    show_engineering(nullptr);
}
