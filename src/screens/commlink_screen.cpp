/*
 * Runs one visit to the Commlink computer: a report code picks a mode, the mode picks what is
 * drawn, and the mode left standing at the end decides which screen follows. commlink_screen turns
 * commlink_location into commlink_mode, draws the page, adds the menu zones and enters the run
 * loop, from which clicks come back as zone callbacks. The callbacks share commlink_mode,
 * log_lines and log_first_line, so the arrows, prompts and scrolling read the mode to learn
 * whether the log is on show. A bulletin first passes through commlink_bulletin_effects, which
 * changes the commander record, and is then drawn.
 */
#include "screens/commlink_screen.h"

#include "core/error_log.h"
#include "core/frame_state.h"
#include "core/game_calendar.h"
#include "core/game_config.h"
#include "core/game_random.h"
#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "crew/ship_system.h"
#include "platform/paths.h"
#include "screens/current_location.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/personnel_panels.h"
#include "screens/record_accessors.h"
#include "screens/screen_chrome.h"
#include "screens/screen_functions.h"
#include "screens/screen_loop.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Changes during a visit as the menu and the prompts switch pages; the value standing when the run
// loop ends is the one commlink_next_screen judges.
std::int16_t commlink_mode = COMMLINK_LOG;
std::int32_t court_martial_delay = 0;
std::vector<std::string> log_lines;
// Loading, scrolling and deleting set it to 0 or move it by whole pages of 24, so here it stays a
// multiple of kLogPageLines.
int log_first_line = 0;

