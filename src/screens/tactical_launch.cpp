/*
 * Runs the launch page, where the player looks through the craft by kind and number and changes a
 * craft's orders, arming and crew. The global launch_kind and launch_craft say which craft is
 * shown; the page is drawn from the game's records and its zones carry the step or post number
 * their callbacks need. A callback changes the record through `gamer` and then redraws just the
 * rows affected, while a change of craft or kind redraws the whole page. Zones of group 2 belong
 * to the left panel and those of group 3 to the pilot roster, so each side can be rebuilt without
 * the other. The pictures, portraits and sound are loaded before the first drawing and released
 * after the run loop ends.
 */
#include "screens/tactical_launch.h"

#include "core/game_calendar.h"
#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "data/system_defs.h"
#include "screens/craft_buttons.h"
#include "screens/craft_selection.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/roster.h"
#include "screens/screen_loop.h"
#include "screens/screen_popups.h"
#include "screens/tactical_screen.h"

#include <cstdio>
#include <string>

// The plain and the lit kind list, in the order popup_image_selector expects; the page heading is
// also cut from the lit one.
ScreenImage launch_kind_strips[2];
SoundBuffer* launch_sound = nullptr;
// The post whose portrait is on screen, or -1 when there is none.
std::int32_t launch_hovered_pilot = -1;

