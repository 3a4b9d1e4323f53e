// The roster screen (11): the commander's personnel file and the people aboard by category, with the
// tab pictures, the tab pop-up and the crew portraits that the Tactical computer's crew page shares.
#include "screens/roster_screen.h"

#include "core/frame_state.h"
#include "core/resource_set.h"
#include "crew/crew_classes.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/item_defs.h"
#include "gfx/gfx_device.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/personnel_panels.h"
#include "screens/roster.h"
#include "screens/screen_chrome.h"
#include "screens/screen_functions.h"
#include "screens/screen_loop.h"
#include "screens/screen_popups.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

ScreenImage roster_tab_pictures[9][2];
ScreenImage officer_portraits[9];
ScreenImage pilot_portraits[8];
int roster_tab = 0;
// The first post of the list page on show. roster_column_headers sets it to 0 and
// roster_page_clicked sets it from the arrow's value.
int roster_page_offset = 0;

namespace {

constexpr std::uint32_t kGrey = 0xffaaaaaau;
constexpr std::uint32_t kFirstCell = 0xffaaaaaau;
// Differs from the -1 of the passive zone in roster_list_page, so that after a tab change even
// that value counts as new.
constexpr int kNoRow = -2;

int roster_font = -1;
int last_hover_value = kNoRow;

// Entry 0 is null because the commander's picture is worked out by commander_portrait_name; the
// loading loop therefore starts at 1.
const char* const officer_files[9] = {nullptr,          "officer_ce.bmp", "officer_flo.bmp",
                                      "officer_cmo.bmp", "officer_no.bmp", "officer_co.bmp",
                                      "officer_mo.bmp",  "officer_re.bmp", "officer_to.bmp"};
const char* const pilot_files[8] = {"pilot_scorpion.bmp", "pilot_nightwing.bmp", "pilot_hellraiser.bmp",
                                    "pilot_roamer.bmp",   "pilot_lace.bmp",      "pilot_rogue.bmp",
                                    "pilot_shadow.bmp",   "pilot_starfire.bmp"};
const char* const race_names[13] = {"",          "TERRAN",   "EMPIRIAN", "VESPERON", "CREDIAN",  "KANDORIAN",
                                    "MANDORIAN", "ZELON",    "VALKERIE", "FALKERIE", "GAMMULAN", "SYRION",
                                    "DROIDAN"};

void default_font()
{
    const int none = -1;
    frontend_font_select(&none);
}
void roster_frontend_font()
{
    frontend_font_select(roster_font >= 0 ? &roster_font : nullptr);
}

// The people of a crew tab's category (tab - 1), by post.
std::unique_ptr<CrewMember>* category_people(Gamer& g, int c)
{
    switch (c) {
    case 0: return g.officers;
    case 1: return g.pilots;
    case 2: return g.system_engineers;
    case 3: return g.flight_engineers;
    case 4: return g.medics;
    case 5: return g.marines;
    case 6: return g.guests;
    default: return g.prisoners;
    }
}

using RowFunction = void (*)(Gamer&, int, std::string*, std::uint32_t*);
// Indexed by category like category_people and roster_categories. The three orders must agree,
// because roster_page_rows checks a post in one list and the row function then reads it from its
// own.
const RowFunction row_functions[8] = {officer_row,      pilot_row,  systems_engineer_row, flight_engineer_row,
                                      medic_row,        marine_row, guest_row,            prisoner_row};

// The life, fatigue and intelligence cells from `first` on, "--" unless the person is neither vacant,
// dead nor cloning; the status after them.
bool numbers_shown(const CrewMember* p)
{
    // A missing person counts as having no numbers, so callers may read the fields of p once this
    // is true.
    return p && (p->state & (CREW_VACANT | CREW_DEAD | CREW_CLONING)) == 0;
}
// The first cell keeps a fixed grey and the rest take the person's state colour. The count must
// cover every cell the row fills.
void colour_cells(const CrewMember* p, std::uint32_t* colours, int count)
{
    colours[0] = kFirstCell;
    const std::uint32_t c = p ? p->state_colour() : kGrey;
    for (int i = 1; i < count; ++i) colours[i] = c;
}
void factor_cells(const CrewMember* p, std::string* cells)
{
    cells[0] = cells[1] = cells[2] = "--";
    if (!numbers_shown(p)) return;
    cells[0] = std::to_string(crew_life_factor(p));
    cells[1] = std::to_string(crew_fatigue_factor(p));
    cells[2] = std::to_string(int(p->ability));
}
// For categories listed by number instead of name: post 0 reads "1.". Fills five cells: number,
// life, fatigue, intelligence and status.
void numbered_row(std::unique_ptr<CrewMember>* people, int post, std::string* cells, std::uint32_t* colours)
{
    const CrewMember* p = people[post].get();
    char number[16];
    std::snprintf(number, sizeof number, "%d.", post + 1);
    cells[0] = number;
    factor_cells(p, cells + 1);
    cells[4] = p ? p->medical_state_text() : "";
    colour_cells(p, colours, 5);
}

std::int32_t tab_button_hover(HotZone* zone)
{
    return roster_tab_selector(zone);
}

} // namespace

