#pragma once
#include <cstdint>

// The personnel screen: everybody aboard the capital ship in headed lists laid out in columns over the
// flight view, scrolled and resized by dragging with the mouse; and the person status panel (portrait,
// name and gauges of one person) that the HUD and the officer status page draw.

// One list of the personnel screen.
struct ScreenRow {
    const char* title = nullptr;
    int first = 0;         // first roster index of the list
    int end = 0;           // roster index after the last
    int count = 0;         // people the list counts; 0: neither the list nor its heading is shown
    std::uint8_t expanded = 0;
    std::uint8_t always_named = 0; // every entry shows its post or name, not only the one under the mouse
    const char* empty_key = nullptr; // message key for an empty list
    const char* picture = nullptr;   // picture beside the list: the group's, or the selected person's portrait
    int box[4] = {};       // heading box: left, top, right, bottom
    int rect[2][4] = {};   // the list's area in its first column and, when broken, in the next
    int shown = 0;         // entries shown
    int scroll = 0;        // index within the list of the first entry shown
    int rectangles = 0;    // areas set this frame (0..2)
    int selected = 0;      // roster index of the entry under the mouse (0 none)

    // The point lies in the heading box / in one of the areas set this frame.
    bool HitBox(int x, int y) const;
    bool HitRect(int x, int y) const;
    // Stores the first area, or the second when the first is set.
    void SetRect(int left, int top, int right, int bottom);
    int Left(int n) const { return rect[n][0]; }
    int Top(int n) const { return rect[n][1]; }
    int Bottom(int n) const { return rect[n][3]; }
};

constexpr int PERSONNEL_ROWS = 10;
constexpr int PERSONNEL_LINE_HEIGHT = 9;
extern ScreenRow personnel_rows[PERSONNEL_ROWS];

// The screen is shown over the flight view instead of the cockpit HUD.
extern int personnel_screen_open;
// Set when the lists were rebuilt: the next showing of the screen must open it again.
extern bool personnel_screen_needs_open;

// Drag states of the screen's mouse handling.
enum : int { PERSCAN_IDLE = 1, PERSCAN_DRAGGING = 2, PERSCAN_RELEASED = 3, PERSCAN_EXIT_PRESSED = 4 };
// The screen's layout and input state, process-wide.
struct PersonnelScreenState {
    int origin_x = 0, origin_y = 0;
    bool measuring = false;
    int drag = PERSCAN_IDLE;
    int press_x = 0, press_y = 0;
    int dragged_heading = -1; // row whose heading is dragged, -1 none
    int dragged_list = -1;    // row whose list is dragged, -1 none
    bool moved = false;
    int remembered = 0; // hidden count (heading drag) or scroll (list drag) at the first move
    int column_breaks = 0;
    bool drag_hint = false;
    // Layout of the pass under way.
    int x = 0, y = 0;
    bool labels_pending = false;
    bool outline_pending = false;
    int outline_x = 0, outline_y = 0;
    int outline_row = -1;
    const char* last_title = nullptr;
    bool continuation_pending = false;
    bool drawing = false; // a drawing pass (not measuring)
};
extern PersonnelScreenState personnel_screen;

// The ten lists with their titles and roster ranges, all counts 0 (after every flush of the regions).
void build_personnel_lists();
// Prepares the screen: idle, layout from (0, 0) measured anew, the counts from the ship's class.
void open_personnel_screen();
// One frame of the screen: input from the mouse, layout and drawing.
void draw_personnel_screen();
// Moves the layout down by a height, breaking to the next column at the bottom line.
void personnel_next_line(int height);
// The heading of a row at the layout point.
void draw_personnel_heading(int row);
// A person's line; false when the person gets no line.
bool draw_personnel_line(int row, bool always_named, int x, int y, int index, int number, int selected);
// The assignment text as the lists show it on a screen of that width (shortened; its own buffer).
const char* personnel_assignment_text(const char* text, int width);

// The person status panel of roster index `index` in panel slot `slot`, moved by (x_offset, y_offset)
// pixels, with gauges gauge_length (640 units) long and lines line_height (480 units) apart. `mode` is
// the panel kind the callers pass (1); flags: 1 portrait, 2 name, 4 ability gauge, 8 experience gauge
// (commander only), 0x10 no value texts on the fatigue, life and hunger gauges. An empty post draws
// nothing.
void draw_crew_portrait(int index, int mode, int slot, int x_offset, int y_offset, int gauge_length, int line_height,
                        int flags, int colour);
// The fill of a logarithmic gauge: the integer part of log10 of the value (held to 1..maximum) x 100 /
// digits.
int log_gauge_percent(int value, int maximum, int digits);
// The portrait file of a person: the commander's own (or the default of the commander's sex) for 0,
// else the speaker's portrait; null for none.
const char* crew_portrait_file(int index);