namespace {

constexpr std::uint32_t kGrey = 0xffaaaaaau;
constexpr std::uint32_t kRed = 0xffaa0000u;
constexpr std::uint32_t kGreen = 0xff55ff55u;
constexpr std::uint32_t kTeal = 0xff00aaaau;
constexpr int kStripRow = 23;
constexpr int kLabelGap = 6; // the least room between a label and its value
// The crew number of post 0 in each group: pilot posts 0 to 7 are crew members 9 to 16, and
// engineer posts 0 to 19 are 37 to 56.
constexpr int kFirstPilot = 9, kFirstFlightEngineer = 37;
constexpr int kFlightEngineers = 20;
// Location codes to which the fighter's index is added: 747 is the pilot's seat of fighter 2 and
// 763 its co-pilot's seat.
constexpr int kPilotCode = 745, kCopilotCode = 761, kReadyingCode = 793;
constexpr int kCommanderPilot = 253, kNobody = 255;
constexpr int kShuttleSeats = 20, kOcSeats = 4;
// Rows of the left panel.
constexpr int kStatusY = 50, kEngineersY = 64, kAssignmentY = 78, kArmingY = 92, kPilotY = 106, kCopilotY = 120;
constexpr int kSystemsY = 145;
constexpr int kPortraitY = 280, kPortraitX = 427;
constexpr int kRosterNameX = 373; // the pilot roster's name column

void select_font(bool frontend)
{
    const int none = -1;
    frontend_font_select(frontend ? &tactical_font : &none);
}

bool craft_valid()
{
    // The helpers below index the records without checks and rely on this test having passed. As
    // it limits the kind to 1 to 3, their default branch stands for kind 3.
    return gamer && launch_kind >= 1 && launch_kind <= 3 && launch_craft >= 0 && launch_craft < CRAFT_RECORD_COUNT &&
           launch_craft < craft_count_of_type(launch_kind);
}

std::int16_t craft_state()
{
    switch (launch_kind) {
    case 1:
        return gamer->fighters[launch_craft].state;
    case 2:
        return gamer->shuttles[launch_craft].state;
    default:
        return gamer->other_craft[launch_craft].state;
    }
}

std::int16_t craft_charge()
{
    switch (launch_kind) {
    case 1:
        return gamer->fighters[launch_craft].charge;
    case 2:
        return gamer->shuttles[launch_craft].charge;
    default:
        return gamer->other_craft[launch_craft].charge;
    }
}

const char* assignment_name()
{
    switch (launch_kind) {
    case 1:
        return gamer->fighters[launch_craft].fighter_mission_name();
    case 2:
        return Gamer::shuttle_order_name(gamer->shuttles[launch_craft].order);
    default:
        return Gamer::oc_order_name(gamer->other_craft[launch_craft].order);
    }
}

std::string percent(int value)
{
    return std::to_string(value) + "%";
}

// A label left at x 25 and its value right-aligned at x 240; a label that would run into the value is cut
// short and ends in a full stop.
void label_row(int y, const char* label, const std::string& value)
{
    // The width left for the label: a value 30 pixels wide leaves 240 - 30 - 6 - 25 = 179.
    const int room = 240 - text_width(value.c_str()) - kLabelGap - 25;
    text_aligned(y, 25, 0, text_cut_to_width(label, room).c_str());
    text_aligned(y, 240, 1, value.c_str());
}

// A value row drawn again: its value area restored and the new text right-aligned at x 240.
void value_row(int y, const std::string& value)
{
    select_font(false);
    text_colour(kGrey);
    // Only x 100 to 239 is put back, since the label to the left is not drawn again.
    screen_restore_rect(y, 100, 14, 140);
    text_aligned(y, 240, 1, value.c_str());
}

void status_row(bool restore)
{
    select_font(false);
    text_colour(kGrey);
    // The whole width of the panel is put back, because the time at x 250 may have to disappear
    // along with the state. A full page draw has already restored it and passes false.
    if (restore) screen_restore_rect(kStatusY, 25, 14, 325);
    label_row(kStatusY, "FLIGHT STATUS :", craft_state_text(craft_state()));
    const int state = craft_state();
    // -1 means that the state has no end time to show, while 0 is shown as dashes. Only fighters
    // have a time while readying; the other kinds have one for engineering alone.
    int minutes = -1;
    if (launch_kind == 1 && (state == CRAFT_READYING || state == CRAFT_ENGINEERING))
        minutes = gamer->fighter_readiness(launch_craft);
    else if (launch_kind == 2 && state == CRAFT_ENGINEERING)
        minutes = gamer->shuttle_readiness(launch_craft);
    else if (launch_kind == 3 && state == CRAFT_ENGINEERING)
        minutes = gamer->oc_readiness(launch_craft);
    if (minutes < 0) return;
    select_font(true);
    text_aligned(kStatusY, 250, 0, minutes ? minutes_to_date_time_text(minutes) : "- - - - -");
    select_font(false);
}

int engineers_on_station()
{
    int n = 0;
    for (int post = 0; post < kFlightEngineers; ++post)
        if (is_on_station(gamer->crew_member(kFirstFlightEngineer + post))) ++n;
    return n;
}

int readying_engineers(int k)
{
    int n = 0;
    for (int i = 0; i < 2; ++i)
        if (gamer->fighter_ready_crew(k, i) != kNobody) ++n;
    return n;
}

std::int32_t kind_selector_hover(HotZone* zone)
{
    // The kind menu opens as soon as the cursor reaches the heading; a null zone is ignored.
    if (zone) launch_kind_menu();
    return 0;
}

std::int32_t craft_step_clicked(HotZone* zone)
{
    if (!zone) return 0;
    const int count = craft_count_of_type(launch_kind);
    if (count < 1) return 0;
    // The step is read from the zone before the redraw, which clears the group the zone belongs
    // to. The index wraps at both ends: with 3 craft, 2 + 1 gives 0 and 0 - 1 gives 2.
    int next = launch_craft + zone->value;
    if (next >= count) next = 0;
    if (next < 0) next = count - 1;
    launch_craft = next;
    launch_page_draw();
    return 0;
}

std::int32_t engineers_clicked(HotZone* zone)
{
    if (zone) launch_flight_engineers(zone->value);
    return 0;
}

std::int32_t order_clicked(HotZone* zone)
{
    if (zone) launch_step_order(zone->value);
    return 0;
}

std::int32_t arming_clicked(HotZone* zone)
{
    if (zone) launch_toggle_arming();
    return 0;
}

std::int32_t pilot_dismiss_clicked(HotZone* zone)
{
    if (zone) launch_assign_pilot(-1);
    return 0;
}

std::int32_t copilot_dismiss_clicked(HotZone* zone)
{
    if (zone) launch_assign_copilot(-1);
    return 0;
}

void up_down_arrows(int y, ZoneCallback callback)
{
    // The zone values 1 and -1 are the steps that the callbacks pass on as their delta.
    zone_add_image_button(shell_arrows[0][1], y, 245, 2, 1, callback);
    zone_add_image_button(shell_arrows[1][1], y, 245 + shell_arrows[0][1].width, 2, -1, callback);
}

void restore_portrait_area()
{
    // Portrait 0 stands for the size of them all. The 45 extra rows take in the name and the duty,
    // written 5 and 15 pixels below the picture.
    const ScreenImage& frame = pilot_portraits[0];
    screen_restore_rect(kPortraitY, kPortraitX, frame.height + 45, frame.width);
}

} // namespace

