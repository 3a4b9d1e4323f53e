// Placeholders of the HUD's panels, instruments and markers, the menus, the crew's queries, the terrain
// names and the on-foot gear that the cockpit layer calls.
#include "pending/hud_services.h"

#include "pending/pending.h"

#include <cstdio>
#include <string>

void draw_info_panel(int x0, int, int, int, const Transform&)
{
    ORVAX_PENDING();
    pending_record("draw_info_panel", nullptr, nullptr, x0);
}
void draw_display_panel(int x0, int, int, int)
{
    ORVAX_PENDING();
    pending_record("draw_display_panel", nullptr, nullptr, x0);
}
void draw_waypoint_markers(int, int, int, int, int)
{
    ORVAX_PENDING();
    pending_record("draw_waypoint_markers", nullptr);
}
void draw_pitch_ladder(int, int, int, int, int)
{
    ORVAX_PENDING();
    pending_record("draw_pitch_ladder", nullptr);
}
void draw_altitude_scale(int x, int, int, int)
{
    ORVAX_PENDING();
    pending_record("draw_altitude_scale", nullptr, nullptr, x);
}
void draw_speed_scale(int x, int, int, int)
{
    ORVAX_PENDING();
    pending_record("draw_speed_scale", nullptr, nullptr, x);
}
void draw_launch_envelope(int, int, int, int)
{
    ORVAX_PENDING();
    pending_record("draw_launch_envelope", nullptr);
}
void draw_compass_rose(int, int, int, int, int heading, std::uint32_t)
{
    ORVAX_PENDING();
    pending_record("draw_compass_rose", nullptr, nullptr, heading);
}
int system_state_colour(const ShipRecord*)
{
    ORVAX_PENDING();
    return 10;
}
void draw_bar_gauge(int, int, int, int, int percent, int)
{
    ORVAX_PENDING();
    pending_record("draw_bar_gauge", nullptr, nullptr, percent);
}
void draw_bar_gauge(int xa, int ya, int xb, int yb, int value, int, int, int, int show_value, const char* text, int)
{
    ORVAX_PENDING();
    char call[96];
    std::snprintf(call, sizeof call, "%d,%d,%d,%d %s", xa, ya, xb, yb, text ? text : show_value ? "#" : "-");
    pending_record("draw_bar_gauge", nullptr, nullptr, value, call);
}
void draw_vertical_gauge(int x0, int bottom, int x1, int top, int percent, int, int, int)
{
    ORVAX_PENDING();
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", x0, bottom, x1, top);
    pending_record("draw_vertical_gauge", nullptr, nullptr, percent, text);
}
void draw_segment_char(int x, int y, int width, int height, int stroke, int character)
{
    ORVAX_PENDING();
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d", x, y, width, height, stroke);
    pending_record("draw_segment_char", nullptr, nullptr, character, text);
}

void menus_frame()
{
    ORVAX_PENDING();
    pending_record("menus_frame", nullptr);
}
void menu_dispatch_code()
{
    ORVAX_PENDING();
    pending_record("menu_dispatch_code", nullptr);
}
WorldObject* recent_objects[20] = {};


WorldObject* person_aim_trace(DynamicObject*)
{
    ORVAX_PENDING();
    return reinterpret_cast<WorldObject*>(pending_answer("person_aim_trace", 0));
}
int fp_current_fire_mode(DynamicObject*)
{
    ORVAX_PENDING();
    return 0;
}
int fp_ammo_slot(DynamicObject*, int, int)
{
    ORVAX_PENDING();
    return 0;
}
int fp_rounds_available(DynamicObject*, int, int)
{
    ORVAX_PENDING();
    return 0;
}
bool player_turns_by_mouse()
{
    ORVAX_PENDING();
    return pending_answer("player_turns_by_mouse", 0) != 0;
}

void hud_set_terrain_warning(float depth)
{
    ORVAX_PENDING();
    pending_record("hud_set_terrain_warning", nullptr, nullptr, static_cast<std::int64_t>(depth));
}