namespace {

constexpr int kSystemMainComputer = 3;
constexpr int kSystemCommlink = 4;
constexpr int kScreenQuitConfirm = 98;
constexpr std::uint32_t kGrey = 0xffaaaaaau;
constexpr std::uint32_t kMalfunctionRed = 0xffaa0000u;
constexpr int kWrapWidth = 500;
constexpr std::size_t kRecordLength = 255;
// The text area of the log page.
constexpr int kAreaTop = 80, kAreaLeft = 45, kAreaHeight = 360, kAreaWidth = 550;
constexpr int kLabelX = 100, kValueX = 220;

// Without a commander no system counts as destroyed, so the log page still draws.
bool system_destroyed(int n)
{
    return gamer && system_is_destroyed(gamer->ship_system(n));
}
// Losing either system is enough to blank the log page and withhold the menu.
bool computers_down()
{
    return system_destroyed(kSystemCommlink) || system_destroyed(kSystemMainComputer);
}

// A name may fill its array with no terminating NUL, so the length search stops at N instead of
// running on into the next field.
template <std::size_t N> std::string field_text(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// Has the plain function type that commlink_wrap takes as its measure, which keeps the wrapping
// itself free of the font.
int front_end_text_width(const char* text)
{
    return text_width(text);
}

// The bounds test behind paging: a further page exists when line_at(first + 24) holds. With
// exactly 24 lines the last index is 23, so there is no second page.
bool line_at(int index)
{
    return index >= 0 && std::size_t(index) < log_lines.size();
}

// Leaves the screen untouched while the computers are down. Lines stand 14 pixels apart, so a full
// page of 24 starts its last line at 80 + 14 * 23 = 402, inside the area that ends at 440.
void page_draw(int first)
{
    if (computers_down()) return;
    screen_restore_rect(kAreaTop, kAreaLeft, kAreaHeight, kAreaWidth);
    text_colour(kGrey);
    for (int i = 0; i < kLogPageLines && line_at(first + i); ++i)
        print_left(log_lines[std::size_t(first + i)].c_str(), kAreaLeft, kAreaTop + 14 * i);
}

// Declared ahead because the two depend on each other: arrows_draw registers this callback, which
// comes back to arrows_draw through commlink_scroll.
std::int32_t arrow_clicked(HotZone* zone);

void arrows_draw()
{
    zones_clear(3, false);
    // Picture 1 is the live arrow and picture 0 the dead one. The same condition decides below
    // whether the arrow gets a zone or is merely blitted, so look and behaviour must change
    // together.
    const ScreenImage& up = shell_arrows[0][log_first_line >= 1 && commlink_mode == COMMLINK_LOG ? 1 : 0];
    const bool down_live = line_at(log_first_line + kLogPageLines) && commlink_mode == COMMLINK_LOG;
    const ScreenImage& down = shell_arrows[1][down_live ? 1 : 0];
    // Both arrows take their x from the live up picture, whose right edge lands at 41, just left
    // of the text area at 45. A picture 16 wide would go to x 25.
    const int x = 41 - shell_arrows[0][1].width;
    screen_restore_rect(80, x, up.height, up.width);
    screen_restore_rect(100, x, down.height, down.width);
    if (log_first_line >= 1 && commlink_mode == COMMLINK_LOG)
        zone_add_image_button(up, 80, x, 3, 1, arrow_clicked);
    else
        image_blit(up, 80, x, true);
    if (down_live)
        zone_add_image_button(down, 100, x, 3, 2, arrow_clicked);
    else
        image_blit(down, 100, x, true);
}

// The zone's value, 1 for up and 2 for down as given in arrows_draw, goes on unchanged as the
// scroll direction.
std::int32_t arrow_clicked(HotZone* zone)
{
    if (zone->pressed && (ui_buttons & 1)) commlink_scroll(zone->value);
    return 0;
}

// The log page as the menu's first zone shows it.
void show_log_page()
{
    screen_open("com-log.bmp");
    zones_clear(2, true);
    // Must precede arrows_draw, which offers live arrows in this mode alone.
    commlink_mode = COMMLINK_LOG;
    page_draw(log_first_line);
    arrows_draw();
}

std::int32_t confirm_clicked(HotZone* zone);

// The large-log form is written over the log's text area and keeps the open background; the other
// form opens its own picture. In both, the zone value 1 means delete and 0 means keep.
void prompt(bool large)
{
    text_colour(kGrey);
    if (large) {
        screen_restore_rect(kAreaTop, kAreaLeft, kAreaHeight, kAreaWidth);
        text_centre_yx(190, 320, "WARNING: LOG FILE IS GETTING LARGE. DELETE IT?");
        zone_add_text_centre(210, 290, "YES", 2, 1, confirm_clicked);
        zone_add_text_centre(210, 350, "NO", 2, 0, confirm_clicked);
        // A prompt mode is what lets YES work: commlink_log_delete returns at once while the mode
        // is COMMLINK_LOG.
        commlink_mode = COMMLINK_LARGE_LOG_PROMPT;
        return;
    }
    screen_open("com-clr.bmp");
    zones_clear(2, true);
    text_colour(kGrey);
    text_left_yx(190, 240, "DELETE COMMLINK LOG?");
    zone_add_text_centre(190, 400, "YES", 2, 1, confirm_clicked);
    zone_add_text_centre(190, 430, "NO", 2, 0, confirm_clicked);
    commlink_mode = COMMLINK_DELETE_PROMPT;
}

// Both answers end on the log page. After NO to the large-log prompt that is the log's last page,
// because mode_page had already loaded the lines before asking.
std::int32_t confirm_clicked(HotZone* zone)
{
    if (!zone->pressed || !(ui_buttons & 1)) return 0;
    // The value is read before show_log_page clears layer 2, the layer this zone lives in.
    if (zone->value == 1) commlink_log_delete();
    show_log_page();
    return 0;
}

void status_page()
{
    screen_open("com-sta.bmp");
    zones_clear(2, true);
    // Set before the test for a commander, so that even a page without panels leaves by the status
    // page's route in commlink_next_screen.
    commlink_mode = COMMLINK_STATUS_PAGE;
    text_colour(kGrey);
    if (!gamer) return;
    personnel_panel(*gamer, 14, 0, 85, 26, 320);
    if (has_service_caste(*gamer)) personnel_panel(*gamer, 16, 0, 85, 344, 610);
    if (gamer->career == 0) crew_statistics_panel(*gamer);
}

// Serves hovering and clicking alike: with no button down it moves the highlight, with bit 0 of
// ui_buttons set it opens a page, and other buttons do nothing.
std::int32_t menu_clicked(HotZone* zone)
{
    if (!zone->pressed) return 0;
    if (ui_buttons == 0) return hover_highlight(zone);
    if (!(ui_buttons & 1)) return 0;
    hover_highlight(nullptr);
    if (zone->value == 5) show_log_page();
    else if (zone->value == 6) status_page();
    else if (zone->value == 7) prompt(false);
    return 0;
}

std::int32_t hover(HotZone* zone)
{
    return hover_highlight(zone);
}

// Runs after mode_page and reads the mode that function settled on. Bulletin modes return at once
// and keep the exit zone bulletin_draw gave them. The large-log prompt skips the malfunction test,
// so its question still gets the menu beneath it.
void commlink_menu()
{
    const int mode = commlink_mode;
    if (mode != COMMLINK_LOG && mode != COMMLINK_DELETE_PROMPT && mode != COMMLINK_LARGE_LOG_PROMPT) return;
    if (mode != COMMLINK_LARGE_LOG_PROMPT && computers_down()) {
        text_colour(kMalfunctionRed);
        print_left("COMMLINK COMPUTER IS MALFUNCTIONING!", 50, 106);
        return;
    }
    if (mode != COMMLINK_LARGE_LOG_PROMPT) zones_clear(1, false);
    // Left edge, right edge and zone value of the three buttons; the values 5, 6 and 7 are the
    // ones menu_clicked tests for.
    const int spans[3][3] = {{52, 105, 5}, {106, 164, 6}, {165, 219, 7}};
    for (const auto& s : spans) zone_add_rect(427, s[0], 458, s[1], 1, s[2], menu_clicked)->flags = ZONE_HOVER_ACTION;
    zone_add_rect(0, 0, 0, 0, 1, -1, hover)->flags = ZONE_PASSIVE;
    if (mode != COMMLINK_LARGE_LOG_PROMPT) arrows_draw();
}

// ---- bulletins ----

void line(int y, const char* label, const char* value)
{
    if (label) print_left(label, kLabelX, y);
    if (value) print_left(value, kValueX, y);
}

// Kind 1 stops after y 120, leaving 135 free for the subject. Kind 0 uses 135 for the location, so
// those bulletins put the violations at 150 and the subject at 165. It reads gamer without a test;
// mode_page has made sure of one.
void commlink_header(int kind)
{
    line(90, "DATE/TIME:", minutes_to_date_time_text(gamer->clock));
    line(105, "FROM:", "COMMAND CENTER");
    if (kind == 1) {
        line(120, "TO:", "REQUISITIONS");
        return;
    }
    char to[96];
    std::snprintf(to, sizeof to, "%s %s", gamer->rank_name(), field_text(gamer->name).c_str());
    line(120, "TO:", to);
    line(135, "LAST LOCATION:", gamer->current_loc());
}

// Has no click action of its own: the callback only highlights, and ZONE_ENDS_LOOP makes the click
// leave the run loop.
void commlink_exit_zone()
{
    zone_add_rect(430, 50, 460, 220, 2, return_screen, hover)->flags = ZONE_HOVER_ACTION | ZONE_ENDS_LOOP;
}

// The cast gives null when crew member 0 is absent or is not a Pilot, and the count is then 0.
int own_kills()
{
    const auto* own = dynamic_cast<const Pilot*>(gamer->crew_member(0));
    return own ? own->kills : 0;
}

void results_lines()
{
    char text[64];
    std::snprintf(text, sizeof text, "EXPERIENCE POINTS: %d", gamer->experience);
    line(195, text, nullptr);
    std::snprintf(text, sizeof text, "COMBAT KILLS: %d", own_kills());
    line(225, text, nullptr);
}

// Shows the count as it stands after commlink_bulletin_effects, which mode_page runs before
// drawing.
void violations_line()
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", gamer->demerits);
    line(150, "VIOLATIONS:", text);
}

// The n-th text, counted from 0, lands at y + n * step: the seven lines of the directive run from
// 195 to 285. A second block must start beyond the first, as the guilty text does at 240 after
// lines at 195 and 210.
void lines_from(int y, int step, std::initializer_list<const char*> texts)
{
    for (const char* t : texts) {
        line(y, t, nullptr);
        y += step;
    }
}

// Needs a commander. A mode without a bulletin returns before the exit zone is added.
void bulletin_draw(int mode)
{
    text_colour(kGrey);
    const std::string name = field_text(gamer->name);
    char text[160];
    switch (mode) {
    case COMMLINK_KILLED:
        commlink_header(1);
        line(135, "SUBJECT:", "KILLED IN ACTION");
        std::snprintf(text, sizeof text, "INTEL REPORTS THAT %s HAS BEEN KILLED IN ACTION.", name.c_str());
        line(165, text, nullptr);
        break;
    case COMMLINK_KILLED_INSTANT:
        line(135, "SUBJECT:", "KILLED IN ACTION");
        line(165, "YOU HAVE BEEN KILLED IN ACTION", nullptr);
        results_lines();
        break;
    case COMMLINK_ENDED_INSTANT:
        line(135, "SUBJECT:", "SCENARIO ENDED");
        line(165, "THE SCENARIO HAS ENDED!", nullptr);
        results_lines();
        break;
    case COMMLINK_COMPLETED:
        commlink_header(1);
        line(135, "SUBJECT:", "SCENARIO COMPLETION");
        std::snprintf(text, sizeof text, "CONGRATULATIONS %s ON COMPLETING THE SCENARIO!.", name.c_str());
        line(165, text, nullptr);
        line(180, "YOU ARE NOW RETIRED FROM ACTIVE DUTY", nullptr);
        break;
    case COMMLINK_MISSING:
        commlink_header(1);
        line(135, "SUBJECT:", "COMMANDER LISTED AS MIA");
        std::snprintf(text, sizeof text, "INTEL REPORTS THAT %s WAS CAPTURED WHEN INTRUDERS BOARDED HIS CRAFT.",
                      name.c_str());
        line(165, text, nullptr);
        std::snprintf(text, sizeof text, "%s IS NOW OFFICIALLY MIA. NO FURTHER INTEL IS AVAILABLE.", name.c_str());
        line(180, text, nullptr);
        break;
    case COMMLINK_DIRECTIVE:
        commlink_header(0);
        violations_line();
        line(165, "SUBJECT:", "RULES OF ENGAGEMENT VIOLATION");
        lines_from(195, 15,
                   {"DUE TO NUMEROUS RULES OF ENGAGEMENT VIOLATIONS, YOU ARE",
                    "HEREBY ORDERED TO RETURN TO THE GALCOM HQ STARSTATION",
                    "FOR COURT MARTIAL PROCEEDINGS.  FAILURE TO DO SO WILL RESULT",
                    "IN AN ROE DIRECTIVE 1436-0000A BEING ISSUED AGAINST YOU.",
                    "THIS WILL PERMIT YOUR CRAFT TO BE CAPTURED, FOLLOWED BY THE",
                    "ARREST OF YOU AND YOUR CREW. RESISTANCE MAY LEAD TO DESTRUCTION.",
                    "YOU HAVE SEVEN EARTH DAYS TO COMPLY WITH THIS DIRECTIVE."});
        break;
    case COMMLINK_GUILTY:
        commlink_header(0);
        violations_line();
        line(165, "SUBJECT:", "COURTMARTIAL RESULTS");
        lines_from(195, 15,
                   {"AFTER A SIGNIFICANT INVESTIGATION, THE COMMITTEE HAS FOUND",
                    "YOU GUILTY OF VIOLATING THE DIRECTIVES YOU HAVE SWORN TO OBEY."});
        lines_from(240, 15,
                   {"IN THIS RESPECT, YOU ARE NOW RELIEVED OF YOUR COMMAND. YOUR",
                    "CREW WILL BE REASSIGNED TO OTHER OPERATION DUTIES AND SPECIAL",
                    "HEARINGS WILL BE SCHEDULED FOR YOUR OFFICERS."});
        break;
    case COMMLINK_INNOCENT:
        commlink_header(0);
        violations_line();
        line(165, "SUBJECT:", "COURTMARTIAL RESULTS");
        lines_from(195, 15,
                   {"AFTER EVALUATING THE CIRCUMSTANCES SURROUNDING YOUR PREVIOUS",
                    "VIOLATIONS, THE COMMITTEE HAS FOUND YOU INNOCENT OF THE", "CHARGES BROUGHT AGAINST YOU."});
        lines_from(255, 15,
                   {"ALL VIOLATIONS AGAINST YOU WILL BE CLEARED AND YOU ARE NOW",
                    "RE-INSTATED TO ACTIVE DUTY.  PLEASE RETURN TO YOUR ASSIGNED",
                    "SECTOR AND CONTINUE WITH YOUR DUTIES."});
        std::snprintf(text, sizeof text, "GOOD LUCK, %s.", gamer->rank_name());
        line(315, text, nullptr);
        break;
    default:
        return;
    }
    commlink_exit_zone();
}

// The page of the mode the visit opened with.
void mode_page()
{
    switch (commlink_mode) {
    case COMMLINK_LOG:
        // Loading comes first because it fills the lines page_draw shows. A size of 32767 still
        // draws the page; 32768 brings the prompt.
        if (commlink_log_load() < kLargeLogSize)
            page_draw(log_first_line);
        else
            prompt(true);
        return;
    case COMMLINK_DELETE_PROMPT:
        // Opened by "C", the log goes without a question, since the mode already passes the test
        // in commlink_log_delete. That call leaves the mode at COMMLINK_LOG, so commlink_menu then
        // treats the visit as an ordinary log visit.
        commlink_log_delete();
        return;
    case COMMLINK_COURT_MARTIAL:
        // The verdict replaces the mode before anything reads it, so the effects, the text and the
        // next screen all follow a single draw.
        commlink_mode = std::int16_t(court_martial_verdict());
        break;
    default:
        break;
    }
    if (!gamer) return;
    commlink_bulletin_effects(commlink_mode);
    bulletin_draw(commlink_mode);
}

} // namespace