bool craft_destroyed(int kind, int index)
{
    // An index out of range, like an unknown kind, counts as not destroyed, so a false result does
    // not prove that the craft exists.
    if (!gamer || index < 0 || index >= CRAFT_RECORD_COUNT) return false;
    switch (kind) {
    case 1:
        // A fighter whose crew ejected is as lost to this page as one shot down.
        return gamer->fighters[index].state == CRAFT_LOST || gamer->fighters[index].state == CRAFT_EJECTED;
    case 2:
        return gamer->shuttles[index].state == CRAFT_LOST;
    case 3:
        return gamer->other_craft[index].state == CRAFT_LOST;
    case 5:
        return gamer->drones[index].state == CRAFT_LOST;
    default:
        return false;
    }
}

std::string launch_engineers_text(int k)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d", readying_engineers(k), engineers_on_station());
    return text;
}

std::string launch_pilot_name(int pilot)
{
    // The commander is tested first because this number is a mark of its own and not a pilot post.
    if (pilot == kCommanderPilot) return "COMMANDER";
    // The cast gives null for a missing member or one who is no officer, and both then read as
    // VACANT.
    auto* officer = dynamic_cast<Officer*>(crew_pilot(pilot));
    const char* name = officer && pilot != kNobody ? officer->name() : nullptr;
    return name ? name : "VACANT";
}

