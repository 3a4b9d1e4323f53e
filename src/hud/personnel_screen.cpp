// The personnel screen: the headed lists of everybody aboard, laid out in columns, with the mouse
// dragging headings to resize the list above and lists to scroll them.
#include "hud/personnel_screen.h"

#include "core/display_state.h"
#include "core/input_queues.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "data/asset_classes.h"
#include "gfx/bitmaps.h"
#include "hud/g2d.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Lays out lists of people under headings in columns, draws them, and turns the mouse into
// scrolling, resizing and closing. The lists must be built and then opened before a frame is
// drawn. A frame first tests the mouse against the areas stored by the previous layout, then walks
// the rows, moving a shared layout point down and breaking into a new column near the bottom. The
// first frame after opening walks them twice: once without drawing, to count lines and see whether
// one column is enough, then once to draw. Scroll, length and areas stay in the rows between
// frames.
ScreenRow personnel_rows[PERSONNEL_ROWS];
int personnel_screen_open = 0;
bool personnel_screen_needs_open = true;
PersonnelScreenState personnel_screen;

// All four edges count as inside, so a box from 0 to 11 is hit at 0 and at 11.
bool ScreenRow::HitBox(int x, int y) const
{
    return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
}

bool ScreenRow::HitRect(int x, int y) const
{
    // Only the areas counted in rectangles are tested, because the others may still hold
    // coordinates of an earlier layout.
    for (int n = 0; n < rectangles && n < 2; ++n)
        if (x >= rect[n][0] && x <= rect[n][2] && y >= rect[n][1] && y <= rect[n][3]) return true;
    return false;
}

void ScreenRow::SetRect(int left, int top, int right, int bottom)
{
    // The first call after a reset fills area 0 and later calls fill area 1. A list that reaches a
    // third column therefore overwrites its second area, and the count stays at 2.
    const int n = rectangles > 0 ? 1 : 0;
    rect[n][0] = left;
    rect[n][1] = top;
    rect[n][2] = right;
    rect[n][3] = bottom;
    rectangles = n + 1;
}

