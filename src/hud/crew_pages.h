#pragma once
// Two pages of the display panel: the radar filter page (the categories the number keys toggle) and the
// officer page (the bridge posts and the pilots on the capital ship, the people aboard a smaller craft).

// Milliseconds during which no portrait is drawn, neither beside the officer page nor beside a crew
// message: the window of the Tab key's priority stepping (key commands), which the game loop lowers by
// the frame time, never below 0.
extern int priority_cycle_ms;
inline int& hud_info_timer = priority_cycle_ms;

// The radar filter lines from (x, y) down, each lit while its category is shown.
void draw_radar_filter_menu(int x, int y);
// The officer page in the panel rectangle; keeps the page and the selected line in range.
void draw_officer_status(int x0, int x1, int y0, int y1);
// One officer line at (x, y): the label, then where the person of the roster index is. Nothing while the
// tactical computer's condition `condition` is 0; below 90 the shown place may be wrong.
void draw_officer_station(int index, const char* label, int x, int y, int condition);
