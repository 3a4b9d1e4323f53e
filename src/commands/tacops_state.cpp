// The tactical-operations screen's state and its whole reset for a new world.
#include "commands/recent_objects.h"
#include "commands/tacops.h"

// Holds the globals that the tactical view, its menus and its targeting work on, with their
// starting values, and puts a set of them back when a new world begins. TacopsResetAll repeats the
// starting values of the initialisers, so a changed default has to be changed in both places.
Region* tacops_drawn_region = nullptr;
Region* view_order_region = nullptr;

Vector3d tacops_camera;
float tacops_zoom = TACOPS_ZOOM_MAX;
int tacops_view_mode = TACOPS_SPACE;
WorldObject* tacops_follow_object = nullptr;
Mzone* tacops_selected_zone = nullptr;
// Kept apart from the zone pointer: TacopsZoomToZone sets only the pointer, and TacopsPopView
// centres on a saved zone only when this flag is set.
std::uint8_t tacops_zone_selected = 0;
int tacops_zone_origin[2] = {};
unsigned tacops_anim_ms = 0;
Vector3d tacops_cursor_world;
Vector3d tacops_drag_anchor;
// 0 until TacopsResetView has set up the camera once; after that, a reset that is not full leaves
// camera, zoom and followed object alone.
std::uint8_t tacops_first_use = 0;
int tacops_display_flags = TACOPS_DISPLAY_FLAGS_START;
int tacops_object_filter = TACOPS_OBJECT_FILTER_START;
const char* tacops_status_text = nullptr;
int tacops_grid_lines = 0;
TacopsMouseState tacops_mouse;

float tacops_target_zoom = 1.0f;
std::int32_t tacops_target_angles[2] = {};
std::uint8_t tacops_target_dragging = 0;
std::int8_t tacops_manifest_page = 0;
int craft_select_limit = 64;

int tacops_button_page = 0;
int tacops_click_mode = 0;
int tacops_exit_request = 0;
int tacops_selected_group = 0;
int tacops_ots_slot = -1;
int tacops_ots_state = 0;
int tacops_ots_countdown = 0;
std::uint8_t tacops_position_set = 0;
Vector3d tacops_set_position;

void TacopsResetAll()
{
    recent_objects_clear();
    tacops_display_flags = TACOPS_DISPLAY_FLAGS_START;
    tacops_follow_object = nullptr;
    tacops_first_use = 0;
    tacops_camera = Vector3d();
    tacops_cursor_world = Vector3d();
    tacops_mouse.unprojection_zoom = 1.0f;
    tacops_mouse = TacopsMouseState();
    tacops_object_filter = TACOPS_OBJECT_FILTER_START;
    tacops_button_page = 0;
    tacops_click_mode = 0;
    tacops_exit_request = 0;
    tacops_ots_state = 0;
    tacops_ots_countdown = 0;
    tacops_selected_group = 0;
    craft_select_limit = 64;
    tacops_ots_slot = -1;
    tacops_position_set = 0;
    tacops_zoom = TACOPS_ZOOM_MAX;
    tacops_anim_ms = 0;
    tacops_target_dragging = 0;
    tacops_target_angles[0] = tacops_target_angles[1] = 0;
    tacops_target_zoom = 1.0f;
    tacops_manifest_page = 0;
    // The saved views and the viewed region belong to the world that goes away.
    view_order_region = nullptr;
    // Saved views hold raw object and zone pointers, so one kept past this point could bring back
    // a pointer into the old world.
    TacopsClearHistory();
}