void launch_page_draw()
{
    // The order matters: the background is restored and the old zones dropped before the validity
    // test, so a page without a valid craft is left empty and has no arrows to click.
    screen_restore_rect(15, 25, 415, 325);
    zones_clear(2, false);
    if (launch_kind == 1) {
        launch_pilot_roster();
    } else {
        // Only fighters take pilots from the roster, so for the other kinds its zones and its
        // picture are removed.
        zones_clear(3, true);
        screen_restore_rect(70, 350, 355, 275);
    }
    if (!craft_valid()) return;

    const ScreenImage& strip = launch_kind_strips[1];
    // The lit strip holds the kinds one below the other, 23 rows each: kind 2 is cut from rows 23
    // to 45.
    image_blit_part(strip, (launch_kind - 1) * kStripRow, 0, kStripRow, strip.width, 15, 25, true);
    zone_add_rect(15, 25, 15 + kStripRow - 1, 25 + strip.width - 1, 2, 0, kind_selector_hover)->flags =
        ZONE_HOVER_ACTION;
    int x = 25 + strip.width + 5;
    const ScreenImage& number = launch_craft_buttons[launch_craft][1];
    image_blit(number, 15, x, true);
    x += number.width + 5;
    zone_add_image_button(shell_arrows[4][1], 15, x, 2, -1, craft_step_clicked);
    x += shell_arrows[4][1].width + 2;
    zone_add_image_button(shell_arrows[5][1], 15, x, 2, 1, craft_step_clicked);

    select_font(false);
    // The heading and the craft arrows are in place by now, so the player can still step on from a
    // destroyed craft, but nothing about it can be changed.
    if (craft_destroyed(launch_kind, launch_craft)) {
        text_colour(kRed);
        text_aligned(kStatusY, 25, 0, "FLIGHT STATUS :");
        text_aligned(kStatusY, 240, 1, "DESTROYED");
        return;
    }

    // The craft's systems that its class has, with the repair's end for those under repair; the list and
    // its averages in the front-end font, so that the longest system names keep clear of the values.
    select_font(true);
    // The empty range 0 to -1 makes the loop below do nothing if no range is filled in.
    int first = 0, last = -1, y = kSystemsY, sum = 0, listed = 0;
    system_range(launch_kind, launch_craft, first, last);
    for (int n = 0; n <= last - first; ++n) {
        const int def = craft_system_def(launch_kind, launch_craft, n);
        const ShipSystem* system = craft_system_record(launch_kind, launch_craft, n);
        // Systems the class lacks take up no row and stay out of the average.
        if (def < 0 || !system) continue;
        text_colour(system_list_colour(system->state, system->condition));
        const std::string name(system_display_name(def));
        label_row(y, name.c_str(), percent(system->condition));
        // Repair times are looked up by the number in the whole list, hence first + n, while the
        // calls above take n within the craft.
        if (system->state == 4) text_aligned(y, 250, 0, minutes_to_date_time_text(gamer->repair_minutes(first + n)));
        sum += system->condition;
        ++listed;
        y += 14;
    }
    y += 10;
    text_colour(kGreen);
    // The division drops the fraction, so 100 and 95 give 97; a craft with no listed systems shows
    // 0.
    label_row(y, "OPERATIONAL AVERAGE :", percent(listed ? sum / listed : 0));
    label_row(y + 14, "REACTOR CHARGE :", percent(craft_charge()));
    select_font(false);

    status_row(false);
    // A craft that is not available still shows its values but gets no arrows, so they cannot be
    // altered from here.
    const bool available = craft_is_available(launch_kind, launch_craft);
    if (launch_kind == 1) {
        const FighterRecord& f = gamer->fighters[launch_craft];
        label_row(kEngineersY, "FLIGHT ENGINEERS :", launch_engineers_text(launch_craft));
        if (available) up_down_arrows(kEngineersY, engineers_clicked);
        label_row(kAssignmentY, "ASSIGNMENT :", assignment_name());
        if (available) up_down_arrows(kAssignmentY, order_clicked);
        // Every mode except the manual one reads as ON, matching the test in launch_toggle_arming.
        label_row(kArmingY, "AUTO ARM :", f.rearm_mode == CRAFT_MANUAL ? "OFF" : "ON");
        if (available) zone_add_image_button(shell_arrows[3][1], kArmingY, 245, 2, 1, arming_clicked);
        label_row(kPilotY, "PILOT :", launch_pilot_name(gamer->find_fighter_pilot(launch_craft)));
        if (available) zone_add_image_button(shell_arrows[2][1], kPilotY, 245, 2, -1, pilot_dismiss_clicked);
        label_row(kCopilotY, "CO-PILOT :", launch_pilot_name(gamer->find_fighter_copilot(launch_craft)));
        if (available) zone_add_image_button(shell_arrows[2][1], kCopilotY, 245, 2, -1, copilot_dismiss_clicked);
        return;
    }
    label_row(kAssignmentY, "ASSIGNMENT :", assignment_name());
    if (available) up_down_arrows(kAssignmentY, order_clicked);
    const int seats = launch_kind == 2 ? kShuttleSeats : kOcSeats;
    // Seats are counted one by one, because an empty seat is marked by kNobody and may lie between
    // taken ones.
    int crew = 0;
    for (int n = 0; n < seats; ++n) {
        const int occupant =
            launch_kind == 2 ? gamer->shuttle_occupant(launch_craft, n) : gamer->oc_occupant(launch_craft, n);
        if (occupant != kNobody) ++crew;
    }
    label_row(kPilotY, "TOTAL CREW:", std::to_string(crew));
    if (launch_kind == 3) {
        int missiles = 0;
        for (std::int16_t item : gamer->other_craft[launch_craft].gun_ammo)
            if (item != EMPTY_ITEM) ++missiles;
        label_row(kCopilotY, "TOTAL MISSILES:", std::to_string(missiles));
    }
}

void launch_kind_menu()
{
    const ScreenImage& strip = launch_kind_strips[0];
    const int entry =
        popup_image_selector(launch_kind_strips, 15, 25, 12, 0, kStripRow, 10, 20, strip.height + 25, strip.width + 35);
    if (entry < 0) return;
    const int kind = entry + 1;
    // Choosing the kind already shown keeps the current craft, and a kind without craft is
    // refused.
    if (kind == launch_kind || craft_count_of_type(kind) < 1) return;
    launch_kind = kind;
    // The old index may not exist in the new kind, so the page starts again at its first craft.
    launch_craft = 0;
    launch_page_draw();
}

