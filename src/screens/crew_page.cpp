/*
 * Draws and runs the crew table of the Tactical computer and answers its mouse zones. crew_page
 * draws page 1 and hands control to screen_run; from then on zone callbacks and the minute hook
 * redraw from roster_tab, crew_mode and crew_page_number. A row is built in three steps:
 * crew_row_texts reads the person, crew_row_cells turns that into finished texts and colours, and
 * crew_row_draw places them. The header has to be drawn before the rows, because it stores the
 * table's left edge in group_x[0], where the rows read it.
 */
#include "screens/crew_page.h"

#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "data/item_defs.h"
#include "gfx/gfx_device.h"
#include "screens/assignment_picker.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"
#include "screens/screen_popups.h"
#include "screens/tactical_screen.h"

#include <algorithm>
#include <cstdio>

const char* const officer_post_titles[9] = {"",
                                             "CHIEF ENGINEER",
                                             "FLIGHT OFFICER",
                                             "COMMS. OFFICER",
                                             "NAVIGATIONS OFF.",
                                             "COMBAT OFFICER",
                                             "MEDICAL OFFICER",
                                             "RESEARCH ENG.",
                                             "TACTICAL OFF."};
// Each first index is the one before plus that category's size: 17 + 20 gives 37. The sizes equal
// the capacities in tactical_crew_categories, so the two tables have to change together.
const std::int32_t crew_category_first[16] = {0, 9, 17, 37, 57, 77, 117, 157, 9, 8, 20, 20, 20, 40, 40, 40};

// On pages 1..8 the column list ends at the first -1, and the empty width list makes column_width
// use the shared widths. The kinds must stand in the order in which crew_row_texts fills its
// texts, which is why page 6 alone has kind 12, the marine code, before 13. The last two numbers
// are the rows shown at once and the people in the category: 20 of 40 makes two row pages, 10 of
// 40 makes four.
RosterCategory tactical_crew_categories[9] = {
    {},
    {90, 20, {0, 2, 3, 4, 5, 10, 13, -1, -1, -1, -1, -1}, {}, {0, 0}, 1, 9, 9},
    {90, 20, {1, 2, 3, 4, 5, 10, 13, -1, -1, -1, -1, -1}, {}, {0, 0}, 1, 8, 8},
    {69, 15, {11, 2, 3, 4, 5, 10, 13, -1, -1, -1, -1, -1}, {}, {0, 0}, 1, 20, 20},
    {69, 15, {11, 2, 3, 4, 5, 10, 13, -1, -1, -1, -1, -1}, {}, {0, 0}, 1, 20, 20},
    {69, 15, {11, 2, 3, 4, 5, 10, 13, -1, -1, -1, -1, -1}, {}, {0, 0}, 1, 20, 20},
    {69, 15, {11, 2, 3, 4, 5, 10, 12, 13, -1, -1, -1, -1}, {}, {0, 0}, 1, 20, 40},
    {90, 20, {1, 2, 3, 4, 5, 10, 13, -1, -1, -1, -1, -1}, {}, {0, 0}, 1, 10, 40},
    {69, 15, {11, 2, 3, 4, 5, 10, 13, -1, -1, -1, -1, -1}, {}, {0, 0}, 1, 20, 40},
};

const char* const marine_kind_codes[8] = {"", "EFM", "MIM", "SFM", "AFM", "RFM", "ECM", "MCM"};

std::int32_t crew_page_number = 0;
std::int32_t crew_mode = 0;
std::int32_t shown_portrait = -1;

