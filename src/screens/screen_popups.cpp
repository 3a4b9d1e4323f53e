/*
 * Runs the pop-up menus as blocking loops of their own: a menu saves the pixels it will cover,
 * draws itself, follows the cursor until a pick or a cancel, puts the pixels back and hands an
 * index to its caller. In a choosing pass the cursor is read first, which also pumps the messages,
 * then the buttons; the entry under the cursor is worked out, and only the entries that change are
 * redrawn. The two text menus draw through the same frame helpers and close through the same
 * routine, while the picture list does its own drawing and cleaning up. Indexes returned are those
 * of the caller's list, so entries left out of the display do not shift them.
 */
#include "screens/screen_popups.h"

#include "core/input_queues.h"
#include "core/message_pump.h"
#include "gfx/gfx_device.h"
#include "platform/clock.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/screen_loop.h"

#include <algorithm>

// Written by both text menus before they draw; a sub-menu overwrites what its parent left here.
PopupLayout popup_last_layout;
PopupObserver popup_observer;

// A null text becomes an empty one, and the scrolling menu leaves empty entries out.
PopupEntry::PopupEntry(const char* text) : text(text ? text : "") {}

PopupEntry::~PopupEntry() = default;

PopupEntry* popup_menu_entry(PopupMenu& menu, int i)
{
    // The negative test must come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (i < 0 || i >= int(menu.size())) return nullptr;
    return menu[std::size_t(i)].get();
}

namespace {

bool inside(int y, int x, int top, int left, int bottom, int right)
{
    // All four edges belong to the rectangle, so a bottom or right limit is the last pixel still
    // inside.
    return y >= top && y <= bottom && x >= left && x <= right;
}

// Every turn of a wait is a frame; the wait ends when the buttons are up or the window closes.
void wait_buttons_released(bool expire_tooltip)
{
    for (;;) {
        // Pumping comes before the test, since without it a release would never reach
        // mouse_buttons and the wait would not end.
        pump_messages();
        if (mouse_buttons == 0 || window_close_requested()) return;
        if (expire_tooltip) tooltip_expire();
        screen_flip();
        platform_sleep_ms(1);
    }
}

// The end of a text menu: once the buttons are up, the grabbed rectangle goes back and both pictures are
// freed.
void close_text_menu(ScreenImage& grab, ScreenImage& blank, int y, int x)
{
    // The wait comes before the restore, so the menu stays visible for as long as the button that
    // picked is held down.
    wait_buttons_released(true);
    if (gfx_device) gfx_device->FlushText();
    image_blit(grab, y, x, false);
    image_free(grab);
    image_free(blank);
    screen_flip();
}

void selection_changed(int index)
{
    if (popup_observer.selected) popup_observer.selected(index);
}

void draw_line(int x1, int y1, int x2, int y2)
{
    if (gfx_device) gfx_device->DrawLine2D(float(x1), float(y1), float(x2), float(y2), kPopupFrameColour);
}

// The corner heights and widths of the shell's menu frame (0 before the shell is loaded).
int corner_height()
{
    return shell_corners[0][0].height;
}

// A frame strip between two corners: the blank row's pixels over the strip, the corners keyed at its ends.
void draw_strip(const ScreenImage& blank, const ScreenImage& left_corner, const ScreenImage& right_corner, int y,
                int left, int width)
{
    const int c = left_corner.height;
    // The blank is one text row high and the strip may be higher, so it is laid down repeatedly
    // and the last piece is cut. With c = 20 and a blank of 14, rows 0 to 13 come first, then 6
    // rows at 14. The step of at least 1 keeps the loop moving when the blank has no height.
    for (int row = 0; row < c; row += std::max(1, blank.height))
        image_blit_part(blank, 0, 0, std::min(blank.height, c - row), blank.width, y + row, left + 1, false);
    // The corners go on after the strip, because the strip is copied unkeyed and would wipe them
    // out.
    image_blit(left_corner, y, left, true);
    image_blit(right_corner, y, left + width - right_corner.width, true);
}

void draw_frame_lines(int top, int bottom, int left, int width, int c)
{
    // The lines run from corner to corner and leave the corner pictures untouched; the right-hand
    // one lies on the frame's last pixel column, left + width - 1.
    draw_line(left + shell_corners[0][0].width, top, left + width - shell_corners[0][1].width, top);
    draw_line(left + shell_corners[1][0].width, bottom, left + width - shell_corners[1][1].width, bottom);
    draw_line(left, top + c, left, bottom - c);
    draw_line(left + width - 1, top + c, left + width - 1, bottom - c);
}

// The visible texts of a menu: the caller's indexes of the texts that are not empty.
std::vector<int> visible_texts(const char* const* texts, int count)
{
    // Keeps the original positions: for the texts "A", "" and "C" it holds 0 and 2, so a pick on
    // the second row is reported as 2.
    std::vector<int> shown;
    for (int i = 0; i < count; ++i)
        if (texts && texts[i] && texts[i][0]) shown.push_back(i);
    return shown;
}

} // namespace