// Apart from "T", the first character alone counts. Instant action changes the answer for D, K and
// R, whose bulletins then carry results instead of a header.
int commlink_mode_of(const std::string& code)
{
    const bool instant = gamer && gamer->assignment == GAME_MODE_INSTANT_ACTION;
    if (code.empty()) return COMMLINK_LOG;
    switch (code[0]) {
    case 'C': return COMMLINK_DELETE_PROMPT;
    case 'D':
    case 'K': return instant ? COMMLINK_KILLED_INSTANT : COMMLINK_KILLED;
    case 'M': return COMMLINK_DIRECTIVE;
    case 'R': return instant ? COMMLINK_ENDED_INSTANT : COMMLINK_COMPLETED;
    case 'S': return COMMLINK_MISSING;
    case 'T': {
        // "T3" gives 3 and a bare "T" gives 0. long can be wider than the 32-bit delay, so the
        // value is clamped before it is narrowed.
        const long periods = std::strtol(code.c_str() + 1, nullptr, 10);
        court_martial_delay = std::int32_t(periods < INT_MIN ? INT_MIN : periods > INT_MAX ? INT_MAX : periods);
        return COMMLINK_COURT_MARTIAL;
    }
    default:
        // Ending the process here would lose the session unsaved: the log page opens instead.
        append_debug_log("COMMLINK: INVALID ARGUMENT!");
        return COMMLINK_LOG;
    }
}

