#pragma once
#include <cstdint>

struct Bitmap;

// The system icons of the systems page: 32 x 32 frames of an icon sheet (the picture in rows 8..21 of
// each frame), coloured by the condition of the system or group of systems they stand for. The system
// hit last is highlighted: for 500 ms after the hit its icon shrinks from the whole clip window to its
// place.

// The sheet the icons are drawn from; the systems page sets it.
extern Bitmap* icon_sheet;

// Frame `frame` of icon_sheet into (x, y)-(x + w, y + h) in a device colour. With `highlighted` the
// player's hit highlight runs down by the frame time and places the icon while it lasts.
void draw_system_icon(int x, int y, int w, int h, std::uint32_t colour, int frame, bool highlighted);
// A group of the capital ship's systems: `systems` holds `count` system numbers; coloured by the worst
// fitted system, or by the first fitted one under repair.
void draw_system_group_icon(int x, int y, int w, int h, int frame, const int* systems, int count);
// One system of the player's fighter, shuttle or other craft.
void draw_fighter_system_icon(int x, int y, int w, int h, int frame, int system);
void draw_shuttle_system_icon(int x, int y, int w, int h, int frame, int system);
void draw_oc_system_icon(int x, int y, int w, int h, int frame, int system);

// The colour of a condition 0..100: the capital ship's groups, shuttles and other craft, or (fighter)
// a fighter's system. Not fitted and under repair have their own colours.
std::uint32_t system_icon_colour(int condition, bool fighter);
constexpr std::uint32_t kIconNotFitted = 0xff3f3f3fu;

// Sees every icon drawn, with its colour as passed (before the highlight places it); null by default.
using IconObserver = void (*)(int frame, int x, int y, int w, int h, std::uint32_t colour);
extern IconObserver icon_observer;
