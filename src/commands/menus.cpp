// The in-flight pop-up menus: records, menu text, layout, the chain of open menus, drawing, scrolling
// and the mouse.
#include "commands/menus.h"

#include "commands/hud_hot_spots.h"

#include "core/debug_log.h"
#include "core/display_state.h"
#include "core/fatal_error.h"
#include "core/frame_state.h"
#include "core/input_queues.h"
#include "core/integer_math.h"
#include "data/language_texts.h"
#include "gfx/gfx_device.h"
#include "hud/g2d.h"
#include "hud/screen_projection.h"
#include "hud/view_state.h"

#include <algorithm>
#include <climits>
#include <new>
#include <utility>

// Counts open chains rather than single menus: the constructor raises it for a root menu only, and
// Close lowers it when that root goes.
int open_menu_count = 0;
int command_menu_mode = 0;
// The first menu of the chain. Every further menu hangs from it through `child`, with `parent`
// pointing back, and the deepest one is the menu drawn in full.
Menu* root_menu = nullptr;
// The menu that menus_frame asks for a choice. A new menu takes this place, and Close gives it
// back to the parent.
Menu* current_menu = nullptr;
// Where menu_build places the next menu: the mouse position, renewed each frame, or a point beside
// the menu in which an item was just chosen.
MenuAnchor menu_anchor;
// Decided by the root menu when it is laid out in columns; its submenus follow the same direction.
std::uint8_t menus_open_rightwards = 0;
// Set once the left button is seen up, and cleared by each new menu and each choice. Without it
// one held click would run on into the submenu it has just opened.
std::uint8_t menu_click_armed = 0;
int menu_buttons = 0;
// A pop-up that lives for one frame: menus_frame draws it, closes it and deletes it.
Menu* info_menu = nullptr;

// Turns an item's colour code into the palette index it is drawn with. The table has 256 entries,
// so a code masked to its low byte is always a valid index.
const std::uint8_t menu_colours[256] = {
    // 0..15
    0, 0, 103, 3, 79, 5, 127, 7, 7, 9, 10, 3, 79, 5, 90, 15,
    // 16..63
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7,
    // 64..79
    79, 79, 79, 79, 79, 79, 79, 79, 79, 79, 79, 79, 79, 79, 79, 79,
    // 80..95
    90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90,
    // 96..103
    103, 103, 103, 103, 103, 103, 103, 103,
    // 104..111
    9, 9, 9, 9, 9, 9, 9, 9,
    // 112..127
    127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127,
    // 128..143
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    // 144..159
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    // 160..255
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, //
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, //
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, //
};

