#pragma once
#include <cstdint>

#include "hud/view_state.h"

struct DynamicObject;
struct Region;
struct ShipRecord;
struct Transform;
struct WorldObject;

// The cockpit layer: everything drawn over the finished 3D picture of a frame.

// The view mode the menus' frame step sees this frame (the scene drawing sets it before the step), and
// the one it saw last; the last is the view last applied (-1 before each game, so the first frame of a
// game is skipped).
extern int menu_view;
inline int& menu_view_last = applied_view_mode;
// The HUD window, x0, y0, x1, y1 in pixels: the whole screen each frame, narrowed by the HUD drawer.
extern int hud_window[4];
// The weapon sight's zoom controls were active in the previous frame.
extern std::uint8_t zoom_in_held;
extern std::uint8_t zoom_out_held;
// A notice shown boxed in the screen centre, null for none: the caption of the player's self-care
// action, under its other names.
extern const char* centre_notice;
inline const char*& action_caption = centre_notice;
inline const char*& self_care_caption = centre_notice;
// The target table is drawn (a key toggles it).
extern std::uint8_t target_info_shown;

// The HUD, the personnel screen or the external views' captions, by the view mode; then the centre
// notice and the landing-point marker.
void draw_cockpit_view(Region* region, const Transform& camera);
// The open menus' per-frame handling; it skips the frame after each change of the view it sees.
void hud_menus_frame();
// The on-foot weapon zoom's vignette and the vision enhancer's mask.
void draw_zoom_mask();
void draw_vision_mask();
// The target table in the top-left corner: the selected object and the recently seen ones.
void draw_target_info();

// The weapon sight's zoom for one frame of the on-foot front view, with the weapon item in hand, the
// frame's wheel delta and the two zoom keys held (keypad 7 out, keypad 1 in).
void weapon_zoom_step(ShipRecord* player, int item, int wheel, bool out_key, bool in_key);
// The largest zoom of the weapon item in hand; 0 when it has no zoom (the vision enhancer's 8.0 then).
float weapon_zoom_limit(int item);
// The heading of an object in whole degrees 0..359 from its forward axis; 0 when that axis points
// straight up or down.
int object_heading_degrees(const WorldObject* object);