// With 10 demerits and a delay of 3 the score is 10 + 2 * 3 = 16: a draw below 16 is guilty, 16 or
// more innocent. A delay of 8 is guilty without a draw. No commander counts as 0 demerits.
int court_martial_verdict()
{
    if (court_martial_delay > 7) return COMMLINK_GUILTY;
    const float r = random_float(30.0f);
    const int points = gamer ? gamer->demerits : 0;
    return float(points + 2 * court_martial_delay) > r ? COMMLINK_GUILTY : COMMLINK_INNOCENT;
}

// CR LF counts as two separators: "AB", CR, LF, "CD" gives "AB", an empty record and "CD", with a
// size of 3 + 1 + 3 = 7.
bool commlink_log_records(const std::string& path, std::vector<std::string>& records, long& size)
{
    records.clear();
    size = 0;
    std::FILE* f = path_fopen(path, "rb");
    if (!f) return false;
    std::string record;
    bool open_record = false;
    auto finish = [&] {
        size += long(record.size()) + 1;
        records.push_back(record);
        record.clear();
        open_record = false;
    };
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c == 0 || c == '\r' || c == '\n') {
            finish();
            continue;
        }
        // The cut waits for the 256th character, so a line of exactly 255 yields one record with
        // no empty one after it. A line of 300 becomes 255 and 45.
        if (record.size() == kRecordLength) finish();
        record += char(c);
        open_record = true;
    }
    // Takes a last line without a terminator; a file that ends in a newline adds no empty record
    // here.
    if (open_record) finish();
    std::fclose(f);
    return true;
}

