#pragma once
// The HUD's hot spots at work: the per-frame mouse handler that finds the hot spot under the cursor and
// performs its code, the hint that names it, the Systems Menu and the small helpers of these.
#include <cstdint>
#include <string>

struct HudHotSpot;
struct Menu;
struct ShipRecord;

// ms the cursor must rest before a tooltip shows: 500 after any motion, then counted down to 0.
extern int hover_timer;
// The hot spot whose hint menu_hint_draw shows this frame, null for none.
extern HudHotSpot* hint_hotspot;
// A hint the status pages may set for one frame; shown in place of the tooltip while not empty.
struct HintText {
    std::string text;
    int x = 0, y = 0;
    int colour = 0; // draw_text's colour word
};
extern HintText hint_text;
// The mouse buttons of the previous frame's dispatch.
extern int menu_buttons_prev;
// The craft the one-craft menus act on: its class (0 capital ship, 1 fighter, 2 shuttle, 3 vehicle,
// 4 on foot), its index within its group and its record.
extern int menu_craft_class;
extern int menu_craft_index;
extern ShipRecord* menu_craft_record;
// The code of each item of the open Systems Menu, by ordinal.
extern int systems_menu_codes[12];
extern int systems_menu_count;
// The display panel fills the view.
extern std::uint8_t display_full_screen;
// The radar mode, information page and display page that hovering a page button replaced (-1 none).
extern int saved_radar_mode;
extern int saved_info_page;
extern int saved_display_page;

// Sees every hint text menu_hint_draw draws (tools and tests); null by default.
extern void (*hint_observer)(const char* text);

// Each frame in flight and on the tactical screen: the cursor over the hot spots and the open menus.
void menu_dispatch_code();
// After the scene: the hint of the hovered hot spot, or the status pages' hint.
void menu_hint_draw();
// The hot spot under (x, y) in the layout in use (the fleet-command view's on the tactical screen); null
// for none. Also notes the craft the one-craft menus would act on.
HudHotSpot* hot_spot_under_cursor(int x, int y);
// Performs the code of the hot spot as a click on it does (the menu anchor placed beside it first).
void hot_spot_click(HudHotSpot* spot);

// The Systems Menu: the ship's computer screens, the tactical screen and leaving the game.
Menu* menu_systems(Menu* menu, int choice);

// The player's HUD target is a dynamic object.
bool hud_target_is_dynamic();
// The order request is for the one fleet record of that slot.
void select_fleet_record(int slot);
// The next radar contact after `index` drawn within 2 pixels of the cursor, -1 when none.
int contact_under_cursor(int index);
// Steps the player's HUD target through the radar contacts under the cursor; true when there is any.
bool select_contact_under_cursor();
// Steps the tactical screen's OTS weapon to the next slot that holds another OTS weapon.
void next_ots_weapon();

// Forgets the hover, the hint and the saved pages (a new world, a test).
void hud_hot_spots_reset();