// Post 0 is the commander, whose rank and name come from the Gamer record; the other posts take
// their title from items 446 on and their name from the Officer. Six cells are filled in both
// cases.
void officer_row(Gamer& g, int post, std::string* cells, std::uint32_t* colours)
{
    CrewMember* p = g.officers[post].get();
    if (post == 0) {
        cells[0] = g.rank_name() ? g.rank_name() : "";
        // The length is bounded by the field's size, since the name may fill it without a
        // terminator.
        cells[1] = std::string(g.name, strnlen(g.name, sizeof g.name));
    } else {
        items_load();
        const ItemDefinition* item = item_at(445 + post);
        cells[0] = item ? item->item_name : "";
        while (!cells[0].empty() && cells[0].back() == ' ') cells[0].pop_back();
        // The cast gives null both for an empty post and for a person who is no Officer, and the
        // name is then left empty.
        Officer* officer = dynamic_cast<Officer*>(p);
        cells[1] = officer && officer->name() ? officer->name() : "";
    }
    cells[2] = cells[3] = cells[4] = "--";
    if (numbers_shown(p)) {
        cells[2] = std::to_string(crew_life_factor(p));
        // The commander has a life figure only; the other two cells stay "--" and end up as "N/A".
        if (post != 0) {
            cells[3] = std::to_string(crew_fatigue_factor(p));
            cells[4] = std::to_string(int(p->ability));
        }
    }
    cells[5] = p ? p->medical_state_text() : "";
    colour_cells(p, colours, 6);
}

void pilot_row(Gamer& g, int post, std::string* cells, std::uint32_t* colours)
{
    CrewMember* p = g.pilots[post].get();
    Pilot* pilot = dynamic_cast<Pilot*>(p);
    cells[0] = pilot && pilot->name() ? pilot->name() : "";
    factor_cells(p, cells + 1);
    // The four flight figures need both a person fit to show numbers and a real Pilot; otherwise
    // the dashes stay.
    cells[4] = cells[5] = cells[6] = cells[7] = "--";
    if (numbers_shown(p) && pilot) {
        cells[4] = std::to_string(int(pilot->df));
        cells[5] = std::to_string(int(pilot->ba));
        cells[6] = std::to_string(int(pilot->sorties));
        cells[7] = std::to_string(int(pilot->kills));
    }
    cells[8] = p ? p->medical_state_text() : "";
    colour_cells(p, colours, 9);
}

void systems_engineer_row(Gamer& g, int post, std::string* cells, std::uint32_t* colours)
{
    numbered_row(g.system_engineers, post, cells, colours);
}
void flight_engineer_row(Gamer& g, int post, std::string* cells, std::uint32_t* colours)
{
    numbered_row(g.flight_engineers, post, cells, colours);
}
void medic_row(Gamer& g, int post, std::string* cells, std::uint32_t* colours)
{
    numbered_row(g.medics, post, cells, colours);
}
void marine_row(Gamer& g, int post, std::string* cells, std::uint32_t* colours)
{
    numbered_row(g.marines, post, cells, colours);
}
void prisoner_row(Gamer& g, int post, std::string* cells, std::uint32_t* colours)
{
    numbered_row(g.prisoners, post, cells, colours);
}
// Like numbered_row, but with the guest's name in the first cell in place of a number.
void guest_row(Gamer& g, int post, std::string* cells, std::uint32_t* colours)
{
    const CrewMember* p = g.guests[post].get();
    cells[0] = p ? p->crew_member_name() : "";
    factor_cells(p, cells + 1);
    cells[4] = p ? p->medical_state_text() : "";
    colour_cells(p, colours, 5);
}