namespace {

constexpr std::uint32_t kGrey = 0xffaaaaaau;
constexpr std::uint32_t kLocationGreen = 0xff55ff55u;
constexpr int kPortraitY = 310;
constexpr int kPortraitX = 466;
constexpr int kOfficerPostItem = 445;
constexpr int kInventoryKinds = 445;
const char* const mode_words[3] = {"ASSIGNMENT", "LOCATION", "INVENTORY"};

// The mode toggle (ar21), the paging arrows (ar01/ar00 up, ar11/ar10 down) and the drop arrow (ar31).
const ScreenImage& arrow(int row, int state)
{
    return shell_arrows[row][state];
}

const RosterCategory& layout(int n)
{
    return tactical_crew_categories[n >= 1 && n <= 8 ? n : 0];
}

int column_width(const RosterCategory& c, int column)
{
    const int kind = c.column_kinds[column];
    return c.column_widths[column] != 0 ? c.column_widths[column] : roster_column_widths[kind];
}

int column_count(const RosterCategory& c)
{
    // The bound of 12 is tested first, so a full list without a -1 is not read past its end.
    int count = 0;
    while (count < 12 && c.column_kinds[count] >= 0 && c.column_kinds[count] < kRosterColumnKinds) ++count;
    return count;
}

// Where a column's text stands: its left edge, right edge or centre by the kind's alignment.
int column_anchor(int kind, int left, int width)
{
    switch (roster_column_alignments[kind]) {
    case 1: return left + width;
    case 2: return left + width / 2;
    default: return left;
    }
}

int table_width(const RosterCategory& c)
{
    int width = 0;
    for (int i = 0, count = column_count(c); i < count; ++i) width += column_width(c, i);
    return width;
}

void select_font(bool frontend)
{
    const int none = -1;
    frontend_font_select(frontend ? &tactical_font : &none);
}

// post counts from the first of the category: page 3, post 4 is roster index 17 + 4 = 21. Only n
// is checked; a post past the category's size would reach into the next one, so crew_rows_draw
// stops at the capacity.
CrewMember* person_of(int n, int post)
{
    if (n < 1 || n > 8) return nullptr;
    return crew_member_by_index(crew_category_first[n - 1] + post);
}

std::string number_text(int value)
{
    return std::to_string(value);
}

} // namespace

int crew_table_left(int n)
{
    return 310 - table_width(layout(n)) / 2;
}

// Fills the texts by column position, not by column kind: 0 the name or number, 1 to 4 life,
// fatigue, ability and hunger, 5 the medical state, then the marine code on page 6, and last the
// column that follows crew_mode. Without a person or a gamer the texts stay blank and the result
// is false.
bool crew_row_texts(int n, int post, std::array<std::string, CREW_ROW_TEXTS>& texts,
                    std::array<std::int64_t, CREW_ROW_TEXTS>& colours)
{
    texts.fill(std::string());
    colours.fill(CREW_KEEP_COLOUR);
    CrewMember* person = person_of(n, post);
    if (!person || !gamer) return false;
    const int index = crew_category_first[n - 1] + post;
    const std::int64_t state_colour = person->state_colour();

    colours[0] = kGrey;
    if (n == 1) {
        if (post == 0) {
            texts[0] = gamer->rank_name();
        } else if (const ItemDefinition* item = item_at(kOfficerPostItem + post)) {
            texts[0] = item->item_name;
        }
    } else if (n == 2) {
        auto* officer = dynamic_cast<Officer*>(person);
        const char* name = officer ? officer->name() : nullptr;
        texts[0] = name ? name : "";
    } else if (n == 7) {
        texts[0] = person->crew_member_name();
    } else {
        texts[0] = number_text(post + 1) + ".";
    }

    bool shown = true;
    // The dashes are placeholders that crew_row_cells turns into "N/A". Only column 1 gets a
    // colour here; the columns after it, up to the medical state, carry it on.
    if (person->flags() & (CREW_DEAD | CREW_VACANT | CREW_CLONING)) {
        for (int i = 1; i <= 4; ++i) texts[std::size_t(i)] = "--";
        colours[1] = state_colour;
        shown = false;
    } else {
        texts[1] = number_text(crew_life_factor(person));
        colours[1] = person->life_colour();
        texts[2] = number_text(crew_fatigue_factor(person));
        colours[2] = person->fatigue_colour();
        texts[3] = number_text(person->ability);
        colours[3] = state_colour;
        texts[4] = number_text(person->hunger);
        colours[4] = state_colour;
    }
    texts[5] = person->medical_state_text();
    std::size_t last = 6;
    if (n == 6) {
        auto* marine = dynamic_cast<Marine*>(person);
        const int kind = marine ? marine->kind() : 0;
        texts[6] = kind >= 1 && kind <= 7 ? marine_kind_codes[kind] : "";
        last = 7;
    }
    // In mode 2 neither branch runs and the text stays empty, since crew_row_draw puts the
    // inventory arrow there.
    if (crew_mode == 1) {
        if (ShipLocation* room = person->location_record()) {
            texts[last] = room->name;
            colours[last] = kLocationGreen;
        } else {
            texts[last] = "N/A";
            colours[last] = state_colour;
        }
    } else if (crew_mode == 0) {
        if (person->location() != LOCATION_OFF_DUTY || crew_duty_code(person) == -1) {
            texts[last] = gamer->crew_duty_text(index);
            colours[last] = person->location_colour();
        } else {
            texts[last] = "OFF DUTY";
            colours[last] = kGrey;
        }
    }
    return shown;
}