namespace {

constexpr int kItemGrowth = 10;
constexpr std::size_t kRowTextLimit = 255; // a row draws at most this many bytes of a text or column
constexpr int kDefaultColour = 90;

// Scales a length given for a reference screen: 12 pixels at a width of 640 become 24 at 1280.
int scale(int v, int s, int d)
{
    return muldiv_float(float(v), float(s), float(d));
}

int scrollbar_width()
{
    return screen_width * 14 / 640;
}

// The top edge a menu is held below.
int top_margin()
{
    return 2 * (screen_width * 18 / 640);
}

// Changes ASCII letters only. Other bytes keep their value and the length stays the same, so
// marker and tab positions found in one copy of a text hold for the other.
void upper_ascii(std::string& s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
}

bool keeps_case(int flags)
{
    return (flags & 2) != 0;
}

std::string row_text(const std::string& s)
{
    return s.size() > kRowTextLimit ? s.substr(0, kRowTextLimit) : s;
}

std::uint32_t opaque(int r, int g, int b)
{
    return Colour::FromRGBA(r, g, b, 255);
}

const std::uint32_t kOrange = opaque(255, 192, 0);

void outline_lines(int x0, int y0, int x1, int y1, std::uint32_t argb)
{
    // Clipping is on here because rows of a scrolling menu can lie partly outside the window set
    // by DrawDeepest.
    PrimitiveBatcher b;
    b.SetClip(true);
    b.SetColor(argb);
    b.AddLine(x0 - 1, y0, x1, y0);
    b.AddLine(x1, y0, x1, y1);
    b.AddLine(x0, y1, x1, y1);
    b.AddLine(x0, y0, x0, y1);
}

void flush_text()
{
    if (gfx_device) gfx_device->FlushText();
}

// Reads a number from the digits at `at` on, saturating.
long long digits_value(const std::string& s, std::size_t at)
{
    long long v = 0;
    // The cap is applied after each digit, so the next step stays near ten times the cap and
    // cannot overflow, however long the run of digits is.
    for (; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at) v = std::min(v * 10 + (s[at] - '0'), 1000000000000LL);
    return v;
}

// Folds ASCII letters only. When one text is the beginning of the other, the shorter comes first;
// bytes are compared unsigned, so those above 127 sort after ASCII.
int compare_ignoring_case(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Half of INT_MAX lets the distance from the negative to the positive bound still fit an int.
constexpr int kMarkerSpan = INT_MAX / 2; // markers of the menus never blink at an edge

void marker_left(int x, int y, int colour, int size)
{
    draw_marker_left(x, y, -kMarkerSpan, kMarkerSpan, colour, size, false);
}
void marker_right(int x, int y, int colour, int size)
{
    draw_marker_right(x, y, -kMarkerSpan, kMarkerSpan, colour, size, false);
}
void marker_up(int x, int y, int colour, int size)
{
    draw_marker_up(x, y, -kMarkerSpan, kMarkerSpan, colour, size);
}
void marker_down(int x, int y, int colour, int size)
{
    draw_marker_down(x, y, -kMarkerSpan, kMarkerSpan, colour, size);
}

int arrow_size()
{
    return scale(4, screen_width, 640);
}

} // namespace

// A screen 480 high gives 13 and one 1080 high gives 28. The added 1 keeps the result above zero,
// which the divisions of scroll offsets by the row height rely on.
int menu_row_height()
{
    return screen_height * 12 / 480 + 1;
}

int menu_scrollbar_width(const Menu* menu)
{
    return menu && menu->scrolling ? scrollbar_width() : 0;
}

void open_menu_count_inc()
{
    ++open_menu_count;
}

void open_menu_count_dec()
{
    --open_menu_count;
}

// Items.

void menu_item_clear(MenuItem& item, int menu_flags)
{
    // Also makes a slot available again, since AddItem takes the first slot whose kind is
    // MENU_FREE.
    item.menu_flags = menu_flags;
    // MenuItem::Set leaves the font alone, so the one given here stays until a caller changes it.
    item.font = 2;
    item.text.clear();
    item.columns.clear();
    item.column_count = 0;
    item.number = 0;
    item.kind = MENU_FREE;
    item.x0 = item.y0 = item.x1 = item.y1 = 0;
    item.menu = nullptr;
    item.submenu = 0;
    item.marked = 0;
    item.toggle = 0;
    item.colour = kDefaultColour;
}

// Fills a slot from one field of menu text: an optional colour prefix, then the text, then markers
// for submenu, mark and toggle. For example "Cloak@" becomes "CLOAK" with the submenu flag set,
// unless the menu keeps its case or `raw` asks for the markers to stay in the text.
void MenuItem::Set(Menu* owner, int item_kind, const std::string& field, int item_number, int raw)
{
    colour = kDefaultColour;
    menu = owner;
    kind = item_kind;
    number = item_number;
    menu_flags = owner ? owner->flags : 0;
    submenu = marked = toggle = 0;
    column_count = 0;
    columns.clear();

    std::string body = field;
    // The prefix is three bytes: escape, 'c' and the colour code. It is recognised only when text
    // follows it.
    if (body.size() > 3 && static_cast<unsigned char>(body[0]) == 0x1B && body[1] == 'c') {
        colour = static_cast<unsigned char>(body[2]);
        body.erase(0, 3);
    }
    text = body;
    if (!keeps_case(menu_flags)) upper_ascii(text);
    if (!raw) {
        // Each marker is looked for in the whole text; the text ends at the first of them.
        std::size_t cut = std::string::npos;
        const char markers[3] = {'@', '*', '~'};
        std::uint8_t* flags_of[3] = {&submenu, &marked, &toggle};
        for (int i = 0; i < 3; ++i) {
            const std::size_t at = text.find(markers[i]);
            if (at == std::string::npos) continue;
            *flags_of[i] = 1;
            // "Shields~*" finds '*' at 8 and '~' at 7: both flags are set and the text is cut at
            // 7, leaving "SHIELDS".
            cut = std::min(cut, at);
        }
        if (cut != std::string::npos) text.resize(cut);
    }
    // Tabs are counted in the text after the cut, so one behind a marker adds no column: "A", tab,
    // "B@", tab, "C" has two columns, "A" and "B". The parts are taken from `body`, which still
    // has its original case; LayoutColumns changes it later where needed.
    const int tabs = int(std::count(text.begin(), text.end(), '\t'));
    if (tabs > 0) {
        column_count = tabs + 1;
        std::size_t from = 0;
        for (int c = 0; c < column_count; ++c) {
            const std::size_t tab = body.find('\t', from);
            std::string part = body.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
            if (!raw) {
                const std::size_t at = part.find_first_of("@*~");
                if (at != std::string::npos) part.resize(at);
            }
            columns.push_back(std::move(part));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        // The cut text has no more tabs than the field, so every column has its part.
        column_count = int(columns.size());
    }
    // The first real item becomes the selection, so a new menu with items always has one.
    if (kind == MENU_ITEM && owner && !owner->selected) owner->selected = this;
}

void MenuItem::Free()
{
    text.clear();
    text.shrink_to_fit();
    columns.clear();
    columns.shrink_to_fit();
}

int MenuItem::Width() const
{
    if (kind != MENU_TITLE && kind != MENU_ITEM) return 0;
    return text_width(font, text.c_str()) + scale(toggle ? 24 : 12, screen_width, 640);
}

// A free slot takes no room, a separator takes a whole row, and a row is doubled only where both
// the menu flags and the font are 3.
int MenuItem::Height() const
{
    if (kind == MENU_FREE) return 0;
    const int r = menu_row_height();
    return menu_flags == 3 && font == 3 ? 2 * r : r;
}

int MenuItem::ScrollBarWidth() const
{
    return menu_scrollbar_width(menu);
}

// A hit does two things: it moves the selection, and it notes the number that MouseRelease later
// turns into a choice. Titles and separators never hit, and a number of 0 is not noted.
bool MenuItem::HitTest(int x, int y)
{
    if (x < x0 || x > x1 || y < y0 || y > y1 || kind != MENU_ITEM) return false;
    Select();
    if (number != 0 && menu) menu->noted_number = number;
    return true;
}

void MenuItem::Select()
{
    if (menu) menu->selected = this;
    // Choosing a plain item refreshes the menu and its ancestors, which needs nothing here.
}

// A negative `column` draws the row with all its columns; otherwise the one column is drawn alone
// at the left, as the strip of a minimised menu needs it.
void MenuItem::Draw(int column) const
{
    fill_rect_clipped(x0, y0, x1, y1, Colour::FromPalette(20, 0xA0), true);
    fill_rect_clipped(x0, y0, x1, y1, Colour::FromPalette(20, 0x8C), true);
    outline_lines(x0, y0, x1, y1, kOrange);

    const int palette = kind == MENU_TITLE ? 15 : menu_colours[colour & 0xff];
    const bool rightwards = menus_open_rightwards != 0;
    const int text_x = x0 + (rightwards ? 6 : 12);
    const int text_y = (y0 + y1) / 2 + 1;
    if (column_count == 0 || !menu) {
        draw_text(row_text(text).c_str(), text_x, text_y, kTextVCentre, font, palette, true);
    } else if (column < 0) {
        // The offsets come from LayoutColumns. Layout does not fill them, so a column without one
        // is drawn at the left edge instead of reading past the vector.
        for (int c = 0; c < column_count; ++c) {
            const int offset = c < int(menu->column_x.size()) ? menu->column_x[std::size_t(c)] : 0;
            draw_text(row_text(columns[std::size_t(c)]).c_str(), x0 + offset, text_y, kTextVCentre, font, palette, true);
        }
    } else {
        // A column the item does not have shows its whole text.
        const std::string& shown = column < column_count ? columns[std::size_t(column)] : text;
        draw_text(row_text(shown).c_str(), text_x, text_y, kTextVCentre, font, palette, true);
    }

    const int bar = ScrollBarWidth();
    if (submenu && menu && !menu->minimised) {
        const int y = y0 - 3 + screen_width * 18 / 1280;
        if (rightwards)
            marker_right(x1 - 2 - bar, y, palette, arrow_size());
        else
            marker_left(x0 + 2, y, palette, arrow_size());
    }
    if (toggle || marked) {
        // The box is square and sits at the right end, left of any scrollbar. On a 640 by 480
        // screen a row spans 12 pixels from y0 to y1 and the margin is 2, which leaves a box of 8
        // by 8.
        const int m = scale(2, screen_height, 480);
        const int e = x1 - 2 - bar - (y1 - y0);
        const int bx0 = e + m, by0 = y0 + m, bx1 = e + y1 - y0 - m, by1 = y1 - m;
        draw_box(bx0, by0, bx1, by1, palette, true);
        if (marked) {
            draw_line(bx0, by0, bx1, by1, 15, true);
            draw_line(bx0, by1, bx1, by0, 15, true);
        }
    }
}

// Orders titles first, then separators, then items, with free slots last. Items that share the
// text before their first digits are ordered by number, so "ZONE 2" comes before "ZONE 10"; all
// others go by text.
int menu_item_compare(const MenuItem& a, const MenuItem& b)
{
    if (a.kind == MENU_FREE || b.kind == MENU_FREE) return (a.kind == MENU_FREE) - (b.kind == MENU_FREE);
    if (a.kind == MENU_TITLE || b.kind == MENU_TITLE) return (b.kind == MENU_TITLE) - (a.kind == MENU_TITLE);
    if (a.kind == MENU_SEPARATOR || b.kind == MENU_SEPARATOR)
        return (b.kind == MENU_SEPARATOR) - (a.kind == MENU_SEPARATOR);
    const std::size_t da = a.text.find_first_of("0123456789");
    const std::size_t db = b.text.find_first_of("0123456789");
    const long long na = da == std::string::npos ? -1 : digits_value(a.text, da);
    const long long nb = db == std::string::npos ? -1 : digits_value(b.text, db);
    // An item without digits has the number -1 and its whole text as the part before them. With
    // equal numbers or different beginnings the text comparison decides.
    if (na != nb && a.text.compare(0, da, b.text, 0, db) == 0) return na < nb ? -1 : 1;
    return compare_ignoring_case(a.text, b.text);
}

// Menus.

Menu* menu_new(int flags)
{
    // The nothrow form returns null on failure, which is left to check_alloc to deal with. The
    // chain owns the new menu: whoever closes it must delete it too, as menu_close_all does for
    // the root.
    return check_alloc(new (std::nothrow) Menu(flags), "jxmenus", __LINE__);
}

// Creating a menu is enough to open it: it becomes the root when there is none, and otherwise the
// child of the deepest open menu. To start a new chain the old one has to be closed first.
Menu::Menu(int flag_word) : flags(flag_word)
{
    if (!root_menu) {
        root_menu = this;
        open_menu_count_inc();
    } else {
        Menu* deepest = root_menu;
        while (deepest->child) deepest = deepest->child;
        deepest->child = this;
        parent = deepest;
    }
    current_menu = this;
    menu_click_armed = 0;
}

// Gives -1 for null. The pointer must belong to the current array, because the index is the
// distance from its start.
int Menu::IndexOf(const MenuItem* item) const
{
    return item && items ? int(item - items.get()) : -1;
}

// Takes the first free slot, growing the array by ten when there is none and then searching again.
// Growth moves all items to a new array, so a returned pointer holds only until a later call has
// to grow it.
MenuItem* Menu::AddItem(int item_kind, const std::string& field, int item_number, int raw)
{
    for (;;) {
        for (int i = 0; i < slot_count; ++i) {
            MenuItem& slot = items[std::size_t(i)];
            if (slot.kind != MENU_FREE) continue;
            slot.Set(this, item_kind, field, item_number, raw);
            used_count = std::max(used_count, i + 1);
            if (used_count > max_rows) scrolling = 1;
            return &slot;
        }
        const int grown = slot_count + kItemGrowth;
        std::unique_ptr<MenuItem[]> array(check_alloc(new (std::nothrow) MenuItem[std::size_t(grown)], "Menu", __LINE__));
        // The selection is a pointer into the old array, so it is carried over as an index and
        // made a pointer again after the swap.
        const int selected_index = IndexOf(selected);
        for (int i = 0; i < slot_count; ++i) array[std::size_t(i)] = std::move(items[std::size_t(i)]);
        for (int i = slot_count; i < grown; ++i) menu_item_clear(array[std::size_t(i)], flags);
        items = std::move(array);
        slot_count = grown;
        selected = selected_index >= 0 ? &items[std::size_t(selected_index)] : nullptr;
    }
}

// Splits the text at '|'. A field of "-" is a separator, the first other field is the title and
// the rest are items numbered from 1: "Cloak|-|On|Off" gives a title, a separator, item 1 and item
// 2. The numbers are given before sorting and travel with the items. A null text counts as empty
// and leaves one empty title.
Menu* menu_from_text(int* result, Menu* menu, const char* text, int x, int y, int columns, int sort)
{
    if (!menu) return nullptr;
    menu->anchor_x = x;
    menu->anchor_y = y;
    menu->result = result;
    menu->column_x.clear();
    const std::string all = text ? text : "";
    bool titled = false;
    int number = 0;
    std::size_t from = 0;
    for (;;) {
        std::size_t end = all.find('|', from);
        // The second separator byte counts only when no '|' is left in the rest of the text; ahead
        // of a '|' it stays part of the field.
        if (end == std::string::npos) end = all.find('\xDD', from);
        const std::string field = all.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (field == "-")
            menu->AddItem(MENU_SEPARATOR, std::string(), 0, 0);
        else if (!titled) {
            menu->AddItem(MENU_TITLE, field, 0, 0);
            titled = true;
        } else
            menu->AddItem(MENU_ITEM, field, ++number, 0);
        if (end == std::string::npos) break;
        from = end + 1;
    }
    // Sorting has to come before the layout, because the layout gives each slot the rectangle of
    // its row and sorting would carry those rectangles along.
    if (sort) menu->Sort();
    if (columns)
        menu->LayoutColumns(x, y, screen_height - 1);
    else
        menu->Layout(x, y);
    menu_note_open(menu);
    return menu;
}

namespace {

// The first title line of a menu ("" when it has none).
const char* menu_title(const Menu* menu)
{
    for (int i = 0; i < menu->used_count; ++i)
        if (menu->items[std::size_t(i)].kind == MENU_TITLE) return menu->items[std::size_t(i)].text.c_str();
    return "";
}

} // namespace

void menu_note_open(const Menu* menu)
{
    if (!menu || !debug_log_is_open()) return;
    int count = 0;
    for (int i = 0; i < menu->used_count; ++i)
        if (menu->items[std::size_t(i)].kind == MENU_ITEM) ++count;
    debug_printf("menu open \"%s\" items %d\n", menu_title(menu), count);
}

// Works in four steps: the column offsets, the size of the box and how many rows fit below
// `limit`, the rectangle of each row, and last a shift that puts the box beside the given point
// and on the screen.
void Menu::LayoutColumns(int x, int y, int limit)
{
    const int w = screen_width, h = screen_height;
    if (this == root_menu) menus_open_rightwards = x < w / 2 ? 1 : 0;
    column_x.clear();
    column_count = 0;
    for (int i = 0; i < used_count; ++i) column_count = std::max(column_count, items[std::size_t(i)].column_count);
    if (column_count > 0) {
        column_x.assign(std::size_t(column_count) + 1, 0);
        // Entry c is the left edge of column c relative to the menu, and the extra last entry is
        // the total width. Each edge is pushed out by the widest text of the column before it.
        column_x[0] = menus_open_rightwards ? 6 : 12;
        for (int c = 0; c < column_count; ++c) {
            for (int i = 0; i < used_count; ++i) {
                MenuItem& item = items[std::size_t(i)];
                if (c >= item.column_count) continue;
                std::string& col = item.columns[std::size_t(c)];
                if (flags != 0 && !keeps_case(flags)) upper_ascii(col);
                int width = text_width(item.font, col.c_str()) + 8;
                // The last column also makes room for the toggle box at the right end of the row.
                if (item.toggle && c == item.column_count - 1) width += w * 18 / 640 - scale(4, h, 480);
                column_x[std::size_t(c) + 1] = std::max(column_x[std::size_t(c) + 1], column_x[std::size_t(c)] + width);
            }
        }
    }

    x0 = x;
    y0 = y;
    int width = 0, height = 0;
    bool full = false;
    for (int i = 0; i < used_count; ++i) {
        const MenuItem& item = items[std::size_t(i)];
        width = std::max(width, item.column_count == 0 ? item.Width() : column_x[std::size_t(column_count)]);
        const int row = item.Height();
        // The width above still counts the rows that no longer fit, so the box is wide enough for
        // them when they are scrolled into view.
        if (full) continue;
        if (height + row < limit) {
            height += row;
        } else {
            // Rows fit while their sum stays below the limit. With rows of 13 and a limit of 479,
            // 36 rows take 468 and a 37th would reach 481, so max_rows becomes 36.
            max_rows = i;
            scrolling = 1;
            full = true;
        }
    }
    if (scrolling) width += scrollbar_width();
    x1 = x0 + width;
    y1 = y0 + height + 2;
    int row_y = y;
    // Rows past the bottom get rectangles too, below the box; Scroll later moves them up into it.
    for (int i = 0; i < used_count; ++i) {
        MenuItem& item = items[std::size_t(i)];
        const int row = item.Height();
        item.x0 = x + 1;
        item.y0 = row_y + 1;
        item.x1 = x + width;
        item.y1 = row_y + row;
        row_y += row;
    }

    // The menu is raised by the height of its rows so that it ends near the given point. From y
    // 300, ten rows of 13 start at 170. Twenty-five rows would start at -25, so on a screen 640
    // wide they are held at the top margin of 36. The right and bottom checks come last and win
    // over the earlier ones.
    int dy = used_count * menu_row_height();
    int dx = menus_open_rightwards ? 1 : x1 - x0 + 1;
    if (y0 - dy < top_margin()) dy = y0 - top_margin();
    if (x0 - dx < 0) dx = x0;
    if (x1 - dx > w - 9) dx = x1 - (w - 6);
    if (y1 - dy > h - 9) dy = y1 - (h - 6);
    Move(-dx, -dy);
}

// Puts all items side by side in one row, each as wide as its text needs and all as high as the
// tallest.
void Menu::Layout(int x, int y)
{
    bar_layout = 1;
    x0 = x;
    y0 = y;
    int width = 0, height = 0;
    for (int i = 0; i < used_count; ++i) {
        width += items[std::size_t(i)].Width();
        height = std::max(height, items[std::size_t(i)].Height());
    }
    x1 = x0 + width;
    y1 = y0 + height;
    int at = x;
    for (int i = 0; i < used_count; ++i) {
        MenuItem& item = items[std::size_t(i)];
        const int iw = item.Width();
        item.x0 = at + 1;
        item.y0 = y0;
        item.x1 = at + iw;
        item.y1 = y1;
        at += iw;
    }
}

void Menu::Sort()
{
    // Tells MouseRelease to hand the handler the item's own number, since its position no longer
    // matches the order of the text.
    sorted = 1;
    int n = 0;
    while (n < slot_count && items[std::size_t(n)].kind != MENU_FREE) ++n;
    // A stable insertion sort: menus are short, and the order stays defined for any texts.
    for (int i = 1; i < n; ++i) {
        MenuItem moving = std::move(items[std::size_t(i)]);
        int j = i;
        // Moves past larger items only, so items that compare equal keep their order.
        while (j > 0 && menu_item_compare(moving, items[std::size_t(j) - 1]) < 0) {
            items[std::size_t(j)] = std::move(items[std::size_t(j) - 1]);
            --j;
        }
        items[std::size_t(j)] = std::move(moving);
    }
    // The selection names a slot; separators sort before the items, so the slot may now hold one: the
    // first item is then the selection, as it is for a menu built in this order.
    if (selected && selected->kind != MENU_ITEM) {
        selected = nullptr;
        for (int i = 0; i < n && !selected; ++i)
            if (items[std::size_t(i)].kind == MENU_ITEM) selected = &items[std::size_t(i)];
    }
}

// With edges 100 and 300 on a screen 640 wide the shift is 120, giving 220 and 420. Clearing
// `anchored` also removes the arrow that DrawDeepest puts beside an anchored root menu.
void Menu::Centre(int keep_x, int keep_y)
{
    anchored = 0;
    const int dx = keep_x ? 0 : (screen_width - x1 - x0) / 2;
    const int dy = keep_y ? 0 : (screen_height - y1 - y0) / 2;
    Move(dx, dy);
}

// Shifts the box and its used rows together; the strip, scrollbar and drag positions are not
// touched.
void Menu::Move(int dx, int dy)
{
    if (dx == 0 && dy == 0) return;
    x0 += dx;
    x1 += dx;
    y0 += dy;
    y1 += dy;
    for (int i = 0; i < used_count; ++i) {
        MenuItem& item = items[std::size_t(i)];
        item.x0 += dx;
        item.x1 += dx;
        item.y0 += dy;
        item.y1 += dy;
    }
}

void Menu::ToggleSelected()
{
    if (selected && (selected->toggle || selected->marked)) selected->marked = !selected->marked;
}

void Menu::SetAllMarks(int value)
{
    for (int i = 0; i < used_count; ++i) {
        MenuItem& item = items[std::size_t(i)];
        if (item.kind == MENU_ITEM && (item.toggle || item.marked)) item.marked = std::uint8_t(value);
    }
}

// Returns the position among the items, counted from 1 without titles and separators. That differs
// from the number once a menu is sorted. With no match it returns -1 and leaves the selection
// alone; of equal numbers the first is taken.
int Menu::SelectByNumber(int item_number)
{
    int ordinal = 0;
    for (int i = 0; i < used_count; ++i) {
        MenuItem& item = items[std::size_t(i)];
        if (item.kind != MENU_ITEM) continue;
        ++ordinal;
        if (item.number == item_number) {
            item.Select();
            return ordinal;
        }
    }
    return -1;
}

// Drawing.

void draw_menu_box(int x0, int y0, int x1, int y1, std::uint32_t fill, std::uint32_t outline)
{
    fill_rect_clipped(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fill, true);
    PrimitiveBatcher b;
    b.SetColor(outline);
    b.AddLine(x0, y0, x0, y1 + 1);
    b.AddLine(x0 + 1, y0, x1, y0);
    b.AddLine(x0, y1, x1, y1);
    b.AddLine(x1, y0 + 1, x1, y1 + 1);
}

void Menu::Draw()
{
    // The flag is cleared while the whole chain draws and then put back, so the caller's setting
    // survives.
    const std::uint8_t hidden = hud_hidden;
    hud_hidden = 0;
    if (child)
        DrawWithChild();
    else
        DrawDeepest();
    hud_hidden = hidden;
}

// Draws the one menu that is fully open: the fixed head, the rows below it, then the scrollbar.
// The row counts and bar positions worked out here are what Scroll reads, so a menu must be drawn
// once before its bar can be used.
void Menu::DrawDeepest()
{
    const int r = menu_row_height();
    visible_rows = 0;
    int separator = -1;
    for (int i = 0; i < used_count && separator < 0; ++i)
        if (items[std::size_t(i)].kind == MENU_SEPARATOR) separator = i;
    // The head: the rows down to the first separator. A scrolling menu keeps only its title fixed when
    // that separator comes late or there is none (all its rows would be fixed, leaving nothing to scroll).
    int head_end = separator >= 0 ? separator : used_count - 1;
    // With max_rows 36, a separator at row 33 or later leaves only row 0 fixed.
    if (scrolling && (separator < 0 || separator > max_rows - 4)) head_end = 0;
    head_end = std::min(head_end, used_count - 1);

    int head_height = 0;
    for (int i = 0; i <= head_end; ++i) {
        items[std::size_t(i)].Draw(-1);
        head_height += items[std::size_t(i)].Height();
    }
    head_rows = head_end + 1;
    scroll_rows = used_count - head_rows;

    ClipRect saved;
    save_clip_window(saved);
    // Dragging the thumb can leave the rows at offsets that are no multiple of the row height. The
    // clip window cuts such rows at the head and at the bottom edge.
    if (scrolling) set_clip_window(x0, y0 + 1 + head_height, x1, y1);
    int count = head_rows;
    const int limit = scrolling ? max_rows + 1 : max_rows;
    // Starts one row above the first scrolled one and runs a little past the last, so that rows
    // partly in view are drawn too. visible_rows stops at max_rows: 50 rows with max_rows 36 and a
    // head of 1 give 35 visible rows out of 49 that scroll.
    for (int i = std::max(head_end, 0) + scroll_offset / r; i < used_count; ++i) {
        if (count > limit) break;
        ++count;
        items[std::size_t(i)].Draw(-1);
        if (count <= max_rows) ++visible_rows;
    }
    restore_clip_window(saved);

    if (scrolling) {
        const int b = scrollbar_width();
        bar_x0 = x1 - b + 1;
        bar_x1 = x1 - 3;
        up_y0 = y0 + 1 + head_height;
        up_y1 = y0 + head_height - 1 + b;
        down_y0 = y1 - 1 - b;
        down_y1 = y1 - 3;
        const int track = down_y0 - up_y1 - 2;
        const int span = scroll_rows - visible_rows;
        // With every scrolling row in view the thumb fills the track.
        const int thumb = span > 0 && scroll_rows > 0 ? track * visible_rows / scroll_rows : track;
        // With a track of 400 and 35 of 49 rows visible the thumb is 285 long and has 115 to move.
        // At the last of the 14 scroll positions it stands at 115, flush with the end of the
        // track.
        thumb_y0 = up_y1 + 1 + (span > 0 ? (track - thumb) * (scroll_offset / r) / span : 0);
        thumb_y1 = thumb_y0 + 1 + thumb;

        const std::uint32_t light = opaque(255, 192, 0), middle = opaque(145, 109, 0), dark = opaque(82, 61, 0);
        draw_menu_box(bar_x0 - 1, up_y0 - 1, bar_x1 + 1, down_y1 + 1, middle, dark);
        // scroll_part names the part of the bar being held: 1 the up arrow, 2 the track above the
        // thumb, 3 the thumb, 4 the track below it, 5 the down arrow, 0 none.
        if (scroll_part == 2) draw_menu_box(bar_x0, up_y1 + 1, bar_x1, thumb_y0 - 1, middle, dark);
        if (scroll_part == 4) draw_menu_box(bar_x0, thumb_y1 + 1, bar_x1, down_y0 - 1, middle, dark);
        draw_menu_box(bar_x0, up_y0, bar_x1, up_y1, middle, scroll_part == 1 ? dark : light);
        draw_menu_box(bar_x0, thumb_y0, bar_x1, thumb_y1, middle, scroll_part == 3 ? dark : light);
        draw_menu_box(bar_x0, down_y0, bar_x1, down_y1, middle, scroll_part == 5 ? dark : light);
        const int mid_x = (bar_x0 + bar_x1) / 2;
        marker_up(mid_x, (up_y0 + up_y1 - screen_width * 4 / 640) / 2, scroll_part == 1 ? 7 : 0, arrow_size());
        marker_down(mid_x, (screen_width * 4 / 640 + down_y0 + down_y1) / 2, scroll_part == 5 ? 7 : 0, arrow_size());
    }
    flush_text();

    if (this == root_menu && anchored) {
        const int y = y1 - r / 2 - 1;
        if (menus_open_rightwards)
            marker_right(x0 - 2, y, menu_colours[kDefaultColour], arrow_size());
        else
            marker_left(x1 + 2, y, menu_colours[kDefaultColour], arrow_size());
    }
}

// Shrinks a menu with an open child to a strip showing its selected row, then places and draws the
// child. Strips pile up from the root at the bottom, and the recursion through Draw ends at the
// deepest menu.
void Menu::DrawWithChild()
{
    const int r = menu_row_height();
    const bool rightwards = menus_open_rightwards != 0;
    // The strip is worked out once, when the menu is first drawn with a child. Mouse clears the
    // flag when the strip is clicked, and the next child then gets a new one.
    if (!minimised) {
        current_menu = this;
        int width = x1 - x0;
        if (selected) {
            const bool column = strip_column >= 0 && selected->column_count > 0 && strip_column < selected->column_count;
            width = text_width(selected->font, column ? selected->columns[std::size_t(strip_column)].c_str()
                                                      : selected->text.c_str()) +
                    24;
        }
        for (Menu* m = parent; m; m = m->parent) width = std::max(width, m->strip_x1 - m->strip_x0);
        if (!parent) {
            if (rightwards)
                strip_x0 = x0;
            else
                strip_x1 = x1;
            strip_y1 = y1;
            strip_y0 = y1 - 2 - r;
        } else {
            if (rightwards)
                strip_x0 = parent->strip_x0;
            else
                strip_x1 = parent->strip_x1;
            strip_y1 = parent->strip_y0 - 5;
            strip_y0 = strip_y1 - r - 1;
        }
        // The width is the largest needed by this menu or any ancestor, and it is given to the
        // whole line of strips so that their edges match. The edge on the anchored side stays put.
        for (Menu* m = this; m; m = m->parent) {
            if (rightwards)
                m->strip_x1 = m->strip_x0 + width;
            else
                m->strip_x0 = m->strip_x1 - width;
        }
        minimised = 1;
    }

    if (selected) {
        MenuItem& row = *selected;
        // The row borrows the rectangle of the strip for one drawing. Its own is put back, so the
        // menu can be shown in full again without a new layout.
        const int sx0 = row.x0, sy0 = row.y0, sx1 = row.x1, sy1 = row.y1;
        row.x0 = strip_x0;
        row.y0 = strip_y0;
        row.x1 = strip_x1;
        row.y1 = strip_y0 + r;
        row.Draw(strip_column);
        row.x0 = sx0;
        row.y0 = sy0;
        row.x1 = sx1;
        row.y1 = sy1;
    }
    const int mid_y = (strip_y0 + strip_y1) / 2;
    if (!parent) {
        if (rightwards)
            marker_right(strip_x0 - 2, mid_y, menu_colours[kDefaultColour], arrow_size());
        else
            marker_left(strip_x1 + 2, mid_y, menu_colours[kDefaultColour], arrow_size());
    } else {
        marker_up((strip_x0 + strip_x1) / 2, strip_y1, menu_colours[kDefaultColour], arrow_size());
    }
    flush_text();
    // A child that is minimised itself is shown by its own strip, so only a fully open one is
    // placed.
    if (!child->minimised) PlaceChild();
    child->Draw();
}

// Puts the child beside the strip with the bottoms level, moving it down if its top would leave
// the screen. DrawWithChild calls this each frame, so the moves start from wherever the child
// stood last.
void Menu::PlaceChild()
{
    const int r = menu_row_height();
    const int w = screen_width;
    const bool rightwards = menus_open_rightwards != 0;
    Menu& c = *child;
    c.Move(0, strip_y1 - c.y1);
    if (c.y0 < 0) c.Move(0, -c.y0);
    c.Move(rightwards ? strip_x1 + 8 - c.x0 : strip_x0 - 8 - c.x1, 0);
    const int mid_y = (strip_y0 + strip_y1) / 2;
    const bool off_screen = rightwards ? c.x1 > w - 4 : c.x0 < 3;
    if (!off_screen) {
        if (rightwards)
            marker_right(strip_x1 + 6, mid_y, menu_colours[kDefaultColour], arrow_size());
        else
            marker_left(strip_x0 - 6, mid_y, menu_colours[kDefaultColour], arrow_size());
        return;
    }
    // No room beside the strip: the child stands above it, lined up with the strip's far edge.
    c.Move(0, -(r + 7));
    marker_up((strip_x0 + strip_x1) / 2, strip_y0 - 6, menu_colours[kDefaultColour], arrow_size());
    int dx;
    if (rightwards) {
        dx = strip_x0 - c.x0 - 1;
        if (c.x1 + dx > w - 4) dx = w - 5 - c.x1;
    } else {
        dx = strip_x1 - c.x1;
        if (c.x0 + dx < 3) dx = 4 - c.x0;
    }
    c.Move(dx, 0);
    if (c.y0 < 1) {
        // Too tall for the room above the strip: laid out again within it, keeping its scroll position.
        const int offset = c.scroll_offset;
        const int head = c.head_rows;
        // LayoutColumns shifts the box back by 1 when opening rightwards, and by its width plus 1
        // otherwise. Passing the edge plus 1 therefore keeps the left or the right edge where it
        // was.
        c.LayoutColumns(rightwards ? c.x0 + 1 : c.x1 + 1, c.y0, c.y1);
        c.scroll_offset = 0;
        if (offset != 0) {
            // The new layout puts the rows at their unscrolled positions, so the offset has to be
            // applied to them again before it is stored.
            for (int i = head; i < c.used_count; ++i) {
                c.items[std::size_t(i)].y0 -= offset;
                c.items[std::size_t(i)].y1 -= offset;
            }
            c.scroll_offset = offset;
        }
        c.Move(0, strip_y1 - c.y1);
    }
}

// The mouse.

bool Menu::Mouse(int x, int y, int buttons, int previous)
{
    // A true result means the mouse was dealt with; false asks the caller to close this menu. The
    // deepest menu is asked first, and when it refuses, its parent closes it and tries the same
    // press. A press outside them all therefore closes the whole chain, through menu_mouse_chain.
    const bool new_press = buttons != previous && (buttons & 1);
    if (child) {
        if (child->Mouse(x, y, buttons, previous)) return true;
        Menu* closing = child;
        closing->Close();
        delete closing;
    }
    const bool inside = minimised ? x >= strip_x0 && x <= strip_x1 && y >= strip_y0 && y <= strip_y1
                                  : x >= x0 && x <= x1 && y >= y0 && y <= y1;
    if (!inside) {
        // Outside the menu an unchanged button is ignored and a new press refuses. A release goes
        // on to Scroll, which lets go of a held part of the bar.
        if (buttons == previous) return true;
        if (new_press) return false;
    } else if (new_press) {
        // A held button repeats after 500 ms and then every 50 ms, as counted down below.
        repeat_timer = 500;
        if (!minimised && Scroll(x, y, buttons, previous)) return true;
        current_menu = this;
        if (minimised) {
            // The first press on a strip only reopens the menu; choosing an item takes another
            // one.
            minimised = 0;
            return true;
        }
        for (int i = 0; i < used_count; ++i)
            if (items[std::size_t(i)].HitTest(x, y)) break;
        return true;
    }
    // Dragging the thumb is kept out of the repeat delay: its timer is set to zero each frame, so
    // the rows follow the mouse at once.
    if ((buttons & 1) && scroll_part != 3)
        repeat_timer -= frame_ms;
    else
        repeat_timer = 0;
    if (repeat_timer <= 0) {
        repeat_timer = 50;
        if (!minimised) Scroll(x, y, buttons, previous);
    }
    return true;
}

// Turns the number noted by HitTest into a choice. The button must first have been seen up, which
// arms the click and forgets the old number; the next frame with the button down and a noted item
// then chooses it.
void Menu::MouseRelease(int buttons)
{
    if (!(buttons & 1)) {
        menu_click_armed = 1;
        noted_number = 0;
        return;
    }
    if (!menu_click_armed) return;
    const int ordinal = SelectByNumber(noted_number);
    if (ordinal < 0) return;
    // The anchor is moved beside this menu before the handler runs, so that a submenu built there
    // opens next to it.
    menu_anchor.x = menus_open_rightwards ? x1 + 5 : x0 - 5;
    menu_anchor.y = y1;
    menu_click_armed = 0;
    // The result always gets the position in the menu, while the handler gets the item's number if
    // the menu is sorted. An item numbered 3 that was sorted to the front gives 1 here and 3 to
    // the handler. The pointer has to stay valid as long as the menu is open.
    if (result) *result = ordinal;
    debug_printf("menu choose %d\n", sorted ? noted_number : ordinal);
    // The handler may close the whole chain, this menu with it: nothing of the menu is touched after.
    if (handler) handler(this, sorted ? noted_number : ordinal);
}

bool Menu::Scroll(int x, int y, int buttons, int previous)
{
    // The result tells whether the bar took the mouse. Below, a positive step moves the rows down,
    // towards the start of the list, and so lowers scroll_offset.
    if (!scrolling) return false;
    const int r = menu_row_height();
    const int span = scroll_rows - visible_rows; // rows that can be scrolled into view
    int step = 0;
    // Tested before the bounds of the bar, so a drag goes on when the mouse slips off it sideways.
    if (scroll_part == 3 && (buttons & 1) && buttons == previous) {
        if (y != drag_y) {
            const int track = down_y0 - up_y1 - 2;
            // The distance the thumb can move. With rows of 13, 14 rows to scroll and 115 pixels
            // to travel, a drag of 23 pixels moves the rows by 13 * 23 * 14 / 115, which is 36.
            const int travel = scroll_rows > 0 ? track - track * visible_rows / scroll_rows : 0;
            // With every row in view, or no track to move along, a drag moves nothing.
            if (span > 0 && travel > 0) step = -(r * (y - drag_y) * span) / travel;
            drag_x = x;
            drag_y = y;
            const int lowest = std::max(span, 0) * r;
            // Holds the offset between 0 and the last row: at offset 10 a step of 30 is cut to 10.
            if (scroll_offset - step < 0) step = scroll_offset;
            if (scroll_offset - step > lowest) step = scroll_offset - lowest;
        }
    } else if (x < bar_x0 - 1 || x > bar_x1 + 1 || y < up_y0 - 1 || y > down_y1 + 1) {
        scroll_part = 0;
        return false;
    } else if (!(buttons & 1)) {
        scroll_part = 0;
        return true;
    } else {
        // Whole rows scrolled so far. After a drag the division drops the part of a row, so an
        // arrow or a page never steps back past the start.
        const int p = scroll_offset / r;
        if (y < up_y1) {
            scroll_part = 1;
            if (p > 0) step = r;
        } else if (y < thumb_y0) {
            scroll_part = 2;
            step = r * std::min(p, visible_rows);
        } else if (y < thumb_y1) {
            scroll_part = 3;
            // Only a new press sets the starting point of the drag.
            if (buttons != previous) {
                drag_x = x;
                drag_y = y;
                drag_offset = scroll_offset;
            }
        } else if (y < down_y0) {
            scroll_part = 4;
            // A page down stops with the last row at the bottom.
            const int n = std::min(visible_rows, std::max(span - p, 0));
            step = -r * n;
        } else if (y < down_y1) {
            scroll_part = 5;
            if (head_rows + p + visible_rows < used_count) step = -r;
        }
    }
    if (step != 0) {
        // The head rows stay where they are. Rows and offset change together by the same amount,
        // which DrawDeepest needs to pick the rows to draw.
        for (int i = head_rows; i < used_count; ++i) {
            items[std::size_t(i)].y0 += step;
            items[std::size_t(i)].y1 += step;
        }
        scroll_offset -= step;
    }
    return true;
}

// Closes the deeper menus first, then frees the items and takes this menu out of the chain. It
// does not delete the menu itself: the caller does that afterwards.
void Menu::Close()
{
    if (child) {
        Menu* closing = child;
        closing->Close();
        delete closing;
    }
    if (current_menu == this) current_menu = parent;
    // A status pop-up closed before menus_frame showed it (a key or a click closed the chain) is gone:
    // the next frame may build another.
    if (info_menu == this) info_menu = nullptr;
    column_x.clear();
    for (int i = 0; i < slot_count; ++i) items[std::size_t(i)].Free();
    items.reset();
    selected = nullptr;
    slot_count = used_count = 0;
    if (parent) {
        // Clearing the parent's link is what lets Mouse and Close delete a closed child without
        // keeping a dangling pointer.
        if (parent->child == this) parent->child = nullptr;
        parent = nullptr;
    } else if (root_menu == this) {
        root_menu = nullptr;
        open_menu_count_dec();
    }
}

void menu_close_all()
{
    if (!root_menu) return;
    Menu* root = root_menu;
    // The trace names the chain closed, and whether it was the frame's status pop-up.
    if (debug_log_is_open())
        debug_printf("menu close \"%s\"%s\n", menu_title(root), root == info_menu ? " status pop-up" : "");
    root->Close();
    delete root;
    root_menu = nullptr;
    current_menu = nullptr;
}

// The entry for mouse input: it starts at the root, and a refusal by the root closes everything.
void menu_mouse_chain(int x, int y, int buttons, int previous)
{
    if (root_menu && !root_menu->Mouse(x, y, buttons, previous)) menu_close_all();
}

void menus_frame()
{
    flush_text();
    // The menus (a status pop-up among them) hide the hovered hot spot's tooltip.
    hint_hotspot = nullptr;
    // Set to the mouse before MouseRelease, which replaces it when an item is chosen.
    menu_anchor.x = mouse_x;
    menu_anchor.y = mouse_y;
    menu_buttons = mouse_buttons;
    // Drawing comes before the choice, because it settles the positions and strips for this frame
    // and a handler may then close or extend the chain.
    if (root_menu) root_menu->Draw();
    if (current_menu) current_menu->MouseRelease(menu_buttons);
    // Looked at after MouseRelease: if a handler closed the chain, Close has already cleared this
    // pointer. It is also cleared before the pop-up is drawn and deleted, so nothing keeps hold of
    // it.
    if (info_menu) {
        Menu* shown = info_menu;
        info_menu = nullptr;
        shown->Draw();
        shown->Close();
        delete shown;
    }
}

// A missing or empty text shows its key instead of leaving a blank row.
std::string menu_text_or_key(const char* key)
{
    const char* text = message_text(key);
    return text && *text ? text : key;
}

Menu* menu_close_chain()
{
    // Returning null lets a caller close the chain and pass on "no menu" in one expression.
    menu_close_all();
    return nullptr;
}

// Opens a menu at the current anchor, as a submenu if a chain is already open.
Menu* menu_build(int* result, const std::string& text, MenuHandler handler, int sort, int max_rows)
{
    Menu* m = menu_new(1);
    // Has to be set before the text is read, since AddItem compares the row count with it to turn
    // scrolling on. Zero or less keeps the menu's default.
    if (max_rows > 0) m->max_rows = max_rows;
    m = menu_from_text(result, m, text.c_str(), menu_anchor.x, menu_anchor.y, 1, sort);
    if (m) m->handler = handler;
    return m;
}
