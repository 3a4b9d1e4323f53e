#pragma once
#include "screens/screen_image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The pop-up menus of the screens. Each opens over the screen, grabs the rectangle it covers and puts it
// back when it closes; the selection follows the cursor, any mouse button picks, and leaving the pop-up
// cancels with -1. All of them wait until every button is up before they return, so the click does not
// reach the screen underneath.

inline constexpr std::uint32_t kPopupFrameColour = 0xffd88a01u;
inline constexpr std::uint32_t kPopupTextColour = 0xffaaaaaau;
inline constexpr std::uint32_t kPopupSelectedColour = 0xffffff00u;

// An entry of the scrolling text menu; with `submenu` set, choosing it opens `entries` as a sub-menu and
// the index chosen there lands in `chosen`.
struct PopupEntry {
    explicit PopupEntry(const char* text = nullptr);
    ~PopupEntry();
    PopupEntry(const PopupEntry&) = delete;
    PopupEntry& operator=(const PopupEntry&) = delete;

    std::uint8_t submenu = 0;
    std::string text;
    std::vector<std::unique_ptr<PopupEntry>> entries;
    std::int32_t chosen = -1;
};
using PopupMenu = std::vector<std::unique_ptr<PopupEntry>>;

// Entry i of a menu, null past its end.
PopupEntry* popup_menu_entry(PopupMenu& menu, int i);

// A picture list unrolling downward at (y, x): `images` is the plain picture and images + 1 the same
// picture highlighted; entry i covers the rows first_offset + i * entry_height. The area (inclusive) is
// where the cursor may go without cancelling. The entry chosen, or -1.
int popup_image_selector(const ScreenImage* images, int y, int x, int count, int first_offset, int entry_height,
                         int area_top, int area_left, int area_bottom, int area_right);

// The screen-switch pop-up of the top-right corner: the screen chosen, or -1.
int screen_switch_popup();

// A framed text menu at (y, x), spread over columns when it would pass the bottom of the screen. Null and
// empty texts are left out. Anchor 1 puts it to the left of x; width -1 fits the widest text. The index
// of the chosen text in `texts`, or -1.
int popup_text_menu(const char* const* texts, int count, int y, int x, int anchor, int width);

// A framed one-column menu with arrow rows that scroll, and one level of sub-menus. The index of the
// chosen entry in `menu`, or -1.
int popup_text_menu_alt(PopupMenu& menu, int rows, int y, int x, int anchor, int width);

// Where the text menus laid themselves out last (for the tools and tests): rows per column, columns and
// the row height.
struct PopupLayout {
    int rows = 0;
    int columns = 0;
    int row_height = 0;
};
extern PopupLayout popup_last_layout;

// Sees the pop-ups: the selector's permission row and entry count (screen_switch_popup), each newly
// selected entry (the caller's index) and each scroll step of the scrolling menu (its first row).
struct PopupObserver {
    void (*switch_row)(int row, int entries) = nullptr;
    void (*selected)(int index) = nullptr;
    void (*scrolled)(int first) = nullptr;
};
extern PopupObserver popup_observer;