// Measured one unit per character with a limit of 10, "HELLO WORLD AGAIN" overflows at its 11th
// character, breaks at the blank at index 5, and comes out as "HELLO", "WORLD" and "AGAIN". An
// empty record yields no line, so it counts in the log's size but takes no room on the page.
std::vector<std::string> commlink_wrap(const std::string& record, int max_width, int (*width)(const char*))
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < record.size()) {
        std::size_t last_blank = std::string::npos;
        std::size_t end = record.size();
        for (std::size_t i = start; i < record.size(); ++i) {
            // Noted before measuring, so a blank that itself overflows is still the break: a word
            // that fits exactly stays whole.
            if (record[i] == ' ') last_blank = i;
            const std::string piece = record.substr(start, i - start + 1);
            if (width(piece.c_str()) > max_width) {
                // Up to the last blank; a piece without one breaks where it overflows.
                end = last_blank != std::string::npos && last_blank > start ? last_blank : i;
                break;
            }
        }
        if (end == start) ++end; // a single character wider than the line still moves on
        std::string piece = record.substr(start, end - start);
        lines.push_back(lines.empty() ? piece : "    " + piece);
        start = end;
        while (start < record.size() && record[start] == ' ') ++start;
    }
    return lines;
}

// Paging forward until no further page exists finds the last one: 50 lines stop at 48, while 48
// lines stop at 24 with a full page.
long commlink_log_load()
{
    log_lines.clear();
    log_first_line = 0;
    std::vector<std::string> records;
    long size = 0;
    if (!commlink_log_records(captains_log_path(), records, size)) return 0;
    for (const std::string& record : records)
        for (std::string& l : commlink_wrap(record, kWrapWidth, front_end_text_width)) log_lines.push_back(std::move(l));
    while (line_at(log_first_line + kLogPageLines)) log_first_line += kLogPageLines;
    return size;
}