// Works in two stages: the picture unrolls against the clock, then the choosing loop lights
// entries by copying their rows from the second picture. Leaving the area in the first stage skips
// the second, and both paths end in the same restore and wait.
int popup_image_selector(const ScreenImage* images, int y, int x, int count, int first_offset, int entry_height,
                         int area_top, int area_left, int area_bottom, int area_right)
{
    const ScreenImage& plain = images[0];
    const ScreenImage& lit = images[1];
    frontend_sound_play(frontend_popup_sound);
    ScreenImage grab;
    image_grab_screen(grab, y, x, plain.height, plain.width);
    grab.height = plain.height;
    grab.width = plain.width;

    int result = -2; // still choosing
    const std::uint32_t start = platform_clock_ms();
    for (;;) {
        // One more row per millisecond, starting at 4, so the speed does not depend on the frame
        // rate. With a height of 100, after 46 ms the 50 lowest rows of the picture stand at y,
        // which makes it appear to slide down from there.
        const int revealed = 4 + int(platform_clock_ms() - start);
        if (revealed >= plain.height) break;
        // The picture is copied with its key colour left out, so the background has to return each
        // time or earlier positions would show through the gaps.
        image_blit(grab, y, x, false);
        image_blit_part(plain, plain.height - revealed, 0, revealed, plain.width, y, x, true);
        int cx = 0, cy = 0;
        cursor_position(cx, cy);
        tooltip_expire();
        screen_flip();
        if (window_close_requested() || !inside(cy, cx, area_top, area_left, area_bottom, area_right)) {
            result = -1;
            break;
        }
        platform_sleep_ms(1);
    }
    image_blit(grab, y, x, false);
    if (result != -1) {
        // The unrolling stops before it has drawn the full height, so the whole picture is drawn
        // once here.
        image_blit(plain, y, x, true);
        frontend_sound_stop(frontend_popup_sound);
        int selected = -1;
        for (;;) {
            int cx = 0, cy = 0;
            cursor_position(cx, cy);
            screen_flip();
            const int buttons = mouse_buttons;
            tooltip_expire();
            if (window_close_requested() || !inside(cy, cx, area_top, area_left, area_bottom, area_right)) {
                result = -1;
                break;
            }
            // With y 50, first_offset 11 and entry_height 19, cy 100 gives (100 - 50 - 11) / 19 =
            // 2. The clamp gives rows above the first entry to entry 0 and rows below the last to
            // the last. An empty list still yields 0, so a caller whose count can be 0 has to
            // check the result against it.
            const int entry =
                std::clamp((cy - y - first_offset) / std::max(1, entry_height), 0, std::max(0, count - 1));
            if (entry != selected) {
                // Nothing is lit on the first pass, so there is no entry to put back to its plain
                // look.
                if (selected >= 0)
                    image_blit_part(plain, first_offset + selected * entry_height, 0, entry_height, plain.width,
                                    y + first_offset + selected * entry_height, x, true);
                frontend_sound_play(frontend_select_sound);
                image_blit_part(lit, first_offset + entry * entry_height, 0, entry_height, lit.width,
                                y + first_offset + entry * entry_height, x, true);
                selected = entry;
                selection_changed(entry);
            }
            // Nothing waits for a release before this loop, so a button already down when the list
            // is fully open picks at once.
            if (buttons != 0) {
                result = entry;
                break;
            }
            platform_sleep_ms(20);
        }
    }
    frontend_sound_stop(frontend_popup_sound);
    image_blit(grab, y, x, false);
    image_free(grab);
    // Unlike the text menus, the list is taken off first and the release awaited afterwards.
    wait_buttons_released(false);
    return result;
}