namespace {

PersonnelScreenState& st = personnel_screen;

constexpr int kTextColour = 90;      // headings, hint and EXIT
constexpr std::uint32_t kOutline = 0xffffc000u;
// Grey and white read the same with red and blue exchanged, so they go to the text calls without
// the conversion that other colours need.
constexpr std::uint32_t kGrey = 0x808080u;
constexpr std::uint32_t kWhite = 0xffffffu;
constexpr std::uint32_t kTextBackground = 0x010101u;
// The line height is in real pixels and is not scaled through Y, so a taller screen holds more
// lines.
constexpr int kLine = PERSONNEL_LINE_HEIGHT;

int X(int v) { return design_x(v); }
int Y(int v) { return design_y(v); }

// The last line the lists may use before the EXIT strip.
int bottom_line() { return screen_height - Y(12) - 4; }

// ARGB as the colour word of draw_text_rgb (red in the low byte).
std::uint32_t text_rgb(std::uint32_t argb)
{
    // Alpha and green stay in place while red and blue change sides: 0xffffc000 becomes
    // 0xff00c0ff.
    return (argb & 0xff00ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
}

void outline(int left, int top, int right, int bottom)
{
    draw_line_rgb(left, top, right, top, kOutline, false);
    draw_line_rgb(right, top, right, bottom, kOutline, false);
    draw_line_rgb(right, bottom, left, bottom, kOutline, false);
    draw_line_rgb(left, bottom, left, top, kOutline, false);
}

void text(const char* s, int x, int y, int flags, int colour)
{
    if (st.drawing) draw_text(s, x, y, flags, 2, colour, true);
}

void text_rgb(const char* s, int x, int y, std::uint32_t colour)
{
    if (st.drawing) draw_text_rgb(s, x, y, 0, 2, colour, kTextBackground, true, true);
}

// The x of value column i (LF, FF, AI, HF) and of the room and assignment texts.
int value_x(int x, int i) { return x + X(70) + 2 + i * X(16); }
int room_x(int x) { return value_x(x, 4) + 2; }
int assignment_x(int x) { return room_x(x) + X(120); }

// Closes the outline of the list being laid out at `bottom`, storing it as one of the list's areas.
void close_outline(int bottom)
{
    if (!st.outline_pending) return;
    // Cleared before the size check, so an outline is closed at most once even when it turns out
    // to be empty.
    st.outline_pending = false;
    const int left = st.outline_x, top = st.outline_y, right = st.outline_x + X(318);
    // A list without lines is closed at one pixel above its start. It then gets neither a frame
    // nor an area, so the mouse cannot hit it.
    if (bottom < top) return;
    if (st.drawing) outline(left, top, right, bottom);
    if (st.outline_row >= 0) personnel_rows[st.outline_row].SetRect(left, top, right, bottom);
}

// Remembers where the list area begins; the frame can be drawn only once its bottom is known. The
// row is kept so that a continued list stores its next area in the same ScreenRow.
void start_outline(int row)
{
    st.outline_pending = true;
    st.outline_x = st.x;
    st.outline_y = st.y;
    st.outline_row = row;
}

void column_break(bool continuing)
{
    ++st.column_breaks;
    // The open outline has to be closed before the layout point moves, and it runs down to just
    // above the EXIT strip instead of ending at the last line.
    close_outline(screen_height - Y(12) - 3);
    st.y = 0;
    st.x += X(320);
    st.continuation_pending = continuing;
}

// The heading box of a list that goes on in the next column.
void draw_continuation_heading()
{
    st.continuation_pending = false;
    // The row survives the column break, so the outline started below this heading becomes another
    // area of the same list. The row's heading box is left alone: dragging works from the original
    // heading only.
    const int row = st.outline_row;
    if (st.drawing) {
        outline(st.x, st.y, st.x + X(318), st.y + Y(12) - 1);
        char title[64];
        std::snprintf(title, sizeof title, "%s (MORE)", st.last_title ? st.last_title : "");
        draw_text(title, st.x + X(4), st.y + Y(12) / 2, kTextVCentre, 2, kTextColour, true);
    }
    st.y += Y(12);
    start_outline(row);
}

// Medics, both engineer lists and marines: the rows that keep a line for people who are not
// aboard.
bool is_staff_row(int row) { return row >= 2 && row <= 5; }

// A person the hover over the officers and pilots may select.
bool listed_present(int index)
{
    CrewMember* p = crew_member_by_index(index);
    if (!p || !p->is_aboard() || !p->room) return false;
    if (p->location() == LOCATION_OFF_DUTY) return true;
    const char* duty = gamer ? gamer->crew_duty_text(index) : "";
    return duty && duty[0];
}

void hover(int mx, int my)
{
    // The hover result is rebuilt from nothing, so a portrait vanishes once the mouse leaves its
    // list. The other rows keep the group picture they were built with.
    for (int r : {5, 1, 0}) {
        personnel_rows[r].selected = 0;
        personnel_rows[r].picture = nullptr;
    }
    ScreenRow& marines = personnel_rows[5];
    if (marines.count && marines.HitRect(mx, my)) {
        // The second area is taken when the pointer lies in it; otherwise the hit must have been
        // in the first.
        const int n = (marines.rectangles > 1 && my >= marines.Top(1) && my <= marines.Bottom(1) &&
                       mx >= marines.Left(1) && mx <= marines.rect[1][2])
                          ? 1
                          : 0;
        const int lines = (marines.Bottom(n) - marines.Top(n) + 1) / kLine;
        int line = std::min((my - marines.Top(n)) / kLine, lines - 1) + marines.scroll;
        if (n == 1) line += (marines.Bottom(0) - marines.Top(0) + 1) / kLine;
        // Held to the last entry shown, since an area can be slightly taller than its lines.
        line = std::min(line, marines.scroll + marines.shown - 1);
        const int index = marines.first + line;
        if (line >= 0 && index >= marines.first && index < marines.end) {
            marines.selected = index;
            marines.picture = crew_portrait_file(index);
        }
    }
    for (int r : {0, 1}) {
        ScreenRow& row = personnel_rows[r];
        if (!row.count || row.rectangles < 1) continue;
        if (mx < row.Left(0) || mx > row.rect[0][2] || my < row.Top(0) || my > row.Bottom(0)) continue;
        // Scales the pointer's height in the area to a line: with 9 entries shown in 81 pixels, 40
        // pixels down gives 40 * 9 / 81 = 4. That position is then counted among the people
        // listed_present accepts, not among roster indexes.
        const int position = (my - row.Top(0)) * row.shown / (row.Bottom(0) - row.Top(0) + 1) + row.scroll;
        int k = 0;
        for (int i = row.first; i < row.end; ++i) {
            if (!listed_present(i)) continue;
            if (k++ == position) {
                row.selected = i;
                row.picture = crew_portrait_file(i);
                break;
            }
        }
    }
}

bool in_exit_box(int x, int y)
{
    return x >= 0 && x <= X(61) && y >= screen_height - Y(12) - 1 && y <= screen_height - 1;
}

int first_shown_row()
{
    // The closing row counts as shown even with a count of 0, as it is laid out regardless.
    for (int r = 0; r < PERSONNEL_ROWS; ++r)
        if (personnel_rows[r].count || r == PERSONNEL_ROWS - 1) return r;
    return -1;
}

void press(int mx, int my)
{
    st.press_x = mx;
    st.press_y = my;
    st.drag = PERSCAN_DRAGGING;
    st.moved = false;
    // With both left at -1, a press on empty space still enters the dragging state but moves
    // nothing.
    st.dragged_heading = st.dragged_list = -1;
    for (int r = 0; r < PERSONNEL_ROWS; ++r) {
        const ScreenRow& row = personnel_rows[r];
        // A row without people is not laid out, so its box may be out of date. The closing row is
        // let through because dragging its heading resizes the list above it.
        if (!row.count && r != PERSONNEL_ROWS - 1) continue;
        if (row.HitBox(mx, my)) {
            st.dragged_heading = r;
            return;
        }
        if (row.HitRect(mx, my)) {
            st.dragged_list = r;
            return;
        }
    }
}

void drag(int mx, int my)
{
    bool first_move = false;
    // The drag begins with the first pixel of movement. That call alone stores the starting value,
    // and later calls work from it, so the result depends on the total distance and not on the
    // number of frames.
    if (!st.moved && (mx != st.press_x || my != st.press_y)) st.moved = first_move = true;
    if (!st.moved) return;
    // Upward movement is positive, and the division drops part lines: 27 pixels up gives 3, 8
    // pixels either way gives 0.
    const int lines = (st.press_y - my) / kLine;
    // The first heading on the screen has no list above it to resize.
    if (st.dragged_heading >= 0 && st.dragged_heading != first_shown_row()) {
        int above = -1;
        for (int r = st.dragged_heading - 1; r >= 0 && above < 0; --r)
            if (personnel_rows[r].count) above = r;
        if (above < 0) return;
        ScreenRow& row = personnel_rows[above];
        if (first_move) st.remembered = row.count - row.shown;
        // The hidden count grows as the heading moves up. With 20 people and 12 shown, 8 are
        // remembered as hidden; 3 lines up leaves 20 - 8 - 3 = 9 shown, 3 lines down gives 15.
        row.shown = std::max(0, row.count - st.remembered - lines);
        // Keeps the window from running past the end of the list by scrolling back. With 20
        // people, scroll 5 and 16 shown, one step gives scroll 4 and 15 shown, which fits the 16
        // entries left.
        while (row.count - row.scroll < row.shown && row.scroll >= 1) {
            --row.shown;
            --row.scroll;
        }
        row.shown = std::min(row.shown, row.count);
    } else if (st.dragged_list >= 0) {
        ScreenRow& row = personnel_rows[st.dragged_list];
        if (first_move) st.remembered = row.scroll;
        // Dragging up scrolls forward. The inner max keeps the upper limit from falling below the
        // lower one, which std::clamp requires.
        row.scroll = std::clamp(st.remembered + lines, 0, std::max(0, row.count - row.shown));
    }
}

// The mouse: false when the screen closed.
bool handle_input()
{
    const int mx = mouse_x, my = mouse_y, buttons = mouse_buttons;
    if (buttons == 0) {
        // The screen closes on release, not on the press, and the caller then draws nothing more
        // in this frame.
        if (st.drag == PERSCAN_EXIT_PRESSED) {
            personnel_screen_open = 0;
            st.drag = PERSCAN_IDLE;
            return false;
        }
        hover(mx, my);
    }
    if (st.drag == PERSCAN_IDLE) {
        if (buttons & 1) {
            if (in_exit_box(mx, my))
                st.drag = PERSCAN_EXIT_PRESSED;
            else
                press(mx, my);
        }
    } else if (st.drag == PERSCAN_DRAGGING) {
        // The left button starts a drag, but it lasts while any button is held.
        if (buttons)
            drag(mx, my);
        else
            st.drag = PERSCAN_RELEASED;
    } else if (st.drag == PERSCAN_RELEASED) {
        // The release takes one more call to return to idle, so a new press is picked up no
        // earlier than the call after that.
        st.press_x = mx;
        st.press_y = my;
        st.drag = PERSCAN_IDLE;
    }
    return true;
}

void layout_pass()
{
    st.drawing = !st.measuring;
    st.x = st.origin_x;
    st.y = st.origin_y;
    st.labels_pending = true;
    st.outline_pending = false;
    st.continuation_pending = false;
    st.outline_row = -1;
    st.column_breaks = 0;
    st.drag_hint = false;
    // The areas are cleared only here, after the mouse handling has used those of the previous
    // frame.
    for (ScreenRow& row : personnel_rows) row.rectangles = 0;

    for (int r = 0; r < PERSONNEL_ROWS; ++r) {
        ScreenRow& row = personnel_rows[r];
        const bool closing = r == PERSONNEL_ROWS - 1;
        if (!row.count && !closing) continue;
        draw_personnel_heading(r);
        if (st.measuring) row.scroll = 0;
        int drawn = 0;
        if (row.expanded) {
            // Measuring ignores the shown limit in order to count the whole list. The limit
            // applies to lines drawn, so people who get no line do not use it up.
            for (int i = row.first + row.scroll; i < row.end && (st.measuring || drawn < row.shown); ++i) {
                // The continuation heading waits until another entry is due; a break after the
                // last entry must not leave an empty (MORE) box.
                if (st.continuation_pending) draw_continuation_heading();
                // Cuts long room or assignment texts at the column's edge so they do not run into
                // the next one.
                set_clip_window(st.x, 0, st.x + X(318), screen_height - 1);
                const bool line =
                    draw_personnel_line(r, row.always_named != 0, st.x, st.y, i, i - row.first, row.selected);
                reset_clip_window();
                if (line) {
                    ++drawn;
                    personnel_next_line(kLine);
                }
            }
        }
        // The measured number of lines becomes the starting length of the list, which heading
        // drags then change.
        if (st.measuring) row.shown = drawn;
        close_outline(st.y - 1);
        st.continuation_pending = false;
        if (!closing) st.y += 4;
    }
    // Two breaks mean a third column, two steps of X(320) to the right of the first, so the user
    // is told how to shorten the lists.
    st.drag_hint = st.column_breaks > 1;
}

void draw_pictures()
{
    for (const ScreenRow& row : personnel_rows) {
        if (!row.count || !row.expanded || !row.picture) continue;
        for (int n = 0; n < row.rectangles && n < 2; ++n) {
            const int height = row.Bottom(n) - row.Top(n) + 1;
            const int side = std::min(X(60), height);
            // A list of one line is 9 pixels high and gets no picture; two lines make 18 and do.
            if (side < 17) continue;
            // The picture is a square centred in the strip of X(60) left of the labels. With a
            // strip of 60 and an area 45 high, the side is 45 and the left margin 7.
            const int x0 = row.Left(n) + (X(60) - side) / 2;
            const int y0 = row.Top(n) + (height - side) / 2;
            if (Bitmap* picture = bitmap_load(row.picture, kBitmapKindBmp, 8888, 1))
                draw_bitmap(y0, y0 + side, x0, x0 + side, picture, 0, 0xffffffu);
        }
    }
}

} // namespace

void build_personnel_lists()
{
    struct Entry {
        const char* title;
        int first, end;
        std::uint8_t always_named;
        const char* empty_key;
        const char* picture;
    };
    // The table is in screen order, which differs from roster order: medics come before the
    // engineers although their indexes follow them. The ranges do not overlap, and the end is one
    // past the last person.
    static const Entry entries[PERSONNEL_ROWS] = {
        {"OFFICERS", 0, 9, 1, nullptr, nullptr},
        {"PILOTS", 9, 17, 1, nullptr, nullptr},
        {"MEDICS", 57, 77, 0, nullptr, "medic.bmp"},
        {"SYSTEMS ENGINEERS", 17, 37, 0, nullptr, "sengineer.bmp"},
        {"FLIGHT ENGINEERS", 37, 57, 0, nullptr, "fengineer.bmp"},
        {"MARINES", 77, 117, 0, nullptr, nullptr},
        {"GUESTS", 117, 157, 1, "PERSCAN_NO_GUESTS", nullptr},
        {"PRISONERS", 157, 197, 0, "PERSCAN_NO_PRISONERS", nullptr},
        {"INTRUDERS", 197, 237, 0, "PERSCAN_NO_INTRUDERS", nullptr},
        {"END OF LOG", 0, 0, 0, nullptr, nullptr},
    };
    for (int r = 0; r < PERSONNEL_ROWS; ++r) {
        const Entry& e = entries[r];
        ScreenRow& row = personnel_rows[r];
        row = ScreenRow{};
        row.title = e.title;
        row.first = e.first;
        row.end = e.end;
        row.expanded = r != PERSONNEL_ROWS - 1;
        row.always_named = e.always_named;
        row.empty_key = e.empty_key;
        row.picture = e.picture;
    }
    personnel_screen_needs_open = true;
}

void open_personnel_screen()
{
    st.drag = PERSCAN_IDLE;
    st.origin_x = st.origin_y = 0;
    st.measuring = true;
    personnel_screen_needs_open = false;
    // Without a commander record there is nobody to list.
    for (ScreenRow& row : personnel_rows) row.count = 0;
    if (!gamer) return;
    const AssetClass* c = gamer->ship_asset();
    // Rows by crew type of the class's CREW lines; the commander joins the officers.
    static const int crew_type_of_row[8] = {0, 1, 4, 2, 3, 5, 6, 7};
    // For guests and prisoners this is a starting value only, as the drawing recounts them on
    // every frame, like the intruders below.
    for (int r = 0; r < 8; ++r) personnel_rows[r].count = asset_crew_entry(c, crew_type_of_row[r]);
    personnel_rows[0].count += 1;
    personnel_rows[8].count = 40;
    for (int r : {1, 2, 3, 4, 5}) {
        ScreenRow& row = personnel_rows[r];
        // Cuts the range to the complement of the class: 5 pilots give 9 to 14. The min can only
        // lower the end, so the full range returns through build_personnel_lists.
        row.end = std::min(row.end, row.first + row.count);
    }
}

void personnel_next_line(int height)
{
    const int old = st.y;
    st.y += height;
    // Breaks when one more line would reach the bottom limit. With a limit of 464 and lines of 9,
    // a line placed at 446 is the last, since 446 + 18 = 464.
    if (old + 2 * height >= bottom_line()) column_break(true);
}

void draw_personnel_heading(int r)
{
    ScreenRow& row = personnel_rows[r];
    const bool closing = r == PERSONNEL_ROWS - 1;
    close_outline(st.y - 1);
    st.continuation_pending = false;
    // A heading moves to the next column unless a line fits below it as well, so it does not stand
    // alone at the bottom. The closing heading has no lines and needs only its own height.
    if (st.y + Y(12) + (closing ? 0 : kLine) > bottom_line()) column_break(false);

    const int left = st.x, top = st.y, right = st.x + X(318), bottom = st.y + Y(12) - 1;
    const int middle = top + Y(12) / 2;
    if (st.drawing) {
        outline(left, top, right, bottom);
        if (!closing && row.shown < row.count) {
            if (row.scroll > 0) draw_marker_up(right - X(16), middle - 2, 0, screen_width, kTextColour, X(4));
            if (row.scroll + row.shown < row.count)
                draw_marker_down(right - X(6), middle - 2, 0, screen_width, kTextColour, X(4));
        }
    }
    row.box[0] = left;
    row.box[1] = top;
    row.box[2] = right;
    row.box[3] = bottom;
    char title[64];
    if (closing)
        std::snprintf(title, sizeof title, "%s", row.title ? row.title : "");
    else
        std::snprintf(title, sizeof title, "%s (%d)", row.title ? row.title : "", row.count);
    text(title, left + X(4), middle, kTextVCentre, kTextColour);
    if (st.labels_pending) {
        // The value labels appear on the first heading of a pass only; layout_pass asks for them
        // again each time.
        st.labels_pending = false;
        const char* const labels[4] = {"LF", "FF", "AI", "HF"};
        for (int i = 0; i < 4; ++i) text(labels[i], value_x(left, i), middle, kTextVCentre, kTextColour);
        text("LOCATION", room_x(left), middle, kTextVCentre, kTextColour);
        text("ASSIGNMENT", assignment_x(left), middle, kTextVCentre, kTextColour);
    }
    st.last_title = row.title;
    st.y += Y(12);
    start_outline(r);
}

const char* personnel_assignment_text(const char* in, int width)
{
    // The result may point to this buffer, and the next call overwrites it, so a caller that keeps
    // the text must copy it.
    static char buffer[96];
    static const char* const shortened[][2] = {
        {"PREP FOR COMBAT", "COMBAT PREP"},   {"READY TO DEPLOY", "READY"},
        {"PERSONNEL QTRS 1", "QUARTERS 1"},   {"PERSONNEL QTRS 2", "QUARTERS 2"},
        {"DETENTION HOLD", "DETENTION"},      {"TROOP DEPLOYMENT BAY", "DEPLOYMENT"},
    };
    if (!in) return "";
    for (const auto& s : shortened)
        if (!std::strcmp(in, s[0])) return s[1];
    std::snprintf(buffer, sizeof buffer, "%s", in);
    // The search starts at the second character, so a text that begins with the word is kept
    // whole. The test for an empty text keeps the search from starting beyond the terminator.
    if (width < 1024 && buffer[0]) {
        // The text is cut at the word and what follows is lost: "B CORRIDOR 3" becomes "B CRDR"
        // from 800 to 1023 pixels and "B " below 800.
        if (char* at = std::strstr(buffer + 1, "CORRIDOR")) {
            *at = 0;
            if (width >= 800) std::snprintf(at, sizeof buffer - std::size_t(at - buffer), "CRDR");
        }
    }
    return buffer;
}

bool draw_personnel_line(int row, bool always_named, int x, int y, int index, int number, int selected)
{
    CrewMember* p = crew_member_by_index(index);
    if (!p || !gamer) return false;
    char room[64] = "";
    char assignment[96] = "";
    bool grey = false, off_duty = false, dead = false;
    if (!p->is_aboard()) {
        if (!is_staff_row(row)) return false;
        grey = true;
        dead = crew_life_factor(p) == 0;
    }
    if (dead) {
        std::snprintf(room, sizeof room, "DEAD");
        std::snprintf(assignment, sizeof assignment, "DEAD");
    } else {
        std::snprintf(room, sizeof room, "%s", p->room ? p->room->name.c_str() : "");
        if (p->location() == LOCATION_OFF_DUTY) {
            off_duty = true;
            std::snprintf(assignment, sizeof assignment, "OFF DUTY");
        } else {
            std::snprintf(assignment, sizeof assignment, "%s",
                          personnel_assignment_text(gamer->crew_duty_text(index), screen_width));
        }
    }
    // Returning only after the checks above makes the measuring pass count exactly the people the
    // drawing pass would give a line.
    if (!st.drawing) return true;

    // The label: the post, the name, or the number in the list.
    static const char* const officer_labels[9] = {"CMDR", "CE", "FO", "CMO", "NO", "CO", "MO", "RE", "TO"};
    char label[64] = "";
    int label_colour = 15;
    // Outside the named lists a person is shown by number until the mouse selects them. Prisoners
    // and intruders, rows 7 and 8, get no number.
    if (!always_named && index != selected) {
        if (row != 7 && row != 8) std::snprintf(label, sizeof label, "%d", number + 1);
    } else if (index >= 0 && index <= 8) {
        std::snprintf(label, sizeof label, "%s", officer_labels[index]);
        label_colour = always_named || index == selected ? 15 : 7;
    } else {
        std::snprintf(label, sizeof label, "%s", gamer->crew_slot_name(index));
    }
    if (label[0]) draw_text(label, x + X(70), y, kTextRight, 2, label_colour, true);

    const int values[4] = {crew_life_factor(p), crew_fatigue_factor(p), p->ability, p->hunger};
    const std::uint32_t colours[4] = {p->life_colour(), p->fatigue_colour(), p->state_colour(), p->state_colour()};
    for (int i = 0; i < 4; ++i) {
        char v[16];
        if (grey)
            std::snprintf(v, sizeof v, "-----");
        else
            std::snprintf(v, sizeof v, "%03d", values[i]);
        text_rgb(v, value_x(x, i), y, grey ? kGrey : text_rgb(colours[i]));
    }
    text_rgb(room, room_x(x), y, grey ? kGrey : kWhite);
    text_rgb(assignment, assignment_x(x), y, grey || off_duty ? kGrey : text_rgb(p->location_colour()));
    return true;
}

void draw_personnel_screen()
{
    for (int r : {6, 7, 8}) {
        ScreenRow& row = personnel_rows[r];
        int n = 0;
        for (int i = row.first; i < row.end; ++i)
            if (CrewMember* p = crew_member_by_index(i); p && p->is_aboard()) ++n;
        row.count = n;
    }
    // Right after opening there are no areas of this layout yet, so the mouse is ignored until
    // they have been measured and drawn.
    if (!st.measuring && !handle_input()) return;
    reset_clip_window();

    layout_pass();
    if (st.measuring) {
        if (st.column_breaks == 0) {
            // Without a break the single column is centred between the top and the EXIT strip. On
            // a 480 pixel screen with a strip of 12, content of 300 starts at (480 - 12 - 2 - 300)
            // / 2 = 83.
            const int content = st.y - st.origin_y + kLine + 1;
            st.origin_x = X(160);
            st.origin_y = (screen_height - Y(12) - 2 - content) / 2;
        }
        st.measuring = false;
        layout_pass();
    }

    // Pictures come after the layout because their size and place depend on the finished list
    // areas.
    draw_pictures();
    const int strip_top = screen_height - Y(12) - 1, strip_bottom = screen_height - 1;
    const int strip_middle = (strip_top + strip_bottom) / 2;
    if (st.drag_hint) {
        outline(screen_width / 2, strip_top, screen_width - 1, strip_bottom);
        draw_text("DRAG HEADING BOXES TO VIEW MORE ENTRIES", (screen_width / 2 + screen_width - 1) / 2, strip_middle,
                  kPlaceCentred, 2, kTextColour, true);
    }
    outline(0, strip_top, X(61), strip_bottom);
    draw_text("EXIT", X(61) / 2, strip_middle, kPlaceCentred, 2, kTextColour, true);
}