void commlink_scroll(int value)
{
    const int before = log_first_line;
    if (value == 1)
        log_first_line = log_first_line <= kLogPageLines ? 0 : log_first_line - kLogPageLines;
    else if (value == 2 && line_at(log_first_line + kLogPageLines))
        log_first_line += kLogPageLines;
    // The mode is set before arrows_draw, which depends on it. At the first page, going back
    // changes nothing and the text is not redrawn.
    if (value != 0 && (log_first_line != before || commlink_mode != COMMLINK_LOG)) {
        commlink_mode = COMMLINK_LOG;
        page_draw(log_first_line);
    }
    arrows_draw();
}

// The order matters: the old file goes, the day header is written, and the reload then picks that
// header up as the display lines. The arrows are left to the caller.
void commlink_log_delete()
{
    if (commlink_mode == COMMLINK_LOG) return;
    path_remove(captains_log_path());
    log_lines.clear();
    if (gamer) gamer->write_log_day_header();
    commlink_log_load();
    // Loading turned to the last page; a fresh log is shown from its start.
    log_first_line = 0;
    page_draw(0);
    // Comes last, since from here on the guard at the top turns further calls away.
    commlink_mode = COMMLINK_LOG;
}

// Each call with a bulletin mode writes another log entry, so mode_page calls it once per visit. A
// status of -1 means the commander's status stays, as for the directive; release marks the modes
// that end the career.
void commlink_bulletin_effects(int mode)
{
    if (!gamer) return;
    const char* entry = nullptr;
    int status = -1;
    bool release = true;
    switch (mode) {
    case COMMLINK_KILLED:
    case COMMLINK_KILLED_INSTANT:
        entry = "PLAYER STATUS LISTED AS KIA";
        status = 2;
        break;
    case COMMLINK_ENDED_INSTANT:
    case COMMLINK_COMPLETED:
        entry = "PLAYER STATUS LISTED AS RETIRED";
        status = 3;
        break;
    case COMMLINK_MISSING:
        entry = "PLAYER STATUS LISTED AS MIA";
        status = 4;
        break;
    case COMMLINK_DIRECTIVE:
        entry = "PLAYER STATUS LISTED AS COURT-MARTIALED";
        release = false;
        break;
    case COMMLINK_GUILTY:
        entry = "COURT-MARTIAL HEARING FOUND COMMANDER GUILTY";
        status = 5;
        break;
    case COMMLINK_INNOCENT:
        entry = "COURT-MARTIAL HEARING FOUND COMMANDER INNOCENT";
        status = 0;
        release = false;
        gamer->set_service_points(0);
        break;
    default:
        return;
    }
    gamer->write_captains_log("", entry);
    if (status >= 0) gamer->status = std::int16_t(status);
    if (release) {
        option_set_player_profile(99);
        game_config.Write();
    }
}