std::vector<RosterRow> roster_page_rows(Gamer& g, int c)
{
    std::vector<RosterRow> rows;
    if (c < 0 || c > 7) return rows;
    const RosterCategory& cat = roster_categories[c];
    // A layout without rows per group is one list holding the whole capacity; otherwise 2 groups
    // of 20 rows would make a page of 40.
    const int page = cat.rows_per_group ? cat.rows_per_group * cat.group_count : cat.capacity;
    std::unique_ptr<CrewMember>* people = category_people(g, c);
    // Lines are counted for each column group separately, so a gap in one does not move the other.
    int drawn[2] = {0, 0};
    for (int j = 0; j < page; ++j) {
        const int post = roster_page_offset + j;
        // The last page may hold fewer posts than a full one.
        if (post >= cat.capacity) break;
        CrewMember* p = people[post].get();
        if (!p || !p->is_present()) continue;
        RosterRow row;
        row.post = post;
        row.slot = j;
        // The group follows from the slot, not from the lines drawn so far, so absent people in
        // the first group do not pull others over from the second.
        row.group = cat.rows_per_group && j >= cat.rows_per_group ? 1 : 0;
        // The first line lies 42 pixels under the header's top, clear of the two title lines at 0
        // and 14 and the rules at 28 and 30.
        row.y = cat.header_y + 42 + drawn[row.group]++ * cat.row_height;
        row_functions[c](g, post, row.cells, row.colours);
        int x = cat.group_x[row.group];
        for (int k = 0; k < 12 && cat.column_kinds[k] >= 0; ++k) {
            const int kind = cat.column_kinds[k];
            std::string& cell = row.cells[k];
            // The dashes are replaced before the percent sign is considered, so a missing figure
            // never gets one.
            if (cell == "--")
                cell = "N/A";
            else if (roster_column_percent[kind])
                cell += "%";
            x += cat.column_widths[k];
        }
        row.end_x = x;
        rows.push_back(std::move(row));
    }
    return rows;
}

void roster_tab_images(int load)
{
    char name[32];
    for (int t = 0; t < 9; ++t)
        for (int s = 0; s < 2; ++s) {
            if (load) {
                std::snprintf(name, sizeof name, "ros%d%d.bmp", t, s);
                image_load(name, roster_tab_pictures[t][s]);
            } else {
                image_free(roster_tab_pictures[t][s]);
            }
        }
}

// A portrait file chosen for the commander wins if the main resources have it. Otherwise the name
// is built from sex and race: sex 1 and race 1 give "fcmdr_TERRAN.bmp". A race outside 1 to 12
// leaves the race part empty.
std::string commander_portrait_name(const Gamer& g)
{
    if (const char* chosen = commander_portrait_file(); chosen && resource_find(resource_main, chosen)) return chosen;
    const int race = g.race >= 1 && g.race <= 12 ? g.race : 0;
    return std::string(g.sex == 1 ? "f" : "m") + "cmdr_" + race_names[race] + ".bmp";
}

void tactical_portraits(int load)
{
    if (!load) {
        for (ScreenImage& image : officer_portraits) image_free(image);
        for (ScreenImage& image : pilot_portraits) image_free(image);
        return;
    }
    // A record whose race names no portrait (race 0) shows none rather than ending the game.
    if (gamer)
        if (const std::string name = commander_portrait_name(*gamer); resource_find(resource_main, name.c_str()))
            image_load(name.c_str(), officer_portraits[0]);
    for (int i = 1; i < 9; ++i) image_load(officer_files[i], officer_portraits[i]);
    for (int i = 0; i < 8; ++i) image_load(pilot_files[i], pilot_portraits[i]);
}

