#pragma once

struct Region;

// Number of open in-flight menu trees; the world pauses while it is not 0.
extern int open_menu_count;
// The region the menus have selected (null when none).
extern Region* menu_selected_region;
// The personnel screen is open over the flight view; in the capital ship's front view the world is
// not drawn then.
extern int personnel_screen_open;
// Draws the pending menu hint beside the menu anchor.
void menu_hint_draw();

struct Menu;
// The root of the open menu chain, null when no menu is open.
extern Menu* root_menu;
// Closes the whole menu chain.
void menu_close_all();

struct WorldObject;
// The menus forget an object: the ordered object and the target menus' object table (`leaving` 1 when
// it leaves the world for good).
void menus_forget_object(WorldObject* object, int leaving);
