#pragma once
#include <cstdint>

struct HotZone;

// The modal run loop of every front-end and computer screen: one pass tracks the mouse, highlights the
// zone under the cursor, handles clicks (with auto-repeat), typed text and the screen-switch keys,
// presents the frame, sleeps 20 ms and runs down the shared strategic countdown.

enum : int {
    SCREEN_LOOP_ONE_PASS = 1, // a single pass; -1 when it produced nothing
    SCREEN_LOOP_POPUP = 2,    // the screen-switch pop-up opens in the top-right corner
};

int screen_loop(int flags);
// screen_loop with the pop-up; every screen calls it.
int screen_run();

// The front end's tick counter, about 32 ms a tick.
int ui_tick();
// Forgets the tick's state (a new process starts afresh; tests call it).
void ui_tick_reset();

// Saves the screen as ".\SHOTS\PHOTO%03d.png", the first free number from photo_number below 999.
void screen_shot();
extern int photo_number;
// Sees every screenshot written, by file name.
extern void (*screen_shot_observer)(const char* file);

// The tooltip: a text over a saved rectangle of the screen.
void tooltip_show(int y, int x, const char* text);
// Unless forced, a tooltip shown for fewer than 90 ticks stays; `restore` puts the rectangle back.
void tooltip_hide(bool forced, bool restore);
// The per-pass step of modal loops: hides a tooltip shown for more than 90 ticks, restoring under it.
void tooltip_expire();

extern void (*frame_hook)();  // run at the start of every pass
extern void (*minute_hook)(); // a screen's redraw after each strategic step
extern int ui_cursor_x, ui_cursor_y, ui_buttons;

// The cursor in virtual-screen pixels (pumping the messages first); (0, 0) while the window is inactive.
void cursor_position(int& x, int& y);

// Screens that the switch keys and the pop-up may open, by situation; each row ends with -1.
extern const std::int32_t screen_permission_table[6][11];
// The row for the screen-switch keys (popup false) or the pop-up (popup true).
int permission_row(bool popup);
bool screen_permitted(int row, int screen);
extern std::uint8_t screen_switch_lock;
std::uint8_t set_screen_switch_lock(std::uint8_t value);
// The pop-up corner, drawn as EXIT: the pointer there opens the screen-switch pop-up (no click needed).
bool in_popup_corner(int x, int y);

// The hover box: an additive box inside the zone under the cursor, removed by restoring the background.
void hover_box_draw(const HotZone& zone, bool on);
// Moves the box to the zone (null forgets it without drawing); returns the zone's value.
int hover_highlight(const HotZone* zone);

// Sees the actions the loop takes: a click action on a zone (value, its count), the zone newly
// hovered (value), each strategic step.
struct ScreenLoopObserver {
    void (*action)(int value, int count) = nullptr;
    void (*hover)(int value) = nullptr;
    void (*strategic)() = nullptr;
    void (*hover_box)(int top, int left, int bottom, int right, bool on) = nullptr; // each box drawn or removed
};
extern ScreenLoopObserver screen_loop_observer;

// Forgets the loop's process-wide state: repeat, hover, tooltip, hooks (tests and the screen driver).
void screen_loop_reset();