void launch_step_order(int delta)
{
    if (!craft_valid() || craft_destroyed(launch_kind, launch_craft)) return;
    switch (launch_kind) {
    case 1: {
        // A reference into the record, so the assignment at the end changes the game at once.
        std::int16_t& mission = gamer->fighters[launch_craft].mission;
        // A fighter without a mission steps to the first one (or, going down, where a step down from
        // the first lands); its marker is no mission number to count on from.
        int m = mission == MISSION_UNASSIGNED ? (delta > 0 ? 0 : -1) : (mission + delta) % 10;
        if (m < 0) m = 6;
        mission = static_cast<std::int16_t>(m);
        break;
    }
    case 2: {
        std::int16_t& order = gamer->shuttles[launch_craft].order;
        // A C++ remainder keeps the sign: 8 + 1 gives 9 % 9 = 0, while 0 - 1 gives -1 and is
        // turned into 8. The orders of the third kind wrap the same way between 0 and 3.
        int o = (order + delta) % 9;
        if (o < 0) o = 8;
        order = static_cast<std::int16_t>(o);
        break;
    }
    default: {
        std::int16_t& order = gamer->other_craft[launch_craft].order;
        int o = (order + delta) % 4;
        if (o < 0) o = 3;
        order = static_cast<std::int16_t>(o);
        break;
    }
    }
    value_row(kAssignmentY, assignment_name());
}

void launch_toggle_arming()
{
    if (!craft_valid() || launch_kind != 1 || craft_destroyed(launch_kind, launch_craft)) return;
    std::int8_t& mode = gamer->fighters[launch_craft].rearm_mode;
    mode = mode == CRAFT_MANUAL ? CRAFT_AUTO : CRAFT_MANUAL;
    value_row(kArmingY, mode == CRAFT_MANUAL ? "OFF" : "ON");
}

void launch_flight_engineers(int delta)
{
    if (!craft_valid() || launch_kind != 1 || craft_destroyed(launch_kind, launch_craft)) return;
    const int k = launch_craft;
    if (delta < 1) {
        // Removing an engineer takes the one in the first slot; with that slot empty, nothing
        // happens.
        const int post = gamer->fighter_ready_crew(k, 0);
        if (post == kNobody) return;
        gamer->crew_order(kFirstFlightEngineer + post, LOCATION_ON_STATION);
    } else {
        // A fighter has two readying slots, so a third engineer is refused before anyone is moved.
        if (readying_engineers(k) >= 2) return;
        int chosen = -1;
        // The search ends at the lowest post whose engineer is present and on station.
        for (int post = 0; post < kFlightEngineers && chosen < 0; ++post) {
            CrewMember* p = gamer->crew_member(kFirstFlightEngineer + post);
            if (p && p->is_present() && p->location() == LOCATION_ON_STATION) chosen = post;
        }
        if (chosen < 0) return;
        gamer->crew_order(kFirstFlightEngineer + chosen, kReadyingCode + k);
        FighterRecord& f = gamer->fighters[k];
        // Only an offline fighter starts the 30 minutes; a second engineer joining one that is
        // already readying does not set the time back.
        if (f.state == CRAFT_OFFLINE) {
            f.ready_minutes = 30;
            f.state = CRAFT_READYING;
        }
    }
    value_row(kEngineersY, launch_engineers_text(k));
    // Adding an engineer may have changed the state and its end time, so the status row is drawn
    // again too.
    status_row(true);
}

namespace {

// A pilot's name as the roster shows it: a name that would run into the widest value of the first column
// (right-aligned at first_column) is cut short and ends in a full stop.
std::string roster_name(const char* name, int first_column)
{
    // The room runs from the name column to the widest value, less 4 pixels: with "100" 18 wide
    // and the column at 460, that is 460 - 18 - 4 - 373 = 65.
    return text_cut_to_width(name, first_column - text_width("100") - 4 - kRosterNameX);
}

} // namespace