int screen_switch_popup()
{
    if (screen_switch_lock != 0) return -1;
    const int row = permission_row(true);
    // Counts the screens before the row's -1; the limit of 11 is the table's width, should a row
    // have no end mark.
    int count = 0;
    while (count < 11 && screen_permission_table[row][count] != -1) ++count;
    if (popup_observer.switch_row) popup_observer.switch_row(row, count);
    // The pictures lie in pairs, plain then lit: row 3 uses shell_popups 6 and 7.
    const ScreenImage* pair = &shell_popups[2 * row];
    const int chosen = popup_image_selector(pair, 50, 466, count, 11, 19, 20, 466, 50 + pair->height, 620);
    // The upper check matters for an empty row, where the selector can answer 0 and the table
    // holds only the end mark.
    if (chosen < 0 || chosen >= count) return -1;
    return screen_permission_table[row][chosen];
}

int popup_text_menu(const char* const* texts, int count, int y, int x, int anchor, int width)
{
    const std::vector<int> shown = visible_texts(texts, count);
    // The height is taken from the caller's first text, even if that one is empty and will not be
    // shown.
    const int row_height = text_height(count > 0 && texts && texts[0] ? texts[0] : "") + 2;
    if (shown.empty()) return -1;
    if (width == -1) {
        width = 0;
        for (int i : shown) width = std::max(width, text_width(texts[i]));
        // Texts start 10 pixels in from the left, so 20 leaves the same room at both ends of the
        // widest one.
        width += 20;
    }
    const int visible = int(shown.size());
    const int c = corner_height();
    int rows = visible, columns = 1;
    if (y + visible * row_height + 4 * c > 480) {
        // A menu opening near the bottom still gets one row per column.
        rows = std::max(1, (480 - y - 4 * c) / row_height);
        // Rounded up so that the last, partly filled column counts. With y 300, c 8, a row height
        // of 14 and 12 texts, 300 + 168 + 32 passes 480, rows becomes 148 / 14 = 10 and columns 21
        // / 10 = 2.
        columns = (visible + rows - 1) / rows;
    }
    popup_last_layout = {rows, columns, row_height};
    if (anchor == 1) x -= (width + 2) * columns;

    ScreenImage blank, grab;
    // Two pixels narrower than a column, so redrawing an entry does not rub out the side lines of
    // the frame.
    image_create(blank, nullptr, row_height, std::max(1, width - 2));
    const int height = rows * row_height + 4 * c;
    image_grab_screen(grab, y, x, height, (width + 2) * columns);
    grab.height = height;
    grab.width = (width + 2) * columns;

    const int frame_bottom = y + c + rows * row_height + c;
    // Entries run down a column before going on to the next: with 10 rows, entry 12 is row 2 of
    // column 1.
    auto entry_left = [&](int e) { return x + (width + 1) * (e / rows); };
    auto entry_top = [&](int e) { return y + c + (e % rows) * row_height; };
    auto draw_entry = [&](int e, std::uint32_t colour) {
        // The blank goes down first to remove the old text, otherwise the new colour would be
        // written over it.
        image_blit(blank, entry_top(e), entry_left(e) + 1, false);
        text_colour(colour);
        text_left(texts[shown[std::size_t(e)]], entry_top(e), entry_left(e) + 10);
    };
    for (int k = 0; k < columns; ++k) {
        const int left = x + (width + 1) * k;
        draw_strip(blank, shell_corners[0][0], shell_corners[0][1], y, left, width);
        for (int r = 0; r < rows; ++r) {
            const int e = k * rows + r;
            if (e < visible) {
                draw_entry(e, kPopupTextColour);
            } else {
                // Cells past the last entry are blanked too, so the last column has a full
                // background.
                image_blit(blank, y + c + r * row_height, left + 1, false);
            }
        }
        draw_strip(blank, shell_corners[1][0], shell_corners[1][1], y + c + rows * row_height, left, width);
        draw_frame_lines(y, frame_bottom, left, width, c);
    }

    // Without this wait, the click that opened the menu would also pick the entry under the
    // cursor.
    wait_buttons_released(false);
    int selected = -1, result = -1;
    for (;;) {
        int cx = 0, cy = 0;
        cursor_position(cx, cy);
        tooltip_expire();
        const int buttons = mouse_buttons;
        if (window_close_requested() || !inside(cy, cx, y, x, frame_bottom, x + (width + 1) * columns)) break;
        const int row = std::clamp((cy - y - c) / row_height, 0, rows - 1);
        // The area's right edge, x + (width + 1) * columns, divides to one column too many, so the
        // clamp is needed there.
        const int column = std::clamp((cx - x) / (width + 1), 0, columns - 1);
        int entry = column * rows + row;
        // A blank cell in the last column selects nothing, and a click there leaves the menu open.
        if (entry >= visible) entry = -1;
        if (entry != selected) {
            if (selected >= 0) draw_entry(selected, kPopupTextColour);
            selected = entry;
            if (entry >= 0) {
                frontend_sound_play(frontend_select_sound);
                draw_entry(entry, kPopupSelectedColour);
                selection_changed(shown[std::size_t(entry)]);
            }
        }
        screen_flip();
        if (buttons != 0 && selected >= 0) {
            result = shown[std::size_t(selected)];
            break;
        }
        platform_sleep_ms(20);
    }
    close_text_menu(grab, blank, y, x);
    return result;
}

