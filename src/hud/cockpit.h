#pragma once

struct Region;
struct Transform;

// The cockpit layer: everything drawn over the finished 3D picture of a frame.

// The view mode the menus' frame step sees this frame (the scene drawing sets it before the step).
extern int menu_view;
// The HUD, the personnel screen or the external views' captions, by the view mode.
void draw_cockpit_view(Region* region, const Transform& camera);
// The open menus' per-frame handling.
void hud_menus_frame();