void launch_pilot_roster()
{
    // The zones are rebuilt on each call, otherwise repeated redraws would pile up zones for the
    // same rows.
    zones_clear(3, true);
    if (!gamer) return;
    text_colour(kGrey);
    select_font(false);
    text_aligned(70, 491, 2, "COMBAT PILOTS");
    select_font(true);
    static const struct {
        const char* head;
        int x;
    } heads[7] = {{"LF", 460}, {"FF", 485}, {"AI", 510}, {"DF", 535}, {"BA", 560}, {"CM", 585}, {"CK", 610}};
    for (const auto& h : heads) text_aligned(85, h.x, 1, h.head);
    // The rows in the same font as the heads, so that a long name keeps clear of the first column.
    int y = 100;
    for (int post = 0; post < 8; ++post) {
        CrewMember* p = gamer->crew_member(kFirstPilot + post);
        // Absent pilots leave no gap in the list, so a row's position does not tell its post; the
        // zone carries the post instead.
        if (!p || !p->is_present()) continue;
        screen_restore_rect(y, 350, 16, 238);
        text_colour(p->list_colour());
        auto* pilot = dynamic_cast<Pilot*>(p);
        text_aligned(y, kRosterNameX, 0, roster_name(pilot ? pilot->name() : nullptr, heads[0].x).c_str());
        if (is_on_station(p)) image_blit(shell_arrows[3][0], y, 350, true);
        const std::uint16_t flags = p->flags();
        // Cloning is tested before death, so a member with both flags is shown as cloning.
        if (flags & (CREW_CLONING | CREW_CLONING_SUSPENDED)) {
            text_aligned(y, 535, 2, "- - CLONING - -");
        } else if (flags & CREW_DEAD) {
            text_aligned(y, 535, 2, "- - DEAD - -");
        } else {
            // The last four figures exist only for a Pilot, and 0 stands in when the member is not
            // one.
            const int values[7] = {crew_life_factor(p),     crew_fatigue_factor(p), p->ability,
                                   pilot ? pilot->df : 0,   pilot ? pilot->ba : 0,  pilot ? pilot->sorties : 0,
                                   pilot ? pilot->kills : 0};
            for (int i = 0; i < 7; ++i) text_aligned(y, heads[i].x, 1, std::to_string(values[i]).c_str());
        }
        zone_add_rect(y, 350, y + 14, 610, 3, post, launch_pilot_hover)->flags = ZONE_HOVER_ACTION;
        y += 17;
    }
    // Its value of -1 is no post, and launch_pilot_hover answers such a value by taking the
    // portrait away.
    zone_add_rect(0, 0, 0, 0, 3, -1, launch_pilot_hover)->flags = ZONE_PASSIVE;
    select_font(false);
}

std::int32_t launch_pilot_hover(HotZone* zone)
{
    if (!zone || !gamer) return 0;
    const int post = zone->value;
    if (post < 0 || post > 7) {
        // The area is restored only if a portrait was showing, so repeated calls with no pilot
        // under the cursor draw nothing.
        if (launch_hovered_pilot != -1) {
            launch_hovered_pilot = -1;
            restore_portrait_area();
        }
        return 0;
    }
    // The sound and the drawing happen once for each newly hovered pilot, while the button test at
    // the end runs on every call with a valid post.
    if (post != launch_hovered_pilot) {
        launch_hovered_pilot = post;
        frontend_sound_play(launch_sound);
        restore_portrait_area();
        const ScreenImage& portrait = pilot_portraits[post];
        image_blit(portrait, kPortraitY, kPortraitX, true);
        text_colour(kTeal);
        select_font(false);
        CrewMember* p = gamer->crew_member(kFirstPilot + post);
        auto* pilot = dynamic_cast<Pilot*>(p);
        const char* name = pilot ? pilot->name() : nullptr;
        const int h = pilot_portraits[0].height;
        text_aligned(h + 285, 491, 2, name ? name : "");
        char duty[24] = "";
        // A missing member gets 0, which lies outside the seat codes and leaves the duty line
        // empty.
        const int code = p ? p->location() : 0;
        if (code >= kPilotCode && code <= 776) {
            const bool copilot = code >= kCopilotCode;
            // The fighter is shown counting from 1: code 763 is 763 - 761 + 1 = 3 and reads "FC3
            // COPILOT".
            std::snprintf(duty, sizeof duty, "FC%d %s", code - (copilot ? kCopilotCode : kPilotCode) + 1,
                          copilot ? "COPILOT" : "PILOT");
        }
        text_aligned(h + 295, 491, 2, duty);
    }
    // A held button turns the hover into an assignment. The roster's zones are rebuilt in there,
    // so the post was copied earlier and `zone` must not be used after this call.
    if (ui_buttons != 0) launch_assign_pilot(post);
    return 0;
}

