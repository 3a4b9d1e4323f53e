#pragma once
#include <string>

// The display panel, the HUD's right bottom panel: a background, its power, and the page the player's
// display_page selects among those of the craft flown (0 systems, 1 and 2 target, 3 power, 4 officers,
// 5 support craft, 6 mission, 7 radar filter). Rectangles are screen pixels (x0, x1, y0, y1).
void draw_display_panel(int x0, int x1, int y0, int y1);
// The capital ship's power consumers with their allotted power and a gauge each, ten to a sub-page.
void draw_power_systems_panel(int x0, int x1, int y0, int y1);
// The grid of system icons of the craft flown, dark or flickering while its display system is failing.
void draw_systems_status_panel(int x0, int x1, int y0, int y1);
// The current assignment's theatre and times, and the commander's standing.
void draw_mission_status_panel(int x0, int x1, int y0, int y1);
// Game minutes as "ddd:hh:mm" (days, hours, minutes); a negative count reads 000:00:00.
std::string format_minutes_dhm(int minutes);