// Builds two tall strips, one per picture state, with the tab pictures one under another, and lets
// popup_image_selector choose from them. A negative answer or the tab already shown changes
// nothing. Otherwise the choice goes to crew_page_draw on the Tactical screen or to
// roster_show_tab here.
std::int32_t roster_tab_selector(HotZone*)
{
    const bool tactical = active_screen == 19;
    // The Tactical computer has no page for the personnel file, so its strips begin at tab 1 and
    // hold 8 pictures instead of 9.
    const int first = tactical ? 1 : 0, count = 9 - first;
    // One height serves for all cells, with a pixel between them; the pop-up gets the same figure,
    // so copying and choosing use the same spacing.
    const int cell = roster_tab_pictures[0][1].height + 1;
    int width = 0;
    for (int t = first; t < 9; ++t) width = std::max(width, roster_tab_pictures[t][1].width);
    ScreenImage strips[2];
    image_create(strips[0], nullptr, cell * count, width);
    image_create(strips[1], nullptr, cell * count, width);
    for (int i = 0; i < count; ++i)
        for (int s = 0; s < 2; ++s) {
            const ScreenImage& source = roster_tab_pictures[first + i][s];
            image_copy_into(strips[s], source, 0, 0, source.height, source.width, i * cell, 0, false);
        }
    int answer = popup_image_selector(strips, 26, 183, count, 0, cell, 21, 178, cell * count + 36, width + 193);
    image_free(strips[0]);
    image_free(strips[1]);
    // The answer counts from the top of the strip. In the strip that begins at tab 1, answer 0
    // means tab 1, and this must be put right before the comparison with roster_tab.
    if (tactical && answer >= 0) ++answer;
    if (answer < 0 || answer == roster_tab) return 0;
    if (tactical) {
        crew_page_number = 0;
        crew_page_draw(answer);
    } else {
        roster_show_tab(answer);
    }
    return 0;
}

// Switches the screen to tab n: the old zones go, the background is restored, and then the
// personnel file or a crew list is drawn. The pictures must be loaded already, since the tab
// button is made from them.
void roster_show_tab(int n)
{
    roster_tab = n;
    zones_clear(2, true);
    // The button that opens the tab pop-up is made only for a commander with has_carrier equal to
    // 1.
    if (gamer && gamer->has_carrier == 1)
        if (HotZone* z = zone_add_image_button(roster_tab_pictures[n][1], 26, 183, 2, 0, tab_button_hover))
            z->flags = ZONE_HOVER_ACTION;
    screen_restore_rect(60, 20, 400, 600);
    // The restored area includes the portrait, and the new list may use the same zone values, so
    // the last hover must be forgotten or its portrait would not be drawn again.
    last_hover_value = kNoRow;
    if (!gamer) return;
    if (n == 0) {
        default_font();
        text_colour(kGrey);
        personnel_panel(*gamer, 14, 0, 85, 26, 320);
        if (has_service_caste(*gamer)) personnel_panel(*gamer, 16, 0, 85, 344, 610);
        if (gamer->has_carrier == 1) crew_statistics_panel(*gamer);
        return;
    }
    // The headers come first because they reset the page offset that roster_list_page reads.
    roster_column_headers(n - 1);
    roster_list_page(n - 1);
}

// Draws the two title lines and the double rule of each column group and returns the list to its
// first page. Paging calls only roster_list_page, since a call here would lose the new offset.
void roster_column_headers(int c)
{
    roster_page_offset = 0;
    if (c < 0 || c > 7) return;
    const RosterCategory& cat = roster_categories[c];
    text_colour(kGrey);
    roster_frontend_font();
    for (int group = 0; group < cat.group_count; ++group) {
        // Declared outside the loops because its last value, the right edge of the final column,
        // is where the rules end.
        int x = 0;
        for (int line = 0; line < 2; ++line) {
            x = cat.group_x[group];
            for (int k = 0; k < 12 && cat.column_kinds[k] >= 0; ++k) {
                const int kind = cat.column_kinds[k], width = cat.column_widths[k];
                const int align = roster_column_alignments[kind];
                // The anchor depends on the alignment: for a column at 100 with width 40 it is 100
                // for left, 140 for right and 120 for centred text.
                const int at = x + (align == 1 ? width : align == 2 ? width / 2 : 0);
                text_aligned(cat.header_y + 14 * line, at, align, roster_column_titles[kind][line]);
                x += width;
            }
        }
        if (gfx_device) {
            gfx_device->FlushText();
            for (int rule : {28, 30})
                gfx_device->DrawLine2D(float(cat.group_x[group]), float(cat.header_y + rule), float(x),
                                       float(cat.header_y + rule), kGrey);
        }
    }
}