std::vector<CrewRowCell> crew_row_cells(int n, int post, bool& shown)
{
    std::array<std::string, CREW_ROW_TEXTS> texts;
    std::array<std::int64_t, CREW_ROW_TEXTS> colours;
    // Modes 1 and 2 force this to false even for a living person, which keeps the assignment arrow
    // out of the location and inventory views.
    shown = crew_row_texts(n, post, texts, colours) && crew_mode == 0;
    const RosterCategory& c = layout(n);
    std::vector<CrewRowCell> cells;
    // A column without a colour takes the one before it, and the first starts from the colour in
    // effect. For a dead person column 0 is grey, 1 has the state colour and 2 to 5 repeat it.
    std::uint32_t colour = current_text_colour;
    for (int i = 0, count = std::min(column_count(c), CREW_ROW_TEXTS); i < count; ++i) {
        const int kind = c.column_kinds[i];
        std::string text = texts[std::size_t(i)];
        // The placeholder must not get the percent sign: "--%" would fail the test on the next
        // line and never become "N/A".
        if (roster_column_percent[kind] && text != "--") text += "%";
        if (text == "--") text = "N/A";
        if (colours[std::size_t(i)] != CREW_KEEP_COLOUR) colour = static_cast<std::uint32_t>(colours[std::size_t(i)]);
        cells.push_back({kind, std::move(text), colour});
    }
    return cells;
}

void crew_columns_draw(int n)
{
    RosterCategory& c = tactical_crew_categories[n >= 1 && n <= 8 ? n : 0];
    text_colour(kGrey);
    select_font(true);
    c.group_x[0] = crew_table_left(n);
    const int count = column_count(c);
    for (int line = 0; line < 2; ++line) {
        const int y = c.header_y + 14 * line;
        int left = c.group_x[0];
        for (int i = 0; i < count; ++i) {
            const int kind = c.column_kinds[i];
            const int width = column_width(c, i);
            const int anchor = column_anchor(kind, left, width);
            const int mode = std::clamp(crew_mode, 0, 2);
            const char* title = kind == 13 && line == 1 ? mode_words[mode] : roster_column_titles[kind][line];
            text_aligned(y, anchor, roster_column_alignments[kind], title);
            // The button carries the mode to switch to, not the present one: 0 leads to 1, 1 to 2
            // and 2 back to 0.
            if (kind == 13 && line == 1)
                zone_add_image_button(arrow(2, 1), y, anchor + 5, 2, (crew_mode + 1) % 3, crew_mode_clicked);
            left += width;
        }
    }
    if (gfx_device) {
        const float x1 = float(c.group_x[0]), x2 = float(c.group_x[0] + table_width(c));
        for (int offset : {28, 30}) {
            const float y = float(c.header_y + offset);
            gfx_device->DrawLine2D(x1, y, x2, y, kGrey);
        }
    }
}