void launch_assign_pilot(int post)
{
    if (!craft_valid() || launch_kind != 1 || craft_destroyed(launch_kind, launch_craft)) return;
    const int k = launch_craft;
    const int current = gamer->find_fighter_pilot(k);
    if (post == -1) {
        if (current == kNobody) return;
        // The commander is crew member 0; the others are found by adding the first pilot's number
        // to their post.
        gamer->send_off_duty(current == kCommanderPilot ? 0 : current + kFirstPilot);
    } else {
        if (post < 0 || post > 7 || !is_on_station(gamer->crew_member(kFirstPilot + post))) return;
        // With the pilot's seat taken, the click goes on to the co-pilot's seat, so clicking two
        // pilots in turn crews the fighter.
        if (current != kNobody) {
            launch_assign_copilot(post);
            return;
        }
        gamer->crew_order(kFirstPilot + post, kPilotCode + k);
    }
    // The move changes who is on station, so the roster is drawn again along with the seat's row.
    launch_pilot_roster();
    value_row(kPilotY, launch_pilot_name(gamer->find_fighter_pilot(k)));
}

void launch_assign_copilot(int post)
{
    if (!craft_valid() || launch_kind != 1 || craft_destroyed(launch_kind, launch_craft)) return;
    const int k = launch_craft;
    const int current = gamer->find_fighter_copilot(k);
    if (post == -1) {
        if (current == kNobody) return;
        gamer->send_off_duty(current + kFirstPilot);
    } else {
        // A taken co-pilot's seat ends the matter: the occupant has to be dismissed before another
        // pilot can have it.
        if (post < 0 || post > 7 || !is_on_station(gamer->crew_member(kFirstPilot + post)) || current != kNobody)
            return;
        gamer->crew_order(kFirstPilot + post, kCopilotCode + k);
    }
    launch_pilot_roster();
    value_row(kCopilotY, launch_pilot_name(gamer->find_fighter_copilot(k)));
}

int tactical_launch_screen()
{
    screen_open("tac-lau.bmp");
    image_load("lamenu0.bmp", launch_kind_strips[0]);
    image_load("lamenu1.bmp", launch_kind_strips[1]);
    launch_sound = frontend_sound_load("fe08.wav");
    // Starts at the first kind that has craft. If none has, the kind ends at 4, which craft_valid
    // refuses, and the page stays empty.
    launch_kind = 1;
    launch_craft = 0;
    while (craft_count_of_type(launch_kind) < 1 && launch_kind < 4) ++launch_kind;
    // A value left from an earlier visit would keep that pilot's portrait from being drawn on the
    // first hover.
    launch_hovered_pilot = -1;
    launch_craft_buttons_load(true);
    // The portraits, like the strips and the number buttons, must be there before the first page
    // draw, which takes its pictures and sizes from them.
    tactical_portraits(1);
    launch_page_draw();
    // Returns only when the player leaves the screen; until then the zone callbacks do the work,
    // so nothing they use may be released earlier.
    const int result = screen_run();
    tactical_portraits(0);
    launch_craft_buttons_load(false);
    zones_clear(2, true);
    image_free(launch_kind_strips[0]);
    image_free(launch_kind_strips[1]);
    const int none = -1;
    frontend_font_select(&none);
    frontend_sound_free(launch_sound);
    return result;
}
