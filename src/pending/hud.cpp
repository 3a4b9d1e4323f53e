// Placeholders of the HUD's panels, instruments and markers, the menus, the crew's queries, the terrain
// names and the on-foot gear that the cockpit layer calls.
#include "pending/hud_services.h"
#include "commands/menus.h"
#include "core/input_queues.h"

#include "pending/pending.h"

#include <cstdio>
#include <string>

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
void menu_dispatch_code()
{
    ORVAX_PENDING();
    pending_record("menu_dispatch_code", nullptr);
    // Until the hot spots are built the handler only passes the mouse of each frame to the open menus.
    static int last_buttons = 0;
    menu_mouse_chain(mouse_x, mouse_y, mouse_buttons, last_buttons);
    last_buttons = mouse_buttons;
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