void roster_list_page(int c)
{
    if (c < 0 || c > 7) return;
    const RosterCategory& cat = roster_categories[c];
    zones_clear(3, true);
    // A zone without area and with value -1: for a negative value roster_row_hover only clears the
    // portrait.
    if (HotZone* z = zone_add_rect(0, 0, 0, 0, 4, -1, roster_row_hover)) z->flags = ZONE_PASSIVE;
    const int page = cat.rows_per_group ? cat.rows_per_group * cat.group_count : cat.capacity;
    // Arrows are needed only when the category has more posts than a page. They switch between
    // offset 0 and offset page, and the arrow that would lead nowhere is a plain picture without a
    // zone.
    if (page < cat.capacity) {
        const int x = cat.group_x[0] - 20;
        if (roster_page_offset != 0) {
            zone_add_image_button(shell_arrows[0][1], cat.header_y, x, 3, 0, roster_page_clicked);
            image_blit(shell_arrows[1][0], cat.header_y + 14, x, true);
        } else {
            image_blit(shell_arrows[0][0], cat.header_y, x, true);
            zone_add_image_button(shell_arrows[1][1], cat.header_y + 14, x, 3, page, roster_page_clicked);
        }
    }
    if (!gamer) return;
    default_font();
    // Measured with the default font just selected; the columns below may switch fonts.
    const int row_height = text_height("XXX");
    for (const RosterRow& row : roster_page_rows(*gamer, c)) {
        int x = cat.group_x[row.group];
        for (int k = 0; k < 12 && cat.column_kinds[k] >= 0; ++k) {
            const int kind = cat.column_kinds[k], width = cat.column_widths[k];
            const int align = roster_column_alignments[kind];
            if (roster_column_frontend_font[kind])
                roster_frontend_font();
            else
                default_font();
            text_colour(row.colours[k]);
            text_aligned(row.y, x + (align == 1 ? width : align == 2 ? width / 2 : 0), align, row.cells[k].c_str());
            x += width;
        }
        // Only officers and pilots have portraits. The value packs category and slot, so pilot
        // slot 3 gives 1 * 16 + 3 = 19, which roster_row_hover takes apart again; slots must
        // therefore stay below 16.
        if (c <= 1)
            if (HotZone* z = zone_add_rect(row.y, cat.group_x[row.group], row.y + row_height, row.end_x, 4,
                                           c * 16 + row.slot, roster_row_hover))
                z->flags = ZONE_HOVER_ACTION;
    }
    default_font();
}

std::int32_t roster_page_clicked(HotZone* zone)
{
    // The arrow's value is the new offset itself, not a step to add.
    roster_page_offset = zone->value;
    const int c = roster_tab - 1;
    if (c < 0 || c > 7) return 0;
    const int header = roster_categories[c].header_y;
    // Clears the rows but leaves the headers. The bottom edge is 440 whatever the header's height:
    // a header at 85 gives a top of 127 and a height of 313.
    screen_restore_rect(header + 42, 25, 398 - header, 600);
    roster_list_page(c);
    return 0;
}

// Swaps the portrait when the pointer reaches another row. A repeated value is ignored, so the
// click sound is not played again on the same row.
std::int32_t roster_row_hover(HotZone* zone)
{
    if (zone->value == last_hover_value) return 0;
    last_hover_value = zone->value;
    // The first pilot portrait's size is used to clear the area for all portraits, officers'
    // included.
    const int h = pilot_portraits[0].height, w = pilot_portraits[0].width;
    screen_restore_rect(320, 256, h, w);
    // A zone that is not pressed, or the passive one, ends here with the old portrait already
    // cleared.
    if (!zone->pressed || zone->value < 0) return 0;
    const int j = zone->value % 16;
    const ScreenImage& portrait = zone->value < 16 ? officer_portraits[j] : pilot_portraits[j];
    // A negative texture means there is no picture, as when the commander's portrait was not
    // found; the area then stays empty.
    if (portrait.texture >= 0) image_blit(portrait, 320, 256, true);
    frontend_sound_play(frontend_click_sound);
    return 0;
}

// Loads pictures, portraits and font before the first tab is drawn, since drawing and hovering use
// them, and frees them only after screen_run has returned its result.
int roster_screen()
{
    screen_open("ros-on.bmp");
    text_colour(0xff55ff55u);
    roster_tab_images(1);
    tactical_portraits(1);
    frontend_font_load(roster_font);
    zones_clear(1, true);
    roster_show_tab(0);
    const int result = screen_run();
    return_screen = active_screen;
    tactical_portraits(0);
    frontend_font_free(roster_font);
    // The front-end font may still be the selected one when it is freed, so the default is
    // selected again.
    default_font();
    roster_tab_images(0);
    zones_clear(1, true);
    return result;
}
