#pragma once
// Temporary: the services the cockpit layer and the HUD drawer call whose areas are not built yet (the
// panels, instruments and markers of the HUD's second share, the menus, the crew's queries, the terrain
// names and the on-foot gear). Their placeholders live in pending/hud.cpp with neutral answers; each
// moves to its area's header when that area lands.
#include <cstdint>

#include "core/vector3d.h"
#include "hud/personnel_screen.h"

class SpriteBatcher;
struct HudLayoutEntry;
struct Region;
struct ShipRecord;
struct Transform;
struct WorldObject;
struct DynamicObject;

// The terrain threat depth the HUD shows as a warning (0 or negative: none).
void hud_set_terrain_warning(float depth);

// The panels and instruments of the HUD.
void draw_info_panel(int x0, int x1, int y0, int y1, const Transform& camera);
void draw_display_panel(int x0, int x1, int y0, int y1);
void draw_waypoint_markers(int x, int y, int width, int heading, int flag);
void draw_pitch_ladder(int x0, int y0, int x1, int y1, int flag);
void draw_altitude_scale(int x, int y, int height, int flag);
void draw_speed_scale(int x, int y, int height, int flag);
void draw_launch_envelope(int x, int y, int a, int b);
void draw_compass_rose(int x, int y, int width, int height, int heading, std::uint32_t argb);
void draw_missile_lock_panel(int x, int a, int b, int c, int d, int e);
// The palette colour of a fleet craft's state (bay squares).
int system_state_colour(const ShipRecord* craft);
void draw_bar_gauge(int x0, int y0, int x1, int y1, int percent, int style);
// The gauge with every argument: the 0 % end at xa, the 100 % end at xb; `text` (or, with show_value, the
// number) drawn over it.
void draw_bar_gauge(int xa, int ya, int xb, int yb, int value, int value2, int style, int fine_ticks, int show_value,
                    const char* text, int filled);
// A vertical bar from bottom up to top; a segmented glyph of a character.
void draw_vertical_gauge(int x0, int bottom, int x1, int top, int percent, int percent2, int a, int b);
void draw_segment_char(int x, int y, int width, int height, int stroke, int character);

// Menus and the HUD's hot zones.
void menus_frame();
void menu_dispatch_code();
// The recently seen objects of the target table (20 entries, null for none).
extern WorldObject* recent_objects[20];


// The on-foot gear.
// The object under the person's aim, null for none.
WorldObject* person_aim_trace(DynamicObject* person);
int fp_current_fire_mode(DynamicObject* person);
int fp_ammo_slot(DynamicObject* person, int item, int mode);
int fp_rounds_available(DynamicObject* person, int item, int mode);
// The player on foot turns by the mouse this frame.
bool player_turns_by_mouse();

