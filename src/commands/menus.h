#pragma once

struct Region;

// Number of open in-flight menu trees; the world pauses while it is not 0.
extern int open_menu_count;
// The region the menus have selected (null when none).
extern Region* menu_selected_region;