// Shows a window of `rows` entries starting at `first`, between two arrow rows. Resting the cursor
// on an arrow row scrolls without a click, and moving onto an entry with a sub-menu opens it by
// calling this function again.
int popup_text_menu_alt(PopupMenu& menu, int rows, int y, int x, int anchor, int width)
{
    if (gfx_device) gfx_device->FlushText();
    std::vector<int> shown;
    for (int i = 0; i < int(menu.size()); ++i)
        if (menu[std::size_t(i)] && !menu[std::size_t(i)]->text.empty()) shown.push_back(i);
    if (shown.empty()) return -1;
    const int visible = int(shown.size());
    const int row_height = text_height(menu[std::size_t(shown[0])]->text.c_str()) + 2;
    if (width == -1) {
        width = 0;
        for (int i : shown) width = std::max(width, text_width(menu[std::size_t(i)]->text.c_str()));
        width += 20;
    }
    const int c = corner_height();
    // Within the screen and the entries, yet never without a row.
    rows = std::min(rows, (480 - y - 4 * c) / row_height);
    // The minimum of one row is applied last, so a menu too close to the bottom still shows an
    // entry.
    rows = std::max(1, std::min(rows, visible));
    popup_last_layout = {rows, 1, row_height};
    if (anchor == 1) x -= width + 2;

    ScreenImage blank, grab;
    image_create(blank, nullptr, row_height, std::max(1, width - 2));
    const int height = (rows + 2) * row_height + 4 * c;
    image_grab_screen(grab, y, x, height, width + 2);
    grab.height = height;
    grab.width = width + 2;

    const int up_row = y + c;
    const int first_row = up_row + row_height;
    const int down_row = first_row + rows * row_height;
    const int frame_bottom = down_row + row_height + c;
    int first = 0, selected = -1;
    auto draw_entry = [&](int e, std::uint32_t colour) {
        // The place is relative to `first`, so an entry outside the window would be painted over
        // an arrow row or beyond; callers check the range.
        const int top = first_row + (e - first) * row_height;
        image_blit(blank, top, x + 1, false);
        text_colour(colour);
        text_left(menu[std::size_t(shown[std::size_t(e)])]->text.c_str(), top, x + 10);
    };
    auto draw_arrow_row = [&](int top, const ScreenImage& arrow) {
        image_blit(blank, top, x + 1, false);
        image_blit(arrow, top + (row_height - arrow.height) / 2, x + (width - arrow.width) / 2, true);
    };
    auto draw_frame = [&] {
        draw_strip(blank, shell_corners[0][0], shell_corners[0][1], y, x, width);
        draw_arrow_row(up_row, shell_arrows[0][1]);
        for (int e = first; e < first + rows; ++e)
            draw_entry(e, e == selected ? kPopupSelectedColour : kPopupTextColour);
        draw_arrow_row(down_row, shell_arrows[1][1]);
        draw_strip(blank, shell_corners[1][0], shell_corners[1][1], down_row + row_height, x, width);
        draw_frame_lines(y, frame_bottom, x, width, c);
    };
    draw_frame();

    int result = -1;
    bool skip = false;
    for (;;) {
        int cx = 0, cy = 0;
        cursor_position(cx, cy);
        tooltip_expire();
        const int buttons = mouse_buttons;
        if (window_close_requested() || !inside(cy, cx, y - 10, x - 10, frame_bottom + 10, x + width + 11)) break;
        // After a scroll step one pass is left out, so with the 20 ms sleep the list moves at most
        // about once every 40 ms. The tests on `first` keep the window within the entries.
        if (skip) {
            skip = false;
        } else if (cy >= up_row && cy < first_row && first > 0) {
            --first;
            skip = true;
            if (popup_observer.scrolled) popup_observer.scrolled(first);
            draw_frame();
        } else if (cy >= down_row && cy < down_row + row_height && first + rows < visible) {
            ++first;
            skip = true;
            if (popup_observer.scrolled) popup_observer.scrolled(first);
            draw_frame();
        }
        int entry = -1;
        if (cy >= first_row && cy < down_row) entry = first + (cy - first_row) / row_height;
        if (entry >= visible) entry = -1;
        if (entry != selected) {
            // Scrolling may have pushed the old selection out of the window: going from entry 0 to
            // the lower arrow makes `first` 1, and entry 0 no longer has a row to redraw.
            if (selected >= first && selected < first + rows) draw_entry(selected, kPopupTextColour);
            selected = entry;
            if (entry >= 0) {
                frontend_sound_play(frontend_select_sound);
                draw_entry(entry, kPopupSelectedColour);
                selection_changed(shown[std::size_t(entry)]);
                PopupEntry& chosen = *menu[std::size_t(shown[std::size_t(entry)])];
                if (chosen.submenu) {
                    wait_buttons_released(true);
                    const int sub = popup_text_menu_alt(chosen.entries, 10, first_row + (entry - first) * row_height,
                                                        x + 10, 0, -1);
                    if (sub >= 0) {
                        // The caller gets this entry's own index as the result and finds the
                        // sub-menu's choice in `chosen`.
                        chosen.chosen = sub;
                        result = shown[std::size_t(entry)];
                        break;
                    }
                    // Back from a cancelled sub-menu: the rows under it are drawn again.
                    draw_frame();
                }
            }
        }
        screen_flip();
        // Clicking an entry with a sub-menu does nothing. It opens only when the selection moves
        // onto it, so after a cancel the cursor must leave the entry and come back.
        if (buttons != 0 && selected >= 0 && !menu[std::size_t(shown[std::size_t(selected)])]->submenu) {
            result = shown[std::size_t(selected)];
            break;
        }
        platform_sleep_ms(20);
    }
    close_text_menu(grab, blank, y, x);
    return result;
}