void crew_rows_draw(int n)
{
    zones_clear(3, true);
    const RosterCategory& c = layout(n);
    if (n < 1 || n > 8) return;
    const int x = c.group_x[0] - arrow(0, 1).width - 5;
    if (crew_page_number > 0)
        zone_add_image_button(arrow(0, 1), c.header_y + 42, x, 3, -1, crew_page_scroll_clicked);
    else
        image_blit(arrow(0, 0), c.header_y + 42, x, true);
    // Another page exists while the rows up to the end of this one fall short of the capacity:
    // with 20 rows of 40, page 0 gives 20 < 40 and a live arrow, page 1 gives 40 < 40 and a plain
    // picture.
    if ((crew_page_number + 1) * c.rows_per_group < c.capacity)
        zone_add_image_button(arrow(1, 1), c.header_y + 62, x, 3, 1, crew_page_scroll_clicked);
    else
        image_blit(arrow(1, 0), c.header_y + 62, x, true);
    // An empty rectangle with value -1: when crew_portrait_hover receives it unpressed, a portrait
    // still on show is taken down.
    if (n == 1 || n == 2) zone_add_rect(0, 0, 0, 0, 4, -1, crew_portrait_hover)->flags = ZONE_PASSIVE;
    int position = 0;
    for (int i = 0; i < c.rows_per_group; ++i) {
        const int post = i + crew_page_number * c.rows_per_group;
        if (post >= c.capacity) break;
        CrewMember* person = person_of(n, post);
        // Absent people take up no line: position moves on only for a drawn row, while post
        // remains the person's place in the category.
        if (!person || !person->is_present()) continue;
        crew_row_draw(n, post, position, false);
        ++position;
    }
}

void crew_row_draw(int n, int post, int position, bool redraw)
{
    // This check has to come before the row position is worked out: layout 0 has rows_per_group 0,
    // and the remainder would divide by zero.
    if (n < 1 || n > 8) return;
    const RosterCategory& c = layout(n);
    const int y = c.header_y + 42 + (position % c.rows_per_group) * c.row_height;
    const int x0 = c.group_x[0];
    if (redraw) {
        // A redraw wipes the row's strip and goes on using the hover and picker zones of the first
        // drawing instead of adding them twice.
        screen_restore_rect(y, x0, c.row_height, 620 - x0);
    } else if (n == 1 || n == 2) {
        zone_add_rect(y, x0, y + c.row_height, 620, 4, post, crew_portrait_hover)->flags = ZONE_HOVER_ACTION;
    }
    bool shown = false;
    const std::vector<CrewRowCell> cells = crew_row_cells(n, post, shown);
    const ScreenImage& drop = arrow(3, 1);
    int left = x0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CrewRowCell& cell = cells[i];
        const int width = column_width(c, int(i));
        select_font(roster_column_frontend_font[cell.kind]);
        text_colour(cell.colour);
        if (cell.kind == 13) {
            if (crew_mode == 2) {
                zone_add_image_button(drop, y, left + width + 5, 4, post, crew_inventory_clicked);
            } else if (!redraw && shown && n != 8) {
                HotZone* picker = zone_add_rect(y, left + width + 5, y + c.row_height - 1,
                                                left + width + drop.width + 20, 4, post, assignment_picker_clicked);
                // The tag holds the drawn line, which post alone does not give because absent
                // people are skipped.
                picker->tag = position;
                picker->flags = ZONE_HOVER_ACTION;
            }
            if (shown && n != 8) image_blit(drop, y, left + width + 5, true);
        }
        text_aligned(y, column_anchor(cell.kind, left, width), roster_column_alignments[cell.kind], cell.text.c_str());
        left += width;
    }
    // left is now the table's right edge. The picker zone ends drop.width + 20 past it, so the
    // number stands 5 clear of it.
    if (n != 1 && n != 2 && n != 7) {
        text_colour(kGrey);
        text_aligned(y, left + drop.width + 25, 0, number_text(post + 1).c_str());
    }
}

std::int32_t crew_mode_clicked(HotZone* zone)
{
    if (!zone) return 0;
    crew_mode = zone->value;
    crew_page_draw(roster_tab);
    return 0;
}

std::int32_t crew_page_scroll_clicked(HotZone* zone)
{
    if (!zone) return 0;
    const RosterCategory& c = layout(roster_tab);
    // There is no range check because crew_rows_draw offers an arrow only where a page exists.
    crew_page_number += zone->value;
    // The strip ends at y 450 for either header height: 111 + 339 for header_y 69, 132 + 318 for
    // 90. The header lies above it and is not redrawn.
    screen_restore_rect(c.header_y + 42, 20, 408 - c.header_y, 600);
    crew_rows_draw(roster_tab);
    return 0;
}