// The two instant-action bulletins match no case, so active_screen stays as the loop left it and
// the loop's own result goes back.
int commlink_next_screen(int mode, int loop_result)
{
    switch (mode) {
    case COMMLINK_LOG:
    case COMMLINK_DIRECTIVE:
    case COMMLINK_INNOCENT:
    case COMMLINK_STATUS_PAGE:
        active_screen = return_screen;
        break;
    case COMMLINK_KILLED:
    case COMMLINK_GUILTY:
    case COMMLINK_MISSING:
    case COMMLINK_COMPLETED:
        active_screen = kScreenQuitConfirm;
        break;
    default:
        break;
    }
    // Tests the screen rather than the mode, so a visit whose return_screen is the quit
    // confirmation ends the session as well.
    if (active_screen == kScreenQuitConfirm) {
        session_result = 2;
        return 0;
    }
    return loop_result;
}

int commlink_screen()
{
    log_lines.clear();
    log_first_line = 0;
    commlink_mode = std::int16_t(commlink_mode_of(commlink_location));
    zones_clear(1, true);
    screen_open(commlink_mode != COMMLINK_LOG ? "com-dead.bmp" : "com-log.bmp");
    const std::uint8_t lock = set_screen_switch_lock(0);
    // Must run before commlink_menu, because it can change the mode: "C" turns into the log, "T"
    // into a verdict, and a big log into the prompt.
    mode_page();
    commlink_menu();
    const int result = screen_run();
    image_free(screen_background_image);
    zones_clear(1, true);
    set_screen_switch_lock(lock);
    log_lines.clear();
    // An empty code means the log, so the report just shown does not come up again on the next
    // visit.
    commlink_location.clear();
    // Uses the mode at the end of the visit, not the one it opened with.
    return commlink_next_screen(commlink_mode, result);
}
