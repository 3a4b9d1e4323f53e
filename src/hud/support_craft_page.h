#pragma once
// The display panel's support craft page: one of the capital ship's fighters, shuttles or other craft at
// a time (the page's selection, entry 5 of the player's display_subpage) with its state, charge,
// damage, mission and crew.
void draw_support_craft_list(int x0, int x1, int y0, int y1);