std::int32_t crew_portrait_hover(HotZone* zone)
{
    if (!zone) return 0;
    // The first pilot picture sets the area wiped for officers as well, so an officer picture must
    // not be larger.
    const ScreenImage& frame = pilot_portraits[0];
    if (zone->pressed == 1) {
        const int value = zone->value;
        const int id = value + (roster_tab == 1 ? 16 : 0);
        // Without this return the sound and the drawing would repeat on each further call for the
        // same row.
        if (id == shown_portrait) return 0;
        shown_portrait = id;
        frontend_sound_play(frontend_click_sound);
        screen_restore_rect(kPortraitY, kPortraitX, frame.height, frame.width);
        if (roster_tab == 1 && value >= 0 && value < 9)
            image_blit(officer_portraits[value], kPortraitY, kPortraitX, true);
        else if (roster_tab == 2 && value >= 0 && value < 8)
            image_blit(pilot_portraits[value], kPortraitY, kPortraitX, true);
    } else if (shown_portrait != zone->value) {
        shown_portrait = -1;
        screen_restore_rect(kPortraitY, kPortraitX, frame.height, frame.width);
    }
    return 0;
}

std::vector<std::string> crew_inventory_lines(int index)
{
    std::vector<std::string> lines;
    CrewMember* person = crew_member_by_index(index);
    if (!person || !person->is_present() || person->flags() == CREW_VACANT) return lines;
    for (int kind = 0; kind < kInventoryKinds; ++kind) {
        const int count = person->kit[kind];
        if (count <= 0) continue;
        const ItemDefinition* item = item_at(kind);
        char line[64];
        std::snprintf(line, sizeof line, "%dx %s", count, item ? item->item_name.c_str() : "");
        lines.emplace_back(line);
    }
    return lines;
}

// With a bottom of 470 and lines of 12, ten lines at 400 would end at 520 and so move up to 350;
// fifty lines need 600, which gives -130 and then 0.
int popup_top_within(int top, int lines, int line_height, int bottom)
{
    const int height = line_height * lines;
    if (top + height > bottom) top = bottom - height;
    // A long list would start above the screen; the menu splits into columns instead.
    return std::max(top, 0);
}

std::int32_t crew_inventory_clicked(HotZone* zone)
{
    if (!zone || roster_tab < 1 || roster_tab > 8) return 0;
    const std::vector<std::string> lines = crew_inventory_lines(crew_category_first[roster_tab - 1] + zone->value);
    if (lines.empty()) return 0;
    // These pointers refer to the strings in lines, which must stay alive and unchanged while the
    // menu uses them.
    std::vector<const char*> texts;
    texts.reserve(lines.size());
    for (const std::string& line : lines) texts.push_back(line.c_str());
    const int top = popup_top_within(zone->top, int(lines.size()), text_height(texts[0]), 470);
    popup_text_menu(texts.data(), int(texts.size()), top, zone->right + 10, 1, -1);
    return 0;
}

// Redraws the whole page so that the figures stay current; crew_mode and crew_page_number are
// untouched, so the view stays where it was.
void crew_page_minute_hook()
{
    crew_page_draw(roster_tab);
}

void crew_page_draw(int n)
{
    // Set first, because the zone callbacks and the minute hook read the page from roster_tab
    // instead of receiving it.
    roster_tab = n;
    zones_clear(2, true);
    if (n >= 0 && n <= 8)
        zone_add_image_button(roster_tab_pictures[n][1], 26, 183, 2, 0, roster_tab_selector)->flags = ZONE_HOVER_ACTION;
    screen_restore_rect(60, 20, 390, 600);
    crew_columns_draw(n);
    crew_rows_draw(n);
}

int crew_page()
{
    screen_open("tac-cre.bmp");
    zones_clear(2, true);
    roster_tab_images(1);
    crew_page_number = 0;
    crew_page_draw(1);
    tactical_portraits(1);
    // The hook is set only while screen_run is active; left in place it would go on drawing the
    // crew page over other screens.
    minute_hook = crew_page_minute_hook;
    const int result = screen_run();
    minute_hook = nullptr;
    tactical_portraits(0);
    zones_clear(2, true);
    roster_tab_images(0);
    return result;
}
